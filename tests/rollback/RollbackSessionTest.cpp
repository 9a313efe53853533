// The session facade: the back end it makes for each kind of game, the replacement of an earlier
// one, each request forwarded with its answer, and the answers without a back end.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/rollback/SinglePlayerBackend.h"
#include "net/rollback/SyncTestBackend.h"
#include "rollback/RollbackSession.h"

namespace {

using namespace rollback;

// Answers true to each request, so a failure met in these tests can't come from the listener. Its
// saved state is one zero byte, with four zero bytes as the id list.
class NullListener final : public SessionListener {
public:
    bool SaveGameState(uint8_t** buffer, int32_t* length, void** idList, int32_t* idListLength) override
    {
        *buffer = new uint8_t[1]{0};
        *length = 1;
        *idList = new uint8_t[4]{};
        *idListLength = 4;
        return true;
    }
    bool LoadGameState(const uint8_t*, int32_t, const void*, int32_t) override { return true; }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    // Matches the new[] of uint8_t in SaveGameState, which makes both the state and the id list;
    // another kind of allocation there would need another release here.
    void FreeBuffer(void* block) override { delete[] static_cast<uint8_t*>(block); }
    bool AdvanceFrame() override { return true; }
    bool OnEvent(const RollbackEvent&) override { return true; }
    bool OnAllPlayersReady() override { return true; }
};

// Answers 40 + the operation's number and records which one was called; counts its deletion.
class RecordingBackend final : public Backend {
public:
    // The list is borrowed and must outlive the back end, because the destructor still writes to
    // it. The fixture holds it and the sessions are locals of the tests, so they go first.
    explicit RecordingBackend(std::vector<std::string>* calls) : m_calls(calls) {}
    ~RecordingBackend() override { m_calls->push_back("deleted"); }
    int32_t DoPoll() override { return Call("DoPoll", 1); }
    int32_t AddPlayer(const RollbackPlayer&, int32_t*) override { return Call("AddPlayer", 2); }
    int32_t AddLocalInput(int32_t, const uint8_t*, int32_t) override { return Call("AddLocalInput", 3); }
    int32_t SyncInput(uint8_t*, int32_t, uint32_t*) override { return Call("SyncInput", 4); }
    int32_t AdvanceFrame() override { return Call("AdvanceFrame", 5); }
    int32_t SetFrameDelay(int32_t) override { return Call("SetFrameDelay", 8); }
    int32_t SetRandomInput(uint8_t) override { return Call("SetRandomInput", 12); }
    int32_t SyncOnFrame(uint8_t) override { return Call("SyncOnFrame", 13); }
    int32_t StartGame() override { return Call("StartGame", 14); }
    int32_t SetPlayerPrefs(const uint8_t*, uint32_t, uint32_t) override { return Call("SetPlayerPrefs", 16); }
    int32_t SetLocalPlayerPrefs(const uint8_t*, uint32_t) override { return Call("SetLocalPlayerPrefs", 17); }
    int32_t SetExtraNetworkLatency(int32_t) override { return Call("SetExtraNetworkLatency", 19); }
    int32_t GetConfirmedFrame() override { return Call("GetConfirmedFrame", 20); }
    // Keeps what it was given, so the test can tell that the arguments arrive and not just the
    // call. The destination is written as a signed number: 2 gives "hello to 2", and 0xFFFFFFFF
    // would give "-1".
    int32_t SendChat(const char* text, uint32_t destination) override
    {
        chat = std::string(text) + " to " + std::to_string(int32_t(destination));
        return Call("SendChat", 15);
    }
    std::string chat;
    void UpdateNetworkInfo(const RollbackNetworkInfo* info) override
    {
        m_calls->push_back("UpdateNetworkInfo");
        given = info;
    }
    const RollbackNetworkInfo* given = nullptr;

private:
    // With slots from 1 to 20 the answers run from 41 to 60, so none can be taken for the 1 or -1
    // that a session gives without a back end.
    int32_t Call(const char* name, int32_t slot)
    {
        m_calls->push_back(name);
        return 40 + slot;
    }
    std::vector<std::string>* m_calls;
};

// Recording has no parameter for the list, so it finds it here. SetUp points this at the fixture's
// list before a test starts a session, and TearDown clears it.
std::vector<std::string>* s_calls = nullptr;
// The provider's manual start and preferences flags, as it was last given them.
std::pair<bool, bool> s_roomFlags;

std::unique_ptr<Backend> Recording(SessionListener*, const char*, int32_t, int32_t, uint16_t, uint64_t,
                                   bool manualStart, bool playerPrefs)
{
    s_roomFlags = {manualStart, playerPrefs};
    return std::make_unique<RecordingBackend>(s_calls);
}

class RollbackSessionFacade : public testing::Test {
protected:
    void SetUp() override { s_calls = &m_calls; }
    void TearDown() override
    {
        // The hooks outlive the test, so a provider left here would give a later test a back end
        // where it expects none.
        RollbackSession_Hooks() = {};
        s_calls = nullptr;
    }

    // One request of the session: the name RecordingBackend logs for it, the call, and the answer
    // expected without a back end. The name is the back end's, so the entry that calls Idle is
    // named DoPoll.
    struct Operation {
        const char* name;
        std::function<int32_t(RollbackSession&)> call;
        int32_t withoutBackend;
    };
    // The order of this table counts: the slot numbers in the forwarding test are matched to it by
    // position. The arguments are static so that the lambdas can use them without a capture and
    // find them still there when they run after this returns.
    static std::vector<Operation> Operations()
    {
        static uint8_t bytes[4] = {};
        static uint32_t flags = 0;
        static int32_t handle = 0;
        return {
            {"AddLocalInput", [](RollbackSession& s) { return s.AddLocalInput(0, bytes, 1); }, 1},
            {"AddPlayer", [](RollbackSession& s) { return s.AddPlayer(RollbackPlayer{}, &handle); }, 1},
            {"AdvanceFrame", [](RollbackSession& s) { return s.AdvanceFrame(); }, 1},
            {"GetConfirmedFrame", [](RollbackSession& s) { return s.GetConfirmedFrame(); }, -1},
            {"DoPoll", [](RollbackSession& s) { return s.Idle(); }, 1},
            {"SetExtraNetworkLatency", [](RollbackSession& s) { return s.SetExtraNetworkLatency(5); }, 1},
            {"SetFrameDelay", [](RollbackSession& s) { return s.SetFrameDelay(2); }, 1},
            {"SetLocalPlayerPrefs", [](RollbackSession& s) { return s.SetLocalPlayerPrefs(bytes, 4); }, 1},
            {"SetPlayerPrefs", [](RollbackSession& s) { return s.SetPlayerPrefs(bytes, 4, 1); }, 1},
            {"StartGame", [](RollbackSession& s) { return s.StartGame(); }, 1},
            {"SyncOnFrame", [](RollbackSession& s) { return s.SyncOnFrame(1); }, 1},
            {"SyncInput", [](RollbackSession& s) { return s.SyncInput(bytes, 4, &flags); }, 1},
            {"SetRandomInput", [](RollbackSession& s) { return s.SetRandomInput(1); }, 1},
            {"SendChat", [](RollbackSession& s) { return s.SendChat("hello", 2); }, 1},
        };
    }

    std::vector<std::string> m_calls;
    NullListener m_listener;
};

TEST_F(RollbackSessionFacade, WithoutABackEndEveryRequestAnswersForIt)
{
    RollbackSession session;
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(operation.call(session), operation.withoutBackend);
    }
    // A networked game without a provider has no back end either.
    session.NetworkInfo().saved_instances = 7;
    // Two players ask for a networked game while the provider hook is empty. The 7 put in the
    // record beforehand shows whether a start that makes no back end clears it.
    session.StartSession(&m_listener, kRollbackGameName, 2, 2, 7000, 0, 0, 0);
    EXPECT_EQ(session.Backend(), nullptr);
    EXPECT_EQ(session.Idle(), 1);
    EXPECT_EQ(session.NetworkInfo().saved_instances, 7) << "the record is left as it was";
}

TEST_F(RollbackSessionFacade, EachRequestReachesItsOperationWithTheAnswerUnchanged)
{
    RollbackSession_Hooks().networked = Recording;
    RollbackSession session;
    session.StartSession(&m_listener, kRollbackGameName, 2, 2, 7000, 0, 0, 0);
    ASSERT_NE(session.Backend(), nullptr);
    // In the order of Operations(): AddLocalInput comes first with slot 3 and must answer 43,
    // GetConfirmedFrame comes fourth with slot 20 and must answer 60. A new entry there needs its
    // number here at the same place.
    const int32_t slots[] = {3, 2, 5, 20, 1, 19, 8, 17, 16, 14, 13, 4, 12, 15};
    int i = 0;
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        m_calls.clear();
        EXPECT_EQ(operation.call(session), 40 + slots[i++]);
        ASSERT_FALSE(m_calls.empty());
        // Just the first entry is compared, since Idle logs UpdateNetworkInfo after DoPoll; the
        // full pair is checked below.
        EXPECT_EQ(m_calls[0], operation.name);
    }
    m_calls.clear();
    session.Idle();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"DoPoll", "UpdateNetworkInfo"}));
    EXPECT_EQ(static_cast<RecordingBackend*>(session.Backend())->chat, "hello to 2");
    EXPECT_EQ(static_cast<RecordingBackend*>(session.Backend())->given, &session.NetworkInfo())
        << "the back end refreshes the facade's own record";
}

TEST_F(RollbackSessionFacade, EachKindOfGameGetsItsBackEndAndReplacesTheLastOne)
{
    RollbackSession_Hooks().networked = Recording;
    RollbackSession session;
    // The room's manual start and preferences reach the provider as given.
    for (const auto& [manualStart, playerPrefs] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        session.StartSession(&m_listener, kRollbackGameName, 3, 2, 7000, 0, uint8_t(manualStart),
                             uint8_t(playerPrefs));
        EXPECT_EQ(s_roomFlags, std::pair(manualStart != 0, playerPrefs != 0));
    }
    EXPECT_NE(dynamic_cast<RecordingBackend*>(session.Backend()), nullptr);
    // One player is single player whatever the port and the game value.
    m_calls.clear();
    session.StartSession(&m_listener, kRollbackGameName, 1, 2, 9999, 12345, 0, 0);
    EXPECT_NE(dynamic_cast<SinglePlayerBackend*>(session.Backend()), nullptr);
    // The loop's four starts had logged deletions of their own, so the list was cleared first; now
    // it must show exactly one, that of the loop's last back end.
    EXPECT_EQ(m_calls, std::vector<std::string>{"deleted"});
    session.StartSyncTest(&m_listener, kRollbackGameName, 2, 2, 0, 0);
    // Kept for its address. The second start replaces the object, so it must not be used through
    // this pointer afterwards.
    Backend* first = session.Backend();
    EXPECT_NE(dynamic_cast<SyncTestBackend*>(first), nullptr);
    session.StartSyncTest(&m_listener, kRollbackGameName, 4, 1, 0, 0);
    EXPECT_NE(session.Backend(), first);
    EXPECT_NE(dynamic_cast<SyncTestBackend*>(session.Backend()), nullptr);
}

} // namespace
