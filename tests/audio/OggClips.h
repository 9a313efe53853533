/*
 * Turns a sample function into a complete Ogg Vorbis file in memory and decodes such a file back
 * to 16-bit PCM for comparison. SineOgg feeds EncodeOgg, and tests hand the result both to the
 * sound loader and to ReferenceDecode. Failures of setup call abort, since these helpers run
 * outside any single test's expectations.
 */
#pragma once
// Test support for Ogg sounds: clips encoded at test time with libvorbisenc, and libvorbisfile's
// own decode of them, which is what the runner's decoding is compared with.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "audio/OggVorbisFile.h"

// Encodes frames of samples (-1 to 1) made by sample(frame, channel).
inline std::vector<uint8_t> EncodeOgg(int channels, long rate, long frames,
                                      const std::function<float(long, int)>& sample)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0) std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number names the one logical stream in the file; any fixed value will do.
    ogg_stream_init(&stream, 1234);

    std::vector<uint8_t> out;
    const auto append = [&](const ogg_page& page) {
        // A page only points into memory owned by the ogg stream, which later calls reuse, so its
        // bytes are copied at once.
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, commentPacket, code;
    // A Vorbis stream must start with these three packets in this order: identification, comment,
    // codebooks.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &code);
    // The headers are flushed rather than paged out, so that audio packets begin on a fresh page
    // as the format demands.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    // Moves every block the encoder has ready through bitrate management into packets, and writes
    // out the pages that have filled up. Called after each write, as one write can yield no block
    // or several.
    const auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(page);
            }
        }
    };
    const long step = 1024;
    for (long at = 0; at < frames; at += step) {
        // The last step is shorter: 2,205 frames go in as 1,024, 1,024 and 157.
        const long n = std::min(step, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = sample(at + i, c);
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    // Writing zero frames marks the end of the stream. The encoder then releases its remaining
    // blocks, and the last page records the true length, so a decode does not end in padding.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) append(page);
    ogg_stream_clear(&stream);
    // The block goes before the dsp state and the info last, because each refers to the one
    // cleared after it.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A sine of the given frequency at half scale.
inline std::vector<uint8_t> SineOgg(int channels, long rate, double seconds, double frequency = 440.0)
{
    return EncodeOgg(channels, rate, long(seconds * double(rate)), [&](long frame, int channel) {
        // The channel number shifts the phase, so the two sides of a stereo clip differ and
        // swapped channels would show up.
        return 0.5f * float(std::sin(2.0 * M_PI * frequency * double(frame) / double(rate) + channel));
    });
}

// libvorbisfile's decode (16-bit signed little-endian), from a time in seconds on.
inline std::vector<uint8_t> ReferenceDecode(const std::vector<uint8_t>& ogg, double fromSeconds = 0.0)
{
    OggVorbis_File file;
    // Reads from the caller's vector without copying it. The close callback does nothing, because
    // the vector keeps its bytes.
    OggMemorySource memory{ogg.data(), ogg.size(), 0};
    const ov_callbacks callbacks{OggMemory_Read, OggMemory_Seek, [](void*) { return 0; }, OggMemory_Tell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) std::abort();
    if (fromSeconds > 0.0) ov_time_seek(&file, fromSeconds);
    std::vector<uint8_t> out;
    char chunk[4096];
    int bitstream = 0;
    // ov_read often returns less than a full chunk, so only the bytes it reports are kept. Zero at
    // the end and a negative error both stop the loop.
    for (long got; (got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &bitstream)) > 0;)
        out.insert(out.end(), chunk, chunk + got);
    ov_clear(&file);
    return out;
}
