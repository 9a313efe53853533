#pragma once
// Path: splitting file names given as UTF-8 text, with '/' or '\\' as separators.

#include <string>
#include <string_view>

// The text before the last separator, with the separator when asked; the empty text when
// there is no separator or nothing would be left.
std::string Path_GetDirectory(std::string_view fileName, bool withSeparator);
