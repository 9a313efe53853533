#pragma once
// The data-watch table: the memory words the remote debugger watches (data breakpoints), which
// the bytecode interpreter compares after each instruction in single-step mode.
//
// Invariant: an entry whose address is DEBUG_WATCH_FREE is free, and no two entries in use watch
// the same address. Only the first DEBUG_WATCH_USABLE entries are ever used; clearing covers all.

#include <cstdint>

struct DebugWatchEntry {
    uint32_t snapshot; // the watched word when the watch was added
    uint64_t address;
    uint32_t size;  // as the debugger gave it
    uint64_t extra; // as the debugger gave it
};

constexpr int32_t DEBUG_WATCH_ENTRIES = 256;
constexpr int32_t DEBUG_WATCH_USABLE = 255;
constexpr uint64_t DEBUG_WATCH_FREE = 0xFFFFFFFF;

// The debugger-aware interpreter loop's instruction count (it polls the debugger every 20,000).
extern int32_t VM_InstructionCounter;

// Start-up ("VM Init"): every entry free and the instruction counter 0.
void VM_Init();
// A debugger connects: every entry free; the instruction counter is left alone.
void DebugWatch_Clear();
// Watches the word at address unless it is watched already or no usable entry is free. The
// address comes from the remote debugger, so it is read without trusting it: an address that
// cannot be read is not entered. True when an entry was filled.
bool DebugWatch_Add(uint64_t address, uint32_t size, uint64_t extra);

// The 32-bit word at address, or false (nothing read) when that memory is not readable.
bool DebugWatch_ReadWord(uint64_t address, uint32_t* word);

const DebugWatchEntry* DebugWatch_Entries();
