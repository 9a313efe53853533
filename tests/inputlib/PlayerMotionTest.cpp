// The player's motion data (the mixed mode's sum over every pad with a motion reader, shared by
// all players, and the chosen or own pad elsewhere, on test motion readers) and the extent gyro
// aiming measures in each coordinate space, with and without view 0.

#include "PlayerTestSupport.h"

#include <functional>

#include "InputTestSupport.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"
#include "layer/CameraBuiltins.h"
#include "runner/world/Room.h"

using namespace twl;
using namespace inputlib;

// A test motion reader's tick: the data it holds.
TWL_SCRIPT(inputlib_test_motion_tick)
{
    // Called as a method of the reader, so self is the reader and each test decides through its
    // "data" member what a tick yields.
    return GetByName(Object(self), "data"_s);
}

namespace {

Value Motion(double accelerationY, double angularX)
{
    // One acceleration and one angular velocity vary and the other four stay 0, so a sum that
    // mixes up members shows at once in the text.
    return Struct({{n_acceleration_x, Real(0)},
                   {n_acceleration_y, Real(accelerationY)},
                   {n_acceleration_z, Real(0)},
                   {n_angular_velocity_x, Real(angularX)},
                   {n_angular_velocity_y, Real(0)},
                   {n_angular_velocity_z, Real(0)}});
}

// Test motion readers stand in pad slots, and the player's motion data is read back as six numbers
// in a fixed order. The source mode, the player's gyro pad and the player's own sources together
// decide which readers count. The gyro test needs no reader: it switches gyro aiming on in each
// coordinate space and reads the extent stored on the player.
class PlayerMotion : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
    }
    void TearDown() override
    {
        // Both are global state set by the gyro test. Run_Room points at a room local to that
        // test's body, so it must not stay set for the tests that follow.
        WriteVariable("view_enabled", 0.0);
        Run_Room = nullptr;
        PlayerTest::TearDown();
    }
    // A pad in the slot with a test motion reader holding that data.
    static void PadWithMotion(int slot, const Value& data)
    {
        // The reader needs a tick method and its data, nothing more. PutGamepad fills the slot
        // first, because the reader is stored on the gamepad it returns.
        const Value reader = Struct({{n___tick, Method(twl_Script_inputlib_test_motion_tick)}});
        SetByName(reader, "data"_s, data);
        Set(PutGamepad(slot), n___motion, reader);
    }
    static std::string Read(const Value& motion)
    {
        // Undefined is a result of its own here, the answer when no reader applies, and has no
        // members to read.
        if (motion.IsUndefined()) return "undefined";
        std::string text;
        for (const Name* member : {&n_acceleration_x, &n_acceleration_y, &n_acceleration_z, &n_angular_velocity_x,
                                   &n_angular_velocity_y, &n_angular_velocity_z})
            text += Get(motion, *member).ToText() + " ";
        return text;
    }
};

TEST_F(PlayerMotion, MotionComesFromTheModesGamepad)
{
    ConnectPads(2);
    PutGamepad(0);
    PadWithMotion(1, Motion(-1, 5));
    const Value player = Player(0);
    // The player's own pad is slot 1. Slot 0 also holds a pad but without a reader, so taking the
    // first slot by mistake gives a different result.
    Do(player, n___source_add, GamepadSource(1));
    struct Case {
        const char* name;
        int64_t mode;
        Value gyroGamepad;
        std::function<void()> pads;
        std::string motion;
    };
    // Slot 1 turns at 5 and slot 4 at 2. The mixed sum is -1 + -1 = -2 and 5 + 2 = 7. The -1
    // reported without any reader is therefore a resting value used in place of a sum, not its
    // starting point, which would have made -3. The gyro pad in slot 4 counts in multidevice mode,
    // giving 2, while mixed and hot-swap stay with the own pad and its 5.
    const Case cases[] = {
        {"mixed, no pads with motion", kSourceModeMixed, Undefined(), [] {}, "0 -1 0 0 0 0 "},
        {"mixed, a pad in slot 4", kSourceModeMixed, Undefined(), [] { PadWithMotion(4, Motion(-1, 2)); },
         "0 -1 0 2 0 0 "},
        {"mixed, two pads summed", kSourceModeMixed, Undefined(),
         [] {
             PadWithMotion(1, Motion(-1, 5));
             PadWithMotion(4, Motion(-1, 2));
         },
         "0 -2 0 7 0 0 "},
        {"mixed with a gyro pad: the player's own", kSourceModeMixed, Real(4),
         [] {
             PadWithMotion(1, Motion(-1, 5));
             PadWithMotion(4, Motion(-1, 2));
         },
         "0 -1 0 5 0 0 "},
        {"multidevice with a gyro pad: that one", kSourceModeMultidevice, Real(4),
         [] {
             PadWithMotion(1, Motion(-1, 5));
             PadWithMotion(4, Motion(-1, 2));
         },
         "0 -1 0 2 0 0 "},
        {"multidevice, the gyro pad's slot empty", kSourceModeMultidevice, Real(6),
         [] { PadWithMotion(1, Motion(-1, 5)); }, "undefined"},
        {"multidevice, a gyro slot past the array", kSourceModeMultidevice, Real(99),
         [] { PadWithMotion(1, Motion(-1, 5)); }, "undefined"},
        {"hot-swap, the own pad", kSourceModeHotswap, Real(4), [] { PadWithMotion(1, Motion(-1, 5)); },
         "0 -1 0 5 0 0 "},
        {"hot-swap, the own pad without a reader", kSourceModeHotswap, Undefined(), [] { PutGamepad(1); }, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table uses slots 1 and 4 alone, so emptying these two removes the readers of the row
        // before.
        for (int slot : {1, 4})
            Call(f_array_set, nullptr, nullptr, GetGlobal(n___input_gamepads), Real(slot), Undefined());
        c.pads();
        SetGlobal(n___input_source_mode, Int64(c.mode));
        Set(player, n___gyro_gamepad, c.gyroGamepad);
        EXPECT_EQ(Read(Do(player, n___motion_data_get)), c.motion);
    }
    SetGlobal(n___input_source_mode, Int64(kSourceModeMixed));
    Set(player, n___gyro_gamepad, Undefined());
    // Player 2 has no sources and still gets the very same struct, so what a caller holds from one
    // player is also what another player's call returns.
    EXPECT_TRUE(Do(player, n___motion_data_get) == Do(Player(2), n___motion_data_get)) << "one shared struct";
    Do(player, n___sources_clear);
    SetGlobal(n___input_source_mode, Int64(kSourceModeHotswap));
    EXPECT_EQ(Read(Do(player, n___motion_data_get)), "undefined") << "no connected pad among the sources";
}

TEST_F(PlayerMotion, GyroExtentFollowsTheCoordinateSpace)
{
    RegisterCameraFunctions();
    CRoom room;
    room.m_width = 640;
    room.m_height = 360;
    Run_Room = &room;
    // A camera of 64 by 48 in a room of 640 by 360 makes it plain from the extent which of the two
    // was measured.
    const double camera = Check("camera_create", {});
    CallBuiltin("camera_set_view_size", {camera, 64, 48});
    CallBuiltin("view_set_camera", {0, camera});
    // The display, GUI and window sizes are asked of the runtime instead of being written as
    // numbers, so the table holds whatever sizes the test environment has.
    const std::string display = Call(f_display_get_width, nullptr, nullptr).ToText() + "x" +
                                Call(f_display_get_height, nullptr, nullptr).ToText();
    const std::string gui = Call(f_display_get_gui_width, nullptr, nullptr).ToText() + "x" +
                            Call(f_display_get_gui_height, nullptr, nullptr).ToText();
    const std::string window = Call(f_window_get_width, nullptr, nullptr).ToText() + "x" +
                               Call(f_window_get_height, nullptr, nullptr).ToText();
    struct Case {
        const char* name;
        int64_t space;
        bool view;
        double os;
        std::string extent;
    };
    // One player runs through all the rows, so each switch-on must measure afresh: the fifth row
    // expects the display size although the fourth left the window size behind. The last row has
    // to be one that ends with the display size, because the check after the loop relies on it.
    const Case cases[] = {
        {"room, views off", 0, false, kOsLinux, "640x360"},
        {"room, view 0 on and visible", 0, true, kOsLinux, "64x48"},
        {"GUI", 1, true, kOsLinux, gui},
        {"device", 2, false, kOsWindows, window},
        {"device on a platform that keeps the display", 2, false, kOsSwitch, display},
        {"another space keeps the display", 7, false, kOsLinux, display},
    };
    const Value player = Player(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsePlatform(c.os);
        SetGlobal(n___input_pointer_coord_space, Int64(c.space));
        WriteVariable("view_enabled", c.view ? 1.0 : 0.0);
        // The view is switched through both the global flag and its own visibility. The room size
        // is expected when both are off, the camera size when both are on.
        CallBuiltin("view_set_visible", {0, c.view ? 1.0 : 0.0});
        Do(player, n___gyro_enabled_set, Bool(true));
        EXPECT_EQ(Get(player, n___gyro_screen_width).ToText() + "x" + Get(player, n___gyro_screen_height).ToText(),
                  c.extent);
        EXPECT_TRUE(Get(player, n___gyro_enabled) == Bool(true));
    }
    // A changed room width would show if switching off measured again in room space. The stored
    // width must still be the display width from the last row.
    room.m_width = 100;
    Do(player, n___gyro_enabled_set, Bool(false));
    EXPECT_EQ(Get(player, n___gyro_screen_width).ToText(), display.substr(0, display.find('x')))
        << "switching off measures nothing";
    EXPECT_TRUE(Get(player, n___gyro_enabled) == Bool(false));
}

} // namespace
