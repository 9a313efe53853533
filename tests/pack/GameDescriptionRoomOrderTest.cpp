// The room order a described game gets: its present rooms, in the order they are listed.

#include "GameDescription.h"

#include <gtest/gtest.h>

namespace {

TEST(GameDescriptionRoomOrder, ThePresentRoomsPlayInTheOrderListed)
{
    const struct {
        const char* text;
        std::vector<uint32_t> order;
    } kCases[] = {
        {R"({"name": "g"})", {}},
        {R"({"name": "g", "rooms": [{"name": "a"}, {"name": "b"}]})", {0, 1}},
        {R"({"name": "g", "rooms": [{"present": false}, {"name": "b"}, {"name": "c"}]})", {1, 2}},
    };
    for (const auto& c : kCases) {
        PackGame input;
        std::string error;
        ASSERT_TRUE(GameDescription_Parse(c.text, &input, &error)) << error;
        EXPECT_EQ(input.general.roomOrder, c.order) << c.text;
    }
}

} // namespace
