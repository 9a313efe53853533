// The player's tick and its connection, tick after tick through the system tick: a player without
// sources runs one full tick and then only the connection check; a ghost is connected and runs in
// full; the second source is asked only when the first is not connected; the tick after the last
// source goes runs in full (and steps a binding scan), the ones after keep the verb states; the
// status record's codes, changes and lists; chords and combos completing; and the public
// connection and ghost functions.

#include "PlayerTestSupport.h"

#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(inputlib_test_tick_log);
TWL_NAME(up);
TWL_NAME(both);
TWL_NAME(answer);

// This log is separate from the gamepad log of the base fixture, so each can be read and emptied
// without touching the other.
void Log(const std::string& line)
{
    Call(f_array_push, nullptr, nullptr, GetGlobal(n_inputlib_test_tick_log), String(line.c_str()));
}

} // namespace

// A test source's connection: logged, then its own flag.
TWL_SCRIPT(inputlib_test_source_connected)
{
    // Logged before the answer is read, so the log shows which sources the connection check
    // consulted and in what order, also when the answer is false.
    Log("asked " + Get(self, n___name).ToText());
    return Get(self, n_up);
}

// Takes the place of the player's binding scan step. It does no scanning and changes no state; its
// one line tells that a tick got as far as the scan.
TWL_SCRIPT(inputlib_test_scan_step)
{
    Log("scan");
    return Undefined();
}

// A test chord's or combo's answer: its own member.
TWL_SCRIPT(inputlib_test_answer)
{
    // One script serves three roles, since it ignores its arguments: a source's __equal_to, a
    // chord's __evaluate and a combo's __tick. The struct it is called on decides the answer.
    return Get(self, n_answer);
}

namespace {

class PlayerTick : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        StartManualPlay();
        // The array has to be there before the first tick, because the scripts above push onto it.
        SetGlobal(n_inputlib_test_tick_log, Array());
        NewLines();
    }
    // A source whose connection hangs on its up flag alone, so a test unplugs it by setting one
    // member and needs no pad. It starts connected.
    static Value Source(const char* name)
    {
        return Struct({{n___source, Int64(kSourceGamepad)},
                       {n___gamepad, Real(9)},
                       {n___name, String(name)},
                       {n_up, Bool(true)},
                       {n___is_connected, Method(twl_Script_inputlib_test_source_connected)},
                       // no source it is asked about (the cursor asks for the mouse)
                       {n_answer, Bool(false)},
                       {n___equal_to, Method(twl_Script_inputlib_test_answer)}});
    }
    // Looks the state up anew on each call, so it stays right if the library puts another state in
    // the dictionary.
    static Value Select(int player) { return GetByName(Get(Player(player), n___verb_state_dict), "select"_s); }
    static Lines TakeLog()
    {
        Lines lines;
        const Value log = GetGlobal(n_inputlib_test_tick_log);
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, log).ToInt32(); ++i)
            lines.push_back(log.At(i).ToText());
        SetGlobal(n_inputlib_test_tick_log, Array());
        return lines;
    }
    static std::string Text(const Value& value) { return Call(f_string, nullptr, nullptr, value).ToText(); }
};

// The steps share one player and run in order, each starting from what the one before left behind,
// so a step can't be moved or taken out without reworking those after it.
TEST_F(PlayerTick, ConnectionGhostsAndStatusTickAfterTick)
{
    const Value player = Player(1);
    const Value a = Source("a");
    const Value b = Source("b");
    Set(player, n___tick_binding_scan, Method(twl_Script_inputlib_test_scan_step));
    // Writes the player's whole source array directly, so the test sources get in without passing
    // through the library's own adding of sources.
    const auto sources = [&](std::initializer_list<Value> list) {
        const Value array = Array();
        for (const Value& s : list) Call(f_array_push, nullptr, nullptr, array, s);
        Set(player, n___source_array, array);
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool connected;
        bool fullTick; // the verb states were cleared and ticked
        Lines log;
        const char* status; // players' codes, any_changed, new connections, new disconnections
    };
    // In the status text a player's code is 1 on the tick it connects, 2 while it stays connected,
    // -1 on the tick it goes and 0 after that. Player 1 runs through 0, 0, 1, 2, 2, 2, -1, 0, 1,
    // 2, -1, 1, 2 down this table. The any_changed figure is 1 on the ticks with 1 or -1, and the
    // player's index is then in the list of new connections or new disconnections.
    const Step steps[] = {
        {"no sources: the first tick runs in full", [] {}, false, true, {}, "[ 0,0,0,0 ] 0 [  ] [  ]"},
        {"no sources again: only the connection", [] {}, false, false, {}, "[ 0,0,0,0 ] 0 [  ] [  ]"},
        {"a ghost without sources is connected and runs in full",
         [&] { Run(twl_Script_input_player_ghost_set, Bool(true), Real(1)); },
         true,
         true,
         {},
         "[ 0,1,0,0 ] 1 [ 1 ] [  ]"},
        {"nothing changed: the lists emptied", [] {}, true, true, {}, "[ 0,2,0,0 ] 0 [  ] [  ]"},
        {"not a ghost: the first connected source answers, the second is not asked",
         [&] {
             // Both changes fall before the same tick, which finds the player connected before and
             // after. The code therefore stays 2 and no change is reported, although the reason
             // for being connected is a different one.
             Run(twl_Script_input_player_ghost_set, Bool(false), Real(1));
             sources({a, b});
         },
         true,
         true,
         {"asked a"},
         "[ 0,2,0,0 ] 0 [  ] [  ]"},
        {"the first gone: the second is asked and decides",
         [&] { Set(a, n_up, Bool(false)); },
         true,
         true,
         {"asked a", "asked b"},
         "[ 0,2,0,0 ] 0 [  ] [  ]"},
        {"both gone: the tick after still runs in full, the scan gets its step",
         [&] {
             Set(b, n_up, Bool(false));
             // The rebind state stays 1 from here on, as the replaced scan step never resets it.
             // That is why the full ticks from this step on log "scan" and the earlier ones don't,
             // and why its absence marks a connection-only tick.
             Set(player, n___rebind_state, Real(1));
         },
         false,
         true,
         {"asked a", "asked b", "scan"},
         "[ 0,-1,0,0 ] 1 [  ] [ 1 ]"},
        {"still gone: the connection only, the verb states kept",
         [] {},
         false,
         false,
         {"asked a", "asked b"},
         "[ 0,0,0,0 ] 0 [  ] [  ]"},
        {"back: the same tick runs in full",
         [&] { Set(a, n_up, Bool(true)); },
         true,
         true,
         {"asked a", "scan"},
         "[ 0,1,0,0 ] 1 [ 1 ] [  ]"},
        {"connected: 2", [] {}, true, true, {"asked a", "scan"}, "[ 0,2,0,0 ] 0 [  ] [  ]"},
        {"gone: -1",
         [&] { Set(a, n_up, Bool(false)); },
         false,
         true,
         {"asked a", "asked b", "scan"},
         "[ 0,-1,0,0 ] 1 [  ] [ 1 ]"},
        {"back at once: 1",
         [&] { Set(a, n_up, Bool(true)); },
         true,
         true,
         {"asked a", "scan"},
         "[ 0,1,0,0 ] 1 [ 1 ] [  ]"},
        {"and 2", [] {}, true, true, {"asked a", "scan"}, "[ 0,2,0,0 ] 0 [  ] [  ]"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // Drops what the step's own action may have logged, so the lines compared below come from
        // the tick alone.
        TakeLog();
        // The planted press tells the two kinds of tick apart: a full tick clears the verb states
        // and no source presses select, so it reads false afterwards; a connection-only tick
        // leaves it true.
        Set(Select(1), n_press, Bool(true)); // a full tick clears it
        Run(twl_Script___input_system_tick);
        EXPECT_EQ(bool(Get(player, n___connected)), step.connected);
        EXPECT_EQ(!Get(Select(1), n_press), step.fullTick);
        EXPECT_EQ(TakeLog(), step.log);
        const Value status = Run(twl_Script_input_players_get_status);
        // Joins the four parts of the record in the order the table writes them: codes,
        // any_changed, new connections, new disconnections.
        EXPECT_EQ(Text(Get(status, n_players)) + " " + Text(Get(status, n_any_changed)) + " " +
                      Text(Get(status, n_new_connections)) + " " + Text(Get(status, n_new_disconnections)),
                  step.status);
        // The public function has to agree with the stored flag at each step, also on the ticks
        // that skip the verbs.
        EXPECT_TRUE(bool(Run(twl_Script_input_player_connected, Real(1)) == Get(player, n___connected)));
    }
    EXPECT_TRUE(Run(twl_Script_input_players_get_status) == GetGlobal(n___input_players_status)) << "the record itself";
}

TEST_F(PlayerTick, ChordAndComboVerbsTakeOneWhenComplete)
{
    SetGlobal(n___input_chord_verb_array, Array("both"_s));
    SetGlobal(n___input_combo_verb_array, Array("combo"_s));
    SetGlobal(n___input_all_verb_array, Array("both"_s, "combo"_s));
    const Value player = Player(0);
    // A ghost counts as connected without a source, so the player's tick runs in full and gets as
    // far as the chords and combos.
    Run(twl_Script_input_player_ghost_set, Bool(true), Real(0));
    const Value chord = Struct({{n___evaluate, Method(twl_Script_inputlib_test_answer)}});
    const Value combo = Struct({{n___tick, Method(twl_Script_inputlib_test_answer)}});
    SetByName(Get(player, n___chord_state_dict), "both"_s, chord);
    SetByName(Get(player, n___combo_state_dict), "combo"_s, combo);
    for (const char* verb : {"both", "combo"}) {
        const Value state = New(twl_Script___input_class_verb_state, Caller(), nullptr);
        Set(state, n___player, player);
        SetByName(Get(player, n___verb_state_dict), String(verb), state);
    }
    struct Case {
        const char* name;
        Value chordAnswer, comboAnswer;
        double chordValue, comboValue;
    };
    // The chord's answer is taken as true or false, the combo's is a number of which 1 means
    // complete. In the last case the chord still gives 1 while the combo's 2 gives 0, so a plain
    // truth test on the combo would fail here.
    const Case cases[] = {
        {"neither", Bool(false), Real(0), 0, 0},
        {"the chord true, the combo 1", Bool(true), Real(1), 1, 1},
        {"a combo answering 2 is not complete", Bool(true), Real(2), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(chord, n_answer, c.chordAnswer);
        Set(combo, n_answer, c.comboAnswer);
        // Calls the player's own tick, not the system tick, so a case covers exactly one pass over
        // this player.
        Do(player, n_tick);
        for (const auto& [verb, value] : {std::pair{"both", c.chordValue}, std::pair{"combo", c.comboValue}}) {
            const Value state = GetByName(Get(player, n___verb_state_dict), String(verb));
            EXPECT_EQ(Get(state, n_value).ToReal(), value) << verb;
            EXPECT_EQ(Get(state, n_raw).ToReal(), value) << verb;
            // Held is worked out by the verb state's own tick, so it can match only if the value
            // was written before that tick ran.
            EXPECT_EQ(bool(Get(state, n_held)), value == 1) << verb << ": ticked after";
        }
    }
}

TEST_F(PlayerTick, ThePublicConnectionAndGhostFunctions)
{
    Run(twl_Script_input_source_set, KeyboardSource(), Real(0));
    // Giving the source is not enough: the connection is worked out in the tick and kept in
    // __connected, so one tick has to pass before the functions are asked.
    Run(twl_Script___input_system_tick);
    EXPECT_TRUE(Run(twl_Script_input_player_connected) == Bool(true)) << "player 0 by default";
    EXPECT_TRUE(Run(twl_Script_input_player_connected_count) == Real(1));
    struct Case {
        const char* name;
        Value index;
        std::string error;
    };
    // The valid indices are 0 to 3, so these are the nearest ones outside, and each end has its
    // own message.
    const Case cases[] = {
        {"-1", Real(-1), "Invalid player index provided (-1)"},
        {"4", Real(4),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CompiledFunction f : {twl_Script_input_player_connected, twl_Script_input_player_ghost_get})
            EXPECT_EQ(ErrorOf([&] { Run(f, c.index); }), InputError(c.error));
        // Apart from the loop above because the ghost setter takes the index as its second
        // argument, after the new state.
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_ghost_set, Bool(true), c.index); }), InputError(c.error));
    }
    // Called twice to show that the error comes on each call and is not a warning given once.
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_players_connected); }),
                  InputError("This function has been deprecated\nPlease use input_player_connected_count() instead\n"
                             "(Set INPUT_WARNING_DEPRECATED to <false> to ignore this warning)"));

    Run(twl_Script_input_player_ghost_set, Bool(false));
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(Player(0), n___source_array)).ToReal(), 1)
        << "not a ghost already: nothing";
    Run(twl_Script_input_player_ghost_set, Bool(true));
    EXPECT_TRUE(Run(twl_Script_input_player_ghost_get) == Bool(true));
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(Player(0), n___source_array)).ToReal(), 0)
        << "a ghost gives its sources up";
    // A source can be added while the player is a ghost. Setting ghost to true again leaves it
    // alone, so the sources are given up on the change from false to true, not on each call with
    // true.
    Do(Player(0), n___source_add, KeyboardSource());
    Run(twl_Script_input_player_ghost_set, Bool(true));
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(Player(0), n___source_array)).ToReal(), 1)
        << "a ghost already: nothing removed";
}

} // namespace
