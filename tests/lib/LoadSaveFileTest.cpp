// The file-open layer: whole files in memory, opened by mode letters, saved whole at close.

#include "lib/LoadSaveFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "lib/LoadSave.h"
#include "lib/SaveAreaFs.h"

namespace {

// Takes the length from the file and not from a terminator, and ignores the cursor, so the result
// is the whole content wherever reading or writing stopped.
std::string Bytes(const LoadSaveFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.data), size_t(file.size));
}

// Each row opens, perhaps writes, and closes one file, then compares what is on disk. The
// byte-order mark is skipped only in "rt" and only when its three bytes are all there, so a file
// holding two of them starts at 0.
TEST(LoadSaveFile, ModesReadWriteAndSaveAsTheirLettersSay)
{
    struct Case {
        const char* name;
        const char* mode;
        const char* existing; // null: no file
        int64_t cursor;       // after the open; -1 when the open fails
        const char* write;    // written at the cursor before the close
        const char* saved;    // the file afterwards ("(missing)" when none)
    };
    const Case cases[] = {
        {"r reads from the start", "r", "abc", 0, nullptr, "abc"},
        {"rb of a missing file", "rb", nullptr, -1, nullptr, "(missing)"},
        {"rt skips a byte-order mark", "rt", "\xEF\xBB\xBFhi", 3, nullptr, "\xEF\xBB\xBFhi"},
        {"rb keeps a byte-order mark", "rb", "\xEF\xBB\xBFhi", 0, nullptr, "\xEF\xBB\xBFhi"},
        {"rt of a two-byte file", "rt", "\xEF\xBB", 0, nullptr, "\xEF\xBB"},
        {"w starts empty", "w", "old bytes", 0, "new", "new"},
        {"w closed at once leaves an empty file", "wb", "old bytes", 0, nullptr, ""},
        {"a starts at the end", "a", "old", 3, "+more", "old+more"},
        {"a closed unchanged saves the file unchanged", "a", "same", 4, nullptr, "same"},
        {"a of a missing file starts empty", "a", nullptr, 0, "fresh", "fresh"},
        {"r+ writes over the loaded bytes", "r+", "abcdef", 0, "XY", "XYcdef"},
        {"rw extends past the end", "rw", "ab", 0, "1234", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New roots for each row, so a file saved by one row cannot be found by the next.
        FileRoots roots;
        if (c.existing) FileRoots::Put(roots.save / "f.txt", c.existing);
        LoadSaveFile* file = LoadSave_fopenBuffered("f.txt", c.mode);
        if (c.cursor < 0) {
            EXPECT_EQ(file, nullptr);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->cursor, c.cursor);
        // Writing replaces bytes from the cursor on and keeps the rest: "XY" over "abcdef" leaves
        // "XYcdef".
        if (c.write) LoadSave_fwrite(c.write, 1, int64_t(std::strlen(c.write)), file);
        EXPECT_TRUE(LoadSave_fclose(file));
        // Checked after the close, because that is when the content is saved.
        EXPECT_EQ(FileRoots::Get(roots.save / "f.txt"), c.saved);
    }
}

TEST(LoadSaveFile, AFileInTheGameDirectoryIsReadThereAndSavedToTheSaveArea)
{
    FileRoots roots;
    FileRoots::Put(roots.game / "shipped.txt", "from the game");
    // Append mode loads the 13 shipped bytes and starts after them, so the saved copy holds both
    // the old text and the addition.
    LoadSaveFile* file = LoadSave_fopenBuffered("shipped.txt", "a");
    ASSERT_NE(file, nullptr);
    LoadSave_fputs(file, "!");
    EXPECT_TRUE(LoadSave_fclose(file));
    EXPECT_EQ(FileRoots::Get(roots.game / "shipped.txt"), "from the game");
    EXPECT_EQ(FileRoots::Get(roots.save / "shipped.txt"), "from the game!");
}

// The count returned is of bytes stored, not of characters passed in: "a\r\nb\nc" has 6 and gives
// 7, because only the line feed without a carriage return gains one. No line end is added after
// the text.
TEST(LoadSaveFile, PutsTurnsLoneLineFeedsIntoPairs)
{
    const struct {
        const char* text;
        const char* stored;
        int64_t count;
    } cases[] = {
        {"plain", "plain", 5}, {"a\r\nb\nc", "a\r\nb\r\nc", 7}, {"\nfirst", "\r\nfirst", 7}, {"\n\n", "\r\n\r\n", 4},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoadSaveFilePtr file(LoadSave_OpenFromMemory("", 0));
        EXPECT_EQ(LoadSave_fputs(file.get(), c.text), c.count);
        EXPECT_EQ(Bytes(*file), c.stored);
    }
}

// The seeks run on one file in order, so those from the current position (origin 1) depend on the
// row before. From the end (origin 2) the offset counts backwards: 2 gives 6 - 2 = 4. Results
// below zero stop at 0, but a position past the end, such as 100, is kept. The INT64 rows check
// that extreme offsets are clamped without overflowing.
TEST(LoadSaveFile, SeeksGetcAndTheLineEnds)
{
    LoadSaveFilePtr file(LoadSave_OpenFromMemory("ab\r\ncd", 6));
    const struct {
        int64_t offset;
        int origin;
        int64_t cursor;
    } seeks[] = {
        {0, 2, 6},         {2, 2, 4},         {99, 2, 0}, {-5, 0, 0},    {3, 0, 3},
        {-1, 1, 2},        {-10, 1, 0},       {4, 7, 0},  {100, 0, 100}, {INT64_MAX, 1, kSaveFsMaxFileBytes},
        {INT64_MIN, 1, 0}, {INT64_MIN, 2, 6},
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(std::to_string(s.offset) + " from " + std::to_string(s.origin));
        EXPECT_EQ(LoadSave_fseek(file.get(), s.offset, s.origin), s.cursor);
    }
    // The last seek left the cursor at 6, the size. The end of the file also counts as a line end,
    // and reading a character there gives 255, not -1.
    EXPECT_EQ(LoadSave_feof(file.get()), 1);
    EXPECT_EQ(LoadSave_IsEoln(file.get()), 1);
    EXPECT_EQ(LoadSave_fgetc(file.get()), 255);
    LoadSave_fseek(file.get(), 1, 0);
    EXPECT_EQ(LoadSave_fgetc(file.get()), 'b');
    EXPECT_EQ(LoadSave_IsEoln(file.get()), 1);
    // A line is returned with its line end, so an empty line is "\r\n" and only the end of the
    // file gives "".
    EXPECT_EQ(LoadSave_ReadLine(file.get()), "\r\n");
    EXPECT_EQ(LoadSave_ReadLine(file.get()), "cd");
    EXPECT_EQ(LoadSave_ReadLine(file.get()), "");
    char out[4];
    EXPECT_EQ(LoadSave_fread(out, 1, 4, file.get()), 0);
}

TEST(LoadSaveFile, ALineIsHandedOnInPlaceAndTheFileIsLeftAsItWas)
{
    LoadSaveFilePtr file(LoadSave_OpenFromMemory("one\r\ntwo", 8));
    std::vector<std::string> lines;
    // Three calls for two lines: the third shows that the callback still runs at the end of the
    // file, with an empty line. The text is copied into a string inside the callback.
    for (int i = 0; i < 3; ++i) LoadSave_UseLine(file.get(), [&](const char* line) { lines.push_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r\n", "two", ""}));
    // To end "one\r\n" in place, a terminator has to sit on the 't' that follows. The bytes must
    // be back as they were afterwards.
    EXPECT_EQ(Bytes(*file), "one\r\ntwo");
    // A write grows the file with its spare byte, so a line running to the end ends in place too.
    LoadSaveFilePtr written(LoadSave_fopenBuffered("never-saved.txt", "w"));
    // Turns off the save at close, so the pointer's clean-up leaves no file behind.
    written->writing = false;
    LoadSave_fputs(written.get(), "abc");
    LoadSave_fseek(written.get(), 0, 0);
    LoadSave_UseLine(written.get(), [&](const char* line) { EXPECT_STREQ(line, "abc"); });
    EXPECT_LT(written->size, written->capacity);
}

TEST(LoadSaveFile, ReadRealParsesOneNumberInTheCLocale)
{
    // A locale with a decimal comma must not change what a file means.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string it returned.
    const std::string saved = before ? before : "C";
    // If this locale is not installed, the call changes nothing and the rows run under the current
    // one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct {
        const char* text;
        double value;
        // Counts skipped white space as well as the number: "  12.5 rest" uses 2 + 4 = 6 bytes.
        // White space alone is consumed too, though no number follows.
        int64_t consumed;
    } cases[] = {
        {"  12.5 rest", 12.5, 6},
        {"-3e2", -300, 4},
        {"1.5abc", 1.5, 3},
        {"\n\t7", 7, 3},
        {"x", 0, 0},
        {"", 0, 0},
        {"0.25", 0.25, 4}, // runs to the very end of the bytes
        {"   ", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoadSaveFilePtr file(LoadSave_OpenFromMemory(c.text, int64_t(std::strlen(c.text))));
        // Starts at -1 so that the rows expecting 0 prove the value was written.
        double value = -1;
        EXPECT_EQ(LoadSave_ReadReal(file.get(), &value), c.consumed);
        EXPECT_EQ(value, c.value);
    }
    // Bytes with no terminator after them: the number stops at the end of the file.
    const char digits[] = {'4', '2', '9', '9'};
    // The size covers only the first two digits, so reading on past it would give 4299 instead of
    // 42.
    LoadSaveFilePtr cut(LoadSave_OpenFromMemory(digits, 2));
    double value = 0;
    EXPECT_EQ(LoadSave_ReadReal(cut.get(), &value), 2);
    EXPECT_EQ(value, 42);
    // The locale belongs to the whole process, so leaving it changed would affect later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Opening for writing succeeds even for a path that cannot be saved, since the bytes stay in
// memory until the close. Only the result of LoadSave_fclose tells the caller that they were not
// stored.
TEST(LoadSaveFile, ARefusedSaveReportsAndLosesNothingElse)
{
    FileRoots roots;
    LoadSaveFile* file = LoadSave_fopenBuffered("/outside/of/everything.txt", "w");
    ASSERT_NE(file, nullptr);
    LoadSave_fputs(file, "lost");
    EXPECT_FALSE(LoadSave_fclose(file));
    EXPECT_FALSE(std::filesystem::exists("/outside/of/everything.txt"));
}

} // namespace
