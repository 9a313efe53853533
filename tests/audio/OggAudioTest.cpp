/*
 * Plays Ogg clips encoded in memory through the Ogg player and compares the bytes that reach the
 * AL buffers with libvorbisfile's own decode. Outside the last two tests the workers are polled: a
 * stream is filled or ended when a tick (or a direct worker update) runs them, and playback moves
 * on when the test pumps the device. The usual order is therefore load, play, step, look at the
 * queue, then pump and step again. The last two tests turn on real worker threads and wait for
 * their results with a time limit.
 */
#include "audio/OggAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AudioSystemTestSupport.h"
#include "OggClips.h"

namespace {

// Copies the data out while the context lock is held, so the caller can compare it after the lock
// is gone. An unknown id and a buffer without data both give an empty vector.
std::vector<uint8_t> BufferBytes(ALuint id)
{
    ALContextLock lock;
    const ALbuffer* buffer = AL_FindBuffer(lock.Get(), id);
    if (buffer == nullptr || buffer->data == nullptr) return {};
    return std::vector<uint8_t>(buffer->data, buffer->data + buffer->size);
}

// The bytes of every buffer queued on the source, in queue order.
std::vector<std::vector<uint8_t>> QueuedBytes(ALuint source)
{
    // The lock covers the whole walk, because a worker or the mixer could otherwise relink the
    // queue between two steps. An unknown source gives an empty list, the same as an empty queue.
    ALContextLock lock;
    std::vector<std::vector<uint8_t>> out;
    const ALsource* record = AL_FindSource(lock.Get(), source);
    for (const ALbuffer* b = record ? record->queueHead : nullptr; b != nullptr; b = b->queueNext)
        out.emplace_back(b->data, b->data + b->size);
    return out;
}

// The piece of a decode that the k-th 16,384-byte buffer of a stream holds (cyclic for a loop).
std::vector<uint8_t> Piece(const std::vector<uint8_t>& decode, size_t k, bool cyclic)
{
    std::vector<uint8_t> out;
    // Example: a clip of 8,820 bytes played as a loop has piece 1 start at 16,384 % 8,820 = 7,564.
    // Without the loop a decode of 88,200 bytes has a short piece 5 of 6,280 bytes, and piece 6 is
    // empty. A cyclic decode must not be empty, as its size is the divisor.
    for (size_t at = k * OGG_HALF_BYTES; out.size() < OGG_HALF_BYTES; ++at) {
        if (!cyclic && at >= decode.size()) break;
        out.push_back(decode[at % decode.size()]);
    }
    return out;
}

class OggPlayer : public PolledOggTest {
protected:
    // One audio tick 16 ms later, which runs the polled workers.
    void Step() { Tick(16000); }

    // Goes from voice id to voice to the channel that serves the voice's source. The result is
    // null once the id no longer finds a voice, so tests fetch the channel while the sound plays
    // and keep the pointer.
    static SOggChannel* ChannelOfVoice(int32_t voiceId)
    {
        const CNoise* voice = Audio_FindVoice(voiceId);
        return voice ? Audio_OggPlayer().FindChannel(voice->sourceIndex, -1) : nullptr;
    }

    // Checks that the queued buffers hold the next pieces of the decode.
    static void ExpectQueueInOrder(SOggChannel* channel, const std::vector<uint8_t>& decode, bool cyclic)
    {
        // buffersPlayed counts the buffers that have already left the queue, so the buffer at
        // queue place j must hold piece buffersPlayed + j. With 3 played, the head is piece 3 and
        // the one behind it piece 4.
        const auto queued = QueuedBytes(channel->source);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_FALSE(queued.empty());
        for (size_t j = 0; j < queued.size(); ++j)
            EXPECT_EQ(queued[j], Piece(decode, channel->buffersPlayed + j, cyclic))
                << "buffer " << channel->buffersPlayed + j;
    }
};

TEST_F(OggPlayer, AWholeDecodeEqualsTheDecodersOwn)
{
    const auto mono = SineOgg(1, 44100, 0.5);
    const auto stereo = SineOgg(2, 22050, 0.7, 300.0);
    // The third argument is true for both sounds, unlike in the streaming tests below, and each of
    // them then owns a device buffer with the complete decode.
    LoadSounds({OggAsset("snd_mono", mono, true), OggAsset("snd_stereo", stereo, true)});
    struct Case {
        int32_t index;
        const std::vector<uint8_t>* ogg;
        int channels, rate;
    } cases[] = {{0, &mono, 1, 44100}, {1, &stereo, 2, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const cAudio_Sound* sound = Audio_GetSound(c.index);
        // Must come before the casts to ALuint below, which would turn a negative value into a
        // large buffer id.
        ASSERT_GT(sound->deviceBuffer, 0);
        EXPECT_EQ(BufferBytes(ALuint(sound->deviceBuffer)), ReferenceDecode(*c.ogg));
        ALint channels = 0, rate = 0;
        alGetBufferi(ALuint(sound->deviceBuffer), AL_CHANNELS, &channels);
        alGetBufferi(ALuint(sound->deviceBuffer), AL_FREQUENCY, &rate);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(rate, c.rate);
    }
    // 22,050 frames at 44,100 Hz are 0.5 seconds.
    EXPECT_NEAR(Audio_SoundLength(0), 0.5, 1e-3);
}

TEST_F(OggPlayer, AWholeDecodeRefusesWhatItCannotHold)
{
    const auto fourChannels = EncodeOgg(4, 8000, 800, [](long, int) { return 0.1f; });
    std::vector<uint8_t> cut = SineOgg(1, 8000, 0.2);
    // Sixty bytes keep the first Ogg page, which holds the 30-byte identification header in 58
    // bytes, and two bytes of the next. The comment and codebook headers are gone, so the stream
    // cannot be opened.
    cut.resize(60);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"four channels", fourChannels, "Ogg stream of 4 channels is not decoded for sound c.ogg (1 or 2)\n"},
        {"cut headers", cut, "opening ogg stream for c.ogg\n"},
        {"no Ogg at all", {'O', 'g', 'g', 'S', 0, 0}, "opening ogg stream for c.ogg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAudio_Sound sound;
        sound.fileName = "c.ogg";
        // The sound only points at the bytes of the case, which outlive it within the loop body.
        sound.compressedData = c.bytes.data();
        sound.compressedLength = uint32_t(c.bytes.size());
        // Two cases expect the same message, so text left by the earlier one would let the later
        // one pass without printing anything.
        console.Clear();
        EXPECT_EQ(Audio_OggPlayer().DecodeWholeSound(&sound), 0u);
        EXPECT_NE(console.GetText().find(c.message), std::string::npos) << console.GetText();
    }
}

TEST_F(OggPlayer, AStreamedSineArrivesInOrderAcrossBufferBoundaries)
{
    const auto ogg = SineOgg(1, 44100, 1.0);
    const auto decode = ReferenceDecode(ogg);
    LoadSounds({OggAsset("snd_sine", ogg)});
    const int32_t id = Play(0);
    ASSERT_GE(id, 400000);
    // The play only puts in a request; the polled worker fills and starts the source during this
    // tick.
    Step();
    SOggChannel* channel = ChannelOfVoice(id);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->state, OGG_PLAYING);
    EXPECT_EQ(SourceInt(channel->source, AL_SOURCE_STATE), AL_PLAYING);
    ExpectQueueInOrder(channel, decode, false);
    for (int turn = 0; turn < 4; ++turn) {
        // A full mono buffer holds 8,192 frames. Four pumps of 8,192 come to 32,768, against
        // 24,576 frames in the three buffers that must have been played by the end, and the clip's
        // 44,100 frames leave something queued for each check.
        al.device.PumpFloat(8192);
        Step();
        ExpectQueueInOrder(channel, decode, false);
    }
    EXPECT_GE(channel->buffersPlayed, 3u);
    EXPECT_GT(Audio_GetTrackPos(id), 0.0f);
}

TEST_F(OggPlayer, AShortLoopingClipKeepsBothBuffersFull)
{
    const auto ogg = SineOgg(2, 44100, 0.05);
    const auto decode = ReferenceDecode(ogg);
    // The clip is 2,205 stereo frames, or 8,820 bytes, so each 16,384-byte buffer has to wrap
    // around the clip's end at least once. A longer clip would not test that.
    ASSERT_LT(decode.size(), OGG_HALF_BYTES);
    LoadSounds({OggAsset("snd_loop", ogg)});
    const int32_t id = Play(0, 1.0f, true);
    Step();
    SOggChannel* channel = ChannelOfVoice(id);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->state, OGG_LOOPING);
    for (int turn = 0; turn < 3; ++turn) {
        const auto queued = QueuedBytes(channel->source);
        // A loop never runs out of data, so both buffers must be queued and full at every turn,
        // with no short one at the clip's end.
        ASSERT_EQ(queued.size(), 2u);
        EXPECT_EQ(queued[0].size(), OGG_HALF_BYTES);
        EXPECT_EQ(queued[1].size(), OGG_HALF_BYTES);
        ExpectQueueInOrder(channel, decode, true);
        al.device.PumpFloat(4096);
        Step();
    }
}

TEST_F(OggPlayer, ASeekOnAPausedStreamStaysPausedAtTheNewPlace)
{
    // Four seconds make the target at 2.5 s lie well past the first two buffers, which cover about
    // 0.74 s (16,384 frames at 22,050 Hz). The seek cannot be met from what is already queued.
    const auto ogg = SineOgg(1, 22050, 4.0, 200.0);
    LoadSounds({OggAsset("snd_long", ogg)});
    const int32_t id = Play(0);
    Step();
    SOggChannel* channel = ChannelOfVoice(id);
    ASSERT_NE(channel, nullptr);
    Audio_PauseSound(id);
    EXPECT_EQ(SourceInt(channel->source, AL_SOURCE_STATE), AL_PAUSED);
    Audio_SetTrackPosition(id, 2.5f);
    // The polled worker carries out the seek here. It has to refill the queue without starting the
    // source again.
    Step();
    EXPECT_EQ(SourceInt(channel->source, AL_SOURCE_STATE), AL_PAUSED);
    const auto queued = QueuedBytes(channel->source);
    ASSERT_FALSE(queued.empty());
    // The queue must begin exactly at the target: its head equals the first piece of a reference
    // decode that was itself started at 2.5 s.
    EXPECT_EQ(queued[0], Piece(ReferenceDecode(ogg, 2.5), 0, false));
    EXPECT_NEAR(Audio_GetTrackPos(id), 2.5f, 1e-3f);
    Audio_ResumeSound(id);
    EXPECT_EQ(SourceInt(channel->source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(OggPlayer, AnEndedStreamsVoiceIsReclaimedAtTheNextTick)
{
    LoadSounds({OggAsset("snd_blip", SineOgg(1, 44100, 0.1))});
    const int32_t id = Play(0);
    Step();
    // The voice is taken straight from its pool slot, so it can still be examined after it has
    // been cleared.
    CNoise* voice = Audio_Voices().m_pArray[0];
    SOggChannel* channel = ChannelOfVoice(id);
    ASSERT_NE(channel, nullptr);
    const ALuint source = channel->source;
    al.device.PumpFloat(48000);
    // The worker's update that sees the source stopped ends the channel and clears the voice.
    Audio_OggPlayer().UpdateWorker(Audio_OggPlayer().Worker(0));
    EXPECT_EQ(channel->state, OGG_IDLE);
    EXPECT_FALSE(channel->active);
    EXPECT_FALSE(voice->active);
    // Ending takes two stages. The worker clears the active flags, but the slot stays marked as an
    // Ogg voice until the next tick takes it back and detaches the source's buffer.
    EXPECT_TRUE(voice->oggVoice);
    Tick();
    EXPECT_FALSE(voice->oggVoice);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
    EXPECT_FALSE(Audio_IsPlaying(0));
}

TEST_F(OggPlayer, PoolIndexFiveWithFourWorkersUsesWorkerOneChannelOne)
{
    LoadSounds({OggAsset("snd_loop", SineOgg(1, 44100, 0.2))});
    int32_t id = -1;
    // Looping keeps the earlier voices alive, so six plays fill sources 0 to 5 and the last id
    // belongs to source 5. Over four workers that is worker 5 % 4 = 1 and channel 5 / 4 = 1.
    for (int i = 0; i < 6; ++i) id = Play(0, 1.0f, true);
    const CNoise* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->sourceIndex, 5);
    OggWorker* worker = Audio_OggPlayer().Worker(1);
    ASSERT_TRUE(worker->started);
    EXPECT_EQ(worker->channels[1].get(), Audio_OggPlayer().FindChannel(5, -1));
    EXPECT_EQ(worker->channels[1]->poolIndex, 5);
    EXPECT_EQ(worker->channels[1]->requestedVoice, voice);
    EXPECT_EQ(worker->channels[1]->source, Audio_Source(5));
}

TEST_F(OggPlayer, APoolIndexOutsideItsWorkersChannelsIsRefused)
{
    LoadSounds({OggAsset("snd_loop", SineOgg(1, 44100, 0.2))});
    // Six sources over four workers: one channel each, and pool index 5 would be channel 1.
    COggAudio player;
    // Comes before Init, so that this second player is set up with polled workers too.
    player.SetThreadCreation(false);
    player.Init(4, 6);
    CNoise voice;
    voice.sourceIndex = 5;
    EXPECT_EQ(player.PlaySound(Audio_GetSound(0), &voice, -1), -1);
    EXPECT_NE(console.GetText().find("source 5 has no Ogg channel"), std::string::npos);
    EXPECT_EQ(player.FindChannel(5, -1), nullptr);
    // Source 1 belongs to the same worker as source 5 but is its channel 0, which exists, so the
    // same voice is now accepted.
    voice.sourceIndex = 1;
    EXPECT_EQ(player.PlaySound(Audio_GetSound(0), &voice, -1), 0);
    EXPECT_NE(player.FindChannel(1, -1), nullptr);
    // The voice is declared after the player and so is destroyed first. Shutting down here ends
    // the player's use of it while it is still alive.
    player.Shutdown();
}

TEST_F(OggPlayer, ASoundQueuedForDeletionGoesOnlyOnceItsChannelIsIdle)
{
    const auto ogg = SineOgg(1, 44100, 0.1);
    LoadSounds({OggAsset("snd_a", ogg)});
    // A record of its own, as a destroyed stream hands over.
    auto* doomed = new cAudio_Sound();
    doomed->compressed = true;
    // The record borrows the loaded sound's bytes; only the record itself is handed over for
    // deletion.
    doomed->compressedData = Audio_GetSound(0)->compressedData;
    doomed->compressedLength = Audio_GetSound(0)->compressedLength;
    const int32_t id = Play(0);
    CNoise* voice = Audio_FindVoice(id);
    ASSERT_NE(voice, nullptr);
    // Takes over the channel of the voice just played, before any step, so the first thing the
    // worker streams is the doomed record.
    ASSERT_GE(Audio_OggPlayer().PlaySound(doomed, voice, -1), 0);
    // Queued while the channel still needs it: the record must survive the ticks until the channel
    // is idle, and the test must not delete it itself.
    Audio_OggPlayer().QueueForDeletion(doomed);
    Step();
    const SOggChannel* channel = Audio_OggPlayer().FindChannel(voice->sourceIndex, -1);
    EXPECT_EQ(channel->playingSound, doomed);
    Step();
    EXPECT_EQ(channel->playingSound, doomed) << "still streaming: kept";
    al.device.PumpFloat(48000);
    Step();
    EXPECT_FALSE(channel->active);
    // The channel went idle during this tick's worker update; the deletion runs in the same tick
    // after it, so the record is gone (AddressSanitizer reports any later use).
    Step();
}

TEST_F(OggPlayer, WorkerThreadsGiveTheSameSamples)
{
    // Set before the first play, so that the worker serving it gets a thread of its own.
    Audio_OggPlayer().SetThreadCreation(true);
    const auto ogg = SineOgg(1, 44100, 1.0);
    const auto decode = ReferenceDecode(ogg);
    LoadSounds({OggAsset("snd_sine", ogg)});
    const int32_t id = Play(0);
    SOggChannel* channel = ChannelOfVoice(id);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(Audio_OggPlayer().RunsOnMainThread());
    // Waits for the worker thread's first update, however long the machine takes.
    for (int i = 0; i < 2000 && SourceInt(channel->source, AL_BUFFERS_QUEUED) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait also ends after 2,000 rounds of 5 ms, so the count is checked again here. The
    // device is never pumped in this test, which keeps pieces 0 and 1 in the queue while they are
    // compared.
    ASSERT_EQ(SourceInt(channel->source, AL_BUFFERS_QUEUED), 2);
    const auto queued = QueuedBytes(channel->source);
    EXPECT_EQ(queued[0], Piece(decode, 0, false));
    EXPECT_EQ(queued[1], Piece(decode, 1, false));
}

// A worker thread whose channels have all ended sleeps until a request instead of looking every
// 16 ms, so each request must wake it: a play after the last one ended (three times over), and
// the quit at shutdown (the fixture's tear-down joins the thread).
TEST_F(OggPlayer, AnIdleWorkerThreadWakesForEachNewPlay)
{
    Audio_OggPlayer().SetThreadCreation(true);
    LoadSounds({OggAsset("snd_blip", SineOgg(1, 44100, 0.05))});
    // However long the machine takes, within ten seconds.
    auto eventually = [](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asks once more after the loop, so running out of time gives false and fails the
        // expectation instead of hanging.
        return done();
    };
    SOggChannel* first = nullptr;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int32_t id = Play(0);
        SOggChannel* channel = ChannelOfVoice(id);
        ASSERT_NE(channel, nullptr);
        if (round == 0) first = channel;
        EXPECT_EQ(channel, first) << "each play goes to the same, idle, worker";
        EXPECT_TRUE(eventually([&] { return SourceInt(channel->source, AL_BUFFERS_QUEUED) > 0; }));
        // The pump sits inside the condition because the stream can only drain while the device
        // takes samples; each try moves playback on a little and then looks whether the worker has
        // ended the channel.
        EXPECT_TRUE(eventually([&] {
            al.device.PumpFloat(4800);
            return !channel->active;
        })) << "the worker ends the drained stream";
        // Takes the ended voice back, so the next round can get the same source and with it the
        // same worker.
        Tick();
        EXPECT_FALSE(Audio_IsPlaying(0));
        // Long enough for a polling worker to have looked again several times.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

} // namespace
