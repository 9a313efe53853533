#include "inputlib/verbs/InputVerbCheck.h"

#include "inputlib/InputInternal.h"
#include "inputlib/InputSiteAccess.h"

using namespace twl;

namespace inputlib {

namespace {

// A player index __input_verify_player_index lets pass without a report: a real, not NaN, from
// 0 to below INPUT_MAX_PLAYERS. Every other value goes to the script, which decides and reports.
bool PlainPlayerIndex(const Value& playerIndex)
{
    if (!playerIndex.IsReal()) return false;
    const double index = playerIndex.Raw()->AsReal();
    return !std::isnan(index) && index >= 0 && playerIndex < INPUT_MAX_PLAYERS();
}

// is_array's and is_struct's tests, made where they are needed instead of through the built-ins.
bool IsArray(const Value& value)
{
    return value.Raw()->Kind() == VALUE_ARRAY;
}

bool IsStruct(const Value& value)
{
    const RValue* raw = value.Raw();
    return raw->Kind() == VALUE_OBJECT && raw->AsObject() && raw->AsObject()->m_kind != OBJECT_KIND_INSTANCE;
}

// The verb's state as __input_get_verb_state finds it, when it finds a struct (it reports
// nothing then); undefined when the script must look and report.
Value FoundVerbState(const Value& verb, const Value& playerIndex)
{
    static uint32_t dictHint = 0;
    static ByNameSite stateSite;
    const Value players = GetGlobal(n___input_players);
    const int32_t index = playerIndex.ToInt32();
    const RefDynamicArrayOfRValue* entries = IsArray(players) ? players.Raw()->AsArray() : nullptr;
    if (!entries || index >= entries->m_length) return Undefined();
    const Value player = players.At(index);
    if (!IsStruct(player)) return Undefined();
    const Value dict = GetAt(player, n___verb_state_dict, dictHint);
    if (!IsStruct(dict)) return Undefined();
    const Value state = stateSite.Get(dict, verb);
    return IsStruct(state) ? state : Undefined();
}

} // namespace

bool VerbCheckStart(Frame& frame, PTObjectBase* self, PTObjectBase* other, CompiledFunction check, const Value& verb,
                    const Value& playerIndex, const Value& a, const Value& b, Value& answerOrState)
{
    frame.Line(2);
    const bool plainIndex = PlainPlayerIndex(playerIndex);
    if (!plainIndex) Call(twl_Script___input_verify_player_index, self, other, playerIndex);
    frame.Line(3);
    if (IsArray(verb)) {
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
    answerOrState = plainIndex ? FoundVerbState(verb, playerIndex) : Undefined();
    if (answerOrState.IsUndefined())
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
    static uint32_t inactiveHint = 0;
    static IdHints flagHints;
    frame.Line(8);
    if (GetAt(state, n___inactive, inactiveHint)) return Bool(false);
    frame.Line(9);
    if (buffer <= Real(0)) {
        if (kind.honoursCleared && GetGlobal(n___input_cleared)) return Bool(false);
        return GetAt(state, kind.flag, flagHints);
    }
    frame.Line(10);
    const Value time = GetAt(state, kind.time, flagHints);
    return Bool(time >= Real(0) && Call(twl_Script___input_get_time, self, other) - time <= buffer);
}

} // namespace inputlib
