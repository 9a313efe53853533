// Finished asynchronous requests become async events, once a step on the main thread.
//
// "HttpMutex" and then "DsMutex" are held for the whole pass, the events' code included: the
// request threads cannot change a record while it is reported, and the result maps cannot be
// touched by another thread between being made and being destroyed.

#include <memory>

#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "platform/Mutex.h"
#include "runner/world/AsyncLoad.h"
#include "runner/world/EventDispatch.h"
#include "net/HttpClient.h"
#include "runner/world/StepStages.h"

int32_t g_AsyncLoad = -1;

namespace {

constexpr int32_t kAsyncHttp = 62;
// Kinds at or below this raise no event.
constexpr int32_t kLastNonAsyncKind = 59;

// The map an async event reads: async_load names it while the event runs; afterwards the map is
// destroyed and async_load is -1 again, however the event was left.
class AsyncLoadScope {
public:
    AsyncLoadScope() { g_AsyncLoad = -1; }
    ~AsyncLoadScope()
    {
        // The event may have destroyed the map itself, or a result function stored a bad index.
        if (g_AsyncLoad >= 0 && GetDsMapByIndex(g_AsyncLoad) != nullptr) DsMapDestroyByIndex(g_AsyncLoad);
        g_AsyncLoad = -1;
    }
    AsyncLoadScope(const AsyncLoadScope&) = delete;
    AsyncLoadScope& operator=(const AsyncLoadScope&) = delete;
};

// A record taken off the list: its clean-up function runs and it is deleted however its report
// ends.
class FinishedRequest {
public:
    explicit FinishedRequest(HTTP_REQ_CONTEXT* request) : m_request(request) {}
    ~FinishedRequest()
    {
        if (m_request->m_cleanupFunction != nullptr) m_request->m_cleanupFunction(m_request.get());
    }
    FinishedRequest(const FinishedRequest&) = delete;
    FinishedRequest& operator=(const FinishedRequest&) = delete;
    HTTP_REQ_CONTEXT* Get() const { return m_request.get(); }

private:
    std::unique_ptr<HTTP_REQ_CONTEXT> m_request;
};

void ReportProgress(HTTP_REQ_CONTEXT* request)
{
    if (request->m_resultFunction == nullptr) return;
    AsyncLoadScope scope;
    g_AsyncLoad = CreateDsMap(5, "id", double(request->m_id), nullptr, "status", 1.0, nullptr, "url", 0.0,
                              request->m_url.c_str(), "contentLength", double(request->m_contentLength), nullptr,
                              "sizeDownloaded", double(request->m_sizeDownloaded), nullptr);
    if (g_AsyncLoad >= 0) PerformAsyncEvent(kAsyncHttp);
}

void ReportCompletion(HTTP_REQ_CONTEXT* unlinked)
{
    const FinishedRequest request(unlinked);
    AsyncLoadScope scope;
    if (request.Get()->m_resultFunction == nullptr) return;
    const int32_t kind = request.Get()->m_resultFunction(request.Get(), request.Get()->m_userData, &g_AsyncLoad);
    if (kind > kLastNonAsyncKind) PerformAsyncEvent(kind);
}

} // namespace

void ProcessAsyncRequests()
{
    HTTP_CheckThreads();
    MutexGuard httpLock(HttpMutex_Get());
    MutexGuard dsLock(DsMutex_Get());
    HTTP_REQ_CONTEXT** link = &g_pHttpHead;
    while (*link != nullptr) {
        HTTP_REQ_CONTEXT* request = *link;
        if (request->m_finished == 0 && request->m_processFunction != nullptr) request->m_processFunction(request);
        if (request->m_finished == 0) {
            link = &request->m_next;
            continue;
        }
        if (request->m_completionHook != nullptr) request->m_completionHook(request);
        if (request->m_status == HTTP_STATUS_COMPLETE) {
            // Unlinked before its event runs, so a request the event starts lands before or
            // after it without disturbing the walk.
            *link = request->m_next;
            ReportCompletion(request);
            // The walk starts again from the head: the records before this one are visited
            // again, and one still receiving reports its progress once more.
            link = &g_pHttpHead;
            continue;
        }
        if (request->m_status == HTTP_STATUS_PROGRESS) ReportProgress(request);
        link = &request->m_next;
    }
}
