#pragma once
// CRC32: the runner's CRC-32, the standard reflected CRC-32 (IEEE 802.3) left uncomplemented.

#include <cstdint>

// Makes the 256-entry reflected table of 0xEDB88320 available. Early initialisation calls it
// before any other thread exists; afterwards the table is only read.
void CRC32_InitTable();

// The table built by CRC32_InitTable (building it if nobody has yet).
const uint32_t* CRC32_Table();

// Map keys, buffer checks and datagram checks all store this value, so it keeps the running
// register as it stands: the bitwise complement of the usual CRC-32. n < 1 gives 0xFFFFFFFF.
uint32_t CRC32_Buffer(const void* bytes, int n);

// The same over the bytes before the terminator; a null or empty text gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
