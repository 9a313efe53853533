#include "net/HttpRequestList.h"

#include <cstddef>
#include <memory>
#include <new>

#include "lib/BufferTable.h"
#include "net/HttpClient.h"
#include "platform/Mutex.h"

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;

namespace {

// The process-wide request counter: every request record takes its value as its id, the first 0.
int32_t s_requestCounter = 0;

// Room for event records that were deleted, on the thread that deleted them (the main thread,
// after each event), for the next record made there: a record per packet costs no allocation.
constexpr int32_t kSpareRecords = 64;
struct SpareRecords {
    void* blocks[kSpareRecords];
    int32_t count = 0;
};
thread_local SpareRecords t_spareRecords;

// A request that is finished when queued: its result is the event and the map it carries.
struct EventRequest : HTTP_REQ_CONTEXT {
    int32_t map = -1;
    int32_t event = 0;
    int32_t buffer = -1; // deleted with the request

    static void* operator new(size_t size)
    {
        SpareRecords& spare = t_spareRecords;
        if (size == sizeof(EventRequest) && spare.count > 0) return spare.blocks[--spare.count];
        return ::operator new(size);
    }
    static void operator delete(void* block, size_t size)
    {
        SpareRecords& spare = t_spareRecords;
        if (size == sizeof(EventRequest) && spare.count < kSpareRecords) {
            spare.blocks[spare.count++] = block;
            return;
        }
        ::operator delete(block);
    }
};

// The records the thread's open batches hold back, oldest first (AsyncEventBatch).
struct HeldEvents {
    int32_t depth = 0;
    HTTP_REQ_CONTEXT* head = nullptr;
    HTTP_REQ_CONTEXT* tail = nullptr;
};
thread_local HeldEvents t_held;

// Appends records linked through m_next at the tail of the list, numbering them in order.
void LinkAtTail(HTTP_REQ_CONTEXT* first)
{
    MutexGuard lock(HttpMutex_Get());
    HTTP_REQ_CONTEXT** tail = &g_pHttpHead;
    while (*tail != nullptr) tail = &(*tail)->m_next;
    *tail = first;
    for (HTTP_REQ_CONTEXT* request = first; request != nullptr; request = request->m_next)
        request->m_id = s_requestCounter++;
}

void DeleteCarriedBuffer(HTTP_REQ_CONTEXT* request)
{
    BufferTable_Free(static_cast<EventRequest*>(request)->buffer);
}

int32_t EventRequestResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    const auto* carried = static_cast<EventRequest*>(request);
    *asyncLoad = carried->map;
    return carried->event;
}

} // namespace

Mutex& HttpMutex_Get()
{
    static Mutex mutex("HttpMutex");
    return mutex;
}

void Async_CreateEventRequest(int32_t map, int32_t event)
{
    Async_CreateEventRequestEx(map, -1, event);
}

void Async_CreateEventRequestEx(int32_t map, int32_t buffer, int32_t event)
{
    auto request = std::make_unique<EventRequest>();
    request->map = map;
    request->event = event;
    request->buffer = buffer;
    if (buffer >= 0) request->m_cleanupFunction = DeleteCarriedBuffer;
    request->m_resultFunction = EventRequestResult;
    request->m_status = HTTP_STATUS_COMPLETE;
    request->m_finished = 1;
    HeldEvents& held = t_held;
    if (held.depth == 0) {
        LinkAtTail(request.release());
        return;
    }
    HTTP_REQ_CONTEXT* record = request.release();
    (held.tail != nullptr ? held.tail->m_next : held.head) = record;
    held.tail = record;
}

AsyncEventBatch::AsyncEventBatch()
{
    ++t_held.depth;
}

AsyncEventBatch::~AsyncEventBatch()
{
    HeldEvents& held = t_held;
    if (--held.depth != 0 || held.head == nullptr) return;
    HTTP_REQ_CONTEXT* first = held.head;
    held.head = held.tail = nullptr;
    LinkAtTail(first);
}

int32_t HttpRequestList_Link(HTTP_REQ_CONTEXT* request)
{
    MutexGuard lock(HttpMutex_Get());
    request->m_id = s_requestCounter++;
    request->m_next = g_pHttpHead;
    g_pHttpHead = request;
    return request->m_id;
}

int32_t* Async_RequestCounter()
{
    return &s_requestCounter;
}

void HttpRequestList_Free()
{
    // No worker may still write into a record that is about to go.
    HttpClient_Stop();
    MutexGuard lock(HttpMutex_Get());
    while (g_pHttpHead != nullptr) {
        std::unique_ptr<HTTP_REQ_CONTEXT> request(g_pHttpHead);
        g_pHttpHead = request->m_next;
        if (request->m_cleanupFunction != nullptr) request->m_cleanupFunction(request.get());
    }
}
