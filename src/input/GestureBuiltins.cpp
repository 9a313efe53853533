/*
 * Exposes the gesture settings to scripts as pairs of set and get functions. Two templates, each
 * taking a pointer to a settings field, produce all of them, and the type of the field decides how
 * the value is converted. Script code sees times in seconds, while the settings hold them in
 * microseconds.
 */
#include "input/GestureBuiltins.h"

#include <algorithm>
#include <type_traits>

#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "input/GestureInternal.h"

namespace {

constexpr double kMicrosecondsPerSecond = 1000000.0;
// At 2^62, half the range of the type, a limit can be added to or subtracted from any time smaller
// than that without overflowing.
constexpr int64_t kLongestTime = int64_t(1) << 62;

// These test the type of the member pointer, not of a value, so the choice is made while
// compiling.
template <class T>
constexpr bool kIsTime = std::is_same_v<T, int64_t GestureSettings::*>;
template <class T>
constexpr bool kIsFloat = std::is_same_v<T, float GestureSettings::*>;

// Times are given in seconds, distances, speeds and angles as floats, the tap counting as a bool.
template <auto Field>
TWL_BUILTIN(F_GestureSet)
{
    GestureSettings& settings = Gesture_Settings();
    // Only the branch that fits the field is compiled for each function. Whatever is neither a
    // 64-bit time nor a float lands in the last one and is treated as a bool.
    if constexpr (kIsTime<decltype(Field)>)
        settings.*Field = Gesture_SecondsToMicroseconds(PTGetReal(args, 0));
    else if constexpr (kIsFloat<decltype(Field)>)
        settings.*Field = PTGetFloat(args, 0);
    else
        settings.*Field = PTGetBool(args, 0);
}

// Undoes the conversion of the setter: a time set as 0.25 is held as 250000 and returned as 0.25.
template <auto Field>
TWL_BUILTIN(F_GestureGet)
{
    const GestureSettings& settings = Gesture_Settings();
    if constexpr (kIsTime<decltype(Field)>)
        RValue_MakeReal(result, double(settings.*Field) / kMicrosecondsPerSecond);
    else if constexpr (kIsFloat<decltype(Field)>)
        RValue_MakeReal(result, double(settings.*Field));
    else
        RValue_MakeReal(result, settings.*Field ? 1.0 : 0.0);
}

using S = GestureSettings;

// The third column is 1 for the setters, which read argument 0, and 0 for the getters, which read
// none. A new setting needs a row of each sort.
const BuiltinFunctionRow kGestureFunctions[] = {
    {"gesture_drag_time", F_GestureSet<&S::dragTime>, 1, 0},
    {"gesture_drag_distance", F_GestureSet<&S::dragDistance>, 1, 0},
    {"gesture_flick_speed", F_GestureSet<&S::flickSpeed>, 1, 0},
    {"gesture_double_tap_time", F_GestureSet<&S::doubleTapTime>, 1, 0},
    {"gesture_double_tap_distance", F_GestureSet<&S::doubleTapDistance>, 1, 0},
    {"gesture_pinch_distance", F_GestureSet<&S::pinchDistance>, 1, 0},
    {"gesture_pinch_angle_towards", F_GestureSet<&S::pinchAngleTowards>, 1, 0},
    {"gesture_pinch_angle_away", F_GestureSet<&S::pinchAngleAway>, 1, 0},
    {"gesture_rotate_time", F_GestureSet<&S::rotateTime>, 1, 0},
    {"gesture_rotate_angle", F_GestureSet<&S::rotateAngle>, 1, 0},
    {"gesture_tap_count", F_GestureSet<&S::tapCount>, 1, 0},
    {"gesture_get_drag_time", F_GestureGet<&S::dragTime>, 0, 0},
    {"gesture_get_drag_distance", F_GestureGet<&S::dragDistance>, 0, 0},
    {"gesture_get_flick_speed", F_GestureGet<&S::flickSpeed>, 0, 0},
    {"gesture_get_double_tap_time", F_GestureGet<&S::doubleTapTime>, 0, 0},
    {"gesture_get_double_tap_distance", F_GestureGet<&S::doubleTapDistance>, 0, 0},
    {"gesture_get_pinch_distance", F_GestureGet<&S::pinchDistance>, 0, 0},
    {"gesture_get_pinch_angle_towards", F_GestureGet<&S::pinchAngleTowards>, 0, 0},
    {"gesture_get_pinch_angle_away", F_GestureGet<&S::pinchAngleAway>, 0, 0},
    {"gesture_get_rotate_time", F_GestureGet<&S::rotateTime>, 0, 0},
    {"gesture_get_rotate_angle", F_GestureGet<&S::rotateAngle>, 0, 0},
    {"gesture_get_tap_count", F_GestureGet<&S::tapCount>, 0, 0},
};

} // namespace

void Gesture_RegisterFunctions()
{
    Function_AddTable(kGestureFunctions);
}

int64_t Gesture_SecondsToMicroseconds(double seconds)
{
    // The product is computed as a double and brought into 64 bits first, then narrowed to the
    // limit: 1.5 becomes 1500000, while 1e15 seconds would be 1e21 and ends at 2^62. Negative
    // times are kept, down to the matching lower limit.
    return std::clamp(Convert_ClampToInt64(seconds * kMicrosecondsPerSecond), -kLongestTime, kLongestTime);
}
