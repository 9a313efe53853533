#pragma once
// The asynchronous request records, one per request under way, in one list that the HTTP
// workers update under "HttpMutex" and the main thread drains once a step; the event requests
// other subsystems queue finished.
//
// Invariant: a record is on the list from its start until the main thread has reported its
// completion; only the main thread unlinks and deletes records, and never one whose worker
// still runs (the list is freed only after every worker has been stopped and joined).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Mutex;

// Request states the main thread acts on.
constexpr int32_t HTTP_STATUS_PROGRESS = 3;
constexpr int32_t HTTP_STATUS_COMPLETE = 7;

struct HTTP_REQ_CONTEXT {
    // Fills a result map, stores its index through asyncLoad and answers the async event kind.
    using ResultFunction = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad);
    using RequestFunction = void (*)(HTTP_REQ_CONTEXT* request);

    virtual ~HTTP_REQ_CONTEXT() = default;

    HTTP_REQ_CONTEXT* m_next = nullptr;
    void* m_userData = nullptr;
    std::string m_url;
    ResultFunction m_resultFunction = nullptr;
    RequestFunction m_cleanupFunction = nullptr;
    RequestFunction m_completionHook = nullptr;
    // Work the main thread does itself at the asynchronous pass, for a record not yet finished;
    // it marks the record finished when done, so the same pass reports it.
    RequestFunction m_processFunction = nullptr;
    std::atomic<uint8_t> m_finished{0};
    int32_t m_status = 0;
    int32_t m_id = 0;
    int32_t m_sizeDownloaded = 0;
    int32_t m_contentLength = 0;
    // What an HTTP transfer leaves for the completion callbacks, final once the record is
    // complete: the status code (0 when no response came), the response-header map (-1 for
    // none), the body, and whether the transfer failed (bytes may have arrived all the same).
    int32_t m_httpStatus = 0;
    int32_t m_headerMap = -1;
    std::vector<uint8_t> m_body;
    bool m_failed = false;
};

// The head of the request list; guarded by HttpMutex_Get().
extern HTTP_REQ_CONTEXT* g_pHttpHead;

// "HttpMutex", created on first use.
Mutex& HttpMutex_Get();
// Links a record at the head of the list (the newest first) under "HttpMutex", giving it the
// next request id, which it returns.
int32_t HttpRequestList_Link(HTTP_REQ_CONTEXT* request);

// Queues a finished request that raises async event `event` at the next asynchronous pass, with
// the map as async_load (the pass destroys the map after the event). Requests are reported in
// the order they were queued.
void Async_CreateEventRequest(int32_t map, int32_t event);
// The same, and the buffer is deleted once the event has run (or when the list is emptied).
void Async_CreateEventRequestEx(int32_t map, int32_t buffer, int32_t event);
// While one is open on a thread, the event requests that thread queues are held back, in their
// order, and join the list together, under one lock and numbered then, when the outermost one
// closes (the network poll, which may queue an event per packet). Code that reads the list must
// not run inside one on the same thread.
class AsyncEventBatch {
public:
    AsyncEventBatch();
    ~AsyncEventBatch();
    AsyncEventBatch(const AsyncEventBatch&) = delete;
    AsyncEventBatch& operator=(const AsyncEventBatch&) = delete;
};
// The process-wide request counter (the id of the last request made), which native extensions
// read through their interface table.
int32_t* Async_RequestCounter();
// Stops and joins the HTTP workers, then unlinks and deletes every request record, their
// clean-up functions run (a reset of the run).
void HttpRequestList_Free();
