#pragma once
// Plain services of compiled scripts, built-ins and native extensions: struct makers, the locals
// object of a bytecode call, allocation, bounded formatting, the debug print, operand decoding,
// and the catch boundary of the runner's catch sites.

#include <cstddef>
#include <cstdint>

#include "core/CBucket.h"
#include "core/Error.h"
#include "core/ErrorReport.h"

struct RValue;
class PTObjectBase;

// The bytecode interpreter takes its value stacks from this pool, 32 KiB at a time.
using InterpreterStackPool = CBucket<32768, 1048576, 0>;

// out is released first and becomes a new empty struct.
void MakeStructValue(RValue* out);
PTObjectBase* Struct_GetPrototype(PTObjectBase* object);
void Struct_SetPrototype(PTObjectBase* object, PTObjectBase* prototype);
// A struct with slotCount flat slots, class "Locals" and no enclosing scope.
PTObjectBase* MakeLocalsObject(int32_t slotCount);

// Formats into 1,024 bytes and writes to the debug console.
void DebugConsole_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Through the memory manager, not cleared.
void* PTAlloc(size_t size);
void* PTRealloc(void* block, size_t size);
void PTFree(void* block);

// Bounded formatting into a caller's buffer: the length written, or -1 on error. String_Format
// fails when the text does not fit (the buffer then holds ""); String_FormatTruncate cuts it.
int String_Format(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int String_FormatTruncate(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The integer in radix 2..36 (lower-case digits, '-' for negatives); buffer holds at least 66
// bytes. Returns buffer; another radix gives "".
char* Int_ToString(int64_t value, char* buffer, int radix);
size_t String_BoundedLength(const char* text, size_t n);

// Decodes one operand of the given type into value and returns the pointer past it.
const uint8_t* VM_DecodeOperand(RValue* value, int32_t type, const uint8_t* data);

// The catch site of the frame, of event dispatch and of start-up and shutdown: a script error
// that leaves body ends the process through ReportUnhandledException, and any other C++
// exception (an allocation that failed, a library's length error) through the same report
// instead of terminating the process unreported. Use it at every boundary that C code or the
// main loop sits behind.
template <class F>
void Script_CatchBoundary(F&& body)
{
    try {
        body();
    } catch (const PTTWLException& exception) {
        ReportUnhandledException(exception);
    } catch (const std::exception& exception) {
        ReportUnhandledNativeException(exception);
    }
}
