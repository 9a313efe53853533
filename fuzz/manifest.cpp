// Fuzz target: the code manifest the packer reads beside game.json, and a data file built from
// what it accepts (scripts and global scripts come from the manifest alone).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Pack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    std::vector<CodeManifestEntry> manifest;
    std::string error;
    if (!CodeManifest_Parse(std::string(reinterpret_cast<const char*>(input), size), &manifest, &error)) return 0;
    PackGame game;
    game.general.name = "manifest";
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    if (image.size() < 8) __builtin_trap();
    return 0;
}
