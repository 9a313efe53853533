#pragma once
// The HTTP client: GET, form POST and generic requests over libcurl, each on a worker thread of
// its own (at most eight at a time; later requests wait, oldest first), into the request list.
//
// Invariants:
// - A record's worker owns its transfer fields (body, status code, header map entries) until the
//   main thread's check has seen the worker end and marked the record complete (status 7); the
//   counts a progress event reads are written under "HttpMutex".
// - No exception leaves a worker or a curl callback.
// - Stopping aborts every running transfer and joins every worker before anything is freed.

#include <cstdint>

#include "net/HttpRequestList.h"

// Request states beside the list's own (3 receiving, 7 complete).
constexpr int32_t HTTP_STATUS_STARTED = 1;
constexpr int32_t HTTP_STATUS_OPEN_GET = 5;
constexpr int32_t HTTP_STATUS_OPEN_POST = 6;
constexpr int32_t HTTP_STATUS_WAITING_POST = 8;
constexpr int32_t HTTP_STATUS_WAITING_GET = 9;
constexpr int32_t HTTP_STATUS_WAITING_REQUEST = 10;
constexpr int32_t HTTP_MAX_WORKERS = 8;

// The three entry points, main thread only: the new request's id, or -1 when nothing was
// started (a URL that is not http or https or holds control characters, a method that is not an
// HTTP token, a header text whose lines are not "name: value" lines). The callbacks run when the
// record completes (onProcess builds the event) and when it is deleted (onCleanup).
int32_t HTTP_Get(const char* url, HTTP_REQ_CONTEXT::ResultFunction onProcess,
                 HTTP_REQ_CONTEXT::RequestFunction onCleanup, void* userData);
int32_t HTTP_Post(const char* url, const char* body, HTTP_REQ_CONTEXT::ResultFunction onProcess,
                  HTTP_REQ_CONTEXT::RequestFunction onCleanup, void* userData);
// headers: complete "name: value\r\n" lines; a Content-Length line is replaced by the body's
// real length (dropped without a body). bodyLength below 0: body is text up to its terminator.
// noCookies: the run's cookie store neither sends nor keeps cookies for this request.
int32_t HTTP_Request(const char* url, const char* method, const char* headers, const void* body,
                     HTTP_REQ_CONTEXT::ResultFunction onProcess, HTTP_REQ_CONTEXT::RequestFunction onCleanup,
                     void* userData, int32_t bodyLength, bool noCookies);

// Once a step, before the list is drained: completes the records whose workers ended and starts
// the oldest waiting requests in their place.
void HTTP_CheckThreads();
// Aborts running transfers and joins every worker; waiting requests stay unstarted.
void HttpClient_Stop();
// Workers running now, and the room a record's body was read into (tests).
int32_t HttpClient_RunningWorkers();
int64_t HttpClient_BufferSize(const HTTP_REQ_CONTEXT* request);

// The checks the entry points apply, for callers that build what they send.
bool Http_IsSafeUrl(const char* url);
bool Http_IsToken(const char* text);
// No carriage return or line feed.
bool Http_IsSafeHeaderText(const char* text);
