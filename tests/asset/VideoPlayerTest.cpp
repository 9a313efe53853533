// The video player on clips made at test time: its pixels, states, events, seeking and size rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "VideoTestSupport.h"
#include "asset/VideoConvert.h"
#include "asset/VideoDecoder.h"
#include "audio/PTOpenAL.h"

namespace {

using Events = std::vector<std::string>;

// The formulas written out again, apart from the player's own code.
std::vector<uint8_t> ExpectedBars(int width, int height)
{
    auto clamp = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
    std::vector<uint8_t> pixels;
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const VideoBar& bar = kVideoBars[size_t(VideoClip_BarAt(x, width))];
            const int c = bar.y - 16, d = bar.u - 128, e = bar.v - 128;
            // Worked for the white bar: c = 164, so 298 * 164 + 128 = 49000, and 49000 / 256 = 191
            // in all three channels. Blue of the green bar comes to -160: the division makes that
            // 0, where a shift would give -1, and the clamp turns both into 0.
            pixels.push_back(clamp((298 * c + 409 * e + 128) / 256));
            pixels.push_back(clamp((298 * c - 100 * d - 208 * e + 128) / 256));
            pixels.push_back(clamp((298 * c + 516 * d + 128) / 256));
            pixels.push_back(255);
        }
    }
    return pixels;
}

std::vector<uint8_t> CopyFrame(int width, int height)
{
    // The 0xEE fill shows which bytes the copy left alone; a written pixel cannot look like it,
    // because its alpha is 255.
    std::vector<uint8_t> frame(size_t(width) * height * 4, 0xEE);
    EXPECT_TRUE(Video_CopyFrame(frame.data(), width, height));
    return frame;
}

// The picture and state tests run on the runner's clock: a sound context that an earlier test in
// the same process left current (a started game opens the process's output device) is set aside
// meanwhile, so the clip's sound does not become the clock.
class VideoPlayerTest : public VideoTest {
protected:
    void SetUp() override
    {
        m_context = alcGetCurrentContext();
        alcMakeContextCurrent(nullptr);
        VideoTest::SetUp();
    }
    void TearDown() override
    {
        // The base resets the player, so the decode thread is stopped before the old context
        // becomes current again.
        VideoTest::TearDown();
        alcMakeContextCurrent(m_context);
    }

private:
    ALCcontext* m_context = nullptr;
};

// Raw YUYV loses nothing, and both pixels of each pair lie in one bar (8 columns wide), so an
// exact comparison holds.
TEST_F(VideoPlayerTest, EveryFrameOfTheRawClipIsTheFormulasByteForByte)
{
    Video_Open("bars.avi");
    ASSERT_EQ(Video_GetStatus(), 1.0);
    EXPECT_EQ(Video_GetWidth(), 64.0);
    EXPECT_EQ(Video_GetHeight(), 36.0);
    const std::vector<uint8_t> expected = ExpectedBars(64, 36);
    Poll();
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(Video_GetPosition(), frame * 100.0);
        EXPECT_EQ(CopyFrame(64, 36), expected) << "frame " << frame;
        Step(100);
    }
}

// The clip's first picture is number 5 at 10 fps, due at 500 ms; the steps of 499 and 1 ms land on
// either side of that moment. CopyFrame itself checks that the call reports success even with
// nothing to copy.
TEST_F(VideoPlayerTest, BeforeTheFirstPictureNothingIsCopiedAndTheCopySucceeds)
{
    Video_Open("late.mkv");
    Poll();
    const std::vector<uint8_t> untouched(64 * 36 * 4, 0xEE);
    EXPECT_EQ(CopyFrame(64, 36), untouched);
    Step(499);
    EXPECT_EQ(CopyFrame(64, 36), untouched);
    Step(1);
    EXPECT_NE(CopyFrame(64, 36), untouched);
}

TEST_F(VideoPlayerTest, TheMpeg4ClipIsTheBarsWithinASmallTolerance)
{
    Video_Open("bars.mkv");
    EXPECT_EQ(Video_GetDuration(), 1000.0);
    Poll();
    Step(500);
    const std::vector<uint8_t> expected = ExpectedBars(640, 360);
    const std::vector<uint8_t> frame = CopyFrame(640, 360);
    int worst = 0;
    // Bar interiors only: the codec's blocks blur the edges between bars.
    for (int row = 8; row < 352; row += 7)
        for (int bar = 0; bar < 8; ++bar)
            for (int x = bar * 80 + 16; x < bar * 80 + 64; x += 5)
                for (int channel = 0; channel < 4; ++channel) {
                    // Bars are 80 pixels wide here; starting 16 in and stopping before 64 leaves
                    // 16 pixels clear at both edges.
                    const size_t at = (size_t(row) * 640 + size_t(x)) * 4 + size_t(channel);
                    worst = std::max(worst, std::abs(int(frame[at]) - int(expected[at])));
                }
    EXPECT_LE(worst, 6);
}

// TakeEvents empties the queue, so each check sees only what was posted since the last one: the
// second video_start belongs to the resume, and the pause posts nothing.
TEST_F(VideoPlayerTest, StatesAndEventsFromOpenThroughPauseToTheEnd)
{
    Video_Open("bars.avi");
    EXPECT_EQ(Video_GetStatus(), 1.0);
    EXPECT_EQ(TakeEvents(), Events{});
    Poll();
    EXPECT_EQ(Video_GetStatus(), 2.0);
    EXPECT_EQ(TakeEvents(), Events{"video_start"});

    Video_Pause();
    Poll();
    EXPECT_EQ(Video_GetStatus(), 3.0);
    const double paused = Video_GetPosition();
    Step(300); // a paused video does not move
    EXPECT_EQ(Video_GetPosition(), paused);
    Video_Resume();
    Poll();
    EXPECT_EQ(Video_GetStatus(), 2.0);
    EXPECT_EQ(TakeEvents(), Events{"video_start"});

    Step(1100); // past the end: the close is asked and begun
    EXPECT_EQ(Video_GetState(), uint32_t(kVideoClosing));
    EXPECT_EQ(Video_GetStatus(), 0.0);
    EXPECT_EQ(TakeEvents(), Events{});
    // The end takes two polls: after the first the state is closing with no event, and video_end
    // comes with the second.
    Poll();
    EXPECT_EQ(Video_GetState(), uint32_t(kVideoFinished));
    EXPECT_EQ(TakeEvents(), Events{"video_end"});
    EXPECT_EQ(Video_GetDrawStatus(), -1.0);
    uint8_t pixel[4] = {};
    EXPECT_FALSE(Video_CopyFrame(pixel, 1, 1));
}

TEST_F(VideoPlayerTest, CloseAtAnyPointEndsWithTheEndEvent)
{
    // Right after the open, while playing, and while paused.
    for (int when = 0; when < 3; ++when) {
        Video_Open("bars.avi");
        if (when >= 1) Poll();
        if (when == 2) {
            Video_Pause();
            Poll();
        }
        TakeEvents();
        Video_Close();
        // Two polls, because beginning the close and finishing it are separate steps, as at the
        // end of a clip. The next pass then opens a clip again on the finished player.
        Poll();
        Poll();
        EXPECT_EQ(Video_GetState(), uint32_t(kVideoFinished)) << when;
        EXPECT_EQ(TakeEvents(), Events{"video_end"}) << when;
    }
}

TEST_F(VideoPlayerTest, ALoopingClipStartsAgainAtEveryEnd)
{
    Video_Open("bars.avi");
    Video_EnableLoop(1);
    Poll();
    EXPECT_EQ(TakeEvents(), Events{"video_start"});
    for (int lap = 0; lap < 2; ++lap) {
        // 1100 ms overruns the 1000 ms clip; the lap starts over and posts video_start without a
        // video_end.
        Step(1100);
        Poll();
        EXPECT_EQ(Video_GetStatus(), 2.0);
        EXPECT_EQ(TakeEvents(), Events{"video_start"}) << lap;
        EXPECT_LT(Video_GetPosition(), 100.0);
    }
}

TEST_F(VideoPlayerTest, ASecondOpenWhileOneIsOpenChangesNothing)
{
    Video_Open("bars.avi");
    Poll();
    TakeEvents();
    console.Clear();
    Video_Open("bars.mkv");
    EXPECT_EQ(console.GetText(), "Please close video player before attempting to play a new one\n");
    EXPECT_EQ(Video_GetWidth(), 64.0);
    EXPECT_EQ(Video_GetStatus(), 2.0);
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(VideoPlayerTest, FilesThatAreNoVideoFreeThePlayerAndPostNothing)
{
    // In turn: no such file, a file that is not a video, an empty name, a web address and a path
    // leading out of the game folder. All must fail the same way.
    for (const char* name : {"missing.avi", "notes.txt", "", "http://127.0.0.1:9/clip.avi", "../../etc/passwd"}) {
        console.Clear();
        Video_Open(name);
        EXPECT_EQ(console.GetText(), "Video player being freed\n") << name;
        EXPECT_FALSE(Video_HasPlayer()) << name;
        EXPECT_EQ(Video_GetDrawStatus(), -1.0);
        const TestValue drawn = Call("video_draw");
        EXPECT_EQ(Array_Length(drawn.get()->AsArray()), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Array_Element(drawn.get()->AsArray(), i)->val, -1.0);
        Video_Update();
        EXPECT_EQ(TakeEvents(), Events{}) << name;
    }
}

TEST_F(VideoPlayerTest, AReopenAfterTheEndKeepsTheLoopSetting)
{
    Video_Open("bars.avi");
    Video_EnableLoop(1);
    Video_Close();
    Poll();
    Poll();
    // An assertion, because an open is refused while the old clip is still open.
    ASSERT_EQ(Video_GetState(), uint32_t(kVideoFinished));
    Video_Open("bars.mkv");
    EXPECT_EQ(Video_IsLooping(), 1.0);
    EXPECT_EQ(Video_GetWidth(), 640.0);
    EXPECT_EQ(Video_GetStatus(), 1.0);
}

TEST_F(VideoPlayerTest, SeekingToThePositionContinuesFromThere)
{
    Video_Open("bars.mkv");
    Poll();
    // 440 ms is the start of picture 11 (11 * 40), so the position can be compared exactly.
    Step(440);
    const double position = Video_GetPosition();
    EXPECT_EQ(position, 440.0);
    TakeEvents();
    Video_SeekTo(position);
    Poll();
    EXPECT_EQ(Video_GetPosition(), position);
    EXPECT_EQ(TakeEvents(), Events{"video_start"});
    Step(40);
    EXPECT_EQ(Video_GetPosition(), position + 40);
    EXPECT_EQ(Video_GetStatus(), 2.0);
}

TEST_F(VideoPlayerTest, WithoutAPlayerEveryOperationGivesItsDefault)
{
    Video_Close();
    Video_Pause();
    Video_Resume();
    Video_SeekTo(100);
    // With no player the setting has nowhere to stay: looping still reads 0 below, and the volume
    // reads 1, not 0.5.
    Video_EnableLoop(1);
    Video_SetVolume(0.5);
    Video_Update();
    EXPECT_EQ(Video_IsLooping(), 0.0);
    EXPECT_EQ(Video_GetDuration(), 0.0);
    EXPECT_EQ(Video_GetPosition(), 0.0);
    EXPECT_EQ(Video_GetStatus(), 0.0);
    EXPECT_EQ(Video_GetFormat(), 0.0);
    EXPECT_EQ(Video_GetVolume(), 1.0);
    EXPECT_EQ(Video_GetWidth(), 0.0);
    EXPECT_EQ(Video_GetDrawStatus(), -1.0);
    EXPECT_FALSE(Video_CopyFrame(nullptr, 1, 1));
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST(VideoFrameSize, ZeroAndLargerThanTheLargestTextureAreRefused)
{
    struct Case {
        int64_t width, height;
        bool allowed;
    };
    // 16384 is the largest side allowed, and each side is checked on its own. The last width does
    // not fit in 32 bits, hence the int64_t fields.
    for (const Case& c :
         {Case{0, 36, false}, Case{64, 0, false}, Case{-2, 36, false}, Case{1, 1, true}, Case{16384, 16384, true},
          Case{16385, 2, false}, Case{2, 16385, false}, Case{int64_t(1) << 33, 2, false}})
        EXPECT_EQ(Video_FrameSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

TEST(VideoConvert, PixelsFollowTheIntegerFormulasWithClamping)
{
    struct Case {
        int y, u, v;
        uint8_t rgba[4];
    };
    // The last two rows exercise the clamp. For 0, 0, 0 only green survives: (298 * -16 + 100 *
    // 128 + 208 * 128 + 128) / 256 = 34784 / 256 = 135, while red and blue are negative.
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0, 255}},        {235, 128, 128, {255, 255, 255, 255}},
        {180, 128, 128, {191, 191, 191, 255}}, {81, 90, 240, {255, 0, 0, 255}},
        {41, 240, 110, {0, 0, 255, 255}},      {0, 0, 0, {0, 135, 0, 255}},
        {255, 255, 255, {255, 125, 255, 255}},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        Video_YuvToRgba(c.y, c.u, c.v, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>(c.rgba, c.rgba + 4))
            << c.y << " " << c.u << " " << c.v;
    }
}

TEST(VideoConvert, RowsFollowTheStrideAndAShortSourceStopsTheConversion)
{
    // Two rows of one pixel pair each, rows 8 bytes apart (4 bytes of padding).
    const uint8_t source[] = {16, 128, 235, 128, 9, 9, 9, 9, 235, 128, 16, 128};
    std::vector<uint8_t> rgba(2 * 2 * 4, 0xEE);
    // Output rows are packed without padding. The source ends at its 12th byte, so the last row
    // needs no padding; a converter ignoring the stride would read the 9s as pixels.
    Video_ConvertYuyvToRgba(source, sizeof source, 8, 2, 2, rgba.data(), int64_t(rgba.size()));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}));

    // The second row lies past the source's end: only the first is written.
    std::fill(rgba.begin(), rgba.end(), 0xEE);
    // Row 1 starts at byte 8 and needs 4 bytes, but the source is said to hold 10.
    Video_ConvertYuyvToRgba(source, 10, 8, 2, 2, rgba.data(), int64_t(rgba.size()));
    EXPECT_EQ(rgba[4], 255);
    EXPECT_EQ(rgba[8], 0xEE);

    // A destination too small for the frame is filled and no further.
    std::vector<uint8_t> small(8 + 4, 0xEE);
    // The 8 bytes allowed hold one row of two pixels; the 4 extra are a guard that must stay 0xEE.
    Video_ConvertYuyvToRgba(source, sizeof source, 8, 2, 2, small.data(), 8);
    EXPECT_EQ(small[8], 0xEE);
}

} // namespace
