/*
 * Runs the text parsers over tables of good, partial and bad input. The String_ parsers return
 * success and write the value through a pointer, while the VM_ parsers return the value, report
 * through a failed flag and raise when asked to. RaisedText turns a raise into its text, so
 * raising and quiet calls are compared in the same way.
 */
#include "core/TextParse.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>

#include "ValueTestSupport.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
// Must match the text RaisedText gives when nothing was raised.
const char* const NO_ERROR = "(no error)";

TEST(TextParse, Parsers)
{
    struct Case {
        const char* text;
        bool realOk;
        double real;
        bool int32Ok;
        int32_t int32;
        bool int64Ok;
        int64_t int64;
        bool boolOk;
        bool boolean;
    };
    // A number is read from the front and the rest is ignored: " 1.5e3x" is 1500 as a real, but
    // the integer parsers stop at the point and give 1. Likewise "0x1p3" is 1 * 2^3 = 8 as a real
    // and 0 as an integer. 99999999999 does not fit int32 and clamps to INT32_MAX instead of
    // failing.
    const Case cases[] = {
        {" 1.5e3x", true, 1500, true, 1, true, 1, true, true},
        {"-42z", true, -42, true, -42, true, -42, true, false},
        {"0x1p3", true, 8, true, 0, true, 0, true, true},
        {"inf", true, INF, false, 0, false, 0, true, true},
        {"99999999999", true, 99999999999.0, true, INT32_MAX, true, 99999999999, true, true},
        {"-99999999999", true, -99999999999.0, true, INT32_MIN, true, -99999999999, true, false},
        {"TrUe", false, 0, false, 0, false, 0, true, true},
        {"false", false, 0, false, 0, false, 0, true, false},
        {"yes", false, 0, false, 0, false, 0, false, false},
        {"", false, 0, false, 0, false, 0, false, false},
        {"   ", false, 0, false, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        double real = 0;
        int32_t int32 = 0;
        int64_t int64 = 0;
        bool boolean = false;
        EXPECT_EQ(String_ToReal(c.text, &real), c.realOk);
        EXPECT_EQ(String_ToInt32(c.text, &int32), c.int32Ok);
        EXPECT_EQ(String_ToInt64(c.text, &int64), c.int64Ok);
        EXPECT_EQ(String_ToBool(c.text, &boolean), c.boolOk);
        if (c.realOk) {
            EXPECT_EQ(real, c.real);
        }
        if (c.int32Ok) {
            EXPECT_EQ(int32, c.int32);
        }
        if (c.int64Ok) {
            EXPECT_EQ(int64, c.int64);
        }
        if (c.boolOk) {
            EXPECT_EQ(boolean, c.boolean);
        }
    }
    double real = 0;
    EXPECT_FALSE(String_ToReal(nullptr, &real));
}

TEST(TextParse, RaisingParsers)
{
    struct Case {
        const char* name;
        std::function<void(bool raise, bool* failed)> parse;
        const char* message;
    };
    const Case cases[] = {
        {"real", [](bool raise, bool* failed) { VM_ParseReal("abc", raise, failed); },
         "unable to convert string \"abc\" to float"},
        {"int64", [](bool raise, bool* failed) { VM_ParseInt64("abc", raise, failed); },
         "unable to convert string \"abc\" to int64"},
        {"bool", [](bool raise, bool* failed) { VM_ParseBool("abc", raise, failed); },
         "unable to convert string \"abc\" to bool"},
        {"null text", [](bool raise, bool* failed) { VM_ParseReal(nullptr, raise, failed); },
         "unable to convert string \"\" to float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool failed = false;
        // The quiet call must set the flag by itself; the raising call afterwards runs on the same
        // bad text.
        EXPECT_EQ(RaisedText([&] { c.parse(false, &failed); }), NO_ERROR);
        EXPECT_TRUE(failed);
        EXPECT_EQ(RaisedText([&] { c.parse(true, &failed); }), c.message);
    }
    // Starts as true, so the check below proves that a successful parse clears the flag.
    bool failed = true;
    EXPECT_EQ(VM_ParseReal("2.5", true, &failed), 2.5);
    EXPECT_FALSE(failed);
    EXPECT_EQ(VM_ParseInt64("-7", true, &failed), -7);
    EXPECT_TRUE(VM_ParseBool("0.6", true, &failed));
}

} // namespace
