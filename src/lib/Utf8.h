#pragma once
// UTF-8 text as the script library reads it: the width of a sequence comes from its first byte
// alone, nothing is rejected as malformed, and positions count characters from 1.
//
// Invariants: no helper reads past the terminator of its text. A sequence cut short by the
// terminator ends there: its missing bytes count as zero bits, so it decodes to some value and
// counts as one character. The encoder writes any value below 2^32 in one to four bytes (bits
// above 20 are dropped from the four-byte form), never a zero byte for a non-zero value.

#include <cstdint>
#include <string>

// The bytes of the sequence that starts with lead, by its first byte alone: 1 to 4.
int Utf8_Width(uint8_t lead);

// Decodes one character and advances past it. At the terminator it gives 0 and stays there.
uint32_t utf8_extract_char(const char** cursor);
// Writes the code point in 1 to 4 bytes and advances; writes no terminator.
void utf8_add_char(char** cursor, uint32_t codePoint);
// The same onto the end of a text.
void Utf8_Append(std::string& out, uint32_t codePoint);

// The number of characters before the terminator.
int32_t utf8_strlen(const char* text);
// The text after `count` characters (count < 1 skips nothing), or its terminator.
const char* Utf8_Skip(const char* text, int64_t count);
// The same for a text whose terminator is known to be at end (a zero byte before it still stops
// the walk): a run of ASCII, one byte a character, goes eight bytes at a time without being
// decoded.
const char* Utf8_SkipKnown(const char* text, const char* end, int64_t count);
// The end of a run of at most `count` characters from start (text ending at end, as above): the
// run stops early at a zero byte or at a sequence that decodes to 0, as string_copy's does.
const char* Utf8_RunKnown(const char* start, const char* end, int64_t count);
// The start of the character before `at`, stepping back over continuation bytes but never
// before start; `at` itself when it is start.
const char* Utf8_Previous(const char* start, const char* at);

// Compares at most n characters: 0 when they match (always for n <= 0), otherwise the
// difference of the first two code points that differ (a terminator counting as 0).
int utf8_strncmp(const char* a, const char* b, int32_t n);
// The same over whole texts with ASCII letters folded; the difference is of the unfolded
// code points.
int utf8_stricmp(const char* a, const char* b);
// The last character equal to c1 or c2, or null.
const char* utf8_FindLastOf(const char* text, char c1, char c2);

// The replacements of string_replace (all false) and string_replace_all (all true).
std::string utf8_replace(const char* str, const char* substr, const char* newstr, bool all);
// Deletes `count` characters from position pos (1-based); out-of-range requests change nothing.
void utf8_delete(std::string& text, int32_t pos, int32_t count);
