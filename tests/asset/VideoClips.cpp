/*
 * Encodes a synthetic clip in process and muxes it straight to a file. VideoClip_Write drives it
 * all: it opens each stream's encoder in two halves, with the codec settings filled in between,
 * writes the header, then sends one picture and its block of sound per pass through Encode. Encode
 * moves finished packets into the shared format context, so the header must come first and the
 * trailer only after the encoders are drained. Failures return false with a reason in the caller's
 * string, and the owners release whatever was built so far.
 */
#include "VideoClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

#include "asset/VideoAvOwners.h"

namespace {

// avformat_free_context does not close the file behind pb, so that is done first; pb is still null
// when a failure comes before avio_open.
struct FormatFree {
    void operator()(AVFormatContext* format) const
    {
        if (format->pb != nullptr) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

struct Output {
    AVStream* stream = nullptr;
    AvCodecOwner codec;
};

std::string Reason(const char* step, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return std::string(step) + ": " + text;
}

bool OpenOutput(AVFormatContext* format, Output* output, AVCodecID id, std::string* error)
{
    const AVCodec* encoder = avcodec_find_encoder(id);
    output->stream = avformat_new_stream(format, nullptr);
    // avcodec_alloc_context3 accepts a null codec, so a missing encoder is kept from yielding a
    // context and falls into the check below.
    output->codec.reset(encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr);
    if (output->stream == nullptr || !output->codec) {
        *error = "no encoder";
        return false;
    }
    return true;
}

bool FinishOpen(AVFormatContext* format, Output* output, std::string* error)
{
    // This flag must be set before the encoder opens: containers such as Matroska want the codec's
    // headers in the file header, not in the packets.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) output->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(output->codec.get(), output->codec->codec, nullptr);
    if (status >= 0) status = avcodec_parameters_from_context(output->stream->codecpar, output->codec.get());
    if (status < 0) {
        *error = Reason("open encoder", status);
        return false;
    }
    // Only a request: avformat_write_header may choose another time base, which is why Encode
    // rescales every packet.
    output->stream->time_base = output->codec->time_base;
    return true;
}

// Sends a frame (null drains) and writes every packet that comes out.
bool Encode(AVFormatContext* format, Output* output, AVFrame* frame, std::string* error)
{
    int status = avcodec_send_frame(output->codec.get(), frame);
    if (status < 0) {
        *error = Reason("send frame", status);
        return false;
    }
    AvPacketOwner packet(av_packet_alloc());
    for (;;) {
        status = avcodec_receive_packet(output->codec.get(), packet.get());
        // Neither code is a failure: EAGAIN means the encoder wants another frame first,
        // AVERROR_EOF that a drain is complete.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            *error = Reason("receive packet", status);
            return false;
        }
        // In Matroska's milliseconds, picture 11 at 25 fps goes from 11 to 440.
        av_packet_rescale_ts(packet.get(), output->codec->time_base, output->stream->time_base);
        packet->stream_index = output->stream->index;
        // The call takes over the packet's data and leaves it blank, so the next pass can reuse it
        // without an unref.
        status = av_interleaved_write_frame(format, packet.get());
        if (status < 0) {
            *error = Reason("write packet", status);
            return false;
        }
    }
}

void FillBars(AVFrame* frame, const VideoClipSpec& spec)
{
    for (int row = 0; row < spec.height; ++row) {
        if (!spec.mpeg4) {
            uint8_t* line = frame->data[0] + row * frame->linesize[0];
            // Two pixels share four bytes and one U, V pair, so the width has to be even.
            for (int x = 0; x < spec.width; x += 2) {
                const VideoBar& bar = kVideoBars[size_t(VideoClip_BarAt(x, spec.width))];
                line[x * 2 + 0] = bar.y;
                line[x * 2 + 1] = bar.u;
                line[x * 2 + 2] = bar.y;
                line[x * 2 + 3] = bar.v;
            }
            continue;
        }
        for (int x = 0; x < spec.width; ++x)
            frame->data[0][row * frame->linesize[0] + x] = kVideoBars[size_t(VideoClip_BarAt(x, spec.width))].y;
        if (row % 2 != 0) continue;
        for (int x = 0; x < spec.width / 2; ++x) {
            const VideoBar& bar = kVideoBars[size_t(VideoClip_BarAt(x * 2, spec.width))];
            frame->data[1][(row / 2) * frame->linesize[1] + x] = bar.u;
            frame->data[2][(row / 2) * frame->linesize[2] + x] = bar.v;
        }
    }
}

} // namespace

// Bars of the usual 75% test pattern in studio range; several convert outside 0..255 and clamp.
const std::array<VideoBar, 8> kVideoBars = {{
    {180, 128, 128}, // white
    {162, 44, 142},  // yellow
    {131, 156, 44},  // cyan
    {112, 72, 58},   // green
    {84, 184, 198},  // magenta
    {65, 100, 212},  // red
    {35, 212, 114},  // blue
    {16, 128, 128},  // black
}};

VideoClipSpec VideoClip_RawBars()
{
    return VideoClipSpec{};
}

VideoClipSpec VideoClip_Mpeg4Bars()
{
    VideoClipSpec spec;
    spec.container = "matroska";
    spec.mpeg4 = true;
    spec.width = 640;
    spec.height = 360;
    spec.frames = 25;
    spec.fps = 25;
    return spec;
}

int VideoClip_BarAt(int x, int width)
{
    // Multiplying first keeps the division from collapsing to 0: at width 64, x = 7 gives 56 / 64
    // = 0, x = 8 gives 1 and x = 63 gives 7. An x from 0 to width - 1 stays a valid index into
    // kVideoBars.
    return x * 8 / width;
}

bool VideoClip_Write(const std::string& path, const VideoClipSpec& spec, std::string* error)
{
    AVFormatContext* raw = nullptr;
    int status = avformat_alloc_output_context2(&raw, nullptr, spec.container, path.c_str());
    if (status < 0 || raw == nullptr) {
        *error = Reason("output", status);
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatFree> format(raw);

    Output video;
    if (!OpenOutput(raw, &video, spec.mpeg4 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_RAWVIDEO, error)) return false;
    AVCodecContext* vc = video.codec.get();
    vc->width = spec.width;
    vc->height = spec.height;
    vc->pix_fmt = spec.mpeg4 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUYV422;
    vc->time_base = AVRational{1, spec.fps};
    vc->framerate = AVRational{spec.fps, 1};
    if (spec.mpeg4) {
        // A fine fixed quantiser keeps the bars within a few levels of their values.
        vc->flags |= AV_CODEC_FLAG_QSCALE;
        vc->global_quality = FF_QP2LAMBDA * 2;
        vc->gop_size = 5;
    }
    if (!FinishOpen(raw, &video, error)) return false;

    Output sound;
    if (spec.sound) {
        if (!OpenOutput(raw, &sound, AV_CODEC_ID_PCM_S16LE, error)) return false;
        AVCodecContext* ac = sound.codec.get();
        ac->sample_fmt = AV_SAMPLE_FMT_S16;
        ac->sample_rate = spec.soundRate;
        av_channel_layout_default(&ac->ch_layout, 1);
        ac->time_base = AVRational{1, spec.soundRate};
        if (!FinishOpen(raw, &sound, error)) return false;
    }

    if ((status = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0 ||
        (status = avformat_write_header(raw, nullptr)) < 0) {
        *error = Reason("header", status);
        return false;
    }
    AvFrameOwner frame(av_frame_alloc());
    AvFrameOwner block(av_frame_alloc());
    // Divides evenly at 10 fps (2205) and at 25 fps (882); another rate may lose a remainder each
    // pass.
    const int samplesPerFrame = spec.soundRate / spec.fps;
    for (int i = 0; i < spec.frames; ++i) {
        // Unref also resets the fields, so format and size are set again before each new buffer; a
        // fresh buffer leaves alone data the encoder may still hold.
        av_frame_unref(frame.get());
        frame->format = vc->pix_fmt;
        frame->width = spec.width;
        frame->height = spec.height;
        if ((status = av_frame_get_buffer(frame.get(), 0)) < 0) {
            *error = Reason("frame", status);
            return false;
        }
        FillBars(frame.get(), spec);
        frame->pts = spec.firstFrame + i;
        if (!Encode(raw, &video, frame.get(), error)) return false;
        if (!spec.sound) continue;
        av_frame_unref(block.get());
        block->format = AV_SAMPLE_FMT_S16;
        block->sample_rate = spec.soundRate;
        block->nb_samples = samplesPerFrame;
        av_channel_layout_default(&block->ch_layout, 1);
        if ((status = av_frame_get_buffer(block.get(), 0)) < 0) {
            *error = Reason("sound", status);
            return false;
        }
        auto* samples = reinterpret_cast<int16_t*>(block->data[0]);
        for (int s = 0; s < samplesPerFrame; ++s) samples[s] = kVideoSoundLevel;
        // The sound starts with the first picture: firstFrame 5 at 10 fps gives 5 * 2205 = 11025
        // samples, half a second.
        block->pts = int64_t(spec.firstFrame + i) * samplesPerFrame;
        if (!Encode(raw, &sound, block.get(), error)) return false;
    }
    // Without sound, sound.codec is empty and must not reach Encode, so spec.sound is tested
    // first.
    if (!Encode(raw, &video, nullptr, error) || (spec.sound && !Encode(raw, &sound, nullptr, error))) return false;
    if ((status = av_write_trailer(raw)) < 0) {
        *error = Reason("trailer", status);
        return false;
    }
    return true;
}
