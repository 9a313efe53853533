#include "lib/SaveAreaFs.h"

// Paths come in as text, but below the save-area root no operation hands the system a path of
// more than one part: each folder is opened relative to the one before it with O_NOFOLLOW, so
// a link planted in the save area (which could lead anywhere) is never walked through, and a
// link swapped in between two calls is caught at the call that meets it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "lib/SavePath.h"

namespace {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Where a path's last part lives: its folder, opened, and the part's name in it.
struct Place {
    UniqueFd folder;
    std::string leaf;
    bool inArea = false;    // the path is the save-area root or lies below it
    bool sandboxed = false; // the leaf lies below the root: no link is followed
};

void ReportLink(const std::string& path)
{
    g_DebugConsole->Output("Error! '%s' is a symbolic link in the save area; it is not followed.\n", path.c_str());
}

bool IsLinkAt(int folder, const char* name)
{
    struct stat info;
    return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

std::string FullOf(const std::string& path)
{
    return SavePath_Full(path, path.empty() || path[0] != '/' ? SavePath_ProcessDirectory() : std::string("/"));
}

std::string WithoutSeparator(const std::string& directory)
{
    return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// Opens the folder of the path's last part; with create, the missing folders are made on the
// way. Below the root, a folder on the way that is a link fails the walk (reported).
bool Locate(const std::string& root, const std::string& path, bool create, Place* place)
{
    if (path.empty()) return false;
    const std::string full = FullOf(path);
    std::string rest;
    place->inArea = SavePath_Covers(root, full, &rest);
    place->sandboxed = place->inArea && !rest.empty();
    if (place->sandboxed) {
        const std::string rootText = WithoutSeparator(root);
        UniqueFd folder(open(rootText.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder && create) {
            std::error_code error;
            std::filesystem::create_directories(rootText, error);
            folder.reset(open(rootText.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (!folder) return false;
        size_t start = 0;
        for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', start)) {
            const std::string part = rest.substr(start, slash - start);
            if (create) mkdirat(folder.get(), part.c_str(), 0777);
            UniqueFd next(openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next) {
                if (IsLinkAt(folder.get(), part.c_str())) ReportLink(root + rest.substr(0, slash));
                return false;
            }
            folder = std::move(next);
            start = slash + 1;
        }
        place->folder = std::move(folder);
        place->leaf = rest.substr(start);
        return true;
    }
    const size_t slash = full.find_last_of('/');
    const std::string parent = slash == 0 ? std::string("/") : full.substr(0, slash);
    place->leaf = full.size() > 1 ? full.substr(slash + 1) : std::string(".");
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
    }
    place->folder.reset(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return bool(place->folder);
}

// The leaf's own status: below the root a link is not followed (the status is the link's).
bool LeafStatus(const Place& place, struct stat* info)
{
    return fstatat(place.folder.get(), place.leaf.c_str(), info, place.sandboxed ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

int NoFollow(const Place& place)
{
    return place.sandboxed ? O_NOFOLLOW : 0;
}

// An existing target a write may replace: a regular file its owner may write. A link below the
// root is reported.
bool WritableTarget(const Place& place, const std::string& path)
{
    struct stat info;
    if (!LeafStatus(place, &info)) return errno == ENOENT;
    if (S_ISLNK(info.st_mode)) {
        ReportLink(path);
        return false;
    }
    return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

bool WriteAll(int fd, const uint8_t* bytes, int64_t size)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, bytes, size_t(size));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= wrote;
    }
    return true;
}

std::string TemporaryName()
{
    static std::atomic<uint32_t> s_counter{0};
    return ".twl-" + std::to_string(getpid()) + "-" + std::to_string(s_counter.fetch_add(1)) + ".tmp";
}

// Empties an open directory, descending through no link. The names are read first: removing
// entries while the listing runs could skip some.
bool RemoveContents(int folder)
{
    std::vector<std::string> names;
    {
        DIR* listing = fdopendir(dup(folder));
        if (listing == nullptr) return false;
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(listing);
    }
    for (const std::string& name : names) {
        struct stat info;
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(info.st_mode)) {
            const UniqueFd child(openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child || !RemoveContents(child.get())) return false;
            if (unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) return false;
        } else if (unlinkat(folder, name.c_str(), 0) != 0) {
            return false;
        }
    }
    return true;
}

uint32_t AttributesOf(const struct stat& info, const std::string& name)
{
    uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= kFileAttributeDirectory;
    if (S_ISREG(info.st_mode)) attributes |= kFileAttributeArchive;
    if ((info.st_mode & S_IWUSR) == 0) attributes |= kFileAttributeReadOnly;
    if (!name.empty() && name[0] == '.') attributes |= kFileAttributeHidden;
    return attributes;
}

// The open file of a whole-file read: a regular file under the size limit, opened without
// blocking (a FIFO would otherwise wait for a writer).
UniqueFd OpenForReading(const std::string& root, const std::string& path, bool report, struct stat* info)
{
    Place place;
    if (!Locate(root, path, false, &place)) return UniqueFd();
    UniqueFd file(openat(place.folder.get(), place.leaf.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | NoFollow(place)));
    if (!file) {
        if (report && place.sandboxed && errno == ELOOP) ReportLink(path);
        return UniqueFd();
    }
    if (fstat(file.get(), info) != 0 || !S_ISREG(info->st_mode) || info->st_size > kSaveFsMaxFileBytes)
        return UniqueFd();
    return file;
}

} // namespace

uint8_t* SaveFs_ReadWhole(const std::string& root, const std::string& path, int64_t* size)
{
    struct stat info;
    const UniqueFd file = OpenForReading(root, path, true, &info);
    if (!file) return nullptr;
    const int64_t length = int64_t(info.st_size);
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(length) + 1, __FILE__, __LINE__, false));
    if (block == nullptr) return nullptr;
    int64_t have = 0;
    while (have < length) {
        const ssize_t got = read(file.get(), block + have, size_t(length - have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            MemoryManager::Free(block);
            return nullptr;
        }
        if (got == 0) break; // the file shrank under us: what is there is the file
        have += got;
    }
    block[have] = 0;
    if (size) *size = have;
    return block;
}

bool SaveFs_IsReadableFile(const std::string& root, const std::string& path)
{
    struct stat info;
    return bool(OpenForReading(root, path, false, &info));
}

bool SaveFs_WriteWhole(const std::string& root, const std::string& path, const void* data, int64_t size)
{
    if (size < 0 || (size > 0 && data == nullptr)) return false;
    Place place;
    if (!Locate(root, path, true, &place) || !WritableTarget(place, path)) return false;
    std::string temporary;
    UniqueFd file;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temporary = TemporaryName();
        file.reset(
            openat(place.folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file && errno != EEXIST) return false;
    }
    if (!file) return false;
    bool written = WriteAll(file.get(), static_cast<const uint8_t*>(data), size) && fsync(file.get()) == 0;
    written = ::close(file.release()) == 0 && written;
    if (written && renameat(place.folder.get(), temporary.c_str(), place.folder.get(), place.leaf.c_str()) == 0)
        return true;
    unlinkat(place.folder.get(), temporary.c_str(), 0);
    return false;
}

std::FILE* SaveFs_CreateStream(const std::string& root, const std::string& path)
{
    Place place;
    if (!Locate(root, path, true, &place) || !WritableTarget(place, path)) return nullptr;
    UniqueFd file(openat(place.folder.get(), place.leaf.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | NoFollow(place), 0666));
    struct stat info;
    if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    fcntl(file.get(), F_SETFL, fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = fdopen(file.get(), "wb");
    if (stream != nullptr) file.release();
    return stream;
}

bool SaveFs_DeleteFile(const std::string& root, const std::string& path)
{
    Place place;
    struct stat info;
    if (!Locate(root, path, false, &place) || !LeafStatus(place, &info)) return false;
    if (S_ISLNK(info.st_mode)) {
        ReportLink(path);
        return false;
    }
    return S_ISREG(info.st_mode) && unlinkat(place.folder.get(), place.leaf.c_str(), 0) == 0;
}

bool SaveFs_Rename(const std::string& root, const std::string& from, const std::string& to)
{
    Place source;
    Place target;
    struct stat info;
    if (!Locate(root, from, false, &source) || !LeafStatus(source, &info)) return false;
    if (S_ISLNK(info.st_mode) && source.sandboxed) {
        ReportLink(from);
        return false;
    }
    if (!Locate(root, to, false, &target)) return false;
    const int sourceFolder = source.folder.get();
    const int targetFolder = target.folder.get();
    if (renameat2(sourceFolder, source.leaf.c_str(), targetFolder, target.leaf.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link refuses an existing name the same way.
    struct stat existing;
    if (fstatat(targetFolder, target.leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return false;
    if (!S_ISREG(info.st_mode))
        return renameat(sourceFolder, source.leaf.c_str(), targetFolder, target.leaf.c_str()) == 0;
    if (linkat(sourceFolder, source.leaf.c_str(), targetFolder, target.leaf.c_str(), 0) != 0) return false;
    unlinkat(sourceFolder, source.leaf.c_str(), 0);
    return true;
}

bool SaveFs_Attributes(const std::string& root, const std::string& path, uint32_t* attributes)
{
    Place place;
    struct stat info;
    if (!Locate(root, path, false, &place) || !LeafStatus(place, &info) || S_ISLNK(info.st_mode)) return false;
    *attributes = AttributesOf(info, place.leaf);
    return true;
}

bool SaveFs_MakeDirectory(const std::string& root, const std::string& path, bool withParents)
{
    Place place;
    if (!Locate(root, path, withParents, &place)) return false;
    if (mkdirat(place.folder.get(), place.leaf.c_str(), 0777) == 0) return true;
    struct stat info;
    if (errno != EEXIST || !LeafStatus(place, &info)) return false;
    if (S_ISLNK(info.st_mode)) ReportLink(path);
    return S_ISDIR(info.st_mode);
}

bool SaveFs_RemoveTree(const std::string& root, const std::string& path)
{
    Place place;
    struct stat info;
    if (!Locate(root, path, false, &place) || place.leaf == "." ||
        fstatat(place.folder.get(), place.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(info.st_mode)) return unlinkat(place.folder.get(), place.leaf.c_str(), 0) == 0;
    if (!S_ISDIR(info.st_mode)) return false;
    const UniqueFd tree(
        openat(place.folder.get(), place.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return tree && RemoveContents(tree.get()) && unlinkat(place.folder.get(), place.leaf.c_str(), AT_REMOVEDIR) == 0;
}

bool SaveFs_List(const std::string& root, const std::string& directory, std::vector<SaveFsEntry>* entries)
{
    Place place;
    if (!Locate(root, directory, false, &place)) return false;
    UniqueFd folder(
        openat(place.folder.get(), place.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | NoFollow(place)));
    if (!folder) {
        if (place.sandboxed && IsLinkAt(place.folder.get(), place.leaf.c_str())) ReportLink(directory);
        return false;
    }
    DIR* listing = fdopendir(folder.get());
    if (listing == nullptr) return false;
    folder.release();
    const int flags = place.inArea ? AT_SYMLINK_NOFOLLOW : 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        struct stat info;
        if (name == "." || name == ".." || fstatat(dirfd(listing), name.c_str(), &info, flags) != 0) continue;
        if (S_ISLNK(info.st_mode)) continue;
        entries->push_back(SaveFsEntry{name, AttributesOf(info, name)});
    }
    closedir(listing);
    return true;
}
