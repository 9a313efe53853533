/*
 * Turns an effect request into settings and particles on the shared particle service.
 * Effect_Create makes sure the systems and types exist, picks a system, a size row and a speed
 * factor, and hands them to one recipe, which sets up its type again and then emits. The ids live
 * in one EffectState behind State(). Systems are checked for existence at each Effect_Init, but
 * types are not, so Effect_ForgetTypes has to be called when the service drops its types.
 */
#include "draw/SimpleEffects.h"

#include <cmath>

#include "core/Convert.h"
#include "core/Random.h"
#include "draw/ParticleService.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Room.h"

namespace {

// Bounds the kind check in Effect_Create and sizes the type table, so a new kind needs this raised
// and a case in the switch.
constexpr int kKinds = 12;
constexpr int kSizes = 3;
constexpr int kShapeLine = 3, kShapeStar = 4, kShapeRing = 6, kShapeFlare = 8, kShapeSpark = 9;
constexpr int kShapeExplosion = 10, kShapeSnow = 13;
constexpr int32_t kBlack = 0;

struct EffectState {
    int32_t above = -1;
    int32_t below = -1;
    // One flag stands for the whole table; single type ids are not checked.
    bool typesMade = false;
    // Kind 0 uses both; the others the first.
    int32_t types[kKinds][kSizes][2] = {};
};

// Built on the first call, so it does not depend on the order in which static objects of other
// files are set up.
EffectState& State()
{
    static EffectState state;
    return state;
}

ParticleServices& P()
{
    return Particle_Services();
}

bool CurrentRuntime()
{
    return g_GeneralInfo.CurrentRuntime();
}

// A larger depth is drawn further back, so the below system gets a positive depth and the above
// one a negative depth; the runtime check picks between two sets of values.
int32_t MakeSystem(float currentDepth, float olderDepth)
{
    const int32_t system = P().systemCreate(-1, 1);
    P().systemSetDepth(system, CurrentRuntime() ? currentDepth : olderDepth);
    return system;
}

// A life divided by the factor, to the nearest step with ties to even.
int32_t Life(double steps, float f)
{
    // Lives are divided by f where speeds are multiplied by it, so the distance stays the same: at
    // f 0.5, 15 steps at speed 4 become 30 steps at speed 2.
    return int32_t(std::nearbyint(steps / double(f)));
}

void Lives(int32_t type, double shortest, double longest, float f)
{
    P().typeLife(type, Life(shortest, f), Life(longest, f));
}

// Gives each particle a random starting angle from the full circle, with no spin and no link to
// its direction of travel.
void Orientation(int32_t type)
{
    P().typeOrientation(type, 0, 360, 0, 0, 0);
}

// The recipes, one per kind group; s is the size's row (0 small, 1 medium, 2 large).

void Explosion(int32_t system, const int32_t types[2], int s, float x, float y, uint32_t colour, float f)
{
    // Each table is indexed by s. Two types are needed because the coloured burst and the dark
    // puff differ in growth, alpha and life.
    static const float kSize[] = {0.1f, 0.3f, 0.4f}, kGrow1[] = {0.05f, 0.1f, 0.2f}, kGrow2[] = {0.1f, 0.2f, 0.4f};
    static const float kSpeed[] = {2, 4, 7}, kSlow[] = {-0.1f, -0.18f, -0.2f};
    static const double kLife1[] = {10, 12, 15}, kLife2[] = {15, 17, 20};
    const int32_t first = types[0], second = types[1];
    P().typeShape(first, kShapeExplosion);
    P().typeSize(first, kSize[s], kSize[s], kGrow1[s] * f, 0);
    Orientation(first);
    P().typeDirection(first, 0, 360, 0, 0);
    P().typeSpeed(first, kSpeed[s] * f, kSpeed[s] * f, kSlow[s] * f, 0);
    P().typeAlpha2(first, 0.6f, 0);
    Lives(first, kLife1[s], kLife2[s], f);
    P().createParticlesColour(system, x, y, first, colour, 20);
    P().typeShape(second, kShapeExplosion);
    P().typeSize(second, kSize[s], kSize[s], kGrow2[s] * f, 0);
    Orientation(second);
    P().typeAlpha2(second, 0.8f, 0);
    Lives(second, kLife2[s], kLife2[s], f);
    // A single black particle, given no speed here, that grows twice as fast as the 20 coloured
    // ones and lives as long as the longest of them can.
    P().createParticlesColour(system, x, y, second, kBlack, 1);
}

void Ring(int32_t system, int32_t type, int kind, int s, float x, float y, uint32_t colour, float f)
{
    static const float kGrow[2][3] = {{0.15f, 0.25f, 0.4f}, {0.2f, 0.35f, 0.6f}};
    static const double kLife1[] = {10, 13, 18}, kLife2[] = {12, 15, 20};
    P().typeShape(type, kShapeRing);
    P().typeAlpha2(type, 1, 0);
    // The ring starts at size 0 and only grows: kind 1, large, at f 1 gains 0.4 a step for 18 to
    // 20 steps and ends near 8.
    P().typeSize(type, 0, 0, kGrow[kind - 1][s] * f, 0);
    Lives(type, kLife1[s], kLife2[s], f);
    // Kind 2 is flattened to half height. Kind 1 needs no reset, as each kind has types of its
    // own.
    if (kind == 2) P().typeScale(type, 1, 0.5f);
    P().createParticlesColour(system, x, y, type, colour, 1);
}

void Firework(int32_t system, int32_t type, int s, float x, float y, uint32_t colour, float f)
{
    static const float kFastest[] = {3, 6, 8}, kGravity[] = {0.1f, 0.15f, 0.17f};
    static const double kLife1[] = {15, 20, 30}, kLife2[] = {25, 30, 40};
    static const int32_t kCount[] = {75, 150, 250};
    P().typeShape(type, kShapeFlare);
    P().typeSize(type, 0.1f, 0.2f, 0, 0);
    P().typeSpeed(type, 0.5f * f, kFastest[s] * f, 0, 0);
    P().typeDirection(type, 0, 360, 0, 0);
    P().typeAlpha2(type, 1, 0.4f);
    Lives(type, kLife1[s], kLife2[s], f);
    // Direction 270 is straight down, so the sparks fall after flying out to all sides.
    P().typeGravity(type, kGravity[s] * f, 270);
    P().createParticlesColour(system, x, y, type, colour, kCount[s]);
}

void Puffs(int32_t system, int32_t type, int kind, int s, float x, float y, uint32_t colour, float f)
{
    static const float kMin[] = {0.2f, 0.4f, 0.4f}, kMax[] = {0.4f, 0.7f, 1.0f};
    static const float kRise1[] = {3, 5, 6}, kRise2[] = {4, 6, 7};
    static const double kLife[] = {25, 30, 50};
    static const int32_t kCount[] = {6, 11, 16}, kSpread[] = {5, 15, 30};
    P().typeShape(type, kShapeExplosion);
    P().typeSize(type, kMin[s], kMax[s], -0.01f * f, 0);
    P().typeAlpha2(type, 0.4f, 0);
    Lives(type, kLife[s], kLife[s], f);
    // Only kind 5 rises, straight up at 90 degrees; kind 4 is given no speed.
    if (kind == 5) {
        P().typeSpeed(type, kRise1[s] * f, kRise2[s] * f, 0, 0);
        P().typeDirection(type, 90, 90, 0, 0);
    }
    const int32_t h = kSpread[s];
    for (int32_t i = 0; i < kCount[s]; ++i) {
        // Subtracting h centres the square on x, y: h 15 gives offsets starting at -15 over a
        // width of 30. The two draws are separate statements to fix their order, which a seeded
        // random sequence depends on.
        const float dy = float(Random_Int(2 * h));
        const float dx = float(Random_Int(2 * h));
        P().createParticlesColour(system, x - float(h) + dx, y - float(h) + dy, type, colour, 1);
    }
}

void Sparkle(int32_t system, int32_t type, int kind, int s, float x, float y, uint32_t colour, float f)
{
    static const int32_t kShapes[] = {kShapeStar, kShapeSpark, kShapeFlare};
    static const float kShrink[] = {0.02f, 0.03f, 0.04f};
    static const double kLife[] = {20, 25, 30};
    static const float kSizes3[] = {0.4f, 0.75f, 1.2f};
    const float maximum = kind == 6 && s == 0 ? 0.3f : kSizes3[s];
    P().typeShape(type, kShapes[kind - 6]);
    // The shrink uses up the starting size in one life: medium loses 0.03 a step for 25 steps,
    // which is 0.75. The factor cancels out.
    P().typeSize(type, kSizes3[s], maximum, -kShrink[s] * f, 0);
    Orientation(type);
    Lives(type, kLife[s], kLife[s], f);
    P().createParticlesColour(system, x, y, type, colour, 1);
}

void Cloud(int32_t system, int32_t type, int s, float x, float y, uint32_t colour, float f)
{
    static const float kSize[] = {2, 4, 8};
    P().typeShape(type, kShapeExplosion);
    P().typeSize(type, kSize[s], kSize[s], 0, 0);
    P().typeScale(type, 1, 0.5f);
    // Fades in from 0 to 0.3 and out again, so the cloud neither pops up nor vanishes at once.
    P().typeAlpha3(type, 0, 0.3f, 0);
    Lives(type, 100, 100, f);
    P().createParticlesColour(system, x, y, type, colour, 1);
}

void Weather(int32_t system, int32_t type, int kind, int s, uint32_t colour, float f)
{
    const CRoom* room = Run_Room;
    // Width, height and life all come from the room, so without one nothing is made.
    if (room == nullptr) return;
    const double width = room->m_width, height = room->m_height;
    static const int32_t kRain[] = {2, 5, 9}, kSnow[] = {1, 3, 7};
    if (kind == 10) {
        P().typeShape(type, kShapeLine);
        P().typeSize(type, 0.2f, 0.3f, 0, 0);
        P().typeOrientation(type, 0, 0, 0, 0, 1);
        P().typeSpeed(type, 7 * f, 7 * f, 0, 0);
        P().typeDirection(type, 260, 260, 0, 0);
        P().typeAlpha2(type, 0.4f, 0.4f);
        // Long enough to cross the room: a height of 500 gives 100 steps at speed 7, or 700 pixels
        // along the slanted path.
        Lives(type, height * 0.2, height * 0.2, f);
    } else {
        P().typeShape(type, kShapeSnow);
        P().typeSize(type, 0.1f, 0.25f, 0, 0);
        P().typeAlpha2(type, 0.6f, 0.6f);
        Orientation(type);
        P().typeSpeed(type, 2.5f * f, 3 * f, 0, 0);
        P().typeDirection(type, 240, 300, 0, 20);
        Lives(type, height * 0.5, height * 0.5, f);
    }
    const int32_t count = kind == 10 ? kRain[s] : kSnow[s];
    const double left = kind == 10 ? 0.0 : -60.0;
    for (int32_t i = 0; i < count; ++i) {
        // Spreads starts over 1.2 room widths: for a width of 1000, rain starts from 0 to 1200 and
        // snow from -60 to 1140. The y below lies 10 to 30 pixels above the room's top, out of
        // sight.
        const double px = width * Random_Real(1.0) * 1.2 + left;
        const double py = Random_Real(20.0) - 30.0;
        P().createParticlesColour(system, float(px), float(py), type, colour, 1);
    }
}

} // namespace

void Effect_Init()
{
    EffectState& s = State();
    if (!P().systemExists(s.below)) s.below = MakeSystem(50.0f, 100000.0f);
    if (!P().systemExists(s.above)) s.above = MakeSystem(-15000.0f, -100000.0f);
    if (s.typesMade) return;
    s.typesMade = true;
    // Makes 39 types: two for each size of kind 0, and one for each size of the other eleven
    // kinds.
    for (int kind = 0; kind < kKinds; ++kind)
        for (int size = 0; size < kSizes; ++size)
            for (int t = 0; t < (kind == 0 ? 2 : 1); ++t) s.types[kind][size][t] = P().typeCreate();
}

float Effect_GetSpeedFactor()
{
    int32_t r = 0;
    if (CurrentRuntime()) {
        r = Convert_ClampToInt32(g_GameSpeed.GetFPS());
    } else {
        if (Run_Room == nullptr) return 1.0f;
        r = Run_Room->m_speed;
    }
    const int32_t p = g_FrameClock.measuredFps;
    // At speed 60 with 55 measured the ratio is about 1.09 and the factor 0.5; with 40 measured it
    // is 1.5 and the factor 0.75. If either rate is 30 or less, nothing is scaled.
    if (r > 30 && p > 30) return double(r) / double(p) < 1.2 ? 30.0f / float(r) : 30.0f / float(p);
    return 1.0f;
}

void Effect_Create(int32_t aboveFlag, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    // Has to come before the type table is indexed by kind.
    if (kind < 0 || kind >= kKinds) return;
    Effect_Init();
    EffectState& st = State();
    const int32_t system = aboveFlag == 0 ? st.above : st.below;
    const int s = size == 0 ? 0 : size == 2 ? 2 : 1;
    const float f = Effect_GetSpeedFactor();
    const int32_t type = st.types[kind][s][0];
    switch (kind) {
    case 0:
        Explosion(system, st.types[0][s], s, x, y, colour, f);
        break;
    case 1:
    case 2:
        Ring(system, type, kind, s, x, y, colour, f);
        break;
    case 3:
        Firework(system, type, s, x, y, colour, f);
        break;
    case 4:
    case 5:
        Puffs(system, type, kind, s, x, y, colour, f);
        break;
    case 6:
    case 7:
    case 8:
        Sparkle(system, type, kind, s, x, y, colour, f);
        break;
    case 9:
        Cloud(system, type, s, x, y, colour, f);
        break;
    // Only kinds 10 and 11 get here, after the range check above. They ignore x and y and fill the
    // room.
    default:
        Weather(system, type, kind, s, colour, f);
        break;
    }
}

void Effect_Clear()
{
    const EffectState& s = State();
    if (P().systemExists(s.above)) P().systemClearParticles(s.above);
    if (P().systemExists(s.below)) P().systemClearParticles(s.below);
}

void Effect_Reset()
{
    // Only forgets the ids; it destroys nothing in the service. The next Effect_Init makes new
    // systems and types.
    State() = EffectState{};
}

void Effect_ForgetTypes()
{
    // The system ids stay, so living systems are used again.
    State().typesMade = false;
}

ParticleServices& Particle_Services()
{
    static ParticleServices services;
    return services;
}
