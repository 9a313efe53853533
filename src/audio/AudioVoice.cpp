/*
 * Keeps a table of voice records, where slot i plays on pool source i, and starts, stops, pauses
 * and queries sounds through them. A play runs from Audio_PlaySound into Audio_AllocVoice, which
 * finds or steals a record; the request is then copied into it and Audio_StartVoice starts the
 * OpenAL source or an Ogg stream. An integer argument of AUDIO_VOICE_BASE or more is a voice id,
 * and a lower one is a sound index. A soft stop only mutes the voice and starts a count, so
 * Audio_TickVoices must keep running for it to end.
 */
#include "audio/AudioVoice.h"

#include <cmath>

#include "audio/AudioBufferSound.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioFade.h"
#include "audio/AudioGain.h"
#include "audio/AudioGroup.h"
#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "audio/OggAudio.h"
#include "audio/PTOpenAL.h"
#include "core/Console.h"

// A voice that ended on its own stays marked active until it is reused or, on an emitter, until
// the tick drops it; that is why the choice of a voice asks the source for its state.

namespace {

cOwningArrayDelete<CNoise> s_voices;

// Starts from AL_INITIAL, so a query that writes nothing reads as a source that is not playing.
ALint SourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Paused counts as in use: otherwise Audio_AllocVoice could hand a paused queue's voice to a new
// play.
bool IsPlayingOrPaused(ALint state)
{
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool IsQueue(int32_t sound)
{
    const cAudio_Sound* record = Audio_GetSound(sound);
    return record != nullptr && record->isQueue;
}

// An Ogg voice, or a voice whose source is playing or paused: what the queries count as heard.
bool IsSounding(const CNoise* voice)
{
    return voice->oggVoice || IsPlayingOrPaused(SourceState(Voice_Source(voice)));
}

// Skips null slots. A visitor may stop or reclaim the voice it gets, since that changes the record
// and not the table.
template <typename Visit>
void ForEachVoice(Visit visit)
{
    for (uint64_t i = 0; i < s_voices.m_length; ++i)
        if (CNoise* voice = s_voices.m_pArray[i]) visit(voice);
}

// Below 400000 every voice of the sound that passes the filter, else the voice with that id.
template <typename Visit>
void ForEachVoiceOf(int32_t index, Visit visit)
{
    // Audio_FindVoice filters out inactive and soft-stopping voices, but the sound branch below
    // does not. An idle record keeps the number of its last sound, so visitors have to test active
    // themselves.
    if (index >= AUDIO_VOICE_BASE) {
        if (CNoise* voice = Audio_FindVoice(index)) visit(voice);
        return;
    }
    ForEachVoice([&](CNoise* voice) {
        if (voice->sound == index) visit(voice);
    });
}

// Call it only after Refused returned true. The tests run in the same order as there, and the last
// branch takes whatever is left, which is then an inactive emitter.
void ReportRefusal(const SoundPlayRequest& request)
{
    if (request.soundRecord == nullptr) {
        g_DebugConsole->Output("Error: No sound found for asset index %d\n", request.sound);
    } else if (!AudioGroup_IsLoaded(request.soundRecord->group)) {
        const char* name = Audio_GetSoundName(request.sound);
        g_DebugConsole->Output("Error: Audio group for %s (%d) is not loaded\n", name ? name : "<undefined>",
                               request.soundRecord->group);
    } else if (request.kind == PlayKind::OnEmitter && request.emitterRecord == nullptr) {
        g_DebugConsole->Output("Error: No emitter found for index %d\n", request.emitter);
    } else {
        g_DebugConsole->Output("Error: Emitter %d is inactive\n", request.emitter);
    }
}

// The null test comes first because the group is read from the record. The emitter matters only
// for OnEmitter; other kinds pass without one.
bool Refused(const SoundPlayRequest& request)
{
    return request.soundRecord == nullptr || !AudioGroup_IsLoaded(request.soundRecord->group) ||
           (request.kind == PlayKind::OnEmitter &&
            (request.emitterRecord == nullptr || !request.emitterRecord->active));
}

void PauseVoice(CNoise* voice)
{
    if (!voice->active || Audio_GetSound(voice->sound) == nullptr) return;
    if (voice->oggVoice) return Audio_OggPlayer().PauseStream(voice->sourceIndex);
    const ALuint source = Voice_Source(voice);
    // Only a playing source is paused, so a stopped or finished one keeps its state and cannot be
    // resumed by mistake later.
    if (SourceState(source) != AL_PLAYING) return;
    alSourcePause(source);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error pausing sound %d error code %d\n", voice->sound, error);
}

void ResumeVoice(CNoise* voice)
{
    if (!voice->active || Audio_GetSound(voice->sound) == nullptr) return;
    if (voice->oggVoice) return Audio_OggPlayer().ResumeStream(voice->sourceIndex, voice);
    const ALuint source = Voice_Source(voice);
    // alSourcePlay on a source that is already playing would restart it from the beginning, so
    // anything but a paused source is left alone.
    if (SourceState(source) != AL_PAUSED) return;
    // The call names no source, so the voice's own mask is set right before its play, as in
    // Audio_StartVoice.
    alContextListenerMask(voice->listenerMask);
    alSourcePlay(source);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error resuming sound %d error code %d\n", voice->sound, error);
}

CNoise* AppendVoice()
{
    auto* voice = new CNoise();
    // The index is taken before the table grows: with 5 records the new one gets source 5, and the
    // length becomes 6.
    voice->sourceIndex = int32_t(s_voices.m_length);
    voice->listenerMask = Audio_DefaultListenerMask();
    cArray_Resize(s_voices, s_voices.m_length + 1);
    s_voices.m_pArray[s_voices.m_length - 1] = voice;
    return voice;
}

} // namespace

// Multiplies in double and narrows at the end: voice 0.5, sound 0.8 and emitter 0.5 give 0.2. A
// product that is NaN or too large for a float becomes 0, which is silence.
float CNoise::EffectiveGain() const
{
    const cAudio_Sound* record = Audio_GetSound(sound);
    const double product = double(gain) * (record ? double(record->gain) : 1.0) *
                           (emitter ? double(emitter->gain) : 1.0);
    const float value = float(product);
    return std::isfinite(value) ? value : 0.0f;
}

// Works like EffectiveGain, but a product that is not finite falls back to 1, the normal speed.
// Voice 2, sound 1.5 and emitter 0.5 give 1.5.
float CNoise::EffectivePitch() const
{
    const cAudio_Sound* record = Audio_GetSound(sound);
    const double product = double(pitch) * (record ? double(record->pitch) : 1.0) *
                           (emitter ? double(emitter->pitch) : 1.0);
    const float value = float(product);
    return std::isfinite(value) ? value : 1.0f;
}

cOwningArrayDelete<CNoise>& Audio_Voices()
{
    return s_voices;
}

uint32_t Voice_Source(const CNoise* voice)
{
    return Audio_Source(voice->sourceIndex);
}

void Voice_RefreshGain(const CNoise* voice)
{
    // A soft-stopping voice has already been sent gain 0. Skipping it keeps a gain written to the
    // record in the meantime from making it audible before the hard stop.
    if (!voice->active || voice->SoftStopping() || voice->sourceIndex < 0) return;
    alSourcef(Voice_Source(voice), AL_GAIN, voice->EffectiveGain());
}

void Voice_RefreshPitch(const CNoise* voice)
{
    if (!voice->active || voice->SoftStopping() || voice->sourceIndex < 0) return;
    alSourcef(Voice_Source(voice), AL_PITCH, voice->EffectivePitch());
}

int32_t Audio_PlaySound(const SoundPlayRequest& request)
{
    if (!Audio_IsEnabled()) return -1;
    if (Refused(request)) {
        ReportRefusal(request);
        return -1;
    }
    CNoise* voice = Audio_AllocVoice(request.sound, request.priority);
    if (voice == nullptr) return -1;
    Audio_CheckError("Before playing sound");

    // The record may come from an earlier play, so its id, fade and stop count are replaced along
    // with the request's values. A stop count left above 0 would hide the voice from
    // Audio_FindVoice.
    voice->voiceId = Audio_TakeVoiceId();
    voice->fade = AudioFade{};
    voice->stopState = 0;
    voice->sound = request.sound;
    voice->priority = request.priority;
    voice->loop = request.loop;
    voice->gain = Audio_FiniteGain(request.gain);
    // An offset that is not finite becomes -1, which Audio_StartVoice reads as "use the sound's
    // track position".
    voice->startOffset = std::isfinite(request.offset) ? request.offset : -1.0f;
    voice->pitch = Audio_FinitePitch(request.pitch);
    voice->listenerMask = request.listenerMask;
    // Has to be set before EffectiveGain and EffectivePitch are called below, as both read the
    // emitter's levels through it.
    voice->emitter = request.emitterRecord;
    if (request.kind == PlayKind::OnEmitter) request.emitterRecord->AddVoice(voice);

    const ALuint source = Voice_Source(voice);
    alSourcef(source, AL_GAIN, voice->EffectiveGain());
    alSourcef(source, AL_PITCH, voice->EffectivePitch());
    Voice_ApplySource(voice, request);

    const bool started = Audio_StartVoice(request.soundRecord, voice);
    Audio_CheckError("After playing sound");
    if (!started) {
        // The script gets no id that names nothing; the slot is free for the next play.
        Audio_ReclaimVoice(voice);
        return -1;
    }
    return voice->voiceId;
}

// Tries four sources of a voice in turn: the queue's own idle voice, the first free record, a new
// record while the limit allows it, and last a voice of lower priority, which is stopped. Returns
// null when no voice has a priority strictly below the request's.
CNoise* Audio_AllocVoice(int32_t sound, float priority)
{
    if (Audio_NoAudio()) return nullptr;
    const cAudio_Sound* record = Audio_GetSound(sound);
    const bool oggSound = record != nullptr && record->UsesOggPlayer();

    // A queue's buffers hang on the source of its voice, so an idle voice that last served this
    // queue is preferred. The first one that is not soft-stopping decides: if it is still
    // sounding, the loop ends and the general search takes over.
    if (record != nullptr && record->isQueue) {
        for (uint64_t i = 0; i < s_voices.m_length; ++i) {
            CNoise* voice = s_voices.m_pArray[i];
            if (voice == nullptr || voice->sound != sound || voice->SoftStopping()) continue;
            if (!voice->active || Audio_GetSound(voice->sound) == nullptr ||
                (!voice->oggVoice && !IsPlayingOrPaused(SourceState(Voice_Source(voice)))))
                return voice;
            break;
        }
    }

    for (uint64_t i = 0; i < s_voices.m_length; ++i) {
        CNoise* voice = s_voices.m_pArray[i];
        if (voice == nullptr) continue;
        // A queue's voice may be silent and still hold buffers. Giving it away would lose them, so
        // it is passed over until its source has none queued.
        if (IsQueue(voice->sound)) {
            ALint queued = 0;
            alGetSourcei(Voice_Source(voice), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!voice->active) return voice;
        // An active Ogg voice counts as busy whatever its source reports, since its active flag is
        // cleared when the stream ends.
        if (voice->oggVoice) continue;
        const ALint state = SourceState(Voice_Source(voice));
        // The sound ended by itself but the record is still marked active. Reclaiming takes it off
        // its emitter and detaches its buffer before the new play uses it.
        if (state == AL_STOPPED || state == AL_INITIAL) {
            Audio_ReclaimVoice(voice);
            return voice;
        }
    }

    if (int64_t(s_voices.m_length) < Audio_VoiceLimit()) return AppendVoice();

    CNoise* candidate = nullptr;
    // The bound drops with each match, so the lowest priority wins and the first one wins a tie.
    // For a request of 5 and voices at 5, 4, 2 and 2, the first is never eligible, the bound goes
    // to 4 and then 2, and the third voice is stolen.
    float bound = priority;
    for (uint64_t i = 0; i < s_voices.m_length; ++i) {
        CNoise* voice = s_voices.m_pArray[i];
        if (voice == nullptr || !(voice->priority < bound)) continue;
        // A voice playing through the Ogg player is given up only to a sound that uses that player
        // too.
        if (voice->oggVoice && !oggSound) continue;
        candidate = voice;
        bound = voice->priority;
    }
    if (candidate != nullptr) Audio_StopVoice(candidate, true);
    return candidate;
}

// Starts the voice in one of three ways and returns whether it started. A sound that is no queue,
// does not use the Ogg player and has no device buffer falls through all branches and returns
// false.
bool Audio_StartVoice(cAudio_Sound* sound, CNoise* voice)
{
    if (Audio_NoAudio()) return false;
    const ALuint source = Voice_Source(voice);
    bool started = false;
    // A queue's buffers are already on the source, so it is only played. This test comes first, so
    // a queue never reaches the other two branches.
    if (sound->isQueue) {
        alContextListenerMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    } else if (sound->UsesOggPlayer()) {
        started = !sound->refused && Audio_OggPlayer().PlaySound(sound, voice, -1) != -1;
    } else if (sound->deviceBuffer >= 1) {
        alSourcei(source, AL_BUFFER, sound->deviceBuffer);
        alBufferName(ALuint(sound->deviceBuffer), sound->fileName.c_str());
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            g_DebugConsole->Output("Error setting audio sample buffer %d\n", error);
        alSourcei(source, AL_LOOPING, voice->loop ? 1 : 0);
        // The request's offset wins over the sound's stored position: 2.5 starts at 2.5 seconds,
        // while -1 with a track position of 4 starts at 4.
        const float offset = voice->startOffset != -1.0f ? voice->startOffset : sound->trackPosition;
        alSourcef(source, AL_SEC_OFFSET, offset);
        Audio_CheckError("Failed to set track position");
        alContextListenerMask(voice->listenerMask);
        alSourcePlay(source);
        started = true;
    }
    if (started) {
        voice->stopRequested = false;
        voice->oggVoice = sound->UsesOggPlayer();
        voice->active = true;
    } else if (voice->emitter != nullptr) {
        voice->emitter->RemoveVoice(voice);
    }
    return started;
}

void Audio_StopVoice(CNoise* voice, bool immediate)
{
    if (Audio_NoAudio() || voice == nullptr) return;
    // An inactive voice is let through when it belongs to a queue, because its source can still
    // hold buffers that the reclaim has to hand back.
    if (!voice->active && !IsQueue(voice->sound)) return;
    if (immediate) {
        voice->stopRequested = true;
        // The Ogg player does the stopping, and the function returns without reclaiming the record
        // here.
        if (voice->oggVoice) return Audio_OggPlayer().StopStream(voice->sourceIndex);
        alSourceStop(Voice_Source(voice));
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            g_DebugConsole->Output("Error stopping sound %d error code %d\n", voice->sound, error);
        Audio_ReclaimVoice(voice);
        return;
    }
    // A second soft stop changes nothing, so repeated calls cannot restart the count and delay the
    // end.
    if (voice->stopState != 0) return;
    voice->stopState = 1;
    // With the voice's gain at 0 the product sent below is 0 too. The very low priority makes this
    // voice the preferred one to steal while the count runs.
    voice->gain = 0.0f;
    voice->priority = VOICE_PRIORITY_STOPPING;
    alSourcef(Voice_Source(voice), AL_GAIN, voice->EffectiveGain());
}

// Frees the record for reuse but leaves its sound number in place, which Audio_AllocVoice uses to
// find a queue's earlier voice.
void Audio_ReclaimVoice(CNoise* voice)
{
    voice->active = false;
    voice->stopState = 0;
    voice->stopRequested = false;
    // The voice leaves the emitter's list before the pointer is cleared; afterwards the emitter
    // could no longer be reached from here.
    if (voice->emitter != nullptr) voice->emitter->RemoveVoice(voice);
    voice->emitter = nullptr;
    // Queue buffers are processed first, because setting AL_BUFFER to 0 empties the source's
    // queue.
    if (IsQueue(voice->sound)) Audio_ProcessQueueBuffers(voice, voice->sound, true);
    alSourcei(Voice_Source(voice), AL_BUFFER, 0);
}

void Audio_StopSound(int32_t index)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return;
    // An id that matches no voice gives null, which Audio_StopVoice ignores.
    if (index >= AUDIO_VOICE_BASE) return Audio_StopVoice(Audio_FindVoice(index), false);
    ForEachVoice([&](CNoise* voice) {
        if (voice->sound == index && !voice->stopRequested) Audio_StopVoice(voice, false);
    });
}

void Audio_StopAll(bool immediate)
{
    ForEachVoice([&](CNoise* voice) { Audio_StopVoice(voice, immediate); });
}

void Audio_GroupStopAll(int32_t group)
{
    if (!Audio_IsEnabled()) return;
    ForEachVoice([&](CNoise* voice) {
        const cAudio_Sound* sound = Audio_GetSound(voice->sound);
        if (voice->active && sound != nullptr && sound->group == group) Audio_StopVoice(voice, false);
    });
}

void Audio_PauseSound(int32_t index)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return;
    ForEachVoiceOf(index, PauseVoice);
}

void Audio_ResumeSound(int32_t index)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return;
    ForEachVoiceOf(index, ResumeVoice);
}

void Audio_PauseAll()
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return;
    ForEachVoice(PauseVoice);
}

void Audio_ResumeAll()
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return;
    ForEachVoice(ResumeVoice);
}

// A paused voice still counts as playing, and so does an active Ogg voice whatever its source
// state. A soft-stopping voice does not, even though its source is still running.
bool Audio_IsPlaying(int32_t index)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return false;
    bool playing = false;
    const auto test = [&](CNoise* voice) {
        playing = playing || (voice->active && !voice->SoftStopping() && Audio_GetSound(voice->sound) != nullptr &&
                              IsSounding(voice));
    };
    ForEachVoiceOf(index, test);
    return playing;
}

bool Audio_IsPaused(int32_t index)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return false;
    bool paused = false;
    ForEachVoiceOf(index, [&](CNoise* voice) {
        paused = paused || (voice->active && SourceState(Voice_Source(voice)) == AL_PAUSED);
    });
    return paused;
}

// A voice id exists only while its voice is sounding. A sound index exists when its slot in the
// matching table is filled, whether or not it plays.
bool Audio_SoundExists(int32_t index)
{
    if (Audio_NoAudio() || index < 0) return false;
    if (index >= AUDIO_VOICE_BASE) {
        const CNoise* voice = Audio_FindVoice(index);
        return voice != nullptr && Audio_GetSound(voice->sound) != nullptr && IsSounding(voice);
    }
    struct Space {
        int32_t base;
        cOwningArrayDelete<cAudio_Sound>& table;
    };
    // The loop takes the first base that is not above the index, so the entries must stay in
    // falling order of base. AUDIO_QUEUE_BASE + 2, for example, is looked up as slot 2 of the play
    // queues.
    const Space spaces[] = {{AUDIO_STREAM_BASE, Audio_Streams()},
                            {AUDIO_QUEUE_BASE, Audio_PlayQueues()},
                            {AUDIO_BUFFER_SOUND_BASE, Audio_BufferSounds()},
                            {0, Audio_SoundAssets()}};
    for (const Space& space : spaces) {
        if (index < space.base) continue;
        const uint64_t slot = uint64_t(index - space.base);
        return slot < space.table.m_length && space.table.m_pArray[slot] != nullptr;
    }
    return false;
}

void Audio_SetTrackPosition(int32_t index, float seconds)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return;
    // The negated comparison is also true for NaN, so negative, NaN and infinite positions all
    // become 0.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) seconds = 0.0f;
    if (index >= AUDIO_VOICE_BASE) {
        CNoise* voice = Audio_FindVoice(index);
        if (voice == nullptr) return;
        if (voice->oggVoice) return Audio_OggPlayer().SetStreamPosition(voice->sourceIndex, seconds);
        const ALuint source = Voice_Source(voice);
        if (!IsPlayingOrPaused(SourceState(source))) return;
        alSourcef(source, AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
        return;
    }
    cAudio_Sound* sound = Audio_GetSound(index);
    if (sound == nullptr) return;
    if (sound->isQueue) {
        g_DebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    // Sets where later plays of the sound start; voices already playing are not moved. A position
    // at or past the end is ignored: 10 or 12 seconds on a 10-second sound leaves the old value.
    if (Audio_SoundLength(index) > double(seconds)) sound->trackPosition = seconds;
}

float Audio_GetTrackPos(int32_t index)
{
    if (!Audio_IsEnabled() || Audio_NoAudio()) return 0.0f;
    const CNoise* voice = nullptr;
    if (index < AUDIO_VOICE_BASE) {
        const cAudio_Sound* sound = Audio_GetSound(index);
        if (sound == nullptr) return 0.0f;
        // For a sound index this is the stored start position and not the progress of any voice.
        // Only a queue goes on to its voice.
        if (!sound->isQueue) return sound->trackPosition;
        voice = sound->queueVoice;
    } else {
        voice = Audio_FindVoice(index);
    }
    if (voice == nullptr) return 0.0f;
    cAudio_Sound* sound = Audio_GetSound(voice->sound);
    if (sound == nullptr) return 0.0f;
    const ALuint source = Voice_Source(voice);
    if (!voice->oggVoice) {
        float seconds = 0.0f;
        alGetSourcef(source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    if (voice->stopRequested) return 0.0f;
    // The sample rate, channel count and length are used below, so they are requested first while
    // the rate is still 0.
    if (sound->sampleRate == 0) Audio_OggPlayer().EnsureSoundInfo(sound);
    float sampleOffset = 0.0f;
    alGetSourcef(source, AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    const SOggChannel* channel = Audio_OggPlayer().FindChannel(voice->sourceIndex, -1);
    if (channel == nullptr || sound->sampleRate < 1) return 0.0f;
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    // An Ogg voice streams through buffers, so the source's offset alone is not the position.
    // Buffers counted by the channel and those processed but still on the source are added
    // together.
    const double done = double(channel->buffersPlayed) + double(processed);
    // Stereo gives 16384 / 4 = 4096 frames per buffer. With 10 buffers done, a sample offset of
    // 3140 and a rate of 44100, that is 44100 frames or 1 second; a requested position of 5 makes
    // it 6.
    const double framesPerBuffer = 16384.0 / (double(sound->channelCount) * 2.0);
    double position = (framesPerBuffer * done + double(sampleOffset)) / double(sound->sampleRate) +
                      double(channel->requestedPosition);
    const double length = double(sound->length);
    // With a length of 10, a position of 12.5 becomes 2.5 on a looping voice and 10 on any other.
    // An unknown length of 0 leaves the position as it is.
    if (length > 0.0 && position > length) position = voice->loop ? std::fmod(position, length) : length;
    return float(position);
}

CNoise* Audio_FindVoice(int32_t voiceId)
{
    if (voiceId < AUDIO_VOICE_BASE) return nullptr;
    for (uint64_t i = 0; i < s_voices.m_length; ++i) {
        CNoise* voice = s_voices.m_pArray[i];
        if (voice != nullptr && voice->voiceId == voiceId && voice->active && !voice->SoftStopping()) return voice;
    }
    return nullptr;
}

void Audio_TickVoices(int64_t now)
{
    ForEachVoice([&](CNoise* voice) {
        if (voice->SoftStopping()) {
            ++voice->stopState;
            // Audio_StopVoice sets the count to 1, the first tick makes it 2 and the second makes
            // it 3, which triggers the hard stop.
            if (voice->stopState == 3)
                Audio_StopVoice(voice, true);
            else if (voice->stopState > 3)
                voice->stopState = 0;
            return;
        }
        if (!voice->active) return;
        // The fade writes the voice's gain, so it has to run before the refresh that sends it.
        AudioFade_Advance(&voice->fade, &voice->gain, now);
        Voice_RefreshGain(voice);
    });
}

void Audio_FreeVoices()
{
    // Emitters and queue sounds hold plain pointers to voices, so both are cleared before the
    // resize deletes the records.
    Audio_EmittersForgetVoices();
    for (uint64_t i = 0; i < Audio_PlayQueues().m_length; ++i)
        if (cAudio_Sound* queue = Audio_PlayQueues().m_pArray[i]) queue->queueVoice = nullptr;
    cArray_Resize(s_voices, 0);
}
