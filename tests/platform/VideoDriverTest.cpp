#include "platform/VideoDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The driver SDL started against the one the user named: a desktop driver, or any the user named,
// goes on; a fallback nobody asked for ends the run with the reason and the way out.
TEST(VideoDriver, AFallbackTheUserDidNotNameIsRefusedWithTheWayOut)
{
    struct Case {
        const char* name;
        const char* chosen;
        const char* named;
        bool accepted;
    } cases[] = {
        {"x11, left to SDL", "x11", nullptr, true},
        {"wayland, left to SDL", "wayland", nullptr, true},
        {"offscreen, left to SDL", "offscreen", nullptr, false},
        {"KMS/DRM, left to SDL", "KMSDRM", nullptr, false},
        {"an empty name names nothing", "offscreen", "", false},
        {"no driver at all", nullptr, nullptr, false},
        {"offscreen, named (the tests)", "offscreen", "offscreen", true},
        {"dummy, named", "dummy", "dummy", true},
        {"x11, named", "x11", "x11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(VideoDriver_Accept(c.chosen, c.named, &error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find("No display could be opened"), std::string::npos) << error;
        EXPECT_NE(error.find("SDL_VIDEODRIVER"), std::string::npos) << error;
        if (c.chosen) {
            EXPECT_NE(error.find(std::string("\"") + c.chosen + "\""), std::string::npos) << error;
        }
    }
}

} // namespace
