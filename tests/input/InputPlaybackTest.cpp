// The input playback buffers: recordings of each flag set saved to the save area and replayed,
// their end event, refusals, and the random generator restored from the header.

#include <cstring>
#include <vector>

#include "../lib/FileTestSupport.h"
#include "InputTestSupport.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "input/InputPlayback.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "lib/Buffer.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"

namespace {

class Playback : public InputTest {
protected:
    void TearDown() override
    {
        // The playback state and the request list are global, so both are emptied here and nothing
        // queued by one test is counted in the next.
        InputPlayback_Reset();
        HttpRequestList_Free();
        InputTest::TearDown();
    }

    // Frame i: device d's button 1 held and its position (i, d) ; key 'A' + i pressed.
    static void Feed(int i)
    {
        for (int d = 0; d < kInputDevices; ++d) {
            g_IOFrame.deviceX[d] = i;
            g_IOFrame.deviceY[d] = d;
            g_IOFrame.buttonHeld[d][0] = 1;
        }
        g_IOFrame.keyPressed['A' + i] = 1;
        g_IOFrame.anyKeyPressed = 1;
    }

    // Frames go straight to InputPlayback_RecordFrame, without IO_UpdateFrame, so what is recorded
    // comes from Feed and not from window messages.
    void Record(int flags, int frames)
    {
        CallBuiltin("qarv_record_input_playback", {double(flags)});
        for (int i = 0; i < frames; ++i) {
            Feed(i);
            InputPlayback_RecordFrame(InputPlayback_State(), g_IOFrame);
        }
        g_IOFrame.anyKeyPressed = 0; // only playback writes it
        CallBuiltinText("qarv_save_input_playback", "rec.dat");
    }

    // Stopped events queued so far.
    static int StoppedEvents()
    {
        // Each request's result function is called to get its event kind and its map. The walk
        // itself takes nothing off the list, so a count covers everything since the last
        // HttpRequestList_Free.
        int count = 0;
        for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_next) {
            int32_t map = -1;
            const int32_t kind = r->m_resultFunction(r, r->m_userData, &map);
            CDS_Map* found = GetDsMapByIndex(map);
            EXPECT_EQ(kind, kInputPlaybackStoppedEvent);
            EXPECT_NE(found, nullptr);
            ++count;
        }
        return count;
    }

    FileRoots m_roots;
    TErrStreamConsole m_debug;
    // Declared after m_debug, whose address it takes: members are destroyed in reverse order, so
    // the redirect goes first.
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

// One recording and what its replay must show. Flags 5 with 4 frames, for example, replays 4
// frames with device 0's position and the keyboard.
struct PlaybackCase {
    int flags;
    int frames;
    int replayed;   // frames replayed before the end
    int lastDevice; // highest device whose position replays, -1 for none
    bool keyboard;
};

TEST_F(Playback, RecordingsOfEachFlagSetReplayUntilOneStoppedEvent)
{
    const PlaybackCase cases[] = {
        {0, 3, 0, -1, false},                      // blocks hold nothing and the first replayed frame ends
        {1, 3, 3, 0, false},  {3, 2, 2, 9, false}, // bit 1 wins: ten devices
        {4, 2, 2, -1, true},  {5, 4, 4, 0, true},
    };
    for (const PlaybackCase& c : cases) {
        SCOPED_TRACE(c.flags);
        InputPlayback_Reset();
        HttpRequestList_Free();
        Record(c.flags, c.frames);
        EXPECT_EQ(InputPlayback_State().recordBuffer, -1);
        CallBuiltinText("qarv_input_playback", "rec.dat");
        EXPECT_EQ(InputPlayback_State().frameCount, c.frames);
        ASSERT_TRUE(InputPlayback_State().playing);
        int replayed = 0;
        // With flags 1 and 3 frames, updates 0 to 2 replay and the fourth finds the end, so the
        // loop stops at i = 3 with replayed at 3. The bound of frames + 3 keeps a playback that
        // does not end from looping for ever; the count below then fails.
        for (int i = 0; i < c.frames + 3; ++i) {
            IO_UpdateFrame();
            if (!InputPlayback_State().playing && replayed == i) break;
            ++replayed;
            if (c.lastDevice >= 0) {
                EXPECT_EQ(g_IOFrame.deviceX[c.lastDevice], i);
                EXPECT_EQ(g_IOFrame.buttonHeld[c.lastDevice][0], 1);
            }
            // Feed held button 1 on all ten devices, so a 0 on device 9 shows that its leftover in
            // g_IOFrame does not survive the update.
            if (c.lastDevice < 9) {
                EXPECT_EQ(g_IOFrame.buttonHeld[9][0], 0);
            }
            EXPECT_EQ(g_IOFrame.keyPressed['A' + i], c.keyboard ? 1 : 0);
            EXPECT_EQ(g_IOFrame.anyKeyPressed, c.keyboard ? 1 : 0);
        }
        EXPECT_EQ(replayed, c.replayed);
        // One more update after the end must not queue a second event.
        IO_UpdateFrame();
        EXPECT_EQ(StoppedEvents(), 1);
        EXPECT_NE(m_debug.GetText().find("Ending playback as we have reached the end of the buffer"),
                  std::string::npos);
    }
}

TEST_F(Playback, SavingTwiceFindsNoRecordBuffer)
{
    // Record already saves once, and that save gives the buffer up: recordBuffer is -1 afterwards.
    Record(1, 1);
    m_debug.Clear();
    CallBuiltinText("qarv_save_input_playback", "rec.dat");
    EXPECT_EQ(m_debug.GetText(), "Unable to find RecordBuffer, can't save recording\n");
}

TEST_F(Playback, RandomNumbersAfterTheLoadEqualTheRecordingRun)
{
    Random_SetSeed(1234);
    // One draw moves the generator off its freshly seeded state, so restoring the seed alone would
    // not give the same numbers.
    Random_NextU32();
    CallBuiltin("qarv_record_input_playback", {1});
    std::vector<uint32_t> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(Random_NextU32());
    IO_UpdateFrame();
    CallBuiltinText("qarv_save_input_playback", "rec.dat");

    // Another seed, so the draws match only if the load brings back the generator's state from the
    // start of the recording.
    Random_SetSeed(99);
    CallBuiltinText("qarv_input_playback", "rec.dat");
    for (uint32_t want : drawn) EXPECT_EQ(Random_NextU32(), want);
    EXPECT_EQ(Random_GetSeed(), 1234u);
}

// Compressed playback data whose header words are given.
std::string Compressed(const std::vector<int32_t>& words)
{
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    buffer.WriteBytes(words.data(), 4, int32_t(words.size()));
    buffer.WriteString("");
    int32_t size = 0;
    // The position that Seek returns serves as the length to compress.
    uint8_t* block = buffer.Compress(0, buffer.Seek(1, 0), &size);
    std::string bytes(reinterpret_cast<char*>(block), size_t(size));
    // The block from Compress belongs to the caller, and bytes holds its own copy by now.
    MemoryManager::Free(block);
    return bytes;
}

// Builds 22 words: version at word 0, index at 2, sixteen zero words at 3 to 18, frames at 20 and
// flags at 21.
std::vector<int32_t> Header(int32_t version, int32_t index, int32_t frames, int32_t flags)
{
    std::vector<int32_t> words = {version, 5, index};
    words.resize(words.size() + 16, 0);
    words.insert(words.end(), {0, frames, flags});
    return words;
}

TEST_F(Playback, DamagedOrForeignRecordingsAreRefusedAndPlaybackStaysOff)
{
    // Each full header has one bad word. Index 16, for example, lies just past the sixteen words
    // that follow it, whose valid indexes are 0 to 15.
    struct Refused {
        std::string bytes;
        const char* message;
    } cases[] = {
        {Compressed(Header(20816, 0, 1, 1)), "Version mismatch in input playback 20816 to 20817 \n"},
        {Compressed(Header(20817, 16, 1, 1)), "the random state is damaged"},
        {Compressed(Header(20817, 0, -1, 1)), "the frame count is negative"},
        {Compressed(Header(20817, 0, 1, 8)), "unknown flags"},
        {Compressed({20817, 1, 2}), "the header is cut short"},
        {"not zlib at all", "Unable to decompress input playback"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.message);
        FileRoots::Put(m_roots.save / "bad.dat", c.bytes);
        m_debug.Clear();
        CallBuiltinText("qarv_input_playback", "bad.dat");
        EXPECT_NE(m_debug.GetText().find(c.message), std::string::npos) << m_debug.GetText();
        EXPECT_FALSE(InputPlayback_State().playing);
    }
    m_debug.Clear();
    CallBuiltinText("qarv_input_playback", "missing.dat");
    EXPECT_EQ(m_debug.GetText(), "Unable to load file unable to playback input missing.dat\n");
    EXPECT_FALSE(InputPlayback_State().playing);
}

TEST_F(Playback, DataThatCannotFillABlockEndsAtOnce)
{
    // Keyboard blocks are 3,092 bytes: 400 cut one short. Blocks of no devices and no keyboard
    // hold nothing, so trailing bytes would never be used up.
    for (int32_t flags : {4, 0}) {
        SCOPED_TRACE(flags);
        HttpRequestList_Free();
        std::vector<int32_t> words = Header(20817, 0, 5, flags);
        // A hundred extra words are 400 bytes of frame data, while the header promises 5 frames.
        words.resize(words.size() + 100, 1);
        FileRoots::Put(m_roots.save / "cut.dat", Compressed(words));
        CallBuiltinText("qarv_input_playback", "cut.dat");
        ASSERT_TRUE(InputPlayback_State().playing);
        IO_UpdateFrame();
        EXPECT_FALSE(InputPlayback_State().playing);
        EXPECT_EQ(StoppedEvents(), 1);
    }
}

TEST_F(Playback, RecordingAndPlayingExcludeEachOther)
{
    CallBuiltin("qarv_record_input_playback", {1});
    m_debug.Clear();
    // The first recording is still running here, and the log was cleared after it started, so the
    // refusal is the whole text.
    CallBuiltin("qarv_record_input_playback", {1});
    EXPECT_EQ(m_debug.GetText(), "Input already recording, can't record\n");
}

} // namespace
