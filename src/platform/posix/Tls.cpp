#include "platform/Tls.h"

#include <pthread.h>

// A pthread key is a small unsigned number, so it serves as the slot index directly.
static_assert(sizeof(pthread_key_t) <= sizeof(uint32_t));

uint32_t Tls_Alloc()
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0) return kTlsInvalidSlot;
    return uint32_t(key);
}

bool Tls_SetValue(uint32_t slot, void* value)
{
    if (slot == kTlsInvalidSlot) return false;
    return pthread_setspecific(pthread_key_t(slot), value) == 0;
}

void* Tls_GetValue(uint32_t slot)
{
    if (slot == kTlsInvalidSlot) return nullptr;
    return pthread_getspecific(pthread_key_t(slot));
}
