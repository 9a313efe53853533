#pragma once
// Compiled code binding: the link record through which the program's compiled code hands its
// tables to the runner, the binding of its variable and function links by name, the VARI and
// FUNC chunks, code objects (CCode) and the table of code objects that rooms use.
//
// Invariants:
// - Code index i of the data file is compiled entry i; nothing else ties a code object to its
//   function. An index at or beyond the compiled table gives a code object without an entry,
//   which runs nothing.
// - The links keep the values the binding wrote for the rest of the run.
// - Every code object is on the global list from construction to destruction.

#include <cstdint>
#include <string>

#include <vector>

#include "core/Hook.h"
#include "core/RValue.h"
#include "runner/data/format/CodeFormat.h"
#include "script/CodeTable.h"

class DataReader;
class PTObjectBase;
class VMBuffer;

// Code object kinds: what the second constructor argument + 1 gives.
constexpr int32_t CODE_RUNS_FUNCTION = 1;
constexpr int32_t CODE_RUNS_FUNCTION_TOO = 2;
constexpr int32_t CODE_CONSTANT = 3;

// The kind of a code object whose compiled entry's name has none of the known shapes (or that has
// no entry): it runs nothing, since calling a function as another shape is undefined.
constexpr CodeKind CODE_KIND_NONE = CodeKind(-1);

class CCode {
public:
    // index: a code index, bit 31 a flag kept in m_flags; -1 makes a code object of nothing.
    CCode(int32_t index, int32_t kind);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // Binds the code object to a compiled entry: its name, and the shape of its function read
    // from the name once, here.
    void Bind(CompiledCodeEntry* entry);

    CCode* m_next = nullptr;
    int32_t m_kind;
    int32_t m_one = 1;
    const char* m_text = "";
    RValue m_constant;
    const char* m_textCopy = "";
    const char* m_name = nullptr;
    int32_t m_index = -1;
    CompiledCodeEntry* m_compiled = nullptr;
    // The compiled entry's shape, read from its name once, when the code object is bound to it.
    CodeKind m_entryKind = CODE_KIND_NONE;
    uint32_t m_notListed = 0;
    uint32_t m_isScript = 0;
    uint32_t m_locals = 0;
    uint32_t m_arguments = 0;
    uint32_t m_flags = 0;
    // Bytecode: the buffer the code runs from (the code chunk owns it; null for compiled code)
    // and the byte position of the function's first instruction in it.
    VMBuffer* m_buffer = nullptr;
    int32_t m_entry = 0;
};

// The program's compiled code fills the link record; the runner installs its filler before the
// first load. Null, or a filler that leaves the record empty: no compiled code.
using CompiledLinkFiller = bool (*)(CompiledCodeLink* link);
void Code_SetLinkFiller(CompiledLinkFiller filler);
// Fills the record afresh; the loader does this before any chunk is read.
void Code_FillLink();
const CompiledCodeLink& Code_Link();
bool Code_HasCompiledCode();
// Set by the header pass when the data file carries a CODE chunk.
void Code_SetCodeChunkPresent(bool present);

// CODE (header pass): the data file's code entries. Records that carry bytecode are kept for the
// interpreter, and then no name is checked. Otherwise, with compiled code in the program, each name
// must be that of the program's entry at the same code index (the binding is by position); the
// first that differs, or an entry beyond the program's table, refuses the file with both names in
// *mismatch. False with the chunk failed for a malformed chunk. Sets the chunk's presence.
bool CODE_Load(DataReader& chunk, std::string* mismatch);

// A code entry of a data file whose entries carry bytecode (length 0: an entry without code).
struct BytecodeEntry {
    const char* name = "";
    uint32_t length = 0;
    BytecodeEntryRecord record;
};
// Set by CODE when any of its records carries bytecode; the entries in code-index order.
bool Code_IsBytecodeFile();
const std::vector<BytecodeEntry>& Code_BytecodeEntries();

// The interpreter, reached from here: a bytecode file's code objects run through runBytecode
// (argc arguments from args, which may be null for none; changes to them come back);
// freeBytecode drops the buffers made from the entries.
struct CodeHooks {
    Optional<void(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc, RValue* args)>
        runBytecode;
    Optional<void()> freeBytecode;
    TWL_HOOK_FIELDS(runBytecode, freeBytecode)
};
CodeHooks& Code_Hooks();

// VARI: the variable references (header pass). FUNC: the function references (main pass). Both
// resolve every name before they write any occurrence. False for a malformed chunk or a name
// that is found nowhere ("Error on load\nUnable to find variable %s\n" or "...function %s\n"
// is raised); the game must then not start.
bool VARI_Load(DataReader& chunk, bool newCodeFormat);
bool FUNC_Load(DataReader& chunk, bool newCodeFormat);

// Binding, step 1 (before the main pass's walk, while no global object exists): sizes the
// variable registry and binds the global variable links.
void Code_BindGlobalLinks();
// Steps 2 to 4 (after the walk): every variable link, every function link, the own links of
// the compiled entries. A function link whose name is found nowhere (a built-in the runner lacks,
// a misspelt name) keeps -1 and is named on the error console, once per name.
void Code_BindRemainingLinks();

// Makes the code object of a code index and appends it to the code table; the slot.
int32_t Code_Add(int32_t index, int32_t kind);
// Null when the slot is not below the count.
CCode* Code_GetByIndex(int32_t slot);
int32_t Code_TableCount();
int32_t Code_TableCapacity();
// Code objects alive, on the global list.
int32_t Code_ListCount();

// Runs a code object; true (the runner's code never fails here).
bool Code_Execute(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc);
bool Code_ExecuteOrFail(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc);
bool Code_ExecuteOrError(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc);

// Deletes the code table's objects and forgets the link record.
void Code_Free();
