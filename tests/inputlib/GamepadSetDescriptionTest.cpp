// A new gamepad's description on each platform: XInput, the GUID decoded on platform 24, the
// runner's text where SDL2 remapping is unsupported, the constructor's text elsewhere.

#include "GamepadDatabaseTestSupport.h"

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Runs the description script on a small pad struct for each platform and compares the text it
// leaves and the lines it traces. The struct starts with a marker text, so a row shows whether the
// script replaced it.
class GamepadSetDescription : public GamepadDatabaseTest {};

TEST_F(GamepadSetDescription, EachPlatformSettlesItsDescription)
{
    struct Case {
        double osType;
        int index;
        // On Windows this flag decides; the Xbox rows get "XInput" even with it undefined.
        Value xinput;
        const char* guid;
        std::string description;
        Lines lines;
    };
    const char* kUsb = "030000005e0400008e02000000000000";
    // The GUID is read as pairs of hex digits, one character each: 58 62 6f 78 gives "Xbox". The
    // odd last digit of "414" adds nothing. In "4A" the letter counts 65 - 48 = 17, so 4 * 16 + 17
    // = 81, "Q". Bytes above 127 become code points: c3 and a9 are each written as two UTF-8
    // bytes.
    const Case cases[] = {
        {kOsWindows, 2, Bool(true), kUsb, "XInput", {}},
        {kOsWindows, 5, Bool(false), kUsb, "constructor's", {}},
        {kOsXboxOne, 1, Undefined(), kUsb, "XInput", {}},
        {kOsXboxSeries, 1, Undefined(), kUsb, "XInput", {}},
        {kOsNoIdentifiers, 1, Undefined(), "58626f78", "Xbox", {}},
        {kOsNoIdentifiers, 1, Undefined(), "414", "A", {}},
        {kOsNoIdentifiers, 1, Undefined(), "", "", {}},
        // Upper-case letters are taken for decimal digits: 'A' (65) counts 17.
        {kOsNoIdentifiers, 1, Undefined(), "4A", "Q", {}},
        {kOsNoIdentifiers, 1, Undefined(), "c3a9", "\xc3\x83\xc2\xa9", {}},
        {kOsIos, 2, Undefined(), kUsb, "runner's 2", {"SDL2 remapping unsupported for this platform"}},
        {kOsMacOs, 2, Undefined(), kUsb, "constructor's", {}},
        {kOsLinux, 2, Undefined(), kUsb, "constructor's", {}},
        {kOsAndroid, 2, Undefined(), kUsb, "constructor's", {}},
    };
    // Faked once, outside the globals that each row empties. Four platforms use slot 2, but only
    // iOS may take this text.
    FakeSlots({{2, {"runner's 2"}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.osType) + " slot " + std::to_string(c.index) + " " + c.guid);
        EmptyGlobals();
        Start(c.osType);
        const Value pad = Struct({{n_index, Real(c.index)},
                                  {n_description, "constructor's"_s},
                                  {n_guid, String(c.guid)},
                                  {n_xinput, c.xinput}});
        EXPECT_TRUE(RunOn(pad, twl_Script___input_gamepad_set_description).IsUndefined());
        EXPECT_EQ(Get(pad, n_description).ToText(), c.description);
        Lines expected;
        for (const std::string& line : c.lines) expected.push_back(InputTrace(line));
        EXPECT_EQ(InputLines(NewLines()), expected);
    }
}

} // namespace
