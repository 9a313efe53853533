/*
 * Plays several Ogg sounds as one by summing their samples into a shared block that feeds a single
 * OpenAL source. The request methods set flags; Turn, run about every 16 ms by the group's thread
 * or by Poll, takes the flags under the mutex and acts on them. A play request goes through
 * StartPlaying, which opens the members and queues both buffers, and later turns let
 * ProcessBuffers refill the buffers the source has finished. Both mix through DecodeMemberInto,
 * which adds one member at its own gain. Add needs the channels that Start creates, and Stop ends
 * the turns before it frees them.
 */
#include "audio/OggSyncGroup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "audio/OggAudio.h"
#include "core/Console.h"
#include "platform/Clock.h"

namespace {

// The mix block leaves room to start its halves on a 128-byte boundary.
constexpr size_t kMixBlockBytes = 2 * OGG_HALF_BYTES + 127;
constexpr int64_t kTurnMicroseconds = 16000;

ALint SourceState(ALuint source)
{
    // Preset, so a query that writes nothing reads as a source that has never played.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

void StopAndUnqueue(ALuint source)
{
    // Stopping marks the queued buffers as processed, and only processed buffers can be unqueued.
    // Their names can be dropped here because the group keeps them in m_buffers.
    alSourceStop(source);
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

int SyncThreadMain(Thread* thread)
{
    auto* group = reinterpret_cast<OggSyncGroup*>(thread->m_argument);
    for (;;) {
        const int64_t start = Clock_Microseconds();
        if (!group->Turn()) break;
        // The sleep fills up the rest of a 16 ms period: a turn of 5.9 ms counts as 5 and is
        // followed by 11 ms of sleep, one of 16 ms or more by none.
        const int wait = 16 - int((Clock_Microseconds() - start) / 1000);
        if (wait >= 1) Thread_Sleep(wait);
    }
    return 0;
}

} // namespace

OggSyncGroup::OggSyncGroup(int32_t groupIndex, bool looping, int32_t memberCapacity)
    : m_capacity(std::max(memberCapacity, 0)), m_index(groupIndex), m_loop(looping)
{}

OggSyncGroup::~OggSyncGroup()
{
    Stop();
}

void OggSyncGroup::Start(bool withThread)
{
    m_length = 0;
    for (int32_t i = 0; i < m_capacity; ++i) m_members.push_back(std::make_unique<SOggChannel>(0, -1, &m_messages));
    m_mixBlock.reset(new uint8_t[kMixBlockBytes]());
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_mixBlock.get());
    // Moves up to the next multiple of 128: an address with remainder 16 advances by 112. The
    // outer modulo turns 128 into 0 for an aligned address, so the shift stays within the 127
    // spare bytes.
    m_halves = m_mixBlock.get() + ((128 - address % 128) % 128);
    alGenSources(1, &m_source);
    alSourcef(m_source, AL_GAIN, 0.0f);
    alSourcei(m_source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(m_source, AL_SOURCE_NON_SPATIAL, 1);
    alGenBuffers(2, m_buffers);
    Audio_CheckError("Ogg sync group");
    m_started = true;
    // Set before the thread exists, because Leave clears it on that thread and a later write here
    // could undo that.
    m_running = true;
    if (!withThread) return;
    m_threadStarted = m_thread.Start(SyncThreadMain, uint64_t(reinterpret_cast<uintptr_t>(this)), "Ogg Sync Thread",
                                     kThreadPriorityBelowNormal);
    // The group still plays, turned by the game thread like a worker without its thread.
    if (!m_threadStarted) g_DebugConsole->Output("Error %d creating ogg thread\n", int(m_thread.m_lastError));
}

void OggSyncGroup::Stop()
{
    if (!m_started) return;
    {
        MutexGuard guard(m_mutex);
        m_quit = true;
    }
    // Either way the members are closed by Leave before anything is freed. Without a thread, a
    // group that has already left after a failed member has m_running clear and needs no further
    // turn.
    if (m_threadStarted)
        m_thread.Join();
    else if (m_running)
        Turn();
    m_threadStarted = false;
    PrintMessages();
    StopAndUnqueue(m_source);
    alDeleteBuffers(2, m_buffers);
    alDeleteSources(1, &m_source);
    m_members.clear();
    m_mixBlock.reset();
    m_halves = nullptr;
    m_started = false;
}

void OggSyncGroup::Poll(int64_t now)
{
    // The time is in microseconds. m_lastPoll starts at half of INT64_MIN, so the first call
    // passes this test without the subtraction overflowing for an ordinary clock value.
    if (!Polled() || !m_running || now - m_lastPoll < kTurnMicroseconds) return;
    m_lastPoll = now;
    Turn();
}

int32_t OggSyncGroup::Add(cAudio_Sound* sound)
{
    MutexGuard guard(m_mutex);
    // Member indexes end at the capacity minus 1, so returning the capacity cannot be mistaken for
    // a member.
    if (m_memberCount >= m_capacity) {
        g_DebugConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return m_capacity;
    }
    const int32_t member = m_memberCount++;
    SOggChannel* channel = m_members[size_t(member)].get();
    channel->active = true;
    channel->commands = OGG_COMMAND_PLAY;
    channel->requestedPosition = 0.0f;
    channel->listenerMask = 1;
    channel->requestedSound = sound;
    return member;
}

void OggSyncGroup::RequestPlay()
{
    MutexGuard guard(m_mutex);
    if (m_memberCount == 0) return;
    // m_playing changes with the request, not with the turn that carries it out, so Playing()
    // answers true at once. RequestStop clears it in the same way.
    m_playRequest = true;
    m_playing = true;
}

void OggSyncGroup::RequestStop()
{
    MutexGuard guard(m_mutex);
    m_stopRequest = true;
    m_playing = false;
}

void OggSyncGroup::RequestPause()
{
    MutexGuard guard(m_mutex);
    m_pauseRequest = true;
}

void OggSyncGroup::RequestResume()
{
    MutexGuard guard(m_mutex);
    m_resumeRequest = true;
}

double OggSyncGroup::Position()
{
    cAudio_Sound* first = nullptr;
    int64_t length = 0;
    {
        MutexGuard guard(m_mutex);
        if (m_memberCount > 0) first = m_members[0]->requestedSound;
        length = m_length;
    }
    // The default applies to a group without a first sound; a sound whose rate is still 0 after
    // EnsureSoundInfo makes the result -1.
    uint32_t rate = 44100;
    if (first != nullptr) {
        // Done after the mutex is released, so the group's thread is not held up by this call.
        if (first->sampleRate == 0) Audio_OggPlayer().EnsureSoundInfo(first);
        rate = first->sampleRate;
    }
    if (rate == 0) return -1.0;
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    // A length of 88,200 frames and an offset of 22,050 at 44,100 Hz give 2.5 seconds.
    return double(length + offset) / double(rate);
}

void OggSyncGroup::PrintMessages()
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "ThreadIndex:(%d): ", int(m_index));
    MutexGuard guard(m_mutex);
    m_messages.Print(prefix);
}

OggSyncGroup::Status OggSyncGroup::ReadStatus()
{
    MutexGuard guard(m_mutex);
    Status status;
    status.memberCount = m_memberCount;
    status.playCount = m_playCount;
    status.length = m_length;
    status.source = m_source;
    // A member's length starts as INT64_MAX, so the total is reported as 0 until the source has
    // first been played.
    const bool initial = SourceState(m_source) == AL_INITIAL;
    for (int32_t i = 0; i < m_memberCount; ++i) {
        SOggChannel* member = m_members[size_t(i)].get();
        MemberStatus entry;
        entry.sound = member->requestedSound;
        // The stream's total as taken when the group started: the decoder itself belongs to the
        // group's thread.
        entry.total = initial ? 0 : member->length;
        entry.length = member->length;
        status.members.push_back(entry);
    }
    return status;
}

bool OggSyncGroup::Turn()
{
    bool stop = false, play = false, pause = false, resume = false, leave = false;
    {
        MutexGuard guard(m_mutex);
        // Each flag is exchanged for false, so a request is taken by one turn, and one set after
        // this block waits for the next.
        std::swap(stop, m_stopRequest);
        std::swap(play, m_playRequest);
        std::swap(pause, m_pauseRequest);
        std::swap(resume, m_resumeRequest);
        leave = m_quit || m_failed;
        for (int32_t i = 0; i < m_memberCount; ++i) {
            SOggChannel* member = m_members[size_t(i)].get();
            member->commands = 0;
            // The turn's own copy, read later without the lock, while requestedSound stays with
            // the game thread.
            member->playingSound = member->requestedSound;
            member->requestedPositionMs = 0;
        }
    }
    if (leave) {
        Leave();
        return false;
    }
    ALint state = SourceState(m_source);
    if (play) {
        if (state == AL_PLAYING) {
            MutexGuard guard(m_mutex);
            m_messages.Append("OggSyncThread already playing, ignoring new play request\n");
            return true;
        }
        // A failed start still returns true; m_failed then sends the next turn through Leave,
        // which ends the thread.
        if (!StartPlaying()) return true;
        state = SourceState(m_source);
    }
    bool refill = false, restart = false;
    if (stop) {
        StopAndUnqueue(m_source);
        m_activeCount = 0;
        refill = state == AL_PLAYING;
    } else if (m_activeCount >= 1 && state == AL_STOPPED) {
        // The source played out its buffers before they were refilled and stopped by itself. A
        // requested stop does not lead here afterwards, since it sets m_activeCount to 0.
        refill = restart = true;
    } else {
        refill = state == AL_PLAYING;
    }
    if (refill) ProcessBuffers();
    if (restart) {
        alSourcePlay(m_source);
        ++m_playCount;
    }
    // Read once for both tests: with both requests set, a playing source ends paused and a paused
    // one ends playing, instead of one request undoing the other.
    const ALint now = SourceState(m_source);
    if (pause && now == AL_PLAYING) alSourcePause(m_source);
    if (resume && now == AL_PAUSED) alSourcePlay(m_source);
    return true;
}

bool OggSyncGroup::StartPlaying()
{
    // Members are added to what the halves already hold, so both must begin as silence.
    std::memset(m_halves, 0, 2 * OGG_HALF_BYTES);
    m_activeCount = 0;
    // Sounds in members 0 and 2 but not in 1 give a count of 3; the empty place is skipped when
    // members are opened.
    for (int32_t i = 0; i < m_memberCount; ++i)
        if (m_members[size_t(i)]->playingSound != nullptr) m_activeCount = i + 1;
    {
        MutexGuard guard(m_mutex);
        for (auto& member : m_members) member->position = 0;
        m_length = 0;
    }
    m_currentHalf = 0;
    m_channels = 0;
    for (int32_t i = 0; i < m_activeCount; ++i) {
        SOggChannel* member = m_members[size_t(i)].get();
        cAudio_Sound* sound = member->playingSound;
        if (sound == nullptr) continue;
        // Starting from the present gain leaves the first half without a ramp from an older value.
        member->previousGain = sound->gain;
        if (!OggChannel_Open(member, sound)) {
            MutexGuard guard(m_mutex);
            m_messages.Append("failed to open stream file!");
            m_failed = true;
            return false;
        }
        member->active = true;
        member->state = m_loop ? OGG_LOOPING : OGG_PLAYING;
        OggChannel_TakeInfo(member);
        if (m_channels == 0) {
            m_channels = member->channels;
            m_frequency = uint32_t(member->rate);
            m_format = member->Format();
        } else if (member->channels != m_channels || uint32_t(member->rate) != m_frequency) {
            // Samples of another layout would play as noise at the wrong speed.
            MutexGuard guard(m_mutex);
            m_messages.Append("sync group %d: member %d has %d channels at %d Hz, the group %d at %u Hz; left out\n",
                              int(m_index), int(i), int(member->channels), int(member->rate), int(m_channels),
                              m_frequency);
            CloseMember(member);
            continue;
        }
        member->buffersPlayed = 0;
        member->length = member->decoder.PcmTotal();
        member->currentHalf = 0;
        if (DecodeMemberInto(member, GroupHalf(0)) == 0) CloseMember(member);
    }
    UpdateLengthAndPlaying();
    alBufferData(m_buffers[0], m_format, GroupHalf(0), ALsizei(OGG_HALF_BYTES), ALsizei(m_frequency));
    m_currentHalf = 1;
    FillMembers(GroupHalf(1));
    alBufferData(m_buffers[1], m_format, GroupHalf(1), ALsizei(OGG_HALF_BYTES), ALsizei(m_frequency));
    alSourceQueueBuffers(m_source, 2, m_buffers);
    alSourcePlay(m_source);
    alSourcef(m_source, AL_GAIN, 1.0f);
    // Buffer 0 was queued first and finishes first, so its data, half 0, is the next to be
    // rewritten.
    m_currentHalf = 0;
    Audio_CheckError("Ogg sync group play");
    return true;
}

void OggSyncGroup::FillMembers(uint8_t* out)
{
    for (int32_t i = 0; i < m_activeCount; ++i) {
        SOggChannel* member = m_members[size_t(i)].get();
        if (!member->active || member->state == OGG_IDLE) continue;
        ++member->buffersPlayed;
        // Members that fell out of step (an error, a seek) are brought back to the group's place.
        if (member->decoder.PcmTell() != member->position && member->position <= member->length)
            member->decoder.PcmSeek(member->position);
        if (DecodeMemberInto(member, out) == 0) {
            member->state = OGG_DRAINING;
            CloseMember(member);
        }
    }
    UpdateLengthAndPlaying();
}

// Adds one decoded half of the member to the output, with its gain moving from the last half's
// value to the present one. After a short decode, the rest of the output keeps what other members
// put there. When nothing was decoded it returns 0 and leaves output and position alone, and both
// callers then close the member.
uint32_t OggSyncGroup::DecodeMemberInto(SOggChannel* member, uint8_t* out)
{
    const uint32_t bytes = OggChannel_DecodeHalf(member, m_loop, OggRewind::PcmModuloLength);
    if (bytes == 0) return 0;
    const cAudio_Sound* sound = member->playingSound;
    const float gain = sound != nullptr ? sound->gain : 1.0f;
    const float previous = member->previousGain;
    const int32_t count = int32_t(bytes / 2);
    // Whole arrays of samples, so the loop below needs no per-sample calls and vectorises: a
    // 32-bit index (a 64-bit one has no vector conversion to float) and branch-free clamps.
    int16_t in[OGG_HALF_BYTES / 2];
    int16_t mixed[OGG_HALF_BYTES / 2];
    std::memcpy(in, member->Half(member->currentHalf), bytes);
    std::memcpy(mixed, out, bytes);
    // From gain 0 to 1 over 8,192 samples, sample 4,096 is scaled by 0.5 and the last by just
    // under 1. The next half begins at exactly 1, so a gain change makes no audible step.
    const float slope = (gain - previous) / float(count);
    for (int32_t i = 0; i < count; ++i) {
        // Summed as float because the result can exceed 16 bits: 30,000 plus 10,000 is clamped to
        // 32,767 instead of wrapping to a negative sample.
        const float sum = (previous + float(i) * slope) * float(in[i]) + float(mixed[i]);
        // The conversion truncates toward zero.
        mixed[i] = int16_t(std::min(std::max(sum, -32767.0f), 32767.0f));
    }
    std::memcpy(out, mixed, bytes);
    member->previousGain = gain;
    // Bytes become frames at 2 bytes a sample: 16,384 bytes are 4,096 stereo frames or 8,192 mono
    // ones.
    member->position += int64_t(bytes) / (2 * std::max(member->channels, 1));
    // Follows the decoder round the loop: in a stream of 10,000 frames, 8,192 plus 4,096 becomes
    // 2,288, which is where the decoder stands after its rewind.
    if (m_loop && member->length > 0) member->position %= member->length;
    member->currentHalf ^= 1u;
    return bytes;
}

// The member's position is left as it is, so a sound that has ended still counts towards the
// group's length.
void OggSyncGroup::CloseMember(SOggChannel* member)
{
    MutexGuard guard(m_mutex);
    member->decoder.Clear();
    member->state = OGG_IDLE;
    member->buffersPlayed = 0;
    member->active = false;
}

// The group's place is that of its furthest member, capped by the longest stream. With no member
// active it raises the stop request itself; otherwise later turns would go on refilling the
// buffers with silence and the source would not end.
void OggSyncGroup::UpdateLengthAndPlaying()
{
    MutexGuard guard(m_mutex);
    int64_t position = 0, length = 0;
    bool any = false;
    for (int32_t i = 0; i < m_memberCount; ++i) {
        const SOggChannel* member = m_members[size_t(i)].get();
        position = std::max(position, member->position);
        length = std::max(length, member->length);
        any = any || member->active;
    }
    m_length = std::min(position, length);
    m_playing = any;
    if (!any) m_stopRequest = true;
}

void OggSyncGroup::ProcessBuffers()
{
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        // Buffers finish in the order they were queued, and m_currentHalf alternates with them, so
        // this is the half behind the buffer just unqueued. Its samples may be rewritten only now
        // that the buffer is off the source.
        uint8_t* half = GroupHalf(m_currentHalf);
        // Whatever a short or finished member does not cover then plays as silence, not as the
        // previous block again.
        std::memset(half, 0, OGG_HALF_BYTES);
        FillMembers(half);
        alBufferData(buffer, m_format, half, ALsizei(OGG_HALF_BYTES), ALsizei(m_frequency));
        m_currentHalf ^= 1u;
        alSourceQueueBuffers(m_source, 1, &buffer);
    }
}

void OggSyncGroup::Leave()
{
    StopAndUnqueue(m_source);
    {
        MutexGuard guard(m_mutex);
        for (auto& member : m_members)
            if (member->state != OGG_IDLE) {
                member->decoder.Clear();
                member->state = OGG_IDLE;
                member->buffersPlayed = 0;
                member->active = false;
            }
    }
    UpdateLengthAndPlaying();
    // Cleared last: from here on neither Poll nor Stop takes another turn.
    m_running = false;
}
