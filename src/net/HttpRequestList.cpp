#include "net/HttpRequestList.h"

#include "platform/Mutex.h"

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;

Mutex& HttpMutex_Get()
{
    static Mutex mutex("HttpMutex");
    return mutex;
}

void HTTP_CheckThreads() {}

int32_t HTTP_Request(const char*, const char*, const char*, const char*, void*, int32_t)
{
    return -1;
}
