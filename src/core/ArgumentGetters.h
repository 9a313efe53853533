#pragma once
// The getters with which a built-in reads its arguments, each raising its own message that names
// the running built-in (CurrentBuiltin), the argument's position from 1 and its kind.
//
// Where a raise returns (errors suppressed) the getters give 0, 0.0, false, null, -1
// (PTGetPtrOrInt) or the empty text (PTGetString). Main thread only.

#include <cstdint>

struct RValue;

double PTGetReal(const RValue* args, int index);
float PTGetFloat(const RValue* args, int index);
int32_t PTGetInt32(const RValue* args, int index);
uint32_t PTGetUint32(const RValue* args, int index);
int64_t PTGetInt64(const RValue* args, int index);
bool PTGetBool(const RValue* args, int index);
void* PTGetPtr(const RValue* args, int index);
int64_t PTGetPtrOrInt(const RValue* args, int index);
// A string's own text, or the value's text copied into the temporary value arena (valid until
// the arena is reset, once per frame).
const char* PTGetString(const RValue* args, int index);
