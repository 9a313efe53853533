#pragma once
// Voices (CNoise): one playing instance of a sound on one source of the pool, the play request,
// choosing and stealing voices by priority, starting, stopping, pausing and the track position.
//
// Invariants: voice slot i plays on pool source i; a voice record lives until the channel count
// changes or the audio state is reset, and is reused in between; a voice is on its emitter's
// list only while it names that emitter. Game thread only.

#include <atomic>
#include <cstdint>

#include "audio/AudioFade.h"
#include "core/cArray.h"

class cAudio_Sound;
class CEmitter;

// Priority of a voice that is soft-stopping: it is the first one stolen.
constexpr float VOICE_PRIORITY_STOPPING = -1e9f;

struct CNoise {
    // Also cleared by an Ogg worker's thread when the voice's stream has ended.
    std::atomic<bool> active{false};
    // 0 normal; 1 to 3 while a soft stop counts down to the hard stop.
    uint32_t stopState = 0;
    bool oggVoice = false;
    bool stopRequested = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t sound = -1;
    float priority = 1.0f;
    bool loop = false;
    float gain = 1.0f;
    // Seconds; -1 starts from the sound's track position.
    float startOffset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    AudioFade fade;
    CEmitter* emitter = nullptr;

    bool SoftStopping() const { return stopState != 0; }
    // Gain and pitch as the source gets them: voice x sound x emitter, each missing level 1.
    float EffectiveGain() const;
    float EffectivePitch() const;
};

enum class PlayKind : int32_t { Plain = 0, AtPosition = 1, OnEmitter = 2 };

struct SoundPlayRequest {
    PlayKind kind = PlayKind::Plain;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f;
    float falloffMax = 0.0f;
    float falloffFactor = 0.0f;
    cAudio_Sound* soundRecord = nullptr;
    int32_t sound = -1;
    CEmitter* emitterRecord = nullptr;
    int32_t emitter = -1;
    float priority = 0.0f;
    bool loop = false;
    float gain = 1.0f;
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
};

cOwningArrayDelete<CNoise>& Audio_Voices();

// The voice id, or -1 when the play is refused, no voice is free at this priority, or the
// source cannot start (the voice is then reclaimed).
int32_t Audio_PlaySound(const SoundPlayRequest& request);
CNoise* Audio_AllocVoice(int32_t sound, float priority);
bool Audio_StartVoice(cAudio_Sound* sound, CNoise* voice);
void Audio_StopVoice(CNoise* voice, bool immediate);
void Audio_ReclaimVoice(CNoise* voice);
// Below 400000 every voice of the sound, else the voice with that id: a soft stop.
void Audio_StopSound(int32_t index);
void Audio_StopAll(bool immediate);
// A soft stop of every active voice whose sound is in the group.
void Audio_GroupStopAll(int32_t group);
void Audio_PauseSound(int32_t index);
void Audio_ResumeSound(int32_t index);
void Audio_PauseAll();
void Audio_ResumeAll();
bool Audio_IsPlaying(int32_t index);
bool Audio_IsPaused(int32_t index);
bool Audio_SoundExists(int32_t index);
void Audio_SetTrackPosition(int32_t index, float seconds);
float Audio_GetTrackPos(int32_t index);
// The active voice with that id that is not soft-stopping; null otherwise.
CNoise* Audio_FindVoice(int32_t voiceId);

// The device source a voice plays on, 0 when it has none.
uint32_t Voice_Source(const CNoise* voice);
// Sends AL_GAIN or AL_PITCH to an active, not soft-stopping voice with a source.
void Voice_RefreshGain(const CNoise* voice);
void Voice_RefreshPitch(const CNoise* voice);

// Tick step 8: soft stops count down; every other active voice advances its fade and sends its
// gain.
void Audio_TickVoices(int64_t now);
// Every voice record deleted (the pool is rebuilt, or the state reset); emitters forget them.
void Audio_FreeVoices();
