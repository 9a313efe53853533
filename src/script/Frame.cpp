#include "script/Frame.h"

#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/Array.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/StructOps.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "script/Control.h"
#include "script/ShortTextHash.h"

namespace twl {

bool detail::RefuseFrame(ScriptFrame* previous, PTObjectBase* savedSelf)
{
    try {
        Raise("script call stack overflow: more than %d nested calls", kFrameDepthLimit);
    } catch (...) {
        ScriptFrameHead = previous;
        CurrentSelf = savedSelf;
        throw;
    }
    return true;
}

PTObjectBase* Frame::StaticsObject() const
{
    if (!m_staticsFound) {
        m_statics = GetScriptStaticObject(m_ownLink.value);
        m_staticsFound = true;
    }
    return m_statics;
}

Value Frame::Statics() const
{
    PTObjectBase* statics = StaticsObject();
    return statics ? Object(statics) : Undefined();
}

bool Frame::FirstRun() const
{
    PTObjectBase* statics = StaticsObject();
    if (!statics) return true;
    // The mark is a member no script can name; "@@CopyStatic@@" leaves it out of its copies.
    if (statics->m_variables && VariableMap_Find(statics->m_variables, STATICS_INITIALISED_ID)) return false;
    RValue_MakeBool(statics->FindOrCreateVariable(STATICS_INITIALISED_ID), true);
    // Marked before the body gives the statics their values, so that a call of this function
    // from inside them sees them as made, as a static of the source is once its declaration runs.
    m_firstRunRaises = std::uncaught_exceptions();
    return true;
}

void Frame::EndFirstRun() const
{
    // A raise ending the first call may have stopped the statics half made (a shader not in the
    // game, an argument of the wrong kind): marked made, every later call would read members
    // never set and report those instead of what stopped the first. Unmarked, the next call
    // gives them their values again and meets the first call's error, if it still holds.
    if (std::uncaught_exceptions() <= m_firstRunRaises || !m_statics || !m_statics->m_variables) return;
    VariableMap* map = m_statics->m_variables;
    RValue** mark = VariableMap_Find(map, STATICS_INITIALISED_ID);
    if (!mark) return;
    RValue_Free(*mark);
    RValue_MakeUndefined(*mark);
    VariableMap_RemoveAt(map, uint32_t(reinterpret_cast<VariableMapEntry*>(mark) - map->entries));
}

namespace {

// Hashes a name by its text, so a lookup needs no string of its own.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The names last given for texts, so that a shared body on a hot path (every machine's step
// method) finds its name without assembling it and asking the set. Keyed by the prefix and the
// text itself, since every machine holds its own string of the same event name.
struct FrameNameEntry {
    const char* prefix;
    const char* full;
    int32_t length;
    char text[40];
};
constexpr size_t kFrameNameEntries = 32;
FrameNameEntry s_frameNames[kFrameNameEntries];

// The same for texts that name a variable, keyed by the id the string's holder keeps (so
// neither hashed nor compared), under the registry's generation the id was found in.
struct FrameIdEntry {
    const char* prefix;
    const char* full;
    int32_t id;
    uint32_t generation;
};
FrameIdEntry s_frameIds[kFrameNameEntries];

// The name NameAfter gives when its entry by id (byId, null for a text that names no variable)
// does not hold it; byId learns it. Out of line, so that a name found by its id makes no frame.
[[gnu::noinline]] const char* FullFrameName(const char* prefix, const Value& name, FrameIdEntry* byId, int32_t id)
{
    const RefString* holder = name.Raw()->Kind() == VALUE_STRING ? name.Raw()->AsRefString() : nullptr;
    const int32_t length = holder && holder->m_text ? holder->Length() : -1;
    FrameNameEntry* slot = nullptr;
    if (length >= 0 && size_t(length) <= sizeof(FrameNameEntry::text)) {
        const uint32_t key = ShortTextHash(holder->m_text, length) ^ uint32_t(reinterpret_cast<uintptr_t>(prefix) >> 3);
        slot = &s_frameNames[key % kFrameNameEntries];
    }
    if (slot && slot->prefix == prefix && slot->length == length &&
        std::memcmp(slot->text, holder->m_text, size_t(length)) == 0) {
        if (byId) *byId = FrameIdEntry{prefix, slot->full, id, g_VariableGeneration};
        return slot->full;
    }
    // Nodes never move, so a name handed to the frame chain stays valid for the run. Shared
    // bodies run on hot paths: the name is assembled on the stack and found without allocating.
    static std::unordered_set<std::string, TextHash, std::equal_to<>> s_names;
    constexpr std::string_view kScript = "twl_Script_";
    const std::string text = name.Raw()->Kind() == VALUE_STRING ? std::string() : name.ToText();
    const std::string_view suffix = name.Raw()->Kind() == VALUE_STRING ? std::string_view(name.Raw()->AsString())
                                                                       : text;
    const std::string_view head = prefix;
    char buffer[256];
    std::string_view full;
    std::string longName;
    if (kScript.size() + head.size() + suffix.size() <= sizeof buffer) {
        char* at = buffer;
        for (std::string_view part : {kScript, head, suffix}) {
            std::memcpy(at, part.data(), part.size());
            at += part.size();
        }
        full = std::string_view(buffer, size_t(at - buffer));
    } else {
        longName = std::string(kScript) + std::string(head) + std::string(suffix);
        full = longName;
    }
    auto found = s_names.find(full);
    if (found == s_names.end()) found = s_names.emplace(full).first;
    if (byId) *byId = FrameIdEntry{prefix, found->c_str(), id, g_VariableGeneration};
    if (slot) {
        *slot = FrameNameEntry{prefix, found->c_str(), length, {}};
        std::memcpy(slot->text, holder->m_text, size_t(length));
    }
    return found->c_str();
}

} // namespace

void Frame::NameAfter(const char* prefix, const Value& name)
{
    FrameIdEntry* byId = nullptr;
    const int32_t id = Code_Variable_FindHeld(name.Raw());
    if (id >= VARIABLE_ID_FIRST_NAMED) {
        byId = &s_frameIds[(uint32_t(id) ^ uint32_t(reinterpret_cast<uintptr_t>(prefix) >> 3)) % kFrameNameEntries];
        if (byId->prefix == prefix && byId->id == id && byId->generation == g_VariableGeneration) {
            m_scriptFrame.name = byId->full;
            return;
        }
    }
    m_scriptFrame.name = FullFrameName(prefix, name, byId, id);
}

Value Frame::Arguments() const
{
    // As array_create(argument_count) followed by a store of each argument: owned by self.
    RefDynamicArrayOfRValue* array = Array_Create();
    array->m_owner = CurrentSelf;
    Value result;
    RValue_MakeArray(result.Raw(), array);
    if (m_argc <= 0 || !Array_Grow(array, m_argc)) return result;
    GCParentScope parent(array);
    for (int i = 0; i < m_argc; ++i) {
        if (m_args && m_args[i])
            RValue_CopyWithRef(&array->m_items[i], m_args[i]);
        else
            RValue_MakeUndefined(&array->m_items[i]);
    }
    return result;
}

} // namespace twl
