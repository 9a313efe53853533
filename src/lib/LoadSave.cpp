#include "lib/LoadSave.h"

// The rules in the order they are tried. Read: a path under the current directory lands in the
// game directory (unless it is already there), one under the working directory too; anything
// else only with the sandbox lifted or on the read allow-list. Write: a path already in the save
// area stays; one under the current or the working directory is redirected into the save area;
// anything else only with the sandbox lifted or on the write allow-list (which the user fills
// by picking a file in a save dialog). The save area is tried first so that a path inside it
// stays itself even when the current directory holds the save area (a runner started from the
// user's home folder).

#include <limits.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/JobWorker.h"
#include "core/MemoryManager.h"
#include "lib/AllowedPaths.h"
#include "lib/SaveAreaFs.h"
#include "lib/SavePath.h"

namespace {

struct Roots {
    std::string game; // the rules' directory form: normalised, ending in '/'
    std::string working;
    std::string save;
    std::string current; // empty: the process's current directory
    bool sandboxDisabled = false;
};

Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

std::atomic<JobManager*> s_pool{nullptr};

std::string CurrentDirectory()
{
    const Roots& roots = TheRoots();
    return roots.current.empty() ? SavePath_AsDirectory(SavePath_ProcessDirectory(), "/") : roots.current;
}

// The full path of a script's path, or empty when it is too long to be a path at all.
std::string FullPath(const char* path, const std::string& current)
{
    if (std::strlen(path) >= PATH_MAX) return {};
    std::string full = SavePath_Full(path, current);
    return full.size() < PATH_MAX ? full : std::string();
}

// The directory (in the rules' form) and the part below it, in the rules' form themselves (the
// directory alone without its separator); empty when it would not fit a path.
std::string Fitting(const std::string& directory, const std::string& rest)
{
    const std::string resolved = rest.empty() && directory.size() > 1 ? directory.substr(0, directory.size() - 1)
                                                                      : directory + rest;
    return resolved.size() < PATH_MAX ? resolved : std::string();
}

std::string ResolveRead(const char* path)
{
    if (path == nullptr || *path == '\0') return {};
    const Roots& roots = TheRoots();
    const std::string current = CurrentDirectory();
    const std::string full = FullPath(path, current);
    if (full.empty()) return {};
    std::string rest;
    if (!roots.game.empty()) {
        if (SavePath_Covers(current, full, &rest))
            return SavePath_Covers(roots.game, full, &rest) ? full : Fitting(roots.game, rest);
        if (SavePath_Covers(roots.working, full, &rest)) return Fitting(roots.game, rest);
    }
    if (roots.sandboxDisabled || AllowedPaths_Match(ALLOWED_PATHS_READ, full.c_str())) return full;
    return {};
}

std::string ResolveWrite(const char* path)
{
    if (path == nullptr || *path == '\0') return {};
    const Roots& roots = TheRoots();
    const std::string current = CurrentDirectory();
    const std::string full = FullPath(path, current);
    if (full.empty()) return {};
    const bool picked = AllowedPaths_Match(ALLOWED_PATHS_WRITE, full.c_str());
    std::string rest;
    std::string result;
    if (!roots.save.empty()) {
        if (SavePath_Covers(roots.save, full, &rest))
            result = full;
        else if (SavePath_Covers(current, full, &rest))
            result = Fitting(roots.save, rest);
        else if (SavePath_Covers(roots.working, full, &rest))
            result = Fitting(roots.save, rest);
    }
    if (!result.empty()) {
        if (picked) g_DebugConsole->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
        return result;
    }
    if (roots.sandboxDisabled || picked) return full;
    g_DebugConsole->Output("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return {};
}

bool CopyOut(const std::string& resolved, char* out, size_t size)
{
    if (out == nullptr || size == 0) return false;
    if (resolved.empty() || resolved.size() >= size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, resolved.c_str(), resolved.size() + 1);
    return true;
}

struct ReadJob {
    std::string path;
    std::string saveRoot;
    LoadSaveReadCallback callback;
    void* user;
};

// On a worker. Nothing may leave a job by exception: a raise inside the read (the memory
// manager's failure handler) becomes a failed read.
void RunReadJob(void* argument)
{
    const std::unique_ptr<ReadJob> job(static_cast<ReadJob*>(argument));
    int64_t size = 0;
    uint8_t* block = nullptr;
    try {
        if (!job->path.empty()) block = SaveFs_ReadWhole(job->saveRoot, job->path, &size);
    } catch (...) {
        block = nullptr;
    }
    job->callback(block, block != nullptr ? size : 0, job->user);
}

} // namespace

void LoadSave_SetDirectories(const char* gameDirectory, const char* saveDirectory)
{
    Roots& roots = TheRoots();
    if (gameDirectory != nullptr) {
        roots.game = SavePath_AsDirectory(gameDirectory, CurrentDirectory());
        roots.working = roots.game;
    }
    if (saveDirectory != nullptr) roots.save = SavePath_AsDirectory(saveDirectory, CurrentDirectory());
}

void LoadSave_SetWorkingDirectory(const char* directory)
{
    TheRoots().working = directory != nullptr ? SavePath_AsDirectory(directory, CurrentDirectory()) : std::string();
}

void LoadSave_SetCurrentDirectory(const char* directory)
{
    TheRoots().current = directory != nullptr && *directory != '\0' ? SavePath_AsDirectory(directory, "/")
                                                                    : std::string();
}

void LoadSave_SetSandboxDisabled(bool disabled)
{
    TheRoots().sandboxDisabled = disabled;
}

const std::string& LoadSave_SaveDirectory()
{
    return TheRoots().save;
}

void LoadSave_SetJobPool(JobManager* pool)
{
    s_pool.store(pool);
}

std::string LoadSave_SaveFolderName(const char* gameName)
{
    std::string name = gameName != nullptr ? gameName : "";
    for (char& c : name)
        if (c == '/' || c == '\\' || uint8_t(c) < 0x20 || c == 0x7F) c = '_';
    if (name.empty() || name == "." || name == "..") name.assign(1, '_');
    return name;
}

std::string LoadSave_ResolveReadPath(const char* path)
{
    return ResolveRead(path);
}

std::string LoadSave_ResolveWritePath(const char* path)
{
    return ResolveWrite(path);
}

bool LoadSave_ResolveReadPath(char* out, size_t size, const char* path)
{
    return CopyOut(ResolveRead(path), out, size);
}

bool LoadSave_ResolveWritePath(char* out, size_t size, const char* path)
{
    return CopyOut(ResolveWrite(path), out, size);
}

bool LoadSave_BundleFileExists(const char* path)
{
    const std::string resolved = ResolveRead(path);
    return !resolved.empty() && SaveFs_IsReadableFile(TheRoots().save, resolved);
}

bool LoadSave_SaveFileExists(const char* path)
{
    const std::string resolved = ResolveWrite(path);
    return !resolved.empty() && SaveFs_IsReadableFile(TheRoots().save, resolved);
}

uint8_t* LoadSave_ReadBundleFile(const char* path, int64_t* size)
{
    const std::string resolved = ResolveRead(path);
    return resolved.empty() ? nullptr : SaveFs_ReadWhole(TheRoots().save, resolved, size);
}

uint8_t* LoadSave_ReadSaveFile(const char* path, int64_t* size)
{
    const std::string resolved = ResolveWrite(path);
    return resolved.empty() ? nullptr : SaveFs_ReadWhole(TheRoots().save, resolved, size);
}

uint8_t* LoadSave_ReadSaveOrBundleFile(const char* path, int64_t* size)
{
    return LoadSave_SaveFileExists(path) ? LoadSave_ReadSaveFile(path, size) : LoadSave_ReadBundleFile(path, size);
}

uint8_t* LoadSave_ReadWholeFile(const char* path, int64_t* size)
{
    if (path == nullptr || *path == '\0') return nullptr;
    return SaveFs_ReadWhole(TheRoots().save, path, size);
}

void LoadSaveBlockFree::operator()(uint8_t* block) const
{
    MemoryManager::Free(block);
}

bool LoadSave_ReadBundleFileAsync(const char* path, LoadSaveReadCallback callback, void* user)
{
    if (path == nullptr || callback == nullptr) return false;
    JobManager* pool = s_pool.load();
    if (pool == nullptr) return false;
    auto job = std::make_unique<ReadJob>(ReadJob{ResolveRead(path), TheRoots().save, callback, user});
    if (pool->Submit(RunReadJob, nullptr, job.get()) == -1) return false;
    job.release();
    return true;
}

bool LoadSave_WriteSaveFile(const char* path, const void* data, int64_t size)
{
    const std::string resolved = ResolveWrite(path);
    return !resolved.empty() && SaveFs_WriteWhole(TheRoots().save, resolved, data, size);
}

std::FILE* LoadSave_CreateSaveFile(const char* path)
{
    const std::string resolved = ResolveWrite(path);
    return resolved.empty() ? nullptr : SaveFs_CreateStream(TheRoots().save, resolved);
}

bool LoadSave_DeleteSaveFile(const char* path)
{
    const std::string resolved = ResolveWrite(path);
    return !resolved.empty() && SaveFs_DeleteFile(TheRoots().save, resolved);
}

std::FILE* LoadSave_fopen(const char* path, const char* mode)
{
    return path != nullptr && mode != nullptr ? std::fopen(path, mode) : nullptr;
}

bool LoadSave_FileExistsUTF8(const char* path)
{
    return path != nullptr && *path != '\0' && SaveFs_IsReadableFile(TheRoots().save, path);
}

bool DirectoryExists(const char* path)
{
    uint32_t attributes = 0;
    return path != nullptr && *path != '\0' && SaveFs_Attributes(TheRoots().save, path, &attributes) &&
           (attributes & kFileAttributeDirectory) != 0;
}

bool FileExists(const char* path)
{
    uint32_t attributes = 0;
    return path != nullptr && *path != '\0' && SaveFs_Attributes(TheRoots().save, path, &attributes) &&
           (attributes & kFileAttributeArchive) != 0;
}

bool CreateDirectoryUTF8(const char* path)
{
    return path != nullptr && *path != '\0' && SaveFs_MakeDirectory(TheRoots().save, path, false);
}

bool CreateDirectoryChain(const char* path)
{
    return path != nullptr && *path != '\0' && SaveFs_MakeDirectory(TheRoots().save, path, true);
}

void CreateParentDirectories(const char* path)
{
    if (path == nullptr) return;
    const std::string text = path;
    const size_t slash = text.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return;
    CreateDirectoryChain(text.substr(0, slash).c_str());
}
