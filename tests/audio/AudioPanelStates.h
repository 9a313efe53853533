#pragma once
// The states the audio panels' tests draw, on a recording canvas and on llvmpipe alike: a play
// queue part-way through the second of three buffers, and a playing sync group of two members.

#include "AudioSystemTestSupport.h"
#include "OggClips.h"
#include "audio/AudioBufferSound.h"
#include "audio/OggAudio.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"

class AudioPanelStatesTest : public PolledOggTest {
protected:
    void TearDown() override
    {
        Audio_OggPlayer().SetDebugGroup(0);
        PolledOggTest::TearDown();
        BufferTable_Reset();
    }

    // A mono 16-bit queue at 48 kHz of three 480-frame buffers, played, with 600 frames pumped:
    // the first buffer played, the second at frame 120. The voice.
    int32_t PlayThreeQueuedBuffers()
    {
        const int32_t queue = Audio_CreatePlayQueue(4, 48000, 0);
        for (int i = 0; i < 3; ++i) {
            const int32_t buffer = CreateBuffer(960, BUFFER_FIXED, 1);
            GetIBuffer(buffer)->m_usedSize = 960;
            Audio_QueueBufferSound(queue, buffer, 0, 0);
        }
        const int32_t voice = Play(queue);
        al.device.PumpFloat(600);
        return voice;
    }

    // Two members playing one second of a 22,050 Hz mono sine in a looping group, one tick in.
    // The group.
    int32_t PlaySyncGroupOfTwo()
    {
        LoadSounds({OggAsset("snd_music", SineOgg(1, 22050, 1.0))});
        const int32_t group = Audio_OggPlayer().CreateSyncGroup(true);
        Audio_PlayInSyncGroup(group, 0);
        Audio_PlayInSyncGroup(group, 0);
        Audio_OggPlayer().PlaySyncGroup(group);
        Tick(16000);
        return group;
    }
};
