#include "lib/ZipUnzip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "lib/LoadSave.h"
#include "lib/ZipLibrary.h"

namespace {

struct ArchiveClose {
    void operator()(zip_t* archive) const { Zip().zip_close(archive); }
};
struct BlockFree {
    void operator()(uint8_t* block) const { MemoryManager::Free(block); }
};
struct EntryClose {
    void operator()(zip_file_t* entry) const { Zip().zip_fclose(entry); }
};

// An archive names its own paths: one that is absolute or climbs out with ".." would write
// outside the destination, so it is not extracted.
bool SafeEntryName(const char* name)
{
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name[0] != '\0' && name[1] == ':') return false; // a drive letter
    const char* part = name;
    while (true) {
        const size_t length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        if (part[length] == '\0') return true;
        part += length + 1;
    }
}

using Archive = std::unique_ptr<zip_t, ArchiveClose>;

void ReportUnopened(const char* archivePath)
{
    g_DebugConsole->Output("Unable to open %s for decompression\n", archivePath);
}

// The library, opened by the first archive; false, with the reason reported, without it.
bool LibraryOpened(const char* archivePath)
{
    std::string missing;
    if (ZipLibrary_Open(&missing)) return true;
    g_DebugConsole->Output("Unable to open %s for decompression: %s\n", archivePath, missing.c_str());
    return false;
}

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

uint64_t s_limit = kZipUnzipDefaultLimit;

// An entry's header claims a size that nothing checks until the bytes arrive (a 113-byte archive
// may claim 4 GB), so the entry is streamed to its file in chunks of this size and the bytes
// really written are counted against what the archive may still write.
constexpr size_t kChunkBytes = 64 * 1024;

void RemoveSaveFile(const char* path)
{
    char resolved[4096];
    if (LoadSave_ResolveWritePath(resolved, sizeof resolved, path)) std::remove(resolved);
}

// Writes one entry of claimed size to path; false when it is refused or cannot be written. The
// bytes written are added to *written.
bool WriteEntry(zip_file_t* entry, const char* name, const char* path, uint64_t claimed, uint64_t* written)
{
    const uint64_t left = s_limit - std::min(*written, s_limit);
    if (claimed > left) {
        g_DebugConsole->Output("UNZIP: entry %s claims %llu bytes, more than the %llu the archive may still write; "
                               "not written\n",
                               name, static_cast<unsigned long long>(claimed), static_cast<unsigned long long>(left));
        return false;
    }
    std::unique_ptr<std::FILE, FileClose> file(LoadSave_CreateSaveFile(path));
    if (!file) {
        g_DebugConsole->Output("UNZIP: Failed to write compressed file entry :o");
        return false;
    }
    std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(claimed, kChunkBytes)));
    uint64_t have = 0;
    while (have < claimed) {
        const zip_int64_t read = Zip().zip_fread(entry, chunk.data(), std::min<uint64_t>(chunk.size(), claimed - have));
        if (read <= 0) break;
        if (std::fwrite(chunk.data(), 1, size_t(read), file.get()) != size_t(read)) {
            file.reset();
            RemoveSaveFile(path);
            g_DebugConsole->Output("UNZIP: Failed to write compressed file entry :o");
            return false;
        }
        have += uint64_t(read);
    }
    *written += have;
    if (have < claimed) std::printf("read underflow detected");
    return true;
}

int32_t Extract(const Archive& archive, const char* destination, int32_t capacity, int32_t stride, char* names)
{
    const zip_int64_t count = Zip().zip_get_num_entries(archive.get(), 0);
    uint64_t written = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = Zip().zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        const std::string path = std::string(destination) + "/" + name;
        if (i < capacity && names != nullptr && stride > 0)
            std::snprintf(names + i * stride, size_t(stride), "%s", path.c_str());
        zip_stat_t stat;
        Zip().zip_stat_init(&stat);
        if (Zip().zip_stat(archive.get(), name, ZIP_FL_NOCASE, &stat) != 0 || stat.size == 0) continue;
        if (!SafeEntryName(name)) {
            g_DebugConsole->Output("UNZIP: entry %s would be written outside the destination\n", name);
            continue;
        }
        std::unique_ptr<zip_file_t, EntryClose> entry(Zip().zip_fopen(archive.get(), name, ZIP_FL_NOCASE));
        if (!entry) continue;
        WriteEntry(entry.get(), name, path.c_str(), stat.size, &written);
    }
    return int32_t(count);
}

} // namespace

int32_t Command_ZipUnzip(const char* archivePath, const char* destination, int32_t capacity, int32_t stride,
                         char* names)
{
    if (!LibraryOpened(archivePath)) return 0;
    int error = 0;
    Archive archive(Zip().zip_open(archivePath, 0, &error));
    if (!archive) {
        ReportUnopened(archivePath);
        return 0;
    }
    return Extract(archive, destination, capacity, stride, names);
}

int32_t ZipUnzip_InSaveArea(const char* archivePath, const char* destination)
{
    if (!LibraryOpened(archivePath)) return 0;
    int64_t size = 0;
    const std::unique_ptr<uint8_t, BlockFree> bytes(LoadSave_ReadSaveOrBundleFile(archivePath, &size));
    zip_error_t error;
    Zip().zip_error_init(&error);
    zip_source_t* source = bytes ? Zip().zip_source_buffer_create(bytes.get(), zip_uint64_t(size), 0, &error) : nullptr;
    Archive archive(source ? Zip().zip_open_from_source(source, 0, &error) : nullptr);
    Zip().zip_error_fini(&error);
    if (!archive) {
        if (source) Zip().zip_source_free(source);
        ReportUnopened(archivePath);
        return 0;
    }
    // The archive reads the block until it is closed, which Extract's end does not do: close
    // it here, before the block goes.
    const int32_t count = Extract(archive, destination, 0, 0, nullptr);
    archive.reset();
    return count;
}

void ZipUnzip_SetLimit(uint64_t bytes)
{
    s_limit = bytes;
}
