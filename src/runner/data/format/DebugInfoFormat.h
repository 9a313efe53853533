#pragma once
// The debug side file (".ptdebug" beside the data file): a "FORM" container of its own with
// three chunks.
//
// - DBGI: a DebugInfoRecord; each line table at one of its offsets is a DebugLineTableRecord.
// - SCPT: a u32 count, then per code object the offset of its source record (the first u32 of
//   which is the offset of the code's source text); the loader takes every word after the first
//   up to the chunk's end.
// - INST: a DebugWordsRecord: the names of the rooms' placed instances' creation code, in room
//   order and then instance order (the instances with an id and creation code), each the offset
//   of its terminated text in the side file (0: none).

#include <vector>

#include "runner/data/format/Layout.h"

struct DebugInfoRecord {
    std::vector<uint32_t> recordIndices; // per code index: the index of its line table
    std::vector<FileOffset> lineTables;  // in the side file; none: no table

    template <class Self, class Visit>
    static void Fields(Self& r, Visit& visit)
    {
        visit(r.recordIndices);
        visit(r.lineTables);
    }
};

// A line table, or the side file's SCPT or INST words.
struct DebugWordsRecord {
    std::vector<uint32_t> words;

    template <class Self, class Visit>
    static void Fields(Self& r, Visit& visit)
    {
        visit(r.words);
    }
};
