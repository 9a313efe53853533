#pragma once
// COggAudio: the Ogg player that decodes compressed sounds and streams, on worker threads tied
// to the sources of the pool, and plays sync groups.
//
// Not built yet: no Ogg sound plays (PlaySound answers -1), no sync group exists, and a sound
// decompressed on load gets no device buffer. The front end calls every operation it will need
// through this class, so the Ogg player lands without changes to its callers.

#include <cstdint>

#include "audio/PTOpenAL.h"

class cAudio_Sound;
struct CNoise;

// One streaming channel, as the track position reads it.
struct SOggChannel {
    // Device buffers of this stream played and refilled since its last start or seek.
    uint32_t buffersPlayed = 0;
    ALuint source = 0;
    // The position asked for at the last start or seek, in seconds.
    float requestedPosition = 0.0f;
};

class COggAudio {
public:
    // Worker count and the pool's sources, which the workers share out.
    void Init(int32_t workers, int32_t poolSize);
    // Stops every worker and sync group and frees them.
    void Shutdown();
    // The game thread's update over the voice table (tick step 6).
    void Update();
    // True when the workers could not start and their update runs on the game thread.
    bool RunsOnMainThread() const;

    // Channel index, or -1 when nothing plays. group -1: the voice's own channel.
    int32_t PlaySound(cAudio_Sound* sound, CNoise* voice, int32_t group);
    void StopStream(int32_t poolIndex);
    void PauseStream(int32_t poolIndex);
    void ResumeStream(int32_t poolIndex, const CNoise* voice);
    void SetStreamPosition(int32_t poolIndex, float seconds);
    // The channel playing on a pool source (group -1) or a sync group's member; null for none.
    SOggChannel* FindChannel(int32_t poolIndex, int32_t group);
    // Fills the sound's length, rate and channel count from its Ogg data.
    void EnsureSoundInfo(cAudio_Sound* sound);
    // A new device buffer holding the whole decoded sound, or 0.
    ALuint DecodeWholeSound(cAudio_Sound* sound);

    int32_t CreateSyncGroup(bool looping);
    void DestroySyncGroup(int32_t group);
    void PlaySyncGroup(int32_t group);
    void PauseSyncGroup(int32_t group);
    void ResumeSyncGroup(int32_t group);
    void StopSyncGroup(int32_t group);
    double GetSyncGroupPosition(int32_t group);
    bool IsSyncGroupPlaying(int32_t group);
    // The sync group the debug overlay shows (-1: none).
    void SetDebugGroup(int32_t group);
};

// The one Ogg player.
COggAudio& Audio_OggPlayer();
