// What the single-player and sync-test back ends share: the start of the game, preferences,
// chat and the range of player numbers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CounterGame.h"
#include "net/rollback/SinglePlayerBackend.h"
#include "net/rollback/SyncTestBackend.h"

using namespace rollback;

namespace {

// Runs the same expectations against both local back ends, built through a table of factories so
// that a test can loop over them or pick one by name. A CounterGame receives the events the back
// end posts, and the tests read its list to see what happened and how often. A session starts from
// DoPoll, not from construction; with a manual start or preferences it also needs StartGame, and
// with preferences those must be set before that. The game is declared before the back end that
// holds its pointer, so it is destroyed after it.
struct Kind {
    const char* name;
    std::unique_ptr<LocalBackend> (*make)(CounterGame* game, bool manualStart, bool playerPrefs);
};

// The order matters: PlayerNumbersCountFromOne picks entries by index, 0 for single player and 1
// for sync test.
const Kind kKinds[] = {
    {"single player",
     [](CounterGame* game, bool manualStart, bool playerPrefs) -> std::unique_ptr<LocalBackend> {
         return std::make_unique<SinglePlayerBackend>(game, manualStart, playerPrefs);
     }},
    {"sync test",
     [](CounterGame* game, bool manualStart, bool playerPrefs) -> std::unique_ptr<LocalBackend> {
         // The 2 is the number of players, which is why player number 2 is accepted here and
         // refused by the single-player back end.
         return SyncTestBackend::Create(game, "game", 2, 1, manualStart, playerPrefs);
     }},
};

// Counts instead of looking for one, so that a Running event posted twice is noticed.
int RunningEvents(const CounterGame& game)
{
    int count = 0;
    for (const RollbackEvent& event : game.events) count += event.code == RollbackEvent_Running;
    return count;
}

TEST(RollbackLocalBackend, TheGameRunsAtOnceOrAfterStartGameAndThePreferences)
{
    const struct {
        const char* name;
        bool manualStart;
        bool playerPrefs;
    } starts[] = {{"at once", false, false}, {"manual start", true, false}, {"preferences", false, true}};
    for (const Kind& kind : kKinds) {
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(kind.name) + ", " + start.name);
            CounterGame game;
            auto backend = kind.make(&game, start.manualStart, start.playerPrefs);
            const uint8_t byte = 1;
            // Input is refused before the first poll even in the "at once" case, since nothing
            // runs until then.
            EXPECT_EQ(backend->AddLocalInput(0, &byte, 1), kErrorNotSynchronized);
            backend->DoPoll();
            const bool waits = start.manualStart || start.playerPrefs;
            EXPECT_EQ(RunningEvents(game), waits ? 0 : 1);
            if (start.playerPrefs) {
                // Must come before the preferences are set: the same call succeeds further down
                // once they are.
                EXPECT_EQ(backend->StartGame(), kErrorInvalidRequest) << "no preferences yet";
                std::vector<uint8_t> prefs(801, 0x5A);
                // 800 bytes is the longest accepted. The refused call with 801 must not count as
                // having set them.
                EXPECT_EQ(backend->SetLocalPlayerPrefs(prefs.data(), 801), kErrorPrefsTooLong);
                EXPECT_EQ(backend->SetLocalPlayerPrefs(prefs.data(), 800), kErrorOk);
                ASSERT_FALSE(game.events.empty());
                const RollbackEvent& posted = game.events.back();
                EXPECT_EQ(posted.code, RollbackEvent_PlayerPrefs);
                EXPECT_EQ(posted.u.prefs.player, 0);
                EXPECT_EQ(posted.u.prefs.length, 800u);
                EXPECT_EQ(posted.u.prefs.data[799], 0x5A);
            } else {
                // Refused because the session was made without preferences, not because of the
                // null data.
                EXPECT_EQ(backend->SetLocalPlayerPrefs(nullptr, 0), kErrorInvalidRequest) << "preferences unused";
            }
            if (waits) {
                // A further poll must not start a waiting game, even with its preferences set;
                // StartGame has to come first.
                backend->DoPoll();
                EXPECT_EQ(RunningEvents(game), 0);
                EXPECT_EQ(backend->StartGame(), kErrorOk);
                backend->DoPoll();
            }
            // One poll more than the start needs, to show that Running is not posted again.
            backend->DoPoll();
            EXPECT_EQ(RunningEvents(game), 1);
            EXPECT_TRUE(backend->Running());
            EXPECT_EQ(backend->AddLocalInput(0, &byte, 1), kErrorOk);
            EXPECT_EQ(backend->SetLocalPlayerPrefs(&byte, 1), kErrorInvalidRequest) << "the game runs";
        }
    }
}

TEST(RollbackLocalBackend, ChatIsPostedFromPlayerZeroCutTo127Characters)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        CounterGame game;
        auto backend = kind.make(&game, false, false);
        const std::string text(200, 'x');
        // Sent before any poll, so chat does not depend on the game running and its event is the
        // only one in the list.
        EXPECT_EQ(backend->SendChat(text.c_str(), kChatToEveryone), kErrorOk);
        ASSERT_EQ(game.events.size(), 1u);
        EXPECT_EQ(game.events[0].code, RollbackEvent_ChatMessage);
        EXPECT_EQ(game.events[0].u.chat.source, 0);
        EXPECT_EQ(game.events[0].u.chat.destination, kChatToEveryone);
        // 200 characters come back as 127; building a std::string from the text relies on the
        // terminator after the cut.
        EXPECT_EQ(std::string(game.events[0].u.chat.text), std::string(127, 'x'));
    }
}

TEST(RollbackLocalBackend, PlayerNumbersCountFromOne)
{
    const struct {
        const char* kind;
        int32_t number;
        int32_t code;
        int32_t handle;
    } cases[] = {
        {"single player", 0, kErrorPlayerOutOfRange, -1},
        {"single player", 1, kErrorOk, 0},
        {"single player", 2, kErrorPlayerOutOfRange, -1},
        {"sync test", 0, kErrorPlayerOutOfRange, -1},
        {"sync test", 1, kErrorOk, 0},
        {"sync test", 2, kErrorOk, 1},
        {"sync test", 3, kErrorPlayerOutOfRange, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.number));
        CounterGame game;
        // Any name other than "sync test" falls to the single-player entry, so a new kind in the
        // table needs a change here too.
        auto backend = (std::string(c.kind) == "sync test" ? kKinds[1] : kKinds[0]).make(&game, false, false);
        RollbackPlayer player;
        player.player_num = c.number;
        // Stays -1 when the number is refused, as AddPlayer then leaves it alone; otherwise it
        // becomes the number less one.
        int32_t handle = -1;
        EXPECT_EQ(backend->AddPlayer(player, &handle), c.code);
        EXPECT_EQ(handle, c.handle);
    }
}

TEST(RollbackLocalBackend, TheNetworkedOperationsAreNotSupported)
{
    CounterGame game;
    SinglePlayerBackend backend(&game, false, false);
    // Goes through the interface, so the answers are those a caller gets who does not know which
    // back end it holds.
    Backend& base = backend;
    EXPECT_EQ(base.SetFrameDelay(2), kErrorUnsupported);
    EXPECT_EQ(base.SetDisconnectTimeout(10), kErrorUnsupported);
    EXPECT_EQ(base.SetUserToken("x"), kErrorUnsupported);
    EXPECT_EQ(base.SetRandomInput(1), kErrorUnsupported);
    // Unlike the calls above, disconnecting is answered with success, so a caller need not treat a
    // local session differently.
    EXPECT_EQ(base.DisconnectPlayer(0), kErrorOk);
}

} // namespace
