// The input library's hot paths: the directional test the player's threshold lookup makes for
// every axis binding, a binding's label (computed by every setter and import), the makers, the
// import of an export record with its checks, and the key held now and the keyboard check, which
// the searches for fresh input and the game make several times a frame.

#include <benchmark/benchmark.h>

#include "KitBenchSupport.h"
#include "runner/builtins/Builtins.h"
#include "runner/shell/Wiring.h"
#include "inputlib/InputInternal.h"
#include "script/Kit.h"

using namespace twl;
using namespace inputlib;

namespace {

// Iterations between collections outside the timing, so garbage never piles up unbounded.
constexpr int64_t kCollectEvery = 256;

TWL_NAME(bench_caller);
TWL_NAME(bench_record);
TWL_NAME(bench_binding);

// The runtime as the runner has it once a game is loaded, and the library set up.
PTObjectBase* LibraryUp()
{
    static PTObjectBase* caller = [] {
        Wiring_Install();
        KitBench_RuntimeUp();
        RegisterAllFunctions();
        SetGlobal(n_bench_caller, Struct({}));
        PTObjectBase* made = GetGlobal(n_bench_caller).Raw()->AsObject();
        Call(twl_Script___input_initialize, made, nullptr);
        return made;
    }();
    return caller;
}

// Collects every kCollectEvery iterations, outside the timing.
class Collector {
public:
    explicit Collector(benchmark::State& state) : m_state(state) {}
    void Tick()
    {
        if (++m_since < kCollectEvery) return;
        m_state.PauseTiming();
        GCCollect();
        m_since = 0;
        m_state.ResumeTiming();
    }

private:
    benchmark::State& m_state;
    int64_t m_since = 0;
};

void BM_AxisIsDirectional(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    // The last directional control, and a button that matches none of the eight.
    const Value control = Real(state.range(0) ? 32788 : 32769);
    for (auto _ : state)
        benchmark::DoNotOptimize(Call(twl_Script___input_axis_is_directional, caller, nullptr, control));
}
BENCHMARK(BM_AxisIsDirectional)->Arg(1)->Arg(0);

void BM_BindingLabel(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    // A thumbstick direction, past the whole gamepad table; a key, through the key names.
    const bool axis = state.range(0) != 0;
    const Value type = axis ? kTypeGamepadAxis : kTypeKey;
    const Value value = Real(axis ? 32788 : 27);
    for (auto _ : state)
        benchmark::DoNotOptimize(Call(twl_Script___input_binding_get_label, caller, nullptr, type, value, Bool(true)));
}
BENCHMARK(BM_BindingLabel)->Arg(1)->Arg(0);

void BM_MakeGamepadButtonBinding(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    Collector collector(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Call(twl_Script_input_binding_gamepad_button, caller, nullptr, Real(32769)));
        collector.Tick();
    }
}
BENCHMARK(BM_MakeGamepadButtonBinding);

void BM_ImportRecord(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    SetGlobal(n_bench_record, Struct({{n_type, kTypeGamepadAxis},
                                      {n_value, Real(32786)},
                                      {n_axis_negative, Bool(true)},
                                      {n_gamepad_description, "Bench Pad"_s},
                                      {n_threshold_min, Real(0.25)},
                                      {n_threshold_max, Real(0.9)}}));
    const Value record = GetGlobal(n_bench_record);
    // Held where the collector sees it.
    SetGlobal(n_bench_binding, Call(twl_Script_input_binding_empty, caller, nullptr));
    const Value binding = GetGlobal(n_bench_binding);
    Collector collector(state);
    for (auto _ : state) {
        CallMember(binding, n___import, caller, record);
        collector.Tick();
    }
}
BENCHMARK(BM_ImportRecord);

void BM_KeyboardKey(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script___input_keyboard_key, caller, nullptr));
}
BENCHMARK(BM_KeyboardKey);

void BM_InputKeyboardCheck(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_keyboard_check, caller, nullptr, Real(65)));
}
BENCHMARK(BM_InputKeyboardCheck);

} // namespace
