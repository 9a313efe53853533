// input_swap_gamepad_ab: the meaning of the face buttons A/X and B/O exchanged in every default
// profile (or back), then every player reset to the defaults. Each binding struct is exchanged
// once however many slots hold it, and relabelled, so that collisions, which compare labels, see
// the button it now stands for; axes and other buttons are left alone.

#include "inputlib/InputInternal.h"
#include "inputlib/bindings/InputFaceButtonSwap.h"

using namespace twl;
using namespace inputlib;

//  1 function input_swap_gamepad_ab(_state) {
//  2     __input_initialize();
//  3     if (_state == global.__input_swap_ab) return;
//  4     global.__input_swap_ab = _state;
//  5     if (global.__input_default_profile_dict == undefined) return;
//  6     var _swapped = [];
//  7     var _profile_names = variable_struct_get_names(global.__input_default_profile_dict);
//  8     var _p = 0;
//  9     repeat(array_length(_profile_names)) {
// 10         var _profile_name = _profile_names[_p];
// 11         var _profile_struct = global.__input_default_player.__profiles_dict[$ _profile_name];
// 12         var _v = 0;
// 13         repeat(array_length(global.__input_basic_verb_array)) {
// 14             var _verb = global.__input_basic_verb_array[_v];
// 15             var _alternate_array = _profile_struct[$ _verb];
// 16             var _a = 0;
// 17             repeat(array_length(_alternate_array)) {
// 18                 <_alternate_array[_a] exchanged between gp_face1 and gp_face2 unless _swapped holds it, with the trace; relabelled; pushed onto _swapped>
// 19                 ++_a;
// 20             }
// 21             ++_v;
// 22         }
// 23         ++_p;
// 24     }
// 25     input_system_reset();
// 26 }
TWL_SCRIPT(input_swap_gamepad_ab)
{
    const Value state = frame.Arg(0);
    frame.Line(2);
    Initialize(self, other);
    frame.Line(3);
    if (QuietEqual(state, GetGlobal(n___input_swap_ab))) return Undefined();
    frame.Line(4);
    SetGlobal(n___input_swap_ab, state);
    frame.Line(5);
    const Value defaultProfiles = GetGlobal(n___input_default_profile_dict);
    if (defaultProfiles.IsUndefined()) return Undefined();
    frame.Line(6);
    const Value swapped = Array();
    frame.Line(7);
    const Value profileNames = Call(f_variable_struct_get_names, self, other, defaultProfiles);
    const Value verbs = GetGlobal(n___input_basic_verb_array);
    const Value profiles = Get(GetGlobal(n___input_default_player), n___profiles_dict);
    frame.Line(9);
    const int32_t profileCount = Call(f_array_length, self, other, profileNames).ToInt32();
    for (int32_t p = 0; p < profileCount; ++p) {
        frame.Line(10);
        const Value profileName = profileNames.At(Real(p));
        frame.Line(11);
        const Value profile = GetByName(profiles, profileName);
        frame.Line(13);
        const int32_t verbCount = Call(f_array_length, self, other, verbs).ToInt32();
        for (int32_t v = 0; v < verbCount; ++v) {
            frame.Line(14);
            const Value verb = verbs.At(Real(v));
            frame.Line(15);
            const Value alternates = GetByName(profile, verb);
            frame.Line(17);
            const int32_t count = Call(f_array_length, self, other, alternates).ToInt32();
            for (int32_t a = 0; a < count; ++a) {
                frame.Line(18);
                InputFaceButtonSwap(self, other, alternates.At(Real(a)), swapped, profileName, verb, Real(a));
            }
        }
    }
    frame.Line(25);
    Call(twl_Script_input_system_reset, self, other);
    return Undefined();
}
