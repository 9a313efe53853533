/*
 * Checks the timeline chunk by following the offsets stored in a finished image, first from a
 * DataFileWriter alone and then from a whole pack. WordAt reads the words and offsets, and
 * ChunkOrder walks the chunk headers to list their tags.
 */
#include "TimelineWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataFileWriter.h"
#include "Pack.h"

namespace {

uint32_t WordAt(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t word;
    (void)image.at(at + 3); // a stray offset fails the test instead of reading past the image
    // Copied rather than cast, since the offset need not be aligned for a 32-bit read.
    std::memcpy(&word, &image[at], 4);
    return word;
}

std::vector<std::string> ChunkOrder(const std::vector<uint8_t>& image)
{
    std::vector<std::string> tags;
    // The first chunk starts after the 8 byte file header. Each has a 4 byte tag and a 4 byte
    // length that leaves out those 8 bytes, so a chunk at 8 with length 16 puts the next at 32.
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + WordAt(image, at + 4))
        tags.emplace_back(reinterpret_cast<const char*>(&image[at]), 4);
    return tags;
}

TEST(TimelineWriter, RecordsHoldMomentsInStepOrderWithTheirEventBodies)
{
    // The steps are given out of order so that the sorting shows, and -2 has no code, so its body
    // must hold no actions.
    PackTimeline waves{true, "tl_waves", {{40, 7u}, {-2, std::nullopt}, {15, 9u}}};
    PackTimeline absent;
    absent.present = false;
    DataFileWriter file;
    Pack_WriteTimelines(file, {absent, waves, {true, "tl_empty", {}}});
    const std::vector<uint8_t> image = file.Finish();
    ASSERT_EQ(ChunkOrder(image), (std::vector<std::string>{"TMLN", "STRG"}));
    // The TMLN header sits at 8, so its payload starts at 16.
    const size_t data = 16;
    EXPECT_EQ(WordAt(image, data), 3u);
    // An absent timeline keeps its place in the table as offset 0, so the indices of later ones do
    // not shift.
    EXPECT_EQ(WordAt(image, data + 4), 0u);

    const size_t record = WordAt(image, data + 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.at(WordAt(image, record)))), "tl_waves");
    ASSERT_EQ(WordAt(image, record + 4), 3u);
    const struct {
        int32_t step;
        uint32_t actions;
        uint32_t code;
    } expected[] = {{-2, 0, 0}, {15, 1, 9}, {40, 1, 7}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Moments are pairs of step and body offset from record + 8 on: for i = 1 the step is at
        // record + 16 and the body offset at record + 20.
        EXPECT_EQ(int32_t(WordAt(image, record + 8 + 8 * i)), expected[i].step);
        const size_t body = WordAt(image, record + 12 + 8 * i);
        ASSERT_EQ(WordAt(image, body), expected[i].actions);
        if (expected[i].actions != 0) {
            // The body's second word leads to the action, which holds the code's index 32 bytes
            // in.
            EXPECT_EQ(WordAt(image, WordAt(image, body + 4) + 32), expected[i].code);
        }
    }

    const size_t empty = WordAt(image, data + 12);
    EXPECT_GT(empty, record);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.at(WordAt(image, empty)))), "tl_empty");
    EXPECT_EQ(WordAt(image, empty + 4), 0u);
}

TEST(TimelineWriter, ThePackerWritesTimelinesBeforeTheObjectsThatPlayThem)
{
    PackGame input;
    input.general.name = "lanes";
    input.timelines = {{true, "tl", {{0, 1u}}}};
    input.objects.resize(1);
    EXPECT_EQ(ChunkOrder(Pack_Build(input, {})), (std::vector<std::string>{"GEN8", "OPTN", "SCPT", "GLOB", "FUNC",
                                                                           "VARI", "FEAT", "TMLN", "OBJT", "STRG"}));
}

} // namespace
