// The video's sound: a source of its own fed with queued blocks, heard through the mixer, its
// gain set by video_set_volume, and its play position the video's clock; without sound (the
// no-audio switch) the runner's clock moves the video.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../audio/AudioTestSupport.h"
#include "VideoTestSupport.h"
#include "runner/data/CommandLine.h"

namespace {

using VideoSoundTest = VideoTest;

float Loudest(const std::vector<float>& block)
{
    float loudest = 0.0f;
    for (float sample : block) loudest = std::max(loudest, std::fabs(sample));
    return loudest;
}

TEST_F(VideoSoundTest, TheClipsSoundReachesTheMixerAndItsPlayPositionIsTheClock)
{
    ALTestContext audio;
    Video_Open("bars.avi");
    ASSERT_NE(Video_GetSoundSource(), 0u);
    Poll();
    ASSERT_EQ(Video_GetStatus(), 2.0);
    EXPECT_EQ(Video_GetPosition(), 0.0);
    // A quarter of a second of the device moves the video a quarter of a second; the runner's
    // clock stands still.
    const float level = Loudest(audio.device.PumpFloat(12000));
    EXPECT_NEAR(level, float(kVideoSoundLevel) / 32768.0f, 0.02f);
    Video_Settle();
    EXPECT_NEAR(Video_GetPosition(), 250.0, 1.0);

    Video_SetVolume(0.5);
    EXPECT_EQ(Video_GetVolume(), 0.5);
    audio.device.PumpFloat(4800); // the gain's ramp
    ALfloat gain = 0.0f;
    alGetSourcef(Video_GetSoundSource(), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);
    EXPECT_NEAR(Loudest(audio.device.PumpFloat(4800)), level / 2, 0.01f);
    Video_Reset(); // the decode thread stops before the context goes
}

TEST_F(VideoSoundTest, WithoutAudioTheVideoAdvancesOnTheRunnersClock)
{
    ALTestContext audio;
    g_Switches.audio = false;
    Video_Open("bars.avi");
    g_Switches.audio = true;
    EXPECT_EQ(Video_GetSoundSource(), 0u);
    EXPECT_EQ(Video_GetVolume(), 1.0);
    Poll();
    Step(300);
    EXPECT_EQ(Video_GetPosition(), 300.0);
    Step(1000);
    Poll();
    EXPECT_EQ(Video_GetState(), uint32_t(kVideoFinished));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"video_start", "video_end"}));
    Video_Reset();
}

} // namespace
