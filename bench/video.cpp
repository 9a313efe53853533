// The video player's hot paths on 1280 x 720: the YUYV to RGBA conversion with the integer
// formulas beside libswscale's own conversion of the same frame, and decoding plus converting an
// MPEG-4 clip (made once by the tests' clip writer) frame by frame on one core.

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/asset/VideoClips.h"
#include "asset/VideoConvert.h"
#include "asset/VideoDecoder.h"

namespace {

// Two benchmarks turn one synthetic frame into RGBA, through Video_ConvertYuyvToRgba and through
// sws_scale, so their frame rates compare directly. The third writes a clip to the temporary
// directory, then opens, decodes and converts it anew in each iteration. Buffers, the scaler
// context and the clip are made before the timed loops.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<uint8_t> YuyvFrame()
{
    // YUYV takes two bytes a pixel, so the frame is 1280 * 720 * 2 = 1843200 bytes.
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 2);
    // The sum wraps to a byte: byte 1 is 37, and byte 2048 is 1 because 2048 * 37 is a multiple of
    // 256.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37 + (i >> 11));
    return frame;
}

void BM_ConvertWithFormulas(benchmark::State& state)
{
    const std::vector<uint8_t> yuyv = YuyvFrame();
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        Video_ConvertYuyvToRgba(yuyv.data(), int64_t(yuyv.size()), kWidth * 2, kWidth, kHeight, rgba.data(),
                                int64_t(rgba.size()));
        benchmark::DoNotOptimize(rgba.data());
        // Makes the compiler treat the pixels as read here, so it can't drop the stores of a
        // conversion whose output is never used.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ConvertWithFormulas);

void BM_ConvertWithSwscale(benchmark::State& state)
{
    const std::vector<uint8_t> yuyv = YuyvFrame();
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight, AV_PIX_FMT_RGBA, SWS_POINT,
                                       nullptr, nullptr, nullptr);
    // Both formats are packed, so only plane 0 is set, with rows of 2560 bytes in and 5120 out.
    const uint8_t* in[4] = {yuyv.data(), nullptr, nullptr, nullptr};
    const int inLines[4] = {kWidth * 2, 0, 0, 0};
    uint8_t* out[4] = {rgba.data(), nullptr, nullptr, nullptr};
    const int outLines[4] = {kWidth * 4, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(scale, in, inLines, 0, kHeight, out, outLines);
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(scale);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ConvertWithSwscale);

// Decodes the whole clip and converts every picture, as the player's thread does; items are frames.
void BM_DecodeAndConvertMpeg4(benchmark::State& state)
{
    VideoClipSpec spec = VideoClip_Mpeg4Bars();
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = 50;
    // The decode loop stops at the first result other than kPicture, so a sound result would end
    // it early.
    spec.sound = false;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_video_720p.mkv").string();
    std::string error;
    if (!VideoClip_Write(path, spec, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        VideoDecoder decoder;
        if (!decoder.OpenFile(path, &error)) {
            state.SkipWithError(error.c_str());
            // Breaking instead of returning still reaches the removal of the clip.
            break;
        }
        VideoPicture picture;
        VideoSound sound;
        while (decoder.Next(&picture, &sound) == VideoDecoder::Result::kPicture) {
            Video_ConvertYuyvToRgba(picture.bytes.data(), int64_t(picture.bytes.size()), picture.stride, picture.width,
                                    picture.height, rgba.data(), int64_t(rgba.size()));
            // Adds up over all iterations: three full passes over 50 pictures give 150.
            ++frames;
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(frames);
    std::filesystem::remove(path);
}
BENCHMARK(BM_DecodeAndConvertMpeg4)->Unit(benchmark::kMillisecond);

} // namespace
