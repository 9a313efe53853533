/*
 * Maps a bytecode offset to a source position, and that position to a line number, file name or
 * line of text. DebugInfo_FindLineEntry gives the entry for an offset, which
 * DebugInfo_GetLineNumber and DebugInfo_GetSourceLine then take together with the source text.
 * Line numbers come from a LineMap parsed once per text and cached, while the text of a line is
 * found by walking from the start at each call. All walks step by CodePointBytes, so their
 * positions count the same units.
 */
#include "runner/data/DebugLineMap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "lib/Utf8.h"
#include "runner/data/DebugInfo.h"

namespace {

const char kLineDirective[] = "#line ";
constexpr size_t kLineDirectiveLength = sizeof kLineDirective - 1;
constexpr size_t kSourceLineBytes = 255;
constexpr long long kDirectiveLineBound = 1'000'000'000;

// Keyed by pointer, not by content: a text must keep its address and its bytes while its map is
// cached. The maps are held by pointer, so references handed out survive growth of the table.
std::unordered_map<const char*, std::unique_ptr<LineMap>>& Cache()
{
    static std::unordered_map<const char*, std::unique_ptr<LineMap>> cache;
    return cache;
}

// The bytes of the code point at text: its lead byte and the continuation bytes that follow it,
// so a cut sequence never swallows the newline or terminator after it.
size_t CodePointBytes(const char* text)
{
    const int width = Utf8_Width(uint8_t(*text));
    size_t n = 1;
    while (n < size_t(width) && (uint8_t(text[n]) & 0xC0) == 0x80) ++n;
    return n;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A directive is looked for two bytes after the newline's byte (the tool that writes the texts
// puts one byte before it); on a match the file name and line number are taken.
bool ReadDirective(const char* newline, std::shared_ptr<const std::string>* file, int32_t* line)
{
    const char* at = newline + 1;
    if (*at == '\0') return false;
    ++at;
    for (size_t i = 0; i < kLineDirectiveLength; ++i)
        if (at[i] != kLineDirective[i]) return false; // a terminator differs too, so nothing past it is read
    at += kLineDirectiveLength;
    const char* nameEnd = at;
    while (*nameEnd != '\0' && !IsSpace(*nameEnd)) ++nameEnd;
    *file = std::make_shared<const std::string>(at, size_t(nameEnd - at));
    at = nameEnd;
    while (IsSpace(*at) && *at != '\n') ++at;
    // Held within a billion either way, so that counting on from it over any text stays an int.
    const long long number = std::clamp(std::strtoll(at, nullptr, 10), -kDirectiveLineBound, kDirectiveLineBound);
    *line = int32_t(number) - 1;
    return true;
}

bool ReadEntry(const DebugLineTable* table, uint32_t i, DebugLineEntry* entry)
{
    int32_t words[2];
    // An entry is two words of four bytes, code offset then source position, so entry 3 starts at
    // byte 24. The caller keeps i below half the word count.
    std::memcpy(words, table->entries + size_t(i) * 8, 8);
    entry->codeOffset = words[0];
    entry->sourcePosition = words[1];
    return true;
}

int32_t CodePointCount(const char* text)
{
    int32_t count = 0;
    for (const char* at = text; *at != '\0'; at += CodePointBytes(at)) ++count;
    return count;
}

} // namespace

bool DebugInfo_FindLineEntry(const DebugLineTable* table, int32_t offset, DebugLineEntry* entry)
{
    if (table == nullptr || table->entries == nullptr) return false;
    // An odd last word has no partner and is left out.
    const uint32_t pairs = table->count / 2;
    bool found = false;
    for (uint32_t i = 0; i < pairs; ++i) {
        DebugLineEntry next;
        ReadEntry(table, i, &next);
        // Relies on code offsets in ascending order. With entries at 0, 8 and 20, offset 10 gives
        // the one at 8; below the first offset, entry is left unwritten.
        if (next.codeOffset > offset) break;
        *entry = next;
        found = true;
    }
    return found;
}

bool DebugInfo_FindLineEntry(const std::vector<DebugLineEntry>& table, int32_t offset, DebugLineEntry* entry)
{
    bool found = false;
    for (const DebugLineEntry& next : table) {
        if (next.codeOffset > offset) break;
        *entry = next;
        found = true;
    }
    return found;
}

LineMap DebugInfo_ParseLineDirective(const char* text)
{
    LineMap map;
    if (text == nullptr) text = "";
    map.byteLength = std::strlen(text);
    int32_t newlines = 0;
    // Counting bytes here agrees with the code-point walk below, because CodePointBytes does not
    // step over a newline.
    for (const char* at = text; *at != '\0'; ++at) newlines += *at == '\n';
    map.count = newlines + 1;
    map.entries.reserve(size_t(newlines) + 2);
    map.entries.push_back(LineMapEntry{0, 1, nullptr});
    int32_t k = 0;
    int32_t line = 1;
    std::shared_ptr<const std::string> file;
    for (const char* at = text; *at != '\0'; at += CodePointBytes(at), ++k) {
        if (*at != '\n') continue;
        // Without a directive, file and line keep their values and the count simply goes on. If a
        // directive says 100, line becomes 99 and then 100 for this entry, and the next newline
        // gets 101.
        ReadDirective(at, &file, &line);
        ++line;
        map.entries.push_back(LineMapEntry{k, line, file});
    }
    map.entries.push_back(LineMapEntry{k, line, nullptr});
    return map;
}

const LineMap& LineMapCache_Get(const char* text)
{
    auto& cache = Cache();
    auto found = cache.find(text);
    if (found != cache.end()) return *found->second;
    // Built in full before it goes into the cache, so the cache holds no half-made map.
    auto map = std::make_unique<LineMap>(DebugInfo_ParseLineDirective(text));
    return *cache.emplace(text, std::move(map)).first->second;
}

void LineMapCache_ClearForTests()
{
    Cache().clear();
}

int32_t DebugInfo_GetLineNumber(const DebugLineEntry* entry, const char* text, std::string* file)
{
    if (entry == nullptr || text == nullptr) return -1;
    const LineMap& map = LineMapCache_Get(text);
    const int32_t p = entry->sourcePosition;
    int32_t lo = 0;
    int32_t hi = map.count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const LineMapEntry& e = map.entries[size_t(mid)];
        // The sentinel makes mid + 1 a valid index even for the last line.
        const LineMapEntry& next = map.entries[size_t(mid) + 1];
        if (p < e.position) {
            hi = mid - 1;
        } else if (p >= next.position) {
            lo = mid + 1;
        } else {
            // Before the first directive there is no name, and the caller's string is left as it
            // was.
            if (file != nullptr && e.file != nullptr) *file = *e.file;
            return e.line;
        }
    }
    return -1;
}

std::string DebugInfo_GetSourceLine(const DebugLineEntry* entry, const char* text)
{
    if (entry == nullptr || text == nullptr) return "<unknown source line>";
    const int32_t count = CodePointCount(text);
    int32_t p = entry->sourcePosition;
    if (p > count) p = count - 1;
    const char* start = text;
    const char* at = text;
    for (int32_t i = 0; i < p && *at != '\0'; ++i) {
        const bool newline = *at == '\n';
        at += CodePointBytes(at);
        // The start moves only once a newline has been passed: in "ab\ncd", position 3 gives "cd".
        if (newline) start = at;
    }
    std::string line;
    for (at = start; *at != '\0' && *at != '\n';) {
        const size_t bytes = CodePointBytes(at);
        // Stops before a code point that would pass the limit, so the text is not cut inside a
        // sequence.
        if (line.size() + bytes > kSourceLineBytes) break;
        line.append(at, bytes);
        at += bytes;
    }
    return line;
}
