#include "core/DataWatch.h"

#include <array>

#include <sys/uio.h>
#include <unistd.h>

// Words are read through process_vm_readv on our own process: the kernel reports an unmapped or
// unreadable address as an error instead of delivering a fault, so a bad address from the
// debugger link cannot bring the game down.

int32_t VM_InstructionCounter = 0;

namespace {

// Empty from the start, so that a breakpoint added before VM_Init still finds room.
std::array<DebugWatchEntry, DEBUG_WATCH_ENTRIES> s_entries;

} // namespace

void VM_Init()
{
    DebugWatch_Clear();
    VM_InstructionCounter = 0;
}

void DebugWatch_Clear()
{
    for (int32_t i = 0; i < DEBUG_WATCH_ENTRIES; ++i) DebugWatch_Empty(i);
}

int32_t DebugWatch_Find(uint64_t address)
{
    for (int32_t i = 0; i < DEBUG_WATCH_USABLE; ++i)
        if (s_entries[size_t(i)].address == address) return i;
    return -1;
}

void DebugWatch_Empty(int32_t slot)
{
    if (slot < 0 || slot >= DEBUG_WATCH_ENTRIES) return;
    s_entries[size_t(slot)] = DebugWatchEntry{};
}

bool DebugWatch_Add(uint64_t address, uint32_t conditionSize, std::unique_ptr<uint8_t[]> condition)
{
    if (address == DEBUG_WATCH_FREE || DebugWatch_Find(address) >= 0) return false;
    const int32_t slot = DebugWatch_Find(DEBUG_WATCH_FREE);
    uint32_t word = 0;
    if (slot < 0 || !DebugWatch_ReadWord(address, &word)) return false;
    DebugWatchEntry& entry = s_entries[size_t(slot)];
    entry.savedWord = word;
    entry.address = address;
    entry.conditionSize = condition != nullptr ? conditionSize : 0;
    entry.condition = std::move(condition);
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
