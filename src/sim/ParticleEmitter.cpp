/*
 * Keeps each system's emitters in an array of owned records and turns their region, shape and
 * distribution into particle positions. A stream setting is only stored here; the system's step
 * later passes it to ParticleEmitter_Burst, which picks points and has
 * ParticleSystem_CreateParticles make the particles one at a time. Slots are reused, so an index
 * can come to mean a newer emitter.
 */
#include "sim/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Console.h"
#include "core/Random.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"

namespace {

// Summed over all systems, so every change of an inUse flag, and every dropped record still in
// use, has to adjust it.
int32_t g_inUse = 0;

ParticleEmitter* Slot(int32_t system, int32_t emitter)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || size_t(emitter) >= s->emitters.size()) return nullptr;
    return s->emitters[size_t(emitter)].get();
}

ParticleEmitter* InUse(int32_t system, int32_t emitter)
{
    ParticleEmitter* e = Slot(system, emitter);
    return e != nullptr && e->inUse ? e : nullptr;
}

// The gaussian draw on [-3, 3) that both clustered distributions start from.
double GaussianDraw()
{
    // Rejection sampling: x is kept with chance exp(-x²/2), so 0 nearly always stays while 3 stays
    // about once in 90 tries (exp(-4.5) is 0.011).
    double x = 0;
    do {
        x = (Random_Real(1.0) - 0.5) * 6;
    } while (!(std::exp(-x * x / 2) > Random_Real(1.0)));
    return x;
}

} // namespace

int32_t ParticleEmitter_Create(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    auto& emitters = s->emitters;
    auto slot = std::find_if(emitters.begin(), emitters.end(), [](const auto& e) { return !e || !e->inUse; });
    // The insert may move the array, so slot is taken afresh from its result.
    if (slot == emitters.end()) slot = emitters.insert(emitters.end(), nullptr);
    *slot = std::make_unique<ParticleEmitter>();
    (*slot)->inUse = 1;
    ++g_inUse;
    return int32_t(slot - emitters.begin());
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    if (ParticleEmitter* e = InUse(system, emitter)) {
        e->inUse = 0;
        --g_inUse;
    }
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return;
    for (const auto& e : s->emitters)
        if (e && e->inUse) --g_inUse;
    s->emitters.clear();
    s->emitters.shrink_to_fit();
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter)
{
    return InUse(system, emitter) != nullptr;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    // Replacing the whole record zeroes region, shape and stream; inUse stays 1, so the count is
    // unchanged.
    if (ParticleEmitter* e = InUse(system, emitter)) *e = ParticleEmitter{.inUse = 1};
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution)
{
    if (ParticleEmitter* e = InUse(system, emitter)) {
        e->xMin = xMin;
        e->xMax = xMax;
        e->yMin = yMin;
        e->yMax = yMax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    if (!ParticleSystem_Exists(system)) {
        g_DebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    // Slot rather than InUse: a destroyed emitter's record takes the values too, but the step
    // skips it while it is not in use.
    ParticleEmitter* e = Slot(system, emitter);
    if (e == nullptr) {
        g_DebugConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    e->streamType = type;
    e->streamNumber = number;
}

int32_t ParticleEmitter_CountInUse()
{
    return g_inUse;
}

float Emitter_RandomInRange(float minimum, float maximum, int32_t distribution)
{
    // Written negated so that a NaN bound, like an empty or reversed range, gives minimum.
    if (!(maximum - minimum > 0)) return minimum;
    const double range = double(maximum) - double(minimum);
    if (distribution == 1 || distribution == 2) {
        // Either shift brings x into 0 to 6, then a sixth of it is the fraction of the range. For
        // the inverse, 1 stays 1 (0.17) and -1 becomes 5 (0.83), which moves the middle's cluster
        // to the ends.
        double x = GaussianDraw();
        if (distribution == 1)
            x += 3;
        else if (x < 0)
            x += 6;
        return float(minimum + x * 0.16666667 * range);
    }
    return float(double(minimum) + Random_Real(1.0) * range);
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    const ParticleEmitter* found = InUse(system, emitter);
    if (found == nullptr) return;
    if (number < 0) {
        if (Random_Int(number) != 0) return;
        number = 1;
    }
    if (number > 0 && !ParticleType_Exists(type)) {
        // Said once for the burst: a line for each particle of a large burst would hang the step.
        g_DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return;
    }
    // The region is read once: the particles made below may grow the system's arrays.
    const ParticleEmitter e = *found;
    ParticleSystem& s = *ParticleSystem_Get(system);
    // Summed in 64 bits, since count plus a huge number could overflow 32. Making room up front
    // spares Append its growth by 100 at a time; count itself rises only as particles are made.
    const int64_t wanted = std::min<int64_t>(int64_t(s.count) + number, kParticleLimit);
    if (int64_t(s.particles.size()) <= wanted) s.particles.resize(size_t(wanted));
    for (int32_t made = 0; made < number;) {
        double u = Emitter_RandomInRange(0, 1, e.distribution);
        double v = Emitter_RandomInRange(0, 1, e.distribution);
        // With both coordinates clustered at their ends, points would gather in the corners;
        // making one of them uniform spreads them along the sides.
        if (e.distribution == 2 && e.shape != 3) {
            if (Random_Real(1.0) < 0.5)
                u = Random_Real(1.0);
            else
                v = Random_Real(1.0);
        }
        // A point outside the shape is drawn again without counting as made. For u = v = 0.1 the
        // ellipse sum is 0.32, above 0.25, and the diamond sum 0.8, above 0.5, so both reject it.
        if (e.shape == 1 && (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
        if (e.shape == 2 && std::fabs(u - 0.5) + std::fabs(v - 0.5) > 0.5) continue;
        // Equal fractions put the point on the diagonal from (xMin, yMin) to (xMax, yMax).
        if (e.shape == 3) v = u;
        const float x = float(e.xMin + (double(e.xMax) - e.xMin) * u);
        const float y = float(e.yMin + (double(e.yMax) - e.yMin) * v);
        const int32_t before = ParticleSystem_ParticleCount(system);
        ParticleSystem_CreateParticles(system, x, y, type, 1);
        ++made;
        // A full system takes no more; the rest of the burst would only be thrown away.
        if (ParticleSystem_ParticleCount(system) == before && before >= kParticleLimit) return;
    }
}
