// The library's start-up: the globals it leaves on this runner, its once-only guard (a second call,
// a call nested in the sequence, a first call from a public function), its time source (the
// attempts that fail by -1 or by raising, a source whose start raised destroyed), the start-up an
// error leaves (its time source gone, the strict check off, the phase "Failed", every later call
// raising its message), the manual tick taking over, and the file's global script.

#include "InputLibTestSupport.h"

#include <algorithm>

#include "ScopedBuiltin.h"
#include "core/FunctionTable.h"
#include "runner/world/TimeSource.h"

using namespace twl;
using namespace inputlib;

namespace {

using StartUp = InputLibTest;

// The runner's own queries about a time source. The tests call them under their f_ names to look
// at the library's source from outside.
TWL_FUNCTION(time_source_exists);
TWL_FUNCTION(time_source_get_state);
TWL_FUNCTION(time_source_get_period);
TWL_FUNCTION(time_source_get_units);
TWL_FUNCTION(time_source_get_parent);

// The runner's time-source states.
constexpr double kStateActive = 1;
// The state expected after a manual tick has taken over: the source still exists but no longer
// fires.
constexpr double kStateStopped = 3;

// The runner's time_source_create, and the source it made last.
BuiltinFunction s_create = nullptr;
// Kept at file scope because a builtin has a fixed signature and can capture nothing. The value
// outlives a test, so each test that uses F_CreateAndNote sets it to -1 first, which stands for no
// source made.
double s_made = -1;

// Stands in for a creation that fails without raising: it answers -1 and makes no source.
TWL_BUILTIN(F_CreateFails)
{
    RValue_MakeReal(result, -1);
}

// Passes the call on, so the library gets a real source, and keeps its handle for the test to ask
// about after the library has dropped it. s_create must be set before the start-up runs, or this
// calls through a null pointer.
TWL_BUILTIN(F_CreateAndNote)
{
    s_create(result, self, other, argc, args);
    // Reached only when the runner's function returns. A creation that raises leaves the handle of
    // the earlier one in place.
    s_made = result->AsReal();
}

// Lets the creation succeed and the next step fail, which is the case where a source already
// exists and has to be cleaned up.
TWL_BUILTIN(F_StartRaises)
{
    static_cast<void>(result);
    Error_RaiseMessage("the source cannot start");
}

// The kind as the game language names it, which tells "number" from "int64" and "bool"; the table
// of globals relies on that difference.
std::string Typeof(const Value& value)
{
    return Call(f_typeof, nullptr, nullptr, value).ToText();
}

// Undefined when the library has no source of its own: after failed attempts, after a manual tick
// has taken over, or after a failed start-up.
Value TimeSource()
{
    return GetGlobal(n___input_time_source);
}

TEST_F(StartUp, TheGlobalsOnThisRunner)
{
    // Held for the whole test, because the start-up reads the environment: a controller mapping
    // set in the shell would change what it loads and traces.
    UnsetInputEnvironment environment;
    Initialize();
    struct Case {
        const char* global;
        const char* kind;
        Value value; // compared unless undefined
    };
    // The last three rows give only a kind, since a source's handle, the dated log name and the
    // locale differ from run to run. For the two rows whose value is meant to be undefined, the
    // kind "undefined" is the check.
    const Case cases[] = {
        {"__input_initialization_phase", "string", "Complete"_s},
        {"__input_frame", "number", Real(0)},
        {"__input_cleared", "bool", Bool(false)},
        {"__input_window_focus", "bool", Bool(true)},
        {"__input_toggle_momentary_state", "bool", Bool(false)},
        {"__input_cooldown_state", "bool", Bool(false)},
        {"__input_tap_presses", "number", Real(0)},
        {"__input_tap_releases", "number", Real(0)},
        {"__input_tap_click", "bool", Bool(false)},
        {"__input_pointer_index", "number", Real(0)},
        {"__input_pointer_pressed", "bool", Bool(false)},
        {"__input_pointer_released", "bool", Bool(false)},
        {"__input_pointer_pressed_index", "undefined", Undefined()},
        {"__input_pointer_coord_space", "int64", Int64(0)},
        {"__input_pointer_moved", "bool", Bool(false)},
        {"__input_mouse_capture", "bool", Bool(false)},
        {"__input_mouse_capture_sensitivity", "bool", Bool(false)},
        {"__input_mouse_capture_frame", "number", Real(0)},
        {"__input_strict_binding_check", "bool", Bool(false)},
        {"__input_any_keyboard_binding_defined", "bool", Bool(true)},
        {"__input_any_mouse_binding_defined", "bool", Bool(true)},
        {"__input_any_gamepad_binding_defined", "bool", Bool(false)},
        {"__input_keyboard_allowed", "number", Real(1)},
        {"__input_mouse_allowed_on_platform", "number", Real(1)},
        {"__input_vibration_allowed_on_platform", "number", Real(1)},
        {"__input_window_focus_block_mouse", "bool", Bool(false)},
        {"__input_cursor_verbs_valid", "bool", Bool(false)},
        {"__input_swap_ab", "bool", Bool(false)},
        {"__input_source_mode", "int64", Int64(2)},
        {"__input_previous_source_mode", "undefined", Undefined()},
        {"__input_multiplayer_min", "number", Real(1)},
        {"__input_multiplayer_max", "number", Real(4)},
        {"__input_multiplayer_drop_down", "bool", Bool(true)},
        {"__input_multiplayer_allow_abort", "bool", Bool(true)},
        {"__input_steam_switch_labels", "bool", Bool(false)},
        {"__input_using_steamworks", "bool", Bool(false)},
        {"__input_on_steam_deck", "bool", Bool(false)},
        {"__input_keyboard_type", "string", "keyboard"_s},
        {"__input_gamepad_motion_support", "number", Real(0)},
        {"__input_time_source", "number", Undefined()},
        {"__input_debug_log", "string", Undefined()},
        {"__input_keyboard_locale", "string", Undefined()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        // Read by its text from the global object, so the table can name globals as plain strings.
        const Value value = GetByName(Object(GlobalObject), String(c.global));
        EXPECT_EQ(Typeof(value), c.kind);
        if (!c.value.IsUndefined()) {
            EXPECT_TRUE(value == c.value) << value.ToText();
        }
    }
    // Empty structs and arrays, each a new one.
    for (const char* global :
         {"__input_toggle_momentary_dict", "__input_cooldown_dict", "__input_chord_verb_dict",
          "__input_combo_verb_dict", "__input_ignore_gamepad_types", "__input_blacklist_dictionary",
          "__input_steam_type_to_raw", "__input_steam_type_to_name", "__input_steam_trigger_mode",
          "__input_verb_to_group_dict", "__input_group_to_verbs_dict", "__input_icons", "__input_chord_verb_array",
          "__input_combo_verb_array", "__input_steam_handles", "__input_verb_group_array"}) {
        SCOPED_TRACE(global);
        const Value value = GetByName(Object(GlobalObject), String(global));
        const std::string kind = Typeof(value);
        EXPECT_TRUE(kind == "struct" || kind == "array") << kind;
        // Arrays and structs are counted by different functions, so the one that fits the kind is
        // picked before the size is compared with 0.
        const Function& count = kind == "array" ? f_array_length : f_variable_struct_names_count;
        EXPECT_TRUE(Call(count, nullptr, nullptr, value) == Real(0));
    }
    // Eleven zeros, one for each touch point.
    EXPECT_EQ(GetGlobal(n___input_pointer_durations).ToText(), "[ 0,0,0,0,0,0,0,0,0,0,0 ]") << "INPUT_MAX_TOUCHPOINTS";
    for (const Name* pointer :
         {&n___input_pointer_x, &n___input_pointer_y, &n___input_pointer_dx, &n___input_pointer_dy}) {
        SCOPED_TRACE(pointer->Text());
        EXPECT_EQ(GetGlobal(*pointer).ToText(), "[ 0,0,0 ]");
        for (const Name* another : {&n___input_pointer_x, &n___input_pointer_dy})
            if (another != pointer) {
                // Arrays compare by identity here: all four hold the same three zeros, so
                // comparing contents would call them equal. A shared array would make a write to
                // one coordinate show up in another.
                EXPECT_FALSE(GetGlobal(*pointer) == GetGlobal(*another)) << "an array of its own";
            }
    }
    EXPECT_EQ(GetByName(GetGlobal(n___input_raw_type_dictionary), "none"_s).ToText(), "xbox one");
    // "none" is the only entry at this point.
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, GetGlobal(n___input_raw_type_dictionary)).ToInt32(),
              1);
    // The players and the sources.
    const Value players = GetGlobal(n___input_players);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, players).ToInt32(), 4);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(Get(players.At(p), n___index) == Real(p));
        // The default player is a separate struct and not one of the four in the array.
        EXPECT_FALSE(players.At(p) == GetGlobal(n___input_default_player));
    }
    // Identity again: on this runner both globals refer to the same struct, so whatever is set
    // through one is seen through the other.
    EXPECT_TRUE(GetGlobal(n___input_source_mouse) == GetGlobal(n___input_source_keyboard)) << "one struct";
    EXPECT_EQ(Typeof(Get(GetGlobal(n___input_source_keyboard), n___source)), "int64");
    const Value gamepads = GetGlobal(n___input_gamepads);
    const Value sources = GetGlobal(n___input_source_gamepad);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, gamepads).ToInt32(), 12);
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, sources).ToInt32(), 12);
    for (int g = 0; g < 12; ++g) {
        SCOPED_TRACE(g);
        // The twelve slots exist from the start but stay undefined as long as no gamepad has been
        // found. The twelve sources are made in advance, each carrying the index of its slot.
        EXPECT_TRUE(gamepads.At(g).IsUndefined());
        EXPECT_TRUE(Get(sources.At(g), n___source) == Int64(2));
        EXPECT_TRUE(Get(sources.At(g), n___gamepad) == Real(g));
    }
    EXPECT_EQ(GetGlobal(n___input_null_binding).ToText(), "empty binding");
    // The debug log's name: its date's colons and spaces replaced.
    const std::string log = GetGlobal(n___input_debug_log).ToText();
    EXPECT_EQ(log.rfind("input___", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - 4), ".txt") << log;
    // Neither a colon nor a space is left over from the date; Windows does not accept a colon in a
    // file name.
    EXPECT_EQ(log.find_first_of(": "), std::string::npos) << log;
    // The time source: frames, period 1, under the root, started, and firing every step without
    // end: the library's clock advances once a time-source stage.
    const Value source = TimeSource();
    // The source is queried through the runner's functions, so these lines check what was
    // registered with the runner and not only the handle the library keeps.
    EXPECT_TRUE(Call(f_time_source_exists, nullptr, nullptr, source));
    EXPECT_TRUE(Call(f_time_source_get_state, nullptr, nullptr, source) == Real(kStateActive));
    EXPECT_TRUE(Call(f_time_source_get_period, nullptr, nullptr, source) == Real(1));
    EXPECT_TRUE(Call(f_time_source_get_units, nullptr, nullptr, source) == Real(1)) << "frames";
    EXPECT_TRUE(Call(f_time_source_get_parent, nullptr, nullptr, source) == Real(0));
    // Each update is one time-source stage and must add exactly one to the frame, from 0 to 1, 2
    // and 3. A source with a single repetition would pass the first step and stay at 1 on the
    // second.
    for (int step = 1; step <= 3; ++step) {
        TimeSources_Update();
        EXPECT_TRUE(GetGlobal(n___input_frame) == Real(step)) << GetGlobal(n___input_frame).ToText();
    }
}

// The state is noted after the first start-up and compared after two more calls, so a rebuild
// fails even if it gives equal contents.
TEST_F(StartUp, ASecondCallAnswersFalseAndChangesNothing)
{
    Initialize();
    // Takes the start-up's own traces away, so the later NewLines holds only what the repeated
    // calls write.
    NewLines();
    const Value players = GetGlobal(n___input_players);
    const Value source = TimeSource();
    // The global holds one handle only. Counting the sources in use also finds one that was made
    // and then forgotten.
    const int32_t sources = TimeSource_CountInUse();
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        // The answer false tells the caller that this call did not do the set-up.
        EXPECT_TRUE(Run(twl_Script___input_initialize) == Bool(false));
    }
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_TRUE(GetGlobal(n___input_players) == players);
    EXPECT_TRUE(TimeSource() == source);
    EXPECT_EQ(TimeSource_CountInUse(), sources) << "no second time source";
}

// The guard has to be in force before the sequence reaches the steps that call back into the
// start-up. If it were set only at the end, each nested call would begin the sequence anew and
// trace the banner again.
TEST_F(StartUp, CallsNestedInTheSequenceAnswerFalseAndTheSequenceGoesOn)
{
    // The empty binding (step 24) and the source mode (step 27) call the start-up again while it
    // runs: each answers false, the banner is made once and the sequence ends complete.
    Initialize();
    const Lines lines = NewLines();
    // Counted over all the lines, not just looked up, since a second banner is the sign of a
    // sequence begun twice.
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), InputTrace("Welcome to the input library, version 5.3.1, 2022-12-26")),
        1);
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
    // The step that made the nested call must still carry on and store its mode after the false
    // answer.
    EXPECT_TRUE(GetGlobal(n___input_source_mode) == Int64(2)) << "the mode set by the nested call's caller";
}

// Covers the order in which game code reaches the library before the global scripts have run. The
// public function does the whole start-up by itself, and the scripts that follow must find it
// done.
TEST_F(StartUp, APublicFunctionCalledFirstStartsTheLibraryAndTheGlobalScriptThenDoesNothing)
{
    // Makes sure that no earlier step of the fixture has started the library; otherwise the next
    // line would prove nothing.
    EXPECT_FALSE(GlobalExists("__input_initialization_phase"));
    EXPECT_TRUE(Run(twl_Script_input_source_mode_get) == Int64(2)) << "the public function saw the library set up";
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
    // Drops the traces of the start-up that the public function caused.
    NewLines();
    // The global scripts run after the library is complete, so any trace from here on would mean
    // that one of them set something up again.
    RunGlobalScript(twl_GlobalScript___input_initialize);
    RunGlobalScript(twl_GlobalScript___input_config_profiles_and_default_bindings);
    RunGlobalScript(twl_GlobalScript___input_config_verbs);
    RunGlobalScript(twl_GlobalScript___input_finalize_default_profiles);
    EXPECT_EQ(NewLines(), Lines{}) << "the global scripts start nothing a second time";
    // The scripts still have one effect to check: each global of a function's name holds that
    // function bound to the global object.
    EXPECT_TRUE(BoundToTheGlobalObject(GetGlobal(n___input_initialize), twl_Script___input_initialize));
    EXPECT_TRUE(BoundToTheGlobalObject(GetGlobal(n___input_finalize_default_profiles),
                                       twl_Script___input_finalize_default_profiles));
}

TEST_F(StartUp, TheStartUpTracesItsBannerTheMissingFilesAndTheAbsentSteamworksFirst)
{
    UnsetInputEnvironment environment;
    // The configuration has to be in place before Initialize, which decides from it which files to
    // look for.
    UseConfig(GameConfigWithDatabases()); // the lane game names no databases
    Initialize();
    const Lines lines = NewLines();
    // An ASSERT, because building the range up to begin() + 5 from a shorter list would run past
    // its end.
    ASSERT_GE(lines.size(), 5u);
    // The order is part of the check: banner, the three files one after the other, then
    // Steamworks.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5),
              (Lines{InputTrace("Welcome to the input library, version 5.3.1, 2022-12-26"),
                     InputTrace("Warning! \"sdl2.txt\" not found in Included Files"),
                     InputTrace("Warning! \"controllertypes.csv\" not found in Included Files"),
                     InputTrace("Warning! \"controllerblacklist.csv\" not found in Included Files"),
                     InputTrace("Steamworks extension unavailable")}));
    // With the environment cleared there is no mapping text to find, so the trace of an external
    // one must not appear anywhere.
    for (const std::string& line : lines) EXPECT_EQ(line.find("External SDL2"), std::string::npos) << line;
}

TEST_F(StartUp, TheLaneGameNamesNoDatabasesAndStartsWithoutAWarning)
{
    UnsetInputEnvironment environment;
    Initialize();
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    // The Steamworks line follows the banner directly, so the three database steps between them
    // traced nothing.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2),
              (Lines{InputTrace("Welcome to the input library, version 5.3.1, 2022-12-26"),
                     InputTrace("Steamworks extension unavailable")}));
    // Covers the rest of the start-up as well, beyond the two lines compared above.
    for (const std::string& line : lines) EXPECT_EQ(line.find("Warning!"), std::string::npos) << line;
}

TEST_F(StartUp, AMappingTextInTheEnvironmentIsHandedToTheLoader)
{
    UnsetInputEnvironment environment;
    // Set after the clearing. Locals are destroyed in reverse order, so this variable is put back
    // before the environment as a whole is.
    ScopedEnv mapping("SDL_GAMECONTROLLERCONFIG", "030000005e0400008e02000014010000,Pad,a:b0");
    Initialize();
    const Lines lines = NewLines();
    const auto found = std::find(lines.begin(), lines.end(), InputTrace("External SDL2 string found"));
    // Stops the test before found + 1 is formed from an end iterator; the next line does the same
    // for the read that follows.
    ASSERT_NE(found, lines.end());
    ASSERT_NE(found + 1, lines.end());
    // The loader's trace must come directly after the find and repeat the text unchanged.
    EXPECT_EQ(*(found + 1),
              InputTrace("Loading SDL2 database from string \"030000005e0400008e02000014010000,Pad,a:b0\""));
    // The mapping has been handed over and the sequence still runs to its end.
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete);
}

TEST_F(StartUp, TheOtherPlatformsSkipTheDatabasesTheyDoNotRead)
{
    struct Case {
        double osType;
        Lines lines;
    };
    // Platform 24 and the Switch skip all three databases. Android does look for them and, as the
    // files are absent, gives the same three warnings as this runner.
    const Case cases[] = {
        {24,
         {InputTrace("Skipping loading SDL database"), InputTrace("Skipping loading controller type database"),
          InputTrace("Skipping loading controller blacklist database")}},
        {kOsSwitch,
         {InputTrace("Skipping loading SDL database"), InputTrace("Skipping loading controller type database"),
          InputTrace("Skipping loading controller blacklist database")}},
        {kOsAndroid,
         {InputTrace("Warning! \"sdl2.txt\" not found in Included Files"),
          InputTrace("Warning! \"controllertypes.csv\" not found in Included Files"),
          InputTrace("Warning! \"controllerblacklist.csv\" not found in Included Files")}},
    };
    UnsetInputEnvironment environment;
    // The same configuration serves every case, so a skipped database is the platform's decision
    // and not the effect of a game that names none.
    UseConfig(GameConfigWithDatabases()); // the lane game names no databases
    for (const Case& c : cases) {
        SCOPED_TRACE(c.osType);
        // Without fresh globals the second case's Initialize would find the library complete and
        // trace nothing, and the size check below would fail.
        EmptyGlobals();
        UsePlatform(c.osType);
        Initialize();
        const Lines lines = NewLines();
        ASSERT_GE(lines.size(), 4u);
        // The first line is the banner; the three database lines are the second to the fourth.
        EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 4), c.lines);
    }
}

// Here the runner refuses without raising. The answer -1 must not be stored as if it were a
// handle, and the library must still start.
TEST_F(StartUp, ACreationThatFailsCountsAsAFailedAttemptAndTheLibraryHasNoSource)
{
    ScopedBuiltin create("time_source_create", F_CreateFails);
    // Counted before the start-up, so the comparison at the end shows that no source was left
    // behind.
    const int32_t before = TimeSource_CountInUse();
    Initialize();
    EXPECT_TRUE(TimeSource().IsUndefined()) << "-1 is no source";
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    // The warning comes straight after the banner, so the time source is attempted before the
    // databases are looked at.
    EXPECT_EQ(lines[1], InputTrace("Warning! Running on a TW runtime earlier than 2022.5"));
    EXPECT_EQ(TimeSource_CountInUse(), before);
    // The game ticks the library itself from the first call on, without a message.
    for (int call = 1; call <= 2; ++call) {
        // There is no source to take over from, so even the first manual call is an ordinary tick:
        // the frame equals the number of calls, and the warning that the first manual tick gives
        // elsewhere stays away.
        SCOPED_TRACE(call);
        Run(twl_Script_input_tick);
        EXPECT_TRUE(GetGlobal(n___input_frame) == Real(call));
        EXPECT_EQ(NewLines(), Lines{});
    }
}

TEST_F(StartUp, BothFormsOfTheRunnerFailingEndWithoutASourceAndTheWarning)
{
    // The runner's own five-argument form raises (-1 is no argument array): the fallback fails
    // too, whatever the first attempt did.
    s_create = nullptr;
    // Creation works and starting raises, so the first attempt fails halfway, with a source
    // already made.
    ScopedBuiltin start("time_source_start", F_StartRaises);
    ScopedBuiltin create("time_source_create", F_CreateAndNote);
    // Own gives the runner's function that the replacement covers. It must be stored before
    // Initialize, because F_CreateAndNote calls through it.
    s_create = create.Own();
    s_made = -1;
    Initialize();
    EXPECT_TRUE(TimeSource().IsUndefined());
    // Without this check the next one would pass for a wrong reason: if no source had been made,
    // s_made would still be -1, which does not exist either.
    EXPECT_GE(s_made, 0) << "the first attempt made a source";
    // The fallback's creation raises before it can note a handle, so s_made still names the first
    // attempt's source.
    EXPECT_FALSE(Call(f_time_source_exists, nullptr, nullptr, Real(s_made)))
        << "the source whose start raised is destroyed";
    const Lines lines = NewLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), InputTrace("Warning! Running on a TW runtime earlier than 2022.5")),
              lines.end());
}

// Once the game ticks the library by hand, the library's own source must stop, or each step would
// advance the clock twice.
TEST_F(StartUp, TheFirstManualTickStopsTheSourceWarnsOnceAndTicks)
{
    Initialize();
    NewLines();
    // The handle is kept here because the tick clears the global, and the state of the source is
    // asked for afterwards.
    const Value source = TimeSource();
    Run(twl_Script_input_tick);
    EXPECT_TRUE(TimeSource().IsUndefined());
    // The global being undefined does not show what became of the source, so the runner is asked
    // for its state.
    EXPECT_TRUE(Call(f_time_source_get_state, nullptr, nullptr, source) == Real(kStateStopped))
        << "stopped, not destroyed";
    EXPECT_EQ(NewLines(),
              Lines{InputTrace("Warning! In TWS2022.5 and later you don't need to manually call input_tick() "
                               "if you're not checking player input in the Begin Step event")});
    EXPECT_TRUE(GetGlobal(n___input_frame) == Real(1)) << "the call that takes over ticks";
    // Two calls in one step: two ticks, no message.
    Run(twl_Script_input_tick);
    Run(twl_Script_input_tick);
    // 1 + 2 = 3: each manual call counts, with no limit of one tick a step.
    EXPECT_TRUE(GetGlobal(n___input_frame) == Real(3));
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(StartUp, AFirstManualTickToldToKeepQuietTicksWithoutTheWarning)
{
    Initialize();
    NewLines();
    // The argument true silences only the message. The takeover and the tick are the same as in
    // the test above.
    Run(twl_Script_input_tick, Bool(true));
    EXPECT_TRUE(TimeSource().IsUndefined());
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_TRUE(GetGlobal(n___input_frame) == Real(1));
}

// The game's table replaced by an empty one: the finalisation's error leaves the sequence.
Value EmptyProfiles(PTObjectBase*, PTObjectBase*)
{
    return Struct({});
}

// The finalisation comes late enough in the sequence for a time source and many globals to exist
// already. The error has to leave a state that later calls recognise as failed, not one they take
// for complete or try to build again.
TEST_F(StartUp, AnErrorInTheSequenceLeavesNoHalfBuiltLibraryAndEveryLaterCallRaisesIt)
{
    // A copy of the game's table with one constant changed, so the empty profiles are the only
    // cause of the error.
    InputConfigTable table = InputConfig_GameTable();
    table.INPUT_DEFAULT_PROFILES = InputConstant::Made(EmptyProfiles);
    UseConfig(table);
    const std::string message = InputError("INPUT_DEFAULT_PROFILES must contain at least one profile");
    // The call that fails raises the plain message. The prefix below belongs to the calls that
    // come after it.
    EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script___input_initialize); }), message);
    EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseFailed);
    // The message is stored, which is how later calls can raise it without running the sequence
    // again.
    EXPECT_TRUE(GetGlobal(n___input_initialization_error) == String(message.c_str()));
    EXPECT_TRUE(GetGlobal(n___input_strict_binding_check) == Bool(false));
    EXPECT_TRUE(TimeSource().IsUndefined()) << "no source ticks the half-built library";
    // The stored message behind a heading line, the same text however often and from wherever the
    // library is called.
    const std::string again = "Input library initialisation failed:\n" + message;
    // The start-up itself and two public functions, since both ways into the library must meet the
    // failure.
    for (CompiledFunction call :
         {twl_Script___input_initialize, twl_Script_input_source_mode_get, twl_Script_input_binding_empty}) {
        EXPECT_EQ(ErrorOf([&] { Run(call); }), again);
    }
}

// The test above sees only that the global is undefined. This one notes the handle and asks the
// runner, because a source dropped but not destroyed would go on firing.
TEST_F(StartUp, TheFailedSequencesTimeSourceIsDestroyed)
{
    InputConfigTable table = InputConfig_GameTable();
    table.INPUT_DEFAULT_PROFILES = InputConstant::Made(EmptyProfiles);
    UseConfig(table);
    ScopedBuiltin create("time_source_create", F_CreateAndNote);
    s_create = create.Own();
    s_made = -1;
    // The error is expected and its text is checked in the test above, so it is only caught here.
    ErrorOf([&] { Run(twl_Script___input_initialize); });
    // Proves that a source was made before the failure; with s_made still at -1 the last check
    // would hold without showing anything.
    EXPECT_GE(s_made, 0);
    EXPECT_FALSE(Call(f_time_source_exists, nullptr, nullptr, Real(s_made)));
}

} // namespace
