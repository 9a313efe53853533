#pragma once
// LoadSaveFile: the runner's own file-open layer. A file is read whole into memory when it is
// opened and, when it was opened for writing, saved whole through the save-area write rule when
// it is closed; every read, write and seek in between works on the bytes in memory, so a file
// never stays open at the system level between calls.
//
// Invariants: 0 <= size < capacity <= kSaveFsMaxFileBytes + 1 once data is set (one spare byte
// after the file, so that a line can be terminated in place); data holds capacity bytes (null
// when capacity is 0, and then size is 0); bytes 0 .. size - 1 are the file. The cursor may stand past the
// end (reads then give nothing, a write fills the gap with zeros). For a file opened for
// writing the bytes saved at close are exactly 0 .. size - 1.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

struct LoadSaveFile {
    uint8_t* data = nullptr; // a MemoryManager block
    int64_t capacity = 0;
    int64_t size = 0;
    int64_t cursor = 0;
    bool textMode = false; // the mode held 't': a byte-order mark at the start is skipped
    bool writing = false;  // saved to saveName at close
    std::string saveName;

    LoadSaveFile() = default;
    ~LoadSaveFile();
    LoadSaveFile(const LoadSaveFile&) = delete;
    LoadSaveFile& operator=(const LoadSaveFile&) = delete;
};

// Opens by the mode's letters: 'r' reads (the read rule first, then the write rule), 'w'
// writes (starting empty), 'a' reads, writes and starts at the end, '+' adds writing, 't' is
// text mode; other letters mean nothing. Null when nothing was read and writing was not asked.
LoadSaveFile* LoadSave_fopenBuffered(const char* path, const char* mode);
// A read-only file over a copy of the bytes (never saved).
LoadSaveFile* LoadSave_OpenFromMemory(const void* bytes, int64_t size);
// Saves a file opened for writing, then frees it; false when the save failed (the data is lost).
bool LoadSave_fclose(LoadSaveFile* file);

struct LoadSaveFileClose {
    void operator()(LoadSaveFile* file) const { LoadSave_fclose(file); }
};
using LoadSaveFilePtr = std::unique_ptr<LoadSaveFile, LoadSaveFileClose>;

// The byte at the cursor, and the cursor moves on; at or past the end 255 (the cursor stays).
int LoadSave_fgetc(LoadSaveFile* file);
// Bytes moved.
int64_t LoadSave_fread(void* destination, int64_t elementSize, int64_t count, LoadSaveFile* file);
int64_t LoadSave_fwrite(const void* source, int64_t elementSize, int64_t count, LoadSaveFile* file);
// Writes the text with every line feed not preceded by a carriage return written as carriage
// return + line feed; the bytes written.
int64_t LoadSave_fputs(LoadSaveFile* file, const char* text);
// Skips white space and reads one number in the C locale (0 when none); the bytes consumed.
int64_t LoadSave_ReadReal(LoadSaveFile* file, double* value);
// Origin 0 from the start, 1 from the cursor, 2 back from the end; another origin leaves the
// cursor. The cursor never goes below 0. Answers the cursor.
int64_t LoadSave_fseek(LoadSaveFile* file, int64_t offset, int origin);
int64_t LoadSave_ftell(const LoadSaveFile* file);
// 1 when the cursor is at or past the end.
int LoadSave_feof(const LoadSaveFile* file);
// 1 at or past the end, or on a carriage return or a line feed; the cursor does not move.
int LoadSave_IsEoln(const LoadSaveFile* file);
// The bytes from the cursor through the next line feed (kept), or to the end; the cursor moves
// past them. Empty at the end.
std::string LoadSave_ReadLine(LoadSaveFile* file);
// Where such a line ends: after the next line feed from the cursor, or at the end.
int64_t LoadSave_LineEnd(const LoadSaveFile* file);

// The line ReadLine would give, where it lies in the file's bytes (no terminator after it, and
// it may hold zero bytes); the cursor moves past it. Length 0 at the end.
size_t LoadSave_TakeLine(LoadSaveFile* file, const char** bytes);

// Hands use() the line ReadLine would give as a terminated text without copying it: the byte
// after the line is a zero for the call and is put back afterwards, however use() ends.
template <class Use>
void LoadSave_UseLine(LoadSaveFile* file, Use&& use)
{
    const int64_t start = file->cursor;
    const int64_t end = LoadSave_LineEnd(file);
    if (end <= start) return use("");
    file->cursor = end;
    struct Restore {
        uint8_t* at;
        uint8_t byte;
        ~Restore() { *at = byte; }
    } restore{file->data + end, file->data[end]};
    file->data[end] = 0;
    use(reinterpret_cast<const char*>(file->data + start));
}
