// The verb state (__input_class_verb_state): what the library knows of one verb for one player.
// Each library tick the player clears it (__clear), writes this tick's value into it and ticks it
// (tick), which derives held, pressed and released with their times and their double, long,
// quick and toggle variants; the checks only read what tick leaves. Both methods are shared
// through the constructor's statics struct.
//
// Times are library frames; -1 means never. A press is a double press only after a real press,
// and the cooldown runs only after a real release: -1 taken as a time made a first press while
// the clock is below 11 a double press, and blocked a cooldown verb for the first half second.
// The press that makes a consumed verb active again forgets the long times of the hold made
// while it was consumed, which the buffered long checks would report from that press on.

#include "inputlib/verbs/InputVerbStateFields.h"
#include "inputlib/verbs/InputVerbTable.h"

#include "inputlib/InputInternal.h"
#include "inputlib/InputSiteAccess.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int32_t kMemberCount = 41;
constexpr double kNever = -1;
// The source value a momentary press must rise above to flip a toggled verb.
constexpr double kToggleThreshold = 0.1;
// game_get_speed's kind for frames per second.
constexpr double kGameSpeedFps = 0;

bool IsBasicVerb(const Value& type)
{
    return QuietEqual(type, Int64(0));
}

// Whether the accessibility option whose switch and dictionary these are covers this basic verb.
bool OptionCovers(const Name& state, const Name& dict, PTObjectBase* self)
{
    return GetGlobal(state) && IsBasicVerb(GetAt(self, n_type, INPUT_SITE_HINT())) &&
           ExistsByName(GetGlobal(dict), GetAt(self, n_name, INPUT_SITE_HINT()));
}

// The members the clear and the tick read and write, each found at its first access in a call.
enum VerbStateMember : size_t {
    kPreviousValue,
    kValue,
    kPreviousRawAnalogue,
    kRawAnalogue,
    kRaw,
    kPress,
    kHeld,
    kRelease,
    kDoublePress,
    kDoubleRelease,
    kLongPress,
    kLongRelease,
    kQuickPress,
    kTogglePrevValue,
    kToggleValue,
    kToggleState,
    kReleaseTime,
    kPlayer,
    kHeldTime,
    kPreviousHeld,
    kConsumed,
    kLongPressTime,
    kLongHeldTime,
    kLongReleaseTime,
    kPressTime,
    kDoublePressTime,
    kDoubleHeld,
    kDoubleHeldTime,
    kDoubleReleaseTime,
    kLongHeld,
    kGroupInactive,
    kInactive,
    kRawHistoryArray,
    kMaxThreshold,
    kMinThreshold,
    kQuickPressTime,
    kMemberUses
};

using VerbStateMembers = StructMembers<kMemberUses>;

const VerbStateMembers::Names kMemberNames = {
    &n_previous_value,
    &n_value,
    &n_previous_raw_analogue,
    &n_raw_analogue,
    &n_raw,
    &n_press,
    &n_held,
    &n_release,
    &n_double_press,
    &n_double_release,
    &n_long_press,
    &n_long_release,
    &n___quick_press,
    &n___toggle_prev_value,
    &n___toggle_value,
    &n___toggle_state,
    &n_release_time,
    &n___player,
    &n_held_time,
    &n_previous_held,
    &n___consumed,
    &n_long_press_time,
    &n_long_held_time,
    &n_long_release_time,
    &n_press_time,
    &n_double_press_time,
    &n_double_held,
    &n_double_held_time,
    &n_double_release_time,
    &n_long_held,
    &n___group_inactive,
    &n___inactive,
    &n___raw_history_array,
    &n_max_threshold,
    &n_min_threshold,
    &n___quick_press_time,
};

// Where the two methods found each member last (every verb state is made by one constructor).
VerbStateMembers::Hints s_memberHints = {};

} // namespace

namespace inputlib {

const Name* const kVerbStateSlotNames[kVerbStateSlots] = {
    &n_name,
    &n_type,
    &n___player,
    &n___inactive,
    &n___group_inactive,
    &n___consumed,
    &n_previous_value,
    &n_previous_raw_analogue,
    &n_value,
    &n_raw,
    &n_analogue,
    &n_raw_analogue,
    &n_min_threshold,
    &n_max_threshold,
    &n_force_value,
    &n_force_analogue,
    &n_previous_held,
    &n_press,
    &n_held,
    &n_release,
    &n_press_time,
    &n_held_time,
    &n_release_time,
    &n_double_press,
    &n_double_held,
    &n_double_release,
    &n_double_press_time,
    &n_double_held_time,
    &n_double_release_time,
    &n_long_press,
    &n_long_held,
    &n_long_release,
    &n_long_press_time,
    &n_long_held_time,
    &n_long_release_time,
    &n___quick_press,
    &n___quick_press_time,
    &n___toggle_prev_value,
    &n___toggle_value,
    &n___toggle_state,
    &n___raw_history_array,
};
static_assert(kVerbStateSlots == kMemberCount);

int32_t g_verbStateSlotIds[kVerbStateSlots];
uint32_t g_verbStateSlotIdsGeneration = 0;

const int32_t* VerbStateSlotIdsRead()
{
    for (int32_t k = 0; k < kVerbStateSlots; ++k) g_verbStateSlotIds[k] = kVerbStateSlotNames[k]->Id();
    g_verbStateSlotIdsGeneration = g_VariableGeneration;
    return g_verbStateSlotIds;
}

} // namespace inputlib

namespace {

// The block slots of a plain struct's map that run at least to slot last; else null.
VariableMapSlot* BlockSlots(PTObjectBase* state, int32_t last)
{
    if (!state || state->m_kind != OBJECT_KIND_STRUCT || state == GlobalObject || state->m_slots) return nullptr;
    VariableMap* map = state->m_variables;
    if (!map || map->slotUsed <= uint32_t(last)) return nullptr;
    return map->Slots();
}

// Whether each slot holds its member.
template <VerbStateSlot... K>
bool IdsHold(const VariableMapSlot* slots)
{
    const int32_t* ids = VerbStateSlotIds();
    return ((slots[K].id == ids[K]) & ...);
}

// Whether no slot holds an object (an accessor, which the kit would run; an object where these
// members hold numbers is left to the script) or a pointee.
template <VerbStateSlot... K>
bool KindsPlain(const VariableMapSlot* slots)
{
    constexpr uint32_t kHolding = OWNING_KINDS_MASK | (1u << VALUE_PTR);
    return (!((kHolding >> (slots[K].value.kind & 0x1F)) & 1) & ...);
}

// A real or a bool: what the script's truth test and comparisons take without a call.
bool IsNumber(const RValue& value)
{
    const RValueKind kind = value.Kind();
    return kind == VALUE_REAL || kind == VALUE_BOOL;
}

// The truth test of a real or a bool.
bool Truth(const RValue& value)
{
    return value.AsReal() > 0.5;
}

// Whether the member holds exactly what Real(d) or Bool(b) makes: its kind, no flags, the bits.
bool IsExactly(const RValue& value, RValueKind kind, double d)
{
    return value.kind == uint32_t(kind) && value.flags == 0 && value.v64 == __builtin_bit_cast(int64_t, d);
}

// Two members alike in kind, flags and bits, neither holding a reference.
bool Alike(const RValue& a, const RValue& b)
{
    return IsNumber(a) && a.kind == b.kind && a.flags == b.flags && a.v64 == b.v64;
}

[[gnu::always_inline]] inline void StoreReal(PTObjectBase* state, RValue& member, double d)
{
    VerbStateStore(state, member, __builtin_bit_cast(uint64_t, d), 0, VALUE_REAL);
}

[[gnu::always_inline]] inline void StoreBool(PTObjectBase* state, RValue& member, bool b)
{
    VerbStateStore(state, member, __builtin_bit_cast(uint64_t, b ? 1.0 : 0.0), 0, VALUE_BOOL);
}

[[gnu::always_inline]] inline void StoreCopy(PTObjectBase* state, RValue& member, const RValue& from)
{
    VerbStateStore(state, member, from);
}

// A global's own member, where the global object keeps it; null where the kit's read decides
// (absent, unset, an accessor).
const RValue* GlobalMember(const Name& name)
{
    if (!GlobalObject) return nullptr;
    const RValue* member = twl::detail::OwnMember(GlobalObject, name);
    if (!member || member->Kind() == VALUE_UNSET || twl::detail::IsAccessorMember(member)) return nullptr;
    return member;
}

// A switch the script tests for truth, off.
bool SwitchOff(const Name& name)
{
    const RValue* value = GlobalMember(name);
    return value && IsNumber(*value) && !Truth(*value);
}

// A configuration constant that is a plain number, as the script compares it.
bool ConstantNumber(const InputConstant& constant, double& number)
{
    number = constant.number;
    return constant.kind == InputConstant::Kind::Number;
}

// A method the constructor set on its statics, known by its object and the epoch of its birth (an
// address a later object takes has a later epoch).
struct SharedMethod {
    PTObjectBase* object = nullptr;
    uint32_t epoch = 0;

    void Note(PTObjectBase* noted)
    {
        object = noted;
        epoch = noted ? noted->m_creationEpoch : 0;
    }
    bool Is(const RValue* value) const
    {
        return value && value->Kind() == VALUE_OBJECT && object && value->AsObject() == object &&
               object->m_creationEpoch == epoch;
    }
};

SharedMethod s_statics;
SharedMethod s_clearMethod;
SharedMethod s_tickMethod;

// The state of a member call of name when that call runs the shared method, else null: the kit's
// member call takes the struct's own member first, then its prototype's.
PTObjectBase* CallsShared(const Value& state, const Name& name, const SharedMethod& method, uint32_t& hint)
{
    const RValue* held = state.Raw();
    PTObjectBase* object = held->Kind() == VALUE_OBJECT ? held->AsObject() : nullptr;
    if (!object || object->m_kind != OBJECT_KIND_STRUCT || object->m_slots || !object->m_variables) return nullptr;
    if (VariableMap_Find(object->m_variables, name.Id())) return nullptr;
    PTObjectBase* prototype = object->m_prototype;
    if (!prototype || prototype != s_statics.object || prototype->m_creationEpoch != s_statics.epoch) return nullptr;
    return method.Is(twl::detail::OwnMember(prototype, name.Id(), hint)) ? object : nullptr;
}

void NoteSharedMethods(const Value& statics)
{
    PTObjectBase* object = statics.Raw()->Kind() == VALUE_OBJECT ? statics.Raw()->AsObject() : nullptr;
    s_statics.Note(object);
    const auto method = [&](const Name& name) -> PTObjectBase* {
        const RValue* member = object ? twl::detail::OwnMember(object, name) : nullptr;
        return member && member->Kind() == VALUE_OBJECT ? member->AsObject() : nullptr;
    };
    s_clearMethod.Note(method(n___clear));
    s_tickMethod.Note(method(n_tick));
}

} // namespace

namespace inputlib {

bool VerbTickGlobals::Read()
{
    if (!SwitchOff(n___input_toggle_momentary_state) || !SwitchOff(n___input_cooldown_state)) return false;
    const RValue* frameTime = GlobalMember(n___input_frame);
    const RValue* current = GlobalMember(n___input_current_time);
    // The current time is copied to the owner: a value with a reference would take the owner's
    // stamp from whoever runs, which only the script's own frame gives it.
    if (!frameTime || frameTime->Kind() != VALUE_REAL || !current || current->Owns() || current->Kind() == VALUE_PTR)
        return false;
    time = Value::CopyOf(frameTime);
    currentTime = Value::CopyOf(current);
    const InputConfigTable& config = InputConfig_Table();
    return ConstantNumber(config.INPUT_DOUBLE_DELAY, doubleDelay) && ConstantNumber(config.INPUT_LONG_DELAY, longDelay);
}

namespace {

#define TWL_CLEAR_SLOTS_                                                                                               \
    kSlotPreviousValue, kSlotPreviousRawAnalogue, kSlotValue, kSlotRaw, kSlotRawAnalogue, kSlotPress, kSlotHeld,       \
        kSlotRelease, kSlotDoublePress, kSlotDoubleRelease, kSlotLongPress, kSlotLongRelease, kSlotQuickPress,         \
        kSlotTogglePrevValue, kSlotToggleValue

template <bool kCheckIds>
bool ClearOn(PTObjectBase* state, VariableMapSlot* slots)
{
    if (!slots) return false;
    if constexpr (kCheckIds)
        if (!IdsHold<TWL_CLEAR_SLOTS_>(slots)) return false;
    const auto at = [slots](VerbStateSlot slot) -> RValue& { return slots[slot].value; };
    // At rest the stores would put back what is there. Every member read here is then a plain
    // number, so the test of their kinds comes after.
    const bool resting = IsExactly(at(kSlotValue), VALUE_REAL, 0) && Alike(at(kSlotPreviousValue), at(kSlotValue)) &&
                         IsExactly(at(kSlotRaw), VALUE_REAL, 0) &&
                         Alike(at(kSlotPreviousRawAnalogue), at(kSlotRawAnalogue)) &&
                         IsExactly(at(kSlotPress), VALUE_BOOL, 0) && IsExactly(at(kSlotHeld), VALUE_BOOL, 0) &&
                         IsExactly(at(kSlotRelease), VALUE_BOOL, 0) && IsExactly(at(kSlotDoublePress), VALUE_BOOL, 0) &&
                         IsExactly(at(kSlotDoubleRelease), VALUE_BOOL, 0) &&
                         IsExactly(at(kSlotLongPress), VALUE_BOOL, 0) &&
                         IsExactly(at(kSlotLongRelease), VALUE_BOOL, 0) &&
                         IsExactly(at(kSlotQuickPress), VALUE_BOOL, 0) &&
                         IsExactly(at(kSlotToggleValue), VALUE_REAL, 0) &&
                         Alike(at(kSlotTogglePrevValue), at(kSlotToggleValue));
    if (resting) return true;
    if (!KindsPlain<TWL_CLEAR_SLOTS_>(slots)) return false;
    StoreCopy(state, at(kSlotPreviousValue), at(kSlotValue));
    StoreCopy(state, at(kSlotPreviousRawAnalogue), at(kSlotRawAnalogue));
    StoreReal(state, at(kSlotValue), 0);
    StoreReal(state, at(kSlotRaw), 0);
    for (VerbStateSlot flag : {kSlotPress, kSlotHeld, kSlotRelease, kSlotDoublePress, kSlotDoubleRelease,
                               kSlotLongPress, kSlotLongRelease, kSlotQuickPress})
        StoreBool(state, at(flag), false);
    StoreCopy(state, at(kSlotTogglePrevValue), at(kSlotToggleValue));
    StoreReal(state, at(kSlotToggleValue), 0);
    return true;
}

#undef TWL_CLEAR_SLOTS_

#define TWL_TICK_SLOTS_                                                                                                \
    kSlotInactive, kSlotGroupInactive, kSlotConsumed, kSlotPreviousRawAnalogue, kSlotValue, kSlotRawAnalogue,          \
        kSlotPreviousHeld, kSlotPress, kSlotHeld, kSlotRelease, kSlotPressTime, kSlotHeldTime, kSlotReleaseTime,       \
        kSlotDoublePress, kSlotDoubleHeld, kSlotDoubleRelease, kSlotDoublePressTime, kSlotDoubleHeldTime,              \
        kSlotDoubleReleaseTime, kSlotLongPress, kSlotLongHeld, kSlotLongRelease, kSlotLongPressTime,                   \
        kSlotLongHeldTime, kSlotLongReleaseTime, kSlotToggleValue

// A verb at rest in the tick: nothing held now or before, no long or double hold, no analogue
// reading nor a change of it, the inactive flag already what it becomes. The script then stores
// back what each member holds and reads no other member, so nothing else need be tested.
bool TickResting(const VariableMapSlot* slots)
{
    const auto at = [slots](VerbStateSlot slot) -> const RValue& { return slots[slot].value; };
    const RValue& value = at(kSlotValue);
    if (value.Kind() != VALUE_REAL || Compare_Reals(value.AsReal(), 0, Compare_GetEpsilon()) == 1) return false;
    if (!IsExactly(at(kSlotHeld), VALUE_BOOL, 0) || !IsExactly(at(kSlotPreviousHeld), VALUE_BOOL, 0) ||
        !IsExactly(at(kSlotLongHeld), VALUE_BOOL, 0))
        return false;
    const RValue& doubleHeld = at(kSlotDoubleHeld);
    const RValue& group = at(kSlotGroupInactive);
    const RValue& consumed = at(kSlotConsumed);
    if (!IsNumber(doubleHeld) || Truth(doubleHeld) || !IsNumber(group) || !IsNumber(consumed)) return false;
    if (!IsExactly(at(kSlotInactive), VALUE_BOOL, Truth(group) || Truth(consumed) ? 1 : 0)) return false;
    const RValue& rawAnalogue = at(kSlotRawAnalogue);
    if (!IsNumber(rawAnalogue) || Truth(rawAnalogue) || !Alike(rawAnalogue, at(kSlotPreviousRawAnalogue))) return false;
    return Alike(at(kSlotToggleValue), value);
}

template <bool kCheckIds>
bool TickOn(PTObjectBase* state, VariableMapSlot* slots, const VerbTickGlobals& globals)
{
    if (!slots) return false;
    // The owner is a struct, checked where it is written.
    if constexpr (kCheckIds)
        if (slots[kSlotPlayer].id != VerbStateSlotIds()[kSlotPlayer] || !IdsHold<TWL_TICK_SLOTS_>(slots)) return false;
    if (TickResting(slots)) return true;
    if (!KindsPlain<TWL_TICK_SLOTS_>(slots)) return false;
    const auto at = [slots](VerbStateSlot slot) -> RValue& { return slots[slot].value; };

    // Everything the script tests, read first: the native path runs only where the script would
    // compute without a call, raise nothing and run no other code.
    if (at(kSlotValue).Kind() != VALUE_REAL || at(kSlotPressTime).Kind() != VALUE_REAL) return false;
    for (VerbStateSlot tested : {kSlotHeld, kSlotPreviousHeld, kSlotConsumed, kSlotDoubleHeld, kSlotLongHeld,
                                 kSlotGroupInactive, kSlotInactive, kSlotRawAnalogue, kSlotPreviousRawAnalogue})
        if (!IsNumber(at(tested))) return false;
    const double epsilon = Compare_GetEpsilon();
    const bool positive = Compare_Reals(at(kSlotValue).AsReal(), 0, epsilon) == 1;
    PTObjectBase* player = nullptr;
    RValue* lastInputTime = nullptr;
    if (positive) {
        const RValue& owner = at(kSlotPlayer);
        player = owner.Kind() == VALUE_OBJECT ? owner.AsObject() : nullptr;
        lastInputTime = SiteMember(player, n___last_input_time.Id(), INPUT_SITE_HINT());
        if (!lastInputTime) return false;
    }
    // The raw history is the script's business: analogue input, and the clearing of the history
    // (a new array) when the verb turns inactive or its analogue reading changes.
    const bool heldNow = positive || Truth(at(kSlotHeld));
    const bool edge = heldNow != Truth(at(kSlotPreviousHeld));
    const bool consumedNow = edge && heldNow ? false : Truth(at(kSlotConsumed));
    const bool inactive = Truth(at(kSlotGroupInactive)) || consumedNow;
    if (Truth(at(kSlotRawAnalogue)) || (inactive && !Truth(at(kSlotInactive)))) return false;
    if (!Alike(at(kSlotRawAnalogue), at(kSlotPreviousRawAnalogue)) &&
        Compare(Value::CopyOf(&at(kSlotRawAnalogue)), Value::CopyOf(&at(kSlotPreviousRawAnalogue))) != 0)
        return false;

    // At rest every store would put back what is there.
    if (!positive && !heldNow && !edge && IsExactly(at(kSlotHeld), VALUE_BOOL, 0) &&
        IsExactly(at(kSlotPreviousHeld), VALUE_BOOL, 0) && IsExactly(at(kSlotLongHeld), VALUE_BOOL, 0) &&
        !Truth(at(kSlotDoubleHeld)) && IsExactly(at(kSlotInactive), VALUE_BOOL, inactive ? 1 : 0) &&
        Alike(at(kSlotToggleValue), at(kSlotValue)))
        return true;

    const RValue& time = *globals.time.Raw();
    const double now = time.AsReal();
    StoreCopy(state, at(kSlotToggleValue), at(kSlotValue));
    if (positive) {
        twl::detail::StoreMember(player, lastInputTime, *globals.currentTime.Raw());
        StoreBool(state, at(kSlotHeld), true);
        StoreCopy(state, at(kSlotHeldTime), time);
    }
    const bool held = Truth(at(kSlotHeld));
    if (held != Truth(at(kSlotPreviousHeld))) {
        if (held) {
            if (Truth(at(kSlotConsumed))) {
                StoreReal(state, at(kSlotLongPressTime), kNever);
                StoreReal(state, at(kSlotLongHeldTime), kNever);
                StoreReal(state, at(kSlotLongReleaseTime), kNever);
            }
            StoreBool(state, at(kSlotConsumed), false);
            const double pressTime = at(kSlotPressTime).AsReal();
            if (Compare_Reals(pressTime, kNever, epsilon) != 0 &&
                Compare_Reals(now - pressTime, globals.doubleDelay, epsilon) == -1) {
                StoreBool(state, at(kSlotDoublePress), true);
                StoreCopy(state, at(kSlotDoublePressTime), time);
                StoreBool(state, at(kSlotDoubleHeld), true);
                StoreCopy(state, at(kSlotDoubleHeldTime), time);
            }
            StoreBool(state, at(kSlotPress), true);
            StoreCopy(state, at(kSlotPressTime), time);
        } else {
            StoreBool(state, at(kSlotRelease), true);
            StoreCopy(state, at(kSlotReleaseTime), time);
            if (Truth(at(kSlotDoubleHeld))) {
                StoreBool(state, at(kSlotDoubleHeld), false);
                StoreBool(state, at(kSlotDoubleRelease), true);
                StoreCopy(state, at(kSlotDoubleReleaseTime), time);
            }
        }
    }
    const bool longHeld = Truth(at(kSlotLongHeld));
    if (held) {
        if (Compare_Reals(now - at(kSlotPressTime).AsReal(), globals.longDelay, epsilon) == 1) {
            if (!longHeld) {
                StoreBool(state, at(kSlotLongPress), true);
                StoreCopy(state, at(kSlotLongPressTime), time);
            }
            StoreBool(state, at(kSlotLongHeld), true);
            StoreCopy(state, at(kSlotLongHeldTime), time);
        }
    } else {
        if (longHeld) {
            StoreBool(state, at(kSlotLongRelease), true);
            StoreCopy(state, at(kSlotLongReleaseTime), time);
        }
        StoreBool(state, at(kSlotLongHeld), false);
    }
    StoreBool(state, at(kSlotPreviousHeld), held);
    if (Truth(at(kSlotDoubleHeld))) StoreCopy(state, at(kSlotDoubleHeldTime), time);
    if (Truth(at(kSlotLongHeld))) StoreCopy(state, at(kSlotLongHeldTime), time);
    StoreBool(state, at(kSlotInactive), Truth(at(kSlotGroupInactive)) || Truth(at(kSlotConsumed)));
    return true;
}

#undef TWL_TICK_SLOTS_

} // namespace

bool VerbStateClearInPlace(PTObjectBase* state)
{
    return ClearOn<true>(state, BlockSlots(state, kSlotToggleValue));
}

bool VerbStateTickInPlace(PTObjectBase* state, const VerbTickGlobals& globals)
{
    return TickOn<true>(state, BlockSlots(state, kSlotToggleValue), globals);
}

bool VerbStateSteps::Clear(const Value& state)
{
    static uint32_t hint = 0;
    PTObjectBase* object = CallsShared(state, n___clear, s_clearMethod, hint);
    if (object && VerbStateClearInPlace(object)) return true;
    Forget();
    return false;
}

bool VerbStateSteps::Tick(const Value& state)
{
    static uint32_t hint = 0;
    if (m_read == Read::No) m_read = m_globals.Read() ? Read::Usable : Read::Unusable;
    PTObjectBase* object = m_read == Read::Usable ? CallsShared(state, n_tick, s_tickMethod, hint) : nullptr;
    if (object && VerbStateTickInPlace(object, m_globals)) return true;
    Forget();
    return false;
}

namespace {

// Whether a member call of name on the proved state runs the shared method.
bool CallsShared(const ProvenVerbState& proven, const Name& name, const SharedMethod& method,
                 VerbStateSteps::Known& known)
{
    using Known = VerbStateSteps::Known;
    // The state has no member of the name of its own (its map's shape proves what the table
    // found), so the call takes its prototype's.
    PTObjectBase* prototype = proven.state->m_prototype;
    if (!prototype || prototype != s_statics.object || prototype->m_creationEpoch != s_statics.epoch) return false;
    if (known == Known::Unknown) {
        static uint32_t hint = 0;
        known = method.Is(twl::detail::OwnMember(prototype, name.Id(), hint)) ? Known::Yes : Known::No;
    }
    return known == Known::Yes;
}

} // namespace

bool VerbStateSteps::Clear(const ProvenVerbState& proven)
{
    if (!proven.ownClear && CallsShared(proven, n___clear, s_clearMethod, m_clearShared) &&
        ClearOn<false>(proven.state, proven.slots))
        return true;
    Forget();
    return false;
}

bool VerbStateSteps::Tick(const ProvenVerbState& proven)
{
    if (m_read == Read::No) m_read = m_globals.Read() ? Read::Usable : Read::Unusable;
    if (m_read == Read::Usable && !proven.ownTick && CallsShared(proven, n_tick, s_tickMethod, m_tickShared) &&
        TickOn<false>(proven.state, proven.slots, m_globals))
        return true;
    Forget();
    return false;
}

} // namespace inputlib

//  1 static __clear = function() {
//  2     previous_value = value;
//  3     previous_raw_analogue = raw_analogue;
//  4     value = 0;
//  5     raw = 0;
//  6     press = false; held = false; release = false;
//  7     double_press = false; double_release = false;
//  8     long_press = false; long_release = false;
//  9     __quick_press = false;
// 10     __toggle_prev_value = __toggle_value;
// 11     __toggle_value = 0;
// 12 };
TWL_SCRIPT(__input_class_verb_state___clear)
{
    if (VerbStateClearInPlace(self)) return Undefined();
    VerbStateMembers members(self, kMemberNames, s_memberHints);
    frame.Line(2);
    members.Set(kPreviousValue, members.Get(kValue));
    frame.Line(3);
    members.Set(kPreviousRawAnalogue, members.Get(kRawAnalogue));
    frame.Line(4);
    const Value zero = Real(0);
    members.Set(kValue, zero);
    frame.Line(5);
    members.Set(kRaw, zero);
    frame.Line(6);
    const Value no = Bool(false);
    members.Set(kPress, no);
    members.Set(kHeld, no);
    members.Set(kRelease, no);
    frame.Line(7);
    members.Set(kDoublePress, no);
    members.Set(kDoubleRelease, no);
    frame.Line(8);
    members.Set(kLongPress, no);
    members.Set(kLongRelease, no);
    frame.Line(9);
    members.Set(kQuickPress, no);
    frame.Line(10);
    members.Set(kTogglePrevValue, members.Get(kToggleValue));
    frame.Line(11);
    members.Set(kToggleValue, zero);
    return Undefined();
}

//  1 static tick = function() {
//  2     var _time = __input_get_time();
//  3     var _clear_history = false;
//  4     __toggle_value = value;
//  5     if (global.__input_toggle_momentary_state && (type == 0) && variable_struct_exists(global.__input_toggle_momentary_dict, name)) {
//  6         if ((__toggle_prev_value < 0.1) && (__toggle_value > 0.1)) __toggle_state = !__toggle_state;
//  7         value = __toggle_state ? 1 : 0; raw = value;
//  8     }
//  9     if (global.__input_cooldown_state && (type == 0) && variable_struct_exists(global.__input_cooldown_dict, name)) {
// 10         if ((release_time != -1) && (_time < release_time + 0.5*game_get_speed(gamespeed_fps))) { value = 0; raw = 0; }
// 11     }
// 12     if (value > 0) {
// 13         __player.__last_input_time = global.__input_current_time;
// 14         held = true;
// 15         held_time = _time;
// 16     }
// 17     if (held != previous_held) {
// 18         if (held) {
// 19             __consumed = false;   (a consumed hold's long times forgotten first)
// 20             if ((press_time != -1) && (_time - press_time < INPUT_DOUBLE_DELAY)) {
// 21                 double_press = true; double_press_time = _time; double_held = true; double_held_time = _time;
// 22             }
// 23             press = true;
// 24             press_time = _time;
// 25         } else {
// 26             release = true;
// 27             release_time = _time;
// 28             if (double_held) { double_held = false; double_release = true; double_release_time = _time; }
// 29         }
// 30     }
// 31     if (held) {
// 32         if (_time - press_time > INPUT_LONG_DELAY) {
// 33             if (!long_held) { long_press = true; long_press_time = _time; }
// 34             long_held = true; long_held_time = _time;
// 35         }
// 36     } else {
// 37         if (long_held) { long_release = true; long_release_time = _time; }
// 38         long_held = false;
// 39     }
// 40     previous_held = held;
// 41     if (double_held) double_held_time = _time;
// 42     if (long_held) long_held_time = _time;
// 43     var _inactive = (__group_inactive || __consumed);
// 44     if (_inactive && !__inactive) {
// 45         _clear_history = true;
// 46     } else if (raw_analogue) {
// 47         var _h = INPUT_QUICK_BUFFER; repeat(INPUT_QUICK_BUFFER) { __raw_history_array[_h] = __raw_history_array[_h - 1]; --_h; }
// 48         __raw_history_array[0] = raw;
// 49         if ((previous_value < max_threshold) && (value >= max_threshold)) {
// 50             var _i = 1;
// 51             repeat(INPUT_QUICK_BUFFER) {
// 52                 if (__raw_history_array[_i] <= min_threshold) { __quick_press = true; __quick_press_time = _time; break; }
// 53                 ++_i;
// 54             }
// 55         }
// 56     } else if (raw_analogue != previous_raw_analogue) {
// 57         _clear_history = true;
// 58     }
// 59     __inactive = _inactive;
// 60     if (_clear_history) __raw_history_array = array_create(INPUT_QUICK_BUFFER + 1, 0);
// 61 };
TWL_SCRIPT(__input_class_verb_state_tick)
{
    if (VerbTickGlobals globals; globals.Read() && VerbStateTickInPlace(self, globals)) return Undefined();
    VerbStateMembers members(self, kMemberNames, s_memberHints);
    frame.Line(2);
    const Value time = Call(twl_Script___input_get_time, self, other);
    frame.Line(3);
    bool clearHistory = false;
    frame.Line(4);
    members.Set(kToggleValue, members.Get(kValue));
    frame.Line(5);
    if (OptionCovers(n___input_toggle_momentary_state, n___input_toggle_momentary_dict, self)) {
        frame.Line(6);
        const Value threshold = Real(kToggleThreshold);
        if (members.Get(kTogglePrevValue) < threshold && members.Get(kToggleValue) > threshold)
            members.Set(kToggleState, Bool(!members.Get(kToggleState)));
        frame.Line(7);
        const Value on = Real(members.Get(kToggleState) ? 1 : 0);
        members.Set(kValue, on);
        members.Set(kRaw, on);
    }
    frame.Line(9);
    if (OptionCovers(n___input_cooldown_state, n___input_cooldown_dict, self)) {
        frame.Line(10);
        const Value releaseTime = members.Get(kReleaseTime);
        if (releaseTime != Real(kNever) &&
            time < releaseTime + Real(0.5) * Call(f_game_get_speed, self, other, Real(kGameSpeedFps))) {
            members.Set(kValue, Real(0));
            members.Set(kRaw, Real(0));
        }
    }
    frame.Line(12);
    if (members.Get(kValue) > Real(0)) {
        frame.Line(13);
        Set(members.Get(kPlayer), n___last_input_time, GetGlobal(n___input_current_time));
        frame.Line(14);
        members.Set(kHeld, Bool(true));
        frame.Line(15);
        members.Set(kHeldTime, time);
    }
    frame.Line(17);
    const bool held = bool(members.Get(kHeld));
    if (held != bool(members.Get(kPreviousHeld))) {
        frame.Line(18);
        if (held) {
            frame.Line(19);
            // A hold that went on while the verb was consumed ends with the consumption: its long
            // times would answer the buffered long checks from this press on, a long press
            // without one.
            if (members.Get(kConsumed)) {
                members.Set(kLongPressTime, Real(kNever));
                members.Set(kLongHeldTime, Real(kNever));
                members.Set(kLongReleaseTime, Real(kNever));
            }
            members.Set(kConsumed, Bool(false));
            frame.Line(20);
            const Value pressTime = members.Get(kPressTime);
            if (pressTime != Real(kNever) && time - pressTime < INPUT_DOUBLE_DELAY()) {
                frame.Line(21);
                members.Set(kDoublePress, Bool(true));
                members.Set(kDoublePressTime, time);
                members.Set(kDoubleHeld, Bool(true));
                members.Set(kDoubleHeldTime, time);
            }
            frame.Line(23);
            members.Set(kPress, Bool(true));
            frame.Line(24);
            members.Set(kPressTime, time);
        } else {
            frame.Line(26);
            members.Set(kRelease, Bool(true));
            frame.Line(27);
            members.Set(kReleaseTime, time);
            frame.Line(28);
            if (members.Get(kDoubleHeld)) {
                members.Set(kDoubleHeld, Bool(false));
                members.Set(kDoubleRelease, Bool(true));
                members.Set(kDoubleReleaseTime, time);
            }
        }
    }
    frame.Line(31);
    const bool longHeld = bool(members.Get(kLongHeld));
    if (held) {
        frame.Line(32);
        if (time - members.Get(kPressTime) > INPUT_LONG_DELAY()) {
            frame.Line(33);
            if (!longHeld) {
                members.Set(kLongPress, Bool(true));
                members.Set(kLongPressTime, time);
            }
            frame.Line(34);
            members.Set(kLongHeld, Bool(true));
            members.Set(kLongHeldTime, time);
        }
    } else {
        frame.Line(37);
        if (longHeld) {
            members.Set(kLongRelease, Bool(true));
            members.Set(kLongReleaseTime, time);
        }
        frame.Line(38);
        members.Set(kLongHeld, Bool(false));
    }
    frame.Line(40);
    members.Set(kPreviousHeld, Bool(held));
    frame.Line(41);
    if (members.Get(kDoubleHeld)) members.Set(kDoubleHeldTime, time);
    frame.Line(42);
    if (members.Get(kLongHeld)) members.Set(kLongHeldTime, time);
    frame.Line(43);
    const bool inactive = bool(members.Get(kGroupInactive)) || bool(members.Get(kConsumed));
    frame.Line(44);
    const Value rawAnalogue = members.Get(kRawAnalogue);
    if (inactive && !members.Get(kInactive)) {
        frame.Line(45);
        clearHistory = true;
    } else if (frame.Line(46), rawAnalogue) {
        frame.Line(47);
        {
            const Value history = members.Get(kRawHistoryArray);
            for (int32_t h = INPUT_QUICK_BUFFER().ToInt32(); h > 0; --h)
                Call(f_array_set, self, other, history, Real(h), history.At(h - 1));
            frame.Line(48);
            Call(f_array_set, self, other, history, Real(0), members.Get(kRaw));
        }
        frame.Line(49);
        const Value upper = members.Get(kMaxThreshold);
        if (members.Get(kPreviousValue) < upper && members.Get(kValue) >= upper) {
            frame.Line(50);
            const Value history = members.Get(kRawHistoryArray);
            const Value lower = members.Get(kMinThreshold);
            frame.Line(51);
            const int32_t entries = INPUT_QUICK_BUFFER().ToInt32();
            for (int32_t i = 1; i <= entries; ++i) {
                frame.Line(52);
                if (history.At(i) <= lower) {
                    members.Set(kQuickPress, Bool(true));
                    members.Set(kQuickPressTime, time);
                    break;
                }
            }
        }
    } else if (frame.Line(56), rawAnalogue != members.Get(kPreviousRawAnalogue)) {
        frame.Line(57);
        clearHistory = true;
    }
    frame.Line(59);
    members.Set(kInactive, Bool(inactive));
    frame.Line(60);
    if (clearHistory)
        members.Set(kRawHistoryArray, Call(f_array_create, self, other, INPUT_QUICK_BUFFER() + Real(1), Real(0)));
    return Undefined();
}

namespace {

// The two methods, in the order they are attached.
const MethodMember kMethods[] = {
    {n___clear, twl_Script___input_class_verb_state___clear},
    {n_tick, twl_Script___input_class_verb_state_tick},
};
static_assert(std::size(kMethods) == 2);

} // namespace

//  1 function __input_class_verb_state() constructor {
//  2     static __clear = function() { ... };   (and tick, lines 2 and 3)
//  4     name = undefined;
//  5     type = undefined;
//  6     __player = undefined;
//  7     __inactive = false;
//  8     __group_inactive = false;
//  9     __consumed = false;
// 10     previous_value = 0;
// 11     previous_raw_analogue = false;
// 12     value = 0;
// 13     raw = 0;
// 14     analogue = false;
// 15     raw_analogue = false;
// 16     min_threshold = 0;
// 17     max_threshold = 1;
// 18     force_value = undefined;
// 19     force_analogue = undefined;
// 20     previous_held = false;
// 21     press = false;
// 22     held = false;
// 23     release = false;
// 24     press_time = -1;
// 25     held_time = -1;
// 26     release_time = -1;
// 27     double_press = false;
// 28     double_held = false;
// 29     double_release = false;
// 30     double_press_time = -1;
// 31     double_held_time = -1;
// 32     double_release_time = -1;
// 33     long_press = false;
// 34     long_held = false;
// 35     long_release = false;
// 36     long_press_time = -1;
// 37     long_held_time = -1;
// 38     long_release_time = -1;
// 39     __quick_press = false;
// 40     __quick_press_time = -1;
// 41     __toggle_prev_value = 0;
// 42     __toggle_value = 0;
// 43     __toggle_state = false;
// 44     __raw_history_array = array_create(INPUT_QUICK_BUFFER + 1, 0);
// 45 }
TWL_CONSTRUCTOR(__input_class_verb_state)
{
    if (frame.FirstRun()) {
        frame.Line(2);
        const Value statics = frame.Statics();
        SetSharedMethods(statics, kMethods);
        NoteSharedMethods(statics);
    }
    ReserveMembers(self, kMemberCount);
    const Value no = Bool(false);
    const Value zero = Real(0);
    const Value never = Real(kNever);
    frame.Line(4);
    Set(self, n_name, Undefined());
    frame.Line(5);
    Set(self, n_type, Undefined());
    frame.Line(6);
    Set(self, n___player, Undefined());
    frame.Line(7);
    Set(self, n___inactive, no);
    frame.Line(8);
    Set(self, n___group_inactive, no);
    frame.Line(9);
    Set(self, n___consumed, no);
    frame.Line(10);
    Set(self, n_previous_value, zero);
    frame.Line(11);
    Set(self, n_previous_raw_analogue, no);
    frame.Line(12);
    Set(self, n_value, zero);
    frame.Line(13);
    Set(self, n_raw, zero);
    frame.Line(14);
    Set(self, n_analogue, no);
    frame.Line(15);
    Set(self, n_raw_analogue, no);
    frame.Line(16);
    Set(self, n_min_threshold, zero);
    frame.Line(17);
    Set(self, n_max_threshold, Real(1));
    frame.Line(18);
    Set(self, n_force_value, Undefined());
    frame.Line(19);
    Set(self, n_force_analogue, Undefined());
    frame.Line(20);
    Set(self, n_previous_held, no);
    frame.Line(21);
    Set(self, n_press, no);
    frame.Line(22);
    Set(self, n_held, no);
    frame.Line(23);
    Set(self, n_release, no);
    frame.Line(24);
    Set(self, n_press_time, never);
    frame.Line(25);
    Set(self, n_held_time, never);
    frame.Line(26);
    Set(self, n_release_time, never);
    frame.Line(27);
    Set(self, n_double_press, no);
    frame.Line(28);
    Set(self, n_double_held, no);
    frame.Line(29);
    Set(self, n_double_release, no);
    frame.Line(30);
    Set(self, n_double_press_time, never);
    frame.Line(31);
    Set(self, n_double_held_time, never);
    frame.Line(32);
    Set(self, n_double_release_time, never);
    frame.Line(33);
    Set(self, n_long_press, no);
    frame.Line(34);
    Set(self, n_long_held, no);
    frame.Line(35);
    Set(self, n_long_release, no);
    frame.Line(36);
    Set(self, n_long_press_time, never);
    frame.Line(37);
    Set(self, n_long_held_time, never);
    frame.Line(38);
    Set(self, n_long_release_time, never);
    frame.Line(39);
    Set(self, n___quick_press, no);
    frame.Line(40);
    Set(self, n___quick_press_time, never);
    frame.Line(41);
    Set(self, n___toggle_prev_value, zero);
    frame.Line(42);
    Set(self, n___toggle_value, zero);
    frame.Line(43);
    Set(self, n___toggle_state, no);
    frame.Line(44);
    Set(self, n___raw_history_array, Call(f_array_create, self, other, INPUT_QUICK_BUFFER() + Real(1), zero));
    return Undefined();
}
