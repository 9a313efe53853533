// Fuzz target: the script chunks as the loader reads them: the scripts (SCPT), the global and
// game-end script lists (GLOB, TWEN), the function and variable references (FUNC, VARI, their
// occurrence chains patched in the image and the code-locals table), the features (FEAT) and the
// string table they name; then the scripts prepared and looked up by name and index, the lists
// and features read back, and the compiled code's links bound against what was read.
//
// Seeds: "-write_seeds=<folder>" writes whole games of each format version (FuzzChunkSeeds.cpp).

#include <cstring>
#include <string>

#include "FuzzChunkWorld.h"
#include "runner/builtins/Builtins.h"

namespace {

volatile uint32_t g_sink = 0;

const char* const kTags[] = {"STRG", "SCPT", "GLOB", "TWEN", "FUNC", "VARI", "FEAT", "CODE"};

void Use()
{
    uint32_t sum = 0;
    if (Script_Prepare()) sum += 1;
    for (int32_t i = -1; i <= Script_GetCount(); ++i) {
        const char* name = Script_GetName(i);
        if (name == nullptr) continue;
        sum += uint32_t(std::strlen(name)) + uint32_t(Script_FindByName(name)) + (Script_HasIndex(i) ? 1 : 0);
    }
    for (int32_t index : ChunkLists_GlobalScripts()) sum += uint32_t(index);
    for (int32_t index : ChunkLists_GameEndScripts()) sum += uint32_t(index);
    for (const char* feature : ChunkLists_Features()) sum += feature != nullptr ? uint32_t(std::strlen(feature)) : 0;
    Code_BindRemainingLinks();
    g_sink = sum;
}

void Start()
{
    FuzzChunks_Start();
    // The function references resolve against the built-ins, as after the header pass.
    RegisterAllFunctions();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, FuzzChunks_WriteSeeds);
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    ErrorSuppressionScope suppressed;
    const FuzzDataImage image(input, size);
    if (FuzzChunks_Read(image, kTags)) Use();
    FuzzChunks_Reset();
    return 0;
}
