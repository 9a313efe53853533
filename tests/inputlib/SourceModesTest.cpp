// The source mode: setting it (the previous mode kept, the players' sources fitted to the new
// mode, the same mode only stored again, any value stored) and reading it; fresh input on one
// source from keys, mouse buttons and the wheel as the window sends them, and the first source
// with fresh input.

#include "InputLibTestSupport.h"

#include "InputTestSupport.h"
#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

constexpr int kKeyA = 65;
// A key the library ignores: pressing it counts as no input in the table of frames below.
constexpr int kAlt = 18;

class SourceModes : public InputLibTest {
protected:
    void SetUp() override
    {
        InputLibTest::SetUp();
        IO_UpdateFrame(); // the first update drops what came before it, as the runner's first frame does
        Initialize();
        // Drops the start-up's lines, so that the tests which expect no output at all compare with
        // their own lines alone.
        NewLines();
    }
    static Value Player(int index) { return GetGlobal(n___input_players).At(index); }
    static Value Keyboard() { return GetGlobal(n___input_source_keyboard); }
    static int32_t SourceCount(int index)
    {
        return Call(f_array_length, nullptr, nullptr, Get(Player(index), n___source_array)).ToInt32();
    }
    // Every player holds the keyboard.
    void ShareTheKeyboard()
    {
        // Giving one source to four players leaves a count of 1 for each, so a mode change that
        // adds or takes sources shows up in the counts. The profile choice is off, which keeps its
        // lines out of the output.
        Run(twl_Script_input_source_share, Keyboard(), Array(Real(0), Real(1), Real(2), Real(3)), Bool(false));
    }
    // Leaving out the second argument passes undefined, and the library then applies its default:
    // a source that a player holds shows no input.
    Value Detect(const Value& source, const Value& availableOnly = Undefined())
    {
        return Run(twl_Script_input_source_detect_input, source, availableOnly);
    }
};

TEST_F(SourceModes, TheStartUpLeavesHotSwapWithNoPreviousMode)
{
    EXPECT_TRUE(Run(twl_Script_input_source_mode_get) == Int64(2));
    EXPECT_TRUE(GetGlobal(n___input_previous_source_mode).IsUndefined());
}

TEST_F(SourceModes, SettingTheCurrentModeAgainOnlyStoresIt)
{
    ShareTheKeyboard();
    // 2.0 equals the integer 2 already stored, so this is no change of mode: no previous mode is
    // recorded and players 1 to 3 keep the keyboard, which a real switch to hot swap would take.
    // The stored value does become the number given, as the last check shows.
    Run(twl_Script_input_source_mode_set, Real(2.0));
    EXPECT_TRUE(GetGlobal(n___input_previous_source_mode).IsUndefined());
    for (int p = 0; p < 4; ++p) EXPECT_EQ(SourceCount(p), 1) << p;
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_STREQ(GetGlobal(n___input_source_mode).KindName(), "number") << "the value given, stored";
}

TEST_F(SourceModes, JoiningStoresThePreviousModeAndMovesNothing)
{
    ShareTheKeyboard();
    Run(twl_Script_input_source_mode_set, Int64(1));
    EXPECT_TRUE(GetGlobal(n___input_previous_source_mode) == Int64(2));
    EXPECT_EQ(NewLines(), Lines{InputTrace("Storing previous source mode (2)")});
    for (int p = 0; p < 4; ++p) EXPECT_EQ(SourceCount(p), 1) << p;
}

TEST_F(SourceModes, HotSwapTakesEverySourceFromPlayersOneToThree)
{
    // Manual, join and multidevice as the modes to come from. The previous mode recorded at the
    // end has to be the one of the round.
    for (int64_t from : {0, 1, 4}) {
        SCOPED_TRACE(from);
        Run(twl_Script_input_source_mode_set, Int64(from));
        // Coming into mode 4 gives player 0 all 13 sources. Clearing after the mode is set lets
        // each round begin with the keyboard alone, so the count of 1 below means the same in all
        // three.
        Run(twl_Script_input_source_clear, Real(kAll));
        ShareTheKeyboard();
        Run(twl_Script_input_source_mode_set, Real(2.0));
        EXPECT_EQ(SourceCount(0), 1) << "player 0 keeps its sources";
        for (int p = 1; p < 4; ++p) EXPECT_EQ(SourceCount(p), 0) << p;
        EXPECT_TRUE(GetGlobal(n___input_previous_source_mode) == Int64(from));
    }
}

TEST_F(SourceModes, MixedAndMultideviceGiveEverySourceToPlayerZeroWithoutAProfile)
{
    for (int64_t mode : {3, 4}) {
        SCOPED_TRACE(mode);
        // Returns to manual before each round, so the second round does not start in the mode the
        // first one left, with its sources already moved.
        Run(twl_Script_input_source_mode_set, Int64(0));
        ShareTheKeyboard();
        Run(twl_Script_input_source_mode_set, Int64(mode));
        EXPECT_EQ(SourceCount(0), 13);
        for (int p = 1; p < 4; ++p) EXPECT_EQ(SourceCount(p), 0) << p;
        EXPECT_TRUE(Get(Player(0), n___profile_name).IsUndefined());
        // The empty output covers both mode changes as well: the line about storing the previous
        // mode, seen when joining, does not appear here.
        EXPECT_EQ(NewLines(), Lines{}) << "no automatic profile asked for";
    }
}

TEST_F(SourceModes, AnyOtherValueIsRefusedAndMovesNothing)
{
    ShareTheKeyboard();
    const std::string refusal =
        "Source mode must be INPUT_SOURCE_MODE.MANUAL, .JOIN, .HOTSWAP, .MIXED or .MULTIDEVICE (was ";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_source_mode_set, Real(7)); }), InputError(refusal + "7)"));
    // A call without an argument is checked like any other value and refused as undefined; it does
    // not fall back to a default mode.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_source_mode_set); }), InputError(refusal + "undefined)"));
    EXPECT_TRUE(Run(twl_Script_input_source_mode_get) == Int64(2));
    EXPECT_TRUE(GetGlobal(n___input_previous_source_mode).IsUndefined());
    for (int p = 0; p < 4; ++p) EXPECT_EQ(SourceCount(p), 1) << p;
}

TEST_F(SourceModes, TheKeyboardSourceShowsAKeyPressedThisFrameAndTheMouse)
{
    struct Case {
        const char* name;
        std::initializer_list<WindowMessage> frame;
        bool keyBindings;
        bool input;
    };
    // The cases are consecutive frames, and what is held carries over from one to the next. A key
    // counts in the frame it goes down and not while held, whereas a mouse button counts for as
    // long as it is held. The flag for key bindings silences keys but not buttons, as the last two
    // cases show.
    const Case cases[] = {
        {"nothing", {}, true, false},
        {"a key goes down", {KeyDown(kKeyA)}, true, true},
        {"the key still held", {}, true, false},
        {"the key goes up", {KeyUp(kKeyA)}, true, false},
        {"an ignored key", {KeyDown(kAlt)}, true, false},
        {"an ignored key with a button held", {KeyUp(kAlt), ButtonDown(1)}, true, true},
        {"the button still held", {}, true, true},
        {"the button released", {ButtonUp(1)}, true, false},
        {"the wheel up", {Wheel(120)}, true, true},
        {"the wheel down", {Wheel(-120)}, true, true},
        {"a key without key bindings", {KeyDown(kKeyA)}, false, false},
        {"a button without key bindings", {KeyUp(kKeyA), ButtonDown(2)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGlobal(n___input_any_keyboard_binding_defined, Bool(c.keyBindings));
        // The messages have to be sent before the frame update, which turns them into the input
        // state that the two questions then read.
        for (const WindowMessage& message : c.frame) Send(message);
        IO_UpdateFrame();
        EXPECT_EQ(bool(Detect(Keyboard())), c.input);
        // Nobody holds a source in this test and no gamepad shows input, so the first source with
        // fresh input is the keyboard or there is none.
        EXPECT_TRUE(Run(twl_Script_input_source_detect_new) == (c.input ? Keyboard() : Undefined()));
    }
}

TEST_F(SourceModes, ASourceAPlayerHoldsShowsNothingUnlessAnySourceWillDo)
{
    // One key press serves the three questions below, since no further frame update comes between
    // them and the key stays fresh.
    Send(KeyDown(kKeyA));
    IO_UpdateFrame();
    Run(twl_Script_input_source_set, Keyboard(), Real(3));
    EXPECT_TRUE(Detect(Keyboard()) == Bool(false));
    EXPECT_TRUE(Detect(Keyboard(), Bool(false)) == Bool(true));
    EXPECT_TRUE(Run(twl_Script_input_source_detect_new).IsUndefined()) << "every source held or idle";
}

TEST_F(SourceModes, AGamepadSourceShowsNothingWithoutItsPadOrGamepadBindings)
{
    const Value gamepad = GetGlobal(n___input_source_gamepad).At(0);
    EXPECT_TRUE(Detect(gamepad) == Bool(false)) << "no gamepad bindings";
    // With this first reason for a no removed, the next check fails for the other one: there is no
    // pad in slot 0.
    SetGlobal(n___input_any_gamepad_binding_defined, Bool(true));
    EXPECT_TRUE(Detect(gamepad) == Bool(false)) << "no pad in the slot";
    EXPECT_TRUE(Detect(Struct({{n___source, Real(9)}})) == Bool(false)) << "a kind of no source";
    // A source of kind 1 built by the test, which no player holds, so the default question applies
    // to it. It reports the button although it is not the keyboard source.
    const Value mouse = New(twl_Script___input_class_source, Caller(), nullptr, Int64(1));
    Send(ButtonDown(1));
    IO_UpdateFrame();
    EXPECT_TRUE(Detect(mouse) == Bool(true)) << "a source for the mouse alone";
}

} // namespace
