/*
 * Plays Ogg sounds by passing requests from the game thread to workers that decode into queued
 * OpenAL buffers. PlaySound and the stream calls leave command bits and request fields on a
 * channel under its worker's mutex, then mostly ring the worker. UpdateChannels copies and clears
 * them, and RunChannel starts, seeks, stops or refills the channel from that copy. A finished
 * channel drops its active flag, which lets Update reclaim the voice and delete queued sounds.
 * Init must come before any play; a worker's channels and thread are made at its first play. Sync
 * groups live in numbered slots and are only forwarded to here.
 */
#include "audio/OggAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggSyncGroup.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "lib/LoadSave.h"
#include "platform/Clock.h"

namespace {

// The polled update interval, 16 ms, the same period WorkerThreadMain aims for.
constexpr int64_t kUpdateMicroseconds = 16000;
constexpr size_t kResolvedPathBytes = 1024;
// A whole decode larger than this is refused: the device layer measures buffers in 32 bits, and
// no sound a game ships needs more.
constexpr uint64_t kMaxDecodedBytes = uint64_t(1) << 30;

ALint SourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// The voice's sound name is preferred; the file name stands in when there is no voice or the
// lookup gives null.
const char* NameOf(const CNoise* voice, const cAudio_Sound* sound)
{
    const char* name = voice != nullptr ? Audio_GetSoundName(voice->sound) : nullptr;
    return name != nullptr ? name : sound->fileName.c_str();
}

// Clears the channel's active flag under its worker's mutex.
void Deactivate(OggWorker* worker, SOggChannel* channel)
{
    MutexGuard guard(worker->mutex);
    channel->active = false;
}

// Queues the buffers that got data, then plays the source (paused again when it was).
void QueueAndPlay(SOggChannel* channel, int count, bool paused)
{
    alSourceQueueBuffers(channel->source, count, channel->buffers);
    // The listener mask call names no source, so it is made directly before each alSourcePlay it
    // should apply to.
    alContextListenerMask(channel->listenerMask);
    alSourcePlay(channel->source);
    // Pausing a source that has never played does nothing in OpenAL, so it is played first. It
    // then reports AL_PAUSED, the state ResumeStream looks for.
    if (paused) alSourcePause(channel->source);
}

// Fills both buffers from the start of the halves; 0 when nothing was decoded, else how many
// buffers have data.
int FillBoth(SOggChannel* channel, bool looping)
{
    channel->currentHalf = 0;
    if (OggChannel_FillBuffer(channel, channel->buffers[0], looping) == 0) return 0;
    // A second buffer without data is not counted, so a very short sound queues one buffer only.
    return OggChannel_FillBuffer(channel, channel->buffers[1], looping) > 0 ? 2 : 1;
}

// Starts an opened channel from its requested position: the old queue is detached, the decoder
// moved, both buffers filled and the source played. The order matters, since the buffers can only
// be refilled once the source has let go of them.
void StartChannel(OggWorker* worker, SOggChannel* channel, bool paused)
{
    channel->state = channel->loop ? OGG_LOOPING : OGG_PLAYING;
    OggChannel_TakeInfo(channel);
    channel->buffersPlayed = 0;
    // Setting buffer 0 empties the source's queue, which frees both buffers for new data.
    alSourcei(channel->source, AL_BUFFER, 0);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        channel->messages->Append("AL Error %x detaching buffer", unsigned(error));
    // Looping is done by the decoder when it fills a buffer. A source that looped by itself would
    // repeat its two queued buffers and never report them as processed, so KeepChannelFed would
    // get nothing to refill.
    alSourcei(channel->source, AL_LOOPING, 0);
    if (const ALenum error = alGetError(); error != AL_NO_ERROR)
        channel->messages->Append("AL Error %x set looping to false", unsigned(error));
    if (channel->playStartMs > 0) channel->decoder.TimeSeekMs(channel->playStartMs);
    const int filled = FillBoth(channel, channel->loop);
    // With nothing decoded there is nothing to queue, so the channel ends here and the next tick
    // can reclaim its voice.
    if (filled == 0) {
        OggChannel_Stop(channel);
        Deactivate(worker, channel);
        return;
    }
    QueueAndPlay(channel, filled, paused);
}

// Moves a sounding or paused channel to the requested position. What is already queued belongs to
// the old position, so the source is stopped and both buffers are decoded again.
void SeekChannel(OggWorker* worker, SOggChannel* channel)
{
    // Read before the stop below, which would lose the paused state.
    const bool paused = SourceState(channel->source) == AL_PAUSED;
    OggChannel_StopSource(channel);
    channel->buffersPlayed = 0;
    channel->decoder.TimeSeekMs(channel->requestedPositionMs);
    const int filled = FillBoth(channel, channel->state == OGG_LOOPING);
    if (filled == 0) {
        OggChannel_Stop(channel);
        Deactivate(worker, channel);
        return;
    }
    alSourceQueueBuffers(channel->source, filled, channel->buffers);
    alContextListenerMask(channel->listenerMask);
    alSourcePlay(channel->source);
    // The decoder already stands at the target, so playback begins at the first sample of the new
    // queue.
    alSourcef(channel->source, AL_SAMPLE_OFFSET, 0.0f);
    if (paused) alSourcePause(channel->source);
}

// Refills what the source has played; restarts a source that ran dry, or ends a drained one.
void KeepChannelFed(OggWorker* worker, SOggChannel* channel)
{
    ALint processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel->source, 1, &buffer);
        ++channel->buffersPlayed;
        // A buffer that gets no data stays out of the queue and turns the channel to draining.
        // From then on no more is decoded, and the buffers still queued play to their end.
        if (channel->state != OGG_DRAINING && OggChannel_FillBuffer(channel, buffer, channel->state == OGG_LOOPING) > 0)
            alSourceQueueBuffers(channel->source, 1, &buffer);
        else
            channel->state = OGG_DRAINING;
    }
    // A playing or paused source needs no more than the refill above.
    if (SourceState(channel->source) != AL_STOPPED) return;
    // Stopped while draining means the last queued buffer has been heard. The channel and its
    // voice are marked inactive under one lock.
    if (channel->state == OGG_DRAINING) {
        MutexGuard guard(worker->mutex);
        OggChannel_Stop(channel);
        channel->active = false;
        if (channel->playingVoice != nullptr) channel->playingVoice->active = false;
    } else if (channel->state == OGG_PLAYING || channel->state == OGG_LOOPING) {
        // The source stopped because it used up its queue before this update came. Its buffers
        // have been refilled and queued again above, so playing it goes on from there.
        alContextListenerMask(channel->listenerMask);
        alSourcePlay(channel->source);
    }
}

// Carries out one channel's command bits for this update. A play or stop first ends what is
// running, a play then opens and starts the new sound, and a seek without a play moves the current
// one. A channel still in use is then fed in the same update.
void RunChannel(OggWorker* worker, SOggChannel* channel, uint8_t command)
{
    if (channel->state == OGG_OPENING) return;
    if (channel->state == OGG_OPENED) return StartChannel(worker, channel, false);
    const bool play = (command & OGG_COMMAND_PLAY) != 0;
    if (play || command == OGG_COMMAND_STOP) {
        if (channel->state != OGG_IDLE) OggChannel_Stop(channel);
        if (command == OGG_COMMAND_STOP) Deactivate(worker, channel);
    } else if (command == 0 && channel->state == OGG_IDLE) {
        // An idle channel without a command costs nothing more.
        return;
    }
    if (play) {
        channel->state = OGG_OPENING;
        channel->loop = (command & OGG_COMMAND_LOOP) != 0;
        // The position counts only when the seek bit came with the play; otherwise a value left by
        // an earlier request would shift the start.
        channel->playStartMs = (command & OGG_COMMAND_SEEK) ? channel->requestedPositionMs : 0;
        if (!OggChannel_Open(channel, channel->playingSound)) {
            // A sound that cannot be opened ends at once; the tick reclaims its voice.
            channel->state = OGG_IDLE;
            Deactivate(worker, channel);
            return;
        }
        // A seek bit that came with this play is already in playStartMs, so SeekChannel is not run
        // as well.
        StartChannel(worker, channel, (command & OGG_COMMAND_START_PAUSED) != 0);
    } else if ((command & OGG_COMMAND_SEEK) && channel->state != OGG_IDLE) {
        SeekChannel(worker, channel);
    }
    if (channel->state != OGG_IDLE) KeepChannelFed(worker, channel);
}

// Whole milliseconds, cut toward zero and kept within 0 to INT32_MAX: 1.5 gives 1500, 0.0005 gives
// 0, and 3,000,000 seconds gives INT32_MAX.
int32_t ToMilliseconds(float seconds)
{
    const double ms = std::trunc(double(seconds) * 1000.0);
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
    if (!(ms > 0.0)) return 0;
    return ms >= double(INT32_MAX) ? INT32_MAX : int32_t(ms);
}

// One worker update; true once it has seen the quit flag (every channel then stopped).
bool UpdateChannels(OggWorker* worker)
{
    bool quit = false;
    {
        MutexGuard guard(worker->mutex);
        for (size_t i = 0; i < worker->channels.size(); ++i) {
            SOggChannel* channel = worker->channels[i].get();
            worker->commands[i] = channel->commands;
            // Cleared in the same lock that copied it, so a request is carried out once and one
            // posted later waits for the next update.
            channel->commands = 0;
            // The playing fields are the worker's copy. The game thread may overwrite the
            // requested ones while the channels run below.
            channel->playingSound = channel->requestedSound;
            channel->playingVoice = channel->requestedVoice;
            channel->requestedPositionMs = ToMilliseconds(channel->requestedPosition);
        }
        quit = worker->quit;
    }
    if (quit) {
        MutexGuard guard(worker->mutex);
        for (auto& channel : worker->channels) {
            if (channel->state != OGG_IDLE) OggChannel_Stop(channel.get());
            channel->active = false;
        }
        return true;
    }
    // Run without the mutex held, so the game thread can post requests while sounds are decoded.
    // The helpers that change active take the mutex themselves.
    for (size_t i = 0; i < worker->channels.size(); ++i)
        RunChannel(worker, worker->channels[i].get(), worker->commands[i]);
    return false;
}

// No channel plays or has a command waiting: the worker has nothing to feed until a request.
bool AllIdle(OggWorker* worker)
{
    MutexGuard guard(worker->mutex);
    for (const auto& channel : worker->channels)
        if (channel->state != OGG_IDLE || channel->commands != 0) return false;
    // With quit set the answer is no, so the thread goes back to UpdateChannels, which sees the
    // flag, instead of waiting for a ring.
    return !worker->quit;
}

int WorkerThreadMain(Thread* thread)
{
    auto* worker = reinterpret_cast<OggWorker*>(thread->m_argument);
    for (;;) {
        // Read before the update takes the requests: one posted after that has rung past it.
        const uint32_t rings = worker->Rings();
        // The sleep below is shortened by the time the update took.
        const int64_t start = Clock_Microseconds();
        if (UpdateChannels(worker)) break;
        if (AllIdle(worker)) {
            worker->WaitForRingAfter(rings);
            continue;
        }
        // An update of 5.3 ms counts as 5 and leaves a sleep of 11 ms; one of 16 ms or more leaves
        // none. A ring does not cut this sleep short, so a request made meanwhile waits for its
        // end.
        const int wait = 16 - int((Clock_Microseconds() - start) / 1000);
        if (wait >= 1) Thread_Sleep(wait);
    }
    return 0;
}

// A file sound's path through the read-path rules, kept once the file is there.
void ResolvePath(cAudio_Sound* sound)
{
    // Sounds with their data in memory, sounds that are not streamed and sounds already resolved
    // need no path.
    if (!sound->streamed || sound->compressedData != nullptr || !sound->resolvedPath.empty()) return;
    char path[kResolvedPathBytes];
    // On failure the path stays empty, which callers take as a missing file, and the next call
    // tries again.
    if (LoadSave_ResolveReadPath(path, sizeof path, sound->fileName.c_str()) &&
        LoadSave_BundleFileExists(sound->fileName.c_str()))
        sound->resolvedPath = path;
}

} // namespace

COggAudio::COggAudio() = default;

COggAudio::~COggAudio()
{
    Shutdown();
}

void COggAudio::Init(int32_t workers, int32_t poolSize)
{
    Shutdown();
    workers = std::max(workers, 1);
    // Rounded down to a multiple of the worker count so that each worker gets the same share: 30
    // sources for 4 workers become 28, 7 each. The minimum of one worker above keeps the division
    // valid.
    m_pooledSources = std::max(poolSize, 0) - std::max(poolSize, 0) % workers;
    for (int32_t i = 0; i < workers; ++i) m_workers.push_back(std::make_unique<OggWorker>(i));
}

void COggAudio::Shutdown()
{
    // Threads are stopped first, because they use the channels and sounds freed below.
    for (auto& worker : m_workers) StopWorker(worker.get());
    m_workers.clear();
    m_syncGroups.clear();
    // No StillPlayed check is needed here, since the workers' channels and the groups are already
    // gone.
    for (cAudio_Sound* sound : m_deletions) delete sound;
    m_deletions.clear();
    m_pooledSources = 0;
}

void COggAudio::SetThreadCreation(bool allowed)
{
    m_threadsAllowed = allowed;
    // Forbidding threads does not turn polling on by itself; StartWorker does that when it next
    // starts a worker without one.
    if (allowed) m_mainThreadPolling = false;
}

// Makes the worker's channels and then its thread, at the first play that needs them. False when
// the worker's share is empty or would reach past the device's sources.
bool COggAudio::StartWorker(OggWorker* worker)
{
    const int32_t count = WorkerCount();
    const int32_t perWorker = m_pooledSources / count;
    // The worker's highest pool index is checked. With 28 sources and 4 workers, worker 1 owns 1,
    // 5, 9 and so on up to (7 - 1) * 4 + 1 = 25.
    if (perWorker < 1 || (perWorker - 1) * count + worker->index >= Audio_SourceCount()) return false;
    for (int32_t i = 0; i < perWorker; ++i) {
        const int32_t pool = worker->index + i * count;
        worker->channels.push_back(std::make_unique<SOggChannel>(Audio_Source(pool), pool, &worker->messages));
    }
    // One entry for each channel, because UpdateChannels uses the same index for both lists. Both
    // must be complete before the thread starts.
    worker->commands.assign(size_t(perWorker), 0);
    worker->quit = false;
    worker->threadStarted = m_threadsAllowed &&
                            worker->thread.Start(WorkerThreadMain, uint64_t(reinterpret_cast<uintptr_t>(worker)),
                                                 "OggThread", kThreadPriorityTimeCritical);
    if (!worker->threadStarted) {
        if (m_threadsAllowed)
            g_DebugConsole->Output("Error %d creating ogg thread, swapping to main thread polling\n",
                                   int(worker->thread.m_lastError));
        // Shared by all workers, but PollWorkers passes over those that have a thread.
        m_mainThreadPolling = true;
    }
    worker->started = true;
    return true;
}

// Ends a worker and frees its channels; a worker that never started is left alone, and a stopped
// one can be started again.
void COggAudio::StopWorker(OggWorker* worker)
{
    if (!worker->started) return;
    {
        MutexGuard guard(worker->mutex);
        worker->quit = true;
    }
    // An idle thread sleeps without a time limit, so the join below would never return without
    // this ring.
    worker->Ring();
    // Without a thread, one update run here sees the quit flag and stops the channels.
    if (worker->threadStarted)
        worker->thread.Join();
    else
        UpdateChannels(worker);
    worker->threadStarted = false;
    // Freed only now that no thread can still be using them.
    worker->channels.clear();
    worker->started = false;
}

OggWorker* COggAudio::Worker(int32_t index)
{
    return index >= 0 && index < WorkerCount() ? m_workers[size_t(index)].get() : nullptr;
}

void COggAudio::UpdateWorker(OggWorker* worker)
{
    if (worker != nullptr && worker->started) UpdateChannels(worker);
}

// The reverse of the numbering in StartWorker. With 4 workers, pool index 13 is channel 13 / 4 = 3
// of worker 13 % 4 = 1, and 1 + 3 * 4 is 13 again.
SOggChannel* COggAudio::ChannelOf(int32_t poolIndex, OggWorker** worker)
{
    if (poolIndex < 0 || m_workers.empty()) return nullptr;
    OggWorker* owner = m_workers[size_t(poolIndex % WorkerCount())].get();
    const size_t channel = size_t(poolIndex / WorkerCount());
    if (worker != nullptr) *worker = owner;
    // A pool index past the worker's channels (a pool not divisible by the worker count, or one
    // from before a channel-count change) names no channel.
    if (!owner->started || channel >= owner->channels.size()) return nullptr;
    return owner->channels[channel].get();
}

int32_t COggAudio::PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group)
{
    if (sound == nullptr) return -1;
    ResolvePath(sound);
    if (sound->streamed && sound->compressedData == nullptr && sound->resolvedPath.empty()) {
        g_DebugConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", NameOf(voice, sound));
        return -1;
    }
    // A sync group member needs no voice or pool source, so this branch comes before the voice is
    // checked.
    if (group != -1) {
        OggSyncGroup* syncGroup = SyncGroup(group);
        return syncGroup != nullptr ? syncGroup->Add(sound) : 0;
    }
    if (voice == nullptr || voice->sourceIndex < 0 || m_workers.empty()) return -1;
    const int32_t poolIndex = voice->sourceIndex;
    const int32_t channelIndex = poolIndex / WorkerCount();
    OggWorker* worker = m_workers[size_t(poolIndex % WorkerCount())].get();
    if (!worker->started && !StartWorker(worker)) return channelIndex;
    SOggChannel* channel = ChannelOf(poolIndex, nullptr);
    if (channel == nullptr) {
        g_DebugConsole->Output("COggAudio::PlaySound- source %d has no Ogg channel\n", int(poolIndex));
        return -1;
    }
    // A start offset of -1 means the voice sets none, and the sound's own track position is used.
    const float offset = voice->startOffset != -1.0f ? voice->startOffset : sound->trackPosition;
    {
        MutexGuard guard(worker->mutex);
        // Assigned rather than added, so commands still waiting for the previous sound are
        // dropped.
        channel->commands = OGG_COMMAND_PLAY | (voice->loop ? OGG_COMMAND_LOOP : 0) |
                            (offset > 0.0f ? OGG_COMMAND_SEEK : 0);
        channel->requestedPosition = offset > 0.0f ? offset : 0.0f;
        channel->listenerMask = voice->listenerMask;
        channel->requestedSound = sound;
        channel->requestedVoice = voice;
        // Set with the request, not when the worker gets to it; Update would otherwise take the
        // voice for a finished one and reclaim it.
        channel->active = true;
        channel->buffersPlayed = 0;
    }
    worker->Ring();
    const char* name = NameOf(voice, sound);
    alBufferName(channel->buffers[0], name);
    alBufferName(channel->buffers[1], name);
    return channelIndex;
}

void COggAudio::StopStream(int32_t poolIndex)
{
    OggWorker* worker = nullptr;
    SOggChannel* channel = ChannelOf(poolIndex, &worker);
    if (channel == nullptr) return;
    {
        MutexGuard guard(worker->mutex);
        // Replaces whatever was waiting, so a play that no update has taken yet never starts.
        channel->commands = OGG_COMMAND_STOP;
    }
    worker->Ring();
}

void COggAudio::SetStreamPosition(int32_t poolIndex, float seconds)
{
    OggWorker* worker = nullptr;
    SOggChannel* channel = ChannelOf(poolIndex, &worker);
    if (channel == nullptr) return;
    {
        MutexGuard guard(worker->mutex);
        // Added to the waiting bits: together with an untaken play it becomes that play's start
        // position, and alone it moves the running stream.
        channel->commands |= OGG_COMMAND_SEEK;
        // Negative, infinite and NaN positions all go to the start of the sound.
        channel->requestedPosition = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    }
    worker->Ring();
}

void COggAudio::PauseStream(int32_t poolIndex)
{
    OggWorker* worker = nullptr;
    SOggChannel* channel = ChannelOf(poolIndex, &worker);
    if (channel == nullptr) return;
    {
        MutexGuard guard(worker->mutex);
        // The pause acts on the source at once. If the source is not sounding yet but a play is
        // waiting, the play is marked to start paused; in other states nothing changes.
        const ALint state = SourceState(channel->source);
        if (state == AL_PLAYING)
            alSourcePause(channel->source);
        else if (state != AL_PAUSED && (channel->commands & OGG_COMMAND_PLAY))
            channel->commands |= OGG_COMMAND_START_PAUSED;
    }
    worker->Ring();
}

void COggAudio::ResumeStream(int32_t poolIndex, const CNoise* voice)
{
    OggWorker* worker = nullptr;
    SOggChannel* channel = ChannelOf(poolIndex, &worker);
    if (channel == nullptr) return;
    MutexGuard guard(worker->mutex);
    const ALint state = SourceState(channel->source);
    if (state == AL_PAUSED) {
        alContextListenerMask(voice != nullptr ? voice->listenerMask : channel->listenerMask);
        alSourcePlay(channel->source);
    } else if (state != AL_PLAYING) {
        // The play has not been taken yet, so taking back its paused start is enough.
        channel->commands &= uint8_t(~OGG_COMMAND_START_PAUSED);
    }
}

SOggChannel* COggAudio::FindChannel(int32_t poolIndex, int32_t group)
{
    // Sync-group members have no source of their own, so no pool index names one.
    return group == -1 ? ChannelOf(poolIndex, nullptr) : nullptr;
}

// Opens a temporary decoder just to read the stream's header data. If the file is missing or does
// not open, the sound's fields keep their values.
void COggAudio::EnsureSoundInfo(cAudio_Sound* sound)
{
    if (sound == nullptr) return;
    ResolvePath(sound);
    if (sound->streamed && sound->compressedData == nullptr && sound->resolvedPath.empty()) {
        g_DebugConsole->Output("can't find file for %s at %s\n", sound->fileName.c_str(), sound->fileName.c_str());
        return;
    }
    OggVorbisFile decoder;
    OggMemorySource memory;
    if (OggDecoder_OpenSound(&decoder, &memory, sound) != 0) return;
    const vorbis_info* info = decoder.Info();
    const int64_t total = decoder.PcmTotal();
    sound->sampleRate = uint32_t(info->rate);
    sound->channelCount = uint32_t(info->channels);
    sound->lengthFrames = total > 0 ? total : 0;
    // Frames divided by rate, so 66,150 frames at 44,100 Hz give 1.5 seconds. An unknown length is
    // stored as 0.
    sound->length = total > 0 && info->rate > 0 ? float(double(total) / double(info->rate)) : 0.0f;
}

// Decodes a compressed sound into one block and hands that block to a new device buffer. Each
// failure logs or reports an error, frees what was made so far and returns 0.
ALuint COggAudio::DecodeWholeSound(cAudio_Sound* sound)
{
    if (sound == nullptr || sound->compressedData == nullptr) return 0;
    const char* name = sound->fileName.c_str();
    g_DebugConsole->Output("Decoding ogg %s ...\n", name);
    OggVorbisFile decoder;
    OggMemorySource memory{sound->compressedData, sound->compressedLength, 0};
    if (const int error = decoder.OpenMemory(&memory); error != 0) {
        g_DebugConsole->Output("Error %d opening ogg stream for %s\n", error, name);
        return 0;
    }
    const vorbis_info* info = decoder.Info();
    const int64_t total = decoder.PcmTotal();
    if (info->channels != 1 && info->channels != 2) {
        g_DebugConsole->Output("Ogg stream of %d channels is not decoded for sound %s (1 or 2)\n", info->channels,
                               name);
        return 0;
    }
    if (total <= 0) {
        g_DebugConsole->Output("Ogg stream of unknown or no length is not decoded for sound %s\n", name);
        return 0;
    }
    // Samples are 16-bit, so a frame takes 2 bytes in mono and 4 in stereo.
    const uint64_t frameBytes = info->channels == 1 ? 2u : 4u;
    const uint64_t size = uint64_t(total) * frameBytes;
    // A size over the limit and a failed allocation both give null and share the error below.
    auto* block = size <= kMaxDecodedBytes ? static_cast<char*>(MemoryManager_AllocNoClear(size_t(size))) : nullptr;
    if (block == nullptr) {
        g_DebugConsole->Output("ERROR: failed to allocate buffer of %llu bytes for sound %s\n",
                               static_cast<unsigned long long>(size), name);
        return 0;
    }
    uint64_t decoded = 0;
    while (decoded < size) {
        int bitstream = 0;
        // At most 1 MiB is asked for at a time, which also keeps the count within an int.
        const uint64_t want = std::min<uint64_t>(size - decoded, 1u << 20);
        const long got = decoder.Read(block + decoded, int(want), &bitstream);
        if (got < 0) g_DebugConsole->Output("ov_read error: %d\n", int(got));
        // Zero is the end of the stream and a negative value an error. Either way, what was
        // decoded before it is still used.
        if (got <= 0) break;
        decoded += uint64_t(got);
    }
    if (decoded != size)
        g_DebugConsole->Output("Ogg unexpected decompressed size: %llu (expected: %llu)\n",
                               static_cast<unsigned long long>(decoded), static_cast<unsigned long long>(size));
    // Drops a partial frame at the end: 10 bytes of stereo become 8.
    decoded -= decoded % frameBytes;
    ALuint buffer = 0;
    if (decoded > 0) {
        // Clears an older error, so the check below reports only on these calls.
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, block, ALsizei(decoded),
                     ALsizei(info->rate));
        if (Audio_CheckError("DecompressOgg: alBufferData") != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    if (buffer == 0) {
        // Without a buffer to own it, the block is still ours to free.
        MemoryManager::Free(block);
        return 0;
    }
    // From here the buffer owns the block, so it must not be freed in this method.
    alBufferOwnData(buffer);
    return buffer;
}

// Takes ownership of the sound. Entries are not compared, so a sound must be queued only once or
// it would be deleted twice.
void COggAudio::QueueForDeletion(cAudio_Sound* sound)
{
    if (sound != nullptr) m_deletions.push_back(sound);
}

bool COggAudio::StillPlayed(const cAudio_Sound* sound)
{
    for (auto& worker : m_workers) {
        if (!worker->started) continue;
        MutexGuard guard(worker->mutex);
        // Both fields count: the worker may still be decoding the old sound after a new one was
        // requested, or may not have taken the new request yet.
        for (auto& channel : worker->channels)
            if (channel->active && (channel->playingSound == sound || channel->requestedSound == sound)) return true;
    }
    return false;
}

void COggAudio::PollWorkers()
{
    const int64_t now = Clock_Microseconds();
    for (auto& worker : m_workers) {
        // Only a started worker without a thread is updated here, and not sooner than 16 ms after
        // its last update. Calling this more often is harmless.
        if (!m_mainThreadPolling || !worker->started || worker->threadStarted ||
            now - worker->lastUpdate < kUpdateMicroseconds)
            continue;
        worker->lastUpdate = now;
        UpdateChannels(worker.get());
    }
    for (auto& group : m_syncGroups)
        if (group != nullptr) group->Poll(now);
}

void COggAudio::Update()
{
    PollWorkers();
    const cOwningArrayDelete<CNoise>& voices = Audio_Voices();
    for (auto& worker : m_workers) {
        if (!worker->started) continue;
        {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "ThreadIndex:(%d): ", int(worker->index));
            MutexGuard guard(worker->mutex);
            worker->messages.Print(prefix);
        }
        for (auto& channel : worker->channels) {
            // Voices and pooled sources share their index, so the channel's pool index finds its
            // voice.
            if (channel->poolIndex < 0 || uint64_t(channel->poolIndex) >= voices.m_length) continue;
            CNoise* voice = voices.m_pArray[channel->poolIndex];
            // The worker may already have cleared the voice's active byte; the voice is given
            // back once, here.
            if (voice == nullptr || !voice->oggVoice || channel->active) continue;
            Audio_ReclaimVoice(voice);
            voice->oggVoice = false;
        }
    }
    // Walked from the back, so erasing an entry does not move those still to be visited. A sound
    // still in use stays queued for a later tick.
    for (size_t i = m_deletions.size(); i-- > 0;) {
        if (StillPlayed(m_deletions[i])) continue;
        delete m_deletions[i];
        m_deletions.erase(m_deletions.begin() + std::ptrdiff_t(i));
    }
    for (size_t i = 0; i < m_syncGroups.size(); ++i) {
        OggSyncGroup* group = m_syncGroups[i].get();
        if (group == nullptr) continue;
        group->PrintMessages();
        if (group->Failed()) FreeSyncGroup(i);
    }
}

OggSyncGroup* COggAudio::SyncGroup(int32_t group)
{
    return group >= 0 && size_t(group) < m_syncGroups.size() ? m_syncGroups[size_t(group)].get() : nullptr;
}

void COggAudio::FreeSyncGroup(size_t slot)
{
    // The slot is emptied but not removed, because a group's number is its position and the later
    // groups must keep theirs.
    if (slot < m_syncGroups.size()) m_syncGroups[slot].reset();
}

// Takes the first empty slot and adds one only when none is free. With slots 0 and 2 in use the
// new group becomes 1, so the number of a destroyed group can come back.
int32_t COggAudio::CreateSyncGroup(bool looping)
{
    size_t slot = 0;
    while (slot < m_syncGroups.size() && m_syncGroups[slot] != nullptr) ++slot;
    if (slot == m_syncGroups.size()) m_syncGroups.emplace_back();
    // The group's capacity equals one worker's share of the pool, such as 28 / 4 = 7, or 0 before
    // Init.
    const int32_t capacity = m_workers.empty() ? 0 : m_pooledSources / WorkerCount();
    m_syncGroups[slot] = std::make_unique<OggSyncGroup>(int32_t(slot), looping, capacity);
    m_syncGroups[slot]->Start(m_threadsAllowed);
    return int32_t(slot);
}

void COggAudio::DestroySyncGroup(int32_t group)
{
    if (SyncGroup(group) != nullptr) FreeSyncGroup(size_t(group));
}

void COggAudio::PlaySyncGroup(int32_t group)
{
    if (OggSyncGroup* syncGroup = SyncGroup(group)) syncGroup->RequestPlay();
}

void COggAudio::PauseSyncGroup(int32_t group)
{
    if (OggSyncGroup* syncGroup = SyncGroup(group)) syncGroup->RequestPause();
}

void COggAudio::ResumeSyncGroup(int32_t group)
{
    if (OggSyncGroup* syncGroup = SyncGroup(group)) syncGroup->RequestResume();
}

void COggAudio::StopSyncGroup(int32_t group)
{
    if (OggSyncGroup* syncGroup = SyncGroup(group)) syncGroup->RequestStop();
}

double COggAudio::GetSyncGroupPosition(int32_t group)
{
    OggSyncGroup* syncGroup = SyncGroup(group);
    // -1 tells a missing group from one standing at position 0.
    return syncGroup != nullptr ? syncGroup->Position() : -1.0;
}

bool COggAudio::IsSyncGroupPlaying(int32_t group)
{
    const OggSyncGroup* syncGroup = SyncGroup(group);
    return syncGroup != nullptr && syncGroup->Playing();
}

COggAudio& Audio_OggPlayer()
{
    // Built at the first call and destroyed at program exit, where its destructor runs Shutdown.
    static COggAudio s_player;
    return s_player;
}
