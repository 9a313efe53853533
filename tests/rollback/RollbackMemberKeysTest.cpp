// The saved state names members by their names, not by the order a process first met them. Two
// processes' name tables (made one after the other here) that met the same names in different
// orders save the same game to the same bytes and read each other's values by name; a name the
// reading process never met is read past with an error.

#include <cstring>
#include <string>
#include <vector>

#include "RollbackTestValues.h"
#include "WorldTestSupport.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableNames.h"
#include "lib/Buffer.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackMemberKeys.h"
#include "rollback/RollbackStateReader.h"
#include "rollback/RollbackStateWriter.h"
#include "script/Links.h"

namespace {

// The names the game's members use, in the order one machine met them; the other met the chat
// event's keys first ("message", "from", "to" arrived before its game started).
const std::vector<const char*> kFirstOrder = {"player_name", "player_id", "points", "stats", "hp",
                                              "message",     "from",      "to"};
const std::vector<const char*> kSecondOrder = {"message", "from", "to", "hp", "stats", "points", "player_id",
                                               "player_name"};

class RollbackMemberKeying : public WorldTest, protected RollbackTestValues {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        AddObject(0, -1, "obj_player");
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        // Later tests find a fresh table, as a load would give them.
        NewNameTable({});
    }

    // A process's name table: made anew, then the names met in the given order.
    static void NewNameTable(const std::vector<const char*>& order)
    {
        Code_Variable_Init(0, 0);
        twl::Links_Forget();
        for (const char* name : order) Code_Variable_FindOrAdd(name);
    }
    static int32_t Id(const char* name) { return Code_Variable_FindOrAdd(name); }
    static void Set(PTObjectBase* object, const char* name, const RValue& value)
    {
        RValue_CopyWithRef(object->FindOrCreateVariable(Id(name)), &value);
    }
    static double RealOf(PTObjectBase* object, const char* name)
    {
        const RValue* value = object->FindVariable(Code_Variable_Find(nullptr, name));
        return value != nullptr ? value->val : -1.0;
    }

    // The same game on either machine: a managed player with its members set in one order and
    // a struct of two more, saved at frame 7.
    std::vector<uint8_t> SaveTheGame(int32_t instanceId)
    {
        CInstance* player = MakeInstance(0, instanceId);
        player->SetFlag(INSTANCE_MANAGED, true);
        Set(player, "player_name", Text("player 0"));
        Set(player, "player_id", Real(0));
        Set(player, "points", Real(3));
        PTObjectBase* stats = Struct();
        Set(stats, "hp", Real(7));
        Set(stats, "message", Text("hello"));
        Set(player, "stats", Object(stats));
        const uint8_t input[2] = {1, 2};
        std::vector<uint8_t> state, ids;
        EXPECT_TRUE(RollbackState_SaveGame(7, input, 2, &state, &ids));
        // The second machine's save finds only its own player.
        player->SetFlag(INSTANCE_MANAGED, false);
        return state;
    }
};

TEST_F(RollbackMemberKeying, TwoMachinesThatMetTheNamesInOtherOrdersSaveTheSameBytes)
{
    NewNameTable(kFirstOrder);
    const int32_t firstPointsId = Id("points");
    const std::vector<uint8_t> first = SaveTheGame(100001);
    NewNameTable(kSecondOrder);
    ASSERT_NE(Id("points"), firstPointsId) << "the two tables must give the names other ids";
    std::vector<uint8_t> second = SaveTheGame(100002);
    EXPECT_EQ(first, second);

    // The second machine's state, read back into a new instance of its own, has its members under
    // its own ids.
    Buffer_Standard buffer(second.data(), int32_t(second.size()), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(second.size());
    buffer.m_cursor = 8;
    std::vector<CInstance*> read;
    std::vector<std::string> errors;
    RollbackState_ReadDetachedInstances(buffer, &read, &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(RealOf(read[0], "points"), 3.0);
    EXPECT_EQ(RealOf(read[0], "player_id"), 0.0);
    const RValue* name = read[0]->FindVariable(Id("player_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->AsString(), "player 0");
    const RValue* stats = read[0]->FindVariable(Id("stats"));
    ASSERT_TRUE(stats != nullptr && stats->Kind() == VALUE_OBJECT);
    EXPECT_EQ(RealOf(stats->pObj, "hp"), 7.0);
    for (CInstance* instance : read) delete instance;
}

TEST_F(RollbackMemberKeying, AValueSentByOneMachineIsReadByNameOnAnother)
{
    // A player's preferences, encoded where "color" and "volume" were met in one order...
    NewNameTable({"volume", "color", "shade"});
    PTObjectBase* prefs = Struct();
    Set(prefs, "color", Real(3));
    Set(prefs, "volume", Real(0.5));
    Set(prefs, "shade", Real(9));
    RValue value = Object(prefs);
    RollbackPrefsBlob blob;
    ASSERT_TRUE(RollbackPrefs_Serialize(&blob, value));

    // ...and decoded where they were met in the other, and "shade" never: it is read past.
    NewNameTable({"color", "points", "volume"});
    std::vector<uint8_t> bytes(blob.data, blob.data + blob.length);
    Buffer_Standard buffer(bytes.data(), int32_t(bytes.size()), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(bytes.size());
    RollbackStateReader reader;
    RValue decoded;
    RValue_MakeUndefined(&decoded);
    reader.ReadValue(buffer, nullptr, nullptr, &decoded);
    ASSERT_EQ(decoded.Kind(), VALUE_OBJECT);
    EXPECT_EQ(RealOf(decoded.pObj, "color"), 3.0);
    EXPECT_EQ(RealOf(decoded.pObj, "volume"), 0.5);
    EXPECT_EQ(Code_Variable_Find(nullptr, "shade"), -1);
    ASSERT_EQ(reader.Errors().size(), 1u);
    EXPECT_NE(reader.Errors()[0].find("Unknown member key"), std::string::npos) << reader.Errors()[0];
    EXPECT_EQ(buffer.m_cursor, int32_t(bytes.size())) << "the whole value is read";
    EXPECT_FALSE(reader.Exhausted());
}

TEST_F(RollbackMemberKeying, BuiltInIdsAreTheirOwnKeysAndNamedIdsHaveNegativeOnes)
{
    NewNameTable({"alpha", "beta"});
    EXPECT_EQ(RollbackMember_Key(3), 3);
    EXPECT_EQ(RollbackMember_Id(3), 3);
    const int32_t alpha = RollbackMember_Key(Id("alpha"));
    EXPECT_LT(alpha, 0);
    EXPECT_NE(alpha, RollbackMember_Key(Id("beta")));
    EXPECT_EQ(RollbackMember_Id(alpha), Id("alpha"));
    // The key is the name's alone: a table that met other names first gives the same.
    NewNameTable({"gamma", "beta", "alpha"});
    EXPECT_EQ(RollbackMember_Key(Id("alpha")), alpha);
    EXPECT_EQ(RollbackMember_Id(alpha), Id("alpha"));
    // A name met after the last key was made is still found from its key.
    const int32_t delta = RollbackMember_Key(Id("delta"));
    NewNameTable({"delta"});
    EXPECT_EQ(RollbackMember_Id(delta), Id("delta"));
    EXPECT_EQ(RollbackMember_Id(int32_t(0x80000001u)), -1);
}

} // namespace
