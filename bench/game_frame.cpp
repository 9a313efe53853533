// One frame of the game on the null GPU back end: the packed game (game/) started in its game room
// (the controller with its two start towers and its waves, the heads-up display with its four shop
// buttons and its gold and score counters drawn by the text library, the camera), towers on the
// grid's other cells, so 12 in all, 100 enemies walking the four lanes and 50 projectiles in
// flight, both counts topped up between frames (new enemies at the right edge, new projectiles at
// a tower's muzzle); the towers hold more hit points than the enemies can take, so the round never
// ends. Player 0 holds the keyboard and mouse and its cursor rests on the scorpion's button, so
// its highlight is drawn through the highlight shader every frame. Each frame is the runner's own
// (RunFrame without its pacing wait: the input update, the step, the draw pass through the null
// device, the collector's step), timed in the main thread's CPU time over 3,600 frames after a
// warm-up that leaves the text caches holding the texts drawn; median and 99th percentile. The
// counters change as kills pay gold and score; a third row also changes the gold every frame, so
// each frame builds at least one new text model.
//
// Beside it the floor: the same work in plain C++ (units as structs in vectors, the game's rules,
// the enemies' walk curve through its channel, the projectiles' hits through the sprites' precise
// line test, the same sprites, frames and bars through CSprite::Draw and the batch; the panels,
// icons and buttons alike, the highlight through the same shader, and the counters' and prices'
// texts, the same glyphs, through the runner's font drawing), topped up alike. Both at 1x and at 4
// times the enemies and projectiles.
//
// A second pass of the runner's frames gives the breakdown: the frame body's stages in their order
// (input, step, draw, collector) timed between them, and each event of the game's objects timed
// around its compiled function.
//
// A last row replays the end-to-end test's whole recorded game (tests/game/e2e/whole_run.input)
// on the null device from the runner's first frame: the title, the game room's waves, the loss
// screen, the restarted game room, to the Escape that ends the game. Its clock steps 16,667
// microseconds a frame as the test's does, so the run takes the recorded course (its rooms change
// on the frames the golden log names, or the row fails). Every frame is timed, room changes and
// collector steps included; it reports whether each is within 50% of a 16,667-microsecond frame
// and the 99th percentile within 25%.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameBenchSupport.h"
#include "InputScript.h"
#include "Pack.h"
#include "core/GC.h"
#include "core/TempValueArena.h"
#include "draw/ShaderAsset.h"
#include "font/FontTable.h"
#include "font/Text.h"
#include "game/GameInternal.h"
#include "gfx/Frame.h"
#include "gfx/VertexBatch.h"
#include "input/InputUpdate.h"
#include "lib/AnimCurve.h"
#include "platform/Clock.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/Event.h"
#include "runner/world/FrameClock.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "script/CodeTable.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

namespace fs = std::filesystem;
using namespace twl;
using namespace game;
// The main thread's CPU time: a frame's cost without the time other programs on the machine take
// from it.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
    }
};

TWL_FUNCTION(random_set_seed);
TWL_FUNCTION(instance_number);
TWL_FUNCTION(instance_find);
TWL_FUNCTION(array_length);

constexpr int kFrames = 3600;
constexpr int kWarmUp = 120;
constexpr int kTowers = 12;
constexpr int kEnemies = 100;
constexpr int kProjectiles = 50;
constexpr double kTowerHp = 1e9;
const char* const kTowerKinds[] = {"scorpion", "ballista", "catapault", "onager"};
const char* const kEnemyKinds[] = {"grunt", "mule", "brute"};

// The grid's cells, row by row from the top lane: cell i at x 40 + 80 (i % 3), y 80 + 80 (i / 3).
double CellX(int cell)
{
    return 40 + 80 * (cell % 3);
}
double CellY(int cell)
{
    return 80 + 80 * (cell / 3);
}
// The game controller's two start towers, scorpions, stand on these cells; the others take the
// kinds in turn.
constexpr int kStartCells[] = {5, 8};
bool StartCell(int cell)
{
    return std::find(std::begin(kStartCells), std::end(kStartCells), cell) != std::end(kStartCells);
}
int TowerKindAt(int cell)
{
    return StartCell(cell) ? 0 : cell % 4;
}

// The shop as the heads-up display makes it: the buttons' x, kinds and prices, on y 20; the
// cursor rests on the first.
constexpr double kButtonX[] = {160, 224, 288, 352};
constexpr double kPrices[] = {50, 100, 40, 80};
constexpr double kButtonY = 20;
constexpr int kHoveredButton = 0;
// The counters: gold's panel at x 52, score's at 588; the numbers at panel x - 16.
constexpr double kGoldPanelX = 52;
constexpr double kScorePanelX = 588;
// What gold the third row sets before each frame: a number never drawn before, above every price.
double GoldOfFrame(int frame)
{
    return 1000 + 10 * double(frame);
}

double Microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

struct Percentiles {
    double median = 0, p99 = 0;
};

Percentiles PercentilesOf(std::vector<double> samples)
{
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

// count frames, each timed whole after the untimed top-up before it.
template <class TopUp, class Frame>
std::vector<double> TimedFrames(int count, TopUp&& topUp, Frame&& frame)
{
    std::vector<double> times;
    times.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        topUp();
        const Clock::time_point start = Clock::now();
        frame();
        times.push_back(Microseconds(Clock::now() - start));
    }
    return times;
}

// ---- The runner ---------------------------------------------------------------------------------

// Each event of the game's units, the controller, the heads-up display, its buttons and the camera,
// timed around its compiled function.
struct TimedEvent {
    const char* what;
    int32_t object, type, subtype;
    EventFunction original = nullptr;
    CompiledCodeEntry entry{};
    double microseconds = 0;
};
constexpr size_t kTimedEvents = 16;
std::array<TimedEvent, kTimedEvents> s_events = {{
    {"tower Step", int32_t(kObjTower), EVENT_STEP, 0},
    {"tower animation end", int32_t(kObjTower), EVENT_OTHER, 7},
    {"tower Draw", int32_t(kObjTower), EVENT_DRAW, 0},
    {"tower Draw End", int32_t(kObjTower), EVENT_DRAW, 73},
    {"enemy Step", int32_t(kObjEnemy), EVENT_STEP, 0},
    {"enemy Draw", int32_t(kObjEnemy), EVENT_DRAW, 0},
    {"projectile Step", int32_t(kObjProjectile), EVENT_STEP, 0},
    {"projectile animation end", int32_t(kObjProjectile), EVENT_OTHER, 7},
    {"projectile Draw", int32_t(kObjProjectile), EVENT_DRAW, 0},
    {"projectile Clean Up", int32_t(kObjProjectile), EVENT_CLEANUP, 0},
    {"controller Step", int32_t(kObjController), EVENT_STEP, 0},
    {"controller Draw End", int32_t(kObjController), EVENT_DRAW, 73},
    {"hud Draw", int32_t(kObjUiController), EVENT_DRAW, 0},
    {"button Step", int32_t(kObjButton), EVENT_STEP, 0},
    {"button Draw", int32_t(kObjButton), EVENT_DRAW, 0},
    {"camera Step", int32_t(kObjCamera), EVENT_STEP, 0},
}};

template <size_t N>
void TimedTrampoline(PTObjectBase* self, PTObjectBase* other)
{
    const Clock::time_point start = Clock::now();
    s_events[N].original(self, other);
    s_events[N].microseconds += Microseconds(Clock::now() - start);
}

template <size_t... N>
constexpr std::array<EventFunction, sizeof...(N)> Trampolines(std::index_sequence<N...>)
{
    return {&TimedTrampoline<N>...};
}
constexpr auto kTrampolines = Trampolines(std::make_index_sequence<kTimedEvents>());

struct Breakdown {
    double input = 0, step = 0, draw = 0, collector = 0, frames = 0;
    // The 99th percentile of each stage, and the frames' whole.
    std::vector<double> steps, draws, collections, wholes;
};

TWL_NAME(__ecache_array);
TWL_NAME(__text);
TWL_NAME(__last_drawn);
TWL_NAME(__frames);
TWL_NAME(get_glyph_count);
TWL_NAME(__input_source_keyboard);
TWL_NAME(__input_source_mouse);

// The counters' and prices' markup, as the heads-up display and the buttons write it.
const char* const kCounterMarkup = "[fnt_regular][fa_left][fa_middle]";
const char* const kPriceMarkup = "[fnt_regular_small][fa_right][fa_middle][c_white]";
const char* const kRedPriceMarkup = "[fnt_regular_small][fa_right][fa_middle][c_red]";

// The runner's string() of a whole number.
std::string Whole(double number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", number);
    return text;
}

class GameScene {
public:
    GameScene(int enemies, int projectiles, bool goldEachFrame)
        : m_enemies(enemies), m_projectiles(projectiles), m_goldEachFrame(goldEachFrame)
    {
        m_ready = BenchGame_StartNullDevice();
        if (!m_ready) return;
        m_ready = m_folder.AddNativeCursorLibrary("bench_game_frame", NATIVE_CURSOR_LIBRARY) &&
                  m_folder.Pack("bench_game_frame",
                                [](PackGame& game) { return BenchGame_StartIn(game, "rm_game"); }) &&
                  Startup_LoadGame() == 0;
        if (!m_ready) return;
        Run_Start();
        g_FrameClock.pacingOn = false;
        Call(f_random_set_seed, nullptr, nullptr, Real(70));
        HoverTheFirstButton();
        Populate();
        RunFrame();
        m_ready = CheckRoom();
    }

    ~GameScene()
    {
        BenchGame_End(true);
        // The code objects went with the game: the next scene binds its own.
        for (TimedEvent& event : s_events) event.original = nullptr;
    }

    bool Ready() const { return m_ready; }

    const std::string& Failure() const { return m_failure; }

    // The runner's frames, each timed whole.
    std::vector<double> Frames(int count)
    {
        return TimedFrames(
            count, [this] { TopUp(); }, [] { RunFrame(); });
    }

    // The glyphs of the counters and prices the text library drew in its last frame, and the texts.
    std::pair<int, int> GlyphsDrawn() const
    {
        const Value elements = Get(Call(twl_Script___typeset_get_cache_state, nullptr, nullptr), n___ecache_array);
        const Value now = Get(Call(twl_Script___typeset_get_state, nullptr, nullptr), n___frames);
        const int32_t count = Call(f_array_length, nullptr, nullptr, elements).ToInt32();
        int glyphs = 0, texts = 0;
        for (int32_t i = 0; i < count; ++i) {
            const Value element = elements.At(Real(i));
            if (Get(element, n___last_drawn) != now) continue;
            const std::string text = Get(element, n___text).ToText();
            if (!text.starts_with(kCounterMarkup) && !text.starts_with(kPriceMarkup) &&
                !text.starts_with(kRedPriceMarkup))
                continue;
            glyphs += CallMember(element, n_get_glyph_count, nullptr).ToInt32();
            ++texts;
        }
        return {glyphs, texts};
    }

    // Whether the first button is still the one hovered and lit.
    static bool StillHovered()
    {
        const Value first = Call(f_instance_find, nullptr, nullptr, Real(kObjButton), Real(kHoveredButton));
        return Get(first, n_hover) && Get(first, n_colour) == Real(kHighlight);
    }

    // Of the frames run since the last call (but the last), the share whose gold was one not drawn
    // before.
    double NewGoldShare()
    {
        const double share = m_goldFrames ? double(m_newGold) / m_goldFrames : 0;
        m_goldFrames = m_newGold = 0;
        return share;
    }

    // The frame body's stages timed between them, in FrameBody's order, and the events inside.
    Breakdown FramesInStages(int count)
    {
        TimeEvents();
        Breakdown total;
        FrameServices& frame = MainLoop_Services();
        for (int i = 0; i < count; ++i) {
            TopUp();
            const Clock::time_point begin = Clock::now();
            TempValueArena_Reset();
            GR_BeginFrame();
            frame.inputUpdate();
            const Clock::time_point input = Clock::now();
            DoStep();
            const Clock::time_point step = Clock::now();
            frame.textureLoadUpdate();
            Run_Room->RemoveDestroyedInstances(false);
            if (frame.drawFrame) frame.drawFrame();
            ProcessInstanceListChanges();
            ProcessInstanceListChanges();
            GR_EndFrame(true);
            const Clock::time_point draw = Clock::now();
            GCCollectStep(-1);
            const Clock::time_point end = Clock::now();
            total.input += Microseconds(input - begin);
            total.step += Microseconds(step - input);
            total.draw += Microseconds(draw - step);
            total.collector += Microseconds(end - draw);
            total.frames += 1;
            total.steps.push_back(Microseconds(step - input));
            total.draws.push_back(Microseconds(draw - step));
            total.collections.push_back(Microseconds(end - draw));
            total.wholes.push_back(Microseconds(end - begin));
        }
        return total;
    }

private:
    static Value Create(double object, double x, double y)
    {
        return Call(f_instance_create_depth, nullptr, nullptr, Real(x), Real(y), Real(0), Real(object));
    }

    static Value Record(const Name& table, const char* kind) { return GetByName(GetGlobal(table), String(kind)); }

    double Lane() { return 80 + 80 * std::uniform_int_distribution<int>(0, 3)(m_random); }

    void NewEnemy(double x)
    {
        const Value enemy = Create(kObjEnemy, x, Lane());
        CallMember(enemy, n_initialise, nullptr, Record(n_enemy_data, kEnemyKinds[m_made++ % 3]));
    }

    // A projectile as a tower of the lane releases it.
    void NewProjectile(double x)
    {
        const int tower = std::uniform_int_distribution<int>(0, kTowers - 1)(m_random);
        const double y = 80 + 80 * (tower / 3);
        const Value projectile = Create(kObjProjectile, x < 0 ? 40 + 80 * (tower % 3) + 16 : x, y);
        CallMember(projectile, n_initialise, nullptr, Record(n_tower_data, kTowerKinds[tower % 4]));
    }

    // Player 0 given the keyboard and mouse, as the hot-swap gives them at the first click, and its
    // cursor placed on the first shop button through the input library; headless, the mouse has no
    // room position to move it, so it stays there.
    static void HoverTheFirstButton()
    {
        Call(twl_Script_input_source_set, nullptr, nullptr, GetGlobal(n___input_source_keyboard), Real(0));
        Call(twl_Script_input_source_add, nullptr, nullptr, GetGlobal(n___input_source_mouse), Real(0));
        Call(twl_Script_input_cursor_set, nullptr, nullptr, Real(kButtonX[kHoveredButton]), Real(kButtonY));
    }

    // The game room's controller, heads-up display and camera, the four buttons, the first
    // hovered and lit, and the six texts drawn with glyphs in the frame just run.
    bool CheckRoom()
    {
        for (const double object : {kObjController, kObjUiController, kObjCamera})
            if (Call(f_instance_number, nullptr, nullptr, Real(object)).ToReal() != 1)
                return Fail("the room lacks object " + Whole(object));
        if (Call(f_instance_number, nullptr, nullptr, Real(kObjButton)).ToReal() != 4)
            return Fail("the heads-up display did not make four buttons");
        if (!StillHovered()) return Fail("the mouse does not light the first button");
        const auto [glyphs, texts] = GlyphsDrawn();
        if (texts != 6 || glyphs < 6) return Fail("the text library drew " + std::to_string(texts) + " texts");
        return true;
    }

    bool Fail(const std::string& why)
    {
        m_failure = why;
        return false;
    }

    void CountGold()
    {
        ++m_goldFrames;
        if (m_goldDrawn.insert(GetGlobal(n_gold).ToReal()).second) ++m_newGold;
    }

    void Populate()
    {
        // The controller's start towers are the game's; the other cells get the bench's.
        for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
            if (instance->m_objectIndex != kObjTower) continue;
            Set(instance, n_hp, Real(kTowerHp));
            Set(instance, n_maxhp, Real(kTowerHp));
        }
        for (int i = 0; i < kTowers; ++i) {
            if (StartCell(i)) continue;
            const Value tower = Create(kObjTower, CellX(i), CellY(i));
            CallMember(tower, n_initialise, nullptr, Record(n_tower_data, kTowerKinds[TowerKindAt(i)]));
            Set(tower, n_hp, Real(kTowerHp));
            Set(tower, n_maxhp, Real(kTowerHp));
        }
        std::uniform_real_distribution<double> along(260, kPlayfieldWidth);
        for (int i = 0; i < m_enemies; ++i) NewEnemy(along(m_random));
        std::uniform_real_distribution<double> flying(220, 600);
        for (int i = 0; i < m_projectiles; ++i) NewProjectile(flying(m_random));
    }

    // Living enemies and flying projectiles back to their counts.
    void TopUp()
    {
        if (m_frame > 0) CountGold();
        int enemies = 0, projectiles = 0;
        for (CInstance* instance = Run_Room->m_activeFirst; instance; instance = instance->m_roomNext) {
            if ((instance->m_instanceFlags & INSTANCE_GONE) != 0) continue;
            const int32_t object = instance->m_objectIndex;
            if (object != kObjEnemy && object != kObjProjectile) continue;
            if (CallMember(Get(instance, n_fsm), n_get_current_state, nullptr) == kDead) continue;
            ++(object == kObjEnemy ? enemies : projectiles);
        }
        for (; enemies < m_enemies; ++enemies) NewEnemy(kPlayfieldWidth);
        for (; projectiles < m_projectiles; ++projectiles) NewProjectile(-1);
        if (m_goldEachFrame) SetGlobal(n_gold, Real(GoldOfFrame(m_frame)));
        ++m_frame;
    }

    static void TimeEvents()
    {
        for (size_t i = 0; i < s_events.size(); ++i) {
            TimedEvent& event = s_events[i];
            event.microseconds = 0;
            if (event.original) continue;
            const CObject* object = Object_Find(event.object);
            CEvent* found = object ? object->GetEvent(event.type, event.subtype) : nullptr;
            CCode* code = found ? found->Code() : nullptr;
            if (!code || !code->m_compiled) continue;
            event.original = reinterpret_cast<EventFunction>(code->m_compiled->function);
            event.entry = *code->m_compiled;
            event.entry.function = CodeFunction_Of(kTrampolines[i]);
            code->m_compiled = &event.entry;
        }
    }

    int m_enemies, m_projectiles;
    bool m_goldEachFrame;
    bool m_ready = false;
    std::string m_failure = "the game did not start on the null device";
    BenchGameFolder m_folder{"bench_game_frame"};
    std::mt19937 m_random{70};
    int m_made = 0;
    int m_frame = 0;
    std::set<double> m_goldDrawn;
    int m_goldFrames = 0, m_newGold = 0;
};

// ---- The floor: the same rules in plain C++ -------------------------------------------------

struct FloorKind {
    const CSprite* idle;
    const CSprite* attack;
    const CSprite* projectile;
    float damage, cooldown, attackFrame, speed, knockback, range, xOffset;
};

struct FloorEnemyKind {
    const CSprite* variants[6];
    float hp, moveSpeed, attackSpeed, damage, gold, score;
    bool wobbles;
};

struct FloorButton {
    double x, price;
    const CSprite* shop;
    double scale = 1;
    bool hover = false;
};

struct FloorTower {
    float x, y;
    int kind;
    bool attacking = false, released = false, animationEnd = false;
    float cooldown = 0, image = 0, drawScale = 1, damageTimer = 0, hp = float(kTowerHp), maxhp = float(kTowerHp);
};

struct FloorEnemy {
    float x, y;
    int kind;
    const CSprite* sprite;
    bool dead = false;
    float hp = 0, maxhp = 1, cooldown = 0, image = 0, curvePosition = 0, curveSpeed = 0, angle = 0, drawScale = 1,
          damageTimer = 0, alpha = 1;
};

struct FloorProjectile {
    float x, y;
    int kind;
    bool dead = false, animationEnd = false;
    float image = 0;
};

// The sprite's frames per step at 60 steps a second.
float FramesPerStep(const CSprite* sprite)
{
    return sprite->m_playbackSpeedType == 1 ? sprite->m_playbackSpeed : sprite->m_playbackSpeed / 60.0f;
}

// Advances the image; true when it passed the last frame.
bool Animate(const CSprite* sprite, float* image)
{
    *image += FramesPerStep(sprite);
    if (*image < float(sprite->m_frameCount)) return false;
    *image -= float(sprite->m_frameCount);
    return true;
}

float Near(float value, float target)
{
    return std::fabs(value - target) <= 1e-5f ? target : value;
}

class FloorScene {
public:
    FloorScene(int enemies, int projectiles, bool goldEachFrame)
        : m_enemyCount(enemies), m_projectileCount(projectiles), m_goldEachFrame(goldEachFrame)
    {
        for (int k = 0; k < 4; ++k) {
            const std::string kind = kTowerKinds[k];
            const Value record = GetByName(GetGlobal(n_tower_data), String(kind.c_str()));
            m_kinds[k] = {SpriteNamed("spr_" + kind + "_idle"),
                          SpriteNamed("spr_" + kind),
                          SpriteNamed("spr_" + kind + "_projectile"),
                          float(Get(record, n_damage).ToReal()),
                          float(Get(record, n_attack_cooldown).ToReal()),
                          float(Get(record, n_attack_frame).ToReal()),
                          float(Get(record, n_projectile_speed).ToReal()),
                          float(Get(record, n_knockback).ToReal()),
                          float(Get(record, n_range).ToReal()),
                          float(Get(record, n_x_offset).ToReal())};
        }
        for (int k = 0; k < 3; ++k) {
            const std::string kind = kEnemyKinds[k];
            const Value record = GetByName(GetGlobal(n_enemy_data), String(kind.c_str()));
            FloorEnemyKind& e = m_enemyKinds[k];
            for (int n = 0; n < 6; ++n) e.variants[n] = SpriteNamed("spr_" + kind + "_" + std::to_string(n + 1));
            e.hp = float(Get(record, n_hp).ToReal());
            e.moveSpeed = float(Get(record, n_move_speed).ToReal());
            e.attackSpeed = float(Get(record, n_attack_speed).ToReal());
            e.damage = float(Get(record, n_damage).ToReal());
            e.gold = float(Get(record, n_gold).ToReal());
            e.score = float(Get(record, n_score_value).ToReal());
            e.wobbles = kind != "mule";
        }
        m_channel = AnimCurve_Get(int32_t(kCurveWalk))->Channels()[0];
        m_barFrame = Sprite_Get(int32_t(kSprBarFrame));
        m_barFill = Sprite_Get(int32_t(kSprBarFill));
        m_bar = Sprite_Get(int32_t(kSprBar));
        m_panel = Sprite_Get(int32_t(kSprPanel));
        m_goldIcon = Sprite_Get(int32_t(kSprGoldIcon));
        m_scoreIcon = Sprite_Get(int32_t(kSprScoreIcon));
        m_fade = Sprite_Get(int32_t(kSprFade));
        m_button = SpriteNamed("spr_button");
        m_regular = Font_Find("fnt_regular");
        m_small = Font_Find("fnt_regular_small");
        for (int k = 0; k < 4; ++k)
            m_buttons.push_back({kButtonX[k], kPrices[k], SpriteNamed(std::string("spr_") + kTowerKinds[k] + "_shop")});
        m_buttons[kHoveredButton].hover = true;
        for (int i = 0; i < kTowers; ++i) {
            FloorTower tower{float(CellX(i)), float(CellY(i)), TowerKindAt(i)};
            tower.cooldown = m_kinds[tower.kind].cooldown;
            m_towers.push_back(tower);
        }
        std::uniform_real_distribution<float> along(260, float(kPlayfieldWidth));
        for (int i = 0; i < m_enemyCount; ++i) NewEnemy(along(m_random));
        std::uniform_real_distribution<float> flying(220, 600);
        for (int i = 0; i < m_projectileCount; ++i) NewProjectile(flying(m_random));
    }

    bool Ready() const
    {
        for (const FloorKind& k : m_kinds)
            if (!k.idle || !k.attack || !k.projectile) return false;
        for (const FloorButton& b : m_buttons)
            if (!b.shop) return false;
        return m_channel && m_barFrame && m_barFill && m_bar && m_panel && m_goldIcon && m_scoreIcon && m_fade &&
               m_button && m_regular >= 0 && m_small >= 0;
    }

    // The glyphs of the counters and prices the last frame drew.
    int GlyphsDrawn() const { return m_glyphs; }

    std::vector<double> Frames(int count)
    {
        return TimedFrames(
            count, [this] { TopUp(); },
            [this] {
                GR_BeginFrame();
                Step();
                Draw();
                GR_EndFrame(true);
            });
    }

private:
    static const CSprite* SpriteNamed(const std::string& name) { return Sprite_Get(Sprite_Find(name.c_str())); }

    float Lane() { return float(80 + 80 * std::uniform_int_distribution<int>(0, 3)(m_random)); }

    void NewEnemy(float x)
    {
        const int kind = m_made++ % 3;
        const FloorEnemyKind& k = m_enemyKinds[kind];
        FloorEnemy enemy{x, Lane(), kind, k.variants[std::uniform_int_distribution<int>(0, 5)(m_random)]};
        enemy.hp = enemy.maxhp = k.hp;
        enemy.curvePosition = std::uniform_real_distribution<float>(0, 1)(m_random);
        enemy.curveSpeed = k.moveSpeed / 60.0f;
        m_enemies.push_back(enemy);
    }

    void NewProjectile(float x)
    {
        const int tower = std::uniform_int_distribution<int>(0, kTowers - 1)(m_random);
        const float y = float(80 + 80 * (tower / 3));
        m_projectiles.push_back({x < 0 ? float(40 + 80 * (tower % 3) + 16) : x, y, tower % 4});
    }

    void TopUp()
    {
        int enemies = 0, projectiles = 0;
        for (const FloorEnemy& e : m_enemies) enemies += e.dead ? 0 : 1;
        for (const FloorProjectile& p : m_projectiles) projectiles += p.dead ? 0 : 1;
        for (; enemies < m_enemyCount; ++enemies) NewEnemy(float(kPlayfieldWidth));
        for (; projectiles < m_projectileCount; ++projectiles) NewProjectile(-1);
        if (m_goldEachFrame) m_gold = GoldOfFrame(m_frame);
        ++m_frame;
    }

    void Step()
    {
        for (FloorTower& tower : m_towers) StepTower(tower);
        for (FloorEnemy& enemy : m_enemies) StepEnemy(enemy);
        for (size_t i = 0; i < m_projectiles.size(); ++i) StepProjectile(m_projectiles[i]);
        for (FloorButton& button : m_buttons) button.scale += ((button.hover ? 1.05 : 1) - button.scale) * 0.15;
        // The animation stage, then the removal of what died.
        for (FloorTower& tower : m_towers)
            tower.animationEnd = Animate(tower.attacking ? m_kinds[tower.kind].attack : m_kinds[tower.kind].idle,
                                         &tower.image) ||
                                 tower.animationEnd;
        for (FloorEnemy& enemy : m_enemies) Animate(enemy.sprite, &enemy.image);
        for (FloorProjectile& p : m_projectiles)
            p.animationEnd = Animate(m_kinds[p.kind].projectile, &p.image) || p.animationEnd;
        std::erase_if(m_enemies, [](const FloorEnemy& e) { return e.dead && e.alpha <= 0; });
        std::erase_if(m_projectiles, [](const FloorProjectile& p) { return p.x < -1e8f; });
    }

    void StepTower(FloorTower& tower)
    {
        const FloorKind& kind = m_kinds[tower.kind];
        if (!tower.attacking) {
            tower.cooldown = std::max(0.0f, tower.cooldown - 1);
            tower.drawScale += (1 - tower.drawScale) * 0.15f;
            tower.damageTimer = std::max(0.0f, tower.damageTimer - 1);
            if (tower.cooldown != 0) return;
            for (const FloorEnemy& enemy : m_enemies) {
                const float ahead = enemy.x - tower.x;
                if (ahead >= -1e-5f && ahead <= kind.range + 1e-5f && Near(enemy.y, tower.y) == tower.y) {
                    tower.attacking = true;
                    tower.released = tower.animationEnd = false;
                    if (tower.image >= float(kind.attack->m_frameCount)) tower.image = 0;
                    break;
                }
            }
            return;
        }
        tower.drawScale += (1 - tower.drawScale) * 0.15f;
        tower.damageTimer = std::max(0.0f, tower.damageTimer - 1);
        if (Near(std::floor(tower.image), kind.attackFrame) == kind.attackFrame && !tower.released) {
            m_projectiles.push_back({tower.x + float(kind.attack->m_width) / 2, tower.y, tower.kind});
            tower.released = true;
        }
        if (tower.animationEnd) {
            tower.animationEnd = false;
            tower.attacking = false;
            tower.cooldown = kind.cooldown;
            if (tower.image >= float(kind.idle->m_frameCount)) tower.image = 0;
        }
    }

    void StepEnemy(FloorEnemy& enemy)
    {
        const FloorEnemyKind& kind = m_enemyKinds[enemy.kind];
        if (enemy.dead) {
            enemy.alpha -= 0.05f;
        } else {
            if (kind.wobbles) {
                enemy.curvePosition = std::min(enemy.curvePosition + enemy.curveSpeed, 1.0f);
                enemy.angle = AnimCurveChannel_Evaluate(m_channel, enemy.curvePosition);
                if (enemy.curvePosition >= 1) enemy.curvePosition = 0;
            }
            enemy.drawScale += (1 - enemy.drawScale) * 0.15f;
            enemy.damageTimer = std::max(0.0f, enemy.damageTimer - 1);
            const float halfWidth = float(enemy.sprite->m_width) / 2;
            bool walk = true;
            for (FloorTower& tower : m_towers) {
                const float edge = tower.x + m_kinds[tower.kind].xOffset;
                if (Near(tower.y, enemy.y) == enemy.y && tower.x < enemy.x &&
                    edge >= enemy.x - halfWidth - kind.moveSpeed - 1e-5f) {
                    walk = false;
                    enemy.x = edge + halfWidth;
                    if (enemy.cooldown == 0) {
                        tower.hp = std::max(0.0f, tower.hp - kind.damage);
                        tower.drawScale = 1.1f;
                        tower.damageTimer = 5;
                        enemy.cooldown = kind.attackSpeed;
                    }
                    break;
                }
            }
            if (walk) enemy.x -= kind.moveSpeed;
        }
        enemy.cooldown = std::max(0.0f, enemy.cooldown - 1);
    }

    void StepProjectile(FloorProjectile& p)
    {
        const FloorKind& kind = m_kinds[p.kind];
        if (p.dead) {
            if (p.animationEnd) p.x = -1e9f; // removed at the end of the step
            return;
        }
        const CSprite* sprite = kind.projectile;
        if (p.x < -float(sprite->m_width) || p.x > float(kPlayfieldWidth) + float(sprite->m_width) ||
            p.y < -float(sprite->m_height) || p.y > float(kPlayfieldHeight) + float(sprite->m_height)) {
            p.x = -1e9f;
            return;
        }
        const float future = p.x + kind.speed;
        FloorEnemy* hit = nullptr;
        for (FloorEnemy& enemy : m_enemies) {
            if (enemy.dead || (hit && enemy.x >= hit->x)) continue;
            float box[4];
            enemy.sprite->GetScaledBBox(box, 1, 1);
            box[0] += enemy.x;
            box[2] += enemy.x;
            box[1] += enemy.y;
            box[3] += enemy.y;
            if (box[2] < p.x || box[0] > future || box[3] < p.y || box[1] > p.y) continue;
            if (enemy.sprite->CollideLine(int32_t(enemy.image), box, int32_t(enemy.x), int32_t(enemy.y), 1, 1,
                                          enemy.angle, int32_t(p.x), int32_t(p.y), int32_t(future), int32_t(p.y)))
                hit = &enemy;
        }
        if (hit) {
            hit->x += kind.knockback;
            hit->hp = std::max(0.0f, hit->hp - kind.damage);
            if (hit->hp == 0) {
                hit->dead = true;
                m_gold += m_enemyKinds[hit->kind].gold;
                m_score += m_enemyKinds[hit->kind].score;
            }
            hit->drawScale = 1.1f;
            hit->damageTimer = 5;
            p.dead = true;
            p.animationEnd = false;
        }
        p.x = future;
    }

    void Bar(float x, float y, float fill, bool overlay)
    {
        m_barFrame->Draw(0, x - 16, y, 32, 1, 0, 0xFFFFFF, 1);
        m_barFill->Draw(0, x - 15, y, 30 * fill, 1, 0, 0xFFFFFF, 1);
        if (overlay) m_bar->Draw(0, x - 15, y, 32, 1, 0, 0xFFFFFF, 0);
    }

    // A number at (x, y) in the font, aligned, in the colour (0xBBGGRR); its glyphs counted.
    void Number(double x, double y, int32_t font, int32_t halign, double number, uint32_t colour)
    {
        const std::string text = Whole(number);
        Text_SetFont(font);
        Text_SetHAlign(halign);
        Text_SetVAlign(1);
        Text_DrawColour(float(x), float(y), text.c_str(), -1, -1, colour, colour, colour, colour, 1);
        m_glyphs += int(text.size());
    }

    void DrawCounter(double panelX, const CSprite* icon, double number)
    {
        m_panel->Draw(0, float(panelX), float(kButtonY), 2, 2.0f / 3, 0, 0xFFFFFF, 1);
        icon->Draw(0, float(panelX - 32), float(kButtonY), 1, 1, 0, 0xFFFFFF, 1);
        Number(panelX - 16, kButtonY, m_regular, 0, number, 0xFFFFFF);
    }

    void DrawButton(const FloorButton& button)
    {
        const float x = float(button.x), y = float(kButtonY), drawn = float(button.scale * 2 / 3);
        const bool red = button.price > m_gold;
        m_button->Draw(0, x, y, drawn, drawn, 0, 0xFFFFFF, 1);
        if (red) {
            m_button->Draw(0, x, y, drawn, drawn, 0, 255, 0.25f);
        } else if (button.hover) {
            ::ShaderSet_Fast(kShdHighlight);
            m_button->Draw(0, x, y, drawn, drawn, 0, 0xFFFFFF, 0.5f);
            ::ShaderReset_Fast();
        }
        button.shop->Draw(0, x, y, 1, 1, 0, 0xFFFFFF, 1);
        Number(button.x - float(m_button->m_width) / 2 + 4, kButtonY, m_small, 2, button.price, red ? 255 : 0xFFFFFF);
    }

    void Draw()
    {
        m_glyphs = 0;
        DrawCounter(kGoldPanelX, m_goldIcon, m_gold);
        DrawCounter(kScorePanelX, m_scoreIcon, m_score);
        for (const FloorButton& button : m_buttons) DrawButton(button);
        for (const FloorTower& tower : m_towers) {
            const FloorKind& kind = m_kinds[tower.kind];
            (tower.attacking ? kind.attack : kind.idle)
                ->Draw(tower.image, tower.x, tower.y, tower.drawScale, tower.drawScale, 0, 0xFFFFFF, 1);
        }
        for (const FloorEnemy& enemy : m_enemies) {
            enemy.sprite->Draw(enemy.image, enemy.x, enemy.y, enemy.drawScale, enemy.drawScale, enemy.angle, 0xFFFFFF,
                               enemy.dead ? enemy.alpha : 1);
            if (!enemy.dead)
                Bar(enemy.x, enemy.y - float(enemy.sprite->m_height) / 2 - 6, enemy.hp / enemy.maxhp, false);
        }
        for (const FloorProjectile& p : m_projectiles)
            m_kinds[p.kind].projectile->Draw(p.image, p.x, p.y, 1, 1, 0, 0xFFFFFF, 1);
        for (const FloorTower& tower : m_towers) {
            const CSprite* sprite = tower.attacking ? m_kinds[tower.kind].attack : m_kinds[tower.kind].idle;
            Bar(tower.x, tower.y - float(sprite->m_height) / 2 - 4, tower.hp / tower.maxhp, true);
        }
        m_fade->Draw(0, 0, 0, 10, 5.625f, 0, 0xFFFFFF, 0);
        GR_VB_Flush();
    }

    int m_enemyCount, m_projectileCount;
    bool m_goldEachFrame;
    int m_frame = 0;
    FloorKind m_kinds[4];
    FloorEnemyKind m_enemyKinds[3];
    CAnimCurveChannel* m_channel = nullptr;
    const CSprite* m_barFrame = nullptr;
    const CSprite* m_barFill = nullptr;
    const CSprite* m_bar = nullptr;
    const CSprite* m_panel = nullptr;
    const CSprite* m_goldIcon = nullptr;
    const CSprite* m_scoreIcon = nullptr;
    const CSprite* m_fade = nullptr;
    const CSprite* m_button = nullptr;
    int32_t m_regular = -1, m_small = -1;
    std::vector<FloorButton> m_buttons;
    // The game's start: 200 gold, no score.
    double m_gold = 200, m_score = 0;
    int m_glyphs = 0;
    std::vector<FloorTower> m_towers;
    std::vector<FloorEnemy> m_enemies;
    std::vector<FloorProjectile> m_projectiles;
    std::mt19937 m_random{70};
    int m_made = 0;
};

// ---- The benchmark --------------------------------------------------------------------------

// Arguments: the scale of the enemies and projectiles; 1 when the gold changes every frame.
void BM_GameFrame(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const bool goldEachFrame = state.range(1) != 0;
    GameScene scene(kEnemies * scale, kProjectiles * scale, goldEachFrame);
    if (!scene.Ready()) {
        state.SkipWithError(scene.Failure().c_str());
        return;
    }
    FloorScene floor(kEnemies * scale, kProjectiles * scale, goldEachFrame);
    if (!floor.Ready()) {
        state.SkipWithError("the floor misses a sprite, a font or the walk curve");
        return;
    }
    Percentiles runner, plain;
    Breakdown stages;
    double newGold = 0;
    int runnerGlyphs = 0, floorGlyphs = 0;
    for (auto _ : state) {
        scene.Frames(kWarmUp);
        scene.NewGoldShare();
        runner = PercentilesOf(scene.Frames(kFrames));
        newGold = scene.NewGoldShare();
        if (!scene.StillHovered()) {
            state.SkipWithError("the mouse left the first button");
            return;
        }
        runnerGlyphs = scene.GlyphsDrawn().first;
        floor.Frames(kWarmUp);
        plain = PercentilesOf(floor.Frames(kFrames));
        floorGlyphs = floor.GlyphsDrawn();
        stages = scene.FramesInStages(kFrames);
    }
    state.counters["new_gold_text_pct"] = 100 * newGold;
    state.counters["runner_glyphs"] = runnerGlyphs;
    state.counters["floor_glyphs"] = floorGlyphs;
    state.counters["runner_median_us"] = runner.median;
    state.counters["runner_p99_us"] = runner.p99;
    state.counters["floor_median_us"] = plain.median;
    state.counters["floor_p99_us"] = plain.p99;
    state.counters["median_x_floor"] = plain.median > 0 ? runner.median / plain.median : 0;
    state.counters["median_of_frame_pct"] = 100 * runner.median / 16667;
    state.counters["p99_of_frame_pct"] = 100 * runner.p99 / 16667;
    const double frames = std::max(1.0, stages.frames);
    state.counters["input_us"] = stages.input / frames;
    state.counters["step_us"] = stages.step / frames;
    state.counters["draw_us"] = stages.draw / frames;
    state.counters["collector_us"] = stages.collector / frames;
    state.counters["step_p99_us"] = PercentilesOf(stages.steps).p99;
    state.counters["draw_p99_us"] = PercentilesOf(stages.draws).p99;
    state.counters["collector_p99_us"] = PercentilesOf(stages.collections).p99;
    state.counters["staged_median_us"] = PercentilesOf(stages.wholes).median;
    state.counters["staged_p99_us"] = PercentilesOf(stages.wholes).p99;
    for (const TimedEvent& event : s_events) {
        std::string name = std::string("event ") + event.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        state.counters[name + "_us"] = event.microseconds / frames;
    }
}
BENCHMARK(BM_GameFrame)
    ->ArgNames({"scale", "gold_each_frame"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- The whole recorded run ----------------------------------------------------------------

constexpr int64_t kFrameMicroseconds = 16'667;
// The end-to-end test's stepping clock begins here; the game's randomise reads it, so the seed, and
// with it the course, are the test's.
constexpr int64_t kRunClockOrigin = 1'000'000;
// Far past the recorded run's Escape: a replay that takes another course ends here.
constexpr uint64_t kWholeRunFrameLimit = 6'000;

// Reads do not move it: the bench sets each frame's start before the frame. Other threads (the
// collector, audio, the job workers) that wait on it wait a little real time.
class SteppedClock final : public IClockSource {
public:
    int64_t NowMicroseconds() override { return m_now.load(); }
    void WaitMicroseconds(int64_t microseconds) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(microseconds, 1000)));
    }
    void Set(int64_t now) { m_now = now; }

private:
    std::atomic<int64_t> m_now{kRunClockOrigin};
};

// The frames on which the golden log of the recorded run names a room change, and the rooms.
std::vector<std::pair<uint64_t, int32_t>> GoldenRoomChanges()
{
    std::ifstream golden(fs::path(GAME_E2E_DIR) / "whole_expected.log");
    std::vector<std::pair<uint64_t, int32_t>> changes;
    for (std::string line; std::getline(golden, line);) {
        std::istringstream words(line);
        uint64_t frame = 0;
        std::string what;
        int32_t room = -1;
        if (words >> frame >> what >> room && what == "room") changes.emplace_back(frame, room);
    }
    return changes;
}

struct WholeRun {
    std::vector<double> times;
    // Each room change: the frames run before the frame that found it, and the room.
    std::vector<std::pair<uint64_t, int32_t>> rooms;
    // The frames that began a room (their step changed it), timed among the others.
    std::vector<double> roomChangeTimes;
    bool endedByGame = false;
    std::string failure;
};

// The game packed as the runner packs it (the title first), the recorded input played back from
// the first frame through the runner's own -playback, each RunFrame timed whole.
WholeRun ReplayTheWholeRun()
{
    WholeRun run;
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    SteppedClock clock;
    ScopedClockSource installed(clock);
    BenchGameFolder folder("bench_whole_run");
    if (!BenchGame_StartNullDevice()) {
        run.failure = "the null device did not start";
        return run;
    }
    // Converted before the run: the converter drives the input layer's own state.
    InputScript script;
    std::string error;
    const fs::path records = folder.Root() / "whole_run.rec";
    if (!InputScript_ConvertFile((fs::path(GAME_E2E_DIR) / "whole_run.input").string(), 0, &script, &error)) {
        run.failure = error;
    } else if (!folder.AddNativeCursorLibrary("bench_game_frame", NATIVE_CURSOR_LIBRARY) ||
               !folder.Pack("bench_game_frame", [](PackGame& game) { return BenchGame_StartIn(game, "rm_title"); })) {
        run.failure = "the game did not pack";
    } else {
        std::ofstream(records, std::ios::binary)
            .write(reinterpret_cast<const char*>(script.records.data()), std::streamsize(script.records.size()));
        g_Switches.playbackInput = true;
        g_Switches.inputFile = records.string();
        if (Startup_LoadGame() != 0) run.failure = "the game did not load";
    }
    if (!run.failure.empty()) {
        BenchGame_End(true);
        return run;
    }
    IO_Init();
    Run_Start();
    // The recording's mouse is in the pixels of the test's 640 x 360 window; without a window the
    // conversions to the room would read a zero size, so the null device's stands in for it.
    g_WindowDisplay.windowWidth = g_WindowDisplay.backBufferWidth = int(kPlayfieldWidth);
    g_WindowDisplay.windowHeight = g_WindowDisplay.backBufferHeight = int(kPlayfieldHeight);
    // Unpaced, and no wait for a refresh in the present: the frame's own work alone is timed, and
    // the stepped clock would never reach a refresh.
    g_FrameClock.pacingOn = false;
    const FramePacingState pacing = g_FramePacing;
    g_FramePacing.sleepTiming = true;
    g_FramePacing.swapInterval = 0;
    int32_t room = Run_RoomIndex;
    run.rooms.emplace_back(0, room);
    run.times.reserve(script.frames);
    while (g_RunState == 1 && g_FrameClock.frameCount < kWholeRunFrameLimit) {
        // As the test's clock stands after the pacing wait that begins the frame.
        clock.Set(kRunClockOrigin + int64_t(g_FrameClock.frameCount + 1) * kFrameMicroseconds);
        const Clock::time_point start = Clock::now();
        RunFrame();
        const double time = Microseconds(Clock::now() - start);
        run.times.push_back(time);
        if (Run_RoomIndex != room) {
            room = Run_RoomIndex;
            run.rooms.emplace_back(g_FrameClock.frameCount, room);
            run.roomChangeTimes.push_back(time);
        }
    }
    run.endedByGame = g_RunState != 1;
    g_FramePacing.sleepTiming = pacing.sleepTiming;
    g_FramePacing.swapInterval = pacing.swapInterval;
    IO_End();
    BenchGame_End(true);
    if (run.rooms != GoldenRoomChanges()) {
        // Room@frame of each change, to set beside the golden log's.
        run.failure = "the replay's rooms changed on other frames than the recording's:";
        for (const auto& [frame, room] : run.rooms)
            run.failure += " " + std::to_string(room) + "@" + std::to_string(frame);
    } else if (!run.endedByGame)
        run.failure = "the replay did not end with the recording's Escape";
    return run;
}

void BM_WholeRecordedRun(benchmark::State& state)
{
    WholeRun run;
    for (auto _ : state) run = ReplayTheWholeRun();
    if (!run.failure.empty()) {
        state.SkipWithError(run.failure.c_str());
        return;
    }
    const Percentiles frames = PercentilesOf(run.times);
    const auto slowest = std::max_element(run.times.begin(), run.times.end());
    const double slowestRoomChange = run.roomChangeTimes.empty()
                                         ? 0
                                         : *std::max_element(run.roomChangeTimes.begin(), run.roomChangeTimes.end());
    const auto over = std::count_if(run.times.begin(), run.times.end(),
                                    [](double time) { return time > 0.5 * double(kFrameMicroseconds); });
    state.counters["frames"] = double(run.times.size());
    state.counters["room_changes"] = double(run.roomChangeTimes.size());
    state.counters["median_us"] = frames.median;
    state.counters["p99_us"] = frames.p99;
    state.counters["max_us"] = *slowest;
    state.counters["slowest_frame"] = double(slowest - run.times.begin());
    // The slowest of the others: whether the slowest stands alone.
    double next = 0;
    for (auto time = run.times.begin(); time != run.times.end(); ++time)
        if (time != slowest) next = std::max(next, *time);
    state.counters["next_slowest_us"] = next;
    state.counters["room_change_max_us"] = slowestRoomChange;
    state.counters["p99_of_frame_pct"] = 100 * frames.p99 / double(kFrameMicroseconds);
    state.counters["max_of_frame_pct"] = 100 * *slowest / double(kFrameMicroseconds);
    state.counters["frames_over_half"] = double(over);
    state.counters["every_frame_within_half"] = over == 0 ? 1 : 0;
    state.counters["p99_within_quarter"] = frames.p99 <= 0.25 * double(kFrameMicroseconds) ? 1 : 0;
}
BENCHMARK(BM_WholeRecordedRun)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
