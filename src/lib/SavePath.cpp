#include "lib/SavePath.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

std::string SavePath_Full(const std::string& path, const std::string& current)
{
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    const std::string whole = absolute ? path : current + "/" + path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find_first_of("/\\", start);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string full;
    for (const std::string& part : parts) full += "/" + part;
    return full.empty() ? std::string("/") : full;
}

std::string SavePath_AsDirectory(const std::string& directory, const std::string& current)
{
    if (directory.empty()) return {};
    std::string full = SavePath_Full(directory, current);
    if (full.back() != '/') full += '/';
    return full;
}

bool SavePath_Covers(const std::string& directory, const std::string& full, std::string* rest)
{
    if (directory.empty() || full.empty()) return false;
    if (full.compare(0, directory.size(), directory) == 0) {
        *rest = full.substr(directory.size());
        return true;
    }
    // The directory itself, named without its separator.
    if (full.size() + 1 == directory.size() && directory.compare(0, full.size(), full) == 0) {
        rest->clear();
        return true;
    }
    return false;
}

std::string SavePath_ProcessDirectory()
{
    const std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
    return current ? std::string(current.get()) : std::string("/");
}
