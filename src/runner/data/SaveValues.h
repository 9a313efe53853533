#pragma once
// Typed reads and writes of the numbers, flags and texts that saved games hold, through the
// byte-buffer interface; a read past the buffer's data gives 0 or the empty text.

#include <cstdint>
#include <string>

#include "core/IBuffer.h"

void Save_WriteS32(IBuffer& buffer, int32_t value);
void Save_WriteU32(IBuffer& buffer, uint32_t value);
void Save_WriteF32(IBuffer& buffer, float value);
void Save_WriteF64(IBuffer& buffer, double value);
void Save_WriteBool(IBuffer& buffer, bool value);
void Save_WriteString(IBuffer& buffer, const std::string& text);
int32_t Save_ReadS32(IBuffer& buffer);
uint32_t Save_ReadU32(IBuffer& buffer);
float Save_ReadF32(IBuffer& buffer);
double Save_ReadF64(IBuffer& buffer);
// True when the saved value is above 0.
bool Save_ReadBool(IBuffer& buffer);
std::string Save_ReadString(IBuffer& buffer);
// Set by the first read past the buffer's data; counts read from a saved game are trusted
// only while it is clear.
void Save_ClearReadFailure();
bool Save_ReadFailed();
// For readers that find a value they cannot accept.
void Save_MarkReadFailed();
// A count read from a saved game that the bytes left can hold, each item taking at least
// itemBytes; otherwise the read counts as failed and the count is 0. Nothing is sized from a
// count before this check.
int32_t Save_ReadCount(IBuffer& buffer, int32_t itemBytes);
