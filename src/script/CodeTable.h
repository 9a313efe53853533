#pragma once
// The compiled-code table (one entry per compiled function, in code-index order) and the link
// record that hands the compiled tables to the runner.
//
// Invariants:
// - The table is generated from the declarations beside the compiled functions
//   (cmake/CompiledCode.cmake), in the order the code manifest records: entry i is code index i
//   of the data file. No entry is numbered by hand, and no name appears twice.
// - Entry i's own link holds 100000 + i until the binding writes the function id of the script
//   of that name; the function reads its statics through it.
// - statics[i] is null or the statics struct of entry i while no data file's scripts are bound;
//   the struct is kept in the root container, so the collector sees it.

#include <cstdint>

#include "core/ObjectBase.h"
#include "script/Links.h"

struct RValue;
struct ScriptFrame;

enum CodeKind : int32_t {
    CODE_KIND_SCRIPT = 0,        // twl_Script_<name>: (self, other, result, argc, args) -> result
    CODE_KIND_OBJECT_EVENT = 1,  // twl_Object_<object>_<event>_<n>: (self, other)
    CODE_KIND_GLOBAL_SCRIPT = 2, // twl_GlobalScript_<file>: (self, other, result) -> result
};

// The entry's function as the table stores it; CompiledCode_* below give it its own type back.
using CodeFunction = void (*)();
using EventFunction = void (*)(PTObjectBase* self, PTObjectBase* other);
using GlobalScriptFunction = RValue* (*)(PTObjectBase* self, PTObjectBase* other, RValue* result);

template <class F>
CodeFunction CodeFunction_Of(F* function)
{
    return reinterpret_cast<CodeFunction>(function);
}

struct CompiledCodeEntry {
    const char* name;
    CodeFunction function;
    LinkEntry* ownLink;
};
static_assert(sizeof(CompiledCodeEntry) == 24);

// What the manifest records beside each entry.
struct CompiledCodeInfo {
    CodeKind kind;
    bool constructor;
};

struct CompiledCodeTable {
    CompiledCodeEntry* entries;
    const CompiledCodeInfo* info;
    PTObjectBase** statics;
    int32_t count;
};

// The program's table, defined by its generated CompiledCodeTable.cpp.
const CompiledCodeTable& CompiledCode_Table();

// The index of the entry of that name, or -1.
int32_t CompiledCode_Find(const char* name);
// The entry's function, or null when the entry is of another kind.
CompiledFunction CompiledCode_Script(int32_t index);
EventFunction CompiledCode_Event(int32_t index);
GlobalScriptFunction CompiledCode_GlobalScript(int32_t index);

// The record through which the compiled code hands its tables to the runner.
struct CompiledCodeLink {
    const uint8_t* image; // a data file image carried in the program; null: read the file from disk
    uint32_t imageSize;
    uint32_t globalCount; // the first globalCount variable links name globals
    uint32_t instanceCount;
    uint32_t entryCount;
    LinkEntry** variableLinks; // null-terminated
    LinkEntry** functionLinks; // null-terminated
    CompiledCodeEntry* entries;
    ScriptFrame** frameHead;
};
static_assert(sizeof(CompiledCodeLink) == 56);

// Fills the record from the program's table and links. Returns false, which the loader ignores.
bool CompiledCode_FillLink(CompiledCodeLink* link);

// Until a data file's scripts are bound, every script entry stands as the script of its own
// index (so its own link already names it), and every other entry as the code object of its
// index: installs the script hooks of the function table and the object model over the table,
// with the table's index by function (made once: the table never changes), so a method value
// finds its script without a scan.
void CompiledCode_UseStandaloneScripts();
// Forgets the statics structs of the table's entries (their objects were freed: tests).
void CompiledCode_ForgetStatics();
