/*
 * Stores the particle types in a slot table and turns their ranges and colour modes into values
 * for single particles. The setters only write fields; random values are drawn when
 * ParticleType_DrawLifetime, ParticleType_CreationColour or ParticleType_RandomInRange is called,
 * and the first two get their range values through the third. The colour array has no fixed
 * meaning: each colour setter writes it together with colourMode, and ParticleType_CreationColour
 * reads it by that mode.
 */
#include "sim/ParticleType.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "draw/Colour.h"
#include "draw/SimpleEffects.h"
#include "sim/SimMath.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

std::vector<std::unique_ptr<ParticleType>>& Table()
{
    static std::vector<std::unique_ptr<ParticleType>> table;
    return table;
}

// A value of a colour range drawn as an integer byte value: truncated, then clamped for HSV.
int32_t RandomChannel(uint32_t minimum, uint32_t maximum)
{
    // The casts to int32_t bring back a negative bound that was stored as unsigned. A range of 10
    // to 20 with a draw of 0.55 gives 15.5 and so 15.
    return Sim_TruncToInt32(ParticleType_RandomInRange(float(int32_t(minimum)), float(int32_t(maximum))));
}

} // namespace

uint32_t ParticleType_CreationColour(const ParticleType& t)
{
    switch (t.colourMode) {
    case 3: {
        // Drawn into separate variables so that the order is red, green, blue; as arguments of one
        // call their order would be unspecified.
        const int32_t red = RandomChannel(t.colour[0], t.colour[1]);
        const int32_t green = RandomChannel(t.colour[2], t.colour[3]);
        const int32_t blue = RandomChannel(t.colour[4], t.colour[5]);
        ColourRGB rgb;
        // The cast keeps the low eight bits, so 300 turns into 44, whereas the HSV mode clamps it
        // to 255.
        rgb.Set(uint8_t(red), uint8_t(green), uint8_t(blue));
        return rgb.ToInt();
    }
    case 4: {
        const int32_t hue = std::clamp(RandomChannel(t.colour[0], t.colour[1]), 0, 255);
        const int32_t saturation = std::clamp(RandomChannel(t.colour[2], t.colour[3]), 0, 255);
        const int32_t value = std::clamp(RandomChannel(t.colour[4], t.colour[5]), 0, 255);
        ColourHSV hsv;
        hsv.Set(float(hue), float(saturation), float(value));
        return hsv.ToRGB();
    }
    case 5:
        return MergeColour(t.colour[0], t.colour[1], float(Random_Real(1.0)));
    default:
        // Modes 1 and 2 start here too: Particle_ComputeColour blends from the first colour once
        // the age is above 0.
        return t.colour[0];
    }
}

int32_t ParticleType_Create()
{
    auto& table = Table();
    auto slot = std::find(table.begin(), table.end(), nullptr);
    if (slot == table.end()) slot = table.insert(table.end(), nullptr);
    *slot = std::make_unique<ParticleType>();
    const int32_t index = int32_t(slot - table.begin());
    // A fresh record is all zero, scale and life included; this puts in the working defaults.
    ParticleType_Clear(index);
    return index;
}

ParticleType* ParticleType_Get(int32_t type)
{
    auto& table = Table();
    if (type < 0 || size_t(type) >= table.size()) return nullptr;
    return table[size_t(type)].get();
}

bool ParticleType_Exists(int32_t type)
{
    return ParticleType_Get(type) != nullptr;
}

void ParticleType_Destroy(int32_t type)
{
    if (!ParticleType_Exists(type)) return;
    ParticleType_Clear(type);
    // The id names nothing until ParticleType_Create reuses the slot; after that, an old copy of
    // it means the new type.
    Table()[size_t(type)].reset();
}

void ParticleType_DestroyAll()
{
    Table().clear();
    Table().shrink_to_fit();
    // The simple effects keep type ids of their own: they are made again on the next effect.
    Effect_ForgetTypes();
}

void ParticleType_Clear(int32_t type)
{
    ParticleType* t = ParticleType_Get(type);
    if (!t) return;
    // The last three colour values and the additive flag survive a clear.
    const uint32_t kept[3] = {t->colour[3], t->colour[4], t->colour[5]};
    const uint8_t additive = t->additive;
    *t = ParticleType{};
    t->sprite = -1;
    t->animate = 1;
    t->sizeMin = t->sizeMax = 1;
    t->xScale = t->yScale = 1;
    // Equal bounds make ParticleType_DrawLifetime return exactly 100 without a draw.
    t->lifeMin = t->lifeMax = 100;
    t->gravityDirection = 270;
    t->colour[0] = t->colour[1] = t->colour[2] = kWhite;
    std::copy(std::begin(kept), std::end(kept), t->colour + 3);
    t->alpha1 = t->alpha2 = t->alpha3 = 1;
    t->additive = additive;
}

void ParticleType_SetShape(int32_t type, int32_t shape)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->shape = shape;
        // The shape is used only while no sprite is set, so the sprite has to go;
        // ParticleType_SetSprite in turn leaves the shape in place.
        t->sprite = -1;
    }
}

void ParticleType_SetSprite(int32_t type, int32_t sprite, uint8_t animate, uint8_t stretch, uint8_t random)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->random = random;
    }
}

void ParticleType_SetSize(int32_t type, float minimum, float maximum, float increment, float wiggle)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->sizeMin = minimum;
        t->sizeMax = maximum;
        t->sizeIncrement = increment;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t type, float x, float y)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->xScale = x;
        t->yScale = y;
    }
}

void ParticleType_SetLife(int32_t type, int32_t minimum, int32_t maximum)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        // Reversed bounds are kept as given and then act as the minimum alone: 50 to 20 gives 50
        // each time.
        t->lifeMin = minimum;
        t->lifeMax = maximum;
    }
}

void ParticleType_SetStep(int32_t type, int32_t number, int32_t spawned)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->stepNumber = number;
        t->stepType = spawned;
    }
}

void ParticleType_SetDeath(int32_t type, int32_t number, int32_t spawned)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->deathNumber = number;
        t->deathType = spawned;
    }
}

void ParticleType_SetSpeed(int32_t type, float minimum, float maximum, float increment, float wiggle)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->speedMin = minimum;
        t->speedMax = maximum;
        t->speedIncrement = increment;
        t->speedWiggle = wiggle;
    }
}

void ParticleType_SetDirection(int32_t type, float minimum, float maximum, float increment, float wiggle)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->directionMin = minimum;
        t->directionMax = maximum;
        t->directionIncrement = increment;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t type, float minimum, float maximum, float increment, float wiggle,
                                 uint8_t relative)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->angleMin = minimum;
        t->angleMax = maximum;
        t->angleIncrement = increment;
        t->angleWiggle = wiggle;
        t->relative = relative;
    }
}

void ParticleType_SetGravity(int32_t type, float amount, float direction)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

void ParticleType_SetColour1(int32_t type, uint32_t c1)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->colourMode = 0;
        t->colour[0] = c1;
    }
}

void ParticleType_SetColour2(int32_t type, uint32_t c1, uint32_t c2)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->colourMode = 1;
        t->colour[0] = c1;
        t->colour[1] = c2;
    }
}

void ParticleType_SetColour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->colourMode = 2;
        t->colour[0] = c1;
        t->colour[1] = c2;
        t->colour[2] = c3;
    }
}

void ParticleType_SetColourRGB(int32_t type, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->colourMode = 3;
        // The pairs must stay in this order, as ParticleType_CreationColour reads indices 0 and 1
        // as red, 2 and 3 as green, 4 and 5 as blue.
        const int32_t values[6] = {redMin, redMax, greenMin, greenMax, blueMin, blueMax};
        for (int i = 0; i < 6; ++i) t->colour[i] = uint32_t(values[i]);
    }
}

void ParticleType_SetColourHSV(int32_t type, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->colourMode = 4;
        const int32_t values[6] = {hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax};
        for (int i = 0; i < 6; ++i) t->colour[i] = uint32_t(values[i]);
    }
}

void ParticleType_SetColourMix(int32_t type, uint32_t c1, uint32_t c2)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        // Stored like the two colours of mode 1 but used differently: mode 5 picks one point
        // between them at creation and keeps it, where mode 1 moves from the first to the second
        // over the life.
        t->colourMode = 5;
        t->colour[0] = c1;
        t->colour[1] = c2;
    }
}

void ParticleType_SetAlpha1(int32_t type, float alpha)
{
    ParticleType_SetAlpha3(type, alpha, alpha, alpha);
}

void ParticleType_SetAlpha2(int32_t type, float start, float end)
{
    // The mean makes both halves of the life one straight line: from 1 to 0 the middle is 0.5, and
    // at a quarter of the life the alpha is 0.75.
    ParticleType_SetAlpha3(type, start, (start + end) * 0.5f, end);
}

void ParticleType_SetAlpha3(int32_t type, float start, float middle, float end)
{
    if (ParticleType* t = ParticleType_Get(type)) {
        t->alpha1 = start;
        t->alpha2 = middle;
        t->alpha3 = end;
    }
}

void ParticleType_SetBlend(int32_t type, uint8_t additive)
{
    if (ParticleType* t = ParticleType_Get(type)) t->additive = additive;
}

int32_t ParticleType_CountInUse(int32_t& lastLive, int32_t& slots)
{
    const auto& table = Table();
    int32_t count = 0;
    lastLive = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) continue;
        ++count;
        // The loop rises, so the last write is the highest live id; it can be below slots - 1,
        // since destroying a type does not shrink the table.
        lastLive = int32_t(i);
    }
    slots = int32_t(table.size());
    return count;
}

// The step number is tested because stepType defaults to 0, so type 0 would otherwise match itself
// from the start. A negative stepType becomes a huge size_t and matches no index. Only direct
// spawning counts: two types that spawn each other give false.
bool ParticleType_AnySpawnsItself()
{
    const auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] && table[i]->stepNumber != 0 && size_t(table[i]->stepType) == i) return true;
    return false;
}

float ParticleType_RandomInRange(float minimum, float maximum)
{
    // Written so that a NaN bound, like an empty range, gives the minimum without a draw.
    if (!(maximum - minimum > 0)) return minimum;
    // With bounds 2 and 6, a draw of 0.25 gives 3. Because an empty range takes no draw, widening
    // one shifts the random sequence for whatever draws next.
    return float(double(minimum) + Random_Real(1.0) * (double(maximum) - double(minimum)));
}

int32_t ParticleType_DrawLifetime(const ParticleType& type)
{
    // Bounds 20 and 40 with a draw of 0.49 give 29.8, so 29. The bounds pass through float, which
    // holds every whole number exactly only up to 16777216.
    return Sim_TruncToInt32(ParticleType_RandomInRange(float(type.lifeMin), float(type.lifeMax)));
}
