#pragma once
// The check that loaded bytecode is safe to prepare and run: bytecode comes from a file, so every
// code block is verified once, at load, before any of it runs.
//
// A block passes when every instruction and its operand lie inside it, every opcode byte names an
// instruction and its data types are those its handler reads, every branch and
// with-block target and every entry position is an instruction start (or the block's end), string
// operands index the string table, call ids name a function and variable ids a variable, and the
// items on the stack are known on every path: each instruction finds the items it reads, of the
// types it reads them as, above its frame. So no handler takes an integer's bytes for a value's,
// reads below its frame, or returns a non-value where a value is expected. Paths that meet must
// agree on their items; a try block's catch and finally positions (the try hook's constant
// arguments) are followed with the stack after the hook's call. A loop that leaves an item behind
// each time round is refused, and so is an instance target the code computes (it could name the stack's values), and ret of anything
// but a value or nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct VMItemMap;

struct VMVerifyTables {
    uint32_t stringCount = 0;
    // The debugger's string table of the code it sends: -1 for loaded code, which carries no
    // debugger strings; otherwise push.ds operands index it.
    int64_t debugStringCount = -1;
    bool (*functionExists)(int32_t id) = nullptr;
    bool (*variableExists)(int32_t id) = nullptr;
    // Which instructions may run; null: every one.
    bool (*instructionBuilt)(uint32_t word) = nullptr;
    // The function id of the try hook, whose call's constant arguments are positions the code
    // goes on from after a throw; below -1: the built-in table's "@@try_hook@@".
    int32_t tryHook = -2;
    // When set, a passing block also gives its map of items (below).
    VMItemMap* itemMap = nullptr;
};

// The item types on the stack before each instruction that a path from the entry reaches (bottom
// first), and how many of the top ones the instruction reads: the unwinder's map of a frame's
// items, made once per code block and entry (the block's first throw) and kept with its buffer.
struct VMItemMap {
    struct At {
        uint32_t first = UINT32_MAX; // into types; UINT32_MAX: no path reaches the position
        uint32_t count = 0;
        uint32_t read = 0;
    };
    uint32_t entry = 0;
    std::vector<At> at; // by position / 4
    std::vector<uint8_t> types;

    // Null when no path reaches position (or it is no instruction start).
    const At* Find(int32_t position) const
    {
        if (position < 0 || position % 4 != 0 || size_t(position / 4) >= at.size()) return nullptr;
        const At& found = at[size_t(position / 4)];
        return found.first == UINT32_MAX ? nullptr : &found;
    }
};

// The item type of a with-block's frame in an item map (its size is in its own words).
constexpr uint8_t VM_ITEM_WITH_FRAME = 16;

// False with the first fault in *error ("at 12: ...", a byte position in the block).
bool VM_Verify(const uint8_t* code, uint32_t length, const std::vector<uint32_t>& entries, const VMVerifyTables& tables,
               std::string* error);
