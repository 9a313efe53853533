// Fuzz target: video files, opened from memory through the decoder's I/O context and decoded a
// few pictures and sound blocks deep, each picture converted to RGBA as the player does. Every
// FFmpeg error and every frame size must end in a refusal, never in a read or write outside a
// buffer. Seeds: the test clips (raw YUYV in AVI, MPEG-4 in Matroska), small.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "../tests/asset/VideoClips.h"
#include "FuzzSupport.h"
#include "asset/VideoConvert.h"
#include "asset/VideoDecoder.h"

namespace {

volatile uint32_t g_sink = 0;

// Results decoded per input: enough to reach the decoders' state after the headers.
constexpr int kResults = 12;

void WriteSeeds(const std::string& folder)
{
    VideoClipSpec raw = VideoClip_RawBars();
    raw.frames = 3;
    VideoClipSpec mpeg4 = VideoClip_Mpeg4Bars();
    mpeg4.width = 64;
    mpeg4.height = 48;
    mpeg4.frames = 3;
    std::string error;
    for (const auto& [name, spec] : {std::pair{"raw.avi", raw}, std::pair{"mpeg4.mkv", mpeg4}}) {
        const std::string path = (std::filesystem::path(folder) / name).string();
        if (!VideoClip_Write(path, spec, &error)) {
            std::fprintf(stderr, "cannot write the seed %s: %s\n", path.c_str(), error.c_str());
            std::exit(1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    VideoDecoder decoder;
    std::string error;
    if (!decoder.OpenMemory(input, size, &error)) return 0;
    if (!Video_FrameSizeAllowed(decoder.Width(), decoder.Height())) __builtin_trap();
    std::vector<uint8_t> rgba;
    uint32_t sum = 0;
    for (int i = 0; i < kResults; ++i) {
        VideoPicture picture;
        VideoSound sound;
        const VideoDecoder::Result result = decoder.Next(&picture, &sound);
        if (result == VideoDecoder::Result::kEnd || result == VideoDecoder::Result::kError) break;
        if (result == VideoDecoder::Result::kSound) {
            for (int16_t sample : sound.samples) sum += uint16_t(sample);
            continue;
        }
        if (!Video_FrameSizeAllowed(picture.width, picture.height) || picture.stride < int64_t(picture.width) * 2 ||
            int64_t(picture.bytes.size()) < picture.stride * picture.height)
            __builtin_trap();
        // Pictures are kept small here so a run spends its time in the decoders, not in copies.
        if (int64_t(picture.width) * picture.height > 1 << 22) continue;
        rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
        Video_ConvertYuyvToRgba(picture.bytes.data(), int64_t(picture.bytes.size()), picture.stride, picture.width,
                                picture.height, rgba.data(), int64_t(rgba.size()));
        sum += rgba[rgba.size() / 2];
    }
    if (size > 0 && size % 97 == 0) decoder.Seek(int64_t(input[0]) * 1000);
    g_sink = sum;
    return 0;
}
