#pragma once
// The check that loaded bytecode is safe to prepare and run: bytecode comes from a file, so every
// code block is verified once, at load, before any of it runs.
//
// A block passes when every instruction and its operand lie inside it, every opcode byte names an
// instruction whose handler is built and whose data types that handler reads, every branch and
// with-block target and every entry position is an instruction start (or the block's end), string
// operands index the string table, call ids name a function and variable ids a variable, and no
// instruction pops below its frame where the stack depth is known before it runs. Depths the
// code sets at run time (with-blocks, targets taken from the stack) are checked by the handlers.

#include <cstdint>
#include <string>
#include <vector>

struct VMVerifyTables {
    uint32_t stringCount = 0;
    bool (*functionExists)(int32_t id) = nullptr;
    bool (*variableExists)(int32_t id) = nullptr;
    // Which handler indices may run; null: those whose family is built (VM_HandlerBuilt).
    bool (*handlerBuilt)(uint32_t handlerIndex) = nullptr;
};

// False with the first fault in *error ("at 12: ...", a byte position in the block).
bool VM_Verify(const uint8_t* code, uint32_t length, const std::vector<uint32_t>& entries, const VMVerifyTables& tables,
               std::string* error);
