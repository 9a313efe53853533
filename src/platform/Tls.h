#pragma once
// Thread-local slots: one pointer per thread under a process-wide index.

#include <cstdint>

// What Tls_Alloc answers when the system has no slot left.
constexpr uint32_t kTlsInvalidSlot = 0xFFFFFFFFu;

uint32_t Tls_Alloc();
// False for a slot that was never allocated.
bool Tls_SetValue(uint32_t slot, void* value);
// Null until the calling thread sets a value.
void* Tls_GetValue(uint32_t slot);
