// The read and write rules over fake roots: where a script's path lands, with the sandbox on and
// off and with the allow-lists, on separator boundaries only, and never anywhere without a save
// area.

#include <gtest/gtest.h>
#include <limits.h>

#include <string>

#include "BufferTestSupport.h"
#include "FileTestSupport.h"
#include "lib/AllowedPaths.h"
#include "lib/LoadSave.h"
#include "lib/SavePath.h"

namespace {

// "{root}", "{current}", "{game}", "{work}" and "{save}" stand for the fake roots.
std::string Expand(const std::string& text, const FileRoots& roots)
{
    std::string out = text;
    // Longer text around a token is kept: with a root of "/t", "{root}/data/x.txt" becomes
    // "/t/data/x.txt". Text without a token, such as the "" that marks a refusal, comes back
    // unchanged.
    const std::pair<const char*, std::string> names[] = {{"{root}", roots.root.string()},
                                                         {"{current}", roots.current.string()},
                                                         {"{game}", roots.game.string()},
                                                         {"{work}", roots.work.string()},
                                                         {"{save}", roots.save.string()}};
    // The search starts again at the front after each replacement, so the loop ends only as long
    // as no root path contains its own token.
    for (const auto& [token, value] : names)
        for (size_t at = out.find(token); at != std::string::npos; at = out.find(token))
            out.replace(at, std::string(token).size(), value);
    return out;
}

// The placeholder takes the full path and not the text the script passed in.
const char kRefused[] = "Error! not allowing file operation with filename '%s'.\n";

TEST(SavePathRules, WhereEachPathLands)
{
    struct Case {
        const char* name;
        const char* path;
        const char* read;  // "" refused
        const char* write; // "" refused (with the error line)
        // Rows that stop after the write column run with the sandbox on and both allow-lists
        // without an entry of their own.
        bool sandboxOff = false;
        const char* allowReadFolder = nullptr;
        const char* allowWriteFile = nullptr;
    };
    // The current directory is not the game directory here. A path under the current or working
    // directory is cut to its relative part and put under the game root for reading and the save
    // root for writing: "./sub/../b.txt" becomes b.txt, then {game}/b.txt and {save}/b.txt. The
    // game directory itself gets no such treatment, so a full path into it is refused.
    const Case cases[] = {
        {"a bare name", "a.txt", "{game}/a.txt", "{save}/a.txt"},
        {"dot parts resolved", "./sub/../b.txt", "{game}/b.txt", "{save}/b.txt"},
        {"backslashes are separators", "dir\\deeper\\c.txt", "{game}/dir/deeper/c.txt", "{save}/dir/deeper/c.txt"},
        {"doubled separators", "dir//c.txt", "{game}/dir/c.txt", "{save}/dir/c.txt"},
        {"climbing out of the current directory", "../escape.txt", "", ""},
        {"climbing to the root", "../../../../../../../etc/passwd", "", ""},
        {"climbing out with backslashes", "..\\..\\x.txt", "", ""},
        {"the working directory", "{work}/w.txt", "{game}/w.txt", "{save}/w.txt"},
        {"inside the game directory, away from current and working", "{game}/g.txt", "", ""},
        {"inside the save area", "{save}/s.txt", "", "{save}/s.txt"},
        {"inside the save area, climbing back in", "{save}/x/../s.txt", "", "{save}/s.txt"},
        {"a folder beside the save area with its name as prefix", "{save}z/x.txt", "", ""},
        {"a folder beside the current directory with its name as prefix", "{current}z/x.txt", "", ""},
        {"a folder beside the working directory with its name as prefix", "{work}z/x.txt", "", ""},
        {"elsewhere", "/elsewhere/x.txt", "", ""},
        {"elsewhere with the sandbox off", "/elsewhere/x.txt", "/elsewhere/x.txt", "/elsewhere/x.txt", true},
        {"redirected even with the sandbox off", "a.txt", "{game}/a.txt", "{save}/a.txt", true},
        {"a read allow-list folder", "{root}/data/x.txt", "{root}/data/x.txt", "", false, "{root}/data"},
        {"a read allow-list folder covers itself", "{root}/data", "{root}/data", "", false, "{root}/data/"},
        {"a read allow-list folder, boundary", "{root}/database/x.txt", "", "", false, "{root}/data"},
        {"a write allow-list file", "{root}/picked.txt", "", "{root}/picked.txt", false, nullptr, "{root}/picked.txt"},
        {"a write allow-list file, letter case", "{root}/PICKED.txt", "", "", false, nullptr, "{root}/picked.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileRoots roots(false);
        // Set in each row, also to false, so that a row with the sandbox off can't change the rows
        // after it.
        LoadSave_SetSandboxDisabled(c.sandboxOff);
        // The last argument chooses the kind of entry: true covers the folder and what lies below
        // it, false on the next line covers that one path only.
        if (c.allowReadFolder) AllowedPaths_Add(ALLOWED_PATHS_READ, Expand(c.allowReadFolder, roots).c_str(), true);
        if (c.allowWriteFile) AllowedPaths_Add(ALLOWED_PATHS_WRITE, Expand(c.allowWriteFile, roots).c_str(), false);
        const std::string path = Expand(c.path, roots);
        // The capture starts after the set-up and spans both calls. The read goes first and must
        // leave the log empty, so whatever the log holds after the second call comes from the
        // write rule.
        DebugCapture log;
        EXPECT_EQ(LoadSave_ResolveReadPath(path.c_str()), Expand(c.read, roots)) << path;
        EXPECT_EQ(log.Text(), "") << "the read rule refuses silently";
        EXPECT_EQ(LoadSave_ResolveWritePath(path.c_str()), Expand(c.write, roots)) << path;
        if (*c.write == '\0') {
            char line[4096];
            // The expected line is built from the path resolved against the current directory:
            // with a current directory of "/t/cur", "../escape.txt" is reported as
            // "/t/escape.txt".
            std::snprintf(line, sizeof line, kRefused, SavePath_Full(path, roots.current.string()).c_str());
            EXPECT_EQ(log.Text(), line);
        } else {
            EXPECT_EQ(log.Text(), "");
        }
    }
}

TEST(SavePathRules, BesideTheDataFile)
{
    FileRoots roots; // the current directory is the game directory
    EXPECT_EQ(LoadSave_ResolveReadPath("a.txt"), (roots.game / "a.txt").string());
    EXPECT_EQ(LoadSave_ResolveWritePath("a.txt"), (roots.save / "a.txt").string());
    EXPECT_EQ(LoadSave_ResolveReadPath((roots.game / "g.txt").c_str()), (roots.game / "g.txt").string());
    // The same kind of path was refused in the table above. Here the game directory is also the
    // current one, so g.txt counts as relative to it and the write is moved to the save area.
    EXPECT_EQ(LoadSave_ResolveWritePath((roots.game / "g.txt").c_str()), (roots.save / "g.txt").string());
    // A full path is compared in its own letter case: the game folder in capitals is not under it.
    const std::string shouted = roots.root.string() + "/GAME/g.txt";
    EXPECT_EQ(LoadSave_ResolveReadPath(shouted.c_str()), "");
}

TEST(SavePathRules, APathPickedInASaveDialogIsRedirectedWithAWarning)
{
    FileRoots roots(false);
    // The path lies under the current directory and is also on the write allow-list, so two rules
    // apply. The redirect wins, whereas an allowed file outside the current directory is used as
    // it stands.
    const std::string picked = (roots.current / "p.txt").string();
    AllowedPaths_Add(ALLOWED_PATHS_WRITE, picked.c_str(), false);
    DebugCapture log;
    EXPECT_EQ(LoadSave_ResolveWritePath(picked.c_str()), (roots.save / "p.txt").string());
    // The whole log is compared, so the warning must appear once and no error line may come with
    // it.
    EXPECT_EQ(log.Text(), "Warning! Save location - redirected to: '" + (roots.save / "p.txt").string() + "'\n");
}

TEST(SavePathRules, WithoutASaveAreaEveryWriteIsRefused)
{
    FileRoots roots;
    // Has to follow the construction of the roots, whose save area it takes away.
    LoadSave_SetDirectories(nullptr, "");
    // A bare name, a path under the game directory, one elsewhere and the root itself. With an
    // empty save root, careless joining could turn "a.txt" into "/a.txt" and still look like a
    // valid path.
    for (const std::string& path :
         {std::string("a.txt"), (roots.game / "a.txt").string(), std::string("/tmp/x.txt"), std::string("/")}) {
        SCOPED_TRACE(path);
        DebugCapture log;
        EXPECT_EQ(LoadSave_ResolveWritePath(path.c_str()), "");
        EXPECT_NE(log.Text().find("Error! not allowing file operation"), std::string::npos);
        EXPECT_FALSE(LoadSave_WriteSaveFile(path.c_str(), "x", 1));
    }
    // Looks in the current directory of the process, where a write that fell back to the bare name
    // would have put the file.
    EXPECT_FALSE(std::filesystem::exists("a.txt"));
}

TEST(SavePathRules, NullEmptyAndOverlongPathsResolveToNothing)
{
    FileRoots roots;
    EXPECT_EQ(LoadSave_ResolveReadPath(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(LoadSave_ResolveWritePath(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(LoadSave_ResolveReadPath(""), "");
    // Captures from here on: an empty path is turned down without the error line that a refused
    // path gets.
    DebugCapture log;
    EXPECT_EQ(LoadSave_ResolveWritePath(""), "");
    EXPECT_EQ(log.Text(), "");
    // Never cut to fit: a path the system could not take is refused whole.
    const std::string overlong(PATH_MAX + 10, 'a');
    EXPECT_EQ(LoadSave_ResolveReadPath(overlong.c_str()), "");
    EXPECT_EQ(LoadSave_ResolveWritePath(overlong.c_str()), "");
    // The name is one character too long only once it is joined. With a PATH_MAX of 4096 and a
    // save root of 20 characters it has 4075, and 20 + 1 + 4075 = 4096 leaves no room for the
    // closing zero.
    const std::string almost = std::string(PATH_MAX - 1 - roots.save.string().size(), 'b');
    EXPECT_EQ(LoadSave_ResolveWritePath(almost.c_str()), "");
    // Left without a value on purpose: the comparison below holds only if the failed call stores
    // an empty string instead of leaving the buffer alone or half filled.
    char small[8];
    EXPECT_FALSE(LoadSave_ResolveWritePath(small, sizeof small, "a-longer-name.txt"));
    EXPECT_STREQ(small, "");
}

TEST(SavePathRules, GameNamesGiveOneFolderInsideTheDataFolder)
{
    // Each separator, control character and 0x7F becomes one underscore, so "..\..\x" turns into
    // ".._.._x", a single name that no longer climbs. Names that are empty, "." or ".." as a whole
    // become "_". Bytes from 0x80 up are kept, which leaves UTF-8 letters whole.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"My Game", "My Game"},
        {"a/b", "a_b"},
        {"..\\..\\x", ".._.._x"},
        {"../../etc", ".._.._etc"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"tab\there\n", "tab_here_"},
        {"\x7F", "_"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadSave_SaveFolderName(c.name), c.folder);
    }
    EXPECT_EQ(LoadSave_SaveFolderName(nullptr), "_");
}

TEST(AllowedPaths, PrefixEntriesCoverOnlyOnASeparatorBoundary)
{
    // The lists are shared by the whole process, so they are emptied before the entries go in and
    // again at the end; otherwise entries would leak from one test into another.
    AllowedPaths_Clear();
    AllowedPaths_Add(ALLOWED_PATHS_READ, "/data/game", true);
    // Written with a closing separator, unlike the entry before it, to show that both spellings
    // cover the same paths, the folder itself included.
    AllowedPaths_Add(ALLOWED_PATHS_READ, "/saves/", true);
    AllowedPaths_Add(ALLOWED_PATHS_READ, "/one/file.txt", false);
    // The character after the prefix decides: "/data/gamez/x" starts with "/data/game" but goes on
    // with "z", so it is no match. Dot parts are resolved before comparing, so
    // "/data/game/../../etc" is judged as "/etc".
    const struct {
        const char* path;
        bool matched;
    } cases[] = {
        {"/data/game", true},
        {"/data/game/", true},
        {"/data/game/x/y", true},
        {"/data/gamez/x", false},
        {"/data/gam", false},
        {"/saves/a", true},
        {"/saves", true},
        {"/savesx", false},
        {"/one/file.txt", true},
        {"/one/FILE.txt", false},
        {"/one/file.txt2", false},
        {"\\data\\game\\x", true},
        {"/data/game/../../etc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AllowedPaths_Match(ALLOWED_PATHS_READ, c.path), c.matched);
        // Nothing was added to the write list, so a match here would mean that the two lists are
        // mixed up.
        EXPECT_FALSE(AllowedPaths_Match(ALLOWED_PATHS_WRITE, c.path));
    }
    // Match accepts this path through its exact entry, but the prefix variant looks only at
    // entries added as prefixes.
    EXPECT_FALSE(AllowedPaths_MatchPrefix(ALLOWED_PATHS_READ, "/one/file.txt"));
    AllowedPaths_Clear();
}

} // namespace
