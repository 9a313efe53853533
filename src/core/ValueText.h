#pragma once
// The text of any value: numbers, strings, arrays in brackets, structs through their toString,
// with a guard that stops at arrays and structs already being converted.
//
// The guard (`VisitedSet`) holds exactly the chain of containers being converted right now,
// in ascending pointer order; it is emptied whenever a conversion starts at depth 0. Strings
// below the top level of a conversion are quoted. Main thread only.

#include <cstddef>
#include <string>

struct RValue;
class PTObjectBase;

// Appends the value's text at `*cursor` in the block `*start` of `*capacity` bytes, growing
// the block through the memory manager (to twice its capacity, or what is needed plus one)
// and keeping the terminator after the text. An unset value raises "STRING argument is
// unset"; a raise leaves the buffer as it was.
void RValue_ToString(char** cursor, char** start, size_t* capacity, const RValue* value);
void TextBuffer_Append(char** cursor, char** start, size_t* capacity, const char* text);

// The value's text as RValue_ToString gives it.
std::string ValueText_Get(const RValue* value);

// A real's text as every conversion gives it ("NaN", "inf", "-inf", an integral value in full,
// else two decimals) into out, which holds VALUE_TEXT_REAL_SIZE bytes; its length.
constexpr size_t VALUE_TEXT_REAL_SIZE = 512;
size_t ValueText_Real(double d, char* out);

// The toString of method values: "function", then a space and the method's name when it has one.
void MethodToString(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);

// Returns the position at which the pointer went in.
int VisitedSet_Add(const void* container);
bool VisitedSet_Contains(const void* container);
// Removes the pointer that VisitedSet_Add put at `position`; a mismatch is reported to the
// debug console and changes nothing.
void VisitedSet_Remove(int position, const void* container);

// Puts a container on the recursion guard for the life of a scope.
class VisitedScope {
public:
    explicit VisitedScope(const void* container) : m_container(container), m_position(VisitedSet_Add(container)) {}
    ~VisitedScope() { VisitedSet_Remove(m_position, m_container); }
    VisitedScope(const VisitedScope&) = delete;
    VisitedScope& operator=(const VisitedScope&) = delete;

private:
    const void* m_container;
    int m_position;
};

// Counts its holder as one level of value-to-text conversion, so that conversions made
// meanwhile keep the guard entries of the enclosing one.
class ValueTextConversionScope {
public:
    ValueTextConversionScope();
    ~ValueTextConversionScope();
    ValueTextConversionScope(const ValueTextConversionScope&) = delete;
    ValueTextConversionScope& operator=(const ValueTextConversionScope&) = delete;
};
