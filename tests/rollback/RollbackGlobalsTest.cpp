// The process-wide rollback record: player information, preferences in the value encoding with
// their 800-byte limit, command-line values, the reset that keeps the settings, and the event
// struct held as a root.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "core/Error.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/PointerSet.h"
#include "lib/FileServices.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackSession.h"

namespace {

// Tests the process-wide rollback record through its free functions. The fixture swaps two
// file-service hooks so that command-line queries read this vector, and its tear-down puts back
// the hooks, a default-constructed record and a null session, because all three outlive a test.
// The tests set fields of the record directly or pass values in, then read back structs, blobs or
// fields. Refusals that throw arrive as RuntimeError and are compared by their text.
std::vector<std::string> s_arguments;

class RollbackRecord : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        RootHeldObjects_Forget();
        // Copied before the two assignments below; a later copy would hold the test's lambdas and
        // TearDown would put those back.
        m_hooks = FileServices_Hooks();
        FileServices_Hooks().parameterCount = [] { return int32_t(s_arguments.size()); };
        FileServices_Hooks().parameterString = [](int32_t i) {
            return i >= 0 && size_t(i) < s_arguments.size() ? s_arguments[size_t(i)].c_str() : nullptr;
        };
    }
    void TearDown() override
    {
        Rollback_Globals() = RollbackGlobals();
        Rollback_SetSession(nullptr);
        FileServices_Hooks() = m_hooks;
        WorldTest::TearDown();
    }
    static std::string Text(PTObjectBase* object, const char* name)
    {
        const RValue* value = object->FindValueByName(name);
        return value != nullptr && value->Kind() == VALUE_STRING ? value->AsString() : "<none>";
    }
    // Takes a plain function pointer, so the lambdas passed in cannot capture. An empty result
    // means that nothing was thrown.
    static std::string RaisedBy(void (*call)())
    {
        try {
            call();
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }

    FileServicesHooks m_hooks;
};

TEST_F(RollbackRecord, PlayersAreNamedAndTypedByTheirRecords)
{
    RollbackGlobals& g = Rollback_Globals();
    g.playerCount = 3;
    g.sessionType = kRollbackSyncTest;
    // Player 0 is added with type 0 and players 1 and 2 with type 1, which must read back as
    // "User" and "Guest".
    for (int32_t p = 0; p < 3; ++p) RollbackPlayers_Add(p, p == 0 ? 0 : 1);
    const char* types[] = {"User", "Guest", "Guest"};
    for (int32_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        PTObjectBase* info = Rollback_GetPlayerInfo(p);
        EXPECT_EQ(Text(info, "player_name"), "player " + std::to_string(p));
        EXPECT_EQ(Text(info, "player_type"), types[p]);
        EXPECT_EQ(g.players[p].status, "JOINED");
    }
    EXPECT_THAT(RaisedBy([] { Rollback_GetPlayerInfo(3); }), testing::HasSubstr("Info player_id 3 is out of range."));
    EXPECT_THAT(RaisedBy([] { Rollback_GetPlayerInfo(-1); }), testing::HasSubstr("Info player_id -1 is out of range."));
    // Without a record: a local name in local games, an error in a networked one.
    g.players.clear();
    // playerCount is still 3, so id 2 passes the range check and reaches the case of a player with
    // no record.
    EXPECT_EQ(Text(Rollback_GetPlayerInfo(2), "player_name"), "local player 2");
    g.sessionType = kRollbackMultiplayer;
    EXPECT_THAT(RaisedBy([] { Rollback_GetPlayerInfo(1); }),
                testing::HasSubstr("Failed to get user info for player_id 1."));
}

TEST_F(RollbackRecord, PreferencesTravelInTheValueEncodingUpTo800Bytes)
{
    PTObjectBase* prefs = Rollback_NewStruct();
    prefs->AddString("colour", "red", 0);
    prefs->AddReal("volume", 0.5, 0);
    RValue value;
    RValue_MakeObject(&value, prefs);
    RollbackPrefsBlob blob;
    ASSERT_TRUE(RollbackPrefs_Serialize(&blob, value));
    EXPECT_EQ(blob.valid, 1);
    RValue back;
    RValue_MakeUndefined(&back);
    RollbackPrefs_Deserialize(blob, &back);
    ASSERT_EQ(back.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Text(back.AsObject(), "colour"), "red");
    RValue_Free(&back);

    // A string's encoding is its kind word, its text and the terminator.
    struct Case {
        size_t textLength;
        bool fits;
    };
    // The limit is met exactly: 4 + 795 + 1 = 800 bytes fits, while 796 characters need 801 and
    // are refused.
    for (const Case c : {Case{795, true}, Case{796, false}}) {
        SCOPED_TRACE(c.textLength);
        // Starts as a copy of the good blob, so that a refusal can be seen to leave the old length
        // in place.
        RollbackPrefsBlob kept = blob;
        RValue text;
        RValue_MakeString(&text, std::string(c.textLength, 'x').c_str());
        uint32_t needed = 0;
        EXPECT_EQ(RollbackPrefs_Serialize(&kept, text, &needed), c.fits);
        // The needed size is reported for the refused text as well, so a caller can say how far
        // over the limit it was.
        EXPECT_EQ(needed, 4 + c.textLength + 1);
        EXPECT_EQ(kept.length, c.fits ? needed : blob.length);
        RValue_Free(&text);
    }
}

TEST_F(RollbackRecord, CommandLineValuesMatchTheBeginningOfAnArgument)
{
    // The value is what follows the first '=' of the first matching argument: "api_envx=a=b" gives
    // "a=b", and "api_env=second" wins over "api_env=third". An argument without '=' gives an
    // empty value.
    struct Case {
        std::vector<std::string> arguments;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {{"runner", "api_env=dev"}, "api_env", "dev"},
        {{"runner", "api_envx=a=b"}, "api_env", "a=b"},
        {{"api_env=first", "api_env"}, "api_env", ""}, // the program's own name is not read
        {{"runner", "other=1", "api_env=second", "api_env=third"}, "api_env", "second"},
        {{"runner", "api_env="}, "api_env", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        s_arguments = c.arguments;
        EXPECT_EQ(Rollback_GetCommandLineValue(c.name), c.value);
    }
    s_arguments.clear();
}

TEST_F(RollbackRecord, TheResetKeepsTheSettingsThatOutliveAGame)
{
    RollbackGlobals& g = Rollback_Globals();
    g.created = 1;
    g.playerCount = 2;
    g.sessionType = kRollbackSyncTest;
    g.currentFrame = 99;
    g.playerObject = 4;
    g.playerLayer = "Instances";
    g.frameDelay = 3;
    g.extraLatency = 20;
    g.displayEvents = 0;
    g.randomInput = 0;
    g.manualStart = 1;
    g.usePrefs = 1;
    Rollback_SetSession(std::make_unique<RollbackSession>());
    PTObjectBase global;
    GlobalObject = &global;
    ObjectContainer_CreateRoot();
    PTObjectBase* param = Rollback_NewStruct();
    g.SetEventParam(param);
    EXPECT_TRUE(PointerSet_Contains(&ObjectContainer_Root()->m_set, param));
    // Sets ended to 1, so the zero expected after the reset shows a real change.
    Rollback_EndGame();
    EXPECT_EQ(g.ended, 1);
    Rollback_ResetGlobals();
    // The reset has to take the struct out of the root set as well as forget the pointer; a
    // leftover entry would go on holding it.
    EXPECT_FALSE(PointerSet_Contains(&ObjectContainer_Root()->m_set, param));
    EXPECT_EQ(g.EventParam(), nullptr);
    EXPECT_EQ(Rollback_Session(), nullptr);
    EXPECT_EQ(g.created, 0);
    EXPECT_EQ(g.ended, 0);
    EXPECT_EQ(g.playerCount, 0);
    EXPECT_EQ(g.sessionType, kRollbackNoSession);
    EXPECT_EQ(g.currentFrame, 0);
    EXPECT_EQ(g.usePrefs, 0);
    EXPECT_EQ(g.playerObject, 4);
    EXPECT_EQ(g.playerLayer, "Instances");
    EXPECT_EQ(g.frameDelay, 3);
    EXPECT_EQ(g.extraLatency, 20);
    EXPECT_EQ(g.displayEvents, 0);
    EXPECT_EQ(g.randomInput, 0);
    EXPECT_EQ(g.manualStart, 1);
    EXPECT_EQ(Rollback_ApiHost(), "localhost");
    ObjectContainer_ClearRoot();
    // The global object is a local of this test, so the pointer must not outlast it.
    GlobalObject = nullptr;
}

} // namespace
