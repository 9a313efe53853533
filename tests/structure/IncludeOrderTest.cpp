// Every quoted include of src/ points to its own folder or to a folder earlier in the order that
// docs/architecture.md gives under "Order of folders"; the order is read from there, so the
// document and the rule cannot drift apart.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = RUNNER_SOURCE_DIR;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folders in order, from the fenced block that follows the "Order of folders" heading.
std::vector<std::string> FolderOrder()
{
    std::istringstream doc(ReadFile(kRoot / "docs" / "architecture.md"));
    std::vector<std::string> order;
    std::string line;
    bool inSection = false, inBlock = false;
    while (std::getline(doc, line)) {
        if (!inSection) {
            inSection = line.rfind("## Order of folders", 0) == 0;
            continue;
        }
        if (line.rfind("```", 0) == 0) {
            if (inBlock) break;
            inBlock = true;
            continue;
        }
        if (inBlock && !line.empty()) order.push_back(line.substr(0, line.find(' ')));
    }
    return order;
}

// The folder of the order that holds a path relative to src/: the longest listed prefix.
int RankOf(const std::map<std::string, int>& ranks, const std::string& path)
{
    int rank = -1;
    size_t best = 0;
    for (const auto& [folder, r] : ranks) {
        if (path.rfind(folder + "/", 0) == 0 && folder.size() > best) {
            best = folder.size();
            rank = r;
        }
    }
    return rank;
}

// The path of a line's quoted include ("#include \"x/y.h\"", spaces allowed around '#').
bool QuotedInclude(const std::string& line, std::string* path)
{
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
    const size_t open = line.find_first_not_of(" \t", at + 7);
    if (open == std::string::npos || line[open] != '"') return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    *path = line.substr(open + 1, close - open - 1);
    return true;
}

struct Violation {
    std::string file;
    std::string include;
};

std::vector<Violation> UpwardIncludes(const std::map<std::string, int>& ranks, std::vector<std::string>* unplaced)
{
    std::vector<Violation> found;
    const fs::path src = kRoot / "src";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string file = fs::relative(entry.path(), src).generic_string();
        const int fileRank = RankOf(ranks, file);
        if (fileRank < 0) {
            unplaced->push_back(file);
            continue;
        }
        std::istringstream text(ReadFile(entry.path()));
        std::string line;
        while (std::getline(text, line)) {
            std::string target;
            if (!QuotedInclude(line, &target)) continue;
            const int targetRank = RankOf(ranks, target);
            if (targetRank > fileRank) found.push_back({file, target});
        }
    }
    return found;
}

TEST(IncludeOrder, TheDocumentedOrderIsReadable)
{
    const std::vector<std::string> order = FolderOrder();
    ASSERT_GE(order.size(), 10u) << "no folder list under \"## Order of folders\" in docs/architecture.md";
    EXPECT_EQ(order.front(), "platform");
    EXPECT_EQ(order.back(), "runner/shell");
}

TEST(IncludeOrder, NoIncludePointsUpTheOrder)
{
    const std::vector<std::string> order = FolderOrder();
    ASSERT_FALSE(order.empty());
    std::map<std::string, int> ranks;
    for (size_t i = 0; i < order.size(); ++i) ranks[order[i]] = int(i);

    std::vector<std::string> unplaced;
    for (const Violation& v : UpwardIncludes(ranks, &unplaced))
        ADD_FAILURE() << "src/" << v.file << " includes \"" << v.include << "\", which lies later in the order";
    for (const std::string& file : unplaced) ADD_FAILURE() << "src/" << file << " lies in no folder of the order";
}

} // namespace
