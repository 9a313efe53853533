#pragma once
// The asynchronous buffer saves and loads: buffer_save_async, buffer_load_async and the group
// built-ins, registered in the buffer table's order by RegisterBufferFunctions, and the work and
// completion of their requests.
//
// A request takes over the files queued for it and is handed to the asynchronous request list
// through the hook below; the list runs BufferAsync_Process on the main thread at the step's
// asynchronous stage and then BufferAsync_OnComplete, which makes the save-load event's map.
// A load keeps a reference on every target buffer from the call until its completion (or until
// the request is dropped), so buffer_delete refuses that buffer meanwhile.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FunctionTable.h"
#include "core/Hook.h"

// One file of a request.
struct BufferAsyncFile {
    int32_t buffer = -1;       // loads: the buffer that receives the file
    std::string name;          // as the script gave it
    std::vector<uint8_t> data; // saves: the bytes, copied when the request was made
    int32_t size = 0;          // saves: bytes to write; loads: bytes to take (-1: all)
    int32_t offset = 0;        // saves: where the bytes came from; loads: where they go
};

// A request: its files newest first, its group, and what the event reports.
struct BufferAsyncRequest {
    ~BufferAsyncRequest(); // a load not completed gives its buffer references back
    BufferAsyncRequest() = default;
    BufferAsyncRequest(const BufferAsyncRequest&) = delete;
    BufferAsyncRequest& operator=(const BufferAsyncRequest&) = delete;

    std::vector<BufferAsyncFile> files;
    std::string group;
    bool save = false;
    bool fromGroup = false;
    bool referencesHeld = false; // loads: the buffers' counts are still raised
    int32_t status = 1;          // 0 once a file failed
    int32_t error = 0;
    int32_t id = -1;
};

constexpr int32_t kAsyncSaveLoadEvent = 72;

struct BufferAsyncHooks {
    // Links the request into the asynchronous request list, which owns it from then on, and
    // gives its id.
    Required<int32_t(BufferAsyncRequest* request)> startRequest;
    TWL_HOOK_FIELDS(startRequest)
};
BufferAsyncHooks& BufferAsync_Hooks();

// Does all of the request's file work (main thread).
void BufferAsync_Process(BufferAsyncRequest* request);
// Gives the load's buffer references back, stores the event map {"id", "status", "error"} in
// *asyncLoad and answers the event's subtype.
int32_t BufferAsync_OnComplete(BufferAsyncRequest* request, int32_t* asyncLoad);
// Closes the group, drops what is queued (giving references back) and resets the options: the
// run's reset.
void BufferAsync_Reset();

TWL_BUILTIN(F_BufferSaveAsync);
TWL_BUILTIN(F_BufferLoadAsync);
TWL_BUILTIN(F_BufferAsyncGroupBegin);
TWL_BUILTIN(F_BufferAsyncGroupEnd);
TWL_BUILTIN(F_BufferAsyncGroupOption);
