/*
 * Holds the high-score table in one static object and converts it to and from the bytes of its
 * save file. Adding a score keeps the places in descending order and sets a changed flag, which
 * Save checks before it encodes and writes. Load decodes straight into the table, so Init has to
 * run first to give default entries to the places that the file does not fill.
 */
#include "lib/Highscore.h"

#include <array>
#include <cstring>
#include <memory>

#include "lib/LoadSave.h"

namespace {

struct Place {
    std::string name;
    // False after a record of length 0 was read; Encode then writes both length and score as 0.
    bool named = true;
    int32_t value = 0;
};

struct Table {
    std::array<Place, kHighscorePlaces> places;
    bool changed = false;
};

Table& TheTable()
{
    static Table table;
    return table;
}

constexpr const char kFileName[] = "hiscore.dat";
constexpr uint32_t kLongestName = 256;
constexpr uint8_t kFill = 0xF0;

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first, whatever the machine's own byte order: 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace

void Highscore_Init()
{
    Highscore_Clear();
    TheTable().changed = false;
}

void Highscore_Clear()
{
    // Leaves the changed flag alone, so clearing by itself does not cause a write.
    for (Place& place : TheTable().places) place = Place{kHighscoreDefaultName, true, 0};
}

void Highscore_Add(const char* name, int32_t value)
{
    Table& table = TheTable();
    for (int i = 0; i < kHighscorePlaces; ++i) {
        // An equal score keeps its place: adding 30 to 50, 30, 0 puts the new entry third. A score
        // of 0 never enters a table still full of default zeros.
        if (table.places[size_t(i)].value >= value) continue;
        // Runs from the last place upward so that each entry is copied down before it is
        // overwritten.
        for (int j = kHighscorePlaces - 1; j > i; --j) table.places[size_t(j)] = table.places[size_t(j - 1)];
        table.places[size_t(i)] = Place{name != nullptr ? name : "", true, value};
        table.changed = true;
        return;
    }
}

const char* Highscore_GetName(int position)
{
    if (position < 1 || position > kHighscorePlaces) return "";
    const Place& place = TheTable().places[size_t(position - 1)];
    return place.named ? place.name.c_str() : "";
}

int32_t Highscore_GetValue(int position)
{
    if (position < 1 || position > kHighscorePlaces) return 0;
    return TheTable().places[size_t(position - 1)].value;
}

std::vector<uint8_t> Highscore_Encode()
{
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // The total length is not known yet; these four bytes hold its place until the records are
    // written.
    PutU32(out, 0);
    for (const Place& place : TheTable().places) {
        if (!place.named) {
            PutU32(out, 0);
            PutU32(out, 0);
            continue;
        }
        PutU32(out, uint32_t(place.name.size()));
        out.insert(out.end(), place.name.begin(), place.name.end());
        // A 5-byte name gets 3 fill bytes, and an 8-byte name gets none thanks to the outer % 4.
        out.insert(out.end(), (4 - place.name.size() % 4) % 4, kFill);
        PutU32(out, uint32_t(place.value));
    }
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out[size_t(4 + i)] = uint8_t(total >> (8 * i));
    return out;
}

void Highscore_Decode(const uint8_t* bytes, int64_t size)
{
    // The length in the header may be smaller than size, but not larger.
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, "HISC", 4) != 0 || int64_t(GetU32(bytes + 4)) > size) return;
    Table& table = TheTable();
    int64_t at = 8;
    for (Place& place : table.places) {
        if (size - at < 4) return;
        const uint32_t length = GetU32(bytes + at);
        // Rounds up to a multiple of 4, as in Encode: 5 gives 8. The 64-bit sum cannot wrap for a
        // huge length.
        const int64_t padded = (int64_t(length) + 3) / 4 * 4;
        // Checked before this place is touched, so a bad record leaves it whole while the earlier
        // places keep what was read. The extra 4 is the score behind the name.
        if (length > kLongestName || size - at - 4 < padded + 4) return;
        at += 4;
        place.named = length > 0;
        place.name.assign(reinterpret_cast<const char*>(bytes + at), length);
        at += padded;
        place.value = int32_t(GetU32(bytes + at));
        at += 4;
    }
}

void Highscore_Load()
{
    TheTable().changed = false;
    if (LoadSave_SaveDirectory().empty()) return; // a game without a name has no save area
    int64_t size = 0;
    const LoadSaveBlock bytes(LoadSave_ReadSaveFile(kFileName, &size));
    if (bytes) Highscore_Decode(bytes.get(), size);
}

void Highscore_Save()
{
    Table& table = TheTable();
    if (!table.changed) return;
    // Dropped before the write, so a second call does nothing until another score is added.
    table.changed = false;
    if (LoadSave_SaveDirectory().empty()) return;
    const std::vector<uint8_t> bytes = Highscore_Encode();
    LoadSave_WriteSaveFile(kFileName, bytes.data(), int64_t(bytes.size()));
}

bool Highscore_Changed()
{
    return TheTable().changed;
}
