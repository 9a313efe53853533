#pragma once
// The file built-ins: binary and text files addressed by slot numbers 1 to 31 (each kind its
// own table), over the file-open layer; and the registration of the whole "File.." group.
//
// A file opened for writing reaches the disk when it is closed; File_CloseAll closes what is
// still open at shutdown, so nothing written is lost.

#include "core/Hook.h"

// Clears the slot tables and the directory listing, then registers the group in its fixed
// order: the binary and text files, the file system and file names, parameters and the
// environment, the INI files, the HTTP built-ins (through the hook), the JSON built-ins,
// zip_unzip and load_csv.
void RegisterFileFunctions();

// The group's rows that live above the script library. Optional: a program without networking
// (the library's own tests) registers the group without them.
struct FileBuiltinsHooks {
    Optional<void()> registerHttpFunctions;

    TWL_HOOK_FIELDS(registerHttpFunctions)
};
FileBuiltinsHooks& FileBuiltins_Hooks();
// Shutdown: closes (and so saves) every file still open, binary and text, and the open INI.
void File_CloseAll();
