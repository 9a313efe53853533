#pragma once
// VideoDecoder: a video file's streams through FFmpeg's libraries: demuxing, decoding, pictures
// brought to YUYV 4:2:2 and sound to interleaved 16-bit PCM.
//
// Invariants: a decoder is used by one thread at a time; every picture it hands out has a width
// and height in 1..kVideoMaxSide and a line size of at least 2 x width, with the byte count
// computed in 64 bits. FFmpeg's errors are turned into false results and a logged line; none
// reaches the caller as an exception.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The largest frame side taken: the largest texture a surface can have.
constexpr int32_t kVideoMaxSide = 16384;

// A decoded picture in YUYV 4:2:2 (Y0 U Y1 V per pixel pair).
struct VideoPicture {
    int64_t pts = 0; // microseconds from the start of the presentation
    int32_t width = 0;
    int32_t height = 0;
    int64_t stride = 0;
    std::vector<uint8_t> bytes;
};

// Sound decoded from one packet: interleaved signed 16-bit samples.
struct VideoSound {
    int64_t pts = 0; // microseconds
    std::vector<int16_t> samples;
};

// True when width and height can be a frame: each in 1..kVideoMaxSide.
bool Video_FrameSizeAllowed(int64_t width, int64_t height);

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens a file by its path, through FFmpeg's "file" protocol only, and its video stream (and
    // its first sound stream when there is one). False with a reason on failure.
    bool OpenFile(const std::string& path, std::string* error);
    // The same over bytes in memory, which the caller keeps alive while the decoder lives.
    bool OpenMemory(const uint8_t* data, size_t size, std::string* error);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int64_t DurationMicroseconds() const { return m_duration; }
    bool HasSound() const { return m_audioCodec != nullptr; }
    // The PCM form of the sound: 1 or 2 channels at the stream's rate.
    int32_t SoundChannels() const { return m_soundChannels; }
    int32_t SoundRate() const { return m_soundRate; }

    enum class Result { kPicture, kSound, kEnd, kError };
    // Decodes on until a picture or a block of sound is ready; kEnd when the streams are done.
    Result Next(VideoPicture* picture, VideoSound* sound);
    // Moves to the key frame at or before the time and empties the decoders.
    bool Seek(int64_t microseconds);

private:
    struct Context;
    // The libraries opened and the packet and frame made; false with the reason otherwise.
    bool Prepare(std::string* error);
    bool OpenStreams(std::string* error);
    Result Receive(VideoPicture* picture, VideoSound* sound, bool* got);
    bool ConvertPicture(VideoPicture* picture);
    bool ConvertSound(VideoSound* sound);

    std::unique_ptr<Context> m_context;
    void* m_audioCodec = nullptr; // set when a sound stream was opened
    int32_t m_width = 0;
    int32_t m_height = 0;
    int64_t m_duration = 0;
    int32_t m_soundChannels = 0;
    int32_t m_soundRate = 0;
};
