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
#define TWL_FIND_FUNCTION(table, libraries, field, symbol)                                                             \
    ((table).field = reinterpret_cast<decltype((table).field)>((libraries).Find(symbol))) != nullptr

// A table of functions (Table, a struct of function pointers) from libraries opened when it is
// made; fill looks each function up and gives false when one is missing. Made once, on first need,
// as a function's static.
template <class Table>
class SharedLibraryTable {
public:
    using Fill = bool (*)(SharedLibraries& libraries, Table& table);
    SharedLibraryTable(std::initializer_list<const char*> names, Fill fill)
    {
        SharedLibraries libraries;
        m_opened = libraries.Open(names) && fill(libraries, m_table);
        if (!m_opened) m_error = libraries.Error();
    }
    // False, with the reason in *error, when a library could not be opened or lacked a function.
    bool Opened(std::string* error) const
    {
        if (!m_opened && error != nullptr) *error = m_error;
        return m_opened;
    }
    const Table& Functions() const { return m_table; }

private:
    Table m_table{};
    bool m_opened = false;
    std::string m_error;
};
