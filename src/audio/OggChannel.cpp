/*
 * Decodes one Ogg stream in blocks of up to 16,384 bytes and hands them to OpenAL buffers.
 * OggChannel_Open attaches the decoder to a sound's file or memory, and OggChannel_TakeInfo must
 * follow before the channel's format and rate fit that stream. OggChannel_DecodeHalf then fills
 * the current half, either for OggChannel_FillBuffer, which uploads it and switches halves, or for
 * a caller that mixes the samples and switches halves itself. Failures show in the return values,
 * and the reason is left as text in the channel's OggMessages.
 */
#include "audio/OggChannel.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "core/Console.h"

namespace {

constexpr size_t kMessageLineBytes = 256;
constexpr size_t kMessageTextBytes = 2047;

} // namespace

void OggMessages::Append(const char* format, ...)
{
    char line[kMessageLineBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The inner min keeps the subtraction from wrapping. With 2,000 characters stored, 47 more fit
    // and the rest of the line is dropped; a full text takes none.
    const size_t room = kMessageTextBytes - std::min(m_text.size(), kMessageTextBytes);
    m_text.append(line, std::min(std::strlen(line), room));
}

void OggMessages::Print(const char* prefix)
{
    if (m_text.empty()) return;
    g_DebugConsole->Output("%s%s", prefix, m_text.c_str());
    m_text.clear();
}

SOggChannel::SOggChannel(ALuint deviceSource, int32_t pool, OggMessages* sink)
    : block(new uint8_t[2 * OGG_HALF_BYTES]()), source(deviceSource), poolIndex(pool), messages(sink)
{
    // An error pending from earlier calls is reported here under its own label, so the check after
    // alGenBuffers speaks for that call alone.
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    buffersMade = Audio_CheckError("SOggChannel alGenBuffers") == AL_NO_ERROR;
}

SOggChannel::~SOggChannel()
{
    // OpenAL refuses to delete a buffer that is still queued on a source, so the source is emptied
    // first.
    OggChannel_StopSource(this);
    if (buffersMade) alDeleteBuffers(2, buffers);
}

int OggDecoder_OpenSound(OggVorbisFile* decoder, OggMemorySource* memory, const cAudio_Sound* sound)
{
    if (sound->streamed && sound->compressedData == nullptr) return decoder->OpenFile(sound->resolvedPath.c_str());
    *memory = OggMemorySource{sound->compressedData, sound->compressedLength, 0};
    return decoder->OpenMemory(memory);
}

bool OggChannel_Open(SOggChannel* channel, cAudio_Sound* sound)
{
    // Cleared ahead of the null test, so a missing sound does not leave the previous stream open.
    channel->decoder.Clear();
    if (sound == nullptr) return false;
    const int result = OggDecoder_OpenSound(&channel->decoder, &channel->memory, sound);
    if (result == OGG_FILE_NOT_OPENED) {
        channel->messages->Append("Could not open Ogg file %s\n", sound->resolvedPath.c_str());
        return false;
    }
    if (result != 0) {
        if (sound->streamed && sound->compressedData == nullptr)
            channel->messages->Append("ov_open error %d\n", result);
        else
            channel->messages->Append("ov_open_callbacks error %d\n", result);
        return false;
    }
    const vorbis_info* info = channel->decoder.Info();
    if (info == nullptr || (info->channels != 1 && info->channels != 2)) {
        channel->messages->Append("Ogg stream of %d channels is not played (1 or 2)\n", info ? info->channels : 0);
        channel->decoder.Clear();
        return false;
    }
    channel->state = OGG_OPENED;
    return true;
}

void OggChannel_TakeInfo(SOggChannel* channel)
{
    const vorbis_info* info = channel->decoder.Info();
    channel->channels = info ? info->channels : 0;
    channel->rate = info ? int32_t(info->rate) : 0;
}

uint32_t OggChannel_DecodeHalf(SOggChannel* channel, bool looping, OggRewind rewind)
{
    char* half = reinterpret_cast<char*>(channel->Half(channel->currentHalf));
    uint32_t filled = 0;
    bool rewound = false;
    while (filled < OGG_HALF_BYTES) {
        int bitstream = 0;
        const long got = channel->decoder.Read(half + filled, int(OGG_HALF_BYTES - filled), &bitstream);
        // An error gives up the whole half: bytes already decoded into it are not reported to the
        // caller.
        if (got < 0) {
            channel->messages->Append("ov_read error: %d\n", int(got));
            return 0;
        }
        if (got > 0) {
            filled += uint32_t(got);
            rewound = false;
            continue;
        }
        // A stream that gives nothing right after its rewind has nothing to loop.
        if (!looping || rewound) break;
        rewound = true;
        if (rewind == OggRewind::RawStart) {
            if (const int error = channel->decoder.RawSeek(0); error != 0) {
                channel->messages->Append("ov_raw_seek error %d\n", error);
                break;
            }
        } else {
            // At the end of the stream the tell equals the length, so the remainder is 0 and
            // decoding goes on from the first frame. The floor of 1 keeps the modulo from dividing
            // by zero.
            const int64_t length = channel->length > 0 ? channel->length : 1;
            if (const int error = channel->decoder.PcmSeek(channel->decoder.PcmTell() % length); error != 0) {
                channel->messages->Append("ov_pcm_seek error %d\n", error);
                break;
            }
        }
    }
    return filled;
}

uint32_t OggChannel_FillBuffer(SOggChannel* channel, ALuint buffer, bool looping)
{
    const uint32_t bytes = OggChannel_DecodeHalf(channel, looping, OggRewind::RawStart);
    if (bytes > 0)
        alBufferData(buffer, channel->Format(), channel->Half(channel->currentHalf), ALsizei(bytes), channel->rate);
    // Switched even when nothing was decoded; after an upload, the next decode writes the other
    // half while this one may still be playing.
    channel->currentHalf ^= 1u;
    return bytes;
}

void OggChannel_StopSource(SOggChannel* channel)
{
    if (channel->source == 0) return;
    alSourceStop(channel->source);
    ALint queued = 0;
    alGetSourcei(channel->source, AL_BUFFERS_QUEUED, &queued);
    // A stopped source counts its queued buffers as processed, which is what allows them to be
    // unqueued.
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(channel->source, 1, &buffer);
    }
}

void OggChannel_Stop(SOggChannel* channel)
{
    OggChannel_StopSource(channel);
    channel->decoder.Clear();
    channel->state = OGG_IDLE;
    channel->buffersPlayed = 0;
}
