/*
 * Checks how a command line becomes tokens and how the tokens become switches. Text is split at
 * blanks and control bytes outside quotes, then the options are matched and their values taken,
 * and the whole token list stays available for lookup. Most tests parse into local switches and so
 * leave the program's own alone. Those that call ParseCommandLine write to g_Switches, and must
 * save it first and put it back at the end.
 */
#include "runner/data/CommandLine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Console.h"

namespace {

// Splits a line that is expected to be valid. The check is an EXPECT because ASSERT cannot be used
// in a function that returns a value, so after a failure the caller still gets whatever tokens
// were stored.
std::vector<std::string> Tokens(const char* line)
{
    std::vector<std::string> tokens;
    std::string error;
    EXPECT_TRUE(CommandLine_Tokenize(line, &tokens, &error)) << error;
    return tokens;
}

// Parses into newly made switches, so whatever a line does not mention has its default value when
// the caller looks at it. Tokens are handed out when the caller passes a list, and otherwise go to
// a local one.
RunnerSwitches Parse(const char* line, std::vector<std::string>* tokens = nullptr)
{
    RunnerSwitches switches;
    std::vector<std::string> kept;
    std::string error;
    EXPECT_TRUE(CommandLine_Parse(line, &switches, tokens ? tokens : &kept, &error)) << error;
    return switches;
}

// Quotes switch the splitting off and on and are dropped from the token, wherever in it they
// stand. In a"b c"d e the blank between b and c is inside quotes and the one before e is not,
// which gives "ab cd" and "e".
TEST(CommandLine, TokensSplitAtSeparatorsOutsideQuotes)
{
    const struct {
        const char* name;
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty", "", {}},
        {"only separators", " \t\r\n", {}},
        {"plain", "runner -game a.dat", {"runner", "-game", "a.dat"}},
        {"quoted space arrives whole",
         "runner -game \"my games/lane defence.dat\"",
         {"runner", "-game", "my games/lane defence.dat"}},
        {"quote inside a token toggles", "a\"b c\"d e", {"ab cd", "e"}},
        {"empty quotes make an empty token", "a \"\" b", {"a", "", "b"}},
        {"unclosed quote runs to the end", "a \"b c", {"a", "b c"}},
        {"control bytes separate",
         "a\x01"
         "b\x1f"
         "c",
         {"a", "b", "c"}},
        {"high bytes belong to the token", "caf\xc3\xa9 x", {"caf\xc3\xa9", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tokens(c.line), c.expected);
    }
}

// NextToken returns the offset just after the token, to be passed in for the next call. In "  ab
// " the token fills offsets 2 and 3, so the result is 4; from there just blanks are left, and
// found must be cleared although the same token object still holds the last result.
TEST(CommandLine, NextTokenReportsTheEnd)
{
    CommandLineToken token;
    EXPECT_EQ(NextToken(0, nullptr, &token), 0u);
    EXPECT_FALSE(token.found);
    const char* line = "  ab  ";
    const size_t after = NextToken(0, line, &token);
    EXPECT_TRUE(token.found);
    EXPECT_STREQ(token.text, "ab");
    EXPECT_EQ(after, 4u);
    NextToken(after, line, &token);
    EXPECT_FALSE(token.found);
}

// Joining must quote what the splitter would otherwise break up or lose: the blank in "my
// games/x.dat" would make two tokens, and the empty argument would vanish, shifting the ones after
// it.
TEST(CommandLine, ArgumentsBecomeOneLineThatSplitsBackWhole)
{
    const char* argv[] = {"/opt/run ner/runner", "-game", "my games/x.dat", "", "plain"};
    const std::string line = CommandLine_FromArguments(5, argv);
    EXPECT_EQ(Tokens(line.c_str()),
              (std::vector<std::string>{"/opt/run ner/runner", "-game", "my games/x.dat", "", "plain"}));
    RunnerSwitches switches = Parse(line.c_str());
    EXPECT_EQ(switches.gamePath, "my games/x.dat");
}

TEST(CommandLine, BoundsRefuseTheWholeLine)
{
    std::string tooMany;
    // The <= makes one token more than the limit, and the loop below makes exactly the limit.
    for (size_t i = 0; i <= kCommandLineMaxTokens; ++i) tooMany += "t ";
    std::string justEnough;
    for (size_t i = 0; i < kCommandLineMaxTokens; ++i) justEnough += "t ";
    // The buffer also has to hold the terminator, so the longest token is one byte shorter than
    // it: 4095 bytes pass and 4096 are refused.
    const std::string longest(kCommandLineTokenBuffer - 1, 'x');
    const std::string tooLong(kCommandLineTokenBuffer, 'x');

    const struct {
        const char* name;
        std::string line;
        bool accepted;
    } cases[] = {
        {"100 tokens", justEnough, true},
        {"101 tokens", tooMany, false},
        {"4095 bytes", "-game " + longest, true},
        {"4096 bytes", "-game " + tooLong, false},
        {"4096 bytes inside quotes", "-game \"" + tooLong + "\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerSwitches switches;
        // The switches and the token list start with values of their own, so that a refused line
        // can be seen to change neither. The long rows carry a -game that would replace this path
        // if options were applied before the whole line had been checked.
        switches.gamePath = "kept.dat";
        std::vector<std::string> tokens{"earlier"};
        std::string error;
        EXPECT_EQ(CommandLine_Parse(c.line.c_str(), &switches, &tokens, &error), c.accepted);
        if (!c.accepted) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(switches.gamePath, "kept.dat");
            EXPECT_EQ(tokens, std::vector<std::string>{"earlier"});
        }
    }
}

TEST(CommandLine, OptionsSetTheirSwitches)
{
    // A row's check is a plain function pointer, so its lambda can capture nothing and sees just
    // the switches parsed from that row's line.
    struct Case {
        const char* line;
        bool (*check)(const RunnerSwitches&);
    };
    // The leading r stands in the place of the program's path. Some rows fix how options combine:
    // the last -game wins; -headless raises minidump from 0 to 1 but leaves the 2 of
    // -fullminidump; -debug does nothing once a game is named; -game at the end of the line counts
    // as given with an empty path; and names are matched by case, so -Game is not -game.
    const Case cases[] = {
        {"r -trace", [](const RunnerSwitches& s) { return s.scriptTrace; }},
        {"r -vmtrace", [](const RunnerSwitches& s) { return s.instructionTrace; }},
        {"r -ext", [](const RunnerSwitches& s) { return !s.extensionCalls; }},
        {"r -noerrors", [](const RunnerSwitches& s) { return !s.errorDialogs; }},
        {"r -oldexec", [](const RunnerSwitches& s) { return !s.codeExecution; }},
        {"r -noaudio", [](const RunnerSwitches& s) { return !s.audio; }},
        {"r -inawindow", [](const RunnerSwitches& s) { return s.inAWindow; }},
        {"r -minidump", [](const RunnerSwitches& s) { return s.minidump == 1; }},
        {"r -fullminidump", [](const RunnerSwitches& s) { return s.minidump == 2; }},
        {"r -outputdebugstring", [](const RunnerSwitches& s) { return s.systemDebugOutput; }},
        {"r -minidumpdir /tmp/d", [](const RunnerSwitches& s) { return s.minidumpDir == "/tmp/d"; }},
        {"r -game a.dat -game b.dat", [](const RunnerSwitches& s) { return s.gamePath == "b.dat" && s.gamePathGiven; }},
        {"r -exit next.dat", [](const RunnerSwitches& s) { return s.exitGame == "next.dat"; }},
        {"r -dir d -ptdebugpath p", [](const RunnerSwitches& s) { return s.dir == "d" && s.debugPath == "p"; }},
        {"r -record in.rec", [](const RunnerSwitches& s) { return s.recordInput && s.inputFile == "in.rec"; }},
        {"r -playback in.rec", [](const RunnerSwitches& s) { return s.playbackInput && s.inputFile == "in.rec"; }},
        {"r -steam", [](const RunnerSwitches& s) { return s.noDllCalls; }},
        {"r -audiodebug", [](const RunnerSwitches& s) { return s.debugOverlayFlags == DEBUG_OVERLAY_AUDIO; }},
        {"r -networkdebug", [](const RunnerSwitches& s) { return s.networkDebug; }},
        {"r -output o.txt -debugoutput d.txt",
         [](const RunnerSwitches& s) { return s.outputFile == "o.txt" && s.debugOutputFile == "d.txt"; }},
        {"r -headless", [](const RunnerSwitches& s) { return s.headless && s.minidump == 1; }},
        {"r -fullminidump -headless", [](const RunnerSwitches& s) { return s.headless && s.minidump == 2; }},
        {"r -profiledump prof.txt 5",
         [](const RunnerSwitches& s) {
             // This option takes two values, first the file and then the seconds, and both must
             // arrive for the dump to be set up.
             return s.profileDump && s.profileDumpFile == "prof.txt" && s.profileDumpSeconds == 5;
         }},
        {"r -sleepmargin 4", [](const RunnerSwitches& s) { return s.sleepMarginGiven && s.sleepMargin == 4; }},
        {"r -multivb", [](const RunnerSwitches& s) { return s.vertexBuffer == VertexBufferChoice::Multi; }},
        {"r -novb", [](const RunnerSwitches& s) { return s.vertexBuffer == VertexBufferChoice::None; }},
        {"r -manualvsync", [](const RunnerSwitches& s) { return s.manualVsync; }},
        {"r -nodirectinput", [](const RunnerSwitches& s) { return s.noDirectInput; }},
        {"r -software -intel -vanillaGFX -compresstextures -runTest -nosteamrestart",
         [](const RunnerSwitches& s) { return s.recordedOnly.size() == 6; }},
        {"r -debug", [](const RunnerSwitches& s) { return s.debugMode && s.debugOverlayFlags == DEBUG_OVERLAY_ON; }},
        {"r -game g.dat -debug", [](const RunnerSwitches& s) { return !s.debugMode && s.debugOverlayFlags == 0; }},
        {"r -game", [](const RunnerSwitches& s) { return s.gamePathGiven && s.gamePath.empty(); }},
        {"r -Game x -nosuchoption", [](const RunnerSwitches& s) { return !s.gamePathGiven; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(c.check(Parse(c.line)));
    }
}

TEST(CommandLine, HelpIsAskedByEachOfItsSpellings)
{
    const struct {
        const char* line;
        bool asked;
    } cases[] = {
        {"r -help", true},  {"r --help", true},       {"r -h", true}, {"r -game g.dat -h", true},
        {"r -Help", false}, {"r -game -help", false}, // -help as -game's value
        {"r", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Asking for help is just a flag here: Parse also expects success, so the line is still
        // read to its end and the caller decides what to do with the request.
        EXPECT_EQ(Parse(c.line).helpAsked, c.asked);
    }
}

// A token that looks like an option and names none is listed for a warning and stays a parameter:
// a lone dash, a negative number, an option's value and the program's path are none.
TEST(CommandLine, UnknownOptionsAreListedAndStayInTheTokens)
{
    // The second row holds what must not be listed: a lone dash, -5, a bare --, a plain word, and
    // -odd, which -game takes as its value. In the third, -weird comes first and so is the
    // program's path.
    const struct {
        const char* line;
        std::vector<std::string> unknown;
    } cases[] = {
        {"r -nosuchoption -game x.dat --fast -Game", {"-nosuchoption", "--fast", "-Game"}},
        {"r - -5 -- level3 -game -odd", {}},
        {"-weird -trace", {}},
        {"r -verbose -headless", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> tokens;
        EXPECT_EQ(Parse(c.line, &tokens).unknownOptions, c.unknown);
        // Parsing must hand on the same tokens that plain splitting gives, with known options,
        // their values and unknown options all still in place.
        EXPECT_EQ(tokens, Tokens(c.line));
    }
    EXPECT_TRUE(Parse("r -verbose").verbose);
}

// One line for each option the table parses (its other spellings named in the line of -help), each
// with its values; the line for -profiledump, say, names both.
TEST(CommandLine, TheUsageListsEveryOptionOnALineOfItsOwn)
{
    const std::string usage = CommandLine_Usage("mygame");
    // rfind with position 0 can match just at the start of the text, so this tests for a prefix.
    EXPECT_EQ(usage.rfind("usage: mygame [option ...]", 0), 0u) << usage;
    // A new option in the parser's table needs its row here too, with its values spelt as the
    // usage prints them, or the line count below no longer agrees.
    const char* options[] = {"-debug",
                             "-trace",
                             "-vmtrace",
                             "-ext",
                             "-noerrors",
                             "-oldexec",
                             "-noaudio",
                             "-inawindow",
                             "-minidump",
                             "-fullminidump",
                             "-outputdebugstring",
                             "-minidumpdir <directory>",
                             "-game <file>",
                             "-exit <file>",
                             "-dir <directory>",
                             "-ptdebugpath <path>",
                             "-record <file>",
                             "-playback <file>",
                             "-steam",
                             "-software",
                             "-intel",
                             "-audiodebug",
                             "-networkdebug",
                             "-vanillaGFX",
                             "-output <file>",
                             "-debugoutput <file>",
                             "-headless",
                             "-profiledump <file> <seconds>",
                             "-sleepmargin <milliseconds>",
                             "-multivb",
                             "-novb",
                             "-compresstextures",
                             "-manualvsync",
                             "-nodirectinput",
                             "-runTest",
                             "-nosteamrestart",
                             "-verbose",
                             "-help"};
    size_t lines = 0;
    for (char c : usage) lines += c == '\n';
    EXPECT_EQ(lines, std::size(options) + 2) << usage; // the usage line and the line on parameters
    for (const char* option : options) {
        SCOPED_TRACE(option);
        // The newline and two blanks tie the match to the start of a row, and the blank at the end
        // stops a short name from matching a longer one: "-minidump " is not found in
        // "-minidumpdir <directory>".
        const std::string line = std::string("\n  ") + option + " ";
        const size_t at = usage.find(line);
        // This has to stop the test on a miss, because at + 1 would wrap to 0 and the checks after
        // it would measure some other line.
        ASSERT_NE(at, std::string::npos);
        const size_t end = usage.find('\n', at + 1);
        EXPECT_GT(end - at, line.size() + 3) << "a line says what the option does";
        // Each option once: no row is listed twice.
        EXPECT_EQ(usage.find(line, at + 1), std::string::npos);
    }
    // The second spelling has no row of its own in the list above, so it is looked for anywhere in
    // the text.
    EXPECT_NE(usage.find("--help"), std::string::npos);
    // With no program name the usage falls back to "runner".
    EXPECT_EQ(CommandLine_Usage(nullptr).rfind("usage: runner ", 0), 0u);
}

TEST(CommandLine, DebugHasNoEffectWithAGameBesideTheProgram)
{
    RunnerSwitches switches;
    // The path is set before parsing and the line has no -game, so what turns -debug down is a
    // path already present in the switches, not an option on the same line.
    switches.gamePath = "/opt/game/game.dat";
    std::vector<std::string> tokens;
    std::string error;
    ASSERT_TRUE(CommandLine_Parse("runner -debug", &switches, &tokens, &error));
    EXPECT_FALSE(switches.debugMode);
    EXPECT_EQ(switches.gamePath, "/opt/game/game.dat");
}

// The list starts with the program's path and keeps unknown options and option values, so a
// token's index is its position on the line.
TEST(CommandLine, EveryTokenIsKeptForTheParameterBuiltins)
{
    std::vector<std::string> tokens;
    Parse("/bin/runner -game x.dat -nosuchoption -profiledump p.txt 3", &tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"/bin/runner", "-game", "x.dat", "-nosuchoption", "-profiledump",
                                                "p.txt", "3"}));
}

TEST(CommandLine, NumberValuesMustBeWholeNumbers)
{
    // The lines cover a word, a negative number, a missing value and a fraction. The fraction is
    // the second value of -profiledump, so the rule holds there as well as for -sleepmargin.
    for (const char* line : {"r -sleepmargin abc", "r -sleepmargin -3", "r -sleepmargin", "r -profiledump f 1.5"}) {
        SCOPED_TRACE(line);
        RunnerSwitches switches;
        std::vector<std::string> tokens;
        std::string error;
        EXPECT_FALSE(CommandLine_Parse(line, &switches, &tokens, &error));
        EXPECT_NE(error.find("whole number"), std::string::npos) << error;
        // A refused value must not leave its "given" flag set, or a caller could take the margin
        // for one the user chose.
        EXPECT_FALSE(switches.sleepMarginGiven);
    }
}

TEST(CommandLine, ParseIntoTheGlobalsKeepsTokensForLookup)
{
    const RunnerSwitches saved = g_Switches;
    ASSERT_TRUE(ParseCommandLine("runner -game \"a b.dat\""));
    // Index 0 is the program, so with three tokens the last valid index is 2; an index past the
    // end or below 0 gives null.
    EXPECT_EQ(CommandLine_TokenCount(), 3);
    EXPECT_STREQ(CommandLine_Token(2), "a b.dat");
    EXPECT_EQ(CommandLine_Token(3), nullptr);
    EXPECT_EQ(CommandLine_Token(-1), nullptr);
    EXPECT_EQ(g_Switches.gamePath, "a b.dat");
    g_Switches = saved;
}

TEST(CommandLine, OutputFilesThatAreNoRegularFilesAreRefusedOnceWithTheReason)
{
    const RunnerSwitches saved = g_Switches;
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("twl_output_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "fifo").string(), log = (folder / "log.txt").string();
    // Opening a fifo for writing normally blocks until something reads from it, so the kind of
    // file has to be known before a plain open or the program would hang here. ASSERT is used
    // because the rest of the test needs the fifo to exist.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TErrStreamConsole errors;
    {
        // The redirect lasts for this block, so the error console is back in place before the
        // collected text is compared.
        ConsoleRedirect redirect(g_ErrorConsole, &errors);
        const std::string line = "runner -output " + fifo + " -debugoutput " + folder.string();
        // A refused output file does not make the line fail: parsing returns true and the reason
        // goes to the error console.
        ASSERT_TRUE(ParseCommandLine(line.c_str()));
    }
    // The comparison is with the whole text, so a message printed twice or in another order fails
    // it. The directory given to -debugoutput is refused with the same words as the fifo.
    EXPECT_EQ(errors.GetText(), "The output file " + fifo + " is not used: it is not a regular file\n" +
                                    "The output file " + folder.string() + " is not used: it is not a regular file\n");
    // The refused names are cleared from the switches, so later code sees no output file instead
    // of one it cannot use.
    EXPECT_EQ(g_Switches.outputFile, "");
    EXPECT_EQ(g_Switches.debugOutputFile, "");
    // A file that can be made is taken, and made.
    ASSERT_TRUE(ParseCommandLine(("runner -output " + log).c_str()));
    EXPECT_EQ(g_Switches.outputFile, log);
    EXPECT_TRUE(std::filesystem::is_regular_file(log));
    // The switches go back before the folder is removed, so that g_Switches no longer names a log
    // file inside it.
    g_Switches = saved;
    ParseCommandLine("runner");
    std::filesystem::remove_all(folder);
}

} // namespace
