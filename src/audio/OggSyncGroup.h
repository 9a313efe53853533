#pragma once
// OggSyncGroup: several Ogg sounds decoded in the same turn and added, each with its own gain,
// into one 16-bit block that feeds a single device source, so they stay sample-locked.
//
// The game thread sets requests and adds members under the group's mutex; the group's thread
// ("Ogg Sync Thread", or the game thread's polling when no thread is made) takes them once per
// turn and does the decoding and the device calls outside it. Members are mixed in the first
// member's channel count and rate; a member of another layout is left out with a message.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/OggChannel.h"
#include "audio/PTOpenAL.h"
#include "platform/Thread.h"

class cAudio_Sound;

class OggSyncGroup {
public:
    OggSyncGroup(int32_t groupIndex, bool looping, int32_t memberCapacity);
    ~OggSyncGroup();
    OggSyncGroup(const OggSyncGroup&) = delete;
    OggSyncGroup& operator=(const OggSyncGroup&) = delete;

    // The members, source, buffers and mix block, then the thread (none when withThread is
    // clear or it cannot be made: the group is then turned by Poll).
    void Start(bool withThread);
    // Quits the thread (or takes the last turn here) and frees everything Start made.
    void Stop();
    // One turn every 16 ms when the group has no thread of its own.
    void Poll(int64_t now);
    bool Polled() const { return m_started && !m_threadStarted; }

    // The member index; the capacity when the group is full (nothing is added).
    int32_t Add(cAudio_Sound* sound);
    void RequestPlay();
    void RequestStop();
    void RequestPause();
    void RequestResume();
    bool Playing() const { return m_playing; }
    bool Failed() const { return m_failed; }
    // Seconds played, from the group length and the source's offset in the current block.
    double Position();
    // Prints the thread's pending text after "ThreadIndex:(%d): ".
    void PrintMessages();

    // One turn of the group thread; false once it has left (quit or a failed member).
    bool Turn();

    // What the status display reads, under the group's mutex.
    struct MemberStatus {
        cAudio_Sound* sound = nullptr;
        int64_t total = 0;
        int64_t length = 0;
    };
    struct Status {
        int32_t memberCount = 0;
        uint32_t playCount = 0;
        int64_t length = 0;
        ALuint source = 0;
        std::vector<MemberStatus> members;
    };
    Status ReadStatus();

    int32_t Index() const { return m_index; }
    int32_t Capacity() const { return m_capacity; }
    ALuint Source() const { return m_source; }

private:
    bool StartPlaying();
    void FillMembers(uint8_t* out);
    uint32_t DecodeMemberInto(SOggChannel* member, uint8_t* out);
    void CloseMember(SOggChannel* member);
    void UpdateLengthAndPlaying();
    void ProcessBuffers();
    void Leave();
    uint8_t* GroupHalf(uint32_t half) { return m_halves + size_t(half) * OGG_HALF_BYTES; }

    OggMessages m_messages;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_quit{false};
    bool m_started = false;
    bool m_threadStarted = false;
    std::vector<std::unique_ptr<SOggChannel>> m_members;
    int32_t m_capacity = 0;
    int32_t m_memberCount = 0;
    int32_t m_index = 0;
    int64_t m_length = 0;
    uint32_t m_playCount = 0;
    uint32_t m_frequency = 44100;
    ALenum m_format = AL_FORMAT_STEREO16;
    int32_t m_channels = 0;
    Mutex m_mutex{"OggMutex"};
    Thread m_thread;
    std::atomic<bool> m_running{false};
    bool m_stopRequest = false;
    bool m_playRequest = false;
    bool m_pauseRequest = false;
    bool m_resumeRequest = false;
    bool m_loop = false;
    std::atomic<bool> m_playing{false};
    std::unique_ptr<uint8_t[]> m_mixBlock;
    uint8_t* m_halves = nullptr;
    ALuint m_buffers[2] = {0, 0};
    ALuint m_source = 0;
    uint32_t m_currentHalf = 0;
    // 1 + the highest member with a sound when the group last started; 0 after a stop.
    int32_t m_activeCount = 0;
    int64_t m_lastPoll = INT64_MIN / 2;
};
