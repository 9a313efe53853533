#pragma once
// COggAudio: the Ogg player. Compressed sounds decoded whole when they are prepared; streamed
// and compressed sounds played through channels of four Ogg workers, each worker owning the
// channels of every fourth source of the pool and keeping their two device buffers decoded and
// queued on a thread of its own ("OggThread"), or from the game thread every 16 ms when no
// thread can be made; and sync groups (OggSyncGroup.h). A worker's thread feeds its channels
// every 16 ms while one plays or has a request waiting, and sleeps until the next request when
// every channel is idle.
//
// Game thread: every public operation. A worker's thread takes the requests under the worker's
// mutex once per update; lock order is a worker's (or group's) mutex before the device layer's
// context lock, never the reverse.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/OggChannel.h"
#include "audio/PTOpenAL.h"
#include "platform/Thread.h"

class cAudio_Sound;
class OggSyncGroup;
struct CNoise;

struct OggWorker {
    OggWorker(int32_t workerIndex) : index(workerIndex) {}

    int64_t lastUpdate = 0;
    OggMessages messages;
    std::atomic<bool> quit{false};
    bool started = false;
    std::vector<std::unique_ptr<SOggChannel>> channels;
    int32_t index = 0;
    std::vector<uint8_t> commands;
    Mutex mutex{"OggMutex"};
    Thread thread;
    bool threadStarted = false;

    // Rung after every request the thread must act on (a command, the quit), once the request
    // stands under the worker's mutex. A thread whose channels are all idle sleeps until a ring
    // after the count it read before its last update, so a request it did not see wakes it.
    void Ring()
    {
        {
            std::lock_guard<std::mutex> lock(m_doorbellMutex);
            ++m_rings;
        }
        m_doorbell.notify_one();
    }
    uint32_t Rings()
    {
        std::lock_guard<std::mutex> lock(m_doorbellMutex);
        return m_rings;
    }
    void WaitForRingAfter(uint32_t seen)
    {
        std::unique_lock<std::mutex> lock(m_doorbellMutex);
        m_doorbell.wait(lock, [&] { return m_rings != seen; });
    }

private:
    std::mutex m_doorbellMutex;
    std::condition_variable m_doorbell;
    uint32_t m_rings = 0;
};

class COggAudio {
public:
    COggAudio();
    ~COggAudio();
    COggAudio(const COggAudio&) = delete;
    COggAudio& operator=(const COggAudio&) = delete;

    // Worker count and the pool's sources, which the workers share out (none started).
    void Init(int32_t workers, int32_t poolSize);
    // Stops every worker and sync group and frees them; Init may follow.
    void Shutdown();
    // The game thread's share of the audio tick: messages, polled workers, ended streams'
    // voices reclaimed, sounds waiting for deletion destroyed, failed sync groups freed.
    void Update();
    // With main-thread polling, the worker updates that are due (after each stage of the step).
    void PollWorkers();
    // True once a worker thread could not be made: the workers' updates run on the game thread.
    bool RunsOnMainThread() const { return m_mainThreadPolling; }
    // Tests make the player act as if no thread could be made (polling), or allow threads again.
    void SetThreadCreation(bool allowed);

    // Channel index, or -1 when nothing plays. group -1: the voice's own channel; a sync group:
    // its member index (OggSyncGroup::Add).
    int32_t PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group);
    void StopStream(int32_t poolIndex);
    void PauseStream(int32_t poolIndex);
    void ResumeStream(int32_t poolIndex, const CNoise* voice);
    void SetStreamPosition(int32_t poolIndex, float seconds);
    // The channel playing on a pool source (group -1) or a sync group's member; null for none.
    SOggChannel* FindChannel(int32_t poolIndex, int32_t group);
    // Fills the sound's length, rate and channel count from its Ogg data.
    void EnsureSoundInfo(cAudio_Sound* sound);
    // A new device buffer that owns the whole decoded sound, or 0.
    ALuint DecodeWholeSound(cAudio_Sound* sound);
    // The record is destroyed at a tick once no channel plays it any more.
    void QueueForDeletion(cAudio_Sound* sound);

    int32_t CreateSyncGroup(bool looping);
    void DestroySyncGroup(int32_t group);
    void PlaySyncGroup(int32_t group);
    void PauseSyncGroup(int32_t group);
    void ResumeSyncGroup(int32_t group);
    void StopSyncGroup(int32_t group);
    double GetSyncGroupPosition(int32_t group);
    bool IsSyncGroupPlaying(int32_t group);
    // The sync group the debug overlay shows (-1: none).
    void SetDebugGroup(int32_t group) { m_debugGroup = group; }
    int32_t DebugGroup() const { return m_debugGroup; }
    // The group in that slot, or null.
    OggSyncGroup* SyncGroup(int32_t group);
    int32_t SyncGroupCount() const { return int32_t(m_syncGroups.size()); }

    // Tests: the worker of a pool index's channel, and one update of a worker right here.
    OggWorker* Worker(int32_t index);
    void UpdateWorker(OggWorker* worker);
    int32_t WorkerCount() const { return int32_t(m_workers.size()); }

private:
    bool StartWorker(OggWorker* worker);
    void StopWorker(OggWorker* worker);
    // The channel of a pool index, or null when the pool index lies outside the workers'
    // channels; *worker gets its worker.
    SOggChannel* ChannelOf(int32_t poolIndex, OggWorker** worker);
    void StartChannel(SOggChannel* channel);
    void RunChannel(OggWorker* worker, SOggChannel* channel, uint8_t command);
    void FreeSyncGroup(size_t slot);
    bool StillPlayed(const cAudio_Sound* sound);

    std::vector<std::unique_ptr<OggWorker>> m_workers;
    std::vector<std::unique_ptr<OggSyncGroup>> m_syncGroups;
    std::vector<cAudio_Sound*> m_deletions;
    int32_t m_pooledSources = 0;
    int32_t m_debugGroup = 0;
    bool m_mainThreadPolling = false;
    bool m_threadsAllowed = true;
};

// The one Ogg player.
COggAudio& Audio_OggPlayer();
