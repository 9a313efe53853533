#pragma once
// A verb state's members read and written where its constructor put them, for the per-frame
// paths: the clear, the tick and the source step run natively on them, and the player runs the
// shared clear and tick without a method call.
//
// The constructor reserves its 41 members at once, so each lives in its own slot of the member
// map's block, in constructor order (VerbStateSlot). A slot is used here only while it holds the
// member of that name (a member removed leaves its slot dead, one made again lies elsewhere);
// otherwise the kit's general path, and the script bodies, decide as they always do. What the
// native paths read, write and raise is the script's: they run only where the script could
// raise nothing and would run no other script code (plain reals and bools where it computes or
// tests, the two accessibility options off, no analogue history work), and leave every member
// with the kind, value and flags the script would leave. A verb at rest (nothing held or
// released, no timer running, nothing to clear) is left untouched, which is what the script's
// stores of the values already there amount to.

#include "script/Kit.h"
#include "inputlib/InputNames.h"

namespace inputlib {

// The members of a verb state in the order of its constructor (its map's block slots).
enum VerbStateSlot : int32_t {
    kSlotName,
    kSlotType,
    kSlotPlayer,
    kSlotInactive,
    kSlotGroupInactive,
    kSlotConsumed,
    kSlotPreviousValue,
    kSlotPreviousRawAnalogue,
    kSlotValue,
    kSlotRaw,
    kSlotAnalogue,
    kSlotRawAnalogue,
    kSlotMinThreshold,
    kSlotMaxThreshold,
    kSlotForceValue,
    kSlotForceAnalogue,
    kSlotPreviousHeld,
    kSlotPress,
    kSlotHeld,
    kSlotRelease,
    kSlotPressTime,
    kSlotHeldTime,
    kSlotReleaseTime,
    kSlotDoublePress,
    kSlotDoubleHeld,
    kSlotDoubleRelease,
    kSlotDoublePressTime,
    kSlotDoubleHeldTime,
    kSlotDoubleReleaseTime,
    kSlotLongPress,
    kSlotLongHeld,
    kSlotLongRelease,
    kSlotLongPressTime,
    kSlotLongHeldTime,
    kSlotLongReleaseTime,
    kSlotQuickPress,
    kSlotQuickPressTime,
    kSlotTogglePrevValue,
    kSlotToggleValue,
    kSlotToggleState,
    kSlotRawHistoryArray,
    kVerbStateSlots
};

// The member names of the slots, in slot order.
extern const twl::Name* const kVerbStateSlotNames[kVerbStateSlots];

// Their variable ids, read again for a new generation of the variable registry (whose ids are
// another registry's), or where the first name was made to resolve again.
extern int32_t g_verbStateSlotIds[kVerbStateSlots];
extern uint32_t g_verbStateSlotIdsGeneration;
const int32_t* VerbStateSlotIdsRead();
inline const int32_t* VerbStateSlotIds()
{
    if (g_verbStateSlotIdsGeneration == g_VariableGeneration && g_verbStateSlotIds[kSlotName] == n_name.Id())
        return g_verbStateSlotIds;
    return VerbStateSlotIdsRead();
}

// The kit's store of a member (flags and bits, a reference taken, the write barrier), made in place
// where neither the member nor the value holds a reference or a pointee.
[[gnu::always_inline]] inline void VerbStateStore(PTObjectBase* state, RValue& member, uint64_t bits, uint32_t flags,
                                                  uint32_t kind)
{
    if (!member.Owns() && member.Kind() != VALUE_PTR) {
        member.v64 = int64_t(bits);
        member.flags = flags;
        member.kind = kind;
        return;
    }
    RValue value;
    value.v64 = int64_t(bits);
    value.flags = flags;
    value.kind = kind;
    twl::detail::StoreMember(state, &member, value);
}
[[gnu::always_inline]] inline void VerbStateStore(PTObjectBase* state, RValue& member, const RValue& value)
{
    if (!value.Owns() && value.Kind() != VALUE_PTR) return VerbStateStore(state, member, uint64_t(value.v64), value.flags, value.kind);
    twl::detail::StoreMember(state, &member, value);
}

// A verb state's block slots, each used while it holds its member and that member is no
// accessor. Read on each use: a member removed or made again meanwhile is not found here.
class VerbStateView {
public:
    explicit VerbStateView(PTObjectBase* state)
    {
        if (!state || state->m_kind != OBJECT_KIND_STRUCT || state == GlobalObject || state->m_slots) return;
        VariableMap* map = state->m_variables;
        if (!map) return;
        m_state = state;
        m_map = map;
        m_ids = VerbStateSlotIds();
    }
    PTObjectBase* State() const { return m_state; }
    // The member of the slot where the constructor put it, else null (the kit's path decides).
    [[gnu::always_inline]] RValue* Member(VerbStateSlot slot) const
    {
        if (!m_map || uint32_t(slot) >= m_map->slotUsed) return nullptr;
        VariableMapSlot& held = m_map->Slots()[slot];
        if (held.id != m_ids[slot] || twl::detail::IsAccessorMember(&held.value)) return nullptr;
        return &held.value;
    }

private:
    PTObjectBase* m_state = nullptr;
    VariableMap* m_map = nullptr;
    const int32_t* m_ids = nullptr;
};

struct ProvenVerbState;

// The library's state the native tick reads besides the verb state: the two accessibility
// switches, the clock, the current time and the two delays.
struct VerbTickGlobals {
    twl::Value time;
    twl::Value currentTime;
    double doubleDelay = 0;
    double longDelay = 0;

    // False where the script must run: an option on, a switch or the clock no plain number, a
    // delay configured as no number.
    bool Read();
};

// The clear and the tick of __input_class_verb_state run natively on the state (self) with the
// script's effects; false, having changed nothing, where the script body must run instead.
bool VerbStateClearInPlace(PTObjectBase* state);
bool VerbStateTickInPlace(PTObjectBase* state, const VerbTickGlobals& globals);

// state.__clear() and state.tick() for a run of verb states, as the player's loops make them:
// natively where the call would run the constructor's shared method (a struct with no member of
// that name of its own, whose prototype still holds the method the constructor set) and the
// native path can; false where the caller must make the method call. The globals are read at the
// first tick and again after any call the caller made, which may change them.
class VerbStateSteps {
public:
    bool Clear(const twl::Value& state);
    bool Tick(const twl::Value& state);
    // The same for a state a verb table proved (its own members known, no look-up made).
    bool Clear(const ProvenVerbState& proven);
    bool Tick(const ProvenVerbState& proven);

    // Whether the constructor's method is still the prototype's, found once per run of calls.
    enum class Known : uint8_t { Unknown, Yes, No };

private:
    // After a method call, which may have changed anything.
    void Forget()
    {
        m_read = Read::No;
        m_clearShared = Known::Unknown;
        m_tickShared = Known::Unknown;
    }

    enum class Read { No, Usable, Unusable };
    Read m_read = Read::No;
    Known m_clearShared = Known::Unknown;
    Known m_tickShared = Known::Unknown;
    VerbTickGlobals m_globals;
};

} // namespace inputlib
