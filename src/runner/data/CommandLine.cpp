#include "runner/data/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <climits>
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
};

const OptionRow kOptions[] = {
    {"-debug", 0, false,
     [](RunnerSwitches& s, const std::string*) {
         if (!s.gamePath.empty()) return; // the overlay is a choice made before a game is known
         s.debugOverlayFlags |= DEBUG_OVERLAY_ON;
         s.debugMode = true;
         s.physicsAssertsReported = true;
     }},
    {"-trace", 0, false, [](RunnerSwitches& s, const std::string*) { s.scriptTrace = true; }},
    {"-vmtrace", 0, false, [](RunnerSwitches& s, const std::string*) { s.instructionTrace = true; }},
    {"-ext", 0, false, [](RunnerSwitches& s, const std::string*) { s.extensionCalls = false; }},
    {"-noerrors", 0, false, [](RunnerSwitches& s, const std::string*) { s.errorDialogs = false; }},
    {"-oldexec", 0, false, [](RunnerSwitches& s, const std::string*) { s.codeExecution = false; }},
    {"-noaudio", 0, false, [](RunnerSwitches& s, const std::string*) { s.audio = false; }},
    {"-inawindow", 0, false, [](RunnerSwitches& s, const std::string*) { s.inAWindow = true; }},
    {"-minidump", 0, false, [](RunnerSwitches& s, const std::string*) { s.minidump = 1; }},
    {"-fullminidump", 0, false, [](RunnerSwitches& s, const std::string*) { s.minidump = 2; }},
    {"-outputdebugstring", 0, false, [](RunnerSwitches& s, const std::string*) { s.systemDebugOutput = true; }},
    {"-minidumpdir", 1, false, [](RunnerSwitches& s, const std::string* v) { s.minidumpDir = v[0]; }},
    {"-game", 1, false,
     [](RunnerSwitches& s, const std::string* v) {
         s.gamePath = v[0];
         s.gamePathGiven = true;
     }},
    {"-exit", 1, false, [](RunnerSwitches& s, const std::string* v) { s.exitGame = v[0]; }},
    {"-dir", 1, false, [](RunnerSwitches& s, const std::string* v) { s.dir = v[0]; }},
    {"-ptdebugpath", 1, false, [](RunnerSwitches& s, const std::string* v) { s.debugPath = v[0]; }},
    {"-record", 1, false,
     [](RunnerSwitches& s, const std::string* v) {
         s.recordInput = true;
         s.inputFile = v[0];
     }},
    {"-playback", 1, false,
     [](RunnerSwitches& s, const std::string* v) {
         s.playbackInput = true;
         s.inputFile = v[0];
     }},
    {"-steam", 0, false, [](RunnerSwitches& s, const std::string*) { s.noDllCalls = true; }},
    {"-software", 0, false, nullptr},
    {"-intel", 0, false, nullptr},
    {"-audiodebug", 0, false,
     [](RunnerSwitches& s, const std::string*) { s.debugOverlayFlags |= DEBUG_OVERLAY_AUDIO; }},
    {"-networkdebug", 0, false, [](RunnerSwitches& s, const std::string*) { s.networkDebug = true; }},
    {"-vanillaGFX", 0, false, nullptr},
    {"-output", 1, false, [](RunnerSwitches& s, const std::string* v) { s.outputFile = v[0]; }},
    {"-debugoutput", 1, false, [](RunnerSwitches& s, const std::string* v) { s.debugOutputFile = v[0]; }},
    {"-headless", 0, false,
     [](RunnerSwitches& s, const std::string*) {
         s.headless = true;
         if (s.minidump == 0) s.minidump = 1;
     }},
    {"-profiledump", 2, true,
     [](RunnerSwitches& s, const std::string* v) {
         s.profileDump = true;
         s.profileDumpFile = v[0];
         s.profileDumpSeconds = Count(v[1]);
     }},
    {"-sleepmargin", 1, true,
     [](RunnerSwitches& s, const std::string* v) {
         s.sleepMarginGiven = true;
         s.sleepMargin = Count(v[0]);
     }},
    {"-multivb", 0, false, [](RunnerSwitches& s, const std::string*) { s.vertexBuffer = VertexBufferChoice::Multi; }},
    {"-novb", 0, false, [](RunnerSwitches& s, const std::string*) { s.vertexBuffer = VertexBufferChoice::None; }},
    {"-compresstextures", 0, false, nullptr},
    {"-manualvsync", 0, false, [](RunnerSwitches& s, const std::string*) { s.manualVsync = true; }},
    {"-nodirectinput", 0, false, [](RunnerSwitches& s, const std::string*) { s.noDirectInput = true; }},
    {"-runTest", 0, false, nullptr},
    {"-nosteamrestart", 0, false, nullptr},
};

constexpr int kMaxOptionValues = 2;

const OptionRow* FindOption(const std::string& token)
{
    for (const OptionRow& row : kOptions)
        if (token == row.name) return &row;
    return nullptr;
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
        if (option == nullptr) continue; // not an option: it stays in the token list only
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
