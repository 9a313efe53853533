/*
 * Thin helpers over the object system, the memory manager and the C library, largely independent
 * of one another and keeping no state of their own between calls. The struct functions create
 * objects and link prototypes, telling the collector about each link they store. The formatting
 * functions write into the caller's buffer and report failure as -1. VM_DecodeOperand is made for
 * stepping: each call fills one value and returns the place where the next operand starts.
 */
#include "core/CompiledServices.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Console.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

constexpr size_t kPrintBufferSize = 1024;
// A digit's value is its index here, and the 36 entries set the highest radix.
constexpr const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Operand types of the interpreter's instruction stream.
enum OperandType : int32_t {
    // These numbers are matched against the type passed to VM_DecodeOperand, so renumbering them
    // would misread existing instructions.
    OPERAND_DOUBLE = 0,
    OPERAND_FLOAT = 1,
    OPERAND_INT32 = 2,
    OPERAND_INT64 = 3,
    OPERAND_BOOL = 4,
    OPERAND_VALUE = 5,
    OPERAND_STRING = 6,
    OPERAND_UNDEFINED = 9,
};

// Operands sit unaligned in the instruction stream.
template <class T>
T ReadUnaligned(const uint8_t* data)
{
    // Copying bytes avoids a misaligned load; T must be trivially copyable.
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

void MakeStructValue(RValue* out)
{
    JS_CreateObject(out);
    // The runtime's prototype slot for plain objects is never filled here, so a struct compiled
    // code makes would have no "toString" to read as: it takes the shared plain-object prototype,
    // and prints its members as a struct the interpreter makes does.
    PTObjectBase_MakePlainObject(out->AsObject());
}

PTObjectBase* Struct_GetPrototype(PTObjectBase* object)
{
    return object ? object->m_prototype : nullptr;
}

void Struct_SetPrototype(PTObjectBase* object, PTObjectBase* prototype)
{
    if (!object) return;
    object->m_prototype = prototype;
    GCWriteBarrier(object, prototype);
}

PTObjectBase* MakeLocalsObject(int32_t slotCount)
{
    // A negative count is treated as 0, and flat slots are asked for only when there are any.
    PTObjectBase* locals = AllocObject(slotCount > 0 ? slotCount : 0, VALUE_UNSET, OBJECT_KIND_STRUCT, slotCount > 0);
    locals->m_className = "Locals";
    locals->m_previous = nullptr;
    return locals;
}

void DebugConsole_Printf(const char* format, ...)
{
    char text[kPrintBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign left in it is not taken for a format
    // again.
    g_DebugConsole->Output("%s", text);
}

void* PTAlloc(size_t size)
{
    // The file and line recorded are those of this wrapper, not of its caller.
    return MemoryManager::Alloc(size, __FILE__, __LINE__, false);
}

void* PTRealloc(void* block, size_t size)
{
    return MemoryManager::ReAlloc(block, size, __FILE__, __LINE__, false);
}

void PTFree(void* block)
{
    MemoryManager::Free(block);
}

int String_Format(char* buffer, size_t size, const char* format, ...)
{
    if (buffer == nullptr || size == 0) return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, without the terminator. In 4 bytes "abc"
    // fits and gives 3, while "abcd" needs 4 and fails.
    if (n < 0 || size_t(n) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return n;
}

int String_FormatTruncate(char* buffer, size_t size, const char* format, ...)
{
    if (buffer == nullptr || size == 0) return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    // Here "abcd" in 4 bytes leaves "abc" and returns 3, the length kept.
    return size_t(n) >= size ? int(size - 1) : n;
}

char* Int_ToString(int64_t value, char* buffer, int radix)
{
    buffer[0] = '\0';
    if (radix < 2 || radix > 36) return buffer;
    // Digits are made from the magnitude as unsigned, so the most negative value has one too.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    // Radix 2 needs up to 64 digits; with the sign and terminator that makes the 66 bytes the
    // caller must provide.
    char reversed[65];
    size_t n = 0;
    // The body runs at least once, so 0 gives "0". Digits come out lowest first and are reversed
    // below: -255 in radix 16 gives "-ff".
    do {
        reversed[n++] = kDigits[magnitude % uint64_t(radix)];
        magnitude /= uint64_t(radix);
    } while (magnitude != 0);
    size_t out = 0;
    if (value < 0) buffer[out++] = '-';
    while (n > 0) buffer[out++] = reversed[--n];
    buffer[out] = '\0';
    return buffer;
}

size_t String_BoundedLength(const char* text, size_t n)
{
    // The scan stops at n, so text need not be terminated within that range.
    return text ? strnlen(text, n) : 0;
}

const uint8_t* VM_DecodeOperand(RValue* value, int32_t type, const uint8_t* data)
{
    switch (type) {
    case OPERAND_DOUBLE:
        RValue_MakeReal(value, ReadUnaligned<double>(data));
        return data + 8;
    case OPERAND_FLOAT:
        RValue_MakeReal(value, double(ReadUnaligned<float>(data)));
        return data + 4;
    case OPERAND_INT32:
        RValue_MakeReal(value, double(ReadUnaligned<int32_t>(data)));
        return data + 4;
    case OPERAND_INT64:
        // Integer operands become reals, so an int64 beyond 2^53 may be rounded.
        RValue_MakeReal(value, double(ReadUnaligned<int64_t>(data)));
        return data + 8;
    case OPERAND_BOOL:
        // A bool takes four bytes in the stream, and any non-zero value is true.
        RValue_MakeBool(value, ReadUnaligned<int32_t>(data) != 0);
        return data + 4;
    case OPERAND_VALUE:
        // A bitwise copy: it takes no reference of its own, and whatever value held is overwritten
        // without being released.
        std::memcpy(value, data, sizeof(RValue));
        return data + sizeof(RValue);
    case OPERAND_STRING:
        // The stack holds the string's holder, whose reference moves to the value.
        value->flags = 0;
        value->SetRefString(ReadUnaligned<RefString*>(data));
        return data + sizeof(RefString*);
    case OPERAND_UNDEFINED:
        RValue_MakeUndefined(value);
        // Undefined has no bytes in the stream, so the pointer does not move.
        return data;
    default:
        // An unknown type leaves both value and the pointer as they were.
        return data;
    }
}
