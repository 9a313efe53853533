/*
 * Builds small games in memory with Pack_Build and reads the resulting image back from its bytes,
 * without touching a file. The walks start at offset 8, where the first chunk begins, and step
 * over a chunk by its eight-byte header (tag, then length) plus that length. On this the tests
 * check the chunk order, the script records made from the manifest, and the instance id counter,
 * which is taken from the game, worked out from its rooms, or refused with an exception.
 */
#include "Pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

std::vector<std::string> ChunkOrder(const std::vector<uint8_t>& image)
{
    std::vector<std::string> tags;
    // A tail too short for a header ends the walk. The step relies on the length stored in the
    // image, so a wrong length shows up as garbled tags or a list cut short.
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
    // Two scripts make 1 + 2 + 2 * 2 = 7 words: words[3] and words[4] are the first record,
    // words[5] and words[6] the second.
    uint32_t words[7];
    std::memcpy(words, &image[at + 8], sizeof words);
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[4], 0u);
    // Manifest index 1 with the top bit set, which goes with the entry's true flag; the first
    // script's false leaves a bare 0.
    EXPECT_EQ(words[6], 0x80000001u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&image[words[3]]), "twl_Script_a");
    // GLOB follows: one code index, 3.
    uint32_t glob[4];
    // The 28 bytes are SCPT's seven words, so the next tag is expected right behind them; glob[1]
    // is that chunk's length.
    std::memcpy(glob, &image[at + 8 + 28], sizeof glob);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&glob[0]), 4), "GLOB");
    EXPECT_EQ(glob[2], 1u);
    EXPECT_EQ(glob[3], 3u);
}

// New instances take the ids after the counter: without one given, the packer writes the first
// that lies past every placed instance (the runner's base when none is placed); a given counter
// below a placed id is refused, since the game's first instance_create would take that id.
TEST(Pack, TheInstanceIdCounterLiesPastEveryPlacedInstance)
{
    const struct {
        const char* what;
        std::optional<uint32_t> given;
        std::vector<std::vector<int32_t>> rooms; // each room's placed ids
        uint32_t counter;                        // 0: refused
    } cases[] = {
        {"none given, none placed", std::nullopt, {}, 100000},
        {"none given, ids out of order over two rooms", std::nullopt, {{100002, 100007}, {100004}}, 100007},
        {"none given, ids below the base", std::nullopt, {{5, 6}}, 100000},
        {"given past every placed id", 100100, {{100001, 100003}}, 100100},
        {"given at the last placed id", 100003, {{100001}, {100003}}, 100003},
        {"given below a placed id", 100002, {{100001}, {100003}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackGame input;
        input.general.name = "ids";
        input.general.lastInstanceId = c.given;
        // Gives the placed instances' object index 0 an object to name.
        input.objects.resize(1);
        for (size_t r = 0; r < c.rooms.size(); ++r) {
            PackRoom room;
            room.name = "rm_" + std::to_string(r);
            for (int32_t id : c.rooms[r]) room.instances.push_back({0, 0, 0, id});
            input.rooms.push_back(room);
        }
        if (c.counter == 0) {
            try {
                Pack_Build(input, {});
                ADD_FAILURE() << "built";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "lastInstanceId: 100002 is below the id 100003 of an instance placed in room "
                                       "\"rm_1\": new instances would take the ids of placed ones (give at least "
                                       "100003, or leave it out)");
            }
            continue;
        }
        const std::vector<uint8_t> image = Pack_Build(input, {});
        ASSERT_EQ(ChunkOrder(image).front(), "GEN8");
        uint32_t counter = 0;
        // Eight bytes before the first chunk and eight of its header put the record at 16, which
        // holds because GEN8 was just checked to come first.
        std::memcpy(&counter, &image[16 + 12], 4); // the record's word at +12
        EXPECT_EQ(counter, c.counter);
    }
}

} // namespace
