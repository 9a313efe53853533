#pragma once
// The debug side file beside the data file (".ptdebug", laid out in DebugInfoFormat.h): line
// tables per code index, the offsets of the code's source texts, and the words the debugger keeps.
//
// The side file is optional: one that is not sound is reported and left unused, and the game
// loads without it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DebugLineTable {
    uint32_t count = 0;
    const uint8_t* entries = nullptr; // count little-endian u32 words, inside the side file
};

// Takes the side file's bytes. False, with the reason in error and nothing kept, when the
// container or one of its kept chunks is not sound.
bool DebugInfo_Load(std::vector<uint8_t> bytes, std::string* error);
void DebugInfo_Free();
bool DebugInfo_Loaded();

// The line table of a code index, or null.
const DebugLineTable* DebugInfo_GetForCode(int32_t codeIndex);
// Per code object, the offset of its source record (SCPT).
const std::vector<uint32_t>& DebugInfo_SourceRecords();
// The source text of a code index: the terminated text at the offset its source record's first
// word gives, or null when the record or the text does not lie whole in the side file (side files
// whose records name no texts load as before, their code without a text).
const char* DebugInfo_SourceText(int32_t codeIndex);
// The INST words, for the debugger.
const std::vector<uint32_t>& DebugInfo_InstanceWords();
// The name of the n-th placed instance's creation code (INST): the terminated text at its word's
// offset, or null when there is no such word, its text does not lie whole in the side file or it
// is empty.
const char* DebugInfo_CreationCodeName(size_t n);
