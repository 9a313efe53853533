#pragma once
// System libraries that only some games need (video decoding, HTTP), opened when first needed
// rather than by the program loader: loading them, and the dozens of libraries they depend on,
// with the program cost more than the rest of its start-up.

#include <initializer_list>
#include <string>
#include <vector>

class SharedLibraries {
public:
    // Opens each library by its system name (a soname, searched the usual way); false, with the
    // reason in Error(), when one of them cannot be opened. Libraries are never closed.
    bool Open(std::initializer_list<const char*> names);
    // The address of a symbol, searched in each library in turn (and in what each depends on);
    // null when none has it, with the reason in Error().
    void* Find(const char* symbol);
    const std::string& Error() const { return m_error; }

private:
    std::vector<void*> m_handles;
    std::string m_error;
};

// Fills a table of function pointers named in a list macro: TWL_FIND_FUNCTION(table, libraries,
// field, symbol) sets table.field to the symbol's address, typed as the field is, and yields false
// when it is missing.
#define TWL_FIND_FUNCTION(table, libraries, field, symbol)                                               \
    ((table).field = reinterpret_cast<decltype((table).field)>((libraries).Find(symbol))) != nullptr
