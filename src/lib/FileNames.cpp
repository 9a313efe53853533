#include "lib/FileNames.h"

#include <cstring>

#include "core/Path.h"
#include "lib/LoadSave.h"
#include "lib/Utf8.h"

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Where a bare name is found: the save area first, then the game directory; "" in neither.
std::string Located(const char* name)
{
    if (LoadSave_SaveFileExists(name)) return LoadSave_ResolveWritePath(name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ResolveReadPath(name);
    return {};
}

} // namespace

std::string FilenameName(const char* path)
{
    if (path == nullptr) return {};
    const char* separator = utf8_FindLastOf(path, '\\', '/');
    return separator != nullptr ? std::string(separator + 1) : std::string(path);
}

std::string FilenameExt(const char* path)
{
    if (path == nullptr) return {};
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr ? std::string(dot) : std::string();
}

std::string FilenameDrive(const char* path)
{
    if (path == nullptr || path[0] == '\0' || path[1] != ':') return {};
    return std::string(path, 2);
}

std::string FilenameDir(const char* path)
{
    if (path == nullptr) return {};
    std::string directory = Path_GetDirectory(path, false);
    if (directory.empty()) directory = Path_GetDirectory(Located(path), false);
    if (directory.size() >= 2 && IsSeparator(directory.back())) directory.pop_back();
    return directory;
}

std::string FilenamePath(const char* path)
{
    if (path == nullptr || *path == '\0') return {};
    std::string directory = Path_GetDirectory(path, true);
    if (directory.empty()) directory = Path_GetDirectory(Located(path), true);
    if (!directory.empty() && !IsSeparator(directory.back())) directory += '/';
    return directory;
}

std::string FilenameChangeExt(const char* path, const char* extension)
{
    if (path == nullptr) return {};
    const std::string ext = extension != nullptr ? extension : "";
    if (const char* dot = std::strrchr(path, '.')) return std::string(path, size_t(dot - path)) + ext;
    if (!ext.empty() && ext[0] != '.') return std::string(path) + "." + ext;
    return std::string(path) + ext;
}
