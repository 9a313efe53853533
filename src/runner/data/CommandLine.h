#pragma once
// The command line: its tokens (kept for parameter_count and parameter_string) and the runner's
// switches set from the options among them.
//
// The command line is one text, as the runner's options were designed for: tokens are split at
// bytes 1 to 32 outside double quotes, and a quote toggles quoting without being kept. Tokens are
// bounded: at most kCommandLineMaxTokens of them (the program's path among them), each shorter
// than kCommandLineTokenBuffer bytes. A command line beyond either bound is refused whole before
// any switch changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kCommandLineMaxTokens = 100;
constexpr size_t kCommandLineTokenBuffer = 4096;

// How a switch that "options.ini" may also set was chosen on the command line.
enum class VertexBufferChoice { Unset, Multi, None };

// Debug overlay flags words (the graphics device reads them).
constexpr uint32_t DEBUG_OVERLAY_ON = 2;
constexpr uint32_t DEBUG_OVERLAY_AUDIO = 16;

struct RunnerSwitches {
    // The data file path: empty until the entry finds "game.dat" beside the program or `-game`
    // names one. gamePathGiven tells an empty `-game` value from no path at all.
    std::string gamePath;
    bool gamePathGiven = false;

    bool codeExecution = true;
    uint32_t debugOverlayFlags = 0;
    bool debugMode = false;
    bool physicsAssertsReported = false;
    bool extensionCalls = true;
    bool recordInput = false;
    bool playbackInput = false;
    std::string inputFile; // shared by -record and -playback
    bool audio = true;
    bool inAWindow = false;
    bool scriptTrace = false;
    bool instructionTrace = false;
    bool errorDialogs = true;
    int minidump = 0; // 0 off, 1 normal, 2 full
    std::string minidumpDir;
    bool systemDebugOutput = false;
    std::string exitGame;
    std::string dir;
    std::string debugPath;
    bool noDllCalls = false;
    bool networkDebug = false;
    bool headless = false;
    std::string outputFile;
    std::string debugOutputFile;
    bool profileDump = false;
    std::string profileDumpFile;
    int32_t profileDumpSeconds = 0;
    bool sleepMarginGiven = false;
    int32_t sleepMargin = 0;
    VertexBufferChoice vertexBuffer = VertexBufferChoice::Unset;
    bool manualVsync = false;
    bool noDirectInput = false;
    // Accepted and kept, read by nothing: -software, -intel, -vanillaGFX, -compresstextures,
    // -runTest, -nosteamrestart.
    std::vector<std::string> recordedOnly;
    // -help, --help or -h: the program prints its usage and ends instead of playing.
    bool helpAsked = false;
    // -verbose: the runner log and the runner's developer traces go to the standard output.
    bool verbose = false;
    // Tokens after the program's path that look like options (a dash and a letter, or two
    // dashes) and name none, in order. They stay in the token list for the game's parameters;
    // the entry warns of each.
    std::vector<std::string> unknownOptions;
};

// One token as NextToken leaves it.
struct CommandLineToken {
    char text[kCommandLineTokenBuffer];
    size_t length = 0;
    bool found = false;   // false at the end of the command line
    bool tooLong = false; // the token did not fit; text holds its first bytes
};

// Copies the token at or after position into token; returns the position after it. At the end
// (or without a command line) returns position with found false.
size_t NextToken(size_t position, const char* commandLine, CommandLineToken* token);

// Splits the whole command line. False, with the reason in error and tokens untouched, when it
// breaks a bound.
bool CommandLine_Tokenize(const char* commandLine, std::vector<std::string>* tokens, std::string* error);

// The switches from a command line, starting from a fresh reset that keeps only the data file
// path found so far. False, with the reason in error and nothing changed, when the command line
// is refused: too many or too long tokens, or an option value that is not a number where one is
// needed.
bool CommandLine_Parse(const char* commandLine, RunnerSwitches* switches, std::vector<std::string>* tokens,
                       std::string* error);

// The usage text: a line naming the program, then every option the runner takes, one line each
// with its values and what it does.
std::string CommandLine_Usage(const char* program);

// One command-line text from the process's arguments: arguments that are empty or hold
// separators are quoted, so each arrives as one token.
std::string CommandLine_FromArguments(int argc, const char* const* argv);

// The runner's switches and token list for this pass of the relaunch loop.
extern RunnerSwitches g_Switches;
int CommandLine_TokenCount();
// Null outside [0, count).
const char* CommandLine_Token(int index);

// Parses into the globals and hands the switches to the services that own them (consoles, error
// reports, clock). On refusal the reason goes to the error console and nothing changes.
bool ParseCommandLine(const char* commandLine);
