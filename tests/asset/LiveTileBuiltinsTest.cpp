// The live-tile stubs: each prints its edition's message on every call and answers 0.

#include <gtest/gtest.h>

#include <string>

#include "VideoTestSupport.h"

namespace {

using LiveTileBuiltins = VideoTest;

// Looks each stub up in the function table, checks its registered argument count, then calls it
// twice with that many arguments. Both calls must answer the real 0, and the console must hold the
// message exactly twice, so a stub that warned only once would fail.
TEST_F(LiveTileBuiltins, EachStubPrintsItsMessageOnEveryCallAndAnswersZero)
{
    struct Case {
        const char* name;
        int argumentCount;
        const char* message;
    };
    const char* const win8 = "Windows8 functionality not supported\n";
    const char* const uwp = "Windows UWP functionality not supported\n";
    const Case cases[] = {
        {"win8_livetile_tile_notification", 4, win8},
        {"win8_appbar_add_element", 6, win8},
        {"win8_share_screenshot", 2, win8},
        {"win8_search_disable", 0, win8},
        {"win8_secondarytile_pin", 8, win8},
        {"win8_livetile_notification_end", 0, win8},
        {"uwp_livetile_tile_clear", 0, uwp},
        {"uwp_secondarytile_badge_notification", 2, uwp},
        {"uwp_livetile_notification_template_add", 1, uwp},
        {"uwp_appbar_add_element", 7, uwp},
        {"uwp_device_touchscreen_available", 0, uwp},
    };
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &id)) << c.name;
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t argumentCount = -1;
        ASSERT_TRUE(Code_Function_GetEntry(id, &entry, &function, &argumentCount));
        EXPECT_EQ(argumentCount, c.argumentCount) << c.name;
        // The comparison below is exact, so output left by the previous case has to go first.
        console.Clear();
        // Builds as many reals as the stub declares: a count of 4 gives 0, 1, 2 and 3, and a count
        // of 0 an empty list.
        std::vector<TestValue> args;
        for (int i = 0; i < c.argumentCount; ++i) args.push_back(TestValue::Real(i));
        for (int call = 0; call < 2; ++call) {
            const TestValue result = CallBuiltinByName(c.name, args);
            EXPECT_EQ(result.get()->Kind(), VALUE_REAL);
            EXPECT_EQ(result.get()->val, 0.0) << c.name;
        }
        EXPECT_EQ(console.GetText(), std::string(c.message) + c.message) << c.name;
    }
}

} // namespace
