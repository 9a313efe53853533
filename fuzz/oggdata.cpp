// Fuzz target: Ogg Vorbis data in memory, as compressed sounds hand it to the Ogg player: the
// stream information, a whole decode into a device buffer (on a device that mixes nothing) and a
// looping stream's blocks through a channel's decoding steps.
//
// Seeds: "-write_seeds=<folder>" writes clips encoded with libvorbisenc (the fuzz build runs it;
// fuzz/README.md).

#include <cstddef>
#include <cstdint>

#include "../tests/audio/OggClips.h"
#include "FuzzSupport.h"
#include "audio/ALCdevice.h"
#include "audio/AudioSound.h"
#include "audio/OggAudio.h"
#include "audio/OggChannel.h"

namespace {

volatile uint32_t g_sink = 0;
// A stream whose header claims more is not decoded whole: its block alone would take the
// fuzzer's memory limit.
constexpr int64_t kMaxFrames = int64_t(1) << 22;

ALCdevice_struct s_device;

void WriteSeeds(const std::string& folder)
{
    Fuzz_WriteFile(folder + "/mono.ogg", SineOgg(1, 22050, 0.3));
    Fuzz_WriteFile(folder + "/stereo.ogg", SineOgg(2, 44100, 0.2, 300.0));
    Fuzz_WriteFile(folder + "/short.ogg", SineOgg(1, 8000, 0.01));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    alcMakeContextCurrent(alcCreateContext(&s_device));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > UINT32_MAX) return 0;
    cAudio_Sound sound;
    sound.compressed = true;
    sound.compressedData = input;
    sound.compressedLength = uint32_t(size);
    Audio_OggPlayer().EnsureSoundInfo(&sound);
    uint32_t sum = sound.sampleRate + sound.channelCount;
    if (sound.lengthFrames <= kMaxFrames) {
        const ALuint buffer = Audio_OggPlayer().DecodeWholeSound(&sound);
        if (buffer != 0) {
            ALint bytes = 0;
            alGetBufferi(buffer, AL_SIZE, &bytes);
            sum += uint32_t(bytes);
            alDeleteBuffers(1, &buffer);
        }
    }
    OggMessages messages;
    SOggChannel channel(0, -1, &messages);
    if (OggChannel_Open(&channel, &sound)) {
        OggChannel_TakeInfo(&channel);
        channel.length = channel.decoder.PcmTotal();
        for (int block = 0; block < 4; ++block) {
            const uint32_t bytes = OggChannel_DecodeHalf(&channel, true,
                                                         block % 2 ? OggRewind::RawStart : OggRewind::PcmModuloLength);
            if (bytes > OGG_HALF_BYTES) __builtin_trap();
            for (uint32_t i = 0; i < bytes; i += 64) sum += channel.Half(channel.currentHalf)[i];
            channel.currentHalf ^= 1u;
        }
    }
    g_sink = sum;
    return 0;
}
