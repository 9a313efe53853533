/*
 * Keeps two mutex-guarded lists of path entries and tells whether a path matches one of them.
 * Paths take the same normal form when added and when tested, and that conversion runs before the
 * lock is taken, so the lock covers just the list access.
 */
#include "lib/AllowedPaths.h"

#include <string>
#include <vector>

#include "lib/SavePath.h"
#include "platform/Mutex.h"

namespace {

struct Entry {
    std::string path;      // the rules' form
    std::string directory; // a prefix entry's path as a directory (ending in '/')
    bool prefix;
};

struct Lists {
    Mutex lock{"AllowedPaths"};
    // Indexed directly by the list number, so ValidList has to pass first.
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

std::string RulesForm(const char* path)
{
    // Callers reject null beforehand, because building a std::string from a null pointer is
    // undefined.
    const std::string text = path;
    return SavePath_Full(text, text[0] == '/' || text[0] == '\\' ? std::string("/") : SavePath_ProcessDirectory());
}

template <class Test>
bool AnyEntry(int list, const char* path, Test test)
{
    if (!ValidList(list) || path == nullptr || *path == '\0') return false;
    const std::string full = RulesForm(path);
    Lists& all = TheLists();
    MutexGuard hold(all.lock);
    for (const Entry& entry : all.lists[list])
        if (test(entry, full)) return true;
    return false;
}

bool Covers(const Entry& entry, const std::string& full)
{
    // SavePath_Covers wants somewhere to put the remainder; it is not used here.
    std::string rest;
    return entry.prefix && SavePath_Covers(entry.directory, full, &rest);
}

} // namespace

bool AllowedPaths_Add(int list, const char* path, bool prefix)
{
    if (!ValidList(list) || path == nullptr || *path == '\0') return false;
    const std::string full = RulesForm(path);
    // The root already ends in a slash and stays as it is, while "/data" becomes "/data/"; without
    // the test the root would turn into "//".
    Entry entry{full, full == "/" ? full : full + "/", prefix};
    Lists& all = TheLists();
    MutexGuard hold(all.lock);
    all.lists[list].push_back(std::move(entry));
    return true;
}

bool AllowedPaths_Match(int list, const char* path)
{
    return AnyEntry(list, path, [](const Entry& entry, const std::string& full) {
        return entry.prefix ? Covers(entry, full) : entry.path == full;
    });
}

bool AllowedPaths_MatchPrefix(int list, const char* path)
{
    return AnyEntry(list, path, Covers);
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
