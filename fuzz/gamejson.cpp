// Fuzz target: the packer's game.json, through the description reader, the resolution of code
// names against a manifest and the data file's build.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Pack.h"

namespace {

// Names a description may give its events and creation code.
std::vector<CodeManifestEntry> Manifest()
{
    return {{0, CODE_KIND_SCRIPT, "twl_Script_lane_spawn", false},
            {1, CODE_KIND_SCRIPT, "twl_Script_Lane", true},
            {2, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_lane_Create_0", false},
            {3, CODE_KIND_OBJECT_EVENT, "twl_Object_obj_lane_Step_0", false},
            {4, CODE_KIND_GLOBAL_SCRIPT, "twl_GlobalScript_init", false}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    static const std::vector<CodeManifestEntry> manifest = Manifest();
    PackGame game;
    std::string error;
    if (!GameDescription_Parse(std::string(reinterpret_cast<const char*>(input), size), &game, &error)) return 0;
    if (!GameDescription_ResolveCode(&game, manifest, &error)) return 0;
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    if (image.size() < 8) __builtin_trap();
    return 0;
}
