// zip_unzip: entries extracted under the destination in the save area, directories skipped,
// names that are absolute or climb out of the destination refused.

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/LoadSave.h"
#include "runner/ZipUnzip.h"

namespace {

namespace fs = std::filesystem;

class ZipUnzip : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("zip_unzip_test_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "save");
        LoadSave_SetDirectories(m_root.c_str(), (m_root / "save").c_str());
    }

    void TearDown() override
    {
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_root);
    }

    // An archive of (name, contents) entries; a name ending in '/' is a directory.
    std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        const std::string path = (m_root / "test.zip").string();
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, contents] : entries) {
            if (!name.empty() && name.back() == '/') {
                zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
                continue;
            }
            zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
            zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    fs::path m_root;
};

TEST_F(ZipUnzip, ExtractsSafeEntriesAndRefusesNamesOutsideTheDestination)
{
    const std::string archive = Archive({{"levels/", ""},
                                         {"levels/one.txt", "first"},
                                         {"../escape.txt", "out"},
                                         {"/rooted.txt", "abs"},
                                         {"levels/../../up.txt", "up"}});
    char names[3][64] = {};
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), "data", 3, 64, &names[0][0]), 5);
    EXPECT_STREQ(names[0], "data/levels/");
    EXPECT_STREQ(names[1], "data/levels/one.txt");
    EXPECT_STREQ(names[2], "data/../escape.txt");
    EXPECT_TRUE(fs::exists(m_root / "save" / "data" / "levels" / "one.txt"));
    EXPECT_FALSE(fs::exists(m_root / "save" / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_root / "save" / "data" / "rooted.txt"));
    EXPECT_FALSE(fs::exists(m_root / "up.txt"));
    EXPECT_FALSE(fs::exists(m_root / "save" / "up.txt"));
}

TEST_F(ZipUnzip, AnArchiveThatCannotBeOpenedGivesNoEntries)
{
    EXPECT_EQ(Command_ZipUnzip((m_root / "missing.zip").c_str(), "data", 0, 0, nullptr), 0);
}

} // namespace
