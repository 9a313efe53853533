#pragma once
// What the runner asks of the HTTP layer: starting generic requests, and the asynchronous request
// records it keeps, one per request under way, in one list
// that the worker threads update under "HttpMutex" and the main thread drains once a step. A
// stand-in until networking arrives: no worker threads exist, so the list holds only what the
// runner links into it itself.
//
// Invariant: a record is on the list from its start until the main thread has reported its
// completion; only the main thread unlinks and deletes records.

#include <atomic>
#include <cstdint>
#include <string>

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
    std::atomic<uint8_t> m_finished{0};
    int32_t m_status = 0;
    int32_t m_id = 0;
    int32_t m_sizeDownloaded = 0;
    int32_t m_contentLength = 0;
};

// The head of the request list; guarded by HttpMutex_Get().
extern HTTP_REQ_CONTEXT* g_pHttpHead;

// "HttpMutex", created on first use.
Mutex& HttpMutex_Get();
// Collects the exit codes of finished worker threads (none exist yet).
void HTTP_CheckThreads();

// Queues a finished request that raises async event `event` at the next asynchronous pass, with
// the map as async_load (the pass destroys the map after the event). Requests are reported in
// the order they were queued.
void Async_CreateEventRequest(int32_t map, int32_t event);
// The same, and the buffer is deleted once the event has run (or when the list is emptied).
void Async_CreateEventRequestEx(int32_t map, int32_t buffer, int32_t event);
// The process-wide request counter (the id of the last request made), which native extensions
// read through their interface table.
int32_t* Async_RequestCounter();
// Unlinks and deletes every request record, their clean-up functions run (a reset of the run;
// no worker thread owns a record yet).
void HttpRequestList_Free();

// Starts a request with the method, header text and body, carrying the caller's callback data
// to its completion; the request id, or -1 when none was started (no request starts yet).
int32_t HTTP_Request(const char* url, const char* method, const char* headers, const char* body,
                     void* callbackData, int32_t lastOption);
