#include "Pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::vector<std::string> ChunkOrder(const std::vector<uint8_t>& image)
{
    std::vector<std::string> tags;
    for (size_t at = 8; at + 8 <= image.size();) {
        uint32_t length;
        std::memcpy(&length, &image[at + 4], 4);
        tags.emplace_back(reinterpret_cast<const char*>(&image[at]), 4);
        at += 8 + length;
    }
    return tags;
}

TEST(Pack, ChunksComeInTheOrderTheLoaderNeeds)
{
    PackGame input;
    input.general.name = "lanes";
    const std::vector<uint8_t> image = Pack_Build(input, {});
    EXPECT_EQ(ChunkOrder(image),
              (std::vector<std::string>{"GEN8", "OPTN", "SCPT", "GLOB", "FUNC", "VARI", "FEAT", "STRG"}));
}

TEST(Pack, ScriptsAndGlobalScriptsComeFromTheManifest)
{
    PackGame input;
    input.general.name = "lanes";
    const std::vector<CodeManifestEntry> manifest = {
        {0, CODE_KIND_SCRIPT, "twl_Script_a", false},
        {1, CODE_KIND_SCRIPT, "twl_Script_B", true},
        {2, CODE_KIND_OBJECT_EVENT, "twl_Object_o_Step_0", false},
        {3, CODE_KIND_GLOBAL_SCRIPT, "twl_GlobalScript_g", false},
    };
    const std::vector<uint8_t> image = Pack_Build(input, manifest);
    // SCPT: count, two record offsets, then {name, code index} records.
    size_t at = 8;
    while (std::memcmp(&image[at], "SCPT", 4) != 0) {
        uint32_t length;
        std::memcpy(&length, &image[at + 4], 4);
        at += 8 + length;
    }
    uint32_t words[7];
    std::memcpy(words, &image[at + 8], sizeof words);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[4], 0u);
    EXPECT_EQ(words[6], 0x80000001u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&image[words[3]]), "twl_Script_a");
    // GLOB follows: one code index, 3.
    uint32_t glob[4];
    std::memcpy(glob, &image[at + 8 + 28], sizeof glob);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&glob[0]), 4), "GLOB");
    EXPECT_EQ(glob[2], 1u);
    EXPECT_EQ(glob[3], 3u);
}

} // namespace
