#include "lib/LoadSave.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/MemoryManager.h"

namespace {

namespace fs = std::filesystem;

struct Roots {
    std::string game;
    std::string save;
};

Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The path under root, or empty when it is refused.
std::string Resolve(const std::string& root, const char* path)
{
    if (!path || !*path) return {};
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    std::error_code error;
    fs::path base = root.empty() ? fs::current_path(error) : fs::path(root);
    if (base.empty()) return {};
    fs::path candidate = fs::path(text).is_absolute() ? fs::path(text) : base / text;
    fs::path normal = candidate.lexically_normal();
    fs::path inside = normal.lexically_relative(base.lexically_normal());
    if (inside.empty() || *inside.begin() == "..") return {};
    return normal.string();
}

bool Opens(const std::string& resolved)
{
    if (resolved.empty()) return false;
    std::error_code error;
    if (fs::is_directory(resolved, error)) return false;
    return File(std::fopen(resolved.c_str(), "rb")) != nullptr;
}

uint8_t* ReadWholeFile(const std::string& resolved, int64_t* size)
{
    *size = 0;
    if (resolved.empty()) return nullptr;
    File file(std::fopen(resolved.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return nullptr;
    long length = std::ftell(file.get());
    if (length < 0 || length >= INT32_MAX || std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(length) + 1, __FILE__, __LINE__, true));
    if (!block) return nullptr;
    if (std::fread(block, 1, size_t(length), file.get()) != size_t(length)) {
        MemoryManager::Free(block);
        return nullptr;
    }
    *size = length;
    return block;
}

} // namespace

void LoadSave_SetDirectories(const char* gameDirectory, const char* saveDirectory)
{
    if (gameDirectory) TheRoots().game = gameDirectory;
    if (saveDirectory) TheRoots().save = saveDirectory;
}

bool LoadSave_BundleFileExists(const char* path)
{
    return Opens(Resolve(TheRoots().game, path));
}

bool LoadSave_SaveFileExists(const char* path)
{
    return Opens(Resolve(TheRoots().save, path));
}

uint8_t* LoadSave_ReadBundleFile(const char* path, int64_t* size)
{
    return ReadWholeFile(Resolve(TheRoots().game, path), size);
}

uint8_t* LoadSave_ReadSaveFile(const char* path, int64_t* size)
{
    return ReadWholeFile(Resolve(TheRoots().save, path), size);
}

std::FILE* LoadSave_CreateSaveFile(const char* path)
{
    const std::string resolved = Resolve(TheRoots().save, path);
    if (resolved.empty()) return nullptr;
    std::error_code error;
    fs::create_directories(fs::path(resolved).parent_path(), error);
    return std::fopen(resolved.c_str(), "wb");
}

bool LoadSave_WriteSaveFile(const char* path, const void* data, int64_t size)
{
    if (size < 0 || (size > 0 && !data)) return false;
    File file(LoadSave_CreateSaveFile(path));
    if (!file) return false;
    return size == 0 || std::fwrite(data, 1, size_t(size), file.get()) == size_t(size);
}

bool LoadSave_ResolveWritePath(char* out, size_t size, const char* path)
{
    if (!out || size == 0) return false;
    std::string resolved = Resolve(TheRoots().save, path);
    if (resolved.empty() || resolved.size() >= size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, resolved.c_str(), resolved.size() + 1);
    return true;
}

bool DirectoryExists(const char* path)
{
    if (!path || !*path) return false;
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}
