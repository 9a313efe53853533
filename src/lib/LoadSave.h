#pragma once
// LoadSave: the save area, the read and write path rules, and the whole-file operations that
// every file the game names goes through.
//
// The read rule maps a path onto the game directory, the write rule onto the save area; both
// first make the path absolute (relative to the current directory) and normalise it lexically
// ('\' counts as a separator, "." and ".." are resolved on the text). A directory covers a path
// only on a separator boundary: "/game/" covers "/game/x", never "/gamez/x". Resolved paths are
// never cut: a path that would pass PATH_MAX is refused.
//
// The sandbox below the save-area root: whatever writes, deletes, renames, lists or reads there
// walks directory descriptors from the root and follows no symbolic link; a link there is
// refused with a debug line. The root itself, the game directory and paths that the sandbox
// switch or an allow-list let through are opened as the system finds them.
//
// The directories are set at start-up on the main thread and only read afterwards; the
// asynchronous read carries its own copy of what it needs to its worker.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class JobManager;

// Sets the game directory (read rule; also the working directory) and the save area (write
// rule); null leaves one as it is, an empty text unsets it. Without a save area every write is
// refused.
void LoadSave_SetDirectories(const char* gameDirectory, const char* saveDirectory);
// The working directory (the data file's directory as first given); null or empty unsets it.
void LoadSave_SetWorkingDirectory(const char* directory);
// The current directory the rules resolve relative paths against; null: the process's own.
// Tests give fake roots here.
void LoadSave_SetCurrentDirectory(const char* directory);
// The game option that lifts the sandbox: any absolute path passes both rules.
void LoadSave_SetSandboxDisabled(bool disabled);
// The save area in the rules' form (ending in '/'); empty when the game has none.
const std::string& LoadSave_SaveDirectory();
// The pool the asynchronous read queues on; null: none (the read is refused).
void LoadSave_SetJobPool(JobManager* pool);

// The folder name a game's name gives its save area: '/', '\' and control characters become
// '_', and "", "." or ".." become "_", so that no name leads out of the data folder.
std::string LoadSave_SaveFolderName(const char* gameName);

// The rules: the resolved path, or the empty text when the path is null, empty or refused. The
// write rule reports a refusal on the debug console, and a redirection of a path the user
// picked in a save dialog.
std::string LoadSave_ResolveReadPath(const char* path);
std::string LoadSave_ResolveWritePath(const char* path);
// The same into out (size bytes, terminated); false, with out empty, when the path is refused
// or the result does not fit.
bool LoadSave_ResolveReadPath(char* out, size_t size, const char* path);
bool LoadSave_ResolveWritePath(char* out, size_t size, const char* path);

// True when the path resolves and names a regular file that opens for reading.
bool LoadSave_BundleFileExists(const char* path);
bool LoadSave_SaveFileExists(const char* path);

// The whole file in a new block from MemoryManager::Alloc (a file of n bytes gets n + 1, the
// last one zero, so that an empty file still gives a block), its length in *size; null when
// the path does not resolve or the file is not a regular file under 2 GB that reads whole.
uint8_t* LoadSave_ReadBundleFile(const char* path, int64_t* size);
uint8_t* LoadSave_ReadSaveFile(const char* path, int64_t* size);
// The save area's file when it is there, else the game directory's.
uint8_t* LoadSave_ReadSaveOrBundleFile(const char* path, int64_t* size);
// The same on a path taken as it is (no rule).
uint8_t* LoadSave_ReadWholeFile(const char* path, int64_t* size);
// The owner of such a block.
struct LoadSaveBlockFree {
    void operator()(uint8_t* block) const;
};
using LoadSaveBlock = std::unique_ptr<uint8_t, LoadSaveBlockFree>;

// Called on a job worker with the block (owned by the callee; null when the file could not be
// read), its size and the caller's data.
using LoadSaveReadCallback = void (*)(uint8_t* block, int64_t size, void* user);
// Resolves the path with the read rule here, then reads the file on the job pool; false for a
// null path or callback, or when the pool refuses the job.
bool LoadSave_ReadBundleFileAsync(const char* path, LoadSaveReadCallback callback, void* user);

// Writes size bytes to the path under the write rule, creating its parent folders. The bytes
// go to a temporary file in the target's folder that is then renamed over the target, so a
// crash never leaves half a file. True when every byte reached the file.
bool LoadSave_WriteSaveFile(const char* path, const void* data, int64_t size);
// Opens the path under the write rule for streaming ("wb", not atomic), creating its parent
// folders; null when the path is refused or the file cannot be made. The caller closes it.
std::FILE* LoadSave_CreateSaveFile(const char* path);
// Deletes a regular file under the write rule; true when deleted.
bool LoadSave_DeleteSaveFile(const char* path);

// No rule: the C library's fopen, and whether a regular file opens for reading.
std::FILE* LoadSave_fopen(const char* path, const char* mode);
bool LoadSave_FileExistsUTF8(const char* path);

// Directory helpers on resolved paths (callers resolve first).
bool DirectoryExists(const char* path);
// A regular file: not a directory, a device or a FIFO.
bool FileExists(const char* path);
bool CreateDirectoryUTF8(const char* path);
// Creates the directory and any missing parents; true when it is there afterwards.
bool CreateDirectoryChain(const char* path);
// Creates the folder the path lies in (cut at its last separator); nothing for a bare name.
void CreateParentDirectories(const char* path);
