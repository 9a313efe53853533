#pragma once
// What one pass of the relaunch loop keeps about the running game beside the data file itself:
// the data file's directory, the save directory and the exit code the program ends with.

#include <cstdint>
#include <string>

// The data file's directory with a trailing separator; the save directory
// ("$XDG_DATA_HOME/<game>/", or the config home for a roaming save area).
const std::string& GetDataFileDirectory();
const std::string& GetSaveDirectory();

// The cached directories are worked out again on next use (a relaunch on another file).
void Session_ForgetDataFileDirectory();
void Session_ForgetSaveDirectory();

// The exit code the program ends with (game_end with a code and the error report set it).
extern int32_t g_ExitCode;
