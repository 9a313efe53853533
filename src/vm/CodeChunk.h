#pragma once
// The data file's bytecode: each block the CODE records name is verified once, at load, and every
// entry gets a code buffer over its block; code objects of those entries run through it.
//
// Invariants:
// - No buffer exists over a block that failed verification: one failing block fails the load.
// - Entries over one block share its prepared tables (vm/VMBuffer.h); the buffers live until
//   CodeChunk_Free, after the code objects that point at them.

#include <cstdint>
#include <string>

class CCode;
class PTObjectBase;
class VMBuffer;
struct DataImage;
struct RValue;

// After every reference of the load is bound (function ids and variable ids are in the code):
// verifies the blocks of Code_BytecodeEntries() and makes the buffers. False with *error naming
// the entry whose block fails ("code entry 3 (twl_Object_o_Create_0): at 12: ..."), and with no
// buffer kept. A file without bytecode gives true and makes nothing.
bool CodeChunk_Load(const DataImage& image, std::string* error);
void CodeChunk_Free();

// The buffer of code entry index; null for none.
VMBuffer* CodeChunk_Buffer(int32_t index);
// Gives a code object of a bytecode entry its buffer, entry position, locals and argument counts
// and name, once; false when its entry has no bytecode.
bool CodeChunk_Bind(CCode* code);
// The path of a bytecode file's code objects (Code_Hooks().runBytecode): argc arguments from args.
void CodeChunk_Execute(PTObjectBase* self, PTObjectBase* other, CCode* code, RValue* result, int argc, RValue* args);
