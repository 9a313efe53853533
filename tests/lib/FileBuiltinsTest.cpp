// The file built-ins through the function table: binary and text slots, whole files, directories
// and their listing, file names, parameters; and what is left open at shutdown.

#include "lib/FileBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BufferTestSupport.h"
#include "FileTestSupport.h"
#include "core/Error.h"
#include "lib/FileServices.h"
#include "lib/LoadSave.h"

namespace {

namespace fs = std::filesystem;
using V = Value;

// A result as a test reads it: its kind and its value.
std::string Shown(const V& value)
{
    // The kind goes in front of the value, so a real 0 ("real 0.000000") and an undefined result
    // ("undefined") never compare equal.
    switch (value.Kind()) {
    case VALUE_REAL:
        return "real " + std::to_string(value.Real());
    case VALUE_STRING:
        return "string \"" + value.Text() + "\"";
    case VALUE_UNDEFINED:
        return "undefined";
    // Other kinds appear by number only, so a mismatch still prints something that can be told
    // apart.
    default:
        return "kind " + std::to_string(int(value.Kind()));
    }
}

// Every test gets a fixture of its own: fresh directories and a table filled by
// RegisterFileFunctions. Open slots outlive the fixture's members unless they are closed, which is
// why the destructor does it.
class FileBuiltins : public testing::Test {
protected:
    // A destructor's body runs before the members are destroyed, so files still open are written
    // while m_roots is still in force. Closing them later would save them under roots that are
    // already reset.
    ~FileBuiltins() override { File_CloseAll(); }

    // Calls go by name through the function table, as a script's would, and not to the C++
    // functions directly. Real and Text only unwrap what this returns.
    V Call(const char* name, std::initializer_list<V> arguments) { return m_table.Call(name, arguments); }
    double Real(const char* name, std::initializer_list<V> arguments) { return Call(name, arguments).Real(); }
    std::string Text(const char* name, std::initializer_list<V> arguments) { return Call(name, arguments).Text(); }
    static V S(const char* text) { return V::String(text); }
    static V R(double value) { return V::Real(value); }

    // Declared before the table, so the directories are set up before the functions are registered
    // and are removed last.
    FileRoots m_roots;
    BuiltinTable m_table{RegisterFileFunctions};
};

TEST_F(FileBuiltins, RegisteredInTheirFixedOrder)
{
    // A name's place in this list is the id it must have: file_bin_open is 0 and load_csv, the
    // 58th, is 57. A name added in the middle shifts the id of every name after it.
    const char* const names[] = {
        "file_bin_open",
        "file_bin_rewrite",
        "file_bin_close",
        "file_bin_position",
        "file_bin_size",
        "file_bin_seek",
        "file_bin_read_byte",
        "file_bin_write_byte",
        "file_text_open_from_string",
        "file_text_open_read",
        "file_text_open_write",
        "file_text_open_append",
        "file_text_close",
        "file_text_read_string",
        "file_text_read_real",
        "file_text_readln",
        "file_text_eof",
        "file_text_eoln",
        "file_text_write_string",
        "file_text_write_real",
        "file_text_writeln",
        "file_exists",
        "file_delete",
        "file_rename",
        "file_copy",
        "directory_exists",
        "directory_create",
        "directory_destroy",
        "file_find_first",
        "file_find_next",
        "file_find_close",
        "file_attributes",
        "filename_name",
        "filename_path",
        "filename_dir",
        "filename_drive",
        "filename_ext",
        "filename_change_ext",
        "parameter_count",
        "parameter_string",
        "environment_get_variable",
        "ini_open_from_string",
        "ini_open",
        "ini_close",
        "ini_read_string",
        "ini_read_real",
        "ini_write_string",
        "ini_write_real",
        "ini_key_exists",
        "ini_section_exists",
        "ini_key_delete",
        "ini_section_delete",
        "json_encode",
        "json_decode",
        "json_stringify",
        "json_parse",
        "zip_unzip",
        "load_csv",
    };
    // This has to stop the test on a mismatch, because the loop below indexes names up to
    // Function_Count() and would run past the array if more were registered.
    ASSERT_EQ(Function_Count(), int32_t(std::size(names)));
    for (int32_t id = 0; id < Function_Count(); ++id) {
        SCOPED_TRACE(names[id]);
        EXPECT_EQ(Function_FindBuiltin(names[id]), id);
    }
    EXPECT_TRUE(Function_CheckTables().empty());
}

TEST_F(FileBuiltins, TheThirtySecondOpenOfAKindRaises)
{
    FileRoots::Put(m_roots.game / "data.txt", "x");
    // The 31 binary files stay open while the text files are opened, and the text slots still
    // count from 1: the two kinds have separate slots.
    for (const char* open : {"file_bin_open", "file_text_open_read"}) {
        SCOPED_TRACE(open);
        // The binary open takes a mode as its second argument and the text open takes the name
        // alone, so the calls below differ by kind.
        const bool binary = std::string(open) == "file_bin_open";
        for (int slot = 1; slot <= 31; ++slot)
            EXPECT_EQ(binary ? Real(open, {S("data.txt"), R(0)}) : Real(open, {S("data.txt")}), slot);
        EXPECT_EQ(m_table.Raised(open, {S("data.txt"), R(0)}), "Cannot open another file (maximum exceeded).");
        // With all 31 taken, closing handle 7 leaves one free slot, and the next open must return
        // exactly that number.
        Call(binary ? "file_bin_close" : "file_text_close", {R(7)});
        EXPECT_EQ(binary ? Real(open, {S("data.txt"), R(0)}) : Real(open, {S("data.txt")}), 7);
    }
}

// While errors are suppressed the raise returns: a built-in on a handle without a file then
// returns at once with the result it holds (eof and eoln 1, so that a quiet reading loop over a
// file that did not open ends) and touches no slot.
TEST_F(FileBuiltins, AQuietCallOnAHandleWithoutAFileAnswersItsDefault)
{
    // Mode 1 opens for writing only. This gives the cases a handle that has a file but still
    // refuses a read, next to the handles that have no file at all.
    const double writeOnly = Real("file_bin_open", {S("only.bin"), R(1)});
    // The cases take for granted that slot 1 is the one in use and that slot 5 is empty.
    ASSERT_EQ(writeOnly, 1);
    struct Case {
        const char* name;
        std::vector<V> arguments;
        const char* message;
        V expected;
    };
    const char* const kNotOpened = "File is not opened.";
    const char* const kNotReading = "File is not opened for reading.";
    const char* const kNotWriting = "File not opened for writing.";
    // Handle 5 is in range but empty; 0, -1, -3, 32, 40 and 99 lie outside 1 to 31. Both sorts
    // must give the same message. An expected V() stands for an undefined result.
    const Case cases[] = {
        {"file_bin_rewrite", {R(5)}, "Trying to rewrite unopened file.", V()},
        {"file_bin_close", {R(0)}, "Trying to close unopened file.", V()},
        {"file_bin_position", {R(5)}, kNotOpened, V()},
        {"file_bin_size", {R(99)}, kNotOpened, V()},
        {"file_bin_seek", {R(-1), R(0)}, kNotOpened, V()},
        {"file_bin_read_byte", {R(5)}, kNotOpened, R(0)},
        {"file_bin_read_byte", {R(writeOnly)}, "Error reading byte.", R(0)},
        {"file_bin_write_byte", {R(32), R(1)}, kNotOpened, V()},
        {"file_text_close", {R(0)}, "Trying to close text file that has not been opened.", V()},
        {"file_text_close", {R(32)}, "Trying to close text file that has not been opened.", V()},
        {"file_text_read_string", {R(5)}, kNotReading, V()},
        {"file_text_read_real", {R(5)}, kNotReading, V()},
        {"file_text_readln", {R(-3)}, kNotReading, V()},
        {"file_text_eof", {R(5)}, kNotReading, R(1)},
        {"file_text_eoln", {R(5)}, kNotReading, R(1)},
        {"file_text_write_string", {R(5), S("x")}, kNotWriting, V()},
        {"file_text_write_real", {R(5), R(1)}, kNotWriting, V()},
        {"file_text_writeln", {R(40)}, kNotWriting, V()},
        {"load_csv", {R(3)}, "load_csv - parameter should be a filename", R(-1)},
    };
    for (const Case& c : cases) {
        // Some names occur twice in the cases, so the trace adds the handle to tell them apart.
        SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(c.arguments[0].Real()) + ")");
        std::vector<RValue> args;
        // CallWith takes one contiguous array of RValue, so each argument is copied out of its V.
        // The originals in c.arguments stay alive through both calls.
        for (const V& a : c.arguments) args.push_back(*a.get());
        // The same call is made twice: first with errors raised, to compare the message, then
        // suppressed, to compare the result it falls back to.
        EXPECT_EQ(RaisedText([&] { m_table.CallWith(c.name, int(args.size()), args.data()); }), c.message);
        // The scope lasts to the end of the iteration, so the next case raises again.
        ErrorSuppressionScope quiet;
        const V got = m_table.CallWith(c.name, int(args.size()), args.data());
        // The result alone would not show that an error occurred; Seen() confirms that one was
        // raised and held back.
        EXPECT_TRUE(quiet.Seen());
        EXPECT_EQ(Shown(got), Shown(c.expected));
    }
    // The write-only file is still open and whole.
    Call("file_bin_write_byte", {R(writeOnly), R(65)});
    Call("file_bin_close", {R(writeOnly)});
    // Byte 65 is "A". Finding it alone shows that the refused read and the calls on bad handles
    // added nothing to the file.
    EXPECT_EQ(FileRoots::Get(m_roots.save / "only.bin"), "A");
}

TEST_F(FileBuiltins, AQuietOpenWithEverySlotTakenGivesMinusOne)
{
    FileRoots::Put(m_roots.game / "data.txt", "x");
    // Both kinds are filled side by side, and each must hand out the same number on each turn.
    for (int slot = 1; slot <= 31; ++slot) {
        EXPECT_EQ(Real("file_bin_open", {S("data.txt"), R(0)}), slot);
        EXPECT_EQ(Real("file_text_open_read", {S("data.txt")}), slot);
    }
    // The two opens that would write name a file that does not exist yet, so a trace left by a
    // refused open would show up afterwards.
    const std::vector<std::pair<const char*, std::vector<V>>> opens = {
        {"file_bin_open", {S("data.txt"), R(0)}},    {"file_text_open_read", {S("data.txt")}},
        {"file_text_open_write", {S("new.txt")}},    {"file_text_open_append", {S("new.txt")}},
        {"file_text_open_from_string", {S("text")}},
    };
    for (const auto& [name, arguments] : opens) {
        SCOPED_TRACE(name);
        std::vector<RValue> args;
        for (const V& a : arguments) args.push_back(*a.get());
        ErrorSuppressionScope quiet;
        // The result is a real -1, the same answer a script gets when a file is missing.
        EXPECT_EQ(m_table.CallWith(name, int(args.size()), args.data()).Real(), -1);
        EXPECT_TRUE(quiet.Seen());
    }
    EXPECT_EQ(FileRoots::Get(m_roots.save / "new.txt"), "(missing)");
    // Every slot still holds its own file.
    EXPECT_EQ(Real("file_text_eof", {R(31)}), 0);
    // data.txt holds the single byte "x": the text slot still has it unread, so eof is 0, and the
    // binary slot reports a size of 1.
    EXPECT_EQ(Real("file_bin_size", {R(31)}), 1);
}

TEST_F(FileBuiltins, BinaryFilesByMode)
{
    // The folder sub does not exist in the save area yet; closing the file has to create it.
    const double slot = Real("file_bin_open", {S("sub/data.bin"), R(1)});
    ASSERT_EQ(slot, 1);
    // Only the low eight bits of a value are stored, so 0x1FF is saved as 0xFF.
    for (int byte : {1, 2, 0x1FF}) Call("file_bin_write_byte", {R(slot), R(byte)});
    // A read in write-only mode raises but leaves the buffered bytes alone, as the size of 3 on
    // the next line shows.
    EXPECT_EQ(m_table.Raised("file_bin_read_byte", {R(slot)}), "Error reading byte.");
    EXPECT_EQ(Real("file_bin_size", {R(slot)}), 3);
    EXPECT_EQ(FileRoots::Get(m_roots.save / "sub" / "data.bin"), "(missing)") << "saved only at close";
    Call("file_bin_close", {R(slot)});
    EXPECT_EQ(FileRoots::Get(m_roots.save / "sub" / "data.bin"), std::string("\x01\x02\xFF", 3));

    // Mode 2 reads and writes and keeps what the file holds; the test has no need to write the
    // bytes again.
    const double again = Real("file_bin_open", {S("sub/data.bin"), R(2)});
    Call("file_bin_seek", {R(again), R(1)});
    EXPECT_EQ(Real("file_bin_read_byte", {R(again)}), 2);
    EXPECT_EQ(Real("file_bin_position", {R(again)}), 2);
    // Reading the byte at 1 moved the position to 2, so the 9 replaces the third byte. The
    // position is then 3, the size of the file, and the next read has nothing left to return.
    Call("file_bin_write_byte", {R(again), R(9)});
    EXPECT_EQ(m_table.Raised("file_bin_read_byte", {R(again)}), "Error reading byte.");
    // Rewriting empties the file but keeps it open under the same handle, so the 65 that follows
    // becomes its only byte.
    Call("file_bin_rewrite", {R(again)});
    EXPECT_EQ(Real("file_bin_size", {R(again)}), 0);
    Call("file_bin_write_byte", {R(again), R(65)});
    Call("file_bin_close", {R(again)});
    EXPECT_EQ(FileRoots::Get(m_roots.save / "sub" / "data.bin"), "A");

    // Positions and bytes beyond any integer are held, not wrapped into undefined values.
    const double big = Real("file_bin_open", {S("sub/data.bin"), R(2)});
    // The position is looked at once, after all three seeks, so the value checked is where the
    // last one, not-a-number, ends up: 0.
    for (double position : {1e300, -1e300, std::nan("")}) Call("file_bin_seek", {R(big), R(position)});
    EXPECT_EQ(Real("file_bin_position", {R(big)}), 0);
    // What these two values are stored as is not compared; the calls only have to return and leave
    // a file that can be closed.
    Call("file_bin_write_byte", {R(big), R(1e300)});
    Call("file_bin_write_byte", {R(big), R(std::nan(""))});
    Call("file_bin_close", {R(big)});

    DebugCapture log;
    // A missing file is not a raised error: the open returns -1 and writes a line to the debug
    // log.
    EXPECT_EQ(Real("file_bin_open", {S("missing.bin"), R(0)}), -1);
    EXPECT_EQ(log.Text(), "Error opening binary file missing.bin\n");
    // Every earlier file is closed and the failed open took no slot, so handle 1 is in range but
    // empty.
    for (const char* name : {"file_bin_position", "file_bin_size", "file_bin_read_byte"})
        EXPECT_EQ(m_table.Raised(name, {R(1)}), "File is not opened.");
    // 0 and 32 are the nearest numbers outside the valid handles on either side.
    EXPECT_EQ(m_table.Raised("file_bin_close", {R(0)}), "Trying to close unopened file.");
    EXPECT_EQ(m_table.Raised("file_bin_rewrite", {R(32)}), "Trying to rewrite unopened file.");
}

TEST_F(FileBuiltins, ReadingTextLinesStringsAndNumbers)
{
    // Three lines: one plain, one that starts with a UTF-8 byte order mark, and a last one without
    // a line end. Each ends in a different situation for the reads below.
    FileRoots::Put(m_roots.game / "lines.txt", "abc\r\n\xEF\xBB\xBF 2.5 x\r\nlast");
    const double slot = Real("file_text_open_read", {S("lines.txt")});
    ASSERT_EQ(slot, 1);
    const V f = R(slot);
    EXPECT_EQ(Text("file_text_read_string", {f}), "abc");
    // The text of the line is used up and the position stands on its line end, which counts as end
    // of line but not as end of file.
    EXPECT_EQ(Real("file_text_eoln", {f}), 1);
    EXPECT_EQ(Text("file_text_read_string", {f}), "") << "the line end stays for readln";
    // readln returns the rest of the line with its line end. Here only the line end is left, and
    // reading it is what moves on to the second line.
    EXPECT_EQ(Text("file_text_readln", {f}), "\r\n");
    EXPECT_EQ(Real("file_text_eoln", {f}), 0);
    // The result is dropped: this call skips the whole second line, mark included.
    Call("file_text_readln", {f});
    EXPECT_EQ(Text("file_text_read_string", {f}), "last");
    EXPECT_EQ(Real("file_text_eof", {f}), 1);
    // Reading on at the end of the file gives an empty string and raises nothing.
    EXPECT_EQ(Text("file_text_readln", {f}), "");
    Call("file_text_close", {f});
    // The variable still holds the old number, but the slot behind it is empty after the close.
    EXPECT_EQ(m_table.Raised("file_text_readln", {f}), "File is not opened for reading.");
    EXPECT_EQ(m_table.Raised("file_text_close", {R(40)}), "Trying to close text file that has not been opened.");

    // A zero byte ends a line's text; the next line starts after the line feed as ever.
    FileRoots::Put(m_roots.game / "zero.txt", std::string("ab\0cd\nnext", 10));
    const V z = R(Real("file_text_open_read", {S("zero.txt")}));
    // The zero byte cuts off "cd" and the line feed with it, so this result has no line end,
    // unlike that of an ordinary line.
    EXPECT_EQ(Text("file_text_readln", {z}), "ab");
    EXPECT_EQ(Text("file_text_readln", {z}), "next");
    Call("file_text_close", {z});

    // The argument is the text itself and not a file name. Each read skips the white space before
    // its number, line feeds included, so the third one reaches the 7 on the second line.
    const double numbers = Real("file_text_open_from_string", {S("  2.5 -1e3\n7")});
    EXPECT_EQ(Real("file_text_read_real", {R(numbers)}), 2.5);
    EXPECT_EQ(Real("file_text_read_real", {R(numbers)}), -1000);
    EXPECT_EQ(Real("file_text_read_real", {R(numbers)}), 7);
    // A slot opened from a string can only be read.
    EXPECT_EQ(m_table.Raised("file_text_write_string", {R(numbers), S("x")}), "File not opened for writing.");
    DebugCapture log;
    // A real where text is expected fails as a missing file does, with -1 and a log line. The log
    // is compared whole, so the order of these two calls matters.
    EXPECT_EQ(Real("file_text_open_from_string", {R(5)}), -1);
    EXPECT_EQ(Real("file_text_open_read", {S("absent.txt")}), -1);
    EXPECT_EQ(log.Text(), "ERROR!!! :: wrong type for filename\nERROR!!! :: Failed to open file: absent.txt\n");
}

TEST_F(FileBuiltins, WritingAndAppendingText)
{
    const V f = R(Real("file_text_open_write", {S("notes/out.txt")}));
    // A line feed inside the string is written as "\r\n", so "one\ntwo" takes up two complete
    // lines on disk.
    Call("file_text_write_string", {f, S("one\ntwo")});
    Call("file_text_writeln", {f});
    // Each number is followed by a space, which keeps neighbours apart: 0.5 and 1e21 come out as
    // "0.5 1e+21 ".
    Call("file_text_write_real", {f, R(0.5)});
    Call("file_text_write_real", {f, R(1e21)});
    // A slot opened for writing refuses reads, and the refusal leaves the text written so far
    // unharmed.
    EXPECT_EQ(m_table.Raised("file_text_readln", {f}), "File is not opened for reading.");
    Call("file_text_close", {f});
    EXPECT_EQ(FileRoots::Get(m_roots.save / "notes" / "out.txt"), "one\r\ntwo\r\n0.5 1e+21 ");

    // Appending to a file the game ships starts from its copy, in the save area.
    FileRoots::Put(m_roots.game / "log.txt", "shipped\r\n");
    // Opening is enough to bring in the shipped text; the write then lands after it without a
    // seek.
    const V a = R(Real("file_text_open_append", {S("log.txt")}));
    Call("file_text_write_string", {a, S("added")});
    Call("file_text_close", {a});
    EXPECT_EQ(FileRoots::Get(m_roots.save / "log.txt"), "shipped\r\nadded");
    EXPECT_EQ(FileRoots::Get(m_roots.game / "log.txt"), "shipped\r\n");

    DebugCapture log;
    // An absolute path outside the directories set by the fixture cannot be opened for writing.
    EXPECT_EQ(Real("file_text_open_write", {S("/nowhere/x.txt")}), -1);
    // Only the message is searched for, so other log text around it does not matter.
    EXPECT_NE(log.Text().find("ERROR!!! :: Failed to open file: /nowhere/x.txt"), std::string::npos);
}

TEST_F(FileBuiltins, ATextFileStillOpenAtShutdownIsSaved)
{
    const V f = R(Real("file_text_open_write", {S("unclosed.txt")}));
    Call("file_text_write_string", {f, S("kept")});
    // Binary files follow the same rule as text files: byte 66, "B", reaches the disk without a
    // close by the script.
    const V b = R(Real("file_bin_open", {S("unclosed.bin"), R(1)}));
    Call("file_bin_write_byte", {b, R(66)});
    // The fixture's destructor calls this a second time, so it must also work when nothing is open
    // any more.
    File_CloseAll();
    EXPECT_EQ(FileRoots::Get(m_roots.save / "unclosed.txt"), "kept");
    EXPECT_EQ(FileRoots::Get(m_roots.save / "unclosed.bin"), "B");
    // Closing everything also empties the slots, so a handle kept from before is refused.
    EXPECT_EQ(m_table.Raised("file_text_write_string", {f, S("x")}), "File not opened for writing.");
}

TEST_F(FileBuiltins, WholeFiles)
{
    FileRoots::Put(m_roots.game / "shipped.txt", "game");
    FileRoots::Put(m_roots.save / "mine.txt", "save");
    FileRoots::Put(m_roots.save / "other.txt", "other");
    // Lookups search both the game directory and the save area.
    EXPECT_EQ(Real("file_exists", {S("shipped.txt")}), 1);
    EXPECT_EQ(Real("file_exists", {S("mine.txt")}), 1);
    EXPECT_EQ(Real("file_exists", {S("none.txt")}), 0);
    // Only the save area is changed.
    EXPECT_EQ(Real("file_delete", {S("shipped.txt")}), 0);
    EXPECT_EQ(Real("file_exists", {S("shipped.txt")}), 1);
    // The file is found for reading, but it lives in the game directory, so it cannot be renamed.
    EXPECT_EQ(Real("file_rename", {S("shipped.txt"), S("renamed.txt")}), 0);
    // Both files are in the save area, so the taken name is the only reason for the refusal; the
    // next line checks that its content was not replaced.
    EXPECT_EQ(Real("file_rename", {S("mine.txt"), S("other.txt")}), 0) << "the new name exists";
    EXPECT_EQ(FileRoots::Get(m_roots.save / "other.txt"), "other");
    EXPECT_EQ(Real("file_rename", {S("mine.txt"), S("moved.txt")}), 1);
    EXPECT_EQ(FileRoots::Get(m_roots.save / "moved.txt"), "save");
    // file_copy returns 0 for success and -1 for failure, while file_rename and file_delete return
    // 1 for success. The source may be a shipped file; the copy goes to the save area, and its
    // folder is created.
    EXPECT_EQ(Real("file_copy", {S("shipped.txt"), S("copies/copy.txt")}), 0);
    EXPECT_EQ(FileRoots::Get(m_roots.save / "copies" / "copy.txt"), "game");
    // Unlike a rename, a copy replaces a file that already has the new name.
    EXPECT_EQ(Real("file_copy", {S("moved.txt"), S("copies/copy.txt")}), 0);
    EXPECT_EQ(FileRoots::Get(m_roots.save / "copies" / "copy.txt"), "save");
    DebugCapture log;
    EXPECT_EQ(Real("file_copy", {S("none.txt"), S("x.txt")}), -1);
    // The source exists this time, so the failure comes from the destination alone, and the log
    // names that side.
    EXPECT_EQ(Real("file_copy", {S("moved.txt"), S("/elsewhere/x.txt")}), -1);
    EXPECT_NE(log.Text().find("Unable to open source file none.txt\n"), std::string::npos);
    EXPECT_NE(log.Text().find("Unable to open destination file /elsewhere/x.txt\n"), std::string::npos);
    EXPECT_EQ(Real("file_delete", {S("moved.txt")}), 1);
    EXPECT_EQ(Real("file_exists", {S("moved.txt")}), 0);
}

TEST_F(FileBuiltins, DirectoriesAttributesAndListings)
{
    // One call creates both levels of the path.
    EXPECT_EQ(Real("directory_create", {S("levels/extra")}), 1);
    EXPECT_EQ(Real("directory_exists", {S("levels")}), 1);
    FileRoots::Put(m_roots.save / "levels" / "b.lvl", "b");
    FileRoots::Put(m_roots.save / "levels" / ".hidden", "h");
    FileRoots::Put(m_roots.game / "levels" / "a.LVL", "a");
    FileRoots::Put(m_roots.game / "levels" / "b.lvl", "shipped b");
    FileRoots::Put(m_roots.game / "levels" / "readme.txt", "r");
    // Leaving only the owner's read permission makes the file read-only, which is reported as
    // attribute bit 1.
    fs::permissions(m_roots.game / "levels" / "readme.txt", fs::perms::owner_read);

    // The result is a sum of bits: 16 for a directory, 32 for a file, 2 for a name with a leading
    // dot, 1 for read-only. A path that does not exist gives 0.
    EXPECT_EQ(Real("file_attributes", {S("levels"), R(0xFF)}), 16);
    EXPECT_EQ(Real("file_attributes", {S("levels/b.lvl"), R(0xFF)}), 32);
    EXPECT_EQ(Real("file_attributes", {S("levels/.hidden"), R(0xFF)}), 32 + 2);
    EXPECT_EQ(Real("file_attributes", {S("levels/readme.txt"), R(0xFF)}), 32 + 1);
    // The second argument masks the result: the file has 33, and 33 & 32 leaves 32.
    EXPECT_EQ(Real("file_attributes", {S("levels/readme.txt"), R(32)}), 32);
    EXPECT_EQ(Real("file_attributes", {S("levels/none"), R(0xFF)}), 0);

    // Walks one search from start to end. file_find_next takes no handle, so there is a single
    // current search and each listing must finish before the next begins. An empty name marks the
    // end.
    auto listing = [&](const char* mask, double attributes) {
        std::vector<std::string> names;
        for (std::string name = Text("file_find_first", {S(mask), R(attributes)}); !name.empty();
             name = Text("file_find_next", {}))
            names.push_back(name);
        return names;
    };
    using Names = std::vector<std::string>;
    // The save area's names first; a name the game directory also holds is listed once.
    EXPECT_EQ(listing("levels/*.lvl", 0), (Names{"b.lvl", "a.LVL"}));
    // With attributes 0 the files are listed, hidden and read-only ones too, but not the folder
    // extra. Letter case does not count in a mask: *.lvl above also found a.LVL.
    EXPECT_EQ(listing("levels/*.*", 0), (Names{".hidden", "b.lvl", "a.LVL", "readme.txt"}));
    // 16 adds folders to the files, while 1 and 2 below narrow the list to files that have that
    // attribute.
    EXPECT_EQ(listing("levels/*", 16), (Names{".hidden", "b.lvl", "extra", "a.LVL", "readme.txt"}));
    EXPECT_EQ(listing("levels/*", 1), (Names{"readme.txt"}));
    EXPECT_EQ(listing("levels/*", 2), (Names{".hidden"}));
    EXPECT_EQ(listing("nothing/*", 0), Names{});
    // A search that found nothing can still be asked for its next name, and so can one that has
    // been closed.
    EXPECT_EQ(Text("file_find_next", {}), "");
    Call("file_find_close", {});
    EXPECT_EQ(Text("file_find_next", {}), "");

    // The folder goes with everything in it, the subfolder extra included, but only in the save
    // area.
    Call("directory_destroy", {S("levels")});
    EXPECT_FALSE(fs::exists(m_roots.save / "levels"));
    EXPECT_TRUE(fs::exists(m_roots.game / "levels" / "a.LVL"));
    EXPECT_EQ(Real("directory_exists", {S("levels")}), 1) << "the game directory still holds one";
    EXPECT_EQ(Real("directory_exists", {S("absent")}), 0);
}

TEST_F(FileBuiltins, FileNames)
{
    // A bare name resolves to the directory where the file is found: here.txt to the save area,
    // there.txt to the game directory, and nowhere.txt to an empty string.
    FileRoots::Put(m_roots.save / "here.txt", "x");
    FileRoots::Put(m_roots.game / "there.txt", "x");
    const std::string save = m_roots.save.string();
    const std::string game = m_roots.game.string();
    // A null extension means that the function takes only a path. An empty one is a real second
    // argument, which filename_change_ext accepts.
    const struct {
        const char* call;
        const char* path;
        const char* extension;
        std::string expected;
    } cases[] = {
        {"filename_name", "C:\\dir\\file.txt", nullptr, "file.txt"},
        {"filename_name", "a/b/c.d", nullptr, "c.d"},
        {"filename_name", "plain", nullptr, "plain"},
        {"filename_ext", "a/b.tar.gz", nullptr, ".gz"},
        {"filename_ext", "noext", nullptr, ""},
        {"filename_ext", ".profile", nullptr, ".profile"},
        {"filename_drive", "C:\\dir\\file.txt", nullptr, "C:"},
        {"filename_drive", "/home/x", nullptr, ""},
        {"filename_path", "C:\\dir\\file.txt", nullptr, "C:\\dir\\"},
        {"filename_dir", "C:\\dir\\file.txt", nullptr, "C:\\dir"},
        {"filename_path", "here.txt", nullptr, save + "/"},
        {"filename_dir", "here.txt", nullptr, save},
        {"filename_dir", "there.txt", nullptr, game},
        {"filename_dir", "nowhere.txt", nullptr, ""},
        {"filename_path", "", nullptr, ""},
        {"filename_change_ext", "a.txt", ".ini", "a.ini"},
        {"filename_change_ext", "a", "ini", "a.ini"},
        {"filename_change_ext", "a", "", "a"},
        {"filename_change_ext", "a", ".x", "a.x"},
        {"filename_change_ext", "a.b\\c", ".x", "a.x"},
    };
    // Paths may use either slash. filename_path keeps the last separator and filename_dir drops
    // it. filename_change_ext adds a missing dot, and it cuts "a.b\\c" at the dot although a
    // backslash follows, which gives "a.x".
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + "(" + c.path + ")");
        const std::string got = c.extension ? Text(c.call, {S(c.path), S(c.extension)}) : Text(c.call, {S(c.path)});
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(FileBuiltins, ParametersAndTheEnvironment)
{
    // Static, so the hooks below can use the array without capturing anything.
    static const char* const kTokens[] = {"/path/runner", "-game", "with space.dat"};
    FileServices_Hooks().parameterCount = [] { return int32_t(std::size(kTokens)); };
    FileServices_Hooks().parameterString = [](int32_t i) { return kTokens[i]; };
    // The count includes the first token, the program's own path.
    EXPECT_EQ(Real("parameter_count", {}), 3);
    EXPECT_EQ(Text("parameter_string", {R(2)}), "with space.dat");
    // The hook indexes the array without a check, so the built-in must turn away 3 and -1 before
    // it calls the hook.
    EXPECT_EQ(Text("parameter_string", {R(3)}), "");
    EXPECT_EQ(Text("parameter_string", {R(-1)}), "");
    // The hooks are shared by the whole process; without this reset later tests would see these
    // tokens.
    FileServices_Hooks() = {};
    setenv("FILE_BUILTINS_TEST", "value", 1);
    EXPECT_EQ(Text("environment_get_variable", {S("FILE_BUILTINS_TEST")}), "value");
    // An unset variable gives an empty string, the same as one that is set but empty.
    EXPECT_EQ(Text("environment_get_variable", {S("FILE_BUILTINS_TEST_UNSET")}), "");
    unsetenv("FILE_BUILTINS_TEST");
}

} // namespace
