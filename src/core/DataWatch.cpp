#include "core/DataWatch.h"

#include <array>

#include <sys/uio.h>
#include <unistd.h>

// Watched words are read through process_vm_readv on our own process: the kernel reports an
// unmapped or unreadable address as an error instead of delivering a fault, so a bad address
// from the debugger link cannot bring the game down.

int32_t VM_InstructionCounter = 0;

namespace {

constexpr std::array<DebugWatchEntry, DEBUG_WATCH_ENTRIES> FreeTable()
{
    std::array<DebugWatchEntry, DEBUG_WATCH_ENTRIES> table{};
    for (DebugWatchEntry& entry : table) entry = DebugWatchEntry{0, DEBUG_WATCH_FREE, 0, 0};
    return table;
}

// Free from the start, so that a watch added before VM_Init still finds room.
std::array<DebugWatchEntry, DEBUG_WATCH_ENTRIES> s_entries = FreeTable();

DebugWatchEntry* FindUsable(uint64_t address)
{
    for (int32_t i = 0; i < DEBUG_WATCH_USABLE; ++i)
        if (s_entries[i].address == address) return &s_entries[i];
    return nullptr;
}

} // namespace

void VM_Init()
{
    DebugWatch_Clear();
    VM_InstructionCounter = 0;
}

void DebugWatch_Clear()
{
    for (DebugWatchEntry& entry : s_entries) entry = DebugWatchEntry{0, DEBUG_WATCH_FREE, 0, 0};
}

bool DebugWatch_Add(uint64_t address, uint32_t size, uint64_t extra)
{
    if (FindUsable(address)) return false;
    DebugWatchEntry* entry = FindUsable(DEBUG_WATCH_FREE);
    uint32_t word = 0;
    if (!entry || !DebugWatch_ReadWord(address, &word)) return false;
    *entry = DebugWatchEntry{word, address, size, extra};
    return true;
}

bool DebugWatch_ReadWord(uint64_t address, uint32_t* word)
{
    iovec local{word, sizeof *word};
    iovec remote{reinterpret_cast<void*>(uintptr_t(address)), sizeof *word};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == ssize_t(sizeof *word);
}

const DebugWatchEntry* DebugWatch_Entries()
{
    return s_entries.data();
}
