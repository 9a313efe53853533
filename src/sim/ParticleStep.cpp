#include "sim/ParticleStep.h"

#include <cmath>
#include <utility>

#include "core/Console.h"
#include "core/Error.h"
#include "core/Random.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sim/SimMath.h"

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
    auto& slot = system.particles[size_t(system.count)];
    if (slot)
        *slot = Particle{};
    else
        slot = std::make_unique<Particle>();
    return slot.get();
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

void UpdateLife(ParticleSystem& s, int32_t index)
{
    // Spawned particles are appended and live through this same pass; the limit ends it.
    for (int32_t i = 0; i < s.count; ++i) {
        Particle& p = *s.particles[size_t(i)];
        p.age += 1;
        const ParticleType* type = ParticleType_Get(p.type);
        const float x = p.x, y = p.y;
        if (p.age >= p.lifetime) {
            p.alive = 0;
            if (type != nullptr && type->deathNumber != 0) Spawn(index, x, y, type->deathType, type->deathNumber);
            continue;
        }
        if (type == nullptr || type->stepNumber == 0) continue;
        if (type->stepType == p.type) Error_RaiseMessage("Error: a particle cannot spawn another of the same type");
        Spawn(index, x, y, type->stepType, type->stepNumber);
    }
    int32_t live = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        if (!s.particles[size_t(i)]->alive) continue;
        if (live != i) std::swap(s.particles[size_t(live)], s.particles[size_t(i)]);
        ++live;
    }
    s.count = live;
}

// Cosine and sine of one angle in one call: the same values as std::cos and std::sin.
void CosSin(double angle, double* c, double* s)
{
    ::sincos(angle, s, c);
}

void UpdateMotion(ParticleSystem& s)
{
    // A type's gravity as a vector, worked out again only when the type changes.
    const ParticleType* gravityOf = nullptr;
    double gravityX = 0, gravityY = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        Particle& p = *s.particles[size_t(i)];
        const ParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        p.previousX = p.x;
        p.previousY = p.y;
        p.speed += t->speedIncrement;
        if (p.speed < 0) p.speed = 0;
        p.direction += t->directionIncrement;
        p.angle += t->angleIncrement;
        if (t->gravityAmount != 0) {
            if (t != gravityOf) {
                double gc = 0, gs = 0;
                CosSin(double(t->gravityDirection) * kDegreesToRadians, &gc, &gs);
                gravityX = gc * t->gravityAmount;
                gravityY = gs * t->gravityAmount;
                gravityOf = t;
            }
            double dc = 0, ds = 0;
            CosSin(double(p.direction) * kDegreesToRadians, &dc, &ds);
            const double vx = dc * p.speed + gravityX;
            const double vy = -ds * p.speed - gravityY;
            if (vx == 0) {
                if (vy > 0)
                    p.direction = 270;
                else if (vy < 0)
                    p.direction = 90;
            } else {
                const double a = std::atan2(vy, vx) / kDegreesToRadians;
                p.direction = float(a <= 0 ? -a : 360 - a);
            }
            p.direction -= std::floor(p.direction / 360) * 360;
            p.speed = float(std::sqrt(vx * vx + vy * vy));
        }
        const float w = Sim_Wave(int64_t(p.age) + 3 * int64_t(p.wigglePhase), 24, 6);
        const float sw = Sim_Wave(int64_t(p.age) + 4 * int64_t(p.wigglePhase), 20, 5);
        const double e = double(p.direction + w * t->directionWiggle) * kDegreesToRadians;
        const double m = p.speed + sw * t->speedWiggle;
        double ec = 0, es = 0;
        CosSin(e, &ec, &es);
        p.x += float(ec * m);
        p.y -= float(es * m);
    }
}

void UpdateLook(ParticleSystem& s)
{
    for (int32_t i = 0; i < s.count; ++i) {
        Particle& p = *s.particles[size_t(i)];
        const ParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        p.size += t->sizeIncrement;
        if (p.size < 0) p.size = 0;
        p.colour = Particle_ComputeColour(*t, p.age, p.lifetime, p.colour);
        p.alpha = Particle_ComputeAlpha(*t, p.age, p.lifetime);
    }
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
    UpdateLife(*s, system);
    UpdateMotion(*s);
    UpdateLook(*s);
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
