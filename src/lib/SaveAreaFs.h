#pragma once
// SaveAreaFs: the file-system operations behind the path rules, on resolved absolute paths.
//
// Below the save-area root (given with each call, in the rules' directory form) every
// operation walks directory descriptors from the root and follows no symbolic link: a link met
// there is refused with a debug line (queries just answer "absent"). Elsewhere (the game
// directory, paths that the sandbox switch or an allow-list let through) the system resolves
// the path as usual. Whole-file reads open without blocking and take regular files under 2 GB
// only, so a FIFO or a device is refused rather than waited on. Nothing here holds state: any
// thread may call it.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The largest file a whole-file read takes.
constexpr int64_t kSaveFsMaxFileBytes = int64_t(INT32_MAX) - 1;

// Attribute bits as scripts see them.
constexpr uint32_t kFileAttributeReadOnly = 1; // the owner may not write
constexpr uint32_t kFileAttributeHidden = 2;   // the name starts with '.'
constexpr uint32_t kFileAttributeDirectory = 16;
constexpr uint32_t kFileAttributeArchive = 32; // a regular file

struct SaveFsEntry {
    std::string name;
    uint32_t attributes;
};

// The whole file in a new MemoryManager block of size + 1 bytes (the last one zero); null when
// it is absent, refused, not a regular file, too large or unreadable.
uint8_t* SaveFs_ReadWhole(const std::string& root, const std::string& path, int64_t* size);
// A regular file that opens for reading.
bool SaveFs_IsReadableFile(const std::string& root, const std::string& path);
// Creates the parent folders, writes a temporary file beside the target and renames it over
// the target. An existing target that is not a regular file, or that its owner may not write,
// is refused.
bool SaveFs_WriteWhole(const std::string& root, const std::string& path, const void* data, int64_t size);
// Creates the parent folders and opens the target for writing, emptied ("wb").
std::FILE* SaveFs_CreateStream(const std::string& root, const std::string& path);
// Deletes a regular file.
bool SaveFs_DeleteFile(const std::string& root, const std::string& path);
// Renames without replacing: false when the new name exists.
bool SaveFs_Rename(const std::string& root, const std::string& from, const std::string& to);
// The attribute bits of the path; false when it is absent (or a link below the root).
bool SaveFs_Attributes(const std::string& root, const std::string& path, uint32_t* attributes);
// Creates one directory, or the directory and its missing parents; true when a directory is
// there afterwards.
bool SaveFs_MakeDirectory(const std::string& root, const std::string& path, bool withParents);
// Deletes a directory with everything below it, descending through no link; a link given as
// the path is removed itself. True when it is gone.
bool SaveFs_RemoveTree(const std::string& root, const std::string& path);
// The entries of a directory ("." and ".." left out; links below the root left out), in the
// order the system gives them; false when it cannot be read.
bool SaveFs_List(const std::string& root, const std::string& directory, std::vector<SaveFsEntry>* entries);
