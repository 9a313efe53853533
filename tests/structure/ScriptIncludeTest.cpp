// Compiled game code touches the runtime only through the kit: a file under scripts/ or game/
// includes "script/Kit.h" (and the kit's constants, "script/Constants.h", plain numbers) and
// headers of its own library, nothing else (no runner class, no other library, no system header).
// A library is a folder right under scripts/ (scripts/statekit,
// scripts/game) or the game's folder itself; its headers are reached relative to the including
// file or from the folder above the library ("statekit/Names.h"), and must stay inside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = RUNNER_SOURCE_DIR;
constexpr const char* kKit = "script/Kit.h";
constexpr const char* kKitConstants = "script/Constants.h";

// The text between the delimiters of a line's include ("#include \"x.h\"" or <x.h>, spaces
// allowed around '#').
bool IncludeOf(const std::string& line, std::string* path)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
    const size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string::npos || (line[open] != '"' && line[open] != '<')) return false;
    const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos) return false;
    *path = line.substr(open, close - open + 1);
    return true;
}

bool Inside(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Whether a file of the library at libraryRoot (a folder) may include the delimited path. A
// quoted include names the file beside the including one when that exists (the compiler looks
// there first), else a file under the folder above the library; either must lie in the library.
template <class Exists>
bool Allowed(const fs::path& file, const fs::path& libraryRoot, const std::string& include, Exists&& exists)
{
    if (include == std::string("\"") + kKit + "\"" || include == std::string("\"") + kKitConstants + "\"") return true;
    if (include.front() != '"') return false;
    const fs::path path = include.substr(1, include.size() - 2);
    if (path.is_absolute()) return false;
    const fs::path beside = (file.parent_path() / path).lexically_normal();
    return Inside(exists(beside) ? beside : libraryRoot.parent_path() / path, libraryRoot);
}

struct Violation {
    std::string file;
    std::string include;
};

// Every include of the files of one library that the rule refuses.
std::vector<Violation> RefusedIncludes(const fs::path& libraryRoot)
{
    std::vector<Violation> found;
    for (const auto& entry : fs::recursive_directory_iterator(libraryRoot)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::string include;
            const auto exists = [](const fs::path& path) { return fs::exists(path); };
            if (IncludeOf(line, &include) && !Allowed(entry.path(), libraryRoot, include, exists))
                found.push_back({fs::relative(entry.path(), kRoot).generic_string(), include});
        }
    }
    return found;
}

// The libraries: every folder right under scripts/, and game/.
std::vector<fs::path> Libraries()
{
    std::vector<fs::path> libraries;
    if (fs::is_directory(kRoot / "scripts"))
        for (const auto& entry : fs::directory_iterator(kRoot / "scripts"))
            if (entry.is_directory()) libraries.push_back(entry.path());
    if (fs::is_directory(kRoot / "game")) libraries.push_back(kRoot / "game");
    return libraries;
}

TEST(ScriptIncludes, TheRuleAcceptsTheKitAndTheLibrarysOwnHeadersOnly)
{
    const fs::path library = "/src/scripts/statekit";
    const fs::path file = library / "machines" / "Door.cpp";
    const auto exists = [&](const fs::path& path) {
        return path == library / "machines" / "Door.h" || path == library / "Names.h";
    };
    struct Row {
        const char* include;
        bool allowed;
    };
    const Row rows[] = {
        {"\"script/Kit.h\"", true},
        {"\"Door.h\"", true},
        {"\"../Names.h\"", true},
        {"\"statekit/Names.h\"", true},
        {"\"statekit/machines/Door.h\"", true},
        {"\"../../input/Names.h\"", false},
        {"\"Missing.h\"", false},
        {"\"input/Names.h\"", false},
        {"\"script/Value.h\"", false},
        {"\"runner/world/Instance.h\"", false},
        {"\"core/RValue.h\"", false},
        {"<vector>", false},
        {"<script/Kit.h>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.include);
        EXPECT_EQ(Allowed(file, library, row.include, exists), row.allowed);
    }
}

TEST(ScriptIncludes, CompiledGameCodeIncludesOnlyTheKitAndItsOwnLibrary)
{
    if (fs::is_directory(kRoot / "scripts"))
        for (const auto& entry : fs::directory_iterator(kRoot / "scripts"))
            if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
                ADD_FAILURE() << fs::relative(entry.path(), kRoot).generic_string() << " lies in no library folder";
    for (const fs::path& library : Libraries())
        for (const Violation& v : RefusedIncludes(library))
            ADD_FAILURE() << v.file << " includes " << v.include << ": compiled game code includes only \"" << kKit
                          << "\" and headers of its own library";
}

} // namespace
