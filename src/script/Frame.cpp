#include "script/Frame.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/Array.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/StructOps.h"
#include "script/Control.h"

namespace twl {

void detail::FrameDepth::Refuse()
{
    m_refused = true;
    Raise("script call stack overflow: more than %d nested calls", kFrameDepthLimit);
}

Value Frame::Statics() const
{
    PTObjectBase* statics = GetScriptStaticObject(m_ownLink.value);
    return statics ? Object(statics) : Undefined();
}

bool Frame::FirstRun() const
{
    PTObjectBase* statics = GetScriptStaticObject(m_ownLink.value);
    if (!statics) return true;
    // The mark is a member no script can name; "@@CopyStatic@@" leaves it out of its copies.
    if (statics->FindVariable(STATICS_INITIALISED_ID)) return false;
    RValue_MakeBool(statics->FindOrCreateVariable(STATICS_INITIALISED_ID), true);
    return true;
}

namespace {

// Hashes a name by its text, so a lookup needs no string of its own.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

} // namespace

void Frame::NameAfter(const char* prefix, const Value& name)
{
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
    m_scope.SetName(found->c_str());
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
