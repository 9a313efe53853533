// The game's included files: copied beside the data file with their relative paths; names that
// leave the game folder, links and special files refused.

#include "IncludedFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "GameDescription.h"

namespace {

namespace fs = std::filesystem;

// Builds a small tree under the system's temporary folder: "game" is the folder to copy from,
// "outside" lies beside it and must never be reached, and "out" receives the copies.
class IncludedFiles : public testing::Test {
protected:
    IncludedFiles()
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        m_root = fs::temp_directory_path() / ("pack_included_" + std::to_string(getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        Put("game/files/readme.txt", "read me");
        Put("game/files/levels/one/map.txt", "map");
        Put("outside/secret.txt", "secret");
        fs::create_directories(m_root / "out");
    }
    ~IncludedFiles() override { fs::remove_all(m_root); }

    void Put(const std::string& name, const std::string& bytes)
    {
        fs::create_directories((m_root / name).parent_path());
        std::ofstream(m_root / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives "(missing)", so a copy that was never made is told apart
    // from an empty one.
    std::string Get(const std::string& name) const
    {
        std::ifstream in(m_root / name, std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing)");
    }
    bool Copy(const std::string& included, std::string* error)
    {
        return Pack_CopyIncludedFiles((m_root / "game").string(), included, (m_root / "out").string(), error);
    }

    fs::path m_root;
};

TEST_F(IncludedFiles, TheFolderIsCopiedBesideTheDataFileWithItsRelativePaths)
{
    std::string error;
    ASSERT_TRUE(Copy("files", &error)) << error;
    // The named folder itself is dropped from the path: files/readme.txt becomes readme.txt.
    // Below, files/levels is the root, so the same map lands in one/map.txt; the leading "./" and
    // the closing slash make no difference.
    EXPECT_EQ(Get("out/readme.txt"), "read me");
    EXPECT_EQ(Get("out/levels/one/map.txt"), "map");
    ASSERT_TRUE(Copy("./files/levels/", &error)) << error;
    EXPECT_EQ(Get("out/one/map.txt"), "map");
    EXPECT_TRUE(Copy("", &error)) << "nothing to copy";
}

TEST_F(IncludedFiles, NamesLinksAndSpecialFilesThatWouldLeaveTheGameAreRefused)
{
    fs::create_directory_symlink(m_root / "outside", m_root / "game" / "linked");
    fs::create_symlink(m_root / "outside" / "secret.txt", m_root / "game" / "files" / "levels" / "secret.txt");
    fs::create_directories(m_root / "game" / "piped");
    // Opening a fifo for reading normally blocks until a writer appears, so a copy that did not
    // check the file type could hang here.
    ASSERT_EQ(mkfifo((m_root / "game" / "piped" / "fifo").c_str(), 0600), 0);
    // "files/../../outside" starts inside and climbs out later, so the whole path has to be
    // judged. "." is the game folder itself and is refused as well. "files" is a good name whose
    // fault lies deeper, a link inside levels.
    const struct {
        const char* included;
        const char* message;
    } cases[] = {
        {"../outside", "must name a folder inside the game folder"},
        {"files/../../outside", "must name a folder inside the game folder"},
        {"/etc", "must name a folder inside the game folder"},
        {".", "must name a folder inside the game folder"},
        {"linked", "is a symbolic link"},
        {"files", "levels/secret.txt is a symbolic link"},
        {"piped", "fifo is neither a file nor a folder"},
        {"files/readme.txt", "is not a folder"},
        {"absent", "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.included);
        std::string error;
        EXPECT_FALSE(Copy(c.included, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Both places where the linked text could have landed are checked, since a refusal alone would
    // not show that nothing was copied before it.
    EXPECT_EQ(Get("out/secret.txt"), "(missing)");
    EXPECT_EQ(Get("out/levels/secret.txt"), "(missing)");
}

TEST_F(IncludedFiles, TheDescriptionNamesTheFolder)
{
    PackGame input;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(R"({"name": "g", "includedFiles": "files"})", &input, &error)) << error;
    EXPECT_EQ(input.includedFiles, "files");
    EXPECT_FALSE(GameDescription_Parse(R"({"name": "g", "includedFiles": 3})", &input, &error));
}

} // namespace
