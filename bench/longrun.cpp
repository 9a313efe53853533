// Long runs: does a game's frame cost grow with its age? Each row steps one packed game for a long
// run in one process (100,000 frames unless LONGRUN_FRAMES says otherwise), its instances made and
// destroyed as a game makes and destroys them, each frame the runner's own (RunFrame without its
// pacing wait, on the null device, the collector's step included) timed in the main thread's CPU
// time. It reports the mean frame of the first and of the last tenth of the run and their ratio,
// and the resident memory at the end of the first tenth beside the most it reached after it.
//
// The games, all packed from game/ with two objects of the bench's added:
// - frame_game: the frame benchmark's walkers (bench/frame_game: a Step that counts and walks),
//   2,000 of them, 1 % of them destroyed at random and as many made each frame;
// - state_machines: 1,000 instances whose Create makes a StateKit machine of three states and whose
//   Step runs fsm.step(), each state's step counting and changing to the next every 60 steps; 0.5 %
//   destroyed at random and made anew each frame (about 500 new objects a frame). At 1 % (about
//   1,000 a frame) the collector falls behind for good: each collection takes longer than the last,
//   and the table held 8.6 million objects after 12,000 frames, 94,000 of them reachable; the guard
//   below ends such a run;
// - lane_defence: the game room of the game itself, its two start towers and ten more holding
//   more hit points than the enemies can take, so the round never ends, with 100 enemies walking
//   the lanes and 50 projectiles in flight, both topped up between frames: the game's towers shoot
//   its enemies and its projectiles hit them, and it destroys both as they die.
//
// A run whose resident memory passes 3 GB stops with an error rather than take the machine's.
//
// Run a row on its own (--benchmark_filter=LongRun/lane_defence): every row starts the runtime
// afresh, but what an earlier row left in the allocator's pools is still there.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "GameBenchSupport.h"
#include "statekit_walker/StateKitWalker.h"
#include "Pack.h"
#include "core/ObjectTable.h"
#include "game/GameInternal.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "script/Kit.h"

using namespace twl;
using namespace walker;

// steps = 0; fsm = new StateKit("walk"); fsm.add("walk", {step: ...}); ... "run", "rest"
TWL_OBJECT_EVENT(obj_longrun_machine, Create, 0)
{
    Set(self, n_steps, Real(0));
    Set(self, n_fsm, NewWalker(self));
}

// fsm.step();
TWL_OBJECT_EVENT(obj_longrun_machine, Step, 0)
{
    CallMember(Get(self, n_fsm), n_step, self);
}

namespace {

using namespace game;

TWL_FUNCTION(random_set_seed);

constexpr int kDefaultFrames = 100'000;
constexpr int kTenths = 10;
constexpr int kRssSampleEvery = 500;
constexpr double kMostResidentMegabytes = 3072;

int Frames()
{
    const char* frames = std::getenv("LONGRUN_FRAMES");
    const int count = frames ? std::atoi(frames) : kDefaultFrames;
    return std::max(count, kTenths);
}

// The main thread's CPU time in microseconds: a frame's cost without what other programs on the
// machine take from it.
double ThreadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double ResidentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct ObjectIndices {
    int32_t walker = -1;
    int32_t machine = -1;
};
ObjectIndices s_objects;

// The bench's two objects added to the game, each with its Create and Step bound to this program's
// compiled events.
bool AddObjects(PackGame& game)
{
    std::vector<CodeManifestEntry> manifest;
    std::string error;
    if (!Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error)) {
        std::fprintf(stderr, "bench_longrun: %s\n", error.c_str());
        return false;
    }
    const auto add = [&](const char* name, int32_t* index) {
        PackObject object;
        object.name = name;
        for (const auto& [type, event] : {std::pair{0, "Create"}, std::pair{3, "Step"}}) {
            const std::string code = std::string("twl_Object_") + name + "_" + event + "_0";
            const auto found = std::find_if(manifest.begin(), manifest.end(),
                                            [&](const CodeManifestEntry& entry) { return entry.name == code; });
            if (found == manifest.end()) {
                std::fprintf(stderr, "bench_longrun: the code manifest has no %s\n", code.c_str());
                return false;
            }
            object.events.push_back(PackObjectEvent{type, 0, uint32_t(found->index)});
        }
        *index = int32_t(game.objects.size());
        game.objects.push_back(object);
        return true;
    };
    return add("obj_walker", &s_objects.walker) && add("obj_longrun_machine", &s_objects.machine);
}

// How a game is made and unmade between frames.
class Churn {
public:
    virtual ~Churn() = default;
    virtual bool Start() = 0;
    virtual void BetweenFrames() = 0;
};

Value Create(double object, double x, double y)
{
    return Call(f_instance_create_depth, nullptr, nullptr, Real(x), Real(y), Real(0), Real(object));
}

// count instances of one object; each frame a share of them, picked at random, destroyed and as
// many made.
class InstanceChurn final : public Churn {
public:
    InstanceChurn(const int32_t* object, int count, int perFrame)
        : m_object(object), m_count(count), m_perFrame(perFrame)
    {}

    bool Start() override
    {
        for (int i = 0; i < m_count; ++i) Make();
        return true;
    }

    void BetweenFrames() override
    {
        for (int i = 0; i < m_perFrame; ++i) {
            const size_t at = std::uniform_int_distribution<size_t>(0, m_ids.size() - 1)(m_random);
            Call(f_instance_destroy, nullptr, nullptr, Real(m_ids[at]));
            m_ids[at] = m_ids.back();
            m_ids.pop_back();
        }
        for (int i = 0; i < m_perFrame; ++i) Make();
    }

private:
    void Make()
    {
        const double x = std::uniform_real_distribution<double>(0, kPlayfieldWidth)(m_random);
        m_ids.push_back(Create(*m_object, x, 0).ToReal());
    }

    const int32_t* m_object;
    int m_count;
    int m_perFrame;
    std::vector<double> m_ids;
    std::mt19937 m_random{11};
};

// The game room with its towers made to last, enemies and projectiles kept at their counts.
class LaneDefence final : public Churn {
public:
    bool Start() override
    {
        Call(f_random_set_seed, nullptr, nullptr, Real(70));
        for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
            if (instance->m_objectIndex != kObjTower) continue;
            Set(instance, n_hp, Real(kTowerHp));
            Set(instance, n_maxhp, Real(kTowerHp));
        }
        for (int cell = 0; cell < kCells; ++cell) {
            if (cell == 5 || cell == 8) continue; // the controller's start towers
            const Value tower = Create(kObjTower, 40 + 80 * (cell % 3), 80 + 80 * (cell / 3));
            CallMember(tower, n_initialise, nullptr, Record(n_tower_data, kTowerKinds[cell % 4]));
            Set(tower, n_hp, Real(kTowerHp));
            Set(tower, n_maxhp, Real(kTowerHp));
        }
        BetweenFrames();
        return true;
    }

    void BetweenFrames() override
    {
        int enemies = 0, projectiles = 0;
        for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
            if ((instance->m_instanceFlags & INSTANCE_GONE) != 0) continue;
            const int32_t object = instance->m_objectIndex;
            if (object != kObjEnemy && object != kObjProjectile) continue;
            if (CallMember(Get(instance, game::n_fsm), n_get_current_state, nullptr) == kDead) continue;
            ++(object == kObjEnemy ? enemies : projectiles);
        }
        for (; enemies < kEnemies; ++enemies) {
            const double lane = 80 + 80 * std::uniform_int_distribution<int>(0, 3)(m_random);
            const Value enemy = Create(kObjEnemy, kPlayfieldWidth, lane);
            CallMember(enemy, n_initialise, nullptr, Record(n_enemy_data, kEnemyKinds[m_made++ % 3]));
        }
        for (; projectiles < kProjectiles; ++projectiles) {
            const int tower = std::uniform_int_distribution<int>(0, kCells - 1)(m_random);
            const Value projectile = Create(kObjProjectile, 40 + 80 * (tower % 3) + 16, 80 + 80 * (tower / 3));
            CallMember(projectile, n_initialise, nullptr, Record(n_tower_data, kTowerKinds[tower % 4]));
        }
    }

private:
    static constexpr int kCells = 12;
    static constexpr int kEnemies = 100;
    static constexpr int kProjectiles = 50;
    static constexpr double kTowerHp = 1e9;
    static constexpr const char* kTowerKinds[] = {"scorpion", "ballista", "catapault", "onager"};
    static constexpr const char* kEnemyKinds[] = {"grunt", "mule", "brute"};

    static Value Record(const Name& table, const char* kind) { return GetByName(GetGlobal(table), String(kind)); }

    std::mt19937 m_random{70};
    int m_made = 0;
};

struct LongRun {
    std::vector<double> frames; // microseconds
    double firstTenthRss = 0;
    double laterRss = 0;
    int32_t firstTenthLive = 0; // objects in the collector's table
    int32_t laterLive = 0;
    // At the end of each tenth: where a ratio of the ends hides a peak or a slope between them.
    std::vector<double> tenthRss;
    std::vector<int32_t> tenthLive;
    std::string failure;
};

LongRun Run(const char* room, Churn& churn)
{
    LongRun run;
    BenchGameFolder folder("bench_longrun");
    if (!BenchGame_StartNullDevice()) {
        run.failure = "the null device did not start";
        return run;
    }
    if (!folder.Pack("bench_longrun",
                     [&](PackGame& game) { return AddObjects(game) && BenchGame_StartIn(game, room); }) ||
        Startup_LoadGame() != 0) {
        run.failure = "the game did not load";
        BenchGame_End(true);
        return run;
    }
    Run_Start();
    g_FrameClock.pacingOn = false;
    if (!churn.Start()) run.failure = "the game did not start";
    const int count = Frames();
    run.frames.reserve(size_t(count));
    for (int frame = 0; frame < count && run.failure.empty() && g_RunState == 1; ++frame) {
        churn.BetweenFrames();
        const double start = ThreadMicroseconds();
        RunFrame();
        run.frames.push_back(ThreadMicroseconds() - start);
        if (count >= kTenths && (frame + 1) % (count / kTenths) == 0) {
            run.tenthRss.push_back(ResidentMegabytes());
            run.tenthLive.push_back(ObjectTable_LiveCount());
        }
        if (frame + 1 == count / kTenths) {
            run.firstTenthRss = ResidentMegabytes();
            run.firstTenthLive = ObjectTable_LiveCount();
        } else if (frame + 1 > count / kTenths && ((frame + 1) % kRssSampleEvery == 0 || frame + 1 == count)) {
            run.laterRss = std::max(run.laterRss, ResidentMegabytes());
            run.laterLive = std::max(run.laterLive, ObjectTable_LiveCount());
        }
        // A game whose garbage outgrows its collection would take the machine's memory with it.
        if ((frame + 1) % kRssSampleEvery == 0 && ResidentMegabytes() > kMostResidentMegabytes)
            run.failure = "resident memory passed " + std::to_string(int(kMostResidentMegabytes)) + " MB at frame " +
                          std::to_string(frame + 1) + " (" + std::to_string(ObjectTable_LiveCount()) +
                          " objects in the collector's table)";
    }
    if (run.failure.empty() && int(run.frames.size()) < count) run.failure = "the game ended before the run did";
    BenchGame_End(true);
    return run;
}

double Mean(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last)
{
    double sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    return first == last ? 0 : sum / double(last - first);
}

// Beside the mean, which a busy machine's slow frames pull up.
double Median(std::vector<double>::const_iterator first, std::vector<double>::const_iterator last)
{
    std::vector<double> sorted(first, last);
    if (sorted.empty()) return 0;
    std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

void Report(benchmark::State& state, const char* game, const LongRun& run)
{
    if (!run.failure.empty()) {
        state.SkipWithError(run.failure.c_str());
        return;
    }
    const size_t tenth = run.frames.size() / kTenths;
    const double first = Mean(run.frames.begin(), run.frames.begin() + ptrdiff_t(tenth));
    const double last = Mean(run.frames.end() - ptrdiff_t(tenth), run.frames.end());
    const double firstMedian = Median(run.frames.begin(), run.frames.begin() + ptrdiff_t(tenth));
    const double lastMedian = Median(run.frames.end() - ptrdiff_t(tenth), run.frames.end());
    state.counters["frames"] = double(run.frames.size());
    state.counters["first_tenth_us"] = first;
    state.counters["last_tenth_us"] = last;
    state.counters["last_x_first"] = first > 0 ? last / first : 0;
    state.counters["median_last_x_first"] = firstMedian > 0 ? lastMedian / firstMedian : 0;
    state.counters["rss_first_tenth_mb"] = run.firstTenthRss;
    state.counters["rss_later_max_mb"] = run.laterRss;
    state.counters["rss_later_x_first"] = run.firstTenthRss > 0 ? run.laterRss / run.firstTenthRss : 0;
    state.counters["live_first_tenth"] = run.firstTenthLive;
    state.counters["live_later_max"] = run.laterLive;
    std::printf(
        "%s: frames %zu, first tenth %.1f us, last tenth %.1f us, last/first %.3f (medians %.1f, %.1f: "
        "%.3f); resident %.1f MB "
        "after the first tenth, at most %.1f MB later (%.3f); %d live objects after the first tenth, at most %d "
        "later\n",
        game, run.frames.size(), first, last, first > 0 ? last / first : 0, firstMedian, lastMedian,
        firstMedian > 0 ? lastMedian / firstMedian : 0, run.firstTenthRss, run.laterRss,
        run.firstTenthRss > 0 ? run.laterRss / run.firstTenthRss : 0, run.firstTenthLive, run.laterLive);
    std::printf("%s by tenth: mean frame us", game);
    for (size_t i = 0; i + tenth <= run.frames.size() && tenth > 0; i += tenth)
        std::printf(" %.0f", Mean(run.frames.begin() + ptrdiff_t(i), run.frames.begin() + ptrdiff_t(i + tenth)));
    std::printf("; resident MB");
    for (double rss : run.tenthRss) std::printf(" %.0f", rss);
    std::printf("; live objects");
    for (int32_t live : run.tenthLive) std::printf(" %d", live);
    std::printf("\n");
}

void BM_LongRun_frame_game(benchmark::State& state)
{
    InstanceChurn churn(&s_objects.walker, 2000, 20);
    for (auto _ : state) Report(state, "frame_game", Run("rm_bench", churn));
}

void BM_LongRun_state_machines(benchmark::State& state)
{
    InstanceChurn churn(&s_objects.machine, 1000, 5);
    for (auto _ : state) Report(state, "state_machines", Run("rm_bench", churn));
}

void BM_LongRun_lane_defence(benchmark::State& state)
{
    LaneDefence churn;
    for (auto _ : state) Report(state, "lane_defence", Run("rm_game", churn));
}

} // namespace

BENCHMARK(BM_LongRun_frame_game)->Name("LongRun/frame_game")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LongRun_state_machines)->Name("LongRun/state_machines")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LongRun_lane_defence)->Name("LongRun/lane_defence")->Iterations(1)->Unit(benchmark::kSecond);
