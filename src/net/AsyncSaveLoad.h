#pragma once
// The asynchronous buffer saves and loads as records of the asynchronous request list: the
// record carries the library's request, runs its file work when the step's asynchronous pass
// reaches it, and then reports the save-load event.

#include <cstdint>

struct BufferAsyncRequest;

// Links a record owning the request; the request's id. The wiring gives this to the buffer
// library's start hook.
int32_t AsyncSaveLoad_Start(BufferAsyncRequest* request);
