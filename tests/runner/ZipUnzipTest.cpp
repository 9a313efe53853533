// zip_unzip: entries extracted under the destination in the save area, directories skipped,
// names that are absolute or climb out of the destination refused.

#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/LoadSave.h"
#include "lib/ZipBuiltins.h"
#include "lib/ZipUnzip.h"

namespace {

namespace fs = std::filesystem;

// Each test builds a real archive with libzip in a temporary directory of its own process, unpacks
// it, and checks both the entry count returned and the files left on disk. The fixture points the
// load and save directories at that tree, so a destination such as "data" lands under save. The
// tests reach the extractor directly, through the save-area call, or by name through the built-in
// table. The archive helper writes to one fixed path, so a second archive in the same test would
// replace the first.
class ZipUnzip : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart, and the removal below
        // clears a tree left by an earlier process with the same id.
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
            // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor
            // frees it and reads it only in zip_close, so the entries must outlive that call.
            zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
            zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        }
        // Nothing is compressed or written before this call, so the file can be read only after it
        // succeeds.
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
    // The count is of entries met, not files written: all five count, though three are refused.
    // The buffer has room for three names of 64 bytes, so the last two entries are counted without
    // being named.
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), "data", 3, 64, &names[0][0]), 5);
    EXPECT_STREQ(names[0], "data/levels/");
    EXPECT_STREQ(names[1], "data/levels/one.txt");
    // A refused entry is still reported, with its name joined to the destination as it stands.
    EXPECT_STREQ(names[2], "data/../escape.txt");
    EXPECT_TRUE(fs::exists(m_root / "save" / "data" / "levels" / "one.txt"));
    EXPECT_FALSE(fs::exists(m_root / "save" / "escape.txt"));
    EXPECT_FALSE(fs::exists(m_root / "save" / "data" / "rooted.txt"));
    // From data/levels, two steps up lead to save/up.txt; the level above is checked as well.
    EXPECT_FALSE(fs::exists(m_root / "up.txt"));
    EXPECT_FALSE(fs::exists(m_root / "save" / "up.txt"));
}

// The size an entry's central-directory record claims, written over the true one: the records
// a damaged or hostile archive holds.
void ClaimEntrySize(const std::string& path, uint32_t claimed)
{
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // The first central-directory record must begin within these 4096 bytes, which is plenty for
    // the tiny archives used here. The search stops at the first record, so it is the first entry
    // whose size changes.
    std::vector<uint8_t> bytes(4096);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    const uint8_t signature[] = {'P', 'K', 1, 2};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(signature), std::end(signature));
    ASSERT_NE(at, bytes.end());
    constexpr long kUncompressedSize = 24;
    // A stream open for update needs a seek between reading and writing, even where the position
    // would already be right.
    std::fseek(file, long(at - bytes.begin()) + kUncompressedSize, SEEK_SET);
    const uint8_t little[] = {uint8_t(claimed), uint8_t(claimed >> 8), uint8_t(claimed >> 16), uint8_t(claimed >> 24)};
    std::fwrite(little, 1, sizeof little, file);
    std::fclose(file);
}

// The error_code overload doesn't throw, so a missing file gives the largest value and fails a
// size comparison instead of ending the test with an exception.
uintmax_t SizeOrNone(const fs::path& path)
{
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    return error ? uintmax_t(-1) : size;
}

TEST_F(ZipUnzip, AnEntryClaimingGigabytesIsRefusedWithoutAskingForThem)
{
    const std::string archive = Archive({{"big.txt", "tiny"}, {"small.txt", "kept"}});
    // This is 4294967280 bytes, just short of 4 GiB. It stays below 0xFFFFFFFF, which in a zip
    // record means that the size is held in a ZIP64 field.
    ClaimEntrySize(archive, 0xFFFFFFF0u);
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), "data", 0, 0, nullptr), 2);
    EXPECT_FALSE(fs::exists(m_root / "save" / "data" / "big.txt"));
    EXPECT_EQ(SizeOrNone(m_root / "save" / "data" / "small.txt"), 4u);
}

TEST_F(ZipUnzip, TheBytesAnArchiveWritesAreCappedAndEntriesBeyondTheCapRefused)
{
    ZipUnzip_SetLimit(1000);
    const std::string six(600, 's');
    const std::string archive = Archive({{"a.bin", six}, {"b.bin", six}, {"c.bin", std::string(400, 'c')}});
    // With a cap of 1000, a.bin takes 600, b.bin would make 1200 and is refused, and c.bin brings
    // the total to exactly 1000. So a refused entry uses up none of the cap, and reaching the cap
    // is allowed.
    EXPECT_EQ(Command_ZipUnzip(archive.c_str(), "data", 0, 0, nullptr), 3);
    // The limit outlives the test, so it is put back before later tests run.
    ZipUnzip_SetLimit(kZipUnzipDefaultLimit);
    EXPECT_EQ(SizeOrNone(m_root / "save" / "data" / "a.bin"), 600u);
    EXPECT_FALSE(fs::exists(m_root / "save" / "data" / "b.bin"));
    EXPECT_EQ(SizeOrNone(m_root / "save" / "data" / "c.bin"), 400u);
}

TEST_F(ZipUnzip, AnArchiveTheGameShipsIsReadWhereItLiesAndUnpackedInTheSaveArea)
{
    Archive({{"a.txt", "shipped"}});
    EXPECT_EQ(ZipUnzip_InSaveArea("test.zip", "unpacked"), 1);
    std::ifstream in(m_root / "save" / "unpacked" / "a.txt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "shipped");
}

TEST_F(ZipUnzip, AnArchiveThatCannotBeOpenedGivesNoEntries)
{
    EXPECT_EQ(Command_ZipUnzip((m_root / "missing.zip").c_str(), "data", 0, 0, nullptr), 0);
}

// zip_unzip(archive, destination) through the built-in table: both paths lie in the save area.
double CallZipUnzip(const char* archive, const char* destination)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find("zip_unzip", &id));
    RValue args[2];
    RValue_MakeString(&args[0], archive);
    RValue_MakeString(&args[1], destination);
    RValue* pointers[2] = {&args[0], &args[1]};
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltinByIndex(nullptr, nullptr, &result, 2, id, pointers);
    // No count can be -999, so a result of another kind fails the caller's comparison.
    const double count = result.Kind() == VALUE_REAL ? result.val : -999.0;
    for (RValue& arg : args) RValue_Free(&arg);
    RValue_Free(&result);
    return count;
}

TEST_F(ZipUnzip, TheBuiltinUnzipsAnArchiveOfTheSaveArea)
{
    RegisterZipFunctions();
    const std::string built = Archive({{"maps/", ""}, {"maps/a.txt", "alpha"}});
    fs::rename(built, m_root / "save" / "pack.zip");
    struct Case {
        const char* archive;
        double entries;
    };
    // The count of 2 for pack.zip includes the directory entry maps/.
    const Case cases[] = {{"pack.zip", 2}, {"missing.zip", 0}, {"../test.zip", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        EXPECT_EQ(CallZipUnzip(c.archive, "out"), c.entries);
    }
    std::FILE* file = std::fopen((m_root / "save" / "out" / "maps" / "a.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The array starts zeroed and five bytes are read, so the text is terminated for the string
    // comparison.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(text, "alpha");
}

} // namespace
