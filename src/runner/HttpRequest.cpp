#include "runner/HttpRequest.h"

// No networking subsystem yet: no request starts, which the caller sees as -1.
int32_t HTTP_Request(const char*, const char*, const char*, const char*, void*, int32_t)
{
    return -1;
}
