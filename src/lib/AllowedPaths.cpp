#include "lib/AllowedPaths.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace {

struct Entry {
    std::string path;
    bool prefix;
};

struct Lists {
    Mutex lock{"AllowedPaths"};
    std::vector<Entry> lists[2];
};

Lists& TheLists()
{
    static Lists lists;
    return lists;
}

bool ValidList(int list)
{
    return list == ALLOWED_PATHS_READ || list == ALLOWED_PATHS_WRITE;
}

bool StartsWith(const char* path, const std::string& prefix)
{
    return std::strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

template <class Test>
bool AnyEntry(int list, const char* path, Test test)
{
    if (!ValidList(list) || !path) return false;
    Lists& all = TheLists();
    MutexGuard hold(all.lock);
    for (const Entry& entry : all.lists[list])
        if (test(entry)) return true;
    return false;
}

} // namespace

bool AllowedPaths_Add(int list, const char* path, bool prefix)
{
    if (!ValidList(list) || !path || !*path) return false;
    Lists& all = TheLists();
    MutexGuard hold(all.lock);
    all.lists[list].push_back(Entry{path, prefix});
    return true;
}

bool AllowedPaths_Match(int list, const char* path)
{
    return AnyEntry(list, path, [path](const Entry& entry) {
        return entry.prefix ? StartsWith(path, entry.path) : strcasecmp(path, entry.path.c_str()) == 0;
    });
}

bool AllowedPaths_MatchPrefix(int list, const char* path)
{
    return AnyEntry(list, path, [path](const Entry& entry) { return entry.prefix && StartsWith(path, entry.path); });
}

int AllowedPaths_Count(int list)
{
    if (!ValidList(list)) return 0;
    Lists& all = TheLists();
    MutexGuard hold(all.lock);
    return int(all.lists[list].size());
}

void AllowedPaths_Clear()
{
    Lists& all = TheLists();
    MutexGuard hold(all.lock);
    for (std::vector<Entry>& entries : all.lists) entries.clear();
}
