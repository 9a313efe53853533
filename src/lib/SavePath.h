#pragma once
// SavePath: the lexical path text the save-area rules compare: absolute, '/' only, no "." or
// ".." parts, no doubled separators. Nothing here touches the file system except the lookup of
// the process's current directory.
//
// A directory as the rules hold it ends in '/' ("/" for the root); it covers a path only on a
// separator boundary.

#include <string>

// The path made absolute against current (itself absolute) and normalised: '\' counts as a
// separator, "." parts vanish, ".." removes the part before it (never above the root). No
// trailing separator except for the root itself.
std::string SavePath_Full(const std::string& path, const std::string& current);
// A directory in the rules' form: normalised, ending in '/'; empty for an empty text.
std::string SavePath_AsDirectory(const std::string& directory, const std::string& current);
// True when directory (in the rules' form) covers full: full is the directory itself or lies
// below it. *rest gets what follows the directory (no leading separator).
bool SavePath_Covers(const std::string& directory, const std::string& full, std::string* rest);
// The process's current directory, or "/" when it cannot be read.
std::string SavePath_ProcessDirectory();
