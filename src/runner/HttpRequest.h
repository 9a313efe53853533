#pragma once
// Generic HTTP requests: what the runner asks of the networking subsystem when an extension
// starts a request. Until that subsystem arrives no request is started.

#include <cstdint>

// Starts a request with the method, header text and body, carrying the caller's callback data
// to its completion; the request id, or -1 when none was started.
int32_t HTTP_Request(const char* url, const char* method, const char* headers, const char* body,
                     void* callbackData, int32_t lastOption);
