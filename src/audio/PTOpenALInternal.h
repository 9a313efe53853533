#pragma once
// Records of the device layer (context, sources, buffers), shared by its entry points and the mixer.
//
// Invariants:
// - Every field of a context, source or buffer is read and written only while the context's
//   critical section is held; the device thread takes it for each mix and each post-mix.
// - A buffer sits in at most one source queue, recorded in queuedOn; queue links are valid
//   only while queuedOn is set.
// - No source, active or deleted, refers to a buffer that has been freed: deleting a buffer
//   first detaches it from every source's current slot and queue.
// - sourcesById[id - 1] is the record of every source id handed out; its deleted flag is set
//   exactly while it is on the free list.

#include <cfloat>
#include <cstdint>
#include <new>
#include <vector>

#include "audio/PTOpenAL.h"
#include "core/MemoryManager.h"
#include "platform/Mutex.h"

constexpr int kMaxOutputChannels = 9;
// Fraction bits of a play position.
constexpr int kPositionFractionBits = 14;
constexpr uint32_t kPositionFractionOne = 1u << kPositionFractionBits;
constexpr uint32_t kPositionFractionMask = kPositionFractionOne - 1;

struct ALbuffer;

struct ALsource {
    ALsource* next = nullptr;
    ALsource* prev = nullptr;
    ALbuffer* queueHead = nullptr;
    ALbuffer* queueTail = nullptr;
    uint32_t buffersQueued = 0;
    uint32_t buffersProcessed = 0;
    uint32_t listenerMask = 1;
    uint32_t id = 0;
    // Set while the record waits on the context's free list.
    uint8_t deleted = 0;
    uint32_t state = AL_INITIAL;
    uint8_t justStarted = 0;
    uint8_t nonSpatial = 0;
    float currentGains[kMaxOutputChannels] = {};
    float currentPitchRatio = 0.0f;
    int64_t playTime = 0;
    int32_t framesMixedLastBlock = 0;
    float pitch = 1.0f;
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    float maxDistance = FLT_MAX;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    uint8_t sourceRelative = 0;
    uint8_t looping = 0;
    uint32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    uint32_t sampleOffset = 0;
    uint32_t positionFraction = 0;
    float dopplerFactor = 1.0f;
    ALbuffer* currentBuffer = nullptr;
    uint32_t sourceType = AL_UNDETERMINED;
    float pitchRatio = 0.0f;
};

// Bit of ALbuffer::flags: the data block is the buffer's and is freed with it.
constexpr uint32_t kBufferOwnsData = 1;

struct ALbuffer {
    ALbuffer* next = nullptr;
    ALbuffer* prev = nullptr;
    ALbuffer* queueNext = nullptr;
    ALbuffer* queuePrev = nullptr;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t frequency = 0;
    uint32_t originalFormat = 0;
    uint32_t originalSize = 0;
    uint32_t frameSize = 0;
    uint32_t loopStart = 0;
    uint32_t sampleFrames = 0;
    uint32_t refCount = 0;
    uint32_t flags = 0;
    uint32_t id = 0;
    char* debugName = nullptr;
    // The source whose queue holds this buffer, or null.
    ALsource* queuedOn = nullptr;
};

struct ALCcontext {
    uint32_t distanceModel = AL_NONE;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerForward[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    float dopplerFactor = 1.0f;
    float dopplerVelocity = 1.0f;
    float speedOfSound = 343.3f;
    uint32_t playListenerMask = 1;
    Mutex criticalSection{"ALC"};
    ALsource* sourceHead = nullptr;
    ALsource* sourceTail = nullptr;
    ALsource* freeSources = nullptr;
    uint32_t nextSourceId = 1;
    // Every source record, live or deleted, at its id - 1: ids are handed out in order and a
    // deleted record keeps its id, so a lookup by id is one step.
    std::vector<ALsource*> sourcesById;
    ALbuffer* bufferHead = nullptr;
    ALbuffer* bufferTail = nullptr;
    uint32_t nextBufferId = 1;
    ALCdevice_struct* device = nullptr;
};

// Records the calling thread's last error.
void AL_SetError(ALenum error);

// Holds the current context's critical section for a scope; Get() is null (and nothing is
// held) when no context is current.
class ALContextLock {
public:
    ALContextLock();
    ~ALContextLock();
    ALContextLock(const ALContextLock&) = delete;
    ALContextLock& operator=(const ALContextLock&) = delete;

    ALCcontext* Get() const { return m_context; }

private:
    ALCcontext* m_context;
};

ALsource* AL_FindSource(const ALCcontext* context, ALuint id);
ALbuffer* AL_FindBuffer(const ALCcontext* context, ALuint id);

// Records come from the memory manager; null when it has nothing left.
template <typename T>
T* AL_NewRecord()
{
    void* memory = MemoryManager_Alloc(sizeof(T));
    return memory ? new (memory) T() : nullptr;
}

template <typename T>
void AL_FreeRecord(T* record)
{
    if (record == nullptr) return;
    record->~T();
    MemoryManager::Free(record);
}

// float to u32 by truncation toward zero, saturating out-of-range values (NaN gives 0), so
// that hostile offsets and pitches cannot reach an undefined conversion.
uint32_t AL_TruncToU32(float value);
// float to i32 by truncation toward zero, saturating.
int32_t AL_TruncToI32(float value);
