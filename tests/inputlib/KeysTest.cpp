// Keys and mouse buttons: ignored keys, key names, the key held now on each platform's rules, the
// library's keyboard checks, and the one mouse button held now.

#include "InputLibTestSupport.h"

#include <algorithm>
#include <limits>

#include "InputTestSupport.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_FUNCTION(variable_struct_get_names);

// Tells the keys a test ignores from those the library ignores by itself at start-up, by noting
// the latter in Start. Tests that look at IgnoredKeys call Start; the others can call Initialize
// directly.
class Keys : public InputLibTest {
protected:
    void SetUp() override
    {
        InputLibTest::SetUp();
        IO_UpdateFrame(); // the first update drops what came before it, as the runner's first frame does
    }
    // The keys go down in order, then one update: the frame the library reads.
    static void Hold(std::initializer_list<int> keys)
    {
        // No key-up is sent, so keys stay down from one call to the next: Hold({65}) and then
        // Hold({37}) leaves both held.
        for (int key : keys) Send(KeyDown(key));
        IO_UpdateFrame();
    }
    // The library started, the keys its start-up ignores noted, its traces read.
    void Start()
    {
        Initialize();
        m_startIgnored = AllIgnoredKeys();
        NewLines();
    }
    // The ignored keys besides those the start-up ignores.
    Lines IgnoredKeys()
    {
        Lines keys;
        for (const std::string& key : AllIgnoredKeys())
            if (std::find(m_startIgnored.begin(), m_startIgnored.end(), key) == m_startIgnored.end())
                keys.push_back(key);
        return keys;
    }

private:
    static Lines AllIgnoredKeys()
    {
        // The dictionary is a struct with the key codes as member names, so keycode 65 comes back
        // as the text 65.
        const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, GetGlobal(n___input_ignore_key_dict));
        Lines keys;
        for (int32_t i = 0; i < int32_t(Call(f_array_length, nullptr, nullptr, names).ToInt32()); ++i)
            keys.push_back(names.At(i).ToText());
        return keys;
    }

    Lines m_startIgnored;
};

TEST_F(Keys, AStringKeyIsIgnoredAsItsCodeWhichTheTestDoesNotConvert)
{
    Start();
    // The letter counts as its capital's code, 65, and not as its own character code, 97.
    EXPECT_TRUE(Run(twl_Script_input_ignore_key_add, "a"_s).IsUndefined());
    EXPECT_TRUE(Run(twl_Script___input_key_is_ignored, Real(65)) == Bool(true));
    // The lookup takes its argument as it is: the stored member is 65, so the text a finds nothing
    // although its key is ignored.
    EXPECT_TRUE(Run(twl_Script___input_key_is_ignored, "a"_s) == Bool(false));
    EXPECT_TRUE(Run(twl_Script___input_key_is_ignored, Real(66)) == Bool(false));
    EXPECT_EQ(IgnoredKeys(), Lines{"65"});
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(Keys, IgnoringAKeyTwiceKeepsItOnceAndTracesTheSecondTime)
{
    Start();
    Run(twl_Script_input_ignore_key_add, Real(65));
    // A number and a letter reach the same code, 65, so this is the second time for one key; the
    // first adds no trace.
    Run(twl_Script_input_ignore_key_add, "A"_s);
    EXPECT_EQ(IgnoredKeys(), Lines{"65"});
    EXPECT_EQ(NewLines(), Lines{InputTrace("Could not ignore keycode 65, it is already ignored")});
}

TEST_F(Keys, AnyKeyCannotBeIgnored)
{
    Start();
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_ignore_key_add, Real(1)); }),
              InputError("Cannot ignore vk_anykey (=1)"));
    EXPECT_EQ(IgnoredKeys(), Lines{});
}

TEST_F(Keys, RemovingAKeyPermitsItAndRemovingAPermittedOneTraces)
{
    Start();
    Run(twl_Script_input_ignore_key_add, Real(81));
    struct Case {
        const char* name;
        Value key;
        Lines lines;
    };
    // The cases run in order on one state: the first takes 81 out without a trace, so the second
    // finds it permitted already.
    const Case cases[] = {
        {"q, ignored", "q"_s, {}},
        {"q again", "q"_s, {InputTrace("Could not un-ignore keycode 81, it is already permitted")}},
        {"vk_anykey, never ignored", Real(1), {InputTrace("Could not un-ignore keycode 1, it is already permitted")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_ignore_key_remove, c.key).IsUndefined());
        EXPECT_EQ(IgnoredKeys(), Lines{});
        EXPECT_EQ(NewLines(), c.lines);
    }
    Run(twl_Script_input_ignore_key_add, Real(81));
    // Undefined is not turned into a code; it reaches the existence check as it is, and that check
    // raises the error before any removal.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_ignore_key_remove, Undefined()); }),
              "variable_instance_exists argument 2 incorrect type (undefined) expecting a String (PTGS)")
        << "undefined names no member";
    EXPECT_EQ(IgnoredKeys(), Lines{"81"});
}

TEST_F(Keys, AKeyIsNamedByItsStoredNameElseByItsCharacter)
{
    Initialize();
    Run(twl_Script___input_key_name_set, Real(13), "enter"_s);
    Run(twl_Script___input_key_name_set, Real(81), "queue"_s);
    // Setting does not convert the text, while reading does: this name is stored under A, but the
    // lookup for A goes to 65, which has no name and falls back to the character.
    Run(twl_Script___input_key_name_set, "A"_s, "never read"_s);
    Run(twl_Script___input_key_name_set, Real(8), Real(5));
    struct Case {
        const char* name;
        Value key;
        const char* label;
    };
    const Case cases[] = {
        {"65, unnamed", Real(65), "A"},
        {"the text a", "a"_s, "A"},
        {"the text A, stored under its text, read under its code", "A"_s, "A"},
        {"13, named", Real(13), "enter"},
        {"the text q, whose code is named", "q"_s, "queue"},
        {"a name stored as text", Real(8), "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value name = Run(twl_Script___input_key_get_name, c.key);
        // The kind is tested apart because ToText would turn a number 5 into the same text.
        EXPECT_STREQ(name.KindName(), "string");
        EXPECT_EQ(name.ToText(), c.label);
    }
}

TEST_F(Keys, TheKeyHeldNowIsTheRunnersMostRecentOnThisPlatform)
{
    Initialize();
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(0)) << "no key held";
    Hold({65});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(65));
    Hold({37});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(37)) << "A and then the left arrow, both held";
}

TEST_F(Keys, AndroidFindsTheKeyThroughTheLastCharacterThenTheArrowsAndBackspace)
{
    InputConfigTable config = InputConfig_GameTable();
    // The game's own table leaves the keyboard off on platform 4, and the choice has to be in
    // place before start-up reads it.
    config.INPUT_ANDROID_KEYBOARD_ALLOWED = InputConstant::Boolean(true);
    UseConfig(config);
    UsePlatform(4);
    Initialize();
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(0)) << "no key held";
    // The typed character stays the last one through the later frames; its code is 97 as typed,
    // not the capital's 65.
    Send(Typed("a"));
    Hold({38});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(38)) << "a typed, 97 not held, the up arrow held";
    Hold({40});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(38)) << "up is tested before down";
    // Now 38, 40 and 97 are all down, and the last character's key is tried before the arrows.
    Hold({97});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(97)) << "the last character's key held";
}

TEST_F(Keys, TheSwitchSearchesDownFrom254)
{
    InputConfigTable config = InputConfig_GameTable();
    config.INPUT_SWITCH_KEYBOARD_ALLOWED = InputConstant::Boolean(true);
    UseConfig(config);
    UsePlatform(21);
    Initialize();
    Hold({255});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(0)) << "255 is never reported";
    Send(KeyUp(255));
    Send(Typed("z"));
    // Going down from 254, the search meets 200 before 100; a search upwards would answer 100.
    Hold({100, 200});
    EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(200)) << "z typed but its key 122 not held";
}

TEST_F(Keys, NoKeyIsHeldWhereTheKeyboardIsNotAllowed)
{
    struct Case {
        double os;
        const char* why;
    };
    // 4 and 21 by this game's configuration.
    const Case cases[] = {{3, "not a keyboard platform"}, {4, "Android"}, {21, "the Switch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UsePlatform(c.os);
        // Each round begins with a library not set up, so that start-up runs again for the
        // platform just chosen.
        EmptyGlobals();
        Initialize();
        Hold({65});
        EXPECT_TRUE(Run(twl_Script___input_keyboard_key) == Real(0));
        EXPECT_TRUE(Run(twl_Script_input_keyboard_check, Real(65)) == Bool(false));
        // A refused check answers with a bool, where an allowed one gives a number, as the next
        // test shows.
        EXPECT_STREQ(Run(twl_Script_input_keyboard_check, Real(65)).KindName(), "bool");
    }
}

TEST_F(Keys, TheKeyboardCheckTestsWholeCodesAndHoldsNothingNoCodeCanBe)
{
    Initialize();
    struct Case {
        const char* name;
        Value key;
        double idle;
        double withA;
    };
    // The last two columns are the answers with nothing held and with A held. Codes 0 and 1 are
    // opposites: 0 is true while no key is down, 1 while some key is. Cut to its low 32 bits,
    // 4294967361 would become 65 and answer 1 with A held; the 0 expected shows that it does not
    // wrap. -2147483648.5 truncates to -2147483648, which fits 32 bits but is no key.
    const Case cases[] = {
        {"0, no key", Real(0), 1, 0},
        {"1, any key", Real(1), 0, 1},
        {"65", Real(65), 0, 1},
        {"65.9 tests 65", Real(65.9), 0, 1},
        {"the text 65", "65"_s, 0, 1},
        {"300", Real(300), 0, 0},
        {"-1", Real(-1), 0, 0},
        {"NaN", Real(std::numeric_limits<double>::quiet_NaN()), 0, 0},
        {"infinity", Real(std::numeric_limits<double>::infinity()), 0, 0},
        {"-infinity", Real(-std::numeric_limits<double>::infinity()), 0, 0},
        {"2^32 + 65, past 32 bits", Real(4294967361.0), 0, 0},
        {"-2^31 - 1 + 0.5 truncates into 32 bits", Real(-2147483648.5), 0, 0},
    };
    // The idle round comes first because the key that Hold presses is not released in this test.
    for (bool held : {false, true}) {
        if (held) Hold({65});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", A held" : ", nothing held"));
            const Value answer = Run(twl_Script_input_keyboard_check, c.key);
            EXPECT_STREQ(answer.KindName(), "number");
            EXPECT_TRUE(answer == Real(held ? c.withA : c.idle));
        }
    }
    EXPECT_NE(ErrorOf([&] { Run(twl_Script_input_keyboard_check, Undefined()); }), "(no error)")
        << "undefined converts to no number";
}

TEST_F(Keys, PressesAndReleasesAreNotReportedWhileMomentaryInputIsCleared)
{
    Initialize();
    Hold({65});
    EXPECT_TRUE(Run(twl_Script_input_keyboard_check_pressed, Real(65)) == Bool(true));
    SetGlobal(n___input_cleared, Bool(true));
    // No update has run since the check above, so the press is still this frame's and the flag
    // alone changes the answer.
    EXPECT_TRUE(Run(twl_Script_input_keyboard_check_pressed, Real(65)) == Bool(false));
    SetGlobal(n___input_cleared, Bool(false));
    Send(KeyUp(65));
    IO_UpdateFrame();
    EXPECT_TRUE(Run(twl_Script_input_keyboard_check_released, Real(65)) == Bool(true));
    SetGlobal(n___input_keyboard_allowed, Real(0));
    EXPECT_TRUE(Run(twl_Script_input_keyboard_check_released, Real(65)) == Bool(false));
}

TEST_F(Keys, ThePublicKeyFunctionsSetTheLibraryUp)
{
    struct Case {
        const char* name;
        CompiledFunction function;
    };
    const Case cases[] = {
        {"input_ignore_key_add", twl_Script_input_ignore_key_add},
        {"input_ignore_key_remove", twl_Script_input_ignore_key_remove},
        {"input_keyboard_check", twl_Script_input_keyboard_check},
        {"input_keyboard_check_pressed", twl_Script_input_keyboard_check_pressed},
        {"input_keyboard_check_released", twl_Script_input_keyboard_check_released},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the first function's start-up would still stand and the later ones would
        // prove nothing.
        EmptyGlobals();
        Run(c.function, Real(65));
        EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
    }
}

TEST_F(Keys, TheMouseButtonFollowsThePlatformThePointerAndTheFocus)
{
    Initialize();
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(0)) << "none held";
    Send(ButtonDown(2));
    IO_UpdateFrame();
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(2));
    // The library's flags are set by hand, and each is put back before the next condition is
    // tried, so that one at a time decides the answer.
    SetGlobal(n___input_window_focus_block_mouse, Bool(true));
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(0)) << "blocked after a focus change";
    SetGlobal(n___input_window_focus_block_mouse, Bool(false));
    Send(ButtonUp(2));
    IO_UpdateFrame();
    SetGlobal(n___input_tap_click, Bool(true));
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(1)) << "a tap clicks when nothing is held";
    SetGlobal(n___input_tap_click, Bool(false));

    // A touch point active: only its first button counts.
    SetGlobal(n___input_pointer_index, Real(2));
    // Written straight into the frame's state, where the second index counts from zero: [2][0] is
    // device 2's button 1 and [2][1] its button 2.
    g_IOFrame.buttonHeld[2][1] = 1;
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(0)) << "only device 2's right button held";
    g_IOFrame.buttonHeld[2][0] = 1;
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(1));
    SetGlobal(n___input_pointer_index, Real(0));
}

TEST_F(Keys, ElsewhereTheHighestButtonOfTheMouseWins)
{
    UsePlatform(24);
    Initialize();
    Send(ButtonDown(1));
    Send(ButtonDown(2));
    IO_UpdateFrame();
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(2));
    SetGlobal(n___input_tap_click, Bool(true));
    // The flag is still set when the buttons go up, the state that gave 1 in the test above;
    // platform 24 gives 0.
    Send(ButtonUp(1));
    Send(ButtonUp(2));
    IO_UpdateFrame();
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(0)) << "a tap counts only on 0, 1 and 6";
}

TEST_F(Keys, TheMouseIsNeverReadWhereItIsNotAllowed)
{
    UsePlatform(4);
    Initialize();
    // The press does reach the runner, so the 0 comes from the library's own rule for platform 4.
    Send(ButtonDown(1));
    IO_UpdateFrame();
    EXPECT_TRUE(Run(twl_Script___input_mouse_button) == Real(0));
}

} // namespace
