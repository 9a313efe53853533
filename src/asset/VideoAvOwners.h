#pragma once
// Owners of FFmpeg's codec contexts, packets and frames, shared by the video decoder and the code
// that writes clips.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

struct AvCodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct AvPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AvFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

using AvCodecOwner = std::unique_ptr<AVCodecContext, AvCodecFree>;
using AvPacketOwner = std::unique_ptr<AVPacket, AvPacketFree>;
using AvFrameOwner = std::unique_ptr<AVFrame, AvFrameFree>;
