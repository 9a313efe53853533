#include "core/ArgumentGetters.h"

#include "core/RValue.h"

double PTGetReal(const RValue*, int) { return 0.0; }
float PTGetFloat(const RValue*, int) { return 0.0f; }
int32_t PTGetInt32(const RValue*, int) { return 0; }
uint32_t PTGetUint32(const RValue*, int) { return 0; }
int64_t PTGetInt64(const RValue*, int) { return 0; }
bool PTGetBool(const RValue*, int) { return false; }
void* PTGetPtr(const RValue*, int) { return nullptr; }
int64_t PTGetPtrOrInt(const RValue*, int) { return -1; }
const char* PTGetString(const RValue*, int) { return ""; }
