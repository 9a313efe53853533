// The particle and effect built-ins as scripts call them: each "color" twin on its "colour"
// function, the layer forms, and what a destroyed system answers.
#include "sim/ParticleBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "WorldTestSupport.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "layer/Layer.h"
#include "runner/world/Room.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"

namespace {

using TV = TestValue;

// Adds the particle functions to the world fixture. Handles and counts are compared as plain
// numbers below, so each test has to start with no particle systems, types or emitters left over.
class ParticleBuiltins : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        RegisterParticleFunctions();
    }
    void TearDown() override
    {
        // The particle records are global and would outlive this fixture. They are dropped while
        // the world they were made in still stands, and only then does the base take that down.
        Particle_ClearAll();
        WorldTest::TearDown();
    }
    // Runs a built-in by its script name and gives its number. The number is read only from a
    // result of real kind. Any other kind becomes NAN, which equals nothing, so an EXPECT_EQ on it
    // fails instead of comparing a stray value.
    static double Call(const char* name, std::vector<TV> args = {})
    {
        const TV result = CallBuiltinByName(name, args);
        return result.get()->Kind() == VALUE_REAL ? result.get()->val : NAN;
    }
    static TV R(double value) { return TV::Real(value); }
    // Looks the name up as the function table holds it. The count starts at -2, which no row of
    // the table below expects, so a lookup that writes nothing cannot pass for a match.
    static BuiltinFunction FunctionOf(const char* name, int32_t* count = nullptr)
    {
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t arguments = -2;
        EXPECT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry, &function, &arguments)) << name;
        if (count != nullptr) *count = arguments;
        return function;
    }
};

// Equal function pointers prove that two names are one function, which comparing their results
// could not. If both lookups failed, the two null pointers would be equal too, but FunctionOf
// reports each failed lookup by itself.
TEST_F(ParticleBuiltins, EachColorNameIsItsColourTwin)
{
    struct Case {
        const char* color;
        const char* colour;
        int32_t arguments;
    };
    const Case cases[] = {
        {"part_type_color_mix", "part_type_colour_mix", 3},
        {"part_type_color_rgb", "part_type_colour_rgb", 7},
        {"part_type_color_hsv", "part_type_colour_hsv", 7},
        {"part_type_color1", "part_type_colour1", 2},
        {"part_type_color2", "part_type_colour2", 3},
        {"part_type_color3", "part_type_colour3", 4},
        {"part_particles_create_color", "part_particles_create_colour", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        int32_t colorCount = 0, colourCount = 0;
        EXPECT_EQ(FunctionOf(c.color, &colorCount), FunctionOf(c.colour, &colourCount));
        EXPECT_EQ(colorCount, c.arguments);
        EXPECT_EQ(colourCount, c.arguments);
    }
    // Both names set the same colour.
    const double a = Call("part_type_create"), b = Call("part_type_create");
    // Each name writes to a type of its own, so neither check can pass on the colour that the
    // other call left behind.
    Call("part_type_color1", {R(a), R(0x123456)});
    Call("part_type_colour1", {R(b), R(0x123456)});
    EXPECT_EQ(ParticleType_Get(int32_t(a))->colour[0], 0x123456u);
    EXPECT_EQ(ParticleType_Get(int32_t(b))->colour[0], 0x123456u);
}

TEST_F(ParticleBuiltins, SystemsOnLayersAndAfterTheirEnd)
{
    // Depth 40 differs from the depth 0 expected further down, so a system that stayed on this
    // layer would show.
    CLayer* named = Room_CreateLayer(&m_room, 40, "Sparks");
    ASSERT_NE(named, nullptr);
    struct Case {
        const char* what;
        std::vector<TV> args;
        double layer; // of the made system; -2: none made
    };
    const Case cases[] = {
        {"by name", {TV::String("Sparks")}, double(named->id)},
        {"by id, persistent", {R(named->id), R(1)}, double(named->id)},
        {"a name the room lacks", {TV::String("Smoke")}, -2},
        {"an id the room lacks", {R(9999)}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double system = Call("part_system_create_layer", c.args);
        // The -2 is the table's own mark for a row that makes no system. The built-in itself
        // answers -1 there.
        if (c.layer == -2) {
            EXPECT_EQ(system, -1);
            continue;
        }
        ASSERT_GE(system, 0);
        EXPECT_EQ(Call("part_system_get_layer", {R(system)}), c.layer);
    }

    // A system by depth sits on a layer of depth 0, and moving it to a layer answers -1 either way.
    const double system = Call("part_system_create");
    // The built-in answers a layer id, not a depth, so the depth is read from the room's layer
    // with that id.
    const CLayer* zero = Room_FindLayerById(&m_room, int32_t(Call("part_system_get_layer", {R(system)})));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->depth, 0);
    // Success and failure both answer -1 here, so only the layer read back afterwards tells them
    // apart.
    EXPECT_EQ(Call("part_system_layer", {R(system), TV::String("Sparks")}), -1);
    EXPECT_EQ(Call("part_system_get_layer", {R(system)}), named->id);
    EXPECT_EQ(Call("part_system_layer", {R(system), TV::String("Smoke")}), -1);
    EXPECT_EQ(Call("part_system_get_layer", {R(system)}), named->id) << "a missing layer changes nothing";

    // Clearing keeps the system, empty, at depth 0.
    const double type = Call("part_type_create");
    Call("part_particles_create", {R(system), R(1), R(2), R(type), R(5)});
    // The count is checked before the clear. Otherwise the 0 after it could also come from a
    // creation that did nothing.
    EXPECT_EQ(Call("part_particles_count", {R(system)}), 5);
    Call("part_system_clear", {R(system)});
    EXPECT_EQ(Call("part_system_exists", {R(system)}), 1);
    EXPECT_EQ(Call("part_particles_count", {R(system)}), 0);
    // The system was on the layer of depth 40 until now, so the clear has also taken it off that
    // layer.
    EXPECT_EQ(ParticleSystem_Get(int32_t(system))->depth, 0);
    const CLayer* after = Room_FindLayerById(&m_room, int32_t(Call("part_system_get_layer", {R(system)})));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->depth, 0);

    // A destroyed system counts no particles and takes no emitter.
    Call("part_particles_create", {R(system), R(1), R(2), R(type), R(5)});
    // Five particles were made again just before this, so the count of 0 below comes from the
    // destruction and not from the earlier clear.
    Call("part_system_destroy", {R(system)});
    EXPECT_EQ(Call("part_system_exists", {R(system)}), 0);
    EXPECT_EQ(Call("part_particles_count", {R(system)}), 0);
    // Emitter indices start at 0, so -1 cannot be mistaken for an emitter.
    EXPECT_EQ(Call("part_emitter_create", {R(system)}), -1);
}

// A layer the room lacks makes no system, and the call says so at once, naming the layer; the
// later calls on the -1 keep their own message.
TEST_F(ParticleBuiltins, AMissingLayerIsNamedWhereTheSystemWasToBeMade)
{
    ASSERT_NE(Room_CreateLayer(&m_room, 40, "Sparks"), nullptr);
    const struct {
        const char* what;
        const char* function;
        std::vector<TV> args;
        const char* said; // the debug console's text; empty: nothing
    } cases[] = {
        {"a name the room lacks",
         "part_system_create_layer",
         {TV::String("Smoke")},
         "part_system_create_layer :: layer \"Smoke\" does not exist in the current room\n"},
        {"an id the room lacks",
         "part_system_create_layer",
         {R(9999), R(1)},
         "part_system_create_layer :: layer 9999 does not exist in the current room\n"},
        {"a name the room has", "part_system_create_layer", {TV::String("Sparks")}, ""},
        {"moving a system to a name the room lacks",
         "part_system_layer",
         {R(0), TV::String("Smoke")},
         "part_system_layer :: layer \"Smoke\" does not exist in the current room\n"},
    };
    // The order of the rows matters. The third makes the first system of this test, and the fourth
    // passes handle 0 as the system to move.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TErrStreamConsole debug;
        // Each row has a console of its own, so its text is compared alone. The redirect is
        // declared after the console it points to and is therefore destroyed before it.
        const ConsoleRedirect redirect(g_DebugConsole, &debug);
        Call(c.function, c.args);
        EXPECT_EQ(debug.GetText(), c.said);
    }

    TErrStreamConsole debug;
    const ConsoleRedirect redirect(g_DebugConsole, &debug);
    const double system = Call("part_system_create_layer", {TV::String("Smoke")});
    EXPECT_EQ(system, -1);
    // Drops the message about the layer, so the next comparison sees only what the later call
    // says.
    debug.Clear();
    // The -1 is passed on just as a script that did not check it would do.
    Call("part_particles_create", {R(system), R(1), R(2), R(Call("part_type_create")), R(5)});
    EXPECT_EQ(debug.GetText(), "part_particles_create :: particle system does not exist!\n");

    // Without a room there is nowhere to look.
    Run_Room = nullptr;
    debug.Clear();
    EXPECT_EQ(Call("part_system_create_layer", {TV::String("Sparks")}), -1);
    EXPECT_EQ(debug.GetText(), "part_system_create_layer :: there is no room to find the layer \"Sparks\" in\n");
    // Put back before the teardown, which would otherwise begin with a null room. The checks above
    // are EXPECTs, which do not leave the test, so this line is reached even when they fail.
    Run_Room = &m_room;
}

TEST_F(ParticleBuiltins, EmittersAndTheEffectsThroughTheirNames)
{
    const double system = Call("part_system_create");
    const double type = Call("part_type_create");
    const double emitter = Call("part_emitter_create", {R(system)});
    EXPECT_EQ(emitter, 0);
    EXPECT_EQ(Call("part_emitter_exists", {R(system), R(emitter)}), 1);
    Call("part_emitter_region", {R(system), R(emitter), R(0), R(10), R(0), R(10), R(0), R(0)});
    Call("part_emitter_burst", {R(system), R(emitter), R(type), R(7)});
    EXPECT_EQ(Call("part_particles_count", {R(system)}), 7);
    Call("part_emitter_stream", {R(system), R(emitter), R(type), R(3)});
    // The burst made its 7 particles at once, while the stream only sets a rate that the update
    // acts on. One update adds 3, giving 7 + 3 = 10, and none of the earlier ones has died by
    // then.
    Call("part_system_update", {R(system)});
    EXPECT_EQ(Call("part_particles_count", {R(system)}), 10);
    Call("part_emitter_destroy_all", {R(system)});
    EXPECT_EQ(Call("part_emitter_exists", {R(system), R(emitter)}), 0);

    // The effect below goes into the system drawn under the instances, the one above over them.
    Call("effect_create_below", {R(1), R(10), R(10), R(0), R(0xFF)});
    // Two effects above against one below give the two systems different counts, so mixing them up
    // would show.
    Call("effect_create_above", {R(1), R(10), R(10), R(0), R(0xFF)});
    Call("effect_create_above", {R(1), R(10), R(10), R(0), R(0xFF)});
    int32_t below = -1, above = -1;
    // The effect calls are not asked for a handle, so the two systems are searched for among the
    // first four slots. The test's own system is left out, and the sign of the depth tells the
    // others apart.
    for (int32_t s = 0; s < 4; ++s) {
        const ParticleSystem* record = ParticleSystem_Get(s);
        if (record == nullptr || s == int32_t(system)) continue;
        // A larger depth is drawn earlier, so a positive depth lies under instances at depth 0 and
        // a negative one over them.
        if (record->depth > 0) below = s;
        if (record->depth < 0) above = s;
    }
    ASSERT_NE(below, -1);
    ASSERT_NE(above, -1);
    EXPECT_EQ(Call("part_particles_count", {R(below)}), 1);
    EXPECT_EQ(Call("part_particles_count", {R(above)}), 2);
    Call("effect_clear");
    // Counts are not negative, so a sum of 0 means that both systems are empty. A NAN from either
    // call would fail the check as well.
    EXPECT_EQ(Call("part_particles_count", {R(below)}) + Call("part_particles_count", {R(above)}), 0);
}

} // namespace
