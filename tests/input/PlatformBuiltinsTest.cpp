// The platform group's own rows: digests against published vectors, base64, the locale's
// language and region, the pause event's one frame, and URLs handed to the desktop's opener as
// one untouched argument.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "input/DigestBuiltins.h"
#include "input/PlatformInfoBuiltins.h"
#include "input/UrlOpen.h"
#include "lib/LoadSave.h"

namespace {

using TV = TestValue;

// SetUp registers just this table, so a built-in needs a row here before a test can call it by
// name.
const BuiltinFunctionRow kRows[] = {
    {"md5_string_utf8", F_Md5StringUtf8, 1, 0},
    {"md5_string_unicode", F_Md5StringUnicode, 1, 0},
    {"sha1_string_utf8", F_Sha1StringUtf8, 1, 0},
    {"sha1_string_unicode", F_Sha1StringUnicode, 1, 0},
    {"md5_file", F_Md5File, 1, 0},
    {"base64_encode", F_Base64Encode, 1, 0},
    {"base64_decode", F_Base64Decode, 1, 0},
    {"os_get_language", F_OsGetLanguage, 0, 0},
    {"os_get_region", F_OsGetRegion, 0, 0},
    {"os_is_paused", F_OsIsPaused, 0, 0},
    {"url_open", F_UrlOpen, 1, 0},
    {"url_get_domain", F_UrlGetDomain, 1, 0},
    {"os_is_network_connected", F_OsIsNetworkConnected, 0, 0},
};

class PlatformBuiltins : public testing::Test {
protected:
    // The function table is shared by the whole process, so it is emptied first and lookups find
    // only the rows above.
    void SetUp() override
    {
        Code_Function_Free();
        Function_AddTable(kRows);
    }
    void TearDown() override
    {
        Code_Function_Free();
        // Pause state also outlives a test, and a request left over from one would show up in the
        // next.
        PauseEvent_Reset();
    }

    // Passes exactly one string, even to os_get_language and os_get_region, for which the tests
    // give an empty text.
    static std::string Text(const char* name, const std::string& argument)
    {
        std::vector<TV> args = {TV::String(argument.c_str())};
        return CallBuiltinByName(name, args).get()->AsString();
    }
    static double Real(const char* name)
    {
        std::vector<TV> none;
        return CallBuiltinByName(name, none).get()->AsReal();
    }
};

TEST_F(PlatformBuiltins, DigestsMatchThePublishedVectors)
{
    EXPECT_EQ(Text("md5_string_utf8", ""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Text("md5_string_utf8", "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("sha1_string_utf8", ""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Text("sha1_string_utf8", "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Text("md5_string_unicode", ""), "d41d8cd98f00b204e9800998ecf8427e");
    // Two bytes per character, the second 0.
    const char wide[] = {'a', 0, 'b', 0, 'c', 0};
    // The array has no terminator, so sizeof is exactly 6: three characters of two bytes each.
    EXPECT_EQ(Text("md5_string_unicode", "abc"), Digest_MD5Hex(wide, sizeof wide));
    EXPECT_EQ(Text("sha1_string_unicode", "abc"), Digest_SHA1Hex(wide, sizeof wide));
    EXPECT_EQ(Text("md5_file", "no/such/file.txt"), "");
}

TEST_F(PlatformBuiltins, AboveTheBasicPlaneACharacterGivesTwoUnits)
{
    // U+1F600: its low 16 bits, then the bits above them; no surrogate pair.
    const std::vector<unsigned char> expected = {'x', 0, 0x00, 0xF6, 0x01, 0x00};
    // 0x1F600 splits into 0xF600 and 0x0001, each stored low byte first as 00 F6 and 01 00. UTF-16
    // would give 3D D8 00 DE instead.
    EXPECT_EQ(Digest_UnicodeBytes("x\xF0\x9F\x98\x80"), expected);
}

TEST_F(PlatformBuiltins, Base64RoundTripsAndStopsAtAZeroByte)
{
    EXPECT_EQ(Text("base64_encode", "abc"), "YWJj");
    EXPECT_EQ(Text("base64_decode", "YWJj"), "abc");
    EXPECT_EQ(Text("base64_encode", ""), "");
    EXPECT_EQ(Text("base64_decode", "YQBi"), "a"); // "a\0b"
}

TEST_F(PlatformBuiltins, LanguageAndRegionComeFromTheLocale)
{
    // An unknown language becomes "--" without losing the region, so "xx_YY" gives "--" and "YY".
    // Whatever follows a dot or an at sign is dropped, and a name without an underscore has an
    // empty region.
    const struct {
        const char* lang;
        const char* language;
        const char* region;
    } cases[] = {
        {"de_AT.UTF-8", "de", "AT"},   {"C", "--", ""},  {"xx_YY", "--", "YY"},
        {"fil_PH@latin", "fil", "PH"}, {"pt", "pt", ""},
    };
    const char* savedLang = std::getenv("LANG");
    // Copied because the pointer from getenv may no longer hold the old text once setenv changes
    // the variable.
    const std::string saved = savedLang != nullptr ? savedLang : "";
    // Both variables take precedence over LANG in the locale rules and would hide the values set
    // in the loop.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const auto& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Text("os_get_language", ""), c.language) << c.lang;
        EXPECT_EQ(Text("os_get_region", ""), c.region) << c.lang;
    }
    // LANG still holds "pt" from the last case, so the answer "fr" shows that LC_ALL wins.
    setenv("LC_ALL", "fr_CA.UTF-8", 1);
    EXPECT_EQ(Text("os_get_language", ""), "fr");
    unsetenv("LC_ALL");
    // A variable that was unset is removed again rather than left set to an empty text.
    if (savedLang != nullptr)
        setenv("LANG", saved.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST_F(PlatformBuiltins, APauseLastsOneFrame)
{
    TErrStreamConsole console;
    // Declared after the console, so it is destroyed first, while the console it refers to still
    // exists.
    const ConsoleRedirect redirect(g_DebugConsole, &console);
    EXPECT_EQ(Real("os_is_paused"), 0.0);
    // A request alone changes nothing. The first ProcessPauseEvent starts the pause and the second
    // ends it; the third finds nothing to do and adds no line to the console.
    RequestPauseEvent();
    EXPECT_EQ(Real("os_is_paused"), 0.0);
    ProcessPauseEvent();
    EXPECT_EQ(Real("os_is_paused"), 1.0);
    EXPECT_EQ(console.GetText(), "Pause event has been registered for this frame\n");
    ProcessPauseEvent();
    EXPECT_EQ(Real("os_is_paused"), 0.0);
    ProcessPauseEvent();
    EXPECT_EQ(console.GetText(), "Pause event has been registered for this frame\nPause event has been unregistered\n");
}

// A saved file shadows the game's file of the same name; a name found in neither digests to an
// empty text rather than raising.
TEST_F(PlatformBuiltins, AFileDigestReadsTheSaveAreaBeforeTheGamesFiles)
{
    // The process id keeps test runs that share the temporary directory apart.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("platform_digest_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "game");
    std::filesystem::create_directories(root / "save");
    std::ofstream(root / "game" / "both.txt") << "abc";
    // The two files named both.txt differ in content, so the digest tells which one was read.
    std::ofstream(root / "save" / "both.txt") << "message digest";
    std::ofstream(root / "game" / "bundled.txt") << "abc";
    LoadSave_SetDirectories((root / "game").c_str(), (root / "save").c_str());

    EXPECT_EQ(Text("md5_file", "both.txt"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Text("md5_file", "bundled.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("md5_file", "neither.txt"), "");

    // The directories are process-wide settings, so they are changed before the folder they point
    // to is removed.
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
}

TEST_F(PlatformBuiltins, OsVersionIsTheKernelRelease)
{
    EXPECT_GT(Platform_GetOSVersion(), 65536.0);
    std::vector<TV> bad = {TV::Real(3)};
    EXPECT_NE(RaisedText([&] { CallBuiltinByName("os_is_network_connected", bad); }).find("(3)"), std::string::npos);
}

TEST_F(PlatformBuiltins, SlashesAreCleanedButTheSchemeKeepsTwo)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.com//a\\b", "https://example.com/a/b"},     {"http:///x", "http://x"}, {"//lead", "/lead"},
        {"mailto:someone@example.com", "mailto:someone@example.com"}, {"a:/b", "a:/b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Url_CleanSlashes(in), out) << in;
}

// An `xdg-open` of our own first on PATH, which logs how many arguments it got and the first.
class FakeOpener {
public:
    FakeOpener()
        : m_dir(std::filesystem::temp_directory_path() / ("platform_url_" + std::to_string(getpid()))),
          m_savedPath(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        std::filesystem::create_directories(m_dir);
        {
            // The inner block closes the stream, so the script is completely written, and no
            // longer open for writing, before anything runs it.
            std::ofstream opener(m_dir / "xdg-open");
            opener << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" << Log().string() << "\"\n";
        }
        std::filesystem::permissions(m_dir / "xdg-open", std::filesystem::perms::owner_all);
        // The old path stays behind the new directory, so other programs are still found.
        setenv("PATH", (m_dir.string() + ":" + m_savedPath).c_str(), 1);
    }
    ~FakeOpener()
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    // A copy's destructor would restore PATH and delete the directory while the first object still
    // needs them.
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The logged lines, sorted, once `count` have arrived (the opener runs detached).
    std::vector<std::string> Lines(size_t count) const
    {
        std::vector<std::string> lines;
        // Waits at most 500 times 10 ms, about five seconds, and reads the whole log afresh each
        // time. On a timeout it returns fewer lines than asked for, so callers check the size
        // first.
        for (int i = 0; i < 500 && lines.size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lines.clear();
            std::ifstream in(Log());
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    std::filesystem::path Log() const { return m_dir / "args.log"; }

    std::filesystem::path m_dir;
    std::string m_savedPath;
};

TEST_F(PlatformBuiltins, TheOpenerGetsTheUrlAsOneArgument)
{
    const FakeOpener opener;
    // If a shell ever interpreted this text, the spaces would split it into several arguments and
    // the substitution would create a file named pwned in the working directory.
    const std::string hostile = "https://example.com/a b \"q\" 'r' $(touch pwned) ;ls";
    for (const std::string& url : {std::string("https://example.com//a\\b"), hostile}) {
        std::vector<TV> args = {TV::String(url.c_str())};
        EXPECT_EQ(CallBuiltinByName("url_open", args).get()->AsReal(), 0.0);
    }
    const std::vector<std::string> lines = opener.Lines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1|" + hostile);
    EXPECT_EQ(lines[1], "1|https://example.com/a/b");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(PlatformBuiltins, ASavedFileNamedWithoutAProtocolOpensAsAFileUrl)
{
    const std::filesystem::path save = std::filesystem::temp_directory_path() /
                                       ("platform_url_save_" + std::to_string(getpid()));
    std::filesystem::create_directories(save);
    std::ofstream(save / "scores.html") << "<p>1</p>";
    LoadSave_SetDirectories(save.c_str(), save.c_str());
    const FakeOpener opener;

    std::vector<TV> args = {TV::String("scores.html")};
    EXPECT_EQ(CallBuiltinByName("url_open", args).get()->AsReal(), 0.0);
    const std::vector<std::string> lines = opener.Lines(1);
    ASSERT_EQ(lines.size(), 1u);
    // The expected path is made canonical because the temporary directory may itself be reached
    // through a symbolic link.
    EXPECT_EQ(lines[0], "1|file://" + std::filesystem::canonical(save / "scores.html").string());

    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(save);
}

TEST_F(PlatformBuiltins, UrlErrors)
{
    // The scheme is written in capitals to show that the refusal of file URLs ignores case.
    EXPECT_EQ(RaisedText([&] { Text("url_open", "FILE:/etc/passwd"); }), "file URI protocol not support.");
    // Without a protocol the name is accepted only if such a saved file exists, as in the test
    // above; here there is none, so the call raises.
    EXPECT_NE(RaisedText([&] { Text("url_open", "no_such_saved_file.txt"); }).find("Protocol missing from URL."),
              std::string::npos);
    EXPECT_EQ(Text("url_get_domain", "x"), "localhost");
}

} // namespace
