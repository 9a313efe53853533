// The input library's hot paths: the directional test the player's threshold lookup makes for
// every axis binding, a binding's label (computed by every setter and import), the makers, the
// import of an export record with its checks, the key held now and the keyboard check, which the
// searches for fresh input and the game make several times a frame; a verb state's clear and tick,
// which every player runs for every verb every frame, and the binding the source step reads for
// every verb and alternate. The last two each beside a plain C++ struct doing the same steps. And
// the library's start-up, whole and phase by phase. And the library's frame: the system tick with
// this game's shape (player 0 with the keyboard-and-mouse source and three verbs) and with four
// players sharing the source, 40 basic verbs of two key bindings each and 10 keys held; and the
// check the game's Step events make, input_check_pressed("select"). And the cursor ticks of four
// players (mouse, elastic, translation, circle limit) and input_cursor_x. Each beside a plain C++
// loop making the same decisions over plain structs. And the gamepad databases' start-up work: a
// mapping text of 2,000 lines loaded beside a plain split of it (one run: 31.3 ms against 1.34 ms,
// 23x, within the 30x it must stay), a 500-row type table through the library's CSV reader beside
// load_csv of the same file (977 us against 138 us, 7x, within 10x). And the gamepads: four pads
// mapped by the library from definitions of 20 controls, ticked (one run: 25.1 us against 0.72 us
// for the same 80 controls read once each through the kit, 35x, past the 5x it must stay within;
// a plain C++ reading of the entries 0.25 us), and one pad's discovery against a 2,000-line
// database and an empty one (135 us against 128 us, 1.05x, within 1.5x). And vibration: the
// four-player tick with each player on a pad of its own, with no events and with 8 per player of
// every kind (three runs under a machine load of 5 to 13: 117/111, 138/179, 176/163 us, 0.95x to
// 1.30x, within the 1.3x it must stay; the mix's cost is below the tick's own spread), and the
// same 32 events mixed by plain C++ (0.25 us). And the settings document of four players with two
// profiles of 60 verbs: the pretty export beside the compact one, also taken in turn in one
// benchmark (three runs under a machine load of 4 to 5: 4.05x, 4.05x, 4.36x, past the 3x it must
// stay within; 5.5x before the writer's calls were cut; the library's writer makes several script
// calls a value where json_stringify makes none: about 100 us for the same tree, json_parse of its
// text 570 to 820 us), and input_system_verify of its text beside input_system_import (2,800 to
// 3,324 us against 4,881 to 7,465 us, 0.4x to 0.7x, within 1.1x).
// And the verb checks beyond the seven on 60 held verbs of four players, each beside the check it
// must stay near and a plain C++ floor (medians of three runs under a machine load of 3 to 4):
// input_check_long 165 ns against input_check_pressed's 172 ns on the same verb (0.96x, within
// 1.5x), input_check_repeat 307 ns (1.78x, within 2x), input_check_press_most_recent over the 60
// verbs 8.7 us against 60 input_check calls' 6.4 us (1.36x, within 1.5x), input_xy on four
// analogue verbs 478 ns against four input_check calls' 582 ns (0.82x, within 1.5x); the
// four-player tick with 8 three-phase combos per player 131 us against 88 us without (1.48x), but
// 1.56x to 1.96x in other runs, so not reliably within the 1.5x it must stay (each waiting combo
// costs about 1.5 us a player a tick: its evaluation through the combo state's methods and its
// own verb state's tick; the tick without combos itself took 82 to 169 us from run to run on the
// shared machine) and with 16 two-verb chords 77 us against 59 us (1.30x, within 1.5x);
// input_binding_get_icon of the south
// face button on an "xbox one" pad 581 ns against its label's 139 ns (4.2x, past the 3x it must
// stay within: two binding tests through instanceof, two player checks and the gamepad lookups),
// 2.3 us for a player without a gamepad, whose lookup traces.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
#include <optional>
#include <string>

#include "../tests/support/EmptyGlobalObject.h"
#include "../tests/support/VirtualPads.h"
#include "RunnerBenchSupport.h"
#include "asset/AnimCurveBuiltins.h"
#include "core/Console.h"
#include "input/Gamepad.h"
#include "input/InputUpdate.h"
#include "lib/AnimCurve.h"
#include "lib/LoadSave.h"
#include "platform/GamepadHardware.h"
#include "platform/Window.h"
#include "runner/builtins/Builtins.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/Wiring.h"
#include "inputlib/InputInternal.h"
#include "inputlib/players/PlayerRecords.h"
#include "inputlib/system/InputInitialTables.h"
#include "inputlib/system/InputPlatform.h"
#include "inputlib/verbs/InputVerbsInternal.h"
#include "script/Kit.h"

using namespace twl;
using namespace inputlib;

namespace {

// Iterations between collections outside the timing, so garbage never piles up unbounded.
constexpr int64_t kCollectEvery = 256;

TWL_NAME(bench_caller);
TWL_NAME(bench_record);
TWL_NAME(bench_binding);
TWL_NAME(bench_verb_state);
TWL_NAME(bench_saved_basic_verbs);
TWL_NAME(bench_saved_all_verbs);

// The consoles quiet: the start-up's traces are written, to nowhere.
DummyConsole s_quiet;

// The runtime as the runner has it once a game is loaded, and the library set up.
PTObjectBase* LibraryUp()
{
    static PTObjectBase* caller = [] {
        RunnerBench_RuntimeUp();
        SetGlobal(n_bench_caller, Struct({}));
        PTObjectBase* made = GetGlobal(n_bench_caller).Raw()->AsObject();
        ConsoleRedirect debug(g_DebugConsole, &s_quiet);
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
    // A thumbstick direction, past the whole gamepad table (1); a key, through the key names (0);
    // the south face button, the icon bench's binding (2).
    const int64_t kind = state.range(0);
    const Value type = kind == 1 ? kTypeGamepadAxis : kind == 2 ? kTypeGamepadButton : kTypeKey;
    const Value value = Real(kind == 1 ? 32788 : kind == 2 ? 32769 : 27);
    for (auto _ : state)
        benchmark::DoNotOptimize(Call(twl_Script___input_binding_get_label, caller, nullptr, type, value, Bool(true)));
}
BENCHMARK(BM_BindingLabel)->Arg(1)->Arg(0)->Arg(2);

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

// The library's player 0 with this game's verbs (the start-up made them from the default profiles)
// and its profile keyboard_and_mouse active, as hot-swap leaves it once it has handed it the
// keyboard.
Value GamePlayer(PTObjectBase* caller)
{
    static const bool ready = [caller] {
        CallMember(GetGlobal(n___input_players).At(0), n___profile_set, caller, "keyboard_and_mouse"_s);
        return true;
    }();
    static_cast<void>(ready);
    return GetGlobal(n___input_players).At(0);
}

// A verb state's per-tick steps, as a player's tick runs them: __clear, this tick's reading (a key
// going down and up, or a stick moving through its range with the raw history), tick.
void BM_VerbStateClearTick(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const bool analogue = state.range(0) != 0;
    SetGlobal(n_bench_verb_state, GetByName(Get(GamePlayer(caller), n___verb_state_dict), "select"_s));
    const Value verb = GetGlobal(n_bench_verb_state);
    Set(verb, n_min_threshold, Real(analogue ? 0.3 : 0));
    Set(verb, n_max_threshold, Real(analogue ? 0.95 : 1));
    Set(verb, n_analogue, Bool(analogue));
    Set(verb, n_raw_analogue, Bool(analogue));
    const Value readings[] = {Real(0), Real(0.5), Real(1), Real(0.4)};
    double frame = 100;
    int64_t i = 0;
    Collector collector(state);
    for (auto _ : state) {
        SetGlobal(n___input_frame, Real(++frame));
        CallMember(verb, n___clear, caller);
        const Value& reading = readings[(i++ >> 2) & 3];
        Set(verb, n_value, reading);
        Set(verb, n_raw, reading);
        CallMember(verb, n_tick, caller);
        collector.Tick();
    }
}
BENCHMARK(BM_VerbStateClearTick)->Arg(0)->Arg(1);

// The floor: the same steps on a plain struct of doubles and flags.
struct VerbStateFloor {
    double previousValue = 0, value = 0, raw = 0, minThreshold = 0, maxThreshold = 1;
    bool analogue = false, rawAnalogue = false, previousRawAnalogue = false;
    bool press = false, held = false, release = false, previousHeld = false;
    bool doublePress = false, doubleHeld = false, doubleRelease = false;
    bool longPress = false, longHeld = false, longRelease = false, quickPress = false;
    bool inactive = false, groupInactive = false, consumed = false;
    double pressTime = -1, heldTime = -1, releaseTime = -1, doublePressTime = -1, doubleHeldTime = -1,
           doubleReleaseTime = -1, longPressTime = -1, longHeldTime = -1, longReleaseTime = -1, quickPressTime = -1;
    double toggleValue = 0, togglePrevValue = 0;
    std::array<double, 4> history{};
    double* lastInputTime = nullptr;

    void Clear()
    {
        previousValue = value;
        previousRawAnalogue = rawAnalogue;
        value = raw = 0;
        press = held = release = doublePress = doubleRelease = longPress = longRelease = quickPress = false;
        togglePrevValue = toggleValue;
        toggleValue = 0;
    }
    void Tick(double t, double currentTime, bool toggleOn, bool cooldownOn)
    {
        bool clearHistory = false;
        toggleValue = value;
        if (toggleOn) value = raw = 0;
        if (cooldownOn && releaseTime != -1 && t < releaseTime + 30) value = raw = 0;
        if (value > 0) {
            *lastInputTime = currentTime;
            held = true;
            heldTime = t;
        }
        if (held != previousHeld) {
            if (held) {
                consumed = false;
                if (pressTime != -1 && t - pressTime < 12) {
                    doublePress = doubleHeld = true;
                    doublePressTime = doubleHeldTime = t;
                }
                press = true;
                pressTime = t;
            } else {
                release = true;
                releaseTime = t;
                if (doubleHeld) {
                    doubleHeld = false;
                    doubleRelease = true;
                    doubleReleaseTime = t;
                }
            }
        }
        if (held) {
            if (t - pressTime > 10) {
                if (!longHeld) {
                    longPress = true;
                    longPressTime = t;
                }
                longHeld = true;
                longHeldTime = t;
            }
        } else {
            if (longHeld) {
                longRelease = true;
                longReleaseTime = t;
            }
            longHeld = false;
        }
        previousHeld = held;
        if (doubleHeld) doubleHeldTime = t;
        if (longHeld) longHeldTime = t;
        const bool nowInactive = groupInactive || consumed;
        if (nowInactive && !inactive) {
            clearHistory = true;
        } else if (rawAnalogue) {
            for (size_t k = history.size() - 1; k > 0; --k) history[k] = history[k - 1];
            history[0] = raw;
            if (previousValue < maxThreshold && value >= maxThreshold) {
                for (size_t k = 1; k <= 3; ++k) {
                    if (history[k] <= minThreshold) {
                        quickPress = true;
                        quickPressTime = t;
                        break;
                    }
                }
            }
        } else if (rawAnalogue != previousRawAnalogue) {
            clearHistory = true;
        }
        inactive = nowInactive;
        if (clearHistory) history = {};
    }
};

void BM_VerbStateClearTickFloor(benchmark::State& state)
{
    const bool analogue = state.range(0) != 0;
    double lastInputTime = 0;
    VerbStateFloor verb;
    verb.lastInputTime = &lastInputTime;
    verb.minThreshold = analogue ? 0.3 : 0;
    verb.maxThreshold = analogue ? 0.95 : 1;
    verb.analogue = verb.rawAnalogue = analogue;
    const double readings[] = {0, 0.5, 1, 0.4};
    double frame = 100;
    int64_t i = 0;
    for (auto _ : state) {
        verb.Clear();
        const double reading = readings[(i++ >> 2) & 3];
        verb.value = verb.raw = reading;
        // The two option switches are globals read each tick; the floor reads them from memory too.
        benchmark::DoNotOptimize(frame);
        verb.Tick(++frame, 5000, false, false);
        benchmark::DoNotOptimize(verb);
    }
}
BENCHMARK(BM_VerbStateClearTickFloor)->Arg(0)->Arg(1);

// The binding of a verb and alternate in the active profile, as the source step reads it.
void BM_BindingGet(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value player = GamePlayer(caller);
    const Value verb = "refund"_s;
    const Value alternate = Real(1);
    const Value active = Undefined();
    for (auto _ : state) benchmark::DoNotOptimize(CallMember(player, n___binding_get, caller, active, verb, alternate));
}
BENCHMARK(BM_BindingGet);

// The floor: the same steps over maps of profiles and verbs: the active name, its check, the
// profile, the verb's alternates, the element.
void BM_BindingGetFloor(benchmark::State& state)
{
    struct Binding {
        std::string label = "empty binding";
    };
    static Binding bindings[6];
    std::map<std::string, std::map<std::string, std::array<Binding*, 2>>> profiles;
    for (const char* profile : {"keyboard_and_mouse", "gamepad"})
        for (int v = 0; v < 3; ++v)
            profiles[profile][v == 0   ? "select"
                              : v == 1 ? "refund"
                                       : "cancel"] = {&bindings[2 * v], &bindings[2 * v + 1]};
    const std::optional<std::string> activeProfile = "keyboard_and_mouse";
    const std::string verb = "refund";
    const std::optional<std::string> asked;
    for (auto _ : state) {
        const std::optional<std::string>& name = asked ? asked : activeProfile;
        if (asked && !profiles.count(*asked)) state.SkipWithError("no profile");
        const Binding* binding = nullptr;
        if (name) {
            const auto& verbs = profiles.find(*name)->second;
            const auto found = verbs.find(verb);
            if (found != verbs.end()) binding = found->second[1];
        }
        benchmark::DoNotOptimize(binding);
    }
}
BENCHMARK(BM_BindingGetFloor);

// The library's frame with this game's shape: player 0 holds the keyboard-and-mouse source in
// its profile, nothing is pressed, hot-swap finds player 0 holding the source.
void BM_SystemTickGameShape(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value player = GamePlayer(caller);
    Call(twl_Script_input_source_set, caller, nullptr, GetGlobal(n___input_source_keyboard), Real(0));
    Collector collector(state);
    for (auto _ : state) {
        Call(twl_Script___input_system_tick, caller, nullptr);
        collector.Tick();
    }
    static_cast<void>(player);
    state.counters["ns/verb-player"] = benchmark::Counter(
        3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_SystemTickGameShape)->Unit(benchmark::kMicrosecond);

// The check the game's Step events make.
void BM_CheckPressed(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    GamePlayer(caller);
    const Value verb = "select"_s;
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_check_pressed, caller, nullptr, verb));
}
BENCHMARK(BM_CheckPressed);

// The floor of the check: the index tested, the verb found by name, inactive, cleared, the flag.
void BM_CheckPressedFloor(benchmark::State& state)
{
    struct Verb {
        bool inactive = false;
        bool press = false;
    };
    std::unordered_map<std::string, Verb> verbs[4];
    for (auto& player : verbs)
        for (const char* name : {"select", "refund", "cancel"}) player[name] = Verb{};
    const std::string verb = "select";
    const double playerIndex = 0;
    bool cleared = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cleared);
        bool answer = false;
        if (playerIndex >= 0 && playerIndex < 4) {
            const auto found = verbs[int(playerIndex)].find(verb);
            if (found == verbs[int(playerIndex)].end()) state.SkipWithError("no verb");
            answer = !found->second.inactive && !cleared && found->second.press;
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CheckPressedFloor);

constexpr int kBenchPlayers = 4;
constexpr int kBenchVerbs = 40;
constexpr int kBenchKeysHeld = 10;

// The verb of index v is bound to the keys 65 + v and 65 + v + 1 (some of them held).
int BenchKey(int v, int alternate)
{
    return 65 + (v + alternate) % 26;
}

// The window's messages of the held keys, down or up, and the frame's input update.
void SendHeldKeys(bool down)
{
    for (int k = 0; k < kBenchKeysHeld; ++k) {
        WindowMessage message;
        message.kind = down ? WindowMessageKind::KeyDown : WindowMessageKind::KeyUp;
        message.virtualKey = BenchKey(2 * k, 0);
        WndProc(message);
    }
    IO_UpdateFrame();
}

// Four players sharing the keyboard-and-mouse source in a profile of 40 basic verbs of two key
// bindings each, 10 keys held (as the window's messages leave them): the source mode manual, so
// the tick's work is the players'. The game's own verbs and players come back after.
class FourPlayers {
public:
    explicit FourPlayers(PTObjectBase* caller, int verbCount = kBenchVerbs) : m_caller(caller)
    {
        // The game's verb arrays are held where the collector sees them while the bench's replace
        // them: held only here, a collection freed them and the globals were given them back
        // dangling.
        SetGlobal(n_bench_saved_basic_verbs, GetGlobal(n___input_basic_verb_array));
        SetGlobal(n_bench_saved_all_verbs, GetGlobal(n___input_all_verb_array));
        m_savedMode = GetGlobal(n___input_source_mode);
        const Value names = Array();
        for (int v = 0; v < verbCount; ++v)
            Call(f_array_push, caller, nullptr, names, String(("verb" + std::to_string(v)).c_str()));
        SetGlobal(n___input_basic_verb_array, names);
        SetGlobal(n___input_all_verb_array, names);
        SetGlobal(n___input_source_mode, Int64(kSourceModeManual));
        const Value profile = "bench"_s;
        const Value keyboard = GetGlobal(n___input_source_keyboard);
        for (int p = 0; p < kBenchPlayers; ++p) {
            const Value player = GetGlobal(n___input_players).At(p);
            if (!CallMember(player, n___profile_exists, caller, profile))
                CallMember(player, n___profile_create, caller, profile);
            for (int v = 0; v < verbCount; ++v) {
                CallMember(player, n___verb_ensure, caller, profile, names.At(v));
                for (int a = 0; a < 2; ++a)
                    CallMember(player, n___binding_set, caller, profile, names.At(v), Real(a),
                               Call(twl_Script_input_binding_key, caller, nullptr, Real(BenchKey(v, a))));
            }
            Set(player, n___profile_name, profile);
            Set(player, n___source_array, Array(keyboard));
        }
        SendHeldKeys(true);
    }
    ~FourPlayers()
    {
        for (int p = 0; p < kBenchPlayers; ++p) {
            const Value player = GetGlobal(n___input_players).At(p);
            Set(player, n___profile_name, p == 0 ? "keyboard_and_mouse"_s : Undefined());
            Set(player, n___source_array, Array());
        }
        SetGlobal(n___input_basic_verb_array, GetGlobal(n_bench_saved_basic_verbs));
        SetGlobal(n___input_all_verb_array, GetGlobal(n_bench_saved_all_verbs));
        SetGlobal(n_bench_saved_basic_verbs, Undefined());
        SetGlobal(n_bench_saved_all_verbs, Undefined());
        SetGlobal(n___input_source_mode, m_savedMode);
        SendHeldKeys(false);
    }
    void Tick() { Call(twl_Script___input_system_tick, m_caller, nullptr); }

private:
    PTObjectBase* m_caller;
    Value m_savedMode;
};

void BM_SystemTickFourPlayers(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    FourPlayers players(caller);
    Collector collector(state);
    for (auto _ : state) {
        players.Tick();
        collector.Tick();
    }
    state.counters["ns/verb-player"] = benchmark::Counter(
        kBenchPlayers * kBenchVerbs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_SystemTickFourPlayers)->Unit(benchmark::kMicrosecond);

} // namespace

// A bench player's gamepad: the slot of its own index. The players keep the keyboard as their one
// source, whose key bindings a gamepad source would refuse.
TWL_SCRIPT(bench_own_gamepad)
{
    return Get(self, n___index);
}

namespace {

// The same four players, each also on a standard pad of its own (SDL's virtual pads in slots 0-3),
// with no vibration events (0) and with 8 running per player (8): two each of constant, pulse,
// curve (two channels) and envelope, none ending within the run. The pads' discovery is the first
// tick's, before the timing.
TWL_NAME(bench_curve);
TWL_NAME(__time);
const Name& n_time_played = n___time;

void BM_SystemTickFourPlayersVibrating(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    // The curve built-ins, which the runner registers for a game of the current data version.
    static const bool curves = (RegisterAnimCurveFunctions(), true);
    static_cast<void>(curves);
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    GamepadHardware_Set(GamepadHardware_Sdl());
    Gamepad_LoadBackEnd();
    Gamepad_Start(true);
    std::vector<std::unique_ptr<VirtualPad>> pads;
    for (int i = 0; i < kBenchPlayers; ++i) pads.push_back(std::make_unique<VirtualPad>(0x1234, uint16_t(i)));
    Gamepad_ScanXInput();
    {
        FourPlayers players(caller);
        SetGlobal(n___input_window_focus, Bool(true));
        for (int p = 0; p < kBenchPlayers; ++p)
            Set(GetGlobal(n___input_players).At(p), n___source_get_gamepad, Method(twl_Script_bench_own_gamepad));
        players.Tick();
        static bool curveMade = false;
        if (!std::exchange(curveMade, true)) {
            CAnimCurve* curve = AnimCurve_Create();
            std::vector<CAnimCurveChannel*> channels;
            for (float from : {0.0f, 1.0f}) {
                auto* channel = new CAnimCurveChannel();
                std::vector<CCurvePoint*> points;
                for (float x : {0.0f, 1.0f}) {
                    auto* point = new CCurvePoint();
                    point->m_posx = x;
                    point->m_value = x == 0 ? from : 1 - from;
                    points.push_back(point);
                }
                channel->SetPoints(std::move(points));
                channels.push_back(channel);
            }
            curve->SetChannels(std::move(channels));
            SetGlobal(n_bench_curve, Real(curve->m_slotIndex));
        }
        const Value forever = Real(1e9);
        for (int p = 0; p < kBenchPlayers && state.range(0) > 0; ++p) {
            const Value index = Real(p);
            for (int twice = 0; twice < 2; ++twice) {
                Call(twl_Script_input_vibrate_constant, caller, nullptr, Real(0.3), Real(0), forever, index);
                Call(twl_Script_input_vibrate_pulse, caller, nullptr, Real(0.5), Real(-0.5), Real(1e6), forever, index);
                Call(twl_Script_input_vibrate_curve, caller, nullptr, Real(0.8), GetGlobal(n_bench_curve), Real(0.25),
                     forever, index);
                Call(twl_Script_input_vibrate_adsr, caller, nullptr, Real(1), Real(0.5), Real(0), Real(10), Real(10),
                     forever, Real(10), index);
            }
        }
        int64_t events = 0;
        for (int p = 0; p < kBenchPlayers; ++p)
            events += Call(f_array_length, caller, nullptr,
                           Get(GetGlobal(n___input_players).At(p), n___vibration_event_array))
                          .ToInt64();
        if (events != kBenchPlayers * state.range(0)) state.SkipWithError("the events were not all taken");
        Collector collector(state);
        for (auto _ : state) {
            players.Tick();
            collector.Tick();
        }
        state.counters["events"] = double(events);
        // Frames the first player's first event has played: every tick's, when the mix ran.
        const Value first = Get(GetGlobal(n___input_players).At(0), n___vibration_event_array);
        if (events > 0) state.counters["frames_played"] = Get(first.At(0), n_time_played).ToReal();
        for (int p = 0; p < kBenchPlayers; ++p) {
            Call(twl_Script_input_vibrate_stop, caller, nullptr, Real(p));
            Call(f_variable_struct_remove, caller, nullptr, GetGlobal(n___input_players).At(p),
                 String(n___source_get_gamepad.Text()));
        }
    }
    pads.clear();
    Gamepad_ScanXInput();
    Call(twl_Script___input_system_tick, caller, nullptr);
    Gamepad_Shutdown();
    // The back end loaded again, as the built-ins' registration leaves it: shut down, the
    // gamepad reads of the benchmarks after this one reported a missing SDL subsystem.
    Gamepad_LoadBackEnd();
}
BENCHMARK(BM_SystemTickFourPlayersVibrating)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// The floor of the vibration above: 8 events per player in plain structs, ticked, panned, summed
// and scaled by the player's strength, the curve a linear lookup of two channels.
void BM_VibrationMixFloor(benchmark::State& state)
{
    struct Event {
        int kind; // 0 constant, 1 pulse, 2 curve, 3 envelope
        double strengthLeft, strengthRight;
        double time = 0, duration = 1e9;
        int phase = 0;
        double outLeft = 0, outRight = 0;
    };
    const auto pan = [](double strength, double pan, Event e) {
        e.strengthLeft = strength * std::clamp(1 - pan, 0.0, 1.0);
        e.strengthRight = strength * std::clamp(1 + pan, 0.0, 1.0);
        if (e.kind == 0) e.outLeft = e.strengthLeft, e.outRight = e.strengthRight;
        return e;
    };
    std::vector<std::vector<Event>> players(kBenchPlayers);
    for (auto& events : players)
        for (int twice = 0; twice < 2; ++twice) {
            events.push_back(pan(0.3, 0, {0, 0, 0}));
            events.push_back(pan(0.5, -0.5, {1, 0, 0}));
            events.push_back(pan(0.8, 0.25, {2, 0, 0}));
            events.push_back(pan(1, 0, {3, 0, 0}));
        }
    const double lengths[4] = {10, 10, 1e9, 10};
    std::vector<double> motors(size_t(2 * kBenchPlayers));
    for (auto _ : state) {
        for (int p = 0; p < kBenchPlayers; ++p) {
            double left = 0, right = 0;
            auto& events = players[size_t(p)];
            for (size_t i = 0; i < events.size();) {
                Event& e = events[i];
                bool alive = true;
                e.time += 1;
                const double t = e.time / e.duration;
                if (e.kind == 1) {
                    const double value = 0.5 + 0.5 * std::sin((t * (360 * 1e6 - 180)) * M_PI / 180);
                    e.outLeft = value * e.strengthLeft, e.outRight = value * e.strengthRight;
                } else if (e.kind == 2) {
                    const double c = std::clamp(t, 0.0, 1.0);
                    e.outLeft = std::clamp(c, 0.0, 1.0) * e.strengthLeft;
                    e.outRight = std::clamp(1 - c, 0.0, 1.0) * e.strengthRight;
                } else if (e.kind == 3) {
                    const double from[4] = {0, 1, 0.5, 0.5}, to[4] = {1, 0.5, 0.5, 0};
                    const double length = lengths[e.phase];
                    const double level = from[e.phase] +
                                         (to[e.phase] - from[e.phase]) * std::clamp(e.time / length, 0.0, 1.0);
                    e.outLeft = level * e.strengthLeft, e.outRight = level * e.strengthRight;
                    if (e.time > length) e.time -= length, ++e.phase;
                    alive = e.phase <= 3;
                }
                if (e.kind != 3) alive = e.time < e.duration;
                left += e.outLeft;
                right += e.outRight;
                if (alive)
                    ++i;
                else
                    events.erase(events.begin() + std::ptrdiff_t(i));
            }
            motors[size_t(2 * p)] = left;
            motors[size_t(2 * p + 1)] = right;
        }
        benchmark::DoNotOptimize(motors.data());
    }
}
BENCHMARK(BM_VibrationMixFloor)->Unit(benchmark::kMicrosecond);

// The floor of the players' part of a tick: for each player and verb, clear, the two keys looked
// up in a key table, tick; the same verb-state steps as the floor above.
// The plain tick of that many players and basic verbs, and per player that many two-verb chords
// (on while both verbs are held and were pressed within 5 frames of each other) and three-phase
// combos (press, hold, press, each within 20 frames), each with a verb state of its own.
void BenchTickFloor(benchmark::State& state, int players, int verbsPerPlayer, int chords = 0, int combos = 0)
{
    std::array<bool, 256> held{};
    for (int k = 0; k < kBenchKeysHeld; ++k) held[size_t(BenchKey(2 * k, 0))] = true;
    struct Bound {
        int keys[2];
    };
    std::vector<Bound> bindings;
    for (int v = 0; v < verbsPerPlayer; ++v) bindings.push_back({{BenchKey(v, 0), BenchKey(v, 1)}});
    std::vector<double> lastInput(size_t(players), 0);
    const int composites = chords + combos;
    const int statesPerPlayer = verbsPerPlayer + composites;
    std::vector<VerbStateFloor> verbs(size_t(players * statesPerPlayer));
    for (int p = 0; p < players; ++p)
        for (int v = 0; v < statesPerPlayer; ++v)
            verbs[size_t(p * statesPerPlayer + v)].lastInputTime = &lastInput[size_t(p)];
    struct Composite {
        int phase = 0;
        double start = -1;
    };
    std::vector<Composite> compositeStates(size_t(players * composites));
    double frame = 100;
    for (auto _ : state) {
        ++frame;
        benchmark::DoNotOptimize(held);
        for (int p = 0; p < players; ++p) {
            VerbStateFloor* own = &verbs[size_t(p * statesPerPlayer)];
            for (int v = 0; v < statesPerPlayer; ++v) own[v].Clear();
            for (int v = 0; v < verbsPerPlayer; ++v) {
                VerbStateFloor& verb = own[v];
                double value = 0;
                for (int key : bindings[size_t(v)].keys)
                    if (held[size_t(key)]) value = 1;
                verb.value = verb.raw = value;
                verb.Tick(frame, 5000, false, false);
            }
            for (int c = 0; c < composites; ++c) {
                Composite& composite = compositeStates[size_t(p * composites + c)];
                bool on = false;
                if (c < chords) {
                    const VerbStateFloor& a = own[(2 * c) % verbsPerPlayer];
                    const VerbStateFloor& b = own[(2 * c + 1) % verbsPerPlayer];
                    on = a.held && b.held && std::fabs(a.pressTime - b.pressTime) <= 5;
                } else {
                    const int first = (3 * (c - chords)) % verbsPerPlayer;
                    if (composite.phase > 0 && frame - composite.start > 20) composite.phase = 0;
                    const VerbStateFloor& verb = own[(first + composite.phase) % verbsPerPlayer];
                    if (composite.phase == 1 ? verb.held : verb.press) {
                        composite.start = frame;
                        if (++composite.phase == 3) {
                            composite.phase = 0;
                            on = true;
                        }
                    }
                }
                VerbStateFloor& verb = own[verbsPerPlayer + c];
                verb.value = verb.raw = on ? 1 : 0;
                verb.Tick(frame, 5000, false, false);
            }
        }
        benchmark::DoNotOptimize(verbs.data());
    }
    state.counters["ns/verb-player"] = benchmark::Counter(
        players * verbsPerPlayer, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

void BM_SystemTickGameShapeFloor(benchmark::State& state)
{
    BenchTickFloor(state, 1, 3);
}
BENCHMARK(BM_SystemTickGameShapeFloor)->Unit(benchmark::kMicrosecond);

void BM_SystemTickFourPlayersFloor(benchmark::State& state)
{
    BenchTickFloor(state, kBenchPlayers, kBenchVerbs);
}
BENCHMARK(BM_SystemTickFourPlayersFloor)->Unit(benchmark::kMicrosecond);

// The start-up as a game's first global script runs it, with this game's configuration: the
// globals emptied and the last start-up's time source destroyed between runs, outside the timing;
// the consoles quiet.
void BM_Initialize(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    ConsoleRedirect errors(g_ErrorConsole, &s_quiet);
    Collector collector(state);
    for (auto _ : state) {
        state.PauseTiming();
        const Value source = GetGlobal(n___input_time_source);
        if (Call(f_is_numeric, caller, nullptr, source)) Call(f_time_source_destroy, caller, nullptr, source);
        EmptyGlobalObject();
        SetGlobal(n_bench_caller, Object(caller)); // held where the collector sees it
        state.ResumeTiming();
        benchmark::DoNotOptimize(Call(twl_Script___input_initialize, caller, nullptr));
        collector.Tick();
    }
}
BENCHMARK(BM_Initialize)->Unit(benchmark::kMicrosecond);

// The start-up's phases alone, on a library set up, to give each one's share of the whole: the key
// names and ignored keys (into new tables), the platform's rules, the five players and thirteen
// sources, the default profiles' finalisation (on five new players, the verb lists emptied and the
// game's table made, in its phase), the check of the constants.
void BM_InitializePhase(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    const int64_t phase = state.range(0);
    const auto prepare = [&] {
        if (phase == 0) {
            SetGlobal(n___input_key_name_dict, Struct({}));
            SetGlobal(n___input_ignore_key_dict, Struct({}));
        } else if (phase == 3) {
            SetGlobal(n___input_default_player, New(twl_Script___input_class_player, caller, nullptr));
            Value players = Array(Undefined(), Undefined(), Undefined(), Undefined());
            for (int p = 0; p < 4; ++p) {
                players.SetAt(p, New(twl_Script___input_class_player, caller, nullptr));
                Set(players.At(p), n___index, Real(p));
            }
            SetGlobal(n___input_players, players);
            for (const Name* dict : {&n___input_basic_verb_dict, &n___input_all_verb_dict})
                SetGlobal(*dict, Struct({}));
            for (const Name* array : {&n___input_basic_verb_array, &n___input_all_verb_array})
                SetGlobal(*array, Array());
            SetGlobal(n___input_default_profile_dict, INPUT_DEFAULT_PROFILES(caller, nullptr));
            SetGlobal(n___input_initialization_phase, "__input_finalize_default_profiles"_s);
        }
    };
    Collector collector(state);
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        switch (phase) {
        case 0:
            InputSetKeyNames(caller, nullptr);
            InputIgnoreKeys(caller, nullptr);
            break;
        case 1:
            InputSetPlatformPermissions(caller, nullptr);
            InputDetectPlatform(caller, nullptr);
            break;
        case 2:
            for (int p = 0; p < 5; ++p) benchmark::DoNotOptimize(New(twl_Script___input_class_player, caller, nullptr));
            for (int g = 0; g < 13; ++g)
                benchmark::DoNotOptimize(
                    New(twl_Script___input_class_source, caller, nullptr, Int64(g ? 2 : 0), Real(g)));
            break;
        case 3:
            Call(twl_Script___input_finalize_default_profiles, caller, nullptr);
            break;
        case 4:
            Call(twl_Script___input_validate_macros, caller, nullptr);
            break;
        }
        collector.Tick();
    }
    SetGlobal(n___input_initialization_phase, kPhaseComplete);
}
BENCHMARK(BM_InitializePhase)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The cursor members the cursor ticks' bench sets, put back after it.
const Name* const kBenchCursorMembers[] = {&n___elastic_x,          &n___elastic_y, &n___elastic_strength,
                                           &n___translation_active, &n___limit_x,   &n___limit_y,
                                           &n___limit_radius};

// The cursor ticks of four players that follow the mouse (the pointer moved this tick), each with
// an elastic, a translation that never ends and a circle limit, and input_cursor_x; each beside a
// plain C++ version of the same steps. The players, their cursors and the pointer flag are put
// back after, so that the benchmarks run after it (in any order) see the game's players: left as
// ghosts, the system tick's hot-swap refused player 0.
void BM_CursorTicksFourPlayers(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value players = GetGlobal(n___input_players);
    const Value mouse = GetGlobal(n___input_source_mouse);
    const Value savedMoved = GetGlobal(n___input_pointer_moved);
    std::vector<Value> cursors;
    struct Saved {
        Value ghost;
        bool hadMouse = false;
        std::vector<Value> cursor;
    };
    std::vector<Saved> saved;
    for (int32_t p = 0; p < kBenchPlayers; ++p) {
        const Value player = players.At(p);
        const Value cursor = Get(player, n___cursor);
        Saved& was = saved.emplace_back();
        was.ghost = Get(player, n___ghost);
        was.hadMouse = bool(CallMember(player, n___source_contains, caller, mouse));
        for (const Name* member : kBenchCursorMembers) was.cursor.push_back(Get(cursor, *member));
        Set(player, n___ghost, Bool(true));
        CallMember(player, n___source_add, caller, mouse);
        Set(cursor, n___elastic_x, Real(10));
        Set(cursor, n___elastic_y, Real(10));
        Set(cursor, n___elastic_strength, Real(0.5));
        CallMember(cursor, n___translate, caller, Real(100), Real(50), Real(1e9));
        Set(cursor, n___limit_x, Real(0));
        Set(cursor, n___limit_y, Real(0));
        Set(cursor, n___limit_radius, Real(80));
        cursors.push_back(cursor);
    }
    SetGlobal(n___input_pointer_moved, Bool(true));
    Collector collector(state);
    for (auto _ : state) {
        for (const Value& cursor : cursors) CallMember(cursor, n___tick, caller);
        collector.Tick();
    }
    for (int32_t p = 0; p < kBenchPlayers; ++p) {
        const Value player = players.At(p);
        const Saved& was = saved[size_t(p)];
        Set(player, n___ghost, was.ghost);
        if (!was.hadMouse) CallMember(player, n___source_remove, caller, mouse);
        for (size_t m = 0; m < std::size(kBenchCursorMembers); ++m)
            Set(cursors[size_t(p)], *kBenchCursorMembers[m], was.cursor[m]);
    }
    SetGlobal(n___input_pointer_moved, savedMoved);
}
BENCHMARK(BM_CursorTicksFourPlayers)->Unit(benchmark::kMicrosecond);

// The floor: the same steps over a plain struct per player.
void BM_CursorTicksFourPlayersFloor(benchmark::State& state)
{
    struct Cursor {
        double x = 0, y = 0, prevX = 0, prevY = 0, elasticX = 10, elasticY = 10, strength = 0.5;
        double startX = 0, startY = 0, endX = 100, endY = 50, startTime = 0, endTime = 1e9;
        double centreX = 0, centreY = 0, radius = 80;
        bool usingMouse = false, translating = true;
        int space = 0;
    };
    std::array<Cursor, kBenchPlayers> cursors{};
    std::array<double, 3> pointerX{40, 20, 40}, pointerY{30, 15, 30};
    double now = 1;
    bool moved = true, hasMouse = true, allowed = true, capture = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(moved);
        for (Cursor& c : cursors) {
            c.prevX = c.x;
            c.prevY = c.y;
            if ((moved || c.usingMouse) && hasMouse && allowed) {
                c.usingMouse = true;
                c.x = capture ? c.x : pointerX[c.space];
                c.y = capture ? c.y : pointerY[c.space];
            }
            if (c.strength > 0 && !c.usingMouse) {
                c.x += (c.x - c.prevX) / c.strength;
                c.y += (c.y - c.prevY) / c.strength;
                c.x += (c.elasticX - c.x) * c.strength;
                c.y += (c.elasticY - c.y) * c.strength;
            }
            if (c.translating) {
                const double t = std::min(std::max((now - c.startTime) / (c.endTime - c.startTime), 0.0), 1.0);
                c.x = c.startX + (c.endX - c.startX) * t;
                c.y = c.startY + (c.endY - c.startY) * t;
                if (t >= 1) c.translating = false;
            }
            const double dx = c.x - c.centreX, dy = c.y - c.centreY, d = std::sqrt(dx * dx + dy * dy);
            if (d > 0 && d > c.radius) {
                c.x = c.centreX + dx * c.radius / d;
                c.y = c.centreY + dy * c.radius / d;
            }
        }
        benchmark::DoNotOptimize(cursors);
    }
}
BENCHMARK(BM_CursorTicksFourPlayersFloor)->Unit(benchmark::kMicrosecond);

// The read the game makes for every tower placement and its weapon.
void BM_CursorX(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_cursor_x, caller, nullptr));
}
BENCHMARK(BM_CursorX);

// Its floor: the index checked, the player's cursor, its x.
void BM_CursorXFloor(benchmark::State& state)
{
    struct Cursor {
        double x = 12;
    };
    std::array<Cursor, kBenchPlayers> cursors{};
    double playerIndex = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(playerIndex);
        double x = 0;
        if (playerIndex == playerIndex && playerIndex >= 0 && playerIndex < kBenchPlayers)
            x = cursors[int(playerIndex)].x;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_CursorXFloor);

// The gamepad databases' start-up work (this game ships none, so it is all the cost a game that
// ships them adds): a mapping text of 2,000 lines, about 400 KB, loaded into a database emptied
// each time, against a plain C++ split of the same text into the same lines and cells (the
// floor); a type table of 500 rows read from the save area by the library's CSV reader, against
// load_csv of the same file.
TWL_FUNCTION(load_csv);
TWL_FUNCTION(ds_grid_destroy);

std::string BenchMappingText()
{
    std::string text;
    char line[256];
    for (int i = 0; i < 2000; ++i) {
        std::snprintf(line, sizeof line,
                      "03000000%04x0000%04x000000000000,Bench pad %d,a:b0,b:b1,x:b2,y:b3,back:b4,start:b6,"
                      "leftshoulder:b9,rightshoulder:b10,dpup:h0.1,dpdown:h0.4,leftx:a0,lefty:a1,rightx:a2,"
                      "righty:a3,platform:%s,\n",
                      unsigned(i & 0xffff), unsigned((i * 7919) & 0xffff), i, i % 3 == 0 ? "Windows" : "Linux");
        text += line;
    }
    return text;
}

void BM_Sdl2DatabaseLoad(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value text = String(BenchMappingText().c_str());
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    Collector collector(state);
    for (auto _ : state) {
        SetGlobal(n___input_sdl2_database,
                  Struct({{n_by_guid, Struct({})}, {n_by_vendor_product, Struct({})}, {n_by_description, Struct({})}}));
        benchmark::DoNotOptimize(Call(twl_Script___input_load_sdl2_from_string, caller, nullptr, text));
        collector.Tick();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BenchMappingText().size()));
}
BENCHMARK(BM_Sdl2DatabaseLoad)->Unit(benchmark::kMillisecond);

// The floor: the same text cut into rows of cells at commas and line breaks.
void BM_Sdl2DatabaseLoadFloor(benchmark::State& state)
{
    const std::string text = BenchMappingText();
    for (auto _ : state) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string>* row = nullptr;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : ',';
            if (c != ',' && c != '\n') continue;
            if (i > start || c == ',') {
                if (row == nullptr) row = &rows.emplace_back();
                row->emplace_back(text, start, i - start);
            }
            start = i + 1;
            if (c == '\n') row = nullptr;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Sdl2DatabaseLoadFloor)->Unit(benchmark::kMillisecond);

// A type table of 500 rows in a folder of its own, the save area and the game's folder both.
const char* BenchTypeTable()
{
    static const std::string name = [] {
        const std::string folder = "/tmp/bench-inputlib-types-" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        std::ofstream file(folder + "/controllertypes.csv");
        for (int i = 0; i < 500; ++i) {
            char row[64];
            std::snprintf(row, sizeof row, "%04x%04x,%s\n", unsigned(i), unsigned(i * 31),
                          i % 2 ? "PS4Controller" : "XBoxOneController");
            file << row;
        }
        LoadSave_SetDirectories(folder.c_str(), folder.c_str());
        return std::string("controllertypes.csv");
    }();
    return name.c_str();
}

void BM_TypeTableCsv(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value file = String(BenchTypeTable());
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    Collector collector(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Call(twl_Script___input_load_type_csv, caller, nullptr, file));
        collector.Tick();
    }
}
BENCHMARK(BM_TypeTableCsv)->Unit(benchmark::kMicrosecond);

// The runner's load_csv of the same file into a grid, destroyed again.
void BM_TypeTableLoadCsv(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value file = String(BenchTypeTable());
    for (auto _ : state) {
        const Value grid = Call(f_load_csv, caller, nullptr, file);
        benchmark::DoNotOptimize(grid);
        Call(f_ds_grid_destroy, caller, nullptr, grid);
    }
}
BENCHMARK(BM_TypeTableLoadCsv)->Unit(benchmark::kMicrosecond);

// The gamepads: four pads of the runner's DirectInput slots, each mapped by the library from a
// definition of 20 controls, ticked as the system tick ticks them (every entry read and worked
// out); beside it the floor, the same 80 controls read once each through gamepad_button_value and
// gamepad_axis_value called through the kit, and a plain C++ reading of the same entries.
constexpr int kBenchPads = 4;
const char* const kBenchPadCells[] = {"a:b0",
                                      "b:b1",
                                      "x:b2",
                                      "y:b3",
                                      "back:b4",
                                      "start:b6",
                                      "leftshoulder:b9",
                                      "rightshoulder:b10",
                                      "leftstick:b7",
                                      "rightstick:b8",
                                      "guide:b5",
                                      "dpup:h0.1",
                                      "dpdown:h0.4",
                                      "dpleft:h0.8",
                                      "dpright:h0.2",
                                      "leftx:a0",
                                      "lefty:a1",
                                      "rightx:a2",
                                      "righty:a3",
                                      "lefttrigger:a4"};
static_assert(std::size(kBenchPadCells) == 20);

TWL_NAME(bench_pads);
TWL_NAME(sdl2_definition);
TWL_NAME(blacklisted);
TWL_NAME(custom_mapping);
TWL_NAME(mapping_array);
TWL_NAME(mapping_tw_to_raw);
TWL_NAME(mapping_raw_to_tw);
TWL_NAME(__scan_start_time);

Value BenchDefinition()
{
    Value definition = Array("03000000aaaa0000bbbb000001000000"_s, "Bench Pad"_s);
    for (const char* cell : kBenchPadCells) Call(f_array_push, nullptr, nullptr, definition, String(cell));
    return definition;
}

// The four pads, made and mapped once.
Value BenchPads(PTObjectBase* caller)
{
    static bool made = false;
    if (made) return GetGlobal(n_bench_pads);
    made = true;
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    Value pads = Call(f_array_create, caller, nullptr, Real(0));
    for (int i = 0; i < kBenchPads; ++i) {
        const Value pad = New(twl_Script___input_class_gamepad, caller, nullptr, Real(4 + i));
        Set(pad, n_blacklisted, Bool(false));
        Set(pad, n_custom_mapping, Bool(false));
        Set(pad, n_mapping_tw_to_raw, Struct({}));
        Set(pad, n_mapping_raw_to_tw, Struct({}));
        Set(pad, n_mapping_array, Array());
        Set(pad, n_sdl2_definition, BenchDefinition());
        CallMethod(Method(twl_Script___input_gamepad_set_mapping, pad), caller, nullptr);
        Set(pad, n___scan_start_time, Real(-1)); // ready from the first tick
        Call(f_array_push, caller, nullptr, pads, pad);
    }
    SetGlobal(n_bench_pads, pads);
    return pads;
}

void BM_GamepadTick(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Value pads = BenchPads(caller);
    SetGlobal(n___input_window_focus, Bool(true));
    Collector collector(state);
    for (auto _ : state) {
        for (int i = 0; i < kBenchPads; ++i) CallMember(pads.At(i), n_tick, caller);
        collector.Tick();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchPads * int64_t(std::size(kBenchPadCells)));
}
BENCHMARK(BM_GamepadTick)->Unit(benchmark::kMicrosecond);

void BM_GamepadTickFloor(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const Function buttonValue("gamepad_button_value");
    const Function axisValue("gamepad_axis_value");
    for (auto _ : state) {
        for (int pad = 0; pad < kBenchPads; ++pad) {
            const Value slot = Real(4 + pad);
            for (int control = 0; control < 15; ++control)
                benchmark::DoNotOptimize(Call(buttonValue, caller, nullptr, slot, Real(control)));
            for (int control = 0; control < 5; ++control)
                benchmark::DoNotOptimize(Call(axisValue, caller, nullptr, slot, Real(control)));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBenchPads * int64_t(std::size(kBenchPadCells)));
}
BENCHMARK(BM_GamepadTickFloor)->Unit(benchmark::kMicrosecond);

// The same entries as plain structs over plain readings: read, range, scale and clamp, hold, edges.
struct PlainEntry {
    int type; // 0 button, 1 axis, 2 hat
    int raw;
    int mask = 0;
    bool extended = false;
    double value = 0;
    double previous = 0;
    double delta = 0;
    bool held = false;
    bool press = false;
    bool release = false;
};

void BM_GamepadTickPlain(benchmark::State& state)
{
    std::vector<PlainEntry> entries;
    for (int pad = 0; pad < kBenchPads; ++pad) {
        for (int b = 0; b < 11; ++b) entries.push_back({0, b});
        for (int mask : {1, 4, 8, 2}) entries.push_back({2, 0, mask});
        for (int a = 0; a < 4; ++a) entries.push_back({1, a});
        entries.push_back({1, 4, 0, true});
    }
    std::array<double, 16> buttons{};
    std::array<double, 8> axes{};
    std::array<int, 2> hats{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(buttons.data());
        benchmark::DoNotOptimize(axes.data());
        for (PlainEntry& entry : entries) {
            const bool wasHeld = entry.held;
            entry.previous = entry.value;
            double value = entry.type == 0   ? buttons[size_t(entry.raw)]
                           : entry.type == 1 ? axes[size_t(entry.raw)]
                                             : ((hats[0] & entry.mask) > 0 ? 1 : 0);
            if (entry.extended) value = 0.5 * value + 0.5;
            value = std::clamp(value * (256.0 / 256.0), -1.0, 1.0);
            entry.value = value;
            entry.delta = value - entry.previous;
            entry.held = std::fabs(value) - 0.2 > 0.00001;
            entry.press = entry.held && !wasHeld;
            entry.release = !entry.held && wasHeld;
        }
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(entries.size()));
}
BENCHMARK(BM_GamepadTickPlain)->Unit(benchmark::kMicrosecond);

// One pad's discovery (the databases' steps, the mapping builder's fallback trace) against the
// 2,000-line database (1) and an empty one (0).
void BM_GamepadDiscovery(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    SetGlobal(n___input_sdl2_database,
              Struct({{n_by_guid, Struct({})}, {n_by_vendor_product, Struct({})}, {n_by_description, Struct({})}}));
    if (state.range(0) != 0)
        Call(twl_Script___input_load_sdl2_from_string, caller, nullptr, String(BenchMappingText().c_str()));
    Collector collector(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(New(twl_Script___input_class_gamepad, caller, nullptr, Real(4)));
        collector.Tick();
    }
}
BENCHMARK(BM_GamepadDiscovery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The verb checks beyond the seven, on a configuration of 60 basic verbs and 4 players
// (FourPlayers' set-up with 60 verbs): player 0's verb states set as a tick leaves them with every
// verb held, each pressed a frame after the one before, and held long. No tick runs in the timing,
// so the states stay as set.
constexpr int kCheckVerbs = 60;

TWL_NAME(bench_check_verbs);
TWL_NAME(bench_saved_composites);
TWL_NAME(bench_saved_all_composites);

// FourPlayers with 60 verbs, player 0's verb states then set; the names of the verbs.
class CheckPlayers {
public:
    explicit CheckPlayers(PTObjectBase* caller) : m_players(caller, kCheckVerbs)
    {
        // Held where the collector sees it, as every array the benches keep.
        SetGlobal(n_bench_check_verbs, Array());
        const Value names = Names();
        const Value states = Get(GetGlobal(n___input_players).At(0), n___verb_state_dict);
        for (int v = 0; v < kCheckVerbs; ++v) {
            const Value name = String(("verb" + std::to_string(v)).c_str());
            Call(f_array_push, caller, nullptr, names, name);
            const Value verb = GetByName(states, name);
            Set(verb, n_held, Bool(true));
            Set(verb, n_press_time, Real(v));
            Set(verb, n_long_held, Bool(true));
            Set(verb, n___inactive, Bool(false));
        }
    }
    ~CheckPlayers() { SetGlobal(n_bench_check_verbs, Undefined()); }
    Value Names() const { return GetGlobal(n_bench_check_verbs); }
    Value Verb(int v) const { return Names().At(v); }

private:
    FourPlayers m_players;
};

// input_check_pressed and input_check_long on the same held verb: the long check within 1.5x of
// the pressed one.
void BM_CheckPressedHeld(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verb = players.Verb(7);
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_check_pressed, caller, nullptr, verb));
}
BENCHMARK(BM_CheckPressedHeld);

void BM_CheckLong(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verb = players.Verb(7);
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_check_long, caller, nullptr, verb));
}
BENCHMARK(BM_CheckLong);

// input_check_repeat on the same held verb, with its default delay and predelay: within 2x of the
// pressed check.
void BM_CheckRepeat(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verb = players.Verb(7);
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_check_repeat, caller, nullptr, verb));
}
BENCHMARK(BM_CheckRepeat);

// The floors of the long and the repeat check: the index tested, the verb found by name, inactive,
// then the flag, or the repeat's step from the press time.
void BM_CheckLongAndRepeatFloor(benchmark::State& state)
{
    struct Verb {
        bool inactive = false;
        bool held = true;
        bool longHeld = true;
        double pressTime = 7;
    };
    std::unordered_map<std::string, Verb> verbs[4];
    for (auto& player : verbs)
        for (int v = 0; v < kCheckVerbs; ++v) player["verb" + std::to_string(v)] = Verb{};
    const std::string verb = "verb7";
    const bool repeat = state.range(0) != 0;
    double playerIndex = 0;
    double now = 100;
    bool cleared = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(playerIndex);
        benchmark::DoNotOptimize(cleared);
        bool answer = false;
        if (playerIndex >= 0 && playerIndex < 4) {
            const auto found = verbs[int(playerIndex)].find(verb);
            if (found == verbs[int(playerIndex)].end()) state.SkipWithError("no verb");
            const Verb& v = found->second;
            if (!repeat) {
                answer = !v.inactive && v.longHeld;
            } else if (!cleared && !v.inactive && v.held) {
                const double t = now - v.pressTime - 30;
                answer = t >= 0 && std::floor(t / 10) > std::floor((t - 1) / 10);
            }
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CheckLongAndRepeatFloor)->Arg(0)->Arg(1);

// input_check_press_most_recent over the 60 held verbs (each pressed after the one before, so
// every one is checked) beside 60 input_check calls on them: within 1.5x.
void BM_CheckPressMostRecent(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verbs = players.Names();
    for (auto _ : state)
        benchmark::DoNotOptimize(Call(twl_Script_input_check_press_most_recent, caller, nullptr, verbs));
}
BENCHMARK(BM_CheckPressMostRecent);

void BM_SixtyChecks(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verbs = players.Names();
    for (auto _ : state)
        for (int v = 0; v < kCheckVerbs; ++v)
            benchmark::DoNotOptimize(Call(twl_Script_input_check, caller, nullptr, verbs.At(v)));
}
BENCHMARK(BM_SixtyChecks);

// The floor of the most-recent check: each name found, the latest press among the held ones.
void BM_CheckPressMostRecentFloor(benchmark::State& state)
{
    struct Verb {
        bool inactive = false;
        bool held = true;
        double pressTime = 0;
    };
    std::unordered_map<std::string, Verb> verbs;
    std::vector<std::string> names;
    for (int v = 0; v < kCheckVerbs; ++v) {
        names.push_back("verb" + std::to_string(v));
        verbs[names.back()] = Verb{false, true, double(v)};
    }
    for (auto _ : state) {
        double latest = -1;
        const std::string* answer = nullptr;
        for (const std::string& name : names) {
            const auto found = verbs.find(name);
            if (found == verbs.end()) state.SkipWithError("no verb");
            if (found->second.pressTime > latest && !found->second.inactive && found->second.held) {
                latest = found->second.pressTime;
                answer = &name;
            }
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CheckPressMostRecentFloor);

// input_xy on four analogue verbs (sticks at 0.6, 0.2, 0.1 and 0.7 through the dead zone of 0.3 to
// 0.95) beside four input_check calls on them: within 1.5x.
void BM_Xy(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verbs = players.Names();
    const Value states = Get(GetGlobal(n___input_players).At(0), n___verb_state_dict);
    const double sticks[] = {0.6, 0.2, 0.1, 0.7};
    for (int i = 0; i < 4; ++i) {
        const Value verb = GetByName(states, verbs.At(20 + i));
        Set(verb, n_raw, Real(sticks[i]));
        Set(verb, n_raw_analogue, Bool(true));
        Set(verb, n_min_threshold, Real(0.3));
        Set(verb, n_max_threshold, Real(0.95));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Call(twl_Script_input_xy, caller, nullptr, verbs.At(20), verbs.At(21), verbs.At(22),
                                      verbs.At(23)));
}
BENCHMARK(BM_Xy);

void BM_FourChecks(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    const CheckPlayers players(caller);
    const Value verbs = players.Names();
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
            benchmark::DoNotOptimize(Call(twl_Script_input_check, caller, nullptr, verbs.At(20 + i)));
}
BENCHMARK(BM_FourChecks);

// The floor of input_xy: the four verbs found by name, their raw values, the digital veto, the
// length cut to 1 and the dead zone of the averaged thresholds.
void BM_XyFloor(benchmark::State& state)
{
    struct Verb {
        bool inactive = false;
        bool rawAnalogue = true;
        double raw = 0, minThreshold = 0.3, maxThreshold = 0.95;
    };
    std::unordered_map<std::string, Verb> verbs;
    const std::string names[] = {"verb20", "verb21", "verb22", "verb23"};
    const double sticks[] = {0.6, 0.2, 0.1, 0.7};
    for (int i = 0; i < 4; ++i) verbs[names[i]] = Verb{false, true, sticks[i]};
    for (auto _ : state) {
        const Verb* v[4];
        double value[4];
        bool digital = false;
        for (int i = 0; i < 4; ++i) {
            const auto found = verbs.find(names[i]);
            if (found == verbs.end()) state.SkipWithError("no verb");
            v[i] = &found->second;
            value[i] = v[i]->inactive ? 0 : v[i]->raw;
            digital = digital || (value[i] > 0 && !v[i]->rawAnalogue);
        }
        double x = value[1] - value[0], y = value[3] - value[2];
        double d = std::sqrt(x * x + y * y);
        if (d > 0 && !digital) {
            x /= std::max(1.0, d);
            y /= std::max(1.0, d);
            d = std::min(1.0, d);
            double count = 0, lo = 0, hi = 0;
            for (int i = 0; i < 4; ++i)
                if (value[i] > 0) {
                    ++count;
                    lo += v[i]->minThreshold;
                    hi += v[i]->maxThreshold;
                }
            lo /= count;
            hi /= count;
            const double coefficient = hi > lo ? std::clamp((d - lo) / (hi - lo), 0.0, 1.0) : (d >= hi ? 1 : 0);
            x *= coefficient;
            y *= coefficient;
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
}
BENCHMARK(BM_XyFloor);

// Chords or combos over a four-player set-up's verbs, made once for every player: each chord of
// two neighbouring verbs, each combo pressing one verb, holding the next and pressing the one
// after. The verbs are basic for the makers' checks only while they are made, and the library's
// arrays get the new names back out, so the other benches tick none of them; the names made are
// kept in bench_combos or bench_chords.
TWL_NAME(bench_chords);
TWL_NAME(bench_combos);

void MakeComposites(PTObjectBase* caller, bool combos, int count)
{
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    const Name& listName = combos ? n___input_combo_verb_array : n___input_chord_verb_array;
    SetGlobal(n_bench_saved_composites, GetGlobal(listName));
    SetGlobal(n_bench_saved_all_composites, GetGlobal(n___input_all_verb_array));
    SetGlobal(listName, Array());
    SetGlobal(n___input_all_verb_array, Array());
    const Value basic = GetGlobal(n___input_basic_verb_dict);
    const auto verb = [](int v) { return String(("verb" + std::to_string(v)).c_str()); };
    for (int v = 0; v < 3 * count; ++v) SetByName(basic, verb(v), Bool(true));
    for (int c = 0; c < count; ++c) {
        const Value name = String(((combos ? "bench_combo" : "bench_chord") + std::to_string(c)).c_str());
        if (combos) {
            const Value combo = Call(twl_Script_input_combo_create, caller, nullptr, name);
            CallMember(CallMember(CallMember(combo, n_press, caller, verb(3 * c)), n_hold, caller, verb(3 * c + 1)),
                       n_press, caller, verb(3 * c + 2));
        } else {
            Call(twl_Script_input_chord_create, caller, nullptr, name, Undefined(), verb(2 * c), verb(2 * c + 1));
        }
    }
    for (int v = 0; v < 3 * count; ++v) Call(f_variable_struct_remove, caller, nullptr, basic, verb(v));
    SetGlobal(combos ? n_bench_combos : n_bench_chords, GetGlobal(listName));
    SetGlobal(listName, GetGlobal(n_bench_saved_composites));
    SetGlobal(n___input_all_verb_array, GetGlobal(n_bench_saved_all_composites));
    SetGlobal(n_bench_saved_composites, Undefined());
    SetGlobal(n_bench_saved_all_composites, Undefined());
}

// The four-player tick of FourPlayers with that many verbs, with the composites given ticked too
// (their names in the library's lists for the run) or none (0).
void TickWithComposites(benchmark::State& state, int verbCount, bool combos, int perPlayer)
{
    PTObjectBase* caller = LibraryUp();
    FourPlayers players(caller, verbCount);
    const Name& store = combos ? n_bench_combos : n_bench_chords;
    static bool made[2] = {false, false};
    if (!made[combos ? 1 : 0]) {
        MakeComposites(caller, combos, combos ? 8 : 16);
        made[combos ? 1 : 0] = true;
    }
    const Name& listName = combos ? n___input_combo_verb_array : n___input_chord_verb_array;
    // The game's list is held where the collector sees it while the bench's replaces it; the
    // basic verbs' list is the one FourPlayers holds.
    SetGlobal(n_bench_saved_composites, GetGlobal(listName));
    const Value basicAll = GetGlobal(n___input_all_verb_array);
    if (perPlayer > 0) {
        const Value all = Array();
        for (int v = 0; v < verbCount; ++v) Call(f_array_push, caller, nullptr, all, basicAll.At(v));
        for (int c = 0; c < perPlayer; ++c) Call(f_array_push, caller, nullptr, all, GetGlobal(store).At(c));
        SetGlobal(listName, GetGlobal(store));
        SetGlobal(n___input_all_verb_array, all);
    }
    Collector collector(state);
    for (auto _ : state) {
        players.Tick();
        collector.Tick();
    }
    SetGlobal(listName, GetGlobal(n_bench_saved_composites));
    SetGlobal(n_bench_saved_composites, Undefined());
    SetGlobal(n___input_all_verb_array, basicAll);
}

// 8 three-phase combos per player on the 60-verb set-up, within 1.5x of the tick without them.
void BM_SystemTickFourPlayersCombos(benchmark::State& state)
{
    TickWithComposites(state, kCheckVerbs, true, int(state.range(0)));
}
BENCHMARK(BM_SystemTickFourPlayersCombos)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// 16 two-verb chords per player on BM_SystemTickFourPlayers' set-up, within 1.5x of the tick
// without them.
void BM_SystemTickFourPlayersChords(benchmark::State& state)
{
    TickWithComposites(state, kBenchVerbs, false, int(state.range(0)));
}
BENCHMARK(BM_SystemTickFourPlayersChords)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_SystemTickFourPlayersCompositesFloor(benchmark::State& state)
{
    const bool combos = state.range(0) != 0;
    BenchTickFloor(state, kBenchPlayers, combos ? kCheckVerbs : kBenchVerbs, combos ? 0 : int(state.range(1)),
                   combos ? int(state.range(1)) : 0);
}
BENCHMARK(BM_SystemTickFourPlayersCompositesFloor)
    ->Args({1, 0})
    ->Args({1, 8})
    ->Args({0, 0})
    ->Args({0, 16})
    ->Unit(benchmark::kMicrosecond);

// input_binding_get_icon of a gamepad binding (the south face button, BM_BindingLabel/2) for
// player 0: on a standard pad of its own (SDL's virtual pad in slot 0, typed "xbox one"), found in
// its category (1); with no gamepad, from the fallback after the trace of a pad not recognised
// (0). Within 3x of the label.
void BM_BindingIcon(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    // The icon categories, which the game's global script of the icon configuration makes.
    static const bool icons = [] {
        Value result = Undefined();
        twl_GlobalScript___input_config_icons(GlobalObject, GlobalObject, result.Raw());
        return true;
    }();
    static_cast<void>(icons);
    const bool pad = state.range(0) != 0;
    std::unique_ptr<VirtualPad> virtualPad;
    const Value player = GetGlobal(n___input_players).At(0);
    if (pad) {
        GamepadHardware_Set(GamepadHardware_Sdl());
        Gamepad_LoadBackEnd();
        Gamepad_Start(true);
        virtualPad = std::make_unique<VirtualPad>(0x1234, uint16_t(0));
        Gamepad_ScanXInput();
        Set(player, n___source_get_gamepad, Method(twl_Script_bench_own_gamepad));
        Call(twl_Script___input_system_tick, caller, nullptr);
    }
    const Value binding = Call(twl_Script_input_binding_gamepad_button, caller, nullptr, Real(32769));
    const Value expected = Call(twl_Script_input_binding_get_icon, caller, nullptr, binding);
    state.SetLabel(expected.ToText());
    for (auto _ : state) benchmark::DoNotOptimize(Call(twl_Script_input_binding_get_icon, caller, nullptr, binding));
    if (pad) {
        Call(f_variable_struct_remove, caller, nullptr, player, String(n___source_get_gamepad.Text()));
        virtualPad.reset();
        Gamepad_ScanXInput();
        Call(twl_Script___input_system_tick, caller, nullptr);
        Gamepad_Shutdown();
    }
}
BENCHMARK(BM_BindingIcon)->Arg(1)->Arg(0);

// The floor of the icon: the pad's type found, then the label in its category, else the
// fallback's.
void BM_BindingIconFloor(benchmark::State& state)
{
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> icons;
    for (const char* type : {"xbox one", "ps5", "switch", "not a gamepad"})
        for (int i = 0; i < 20; ++i) icons[type]["gamepad input " + std::to_string(i)] = "icon " + std::to_string(i);
    icons["xbox one"]["gamepad face south"] = "A";
    const std::string type = "xbox one";
    const std::string label = "gamepad face south";
    for (auto _ : state) {
        const std::string* answer = nullptr;
        const auto category = icons.find(type);
        if (category != icons.end()) {
            const auto found = category->second.find(label);
            if (found != category->second.end()) answer = &found->second;
        }
        if (answer == nullptr) {
            const auto fallback = icons.find("not a gamepad");
            const auto found = fallback->second.find(label);
            if (found != fallback->second.end()) answer = &found->second;
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_BindingIconFloor);


// The settings document of four players with the game's two profiles given 60 verbs each by a
// configuration of the library's own (keyboard_and_mouse two keys a verb, gamepad a button), the
// library started again on it outside the timing; this game's configuration and start-up come
// back after.
constexpr int kSettingsVerbs = 60;

TWL_NAME(keyboard_and_mouse);
TWL_NAME(gamepad);
TWL_NAME(bench_settings_tree);
TWL_NAME(bench_settings_text);

Value SixtyVerbProfiles(PTObjectBase* self, PTObjectBase* other)
{
    const Value keys = Struct({});
    const Value buttons = Struct({});
    for (int v = 0; v < kSettingsVerbs; ++v) {
        const Value name = String(("verb" + std::to_string(v)).c_str());
        SetByName(keys, name,
                  Array(Call(twl_Script_input_binding_key, self, other, Real(BenchKey(v, 0))),
                        Call(twl_Script_input_binding_key, self, other, Real(BenchKey(v, 1)))));
        SetByName(buttons, name, Call(twl_Script_input_binding_gamepad_button, self, other, Real(32769 + v % 16)));
    }
    return Struct({{n_keyboard_and_mouse, keys}, {n_gamepad, buttons}});
}

const InputConfigTable& SixtyVerbConfig()
{
    static const InputConfigTable kTable = [] {
        InputConfigTable table;
        table.INPUT_DEFAULT_PROFILES = InputConstant::Made(SixtyVerbProfiles);
        return table;
    }();
    return kTable;
}

// The library started afresh on the configuration (nullptr: this game's), its last time source
// destroyed and the globals emptied first.
void RestartLibrary(PTObjectBase* caller, const InputConfigTable* config)
{
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    const Value source = GetGlobal(n___input_time_source);
    if (Call(f_is_numeric, caller, nullptr, source)) Call(f_time_source_destroy, caller, nullptr, source);
    InputConfig_Replace(config);
    EmptyGlobalObject();
    SetGlobal(n_bench_caller, Object(caller)); // held where the collector sees it
    Call(twl_Script___input_initialize, caller, nullptr);
}

class SettingsDocument {
public:
    explicit SettingsDocument(PTObjectBase* caller) : m_caller(caller)
    {
        RestartLibrary(caller, &SixtyVerbConfig());
        SetGlobal(n_bench_settings_tree, Call(twl_Script_input_system_export, caller, nullptr, Bool(false)));
        SetGlobal(n_bench_settings_text, Call(twl_Script_input_system_export, caller, nullptr, Bool(true)));
    }
    ~SettingsDocument() { RestartLibrary(m_caller, nullptr); }
    Value Tree() const { return GetGlobal(n_bench_settings_tree); }
    Value Text() const { return GetGlobal(n_bench_settings_text); }

private:
    PTObjectBase* m_caller;
};

// input_system_export as text: compact (0, json_stringify) or pretty (1, the library's writer).
void BM_SettingsExport(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    SettingsDocument document(caller);
    const Value pretty = Bool(state.range(0) != 0);
    Collector collector(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Call(twl_Script_input_system_export, caller, nullptr, Bool(true), pretty));
        collector.Tick();
    }
}
BENCHMARK(BM_SettingsExport)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The two forms of the export taken in turn in each iteration, so that the machine's load and the
// collector weigh on both alike: the ratio of their summed times is the counter.
void BM_SettingsExportRatio(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    SettingsDocument document(caller);
    Collector collector(state);
    std::chrono::steady_clock::duration compact{}, pretty{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Call(twl_Script_input_system_export, caller, nullptr, Bool(true), Bool(false)));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Call(twl_Script_input_system_export, caller, nullptr, Bool(true), Bool(true)));
        pretty += std::chrono::steady_clock::now() - middle;
        compact += middle - start;
        collector.Tick();
    }
    state.counters["pretty/compact"] = double(pretty.count()) / double(std::max<int64_t>(compact.count(), 1));
}
BENCHMARK(BM_SettingsExportRatio)->Unit(benchmark::kMicrosecond);

// The document's compact text verified (0, the checking pass alone) or imported (1, the check,
// the players' reset and the write).
void BM_SettingsVerifyImport(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    ConsoleRedirect debug(g_DebugConsole, &s_quiet);
    SettingsDocument document(caller);
    const Value text = document.Text();
    const bool import = state.range(0) != 0;
    Collector collector(state);
    for (auto _ : state) {
        if (import)
            Call(twl_Script_input_system_import, caller, nullptr, text);
        else
            benchmark::DoNotOptimize(Call(twl_Script_input_system_verify, caller, nullptr, text));
        collector.Tick();
    }
}
BENCHMARK(BM_SettingsVerifyImport)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same document's tree through json_stringify (0) and its text through json_parse (1).
void BM_SettingsJson(benchmark::State& state)
{
    PTObjectBase* caller = LibraryUp();
    SettingsDocument document(caller);
    const Value tree = document.Tree();
    const Value text = document.Text();
    const bool parse = state.range(0) != 0;
    Collector collector(state);
    for (auto _ : state) {
        if (parse)
            benchmark::DoNotOptimize(Call(f_json_parse, caller, nullptr, text));
        else
            benchmark::DoNotOptimize(Call(f_json_stringify, caller, nullptr, tree));
        collector.Tick();
    }
}
BENCHMARK(BM_SettingsJson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
