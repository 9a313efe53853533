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

// A real or a bool, whose truth the check tests in place.
bool IsNumber(const RValue* value)
{
    return value && (value->Kind() == VALUE_REAL || value->Kind() == VALUE_BOOL);
}

// A global's own member where the global object keeps it; null where the kit's read decides.
const RValue* GlobalMember(const Name& name)
{
    if (const RValue* member = twl::detail::GlobalMemberAtHint(name); member && member->Kind() != VALUE_UNSET)
        [[likely]]
        return member;
    if (!GlobalObject) return nullptr;
    const RValue* member = twl::detail::OwnMember(GlobalObject, name);
    if (!member || member->Kind() == VALUE_UNSET || twl::detail::IsAccessorMember(member)) return nullptr;
    return member;
}

// The plain struct an object value holds, else null.
PTObjectBase* PlainStruct(const RValue* value)
{
    if (!value || value->Kind() != VALUE_OBJECT) return nullptr;
    PTObjectBase* object = value->AsObject();
    return object && object->m_kind == OBJECT_KIND_STRUCT ? object : nullptr;
}

// The unbuffered check of one verb named by a string, for a player index that needs no report,
// with every member it reads a plain one: the answer the lines 2 to 9 give, read where the
// members lie. False where the general path must decide (it then reads everything again; the
// reads here changed nothing).
bool VerbCheckInPlace(const RValue* name, const RValue* playerIndex, const RValue* buffer, const VerbCheckKind& kind,
                      Value& answer)
{
    static uint32_t dictHint = 0;
    static IdHints stateHints;
    static IdHints flagHints;
    if (name->Kind() != VALUE_STRING || buffer->Kind() != VALUE_REAL || playerIndex->Kind() != VALUE_REAL) return false;
    const double index = playerIndex->AsReal();
    const InputConstant& maxPlayers = InputConfig_Table().INPUT_MAX_PLAYERS;
    if (maxPlayers.kind != InputConstant::Kind::Number || std::isnan(index) || index < 0 ||
        Compare_Reals(index, maxPlayers.number, Compare_GetEpsilon()) != -1)
        return false;
    // A buffer of 0 within the epsilon is no buffer either way: the script compares it too.
    if (Compare_Reals(buffer->AsReal(), 0, Compare_GetEpsilon()) == 1) return false;
    const RValue* players = GlobalMember(n___input_players);
    RefDynamicArrayOfRValue* entries = players && players->Kind() == VALUE_ARRAY ? players->AsArray() : nullptr;
    const int32_t at = Convert_TruncToInt32(index);
    if (!entries || at >= entries->m_length) return false;
    // As the player's checked read stamps it.
    Array_StampOwner(entries);
    PTObjectBase* player = PlainStruct(&entries->m_items[at]);
    PTObjectBase* dict = PlainStruct(SiteMember(player, n___verb_state_dict.Id(), dictHint));
    const int32_t id = Code_Variable_FindHeld(name);
    if (!dict || id < VARIABLE_ID_FIRST_NAMED) return false;
    PTObjectBase* state = PlainStruct(SiteMember(dict, id, stateHints.For(id)));
    if (!state) return false;
    static uint32_t inactiveHint = 0;
    const RValue* inactive = SiteMember(state, n___inactive.Id(), inactiveHint);
    if (!IsNumber(inactive)) return false;
    if (inactive->AsReal() > 0.5) {
        answer = Bool(false);
        return true;
    }
    if (kind.honoursCleared) {
        const RValue* cleared = GlobalMember(n___input_cleared);
        if (!IsNumber(cleared)) return false;
        if (cleared->AsReal() > 0.5) {
            answer = Bool(false);
            return true;
        }
    }
    const RValue* flag = SiteMember(state, kind.flag.Id(), flagHints.For(kind.flag.Id()));
    if (!flag) return false;
    answer = Value::CopyOf(flag);
    return true;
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
    // The arguments read where the caller holds them first; copied only for the general path.
    {
        static const Value zero = Real(0);
        const auto argument = [&frame](int i) -> const RValue* {
            const RValue* held = frame.ArgRaw(i);
            return held && held->Kind() != VALUE_UNDEFINED ? held : zero.Raw();
        };
        const RValue* verb = frame.ArgRaw(0);
        Value answer;
        if (verb && VerbCheckInPlace(verb, argument(1), argument(2), kind, answer)) return answer;
    }
    const Value verb = frame.Arg(0);
    Value playerIndex = frame.Arg(1);
    if (playerIndex.IsUndefined()) playerIndex = Real(0);
    Value buffer = frame.Arg(2);
    if (buffer.IsUndefined()) buffer = Real(0);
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
