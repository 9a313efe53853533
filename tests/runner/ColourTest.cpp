/*
 * Checks the conversions between a packed colour and its hue, saturation and value, the channel
 * order of the RGB type, and the blend of two packed colours. Most tests walk a table of named
 * rows, and SCOPED_TRACE puts the row's name into a failure. The rows share no state: a fresh
 * ColourHSV is filled by FromRGB or Set and then read back.
 */
#include "draw/Colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The packed colour has red in its low byte and blue in its third. All three parts run from 0 to
// 255, so a full turn of hue is 255: green, at 120 degrees, is 120 / 360 * 255 = 85, and magenta,
// at 300, is 212.5.
struct HsvCase {
    const char* name;
    uint32_t colour;
    float hue, saturation, value;
};

TEST(Colour, FromRgbGivesHueSaturationAndValueOnTheByteScale)
{
    const HsvCase cases[] = {
        {"red", 0x0000FF, 0, 255, 255},          {"green", 0x00FF00, 85, 255, 255},
        {"blue", 0xFF0000, 170, 255, 255},       {"black", 0x000000, 0, 0, 0},
        {"grey", 0x808080, 0, 0, 128},           {"white", 0xFFFFFF, 0, 0, 255},
        {"magenta", 0xFF00FF, 212.5f, 255, 255}, {"top byte ignored", 0xAB0000FF, 0, 255, 255},
    };
    for (const HsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColourHSV hsv;
        hsv.FromRGB(c.colour);
        EXPECT_FLOAT_EQ(hsv.hue, c.hue);
        EXPECT_FLOAT_EQ(hsv.saturation, c.saturation);
        EXPECT_FLOAT_EQ(hsv.value, c.value);
    }
}

TEST(Colour, ToRgbPacksTheTripleAndHue255IsHue0)
{
    // The grey row has a hue of 40 that must not show, since saturation 0 leaves the three
    // channels equal to the value.
    const HsvCase cases[] = {
        {"red", 0x0000FF, 0, 255, 255},    {"red at hue 255", 0x0000FF, 255, 255, 255},
        {"green", 0x00FF00, 85, 255, 255}, {"blue", 0xFF0000, 170, 255, 255},
        {"grey", 0x808080, 40, 0, 128},    {"half value yellow", 0x008080, 42.5f, 255, 128},
    };
    for (const HsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColourHSV hsv;
        hsv.Set(c.hue, c.saturation, c.value);
        EXPECT_EQ(hsv.ToRGB(), c.colour) << std::hex << hsv.ToRGB();
    }
}

TEST(Colour, SetClampsAndRgbStoresBlueFirst)
{
    ColourHSV hsv;
    hsv.Set(-5, 300, 128);
    EXPECT_EQ(hsv.hue, 0.0f);
    EXPECT_EQ(hsv.saturation, 255.0f);
    EXPECT_EQ(hsv.value, 128.0f);

    ColourRGB rgb;
    rgb.Set(0x11, 0x22, 0x33);
    // The first byte in memory is blue, while ToInt puts red (0x11) in the low byte, so the packed
    // number is not a plain copy of the struct's bytes on a little-endian machine.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&rgb)[0], 0x33);
    EXPECT_EQ(rgb.ToInt(), 0x332211u);
}

// make_colour_hsv's parts are any numbers a script gives: held to 0..255 before the hue becomes
// a sector and the channels bytes (the test build traps a conversion past the int range), NaN as 0.
TEST(Colour, PartsPastTheByteScaleOrNaNAreHeldToIt)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const HsvCase cases[] = {
        {"a NaN hue: hue 0, red", 0x0000FF, std::nanf(""), 255, 255},
        {"a NaN saturation: the grey of the value", 0xFFFFFF, 10, std::nanf(""), 255},
        {"a NaN value: black", 0x000000, 10, 255, std::nanf("")},
        {"parts past 255: hue 255 is hue 0", 0x0000FF, 1e30f, 1e30f, 1e30f},
        {"infinite parts", 0x0000FF, kInf, kInf, kInf},
        {"parts of minus infinity: black", 0x000000, -kInf, -kInf, -kInf},
    };
    for (const HsvCase& c : cases) {
        SCOPED_TRACE(c.name);
        ColourHSV hsv;
        hsv.Set(c.hue, c.saturation, c.value);
        EXPECT_EQ(hsv.ToRGB(), c.colour) << std::hex << hsv.ToRGB();
    }
}

TEST(Colour, MergeBlendsRoundsToEvenAndWraps)
{
    // The channels are blended one by one as a + (b - a) * amount, rounded to even on a tie, and
    // the low byte is kept. Half of 0 and 3 is 1.5, which goes to 2; 0x90 at amount 2 is 288, or
    // 0x120, which leaves 0x20; 1000.5 rounds to 1000, or 0x3E8, which leaves 0xE8.
    struct Case {
        const char* name;
        uint32_t a, b;
        float amount;
        uint32_t expected;
    } cases[] = {
        {"amount 0", 0x123456, 0xABCDEF, 0.0f, 0x123456},
        {"amount 1", 0x123456, 0xABCDEF, 1.0f, 0xABCDEF},
        {"half of black and white", 0x000000, 0xFFFFFF, 0.5f, 0x808080},
        {"half of 0 and 1 ties to 0", 0x000000, 0x010101, 0.5f, 0x000000},
        {"half of 0 and 3 ties to 2", 0x000000, 0x030303, 0.5f, 0x020202},
        {"amount 2 wraps", 0x000000, 0x000090, 2.0f, 0x000020},
        {"negative amount wraps", 0x000000, 0x000001, -1.0f, 0x0000FF},
        {"a large amount wraps after rounding to even", 0x000000, 0x000001, 1000.5f, 0x0000E8},
        {"a blend past the 32-bit range is 0", 0x000000, 0x0000FF, 16777216.0f, 0x000000},
        {"a blend past the 64-bit range is 0", 0x000000, 0x0000FF, 1e30f, 0x000000},
        {"a NaN amount gives 0", 0x102030, 0x405060, std::nanf(""), 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeColour(c.a, c.b, c.amount), c.expected) << std::hex << MergeColour(c.a, c.b, c.amount);
    }
}

} // namespace
