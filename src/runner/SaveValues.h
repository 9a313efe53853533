#pragma once
// Typed reads and writes of the numbers, flags and texts that saved games hold, through the
// byte-buffer interface; a read past the buffer's data gives 0 or the empty text.

#include <cstdint>
#include <string>

#include "core/IBuffer.h"

void Save_WriteS32(IBuffer& buffer, int32_t value);
void Save_WriteU32(IBuffer& buffer, uint32_t value);
void Save_WriteF32(IBuffer& buffer, float value);
void Save_WriteBool(IBuffer& buffer, bool value);
void Save_WriteString(IBuffer& buffer, const std::string& text);
int32_t Save_ReadS32(IBuffer& buffer);
uint32_t Save_ReadU32(IBuffer& buffer);
float Save_ReadF32(IBuffer& buffer);
// True when the saved value is above 0.
bool Save_ReadBool(IBuffer& buffer);
std::string Save_ReadString(IBuffer& buffer);
// Set by the first read past the buffer's data; counts read from a saved game are trusted
// only while it is clear.
void Save_ClearReadFailure();
bool Save_ReadFailed();
// A member's value: its kind, then reals, integers, booleans and texts; anything else is saved
// as undefined until the value format of the collected kinds joins it.
void Save_WriteValue(IBuffer& buffer, const RValue* value);
void Save_ReadValue(IBuffer& buffer, RValue* value);
