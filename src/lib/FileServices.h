#pragma once
// FileServices: the platform's file services: the "options.ini" keys the runner acts on before
// the window exists, the game-file dialog, the temporary directory, the command-line
// parameters for scripts, and the directory and rename helpers of the file built-ins.

#include <cstdint>
#include <string>

#include "core/Hook.h"

class IniFile;

struct FileServicesHooks {
    // The command line's parameter list (quotes removed), kept by the runner's command line.
    Required<int32_t()> parameterCount;
    Required<const char*(int32_t index)> parameterString; // null outside the list
    // The dialogs' open-file dialog: the chosen path; false when cancelled. Empty: cancelled.
    Optional<bool(const char* filter, std::string* path)> openFileDialog;
    // The extensions' pre-graphics hook: loads the library and calls its
    // "PreGraphicsInitialisation" with the argument. Empty: nothing runs.
    Optional<void(const char* file, const char* argument)> preGraphicsInit;
    TWL_HOOK_FIELDS(parameterCount, parameterString, openFileDialog, preGraphicsInit)
};
FileServicesHooks& FileServices_Hooks();

int32_t ParameterCount();
// A copy of entry index; false outside 0 to count - 1.
bool ParameterString(int32_t index, std::string* text);

// The "options.ini" keys of this layer: "PreGraphicsInitFile" (with "PreGraphicsInitArg") of
// every section in list order, then "Windows"/"SleepMargin" (negative: 0) unless the command
// line gave the margin.
void ReadWindowsOptions(const IniFile* ini, bool sleepMarginGiven);
// Asks for a game data file with the open-file dialog; false when cancelled (or no dialog).
bool ChooseGameFileDialog(std::string* path);

// TMPDIR, then "temp", then "tmp", else the system's temporary folder, kept as given.
void InitTempDirectory();
std::string GetTempDirectory();
std::string GetCurrentDirectoryUTF8();

// Deletes a directory with everything below it, descending through no symbolic link (a link
// given is removed itself); true when it is gone.
bool DeleteDirectoryRecursive(const char* path);
// Renames without replacing an existing file; 0 on success.
int FileRename(const char* from, const char* to);
