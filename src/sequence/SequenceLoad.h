#pragma once
// The sequences chunk (SEQN, laid out in runner/data/format/SequenceFormat.h) and the sequence
// records that sprite records carry: read whole and checked first, then built into sequence
// objects, so a malformed chunk builds nothing.

#include <cstdint>
#include <vector>

class CSequence;
class DataReader;

// Replaces the sequence table with the chunk's sequences, each at its record's index and marked
// as the game data's. False, with the reader failed and nothing built, for a count, offset,
// text or record outside the chunk, an unknown track model or tracks nested deeper than
// SEQUENCE_MAX_TRACK_DEPTH.
bool Sequence_LoadChunk(DataReader& chunk);

// The sequence records that sprite records name, each at its offset (a skipped word, then the
// record) inside the reader's window, all read before any is built; not entered in the table.
// False, with the reader failed and nothing built, when one does not read.
bool Sequence_LoadRecords(DataReader& chunk, const std::vector<uint32_t>& offsets, std::vector<CSequence*>* out);
