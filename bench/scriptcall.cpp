// What compiled script code pays for the kit: a member read and write through an interned name
// (the runtime's variable access) against the raw member slot, and one compiled script calling
// another, directly and through a function link.

#include <benchmark/benchmark.h>

#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/ObjectTable.h"
#include "script/CodeTable.h"
#include "script/Kit.h"

using namespace twl;

TWL_EXTERN_SCRIPT(bench_add);

namespace {

const Name n_speed("speed");
const Function f_bench_add("twl_Script_bench_add");

PTObjectBase* MakeLane()
{
    PTObjectBase* lane = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    set(lane, n_speed, Real(1));
    return lane;
}

void Release(PTObjectBase* object)
{
    FreeObject(object, false);
    FreeObjectPools();
}

void BM_MemberGetRawSlot(benchmark::State& state)
{
    PTObjectBase* lane = MakeLane();
    const int32_t id = n_speed.id();
    RValue read;
    RValue_MakeUndefined(&read);
    for (auto _ : state) {
        RValue_Copy(&read, lane->FindVariable(id));
        benchmark::DoNotOptimize(read.val);
    }
    Release(lane);
}
BENCHMARK(BM_MemberGetRawSlot);

void BM_MemberGetByName(benchmark::State& state)
{
    PTObjectBase* lane = MakeLane();
    for (auto _ : state) {
        Value read = get(lane, n_speed);
        benchmark::DoNotOptimize(read.raw()->val);
    }
    Release(lane);
}
BENCHMARK(BM_MemberGetByName);

void BM_MemberSetRawSlot(benchmark::State& state)
{
    PTObjectBase* lane = MakeLane();
    const int32_t id = n_speed.id();
    RValue written;
    RValue_MakeReal(&written, 0);
    for (auto _ : state) {
        written.val += 1;
        RValue_Assign(lane->FindVariable(id), &written);
    }
    benchmark::DoNotOptimize(lane->FindVariable(id)->val);
    Release(lane);
}
BENCHMARK(BM_MemberSetRawSlot);

void BM_MemberSetByName(benchmark::State& state)
{
    PTObjectBase* lane = MakeLane();
    Value written = Real(0);
    const Value one = Real(1);
    for (auto _ : state) {
        written += one;
        set(lane, n_speed, written);
    }
    Release(lane);
}
BENCHMARK(BM_MemberSetByName);

// The call one compiled script makes to another: arguments packed, frame linked, body run,
// result handed back.
void BM_ScriptCallDirect(benchmark::State& state)
{
    const Value a = Real(2);
    const Value b = Real(3);
    for (auto _ : state) {
        Value sum = Call(twl_Script_bench_add, nullptr, nullptr, a, b);
        benchmark::DoNotOptimize(sum.raw()->val);
    }
}
BENCHMARK(BM_ScriptCallDirect);

void BM_ScriptCallThroughFunctionLink(benchmark::State& state)
{
    CompiledCode_UseStandaloneScripts();
    const Value a = Real(2);
    const Value b = Real(3);
    for (auto _ : state) {
        Value sum = Call(f_bench_add, nullptr, nullptr, a, b);
        benchmark::DoNotOptimize(sum.raw()->val);
    }
    Function_ScriptHooks() = ScriptTableHooks{};
}
BENCHMARK(BM_ScriptCallThroughFunctionLink);

} // namespace

// 1 function bench_add(a, b) {
// 2     return a + b;
// 3 }
TWL_SCRIPT(bench_add)
{
    frame.line(2);
    return frame.arg(0) + frame.arg(1);
}
