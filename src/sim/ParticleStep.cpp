#include "sim/ParticleStep.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/Console.h"
#include "core/Error.h"
#include "core/Random.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sim/SimMath.h"
#include "sim/VectorTrig.h"

namespace {

constexpr double kDegreesToRadians = 3.1415927 / 180.0;

// The next free record at the end of the live particles (the array grows by 100 when full),
// null when the system is full.
Particle* Append(ParticleSystem& system, int32_t index)
{
    if (system.count >= kParticleLimit) {
        if (!system.limitReported) {
            system.limitReported = true;
            g_DebugConsole->Output("particle system %d is full: it holds at most %d particles\n", index,
                                   kParticleLimit);
        }
        return nullptr;
    }
    if (size_t(system.count) >= system.particles.size()) system.particles.resize(system.particles.size() + 100);
    Particle& slot = system.particles[size_t(system.count)];
    slot = Particle{};
    return &slot;
}

// Adds number particles (none below 1); false when the system filled up on the way.
bool Create(int32_t systemIndex, float x, float y, int32_t type, int64_t number, const uint32_t* colour)
{
    ParticleSystem* system = ParticleSystem_Get(systemIndex);
    if (system == nullptr) {
        g_DebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return true;
    }
    if (!ParticleType_Exists(type)) {
        g_DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return true;
    }
    for (int64_t i = 0; i < number; ++i) {
        Particle* particle = Append(*system, systemIndex);
        if (particle == nullptr) return false;
        Particle_Init(x, y, type, *particle);
        if (colour) particle->colour = *colour;
        ++system->count;
    }
    return true;
}

// Spawns by a type's step or death number: that many, or for -k one with chance 1 in k.
void Spawn(int32_t system, float x, float y, int32_t type, int32_t number)
{
    if (number < 0) {
        const double k = -double(number);
        if (std::trunc(Random_Real(1.0) * k) != 0) return;
        number = 1;
    }
    Create(system, x, y, type, number, nullptr);
}

// A type looked up once for a run of particles of one type: nothing in the step makes or frees
// types.
struct TypeCache {
    int32_t id = -1;
    const ParticleType* type = nullptr;

    const ParticleType* Get(int32_t wanted)
    {
        if (wanted != id) {
            id = wanted;
            type = ParticleType_Get(wanted);
        }
        return type;
    }
};

// One particle's life: older by a step; at the end of its life it dies and spawns its type's
// death particles, otherwise it spawns its step particles. Spawned particles are appended (the
// array may move) and live through the same pass. False when it died.
bool Live(ParticleSystem& s, int32_t index, int32_t i, TypeCache& types)
{
    Particle& p = s.particles[size_t(i)];
    p.age += 1;
    const int32_t typeId = p.type;
    const ParticleType* type = types.Get(typeId);
    const float x = p.x, y = p.y;
    if (p.age >= p.lifetime) {
        p.alive = 0;
        if (type != nullptr && type->deathNumber != 0) Spawn(index, x, y, type->deathType, type->deathNumber);
        return false;
    }
    if (type == nullptr || type->stepNumber == 0) return true;
    if (type->stepType == typeId) {
        // Spawned particles live through the same pass: spawning its own kind would never end.
        Error_RaiseMessage("Error: a particle cannot spawn another of the same type");
        return true;
    }
    Spawn(index, x, y, type->stepType, type->stepNumber);
    return true;
}

// The life pass alone, then the live records copied down over the dead ones in order.
void UpdateLife(ParticleSystem& s, int32_t index)
{
    TypeCache types;
    int32_t firstDead = -1;
    for (int32_t i = 0; i < s.count; ++i)
        if (!Live(s, index, i, types) && firstDead < 0) firstDead = i;
    if (firstDead < 0) return;
    int32_t live = firstDead;
    for (int32_t i = firstDead + 1; i < s.count; ++i) {
        if (!s.particles[size_t(i)].alive) continue;
        s.particles[size_t(live)] = s.particles[size_t(i)];
        ++live;
    }
    s.count = live;
}

// Cosine and sine of one angle in one call: the same values as std::cos and std::sin.
void CosSin(double angle, double* c, double* s)
{
    ::sincos(angle, s, c);
}

uint32_t FloatBits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Particles move a batch at a time, so that their sines, cosines and arc tangents are taken in
// arrays by the vector routines. A batch's particles are handled in order at every stage, and
// each particle's own results depend on nothing but its record and type, so they come out as one
// particle at a time would give them.
constexpr int32_t kBatch = 64;

// Whether a type's particles keep their moving angle from step to step: no gravity to turn them,
// no direction increment, no direction wiggle. Such a particle keeps the cosine and sine of its
// angle, and takes them again only when the angle is not the one they belong to.
bool Steady(const ParticleType& t)
{
    return t.gravityAmount == 0 && t.directionIncrement == 0 && t.directionWiggle == 0;
}

// A batch's particles in arrays, so that the stages between the lookups of records are loops of
// plain arithmetic that the compiler turns into vector code; every value is worked out by the
// same operations in the same order as for one particle alone.
struct MotionBatch {
    const ParticleType* types[kBatch];
    int32_t age[kBatch], phase[kBatch], lifetime[kBatch];
    float speed[kBatch], direction[kBatch];
    float directionWiggle[kBatch], speedWiggle[kBatch];
    float alpha1[kBatch], alpha2[kBatch], alpha3[kBatch], alpha[kBatch];
    float moveAngle[kBatch], moveSpeed[kBatch];
    // The angles whose cosines and sines a stage takes, in radians, and those values.
    double radians[kBatch], cosine[kBatch], sine[kBatch];
    // The particles gravity pulls (when not the whole batch), then the values of the gravity
    // stage in the order of that list.
    int32_t pulled = 0;
    int32_t pulledSlot[kBatch];
    double pullSpeed[kBatch], gravityX[kBatch], gravityY[kBatch];
    double vx[kBatch], vy[kBatch], atan[kBatch];
    float before[kBatch], heading[kBatch], pace[kBatch];
    // Of the move stage: the steady particles whose kept pair does not fit, by batch position.
    int32_t steady = 0;
    int32_t missed = 0;
    int32_t missedSlot[kBatch];
    double missedRadians[kBatch], missedCos[kBatch], missedSin[kBatch];
};

// A type's gravity as a vector, worked out again only when the type changes.
struct GravityCache {
    const ParticleType* of = nullptr;
    double x = 0, y = 0;

    void For(const ParticleType* t)
    {
        if (t == of) return;
        double gc = 0, gs = 0;
        CosSin(double(t->gravityDirection) * kDegreesToRadians, &gc, &gs);
        x = gc * t->gravityAmount;
        y = gs * t->gravityAmount;
        of = t;
    }
};

// Gravity folded into the velocity of the batch's pulled particles: the new direction from the
// velocity's arc tangent (straight up or down when vx is 0), reduced to [0, 360), and its length
// as the speed. Pulled particles are never steady, so their trigonometry is taken outright.
void FoldGravity(Particle* first, int32_t n, GravityCache& gravity, MotionBatch& b)
{
    // The pulled particles' own order: the whole batch in place, or the list.
    const bool whole = b.pulled == n;
    const int32_t m = b.pulled;
    auto slot = [&](int32_t j) { return whole ? j : b.pulledSlot[j]; };
    for (int32_t j = 0; j < m; ++j) b.radians[j] = double(b.direction[slot(j)]) * kDegreesToRadians;
    VectorTrig_CosSin(b.radians, b.cosine, b.sine, m);
    for (int32_t j = 0; j < m; ++j) {
        const int32_t k = slot(j);
        gravity.For(b.types[k]);
        b.pullSpeed[j] = b.speed[k];
        b.gravityX[j] = gravity.x;
        b.gravityY[j] = gravity.y;
        b.before[j] = b.direction[k];
    }
    for (int32_t j = 0; j < m; ++j) {
        b.vx[j] = b.cosine[j] * b.pullSpeed[j] + b.gravityX[j];
        b.vy[j] = -b.sine[j] * b.pullSpeed[j] - b.gravityY[j];
    }
    // Taken of every pulled particle; those with vx 0 do not use theirs.
    VectorTrig_Atan2(b.vy, b.vx, b.atan, m);
    for (int32_t j = 0; j < m; ++j) {
        const double a = b.atan[j] / kDegreesToRadians;
        const float turned = float(a <= 0 ? -a : 360 - a);
        const float upright = b.vy[j] > 0 ? 270.0f : b.vy[j] < 0 ? 90.0f : b.before[j];
        b.heading[j] = b.vx[j] == 0 ? upright : turned;
        b.pace[j] = float(std::sqrt(b.vx[j] * b.vx[j] + b.vy[j] * b.vy[j]));
    }
    for (int32_t j = 0; j < m; ++j) b.heading[j] -= Sim_Floor(b.heading[j] / 360) * 360;
    for (int32_t j = 0; j < m; ++j) {
        const int32_t k = slot(j);
        b.direction[k] = first[k].direction = b.heading[j];
        b.speed[k] = first[k].speed = b.pace[j];
    }
}

// The cosines and sines of the batch's moving angles. A steady particle whose kept pair belongs
// to its angle reuses it; the others that are steady get theirs taken and kept.
void MoveTrigonometry(Particle* first, int32_t n, MotionBatch& b)
{
    for (int32_t k = 0; k < n; ++k) b.radians[k] = double(b.moveAngle[k]) * kDegreesToRadians;
    if (b.steady == 0) {
        VectorTrig_CosSin(b.radians, b.cosine, b.sine, n);
        return;
    }
    // Only the particles that are not steady, or whose pair does not fit, are taken.
    b.missed = 0;
    for (int32_t k = 0; k < n; ++k) {
        const ParticleType* t = b.types[k];
        const Particle& p = first[k];
        if (t != nullptr && Steady(*t) && p.trigKey == FloatBits(b.moveAngle[k])) {
            b.cosine[k] = p.trigCos;
            b.sine[k] = p.trigSin;
            continue;
        }
        b.missedSlot[b.missed] = k;
        b.missedRadians[b.missed] = b.radians[k];
        ++b.missed;
    }
    VectorTrig_CosSin(b.missedRadians, b.missedCos, b.missedSin, b.missed);
    for (int32_t r = 0; r < b.missed; ++r) {
        const int32_t k = b.missedSlot[r];
        b.cosine[k] = b.missedCos[r];
        b.sine[k] = b.missedSin[r];
        const ParticleType* t = b.types[k];
        if (t == nullptr || !Steady(*t)) continue;
        Particle& p = first[k];
        p.trigKey = FloatBits(b.moveAngle[k]);
        p.trigCos = b.cosine[k];
        p.trigSin = b.sine[k];
    }
}

// Motion, then look, of the n particles from first.
void UpdateBatch(Particle* first, int32_t n, TypeCache& typeCache, GravityCache& gravity, MotionBatch& b)
{
    // Increments, and the values the later stages read.
    b.pulled = 0;
    b.steady = 0;
    for (int32_t k = 0; k < n; ++k) {
        Particle& p = first[k];
        const ParticleType* t = b.types[k] = typeCache.Get(p.type);
        b.age[k] = p.age;
        b.phase[k] = p.wigglePhase;
        b.lifetime[k] = p.lifetime;
        if (t == nullptr) {
            b.speed[k] = b.direction[k] = b.directionWiggle[k] = b.speedWiggle[k] = 0;
            b.alpha1[k] = b.alpha2[k] = b.alpha3[k] = 0;
            continue;
        }
        p.previousX = p.x;
        p.previousY = p.y;
        p.speed += t->speedIncrement;
        if (p.speed < 0) p.speed = 0;
        p.direction += t->directionIncrement;
        p.angle += t->angleIncrement;
        b.speed[k] = p.speed;
        b.direction[k] = p.direction;
        b.directionWiggle[k] = t->directionWiggle;
        b.speedWiggle[k] = t->speedWiggle;
        b.alpha1[k] = t->alpha1;
        b.alpha2[k] = t->alpha2;
        b.alpha3[k] = t->alpha3;
        if (t->gravityAmount != 0)
            b.pulledSlot[b.pulled++] = k;
        else if (Steady(*t))
            ++b.steady;
    }
    if (b.pulled > 0) FoldGravity(first, n, gravity, b);

    // The move along the direction turned by the direction wiggle, by the speed and its wiggle
    // (the stored speed and direction keep no wiggle), and the alpha over the life. The waves
    // are Sim_Wave's: (age + 3 x phase) over 24 steps and (age + 4 x phase) over 20. Ages are at
    // least 1 after the life pass and phases below 100,000, so those sums fit 32 bits without a
    // sign.
    for (int32_t k = 0; k < n; ++k) {
        const auto age = uint32_t(b.age[k]), phase = uint32_t(b.phase[k]);
        const float wk = float(int32_t((age + 3 * phase) % 24)) / 6;
        const float w = std::min(wk, 4 - wk) - 1;
        const float sk = float(int32_t((age + 4 * phase) % 20)) / 5;
        const float sw = std::min(sk, 4 - sk) - 1;
        b.moveAngle[k] = b.direction[k] + w * b.directionWiggle[k];
        b.moveSpeed[k] = b.speed[k] + sw * b.speedWiggle[k];
    }
    for (int32_t k = 0; k < n; ++k) {
        // Both sides worked out, one kept: the loop stays free of jumps. After the life pass a
        // particle's age is at least 1 and below its lifetime, so the lifetime is not below 1
        // (Particle_ComputeAlpha's first case).
        const float u = 2.0f * float(b.age[k]) / float(b.lifetime[k]);
        const float early = (1 - u) * b.alpha1[k] + u * b.alpha2[k];
        const float late = (u - 1) * b.alpha3[k] + (2 - u) * b.alpha2[k];
        b.alpha[k] = u < 1 ? early : late;
    }
    MoveTrigonometry(first, n, b);
    for (int32_t k = 0; k < n; ++k) {
        const ParticleType* t = b.types[k];
        if (t == nullptr) continue;
        Particle& p = first[k];
        const double m = b.moveSpeed[k];
        p.x += float(b.cosine[k] * m);
        p.y -= float(b.sine[k] * m);
        // Look: size, colour and alpha over the life.
        p.size += t->sizeIncrement;
        if (p.size < 0) p.size = 0;
        p.colour = Particle_ComputeColour(*t, p.age, p.lifetime, p.colour);
        p.alpha = b.alpha[k];
    }
}

// Motion and look: each particle's motion and look read only its own record and type, so the
// two run in one walk of the records.
void UpdateMotionAndLook(ParticleSystem& s)
{
    TypeCache types;
    GravityCache gravity;
    MotionBatch batch;
    for (int32_t i = 0; i < s.count; i += kBatch)
        UpdateBatch(&s.particles[size_t(i)], std::min(kBatch, s.count - i), types, gravity, batch);
}

// Life, motion and look in one walk, a batch at a time: the batch's lives, its live records
// copied down over the dead ones before it, then their motion and look. Nothing a particle's
// motion or look reads is changed by another particle's life (spawns only append, and draw their
// random values in the same order), so this gives what the three passes give, as long as no life
// raises an error part way: a type that spawns itself takes the passes one by one.
void UpdateInOneWalk(ParticleSystem& s, int32_t index)
{
    TypeCache lifeTypes, types;
    GravityCache gravity;
    MotionBatch batch;
    int32_t live = 0;
    for (int32_t i = 0; i < s.count;) {
        const int32_t end = std::min(i + kBatch, s.count);
        const int32_t from = live;
        for (int32_t j = i; j < end; ++j) {
            if (!Live(s, index, j, lifeTypes)) continue;
            if (live != j) s.particles[size_t(live)] = s.particles[size_t(j)];
            ++live;
        }
        UpdateBatch(&s.particles[size_t(from)], live - from, types, gravity, batch);
        i = end;
    }
    s.count = live;
}

} // namespace

bool Particle_Init(float x, float y, int32_t type, Particle& p)
{
    const ParticleType* t = ParticleType_Get(type);
    if (t == nullptr) return false;
    p.alive = 1;
    p.type = type;
    p.x = p.previousX = x;
    p.y = p.previousY = y;
    p.speed = ParticleType_RandomInRange(t->speedMin, t->speedMax);
    p.direction = ParticleType_RandomInRange(t->directionMin, t->directionMax);
    p.angle = ParticleType_RandomInRange(t->angleMin, t->angleMax);
    p.age = 0;
    p.lifetime = ParticleType_DrawLifetime(*t);
    p.colour = Particle_ComputeColour(*t, 0, p.lifetime, 0);
    p.alpha = t->alpha1;
    p.size = ParticleType_RandomInRange(t->sizeMin, t->sizeMax);
    p.frameOffset = t->random ? int32_t(Random_Int(10000)) : 0;
    p.wigglePhase = int32_t(Random_Int(100000));
    return true;
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number)
{
    Create(system, x, y, type, number, nullptr);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number)
{
    Create(system, x, y, type, number, &colour);
}

void ParticleSystem_ClearParticles(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    s->particles.clear();
    s->particles.shrink_to_fit();
    s->count = 0;
}

int32_t ParticleSystem_ParticleCount(int32_t system)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    return s ? s->count : 0;
}

void ParticleSystem_Update(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    s->limitReported = false;
    if (ParticleType_AnySpawnsItself()) {
        UpdateLife(*s, system);
        UpdateMotionAndLook(*s);
    } else {
        UpdateInOneWalk(*s, system);
    }
    for (size_t e = 0; e < s->emitters.size(); ++e) {
        const ParticleEmitter* emitter = s->emitters[e].get();
        if (emitter == nullptr || !emitter->inUse || emitter->streamNumber == 0) continue;
        ParticleEmitter_Burst(system, int32_t(e), emitter->streamType, emitter->streamNumber);
    }
}

void ParticleSystem_UpdateAll()
{
    int32_t last = 0, slots = 0;
    ParticleSystem_CountInUse(last, slots);
    for (int32_t i = 0; i < slots; ++i) {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (s != nullptr && s->automaticUpdate) ParticleSystem_Update(i);
    }
}
