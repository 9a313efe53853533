// __input_keyboard_key: which key is held now, as one key code (0 for none), the keyboard half of
// the searches for fresh input. Where the runner's current key cannot be trusted, the key is
// found through the last typed character and a search of the key codes.

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// What Android tests when the last typed character's key is not held: left, up, down, right,
// backspace.
constexpr double kAndroidKeys[] = {37, 38, 40, 39, 8};
// The Switch searches from 254 down to 7.
constexpr double kSwitchFirst = 254;
constexpr double kSwitchLast = 7;

bool Held(const Value& key)
{
    return KeyboardCheck_Fast(key.ToInt32()) != 0;
}

} // namespace

//  1 function __input_keyboard_key() {
//  2     if (!global.__input_keyboard_allowed || !keyboard_check(vk_anykey)) return 0;
//  3     switch (os_type) {
//  4         case os_android:
//  5             var _key = ord(keyboard_lastchar);
//  6             if (keyboard_check(_key)) return _key;
//  7             var _keys = [vk_left, vk_up, vk_down, vk_right, vk_backspace];
//  8             var _i = 0; repeat(5) { if (keyboard_check(_keys[_i])) return _keys[_i]; ++_i; }
//  9             return 0;
// 10         case os_switch:
// 11             var _key = ord(keyboard_lastchar);
// 12             if (keyboard_check(_key)) return _key;
// 13             _key = 254; repeat(248) { if (keyboard_check(_key)) return _key; --_key; }
// 14             return 0;
// 15         default:
// 16             return keyboard_key;
// 17     }
// 18 }
TWL_SCRIPT(__input_keyboard_key)
{
    frame.Line(2);
    if (!GetGlobal(n___input_keyboard_allowed) || KeyboardCheck_Fast(int32_t(vk_anykey)) == 0) return Real(0);
    frame.Line(3);
    const Value os = OsType();
    if (os == Real(kOsAndroid) || os == Real(kOsSwitch)) {
        frame.Line(os == Real(kOsAndroid) ? 5 : 11);
        const Value typed = Call(f_ord, self, other, GetGlobal(n_keyboard_lastchar));
        frame.Line(os == Real(kOsAndroid) ? 6 : 12);
        if (Held(typed)) return typed;
        if (os == Real(kOsAndroid)) {
            frame.Line(8);
            for (double key : kAndroidKeys)
                if (Held(Real(key))) return Real(key);
            frame.Line(9);
            return Real(0);
        }
        frame.Line(13);
        for (double key = kSwitchFirst; key >= kSwitchLast; --key)
            if (Held(Real(key))) return Real(key);
        frame.Line(14);
        return Real(0);
    }
    frame.Line(16);
    return GetGlobal(n_keyboard_key);
}

// The file's global script: the function becomes the global of its name, bound to the global
// object.
TWL_GLOBAL_SCRIPT(__input_keyboard_key)
{
    frame.Line(1);
    SetGlobal(n___input_keyboard_key, Method(twl_Script___input_keyboard_key, self));
    return Undefined();
}
