#include "runner/data/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/ErrorReport.h"
#include "core/GC.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"

RunnerSwitches g_Switches;

namespace {

int AnswerNoBox(MessageBoxKind, const char*, const char*, const MessageBoxButton*, int)
{
    return -1;
}

std::vector<std::string> s_tokens;

bool IsSeparator(uint8_t byte)
{
    return byte >= 1 && byte <= 32;
}

// A whole decimal integer in [0, INT32_MAX]; the option texts are never read as half a number.
bool ParseCount(const std::string& text, int32_t* out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > INT32_MAX) return false;
    *out = int32_t(value);
    return true;
}

// Parses a value that must be a number; the option's handler then reads it again.
bool IsCount(const std::string& text)
{
    int32_t ignored;
    return ParseCount(text, &ignored);
}

int32_t Count(const std::string& text)
{
    int32_t value = 0;
    ParseCount(text, &value);
    return value;
}

using OptionHandler = void (*)(RunnerSwitches& s, const std::string* values);

struct OptionRow {
    const char* name;
    int valueCount;
    bool lastValueIsNumber;
    OptionHandler handler; // null: accepted and kept, read by nothing
    const char* values;    // the values' names for the usage text
    const char* help;      // what the option does, for the usage text
};

void AskForHelp(RunnerSwitches& s, const std::string*)
{
    s.helpAsked = true;
}

const OptionRow kOptions[] = {
    {"-debug", 0, false,
     [](RunnerSwitches& s, const std::string*) {
         if (!s.gamePath.empty()) return; // the overlay is a choice made before a game is known
         s.debugOverlayFlags |= DEBUG_OVERLAY_ON;
         s.debugMode = true;
         s.physicsAssertsReported = true;
     },
     "", "the debug overlay, when no game file is known yet (none given before it, no game.dat beside the program)"},
    {"-trace", 0, false, [](RunnerSwitches& s, const std::string*) { s.scriptTrace = true; }, "",
     "trace the bytecode interpreter's script calls"},
    {"-vmtrace", 0, false, [](RunnerSwitches& s, const std::string*) { s.instructionTrace = true; }, "",
     "trace the bytecode interpreter's instructions"},
    {"-ext", 0, false, [](RunnerSwitches& s, const std::string*) { s.extensionCalls = false; }, "",
     "calls of native extension functions return at once"},
    {"-noerrors", 0, false, [](RunnerSwitches& s, const std::string*) { s.errorDialogs = false; }, "",
     "no error dialog for errors met before the game file is read"},
    {"-oldexec", 0, false, [](RunnerSwitches& s, const std::string*) { s.codeExecution = false; }, "",
     "the game's code does not run"},
    {"-noaudio", 0, false, [](RunnerSwitches& s, const std::string*) { s.audio = false; }, "", "no audio device"},
    {"-inawindow", 0, false, [](RunnerSwitches& s, const std::string*) { s.inAWindow = true; }, "",
     "play in a window even where the game asks for full screen"},
    {"-minidump", 0, false, [](RunnerSwitches& s, const std::string*) { s.minidump = 1; }, "",
     "write a crash file when the runner crashes"},
    {"-fullminidump", 0, false, [](RunnerSwitches& s, const std::string*) { s.minidump = 2; }, "",
     "write a full crash file when the runner crashes"},
    {"-outputdebugstring", 0, false, [](RunnerSwitches& s, const std::string*) { s.systemDebugOutput = true; }, "",
     "every console line also goes to the standard error"},
    {"-minidumpdir", 1, false, [](RunnerSwitches& s, const std::string* v) { s.minidumpDir = v[0]; }, "<directory>",
     "where crash files go"},
    {"-game", 1, false,
     [](RunnerSwitches& s, const std::string* v) {
         s.gamePath = v[0];
         s.gamePathGiven = true;
     },
     "<file>", "the game file to play (without it: game.dat beside the program)"},
    {"-exit", 1, false, [](RunnerSwitches& s, const std::string* v) { s.exitGame = v[0]; }, "<file>",
     "the game file to play next, once this game ends"},
    {"-dir", 1, false, [](RunnerSwitches& s, const std::string* v) { s.dir = v[0]; }, "<directory>",
     "recorded, not used"},
    {"-ptdebugpath", 1, false, [](RunnerSwitches& s, const std::string* v) { s.debugPath = v[0]; }, "<path>",
     "recorded, not used"},
    {"-record", 1, false,
     [](RunnerSwitches& s, const std::string* v) {
         s.recordInput = true;
         s.inputFile = v[0];
     },
     "<file>", "write the frames' input to the file"},
    {"-playback", 1, false,
     [](RunnerSwitches& s, const std::string* v) {
         s.playbackInput = true;
         s.inputFile = v[0];
     },
     "<file>", "play back the input a -record run wrote"},
    {"-steam", 0, false, [](RunnerSwitches& s, const std::string*) { s.noDllCalls = true; }, "",
     "no external_define, external_call or external_free"},
    {"-software", 0, false, nullptr, "", "recorded, not used"},
    {"-intel", 0, false, nullptr, "", "recorded, not used"},
    {"-audiodebug", 0, false, [](RunnerSwitches& s, const std::string*) { s.debugOverlayFlags |= DEBUG_OVERLAY_AUDIO; },
     "", "the debug overlay's audio panel"},
    {"-networkdebug", 0, false, [](RunnerSwitches& s, const std::string*) { s.networkDebug = true; }, "",
     "network debug logging"},
    {"-vanillaGFX", 0, false, nullptr, "", "recorded, not used"},
    {"-output", 1, false, [](RunnerSwitches& s, const std::string* v) { s.outputFile = v[0]; }, "<file>",
     "the error console's lines also go to the file"},
    {"-debugoutput", 1, false, [](RunnerSwitches& s, const std::string* v) { s.debugOutputFile = v[0]; }, "<file>",
     "the debug console's lines and the runner log also go to the file"},
    {"-headless", 0, false,
     [](RunnerSwitches& s, const std::string*) {
         s.headless = true;
         if (s.minidump == 0) s.minidump = 1;
     },
     "", "no window: the game starts and ends without a frame, for checks run by scripts"},
    {"-profiledump", 2, true,
     [](RunnerSwitches& s, const std::string* v) {
         s.profileDump = true;
         s.profileDumpFile = v[0];
         s.profileDumpSeconds = Count(v[1]);
     },
     "<file> <seconds>", "the profiler's dump file and how often it is written"},
    {"-sleepmargin", 1, true,
     [](RunnerSwitches& s, const std::string* v) {
         s.sleepMarginGiven = true;
         s.sleepMargin = Count(v[0]);
     },
     "<milliseconds>", "the frame pacer's sleep margin"},
    {"-multivb", 0, false, [](RunnerSwitches& s, const std::string*) { s.vertexBuffer = VertexBufferChoice::Multi; },
     "", "recorded as a vertex-buffer method (options.ini no longer sets it)"},
    {"-novb", 0, false, [](RunnerSwitches& s, const std::string*) { s.vertexBuffer = VertexBufferChoice::None; }, "",
     "recorded as a vertex-buffer method (options.ini no longer sets it)"},
    {"-compresstextures", 0, false, nullptr, "", "recorded, not used"},
    {"-manualvsync", 0, false, [](RunnerSwitches& s, const std::string*) { s.manualVsync = true; }, "",
     "recorded as the sync method (options.ini no longer sets it)"},
    {"-nodirectinput", 0, false, [](RunnerSwitches& s, const std::string*) { s.noDirectInput = true; }, "",
     "no legacy joysticks"},
    {"-runTest", 0, false, nullptr, "", "recorded, not used"},
    {"-nosteamrestart", 0, false, nullptr, "", "recorded, not used"},
    {"-verbose", 0, false, [](RunnerSwitches& s, const std::string*) { s.verbose = true; }, "",
     "the runner log and the runner's developer traces (the video driver) on the standard output"},
    {"-help", 0, false, AskForHelp, "", "print this text and end (also --help and -h)"},
    {"--help", 0, false, AskForHelp, "", nullptr},
    {"-h", 0, false, AskForHelp, "", nullptr},
};

constexpr int kMaxOptionValues = 2;

const OptionRow* FindOption(const std::string& token)
{
    for (const OptionRow& row : kOptions)
        if (token == row.name) return &row;
    return nullptr;
}

// A dash and a letter, or two dashes and more: what a user means as an option. A lone dash and
// a negative number are parameters a game may take.
bool LooksLikeAnOption(const std::string& token)
{
    if (token.size() < 2 || token[0] != '-') return false;
    const char next = token[1];
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next == '-' && token.size() > 2);
}

void ResetKeepingGamePath(RunnerSwitches* switches)
{
    RunnerSwitches fresh;
    fresh.gamePath = std::move(switches->gamePath);
    fresh.gamePathGiven = switches->gamePathGiven;
    *switches = std::move(fresh);
}

} // namespace

size_t NextToken(size_t position, const char* commandLine, CommandLineToken* token)
{
    token->length = 0;
    token->text[0] = '\0';
    token->found = false;
    token->tooLong = false;
    if (commandLine == nullptr) return position;
    const auto* line = reinterpret_cast<const uint8_t*>(commandLine);
    while (IsSeparator(line[position])) ++position;
    if (line[position] == 0) return position;

    bool quoted = false;
    for (; line[position] != 0; ++position) {
        const uint8_t byte = line[position];
        if (byte == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsSeparator(byte)) break;
        if (token->length + 1 < kCommandLineTokenBuffer) {
            token->text[token->length++] = char(byte);
        } else {
            token->tooLong = true;
        }
    }
    token->text[token->length] = '\0';
    token->found = true;
    return position;
}

bool CommandLine_Tokenize(const char* commandLine, std::vector<std::string>* tokens, std::string* error)
{
    std::vector<std::string> found;
    // The buffer is large; one per call keeps the runner's stack small.
    auto token = std::make_unique<CommandLineToken>();
    size_t position = 0;
    for (;;) {
        position = NextToken(position, commandLine, token.get());
        if (!token->found) break;
        if (token->tooLong) {
            *error = "Command line argument longer than " + std::to_string(kCommandLineTokenBuffer - 1) +
                     " bytes: " + std::string(token->text, 64) + "...";
            return false;
        }
        if (found.size() == kCommandLineMaxTokens) {
            *error = "Command line has more than " + std::to_string(kCommandLineMaxTokens) + " arguments";
            return false;
        }
        found.emplace_back(token->text, token->length);
    }
    *tokens = std::move(found);
    return true;
}

bool CommandLine_Parse(const char* commandLine, RunnerSwitches* switches, std::vector<std::string>* tokens,
                       std::string* error)
{
    if (commandLine == nullptr) { // nothing to split: the switches are reset, the tokens kept
        ResetKeepingGamePath(switches);
        return true;
    }
    std::vector<std::string> split;
    if (!CommandLine_Tokenize(commandLine, &split, error)) return false;

    RunnerSwitches parsed = *switches;
    ResetKeepingGamePath(&parsed);
    for (size_t i = 0; i < split.size(); ++i) {
        const OptionRow* option = FindOption(split[i]);
        if (option == nullptr) { // not an option: it stays in the token list only
            if (i > 0 && LooksLikeAnOption(split[i])) parsed.unknownOptions.push_back(split[i]);
            continue;
        }
        std::string values[kMaxOptionValues];
        for (int v = 0; v < option->valueCount; ++v)
            if (i + 1 < split.size()) values[v] = split[++i];
        if (option->lastValueIsNumber && !IsCount(values[option->valueCount - 1])) {
            *error = std::string("Command line option ") + option->name + " needs a whole number, not \"" +
                     values[option->valueCount - 1] + "\"";
            return false;
        }
        if (option->handler != nullptr) {
            option->handler(parsed, values);
        } else {
            parsed.recordedOnly.emplace_back(option->name);
        }
    }
    *switches = std::move(parsed);
    *tokens = std::move(split);
    return true;
}

std::string CommandLine_Usage(const char* program)
{
    std::string text = std::string("usage: ") + (program != nullptr && *program != '\0' ? program : "runner") +
                       " [option ...] [parameter ...]\n"
                       "Plays a game file. Tokens that are no option are the game's parameters "
                       "(parameter_string).\n";
    constexpr size_t kColumn = 33; // past the longest option with its values
    for (const OptionRow& row : kOptions) {
        if (row.help == nullptr) continue; // another spelling, named in its row's text
        std::string left = std::string("  ") + row.name;
        if (*row.values != '\0') left += std::string(" ") + row.values;
        left.resize(std::max(left.size() + 1, kColumn), ' ');
        text += left + row.help + "\n";
    }
    return text;
}

std::string CommandLine_FromArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        bool needsQuotes = argument.empty();
        for (char c : argument)
            if (IsSeparator(uint8_t(c))) needsQuotes = true;
        if (i > 0) line += ' ';
        if (needsQuotes) {
            line += '"' + argument + '"';
        } else {
            line += argument;
        }
    }
    return line;
}

int CommandLine_TokenCount()
{
    return int(s_tokens.size());
}

const char* CommandLine_Token(int index)
{
    if (index < 0 || size_t(index) >= s_tokens.size()) return nullptr;
    return s_tokens[size_t(index)].c_str();
}

bool ParseCommandLine(const char* commandLine)
{
    std::string error;
    if (!CommandLine_Parse(commandLine, &g_Switches, &s_tokens, &error)) {
        g_ErrorConsole->Output("%s\n", error.c_str());
        return false;
    }
    // The consoles append to their files only when those are regular files or can be made: a
    // FIFO, a device or a directory is refused here, once, with the reason.
    for (std::string* file : {&g_Switches.outputFile, &g_Switches.debugOutputFile}) {
        if (file->empty()) continue;
        std::string reason;
        std::FILE* stream = RegularFile_Open(file->c_str(), RegularFileMode::Append, &reason);
        if (stream != nullptr) {
            std::fclose(stream);
            continue;
        }
        g_ErrorConsole->Output("The output file %s is not used: it %s\n", file->c_str(), reason.c_str());
        file->clear();
    }
    Console_SetOutputFile(g_Switches.outputFile.c_str());
    Console_SetDebugOutputFile(g_Switches.debugOutputFile.c_str());
    // The runner log prints as the debug console does, as -debugoutput makes it, without a file.
    if (g_Switches.verbose) g_RunnerLogConsole = g_DebugConsole;
    Console_SetSystemDebugOutput(g_Switches.systemDebugOutput);
    ErrorReport_SetErrorDialogs(g_Switches.errorDialogs);
    ErrorReport_SetHeadless(g_Switches.headless);
    // Collection runs in every run but a headless one, which ends before a frame would collect.
    GC_SetHeadless(g_Switches.headless);
    GC_SetEnabled(!g_Switches.headless);
    // A headless run has nobody to answer a box, even where a display exists: its text is on
    // the error console already.
    if (g_Switches.headless) MessageBox_SetHandler(AnswerNoBox);
    if (g_Switches.sleepMarginGiven) Clock_SetSleepMargin(g_Switches.sleepMargin);
    return true;
}
