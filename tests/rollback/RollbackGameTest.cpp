// The rollback game side on the world tests' room: the built-ins that make a game, the frame hook
// (on recording frame pieces) with its start event, room changes and reset, the session
// listener's events and dumps, the guard and pending destructions, and a sync test run whole,
// caught out when a step reads something outside the state.

#include <gmock/gmock.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WorldTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/Random.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "layer/Layer.h"
#include "lib/Buffer.h"
#include "lib/FileServices.h"
#include "lib/MathBuiltins.h"
#include "net/rollback/SinglePlayerBackend.h"
#include "net/rollback/SyncTestBackend.h"
#include "platform/Clock.h"
#include "rollback/RollbackFrame.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackInput.h"
#include "rollback/RollbackListener.h"
#include "rollback/RollbackSession.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "runner/builtins/Builtins.h"
#include "runner/world/FrameClock.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/RollbackFrame.h"

namespace {

using namespace rollback;

// The command line that the file service hooks answer from. It is static because those hooks are
// set to lambdas that capture nothing; a test changes it to change the arguments.
std::vector<std::string> s_arguments;
// Points at the running fixture's log, and is null outside a test, when Log drops its lines. Event
// handlers and frame pieces reach the log through it without capturing the fixture.
std::vector<std::string>* s_log = nullptr;

void Log(const std::string& line)
{
    if (s_log != nullptr) s_log->push_back(line);
}

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}

RValue Bool(bool b)
{
    RValue v;
    RValue_MakeBool(&v, b);
    return v;
}

RValue Text(const std::string& text)
{
    RValue v;
    RValue_MakeString(&v, text.c_str());
    return v;
}

// The built-in's result (the caller frees it); errors pass through.
RValue Call(const char* name, std::vector<RValue> args, PTObjectBase* self = nullptr)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    std::vector<RValue*> pointers;
    // The built-in takes an array of pointers. They point into args, which must not grow from here
    // until the call is over.
    for (RValue& arg : args) pointers.push_back(&arg);
    RValue result;
    RValue_MakeUndefined(&result);
    // The same object is passed as self and as other. The arguments are freed here after the call,
    // so callers hand over values and free only the result.
    CallBuiltinByIndex(self, self, &result, int(args.size()), id, pointers.data());
    for (RValue& arg : args) RValue_Free(&arg);
    return result;
}

// Gives the error text of a built-in, or an empty string when it raised none, so comparing with ""
// is how the tests say that a call succeeded. The result value is freed and lost.
std::string Raised(const char* name, std::vector<RValue> args, PTObjectBase* self = nullptr)
{
    try {
        RValue result = Call(name, std::move(args), self);
        RValue_Free(&result);
    } catch (const RuntimeError& error) {
        return error.what();
    }
    return "";
}

// The same for any callable, used for the engine functions that are not reached as built-ins by
// name.
template <class F>
std::string RaisedByCall(F&& call)
{
    try {
        call();
    } catch (const RuntimeError& error) {
        return error.what();
    }
    return "";
}

double Number(PTObjectBase* object, const char* name)
{
    // A null object, a missing variable and an unset one all read as -999, so a test can tell an
    // absent value from 0. A variable that really holds -999 would look absent too.
    const RValue* value = object != nullptr ? object->FindValueByName(name) : nullptr;
    return value != nullptr && value->Kind() != VALUE_UNSET ? RValue_ToReal(value) : -999.0;
}

std::string String(PTObjectBase* object, const char* name)
{
    const RValue* value = object != nullptr ? object->FindValueByName(name) : nullptr;
    return value != nullptr && value->Kind() == VALUE_STRING ? value->AsString() : "<none>";
}

// Two kinds of object run through the tests: SetUp flags kPlayer's as managed and leaves
// kScenery's unmanaged, for comparison.
constexpr int32_t kPlayer = 0, kScenery = 1;

// The debug console on standard error, where a death test reads it.
class StandardErrorConsole final : public tagIConsole {
public:
    bool IsReady() override { return true; }
    // The format is argument 2 in the attribute because the hidden this pointer counts as argument
    // 1.
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

// A clock that stands still: the wait of a time sync is measured from one reading.
class StillClock final : public IClockSource {
public:
    // The value itself does not matter, only that it stays the same: two readings never differ, so
    // a wait can be checked to the microsecond.
    int64_t NowMicroseconds() override { return 7'000'000; }
    void WaitMicroseconds(int64_t) override {}
};

// Sets up a room with a managed player object and a scenery object, and replaces the frame's
// pieces with ones that only write to a log. A test usually creates a game through the built-ins,
// calls Frame, and compares TakeLog with the expected order of events. The console, hooks and log
// pointer are global, so SetUp keeps the old console and hooks and TearDown puts them back.
class RollbackGame : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        RootHeldObjects_Forget();
        RegisterAllFunctions();
        m_savedConsole = g_DebugConsole;
        g_DebugConsole = &m_console;
        s_log = &m_log;
        // Copied before the two hooks below are replaced, so that TearDown can put the whole set
        // back.
        m_fileHooks = FileServices_Hooks();
        s_arguments = {"runner"};
        FileServices_Hooks().parameterCount = [] { return int32_t(s_arguments.size()); };
        // An index outside the list gives null. The pointer handed out belongs to the string in
        // s_arguments and is good only until a test assigns a new list.
        FileServices_Hooks().parameterString = [](int32_t i) {
            return i >= 0 && size_t(i) < s_arguments.size() ? s_arguments[size_t(i)].c_str() : nullptr;
        };
        // The frame pieces only say that they ran: the room here has no device to draw on.
        RollbackFrameServices& frame = RollbackFrame_Services();
        frame.begin = [](RollbackFrameBlock*) { Log("begin"); };
        frame.input = [](RollbackFrameBlock*) {
            Log("input");
            return true;
        };
        frame.draw = [](RollbackFrameBlock*) {
            Log("draw");
            return true;
        };
        frame.collectGarbage = [](RollbackFrameBlock*) { Log("collect"); };
        // Stands in for the room change: it logs the room asked for and clears the request, which
        // would otherwise be met again in the next frame. No room is really changed.
        frame.applyPendingRoomRequest = [] {
            Log("room " + std::to_string(g_PendingRoomRequest));
            g_PendingRoomRequest = ROOM_REQUEST_NONE;
            return false;
        };
        CObject& player = AddObject(kPlayer, -1, "obj_player");
        player.m_flags |= OBJECT_MANAGED;
        // The name and id are logged to show that both are already on the instance when its create
        // event runs.
        AddEvent(player, EVENT_CREATE, 0, [](PTObjectBase* self, PTObjectBase*) {
            Log("create " + String(self, "player_name") + " " + std::to_string(int(Number(self, "player_id"))));
        });
        AddEvent(player, EVENT_OTHER, kRollbackStartEvent, [](PTObjectBase*, PTObjectBase*) {
            PTObjectBase* param = Rollback_Globals().EventParam();
            // The flag must be there, be a bool and be true to print "true"; a number 1 would
            // print "false" and so fail the comparison.
            const RValue* first = param != nullptr ? param->FindValueByName("first_start") : nullptr;
            Log("start " + std::to_string(Rollback_Globals().eventId) + " first_start " +
                (first != nullptr && first->Kind() == VALUE_BOOL && first->val != 0 ? "true" : "false") +
                " players " + std::to_string(int(Number(param, "num_players"))));
        });
        AddEvent(player, EVENT_STEP, 0, [](PTObjectBase*, PTObjectBase*) {
            Log("step " + std::to_string(Rollback_Globals().currentFrame));
        });
        AddObject(kScenery, -1, "obj_scenery");
        // Has to follow the AddEvent calls. Tests that add further events call it again before
        // they run a frame.
        BuildObjectEventLists();
        // The layer name is the one a test later passes to rollback_define_player.
        Room_CreateLayer(&m_room, 0, "Instances");
    }
    void TearDown() override
    {
        // The run is freed first, while the console, the log and the world it may still use are in
        // place; the globals are restored after it.
        Rollback_FreeRun();
        g_DebugConsole = m_savedConsole;
        s_log = nullptr;
        FileServices_Hooks() = m_fileHooks;
        WorldTest::TearDown();
    }

    // One frame as the runner would run it: the hook gets the runner's own rollback state. A game
    // has to exist first.
    void Frame() { Rollback_FrameHook(Run_GetRollbackState()); }
    // Hands out the lines so far and leaves the log empty, so each comparison covers only the
    // frames since the previous one.
    std::vector<std::string> TakeLog() { return std::exchange(m_log, {}); }

    TErrStreamConsole m_console;
    tagIConsole* m_savedConsole = nullptr;
    std::vector<std::string> m_log;
    FileServicesHooks m_fileHooks;
};

TEST_F(RollbackGame, CreateGameMakesTheGameAskedFor)
{
    const struct Case {
        const char* name;
        std::vector<double> count;
        bool syncTestArgument;
        bool syncTest;
        int32_t sessionType;
        const char* backend;
        const char* error;
    } cases[] = {
        {"two players, sync test by default", {2}, false, false, kRollbackSyncTest, "sync test", ""},
        {"one player, sync test off", {1}, true, false, kRollbackSinglePlayer, "single player", ""},
        {"two players, sync test off", {2}, true, false, kRollbackMultiplayer, "none",
         "Multiplayer rollback is only supported in the vandrix target."},
        {"five players", {5}, false, false, kRollbackNoSession, "none",
         "rollback_create_game, number of players set to 5 but must be in the range 1 to 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a run without a game. Without this the game of the case before would
        // still exist.
        Rollback_FreeRun();
        std::vector<RValue> args = {Real(c.count[0])};
        if (c.syncTestArgument) args.push_back(Bool(c.syncTest));
        EXPECT_THAT(Raised("rollback_create_game", std::move(args)), testing::HasSubstr(c.error));
        const RollbackGlobals& g = Rollback_Globals();
        // Holds for the refused cases too: the call marks the game as created even when it ends in
        // an error and makes no back end.
        EXPECT_EQ(g.created, 1);
        EXPECT_EQ(g.sessionType, c.sessionType);
        RollbackSession* session = Rollback_Session();
        Backend* backend = session != nullptr ? session->Backend() : nullptr;
        // A cast of a null back end gives null, so a missing session, a missing back end and one
        // of another type all read as "none".
        const std::string kind = dynamic_cast<SyncTestBackend*>(backend)        ? "sync test"
                                 : dynamic_cast<SinglePlayerBackend*>(backend) ? "single player"
                                                                                : "none";
        EXPECT_EQ(kind, c.backend);
        EXPECT_EQ(Run_GetFrameHook() != nullptr, kind != "none");
        // Only the sync test defers destructions: the single-player game never goes back.
        EXPECT_EQ(Run_RollbackActive(), kind == "sync test");
        EXPECT_EQ(int(g.players.size()), kind == "none" ? 0 : int(c.count[0]));
    }
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Starting in local synctest mode, all events will fire twice.\n"));
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Starting in single player mode.\n"));
}

TEST_F(RollbackGame, AFrameTooWideForThePlayersMakesNoGame)
{
    // 60 one-bit inputs: 8 bytes a player.
    PTObjectBase* definition = Rollback_NewStruct();
    // Sixty inputs of one bit are 7.5 bytes, rounded up to 8 for each player. Four players then
    // need 32 bytes, over the 30 allowed, while the three asked for below need 24 and fit.
    for (int32_t key = 0; key < 60; ++key) definition->AddReal(("k" + std::to_string(key)).c_str(), 48 + key, 0);
    RollbackInput_Define(definition);
    ASSERT_EQ(RollbackInput_GetSize(), 8);
    EXPECT_EQ(Raised("rollback_create_game", {Real(4)}),
              "rollback_create_game: 4 players of 8 input bytes need 32 bytes a frame, more than the 30 a frame "
              "carries.");
    // The refusal leaves neither a session nor a frame hook, and the smaller game can be made
    // straight afterwards without freeing the run.
    EXPECT_EQ(Rollback_Session(), nullptr);
    EXPECT_EQ(Run_GetFrameHook(), nullptr);
    EXPECT_EQ(Raised("rollback_create_game", {Real(3)}), "");
    EXPECT_NE(Rollback_Session(), nullptr);
}

TEST_F(RollbackGame, PlayersAreReadOnlyOnceTheGameRuns)
{
    EXPECT_EQ(Raised("rollback_get_input", {Real(0)}),
              "Do not read player input before the game has started. Call to rollback_get_input().");
    EXPECT_EQ(Raised("rollback_create_game", {Real(2)}), "");
    Rollback_Session()->Idle(); // the back end starts the game
    ASSERT_EQ(Rollback_Globals().running, 1);
    // With two players only 0 and 1 are valid. The cases try a number well above, one below zero
    // and, for the input, the first one past the end.
    EXPECT_EQ(Raised("rollback_get_info", {Real(3)}), "Info player_id 3 is out of range.");
    EXPECT_EQ(Raised("rollback_get_info", {Real(-1)}), "Info player_id -1 is out of range.");
    EXPECT_EQ(Raised("rollback_get_input", {Real(2)}), "Input player_id 2 is out of range.");
    CInstance* scenery = MakeInstance(kScenery, 100100);
    // Without an argument the player is taken from the calling instance's player_id, which scenery
    // does not have.
    EXPECT_EQ(Raised("rollback_get_info", {}, scenery),
              "Could not find player_id on this instance, you need to pass it in to rollback_get_info().");
    RValue info = Call("rollback_get_info", {Real(1)});
    EXPECT_EQ(String(info.pObj, "player_type"), "Guest");
    EXPECT_EQ(String(info.pObj, "player_name"), "player 1");
    RValue_Free(&info);
}

TEST_F(RollbackGame, DefinitionsAreRefusedOnceAGameExists)
{
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer), Text("Instances")}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(1), Bool(false)}), "");
    // Repeating the definition that is already in force is accepted even now; only one that names
    // another object is an error. The last check shows that the refused call left the first
    // definition standing.
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_define_player", {Real(kScenery)}),
              "rollback_define_player must be called before rollback_create_game and rollback_join_game.");
    EXPECT_EQ(Raised("rollback_use_manual_start", {}),
              "rollback_use_manual_start must be called before rollback_create_game and rollback_join_game.");
    EXPECT_EQ(Raised("rollback_define_mock_input", {Real(0), Real(1)}),
              "rollback_define_mock_input must be called before rollback_create_game and rollback_join_game.");
    EXPECT_EQ(Rollback_Globals().playerObject, kPlayer);
}

TEST_F(RollbackGame, AnswersWithAndWithoutAGame)
{
    // Reads a built-in variable by name, without an instance and as a plain value rather than an
    // array element. The caller frees the string results.
    auto read = [](const char* name) {
        RValue value;
        RValue_MakeUndefined(&value);
        EXPECT_TRUE(GetBuiltinVariable(nullptr, FindBuiltinVariable(name), ARRAY_INDEX_NONE, &value)) << name;
        return value;
    };
    RValue synced = Call("rollback_sync_on_frame", {});
    EXPECT_EQ(synced.Kind(), VALUE_BOOL);
    EXPECT_EQ(synced.val, 0.0);
    RValue confirmed = read("rollback_confirmed_frame");
    // The kind is checked along with the value: the frame is a 64-bit integer, and -1 stands for
    // no confirmed frame.
    EXPECT_EQ(confirmed.Kind(), VALUE_INT64);
    EXPECT_EQ(confirmed.v64, -1);
    RValue server = read("rollback_api_server");
    EXPECT_STREQ(server.AsString(), "https://localhost");
    RValue_Free(&server);
    // The server is worked out from the command line when it is read, so a new argument list shows
    // at once. The argument may stand anywhere after the program's name; here it is the last of
    // three.
    s_arguments = {"runner", "-game", "api_env=games.example.org"};
    server = read("rollback_api_server");
    EXPECT_STREQ(server.AsString(), "https://games.example.org");
    RValue_Free(&server);

    EXPECT_EQ(Raised("rollback_create_game", {Real(1), Bool(false)}), "");
    synced = Call("rollback_sync_on_frame", {});
    // The single-player game already answers true here, before its first frame.
    EXPECT_EQ(synced.val, 1.0);
    EXPECT_EQ(Rollback_ApiHost(), "games.example.org");
    RValue running = read("rollback_game_running");
    EXPECT_EQ(running.Kind(), VALUE_BOOL);
    // Creating a game does not start it. It runs only after the back end has been polled, by Idle
    // or by the first frame.
    EXPECT_EQ(running.val, 0.0);
}

TEST_F(RollbackGame, PreferencesAreAtMost800BytesEncoded)
{
    // A string encodes as its kind word, its bytes and the end byte.
    const std::string fits(800 - 5, 'p'), over(801 - 5, 'p');
    // The overhead is 4 bytes of kind and 1 end byte. So 795 characters encode to 800 bytes, the
    // most allowed, and 796 to 801, one too many.
    EXPECT_EQ(Raised("rollback_use_player_prefs", {Text(fits)}), "");
    EXPECT_EQ(Rollback_Globals().localPrefs.length, 800u);
    EXPECT_EQ(Raised("rollback_set_player_prefs", {Text(over)}),
              "rollback_set_player_prefs: the preferences take 801 bytes encoded, more than the limit of 800 "
              "bytes.");
    // A refused value leaves the accepted one in place; it is neither cut short nor cleared.
    EXPECT_EQ(Rollback_Globals().localPrefs.length, 800u);
    Rollback_FreeRun();
    EXPECT_EQ(Raised("rollback_use_player_prefs", {Text(over)}),
              "rollback_use_player_prefs: the preferences take 801 bytes encoded, more than the limit of 800 "
              "bytes.");
    // After a refusal on a new run, preferences are neither switched on nor marked valid.
    EXPECT_EQ(Rollback_Globals().usePrefs, 0);
    EXPECT_EQ(Rollback_Globals().localPrefs.valid, 0);
}

TEST_F(RollbackGame, SessionEventsReachScriptsAsEvent78)
{
    CObject& listener = AddObject(2, -1, "obj_listener");
    std::vector<std::string> seen;
    AddEvent(listener, EVENT_OTHER, kRollbackSessionEvent, [&seen](PTObjectBase*, PTObjectBase*) {
        PTObjectBase* param = Rollback_Globals().EventParam();
        std::string line = std::to_string(Rollback_Globals().eventId) + ":";
        // Only the keys that the event really carries are printed, so the expected lines also
        // check that no extra value is passed. Number gives -999 for an absent key.
        for (const char* key : {"player_id", "from", "to", "count", "total", "timeout", "num_players"})
            if (Number(param, key) != -999.0) line += std::string(" ") + key + "=" + std::to_string(int(Number(param, key)));
        if (String(param, "message") != "<none>") line += " message=" + String(param, "message");
        const RValue* prefs = param != nullptr ? param->FindValueByName("preferences") : nullptr;
        if (prefs != nullptr && prefs->Kind() == VALUE_STRING) line += std::string(" preferences=") + prefs->AsString();
        seen.push_back(line);
    });
    BuildObjectEventLists();
    MakeInstance(2, 100200);
    // The time sync converts frames to time by this speed, so it has to be set before the events
    // arrive.
    g_GameSpeed.Set(60.0);
    StillClock still;
    ScopedClockSource clock(still);
    // Taken from the same still clock that the wait is measured from, so their difference is
    // exactly the wait.
    const int64_t before = Clock_Microseconds();

    auto event = [](RollbackEventCode code) {
        RollbackEvent e{};
        e.code = code;
        return e;
    };
    RollbackEvent unknown = event(RollbackEventCode(999));
    RollbackEvent chat = event(RollbackEvent_ChatMessage);
    chat.u.chat.source = 2;
    chat.u.chat.destination = kChatToEveryone;
    std::strcpy(chat.u.chat.text, "hi");
    RollbackEvent timesync = event(RollbackEvent_TimeSync);
    timesync.u.timesync.framesAhead = 3;
    RollbackEvent interrupted = event(RollbackEvent_ConnectionInterrupted);
    interrupted.u.interrupted.player = 1;
    interrupted.u.interrupted.disconnectTimeout = 500;
    // Encodes the text with the same function that stores the local preferences, then copies only
    // the used bytes into the event.
    auto prefs = [](const char* text) {
        RollbackPrefsBlob blob;
        RValue value = Text(text);
        RollbackPrefs_Serialize(&blob, value);
        RValue_Free(&value);
        RollbackEvent e{};
        e.code = RollbackEvent_PlayerPrefs;
        e.u.prefs.player = 1;
        e.u.prefs.length = blob.length;
        std::memcpy(e.u.prefs.data, blob.data, blob.length);
        return e;
    };
    // Player 1 needs a record before the events arrive: the interruption writes its status there.
    RollbackPlayers_Add(1, 1);
    for (const RollbackEvent& e : {unknown, chat, timesync, interrupted, prefs("blue"), prefs("red")})
        Rollback_Listener()->OnEvent(e);
    // Six events give five lines: the time sync only sets a wait and reaches no script. The code
    // no one knows is passed on under its own number, 999, with no values.
    EXPECT_THAT(seen, testing::ElementsAre("999:", "1013: from=2 to=-1 message=hi", "1006: player_id=1 timeout=500",
                                           "1014: player_id=1 preferences=blue",
                                           "1014: player_id=1 preferences=red"));
    EXPECT_THAT(m_console.GetText(),
                testing::HasSubstr("Received chat message from player 2 to everyone: \"hi\".\n"));
    EXPECT_EQ(Rollback_Globals().players[1].status, "INTERRUPTED");
    // Three frames ahead at 60 frames a second.
    EXPECT_EQ(RollbackFrame_WaitUntil() - before, 50'000);
    // Two sets of preferences arrived for the same player. The later one replaces the earlier, so
    // there is one entry and it holds "red".
    ASSERT_EQ(Rollback_Globals().playerPrefs.size(), 1u);
    RValue stored;
    RValue_MakeUndefined(&stored);
    RollbackPrefs_Deserialize(Rollback_Globals().playerPrefs[1], &stored);
    EXPECT_STREQ(stored.AsString(), "red");
    RValue_Free(&stored);
}

TEST_F(RollbackGame, TheStateDumpPrints32BytesALine)
{
    // 32 bytes fill one line exactly and 33 spill a single byte onto the next, which are the two
    // sides of the line break.
    for (int32_t length : {32, 33}) {
        SCOPED_TRACE(length);
        m_console.Clear();
        const std::vector<uint8_t> state(size_t(length), 0);
        EXPECT_FALSE(Rollback_Listener()->LogGameState("state-original.log", state.data(), length));
        const std::string text = m_console.GetText();
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // text begins with the heading.
        EXPECT_EQ(text.rfind("--------------------------\n** state summary **\ncurrent frame: 0\n", 0), 0u) << text;
        const std::string line(32 * 3, '0');
        std::string zeros;
        for (int i = 0; i < 32; ++i) zeros += "00 ";
        // The break comes right after the 32nd byte. A state of 32 bytes therefore leaves an empty
        // line before the closing rule, and one of 33 puts its last byte there.
        const std::string tail = length == 32 ? "\n\n" + zeros + "\n\n--------------------------\n"
                                              : "\n\n" + zeros + "\n00 \n--------------------------\n";
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    }
}

TEST_F(RollbackGame, ASinglePlayerFrameStartsInThePollAndLeavesWithAReset)
{
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(1), Bool(false)}), "");
    Frame();
    // Polling starts the game, so the player is created and the start event runs after "begin" and
    // before the input is read. The first step then already belongs to frame 0.
    EXPECT_THAT(TakeLog(), testing::ElementsAre("begin", "create player 0 0", "start 0 first_start true players 1",
                                                "input", "step 0", "draw", "collect"));
    // The counter names the frame to run next, and the runner's own copy has to agree with it.
    EXPECT_EQ(Rollback_Globals().currentFrame, 1);
    EXPECT_EQ(Run_GetRollbackFrame(), 1);
    Frame();
    EXPECT_THAT(TakeLog(), testing::ElementsAre("begin", "input", "step 1", "draw", "collect"));

    // A room change inside the frame: the players are made again and the game restarts there.
    CObject& player = *Object_Find(kPlayer);
    AddEvent(player, EVENT_STEP, 0, [](PTObjectBase*, PTObjectBase*) {
        Log("step " + std::to_string(Rollback_Globals().currentFrame));
        // Asked for in the middle of a step, so the request is still pending when that step ends
        // and the hook carries it out within the same frame.
        if (Rollback_Globals().currentFrame == 2) g_PendingRoomRequest = 5;
    });
    BuildObjectEventLists();
    Frame();
    const std::vector<std::string> changed = TakeLog();
    // Only these two lines matter here; their order and the other lines of the frame are left
    // open. The restart is told apart from the first start by first_start being false.
    EXPECT_THAT(changed, testing::IsSupersetOf({"room 5", "start 0 first_start false players 1"}));
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Success sync_on_frame: 2, change room to 5.\n"));
    // The restart does not set the frame number back: it goes on from 2 to 3.
    EXPECT_EQ(Rollback_Globals().currentFrame, 3);

    // Leaving only asks for the end. The next hook call does the reset and runs none of the
    // frame's pieces, which is why the log stays empty.
    EXPECT_EQ(Raised("rollback_leave_game", {}), "");
    m_console.Clear();
    Frame();
    EXPECT_THAT(TakeLog(), testing::IsEmpty());
    EXPECT_EQ(m_console.GetText(), "Resetting the game state\n");
    EXPECT_EQ(Run_GetFrameHook(), nullptr);
    EXPECT_EQ(Rollback_Session(), nullptr);
    EXPECT_EQ(Rollback_Globals().created, 0);
    EXPECT_EQ(Rollback_Globals().playerObject, kPlayer) << "the definitions outlive the game";
}

// Before a manually started game runs, the room steps under the guard; the draw always does.
TEST_F(RollbackGame, TheHookGuardsTheStepBeforeTheStartAndEveryDraw)
{
    // Static, so that the handlers below can use it without capturing anything. The number it logs
    // is the guard's depth, not a frame number, and the reason follows only while a guard is held.
    static void (*const s_guard)(const char*) = [](const char* where) {
        Log(std::string(where) + " " + std::to_string(ManagedObjectGuard_Depth()) +
            (ManagedObjectGuard_Depth() > 0 ? std::string(": ") + ManagedObjectGuard_Reason() : ""));
    };
    AddEvent(*Object_Find(kScenery), EVENT_STEP, 0, [](PTObjectBase*, PTObjectBase*) { s_guard("step"); });
    BuildObjectEventLists();
    MakeInstance(kScenery, 100500);
    // Replaces the fixture's own draw piece, so the guard is looked at from inside the draw.
    RollbackFrame_Services().draw = [](RollbackFrameBlock*) {
        s_guard("draw");
        return true;
    };
    EXPECT_EQ(Raised("rollback_use_manual_start", {}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(1), Bool(false)}), "");
    Frame();
    // Until the start is asked for, the room still gets its step, but under the guard, and the
    // frame counter does not move.
    EXPECT_THAT(TakeLog(),
                testing::ElementsAre("begin", "input",
                                     "step 1: Managed object can't be changed before the game has started",
                                     "draw 1: Managed object can't be changed during the draw event", "collect"));
    EXPECT_EQ(Rollback_Globals().currentFrame, 0) << "no rollback frame before the start";
    EXPECT_EQ(Raised("rollback_start_game", {}), "");
    Frame();
    // Here "step 0" means that no guard was held: the simulation may change managed objects now,
    // while the draw may still not.
    EXPECT_THAT(TakeLog(), testing::ElementsAre("begin", "input", "step 0",
                                                "draw 1: Managed object can't be changed during the draw event",
                                                "collect"));
    EXPECT_EQ(Rollback_Globals().running, 1);
    EXPECT_EQ(Rollback_Globals().currentFrame, 1);
    // Each guard taken in a frame has been released again by its end.
    EXPECT_EQ(ManagedObjectGuard_Depth(), 0);
}

TEST_F(RollbackGame, TheSimulationKeepsItsOwnRandomNumbers)
{
    EXPECT_EQ(Raised("rollback_create_game", {Real(1), Bool(false)}), "");
    // Seeded after the game was made, so that nothing done in making it can disturb the state
    // saved on the next lines.
    Random_SetSeed(1234);
    RandomState presentation{};
    Random_SaveState(presentation);
    Frame();
    RandomState after{};
    Random_SaveState(after);
    // The two states are compared byte by byte, so even a single number drawn from the
    // presentation's generator would show.
    EXPECT_EQ(std::memcmp(&after, &presentation, sizeof after), 0) << "the simulation drew from its own generator";
    EXPECT_FALSE(Math_SeedReadOnly()) << "only the simulation's seed is read-only";
}

TEST_F(RollbackGame, TheGuardKeepsManagedInstancesAsTheyAre)
{
    // Set by hand because the test needs only the rule and no session or frames.
    Rollback_Globals().created = 1; // the rule for managed instances is on
    CInstance* player = MakeInstance(kPlayer, 100300);
    const int32_t hp = Code_Variable_FindOrAdd("hp");
    // The text given here is the reason that the first two errors below repeat at their end. The
    // guard holds until the end of the test.
    ManagedObjectGuardScope guard("Managed object can't be changed during the draw event");
    EXPECT_EQ(RaisedByCall([] { Command_InstanceCreateDepth(kPlayer, 0, 0, 0, nullptr); }),
              "Unable to create managed object during draw or destroy event and before the rollback start event. "
              "Managed object can't be changed during the draw event");
    const RValue value = Real(3);
    // The error names both the variable and the object, and it has to come before the value is
    // written.
    EXPECT_EQ(RaisedByCall([&] { Variable_SetValueObject(player, hp, ARRAY_INDEX_NONE, &value); }),
              "Writing to variable 'hp' in managed object 'obj_player' which is read-only. Managed object can't be "
              "changed during the draw event");
    EXPECT_THAT(RaisedByCall([&] { Instance_Destroy(player, player, -1, true); }),
                testing::HasSubstr("Unable to destroy managed object during draw"));
    // Unmanaged instances are the script's.
    EXPECT_NE(Command_InstanceCreateDepth(kScenery, 0, 0, 0, nullptr), nullptr);
}

TEST_F(RollbackGame, ManagedDestructionsWaitForTheirFrameToBeConfirmed)
{
    int destroys = 0, cleanUps = 0;
    CObject& player = *Object_Find(kPlayer);
    AddEvent(player, EVENT_DESTROY, 0, [&](PTObjectBase*, PTObjectBase*) { ++destroys; });
    AddEvent(player, EVENT_CLEANUP, 0, [&](PTObjectBase*, PTObjectBase*) { ++cleanUps; });
    BuildObjectEventLists();
    // Switched on by hand in place of a sync-test game. The frame set next is the one stamped on
    // destructions that have to wait.
    Run_SetRollbackActive(true);
    Run_SetRollbackFrame(5);
    CInstance* pending = MakeInstance(kPlayer, 100400);
    CInstance* forced = MakeInstance(kPlayer, 100401);
    CInstance* scenery = MakeInstance(kScenery, 100402);
    // Three ways to destroy at frame 5: a managed instance that waits, a managed one forced
    // through at once and without its destroy event, and an unmanaged one that never waits.
    Instance_Destroy(pending, pending, -1, true);
    Instance_Destroy(forced, forced, -1, false, true);
    Instance_Destroy(scenery, scenery, -1, true);
    // Both flags are masked together to show that the instance is pending and not yet destroyed.
    EXPECT_EQ(pending->m_instanceFlags & (INSTANCE_DESTROY_PENDING | INSTANCE_DESTROYED), INSTANCE_DESTROY_PENDING);
    EXPECT_EQ(pending->m_destroyFrame, 5);
    EXPECT_NE(forced->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    EXPECT_NE(scenery->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    // Only the player object has a destroy handler, and its one destruction that asks for the
    // event is still waiting.
    EXPECT_EQ(destroys, 0);
    EXPECT_EQ(cleanUps, 1) << "the forced one";
    EXPECT_EQ(Run_RollbackPendingCount(), 1);

    // The stamp must lie below the bound: the confirmed frame, or with the rollback bound frame + 1.
    const struct {
        int64_t confirmed;
        bool rollbackBound;
        int64_t frame;
        bool carriedOut;
    } steps[] = {{4, false, 5, false}, {5, false, 5, false}, {5, true, 4, false}, {5, true, 5, true}};
    // The stamp is 5. Confirmed frame 4 or 5 does not exceed it, nor does the rollback bound at
    // frame 4, which is 4 + 1 = 5. At frame 5 the bound is 6, so only the last step carries the
    // destruction out.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.confirmed);
        Run_SetRollbackCounter(step.confirmed);
        Run_SetRollbackFrame(step.frame);
        m_room.CarryOutPendingDestructions(step.rollbackBound);
        EXPECT_EQ((pending->m_instanceFlags & INSTANCE_DESTROYED) != 0, step.carriedOut);
    }
    // The request for the destroy event was kept with the pending destruction and honoured when it
    // was carried out, once.
    EXPECT_EQ(destroys, 1) << "asked for with the destruction";
    EXPECT_EQ(cleanUps, 2);
    EXPECT_EQ(Run_RollbackPendingCount(), 0);

    // A restore's own destructions are not deferred: the restored room holds what the state holds.
    CInstance* later = MakeInstance(kPlayer, 100403);
    // Four zero bytes serve as a saved state with no instances in it, so the restore has to remove
    // the one just made.
    uint8_t count[4] = {0, 0, 0, 0};
    const uint8_t ids[4] = {0, 0, 0, 0};
    Buffer_Standard buffer(count, 4, BUFFER_FIXED, 1, false);
    // The buffer wraps bytes that were not written through it, so its used size is set by hand to
    // make them readable.
    buffer.m_usedSize = 4;
    RollbackState_Restore(buffer, ids, sizeof ids);
    // Destroyed outright although rollback is still active. Its clean-up event runs and its
    // destroy event does not, as the next two counts show.
    EXPECT_EQ(later->m_instanceFlags & (INSTANCE_DESTROY_PENDING | INSTANCE_DESTROYED), INSTANCE_DESTROYED);
    EXPECT_EQ(destroys, 1);
    EXPECT_EQ(cleanUps, 3);
}

// A sync-test game of two managed players moved by their inputs and random numbers, 60 frames:
// every frame is run again from the state before it and matches.
TEST_F(RollbackGame, ASyncTestGameRunsEveryFrameTwiceAndMatches)
{
    CObject& player = *Object_Find(kPlayer);
    AddEvent(player, EVENT_STEP, 0, [](PTObjectBase* self, PTObjectBase*) {
        // The step uses only the input, the simulation's random numbers and the instance's own
        // position. All three come back the same when the frame is run again, which is what lets
        // the two runs match.
        CInstance* instance = Instance_Of(self);
        RValue input = Call("rollback_get_input", {}, self);
        const float dx = float(Number(input.pObj, "right") - Number(input.pObj, "left"));
        RValue_Free(&input);
        RValue roll = Call("irandom", {Real(9)});
        instance->SetPosition(instance->m_x + dx, instance->m_y + float(roll.val));
        RValue_Free(&roll);
        Log("step");
    });
    BuildObjectEventLists();
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(2)}), "");
    auto* backend = dynamic_cast<SyncTestBackend*>(Rollback_Session()->Backend());
    ASSERT_NE(backend, nullptr);
    // A mismatch then ends the process, so a frame that differs cannot pass unnoticed in the
    // middle of the loop.
    backend->SetMismatchFatal(true);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(Rollback_Globals().currentFrame, 60);
    EXPECT_EQ(backend->LastVerifiedFrame(), 60);
    size_t steps = 0;
    for (const std::string& line : TakeLog()) steps += line == "step" ? 1 : 0;
    // That is 240 lines. Counting them shows that the second run really executes the step and does
    // not merely compare states.
    EXPECT_EQ(steps, 2u * 2u * 60u) << "two players, each frame twice";
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Creating 2 player objects in room.\n"));
}

TEST_F(RollbackGame, ASyncTestCatchesAStepThatReadsOutsideTheState)
{
    // Lives outside anything a save covers, so going back a frame does not turn it back. The first
    // run of a frame sets x to 1 and the second to 2, the two numbers in the expected report.
    static int s_outside = 0;
    CObject& player = *Object_Find(kPlayer);
    AddEvent(player, EVENT_STEP, 0, [](PTObjectBase* self, PTObjectBase*) {
        // A counter outside the state: the second run of a frame sees another value.
        Instance_Of(self)->m_x = float(++s_outside);
    });
    BuildObjectEventLists();
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(1)}), "");
    dynamic_cast<SyncTestBackend*>(Rollback_Session()->Backend())->SetMismatchFatal(true);
    // A death test runs the statement in a child process and matches what that writes to standard
    // error, so the console is switched to that stream for the duration.
    StandardErrorConsole standardError;
    g_DebugConsole = &standardError;
    // Both states summed up, the diff naming the field, then the back end's lines.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 10; ++i) Frame();
        },
        testing::ExitedWithCode(SyncTestBackend::kMismatchExitCode),
        "state summary.*state summary.*diff in i_x: 1.000000 2.000000.*Checksum for frame 1 does not match saved");
    // Put back before standardError goes out of scope, or the global would point at an object that
    // no longer exists.
    g_DebugConsole = &m_console;
}

// Whether a player is this machine's own is the one player variable that differs between peers:
// the saved state leaves it out, so every peer saves the same bytes, and a load puts it back on
// the player objects, those made again from their records too.
TEST_F(RollbackGame, ThePlayersLocalFlagStaysOutOfTheSavedState)
{
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(2)}), "");
    for (int i = 0; i < 3; ++i) Frame();
    RollbackGlobals& g = Rollback_Globals();
    ASSERT_EQ(g.playerObjects.size(), 2u);
    // The live instance of a player's object (a destroyed one may keep its id until the frame ends).
    const auto object = [&](int32_t player) -> CInstance* {
        // Looked up afresh on each call, since the load below can put a new instance in place of
        // the one seen before.
        InstanceIterator it;
        for (it.Init(-3, nullptr, nullptr, false); it.Get(); it.Next())
            if (CInstance* instance = Instance_Of(it.Get());
                instance != nullptr && instance->m_id == g.playerObjects.at(player) &&
                (instance->m_instanceFlags & INSTANCE_GONE) == 0)
                return instance;
        return nullptr;
    };
    const auto local = [&](int32_t player) {
        CInstance* instance = object(player);
        // Answers -1 when the player has no live instance, which differs from both values of the
        // flag.
        return instance != nullptr ? Number(instance, "player_local") : -1.0;
    };
    ASSERT_EQ(local(0), 1.0);
    ASSERT_EQ(local(1), 0.0);

    Rollback::TWSessionListener listener;
    struct Saved {
        std::vector<uint8_t> state, ids;
    };
    // The listener allocates both buffers, so their bytes are copied out and the buffers go back
    // through its own FreeBuffer.
    const auto save = [&] {
        uint8_t* buffer = nullptr;
        void* idList = nullptr;
        int32_t length = 0, idLength = 0;
        EXPECT_TRUE(listener.SaveGameState(&buffer, &length, &idList, &idLength));
        Saved saved{{buffer, buffer + length}, {static_cast<uint8_t*>(idList), static_cast<uint8_t*>(idList) + idLength}};
        listener.FreeBuffer(buffer);
        listener.FreeBuffer(idList);
        return saved;
    };
    const Saved here = save();
    // The same frame on the other player's machine.
    g.localPlayer = 1;
    // Writes the flag on the player objects again from localPlayer; changing the global alone does
    // not touch them.
    Rollback_RestoreLocalMembers();
    EXPECT_EQ(local(0), 0.0);
    EXPECT_EQ(local(1), 1.0);
    const Saved there = save();
    // The flags of both players have just changed places, so equal bytes show that the flag is in
    // neither state.
    EXPECT_EQ(here.state, there.state);
    EXPECT_EQ(here.ids, there.ids);

    // Player 0's object gone and made again from its record: it is told it is not the local one.
    CInstance* gone = object(0);
    // Forced, because an ordinary destruction of a managed instance would only be marked as
    // pending while the sync test runs.
    Instance_Destroy(gone, gone, -1, false, true);
    ASSERT_EQ(local(0), -1.0);
    // The state loaded was saved while player 0 was the local one. The flag must nevertheless
    // follow this machine's setting, which now names player 1.
    ASSERT_TRUE(listener.LoadGameState(here.state.data(), int32_t(here.state.size()), here.ids.data(),
                                       int32_t(here.ids.size())));
    EXPECT_EQ(local(0), 0.0);
    EXPECT_EQ(local(1), 1.0);
}

// A networked back end of the test's own: every player's input is zero bits, the disconnect
// flags are the test's, and the chats sent are kept.
class LeaverBackend final : public Backend {
public:
    // Static because the session owns the back end: a test can set the flags or read the chats
    // without holding the object. The values outlast a test, so those that depend on them reset
    // them first.
    static inline uint32_t s_flags = 0;
    static inline std::vector<std::string> s_chats;
    int32_t SendChat(const char* text, uint32_t destination) override
    {
        // Kept as a signed number, so that a chat to everyone reads as -1 in the comparison.
        s_chats.push_back(std::string(text) + " to " + std::to_string(int32_t(destination)));
        return kErrorOk;
    }
    int32_t AddPlayer(const RollbackPlayer&, int32_t* handle) override
    {
        *handle = 0;
        return kErrorOk;
    }
    int32_t AddLocalInput(int32_t, const uint8_t*, int32_t) override { return kErrorOk; }
    int32_t SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags) override
    {
        // Answers at once for any frame, so the game never has to wait for a peer. In the flags
        // written next, bit n stands for player n.
        std::memset(values, 0, size_t(size));
        *disconnectFlags = s_flags;
        return kErrorOk;
    }
};

// Until the hook is cleared, rollback_create_game(n, false) makes its game on a LeaverBackend.
void MakeNetworkedGamesOnALeaverBackend()
{
    // The session takes ownership of what the hook returns. The hook is global, so a test clears
    // it again as soon as its game is made.
    RollbackSession_Hooks().networked = [](SessionListener*, const char*, int32_t, int32_t, uint16_t, uint64_t, bool,
                                           bool) -> std::unique_ptr<Backend> {
        return std::make_unique<LeaverBackend>();
    };
}

// A leaver's object goes at the first frame whose disconnect flags name it, inside the frame (so
// a rollback to an earlier frame replays the removal), not when the disconnection is reported; a
// room change makes no object for it.
TEST_F(RollbackGame, ALeaverIsRemovedAtTheFrameItsDisconnectFlagsSay)
{
    MakeNetworkedGamesOnALeaverBackend();
    LeaverBackend::s_flags = 0;
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(3), Bool(false)}), "");
    RollbackSession_Hooks().networked = nullptr;
    ASSERT_NE(dynamic_cast<LeaverBackend*>(Rollback_Session()->Backend()), nullptr);
    Rollback::TWSessionListener& listener = *Rollback_Listener();
    // A networked game is brought up by events in this order: the local player is assigned, the
    // peers connect, the player records are added, and only then is it reported as running, which
    // makes the player objects.
    RollbackEvent event{};
    event.code = RollbackEvent_PlayerAssigned;
    event.u.assigned.player = 0;
    event.u.assigned.playerCount = 3;
    listener.OnEvent(event);
    for (int32_t peer : {1, 2}) {
        event = RollbackEvent{};
        event.code = RollbackEvent_ConnectedToPeer;
        event.u.connected.player = peer;
        listener.OnEvent(event);
    }
    // The service's records of the three players.
    for (int32_t player : {0, 1, 2}) RollbackPlayers_Add(player, 0);
    event = RollbackEvent{};
    event.code = RollbackEvent_Running;
    listener.OnEvent(event);
    RollbackGlobals& g = Rollback_Globals();
    ASSERT_EQ(g.playerObjects.size(), 3u);
    // The id is noted now and must stay the same to the end, through the removal, the load and the
    // replay.
    const int32_t leaver = g.playerObjects.at(2);
    // Looks through the instances that a save would hold, not through the whole room: one waiting
    // for its destruction is still in the room but no longer counts.
    const auto present = [&] {
        for (CInstance* instance : RollbackState_SavedInstances())
            if (instance->m_id == leaver) return true;
        return false;
    };
    ASSERT_TRUE(present());
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(g.currentFrame, 3);
    uint8_t* state = nullptr;
    void* ids = nullptr;
    int32_t length = 0, idLength = 0;
    // Saved with frame 3 still to run, before the disconnection is known, so that the test can
    // come back to it.
    ASSERT_TRUE(listener.SaveGameState(&state, &length, &ids, &idLength));

    // The report of the disconnection alone removes nothing.
    event = RollbackEvent{};
    event.code = RollbackEvent_DisconnectedFromPeer;
    event.u.disconnected.player = 2;
    listener.OnEvent(event);
    EXPECT_EQ(g.players.at(2).status, "DISCONNECTED");
    // Runs frame 3 with no flag set. The status already says disconnected, and still the object
    // has to stay.
    Frame();
    EXPECT_TRUE(present()) << "frame 3 still had the leaver's inputs";
    // Bit 2 names player 2, the leaver. The frame run next is frame 4.
    LeaverBackend::s_flags = 1u << 2;
    Frame();
    EXPECT_FALSE(present()) << "frame 4 is the first without them";
    // The instance can still be found by its id because its destruction waits, stamped with frame
    // 4. That is what allows the rollback below to bring it back.
    CInstance* pending = FindInstanceById(leaver);
    ASSERT_NE(pending, nullptr);
    EXPECT_NE(pending->m_instanceFlags & INSTANCE_DESTROY_PENDING, 0u);
    EXPECT_EQ(pending->m_destroyFrame, 4);

    // Back to frame 3, before it left: it is there again, and the replayed frame 4 removes it again.
    LeaverBackend::s_flags = 0;
    // The flags were cleared first, as the replayed frame 3 must see what the first run of it saw.
    // The buffers are freed only after the load has read them.
    ASSERT_TRUE(listener.LoadGameState(state, length, ids, idLength));
    listener.FreeBuffer(state);
    listener.FreeBuffer(ids);
    EXPECT_TRUE(present());
    // Replays frame 3, which still has the leaver, and the second call, with the flag set again,
    // replays frame 4, which removes it. The frames are advanced directly, without the hook's
    // drawing and polling.
    ASSERT_TRUE(Rollback_AdvanceFrame());
    EXPECT_TRUE(present());
    LeaverBackend::s_flags = 1u << 2;
    ASSERT_TRUE(Rollback_AdvanceFrame());
    EXPECT_FALSE(present());

    // A room change later makes objects for the players still in the game only.
    m_console.Clear();
    Rollback_CreatePlayerObjects();
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Creating 2 player objects in room.\n"));
    // The leaver's entry keeps its old id; it is neither erased nor pointed at a new object.
    EXPECT_EQ(g.playerObjects.at(2), leaver);
}

// A spectator's connection (its events name 1000 and up) is told, but makes it no player: no
// object of its own, and nothing the start waits for.
TEST_F(RollbackGame, ASpectatorConnectedIsNoPlayerOfTheGame)
{
    MakeNetworkedGamesOnALeaverBackend();
    LeaverBackend::s_flags = 0;
    EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
    EXPECT_EQ(Raised("rollback_create_game", {Real(2), Bool(false)}), "");
    RollbackSession_Hooks().networked = nullptr;
    Rollback::TWSessionListener& listener = *Rollback_Listener();
    RollbackEvent event{};
    event.code = RollbackEvent_PlayerAssigned;
    event.u.assigned.player = 0;
    event.u.assigned.playerCount = 2;
    listener.OnEvent(event);
    m_console.Clear();
    // One real peer, then the lowest spectator handle and one 31 above it, so the rule is tried
    // beyond the first value.
    for (int32_t peer : {1, kSpectatorHandleBase, kSpectatorHandleBase + 31}) {
        event = RollbackEvent{};
        event.code = RollbackEvent_ConnectedToPeer;
        event.u.connected.player = peer;
        listener.OnEvent(event);
    }
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Connected to player 1000.\n"));
    RollbackGlobals& g = Rollback_Globals();
    // The start waits for a player record of each player entered here (OnAllPlayersReady).
    ASSERT_EQ(g.playerObjects.size(), 1u);
    // The one entry is the real peer's. The local player 0 gets its own only when the game starts.
    EXPECT_EQ(g.playerObjects.count(1), 1u);
    for (int32_t player : {0, 1}) RollbackPlayers_Add(player, 0);
    event = RollbackEvent{};
    event.code = RollbackEvent_Running;
    listener.OnEvent(event);
    // The start goes through with records for the two players alone and makes two objects, none of
    // them for a spectator.
    EXPECT_THAT(m_console.GetText(), testing::HasSubstr("Creating 2 player objects in room.\n"));
    EXPECT_EQ(g.playerObjects.size(), 2u);
}

// A start reported after the session was refused, or before any player was this machine's,
// starts nothing: no player objects for no one, no "Failed to get user info" error.
TEST_F(RollbackGame, NoGameStartsAfterARefusalOrWithoutALocalPlayer)
{
    // Both passes send the same running event to a two-player game. In the first the session has
    // been refused beforehand; in the second no player was ever assigned to this machine.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "after Game is full" : "without a local player");
        MakeNetworkedGamesOnALeaverBackend();
        EXPECT_EQ(Raised("rollback_define_player", {Real(kPlayer)}), "");
        EXPECT_EQ(Raised("rollback_create_game", {Real(2), Bool(false)}), "");
        RollbackSession_Hooks().networked = nullptr;
        Rollback::TWSessionListener& listener = *Rollback_Listener();
        m_console.Clear();
        RollbackEvent event{};
        if (refused) {
            event.code = RollbackEvent_GameFull;
            listener.OnEvent(event);
        }
        event = RollbackEvent{};
        event.code = RollbackEvent_Running;
        // The start is turned down without an error reaching the caller; the reason is only told
        // on the console.
        EXPECT_EQ(RaisedByCall([&] { listener.OnEvent(event); }), "");
        const RollbackGlobals& g = Rollback_Globals();
        EXPECT_EQ(g.running, 0);
        EXPECT_TRUE(g.playerObjects.empty());
        EXPECT_THAT(m_console.GetText(), testing::Not(testing::HasSubstr("Game is running!")));
        EXPECT_THAT(m_console.GetText(),
                    testing::HasSubstr(refused ? "The game does not start: the session has ended.\n"
                                               : "The game does not start: it has no local player.\n"));
        // The second pass makes its own game, and the definitions it repeats would otherwise meet
        // the one left over from the first.
        Rollback_FreeRun();
    }
}

// A chat reaches the back end once the game is connected: to one player, or to everyone (-1).
TEST_F(RollbackGame, AChatIsSentThroughTheBackEndOnceConnected)
{
    MakeNetworkedGamesOnALeaverBackend();
    // The list is shared by all the tests that use this back end, and the last check compares it
    // as a whole.
    LeaverBackend::s_chats.clear();
    EXPECT_EQ(Raised("rollback_create_game", {Real(2), Bool(false)}), "");
    RollbackSession_Hooks().networked = nullptr;
    // The game exists here but no player has been assigned yet, so the call raises an error and
    // nothing may reach the back end.
    EXPECT_EQ(Raised("rollback_chat", {Text("early")}),
              "Could not call rollback_chat before fully connected to the game. Try waiting for the "
              "rollback_game_info event.");
    RollbackEvent event{};
    // In this test the assignment alone is enough to count as connected: no peer has to connect
    // and no frame has to run.
    event.code = RollbackEvent_PlayerAssigned;
    event.u.assigned.player = 0;
    event.u.assigned.playerCount = 2;
    Rollback_Listener()->OnEvent(event);
    EXPECT_EQ(Raised("rollback_chat", {Text("hello all")}), "");
    EXPECT_EQ(Raised("rollback_chat", {Text("hello one"), Real(1)}), "");
    // The early chat is missing from the list, and the chat without a player argument went to -1,
    // everyone.
    EXPECT_EQ(LeaverBackend::s_chats, (std::vector<std::string>{"hello all to -1", "hello one to 1"}));
}

// A direct session's back end: no relay to carry chat, so it answers "not supported".
class DirectBackend final : public Backend {
public:
    // SendChat is left to the base class here, which is how this back end comes to refuse chat.
    int32_t AddPlayer(const RollbackPlayer&, int32_t* handle) override
    {
        *handle = 0;
        return kErrorOk;
    }
    int32_t AddLocalInput(int32_t, const uint8_t*, int32_t) override { return kErrorOk; }
    // Never has inputs ready. The chat test needs none, since it runs no frame.
    int32_t SyncInput(uint8_t*, int32_t, uint32_t*) override { return kErrorNotSynchronized; }
};

// Chat in a game whose peers are connected directly is neither dropped in silence nor an error
// that stops the script: the debug console says once that chat needs a relay.
TEST_F(RollbackGame, AChatWithoutARelayIsToldOnceAndTheGameGoesOn)
{
    RollbackSession_Hooks().networked = [](SessionListener*, const char*, int32_t, int32_t, uint16_t, uint64_t, bool,
                                           bool) -> std::unique_ptr<Backend> { return std::make_unique<DirectBackend>(); };
    EXPECT_EQ(Raised("rollback_create_game", {Real(2), Bool(false)}), "");
    RollbackSession_Hooks().networked = nullptr;
    RollbackEvent event{};
    event.code = RollbackEvent_PlayerAssigned;
    event.u.assigned.player = 0;
    event.u.assigned.playerCount = 2;
    Rollback_Listener()->OnEvent(event);
    m_console.Clear();
    // Two chats, one to everyone and one to a single player. Neither raises an error, and together
    // they may give the notice only once.
    EXPECT_EQ(Raised("rollback_chat", {Text("hello all")}), "");
    EXPECT_EQ(Raised("rollback_chat", {Text("hello one"), Real(1)}), "");
    const std::string told = "rollback_chat: chat needs a relay server and this game's session has none, so no chat "
                             "is sent.\n";
    const std::string text = m_console.GetText();
    ASSERT_NE(text.find(told), std::string::npos) << text;
    // Searches again from one character past the first notice, so that any second one would be
    // found.
    EXPECT_EQ(text.find(told, text.find(told) + 1), std::string::npos) << "told more than once: " << text;
    // A chat that cannot be sent does not end the session.
    EXPECT_EQ(Rollback_Globals().ended, 0);
}

} // namespace
