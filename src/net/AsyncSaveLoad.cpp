/*
 * Wraps a buffer library request in a record on the shared request list, so that the list can call
 * Process for the file work and Complete for the event to report.
 */
#include "net/AsyncSaveLoad.h"

#include <memory>

#include "lib/BufferAsync.h"
#include "net/HttpRequestList.h"

namespace {

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    std::unique_ptr<BufferAsyncRequest> files;
};

ASYNC_SAVE_LOAD_REQ_CONTEXT* Of(HTTP_REQ_CONTEXT* request)
{
    return static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(request);
}

// All the file work in one call on the main thread; the same pass then reports it.
void Process(HTTP_REQ_CONTEXT* request)
{
    BufferAsync_Process(Of(request)->files.get());
    request->m_status = HTTP_STATUS_COMPLETE;
    request->m_finished = 1;
}

int32_t Complete(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    return BufferAsync_OnComplete(Of(request)->files.get(), asyncLoad);
}

} // namespace

int32_t AsyncSaveLoad_Start(BufferAsyncRequest* request)
{
    auto record = std::make_unique<ASYNC_SAVE_LOAD_REQ_CONTEXT>();
    record->files.reset(request);
    record->m_resultFunction = Complete;
    record->m_processFunction = Process;
    const int32_t id = HttpRequestList_Link(record.get());
    request->id = id;
    // The list keeps the raw pointer, so the unique_ptr has to let go here or the linked record
    // would be freed on return.
    record.release();
    return id;
}
