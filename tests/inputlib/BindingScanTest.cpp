// The binding scan, step after step on the library's current time: its start (the filter defaulted,
// wrapped and checked, the callbacks checked, a refused start arming nothing), the failures in
// their order (-10, -15, -16, the time-out after 10,000 ms), the wait until the player's own
// sources are idle (a held key the scan would ignore waits too, and so does a tap), a key or button
// tapped within one frame found, the later filter source winning,
// the callbacks as methods and script indices, a callback starting the next scan, the abort of one
// player and of all, and the -11 of a hot-swap moving player 0 onto another source.

#include "PlayerTestSupport.h"

#include "InputTestSupport.h"
#include "input/InputUpdate.h"
#include "runner/world/Script.h"

using namespace twl;
using namespace inputlib;

namespace {

// Globals through which the scripts below and the tests exchange data, since a script cannot reach
// the members of the fixture: the callback log, the controls held on the scripted pad and the type
// of the last failure code.
TWL_NAME(inputlib_test_rebind_log);
TWL_NAME(inputlib_test_rebind_pad);
TWL_NAME(inputlib_test_rebind_code_kind);

// The library's time at the start of a scan, in milliseconds. It lies far enough above zero for a
// test to place an earlier input at 49,000.
constexpr double kStart = 50'000;
constexpr int kQ = 81;
constexpr double kFace1 = 32769;

// Adds to the array in the global, which SetUp has to create first and which Taken empties.
void Log(const Value& line)
{
    Call(f_array_push, nullptr, nullptr, GetGlobal(n_inputlib_test_rebind_log), line);
}

// A callback's one argument, logged as "<what> <argument> (<count> argument(s))".
void LogCall(const char* what, Frame& frame)
{
    // A failure with code -10 is logged as "failure -10 (1)". The count in brackets shows that a
    // callback receives exactly one argument, whichever way it was given to the scan.
    Log(String(what) + " "_s + Call(f_string, nullptr, nullptr, frame.Arg(0)) + " ("_s +
        Call(f_string, nullptr, nullptr, Real(frame.ArgCount())) + ")"_s);
}

} // namespace

// Used both as a method and by its index, which a test finds through this script's name. Renaming
// it breaks that lookup.
TWL_SCRIPT(inputlib_test_rebind_success)
{
    LogCall("success", frame);
    return Undefined();
}
// Also keeps the kind of the code it was given.
TWL_SCRIPT(inputlib_test_rebind_failure)
{
    LogCall("failure", frame);
    // The log turns the code into text, where an integer and a real could look alike, so the type
    // has to be kept separately.
    SetGlobal(n_inputlib_test_rebind_code_kind, Call(f_typeof, nullptr, nullptr, frame.Arg(0)));
    return Undefined();
}
// A success callback that starts the next scan of player 0 at once.
TWL_SCRIPT(inputlib_test_rebind_again)
{
    LogCall("again", frame);
    // Works because the finished scan is already over when its callback runs. Were the state
    // cleared afterwards, the scan started here would be lost at once.
    Call(twl_Script_input_binding_scan_start, self, other, Method(twl_Script_inputlib_test_rebind_success));
    return Undefined();
}
// The scripted pad: a control is held when its text is a member of the pad struct.
TWL_SCRIPT(inputlib_test_rebind_pad_held)
{
    // Membership alone decides and the member's value is not read. The key comes from the same
    // string conversion the tests use to add a control, so button 32769 is looked up as "32769".
    return Bool(ExistsByName(GetGlobal(n_inputlib_test_rebind_pad), Call(f_string, nullptr, nullptr, frame.Arg(0))));
}
// The same lookup as a number: 1 for a held control and 0 for any other, so that value and held
// state never disagree.
TWL_SCRIPT(inputlib_test_rebind_pad_value)
{
    return Real(
        ExistsByName(GetGlobal(n_inputlib_test_rebind_pad), Call(f_string, nullptr, nullptr, frame.Arg(0))) ? 1 : 0);
}
// Not an axis; never pressed, never moved (what hot-swap asks).
TWL_SCRIPT(inputlib_test_rebind_pad_not_axis)
{
    // Serves as both the axis question and the pressed question, since the answer is no in either
    // case.
    return Bool(false);
}
TWL_SCRIPT(inputlib_test_rebind_pad_no_delta)
{
    // The pad never reports movement, so it cannot look like fresh input to the hot-swap.
    return Real(0);
}

namespace {

// Fixture that drives a scan by hand. Start arms it, Step sets the library's time and advances one
// player, and Taken collects what came out. As the time is just a number here, the ten seconds
// until the time-out pass at once. The state read by State is 0 with no scan, 1 while waiting for
// release and 2 while looking for input.
class BindingScan : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        IO_UpdateFrame();
        UseGameProfiles();
        SetGlobal(n___input_any_keyboard_binding_defined, Bool(true));
        SetGlobal(n___input_any_mouse_binding_defined, Bool(true));
        SetGlobal(n___input_any_gamepad_binding_defined, Bool(true));
        SetGlobal(n_inputlib_test_rebind_log, Array());
        SetGlobal(n_inputlib_test_rebind_pad, Struct({}));
        ConnectPads(1);
        const Value pad = PutGamepad(0);
        // Replaces the questions a scan or hot-swap asks of the pad with the scripts above, so the
        // tests decide what is held and no real device matters.
        Set(pad, n_get_held, Method(twl_Script_inputlib_test_rebind_pad_held));
        Set(pad, n_get_value, Method(twl_Script_inputlib_test_rebind_pad_value));
        Set(pad, n_is_axis, Method(twl_Script_inputlib_test_rebind_pad_not_axis));
        Set(pad, n_get_pressed, Method(twl_Script_inputlib_test_rebind_pad_not_axis));
        Set(pad, n_get_delta, Method(twl_Script_inputlib_test_rebind_pad_no_delta));
        SetGlobal(n___input_current_time, Real(kStart));
        // A player who is not connected makes the scan fail with -16, so all four are marked as
        // connected and a test takes the mark away where it wants that failure.
        for (int p = 0; p < 4; ++p) Set(Player(p), n___connected, Bool(true));
        // Player 0 alone gets a source. Another player's scan without a filter fails with -10
        // until the test adds one.
        Do(Player(0), n___source_add, KeyboardSource());
        NewLines();
    }
    void TearDown() override
    {
        // A test may end with keys still down. They are released and a frame is processed, so that
        // the next test does not begin with a held key, which would keep its scan waiting.
        for (int key : m_held) Send(KeyUp(key));
        IO_UpdateFrame();
        PlayerTest::TearDown();
    }
    // input_binding_scan_start(success, failure, filter, player) at the current time.
    Value Start(const Value& success = Method(twl_Script_inputlib_test_rebind_success),
                const Value& failure = Method(twl_Script_inputlib_test_rebind_failure),
                const Value& filter = Undefined(), const Value& player = Undefined())
    {
        // A filter and player left undefined mean the player's own sources and player 0. The
        // failure callback may be undefined as well, the success callback may not.
        return Run(twl_Script_input_binding_scan_start, success, failure, filter, player);
    }
    // One scan step of a player at a current time of ms: its traces, then what the callbacks logged.
    Lines Step(double ms, int player = 0)
    {
        // The time is absolute, not a difference, and has to be set before the step that reads it.
        SetGlobal(n___input_current_time, Real(ms));
        Do(Player(player), n___tick_binding_scan);
        return Taken();
    }
    // The traces and callback lines since the last call.
    Lines Taken()
    {
        // Traces come first and callback lines after them, whatever the real order was. An
        // expected list therefore proves the order within each group but not between the two.
        Lines lines = InputLines(NewLines());
        const Value log = GetGlobal(n_inputlib_test_rebind_log);
        const int count = Call(f_array_length, nullptr, nullptr, log).ToInt32();
        for (int i = 0; i < count; ++i) lines.push_back(log.At(Real(i)).ToText());
        // Starts a new array so that no callback line is returned twice.
        SetGlobal(n_inputlib_test_rebind_log, Array());
        return lines;
    }
    void Hold(int key)
    {
        // The message takes effect with the frame update, so the key counts as held once this
        // returns and the next Step can see it.
        Send(KeyDown(key));
        IO_UpdateFrame();
        m_held.push_back(key);
    }
    void Release(int key)
    {
        Send(KeyUp(key));
        IO_UpdateFrame();
        // Forgets the key, so that TearDown does not release it a second time.
        std::erase(m_held, key);
    }
    static double State(int player = 0) { return Get(Player(player), n___rebind_state).ToReal(); }
    // The answer is the number 1 or 0 and not a boolean, which is how the tests compare it.
    Value InProgress(const Value& player = Undefined())
    {
        return Run(twl_Script_input_binding_scan_in_progress, player);
    }

    // Keys pressed through Hold and not yet released, kept for TearDown.
    std::vector<int> m_held;
};

TEST_F(BindingScan, TheFailuresComeInTheirOrderAndTheTimeOutAfter10000ms)
{
    struct Case {
        const char* name;
        Value filter;
        bool ghost, connected;
        double elapsed;
        Lines lines;
        double state;
    };
    // The first row has three faults and reports -10, the second has two and reports -15, the
    // third has one and reports -16. The limit itself is still allowed: at 60,000 the elapsed time
    // is 10,000 and the scan goes on, at 60,001 it fails with -20. The fourth row leaves its scan
    // running, and the next start simply replaces it, with no failure trace.
    const Case cases[] = {
        {"an empty filter before the ghost and the disconnection",
         Array(),
         true,
         false,
         0,
         {InputTrace("Binding scan failed: Source array for player 0 is empty (the player has no source assigned)"),
          InputTrace("Binding scan for player 0 failed (error=-10)"), "failure -10 (1)"},
         0},
        {"the ghost before the disconnection",
         Undefined(),
         true,
         false,
         0,
         {InputTrace("Binding scan failed: Player 0 is a ghost"),
          InputTrace("Binding scan for player 0 failed (error=-15)"), "failure -15 (1)"},
         0},
        {"disconnected",
         Undefined(),
         false,
         false,
         0,
         {InputTrace("Binding scan failed: Player 0 disconnected"),
          InputTrace("Binding scan for player 0 failed (error=-16)"), "failure -16 (1)"},
         0},
        {"10,000 ms after the start: no time-out yet",
         Undefined(),
         false,
         true,
         10'000,
         {InputTrace("Now scanning for a new binding from player 0")},
         2},
        {"10,001 ms after the start: timed out",
         Undefined(),
         false,
         true,
         10'001,
         {InputTrace("Binding scan failed: Timed out"), InputTrace("Binding scan for player 0 failed (error=-20)"),
          "failure -20 (1)"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede the start, which records the current time. Otherwise the time-out would be
        // measured from the previous row's last step.
        SetGlobal(n___input_current_time, Real(kStart));
        Start(Method(twl_Script_inputlib_test_rebind_success), Method(twl_Script_inputlib_test_rebind_failure),
              c.filter);
        EXPECT_EQ(Taken(), Lines{InputTrace("Binding scan started for player 0")});
        // Set after the start, so the failures come from the step. An empty filter array passes
        // the start as well and is reported by the step.
        Set(Player(0), n___ghost, Bool(c.ghost));
        Set(Player(0), n___connected, Bool(c.connected));
        EXPECT_EQ(Step(kStart + c.elapsed), c.lines);
        EXPECT_EQ(State(), c.state);
        // The fourth row ends in state 2 without calling the failure callback, so there is no new
        // code whose type could be checked.
        if (c.state == 0) {
            EXPECT_EQ(GetGlobal(n_inputlib_test_rebind_code_kind).ToText(), "int64");
        }
        // Restores the player for the next row, which would otherwise fail for this row's reasons.
        Set(Player(0), n___ghost, Bool(false));
        Set(Player(0), n___connected, Bool(true));
    }
    // The failure callback is left undefined, which the start accepts. Failing then produces the
    // two traces and no callback line.
    Start(Method(twl_Script_inputlib_test_rebind_success), Undefined(), Undefined(), Real(1));
    Taken();
    EXPECT_EQ(Step(kStart, 1),
              (Lines{InputTrace("Binding scan failed: Source array for player 1 is empty (the player has no source "
                                "assigned)"),
                     InputTrace("Binding scan for player 1 failed (error=-10)")}))
        << "player 1 has no source of its own; no failure callback, only the trace";
    // The last start of player 0 had no filter. The scan then refers to the player's source array
    // itself and not to a copy.
    EXPECT_TRUE(Get(Player(0), n___rebind_source_filter) == Get(Player(0), n___source_array))
        << "the default filter is the player's own array";
}

TEST_F(BindingScan, TheScanWaitsForReleaseThenTakesTheNextInput)
{
    // With this setting the scan passes over key 65, which it would otherwise report as "A".
    Run(twl_Script_input_binding_scan_set_params, "A"_s);
    // Pressed before the start, so that the scan begins with something held and has to wait.
    Hold(65);
    Start();
    EXPECT_TRUE(InProgress() == Real(1)) << "before the first step";
    EXPECT_EQ(Taken(), Lines{InputTrace("Binding scan started for player 0")});
    EXPECT_EQ(Step(kStart + 16), Lines{}) << "a held key the scan would ignore keeps it waiting";
    EXPECT_EQ(State(), 1);
    Release(65);
    // The first step that sees nothing held merely moves the scan from waiting to looking. It does
    // not report a binding yet.
    EXPECT_EQ(Step(kStart + 33), Lines{InputTrace("Now scanning for a new binding from player 0")});
    EXPECT_EQ(Step(kStart + 50), Lines{}) << "nothing new: scanned again next step";
    // Key 65 stays down while Q is pressed, which shows that an ignored key held during the search
    // does not hide another one.
    Hold(65);
    EXPECT_EQ(Step(kStart + 66), Lines{}) << "the ignored key";
    Hold(kQ);
    EXPECT_EQ(Step(kStart + 83), (Lines{InputTrace("Binding found for player 0: \"Q\""), "success Q (1)"}));
    EXPECT_TRUE(InProgress() == Real(0));
    EXPECT_EQ(Step(kStart + 100), Lines{}) << "an ended scan is not stepped further";
}

// A key or button pressed and released between two frames, held in neither: a tap while the scan
// waits is input that keeps it waiting; one after the wait is the binding found.
TEST_F(BindingScan, ATapShorterThanAFrameIsFound)
{
    struct Case {
        const char* name;
        WindowMessage down, up;
        const char* found;
    };
    // The right mouse button is found although the player was given the keyboard source, because
    // that source also covers the mouse.
    const Case cases[] = {
        {"Q", KeyDown(kQ), KeyUp(kQ), "Q"},
        {"the right button", ButtonDown(2), ButtonUp(2), "mouse button right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both messages go out before the one frame update, so the key is never seen as held. A
        // scan that looked at held keys alone would miss it.
        const auto tap = [&] {
            Send(c.down);
            Send(c.up);
            IO_UpdateFrame();
        };
        SetGlobal(n___input_current_time, Real(kStart));
        Start();
        Taken();
        tap();
        EXPECT_EQ(Step(kStart + 16), Lines{}) << "a tap while waiting";
        EXPECT_EQ(State(), 1);
        // A frame without input lets the tap pass. Without it the next step would still see the
        // tap and go on waiting.
        IO_UpdateFrame();
        EXPECT_EQ(Step(kStart + 33), Lines{InputTrace("Now scanning for a new binding from player 0")});
        tap();
        EXPECT_EQ(Step(kStart + 50), (Lines{InputTrace("Binding found for player 0: \"" + std::string(c.found) + "\""),
                                            "success " + std::string(c.found) + " (1)"}));
        // Ends the tap that was just found, so the next row starts from a quiet frame.
        IO_UpdateFrame();
    }
}

TEST_F(BindingScan, TheLaterSourceInTheFilterWinsOnce)
{
    // Created once and used in several filters, so that the stored filter can be compared with
    // this very pad at the end.
    const Value keyboard = KeyboardSource();
    const Value pad = GamepadSource(0);
    struct Case {
        const char* name;
        Value filter;
        const char* found;
    };
    const char* face = "gamepad face south, gamepad=0 \"XInput STANDARD GAMEPAD\"";
    // The first two rows hold the same sources in opposite order and the result changes with it.
    // The third leaves the keyboard out, so Q is ignored although it is down.
    const Case cases[] = {
        {"keyboard, then the pad", Array(keyboard, pad), face},
        {"the pad, then the keyboard", Array(pad, keyboard), "Q"},
        {"one source, wrapped", pad, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(Method(twl_Script_inputlib_test_rebind_success), Undefined(), c.filter);
        // With nothing held this step ends the waiting. The inputs have to follow it, since input
        // already present would keep the scan in state 1.
        Step(kStart);
        EXPECT_EQ(State(), 2);
        Hold(kQ);
        // Q and the pad's button are now down in the same step, so nothing but the filter's order
        // can decide. The single success line shows that the other source is not reported too.
        SetByName(GetGlobal(n_inputlib_test_rebind_pad), Call(f_string, nullptr, nullptr, Real(kFace1)), Bool(true));
        EXPECT_EQ(Step(kStart + 16), (Lines{InputTrace("Binding found for player 0: \"" + std::string(c.found) + "\""),
                                            "success " + std::string(c.found) + " (1)"}));
        // Key and pad are both cleared, otherwise the next row's scan would never leave its
        // waiting state.
        Release(kQ);
        SetGlobal(n_inputlib_test_rebind_pad, Struct({}));
    }
    // The last row passed the pad without an array. The scan stores an array of length 1 that
    // holds that same struct.
    const Value filter = Get(Player(0), n___rebind_source_filter);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, filter).ToReal(), 1);
    EXPECT_TRUE(filter.At(Real(0)) == pad);
}

TEST_F(BindingScan, CallbacksAreMethodsOrScriptIndicesAndAnythingElseIsRefused)
{
    // The index is what a game would pass as a callback. The assertion stops the test if the name
    // gives no script, because the second row would then pass a meaningless number.
    const int32_t script = Script_FindIdByName("inputlib_test_rebind_success");
    ASSERT_GE(script, FUNCTION_ID_FIRST_SCRIPT);
    struct Case {
        const char* name;
        Value success;
        Lines lines;
    };
    const Case cases[] = {
        {"a method",
         Method(twl_Script_inputlib_test_rebind_success),
         {InputTrace("Binding found for player 0: \"Q\""), "success Q (1)"}},
        {"a script's index: one argument besides the script",
         Real(script),
         {InputTrace("Binding found for player 0: \"Q\""), "success Q (1)"}},
        {"a callback starting the next scan",
         Method(twl_Script_inputlib_test_rebind_again),
         {InputTrace("Binding found for player 0: \"Q\""), InputTrace("Binding scan started for player 0"),
          "again Q (1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGlobal(n___input_current_time, Real(kStart));
        Start(c.success, Undefined());
        Step(kStart);
        Hold(kQ);
        EXPECT_EQ(Step(kStart + 16), c.lines);
        Release(kQ);
    }
    // The last row's callback started a scan that has not been stepped, so it is still waiting.
    // Its start time is 50,016, the time of the step that called the callback.
    EXPECT_EQ(State(), 1) << "the callback's scan";
    EXPECT_EQ(Get(Player(0), n___rebind_start_time).ToReal(), kStart + 16);

    struct Refusal {
        const char* name;
        Value success, failure;
        const char* error;
    };
    // The last row gives a usable success callback so that the check of the failure callback is
    // reached. Undefined is refused for success, but the rows above and the earlier tests show
    // that it is allowed for failure.
    const Refusal refusals[] = {
        {"a number naming no script", Real(-5), Undefined(),
         "Binding scan success callback set to an illegal value (typeof=number)"},
        {"a string", "go"_s, Undefined(), "Binding scan success callback set to an illegal value (typeof=string)"},
        {"no success callback", Undefined(), Undefined(),
         "Binding scan success callback set to an illegal value (typeof=undefined)"},
        {"a string failure callback", Real(script), "no"_s,
         "Binding scan failure callback set to an illegal value (typeof=string)"},
    };
    // Ends the scan the callback left behind and discards its traces. Otherwise the state would
    // not be 0 in the loop, whatever the refused starts did.
    Run(twl_Script_input_binding_scan_abort);
    Taken();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ErrorOf([&] { Start(r.success, r.failure); }), InputError(r.error));
        EXPECT_EQ(State(), 0) << "nothing armed";
        EXPECT_EQ(Taken(), Lines{});
    }

    // A callback made illegal after the start is refused by the end, the scan already over.
    SetGlobal(n___input_current_time, Real(kStart));
    Start();
    // Bypasses the start's check. The step below runs into the time-out, finds the callback
    // unusable and raises the error, but the state is already 0, so the scan is not stuck.
    Set(Player(0), n___rebind_failure_callback, Real(-5));
    Taken();
    EXPECT_EQ(ErrorOf([&] { Step(kStart + 10'001); }),
              InputError("Binding scan failure callback set to an illegal value (typeof=number)"));
    EXPECT_EQ(State(), 0);
}

TEST_F(BindingScan, TheStartChecksTheFilterAndThePlayerIndex)
{
    struct Case {
        const char* name;
        Value filter, player;
        const char* error;
    };
    // The first filter has a proper source at index 0, so the message must name index 1 and its
    // value 5. The single text is wrapped into an array first and is reported at index 0. The
    // value for all players, -3, is no valid index for a start.
    const Case cases[] = {
        {"a number in the filter", Array(KeyboardSource(), Real(5)), Undefined(),
         "Value in filter array is not a source (index 1, 5)"},
        {"a text", "keyboard"_s, Undefined(), "Value in filter array is not a source (index 0, keyboard)"},
        {"all", Undefined(), Real(kAll), "Invalid player index provided (-3)"},
        {"4", Undefined(), Real(4),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            ErrorOf([&] { Start(Method(twl_Script_inputlib_test_rebind_success), Undefined(), c.filter, c.player); }),
            InputError(c.error));
        EXPECT_EQ(State(), 0) << "nothing armed";
        EXPECT_EQ(Taken(), Lines{});
    }
    // The question about a running scan is about one player, so it refuses the value for all
    // players just as the start does. The abort accepts it.
    EXPECT_EQ(ErrorOf([&] { InProgress(Real(kAll)); }), InputError("Invalid player index provided (-3)"));

    // A filter changed behind the start's back is still refused by the step.
    Start();
    // Brings the scan past its waiting state with a proper filter, before that filter is replaced.
    Step(kStart);
    Set(Player(0), n___rebind_source_filter, Array("keyboard"_s));
    EXPECT_EQ(ErrorOf([&] { Step(kStart + 16); }),
              InputError("Value in filter array is not a source (index 0, keyboard)"));
}

TEST_F(BindingScan, AbortEndsOnlyRunningScans)
{
    Do(Player(2), n___source_add, KeyboardSource());
    // Player 2 is started before player 0, yet the abort of all reports player 0 first. The order
    // follows the player index and not the starts.
    Start(Method(twl_Script_inputlib_test_rebind_success), Method(twl_Script_inputlib_test_rebind_failure), Undefined(),
          Real(2));
    Start();
    Taken();
    Run(twl_Script_input_binding_scan_abort, Real(1));
    EXPECT_EQ(Taken(), Lines{}) << "no scan: no callback, no trace";
    Run(twl_Script_input_binding_scan_abort, Real(kAll));
    // The two callback lines look alike, so the traces are what show which players ended. Player 1
    // has no scan and is passed over silently here too.
    EXPECT_EQ(Taken(), (Lines{InputTrace("Binding scan for player 0 failed (error=-30)"),
                              InputTrace("Binding scan for player 2 failed (error=-30)"), "failure -30 (1)",
                              "failure -30 (1)"}));
    // The state is never negative, so a sum of 0 means that both scans are over.
    EXPECT_EQ(State(0) + State(2), 0);
    EXPECT_EQ(GetGlobal(n_inputlib_test_rebind_code_kind).ToText(), "int64") << "the codes are 64-bit integers";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_scan_abort, Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
}

TEST_F(BindingScan, AHotswapMovingPlayer0EndsItsScan)
{
    // Player 0 is left without a source, and the scan gets the keyboard through its filter
    // instead. That way the hot-swap has a change to make while a scan is running.
    Do(Player(0), n___sources_clear, Undefined());
    Start(Method(twl_Script_inputlib_test_rebind_success), Method(twl_Script_inputlib_test_rebind_failure),
          KeyboardSource());
    // The last input lies 1,000 ms in the past and the pointer counts as moved, which gives the
    // hot-swap its reason to move player 0 to keyboard and mouse.
    Set(Player(0), n___last_input_time, Real(kStart - 1000));
    SetGlobal(n___input_pointer_moved, Bool(true));
    Taken();
    // The scan itself is not stepped. The failure comes from the change of source, so a scan can
    // end and its callback run outside its own tick.
    Run(twl_Script___input_hotswap_tick);
    // The traces show that the scan is ended before the new profile is set. The callback line
    // stands last because Taken puts such lines after the traces.
    EXPECT_EQ(Taken(), (Lines{InputTrace("Binding scan for player 0 failed (error=-11)"),
                              InputTrace("Setting player 0 profile to \"keyboard_and_mouse\""), "failure -11 (1)"}));
    EXPECT_TRUE(InProgress() == Real(0));
    EXPECT_EQ(GetGlobal(n_inputlib_test_rebind_code_kind).ToText(), "int64");
}

} // namespace
