#pragma once
// The world of the fuzz targets of single data-file chunks: the input is a whole "FORM" image,
// and the chunks of the target's tags in it go through the loader's own readers (the rows of the
// main pass's chunk table, STRG and VARI as the header pass reads them), in file order, as a
// fresh main pass would hand them over. GEN8 is read with every target, since most readers take
// the format version from it. After the target has used what was read, the run's game data are
// freed as the runner frees them, and what a raise left behind is collected.
//
// No header pass runs, so no built-in is registered: that is what keeps these targets to
// thousands of inputs a second where the whole-file target manages a few hundred.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzDataImage.h"
#include "FuzzSupport.h"
#include "audio/AudioGroup.h"
#include "audio/AudioSound.h"
#include "core/Error.h"
#include "core/VariableNames.h"
#include "layer/CameraBuiltins.h"
#include "layer/Layer.h"
#include "lib/AnimCurve.h"
#include "runner/data/ChunkLists.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Container.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "runner/data/StringTable.h"
#include "runner/shell/ChunkTable.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/Startup.h"
#include "runner/world/Script.h"
#include "runner/world/Timeline.h"

// Once per process: quiet consoles, the process's services and the wiring, the collector's roots.
inline void FuzzChunks_Start()
{
    Fuzz_QuietConsoles();
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit();
    Code_FillLink();
    Fuzz_StartCollector();
}

// A tag's word, as Chunk_Tag makes it from a literal.
inline uint32_t TagOf(const char* tag)
{
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
           uint32_t(uint8_t(tag[3])) << 24;
}

// Whole games packed by the packer's library (FuzzChunkSeeds.cpp), for the targets that read a
// game's records.
void FuzzChunks_WriteSeeds(const std::string& folder);

// Reads every chunk of GEN8 and of the tags given, in file order; false when the container is
// refused or a reader refuses its chunk (the loader would stop there too).
template <size_t N>
bool FuzzChunks_Read(const FuzzDataImage& image, const char* const (&tags)[N])
{
    if (!image.Listed()) return false;
    Code_FillLink();
    Script_Init();
    TimeLine_Init();
    ChunkLists_Clear();
    Options_Reset();
    for (const ChunkHeader& header : image.Chunks()) {
        if (header.length == 0) continue;
        bool wanted = header.tag == Chunk_Tag("GEN8");
        for (const char* tag : tags) wanted = wanted || header.tag == TagOf(tag);
        if (!wanted) continue;
        DataReader chunk = image.Reader(header);
        bool read = true;
        if (header.tag == Chunk_Tag("STRG")) {
            read = STRG_Load(chunk);
        } else if (header.tag == Chunk_Tag("VARI")) {
            read = VARI_Load(chunk, g_GeneralInfo.NewCodeFormat());
        } else if (const ChunkReaderRow* row = ChunkTable_Find(header.tag); row != nullptr && row->read != nullptr) {
            read = row->read(chunk);
        }
        if (!read) return false;
    }
    return true;
}

// The run's game data gone, as after a run, and the garbage of raises collected.
inline void FuzzChunks_Reset()
{
    FreeGameData();
    // The rooms' view cameras and layers outlive the room table in the runner until its reset.
    Cameras_Reset();
    Layers_Reset();
    Code_Variable_Reset();
    AnimCurve_FreeAll();
    AudioGroup_FreeAll();
    Audio_FreeSounds();
    Options_Reset();
    g_Options = GameOptions{};
    Fuzz_Collect();
}

// The entry points of a chunk target: seeds on request, the world once, then per input the
// chunks of the tags (an array of texts) read, used when every reader accepted its chunk, and the
// data freed. Errors are
// suppressed, so a raise site must leave a sane state when its raise returns.
#define TWL_FUZZ_CHUNK_WORLD_TARGET(tags, use, writeSeeds)                                                             \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                       \
    {                                                                                                                  \
        Fuzz_WriteSeedsIfAsked(*argc, *argv, writeSeeds);                                                              \
        FuzzChunks_Start();                                                                                            \
        return 0;                                                                                                      \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)                                           \
    {                                                                                                                  \
        ErrorSuppressionScope suppressed;                                                                              \
        const FuzzDataImage image(input, size);                                                                        \
        if (FuzzChunks_Read(image, tags)) use();                                                                       \
        FuzzChunks_Reset();                                                                                            \
        return 0;                                                                                                      \
    }
