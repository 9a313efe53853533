#pragma once
// FileNames: the file-name splitting behind filename_name, filename_ext, filename_drive,
// filename_dir, filename_path and filename_change_ext. Both '/' and '\' are separators; the
// path part the runner adds itself ends in '/'.

#include <string>

// The text after the last separator; the whole text when there is none.
std::string FilenameName(const char* path);
// From the last '.' anywhere in the text to the end, the dot included; "" without a dot.
std::string FilenameExt(const char* path);
// A drive letter and its colon at the start ("C:"); "" otherwise.
std::string FilenameDrive(const char* path);
// The text before the last separator (kept by FilenamePath). A bare name is looked up, the save
// area first, then the game directory, and the folder it was found in is taken; "" when it is
// in neither. FilenameDir drops a final separator; FilenamePath ends its result in one.
std::string FilenameDir(const char* path);
std::string FilenamePath(const char* path);
// The text before its last '.' followed by the extension as given; without a dot, the path,
// '.' and the extension (the dot only when the extension has none of its own and is not empty).
std::string FilenameChangeExt(const char* path, const char* extension);
