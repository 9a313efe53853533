// Files named from outside opened only when regular, never by a call that blocks: FIFOs (with
// and without a writer), directories and devices are refused at once with the reason; regular
// files are read, created, emptied only once known to be regular, and appended to.
#include "platform/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder with a FIFO that nobody has open and a regular file reading
// "kept", and removes it all afterwards.
class RegularFile : public testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep runs and tests that go on at the same time out of
        // each other's folders.
        m_folder = fs::temp_directory_path() / ("regular_file_" + std::to_string(getpid()) + "_" +
                                                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died may have left a folder of this name, and mkfifo fails on a path that
        // exists.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the test body starts.
        std::ofstream(Path("file")) << "kept";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const char* name) const { return (m_folder / name).string(); }
    // Reads through a stream of its own, so a writer has to close its file first for its text to
    // be seen here.
    std::string Text(const char* name) const
    {
        std::ifstream in(Path(name));
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_folder;
};

// With no other end open, a plain blocking open of the FIFO would wait for good, so a mistake here
// shows as a hang and not as a failed check.
TEST_F(RegularFile, WhatIsNoRegularFileIsRefusedWithoutBlocking)
{
    struct Case {
        const char* name;
        std::string path;
        RegularFileMode mode;
        const char* reason;
    };
    // Two kinds of refusal: a path that exists but is of the wrong type gets a fixed reason, while
    // a failed open carries the system's error text in brackets.
    const Case cases[] = {
        {"a FIFO to read", Path("fifo"), RegularFileMode::Read, "is not a regular file"},
        {"a FIFO to write", Path("fifo"), RegularFileMode::Write, "is not a regular file"},
        {"a FIFO to append to", Path("fifo"), RegularFileMode::Append, "is not a regular file"},
        {"a directory to read", m_folder.string(), RegularFileMode::Read, "is not a regular file"},
        {"a directory to write", m_folder.string(), RegularFileMode::Write, "is not a regular file"},
        {"a device to read", "/dev/zero", RegularFileMode::Read, "is not a regular file"},
        {"a device to write", "/dev/null", RegularFileMode::Write, "is not a regular file"},
        {"a missing file to read", Path("missing"), RegularFileMode::Read,
         "cannot be opened (No such file or directory)"},
        {"a file in a missing folder to write", Path("missing/file"), RegularFileMode::Write,
         "cannot be opened (No such file or directory)"},
        {"no name", "", RegularFileMode::Read, "has no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so a reason left from the one before cannot pass for this one's.
        std::string reason;
        EXPECT_EQ(RegularFile_Open(c.path.c_str(), c.mode, &reason), nullptr);
        EXPECT_EQ(reason, c.reason);
    }
    // Nothing was made or emptied on the way.
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_EQ(fs::status(Path("fifo")).type(), fs::file_type::fifo);
}

TEST_F(RegularFile, RegularFilesAreReadCreatedEmptiedAndAppendedTo)
{
    std::string reason;
    std::FILE* read = RegularFile_Open(Path("file").c_str(), RegularFileMode::Read, &reason);
    ASSERT_NE(read, nullptr) << reason;
    char text[8] = {};
    // Asks for 8 bytes and gets the 4 there are; the zeros left in the array end the string for
    // the next check.
    EXPECT_EQ(std::fread(text, 1, sizeof text, read), 4u);
    EXPECT_STREQ(text, "kept");
    std::fclose(read);

    std::FILE* append = RegularFile_Open(Path("file").c_str(), RegularFileMode::Append, &reason);
    ASSERT_NE(append, nullptr) << reason;
    std::fputs(" more", append);
    std::fclose(append);
    EXPECT_EQ(Text("file"), "kept more");

    // Write empties the file first: written over the old text without that, "new" would leave
    // "newt more".
    std::FILE* write = RegularFile_Open(Path("file").c_str(), RegularFileMode::Write, &reason);
    ASSERT_NE(write, nullptr) << reason;
    std::fputs("new", write);
    std::fclose(write);
    EXPECT_EQ(Text("file"), "new");

    // Append also creates a file that is missing, where Read refuses one.
    std::FILE* made = RegularFile_Open(Path("made").c_str(), RegularFileMode::Append, &reason);
    ASSERT_NE(made, nullptr) << reason;
    std::fclose(made);
    EXPECT_TRUE(fs::is_regular_file(Path("made")));
}

} // namespace
