// Fuzz target: filter and effect definitions. An input that is a whole "FORM" image has its FEDS
// chunk read as the loader hands it over; any other input is one JSON description. Every
// definition made is then walked: its parameters' value blocks must hold exactly element count x
// array size values, within the limits, and the definitions are looked up again by name.
//
// Seeds: "-write_seeds=<folder>" writes a data image with the packer's writer (a filter with every
// parameter type, an effect, a description that is not JSON) and the descriptions alone (the
// fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "EffectWriter.h"
#include "FuzzDataImage.h"
#include "FuzzSupport.h"
#include "draw/EffectsManager.h"
#include "draw/FilterInfo.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

volatile uint32_t g_sink = 0;

const std::vector<PackEffect>& SeedEffects()
{
    static const std::vector<PackEffect> effects = {
        {"fx_all", "", R"({"name": "fx_all", "displayname": "All", "type": "filter", "parameters": [
            {"name": "f", "type": "float", "elements": 4, "arraysize": 2, "defaults": [1, 0.5], "min": [0], "max": 1},
            {"name": "i", "type": "int", "elements": 1, "default": 3, "min": 0, "max": 9},
            {"name": "b", "type": "bool", "elements": 1, "default": true},
            {"name": "s", "type": "sampler", "elements": 1, "default": "spr", "options": "repeat|filter"},
            5]})"},
        {"fx_ripple", "", R"({"name": "fx_ripple", "type": "effect"})"},
        {"fx_broken", "", "{not json"},
    };
    return effects;
}

void WriteSeeds(const std::string& folder)
{
    DataFileWriter file;
    Pack_WriteEffects(file, SeedEffects());
    file.StringTableHere();
    Fuzz_WriteFile(folder + "/definitions.dat", file.Finish());
    int n = 0;
    for (const PackEffect& effect : SeedEffects()) {
        const std::vector<uint8_t> text(effect.description.begin(), effect.description.end());
        Fuzz_WriteFile(folder + "/description" + std::to_string(n++) + ".json", text);
    }
}

void Check(const FilterInfo& info)
{
    for (const FilterParam& p : info.params) {
        if (p.elements < 0 || p.elements > kFilterMaxElements || p.arraySize < 0 || p.arraySize > kFilterMaxArraySize)
            std::abort();
        const size_t count = p.ValueCount();
        for (size_t block : {p.defaults.size(), p.samplerDefaults.size(), p.minimum.size(), p.maximum.size()})
            if (block != 0 && block != count && !(block == 1 && count <= 1)) std::abort();
        for (double value : p.defaults) g_sink = g_sink + uint32_t(value == value);
        for (const std::string& text : p.samplerDefaults) g_sink = g_sink + uint32_t(text.size());
    }
    g_sink = g_sink + uint32_t(info.kind) + uint32_t(info.implementation.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const FuzzDataImage image(input, size);
    if (image.Listed()) {
        Effects_Reset();
        for (const ChunkHeader& header : image.Chunks()) {
            if (header.tag != Chunk_Tag(CHUNK_FEDS)) continue;
            DataReader chunk = image.Reader(header);
            g_sink = g_sink + (FEDS_Load(chunk) ? 1u : 0u);
        }
        Effects_Definitions().ForEach([](const std::string& name, const FilterInfo& info) {
            Check(info);
            if (Effects_Definitions().Find(name.c_str()) != &info) std::abort();
        });
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(input), size);
    FilterInfo info;
    if (FilterInfo_Parse(&info, text.c_str())) Check(info);
    return 0;
}
