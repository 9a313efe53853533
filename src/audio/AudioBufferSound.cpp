#include "audio/AudioBufferSound.h"

// Until buffer sounds, queues and streams are built, nothing is made and nothing resolves.

int32_t Audio_CreateBufferSound(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return -1;
}

int32_t Audio_FreeBufferSound(int32_t)
{
    return 0;
}

int32_t Audio_CreatePlayQueue(int32_t, int32_t, int32_t)
{
    return -1;
}

int32_t Audio_QueueBufferSound(int32_t, int32_t, int32_t, int32_t)
{
    return -1;
}

int32_t Audio_FreePlayQueue(int32_t)
{
    return 0;
}

void Audio_ProcessQueueBuffers(CNoise*, int32_t, bool)
{}

void Audio_TickPlayQueues()
{}

int32_t Audio_CreateStream(const char*)
{
    return -1;
}

int32_t Audio_DestroyStream(int32_t)
{
    return -1;
}

int32_t Audio_PlayInSyncGroup(int32_t, int32_t)
{
    return -1;
}
