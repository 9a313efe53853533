#pragma once
// Link entries of compiled code: the member names (`Name`) and functions (`Function`) that
// compiled scripts refer to by name and use by number, and the macros that declare them.
//
// A library declares its names and links once, in its names header, each from one token, so
// the identifier and the text cannot drift apart:
//
//   TWL_NAME(speed);            // n_speed, the member "speed"
//   TWL_FUNCTION(draw_sprite);  // f_draw_sprite, the function "draw_sprite"
//
// Invariants:
// - Every Name and Function is a namespace-scope constant of compiled code. Each links itself
//   into its list while static objects are made, so the binding can walk every variable link
//   and function link of the program.
// - A Name's link value is -1 until it is resolved, then the variable id of its text. The binding
//   writes the values at load; whatever it has not written is resolved on first use, once.
// - A Function's link value is the function id of its name once resolved (0 before, as in the
//   program's data). It is resolved on first use, whatever the binding wrote.
// Main thread only.

#include <cstdint>

// A link of compiled code; the runner writes the value at load and the code reads it.
struct LinkEntry {
    const char* name;
    int32_t value;
    int32_t unused;
};
static_assert(sizeof(LinkEntry) == 16);

struct RValue;
class PTObjectBase;

namespace twl {

// Where a method call through a struct last found the name: a member of the struct's prototype,
// which holds until that prototype's members change (its map's shape) for every struct that has
// no member of its own under the name (script/Calls.cpp).
struct InheritedMethodCache {
    const PTObjectBase* prototype = nullptr;
    uint64_t shape = 0;
    RValue* member = nullptr;
    uint64_t filterBit = 0; // the name's bit in a member map's id filter
};

// An interned member name.
class Name {
public:
    explicit Name(const char* text);
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    // The variable id, resolved once.
    int32_t Id() const { return m_link.value >= 0 ? m_link.value : Resolve(); }
    const char* Text() const { return m_link.name; }
    LinkEntry* Link() const { return &m_link; }
    const Name* Next() const { return m_next; }
    void Forget() const
    {
        m_link.value = -1;
        m_inheritedMethod = {};
    }
    // The map slot where a member of this name was last found (script/Variables.h): a guess that
    // is checked before it is used, shared by every access of the name. The slot found before
    // it is a second guess, so that a name met on structs of two shapes (a verb state's value
    // and a binding's) finds both without a probe; a prototype's member (a shared method) has a
    // guess of its own.
    uint32_t& SlotHint() const { return m_slotHint; }
    uint32_t& OlderSlotHint() const { return m_olderSlotHint; }
    uint32_t& InheritedSlotHint() const { return m_inheritedSlotHint; }
    InheritedMethodCache& InheritedMethod() const { return m_inheritedMethod; }

private:
    int32_t Resolve() const;

    mutable LinkEntry m_link;
    const Name* m_next;
    mutable uint32_t m_slotHint = 0;
    mutable uint32_t m_olderSlotHint = 0;
    mutable uint32_t m_inheritedSlotHint = 0;
    mutable InheritedMethodCache m_inheritedMethod;
};

// A function by name: a built-in ("draw_sprite", "@@NewTWLArray@@"), a script
// ("twl_Script_lane_spawn") or an extension function, called through the runtime's tables.
class Function {
public:
    explicit Function(const char* name);
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    // The function id (-1 for a name found nowhere), resolved once.
    int32_t Id() const { return m_resolved ? m_link.value : Resolve(); }
    const char* Text() const { return m_link.name; }
    LinkEntry* Link() const { return &m_link; }
    const Function* Next() const { return m_next; }
    void Forget() const
    {
        m_link.value = 0;
        m_resolved = false;
    }

private:
    int32_t Resolve() const;

    mutable LinkEntry m_link;
    mutable bool m_resolved = false;
    const Function* m_next;
};

// The heads of the two lists (last made first).
const Name* Names_First();
const Function* Functions_First();

// Makes every link unresolved again, for a runtime whose variable registry or function table
// was rebuilt (a second data file, tests).
void Links_Forget();

} // namespace twl

// One link per program, however many sources include the names header that declares it.
#define TWL_NAME(name) inline const ::twl::Name n_##name(#name)
#define TWL_FUNCTION(name) inline const ::twl::Function f_##name(#name)
