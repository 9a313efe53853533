#pragma once
// Scripts: the named, callable functions of the game, read from the SCPT chunk and bound at
// preparation to their compiled functions; the global scripts of the GLOB list, run once.
//
// Scripts are addressed by index; script values in the scripting language are the index plus
// 100000. The table is made when the data file is read, bound by Script_Prepare, and lives until
// Script_Free; scripts never change while the game runs. A null CScript marks an absent slot.

#include <cstdint>
#include <memory>
#include <string>

#include "core/ObjectBase.h"
#include "script/CodeTable.h"

class CCode;
class DataReader;

class CScript {
public:
    CScript() = default;
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The record (ScriptRecord); bit 31 of the code index is a flag that binding ignores.
    // Without any code in the program or the file, the second word is the offset of the
    // script's source text. False when the record is malformed.
    bool LoadFromChunk(DataReader& record);
    // Null for compiled scripts.
    CCode* GetCode() const { return m_code.get(); }

    std::unique_ptr<CCode> m_code;           // bytecode data files only
    CompiledCodeEntry* m_compiled = nullptr; // set by Script_Prepare
    uint64_t m_reserved = 0;
    uint32_t m_codeIndex = 0;
    std::string m_text;                // the source text, when there is no code at all
    const char* m_name = nullptr;      // points into the loaded image
    PTObjectBase* m_statics = nullptr; // the statics struct, made on first use (root container)
};

// Destroys every script and forgets the table (a message on the error console when one existed)
// and installs the table's hooks for the function table and the object model.
void Script_Init();
// False (the table as Script_Init left it) for a malformed chunk.
bool SCPT_Load(DataReader& chunk);
// Binds every script and runs the global scripts. False after "COMPILATION ERROR in Script: ..."
// when a script cannot be bound (its error is raised first).
bool Script_Prepare();
void Script_Free();

int32_t Script_GetCount();
CScript* Script_GetByIndex(int32_t index);
// Counts the table's replacements (made, loaded, freed): what a caller keeps of a script's code
// (the interpreter's call records) holds while it is unchanged.
extern uint32_t g_ScriptTableGeneration;
bool Script_HasIndex(int32_t index);
// Points the function table's script hooks at this table (the runner's wiring).
void Script_InstallTableHooks();
// The last script of that exact name, or -1.
int32_t Script_FindByName(const char* name);
// The script stored under the name or under "twl_Script_" and the name: its index + 100000, or -1.
int32_t Script_FindIdByName(const char* name);
// The stored name without "twl_Script_"; "<undefined>" for an absent script. index may carry
// 100000.
const char* Script_GetName(int32_t index);
// The name as stored, "twl_Script_" kept; null for an absent script.
const char* Script_GetStoredName(int32_t index);
CScript* Script_FindByFunction(CompiledFunction function);
CScript* Script_FindByCodeIndex(int32_t codeIndex);
// Calls the script (index, or index + 100000) with argc borrowed arguments. False when there is
// no such script.
bool Script_Perform(int32_t index, PTObjectBase* self, PTObjectBase* other, int argc, RValue* result, RValue* args);

// The code objects of the global scripts, in GLOB order (null where none was made).
int32_t Script_GlobalCodeCount();
