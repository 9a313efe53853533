// A new gamepad's vendor, product and XInput flag on each platform: the GUID's layouts, the XInput
// slots, the platforms that give no identifiers.

#include "GamepadDatabaseTestSupport.h"

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

class GamepadSetVidPid : public GamepadDatabaseTest {};

// The undefined test comes first, so that a flag the script never gave a value shows as its own
// word and can't be mistaken for false.
std::string Flag(const Value& value)
{
    return value.IsUndefined() ? "undefined" : (value ? "true" : "false");
}

TEST_F(GamepadSetVidPid, EachPlatformGivesItsIdentifiersAndFlag)
{
    // One row is one new pad. The result joins the four fields with single spaces, so an empty
    // vendor and product leave two spaces at its start, as in "  true constructor's".
    struct Case {
        double osType;
        int index;
        const char* guid;
        const char* result; // vendor product xinput description
        Lines lines;
    };
    const char* kUsb = "030000005e0400008e02000000000000";
    const char* kDirectInput = "6d0416c2000000000000504944564944";
    // With the same USB GUID, Windows slots 0 and 3 give true and slot 4 gives false, which marks
    // the edge of the XInput slots. The two GUIDs keep their identifiers in different places: in
    // kUsb the vendor 5e04 begins at the ninth digit and the product 8e02 at the seventeenth,
    // while kDirectInput begins with 6d04 followed by 16c2.
    const Case cases[] = {
        {kOsWindows, 0, kUsb, "5e04 8e02 true constructor's", {}},
        {kOsWindows, 4, kUsb, "5e04 8e02 false constructor's", {}},
        {kOsWindows, 3, kUsb, "5e04 8e02 true constructor's", {}},
        {kOsWindows, 5, kDirectInput, "6d04 16c2 false constructor's", {}},
        {kOsWindows, 1, "00000000000000000000000000000000", "  true constructor's", {"Warning! GUID was empty"}},
        // The runner's XInput slots report no GUID: no identifiers, no warning.
        {kOsWindows, 0, "none", "  true constructor's", {}},
        {kOsLinux, 0, kUsb, "5e04 8e02 undefined constructor's", {}},
        {kOsMacOs, 2, kUsb, "5e04 8e02 undefined constructor's", {}},
        {kOsAndroid, 2, kUsb, "5e04 8e02 undefined constructor's", {}},
        {kOsLinux,
         4,
         kDirectInput,
         "  undefined constructor's",
         {"Warning! GUID \"6d0416c2000000000000504944564944\" does not fit expected pattern. VID+PID cannot be "
          "extracted"}},
        {kOsNoIdentifiers, 0, kUsb, "  undefined constructor's", {}},
        {kOsIos, 2, kUsb, "  undefined runner's 2", {}},
        {kOsSwitch, 1, kUsb, "  undefined runner's 1", {}},
    };
    // Slots 1 and 2 have descriptions of their own, so a row shows where its description came
    // from. Slot 2 keeps the constructor's text on macOS and Android but takes the runner's on
    // iOS.
    FakeSlots({{1, {"runner's 1"}}, {2, {"runner's 2"}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.osType) + " slot " + std::to_string(c.index) + " " + c.guid);
        EmptyGlobals();
        Start(c.osType);
        // Vendor and product start undefined, which would print as that word. An empty text in the
        // result therefore proves that the script replaced them, even on platforms that give no
        // identifiers.
        const Value pad = Struct({{n_index, Real(c.index)},
                                  {n_description, "constructor's"_s},
                                  {n_guid, String(c.guid)},
                                  {n_xinput, Undefined()},
                                  {n_vendor, Undefined()},
                                  {n_product, Undefined()}});
        EXPECT_TRUE(RunOn(pad, twl_Script___input_gamepad_set_vid_pid).IsUndefined());
        EXPECT_EQ(Get(pad, n_vendor).ToText() + " " + Get(pad, n_product).ToText() + " " + Flag(Get(pad, n_xinput)) +
                      " " + Get(pad, n_description).ToText(),
                  c.result);
        // The whole list is compared, so a row without lines also checks that nothing was traced.
        Lines expected;
        for (const std::string& line : c.lines) expected.push_back(InputTrace(line));
        EXPECT_EQ(InputLines(NewLines()), expected);
    }
}

} // namespace
