#pragma once
// The string built-ins (registered by RegisterMathFunctions), the byte-access entry for compiled
// code, and the value-to-new-text helper other subsystems share.
//
// Text arguments are read with PTGetString and scanned to their first zero byte; character
// positions and counts are 1-based and follow the lead-byte rule of lib/Utf8.h. Positions and
// counts outside a text never raise: they clamp or give the empty or not-found answer.

#include <cstddef>
#include <cstdint>

#include "core/ObjectBase.h"

struct RValue;

// The value's text in a new block from the memory manager (the caller frees it with
// MemoryManager::Free), built in a buffer that starts at initialSize bytes and grows as needed.
char* Value_ToNewString(const RValue* value, size_t initialSize);

// string_byte_at on a text compiled code already holds: the byte at pos - 1, the index clamped to
// the text; 0 for the empty text.
double Math_StringByteAt_Fast(const char* text, int32_t pos);

#define STRING_BUILTIN(name) void name(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args)
STRING_BUILTIN(F_String);
STRING_BUILTIN(F_StringFormat);
STRING_BUILTIN(F_Chr);
STRING_BUILTIN(F_AnsiChar);
STRING_BUILTIN(F_Ord);
STRING_BUILTIN(F_StringLength);
STRING_BUILTIN(F_StringPos);
STRING_BUILTIN(F_StringPosExt);
STRING_BUILTIN(F_StringLastPos);
STRING_BUILTIN(F_StringLastPosExt);
STRING_BUILTIN(F_StringCopy);
STRING_BUILTIN(F_StringCharAt);
STRING_BUILTIN(F_StringOrdAt);
STRING_BUILTIN(F_StringByteLength);
STRING_BUILTIN(F_StringByteAt);
STRING_BUILTIN(F_StringSetByteAt);
STRING_BUILTIN(F_StringDelete);
STRING_BUILTIN(F_StringInsert);
STRING_BUILTIN(F_StringLower);
STRING_BUILTIN(F_StringUpper);
STRING_BUILTIN(F_StringRepeat);
STRING_BUILTIN(F_StringLetters);
STRING_BUILTIN(F_StringDigits);
STRING_BUILTIN(F_StringLettersDigits);
STRING_BUILTIN(F_StringReplace);
STRING_BUILTIN(F_StringReplaceAll);
STRING_BUILTIN(F_StringCount);
STRING_BUILTIN(F_StringHashToNewline);
#undef STRING_BUILTIN
