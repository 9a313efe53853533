// A player's sources: adding (once, by identity, ending a running scan, passing on the colour and
// trigger effects), clearing (in place, releasing each gamepad in order, ending a scan only when
// there was a source), removing (by identity, keeping the order), and the questions: holding a
// source or any gamepad, the first connected gamepad, input, a binding's fit.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// Names the global array that the callback appends to and ScanLog() reads. SetUp() has to create
// it before a scan can fail, since the callback pushes without checking that an array is there.
TWL_NAME(inputlib_test_scan_log);
// The clock reading SetUp() installs. Tests move on from it by a few units, so a time that was
// written again differs from one that was left alone.
constexpr double kNow = 777;

} // namespace

// The binding scan's failure callback of these tests: the code it is handed, logged.
TWL_SCRIPT(inputlib_test_scan_failed)
{
    // The push changes the array held by the global, so nothing is stored back afterwards.
    Call(f_array_push, nullptr, nullptr, GetGlobal(n_inputlib_test_scan_log), frame.Arg(0));
    return Undefined();
}

namespace {

// Works on player 1, who starts without sources, which the exact source lists in the tests rely
// on.
class PlayerSources : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        SetGlobal(n_inputlib_test_scan_log, Array());
        m_player = Player(1);
        SetGlobal(n___input_current_time, Real(kNow));
    }
    // Puts the player into a running scan by writing the two members directly. No success
    // callback, filter or start time is set, so this serves the failure path alone.
    void StartScan()
    {
        Set(m_player, n___rebind_state, Real(1));
        Set(m_player, n___rebind_failure_callback, Method(twl_Script_inputlib_test_scan_failed));
    }
    // Returns the codes logged since the previous call, separated by spaces, and then empties the
    // log. A failure reported twice would read "-11 -11", and no failure reads as an empty string.
    static std::string ScanLog()
    {
        const Value log = GetGlobal(n_inputlib_test_scan_log);
        std::string text;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, log).ToInt32(); ++i)
            text += (i ? " " : "") + log.At(i).ToText();
        SetGlobal(n_inputlib_test_scan_log, Array());
        return text;
    }
    // Gives the sources' texts in array order. The keyboard and mouse sources have the same text,
    // so where identity matters a test has to compare the values themselves.
    Lines SourceNames() const
    {
        const Value sources = Get(m_player, n___source_array);
        Lines names;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, sources).ToInt32(); ++i)
            names.push_back(sources.At(i).ToText());
        return names;
    }
    Value Add(const Value& source) { return Do(m_player, n___source_add, source); }
    // Builds a new struct on each call, unlike a shared source. A test that wants to find the same
    // source again must keep the returned value.
    Value MouseSource() { return New(twl_Script___input_class_source, Caller(), nullptr, Int64(1)); }

    Value m_player;
};

TEST_F(PlayerSources, ASourceIsAddedOnce)
{
    Add(KeyboardSource());
    EXPECT_TRUE(Get(m_player, n___last_input_time) == Real(kNow));
    // The clock moves from 777 to 782 before the repeated add, so a second write of the time would
    // show.
    SetGlobal(n___input_current_time, Real(kNow + 5));
    // The scan starts after the first add, which would have ended it.
    StartScan();
    Add(KeyboardSource());
    EXPECT_EQ(SourceNames(), Lines{"keyboard and mouse"});
    EXPECT_EQ(ScanLog(), "") << "the second call ends no scan";
    EXPECT_TRUE(Get(m_player, n___rebind_state) == Real(1));
    EXPECT_TRUE(Get(m_player, n___last_input_time) == Real(kNow)) << "nor sets the time";
    // This has the keyboard source's kind but is a fresh struct. Duplicates are recognised by
    // identity, so the array grows to two.
    Add(New(twl_Script___input_class_source, Caller(), nullptr, Int64(0)));
    EXPECT_EQ(SourceNames().size(), 2u) << "another struct of the same device is another source here";
}

TEST_F(PlayerSources, AddingWhileAScanRunsEndsItWithMinusElevenAndStillAdds)
{
    StartScan();
    Add(KeyboardSource());
    EXPECT_EQ(ScanLog(), "-11");
    EXPECT_TRUE(Get(m_player, n___rebind_state) == Real(0));
    EXPECT_EQ(SourceNames(), Lines{"keyboard and mouse"});
}

TEST_F(PlayerSources, AnAddedGamepadTakesThePlayersColourAndTriggerEffects)
{
    ConnectPads(1);
    PutGamepad(0);
    // The colour and effect are written straight into the members, so the gamepad hears of them
    // through the add and the log below holds just what the add sent.
    Set(m_player, n___color, Real(255));
    const Value effect = TestEffect("feedback");
    Set(m_player, n___trigger_effect_left, effect);
    Set(m_player, n___trigger_effect_strength, Real(0.5));
    Add(GamepadSource(0));
    // The left effect goes out under 32775 with the player's strength of 0.5, printed with two
    // decimals.
    EXPECT_EQ(TakeGamepadLog(), (Lines{"color 0 255", "trigger 0 32775 feedback 0.50"}))
        << "no right effect was remembered: none is sent";
    EXPECT_TRUE(Get(m_player, n___trigger_effect_left) == effect);
    EXPECT_TRUE(Get(m_player, n___trigger_intercepted_left) == Bool(false)) << "re-applying remembers nothing";
}

TEST_F(PlayerSources, ClearingReleasesEachGamepadInOrderAndKeepsTheArray)
{
    PutGamepad(0);
    PutGamepad(1);
    Add(KeyboardSource());
    Add(GamepadSource(0));
    Add(GamepadSource(1));
    // Discards whatever the adds logged, leaving the releases alone to be compared.
    TakeGamepadLog();
    // Kept from before the clear, to tell an emptied array from a replacement.
    const Value array = Get(m_player, n___source_array);
    SetGlobal(n___input_current_time, Real(kNow + 9));
    // Started after the three adds, because each new source would end a running scan.
    StartScan();
    Do(m_player, n___sources_clear);
    EXPECT_EQ(TakeGamepadLog(),
              (Lines{"color 0 undefined", "trigger 0 32775 off undefined", "trigger 0 32776 off undefined",
                     "color 1 undefined", "trigger 1 32775 off undefined", "trigger 1 32776 off undefined"}));
    EXPECT_EQ(ScanLog(), "-11") << "a scan ends when sources were there";
    EXPECT_TRUE(Get(m_player, n___source_array) == array) << "emptied in place";
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, array).ToInt32(), 0);
    EXPECT_TRUE(Get(m_player, n___last_input_time) == Real(kNow + 9));

    SetGlobal(n___input_current_time, Real(kNow + 12));
    StartScan();
    // The array is already empty here, so this call takes the other path: the scan survives while
    // the time moves to 789.
    Do(m_player, n___sources_clear);
    EXPECT_EQ(ScanLog(), "") << "no sources: the scan goes on";
    EXPECT_TRUE(Get(m_player, n___rebind_state) == Real(1));
    EXPECT_TRUE(Get(m_player, n___last_input_time) == Real(kNow + 12)) << "the time is set all the same";
}

TEST_F(PlayerSources, RemovingTakesThatStructOutAndKeepsTheOrder)
{
    PutGamepad(3);
    // Held in a variable because its text equals the keyboard's, and the position check below
    // needs this very struct.
    const Value mouse = MouseSource();
    Add(KeyboardSource());
    Add(GamepadSource(3));
    Add(mouse);
    TakeGamepadLog();
    StartScan();
    SetGlobal(n___input_current_time, Real(kNow + 1));
    // A newly built struct for gamepad 3, equal in content to the one held, but removal compares
    // identity and passes it over.
    Do(m_player, n___source_remove, New(twl_Script___input_class_source, Caller(), nullptr, Int64(2), Real(3)));
    EXPECT_EQ(SourceNames(), (Lines{"keyboard and mouse", "gamepad 3", "keyboard and mouse"}))
        << "an equal struct is not the one held";
    // The question matches a gamepad by its content, unlike removal. A positive answer therefore
    // does not mean that removing the same value would find it.
    EXPECT_TRUE(bool(
        Do(m_player, n___source_contains, New(twl_Script___input_class_source, Caller(), nullptr, Int64(2), Real(3)))))
        << "though the player holds its like";
    Do(m_player, n___source_remove, GamepadSource(3));
    EXPECT_EQ(SourceNames(), (Lines{"keyboard and mouse", "keyboard and mouse"}));
    // The mouse moves from position 2 to 1. The two remaining texts are the same, so the names
    // alone could not show which source went.
    EXPECT_TRUE(Get(m_player, n___source_array).At(1) == mouse);
    EXPECT_EQ(TakeGamepadLog(),
              (Lines{"color 3 undefined", "trigger 3 32775 off undefined", "trigger 3 32776 off undefined"}));
    Do(m_player, n___source_remove, GamepadSource(5));
    EXPECT_EQ(SourceNames().size(), 2u) << "a source the player does not hold: nothing changes";
    EXPECT_EQ(ScanLog(), "") << "removing ends no scan";
    EXPECT_TRUE(Get(m_player, n___last_input_time) == Real(kNow)) << "nor sets the time";
}

TEST_F(PlayerSources, HoldingASourceOrAnyGamepad)
{
    // The general gamepad source: asking for it matches a held gamepad of whatever index, as
    // gamepad 7 shows below.
    const Value gamepads = GetGlobal(n___input_source_gamepad);
    Add(KeyboardSource());
    Add(MouseSource());
    EXPECT_FALSE(bool(Do(m_player, n___source_contains, gamepads)));
    EXPECT_TRUE(bool(Do(m_player, n___source_contains, KeyboardSource())));
    EXPECT_FALSE(bool(Do(m_player, n___source_contains, GamepadSource(0))));
    Add(GamepadSource(7));
    EXPECT_TRUE(bool(Do(m_player, n___source_contains, gamepads)));
    EXPECT_FALSE(bool(Do(Player(2), n___source_contains, KeyboardSource()))) << "another player holds nothing";
}

TEST_F(PlayerSources, TheFirstConnectedGamepadAmongTheSources)
{
    ConnectPads(1);
    PutGamepad(0);
    PutGamepad(2); // a struct the runner does not report connected
    EXPECT_TRUE(Do(m_player, n___source_get_gamepad) == Real(-1)) << "no sources";
    Add(KeyboardSource());
    Add(MouseSource());
    EXPECT_TRUE(Do(m_player, n___source_get_gamepad) == Real(-1)) << "keyboard and mouse only";
    // The unconnected gamepad 2 goes in ahead of gamepad 0, so the answer 0 shows that the search
    // passes over it and carries on.
    Add(GamepadSource(2));
    Add(GamepadSource(0));
    EXPECT_TRUE(Do(m_player, n___source_get_gamepad) == Real(0));
}

TEST_F(PlayerSources, InputAndABindingsFitOverTheSources)
{
    const Value key = Run(twl_Script_input_binding_key, Real(65));
    const Value button = Run(twl_Script_input_binding_gamepad_button, Real(32769));
    EXPECT_TRUE(Do(m_player, n___sources_any_input) == Bool(false));
    EXPECT_TRUE(Do(m_player, n___sources_validate_binding, key) == Bool(false)) << "no sources";
    // The gamepad is added first so that the key binding fits the second source, which proves the
    // search does not stop at the first misfit.
    Add(GamepadSource(0));
    Add(KeyboardSource());
    EXPECT_TRUE(Do(m_player, n___sources_any_input) == Bool(false)) << "the source scan finds nothing yet";
    EXPECT_TRUE(Do(m_player, n___sources_validate_binding, key) == Bool(true)) << "the second source fits";
    EXPECT_TRUE(Do(m_player, n___sources_validate_binding, button) == Bool(false)) << "gamepad 0 has no struct";
}

TEST_F(PlayerSources, TheScanEndsWithTheCallbackItWasGiven)
{
    StartScan();
    // Overwrites the callback StartScan() has just set, so the order of these two lines matters.
    Set(m_player, n___rebind_failure_callback, Undefined());
    Add(KeyboardSource());
    EXPECT_TRUE(Get(m_player, n___rebind_state) == Real(0)) << "an undefined callback is skipped";
    StartScan();
    // A number is neither undefined nor callable, so ending the scan raises an error, and that
    // error comes out of the add itself.
    Set(m_player, n___rebind_failure_callback, Real(-5));
    EXPECT_EQ(ErrorOf([&] { Add(GamepadSource(1)); }),
              InputError("Binding scan failure callback set to an illegal value (typeof=number)"));
    // The state reads 0 although the call threw, so it is reset before the error is raised and a
    // bad callback cannot leave the scan running.
    EXPECT_TRUE(Get(m_player, n___rebind_state) == Real(0)) << "the scan is over either way";
}

} // namespace
