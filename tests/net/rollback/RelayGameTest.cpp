// Two back ends playing through the relay server over a lossy, reordering in-memory link: the
// room's answer (1009), every player's preferences (its own too) and chat delivered in their
// order, the game started by the relay once both asked, checksums reported to the server and
// equal, and the game's end.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "PeerMesh.h"
#include "RelayServer.h"

using namespace rollback;

namespace {

constexpr uint16_t kRelayPort = 9000;

struct RelayClient {
    MeshPeer peer;
    bool prefsSent = false;
    bool chatSent = false;
    bool startAsked = false;
};

} // namespace

TEST(RelayGame, TwoPlayersThroughTheRelay)
{
    FakeNetwork network;
    FakeClock clock{1'000'000};
    ScopedClockSource scoped(clock);
    clock.Advance(10'000'000);
    RollbackRandom_Seed(3);
    std::mt19937 random{9u};
    network.drop = [&random](const FakeNetwork::Datagram&) { return random() % 20 == 0; };
    RelayServer server(network.Open(kRelayPort), 2);
    std::vector<std::unique_ptr<RelayClient>> clients;
    for (int i = 0; i < 2; ++i) {
        auto client = std::make_unique<RelayClient>();
        MeshPeer& peer = client->peer;
        peer.players = 2;
        peer.backend = Peer2PeerBackend::Create(&peer.game, network.Open(uint16_t(7000 + i)), uint16_t(7000 + i), 2, 1);
        peer.game.frameHook = [&peer] { peer.Simulate(); };
        peer.inputOf = [i](int32_t frame) { return uint8_t((frame / (3 + i)) % 4 + 8 * i); };
        peer.backend->AttachRelay(FakeNetwork::Loopback(kRelayPort), true, true);
        peer.backend->SetChecksumReporting(1);
        clients.push_back(std::move(client));
    }
    auto tick = [&] {
        network.delay = 5 + random() % 30; // reorders
        for (auto& client : clients) {
            MeshPeer& peer = client->peer;
            if (peer.handle < 0) {
                for (const auto& event : peer.game.events)
                    if (event.code == RollbackEvent_PlayerAssigned) peer.handle = event.u.assigned.player;
            }
            if (peer.handle >= 0 && peer.backend->Synchronizing()) {
                if (!client->prefsSent) {
                    const uint8_t prefs[3] = {uint8_t(peer.handle), 2, 3};
                    EXPECT_EQ(peer.backend->SetLocalPlayerPrefs(prefs, 3), kErrorOk);
                    client->prefsSent = true;
                }
                if (!client->chatSent) {
                    for (const char* text : {"one", "two", "three"})
                        EXPECT_EQ(peer.backend->SendChat(text, kChatToEveryone), kErrorOk);
                    client->chatSent = true;
                }
                bool connected = peer.backend->Endpoint(1 - peer.handle).IsConnected();
                if (connected && !client->startAsked) {
                    EXPECT_EQ(peer.backend->StartGame(), kErrorOk);
                    client->startAsked = true;
                }
            }
            if (peer.handle >= 0) {
                peer.Tick();
            } else {
                peer.backend->DoPoll();
            }
        }
        server.Pump();
        clock.Advance(16'000);
    };
    for (int t = 0; t < 3000 && (clients[0]->peer.played < 300 || clients[1]->peer.played < 300); ++t) tick();
    server.EndGame("thanks for playing");
    for (int t = 0; t < 100; ++t) tick();

    EXPECT_TRUE(server.Started());
    for (int i = 0; i < 2; ++i) {
        const MeshPeer& peer = clients[size_t(i)]->peer;
        const MeshPeer& other = clients[size_t(1 - i)]->peer;
        EXPECT_GE(peer.played, 300) << i;
        // 1009 first, with its number in a room of two.
        ASSERT_FALSE(peer.game.events.empty());
        EXPECT_EQ(peer.game.events[0].code, RollbackEvent_PlayerAssigned);
        EXPECT_EQ(peer.game.events[0].u.assigned.playerCount, 2);
        std::vector<std::string> chats;
        int prefs = 0, running = 0, ended = 0;
        for (const auto& event : peer.game.events) {
            if (event.code == RollbackEvent_ChatMessage) {
                chats.push_back(event.u.chat.text);
                EXPECT_EQ(event.u.chat.source, other.handle);
            }
            if (event.code == RollbackEvent_PlayerPrefs) {
                // Each player's, its own too, so that both machines hold the same.
                prefs |= 1 << event.u.prefs.player;
                ASSERT_EQ(event.u.prefs.length, 3u);
                EXPECT_EQ(event.u.prefs.data[0], uint8_t(event.u.prefs.player));
                EXPECT_EQ(running, 0); // before the start
            }
            if (event.code == RollbackEvent_Running) ++running;
            if (event.code == RollbackEvent_GameEnded) {
                ++ended;
                EXPECT_STREQ(event.u.gameEnded.text, "thanks for playing");
            }
        }
        EXPECT_EQ(chats, (std::vector<std::string>{"one", "two", "three"})) << i;
        EXPECT_EQ(prefs, 1 << peer.handle | 1 << other.handle) << i;
        EXPECT_EQ(running, 1) << i;
        EXPECT_EQ(ended, 1) << i;
    }
    EXPECT_NE(clients[0]->peer.handle, clients[1]->peer.handle);
    const auto [common, different] = PeerMesh::Compare(clients[0]->peer, clients[1]->peer);
    EXPECT_GT(common, 100);
    EXPECT_EQ(different, 0);
    // Both reported frames 0 to 10 and every 60th after, equal.
    EXPECT_GE(server.Checksums().size(), 14u);
    for (uint32_t frame : {0u, 10u, 70u, 250u}) EXPECT_EQ(server.Checksums().count(frame), 1u) << frame;
    EXPECT_EQ(server.Mismatches(), 0);
    EXPECT_GT(server.Forwarded(), 0u);
}

namespace {

// Back ends of two-player games through one relay server on a clean in-memory link.
struct RelayRoom {
    explicit RelayRoom(uint32_t roomSize) : scoped(clock), server(network.Open(kRelayPort), roomSize)
    {
        clock.Advance(10'000'000);
        RollbackRandom_Seed(5);
    }
    MeshPeer& Join()
    {
        auto peer = std::make_unique<MeshPeer>();
        const uint16_t port = uint16_t(7000 + peers.size());
        peer->players = 2;
        peer->backend = Peer2PeerBackend::Create(&peer->game, network.Open(port), port, 2, 1);
        MeshPeer* raw = peer.get();
        peer->game.frameHook = [raw] { raw->Simulate(); };
        peer->backend->AttachRelay(FakeNetwork::Loopback(kRelayPort), false, false);
        peers.push_back(std::move(peer));
        return *peers.back();
    }
    // A frame of every back end: those the room answered play, the others poll.
    void Tick()
    {
        for (auto& peer : peers) {
            for (const auto& event : peer->game.events)
                if (event.code == RollbackEvent_PlayerAssigned) peer->handle = event.u.assigned.player;
            if (peer->handle >= 0 && !peer->backend->Synchronizing())
                peer->Tick();
            else
                peer->backend->DoPoll();
        }
        server.Pump();
        clock.Advance(16'000);
    }

    FakeNetwork network;
    FakeClock clock{1'000'000};
    ScopedClockSource scoped;
    RelayServer server;
    std::vector<std::unique_ptr<MeshPeer>> peers;
};

int CountOf(const MeshPeer& peer, RollbackEventCode code)
{
    int count = 0;
    for (const auto& event : peer.game.events) count += event.code == code ? 1 : 0;
    return count;
}

} // namespace

// The third player of a room of two is told the game is full, and that is the last it hears:
// no start, which would be a game without a player of its own. The two others play on.
TEST(RelayGame, TheThirdPlayerOfAFullRoomIsRefusedAndNeverStarts)
{
    RelayRoom room(2);
    MeshPeer& first = room.Join();
    MeshPeer& second = room.Join();
    for (int t = 0; t < 200 && (first.handle < 0 || second.handle < 0); ++t) room.Tick();
    ASSERT_GE(first.handle, 0);
    ASSERT_GE(second.handle, 0);
    MeshPeer& third = room.Join();
    for (int t = 0; t < 3000 && (first.played < 200 || second.played < 200); ++t) room.Tick();
    ASSERT_FALSE(third.game.events.empty());
    EXPECT_EQ(third.game.events.front().code, RollbackEvent_GameFull);
    EXPECT_EQ(third.game.events.size(), 1u);
    EXPECT_TRUE(third.backend->Refused());
    EXPECT_EQ(third.played, 0);
    for (const MeshPeer* peer : {&first, &second}) {
        EXPECT_EQ(CountOf(*peer, RollbackEvent_Running), 1);
        EXPECT_GE(peer->played, 200);
    }
    const auto [common, different] = PeerMesh::Compare(first, second);
    EXPECT_GT(common, 150);
    EXPECT_EQ(different, 0);
}

// A room answer this side cannot play is a refusal, told with its reason, and the last event.
TEST(RelayGame, ARoomAnswerThatCannotBePlayedIsARefusal)
{
    const struct {
        uint8_t roomSize, you;
        const char* reason;
    } cases[] = {
        {255, 200, "a room of 255 players with this client as player 200"},
        {0, 0, "a room of 0 players with this client as player 0"},
        {2, 2, "a room of 2 players with this client as player 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        RelayRoom room(1);
        room.server.AnswerWith(c.roomSize, c.you);
        MeshPeer& peer = room.Join();
        for (int t = 0; t < 300; ++t) room.Tick();
        ASSERT_EQ(peer.game.events.size(), 1u);
        EXPECT_EQ(peer.game.events[0].code, RollbackEvent_ClientVersionUnsupported);
        EXPECT_STREQ(peer.game.events[0].u.rejected.text, c.reason);
        EXPECT_TRUE(peer.backend->Refused());
        EXPECT_EQ(peer.played, 0);
    }
}

namespace {

// One back end attached to a relay at kRelayPort that the test speaks for, datagram by datagram.
struct HandRelay {
    HandRelay() : scoped(clock)
    {
        clock.Advance(10'000'000);
        RollbackRandom_Seed(7);
        peer.players = 2;
        peer.backend = Peer2PeerBackend::Create(&peer.game, network.Open(7000), 7000, 2, 1);
        peer.game.frameHook = [this] { peer.Simulate(); };
        peer.backend->AttachRelay(FakeNetwork::Loopback(kRelayPort), false, false);
    }
    void Send(UdpRelayMsg msg, uint16_t from = kRelayPort)
    {
        msg.message_id = nextId++;
        uint8_t bytes[kUdpRelayBufferBytes];
        const int length = UdpRelayMsg_Write(msg, bytes, int(sizeof bytes));
        network.Inject(7000, from, std::vector<uint8_t>(bytes, bytes + length));
    }
    // A frame as a game plays it, as player 0 would; true when one was played.
    bool Tick()
    {
        peer.handle = 0;
        const bool played = peer.Tick();
        clock.Advance(16'000);
        return played;
    }

    FakeNetwork network;
    FakeClock clock{1'000'000};
    ScopedClockSource scoped;
    MeshPeer peer;
    uint32_t nextId = 1;
};

UdpRelayMsg Rejection(uint8_t reason)
{
    UdpRelayMsg msg(UdpRelay_ConnectionRejected);
    msg.connection_rejected.reason = reason;
    std::strcpy(msg.connection_rejected.text, "no");
    return msg;
}

UdpRelayMsg RoomAnswer(uint8_t roomSize, uint8_t you)
{
    UdpRelayMsg msg(UdpRelay_ResponseInfo);
    msg.response_info.room_size = roomSize;
    msg.response_info.you = you;
    return msg;
}

} // namespace

// A refusal ends the session, whatever the relay sends after it: a good room answer, a start,
// chat, preferences, the game's end, a peer's datagrams. The refusal is the last event, and no
// frame is ever played, however long the game goes on asking.
TEST(RelayGame, ARefusedSessionStopsWhateverTheRelaySendsAfterIt)
{
    const struct {
        const char* name;
        UdpRelayMsg refusal;
        RollbackEventCode code;
    } cases[] = {
        {"game full", Rejection(1), RollbackEvent_GameFull},
        {"rejected", Rejection(2), RollbackEvent_ClientVersionUnsupported},
        {"protocol version", Rejection(4), RollbackEvent_ProtocolVersionUnsupported},
        {"latency", Rejection(6), RollbackEvent_LatencyTooHigh},
        {"a room this side cannot play", RoomAnswer(0, 0), RollbackEvent_ClientVersionUnsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandRelay relay;
        relay.Send(c.refusal);
        int played = 0;
        for (int t = 0; t < 5; ++t) played += relay.Tick() ? 1 : 0;
        ASSERT_TRUE(relay.peer.backend->Refused());
        ASSERT_EQ(relay.peer.game.events.size(), 1u);
        EXPECT_EQ(relay.peer.game.events[0].code, c.code);
        for (int t = 0; t < 300; ++t) {
            if (t % 30 == 0) {
                relay.Send(RoomAnswer(2, 0));
                UdpRelayMsg start(UdpRelay_StartGame);
                start.start_game.peers = 3;
                start.start_game.sequence = uint32_t(t / 30);
                relay.Send(start);
                UdpRelayMsg chat(UdpRelay_ChatMsg);
                chat.chat.sequence = uint32_t(t / 30);
                std::strcpy(chat.chat.content, "still here");
                relay.Send(chat);
                UdpRelayMsg prefs(UdpRelay_PlayerPrefs);
                prefs.prefs.sequence = uint32_t(t / 30);
                prefs.prefs.length = 1;
                relay.Send(prefs);
                UdpRelayMsg end(UdpRelay_EndGame);
                std::strcpy(end.end_game.message, "over");
                relay.Send(end);
                UdpMsg keepAlive(UdpMsg_KeepAlive);
                keepAlive.hdr.routing = 1;
                keepAlive.hdr.sequence_number = uint16_t(t);
                uint8_t bytes[kUdpMsgMaxBytes];
                const int length = UdpMsg_Write(keepAlive, bytes, int(sizeof bytes));
                relay.network.Inject(7000, kRelayPort, std::vector<uint8_t>(bytes, bytes + length));
            }
            played += relay.Tick() ? 1 : 0;
        }
        EXPECT_EQ(relay.peer.game.events.size(), 1u);
        EXPECT_TRUE(relay.peer.backend->Synchronizing());
        EXPECT_EQ(played, 0);
        EXPECT_EQ(relay.peer.game.saves, 0);
        EXPECT_EQ(relay.peer.game.advances, 0);
    }
}

// Relay messages are the relay's alone: a room answer, start or refusal from any other address
// is dropped, and the relay's own is taken.
TEST(RelayGame, RelayMessagesFromAnotherAddressAreDropped)
{
    HandRelay relay;
    relay.Send(Rejection(2), kRelayPort + 1);
    relay.Send(RoomAnswer(2, 1), 7001);
    for (int t = 0; t < 5; ++t) relay.Tick();
    EXPECT_TRUE(relay.peer.game.events.empty());
    EXPECT_FALSE(relay.peer.backend->Refused());
    relay.Send(RoomAnswer(2, 1));
    for (int t = 0; t < 5; ++t) relay.Tick();
    ASSERT_FALSE(relay.peer.game.events.empty());
    EXPECT_EQ(relay.peer.game.events[0].code, RollbackEvent_PlayerAssigned);
    EXPECT_EQ(relay.peer.game.events[0].u.assigned.player, 1);
}
