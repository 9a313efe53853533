// Fuzz target: the general information (GEN8) as the main pass reads it, every format version's
// fields, texts and room order, then read back whole: its texts, the room order the rooms take
// from it, the id counters and the runtime it selects.
//
// Seeds: "-write_seeds=<folder>" writes data images of each format version the packer writes,
// with and without display name, configuration and room order (fuzz/README.md).

#include <cstring>
#include <string>
#include <vector>

#include "FuzzChunkReader.h"
#include "FuzzChunkWorld.h"
#include "GeneralInfoWriter.h"
#include "runner/world/RoomList.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG"};

void WriteSeeds(const std::string& folder)
{
    std::vector<PackGeneral> seeds;
    for (uint8_t version : {uint8_t(7), uint8_t(8), uint8_t(10), uint8_t(11), uint8_t(12), uint8_t(13), uint8_t(14),
                            PACK_FORMAT_VERSION}) {
        PackGeneral general;
        general.name = "fuzz_general";
        general.formatVersion = version;
        general.displayName = "Fuzz General";
        general.configName = "Release";
        general.roomOrder = {2, 0, 1};
        general.flags = 0x1041;
        seeds.push_back(general);
    }
    PackGeneral legacy;
    legacy.name = "legacy";
    legacy.majorVersion = 1;
    seeds.push_back(legacy);
    Fuzz_WriteChunkSeeds(folder, "gen8", seeds, [](DataFileWriter& file, const PackGeneral& general) {
        Pack_WriteGeneralInfo(file, general);
        file.StringTableHere();
    });
}

void Use()
{
    const GeneralInfo& info = g_GeneralInfo;
    uint32_t sum = uint32_t(info.roomOrder.size()) + info.windowWidth + info.flags + uint32_t(info.featureMask);
    for (const char* text : {info.gameName, info.displayName, info.configName})
        if (text != nullptr) sum += uint32_t(std::strlen(text));
    for (uint32_t room : Room_Order()) sum += room;
    sum += info.CurrentRuntime() ? 1 : 0;
    sum += info.NewCodeFormat() ? 2 : 0;
    uint32_t speedBits = 0;
    std::memcpy(&speedBits, &info.gameSpeed, sizeof speedBits); // any float the file holds
    sum += info.hasGameSpeed ? speedBits : 0;
    sum += Tile_LastId();
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_WORLD_TARGET(kTags, Use, WriteSeeds)
