#pragma once
// Address space and advice to the operating system about how a range of the process's memory is
// used.

#include <cstddef>

// Address space for a block that grows in place: nothing can be read or written until committed,
// and no memory is charged for it. Null when the system refuses a range that large.
void* VirtualMemory_Reserve(size_t bytes);
// Makes the first bytes of a reserved block usable; pages are zero until first written, and
// memory is taken only as they are touched. False when the system refuses, the block unchanged.
bool VirtualMemory_Commit(void* block, size_t bytes);
// Gives back a reserved block of that size, committed or not.
void VirtualMemory_Release(void* block, size_t bytes);

// Asks for the whole 2 MB pages inside a block to be backed by huge pages when the system gives
// them only on request. A large table read at random (a big map's index, the collector's object
// table) otherwise misses the address cache on nearly every read. Does nothing for a block too
// small to hold two such pages, and failure is harmless: the memory stays as it was.
void VirtualMemory_AdviseHugePages(void* block, size_t bytes);
// The opposite, for a block whose pages are faulted in a few at a time and must never wait for
// the system to assemble a huge page (which can take milliseconds of compaction); it also undoes
// the advice that an earlier block in the same memory left behind.
void VirtualMemory_AdviseSmallPages(void* block, size_t bytes);
