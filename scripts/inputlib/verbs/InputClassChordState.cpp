// A player's chord state (__input_class_chord_state): the state machine that, once a library tick,
// reads the player's verb states of the chord's verbs and answers whether the chord is on: idle
// until one of them is held, collecting until all are held within the time limit (or the limit
// passes), on while all stay held, spent after a failure or a release until none is held.

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Whether any verb of the list is held (want true), or any is not held (want false), in the
// player's verb states; the scan stops at the first that decides it.
bool AnyVerbHeldIs(const Value& verbs, const Value& verbStates, bool want, PTObjectBase* self, PTObjectBase* other)
{
    const int32_t count = Call(f_array_length, self, other, verbs).ToInt32();
    for (int32_t i = 0; i < count; ++i)
        if (bool(Get(GetByName(verbStates, verbs.At(i)), n_held)) == want) return true;
    return false;
}

} // namespace

//  1 static __evaluate = function(_verb_state_dict) {
//  2     var _verb_array = __definition_struct.__verb_array;
//  3     switch(__state) {
//  4         case 0: if (<any verb held>) { __start_time = __input_get_time(); __state = 1; return __evaluate(_verb_state_dict); } return false;
//  5         case 1: if ((__input_get_time() - __start_time) > __definition_struct.__max_time_between_presses) { __state = 3; return false; }
//  6                 if (<any verb not held>) return false;
//  7                 __state = 2; return true;
//  8         case 2: if (<any verb not held>) { __state = 3; return false; } return true;
//  9         case 3: if (<any verb held>) return false;
// 10                 __start_time = infinity; __state = 0; return false;
// 11         default: __input_error("State \"", __state, "\" not recognised"); break;
// 12     }
// 13 };
TWL_SCRIPT(__input_class_chord_state___evaluate)
{
    const Value verbStates = frame.Arg(0);
    frame.Line(2);
    const Value definition = Get(self, n___definition_struct);
    const Value verbs = Get(definition, n___verb_array);
    frame.Line(3);
    const Value state = Get(self, n___state);
    if (state == Real(kChordIdle)) {
        frame.Line(4);
        if (!AnyVerbHeldIs(verbs, verbStates, true, self, other)) return Bool(false);
        Set(self, n___start_time, Call(twl_Script___input_get_time, self, other));
        Set(self, n___state, Real(kChordCollecting));
        return CallOwn(self, n___evaluate, verbStates);
    }
    if (state == Real(kChordCollecting)) {
        frame.Line(5);
        if (Call(twl_Script___input_get_time, self, other) - Get(self, n___start_time) >
            Get(definition, n___max_time_between_presses)) {
            Set(self, n___state, Real(kChordSpent));
            return Bool(false);
        }
        frame.Line(6);
        if (AnyVerbHeldIs(verbs, verbStates, false, self, other)) return Bool(false);
        frame.Line(7);
        Set(self, n___state, Real(kChordOn));
        return Bool(true);
    }
    if (state == Real(kChordOn)) {
        frame.Line(8);
        if (!AnyVerbHeldIs(verbs, verbStates, false, self, other)) return Bool(true);
        Set(self, n___state, Real(kChordSpent));
        return Bool(false);
    }
    if (state == Real(kChordSpent)) {
        frame.Line(9);
        if (AnyVerbHeldIs(verbs, verbStates, true, self, other)) return Bool(false);
        frame.Line(10);
        Set(self, n___start_time, Real(kInfinity));
        Set(self, n___state, Real(kChordIdle));
        return Bool(false);
    }
    frame.Line(11);
    ReportError(self, other, kStateQuote, state, kNotRecognised);
    return Undefined();
}

namespace {

const MethodMember kMethods[] = {
    {n___evaluate, twl_Script___input_class_chord_state___evaluate},
};

} // namespace

//  1 function __input_class_chord_state(_name, _definition_struct) constructor {
//  2     static __evaluate = function(_verb_state_dict) { ... };
//  3     __name = _name;
//  4     __definition_struct = _definition_struct;
//  5     __start_time = infinity;
//  6     __state = 0;
//  7 }
TWL_CONSTRUCTOR(__input_class_chord_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        SetSharedMethods(frame.Statics(), kMethods);
    }
    frame.Line(3);
    Set(self, n___name, frame.Arg(0));
    frame.Line(4);
    Set(self, n___definition_struct, frame.Arg(1));
    frame.Line(5);
    Set(self, n___start_time, Real(kInfinity));
    frame.Line(6);
    Set(self, n___state, Real(kChordIdle));
    return Undefined();
}
