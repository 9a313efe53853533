#include "ObjectWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataFileWriter.h"

namespace {

uint32_t WordAt(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t word;
    (void)image.at(at + 3); // a stray offset fails the test instead of reading past the image
    std::memcpy(&word, &image[at], 4);
    return word;
}

// The data offset of the first chunk with the tag.
size_t ChunkData(const std::vector<uint8_t>& image, const char* tag)
{
    for (size_t at = 8; at + 8 <= image.size(); at += 8 + WordAt(image, at + 4))
        if (std::memcmp(&image[at], tag, 4) == 0) return at + 8;
    return 0;
}

TEST(ObjectWriter, RecordsEventListsAndActionsAreLinkedByAbsoluteOffsets)
{
    PackObject object;
    object.name = "obj_wall";
    object.sprite = 3;
    object.parent = 0;
    object.points = {{1.0f, 2.0f}};
    object.events = {{3, 2, 41u}, {3, 0, 40u}, {12, 0, std::nullopt}};
    PackObject absent;
    absent.present = false;
    struct Case {
        uint8_t version;
        size_t eventPart; // offset of the event type count in the record
    };
    for (const Case c : {Case{15, 84 + 8}, Case{8, 72 + 8}, Case{5, 36}}) {
        SCOPED_TRACE(int(c.version));
        DataFileWriter file;
        Pack_WriteObjects(file, {absent, object}, c.version);
        const std::vector<uint8_t> image = file.Finish();
        const size_t data = ChunkData(image, "OBJT");
        ASSERT_NE(data, 0u);
        EXPECT_EQ(WordAt(image, data), 2u);
        EXPECT_EQ(WordAt(image, data + 4), 0u);
        const size_t record = WordAt(image, data + 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.at(WordAt(image, record)))), "obj_wall");
        EXPECT_EQ(WordAt(image, record + 4), 3u);
        EXPECT_EQ(WordAt(image, record + 28), 0u);
        const size_t events = record + c.eventPart;
        EXPECT_EQ(WordAt(image, events), uint32_t(OBJECT_EVENT_TYPE_COUNT));
        const size_t steps = WordAt(image, events + 4 + 4 * 3);
        ASSERT_EQ(WordAt(image, steps), 2u);
        // Events of a type keep the order they were given in.
        const size_t first = WordAt(image, steps + 4);
        EXPECT_EQ(WordAt(image, first), 2u);
        EXPECT_EQ(WordAt(image, first + 4), 1u);
        EXPECT_EQ(WordAt(image, WordAt(image, first + 8) + 32), 41u);
        const size_t second = WordAt(image, steps + 8);
        EXPECT_EQ(WordAt(image, WordAt(image, second + 8) + 32), 40u);
        const size_t cleanUp = WordAt(image, events + 4 + 4 * 12);
        ASSERT_EQ(WordAt(image, cleanUp), 1u);
        EXPECT_EQ(WordAt(image, WordAt(image, cleanUp + 4) + 4), 0u); // no action records
        EXPECT_EQ(WordAt(image, WordAt(image, events + 4)), 0u);      // no create events
    }
}

} // namespace
