#pragma once
// Included files: the folder of the game that game.json names with "includedFiles" is copied
// beside the data file, relative paths kept, where the runner's read rule finds it.

#include <string>

// Copies every file below folder/included into outputFolder. The name must stay inside the game
// folder (not absolute, not climbing out with ".."); a symbolic link anywhere in the tree, or
// anything that is neither a file nor a folder, is refused. False, with the reason in error;
// an empty name copies nothing.
bool Pack_CopyIncludedFiles(const std::string& folder, const std::string& included, const std::string& outputFolder,
                            std::string* error);
