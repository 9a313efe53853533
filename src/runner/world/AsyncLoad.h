#pragma once
// async_load: the index of the map an asynchronous event reads; -1 outside asynchronous events.

#include <cstdint>

extern int32_t g_AsyncLoad;
