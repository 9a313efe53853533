#pragma once
// The sequences chunk (SEQN, laid out in runner/data/format/SequenceFormat.h) and the sequence
// records that sprite records carry: read whole and checked first, then built into sequence
// objects, so a malformed chunk builds nothing.

#include <cstdint>

class CSequence;
class DataReader;

// Replaces the sequence table with the chunk's sequences, each at its record's index and marked
// as the game data's. False, with the reader failed and nothing built, for a count, offset,
// text or record outside the chunk, an unknown track model or tracks nested deeper than
// SEQUENCE_MAX_TRACK_DEPTH.
bool Sequence_LoadChunk(DataReader& chunk);

// The sequence record that a sprite record names at offset (a skipped word, then the record),
// read inside the reader's window; not entered in the table. Null, with the reader failed, for
// a malformed record.
CSequence* Sequence_LoadRecordAt(DataReader& chunk, uint32_t offset);
