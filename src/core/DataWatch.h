#pragma once
// The breakpoint table of the remote debugger: the slots the debugger link fills and the
// bytecode interpreter consults when it meets the break marker. A slot holds the instruction
// word it replaced, the word's address and the condition program the debugger sent with it.
//
// Invariants: a slot whose address is DEBUG_WATCH_FREE is empty and owns no condition bytes; no
// two slots in use hold the same address. Only the first DEBUG_WATCH_USABLE slots are ever
// filled; clearing covers all. The table never writes into code: whoever arms a slot gives its
// word back before the slot is emptied.

#include <cstdint>
#include <memory>

struct DebugWatchEntry {
    uint32_t savedWord = 0;
    uint64_t address = 0xFFFFFFFF;
    uint32_t conditionSize = 0; // 0: no condition
    std::unique_ptr<uint8_t[]> condition;
};

constexpr int32_t DEBUG_WATCH_ENTRIES = 256;
constexpr int32_t DEBUG_WATCH_USABLE = 255;
constexpr uint64_t DEBUG_WATCH_FREE = 0xFFFFFFFF;

// The debugger-aware interpreter loop's instruction count (it polls the debugger every 20,000).
extern int32_t VM_InstructionCounter;

// Start-up ("VM Init"): every slot empty and the instruction counter 0.
void VM_Init();
// Every slot empty, its condition freed; the instruction counter is left alone.
void DebugWatch_Clear();
// Fills the first empty usable slot with address, the word read there now and the condition,
// unless the address has a slot already (its first condition stays) or every usable slot is in
// use. The word is read without trusting the address: one that cannot be read is not entered.
// True when a slot was filled.
bool DebugWatch_Add(uint64_t address, uint32_t conditionSize, std::unique_ptr<uint8_t[]> condition);
// The usable slot holding address, or -1.
int32_t DebugWatch_Find(uint64_t address);
// Empties slot (its condition freed).
void DebugWatch_Empty(int32_t slot);

// The 32-bit word at address, or false (nothing read) when that memory is not readable.
bool DebugWatch_ReadWord(uint64_t address, uint32_t* word);

const DebugWatchEntry* DebugWatch_Entries();
