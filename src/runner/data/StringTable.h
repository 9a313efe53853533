#pragma once
// The data file's string table (STRG, laid out in StringTableFormat.h): every text of the file.

#include <cstdint>

class DataReader;

// Validates every entry before keeping the table; false (table unchanged) when one is malformed.
bool STRG_Load(DataReader& chunk);
void StringTable_Clear();

int32_t StringTable_Count();
// The text of entry i; null for an absent entry or an index outside the table.
const char* StringTable_Get(int32_t index);
// The length word of entry i; 0 for an absent entry.
uint32_t StringTable_Length(int32_t index);
