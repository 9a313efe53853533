#include "inputlib/verbs/InputVerbCheck.h"

#include "inputlib/InputInternal.h"

using namespace twl;

namespace inputlib {

bool VerbCheckStart(Frame& frame, PTObjectBase* self, PTObjectBase* other, CompiledFunction check, const Value& verb,
                    const Value& playerIndex, const Value& a, const Value& b, Value& answerOrState)
{
    frame.Line(2);
    Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    if (Call(f_is_array, self, other, verb)) {
        frame.Line(4);
        const int32_t count = Call(f_array_length, self, other, verb).ToInt32();
        for (int32_t i = 0; i < count; ++i) {
            if (Call(check, self, other, verb.At(i), playerIndex, a, b)) {
                answerOrState = Bool(true);
                return true;
            }
        }
        frame.Line(5);
        answerOrState = Bool(false);
        return true;
    }
    frame.Line(7);
    answerOrState = Call(twl_Script___input_get_verb_state, self, other, verb, playerIndex);
    return false;
}

Value VerbCheck(Frame& frame, PTObjectBase* self, PTObjectBase* other, const VerbCheckKind& kind)
{
    const Value verb = frame.Arg(0);
    const Value playerIndex = frame.Arg(1).IsUndefined() ? Real(0) : frame.Arg(1);
    const Value buffer = frame.Arg(2).IsUndefined() ? Real(0) : frame.Arg(2);
    Value state;
    if (VerbCheckStart(frame, self, other, kind.check, verb, playerIndex, buffer, Undefined(), state)) return state;
    frame.Line(8);
    if (Get(state, n___inactive)) return Bool(false);
    frame.Line(9);
    if (buffer <= Real(0)) {
        if (kind.honoursCleared && GetGlobal(n___input_cleared)) return Bool(false);
        return Get(state, kind.flag);
    }
    frame.Line(10);
    const Value time = Get(state, kind.time);
    return Bool(time >= Real(0) && Call(twl_Script___input_get_time, self, other) - time <= buffer);
}

} // namespace inputlib
