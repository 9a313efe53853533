#include "core/Path.h"

std::string Path_GetDirectory(std::string_view fileName, bool withSeparator)
{
    // Separators are ASCII and UTF-8 continuation bytes never are, so a byte search finds the
    // same separator a code-point scan would.
    size_t separator = fileName.find_last_of("\\/");
    if (separator == std::string_view::npos) return {};
    size_t length = withSeparator ? separator + 1 : separator;
    if (length < 1) return {};
    return std::string(fileName.substr(0, length));
}
