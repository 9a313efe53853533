// The effect tag maps: the ten effects' numbers under their lower- and upper-case names, opening
// tags in one map and closing tags in the other, filled once at start-up.

#include "TypesetTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using EffectsMaps = TypesetTest;

TEST_F(EffectsMaps, EachNameFindsItsEffectInTheExactCaseItsMapHolds)
{
    const Value effects = Run(twl_Script___typeset_get_effects_map);
    const Value slashes = Run(twl_Script___typeset_get_effects_slash_map);
    EXPECT_TRUE(Run(twl_Script___typeset_get_effects_map) == effects);
    EXPECT_TRUE(Run(twl_Script___typeset_get_effects_slash_map) == slashes);
    EXPECT_FALSE(effects == slashes);
    EXPECT_EQ(Run(f_ds_map_size, effects).ToInt32(), 20);
    EXPECT_EQ(Run(f_ds_map_size, slashes).ToInt32(), 20);
    struct Row {
        const char* key;
        const char* effects; // the value each map finds, "undefined" for none
        const char* slashes;
    };
    const Row rows[] = {
        {"wave", "1", "undefined"},    {"WAVE", "1", "undefined"},           {"Wave", "undefined", "undefined"},
        {"/wave", "undefined", "1"},   {"/WAVE", "undefined", "1"},          {"shake", "2", "undefined"},
        {"rainbow", "3", "undefined"}, {"wobble", "4", "undefined"},         {"pulse", "5", "undefined"},
        {"wheel", "6", "undefined"},   {"cycle", "7", "undefined"},          {"/cycle", "undefined", "7"},
        {"jitter", "8", "undefined"},  {"blink", "9", "undefined"},          {"SLANT", "10", "undefined"},
        {"/slant", "undefined", "10"}, {"/Slant", "undefined", "undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Run(f_ds_map_find_value, effects, String(row.key)).ToText(), row.effects);
        EXPECT_EQ(Run(f_ds_map_find_value, slashes, String(row.key)).ToText(), row.slashes);
    }
}

} // namespace
