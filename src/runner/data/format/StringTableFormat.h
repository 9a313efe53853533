#pragma once
// The string table (STRG): every text of the data file, each in an entry of its own.
//
// The chunk is an offset table of entries (Layout.h). An entry is a StringEntryRecord, the
// text's bytes and a zero byte; other chunks name a text by the absolute offset of its first
// character, just past the record, so a text can be used in place as a C string.

#include "runner/data/format/Layout.h"

struct StringEntryRecord {
    uint32_t length = 0; // in bytes, without the zero byte

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.length);
    }
};

// From an entry's offset to its text's.
constexpr size_t STRING_ENTRY_TEXT_OFFSET = Layout_Size<StringEntryRecord>();
