/*
 * Stores the gain and pitch of sounds, voices and emitters and the listener's gain, and passes a
 * change on to the voices it touches. One index serves sounds and voices alike: below
 * AUDIO_VOICE_BASE it selects a sound, whose change goes to the voices that carry its number, and
 * from there up a single voice. A gain change with a time only records a fade, and the stored gain
 * then moves as the audio tick advances it. The arithmetic of those fades is here too.
 */
#include "audio/AudioGain.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioEmitter.h"
#include "audio/AudioFade.h"
#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/PTOpenAL.h"
#include "platform/Clock.h"

namespace {

constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;
constexpr int64_t kMicrosecondsPerMillisecond = 1000;

// While this holds, the sound and voice setters store nothing, so a value set then is lost, and
// the getters answer gain 0 and pitch 1.
bool Silent()
{
    return !Audio_IsEnabled() || Audio_NoAudio();
}

template <typename Visit>
void ForEachVoiceOfSound(int32_t sound, Visit visit)
{
    cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (uint64_t i = 0; i < voices.m_length; ++i)
        if (CNoise* voice = voices.m_pArray[i]; voice != nullptr && voice->sound == sound) visit(voice);
}

// The gain of a sound or a voice, faded over ms milliseconds or set at once (ms 0 or below);
// the same gain with no fade running changes nothing and sends nothing.
template <typename Refresh>
void SetGain(float* gain, AudioFade* fade, float target, int32_t milliseconds, Refresh refresh)
{
    // Starting a fade refreshes no voice, and it happens even when the target equals the present
    // gain.
    if (milliseconds > 0) return AudioFade_Start(fade, *gain, target, Clock_Microseconds(), milliseconds);
    // An equal target still has to go on while a fade runs, or that fade would carry the gain away
    // from it.
    if (target == *gain && !fade->Running()) return;
    *gain = target;
    // Without this the next advance would overwrite the gain just set.
    fade->endTime = 0;
    refresh();
}

template <typename Visit>
void ForEachEmitterVoice(CEmitter* emitter, Visit visit)
{
    for (uint64_t i = 0; i < emitter->voices.m_length; ++i)
        if (CNoise* voice = emitter->voices.m_pArray[i]) visit(voice);
}

void AdvanceTable(cOwningArrayDelete<cAudio_Sound>& table, int64_t now)
{
    for (uint64_t i = 0; i < table.m_length; ++i)
        if (cAudio_Sound* sound = table.m_pArray[i]) AudioFade_Advance(&sound->fade, &sound->gain, now);
}

} // namespace

// The time must be above 0, since the advance divides by the fade's length.
void AudioFade_Start(AudioFade* fade, float current, float target, int64_t now, int32_t milliseconds)
{
    fade->targetGain = target;
    fade->startGain = current;
    fade->startTime = now;
    // Widened before the multiplication: 3,000,000 ms is 3,000,000,000 microseconds, too much for
    // 32 bits.
    fade->endTime = now + int64_t(milliseconds) * kMicrosecondsPerMillisecond;
}

void AudioFade_Advance(AudioFade* fade, float* gain, int64_t now)
{
    if (!fade->Running()) return;
    // At exactly the end time the fade still runs, with t at 1; the next later tick stores the
    // target itself, free of rounding, and ends it.
    if (now > fade->endTime) {
        *gain = fade->targetGain;
        fade->endTime = 0;
        return;
    }
    // A 500 ms fade from 1 to 0 that began at 2,000,000 ends at 2,500,000; at 2,125,000 t is 0.25
    // and the gain 0.75.
    const float t = float(double(std::min(now, fade->endTime) - fade->startTime) /
                          double(fade->endTime - fade->startTime));
    *gain = fade->startGain + t * (fade->targetGain - fade->startGain);
}

float Audio_FiniteGain(double gain)
{
    // Tested after narrowing, because a finite double such as 1e300 becomes infinity as a float.
    const float value = float(gain);
    return std::isfinite(value) ? value : 0.0f;
}

float Audio_FinitePitch(double pitch)
{
    const float value = float(pitch);
    return std::isfinite(value) ? value : 1.0f;
}

void Audio_SoundGain(int32_t index, double gain, int32_t milliseconds)
{
    if (Silent()) return;
    const float target = std::max(Audio_FiniteGain(gain), 0.0f);
    if (index < AUDIO_VOICE_BASE) {
        cAudio_Sound* sound = Audio_GetSound(index);
        if (sound == nullptr) return;
        SetGain(&sound->gain, &sound->fade, target, milliseconds,
                [&] { ForEachVoiceOfSound(index, [](CNoise* voice) { Voice_RefreshGain(voice); }); });
        return;
    }
    if (CNoise* voice = Audio_FindVoice(index))
        SetGain(&voice->gain, &voice->fade, target, milliseconds, [&] { Voice_RefreshGain(voice); });
}

void Audio_SoundPitch(int32_t index, double pitch)
{
    if (Silent()) return;
    // The finite check has to come first, as a clamp lets NaN through. A pitch of 0 or below ends
    // up as kMinPitch.
    const float value = std::clamp(Audio_FinitePitch(pitch), kMinPitch, kMaxPitch);
    if (index < AUDIO_VOICE_BASE) {
        cAudio_Sound* sound = Audio_GetSound(index);
        if (sound == nullptr) return;
        sound->pitch = value;
        ForEachVoiceOfSound(index, [](CNoise* voice) { Voice_RefreshPitch(voice); });
        return;
    }
    if (CNoise* voice = Audio_FindVoice(index)) {
        voice->pitch = value;
        alSourcef(Voice_Source(voice), AL_PITCH, voice->EffectivePitch());
    }
}

// During a fade this is the gain reached at the last advance, not the target.
double Audio_SoundGetGain(int32_t index)
{
    if (Silent()) return 0.0;
    if (index >= AUDIO_VOICE_BASE) {
        const CNoise* voice = Audio_FindVoice(index);
        return voice != nullptr ? voice->gain : 0.0;
    }
    const cAudio_Sound* sound = Audio_GetSound(index);
    return sound != nullptr ? sound->gain : 0.0;
}

double Audio_SoundGetPitch(int32_t index)
{
    if (Silent()) return 1.0;
    if (index >= AUDIO_VOICE_BASE) {
        const CNoise* voice = Audio_FindVoice(index);
        return voice != nullptr ? voice->pitch : 1.0;
    }
    const cAudio_Sound* sound = Audio_GetSound(index);
    return sound != nullptr ? sound->pitch : 1.0;
}

// Only sound assets are searched, so buffer sounds and play queues keep their gain. Each match
// gets a fade of its own, starting from its own current gain.
void Audio_GroupSetGain(int32_t group, double gain, int32_t milliseconds)
{
    cOwningArrayDelete<cAudio_Sound>& assets = Audio_SoundAssets();
    for (uint64_t i = 0; i < assets.m_length; ++i)
        if (const cAudio_Sound* sound = assets.m_pArray[i]; sound != nullptr && sound->group == group)
            Audio_SoundGain(int32_t(i), gain, milliseconds);
}

void Audio_EmitterGain(int32_t emitter, double gain)
{
    if (!Audio_IsEnabled()) return;
    CEmitter* record = Audio_GetEmitter(emitter);
    if (record == nullptr) return;
    const float value = Audio_FiniteGain(gain);
    record->gain = value > 0.0f ? value : 0.0f;
    ForEachEmitterVoice(record, [](CNoise* voice) { Voice_RefreshGain(voice); });
}

void Audio_EmitterPitch(int32_t emitter, double pitch)
{
    if (!Audio_IsEnabled()) return;
    CEmitter* record = Audio_GetEmitter(emitter);
    const float value = float(pitch);
    // Written as a negated comparison so that NaN fails it too. A refused pitch leaves the emitter
    // as it was, while 0 is accepted.
    if (record == nullptr || !(value >= 0.0f) || !std::isfinite(value)) return;
    record->pitch = value;
    ForEachEmitterVoice(record, [](CNoise* voice) { Voice_RefreshPitch(voice); });
}

double Audio_EmitterGetGain(int32_t emitter)
{
    const CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    return record != nullptr ? record->gain : 0.0;
}

double Audio_EmitterGetPitch(int32_t emitter)
{
    const CEmitter* record = Audio_IsEnabled() ? Audio_GetEmitter(emitter) : nullptr;
    return record != nullptr ? record->pitch : 1.0;
}

void Audio_SetMasterGain(int32_t listener, double gain)
{
    // Listener 0 is the only one there is; any other number is ignored here and reads as gain 0
    // below.
    CListener* record = listener == 0 && Audio_IsEnabled() ? Audio_Listener() : nullptr;
    if (record == nullptr) return;
    record->gain = std::max(Audio_FiniteGain(gain), 0.0f);
    alListenerf(AL_GAIN, record->gain);
}

double Audio_GetMasterGain(int32_t listener)
{
    const CListener* record = listener == 0 ? Audio_Listener() : nullptr;
    return record != nullptr ? record->gain : 0.0;
}

// One time is used for all three tables, so the fades are measured at the same moment. Only the
// stored gains move; nothing is sent to the device from here, and voice fades are not included.
void Audio_TickSoundFades(int64_t now)
{
    AdvanceTable(Audio_SoundAssets(), now);
    AdvanceTable(Audio_BufferSounds(), now);
    AdvanceTable(Audio_PlayQueues(), now);
}
