#pragma once
// The asynchronous buffer saves and loads: buffer_save_async, buffer_load_async and the group
// built-ins, registered in the buffer table's order by RegisterBufferFunctions.
//
// Stand-in until the asynchronous request list exists: requests are refused (result -1, one
// line on the debug console) after the index check, no event follows, and no group opens.
// The group options answer as the finished built-in will but store nothing.

#include "core/FunctionTable.h"

TWL_BUILTIN(F_BufferSaveAsync);
TWL_BUILTIN(F_BufferLoadAsync);
TWL_BUILTIN(F_BufferAsyncGroupBegin);
TWL_BUILTIN(F_BufferAsyncGroupEnd);
TWL_BUILTIN(F_BufferAsyncGroupOption);
