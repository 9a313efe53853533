#pragma once
// The names runtime error reports give an event, a key code and a mouse, other or asynchronous
// event subtype. Each returns a text that the next call of the same function may overwrite.

#include <cstdint>

const char* GetEventName(int32_t type, int32_t subtype);
const char* GetKeyName(int32_t code);
const char* GetMouseEventName(int32_t subtype);
const char* GetOtherEventName(int32_t subtype);
const char* GetAsyncEventName(int32_t subtype);
