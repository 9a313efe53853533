// Entering the bytecode interpreter and calling built-ins from it, each beside Lua 5.4 through its
// C API in this process: an empty script entered from native code against lua_pcall of an empty
// Lua function, 10^6 calls of a counting built-in that drives the loop's branch against Lua
// calling a C function as often, and 10^4 throws caught in a loop of a function of some 200
// instructions against Lua's pcall of error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "lua_support.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/StructOps.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMInstruction.h"

namespace {

constexpr uint32_t I = VM_TYPE_INT, V = VM_TYPE_VARIABLE;
constexpr int64_t kCalls = 1000000;
constexpr int64_t kThrows = 10000;

constexpr uint32_t Word(uint8_t opcode, uint32_t first = 0, uint32_t second = 0, int32_t immediate = 0)
{
    return uint32_t(opcode) << 24 | (second & 0xF) << 20 | (first & 0xF) << 16 | (uint32_t(immediate) & 0xFFFF);
}
constexpr uint32_t Branch(uint8_t opcode, int32_t units)
{
    return uint32_t(opcode) << 24 | (uint32_t(units) & 0x7FFFFF);
}

int64_t s_left = 0;

// The counting built-in: the calls still to make after this one.
TWL_BUILTIN(F_BenchCountdown)
{
    (void)self, (void)other, (void)argc, (void)args;
    RValue_MakeReal(result, double(--s_left));
}

int LuaCountdown(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(--s_left));
    return 1;
}

const char* const kLua = R"(
function empty()
end
function calls(n)
    repeat
        local left = countdown()
    until left == 0
end
function throws(n)
    repeat
        pcall(error, 1)
    until countdown() == 0
end
)";

uint32_t CountdownId()
{
    static const uint32_t id = [] {
        if (Function_FindBuiltin("bench_countdown") < 0) Function_Add("bench_countdown", F_BenchCountdown, 0, 1);
        return uint32_t(Function_FindBuiltin("bench_countdown"));
    }();
    return id;
}

void BM_EnterEmptyScriptBytecode(benchmark::State& state)
{
    std::vector<uint32_t> words = {Word(0x9D, I)}; // exit.i
    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), int32_t(words.size() * 4), 0, 0);
    for (auto _ : state) VM::Exec(&buffer, 0, "empty", nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}
BENCHMARK(BM_EnterEmptyScriptBytecode);

void BM_EnterEmptyFunctionLua(benchmark::State& state)
{
    LuaBench lua(kLua);
    for (auto _ : state) {
        lua_getglobal(lua.L, "empty");
        if (lua_pcall(lua.L, 0, 0, 0) != LUA_OK) state.SkipWithError("empty() failed");
    }
}
BENCHMARK(BM_EnterEmptyFunctionLua);

void BM_BuiltinCallsBytecode(benchmark::State& state)
{
    const uint32_t countdown = CountdownId();
    // top: call.i bench_countdown 0; push.i 0; set.i.v ne; bt @top
    std::vector<uint32_t> words = {
        Word(0xD9, I, 0, 0), countdown, Word(0x84, I, 0, 0), Word(0x15, I, V, 4 << 8), Branch(0xB7, -4),
    };
    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), int32_t(words.size() * 4), 0, 0);
    for (auto _ : state) {
        s_left = kCalls;
        VM::Exec(&buffer, 0, "calls", nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }
    state.counters["left"] = double(s_left);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BuiltinCallsBytecode)->Unit(benchmark::kMillisecond);

// Lua's function `name`(count), which calls countdown count times, run as the bytecode rows run.
void RunLuaCountdown(benchmark::State& state, const char* name, int64_t count)
{
    LuaBench lua(kLua);
    lua_register(lua.L, "countdown", LuaCountdown);
    for (auto _ : state) {
        s_left = count;
        lua.Call(name, count);
    }
    state.counters["left"] = double(s_left);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_CFunctionCallsLua(benchmark::State& state)
{
    RunLuaCountdown(state, "calls", kCalls);
}
BENCHMARK(BM_CFunctionCallsLua)->Unit(benchmark::kMillisecond);

// A function of some 200 instructions (a run of pushes and pops first) whose loop throws a value
// and catches it, once per countdown call:
// top: try_hook(@catch, -1); throw 1; exit
// catch: try_unhook; finish_catch; popz.v; countdown; push.i 0; set.i.v ne; bt @top; exit
std::vector<uint32_t> ThrowLoop()
{
    if (Function_FindBuiltin("@@try_hook@@") < 0) RegisterStructFunctions();
    const auto id = [](const char* name) { return uint32_t(Function_FindBuiltin(name)); };
    const auto value = [](std::vector<uint32_t>& words, int32_t n) {
        words.push_back(Word(0x84, I, 0, n));
        words.push_back(Word(0x07, I, V));
    };
    const auto call = [&](std::vector<uint32_t>& words, const char* name, int32_t argc) {
        words.push_back(Word(0xD9, I, 0, argc));
        words.push_back(id(name));
        words.push_back(Word(0x9E, V));
    };
    std::vector<uint32_t> words;
    for (int i = 0; i < 90; ++i) words.push_back(Word(0x84, I, 0, i)), words.push_back(Word(0x9E, I));
    const int32_t top = int32_t(words.size());
    value(words, -1);
    const size_t catchAt = words.size();
    value(words, 0);
    call(words, "@@try_hook@@", 2);
    value(words, 1);
    call(words, "@@throw@@", 1);
    words.push_back(Word(0x9D, I));
    words[catchAt] = Word(0x84, I, 0, int32_t(words.size() * 4));
    call(words, "@@try_unhook@@", 0);
    call(words, "@@finish_catch@@", 0);
    words.push_back(Word(0x9E, V));
    words.push_back(Word(0xD9, I, 0, 0));
    words.push_back(CountdownId());
    words.push_back(Word(0x84, I, 0, 0));
    words.push_back(Word(0x15, I, V, 4 << 8));
    words.push_back(Branch(0xB7, top - int32_t(words.size())));
    words.push_back(Word(0x9D, I));
    return words;
}

void BM_ThrowLoopBytecode(benchmark::State& state)
{
    std::vector<uint32_t> words = ThrowLoop();
    Exception_InterpreterHooks().unwindToHandler = VM_UnwindToHandler;
    Exception_InterpreterHooks().tryHook = VM_TryHook;
    Exception_InterpreterHooks().tryUnhook = VM_TryUnhook;
    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), int32_t(words.size() * 4), 0, 0);
    for (auto _ : state) {
        s_left = kThrows;
        VM::Exec(&buffer, 0, "throws", nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }
    Exception_InterpreterHooks() = ExceptionInterpreterHooks{};
    state.counters["left"] = double(s_left);
    state.SetItemsProcessed(state.iterations() * kThrows);
}
BENCHMARK(BM_ThrowLoopBytecode)->Unit(benchmark::kMillisecond);

void BM_ThrowLoopLua(benchmark::State& state)
{
    RunLuaCountdown(state, "throws", kThrows);
}
BENCHMARK(BM_ThrowLoopLua)->Unit(benchmark::kMillisecond);

} // namespace
