#pragma once
// Owners of FFmpeg's codec contexts, packets and frames, shared by the video decoder and the code
// that writes clips.

#include <memory>

#include "asset/VideoLibraries.h"

struct AvCodecFree {
    void operator()(AVCodecContext* codec) const { Av().avcodec_free_context(&codec); }
};
struct AvPacketFree {
    void operator()(AVPacket* packet) const { Av().av_packet_free(&packet); }
};
struct AvFrameFree {
    void operator()(AVFrame* frame) const { Av().av_frame_free(&frame); }
};

using AvCodecOwner = std::unique_ptr<AVCodecContext, AvCodecFree>;
using AvPacketOwner = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFrameOwner = std::unique_ptr<AVFrame, AvFrameFree>;
