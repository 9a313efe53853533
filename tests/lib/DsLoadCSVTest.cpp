// LoadCSV: a file into a grid of strings, one row per non-blank line, as wide as the first line.

#include <gtest/gtest.h>

#include <fstream>

#include "DsTestSupport.h"
#include "lib/LoadCSV.h"
#include "lib/LoadSave.h"

namespace {

// The files lie in the game directory: load_csv reads through the read rule.
class DsLoadCSV : public DsFixture {
protected:
    void SetUp() override
    {
        DsFixture::SetUp();
        LoadSave_SetDirectories(testing::TempDir().c_str(), nullptr);
    }
    void TearDown() override
    {
        LoadSave_SetDirectories("", nullptr);
        DsFixture::TearDown();
    }
};

std::string WriteFile(const char* name, const std::string& bytes)
{
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST_F(DsLoadCSV, LinesBecomeRowsOfStringCells)
{
    const std::string path = WriteFile("ds_load.csv", "name,\"a, b\",3\r\n\r\n\"say \"\"hi\"\"\",x,y,dropped\nshort\n");
    const int32_t grid = LoadCSV(path.c_str());
    ASSERT_GE(grid, 0);
    EXPECT_EQ(Number(Call("ds_grid_width", {R(grid)})), 3);
    EXPECT_EQ(Number(Call("ds_grid_height", {R(grid)})), 3);
    const struct {
        int x, y;
        const char* text; // null: the real 0 of a cell without a field
    } cells[] = {{0, 0, "name"}, {1, 0, "a, b"},  {2, 0, "3"},    {0, 1, "say \"hi\""},
                 {2, 1, "y"},    {0, 2, "short"}, {1, 2, nullptr}};
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const TV cell = Call("ds_grid_get", {R(grid), R(c.x), R(c.y)});
        if (c.text)
            EXPECT_EQ(Text(cell), c.text);
        else
            EXPECT_EQ(Number(cell), 0);
    }
}

TEST_F(DsLoadCSV, MissingEmptyOrBlankFilesGiveMinusOne)
{
    EXPECT_EQ(LoadCSV((testing::TempDir() + "ds_no_such_file.csv").c_str()), -1);
    EXPECT_EQ(LoadCSV(WriteFile("ds_empty.csv", "").c_str()), -1);
    EXPECT_EQ(LoadCSV(WriteFile("ds_blank.csv", "\r\n\n\r").c_str()), -1);
    EXPECT_EQ(LoadCSV(nullptr), -1);
}

} // namespace
