#pragma once
// Files named from outside the program (the command line's -playback, -record, -output and
// -debugoutput files) opened only when they are regular files, and never by a call that can
// block: opening a FIFO waits for its other end for ever, and a device or a directory gives
// nothing a file would.
//
// Reads open an existing regular file. Writes and appends open an existing regular file or create
// one (mode 0644 before the umask); a write empties it only once it is known to be regular. Every
// open is without blocking, and the descriptor is made blocking again once its kind is checked.

#include <cstdio>
#include <string>

enum class RegularFileMode { Read, Write, Append };

// The stream ("rb", "w+b" or "ab" as the mode says), or null with the reason in *reason, worded
// to follow "it": "is not a regular file", or "cannot be opened (<the system's text>)".
std::FILE* RegularFile_Open(const char* path, RegularFileMode mode, std::string* reason);
