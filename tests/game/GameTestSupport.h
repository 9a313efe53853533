#pragma once
// Game test support: the game's own folder packed against this program's code manifest (the
// game library's entries and those of the libraries it calls), started by the runner's start-up in
// an empty room of the tests' own, on a fake clock with a fixed random seed; units of the game
// made as their creators make them, their events run one at a time or in whole frames, and a
// record of what their draw events draw and which sounds start.
//
// The game's extension package finds the fake native cursor extension beside the game's data
// file (FakeCursor()), and three sprites of the tests' own follow the game's: "spr_cursor_two" (two
// frames of 12 x 7 pixels, origin (8, 4), 0.5 frames a step), "spr_cursor_none" (no frames) and
// "spr_ten_frames" (ten frames of 12 x 7 pixels).
// Headless by default; a fixture may ask for the null graphics device or start one of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FakeCursorExtension.h"
#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "game/GameInternal.h"
#include "platform/FakeClock.h"

class CInstance;

// One draw_sprite_ext (or draw_sprite: scale 1, angle 0, white, alpha 1; or draw_self: the
// instance's sprite, frame, place, scales, angle, blend and alpha), as the direct entry received
// it, and the shader in force for it.
struct DrawnSprite {
    int32_t sprite;
    float subimage, x, y, xscale, yscale, angle;
    int32_t colour;
    float alpha;
    // The shader asset set when it was drawn; -1 for the runner's own.
    int32_t shader;
};

// What a game test draws with.
enum class GameDevice {
    none, // headless: no device, no surfaces
    null, // the null back end: surfaces and draws without pixels
    own,  // a device the fixture starts itself (StartOwnDevice), before the game loads
};

class GameTest : public LoaderTest {
protected:
    GameTest() = default;
    explicit GameTest(GameDevice device) : m_device(device) {}
    void SetUp() override;
    void TearDown() override;
    // A fixture of GameDevice::own starts its device here; the game loads its textures onto it.
    virtual void StartOwnDevice() {}

    // The fake native cursor extension that the game's package loaded.
    FakeCursorExtension& FakeCursor();

public:
    // The frames of the tests' two-frame sprite as its images hold them: width x height RGBA each.
    static constexpr int32_t kCursorSpriteWidth = 12;
    static constexpr int32_t kCursorSpriteHeight = 7;
    static std::vector<uint8_t> CursorSpriteFrame(int frame);

protected:
    // The index of the empty room the tests start in.
    static constexpr int32_t kTestRoom = 3;

    // A new instance, made by instance_create_depth at depth 0 as the game makes its units.
    twl::Value Create(double object, double x, double y);
    // A unit made and initialised as its creator makes it: a tower with its tower_data record, an
    // enemy with its enemy_data record, a projectile with the record of the tower kind that fires
    // it.
    twl::Value NewTower(const char* kind, double x, double y);
    twl::Value NewEnemy(const char* kind, double x, double y);
    twl::Value NewProjectile(const char* kind, double x, double y);

public:
    // How many instances of the object there are, and the nth of them, as instance_number and
    // instance_find answer (noone past the last).
    static double InstanceCount(double object);
    static twl::Value NthInstance(double object, int n);
    // The instance a value refers to; null when it is gone.
    static CInstance* InstanceOf(const twl::Value& unit);
    // Whether the unit is still in the world (not destroyed).
    static bool Exists(const twl::Value& unit);
    // The name of the unit's current state.
    static std::string StateOf(const twl::Value& unit);
    // unit.fsm.change(state), as the game's own changes are made.
    static void ChangeState(const twl::Value& unit, const char* state);

    // The unit's Step event (and the Draw event), run once by the runner's dispatch.
    static void Step(const twl::Value& unit);
    static void Draw(const twl::Value& unit);
    static void DrawEnd(const twl::Value& unit);

protected:
    // The player's input as the window sends it: a key or mouse button (1 left, 2 right) going down
    // or up, through the game window's procedure; it reaches the game with the next frame's input
    // update.
    static void KeyDown(int key);
    static void KeyUp(int key);
    static void ButtonDown(int button);
    static void ButtonUp(int button);
    // The frame's input update and the input library's tick, as a frame runs them before its Step
    // events: what was sent since the last one becomes this frame's presses. Step and Draw of single
    // instances follow it.
    static void InputFrame();
    // Player 0's cursor placed at (x, y) through the input library, until the pointer moves or the
    // next InputFrame.
    static void PointAt(double x, double y);
    // Player 0 given the keyboard and mouse, as the hot-swap gives them at the first click.
    static void UseKeyboardAndMouse();

    // count whole frames of the runner: step stages, animation, deletions (headless: no drawing);
    // fewer when the game ends. The frames run.
    int RunFrames(int count);

    // The draws of the direct sprite entries and the shader in force, from the call on.
    void RecordDraws();
    std::vector<DrawnSprite> TakeDraws();
    // The text elements the text library holds whose text is the one given: their draw counts
    // (their last library frame drawn, 0 for one never drawn); empty when none was made.
    static std::vector<double> TextDraws(const std::string& text);
    // Whether an element of the text was drawn in the text library's current frame (or made in it:
    // the game makes them only by drawing).
    static bool TextDrawnNow(const std::string& text);
    // The sound assets whose voices started since the last call (or since the game loaded).
    std::vector<int32_t> TakeSounds();

public:
    // Whether a voice of the sound asset plays and is not being stopped.
    static bool Playing(int32_t sound);
    // A member of a unit or a global, as a number.
    static double Number(const twl::Value& target, const twl::Name& name);
    static double GlobalNumber(const twl::Name& name);

protected:
    const GameDevice m_device = GameDevice::none;
    ScratchSaveArea m_scratch{"game_tests"};
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};

private:
    int32_t m_lastVoiceId = 0;
    std::unique_ptr<FakeCursorExtension> m_fakeCursor;
};

// A game test on the null device, for what draws text: the text library draws through vertex
// buffers and its shader, which need a device.
class NullDeviceGameTest : public GameTest {
protected:
    NullDeviceGameTest() : GameTest(GameDevice::null) {}
};
