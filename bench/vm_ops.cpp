// The bytecode interpreter's operators and variable access, each program beside the same program
// in Lua 5.4 through its C API in this process: a loop on int32 locals, recursive fib(27) through
// script calls, and a struct member's reads and writes. One run each. The loop and fib run in the
// general spellings too (push.v local.x for push.l.v, push.v arg.argument0 for argscope.#0), which
// should cost what the fast ones cost; and the loop in the debugger's loop, a debugger attached
// but nothing armed.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "lua_support.h"
#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/CompiledServices.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "runner/data/Code.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMInstruction.h"

namespace {

constexpr uint32_t D = VM_TYPE_DOUBLE, I = VM_TYPE_INT, V = VM_TYPE_VARIABLE;

constexpr uint32_t Word(uint8_t opcode, uint32_t first = 0, uint32_t second = 0, int32_t immediate = 0)
{
    return uint32_t(opcode) << 24 | (second & 0xF) << 20 | (first & 0xF) << 16 | (uint32_t(immediate) & 0xFFFF);
}
// An operator on left (second type) and right (first type), mode in bits 8-11.
constexpr uint32_t Op(uint8_t opcode, uint32_t left, uint32_t right, uint32_t mode = 0)
{
    return Word(opcode, right, left, int32_t(mode << 8));
}
constexpr uint32_t Branch(uint8_t opcode, int32_t units)
{
    return uint32_t(opcode) << 24 | (uint32_t(units) & 0x7FFFFF);
}
constexpr uint32_t Ref(int32_t id)
{
    return uint32_t(id) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
}

constexpr int32_t kI = 100000, kS = 100001, kP = 100002, kX = 100010;

// i += 1; s += i * 3 % 7 while i < n, on the locals i and s (int32 at the start); general: each
// local read as push.v local.x rather than push.l.v.
std::vector<uint32_t> IntLoop(int32_t n, bool general = false)
{
    const uint32_t local = general ? Word(0xC0, V, 0, -7) : Word(0xC1, V);
    return {
        local, Ref(kI), Word(0x84, I, 0, 1), Op(0x0C, V, I), Word(0x45, V, V, -7), Ref(kI),             // i += 1
        local, Ref(kS), local, Ref(kI), Word(0x84, I, 0, 3), Op(0x08, V, I),                            // s, i * 3
        Word(0x84, I, 0, 7), Op(0x0B, V, I), Op(0x0C, V, V), Word(0x45, V, V, -7), Ref(kS),             // % 7; s +=
        local, Ref(kI), Word(0xC0, I), uint32_t(n), Op(0x15, V, I, 1), Branch(0xB7, -22),               // i < n
    };
}

// p.x += 1 while i < n: p a struct in a local, read and written through a value on the stack.
std::vector<uint32_t> MemberLoop(int32_t n)
{
    return {
        Word(0xC1, V), Ref(kP), Word(0xC0, V, 0, -9), Ref(kX), Word(0x84, I, 0, 1), Op(0x0C, V, I), // p.x + 1
        Word(0xC1, V), Ref(kP), Word(0x45, V, V, -9), Ref(kX),                                      // p.x =
        Word(0xC1, V), Ref(kI), Word(0x84, I, 0, 1), Op(0x0C, V, I), Word(0x45, V, V, -7), Ref(kI), // i += 1
        Word(0xC1, V), Ref(kI), Word(0xC0, I), uint32_t(n), Op(0x15, V, I, 1), Branch(0xB7, -21),   // i < n
    };
}

// The id of argument0, the runner's built-in variables registered as it registers them (no
// getters: the interpreter reads arguments itself).
uint32_t Argument0()
{
    static const uint32_t id = [] {
        if (FindBuiltinVariable("argument_relative") < 0) {
            AddBuiltinVariable("argument_relative", nullptr, nullptr, 0);
            AddBuiltinVariable("argument", nullptr, nullptr, 0);
            for (int n = 0; n < 16; ++n)
                AddBuiltinVariable(("argument" + std::to_string(n)).c_str(), nullptr, nullptr, 0);
        }
        return uint32_t(FindBuiltinVariable("argument_relative") + 2);
    }();
    return id;
}

// fib(n): n < 2 ? n : fib(n - 1) + fib(n - 2), calling itself as script 0 (call.i 100000); its
// argument read by the -13 target (argscope.#0), or in general as argument0 (arg.argument0).
std::vector<uint32_t> Fib(bool general = false)
{
    const uint32_t push = general ? Word(0xC0, V, 0, -15) : Word(0xC0, V, 0, -13);
    const uint32_t arg0 = general ? Ref(int32_t(Argument0())) : Ref(0);
    return {
        push, arg0, Word(0x84, I, 0, 2), Op(0x15, V, I, 1), Branch(0xB8, 4), // if n < 2
        push, arg0, Word(0x9C, V),                                        // return n
        push, arg0, Word(0x84, I, 0, 1), Op(0x0D, V, I), Word(0xD9, I, 0, 1), 100000u,
        push, arg0, Word(0x84, I, 0, 2), Op(0x0D, V, I), Word(0xD9, I, 0, 1), 100000u,
        Op(0x0C, V, V), Word(0x9C, V),
    };
}

const char* const kLua = R"(
function int_loop(n)
    local i, s = 0, 0
    repeat
        i = i + 1
        s = s + i * 3 % 7
    until not (i < n)
    return s
end
function fib(n)
    if n < 2 then return n end
    return fib(n - 1) + fib(n - 2)
end
function member_loop(n)
    local p = { x = 0 }
    local i = 0
    repeat
        p.x = p.x + 1
        i = i + 1
    until not (i < n)
    return p.x
end
)";

// Runs the words once with a fresh locals object of 4 slots, set up by prepare.
template <class Prepare>
double RunWords(std::vector<uint32_t>& words, Prepare prepare, int32_t result)
{
    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), int32_t(words.size() * 4), 4, 0);
    PTObjectBase* locals = MakeLocalsObject(4);
    prepare(locals);
    VM::Exec(&buffer, 0, "vm_ops", nullptr, nullptr, nullptr, locals, 0, nullptr);
    RValue* slot = &locals->m_slots[result - kI];
    return slot->Kind() == VALUE_INT32 ? slot->AsInt32() : slot->Kind() == VALUE_REAL ? slot->AsReal() : -1;
}

// debugger: in the debugger's loop, as while a debugger is attached with no breakpoint, step or
// pause request (its service, due every VM_DEBUG_SERVICE_INSTRUCTIONS, does nothing here).
void IntLoopBytecode(benchmark::State& state, bool general, bool debugger = false)
{
    std::vector<uint32_t> words = IntLoop(10000000, general);
    VMDebuggerHooks& hooks = VMExec_DebuggerHooks();
    if (debugger) {
        hooks.attached = [] { return true; };
        hooks.quiet = [] { return true; };
        hooks.service = [] {};
    }
    double s = 0;
    for (auto _ : state) {
        s = RunWords(
            words,
            [](PTObjectBase* locals) {
                RValue_MakeInt32(&locals->m_slots[0], 0);
                RValue_MakeInt32(&locals->m_slots[1], 0);
            },
            kS);
    }
    if (debugger) hooks = {};
    state.counters["s"] = s;
}

void BM_IntLoopBytecode(benchmark::State& state)
{
    IntLoopBytecode(state, false);
}
BENCHMARK(BM_IntLoopBytecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IntLoopGeneralSpellingBytecode(benchmark::State& state)
{
    IntLoopBytecode(state, true);
}
BENCHMARK(BM_IntLoopGeneralSpellingBytecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IntLoopDebuggerBytecode(benchmark::State& state)
{
    IntLoopBytecode(state, false, true);
}
BENCHMARK(BM_IntLoopDebuggerBytecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IntLoopLua(benchmark::State& state)
{
    LuaBench lua(kLua);
    double s = 0;
    for (auto _ : state) s = lua.Call("int_loop", 10000000);
    state.counters["s"] = s;
}
BENCHMARK(BM_IntLoopLua)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemberLoopBytecode(benchmark::State& state)
{
    std::vector<uint32_t> words = MemberLoop(1000000);
    RValue p;
    RValue_MakeUndefined(&p);
    MakeStructValue(&p);
    double x = 0;
    for (auto _ : state) {
        RValue zero;
        RValue_MakeReal(&zero, 0);
        Variable_SetValueObject(p.AsObject(), kX, ARRAY_INDEX_NONE, &zero);
        RunWords(
            words,
            [&](PTObjectBase* locals) {
                RValue_MakeReal(&locals->m_slots[0], 0);
                RValue_CopyWithRef(&locals->m_slots[2], &p);
            },
            kI);
        RValue read;
        RValue_MakeUndefined(&read);
        Variable_GetValueObject(p.AsObject(), kX, ARRAY_INDEX_NONE, &read);
        x = read.AsReal();
    }
    state.counters["x"] = x;
}
BENCHMARK(BM_MemberLoopBytecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MemberLoopLua(benchmark::State& state)
{
    LuaBench lua(kLua);
    double x = 0;
    for (auto _ : state) x = lua.Call("member_loop", 1000000);
    state.counters["x"] = x;
}
BENCHMARK(BM_MemberLoopLua)->Iterations(1)->Unit(benchmark::kMillisecond);

CCode* s_fibCode = nullptr;

void FibBytecode(benchmark::State& state, bool general)
{
    std::vector<uint32_t> words = Fib(general);
    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), int32_t(words.size() * 4), 0, 1);
    CCode code(0, 0);
    code.m_buffer = &buffer;
    code.m_entry = 0;
    code.m_arguments = 1;
    code.m_name = "fib";
    s_fibCode = &code;
    VMExec_Hooks().scriptCode = [](int32_t) { return s_fibCode; };
    double f = 0;
    for (auto _ : state) {
        RValue n;
        RValue_MakeReal(&n, 27);
        RValue result;
        RValue_MakeUndefined(&result);
        VM::Exec(&buffer, 0, "fib", nullptr, nullptr, &result, nullptr, 1, &n);
        f = result.Kind() == VALUE_REAL ? result.AsReal() : -1;
    }
    VMExec_Hooks().scriptCode = nullptr;
    state.counters["fib"] = f;
}

void BM_FibBytecode(benchmark::State& state)
{
    FibBytecode(state, false);
}
BENCHMARK(BM_FibBytecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FibGeneralSpellingBytecode(benchmark::State& state)
{
    FibBytecode(state, true);
}
BENCHMARK(BM_FibGeneralSpellingBytecode)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FibLua(benchmark::State& state)
{
    LuaBench lua(kLua);
    double f = 0;
    for (auto _ : state) f = lua.Call("fib", 27);
    state.counters["fib"] = f;
}
BENCHMARK(BM_FibLua)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
