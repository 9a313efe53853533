/*
 * Loads the string table chunk into a static list of pointers and lengths, which the getters then
 * index. The texts stay in the chunk's image, so the table must be cleared or reloaded before that
 * image goes away.
 */
#include "runner/data/StringTable.h"

#include <vector>

#include "runner/data/LayoutReader.h"
#include "runner/data/format/StringTableFormat.h"

namespace {

struct StringEntry {
    const char* text = nullptr;
    uint32_t length = 0;
};

std::vector<StringEntry> s_entries;

} // namespace

bool STRG_Load(DataReader& chunk)
{
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<StringEntry> entries(count);
    for (StringEntry& entry : entries) {
        const uint32_t offset = chunk.U32();
        // An absent entry keeps its null text and zero length but still takes up its index, so
        // later entries don't shift.
        if (offset == 0) continue;
        DataReader record = chunk.RecordAt(offset, STRING_ENTRY_TEXT_OFFSET);
        StringEntryRecord read;
        Layout_Read(record, read);
        entry.length = read.length;
        // Texts are used in place as C strings, so the length must end on the terminator.
        if (!record.Contains(record.Position(), size_t(entry.length) + 1)) return false;
        entry.text = reinterpret_cast<const char*>(chunk.Image().base + record.Position());
        if (entry.text[entry.length] != '\0') {
            chunk.Fail("string table entry at offset %u does not match its length %u", offset, entry.length);
            return false;
        }
    }
    // The reads in the loop aren't checked one by one; a failure among them is caught here, before
    // the old table is replaced.
    if (chunk.Failed()) return false;
    s_entries = std::move(entries);
    return true;
}

void StringTable_Clear()
{
    s_entries.clear();
}

int32_t StringTable_Count()
{
    return int32_t(s_entries.size());
}

const char* StringTable_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= s_entries.size()) return nullptr;
    return s_entries[size_t(index)].text;
}

uint32_t StringTable_Length(int32_t index)
{
    if (index < 0 || size_t(index) >= s_entries.size()) return 0;
    return s_entries[size_t(index)].length;
}
