/*
 * Keeps the table of image entries: those read from the data file, replaced together by each
 * successful load, and those made one by one at run time. Both kinds register their addresses in
 * one set, so a raw pointer can be checked without reading through it. Whatever drops an entry
 * takes its address out of that set first, while the entry still exists.
 */
#include "sprite/TexturePageEntry.h"

#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct EntryTable {
    std::vector<TexturePageEntry> tpag; // sized once per load, so its entries never move
    std::unordered_map<uint32_t, int32_t> byOffset;
    std::unordered_set<const void*> known;
    // Each entry has its own heap block, so growing this vector moves the owning pointers but not
    // the entries callers hold.
    std::vector<std::unique_ptr<TexturePageEntry>> runTime;
};

EntryTable s_table;

void ForgetTpag()
{
    for (const TexturePageEntry& entry : s_table.tpag) s_table.known.erase(&entry);
    s_table.tpag.clear();
    s_table.byOffset.clear();
}

} // namespace

bool TPAG_Load(DataReader& chunk)
{
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) return false;
    const size_t entrySize = Layout_Size<TexturePageEntry>();
    std::vector<TexturePageEntry> entries(count);
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) {
        offsets[i] = chunk.U32();
        DataReader record = chunk.RecordAt(offsets[i], entrySize);
        if (!Layout_Read(record, entries[i])) return false;
    }
    if (chunk.Failed()) return false;
    // Only locals were filled up to here, so a refused chunk leaves the earlier entries as they
    // were.
    ForgetTpag();
    s_table.tpag = std::move(entries);
    for (uint32_t i = 0; i < count; ++i) {
        // If two records share an offset, emplace keeps the first; the later one is still reached
        // by index.
        s_table.byOffset.emplace(offsets[i], int32_t(i));
        s_table.known.insert(&s_table.tpag[i]);
    }
    return true;
}

int32_t TPAG_Count()
{
    return int32_t(s_table.tpag.size());
}

TexturePageEntry* TPAG_EntryAt(uint32_t absoluteOffset)
{
    const auto found = s_table.byOffset.find(absoluteOffset);
    return found == s_table.byOffset.end() ? nullptr : &s_table.tpag[size_t(found->second)];
}

TexturePageEntry* TPAG_Get(int32_t index)
{
    return index >= 0 && size_t(index) < s_table.tpag.size() ? &s_table.tpag[size_t(index)] : nullptr;
}

TexturePageEntry* TexturePageEntry_Create()
{
    s_table.runTime.push_back(std::make_unique<TexturePageEntry>());
    TexturePageEntry* entry = s_table.runTime.back().get();
    s_table.known.insert(entry);
    return entry;
}

void TexturePageEntry_Free(TexturePageEntry* entry)
{
    for (auto it = s_table.runTime.begin(); it != s_table.runTime.end(); ++it) {
        // A pointer to anything but a run-time entry, a TPAG entry included, matches nothing and
        // is ignored.
        if (it->get() != entry) continue;
        s_table.known.erase(entry);
        s_table.runTime.erase(it);
        return;
    }
}

bool TexturePage_IsEntry(const void* value)
{
    return value != nullptr && s_table.known.count(value) != 0;
}

void TexturePageEntry_FreeAll()
{
    ForgetTpag();
    for (const auto& entry : s_table.runTime) s_table.known.erase(entry.get());
    s_table.runTime.clear();
}
