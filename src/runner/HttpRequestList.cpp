/*
 * Keeps the global request list head and a mutex built on first use.
 */
#include "runner/HttpRequestList.h"

#include "platform/Mutex.h"

HTTP_REQ_CONTEXT* g_pHttpHead = nullptr;

Mutex& HttpMutex_Get()
{
    static Mutex mutex("HttpMutex");
    return mutex;
}

void HTTP_CheckThreads() {}
