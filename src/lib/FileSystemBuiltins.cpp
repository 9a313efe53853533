/*
 * Implements the script functions for files, directories, directory listings, file names,
 * parameters and environment variables, and adds them to the function table. Names given by
 * scripts are resolved through the LoadSave functions to the save area, the game directory or
 * both, and the outcome goes into result as a number or text. The listing functions share one
 * static listing: file_find_first rebuilds it, file_find_next steps through it, and
 * file_find_close or a reset empties it. Registration resets that listing before it adds the
 * table.
 */
#include "lib/FileSystemBuiltins.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/FileBuiltinsInternal.h"
#include "lib/FileNames.h"
#include "lib/FileServices.h"
#include "lib/LoadSave.h"
#include "lib/SaveAreaFs.h"
#include "platform/Env.h"

namespace {

// Applied to the raw attributes before a script sees them or a listing filters on them: 0xA1
// becomes 0x21. It has to keep kFileAttributeDirectory, because Listed tests that flag after the
// masking.
constexpr uint32_t kAttributeMask = 0x37;

// One listing at a time: the names of the last file_find_first, walked by file_find_next.
struct FileFindList {
    std::vector<std::string> names;
    // Position of the name handed out last: 0 after file_find_first, names.size() once the walk
    // has run out.
    size_t index = 0;
    // Set by file_find_first when at least one name matched; without it file_find_next gives empty
    // text.
    bool active = false;
};

FileFindList& TheListing()
{
    static FileFindList listing;
    return listing;
}

void MakeText(RValue* result, const std::string& text)
{
    RValue_MakeString(result, text.c_str());
}

// ---- whole files ----

TWL_BUILTIN(F_FileExists)
{
    const char* name = File_TextArgument(args, 0);
    RValue_MakeReal(result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1 : 0);
}

TWL_BUILTIN(F_FileDelete)
{
    const char* name = File_TextArgument(args, 0);
    // The check comes first, so a name found only in the game directory gives 0 and nothing is
    // deleted.
    RValue_MakeReal(result, LoadSave_SaveFileExists(name) && LoadSave_DeleteSaveFile(name) ? 1 : 0);
}

// Only a file the save area holds is renamed; the new name must not exist yet.
TWL_BUILTIN(F_FileRename)
{
    const char* from = File_TextArgument(args, 0);
    const char* to = File_TextArgument(args, 1);
    // Failure is the preset result: the early return keeps it, and only a FileRename that returns
    // 0 turns it into 1.
    RValue_MakeReal(result, 0);
    if (!LoadSave_SaveFileExists(from)) return;
    const std::string source = LoadSave_ResolveWritePath(from);
    const std::string target = LoadSave_ResolveWritePath(to);
    if (!target.empty() && FileRename(source.c_str(), target.c_str()) == 0) RValue_MakeReal(result, 1);
}

TWL_BUILTIN(F_FileCopy)
{
    const char* from = File_TextArgument(args, 0);
    const char* to = File_TextArgument(args, 1);
    // Here 0 means success and -1 failure, unlike the 1 and 0 of file_rename.
    RValue_MakeReal(result, -1);
    // The save area's file wins over a bundled one of the same name, and is found through the
    // write path. With neither, source stays empty and nothing is read.
    std::string source;
    if (LoadSave_SaveFileExists(from))
        source = LoadSave_ResolveWritePath(from);
    else if (LoadSave_BundleFileExists(from))
        source = LoadSave_ResolveReadPath(from);
    const std::string target = LoadSave_ResolveWritePath(to);
    if (!target.empty()) CreateParentDirectories(target.c_str());
    int64_t size = 0;
    // The whole source is in memory before the target is written. A null block stands for a
    // missing source as well as a failed read, so one message covers both.
    const LoadSaveBlock bytes(source.empty() ? nullptr : LoadSave_ReadWholeFile(source.c_str(), &size));
    if (!bytes) {
        g_DebugConsole->Output("Unable to open source file %s\n", from);
        return;
    }
    if (target.empty() || !LoadSave_WriteSaveFile(target.c_str(), bytes.get(), size)) {
        g_DebugConsole->Output("Unable to open destination file %s\n", to);
        return;
    }
    RValue_MakeReal(result, 0);
}

// The save area's file first, the game directory's when the save area has none; 0 in neither.
uint32_t File_GetAttributes(const char* name)
{
    uint32_t attributes = 0;
    const std::string written = LoadSave_ResolveWritePath(name);
    // An empty write path, or one whose attributes cannot be had, falls through to the read path.
    if (!written.empty() && SaveFs_Attributes(LoadSave_SaveDirectory(), written, &attributes))
        return attributes & kAttributeMask;
    const std::string read = LoadSave_ResolveReadPath(name);
    if (!read.empty() && SaveFs_Attributes(LoadSave_SaveDirectory(), read, &attributes))
        return attributes & kAttributeMask;
    return 0;
}

TWL_BUILTIN(F_FileAttributes)
{
    const uint32_t attributes = File_GetAttributes(File_TextArgument(args, 0));
    // Returns only the flags the script asked about: attributes 0x21 with an argument of 0x20 give
    // 32, with 0x02 they give 0.
    RValue_MakeReal(result, double(attributes & uint32_t(PTGetInt32(args, 1))));
}

// ---- directories ----

TWL_BUILTIN(F_DirectoryExists)
{
    const char* name = File_TextArgument(args, 0);
    const bool found = DirectoryExists(LoadSave_ResolveWritePath(name).c_str()) ||
                       DirectoryExists(LoadSave_ResolveReadPath(name).c_str());
    RValue_MakeReal(result, found ? 1 : 0);
}

TWL_BUILTIN(F_DirectoryCreate)
{
    RValue_MakeReal(result,
                    CreateDirectoryChain(LoadSave_ResolveWritePath(File_TextArgument(args, 0)).c_str()) ? 1 : 0);
}

TWL_BUILTIN(F_DirectoryDestroy)
{
    const std::string path = LoadSave_ResolveWritePath(File_TextArgument(args, 0));
    // An empty path must not reach the recursive delete. The result is left as it came, so the
    // script is not told whether anything was removed.
    if (!path.empty()) DeleteDirectoryRecursive(path.c_str());
}

// ---- listing ----

void FileFind_AddName(FileFindList& listing, const std::string& name)
{
    if (name == "." || name == "..") return;
    // A name that both folders hold is listed once. The comparison is exact, so "A.txt" and
    // "a.txt" both stay, although masks ignore letter case.
    if (std::find(listing.names.begin(), listing.names.end(), name) != listing.names.end()) return;
    listing.names.push_back(name);
}

// Whether an entry with these attributes is listed for the attribute value a script gave: a
// directory only when the value asks for directories; anything else when the value asks for
// nothing but directories, otherwise when they share a flag.
bool Listed(uint32_t entry, uint32_t asked)
{
    if ((entry & kFileAttributeDirectory) != 0) return (asked & kFileAttributeDirectory) != 0;
    // An asked value of 0 thus lists everything except directories, the directory flag alone lists
    // everything, and any other flag narrows the non-directories to those that carry it.
    const uint32_t others = asked & ~kFileAttributeDirectory;
    return others == 0 || (others & entry) != 0;
}

// The entries of the mask's folder whose names match its last part (letter case ignored, as
// the system's masks do; "*.*" matches every name), sorted by name.
void AddMatches(FileFindList& listing, const std::string& mask, uint32_t asked)
{
    if (mask.empty()) return;
    const size_t slash = mask.find_last_of('/');
    // A mask directly under the root has its slash at 0, where substr would give an empty folder
    // name.
    const std::string folder = slash == 0 ? std::string("/") : mask.substr(0, slash);
    std::string pattern = mask.substr(slash + 1);
    // For fnmatch "*.*" demands a dot, which would leave out a name such as "README".
    if (pattern == "*.*") pattern = "*";
    std::vector<SaveFsEntry> entries;
    // A folder that cannot be listed adds nothing and is no error; the other folder's matches
    // still count.
    if (!SaveFs_List(LoadSave_SaveDirectory(), folder, &entries)) return;
    std::sort(entries.begin(), entries.end(),
              [](const SaveFsEntry& a, const SaveFsEntry& b) { return a.name < b.name; });
    // fnmatch returns 0 for a match. Without FNM_PERIOD, "*" also matches names that begin with a
    // dot.
    for (const SaveFsEntry& entry : entries)
        if (fnmatch(pattern.c_str(), entry.name.c_str(), FNM_CASEFOLD) == 0 &&
            Listed(entry.attributes & kAttributeMask, asked))
            FileFind_AddName(listing, entry.name);
}

void FileFind_Build(FileFindList& listing, const std::string& saveMask, const std::string& gameMask, uint32_t asked)
{
    // Each folder is sorted by itself, so the whole list need not be: "b", "d" in the save area
    // and "a", "b" in the game directory give "b", "d", "a".
    AddMatches(listing, saveMask, asked);
    AddMatches(listing, gameMask, asked);
}

TWL_BUILTIN(F_FileFindFirst)
{
    FileFindList& listing = TheListing();
    // The old names go before the new search, so a search without a match also ends the previous
    // listing.
    listing = FileFindList{};
    const char* mask = File_TextArgument(args, 0);
    const uint32_t asked = uint32_t(PTGetInt32(args, 1));
    FileFind_Build(listing, LoadSave_ResolveWritePath(mask), LoadSave_ResolveReadPath(mask), asked);
    listing.active = !listing.names.empty();
    MakeText(result, listing.active ? listing.names[0] : std::string());
}

TWL_BUILTIN(F_FileFindNext)
{
    FileFindList& listing = TheListing();
    if (listing.active && listing.index + 1 < listing.names.size()) {
        // Increments first because file_find_first already gave names[0]: with three names, two
        // calls return names[1] and names[2], and the third returns empty text.
        MakeText(result, listing.names[++listing.index]);
        return;
    }
    // Parked at the end, so further calls keep giving empty text until a new file_find_first.
    listing.index = listing.names.size();
    MakeText(result, std::string());
}

TWL_BUILTIN(F_FileFindClose)
{
    TheListing() = FileFindList{};
}

// ---- file names ----

// The text of a name argument for the two built-ins that look files up: a string without text
// is an error there.
const char* LookupArgument(const RValue* args, const char* message)
{
    const char* text = PTGetString(args, 0);
    if (text == nullptr) Error_RaiseMessage(message);
    return text;
}

TWL_BUILTIN(F_FilenameName)
{
    MakeText(result, FilenameName(File_TextArgument(args, 0)));
}

TWL_BUILTIN(F_FilenamePath)
{
    MakeText(result, FilenamePath(LookupArgument(args, "null string passed to filename_path")));
}

TWL_BUILTIN(F_FilenameDir)
{
    MakeText(result, FilenameDir(LookupArgument(args, "null string passed to filename_dir")));
}

TWL_BUILTIN(F_FilenameDrive)
{
    MakeText(result, FilenameDrive(File_TextArgument(args, 0)));
}

TWL_BUILTIN(F_FilenameExt)
{
    MakeText(result, FilenameExt(File_TextArgument(args, 0)));
}

TWL_BUILTIN(F_FilenameChangeExt)
{
    MakeText(result, FilenameChangeExt(File_TextArgument(args, 0), File_TextArgument(args, 1)));
}

// ---- parameters and the environment ----

TWL_BUILTIN(F_ParameterCount)
{
    RValue_MakeReal(result, ParameterCount());
}

TWL_BUILTIN(F_ParameterString)
{
    // Starts empty, so the result is empty text if ParameterString stores nothing.
    std::string text;
    ParameterString(PTGetInt32(args, 0), &text);
    MakeText(result, text);
}

TWL_BUILTIN(F_EnvironmentGetVariable)
{
    // The returned buffer belongs to this function and is released with std::free, also when it is
    // null, after the result has been made.
    const std::unique_ptr<char, decltype(&std::free)> value(Env_GetVariableUTF8(File_TextArgument(args, 0)),
                                                            &std::free);
    RValue_MakeString(result, value ? value.get() : "");
}

// The first number in a row must cover the arguments its function reads: F_FileCopy reads args 0
// and 1 and has 2.
const BuiltinFunctionRow kFileSystemFunctions[] = {
    {"file_exists", F_FileExists, 1, 0},
    {"file_delete", F_FileDelete, 1, 0},
    {"file_rename", F_FileRename, 2, 0},
    {"file_copy", F_FileCopy, 2, 0},
    {"directory_exists", F_DirectoryExists, 1, 0},
    {"directory_create", F_DirectoryCreate, 1, 0},
    {"directory_destroy", F_DirectoryDestroy, 1, 0},
    {"file_find_first", F_FileFindFirst, 2, 0},
    {"file_find_next", F_FileFindNext, 0, 0},
    {"file_find_close", F_FileFindClose, 0, 0},
    {"file_attributes", F_FileAttributes, 2, 0},
    {"filename_name", F_FilenameName, 1, 0},
    {"filename_path", F_FilenamePath, 1, 0},
    {"filename_dir", F_FilenameDir, 1, 0},
    {"filename_drive", F_FilenameDrive, 1, 0},
    {"filename_ext", F_FilenameExt, 1, 0},
    {"filename_change_ext", F_FilenameChangeExt, 2, 0},
    {"parameter_count", F_ParameterCount, 0, 0},
    {"parameter_string", F_ParameterString, 1, 0},
    {"environment_get_variable", F_EnvironmentGetVariable, 1, 0},
};

} // namespace

void RegisterFileSystemFunctions()
{
    FileSystemBuiltins_Reset();
    Function_AddTable(kFileSystemFunctions);
}

void FileSystemBuiltins_Reset()
{
    TheListing() = FileFindList{};
}
