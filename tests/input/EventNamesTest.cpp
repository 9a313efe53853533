// The names error reports give events, keys and subtypes.

#include <gtest/gtest.h>

#include <string>

#include "input/EventNames.h"

namespace {

// Runs a table through GetEventName, where the subtype's meaning depends on the type. For types 5,
// 9 and 10 it is a key code, for type 6 a mouse code, and for types 2 and 3 a number copied into
// the text. Type 7 splits in two: subtype 70 reads as an Async Event, 12 as an Other Event, and
// each wording has its own unknown case.
TEST(EventNames, EventsByTypeAndSubtype)
{
    struct Row {
        int type, subtype;
        const char* expected;
    };
    const Row rows[] = {
        {0, 0, "Create Event"},
        {1, 0, "Destroy Event"},
        {2, 3, "Alarm Event for alarm 3"},
        {3, 1, " Step Event1"},
        {4, 99, " Step Event<undefined>"},
        {5, 65, "Keyboard Event for A-key Key"},
        {5, 112, "Keyboard Event for F1 Key"},
        {5, 186, "Keyboard Event for <unknown> Key"},
        {6, 12, "Mouse Event for <unknown>"},
        {6, 53, "Mouse Event for Glob Left Pressed"},
        {7, 70, "Async Event: Social"},
        {7, 64, "Async Event: <unknown>"},
        {7, 12, "Other Event: User Defined 2"},
        {7, 59, "Other Event: <unknown>"},
        {8, 0, "Draw Event (Draw)"},
        {8, 64, "Draw Event (Draw GUI)"},
        {8, 65, "Draw Event (Window Resize)"},
        {8, 72, "Draw Event (Draw Begin)"},
        {8, 73, "Draw Event (Draw End)"},
        {8, 74, "Draw Event (Draw GUI Begin)"},
        {8, 75, "Draw Event (Draw GUI End)"},
        {8, 76, "Draw Event (Pre-Draw)"},
        {8, 77, "Draw Event (Post-Draw)"},
        {8, 66, "Draw Event (<unknown>)"},
        {9, 32, "Key Press Event for <Space> Key"},
        {10, 100, "Key Release Event for Keypad-4 Key"},
        {11, 0, "<Unknown Event>"},
        {13, 0, "<Unknown Event>"},
        {14, 0, "PreCreate Event"},
        {15, 0, "<Unknown Event>"},
    };
    // EXPECT_STREQ compares characters, not pointers, and does not stop the loop, so one run
    // reports each wrong row. The streamed pair tells which row failed, as they share this line.
    for (const Row& row : rows)
        EXPECT_STREQ(GetEventName(row.type, row.subtype), row.expected) << row.type << "," << row.subtype;
}

TEST(EventNames, KeysMouseOtherAndAsynchronousSubtypes)
{
    struct Row {
        // The four lookups have the same signature, so one table can drive them through a pointer.
        const char* (*name)(int32_t);
        int code;
        const char* expected;
    };
    // Many rows sit on both sides of an edge: 123 is F12 and 124 is unknown, 28 is the last button
    // of joystick 1 and 29 is unknown. GetAsyncEventName also has a gap inside its range, at 65.
    const Row rows[] = {
        {GetKeyName, 0, "<no key>"},
        {GetKeyName, 1, "<any key>"},
        {GetKeyName, 48, "0-key"},
        {GetKeyName, 90, "Z-key"},
        {GetKeyName, 96, "Keypad-0"},
        {GetKeyName, 107, "Keypad +"},
        {GetKeyName, 108, "<unknown>"},
        {GetKeyName, 123, "F12"},
        {GetKeyName, 124, "<unknown>"},
        {GetKeyName, -1, "<unknown>"},
        {GetKeyName, 46, "<Delete>"},
        {GetMouseEventName, 3, "No Button"},
        {GetMouseEventName, 20, "<unknown>"},
        {GetMouseEventName, 21, "Joystick 1 Button 1"},
        {GetMouseEventName, 28, "Joystick 1 Button 8"},
        {GetMouseEventName, 29, "<unknown>"},
        {GetMouseEventName, 43, "Joystick 2 Button 8"},
        {GetMouseEventName, 61, "Mouse Wheel Down"},
        {GetMouseEventName, 62, "<unknown>"},
        {GetOtherEventName, 25, "User Defined 15"},
        {GetOtherEventName, 26, "<unknown>"},
        {GetOtherEventName, 47, "Outside View 7"},
        {GetOtherEventName, 57, "Boundary View 7"},
        {GetOtherEventName, 58, "Animation Update"},
        {GetAsyncEventName, 60, "Image Loaded"},
        {GetAsyncEventName, 75, "System Event"},
        {GetAsyncEventName, 65, "<unknown>"},
        {GetAsyncEventName, 76, "<unknown>"},
    };
    // No code occurs twice in the table, so the code alone identifies a failing row. A new row
    // that reuses a code would make this message ambiguous.
    for (const Row& row : rows) EXPECT_STREQ(row.name(row.code), row.expected) << row.code;
}

} // namespace
