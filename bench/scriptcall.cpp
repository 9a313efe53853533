// What compiled script code pays for the kit: a member read and write through an interned name
// against the raw member slot, a method call o.m(1), one compiled script calling another
// directly and through a function link, and a string literal compared in a loop (which must
// allocate nothing: the memory manager's count of blocks handed out is reported per
// iteration).

#include <benchmark/benchmark.h>

#include "KitBenchSupport.h"
#include "core/MemoryManager.h"
#include "script/Kit.h"

using namespace twl;

namespace {

TWL_NAME(bench_a);
TWL_NAME(bench_b);
TWL_NAME(bench_c);
TWL_NAME(bench_d);
TWL_NAME(bench_m);
TWL_FUNCTION(twl_Script_bench_add);

// A struct of four members, as the anchors' Lua table.
Value FourMembers()
{
    return Struct({{n_bench_a, Real(1)}, {n_bench_b, Real(2)}, {n_bench_c, Real(3)}, {n_bench_d, Real(4)}});
}

void BM_MemberGetRawSlot(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value lane = FourMembers();
    PTObjectBase* object = lane.Raw()->AsObject();
    const int32_t id = n_bench_b.Id();
    RValue read;
    RValue_MakeUndefined(&read);
    for (auto _ : state) {
        RValue_Copy(&read, object->FindVariable(id));
        benchmark::DoNotOptimize(read.RawPayload());
    }
}
BENCHMARK(BM_MemberGetRawSlot);

void BM_MemberGetByName(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value lane = FourMembers();
    for (auto _ : state) {
        Value read = Get(lane, n_bench_b);
        benchmark::DoNotOptimize(read.Raw()->RawPayload());
    }
}
BENCHMARK(BM_MemberGetByName);

void BM_MemberSetRawSlot(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value lane = FourMembers();
    PTObjectBase* object = lane.Raw()->AsObject();
    const int32_t id = n_bench_b.Id();
    RValue written;
    RValue_MakeReal(&written, 0);
    for (auto _ : state) {
        written.UpdateReal(written.AsReal() + 1);
        RValue_Assign(object->FindVariable(id), &written);
    }
    benchmark::DoNotOptimize(object->FindVariable(id)->RawPayload());
}
BENCHMARK(BM_MemberSetRawSlot);

void BM_MemberSetByName(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value lane = FourMembers();
    Value written = Real(0);
    const Value one = Real(1);
    for (auto _ : state) {
        written += one;
        Set(lane, n_bench_b, written);
    }
    benchmark::DoNotOptimize(Get(lane, n_bench_b).Raw()->RawPayload());
}
BENCHMARK(BM_MemberSetByName);

// lane.bench_m(1): the member holds an unbound method of a compiled script, which runs with
// the struct as self.
void BM_MethodCall(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value lane = FourMembers();
    Set(lane, n_bench_m, Method(twl_Script_bench_add_one));
    const Value one = Real(1);
    for (auto _ : state) {
        Value sum = CallMember(lane, n_bench_m, nullptr, one);
        benchmark::DoNotOptimize(sum.Raw()->RawPayload());
    }
}
BENCHMARK(BM_MethodCall);

// The call one compiled script makes to another: arguments packed, frame linked, body run,
// result handed back.
void BM_ScriptCallDirect(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value a = Real(2);
    const Value b = Real(3);
    for (auto _ : state) {
        Value sum = Call(twl_Script_bench_add, nullptr, nullptr, a, b);
        benchmark::DoNotOptimize(sum.Raw()->RawPayload());
    }
}
BENCHMARK(BM_ScriptCallDirect);

void BM_ScriptCallThroughFunctionLink(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value a = Real(2);
    const Value b = Real(3);
    for (auto _ : state) {
        Value sum = Call(f_twl_Script_bench_add, nullptr, nullptr, a, b);
        benchmark::DoNotOptimize(sum.Raw()->RawPayload());
    }
}
BENCHMARK(BM_ScriptCallThroughFunctionLink);

// how == "raise" for a string how, as compiled code writes it: no allocation at all.
void BM_StringLiteralCompare(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value how = String("raise");
    const int64_t before = MemoryManager::AllocationCount();
    int64_t equal = 0;
    for (auto _ : state) equal += how == "raise"_s ? 1 : 0;
    benchmark::DoNotOptimize(equal);
    state.counters["allocations"] = benchmark::Counter(double(MemoryManager::AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StringLiteralCompare);

// The same with the text made into a value each time, as literals were written before.
void BM_StringMadeEachTimeCompare(benchmark::State& state)
{
    KitBench_RuntimeUp();
    const Value how = String("raise");
    const int64_t before = MemoryManager::AllocationCount();
    int64_t equal = 0;
    for (auto _ : state) equal += how == String("raise") ? 1 : 0;
    benchmark::DoNotOptimize(equal);
    state.counters["allocations"] = benchmark::Counter(double(MemoryManager::AllocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StringMadeEachTimeCompare);

} // namespace

// 1 function bench_add(a, b) {
// 2     return a + b;
// 3 }
TWL_SCRIPT(bench_add)
{
    frame.Line(2);
    return frame.Arg(0) + frame.Arg(1);
}

// 1 function bench_add_one(a) {
// 2     return a + 1;
// 3 }
TWL_SCRIPT(bench_add_one)
{
    frame.Line(2);
    return frame.Arg(0) + Real(1);
}
