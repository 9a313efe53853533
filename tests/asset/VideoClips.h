#pragma once
// Video clips made at test time with FFmpeg's own encoders: colour bars of known Y, U, V values
// with 16-bit PCM sound, so no binary fixture is needed.

#include <array>
#include <cstdint>
#include <string>

// Eight vertical bars of equal width, left to right.
struct VideoBar {
    uint8_t y, u, v;
};
extern const std::array<VideoBar, 8> kVideoBars;

struct VideoClipSpec {
    const char* container = "avi"; // FFmpeg's muxer name
    bool mpeg4 = false;            // MPEG-4 Part 2 in 4:2:0, else raw YUYV 4:2:2
    int width = 64;
    int height = 36;
    int frames = 10;
    int fps = 10;
    bool sound = true; // mono 16-bit PCM at soundRate, a steady level of kVideoSoundLevel
    int soundRate = 22050;
    int firstFrame = 0; // the first picture's time, in frames (a container that keeps times)
};

constexpr int16_t kVideoSoundLevel = 8000;

// Clip (a): 64 x 36 raw YUYV bars, 10 frames at 10 fps, with sound, in AVI.
VideoClipSpec VideoClip_RawBars();
// Clip (b): 640 x 360 MPEG-4 bars with sound, 1 s at 25 fps, in Matroska.
VideoClipSpec VideoClip_Mpeg4Bars();

// The bar that column x of a width-wide picture lies in.
int VideoClip_BarAt(int x, int width);
// Writes the clip; false with FFmpeg's reason on failure.
bool VideoClip_Write(const std::string& path, const VideoClipSpec& spec, std::string* error);
