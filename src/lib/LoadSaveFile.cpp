/*
 * Gives callers file handles whose reads, writes and seeks all work on one block of memory.
 * Opening loads the whole file or starts an empty one, and closing hands the block to the
 * save-area writer. In between, the read and write calls share the cursor, and growth goes through
 * a single helper that keeps one spare byte after the data. Line reading rests on one search for
 * the next line feed, so its variants agree on where a line ends.
 */
#include "lib/LoadSaveFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/MemoryManager.h"
#include "lib/CNumber.h"
#include "lib/LoadSave.h"
#include "lib/SaveAreaFs.h"

namespace {

constexpr int64_t kFirstCapacity = 4096;

// Space and the range 9 to 13 (tab, line feed, vertical tab, form feed, carriage return), fixed
// here so that the process locale has no say.
bool IsCSpace(uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Room for the data to reach end bytes; false when the file would pass the largest size.
bool Reserve(LoadSaveFile* file, int64_t end)
{
    if (end <= file->capacity) return true;
    if (end > kSaveFsMaxFileBytes + 1) return false;
    // At least doubling keeps a run of small writes from reallocating each time: with capacity
    // 4096, end 5000 gives 8192. The outer min stops the doubling at the limit; end itself was
    // checked above.
    const int64_t capacity = std::min(std::max({end, file->capacity * 2, kFirstCapacity}), kSaveFsMaxFileBytes + 1);
    void* grown = file->data == nullptr
                      ? MemoryManager::Alloc(size_t(capacity), __FILE__, __LINE__, false)
                      : MemoryManager::ReAlloc(file->data, size_t(capacity), __FILE__, __LINE__, false);
    if (grown == nullptr) return false;
    file->data = static_cast<uint8_t*>(grown);
    file->capacity = capacity;
    return true;
}

bool Write(LoadSaveFile* file, const uint8_t* bytes, int64_t n)
{
    if (n <= 0) return true;
    const int64_t end = file->cursor + n;
    // The extra 1 keeps size below capacity. This must come first, as growing may move the block
    // the next lines write into.
    if (!Reserve(file, end + 1)) return false;
    // Bytes beyond size are not known to be zero. With size 4, cursor 10 and n 3, bytes 4 to 9 are
    // cleared, 10 to 12 copied, and size becomes 13.
    if (file->cursor > file->size) std::memset(file->data + file->size, 0, size_t(file->cursor - file->size));
    std::memcpy(file->data + file->cursor, bytes, size_t(n));
    file->cursor = end;
    // Overwriting in the middle never shortens the file.
    file->size = std::max(file->size, end);
    return true;
}

} // namespace

// Only frees the block; saving happens in LoadSave_fclose, so deleting a handle directly drops its
// changes.
LoadSaveFile::~LoadSaveFile()
{
    if (data != nullptr) MemoryManager::Free(data);
}

LoadSaveFile* LoadSave_fopenBuffered(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) return nullptr;
    bool read = false;
    bool write = false;
    bool append = false;
    bool text = false;
    for (const char* letter = mode; *letter != '\0'; ++letter) {
        switch (*letter) {
        case 'r':
            read = true;
            break;
        case 'w':
            write = true;
            break;
        case 'a':
            read = write = append = true;
            break;
        case '+':
            write = true;
            break;
        case 't':
            text = true;
            break;
        default:
            break;
        }
    }
    auto file = std::make_unique<LoadSaveFile>();
    bool loaded = false;
    if (read) {
        int64_t size = 0;
        uint8_t* block = LoadSave_ReadBundleFile(path, &size);
        if (block == nullptr) block = LoadSave_ReadSaveFile(path, &size);
        if (block != nullptr) {
            loaded = true;
            file->data = block;
            // The loader allocates one byte more than the file, which supplies the spare byte.
            file->capacity = size + 1;
            file->size = size;
            // Only the cursor skips the mark. The bytes stay in the block, so a seek to 0 reaches
            // them and a save writes them back.
            if (text && size >= 3 && std::memcmp(block, "\xEF\xBB\xBF", 3) == 0) file->cursor = 3;
        }
    }
    // With writing asked for, a file that could not be read becomes an empty one.
    if (!loaded && !write) return nullptr;
    if (write) {
        if (loaded && append) file->cursor = file->size;
        // The path is kept as given and resolved at close, so a refused write path shows up as a
        // failed close, not a failed open.
        file->saveName = path;
        file->writing = true;
    }
    file->textMode = text;
    return file.release();
}

LoadSaveFile* LoadSave_OpenFromMemory(const void* bytes, int64_t size)
{
    auto file = std::make_unique<LoadSaveFile>();
    if (size < 0 || (size > 0 && bytes == nullptr) || !Reserve(file.get(), size + 1)) return nullptr;
    if (size > 0) std::memcpy(file->data, bytes, size_t(size));
    file->size = size;
    file->textMode = true;
    return file.release();
}

bool LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr) return false;
    // Takes ownership before any return, so the block outlives the save and is freed whether or
    // not it succeeds.
    const std::unique_ptr<LoadSaveFile> owned(file);
    if (!file->writing || file->saveName.empty()) return true;
    return LoadSave_WriteSaveFile(file->saveName.c_str(), file->data, file->size);
}

int LoadSave_fgetc(LoadSaveFile* file)
{
    // A stored byte 255 gives the same answer; LoadSave_feof beforehand tells them apart.
    if (file->cursor < 0 || file->cursor >= file->size) return 255;
    return file->data[file->cursor++];
}

int64_t LoadSave_fread(void* destination, int64_t elementSize, int64_t count, LoadSaveFile* file)
{
    if (destination == nullptr || elementSize <= 0 || count <= 0 || file->cursor >= file->size) return 0;
    count = std::min(count, kSaveFsMaxFileBytes / elementSize + 1); // the product below cannot overflow
    // Counts bytes, so a last element may be partial: 3 elements of 4 bytes with 10 bytes left
    // give 10.
    const int64_t n = std::min(elementSize * count, file->size - file->cursor);
    std::memcpy(destination, file->data + file->cursor, size_t(n));
    file->cursor += n;
    return n;
}

int64_t LoadSave_fwrite(const void* source, int64_t elementSize, int64_t count, LoadSaveFile* file)
{
    // An oversized request is refused whole, where LoadSave_fread shortens it.
    if (source == nullptr || elementSize <= 0 || count <= 0 || count > kSaveFsMaxFileBytes / elementSize) return 0;
    const int64_t n = elementSize * count;
    return Write(file, static_cast<const uint8_t*>(source), n) ? n : 0;
}

int64_t LoadSave_fputs(LoadSaveFile* file, const char* text)
{
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    std::string converted;
    converted.reserve(length + 16);
    for (size_t i = 0; i < length; ++i) {
        // Looks only within this text: "a\nb\r\n" grows from 5 bytes to 6, and a leading line feed
        // gains a carriage return whatever the file holds before it.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
        converted += text[i];
    }
    return Write(file, reinterpret_cast<const uint8_t*>(converted.data()), int64_t(converted.size()))
               ? int64_t(converted.size())
               : 0;
}

int64_t LoadSave_ReadReal(LoadSaveFile* file, double* value)
{
    *value = 0;
    const int64_t start = file->cursor;
    while (file->cursor < file->size && IsCSpace(file->data[file->cursor])) ++file->cursor;
    // The bytes are not terminated: the number is parsed from a terminated copy of the run up to
    // the next white space (or the end).
    int64_t end = file->cursor;
    while (end < file->size && !IsCSpace(file->data[end]) && file->data[end] != 0) ++end;
    // Nothing to parse: the skipped white space still counts as consumed and the value stays 0.
    if (end == file->cursor) return file->cursor - start;
    const std::string run(reinterpret_cast<const char*>(file->data + file->cursor), size_t(end - file->cursor));
    const char* stop = nullptr;
    *value = CNumber_Parse(run.c_str(), &stop);
    // Moves only past what was parsed: if parsing "12.5abc" stops after "12.5", the cursor rests
    // on 'a'.
    file->cursor += stop - run.c_str();
    return file->cursor - start;
}

int64_t LoadSave_fseek(LoadSaveFile* file, int64_t offset, int origin)
{
    switch (origin) {
    case 0:
        file->cursor = offset;
        break;
    case 1: // the cursor is never negative, so only a large step forward could overflow
        file->cursor = offset > INT64_MAX - file->cursor ? INT64_MAX : file->cursor + offset;
        break;
    case 2:
        // A positive offset counts backwards, unlike C's fseek: size 10 and offset 3 give 7. A
        // negative offset lands on the end.
        file->cursor = file->size - std::clamp<int64_t>(offset, 0, file->size);
        break;
    default:
        break;
    }
    // The upper bound also keeps the cursor plus a write's length from overflowing in Write.
    file->cursor = std::clamp<int64_t>(file->cursor, 0, kSaveFsMaxFileBytes);
    return file->cursor;
}

int64_t LoadSave_ftell(const LoadSaveFile* file)
{
    return file->cursor;
}

int LoadSave_feof(const LoadSaveFile* file)
{
    return file->cursor >= file->size ? 1 : 0;
}

int LoadSave_IsEoln(const LoadSaveFile* file)
{
    if (file->cursor >= file->size) return 1;
    const uint8_t c = file->data[file->cursor];
    return c == '\r' || c == '\n' ? 1 : 0;
}

int64_t LoadSave_LineEnd(const LoadSaveFile* file)
{
    // Answering the cursor, not size, lets callers see an empty line as end <= start, even when
    // the cursor stands past the end.
    if (file->cursor >= file->size) return file->cursor;
    const uint8_t* start = file->data + file->cursor;
    const auto* feed = static_cast<const uint8_t*>(std::memchr(start, '\n', size_t(file->size - file->cursor)));
    return feed != nullptr ? file->cursor + (feed - start) + 1 : file->size;
}

// The pointer aims into the file's own block, so it holds only until a write grows the block or
// the file is closed.
size_t LoadSave_TakeLine(LoadSaveFile* file, const char** bytes)
{
    const int64_t start = file->cursor;
    const int64_t end = LoadSave_LineEnd(file);
    *bytes = reinterpret_cast<const char*>(file->data + start);
    if (end <= start) return 0;
    file->cursor = end;
    return size_t(end - start);
}

// Returns a copy, which stays valid after later writes or the close.
std::string LoadSave_ReadLine(LoadSaveFile* file)
{
    const int64_t start = file->cursor;
    const int64_t end = LoadSave_LineEnd(file);
    if (end <= start) return {};
    file->cursor = end;
    return std::string(reinterpret_cast<const char*>(file->data + start), size_t(end - start));
}
