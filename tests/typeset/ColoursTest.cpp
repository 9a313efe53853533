// Colour names and colour arguments: the colour table, a colour argument that may be a name, and
// the byte swap between RGB and the runner's BGR order.

#include "TypesetTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Colours = TypesetTest;

// A string goes through the colour table and comes back as an int64, while any other value here
// returns with its kind and value unchanged, even undefined.
TEST_F(Colours, ColourArgumentsResolveNamesAndPassEverythingElse)
{
    struct Row {
        const char* name;
        Value argument;
        const char* expected;
    };
    // Stored colours keep red in the low byte: c_orange is 4235519, or 0x40A0FF, so red is 0xFF,
    // green 0xA0 and blue 0x40. The 25-bit real shows that a numeric argument isn't cut down to 24
    // bits.
    const Row rows[] = {
        {"c_red", "c_red"_s, "int64 255"},
        {"c_white", "c_white"_s, "int64 16777215"},
        {"c_coquelicot", "c_coquelicot"_s, "int64 14591"},
        {"c_orange", "c_orange"_s, "int64 4235519"},
        {"a real passes", Real(255), "number 255"},
        {"unmasked", Real(0x1FFFFFF), "number 33554431"},
        {"undefined passes", Undefined(), "undefined undefined"},
        {"an int64 passes", Int64(-1), "int64 -1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KindAndText(Run(twl_Script___typeset_process_colour, row.argument)), row.expected);
    }
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(Colours, AnUnknownNameRaisesTheLibrarysError)
{
    // The lookup is exact, so neither the upper-case form nor the name without its c_ prefix finds
    // c_red.
    const char* const names[] = {"C_RED", "red", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string text = std::string("Colour \"") + name +
                                 "\" not recognised. Please add it to __typeset_config_colours()";
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script___typeset_process_colour, String(name)); }), TypesetError(text));
        EXPECT_EQ(NewLines(), TypesetErrorLog(text));
    }
}

TEST_F(Colours, TheTableHoldsTwentySixColoursAndIsShared)
{
    const Value table = Run(twl_Script___typeset_config_colours);
    // The count must come before c_lane is added below, because that write goes into the same
    // table and would make it 27.
    EXPECT_EQ(Run(f_variable_struct_names_count, table).ToInt32(), 26);
    struct Row {
        const Name& name;
        const char* expected;
    };
    // The table mixes kinds, some colours being reals and others int64; the expected text pins the
    // kind as well as the value.
    const Row rows[] = {{n_c_aqua, "number 16776960"}, {n_c_dkgrey, "number 4210752"},
                        {n_c_yellow, "number 65535"},  {n_c_smaragdine, "int64 7718992"},
                        {n_c_xanadu, "int64 7898739"}, {n_c_amaranth, "int64 5254117"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.Text());
        EXPECT_EQ(KindAndText(Get(table, row.name)), row.expected);
    }
    SetByName(table, "c_lane"_s, Real(0x123456));
    EXPECT_TRUE(Run(twl_Script___typeset_config_colours) == table);
    // The member was stored as a real, yet the lookup returns int64: 0x123456 is 1193046.
    EXPECT_EQ(KindAndText(Run(twl_Script___typeset_process_colour, "c_lane"_s)), "int64 1193046")
        << "a member added at run time is a colour from then on";
}

TEST_F(Colours, RgbToBgrSwapsTheFirstAndThirdBytes)
{
    struct Row {
        const char* name;
        Value argument;
        const char* expected;
    };
    // Only bytes one and three trade places, so 0x123456 becomes 0x563412 and a second swap
    // restores it. The real 2.9 is cut to 2 first, and 0x000002 becomes 0x020000, or 131072. The
    // result for -1 is the unsigned 0xFFFFFFFF, not a negative int64.
    const Row rows[] = {
        {"red", Real(0xFF0000), "int64 255"},
        {"mixed", Real(0x123456), "int64 5649426"},                   // 0x563412
        {"the top byte stays", Real(0x7F123456), "int64 2136355858"}, // 0x7F563412
        {"-1 keeps 32 bits", Real(-1), "int64 4294967295"},
        {"a real truncates", Real(2.9), "int64 131072"},
        {"back again", Int64(0x563412), "int64 1193046"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(KindAndText(Run(twl_Script_typeset_rgb_to_bgr, row.argument)), row.expected);
    }
    // Unlike a colour argument, this one must convert to an integer: undefined raises, and a
    // string is parsed as a number, never looked up as a name.
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_rgb_to_bgr, Undefined()); }), "I64 argument is undefined");
    EXPECT_EQ(ErrorOf([] { Run(twl_Script_typeset_rgb_to_bgr, "red"_s); }),
              "unable to convert string \"red\" to int64");
}

} // namespace
