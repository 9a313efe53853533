// Fuzz target: the files of audio groups ("audiogroup<n>.dat") as a load reads them: the input is
// the whole file for group 1 of a game whose SOND and AGRP chunks are fixed; every sound the
// reader gives data reads its bytes back whole, and they must lie inside the file.
//
// Seeds: "-write_seeds=<folder>" writes group files with the packer's writer (fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/audio/WaveBuilder.h"
#include "DataFileWriter.h"
#include "FuzzDataImage.h"
#include "FuzzSupport.h"
#include "SoundWriter.h"
#include "audio/AudioGroup.h"
#include "audio/AudioSound.h"
#include "runner/data/Options.h"

namespace {

volatile uint32_t g_sink = 0;

std::vector<PackSound> Sounds()
{
    std::vector<PackSound> sounds(4);
    const char* names[] = {"snd_a", "snd_b", "snd_c", "snd_d"};
    for (size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].name = names[i];
        sounds[i].file = std::string(names[i]) + ".wav";
        sounds[i].group = i == 0 ? 0 : 1;
        sounds[i].bytes = WaveBuilder().Riff().Format(1, 1, 8000, 8).Chunk("data", uint32_t(4 + i)).Bytes();
    }
    return sounds;
}

void WriteSeeds(const std::string& folder)
{
    Fuzz_WriteFile(folder + "/group1.dat", Pack_AudioGroupFile(Sounds(), 1));
}

std::vector<uint8_t> s_image;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    g_Options.audioGroups = true;
    DataFileWriter file;
    Pack_WriteSounds(file, Sounds(), {"audiogroup_default", "group1"});
    s_image = file.Finish();
    const FuzzDataImage image(s_image.data(), s_image.size());
    for (const ChunkHeader& header : image.Chunks()) {
        DataReader chunk = image.Reader(header);
        if (header.tag == Chunk_Tag("SOND") && !Audio_Load(chunk)) std::abort();
        if (header.tag == Chunk_Tag("AGRP") && !AudioGroup_Load(chunk)) std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::vector<uint8_t> file(input, input + size);
    uint32_t sum = AudioGroup_ReadFile(file.data(), int64_t(file.size()), 1) ? 1 : 0;
    const cOwningArrayDelete<cAudio_Sound>& assets = Audio_SoundAssets();
    for (uint64_t i = 0; i < assets.m_length; ++i) {
        cAudio_Sound* sound = assets.m_pArray[i];
        if (sound == nullptr || sound->data == nullptr) continue;
        if (sound->data < file.data() || sound->dataSize > file.size() ||
            sound->data + sound->dataSize > file.data() + file.size())
            __builtin_trap();
        for (uint32_t b = 0; b < sound->dataSize; ++b) sum += sound->data[b];
        sound->data = nullptr;
        sound->dataSize = 0;
    }
    g_sink = sum;
    return 0;
}
