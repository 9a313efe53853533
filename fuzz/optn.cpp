// Fuzz target: the options chunk (OPTN) of both layouts, over the format version its image's
// GEN8 gives, then the options read back: flags, the window colour, the named constants and what
// the reader took from them (sleep margin, draw colour).
//
// Seeds: "-write_seeds=<folder>" writes data images of the older and the current layout with
// constants, beside a GEN8 (fuzz/README.md).

#include <string>
#include <vector>

#include "FuzzChunkReader.h"
#include "FuzzChunkWorld.h"
#include "GeneralInfoWriter.h"
#include "OptionsWriter.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG", "OPTN"};

void WriteSeeds(const std::string& folder)
{
    PackOptions current;
    current.audioGroups = true;
    current.constants = {{"@@SleepMargin", "4"}, {"@@DrawColour", "255"}, {"answer", "42"}, {"", ""}};
    PackOptions older = current;
    older.olderLayout = true;
    PackOptions bare;
    Fuzz_WriteChunkSeeds(folder, "optn", std::vector<PackOptions>{current, older, bare},
                         [](DataFileWriter& file, const PackOptions& options) {
                             PackGeneral general;
                             general.name = "fuzz_options";
                             Pack_WriteGeneralInfo(file, general);
                             Pack_WriteOptions(file, options);
                             file.StringTableHere();
                         });
}

void Use()
{
    const GameOptions& options = g_Options;
    uint32_t sum = options.windowColour + (options.audioGroups ? 1 : 0) + (options.fullscreen ? 2 : 0);
    for (size_t i = 0; i < options.constantNames.size(); ++i)
        sum += uint32_t(options.constantNames[i].size() +
                        (i < options.constantValues.size() ? options.constantValues[i].size() : 0));
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, WriteSeeds)
