#pragma once
// Sounds made at run time: buffer sounds over a script buffer's samples, play queues that hand
// played buffers back with async event 74, Ogg streams from files, and playing a sound in a
// sync group.

#include <cstdint>

struct CNoise;

// 100000 + slot, or -1.
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
// 1 when freed, 0 otherwise.
int32_t Audio_FreeBufferSound(int32_t index);
// 200000 + slot, or -1.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
// The queue voice's id, or -1.
int32_t Audio_QueueBufferSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_FreePlayQueue(int32_t queue);
// Hands the voice's processed buffers back to the scripts.
void Audio_ProcessQueueBuffers(CNoise* voice, int32_t queue, bool shutdown);
// Tick step 11: every queue's processed buffers.
void Audio_TickPlayQueues();
// 300000 + slot, or -1.
int32_t Audio_CreateStream(const char* fileName);
// 1, or -1.
int32_t Audio_DestroyStream(int32_t index);
// The Ogg player's answer, or -1.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound);
