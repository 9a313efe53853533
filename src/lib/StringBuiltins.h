#pragma once
// The string built-ins (registered by RegisterMathFunctions), the byte-access entry for compiled
// code, and the value-to-new-text helper other subsystems share.
//
// Text arguments are read with PTGetString and scanned to their first zero byte; character
// positions and counts are 1-based and follow the lead-byte rule of lib/Utf8.h. Positions and
// counts outside a text never raise: they clamp or give the empty or not-found answer.

#include <cstddef>
#include <cstdint>

#include "core/FunctionTable.h"
#include "core/ObjectBase.h"

struct RValue;

// The value's text in a new block from the memory manager (the caller frees it with
// MemoryManager::Free), built in a buffer that starts at initialSize bytes and grows as needed.
char* Value_ToNewString(const RValue* value, size_t initialSize);

// string_byte_at on a text compiled code already holds: the byte at pos - 1, the index clamped to
// the text; 0 for the empty text.
double Math_StringByteAt_Fast(const char* text, int32_t pos);

TWL_BUILTIN(F_String);
TWL_BUILTIN(F_StringFormat);
TWL_BUILTIN(F_Chr);
TWL_BUILTIN(F_AnsiChar);
TWL_BUILTIN(F_Ord);
TWL_BUILTIN(F_StringLength);
TWL_BUILTIN(F_StringPos);
TWL_BUILTIN(F_StringPosExt);
TWL_BUILTIN(F_StringLastPos);
TWL_BUILTIN(F_StringLastPosExt);
TWL_BUILTIN(F_StringCopy);
TWL_BUILTIN(F_StringCharAt);
TWL_BUILTIN(F_StringOrdAt);
TWL_BUILTIN(F_StringByteLength);
TWL_BUILTIN(F_StringByteAt);
TWL_BUILTIN(F_StringSetByteAt);
TWL_BUILTIN(F_StringDelete);
TWL_BUILTIN(F_StringInsert);
TWL_BUILTIN(F_StringLower);
TWL_BUILTIN(F_StringUpper);
TWL_BUILTIN(F_StringRepeat);
TWL_BUILTIN(F_StringLetters);
TWL_BUILTIN(F_StringDigits);
TWL_BUILTIN(F_StringLettersDigits);
TWL_BUILTIN(F_StringReplace);
TWL_BUILTIN(F_StringReplaceAll);
TWL_BUILTIN(F_StringCount);
TWL_BUILTIN(F_StringHashToNewline);
