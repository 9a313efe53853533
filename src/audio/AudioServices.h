#pragma once
// What the audio system asks of the runner above it: async events for scripts (audio group
// loads 72, recordings 73, play-queue buffers 74), filled by the shell's wiring.

#include <cstdint>

#include "core/Hook.h"

constexpr int32_t AUDIO_GROUP_LOAD_EVENT = 72;
constexpr int32_t AUDIO_RECORDING_EVENT = 73;
constexpr int32_t AUDIO_QUEUE_EVENT = 74;

struct AudioServices {
    // Queues async event `event` with the map as async_load (the map is destroyed after it).
    Required<void(int32_t map, int32_t event)> postEvent;
    // The same, and the buffer is deleted once the event has run.
    Required<void(int32_t map, int32_t buffer, int32_t event)> postEventWithBuffer;

    TWL_HOOK_FIELDS(postEvent, postEventWithBuffer)
};
AudioServices& Audio_Services();
