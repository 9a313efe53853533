#pragma once
// Member access on the library's per-frame paths through a slot guess of the access site's own.
//
// A Name keeps one guess (and an older one) shared by every access of the name, and a string's
// id one shared by every struct it is looked up on. The tick meets the same names on structs of
// several shapes every frame: a binding's value and a verb state's, a verb's state in the
// player's dictionary and its bindings in the profile under the same verb name. Those shared
// guesses keep missing, and each miss probes the member map. A site's own guess (one per site
// for members named in code, one per id for by-name sites, which walk many names) finds the
// member where that site found it last time.
//
// Only a plain struct's own member that is no accessor is read or written here, as the kit's
// Get, Set and GetByName would read or write it; everything else (an absent member, an accessor,
// a prototype's member, an instance, the global object) takes the kit's general path, so what is
// read and written, and what is raised, is the same.

#include "script/Kit.h"

namespace inputlib {

// This access site's own slot guess: a static of a lambda of its own at each expansion.
#define INPUT_SITE_HINT() ([]() -> uint32_t& { static uint32_t hint = 0; return hint; }())

// A plain struct's own member of id that is no accessor, found through hint (which follows the
// member when it lies elsewhere); null for everything the kit's general path decides.
[[gnu::always_inline]] inline RValue* SiteMember(PTObjectBase* object, int32_t id, uint32_t& hint)
{
    if (!object || object->m_kind != OBJECT_KIND_STRUCT || object == GlobalObject) return nullptr;
    RValue* member = twl::detail::OwnMember(object, id, hint);
    return member && !twl::detail::IsAccessorMember(member) ? member : nullptr;
}

// twl::Get(target, name) through the site's guess.
inline twl::Value GetAt(twl::Target target, const twl::Name& name, uint32_t& hint)
{
    if (const RValue* member = SiteMember(target.Object(), name.Id(), hint)) return twl::Value::CopyOf(member);
    return twl::Get(target, name);
}

// twl::Set(target, name, value) through the site's guess.
inline void SetAt(twl::Target target, const twl::Name& name, uint32_t& hint, const twl::Value& value)
{
    PTObjectBase* object = target.Object();
    if (RValue* member = SiteMember(object, name.Id(), hint))
        return twl::detail::StoreMember(object, member, *value.Raw());
    twl::Set(target, name, value);
}

// A site's guesses, one per member id: for a site that reads members of several names (each
// verb's state by its name, the flag of whichever check runs).
class IdHints {
public:
    // The guess of a named id (VARIABLE_ID_FIRST_NAMED and up).
    uint32_t& For(int32_t id)
    {
        const size_t at = size_t(id - VARIABLE_ID_FIRST_NAMED);
        if (at >= m_hints.size()) m_hints.resize(at + 1 + at / 2, 0);
        return m_hints[at];
    }

private:
    std::vector<uint32_t> m_hints;
};

// twl::Get(target, name) at a site that reads members of several names.
inline twl::Value GetAt(twl::Target target, const twl::Name& name, IdHints& hints)
{
    const int32_t id = name.Id();
    if (id < VARIABLE_ID_FIRST_NAMED) return twl::Get(target, name);
    return GetAt(target, name, hints.For(id));
}

// twl::GetByName at one site, with a guess per member id: a site that walks the verbs' names
// finds each verb where it found it last frame.
class ByNameSite {
public:
    twl::Value Get(twl::Target target, const twl::Value& name)
    {
        if (const RValue* member = Found(target, name.Raw())) return twl::Value::CopyOf(member);
        return twl::GetByName(target, name);
    }
    // The same for a name held where the caller read it (an array's element), which no script
    // code may change during the call.
    twl::Value Get(twl::Target target, const RValue* name)
    {
        if (const RValue* member = Found(target, name)) return twl::Value::CopyOf(member);
        return twl::GetByName(target, twl::Value::CopyOf(name));
    }

private:
    const RValue* Found(twl::Target target, const RValue* name)
    {
        const int32_t id = Code_Variable_FindHeld(name);
        if (id < VARIABLE_ID_FIRST_NAMED) return nullptr;
        const RValue* member = SiteMember(target.Object(), id, m_hints.For(id));
        return member && member->Kind() != VALUE_UNSET ? member : nullptr;
    }

    IdHints m_hints;
};

// The members of one struct that a method reads and writes many times, each found through the
// method's own guesses at its first access in the call, then read and written where it lies. A
// member that is not a plain own member (or an object that is no plain struct) takes the kit's
// Get and Set at every access, which decide as they always do. Only for a method that, between
// an access and its last one, runs nothing that could add or remove members of that struct:
// members' values never move while the member lives.
template <size_t N>
class StructMembers {
public:
    using Names = const twl::Name* const[N];
    using Hints = uint32_t[N];

    StructMembers(PTObjectBase* object, const Names& names, Hints& hints)
        : m_object(object), m_names(names), m_hints(hints)
    {
        const bool plain = object && object->m_kind == OBJECT_KIND_STRUCT && object != GlobalObject &&
                           !object->m_slots;
        m_map = plain ? object->m_variables : nullptr;
    }

    [[gnu::always_inline]] twl::Value Get(size_t i)
    {
        if (const RValue* member = Found(i)) return twl::Value::CopyOf(member);
        return GetMissed(i);
    }
    [[gnu::always_inline]] void Set(size_t i, const twl::Value& value)
    {
        if (RValue* member = Found(i)) return twl::detail::StoreMember(m_object, member, *value.Raw());
        SetMissed(i, value);
    }

private:
    // The member found earlier in the call, or where its guess says; else null.
    [[gnu::always_inline]] RValue* Found(size_t i)
    {
        if (m_members[i] || !m_map) return m_members[i];
        RValue* member = VariableMap_FindAtHint(m_map, m_names[i]->Id(), m_hints[i]);
        if (member && !twl::detail::IsAccessorMember(member)) m_members[i] = member;
        return m_members[i];
    }
    // After the guess missed: the map probed (the guess follows the member), else the kit's path.
    RValue* Probed(size_t i)
    {
        if (!m_map) return nullptr;
        RValue* member = twl::detail::ProbeMember(m_map, m_names[i]->Id(), m_hints[i]);
        if (member && !twl::detail::IsAccessorMember(member)) m_members[i] = member;
        return m_members[i];
    }
    [[gnu::noinline]] twl::Value GetMissed(size_t i)
    {
        if (const RValue* member = Probed(i)) return twl::Value::CopyOf(member);
        return twl::Get(m_object, *m_names[i]);
    }
    [[gnu::noinline]] void SetMissed(size_t i, const twl::Value& value)
    {
        if (RValue* member = Probed(i)) return twl::detail::StoreMember(m_object, member, *value.Raw());
        twl::Set(m_object, *m_names[i], value);
    }

    PTObjectBase* m_object;
    VariableMap* m_map;
    const Names& m_names;
    Hints& m_hints;
    RValue* m_members[N] = {};
};

} // namespace inputlib
