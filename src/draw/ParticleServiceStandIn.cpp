// Records the particle calls of the ready-made effects until the particle subsystem answers them.
#include <cstdarg>
#include <cstdio>
#include <unordered_set>

#include "draw/ParticleService.h"

namespace {

// Nothing is simulated here: calls that create, configure or draw particles are turned into lines
// of text in one shared log. Creation also hands out ids, counted separately for systems and types
// from 0, so a repeated sequence after a reset gives the same text. Existence checks answer from
// the set of created ids and leave no line. The ParticleStandIn_ functions read the log, empty it,
// or start everything over.
struct StandIn {
    std::vector<std::string> calls;
    std::unordered_set<int32_t> systems;
    int32_t nextSystem = 0;
    int32_t nextType = 0;
};

// The static is built on first use, so a call made during another file's static initialization
// finds it ready.
StandIn& State()
{
    static StandIn state;
    return state;
}

// The attribute lets the compiler check the arguments against the format string, which is
// parameter 1 with its values from parameter 2.
void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Record(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // The size limit cuts a longer line to 255 characters plus the terminator instead of
    // overrunning the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    State().calls.emplace_back(text);
}

} // namespace

// The first system made on layer -1 with byRoomLayer false logs "system_create -1 0 -> 0".
int32_t ParticleSystem_Create(int32_t layer, bool byRoomLayer)
{
    const int32_t id = State().nextSystem++;
    State().systems.insert(id);
    Record("system_create %d %d -> %d", layer, byRoomLayer ? 1 : 0, id);
    return id;
}

// True for an id from ParticleSystem_Create until the next reset; clearing particles does not
// remove the system.
bool ParticleSystem_Exists(int32_t system)
{
    return State().systems.count(system) != 0;
}

void ParticleSystem_SetDepth(int32_t system, float depth)
{
    // %g prints up to six significant digits, so a float 0.1 reads as 0.1 in the log.
    Record("system_depth %d %g", system, double(depth));
}

void ParticleSystem_ClearParticles(int32_t system)
{
    Record("system_clear %d", system);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number)
{
    // The colour is padded to six hex digits: 255 is logged as 0x0000ff.
    Record("create %d %g %g %d 0x%06x %d", system, double(x), double(y), type, colour, number);
}

int32_t ParticleType_Create()
{
    const int32_t id = State().nextType++;
    Record("type_create -> %d", id);
    return id;
}

void ParticleType_Shape(int32_t type, int32_t shape)
{
    Record("shape %d %d", type, shape);
}

void ParticleType_Size(int32_t type, float minimum, float maximum, float increase, float wiggle)
{
    Record("size %d %g %g %g %g", type, double(minimum), double(maximum), double(increase), double(wiggle));
}

void ParticleType_Scale(int32_t type, float x, float y)
{
    Record("scale %d %g %g", type, double(x), double(y));
}

void ParticleType_Orientation(int32_t type, float minimum, float maximum, float increase, float wiggle, bool relative)
{
    Record("orientation %d %g %g %g %g %d", type, double(minimum), double(maximum), double(increase), double(wiggle),
           relative ? 1 : 0);
}

void ParticleType_Speed(int32_t type, float minimum, float maximum, float increase, float wiggle)
{
    Record("speed %d %g %g %g %g", type, double(minimum), double(maximum), double(increase), double(wiggle));
}

void ParticleType_Direction(int32_t type, float minimum, float maximum, float increase, float wiggle)
{
    Record("direction %d %g %g %g %g", type, double(minimum), double(maximum), double(increase), double(wiggle));
}

void ParticleType_Gravity(int32_t type, float amount, float direction)
{
    Record("gravity %d %g %g", type, double(amount), double(direction));
}

void ParticleType_Alpha2(int32_t type, float start, float end)
{
    Record("alpha2 %d %g %g", type, double(start), double(end));
}

void ParticleType_Alpha3(int32_t type, float start, float middle, float end)
{
    Record("alpha3 %d %g %g %g", type, double(start), double(middle), double(end));
}

void ParticleType_Life(int32_t type, int32_t minimum, int32_t maximum)
{
    Record("life %d %d %d", type, minimum, maximum);
}

// Returns the live log, not a copy, so later calls show up in it and clearing empties it.
const std::vector<std::string>& ParticleStandIn_Calls()
{
    return State().calls;
}

// Known systems and both id counters survive, so ids go on from where they were.
void ParticleStandIn_ClearCalls()
{
    State().calls.clear();
}

// Also forgets the systems and restarts both counters at 0.
void ParticleStandIn_Reset()
{
    State() = StandIn{};
}
