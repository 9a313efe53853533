#pragma once
// Advice to the operating system about how a range of the process's memory is used.

#include <cstddef>

// Asks for the whole 2 MB pages inside a block to be backed by huge pages when the system gives
// them only on request. A large table read at random (a big map's index, the collector's object
// table) otherwise misses the address cache on nearly every read. Does nothing for a block too
// small to hold two such pages, and failure is harmless: the memory stays as it was.
void VirtualMemory_AdviseHugePages(void* block, size_t bytes);
