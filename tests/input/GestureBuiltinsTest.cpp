// The gesture built-ins: each setter and its getter, their place after the interaction group's
// other built-ins, and the time setters' range.

#include <cmath>
#include <limits>

#include "GestureTestSupport.h"
#include "InputTestSupport.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "input/GestureBuiltins.h"

namespace {

// Half of what int64_t can hold, so adding an ordinary clock time to it or taking one away stays
// in range. The conversion's own limit must be the same number.
constexpr int64_t kLongest = int64_t(1) << 62;

class GestureBuiltins : public GestureGame {};

TEST_F(GestureBuiltins, EachSetterChangesWhatItsGetterReads)
{
    Start();
    // before is the value at game start, and after is what the getter returns once set has been
    // stored. The two last differ where storing loses digits.
    struct Row {
        const char* setter;
        const char* getter;
        double before;
        double set;
        double after;
    };
    // Distances are held as float, so their default is 0.1f widened to double, which is not 0.1.
    // Times are held in whole microseconds: 0.2500001 s is 250000.1, cut to 250000, and reads back
    // as 0.25.
    const Row rows[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.16, 0.5, 0.5},
        {"gesture_drag_distance", "gesture_get_drag_distance", double(0.1f), 0.25, 0.25},
        {"gesture_flick_speed", "gesture_get_flick_speed", 2.0, 3.5, 3.5},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.1, 0.2500001, 0.25},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", double(0.1f), 0.5, 0.5},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", double(0.1f), 0.75, 0.75},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 45.0, 30.0, 30.0},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 45.0, 60.0, 60.0},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.16, 1.0, 1.0},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 5.0, 12.5, 12.5},
        {"gesture_tap_count", "gesture_get_tap_count", 1.0, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        // Read in the same pass as the setters, so this also fails if an earlier row's setter
        // changed another row's value.
        EXPECT_DOUBLE_EQ(Check(row.getter, {}), row.before) << row.getter;
        EXPECT_EQ(CallBuiltin(row.setter, {row.set}).kind, uint32_t(VALUE_UNDEFINED)) << row.setter;
        EXPECT_DOUBLE_EQ(Check(row.getter, {}), row.after) << row.getter;
    }
}

// Setters first, then getters, right after the interaction group's own rows.
TEST_F(GestureBuiltins, RegisterAfterTheInteractionRowsSettersFirst)
{
    Start();
    // The order is the expected order of registration. Each name's place in this array is its
    // distance from browser_input_capture, so a built-in registered in between shifts the names
    // after it.
    const char* const names[] = {"browser_input_capture",
                                 "gesture_drag_time",
                                 "gesture_drag_distance",
                                 "gesture_flick_speed",
                                 "gesture_double_tap_time",
                                 "gesture_double_tap_distance",
                                 "gesture_pinch_distance",
                                 "gesture_pinch_angle_towards",
                                 "gesture_pinch_angle_away",
                                 "gesture_rotate_time",
                                 "gesture_rotate_angle",
                                 "gesture_tap_count",
                                 "gesture_get_drag_time",
                                 "gesture_get_drag_distance",
                                 "gesture_get_flick_speed",
                                 "gesture_get_double_tap_time",
                                 "gesture_get_double_tap_distance",
                                 "gesture_get_pinch_distance",
                                 "gesture_get_pinch_angle_towards",
                                 "gesture_get_pinch_angle_away",
                                 "gesture_get_rotate_time",
                                 "gesture_get_rotate_angle",
                                 "gesture_get_tap_count"};
    int32_t first = -1;
    // ASSERT, because each id below is counted from this one: gesture_drag_time must be first + 1
    // and gesture_get_tap_count first + 22.
    ASSERT_TRUE(Code_Function_Find(names[0], &first));
    for (int32_t i = 1; i < int32_t(std::size(names)); ++i) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(names[i], &id)) << names[i];
        EXPECT_EQ(id, first + i) << names[i];
    }
}

TEST_F(GestureBuiltins, AGameOfAnOlderMajorVersionHasNone)
{
    // Started as major version 1, the game has no gesture functions in its table, so the look-up
    // by name fails.
    Start(1);
    int32_t id = -1;
    EXPECT_FALSE(Code_Function_Find("gesture_drag_time", &id));
}

// Seconds become microseconds truncated; NaN gives 0 and anything past ±2^62 microseconds stops
// there, where the conversion of a huge or infinite value would be undefined.
TEST(GestureTimes, SecondsBecomeMicrosecondsWithinTheirRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double seconds;
        int64_t microseconds;
    };
    // Truncation goes towards zero: 0.0000019 s is 1.9 microseconds and gives 1. 1e13 s is finite
    // but makes 1e19 microseconds, past 2^62 (about 4.6e18), so it stops there just as infinity
    // does.
    for (const Row& row :
         {Row{0.16, 160000}, Row{-1.5, -1500000}, Row{0.0000019, 1}, Row{std::numeric_limits<double>::quiet_NaN(), 0},
          Row{inf, kLongest}, Row{-inf, -kLongest}, Row{1e300, kLongest}, Row{-1e300, -kLongest}, Row{1e13, kLongest}})
        EXPECT_EQ(Gesture_SecondsToMicroseconds(row.seconds), row.microseconds) << row.seconds;
}

// The longest times reach the step's arithmetic without overflow (the sanitizers watch).
TEST_F(GestureBuiltins, HugeTimesAreHarmlessInTheStep)
{
    Start();
    for (const char* setter : {"gesture_drag_time", "gesture_double_tap_time", "gesture_rotate_time"}) {
        // Minus infinity is stored as -2^62 microseconds, the far end of the range, where the
        // step's subtractions come closest to overflowing.
        CallBuiltin(setter, {-std::numeric_limits<double>::infinity()});
        // 8 is the length of "gesture_", so gesture_drag_time becomes gesture_get_drag_time. The
        // exact comparison holds because 2^62, a power of two, has an exact double.
        EXPECT_EQ(Check(std::string(setter).insert(8, "get_").c_str(), {}), -double(kLongest) / 1e6);
    }
    // Two contacts 200 apart, one from the mouse and one from finger 7, so that the two-finger
    // gestures run with the extreme times as well as taps and drags.
    Frame(16000, {Press(100, 240), FingerDown(7, 300, 240)});
    // The finger moves 20 towards the other contact while both are down.
    Frame(16000, {FingerMove(7, 280, 240)});
    Frame(16000, {Lift(100, 240), FingerUp(7, 280, 240)});
    // A frame without input, so the step also runs once after both contacts have been lifted.
    Frame(16000);
}

} // namespace
