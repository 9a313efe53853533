// Entering the bytecode interpreter and calling built-ins from it, each beside Lua 5.4 through its
// C API in this process: an empty script entered from native code against lua_pcall of an empty
// Lua function, and 10^6 calls of a counting built-in that drives the loop's branch against Lua
// calling a C function as often.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../../shared/bench-anchors/core/lua_support.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMInstruction.h"

namespace {

constexpr uint32_t I = VM_TYPE_INT, V = VM_TYPE_VARIABLE;
constexpr int64_t kCalls = 1000000;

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
)";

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
    static const uint32_t countdown = [] {
        Function_Add("bench_countdown", F_BenchCountdown, 0, 1);
        return uint32_t(Function_FindBuiltin("bench_countdown"));
    }();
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

void BM_CFunctionCallsLua(benchmark::State& state)
{
    LuaBench lua(kLua);
    lua_register(lua.L, "countdown", LuaCountdown);
    for (auto _ : state) {
        s_left = kCalls;
        lua.Call("calls", kCalls);
    }
    state.counters["left"] = double(s_left);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CFunctionCallsLua)->Unit(benchmark::kMillisecond);

} // namespace
