// INI files: the forgiving reader, the canonical writer, the refusal of entries that would read
// back as others, and the ini_* built-ins over one open file.

#include "lib/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "FileTestSupport.h"
#include "core/Error.h"
#include "lib/FileBuiltins.h"

namespace {

using V = Value;

// A result as a test reads it: its kind and its value.
std::string Shown(const V& value)
{
    // Kinds without a case of their own print as their number, so a comparison that fails still
    // says which kind came back instead of two blank texts.
    switch (value.Kind()) {
    case VALUE_REAL:
        return "real " + std::to_string(value.Real());
    case VALUE_STRING:
        return "string \"" + value.Text() + "\"";
    case VALUE_UNDEFINED:
        return "undefined";
    default:
        return "kind " + std::to_string(int(value.Kind()));
    }
}

// "section/key=value" for every entry, in list order; "[section]" for a section without keys.
std::string Entries(const IniFile& ini)
{
    std::string out;
    const auto& sections = ini.Sections();
    // The list holds sections in the order they were added, and walking it backwards gives the
    // newest first. For [A] then [B] the result starts with B's keys, the same order in which
    // Flush writes them.
    for (auto s = sections.rbegin(); s != sections.rend(); ++s) {
        if (s->keys.empty()) out += "[" + s->name + "] ";
        // An entry ends in one space, so the expected strings end in a space too. A value that
        // itself ends in a space shows up as two, as in "s/k= a;b  ".
        for (auto k = s->keys.rbegin(); k != s->keys.rend(); ++k) out += s->name + "/" + k->key + "=" + k->value + " ";
    }
    return out;
}

// The table pins down what the reader accepts. Two pairs are easy to break: "empty=" followed by a
// line end is dropped, while "last=" at the very end of the text is kept as an empty value; and a
// line without '=' is not skipped but becomes part of the next key, line feed included, giving the
// key "stray\nk".
TEST(IniFile, ParsingForgivesAndKeepsListOrder)
{
    const struct {
        const char* name;
        const char* text;
        const char* entries;
    } cases[] = {
        {"bare line feeds and a comment before a key", "[s]\n; note\nkey=value\n", "s/key=value "},
        {"spaces around '=' are dropped", "[s]\r\n  key   =   some value  \r\n", "s/key=some value "},
        {"a key with '=' and a line end is dropped", "[s]\nempty=\nnext=1\n", "s/next=1 "},
        {"a key with '=' at the very end is empty", "[s]\nlast=", "s/last= "},
        {"keys before the first section are ignored", "lost=1\n[s]\nk=v\n", "s/k=v "},
        {"comments end unquoted values", "[s]\nk=v # note\nj=w;x\n", "s/j=w s/k=v "},
        {"quoted values are kept exactly", "[s]\nk=\" a;b \" trailing\nj='q\"q'\n", "s/j=q\"q s/k= a;b  "},
        {"an unterminated quote runs to the line end", "[s]\nk=\"open\nj=2\n", "s/j=2 s/k=open "},
        {"a line without '=' joins the next key", "[s]\nstray\nk=v\n", "s/stray\nk=v "},
        {"sections and keys come out newest first", "[A]\na=1\nb=2\n[B]\nc=3\n", "B/c=3 A/b=2 A/a=1 "},
        {"a byte-order mark is skipped", "\xEF\xBB\xBF[s]\nk=v\n", "s/k=v "},
        {"an empty section", "[]\n[e]\n", "[e] [] "},
        {"a section without ']' ends the text", "[s]\nk=v\n[broken\nj=w\n", "s/k=v "},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parsed file is a temporary that lives until the end of this statement. That is long
        // enough, because Entries returns its own string and keeps no pointer into the file.
        EXPECT_EQ(Entries(*IniFile::FromText(c.text)), c.entries);
    }
}

TEST(IniFile, TheLaterOfTwoEqualNamesWinsAndBothAreWrittenBack)
{
    // Two sections named "s" and two keys named "k" stay separate entries; the parser merges
    // nothing. Read looks from the newest end, so it meets "third" in the second section before
    // "second" and "first" in the first one.
    const auto ini = IniFile::FromText("[s]\nk=first\nk=second\n[s]\nk=third\n");
    EXPECT_STREQ(ini->Read("s", "k"), "third");
    // Nothing is lost on writing: both sections and the three keys appear, newest first, with
    // values quoted and lines ended by a carriage return and a line feed.
    EXPECT_EQ(ini->Flush(), "[s]\r\nk=\"third\"\r\n[s]\r\nk=\"second\"\r\nk=\"first\"\r\n");
}

// The writer picks the quote by the value: double quotes normally, single quotes when the value
// contains a double quote, and double quotes again when it contains both kinds.
TEST(IniFile, WritingIsCanonicalAndRoundTrips)
{
    const auto ini = IniFile::FromText("[A]\nx=1\n[B]\ny=2\n");
    ASSERT_TRUE(ini->WriteString("C", "quote", "say \"hi\""));
    ASSERT_TRUE(ini->WriteString("C", "both", "it's \"x\""));
    // A null value is stored as an empty string. It is written as x="" with quotes, which matters
    // because a bare "x=" before a line end would be dropped when read back.
    ASSERT_TRUE(ini->WriteString("A", "x", nullptr));
    const std::string text = ini->Flush();
    // C was created last and so comes first, and within it "both" precedes "quote" because it was
    // added later. A keeps its place although its key was changed last: writing to an existing key
    // replaces the value without moving it.
    EXPECT_EQ(text, "[C]\r\nboth=\"it's \"x\"\"\r\nquote='say \"hi\"'\r\n[B]\r\ny=\"2\"\r\n[A]\r\nx=\"\"\r\n");
    const auto again = IniFile::FromText(text);
    EXPECT_STREQ(again->Read("C", "quote"), "say \"hi\"");
    // The text holds both="it's "x"", and the reader stops at the second double quote, so what
    // follows it on the line is lost. The test records this limit of the format.
    EXPECT_STREQ(again->Read("C", "both"), "it's ") << "a value with both quotes still reads back cut";
    EXPECT_STREQ(again->Read("A", "x"), "");
}

// Written as they stand, these entries would change the structure of the file. The value
// "v\n[evil]\nx=1", for example, puts a section header and a key on lines of their own.
// WriteString has to refuse them before it changes the list.
TEST(IniFile, EntriesThatWouldReadBackAsOthersAreRefused)
{
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"line feed in a value", "s", "k", "v\n[evil]\nx=1"},
        {"carriage return in a value", "s", "k", "v\rx=1"},
        {"line break in a key", "s", "k\nx", "v"},
        {"line break in a section", "s\n[t", "k", "v"},
        {"'=' in a key", "s", "a=b", "v"},
        {"']' in a section", "a]b", "k", "v"},
        {"a key starting a section", "s", "[t]", "v"},
        {"a key starting a comment", "s", "#k", "v"},
        {"a key ending in white space", "s", "k ", "v"},
        {"a key starting with white space", "s", "\tk", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ini = IniFile::FromText("[s]\nk=kept\n");
        // The capture starts before the write, because the refusal is reported through the debug
        // output as well as by the false result.
        DebugCapture log;
        EXPECT_FALSE(ini->WriteString(c.section, c.key, c.value));
        EXPECT_NE(log.Text().find("not written"), std::string::npos);
        // A refused write must leave no trace: the file is not marked as changed, and flushing and
        // reading it again still gives the one original entry.
        EXPECT_FALSE(ini->Dirty());
        EXPECT_EQ(Entries(*IniFile::FromText(ini->Flush())), "s/k=kept ");
    }
    // What stays inside its line is fine, even when it looks like syntax.
    const auto ini = IniFile::FromText("");
    // This key is refused for its '=' alone. The next line shows that ';' and '#' after the first
    // character of a key are accepted, as is '[' inside a section name.
    EXPECT_TRUE(ini->WriteString("a[b", "k;#=", "") == false);
    EXPECT_TRUE(ini->WriteString("a[b", "k;#x", "v # [x] ;"));
    // The value comes back whole although it holds '#' and ';', which end an unquoted value,
    // because the writer put it in quotes.
    EXPECT_STREQ(IniFile::FromText(ini->Flush())->Read("a[b", "k;#x"), "v # [x] ;");
}

TEST(IniFile, DeletesAndTheFlushCommand)
{
    FileRoots roots;
    // The file is declared after the roots, so it is destroyed before them, while the folders it
    // refers to are still set up.
    IniFile ini("settings.ini", true);
    // Deleting from a section that does not exist reports false and does not mark the file as
    // changed, so a later close has no reason to write it.
    EXPECT_FALSE(ini.DeleteKey("s", "k"));
    EXPECT_FALSE(ini.Dirty());
    ini.WriteString("s", "k", "v");
    ini.WriteString("s", "j", "w");
    EXPECT_TRUE(ini.DeleteKey("s", "k"));
    EXPECT_EQ(ini.Read("s", "k"), nullptr);
    EXPECT_FALSE(ini.DeleteSection("t"));
    // Two writes and a delete have happened by now, yet there is no file: changes stay in memory
    // until something flushes them.
    EXPECT_EQ(FileRoots::Get(roots.save / "settings.ini"), "(missing)");
    // This section, key and value together are a command and not an entry. It writes the file at
    // once and clears the changed mark, and the checks below confirm that no SYSTEM_COMMAND
    // section is left in the list.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(FileRoots::Get(roots.save / "settings.ini"), "[s]\r\nj=\"w\"\r\n");
    EXPECT_FALSE(ini.Dirty());
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
    EXPECT_TRUE(ini.DeleteSection("s"));
    // With another value the same section and key do not flush. The file on disk therefore still
    // shows section "s", which has already been deleted in memory.
    ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "LATER");
    EXPECT_EQ(FileRoots::Get(roots.save / "settings.ini"), "[s]\r\nj=\"w\"\r\n");
}

class IniBuiltins : public testing::Test {
protected:
    // The open INI file is shared state behind the built-ins, so a test that leaves one open would
    // pass it on to the next. This body runs before the members are destroyed, so a file written
    // here still finds its folders.
    ~IniBuiltins() override { File_CloseAll(); }
    V Call(const char* name, std::initializer_list<V> arguments) { return m_table.Call(name, arguments); }
    static V S(const char* text) { return V::String(text); }
    static V R(double value) { return V::Real(value); }

    FileRoots m_roots;
    BuiltinTable m_table{RegisterFileFunctions};
};

// Reading falls back to the game folder, while writing goes to the save folder. The test follows
// one file through both and checks at the end that the game's copy is untouched.
TEST_F(IniBuiltins, ReadAndWriteThroughTheOpenFile)
{
    FileRoots::Put(m_roots.game / "config.ini", "[video]\nwidth=640\nname=not a number\n");
    Call("ini_open", {S("config.ini")});
    EXPECT_EQ(Call("ini_read_real", {S("video"), S("width"), R(1)}).Real(), 640);
    // The key exists, so the fallback 1 is not used; text that is not a number reads as 0. The
    // fallback applies when the key is missing, as with "height" on the next line.
    EXPECT_EQ(Call("ini_read_real", {S("video"), S("name"), R(1)}).Real(), 0);
    EXPECT_EQ(Call("ini_read_real", {S("video"), S("height"), R(480)}).Real(), 480);
    EXPECT_EQ(Call("ini_read_string", {S("video"), S("name"), S("")}).Text(), "not a number");
    // A numeric fallback is turned into text with two decimals, so 2.5 comes back as "2.50".
    EXPECT_EQ(Call("ini_read_string", {S("video"), S("absent"), R(2.5)}).Text(), "2.50");
    EXPECT_EQ(Call("ini_key_exists", {S("video"), S("width")}).Real(), 1);
    EXPECT_EQ(Call("ini_section_exists", {S("audio")}).Real(), 0);
    // Numbers come back as they went in, however small.
    for (double value : {0.1, 1e-7, -2.5e300, 3.0}) {
        Call("ini_write_real", {S("n"), S("v"), R(value)});
        // The comparison is exact on purpose. A writer that used two decimals here, as the string
        // conversion above does, would turn 0.1 into 0.10 without harm but 1e-7 into 0.
        EXPECT_EQ(Call("ini_read_real", {S("n"), S("v"), R(0)}).Real(), value);
    }
    Call("ini_write_string", {S("video"), S("mode"), S("full")});
    Call("ini_key_delete", {S("video"), S("name")});
    // The line feed makes the write fail inside the built-in without raising an error, and the
    // refused entry must not leave an empty section "bad" behind.
    Call("ini_write_string", {S("bad"), S("k"), S("a\nb")});
    EXPECT_EQ(Call("ini_section_exists", {S("bad")}).Real(), 0);
    Call("ini_section_delete", {S("n")});
    // Closing returns the text of the file. It must equal what was saved, and a second close, with
    // nothing open, returns an empty string.
    const std::string text = Call("ini_close", {}).Text();
    EXPECT_EQ(text, "[video]\r\nmode=\"full\"\r\nwidth=\"640\"\r\n");
    EXPECT_EQ(FileRoots::Get(m_roots.save / "config.ini"), text);
    EXPECT_EQ(FileRoots::Get(m_roots.game / "config.ini"), "[video]\nwidth=640\nname=not a number\n");
    EXPECT_EQ(Call("ini_close", {}).Text(), "");
}

// The message tells the kind of access: the exists checks count as reading, and deleting has a
// wording of its own.
TEST_F(IniBuiltins, WithoutAnOpenFileTheyRaise)
{
    EXPECT_EQ(m_table.Raised("ini_read_string", {S("s"), S("k"), S("")}), "Trying to read from undefined INI file");
    EXPECT_EQ(m_table.Raised("ini_section_exists", {S("s")}), "Trying to read from undefined INI file");
    EXPECT_EQ(m_table.Raised("ini_write_real", {S("s"), S("k"), R(1)}), "Trying to write to undefined INI file");
    EXPECT_EQ(m_table.Raised("ini_key_delete", {S("s"), S("k")}), "Trying to change undefined INI file");
}

// While errors are suppressed (an unhandled-exception handler writing a crash note) the raise
// returns: each built-in then returns at once with its result undefined and touches no file.
TEST_F(IniBuiltins, WithoutAnOpenFileAQuietCallReturnsAtOnce)
{
    struct Case {
        const char* name;
        std::vector<V> arguments;
        const char* message;
        V expected;
    };
    const char* const kRead = "Trying to read from undefined INI file";
    const char* const kWrite = "Trying to write to undefined INI file";
    const char* const kChange = "Trying to change undefined INI file";
    const Case cases[] = {
        {"ini_read_string", {S("s"), S("k"), S("fallback")}, kRead, V()},
        {"ini_read_real", {S("s"), S("k"), R(7)}, kRead, V()},
        {"ini_key_exists", {S("s"), S("k")}, kRead, V()},
        {"ini_section_exists", {S("s")}, kRead, V()},
        {"ini_write_string", {S("crash"), S("message"), S("boom")}, kWrite, V()},
        {"ini_write_real", {S("crash"), S("count"), R(1)}, kWrite, V()},
        {"ini_key_delete", {S("s"), S("k")}, kChange, V()},
        {"ini_section_delete", {S("s")}, kChange, V()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RValue> args;
        // CallWith takes a plain array and a count, so the arguments are gathered in one vector.
        // The case table keeps its own values for the whole loop, and both calls below use the
        // same array.
        for (const V& a : c.arguments) args.push_back(*a.get());
        // The raising call has to come first. Once the scope on the next line exists, errors are
        // suppressed until the end of this round and the message could not be caught here.
        EXPECT_EQ(RaisedText([&] { m_table.CallWith(c.name, int(args.size()), args.data()); }), c.message);
        ErrorSuppressionScope quiet;
        const V got = m_table.CallWith(c.name, int(args.size()), args.data());
        EXPECT_TRUE(quiet.Seen());
        // The fallback must not be returned: ini_read_real with the fallback 7 gives undefined,
        // not 7. Comparing through Shown checks the kind along with the value.
        EXPECT_EQ(Shown(got), Shown(c.expected));
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_roots.save));
    // The note written once a file is open, as a handler does next.
    Call("ini_open", {S("crash.ini")});
    Call("ini_write_string", {S("crash"), S("message"), S("boom")});
    Call("ini_close", {});
    EXPECT_EQ(FileRoots::Get(m_roots.save / "crash.ini"), "[crash]\r\nmessage=\"boom\"\r\n");
}

TEST_F(IniBuiltins, FromAStringNeverWritesAndAnUnchangedFileIsNotWritten)
{
    Call("ini_open_from_string", {S("[a]\nb=c\n")});
    Call("ini_write_string", {S("a"), S("d"), S("e")});
    // The newer key d stands before b, and the original text comes back in canonical form, with
    // quotes and full line ends.
    EXPECT_EQ(Call("ini_close", {}).Text(), "[a]\r\nd=\"e\"\r\nb=\"c\"\r\n");
    FileRoots::Put(m_roots.save / "same.ini", "[a]\nb=c\n");
    Call("ini_open", {S("same.ini")});
    Call("ini_read_string", {S("a"), S("b"), S("")});
    Call("ini_open", {S("")}); // ignored: the open file stays open
    EXPECT_EQ(Call("ini_key_exists", {S("a"), S("b")}).Real(), 1);
    Call("ini_close", {});
    // Had the file been written, it would now read [a], b="c" with carriage returns. Finding the
    // loose original form shows that reading alone does not cause a write.
    EXPECT_EQ(FileRoots::Get(m_roots.save / "same.ini"), "[a]\nb=c\n");
}

TEST_F(IniBuiltins, AChangedFileStillOpenAtShutdownIsWritten)
{
    Call("ini_open", {S("late.ini")});
    Call("ini_write_real", {S("s"), S("k"), R(7)});
    // The fixture's destructor calls this a second time, so it has to accept that nothing is open
    // any more.
    File_CloseAll();
    EXPECT_EQ(FileRoots::Get(m_roots.save / "late.ini"), "[s]\r\nk=\"7\"\r\n");
}

} // namespace
