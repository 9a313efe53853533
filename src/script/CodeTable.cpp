#include "script/CodeTable.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/FunctionTable.h"
#include "core/ScriptFrame.h"
#include "script/Calls.h"
#include "script/Variables.h"

namespace {

bool InTable(int32_t index)
{
    return index >= 0 && index < CompiledCode_Table().count;
}

bool IsKind(int32_t index, CodeKind kind)
{
    return InTable(index) && CompiledCode_Table().info[index].kind == kind;
}

template <class F>
F FunctionOfKind(int32_t index, CodeKind kind)
{
    return IsKind(index, kind) ? reinterpret_cast<F>(CompiledCode_Table().entries[index].function) : nullptr;
}

PTObjectBase** StaticsHolder(int32_t index)
{
    return InTable(index) ? &CompiledCode_Table().statics[index] : nullptr;
}

// Null-terminated arrays of the program's links, made once: the lists never change after the
// static objects are made.
template <class Link>
LinkEntry** LinkArray(std::vector<LinkEntry*>& array, const Link* first)
{
    if (array.empty()) {
        for (const Link* link = first; link; link = link->Next()) array.push_back(link->Link());
        array.push_back(nullptr);
    }
    return array.data();
}

// The first entry of each function, made once: the table never changes.
int32_t IndexOfFunction(CompiledFunction function)
{
    static const std::unordered_map<CodeFunction, int32_t> s_index = [] {
        std::unordered_map<CodeFunction, int32_t> index;
        const CompiledCodeTable& table = CompiledCode_Table();
        for (int32_t i = 0; i < table.count; ++i) index.emplace(table.entries[i].function, i);
        return index;
    }();
    auto found = s_index.find(CodeFunction_Of(function));
    return found != s_index.end() && IsKind(found->second, CODE_KIND_SCRIPT) ? found->second : -1;
}

} // namespace

int32_t CompiledCode_Find(const char* name)
{
    const CompiledCodeTable& table = CompiledCode_Table();
    for (int32_t i = 0; name && i < table.count; ++i)
        if (std::strcmp(table.entries[i].name, name) == 0) return i;
    return -1;
}

CompiledFunction CompiledCode_Script(int32_t index)
{
    return FunctionOfKind<CompiledFunction>(index, CODE_KIND_SCRIPT);
}

CompiledFunction twl::CompiledScriptNamed(const char* name)
{
    const int32_t entry = CompiledCode_Find(("twl_Script_" + std::string(name)).c_str());
    return entry >= 0 ? CompiledCode_Script(entry) : nullptr;
}

EventFunction CompiledCode_Event(int32_t index)
{
    return FunctionOfKind<EventFunction>(index, CODE_KIND_OBJECT_EVENT);
}

GlobalScriptFunction CompiledCode_GlobalScript(int32_t index)
{
    return FunctionOfKind<GlobalScriptFunction>(index, CODE_KIND_GLOBAL_SCRIPT);
}

bool CompiledCode_FillLink(CompiledCodeLink* link)
{
    static std::vector<LinkEntry*> s_variableLinks;
    static std::vector<LinkEntry*> s_functionLinks;
    const CompiledCodeTable& table = CompiledCode_Table();
    // A load is about to give the names their ids, in a registry it may make anew: ids found
    // for member names before it are not to be trusted after it.
    twl::detail::ForgetMemberIds();
    link->image = nullptr;
    link->imageSize = 0;
    link->variableLinks = LinkArray(s_variableLinks, twl::Names_First());
    link->functionLinks = LinkArray(s_functionLinks, twl::Functions_First());
    // Names are not split into globals and instance variables: a global is the global object's
    // member of the same id. Counting every link as both keeps the binding on the one id space
    // that Name and Code_Variable_Find use, so a name bound at load and a name resolved at run
    // time agree.
    const uint32_t variableCount = uint32_t(s_variableLinks.size() - 1);
    link->globalCount = variableCount;
    link->instanceCount = variableCount;
    link->entryCount = uint32_t(table.count);
    link->entries = table.entries;
    link->frameHead = &ScriptFrameHead;
    return false;
}

void CompiledCode_UseStandaloneScripts()
{
    ObjectModel_Hooks().scriptExists = [](int32_t index) { return IsKind(index, CODE_KIND_SCRIPT); };
    ScriptTableHooks& hooks = Function_ScriptHooks();
    hooks.count = [] { return CompiledCode_Table().count; };
    hooks.name = [](int32_t index) { return InTable(index) ? CompiledCode_Table().entries[index].name : nullptr; };
    hooks.function = CompiledCode_Script;
    hooks.isConstructor = [](int32_t index) {
        return IsKind(index, CODE_KIND_SCRIPT) && CompiledCode_Table().info[index].constructor;
    };
    hooks.staticsHolder = StaticsHolder;
    hooks.codeStaticsHolder = StaticsHolder;
    hooks.indexOf = IndexOfFunction;
}

void CompiledCode_ForgetStatics()
{
    const CompiledCodeTable& table = CompiledCode_Table();
    for (int32_t i = 0; i < table.count; ++i) table.statics[i] = nullptr;
}
