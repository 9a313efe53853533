#pragma once
// AllowedPaths: the read and write allow-lists of the file layer: folders (prefix entries) and
// single files (exact entries) that the sandbox lets through besides the game's own folders.
//
// Entries and the paths tested against them are compared in the path rules' form (absolute,
// '/' only, "." and ".." resolved). A prefix entry covers a path only on a separator boundary:
// the folder "/data/game" covers "/data/game/x" and itself, never "/data/gamez/x". Exact entries
// compare case-sensitively, as the file system does.
//
// Entries are only ever added, for the life of the run. Main thread, and extension threads
// through the runner interface; the lists take a lock of their own.

enum AllowedPathsList : int {
    ALLOWED_PATHS_READ = 0,
    ALLOWED_PATHS_WRITE = 1,
};

// Pushes a copy of the path as a prefix entry or an exact entry; false for a null or empty
// path or an unknown list.
bool AllowedPaths_Add(int list, const char* path, bool prefix);
// True when a prefix entry covers the path, or an exact entry equals it.
bool AllowedPaths_Match(int list, const char* path);
// True when a prefix entry covers the path.
bool AllowedPaths_MatchPrefix(int list, const char* path);
// Entries of a list (tests).
int AllowedPaths_Count(int list);
// Empties both lists (shutdown, tests).
void AllowedPaths_Clear();
