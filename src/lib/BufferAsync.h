#pragma once
// The asynchronous buffer saves and loads: buffer_save_async, buffer_load_async and the group
// built-ins, registered in the buffer table's order by RegisterBufferFunctions.
//
// Stand-in until the asynchronous request list exists: requests are refused (result -1, one
// line on the debug console) after the index check, no event follows, and no group opens.
// The group options answer as the finished built-in will but store nothing.

struct RValue;
class PTObjectBase;

void F_BufferSaveAsync(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_BufferLoadAsync(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_BufferAsyncGroupBegin(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_BufferAsyncGroupEnd(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
void F_BufferAsyncGroupOption(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);
