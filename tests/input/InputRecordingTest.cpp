// The record file of -record and -playback: the frame record's layout, and a run recorded from
// window messages replayed into a fresh input state frame for frame, pointer included.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

#include "InputTestSupport.h"
#include "core/Console.h"
#include "input/InputFrameRecord.h"
#include "input/InputRecording.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "runner/data/CommandLine.h"

namespace {

// Reads byte by byte, so the check does not depend on the host's byte order or on alignment
// (cursorScreen starts at 5130, not a multiple of 4). The casts come before the shifts so that a
// top byte of 0x80 or more does not shift into an int's sign bit.
uint32_t At32(const uint8_t* record, size_t offset)
{
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
           uint32_t(record[offset + 3]) << 24;
}

TEST(InputFrameRecord, FieldsLieAtTheirOffsetsLittleEndian)
{
    IOFrameInput frame{};
    frame.lastChar = 0x11223344;
    frame.inputString[0] = 'h';
    frame.inputString[1024] = 0x0A0B0C0D;
    frame.lastKey = 65;
    frame.currentKey = 66;
    frame.keyHeld[7] = 1;
    frame.keyReleased[8] = 1;
    frame.keyPressed[255] = 1;
    frame.lastButton[9] = 3;
    frame.button[0] = 1;
    frame.buttonHeld[2][4] = 1;
    frame.buttonReleased[0][1] = 1;
    frame.buttonPressed[9][0] = 1;
    frame.wheelUp[3] = 1;
    frame.wheelDown[9] = 1;
    frame.cursorScreen[0] = -5;
    frame.cursorScreen[1] = 1000;
    frame.mouseX = 320;
    frame.mouseY = -1;

    uint8_t record[kInputFrameRecordSize];
    // No value set above encodes to a byte of 0xEE, so a byte still holding it after the encoding
    // was not written.
    std::memset(record, 0xEE, sizeof record);
    InputFrameRecord_Encode(frame, record);

    EXPECT_EQ(At32(record, 0), 0x11223344u);
    EXPECT_EQ(record[0], 0x44); // little-endian
    EXPECT_EQ(At32(record, 4), uint32_t('h'));
    EXPECT_EQ(At32(record, 4 + 1024 * 4), 0x0A0B0C0Du);
    // The 1,025 words of inputString end here: 4 + 1025 * 4 = 4104.
    EXPECT_EQ(At32(record, 4104), 65u);
    EXPECT_EQ(At32(record, 4108), 66u);
    EXPECT_EQ(record[4112 + 7], 1);
    EXPECT_EQ(record[4368 + 8], 1);
    EXPECT_EQ(record[4624 + 255], 1);
    EXPECT_EQ(At32(record, 4880 + 9 * 4), 3u);
    EXPECT_EQ(At32(record, 4920), 1u);
    // Five buttons to a device: device 2, button index 4 lies at 4960 + 14 = 4974.
    EXPECT_EQ(record[4960 + 2 * 5 + 4], 1); // device-major
    EXPECT_EQ(record[5010 + 1], 1);
    EXPECT_EQ(record[5060 + 9 * 5], 1);
    EXPECT_EQ(record[5110 + 3], 1);
    EXPECT_EQ(record[5120 + 9], 1);
    EXPECT_EQ(int32_t(At32(record, 5130)), -5);
    EXPECT_EQ(At32(record, 5134), 1000u);
    EXPECT_EQ(At32(record, 5138), 320u);
    EXPECT_EQ(int32_t(At32(record, 5142)), -1);
    for (uint8_t byte : record) EXPECT_NE(byte, 0xEE) << "every byte is written";

    // The two encodings are compared rather than the structs, because any padding in a struct has
    // no fixed value.
    IOFrameInput back{};
    InputFrameRecord_Decode(record, sizeof record, &back);
    uint8_t again[kInputFrameRecordSize];
    InputFrameRecord_Encode(back, again);
    EXPECT_EQ(std::memcmp(record, again, sizeof record), 0);
}

TEST(InputFrameRecord, AShortRecordKeepsTheFieldsItDoesNotHold)
{
    IOFrameInput frame{};
    frame.lastKey = 9;
    frame.mouseX = 77;
    uint8_t record[kInputFrameRecordSize] = {};
    record[0] = 5;                                 // lastChar
    record[4104] = 12;                             // lastKey, whole
    // 4106 bytes hold two of lastKey's four. The first of them is 12, so a decoder that took
    // partial fields would give 12 instead of 9; mouseX, at 5138, is past the end altogether.
    InputFrameRecord_Decode(record, 4106, &frame); // lastKey cut in half
    EXPECT_EQ(frame.lastChar, 5);
    EXPECT_EQ(frame.lastKey, 9);
    EXPECT_EQ(frame.mouseX, 77);
}

// Runs the input system with a record file of its own. The switches are global, so TearDown puts
// them back before the next test.
class RecordFile : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // The process id keeps test processes running side by side from sharing a file.
        m_path =
            (std::filesystem::temp_directory_path() / ("twl_record_" + std::to_string(::getpid()) + ".bin")).string();
    }
    void TearDown() override
    {
        g_Switches.recordInput = g_Switches.playbackInput = false;
        g_Switches.inputFile.clear();
        // Ends the input before the file it may have open is removed.
        IO_End();
        std::filesystem::remove(m_path);
        InputTest::TearDown();
    }
    // IO_Init acts on the switches, so they are set before it is called.
    void Start(bool record, bool playback)
    {
        g_Switches.recordInput = record;
        g_Switches.playbackInput = playback;
        g_Switches.inputFile = m_path;
        IO_Init();
    }
    std::string m_path;
};

// Frame by frame: what the window sends before each update.
std::vector<std::vector<WindowMessage>> ScriptedFrames()
{
    // The empty last frame puts an update without any message into the recording too.
    return {
        {MouseMove(10, 20), KeyDown('A')},
        {ButtonDown(1, 30, 40)},
        {Typed("hi"), KeyUp('A')},
        {ButtonUp(1, 31, 41), MouseMove(31, 41), Wheel(120)},
        {},
    };
}

TEST_F(RecordFile, ARecordedRunReplaysFrameForFrameAndMovesThePointer)
{
    Start(true, false);
    std::vector<IOFrameInput> recorded;
    for (const auto& messages : ScriptedFrames()) {
        for (const WindowMessage& m : messages) Send(m);
        IO_UpdateFrame();
        recorded.push_back(g_IOFrame);
    }
    // The size is read after IO_End, when the file is complete: five updates give five records.
    IO_End();
    ASSERT_EQ(std::filesystem::file_size(m_path), recorded.size() * kInputFrameRecordSize);
    // The desktop cursor did not move while recording: each record is given a cursor of its own.
    {
        std::FILE* file = std::fopen(m_path.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        for (size_t i = 0; i < recorded.size(); ++i) {
            recorded[i].cursorScreen[0] = int32_t(1000 + i);
            recorded[i].cursorScreen[1] = int32_t(2000 + i);
            uint8_t record[kInputFrameRecordSize];
            InputFrameRecord_Encode(recorded[i], record);
            // Rewrites just the 8 bytes of the two cursor fields in record i; the r+b mode keeps
            // the rest of the file. The expected copy gets the same values, so record 1 must
            // replay a cursor of (1001, 2001).
            std::fseek(file, long(i * kInputFrameRecordSize + 5130), SEEK_SET);
            std::fwrite(record + 5130, 1, 8, file);
        }
        std::fclose(file);
    }

    // Without the reset, state left by the recording run could make the replay seem right.
    Input_Reset();
    Start(false, true);
    ASSERT_TRUE(InputRecording_IsPlayingFile());
    for (size_t i = 0; i < recorded.size(); ++i) {
        Send(MouseMove(500, 500)); // live input is ignored during playback
        Send(KeyDown('Z'));
        IO_UpdateFrame();
        // Comparing whole records also catches a live Z or the position 500 slipping into the
        // frame.
        uint8_t want[kInputFrameRecordSize], got[kInputFrameRecordSize];
        InputFrameRecord_Encode(recorded[i], want);
        InputFrameRecord_Encode(g_IOFrame, got);
        EXPECT_EQ(std::memcmp(want, got, sizeof want), 0) << "frame " << i;
        int x = 0, y = 0;
        IO_GetDevicePosition(0, &x, &y);
        EXPECT_EQ(x, recorded[i].mouseX) << "frame " << i;
        EXPECT_EQ(y, recorded[i].mouseY) << "frame " << i;
        EXPECT_EQ(Check("display_mouse_get_x", {}), recorded[i].cursorScreen[0]) << "frame " << i;
        EXPECT_EQ(Check("display_mouse_get_y", {}), recorded[i].cursorScreen[1]) << "frame " << i;
    }
    // The last move in the recording went to x = 31; the live moves to 500 had no effect.
    EXPECT_EQ(g_IOFrame.mouseX, 31);

    // After the last record: the held state stays, without edges.
    g_IOFrame.keyHeld[66] = 1;
    IO_UpdateFrame();
    EXPECT_EQ(g_IOFrame.keyHeld[66], 1);
    EXPECT_EQ(g_IOFrame.keyPressed['Z'], 0);
    EXPECT_EQ(g_IOFrame.wheelUp[0], 0);
}

TEST_F(RecordFile, AMissingPlaybackFileIsLoggedAndLiveInputStillArrives)
{
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    std::filesystem::remove(m_path);
    Start(false, true);
    EXPECT_FALSE(InputRecording_IsPlayingFile());
    EXPECT_NE(debug.GetText().find("Unable to open input playback file"), std::string::npos);
    Send(KeyDown('Q'));
    IO_UpdateFrame();
    EXPECT_EQ(g_IOFrame.keyPressed['Q'], 1);
}

TEST_F(RecordFile, AFifoOrADirectoryIsRefusedAtOnceForPlaybackAndRecording)
{
    // A FIFO without a writer once held the start-up in its open for ever.
    ASSERT_EQ(mkfifo(m_path.c_str(), 0600), 0);
    const std::string folder = m_path + ".d";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::string path;
        bool record;
        const char* kind;
    };
    const Case cases[] = {
        {"a FIFO to play back", m_path, false, "playback"},
        {"a FIFO to record into", m_path, true, "record"},
        {"a directory to play back", folder, false, "playback"},
        {"a directory to record into", folder, true, "record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole debug;
        ConsoleRedirect redirect(g_DebugConsole, &debug);
        g_Switches.recordInput = c.record;
        g_Switches.playbackInput = !c.record;
        g_Switches.inputFile = c.path;
        IO_Init();
        EXPECT_FALSE(InputRecording_IsPlayingFile());
        EXPECT_NE(debug.GetText().find(std::string("Unable to open input ") + c.kind + " file " + c.path +
                                       ": it is not a regular file"),
                  std::string::npos)
            << debug.GetText();
        // Each case ends the input again, so the next IO_Init starts afresh with its own switches.
        IO_End();
    }
    // This deletes a directory only when it is empty, so it would fail if a recording had put
    // anything into the folder.
    std::filesystem::remove(folder);
}

TEST_F(RecordFile, PlaybackWinsOverRecording)
{
    {
        // Playback needs a file to open, and an empty one is enough. Its size staying 0 is the
        // sign that no recording went into it.
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        std::fclose(f);
    }
    Start(true, true);
    EXPECT_TRUE(InputRecording_IsPlayingFile());
    IO_UpdateFrame();
    EXPECT_EQ(std::filesystem::file_size(m_path), 0u);
}

} // namespace
