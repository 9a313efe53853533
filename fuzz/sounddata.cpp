// Fuzz target: the sound chunks of a data file. The input is a whole "FORM" image; its SOND and
// AUDO chunks go through the audio system's readers as the loader hands them over, every sound
// they accept is read back whole (name, file name, the bytes of its entry), and its WAVE image
// is made a device buffer on a device that mixes nothing.
//
// Seeds: "-write_seeds=<folder>" writes data images with the packer's sound writer (the fuzz
// build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzDataImage.h"
#include "DataFileWriter.h"
#include "../tests/audio/WaveBuilder.h"
#include "FuzzSupport.h"
#include "SoundWriter.h"
#include "audio/ALCdevice.h"
#include "audio/AudioSound.h"
#include "runner/data/Container.h"

namespace {

volatile uint32_t g_sink = 0;

std::vector<uint8_t> Wave(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t dataBytes)
{
    return WaveBuilder().Riff().Format(1, channels, rate, bits).Chunk("data", dataBytes).Bytes();
}

PackSound Sound(const char* name, const char* file, std::vector<uint8_t> bytes)
{
    PackSound sound;
    sound.name = name;
    sound.file = file;
    sound.bytes = std::move(bytes);
    return sound;
}

void WriteImage(const std::string& path, const std::vector<PackSound>& sounds)
{
    DataFileWriter file;
    Pack_WriteSounds(file, sounds);
    Fuzz_WriteFile(path, file.Finish());
}

void WriteSeeds(const std::string& folder)
{
    PackSound streamed = Sound("snd_stream", "stream.ogg", {'O', 'g', 'g', 'S'});
    streamed.streamed = true;
    PackSound decoded = Sound("snd_voice", "voice.ogg", {'O', 'g', 'g', 'S', 0, 1});
    decoded.decompressOnLoad = true;
    WriteImage(folder + "/mixed.dat", {Sound("snd_click", "click.wav", Wave(1, 16, 22050, 16)),
                                       Sound("snd_theme", "theme.ogg", {'O', 'g', 'g', 'S', 2}), decoded, streamed,
                                       Sound("snd_stereo", "stereo.wav", Wave(2, 8, 8000, 8))});
    WriteImage(folder + "/one.dat", {Sound("snd", "snd.wav", Wave(1, 8, 11025, 3))});
}

// A device that mixes nothing, so buffers are made and deleted as the runner makes them.
ALCdevice_struct s_device;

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
    const FuzzDataImage image(input, size);
    if (!image.Listed()) return 0;
    bool sound = true;
    for (const ChunkHeader& header : image.Chunks()) {
        DataReader chunk = image.Reader(header);
        if (header.tag == Chunk_Tag("SOND")) sound = Audio_Load(chunk) && sound;
        if (header.tag == Chunk_Tag("AUDO")) sound = Audio_WAVs(chunk, 0) && sound;
    }
    uint32_t sum = sound ? 1 : 0;
    const cOwningArrayDelete<cAudio_Sound>& assets = Audio_SoundAssets();
    for (uint64_t i = 0; i < assets.m_length; ++i) {
        cAudio_Sound* record = assets.m_pArray[i];
        if (record == nullptr) continue;
        if (const char* name = Audio_GetSoundName(int32_t(i))) sum += uint32_t(std::strlen(name));
        sum += uint32_t(record->fileName.size());
        for (uint32_t b = 0; b < record->dataSize; ++b) sum += record->data[b];
        Audio_PrepareSound(record, 0);
    }
    g_sink = sum;
    Audio_FreeSounds();
    return 0;
}
