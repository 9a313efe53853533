/*
 * Turns the script records of a data file into callable scripts and finds them again by index,
 * name or function. SCPT_Load fills the one static table, Script_Prepare binds the scripts and
 * then runs the global ones, and Script_Perform calls what was bound, so the calls must come in
 * that order. Two maps are derived from the table: names at the load, functions at the binding.
 * Init, a successful load and Free each raise the generation, so whoever kept something of a
 * script can tell that it is stale.
 */
#include "runner/world/Script.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/OwnedValue.h"
#include "core/ScriptRef.h"
#include "runner/data/ChunkLists.h"
#include "runner/data/Code.h"
#include "runner/data/LayoutReader.h"
#include "runner/world/RoomRequest.h"

namespace {

constexpr const char* kScriptPrefix = "twl_Script_";
constexpr size_t kScriptPrefixLength = 11;
constexpr const char* kUndefinedName = "<undefined>";

// scripts and names have the same length and order, so an index checked against one is good for
// the other.
struct ScriptTable {
    std::vector<std::unique_ptr<CScript>> scripts;
    std::vector<std::string> names; // owned copies; empty for an absent slot
    std::vector<std::unique_ptr<CCode>> globalCodes;
    // The first script of each compiled entry, made when the scripts are bound: a method value
    // of a compiled script finds its script without a scan.
    std::unordered_map<CompiledFunction, int32_t> byFunction;
    // The first script of each name, made with the table.
    std::unordered_map<std::string, int32_t> byName;
};

ScriptTable s_table;

bool HasPrefix(const char* text, const char* prefix)
{
    // The null test comes first because strncmp must not be given a null pointer; a null text
    // simply has no prefix.
    return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int32_t Reduce(int32_t index)
{
    // Both index forms are accepted: 100007 becomes 7, and 7 stays 7.
    return index >= FUNCTION_ID_FIRST_SCRIPT ? index - FUNCTION_ID_FIRST_SCRIPT : index;
}

// Binds one script to its compiled entry (or, for bytecode, a code object). False with the
// reason when it cannot be bound.
bool Bind(CScript* script, std::string* reason)
{
    // The flag bit is taken off before the index is used: 0x80000005 means entry 5.
    const uint32_t index = script->m_codeIndex & ~CODE_INDEX_FLAG;
    if (Code_IsBytecodeFile()) {
        // The script runs its code entry's bytecode, whatever compiled code the program has.
        script->m_code = std::make_unique<CCode>(int32_t(script->m_codeIndex), 0);
        script->m_code->m_isScript = 1;
        return true;
    }
    if (Code_HasCompiledCode()) {
        const CompiledCodeLink& link = Code_Link();
        // Only an entry of the script shape may be called as a script.
        if (index >= link.entryCount || !HasPrefix(link.entries[index].name, kScriptPrefix)) {
            *reason = "code index " + std::to_string(index) + " names no compiled script";
            return false;
        }
        // Points into the link's own entry array; the script does not own the entry.
        script->m_compiled = &link.entries[index];
        return true;
    }
    *reason = "the program has no compiled code for it";
    return false;
}

} // namespace

// Defined here, where CCode is a complete type; Script.h only forward-declares it, and unique_ptr
// needs the whole type to delete the code object.
CScript::~CScript() = default;

bool CScript::LoadFromChunk(DataReader& record)
{
    ScriptRecord read;
    if (!Layout_Read(record, read)) return false;
    m_name = read.name;
    m_code.reset();
    m_codeIndex = read.codeIndex;
    m_text.clear();
    if (!Code_HasCompiledCode()) {
        // A file without any code keeps the source text where the code index would be.
        const char* text = record.StringAt(read.codeIndex);
        if (record.Failed()) return false;
        if (text) m_text = text;
    }
    return true;
}

uint32_t g_ScriptTableGeneration = 1;

void Script_Init()
{
    ++g_ScriptTableGeneration;
    if (!s_table.scripts.empty())
        g_ErrorConsole->Output("Script_Init called with Script_Main_number %d\n", int(s_table.scripts.size()));
    // The maps hold indices into scripts, so all of them are emptied together; an entry left
    // behind would lead to a wrong or absent slot.
    s_table.scripts.clear();
    s_table.names.clear();
    s_table.byFunction.clear();
    s_table.byName.clear();
}

bool SCPT_Load(DataReader& chunk)
{
    const uint32_t count = chunk.U32();
    // Each entry takes four bytes, so a count the chunk cannot hold is refused before it sizes the
    // two vectors.
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<std::unique_ptr<CScript>> scripts(count);
    std::vector<std::string> names(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        // The slot stays null but keeps its place: offsets {A, 0, B} give scripts at 0 and 2, so
        // indices in the data still fit.
        if (offset == 0) continue;
        DataReader record = chunk.RecordAt(offset, Layout_Size<ScriptRecord>());
        auto script = std::make_unique<CScript>();
        if (!script->LoadFromChunk(record)) return false;
        if (script->m_name) names[i] = script->m_name;
        scripts[i] = std::move(script);
    }
    if (chunk.Failed()) return false;
    // The table is first changed here, so every false return above leaves the previous contents
    // whole.
    s_table.scripts = std::move(scripts);
    s_table.names = std::move(names);
    ++g_ScriptTableGeneration;
    // Compiled functions are not known until binding; Script_Prepare refills this map.
    s_table.byFunction.clear();
    // emplace keeps the first script of a repeated name. With "a" at 2 and 5 the map gives 2,
    // while Script_FindByName, which scans from the end, gives 5.
    s_table.byName.clear();
    for (size_t i = 0; i < s_table.scripts.size(); ++i)
        if (s_table.scripts[i] && s_table.scripts[i]->m_name != nullptr)
            s_table.byName.emplace(s_table.scripts[i]->m_name, int32_t(i));
    return true;
}

bool Script_Prepare()
{
    GetMethodPrototype();
    // Every script is bound before the first global script runs, since that code may call any of
    // them. The first failure stops the loop, and no global script is run.
    for (auto& script : s_table.scripts) {
        if (!script) continue;
        std::string reason;
        if (!Bind(script.get(), &reason)) {
            Error_RaiseMessage(
                ("COMPILATION ERROR in Script: " + std::string(script->m_name ? script->m_name : "") + "\n" + reason)
                    .c_str());
            return false;
        }
    }
    // Scripts can share one compiled function; emplace then keeps the lowest index.
    s_table.byFunction.clear();
    for (size_t i = 0; i < s_table.scripts.size(); ++i) {
        const CScript* script = s_table.scripts[i].get();
        if (script && script->m_compiled)
            s_table.byFunction.emplace(reinterpret_cast<CompiledFunction>(script->m_compiled->function), int32_t(i));
    }

    const std::vector<int32_t>& globals = ChunkLists_GlobalScripts();
    s_table.globalCodes.clear();
    // Sized up front so that a code object's slot equals its place in the list; slots the loop
    // does not reach stay null.
    s_table.globalCodes.resize(globals.size());
    for (size_t i = 0; i < globals.size(); ++i) {
        if (g_PendingRoomRequest == ROOM_REQUEST_GAME_END) break; // an earlier one ended the game
        // The code object stays in the table after its run, until Script_Free or the next
        // Script_Prepare.
        s_table.globalCodes[i] = std::make_unique<CCode>(globals[i], 0);
        OwnedValue result; // released even when the code raises
        Code_ExecuteOrFail(GlobalObject, GlobalObject, s_table.globalCodes[i].get(), result.get(), 0);
    }
    return true;
}

void Script_Free()
{
    // The counts are read before the table is replaced, or both would be printed as 0.
    g_ErrorConsole->Output("Script_Free called with %d and global %d\n", int(s_table.scripts.size()),
                           int(s_table.globalCodes.size()));
    s_table = ScriptTable{};
    ++g_ScriptTableGeneration;
}

int32_t Script_GetCount()
{
    return int32_t(s_table.scripts.size());
}

CScript* Script_GetByIndex(int32_t index)
{
    // Takes the plain index only; Script_Perform and Script_GetName take the 100000 off through
    // Reduce first.
    if (index < 0 || size_t(index) >= s_table.scripts.size()) return nullptr;
    return s_table.scripts[size_t(index)].get();
}

int32_t Script_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    // Empty slots are skipped because their stored name is an empty string, which would otherwise
    // match an empty name.
    for (int32_t i = Script_GetCount() - 1; i >= 0; --i)
        if (s_table.scripts[size_t(i)] && s_table.names[size_t(i)] == name) return i;
    return -1;
}

int32_t Script_FindIdByName(const char* name)
{
    if (name == nullptr) return -1;
    const std::string prefixed = std::string(kScriptPrefix) + name;
    for (int32_t i = Script_GetCount() - 1; i >= 0; --i) {
        if (!s_table.scripts[size_t(i)]) continue;
        const std::string& stored = s_table.names[size_t(i)];
        // For "move" both "move" and "twl_Script_move" match, and the later slot wins whichever
        // spelling it has. A hit at slot 4 is answered as 100004.
        if (stored == prefixed || stored == name) return i + FUNCTION_ID_FIRST_SCRIPT;
    }
    return -1;
}

const char* Script_GetName(int32_t index)
{
    const CScript* script = Script_GetByIndex(Reduce(index));
    if (!script) return kUndefinedName;
    const std::string& name = s_table.names[size_t(Reduce(index))];
    const char* text = name.c_str();
    // The pointer leads into the table's own string and holds only until the table is replaced.
    // "twl_Script_move" is answered from its twelfth character on, as "move".
    return HasPrefix(text, kScriptPrefix) ? text + kScriptPrefixLength : text;
}

const char* Script_GetStoredName(int32_t index)
{
    return Script_GetByIndex(index) != nullptr ? s_table.names[size_t(index)].c_str() : nullptr;
}

CScript* Script_FindByFunction(CompiledFunction function)
{
    auto found = s_table.byFunction.find(function);
    return found == s_table.byFunction.end() ? nullptr : Script_GetByIndex(found->second);
}

CScript* Script_FindByCodeIndex(int32_t codeIndex)
{
    // Only scripts with a code object can match, so compiled scripts are not found this way.
    for (auto& script : s_table.scripts)
        if (script && script->m_code && script->m_code->m_index == codeIndex) return script.get();
    return nullptr;
}

bool Script_Perform(int32_t index, PTObjectBase* self, PTObjectBase* other, int argc, RValue* result, RValue* args)
{
    CScript* script = Script_GetByIndex(Reduce(index));
    if (!script) return false;
    if (script->m_compiled && script->m_compiled->function) {
        // A compiled function takes an array of pointers while args is an array of values, so one
        // pointer is made for each. The values are not copied: the function works on the caller's
        // own.
        std::vector<RValue*> pointers(size_t(argc > 0 ? argc : 0));
        for (size_t i = 0; i < pointers.size(); ++i) pointers[i] = &args[i];
        reinterpret_cast<CompiledFunction>(script->m_compiled->function)(self, other, result, argc, pointers.data());
        return true;
    }
    // Binding in a bytecode file sets no compiled entry, so its scripts pass the test above and
    // arrive here.
    if (script->m_code && Code_IsBytecodeFile()) {
        Code_Hooks().runBytecode(self, other, script->m_code.get(), result, argc, args);
        return true;
    }
    if (script->m_code) return Code_ExecuteOrError(self, other, script->m_code.get(), result, argc);
    // The script exists but has neither a compiled function nor a code object, as before
    // Script_Prepare.
    return false;
}

int32_t Script_GlobalCodeCount()
{
    return int32_t(s_table.globalCodes.size());
}

bool Script_HasIndex(int32_t index)
{
    return Script_GetByIndex(index) != nullptr;
}

void Script_InstallTableHooks()
{
    // The hooks capture nothing and read the table when called, so they need no new installation
    // after it is reloaded. They take plain indices, without the 100000.
    ScriptTableHooks& hooks = Function_ScriptHooks();
    hooks.count = Script_GetCount;
    hooks.name = [](int32_t index) -> const char* {
        const CScript* script = Script_GetByIndex(index);
        return script ? script->m_name : nullptr;
    };
    hooks.function = [](int32_t index) -> CompiledFunction {
        const CScript* script = Script_GetByIndex(index);
        if (!script || !script->m_compiled) return nullptr;
        return reinterpret_cast<CompiledFunction>(script->m_compiled->function);
    };
    // The flag bit that binding strips is what marks a constructor.
    hooks.isConstructor = [](int32_t index) {
        const CScript* script = Script_GetByIndex(index);
        return script && (script->m_codeIndex & CODE_INDEX_FLAG) != 0;
    };
    // Gives the address of the field, not its value, so the caller can fill in the statics struct.
    // The address holds as long as the script does.
    hooks.staticsHolder = [](int32_t index) -> PTObjectBase** {
        CScript* script = Script_GetByIndex(index);
        return script ? &script->m_statics : nullptr;
    };
    hooks.codeStaticsHolder = nullptr;
    // Only a bytecode data file gives scripts code objects (Bind).
    hooks.code = [](int32_t index) -> CCode* {
        const CScript* script = Script_GetByIndex(index);
        return script ? script->GetCode() : nullptr;
    };
    hooks.indexOf = [](CompiledFunction function) -> int32_t {
        auto found = s_table.byFunction.find(function);
        return found == s_table.byFunction.end() ? -1 : found->second;
    };
    // The name must not be null, since a std::string key is built from it.
    hooks.indexOfName = [](const char* name) -> int32_t {
        auto found = s_table.byName.find(name);
        return found == s_table.byName.end() ? -1 : found->second;
    };
}
