/*
 * Finds the PCM samples inside a RIFF/WAVE image in memory and makes device-layer buffers from
 * them. alCreateBufferFromWave has WaveImage_IsPlayable parse and check the image, then hands the
 * samples to alCreateBufferFromPCM, which can also be called with bare samples. The parsed info
 * points into the caller's image rather than owning a copy, so it is good only while that image
 * lives. Failure comes back as false or as buffer id 0.
 */
#include "audio/WaveImage.h"

#include <cstring>

#include "audio/PTOpenAL.h"
#include "audio/PTOpenALInternal.h"

namespace {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kFormatChunkMinimum = 16;

// A cursor that never reads outside the image: every read checks its room first.
class LittleEndianReader {
public:
    LittleEndianReader(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    uint32_t Remaining() const { return m_size - m_position; }
    const uint8_t* Here() const { return m_data + m_position; }

    bool Skip(uint32_t bytes)
    {
        // Comparing with what remains, instead of adding to the position first, keeps a huge
        // length from wrapping past the check.
        if (bytes > Remaining()) return false;
        m_position += bytes;
        return true;
    }
    // A mismatch leaves the cursor where it was, so another tag can be tried at the same place.
    bool Tag(const char (&expected)[5])
    {
        if (Remaining() < 4 || std::memcmp(Here(), expected, 4) != 0) return false;
        m_position += 4;
        return true;
    }
    bool U32(uint32_t* value)
    {
        if (Remaining() < 4) return false;
        const uint8_t* p = Here();
        *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_position += 4;
        return true;
    }
    bool U16(uint16_t* value)
    {
        if (Remaining() < 2) return false;
        const uint8_t* p = Here();
        *value = uint16_t(p[0] | p[1] << 8);
        m_position += 2;
        return true;
    }

private:
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_position = 0;
};

// The reader is a copy, so the caller's cursor stays at the chunk's start and its own skip steps
// over the whole chunk, extra bytes after the first 16 included.
bool ReadFormatChunk(LittleEndianReader chunk, uint32_t length, WaveImageInfo* info)
{
    if (length < kFormatChunkMinimum) return false;
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t sampleRate = 0, byteRate = 0;
    // The fields take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, which the length check has assured, so
    // these results need no test. Byte rate and block align are read only to reach the bits.
    chunk.U16(&formatTag);
    chunk.U16(&channels);
    chunk.U32(&sampleRate);
    chunk.U32(&byteRate);
    chunk.U16(&blockAlign);
    chunk.U16(&bits);
    if (formatTag != kWaveFormatPcm) return false;
    info->channels = channels;
    info->bits = bits;
    // Rates above the int range are no real rate; they fail the buffer's own checks as 0 does.
    info->sampleRate = sampleRate > 0x7FFFFFFFu ? 0 : int(sampleRate);
    return true;
}

} // namespace

// The info is filled as chunks are met, so after a false return it may hold a format without data.
bool ReadWaveImage(const void* image, uint32_t size, WaveImageInfo* info)
{
    if (!image || !info || size < 4) return false;
    LittleEndianReader reader(static_cast<const uint8_t*>(image), size);
    uint32_t riffSize = 0;
    if (!reader.Tag("RIFF") || !reader.U32(&riffSize) || !reader.Tag("WAVE")) return false;

    bool haveFormat = false;
    while (reader.Remaining() >= kChunkHeaderSize) {
        bool isFormat = reader.Tag("fmt ");
        bool isData = !isFormat && reader.Tag("data");
        // The loop condition promises 8 bytes, so stepping over an unknown tag and reading the
        // length cannot fail.
        if (!isFormat && !isData) reader.Skip(4);
        uint32_t length = 0;
        reader.U32(&length);
        // Past this test the whole chunk lies in the image, which is what makes the data range and
        // the skip below valid.
        if (length > reader.Remaining()) return false;

        if (isData) {
            if (!haveFormat) return false;
            info->data = reader.Here();
            info->size = length;
            return true;
        }
        if (isFormat) {
            if (!ReadFormatChunk(LittleEndianReader(reader.Here(), length), length, info)) return false;
            haveFormat = true;
        }
        reader.Skip(length);
        // Chunks are word aligned; a pad byte missing at the very end is no harm.
        if (length & 1) reader.Skip(1);
    }
    return false;
}

bool WaveImage_IsPlayable(const void* image, uint32_t size, WaveImageInfo* info, const char** reason)
{
    // The order of the tests matters: info is looked at only once ReadWaveImage has succeeded,
    // which rules out null, and channels and bits are settled before they form the divisor. Stereo
    // 16-bit gives 2 * 16 / 8 = 4 bytes a frame, so 10 bytes of data are refused with 2 left over.
    const char* refusal = nullptr;
    if (!ReadWaveImage(image, size, info))
        refusal = "not a PCM RIFF/WAVE image whose chunks lie in the file";
    else if (info->channels != 1 && info->channels != 2)
        refusal = "not 1 or 2 channels";
    else if (info->bits != 8 && info->bits != 16)
        refusal = "not 8 or 16 bits a sample";
    else if (info->sampleRate < 1)
        refusal = "no sample rate";
    else if (info->size == 0 || info->size > 0x7FFFFFFFu)
        refusal = "no samples";
    else if (info->size % uint32_t(info->channels * info->bits / 8) != 0)
        refusal = "a part of a sample frame at its end";
    if (reason != nullptr) *reason = refusal;
    return refusal == nullptr;
}

ALuint alCreateBufferFromWave(const void* data, uint32_t size)
{
    WaveImageInfo info;
    if (!WaveImage_IsPlayable(data, size, &info, nullptr)) return 0;
    return alCreateBufferFromPCM(info.data, info.size, info.channels, info.bits, info.sampleRate);
}

ALuint alCreateBufferFromPCM(const void* data, uint32_t size, int channels, int bits, int frequency)
{
    // Sizes past the int range cannot be a real image held in memory by the loader.
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || size > 0x7FFFFFFFu) return 0;
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (id == 0) return 0;
    // Only 1 or 2 channels and 8 or 16 bits get this far, so each test has just one other case.
    ALenum format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                  : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
    alBufferData(id, format, data, ALsizei(size), frequency);
    // In OpenAL, reading the error also clears it, hence the copy kept across the delete.
    if (ALenum error = alGetError(); error != AL_NO_ERROR) {
        // A refused buffer is not left behind in the context; the error stays for the caller.
        alDeleteBuffers(1, &id);
        AL_SetError(error);
        return 0;
    }
    return id;
}
