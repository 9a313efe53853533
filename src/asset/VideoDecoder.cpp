/*
 * Opens a video from a path or from bytes in memory and hands out its pictures as YUYV rows and
 * its sound as 16-bit samples, one item per call. Both opens go through Prepare and end in
 * OpenStreams, which picks the streams and sets up the decoders. Next then loops: it takes what
 * the decoders have ready, and feeds them another packet when they have nothing. The Context holds
 * the FFmpeg objects and the flags that tell how far demuxing and draining have come; Seek resets
 * those flags so that Next can go on from the new place.
 */
#include "asset/VideoDecoder.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

#include "asset/VideoAvOwners.h"

namespace {

struct FormatFree {
    // FFmpeg wants the address of the pointer so that it can null it; here that is only the
    // parameter's copy, which is enough because unique_ptr is done with its own.
    void operator()(AVFormatContext* format) const { Av().avformat_close_input(&format); }
};
struct ScaleFree {
    void operator()(SwsContext* scale) const { Av().sws_freeContext(scale); }
};
struct ResampleFree {
    void operator()(SwrContext* resample) const { Av().swr_free(&resample); }
};
// The I/O context of a memory open: its buffer belongs to FFmpeg once handed over.
struct IoFree {
    void operator()(AVIOContext* io) const
    {
        // Freed through io and not through the pointer first allocated, since FFmpeg may have
        // replaced the buffer meanwhile. avio_context_free does not free it.
        Av().av_freep(&io->buffer);
        Av().avio_context_free(&io);
    }
};

// Bytes in memory read as a file.
struct MemoryFile {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

// Read callback for AVIO. With 100 bytes in memory and the position at 90, a request for 32 copies
// 10 and returns 10; the next call returns AVERROR_EOF, which FFmpeg expects at the end instead of
// 0.
int MemoryRead(void* opaque, uint8_t* out, int size)
{
    auto* file = static_cast<MemoryFile*>(opaque);
    const int64_t left = file->size - file->position;
    if (left <= 0) return AVERROR_EOF;
    const int count = int(std::min<int64_t>(size, left));
    std::memcpy(out, file->data + file->position, size_t(count));
    file->position += count;
    return count;
}

int64_t MemorySeek(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(opaque);
    // A question about the size, not a move: the position must stay as it is.
    if ((whence & AVSEEK_SIZE) != 0) return file->size;
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = file->position;
        break;
    case SEEK_END:
        base = file->size;
        break;
    default:
        return -1;
    }
    // base is never negative, so this subtraction cannot overflow, and the test keeps the addition
    // below from doing so.
    if (offset > INT64_MAX - base) return -1;
    const int64_t target = base + offset;
    // The end itself is a valid target, where the next read reports the end of the file. With size
    // 1000, SEEK_END and offset -100 lead to 900.
    if (target < 0 || target > file->size) return -1;
    file->position = target;
    return target;
}

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(code, text, sizeof(text));
    return text;
}

// Stream time to microseconds; an unknown time counts as 0.
int64_t ToMicroseconds(int64_t time, AVRational base)
{
    if (time == AV_NOPTS_VALUE) return 0;
    // For example, 45000 in a time base of 1/90000 becomes 500000.
    return Av().av_rescale_q(time, base, AVRational{1, 1000000});
}

constexpr int kMemoryIoBlock = 32768;

} // namespace

// Takes 64-bit values so callers can pass any integer size unchanged; zero and negative sides are
// refused. It is asked for the stream's declared size and again for each decoded frame.
bool Video_FrameSizeAllowed(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kVideoMaxSide && height <= kVideoMaxSide;
}

// Member order matters, because destruction runs backwards: the format context is closed before
// the io it reads through is freed, and io goes before the memory record its callbacks point to.
struct VideoDecoder::Context {
    MemoryFile memory;
    std::unique_ptr<AVIOContext, IoFree> io;
    std::unique_ptr<AVFormatContext, FormatFree> format;
    AvCodecOwner video;
    AvCodecOwner audio;
    int videoStream = -1;
    int audioStream = -1;
    AvPacketOwner packet;
    AvFrameOwner frame;
    std::unique_ptr<SwsContext, ScaleFree> scale;
    std::unique_ptr<SwrContext, ResampleFree> resample;
    bool demuxerDone = false;
    bool videoDrained = false;
    // Starts as true so that a video without usable sound ends as soon as the pictures are
    // drained; OpenStreams clears it once sound is set up.
    bool audioDrained = true;
};

VideoDecoder::VideoDecoder() : m_context(std::make_unique<Context>())
{}

VideoDecoder::~VideoDecoder() = default;

// Must come before the other FFmpeg work of an open, since the Av() calls depend on the libraries
// that are opened here. On false, the error text has been filled in.
bool VideoDecoder::Prepare(std::string* error)
{
    std::string missing;
    if (!VideoLibraries_Open(&missing)) {
        *error = "video decoding is not available: " + missing;
        return false;
    }
    // One packet and one frame are reused for the decoder's whole life, so their contents must be
    // unreferenced after each use.
    if (!m_context->packet) m_context->packet.reset(Av().av_packet_alloc());
    if (!m_context->frame) m_context->frame.reset(Av().av_frame_alloc());
    if (!m_context->packet || !m_context->frame) {
        *error = "out of memory";
        return false;
    }
    return true;
}

bool VideoDecoder::OpenFile(const std::string& path, std::string* error)
{
    if (!Prepare(error)) return false;
    // Only the file protocol: a script's text must never name a network or device source.
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* format = nullptr;
    // The explicit prefix keeps a path that contains a colon from being read as some other
    // protocol.
    const std::string url = "file:" + path;
    const int status = Av().avformat_open_input(&format, url.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    Av().av_dict_free(&options);
    if (status < 0) {
        *error = ErrorText(status);
        return false;
    }
    m_context->format.reset(format);
    return OpenStreams(error);
}

bool VideoDecoder::OpenMemory(const uint8_t* data, size_t size, std::string* error)
{
    if (!Prepare(error)) return false;
    // Only the pointer is kept, not a copy: the caller's bytes must stay valid as long as the
    // decoder reads from them.
    m_context->memory = MemoryFile{data, int64_t(size), 0};
    auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kMemoryIoBlock));
    if (buffer == nullptr) {
        *error = "out of memory";
        return false;
    }
    AVIOContext* io = Av().avio_alloc_context(buffer, kMemoryIoBlock, 0, &m_context->memory, MemoryRead, nullptr,
                                              MemorySeek);
    if (io == nullptr) {
        // Until the I/O context exists nobody else owns the buffer, so it is freed by hand here;
        // later IoFree does it.
        Av().av_free(buffer);
        *error = "out of memory";
        return false;
    }
    m_context->io.reset(io);
    AVFormatContext* format = Av().avformat_alloc_context();
    if (format == nullptr) {
        *error = "out of memory";
        return false;
    }
    format->pb = io;
    // Marks pb as supplied by the caller, so closing the format leaves it alone and IoFree remains
    // the one place that frees it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "protocol_whitelist", "", 0);
    // On failure this call frees the format context itself, which is why the owner receives the
    // pointer only after success.
    const int status = Av().avformat_open_input(&format, nullptr, nullptr, &options);
    Av().av_dict_free(&options);
    if (status < 0) {
        *error = ErrorText(status);
        return false;
    }
    m_context->format.reset(format);
    return OpenStreams(error);
}

bool VideoDecoder::OpenStreams(std::string* error)
{
    AVFormatContext* format = m_context->format.get();
    int status = Av().avformat_find_stream_info(format, nullptr);
    if (status < 0) {
        *error = ErrorText(status);
        return false;
    }
    const AVCodec* videoCodec = nullptr;
    status = Av().av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
    if (status < 0 || videoCodec == nullptr) {
        *error = "no video stream";
        return false;
    }
    m_context->videoStream = status;
    const AVCodecParameters* parameters = format->streams[status]->codecpar;
    // Checked before a decoder is allocated, so a refused size costs no codec memory.
    if (!Video_FrameSizeAllowed(parameters->width, parameters->height)) {
        *error = "frame size " + std::to_string(parameters->width) + " x " + std::to_string(parameters->height) +
                 " refused";
        return false;
    }
    m_context->video.reset(Av().avcodec_alloc_context3(videoCodec));
    if (!m_context->video || Av().avcodec_parameters_to_context(m_context->video.get(), parameters) < 0 ||
        (status = Av().avcodec_open2(m_context->video.get(), videoCodec, nullptr)) < 0) {
        *error = "video decoder: " + ErrorText(status);
        return false;
    }
    m_width = parameters->width;
    m_height = parameters->height;
    // FFmpeg gives the container's duration in microseconds; an unknown one is negative and
    // becomes 0.
    m_duration = format->duration > 0 ? format->duration : 0;

    // Sound is optional: a stream that will not open leaves the video silent.
    const AVCodec* audioCodec = nullptr;
    const int audioStream = Av().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &audioCodec, 0);
    if (audioStream >= 0 && audioCodec != nullptr) {
        AvCodecOwner audio(Av().avcodec_alloc_context3(audioCodec));
        if (audio && Av().avcodec_parameters_to_context(audio.get(), format->streams[audioStream]->codecpar) >= 0 &&
            Av().avcodec_open2(audio.get(), audioCodec, nullptr) >= 0 && audio->sample_rate > 0 &&
            audio->sample_rate <= 384000 && audio->ch_layout.nb_channels > 0) {
            // Mono stays mono, and anything wider is mixed down to two channels by the resampler:
            // 6 channels give 2. The sample rate is kept.
            m_soundChannels = audio->ch_layout.nb_channels >= 2 ? 2 : 1;
            m_soundRate = audio->sample_rate;
            AVChannelLayout outLayout;
            Av().av_channel_layout_default(&outLayout, m_soundChannels);
            SwrContext* resample = nullptr;
            if (Av().swr_alloc_set_opts2(&resample, &outLayout, AV_SAMPLE_FMT_S16, m_soundRate, &audio->ch_layout,
                                         audio->sample_fmt, audio->sample_rate, 0, nullptr) >= 0 &&
                Av().swr_init(resample) >= 0) {
                m_context->resample.reset(resample);
                // Moved into the context only once the resampler works, so ConvertSound is not
                // reached without one. The channel layout of the local decoder has been used by
                // then.
                m_context->audio = std::move(audio);
                m_context->audioStream = audioStream;
                m_context->audioDrained = false;
                // A plain pointer beside the owner; m_context->audio still frees the codec.
                m_audioCodec = m_context->audio.get();
            } else {
                Av().swr_free(&resample);
            }
            Av().av_channel_layout_uninit(&outLayout);
        }
    }
    // Streams we do not read are not demuxed into packets at all.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != m_context->videoStream && int(i) != m_context->audioStream)
            format->streams[i]->discard = AVDISCARD_ALL;
    return true;
}

// Turns the frame just received into the picture's packed YUYV form. The size is taken from the
// frame and tested again, because it can differ from what the stream declared.
bool VideoDecoder::ConvertPicture(VideoPicture* picture)
{
    AVFrame* frame = m_context->frame.get();
    if (!Video_FrameSizeAllowed(frame->width, frame->height)) return false;
    const int32_t width = frame->width;
    const int32_t height = frame->height;
    // Two bytes per pixel, rounded up to a multiple of 32: width 640 gives 1280, while width 17
    // needs 34 and gives 64.
    const int64_t stride = (int64_t(width) * 2 + 31) & ~int64_t(31);
    picture->width = width;
    picture->height = height;
    picture->stride = stride;
    picture->pts = ToMicroseconds(frame->best_effort_timestamp,
                                  m_context->format->streams[m_context->videoStream]->time_base);
    picture->bytes.resize(size_t(stride * height));
    if (frame->format == AV_PIX_FMT_YUYV422) {
        // Already the player's form: rows are copied at the decoder's line size.
        if (frame->linesize[0] < width * 2) return false;
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(picture->bytes.data() + row * stride, frame->data[0] + int64_t(row) * frame->linesize[0],
                        size_t(width) * 2);
        return true;
    }
    // sws_getCachedContext either reuses the old context or frees it, so ownership is released to
    // it first and taken back below. Both sizes are equal, so only the pixel format changes.
    SwsContext* scale = Av().sws_getCachedContext(m_context->scale.release(), width, height,
                                                  AVPixelFormat(frame->format), width, height, AV_PIX_FMT_YUYV422,
                                                  SWS_POINT, nullptr, nullptr, nullptr);
    m_context->scale.reset(scale);
    if (scale == nullptr) return false;
    uint8_t* planes[4] = {picture->bytes.data(), nullptr, nullptr, nullptr};
    const int lines[4] = {int(stride), 0, 0, 0};
    return Av().sws_scale(scale, frame->data, frame->linesize, 0, height, planes, lines) == height;
}

bool VideoDecoder::ConvertSound(VideoSound* sound)
{
    AVFrame* frame = m_context->frame.get();
    if (frame->nb_samples <= 0) return false;
    // An upper bound that includes samples the resampler still holds; the vector is cut down to
    // the real count after the conversion.
    const int capacity = Av().swr_get_out_samples(m_context->resample.get(), frame->nb_samples);
    if (capacity <= 0) return false;
    sound->samples.resize(size_t(capacity) * size_t(m_soundChannels));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound->samples.data())};
    const int count = Av().swr_convert(m_context->resample.get(), out, capacity,
                                       const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (count <= 0) return false;
    // count is per channel, so 1024 stereo samples leave 2048 values.
    sound->samples.resize(size_t(count) * size_t(m_soundChannels));
    sound->pts = ToMicroseconds(frame->best_effort_timestamp,
                                m_context->format->streams[m_context->audioStream]->time_base);
    return true;
}

// Asks the video decoder first and the sound decoder only when no picture is ready. kEnd with got
// false means just that nothing is ready now; Next decides whether the stream is over.
VideoDecoder::Result VideoDecoder::Receive(VideoPicture* picture, VideoSound* sound, bool* got)
{
    *got = false;
    AVFrame* frame = m_context->frame.get();
    if (!m_context->videoDrained) {
        const int status = Av().avcodec_receive_frame(m_context->video.get(), frame);
        if (status == 0) {
            const bool converted = ConvertPicture(picture);
            Av().av_frame_unref(frame);
            if (!converted) return Result::kError;
            *got = true;
            return Result::kPicture;
        }
        if (status == AVERROR_EOF)
            m_context->videoDrained = true;
        else if (status != AVERROR(EAGAIN))
            return Result::kError;
    }
    if (m_context->audio && !m_context->audioDrained) {
        const int status = Av().avcodec_receive_frame(m_context->audio.get(), frame);
        if (status == 0) {
            const bool converted = ConvertSound(sound);
            Av().av_frame_unref(frame);
            // A sound block that will not convert is passed over; the picture goes on.
            if (converted) {
                *got = true;
                return Result::kSound;
            }
        } else if (status == AVERROR_EOF) {
            m_context->audioDrained = true;
        } else if (status != AVERROR(EAGAIN)) {
            // A failing sound decoder is treated like a finished one: its later packets are
            // dropped and the pictures go on. Seek clears the flag and so gives it another chance.
            m_context->audioDrained = true;
        }
    }
    return Result::kEnd;
}

// Returns one picture, one sound block, the end or an error. Several packets may go in before the
// first picture comes out. Once kEnd has been returned, further calls return it again until Seek.
VideoDecoder::Result VideoDecoder::Next(VideoPicture* picture, VideoSound* sound)
{
    if (!m_context->format) return Result::kError;
    for (;;) {
        bool got = false;
        const Result received = Receive(picture, sound, &got);
        if (got || received == Result::kError) return received;
        if (m_context->videoDrained && (m_context->audioDrained || !m_context->audio)) return Result::kEnd;
        if (m_context->demuxerDone) {
            // Both decoders were told to drain and neither has anything left.
            m_context->videoDrained = true;
            m_context->audioDrained = true;
            return Result::kEnd;
        }
        AVPacket* packet = m_context->packet.get();
        const int status = Av().av_read_frame(m_context->format.get(), packet);
        if (status < 0) {
            // The end of the file, or a read error: either way the decoders give what they hold.
            m_context->demuxerDone = true;
            // A null packet puts a decoder into draining: it gives out the frames it still holds
            // and then reports AVERROR_EOF.
            Av().avcodec_send_packet(m_context->video.get(), nullptr);
            if (m_context->audio) Av().avcodec_send_packet(m_context->audio.get(), nullptr);
            continue;
        }
        // Stays null for packets of other streams and for sound after its decoder has finished;
        // such packets are only unreferenced.
        AVCodecContext* codec = nullptr;
        if (packet->stream_index == m_context->videoStream)
            codec = m_context->video.get();
        else if (packet->stream_index == m_context->audioStream && !m_context->audioDrained)
            codec = m_context->audio.get();
        // A packet the decoder refuses (damaged data) is dropped; decoding goes on.
        if (codec != nullptr) Av().avcodec_send_packet(codec, packet);
        // Needed for skipped and refused packets too, because the next av_read_frame fills the
        // same packet.
        Av().av_packet_unref(packet);
    }
}

// Lands on a key frame at or before the wanted time, so the first pictures afterwards can be
// earlier than asked for; their pts shows it. Negative times count as 0.
bool VideoDecoder::Seek(int64_t microseconds)
{
    if (!m_context->format) return false;
    const AVStream* stream = m_context->format->streams[m_context->videoStream];
    // For example, 2000000 microseconds in a time base of 1/90000 become 180000.
    const int64_t target = Av().av_rescale_q(std::max<int64_t>(microseconds, 0), AVRational{1, 1000000},
                                             stream->time_base);
    // The second try names no stream, and FFmpeg then takes the time in microseconds, so the
    // unscaled value is passed.
    if (Av().av_seek_frame(m_context->format.get(), m_context->videoStream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        Av().av_seek_frame(m_context->format.get(), -1, std::max<int64_t>(microseconds, 0), AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Frames from before the jump must go, and a decoder that has been drained accepts packets
    // again only after a flush. This happens only when the seek worked, so a failed one leaves the
    // decoding state alone.
    Av().avcodec_flush_buffers(m_context->video.get());
    m_context->demuxerDone = false;
    m_context->videoDrained = false;
    if (m_context->audio) {
        Av().avcodec_flush_buffers(m_context->audio.get());
        m_context->audioDrained = false;
    }
    return true;
}
