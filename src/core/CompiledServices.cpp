#include "core/CompiledServices.h"

#include "core/RValue.h"

void MakeStructValue(RValue*) {}
PTObjectBase* Struct_GetPrototype(PTObjectBase* object) { return object ? object->m_prototype : nullptr; }
void Struct_SetPrototype(PTObjectBase* object, PTObjectBase* prototype) { if (object) object->m_prototype = prototype; }
PTObjectBase* MakeLocalsObject(int32_t) { return nullptr; }
void DebugConsole_Printf(const char*, ...) {}
void* PTAlloc(size_t) { return nullptr; }
void* PTRealloc(void*, size_t) { return nullptr; }
void PTFree(void*) {}
int String_Format(char*, size_t, const char*, ...) { return -1; }
int String_FormatTruncate(char*, size_t, const char*, ...) { return -1; }
char* Int_ToString(int64_t, char* buffer, int) { return buffer; }
size_t String_BoundedLength(const char*, size_t) { return 0; }
const uint8_t* VM_DecodeOperand(RValue*, int32_t, const uint8_t* data) { return data; }
