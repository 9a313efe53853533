// Gamepad motion through Steam Input's stand-in: the reading scaled from Steam's units (y and z
// of the rotation swapped and negated, the rate halved for three kinds of pad), what gives the
// cleared reading or undefined, the once-per-frame guard and the suppressed tick, the one struct
// every reader fills; and input_motion_data_get on real readers: the player's pad, the mixed
// mode's sum, the index checks.

#include "PlayerTestSupport.h"

#include <functional>
#include <map>

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Drives motion readers against a script that stands in for Steam's motion call and counts how
// often it is asked. A test puts data for a handle in s_motionOfHandle, gives a slot a pad with
// that handle and a reader, ticks the reader and compares six numbers and the call count. The
// count tells a reading kept from earlier in the frame from a new one that happens to be equal.
// Frame number, focus and the cleared flag are globals, so a test has to move the frame on itself
// to get a second reading from the same reader.
struct SteamMotion {
    // In Steam's units, as x, y, z: 16384 reads as 1 in acceleration, with y and z negated.
    double accel[3];
    // 2949.12 reads as 1, or as 0.5 on the three kinds of pad whose rate is halved.
    double rot[3];
};
// A handle that is absent stands for a pad Steam has no data for.
std::map<double, SteamMotion> s_motionOfHandle;
int s_motionCalls = 0;

} // namespace

// Steam's motion data of a handle, as a struct; undefined for a handle it does not know.
TWL_SCRIPT(inputlib_test_steam_motion)
{
    // Counted before the lookup, so a request that finds nothing counts too.
    ++s_motionCalls;
    const auto found = s_motionOfHandle.find(frame.Arg(0).ToReal());
    if (found == s_motionOfHandle.end()) return Undefined();
    const SteamMotion& m = found->second;
    return Struct({{n_pos_accel_x, Real(m.accel[0])},
                   {n_pos_accel_y, Real(m.accel[1])},
                   {n_pos_accel_z, Real(m.accel[2])},
                   {n_rot_vel_x, Real(m.rot[0])},
                   {n_rot_vel_y, Real(m.rot[1])},
                   {n_rot_vel_z, Real(m.rot[2])}});
}

namespace {

class GamepadMotion : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        s_motionOfHandle.clear();
        s_motionCalls = 0;
        ConnectPads(2);
        // Readers look their pad up here by slot; undefined means the slot has no pad.
        SetGlobal(n___input_gamepads, Call(f_array_create, nullptr, nullptr, Real(12), Undefined()));
        SetGlobal(n___input_window_focus, Bool(true));
        SetGlobal(n___input_cleared, Bool(false));
        SetGlobal(n___input_frame, Real(5));
    }
    // A pad in the slot, of a simple type and a Steam handle, with a new motion reader that finds
    // Steam's motion function.
    Value PadWithReader(int slot, const Value& handle, const char* type = "xbox one")
    {
        const Value pad = PutGamepad(slot);
        Set(pad, n___steam_handle, handle);
        Set(pad, n_simple_type, String(type));
        // The reader is made new on each call, so it has taken no reading in this frame and its
        // next tick can ask Steam.
        return Set(pad, n___motion, NewReader(slot)), Get(pad, n___motion);
    }
    Value NewReader(int slot)
    {
        const Value reader = New(twl_Script___input_class_gamepad_motion, Caller(), nullptr, Real(slot));
        SetByName(reader, "steam_input_get_motion_data"_s, Method(twl_Script_inputlib_test_steam_motion));
        return reader;
    }
    static std::string Read(const Value& motion)
    {
        if (motion.IsUndefined()) return "undefined";
        std::string text;
        for (const Name* member : {&n_acceleration_x, &n_acceleration_y, &n_acceleration_z, &n_angular_velocity_x,
                                   &n_angular_velocity_y, &n_angular_velocity_z})
            text += (text.empty() ? "" : " ") + Call(f_string, nullptr, nullptr, Get(motion, *member)).ToText();
        return text;
    }
    // Returns the count and sets it back to 0, so each check sees only the calls since the last
    // one.
    static int TakeCalls() { return std::exchange(s_motionCalls, 0); }
};

TEST_F(GamepadMotion, SteamsReadingIsScaledToUnits)
{
    struct Case {
        const char* name;
        const char* type;
        Value handle;
        SteamMotion steam;
        const char* reading;
        int calls;
    };
    // In the "every axis" row, acceleration y is 8192 / 16384 negated, -0.5; Steam's rotation z of
    // -2949.12 becomes y = 1 and its y of 5898.24 becomes z = -2. On a switch pad the same 5898.24
    // is halved to -1.
    const Case cases[] = {
        {"a g downwards", "xbox one", Real(7), {{0, 16384, 0}, {0, 0, 0}}, "0 -1 0 0 0 0", 1},
        {"rotation about z is y, negated", "xbox one", Real(7), {{0, 0, 0}, {0, 0, 2949.12}}, "0 0 0 0 -1 0", 1},
        {"a ps4 reports twice the rate", "ps4", Real(7), {{0, 0, 0}, {0, 0, 2949.12}}, "0 0 0 0 -0.50 0", 1},
        {"so does a switch pad", "switch", Real(7), {{0, 0, 0}, {0, 5898.24, 0}}, "0 0 0 0 0 -1", 1},
        {"and an xbox 360 pad", "xbox 360", Real(7), {{0, 0, 0}, {2949.12, 0, 0}}, "0 0 0 0.50 0 0", 1},
        {"every axis", "ps5", Real(7), {{16384, 8192, -16384}, {2949.12, 5898.24, -2949.12}}, "1 -0.50 1 1 1 -2", 1},
        {"no numeric handle: cleared, Steam not asked", "xbox one", "7"_s, {{1, 1, 1}, {1, 1, 1}}, "0 -1 0 0 0 0", 0},
        {"no handle at all", "xbox one", Undefined(), {{1, 1, 1}, {1, 1, 1}}, "0 -1 0 0 0 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handle 7 has data in every case, so a cleared reading comes from the pad's own handle
        // and not from a lookup that failed.
        s_motionOfHandle = {{7, c.steam}};
        const Value reader = PadWithReader(0, c.handle, c.type);
        EXPECT_EQ(Read(Do(reader, n___tick)), c.reading);
        EXPECT_EQ(TakeCalls(), c.calls);
    }
    // No data from Steam: undefined, and the cleared reading for the rest of the frame.
    s_motionOfHandle.clear();
    const Value reader = PadWithReader(0, Real(7));
    EXPECT_EQ(Read(Do(reader, n___tick)), "undefined");
    // The first tick counts as this frame's reading although it got nothing, so Steam is asked
    // once, not twice.
    EXPECT_EQ(Read(Do(reader, n___tick)), "0 -1 0 0 0 0");
    EXPECT_EQ(TakeCalls(), 1);
    // A platform other than Windows and Linux: undefined.
    UsePlatform(1);
    s_motionOfHandle = {{7, {{0, 0, 16384}, {0, 0, 0}}}};
    EXPECT_EQ(Read(Do(PadWithReader(0, Real(7)), n___tick)), "undefined");
    EXPECT_EQ(TakeCalls(), 0);
}

TEST_F(GamepadMotion, ASlotWhoseGamepadHasGoneGivesTheClearedReading)
{
    s_motionOfHandle = {{7, {{16384, 0, 0}, {0, 0, 0}}}};
    const Value reader = PadWithReader(1, Real(7));
    EXPECT_EQ(Read(Do(reader, n___tick)), "1 0 0 0 0 0");
    Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_gamepads), Real(1), Undefined());
    // Without a new frame the reader would give back its first reading and never look at the empty
    // slot.
    SetGlobal(n___input_frame, Real(6));
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(Read(Do(reader, n___tick)), "0 -1 0 0 0 0"); }), "(no error)");
    EXPECT_EQ(TakeCalls(), 1);
}

TEST_F(GamepadMotion, AReadingIsTakenOncePerFrameAndNotWhileSuppressed)
{
    s_motionOfHandle = {{7, {{16384, 0, 0}, {0, 0, 0}}}};
    Value reader = PadWithReader(0, Real(7));
    const auto steamSays = [](double x) { s_motionOfHandle[7].accel[0] = x; };
    struct Step {
        const char* name;
        std::function<void()> before;
        const char* reading;
        int calls;
    };
    // The steps run in order on shared state and can't be moved. In frame 7 the tick under the
    // cleared flag leaves the guard open, so the next one reads 2. The unfocused tick after it
    // clears the values with the guard already closed, so regained focus can't bring the 2 back
    // until there is a new frame or reader.
    const Step steps[] = {
        {"a new reader reads at once", [] {}, "1 0 0 0 0 0", 1},
        {"the same frame: the same reading, Steam not asked", [&] { steamSays(2 * 16384); }, "1 0 0 0 0 0", 0},
        {"the next frame reads", [] { SetGlobal(n___input_frame, Real(6)); }, "2 0 0 0 0 0", 1},
        {"input cleared: the cleared reading", [] { SetGlobal(n___input_cleared, Bool(true)); }, "0 -1 0 0 0 0", 0},
        {"still cleared the next frame", [] { SetGlobal(n___input_frame, Real(7)); }, "0 -1 0 0 0 0", 0},
        {"later in that frame: a suppressed tick took no reading, so this one does",
         [] { SetGlobal(n___input_cleared, Bool(false)); }, "2 0 0 0 0 0", 1},
        {"no focus: cleared", [] { SetGlobal(n___input_window_focus, Bool(false)); }, "0 -1 0 0 0 0", 0},
        {"focus back in the same frame: the guard gives the cleared reading",
         [] { SetGlobal(n___input_window_focus, Bool(true)); }, "0 -1 0 0 0 0", 0},
        {"a reader made again by a discovery reads in the same frame", [&] { reader = PadWithReader(0, Real(7)); },
         "2 0 0 0 0 0", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        EXPECT_EQ(Read(Do(reader, n___tick)), step.reading);
        EXPECT_EQ(TakeCalls(), step.calls);
    }
}

TEST_F(GamepadMotion, EveryReaderFillsOneStruct)
{
    s_motionOfHandle = {{7, {{16384, 0, 0}, {0, 0, 0}}}, {8, {{0, 16384, 0}, {2949.12, 0, 0}}}};
    const Value a = PadWithReader(0, Real(7));
    const Value b = PadWithReader(1, Real(8));
    const Value fromA = Do(a, n___tick);
    EXPECT_EQ(Read(fromA), "1 0 0 0 0 0");
    // The same struct comes back, so a caller that needs a's values has to take them before b
    // ticks.
    EXPECT_TRUE(Do(b, n___tick) == fromA);
    EXPECT_EQ(Read(fromA), "0 -1 0 1 0 0") << "b's values in a's struct";
    EXPECT_EQ(MemberNames(fromA),
              (std::set<std::string>{"acceleration_x", "acceleration_y", "acceleration_z", "angular_velocity_x",
                                     "angular_velocity_y", "angular_velocity_z"}));
}

TEST_F(GamepadMotion, APlayersMotionDataComesFromItsPadsReader)
{
    s_motionOfHandle = {{7, {{16384, 0, 0}, {0, 0, 0}}}, {8, {{0, 16384, 0}, {2949.12, 0, 0}}}};
    const std::pair<Value, std::string> refused[] = {
        {Real(-1), InputError("Invalid player index provided (-1)")},
        {Real(4), InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to "
                             "support more players")},
    };
    for (const auto& [index, message] : refused) {
        SCOPED_TRACE(message);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_motion_data_get, index); }), message);
    }
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get)), "undefined") << "no gamepad";
    SetGlobal(n___input_source_mode, Int64(kSourceModeMixed));
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get)), "0 -1 0 0 0 0") << "the mixed mode's rest";

    PadWithReader(0, Real(7));
    PadWithReader(1, Real(8));
    // Player 2 has no pad of its own, yet gets both pads added up: x 1 + 0, y 0 - 1, angular x 0 +
    // 1.
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get, Real(2))), "1 -1 0 1 0 0") << "the mixed mode's sum";
    SetGlobal(n___input_source_mode, Int64(kSourceModeManual));
    Do(Player(0), n___source_add, GamepadSource(0));
    Do(Player(1), n___source_add, GamepadSource(1));
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get)), "1 0 0 0 0 0");
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get, Undefined())), "1 0 0 0 0 0");
    // The fraction is dropped: 1.5 acts as player 1.
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get, Real(1.5))), "0 -1 0 1 0 0");
    EXPECT_EQ(Read(Run(twl_Script_input_motion_data_get, Real(3))), "undefined");
    // Both readers were asked for the sum. The later reads gave each pad's own values without
    // asking Steam again, so each reader keeps its values apart from the shared struct.
    EXPECT_EQ(TakeCalls(), 2) << "once per reader and frame";
}

} // namespace
