#pragma once
// LoadSave: the whole-file operations under the two path rules: the read rule maps a script's
// path onto the game directory, the write rule onto the save area.
//
// Only what buffers use so far, over two directory roots. Paths are UTF-8 with '/' or '\' as
// separators; a relative path lies under the rule's root, an absolute one is accepted only
// inside it, and a path that climbs out with ".." is refused. An empty root stands for the
// current directory.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Sets the game directory (read rule) and the save area (write rule); null leaves one as it is.
void LoadSave_SetDirectories(const char* gameDirectory, const char* saveDirectory);

// True when the path resolves and a file there opens for reading.
bool LoadSave_BundleFileExists(const char* path);
bool LoadSave_SaveFileExists(const char* path);

// The whole file in a new block from MemoryManager::Alloc (a file of n bytes gets n + 1, the
// last one zero, so that an empty file still gives a block), its length in *size; null when
// the path does not resolve, the file cannot be read, or it is 2 GB or longer.
uint8_t* LoadSave_ReadBundleFile(const char* path, int64_t* size);
uint8_t* LoadSave_ReadSaveFile(const char* path, int64_t* size);

// Opens the path under the write rule for writing ("wb"), creating its parent folders; null when
// the path is refused or the file cannot be made. The caller closes it.
std::FILE* LoadSave_CreateSaveFile(const char* path);
// Writes size bytes to the path under the write rule, creating its parent folders; true when
// the file opened and every byte was written.
bool LoadSave_WriteSaveFile(const char* path, const void* data, int64_t size);

// The path by the write rule into out (size bytes, terminated); false, with out empty, when
// the path is refused or the result does not fit.
bool LoadSave_ResolveWritePath(char* out, size_t size, const char* path);

// True when the path names a directory.
bool DirectoryExists(const char* path);
