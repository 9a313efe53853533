// One frame of the game on the null GPU back end: the packed game (game/) started in an empty room
// with 12 towers on every cell of the grid, 100 enemies walking the four lanes and 50 projectiles
// in flight, both counts topped up between frames (new enemies at the right edge, new projectiles
// at a tower's muzzle); the towers hold more hit points than the enemies can take, so the round
// never ends. Each frame is the runner's own (RunFrame without its pacing wait: the input update,
// the step, the draw pass through the null device, the collector's step), timed on the clock over
// 3,600 frames after a warm-up; median and 99th percentile.
//
// Beside it the floor: the same work in plain C++ (units as structs in vectors, the game's rules,
// the enemies' walk curve through its channel, the projectiles' hits through the sprites' precise
// line test, the same sprites, frames and bars through CSprite::Draw and the batch), topped up
// alike. Both at 1x and at 4 times the enemies and projectiles.
//
// A second pass of the runner's frames gives the breakdown: the frame body's stages in their order
// (input, step, draw, collector) timed between them, and each event of the game's objects timed
// around its compiled function.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchDevice.h"
#include "GameBenchSupport.h"
#include "Pack.h"
#include "core/GC.h"
#include "core/TempValueArena.h"
#include "game/GameInternal.h"
#include "gfx/Frame.h"
#include "gfx/VertexBatch.h"
#include "lib/AnimCurve.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Event.h"
#include "runner/world/FrameClock.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "script/CodeTable.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

namespace fs = std::filesystem;
using namespace twl;
using namespace game;
using Clock = std::chrono::steady_clock;

TWL_FUNCTION(random_set_seed);

constexpr int kFrames = 3600;
constexpr int kWarmUp = 120;
constexpr int kTowers = 12;
constexpr int kEnemies = 100;
constexpr int kProjectiles = 50;
constexpr double kTowerHp = 1e9;
const char* const kTowerKinds[] = {"scorpion", "ballista", "catapault", "onager"};
const char* const kEnemyKinds[] = {"grunt", "mule", "brute"};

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

// Each event of the game's units timed around its compiled function.
struct TimedEvent {
    const char* what;
    int32_t object, type, subtype;
    EventFunction original = nullptr;
    CompiledCodeEntry entry{};
    double microseconds = 0;
};
std::array<TimedEvent, 10> s_events = {{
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
constexpr auto kTrampolines = Trampolines(std::make_index_sequence<10>());

struct Breakdown {
    double input = 0, step = 0, draw = 0, collector = 0, frames = 0;
    // The 99th percentile of each stage, and the frames' whole.
    std::vector<double> steps, draws, collections, wholes;
};

class GameScene {
public:
    GameScene(int enemies, int projectiles) : m_enemies(enemies), m_projectiles(projectiles)
    {
        Wiring_Install();
        m_ready = Bench_StartNullDevice(int(kPlayfieldWidth), int(kPlayfieldHeight));
        if (!m_ready) return;
        Background_InitTextures();
        Sprite_InitTextures();
        m_ready = m_folder.Pack("bench_game_frame") && Startup_LoadGame() == 0;
        if (!m_ready) return;
        Run_Start();
        g_FrameClock.pacingOn = false;
        Call(f_random_set_seed, nullptr, nullptr, Real(70));
        Populate();
    }

    ~GameScene()
    {
        BenchGame_End(true);
        // The code objects went with the game: the next scene binds its own.
        for (TimedEvent& event : s_events) event.original = nullptr;
    }

    bool Ready() const { return m_ready; }

    // The runner's frames, each timed whole.
    std::vector<double> Frames(int count)
    {
        return TimedFrames(
            count, [this] { TopUp(); }, [] { RunFrame(); });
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

    void Populate()
    {
        for (int i = 0; i < kTowers; ++i) {
            const Value tower = Create(kObjTower, 40 + 80 * (i % 3), 80 + 80 * (i / 3));
            CallMember(tower, n_initialise, nullptr, Record(n_tower_data, kTowerKinds[i % 4]));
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
    bool m_ready = false;
    BenchGameFolder m_folder{"bench_game_frame"};
    std::mt19937 m_random{70};
    int m_made = 0;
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
    float hp, moveSpeed, attackSpeed, damage;
    bool wobbles;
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
    FloorScene(int enemies, int projectiles) : m_enemyCount(enemies), m_projectileCount(projectiles)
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
            e.wobbles = kind != "mule";
        }
        m_channel = AnimCurve_Get(int32_t(kCurveWalk))->Channels()[0];
        m_barFrame = Sprite_Get(int32_t(kSprBarFrame));
        m_barFill = Sprite_Get(int32_t(kSprBarFill));
        m_bar = Sprite_Get(int32_t(kSprBar));
        for (int i = 0; i < kTowers; ++i) {
            FloorTower tower{float(40 + 80 * (i % 3)), float(80 + 80 * (i / 3)), i % 4};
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
        return m_channel && m_barFrame && m_barFill && m_bar;
    }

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
    }

    void Step()
    {
        for (FloorTower& tower : m_towers) StepTower(tower);
        for (FloorEnemy& enemy : m_enemies) StepEnemy(enemy);
        for (size_t i = 0; i < m_projectiles.size(); ++i) StepProjectile(m_projectiles[i]);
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
            if (hit->hp == 0) hit->dead = true;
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

    void Draw()
    {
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
        GR_VB_Flush();
    }

    int m_enemyCount, m_projectileCount;
    FloorKind m_kinds[4];
    FloorEnemyKind m_enemyKinds[3];
    CAnimCurveChannel* m_channel = nullptr;
    const CSprite* m_barFrame = nullptr;
    const CSprite* m_barFill = nullptr;
    const CSprite* m_bar = nullptr;
    std::vector<FloorTower> m_towers;
    std::vector<FloorEnemy> m_enemies;
    std::vector<FloorProjectile> m_projectiles;
    std::mt19937 m_random{70};
    int m_made = 0;
};

// ---- The benchmark --------------------------------------------------------------------------

void BM_GameFrame(benchmark::State& state)
{
    const int scale = int(state.range(0));
    GameScene scene(kEnemies * scale, kProjectiles * scale);
    if (!scene.Ready()) {
        state.SkipWithError("the game did not start on the null device");
        return;
    }
    FloorScene floor(kEnemies * scale, kProjectiles * scale);
    if (!floor.Ready()) {
        state.SkipWithError("the floor misses a sprite or the walk curve");
        return;
    }
    Percentiles runner, plain;
    Breakdown stages;
    for (auto _ : state) {
        scene.Frames(kWarmUp);
        runner = PercentilesOf(scene.Frames(kFrames));
        floor.Frames(kWarmUp);
        plain = PercentilesOf(floor.Frames(kFrames));
        stages = scene.FramesInStages(kFrames);
    }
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
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
