// Binding labels: the label of every control by its type, value and direction, the platform rules
// of the touchpad and the touch screen, and what a label of a key is.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

using Labels = InputLibTest;

// One row: the three arguments in the order the label getter takes them, then the expected text.
// The arguments are Values and not numbers, so that a row can also pass undefined, a string or a
// type that is no binding type.
struct Case {
    Value type;
    Value value;
    Value negative;
    const char* label;
};

// Names a row by its inputs only. The expected label is left out because a failed EXPECT_EQ prints
// it anyway.
std::string Describe(const Case& c)
{
    return c.type.ToText() + ", " + c.value.ToText() + ", " + c.negative.ToText();
}

TEST_F(Labels, EveryControlHasItsLabelUnderEitherGamepadType)
{
    Initialize();
    const Value button = kTypeGamepadButton;
    const Value axis = kTypeGamepadAxis;
    const Value mouse = kTypeMouseButton;
    // With a gamepad type the value picks the control, so 32769 is face south as button and as
    // axis, and 32787 as a button still reads a direction. True means left or up; false and
    // undefined mean right or down. A number counts by its truth: 0.4 gives right, 1 gives up. The
    // string "32769" matches like the number, while "pad" matches nothing. What is unknown keeps
    // its family: an unmatched gamepad value, an unmatched mouse value and an unmatched type have
    // three different texts.
    const Case cases[] = {
        {button, Real(32769), Undefined(), "gamepad face south"},
        {axis, Real(32769), Bool(false), "gamepad face south"},
        {button, Real(32770), Undefined(), "gamepad face east"},
        {button, Real(32771), Undefined(), "gamepad face west"},
        {button, Real(32772), Undefined(), "gamepad face north"},
        {button, Real(32773), Undefined(), "gamepad shoulder l"},
        {button, Real(32774), Undefined(), "gamepad shoulder r"},
        {axis, Real(32775), Bool(false), "gamepad trigger l"},
        {axis, Real(32776), Bool(true), "gamepad trigger r"},
        {button, Real(32777), Undefined(), "gamepad select"},
        {button, Real(32778), Undefined(), "gamepad start"},
        {button, Real(32779), Undefined(), "gamepad thumbstick l click"},
        {button, Real(32780), Undefined(), "gamepad thumbstick r click"},
        {button, Real(32781), Undefined(), "gamepad dpad up"},
        {button, Real(32782), Undefined(), "gamepad dpad down"},
        {button, Real(32783), Undefined(), "gamepad dpad left"},
        {button, Real(32784), Undefined(), "gamepad dpad right"},
        {axis, Real(32785), Bool(true), "gamepad thumbstick l left"},
        {axis, Real(32785), Bool(false), "gamepad thumbstick l right"},
        {axis, Real(32786), Bool(true), "gamepad thumbstick l up"},
        {axis, Real(32786), Bool(false), "gamepad thumbstick l down"},
        {axis, Real(32786), Undefined(), "gamepad thumbstick l down"},
        {button, Real(32787), Bool(true), "gamepad thumbstick r left"},
        {axis, Real(32787), Real(0.4), "gamepad thumbstick r right"},
        {axis, Real(32788), Real(1), "gamepad thumbstick r up"},
        {axis, Real(32788), Bool(false), "gamepad thumbstick r down"},
        {button, Real(32889), Undefined(), "gamepad guide"},
        {button, Real(32890), Undefined(), "gamepad misc 1"},
        {button, Real(32891), Undefined(), "gamepad touchpad click"},
        {button, Real(32892), Undefined(), "gamepad paddle 1"},
        {button, Real(32893), Undefined(), "gamepad paddle 2"},
        {button, Real(32894), Undefined(), "gamepad paddle 3"},
        {button, Real(32895), Undefined(), "gamepad paddle 4"},
        {button, Real(32789), Bool(false), "gamepad input unknown"},
        {axis, Real(1), Bool(false), "gamepad input unknown"},
        {button, "32769"_s, Undefined(), "gamepad face south"},
        {button, "pad"_s, Undefined(), "gamepad input unknown"},
        {mouse, Real(1), Undefined(), "mouse button left"},
        {mouse, Real(2), Undefined(), "mouse button right"},
        {mouse, Real(3), Undefined(), "mouse button middle"},
        {mouse, Real(4), Undefined(), "mouse button back"},
        {mouse, Real(5), Undefined(), "mouse button forward"},
        {mouse, Real(6), Undefined(), "mouse button unknown"},
        {mouse, Real(32769), Undefined(), "mouse button unknown"},
        {mouse, Undefined(), Undefined(), "mouse button unknown"},
        {kTypeMouseWheelUp, Real(5), Bool(true), "mouse wheel up"},
        {kTypeMouseWheelDown, Undefined(), Undefined(), "mouse wheel down"},
        {"touch"_s, Real(1), Undefined(), "binding unknown"},
        {Real(1), Real(1), Undefined(), "binding unknown"},
        {Undefined(), Undefined(), Undefined(), "binding unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c));
        // ToText() gives a string object, so the comparison with the row's char pointer is by
        // characters and not by address.
        EXPECT_EQ(Run(twl_Script___input_binding_get_label, c.type, c.value, c.negative).ToText(), c.label);
    }
    // Missing arguments must act like undefined ones: this call matches the table's last row, and
    // the next one matches the row of 32786 with an undefined direction.
    EXPECT_EQ(Run(twl_Script___input_binding_get_label).ToText(), "binding unknown") << "no arguments";
    EXPECT_EQ(Run(twl_Script___input_binding_get_label, axis, Real(32786)).ToText(), "gamepad thumbstick l down")
        << "no direction";
}

TEST_F(Labels, AKeysLabelIsItsName)
{
    Initialize();
    // The name is set here, so the last expectation of this test does not depend on the names that
    // the set-up gives.
    Run(twl_Script___input_key_name_set, Real(27), "escape"_s);
    // The loop holds addresses to avoid copying the Values, which requires the literals to be
    // lvalues that outlive the loop.
    for (const Value* key : {&"a"_s, &"B"_s}) {
        SCOPED_TRACE(key->ToText());
        // Compares the two functions with each other and not with a fixed text, so the rule holds
        // for a lower-case and an upper-case letter whatever name the library keeps for them.
        EXPECT_EQ(Run(twl_Script___input_binding_get_label, kTypeKey, *key).ToText(),
                  Run(twl_Script___input_key_get_name, *key).ToText());
    }
    // A numeric key goes through the same names: 65 is the character code of A, and 27 finds the
    // name set above.
    EXPECT_EQ(Run(twl_Script___input_binding_get_label, kTypeKey, Real(65)).ToText(), "A");
    EXPECT_EQ(Run(twl_Script___input_binding_get_label, kTypeKey, Real(27)).ToText(), "escape");
}

TEST_F(Labels, ThePlatformRulesNameTheTouchpadAndTheTouchScreen)
{
    // The platform is part of the row. The direction is not, since no row here names a thumbstick;
    // the call passes undefined for it.
    struct PlatformCase {
        double os;
        Value type;
        double value;
        const char* label;
    };
    const Value button = kTypeGamepadButton;
    const Value axis = kTypeGamepadAxis;
    const Value mouse = kTypeMouseButton;
    // On 14 and 22 both the button 32777 and mouse button 1 read as the touchpad. The rule looks
    // at the type as well: 32777 as an axis stays select, and mouse button 2 keeps its own name.
    // On 3, 4, 20 and 21 only mouse button 1 changes, to the touch screen. The rows of 0, 6 and 15
    // show the plain labels where neither rule applies.
    const PlatformCase cases[] = {
        {14, button, 32777, "gamepad touchpad click"},
        {22, button, 32777, "gamepad touchpad click"},
        {14, mouse, 1, "gamepad touchpad click"},
        {22, mouse, 1, "gamepad touchpad click"},
        {14, axis, 32777, "gamepad select"},
        {22, mouse, 2, "mouse button right"},
        {3, mouse, 1, "touchscreen press"},
        {4, mouse, 1, "touchscreen press"},
        {20, mouse, 1, "touchscreen press"},
        {21, mouse, 1, "touchscreen press"},
        {4, button, 32777, "gamepad select"},
        {21, mouse, 3, "mouse button middle"},
        {0, mouse, 1, "mouse button left"},
        {0, button, 32777, "gamepad select"},
        {6, mouse, 1, "mouse button left"},
        {15, mouse, 1, "mouse button left"},
    };
    for (const PlatformCase& c : cases) {
        // The casts keep the trace short: to_string of the double 14 would print 14.000000.
        SCOPED_TRACE(std::to_string(int(c.os)) + ": " + c.type.ToText() + " " + std::to_string(int(c.value)));
        // Every row selects its own platform before the call, so no result rests on the row before
        // it.
        UsePlatform(c.os);
        EXPECT_EQ(Run(twl_Script___input_binding_get_label, c.type, Real(c.value), Undefined()).ToText(), c.label);
    }
}

TEST_F(Labels, OnlyAThumbstickReadsTheTruthOfItsDirection)
{
    Initialize();
    // An array has no truth value, so it serves as a probe: a label that reads its direction must
    // raise, and one that ignores it comes back as usual.
    const Value list = Array(Real(1));
    EXPECT_EQ(Run(twl_Script___input_binding_get_label, kTypeGamepadButton, Real(32769), list).ToText(),
              "gamepad face south");
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_binding_get_label, kTypeGamepadAxis, Real(32785), list); }),
              "bool argument is array");
    // A string is also converted only when the thumbstick needs it. It fails with another message
    // than the array, because the text itself cannot be read as a bool.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script___input_binding_get_label, kTypeGamepadAxis, Real(32785), "left"_s); }),
              "unable to convert string \"left\" to bool");
}

} // namespace
