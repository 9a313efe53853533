// Text files line by line: file_text_readln through the built-in table over a 10 MB file of
// 200,000 lines, beside std::getline over the same bytes in memory (the goal: within 2x), and
// beside the floor every line's result stands on: making and releasing a string value of it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/FileBuiltins.h"
#include "lib/LoadSave.h"

namespace {

constexpr int kLines = 200000;
constexpr int kLineBytes = 52; // with its carriage return and line feed: 10.4 MB in all

std::string Text()
{
    std::string text;
    text.reserve(size_t(kLines) * kLineBytes);
    for (int i = 0; i < kLines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(kLineBytes - 2, 'x');
        text += line + "\r\n";
    }
    return text;
}

// The file in a folder that is both the game directory and the save area, and the file
// built-ins in a table of their own; the memory manager's pools on, as the runner starts them.
struct Setting {
    Setting()
    {
        MemoryManager::Init();
        folder = std::filesystem::temp_directory_path() / ("bench_files_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        bytes = Text();
        std::ofstream(folder / "lines.txt", std::ios::binary) << bytes;
        LoadSave_SetCurrentDirectory(folder.c_str());
        LoadSave_SetDirectories(folder.c_str(), folder.c_str());
        Code_Function_Free();
        RegisterFileFunctions();
    }
    ~Setting()
    {
        File_CloseAll();
        Code_Function_Free();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::string bytes;
};

Setting& TheSetting()
{
    static Setting setting;
    return setting;
}

// One call through the table, as compiled code makes it: the argument pointers on the stack.
RValue CallBuiltin(int32_t id, std::initializer_list<RValue*> args)
{
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltinByIndex(nullptr, nullptr, &result, int(args.size()), id, const_cast<RValue**>(args.begin()));
    return result;
}

void BM_FileTextReadlnThroughTheTable(benchmark::State& state)
{
    TheSetting();
    const int32_t open = Function_FindBuiltin("file_text_open_read");
    const int32_t readln = Function_FindBuiltin("file_text_readln");
    const int32_t close = Function_FindBuiltin("file_text_close");
    RValue name;
    RValue_MakeString(&name, "lines.txt");
    int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RValue slot = CallBuiltin(open, {&name});
        state.ResumeTiming();
        for (int i = 0; i < kLines; ++i) {
            RValue line = CallBuiltin(readln, {&slot});
            benchmark::DoNotOptimize(line.pRefString);
            RValue_Free(&line);
        }
        lines += kLines;
        state.PauseTiming();
        RValue done = CallBuiltin(close, {&slot});
        RValue_Free(&done);
        state.ResumeTiming();
    }
    RValue_Free(&name);
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(lines * kLineBytes);
}
BENCHMARK(BM_FileTextReadlnThroughTheTable)->Unit(benchmark::kMillisecond);

void BM_GetlineInMemory(benchmark::State& state)
{
    const std::string& bytes = TheSetting().bytes;
    int64_t lines = 0;
    for (auto _ : state) {
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) {
            benchmark::DoNotOptimize(line.data());
            ++lines;
        }
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(lines * kLineBytes);
}
BENCHMARK(BM_GetlineInMemory)->Unit(benchmark::kMillisecond);

void BM_StringValuePerLine(benchmark::State& state)
{
    std::vector<std::string> lines;
    std::istringstream in(TheSetting().bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    int64_t count = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            RValue value;
            RValue_MakeString(&value, line.c_str());
            benchmark::DoNotOptimize(value.pRefString);
            RValue_Free(&value);
        }
        count += int64_t(lines.size());
    }
    state.SetItemsProcessed(count);
    state.SetBytesProcessed(count * kLineBytes);
}
BENCHMARK(BM_StringValuePerLine)->Unit(benchmark::kMillisecond);

} // namespace
