// The peer-to-peer back end over the in-memory network on a fake clock: the start, players and
// spectators and their answers, confirmed frames, disconnections and their rollbacks, frames for
// spectators, checksum reports, timing and statistics, the relay operations, and peers that
// agree on every confirmed frame over a lossy, late link.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "PeerMesh.h"
#include "net/rollback/UdpProtocol.h"

using namespace rollback;

namespace {

int Count(const MeshPeer& peer, RollbackEventCode code)
{
    int count = 0;
    for (const auto& event : peer.game.events)
        if (event.code == code) ++count;
    return count;
}

} // namespace

TEST(Peer2PeerBackend, RefusesSessionsItCannotPlay)
{
    CounterGame game;
    const struct {
        int32_t players, inputSize;
        bool made;
    } cases[] = {{2, 1, true},  {4, 7, true},   {5, 1, false}, {0, 1, false},
                 {2, 0, false}, {1, 31, false}, {4, 8, false}};
    for (const auto& c : cases) {
        FakeNetwork network;
        const bool made = Peer2PeerBackend::Create(&game, network.Open(7000), 7000, c.players, c.inputSize) != nullptr;
        EXPECT_EQ(made, c.made) << c.players << " x " << c.inputSize;
    }
}

TEST(Peer2PeerBackend, PlayerNumbersHandlesAndSpectators)
{
    PeerMesh mesh(2);
    Peer2PeerBackend& backend = *mesh.peers[0]->backend;
    RollbackPlayer player;
    player.type = kPlayerRemote;
    int32_t handle = -1;
    for (int32_t number : {0, 3, -1}) {
        player.player_num = number;
        EXPECT_EQ(backend.AddPlayer(player, &handle), kErrorPlayerOutOfRange) << number;
    }
    const uint8_t input = 1;
    RollbackNetworkStats stats;
    for (int32_t bad : {-1, 2, 1000}) {
        EXPECT_EQ(backend.AddLocalInput(bad, &input, 1), kErrorPlayerOutOfRange);
        EXPECT_EQ(backend.DisconnectPlayer(bad), kErrorPlayerOutOfRange);
        EXPECT_EQ(backend.GetNetworkStats(&stats, bad), kErrorPlayerOutOfRange);
    }
    RollbackPlayer spectator;
    spectator.type = kPlayerSpectator;
    spectator.address = FakeNetwork::Loopback(0).address;
    for (int i = 0; i < Peer2PeerBackend::kMaxSpectators; ++i) {
        spectator.port = uint16_t(8000 + i);
        EXPECT_EQ(backend.AddPlayer(spectator, nullptr), kErrorOk);
    }
    EXPECT_EQ(backend.AddPlayer(spectator, nullptr), kErrorTooManySpectators);
}

TEST(Peer2PeerBackend, InputsWaitForTheStartAndThenFlow)
{
    PeerMesh mesh(2);
    MeshPeer& a = *mesh.peers[0];
    uint8_t values[2];
    uint32_t flags = 0;
    const uint8_t input = 1;
    EXPECT_EQ(a.backend->AddLocalInput(a.handle, &input, 1), kErrorNotSynchronized);
    EXPECT_EQ(a.backend->SyncInput(values, 2, &flags), kErrorNotSynchronized);
    ASSERT_TRUE(mesh.Start());
    for (const auto& peer : mesh.peers) {
        const std::vector<RollbackEventCode> expected = {RollbackEvent_ConnectedToPeer,
                                                         RollbackEvent_SynchronizingWithPeer,
                                                         RollbackEvent_SynchronizingWithPeer,
                                                         RollbackEvent_SynchronizingWithPeer,
                                                         RollbackEvent_SynchronizingWithPeer,
                                                         RollbackEvent_SynchronizedWithPeer,
                                                         RollbackEvent_Running};
        EXPECT_EQ(peer->Codes(), expected);
    }
    // A spectator added once the game runs is refused.
    RollbackPlayer spectator;
    spectator.type = kPlayerSpectator;
    spectator.address = FakeNetwork::Loopback(0).address;
    spectator.port = 8000;
    EXPECT_EQ(a.backend->AddPlayer(spectator, nullptr), kErrorInvalidRequest);
    mesh.PlayUntil(120);
    const auto [common, different] = PeerMesh::Compare(*mesh.peers[0], *mesh.peers[1]);
    EXPECT_GT(common, 100);
    EXPECT_EQ(different, 0);
}

TEST(Peer2PeerBackend, AddLocalInputAnswers7WhileRunningAgain)
{
    PeerMesh mesh(2);
    MeshPeer& a = *mesh.peers[0];
    a.duringRerun = [&a] {
        const uint8_t input = 0;
        a.localInputAnswers.push_back(a.backend->AddLocalInput(a.handle, &input, 1));
    };
    ASSERT_TRUE(mesh.Start());
    // b's inputs arrive two frames late, so a's predictions of them are run again.
    mesh.network.delay = 40;
    mesh.PlayUntil(60);
    ASSERT_FALSE(a.localInputAnswers.empty());
    for (int32_t answer : a.localInputAnswers) EXPECT_EQ(answer, kErrorInRollback);
    EXPECT_GT(a.backend->GetSync().FramesResimulated(), 0);
}

TEST(Peer2PeerBackend, ConfirmedFrameIsTheOldestLastFrameOfTheConnectedQueues)
{
    PeerMesh mesh(2);
    ASSERT_TRUE(mesh.Start());
    MeshPeer& a = *mesh.peers[0];
    MeshPeer& b = *mesh.peers[1];
    // b plays frames 0 to 10, a frames 0 to 12.
    b.inputOf = [](int32_t) { return uint8_t(0x40); };
    while (b.played < 11 || a.played < 13) {
        if (b.played < 11) b.Tick();
        if (a.played < 13) a.Tick();
        mesh.AdvanceMs(PeerMesh::kFrameMs);
    }
    for (int i = 0; i < 10; ++i) {
        a.backend->DoPoll();
        b.backend->DoPoll();
        mesh.AdvanceMs(5);
    }
    EXPECT_EQ(a.backend->LocalConnectStatus(1).last_frame, 10);
    EXPECT_EQ(a.backend->LocalConnectStatus(0).last_frame, 12);
    EXPECT_EQ(a.backend->GetConfirmedFrame(), 10);
}

TEST(Peer2PeerBackend, DisconnectedQueueNoLongerHoldsTheConfirmedFrameAndReadsZero)
{
    PeerMesh mesh(2);
    ASSERT_TRUE(mesh.Start());
    MeshPeer& a = *mesh.peers[0];
    MeshPeer& b = *mesh.peers[1];
    b.inputOf = [](int32_t) { return uint8_t(0x40); };
    while (b.played < 9 || a.played < 13) {
        if (b.played < 9) b.Tick();
        if (a.played < 13) a.Tick();
        mesh.AdvanceMs(PeerMesh::kFrameMs);
    }
    for (int i = 0; i < 10; ++i) {
        a.backend->DoPoll();
        mesh.AdvanceMs(5);
    }
    ASSERT_EQ(a.backend->LocalConnectStatus(1).last_frame, 8);
    const int loadsBefore = a.game.loads;
    EXPECT_EQ(a.backend->DisconnectPlayer(1), kErrorOk);
    EXPECT_EQ(a.backend->DisconnectPlayer(1), kErrorPlayerDisconnected);
    // Frames 9 to 12 were run again with player 2 at zero.
    EXPECT_EQ(a.game.loads, loadsBefore + 1);
    EXPECT_EQ(a.game.loadedFrames.back(), 8);
    EXPECT_EQ(Count(a, RollbackEvent_DisconnectedFromPeer), 1);
    a.backend->DoPoll();
    EXPECT_EQ(a.backend->GetConfirmedFrame(), 12);
    uint8_t values[2] = {0xFF, 0xFF};
    uint32_t flags = 0;
    ASSERT_EQ(a.backend->SyncInput(values, 2, &flags), kErrorOk);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(flags, 2u);
}

TEST(Peer2PeerBackend, DisconnectingTheLocalPlayerDisconnectsEveryRemoteQueue)
{
    PeerMesh mesh(3);
    ASSERT_TRUE(mesh.Start());
    mesh.PlayUntil(20);
    MeshPeer& a = *mesh.peers[0];
    const int32_t frame = a.backend->GetSync().GetFrameCount();
    EXPECT_EQ(a.backend->DisconnectPlayer(a.handle), kErrorOk);
    for (int q : {1, 2}) {
        EXPECT_TRUE(a.backend->LocalConnectStatus(q).Disconnected());
        EXPECT_EQ(a.backend->LocalConnectStatus(q).last_frame, frame);
    }
    EXPECT_FALSE(a.backend->LocalConnectStatus(0).Disconnected());
}

// b's inputs of three frames reach a in one poll, the first of them already wrong in a's
// prediction, and then a datagram that gives b up: a copy of b's last one asking a to disconnect
// b, or one whose inputs the synchroniser refuses (a new generation numbered past its frames).
// b is given up at its last frame; the frames from the first wrong one must run again too, with
// b's inputs up to its last frame and none after.
TEST(Peer2PeerBackend, GivingAPeerUpAfterInputsThatProveAPredictionWrongRunsTheWrongFramesAgain)
{
    const struct {
        const char* name;
        void (*change)(std::vector<uint8_t>& datagram);
    } followers[] = {
        {"a disconnect request", [](std::vector<uint8_t>& d) { d[56] |= 1; }},
        {"a refused input",
         [](std::vector<uint8_t>& d) {
             d[44] = 0xE8; // start generation 1000, start frame 10
             d[45] = 0x03;
             d[46] = d[47] = 0;
             d[48] = 10;
             d[49] = d[50] = d[51] = 0;
         }},
    };
    for (const auto& follower : followers) {
        SCOPED_TRACE(follower.name);
        PeerMesh mesh(2);
        MeshPeer& a = *mesh.peers[0];
        MeshPeer& b = *mesh.peers[1];
        std::map<int32_t, uint8_t> bPlayed;
        bool changed = false;
        b.inputOf = [&](int32_t frame) {
            const uint8_t input = changed ? uint8_t(0x7F) : uint8_t(frame * 4 / 7 % 5 + 16);
            bPlayed[frame] = input;
            return input;
        };
        ASSERT_TRUE(mesh.Start());
        mesh.PlayUntil(30);
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(a.Tick());
            mesh.AdvanceMs(PeerMesh::kFrameMs);
        }
        changed = true;
        const int32_t first = b.backend->GetSync().GetFrameCount();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(b.Tick());
            mesh.AdvanceMs(PeerMesh::kFrameMs);
        }
        const int32_t last = first + 2;
        std::vector<uint8_t> datagram;
        for (const FakeNetwork::Datagram& d : mesh.network.sent)
            if (d.from.port == 7001 && d.to.port == 7000) datagram = d.bytes;
        ASSERT_GE(datagram.size(), size_t(kUdpMsgInputFixedBytes));
        ASSERT_EQ(datagram[9], UdpMsg_Input);
        follower.change(datagram);
        mesh.network.Inject(7000, 7001, datagram);
        const int32_t current = a.backend->GetSync().GetFrameCount();
        ASSERT_GT(current, last + 1);

        a.backend->DoPoll();
        ASSERT_TRUE(a.backend->LocalConnectStatus(1).Disconnected());
        EXPECT_EQ(a.backend->LocalConnectStatus(1).last_frame, last);
        ASSERT_FALSE(a.game.loadedFrames.empty());
        EXPECT_EQ(a.game.loadedFrames.back(), first);
        EXPECT_EQ(a.backend->GetSync().GetFrameCount(), current);
        CounterGame reference;
        for (int32_t f = 0; f < current; ++f) {
            const uint8_t inputs[2] = {a.inputOf(f), f <= last ? bPlayed.at(f) : uint8_t(0)};
            reference.Step(inputs, 2);
        }
        EXPECT_EQ(a.game.state.frame, reference.state.frame);
        EXPECT_EQ(a.game.state.hash, reference.state.hash);
        EXPECT_EQ(std::memcmp(a.game.state.counters, reference.state.counters, sizeof reference.state.counters), 0);
    }
}

namespace {

// a gives the third player up after a second of silence, b only after a minute: b learns of it
// from a.
void GiveTheThirdUpAtDifferentTimes(MeshPeer& a, MeshPeer& b)
{
    a.backend->SetDisconnectTimeout(1000);
    b.backend->SetDisconnectTimeout(60'000);
    b.backend->SetDisconnectNotifyStart(30'000);
}

// Every datagram the third player sends or should receive: it has gone.
bool ToOrFromTheThird(const FakeNetwork::Datagram& d)
{
    return d.from.port == 7002 || d.to.port == 7002;
}

} // namespace

TEST(Peer2PeerBackend, ThreePlayersRollBackToWhereAPeerSawTheLeaverGo)
{
    PeerMesh mesh(3);
    ASSERT_TRUE(mesh.Start());
    MeshPeer& a = *mesh.peers[0];
    MeshPeer& b = *mesh.peers[1];
    MeshPeer& c = *mesh.peers[2];
    GiveTheThirdUpAtDifferentTimes(a, b);
    mesh.PlayUntil(100);
    c.alive = false;
    mesh.network.drop = ToOrFromTheThird;
    for (int i = 0; i < 200 && !b.backend->LocalConnectStatus(2).Disconnected(); ++i) mesh.Tick();
    ASSERT_TRUE(a.backend->LocalConnectStatus(2).Disconnected());
    ASSERT_TRUE(b.backend->LocalConnectStatus(2).Disconnected());
    EXPECT_EQ(a.backend->LocalConnectStatus(2).last_frame, b.backend->LocalConnectStatus(2).last_frame);
    EXPECT_EQ(Count(a, RollbackEvent_ConnectionInterrupted), 1);
    EXPECT_EQ(Count(a, RollbackEvent_DisconnectedFromPeer), 1);
    EXPECT_EQ(Count(b, RollbackEvent_DisconnectedFromPeer), 1);
    EXPECT_EQ(Count(b, RollbackEvent_ConnectionInterrupted), 0);
    const int32_t before = std::min(a.played, b.played);
    mesh.PlayUntil(before + 200);
    const auto [common, different] = PeerMesh::Compare(a, b);
    EXPECT_GT(common, 250);
    EXPECT_EQ(different, 0);
    EXPECT_GT(a.backend->GetConfirmedFrame(), 250);
}

// The leaver's last inputs reach one survivor and not the other, so the survivors hold different
// last frames of it; the one that gives it up first (a) has the lower one, and the other (b) must
// go back to it. b may run on only as far as its saved frames still reach a's last frame of the
// leaver: running up to eight frames past its own, a's frame would leave its ring and the
// survivors would play the frames between with and without the leaver.
TEST(Peer2PeerBackend, SurvivorsAgreeOnTheLowestLastFrameOfALeaverTheyHeardDifferently)
{
    for (int lost : {2, 5, 7}) {
        PeerMesh mesh(3);
        ASSERT_TRUE(mesh.Start());
        MeshPeer& a = *mesh.peers[0];
        MeshPeer& b = *mesh.peers[1];
        MeshPeer& c = *mesh.peers[2];
        GiveTheThirdUpAtDifferentTimes(a, b);
        mesh.PlayUntil(100);
        // c's datagrams to a are lost from now on: its last frames reach b only.
        mesh.network.drop = [](const FakeNetwork::Datagram& d) { return d.from.port == 7002 && d.to.port == 7000; };
        const int32_t cPlayed = c.played;
        while (c.played < cPlayed + lost) mesh.Tick();
        c.alive = false;
        mesh.network.drop = ToOrFromTheThird;
        for (int i = 0; i < 400 && !b.backend->LocalConnectStatus(2).Disconnected(); ++i) mesh.Tick();
        ASSERT_TRUE(a.backend->LocalConnectStatus(2).Disconnected()) << lost;
        ASSERT_TRUE(b.backend->LocalConnectStatus(2).Disconnected()) << lost;
        const int32_t before = std::min(a.played, b.played);
        mesh.PlayUntil(before + 100);
        EXPECT_EQ(a.backend->LocalConnectStatus(2).last_frame, b.backend->LocalConnectStatus(2).last_frame) << lost;
        const auto [common, different] = PeerMesh::Compare(a, b);
        EXPECT_GT(common, 150) << lost;
        EXPECT_EQ(different, 0) << lost;
        EXPECT_EQ(a.backend->ClampedDisconnects() + b.backend->ClampedDisconnects(), 0) << lost;
        EXPECT_GT(b.backend->WaitsForPeers(), 0) << lost;
    }
}

TEST(Peer2PeerBackend, PeersAgreeOverALossyLateReorderingLink)
{
    for (int players : {2, 3, 4}) {
        PeerMesh mesh(players);
        std::mt19937 random{uint32_t(players)};
        // 10% lost, 20 to 60 ms late (so reordered). The frames compared are those each peer
        // still held when it confirmed them.
        mesh.network.drop = [&random](const FakeNetwork::Datagram&) { return random() % 10 == 0; };
        mesh.onTick = [&] { mesh.network.delay = 20 + random() % 41; };
        ASSERT_TRUE(mesh.Start(2000)) << players;
        mesh.PlayUntil(400);
        for (int i = 0; i < players; ++i) {
            EXPECT_GE(mesh.peers[size_t(i)]->played, 400);
            for (int j = i + 1; j < players; ++j) {
                const auto [common, different] = PeerMesh::Compare(*mesh.peers[size_t(i)], *mesh.peers[size_t(j)]);
                EXPECT_GT(common, 100) << players << ": " << i << " and " << j;
                EXPECT_EQ(different, 0) << players << ": " << i << " and " << j;
            }
        }
    }
}

// Two peers whose datagrams get copies beside them with the sequence number moved forward (the
// sender's address and magic, the rest as sent): the session plays on, nobody is interrupted or
// given up, and both agree on every frame both confirmed. Without it one copy 1,000 ahead (or
// 32,768 ahead of a datagram already taken) made the receiver drop every genuine datagram after
// it, and both gave the other up 5 s later.
TEST(Peer2PeerBackend, PeersPlayOnBesideForgedSequenceNumbers)
{
    // Where a copy goes: before its datagram, after it, or alone (the datagram lost).
    enum Placement { kCopyFirst, kCopyAfter, kCopyAlone };
    const struct {
        const char* name;
        int first; // the first datagram of each direction copied
        int every; // and every every-th after it, or 0: that one alone
        uint16_t jump;
        bool alternate; // 1,000 and 32,768 in turn
        Placement placement;
    } cases[] = {
        {"one copy 1,000 ahead", 40, 0, 1000, false, kCopyFirst},
        {"one copy 32,768 ahead, after its datagram", 40, 0, 32768, false, kCopyAfter},
        {"one copy 1,000 ahead, its datagram lost", 40, 0, 1000, false, kCopyAlone},
        {"every 25th, 1,000 and 32,768 ahead in turn", 40, 25, 1000, true, kCopyFirst},
        {"every 25th, 32,768 ahead after its datagram", 40, 25, 32768, false, kCopyAfter},
        {"every datagram 1,000 ahead", 1, 1, 1000, false, kCopyFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PeerMesh mesh(2);
        int seen[2] = {0, 0}, forged = 0;
        mesh.network.drop = [&](const FakeNetwork::Datagram& d) {
            const int from = d.from.port - PeerMesh::kBasePort;
            if (from < 0 || from > 1 || d.bytes.size() < size_t(kUdpMsgHeaderBytes)) return false;
            const int n = ++seen[from];
            if (n < c.first || (c.every == 0 ? n > c.first : (n - c.first) % c.every != 0)) return false;
            const uint16_t jump = c.alternate && forged % 2 == 1 ? uint16_t(32768) : c.jump;
            std::vector<uint8_t> copy = d.bytes;
            const uint16_t sequence = uint16_t((copy[7] | (copy[8] << 8)) + jump);
            copy[7] = uint8_t(sequence);
            copy[8] = uint8_t(sequence >> 8);
            if (c.placement == kCopyAfter) mesh.network.Inject(d.to.port, d.from.port, d.bytes);
            mesh.network.Inject(d.to.port, d.from.port, std::move(copy));
            ++forged;
            return c.placement != kCopyFirst; // the datagram itself went in above, or is lost
        };
        ASSERT_TRUE(mesh.Start());
        mesh.PlayUntil(600);
        EXPECT_GT(forged, 0);
        for (const auto& peer : mesh.peers) {
            EXPECT_GE(peer->played, 600);
            EXPECT_EQ(Count(*peer, RollbackEvent_ConnectionInterrupted), 0);
            EXPECT_EQ(Count(*peer, RollbackEvent_DisconnectedFromPeer), 0);
        }
        const auto [common, different] = PeerMesh::Compare(*mesh.peers[0], *mesh.peers[1]);
        EXPECT_GT(common, 500);
        EXPECT_EQ(different, 0);
    }
}

TEST(Peer2PeerBackend, SpectatorsGetEveryConfirmedFrameOnceInOrder)
{
    PeerMesh mesh(2, 1);
    // The spectator's side: one endpoint for the first player's machine, taking both inputs.
    struct Watcher : Udp::Callbacks {
        void OnMsg(const SocketAddress& source, const uint8_t* message, int length) override
        {
            if (endpoint.HandlesMsg(source, message, length)) endpoint.OnMsg(message, length);
        }
        Poll poll;
        Udp udp;
        UdpProtocol endpoint;
    } watcher;
    watcher.udp.Init(mesh.network.Open(7100), &watcher.poll, &watcher);
    watcher.endpoint.Init(&watcher.udp, &watcher.poll, 0, FakeNetwork::Loopback(0).address, 7000, nullptr, 0);
    watcher.endpoint.SetInputSize(2);
    watcher.endpoint.Synchronize();
    std::vector<GameInput> frames;
    mesh.onTick = [&] {
        watcher.poll.Pump();
        UdpProtocolEvent event;
        while (watcher.endpoint.GetEvent(&event))
            if (event.type == UdpProtocolEvent::Input) frames.push_back(event.input);
    };
    // Only the first machine plays, with the spectator; the second is not in this game.
    mesh.peers[1]->alive = false;
    mesh.network.drop = [](const FakeNetwork::Datagram& d) { return d.to.port == 7101; };
    mesh.peers[0]->backend->DisconnectPlayer(1);
    ASSERT_TRUE(mesh.Start(600));
    mesh.PlayUntil(100);
    ASSERT_GT(frames.size(), 80u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].frame, int32_t(i));
        EXPECT_EQ(frames[i].size, 2);
        EXPECT_EQ(frames[i].bits[0], mesh.peers[0]->inputOf(int32_t(i)));
        EXPECT_EQ(frames[i].bits[1], 0);
    }
    // Nothing waits unacknowledged beyond the frames in flight.
    EXPECT_LT(mesh.peers[0]->backend->Spectator(0).PendingOutput(), 4u);
}

TEST(Peer2PeerBackend, ChecksumsAreReportedForTheFirstElevenFramesThenEverySixty)
{
    PeerMesh mesh(2);
    mesh.peers[0]->backend->SetChecksumReporting(1);
    LogCapture log;
    ASSERT_TRUE(mesh.Start());
    mesh.PlayUntil(200);
    const std::string text = log.Text();
    std::vector<int> frames;
    const std::string head = "Report checksum of confirmed frame: ";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        frames.push_back(std::atoi(text.c_str() + at + head.size()));
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 70, 130, 190}));
}

TEST(Peer2PeerBackend, ChecksumsOfFramesConfirmedAfterTheyLeftTheSavedRingAreStillReported)
{
    // Three players confirm a frame by what every peer has received, a trip later than their own
    // inputs arrive: with 100 ms each way the confirmed frame trails the ten saved ones.
    PeerMesh mesh(3);
    Peer2PeerBackend& backend = *mesh.peers[0]->backend;
    backend.SetChecksumReporting(1);
    ASSERT_TRUE(mesh.Start());
    mesh.network.delay = 100;
    LogCapture log;
    int32_t widestLag = 0;
    mesh.onTick = [&] {
        widestLag = std::max(widestLag, backend.GetSync().GetFrameCount() - backend.GetConfirmedFrame());
    };
    mesh.PlayUntil(200);
    EXPECT_GT(widestLag, Sync::kSavedFrames);
    const std::string text = log.Text();
    std::map<int, uint32_t> reported;
    const std::string head = "Report checksum of confirmed frame: ";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        const int frame = std::atoi(text.c_str() + at + head.size());
        const size_t comma = text.find("checksum: ", at + head.size());
        reported[frame] = uint32_t(std::atoi(text.c_str() + comma + 10));
    }
    std::vector<int> frames;
    for (const auto& [frame, checksum] : reported) frames.push_back(frame);
    std::vector<int> due;
    for (int frame : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 70, 130, 190})
        if (frame <= backend.GetConfirmedFrame()) due.push_back(frame);
    EXPECT_GE(due.size(), 13u);
    EXPECT_EQ(frames, due);
    // Each the frame's final checksum, as another peer recorded it once confirmed.
    for (const auto& [frame, checksum] : reported) {
        const auto other = mesh.peers[1]->confirmedChecksums.find(frame);
        if (other != mesh.peers[1]->confirmedChecksums.end()) {
            EXPECT_EQ(uint32_t(other->second), checksum) << frame;
        }
    }
}

TEST(Peer2PeerBackend, FrameRateMeter)
{
    FrameRateMeter meter;
    EXPECT_EQ(FrameRateMeter_Average(meter), 60);
    FrameRateMeter_Sample(&meter, 0, 1000);
    EXPECT_EQ(meter.count, 0u);
    FrameRateMeter_Sample(&meter, 30, 1500);
    EXPECT_EQ(meter.samples[0], 60u);
    EXPECT_EQ(FrameRateMeter_Average(meter), 60);
    FrameRateMeter_Sample(&meter, 60, 2500); // 30 frames a second
    EXPECT_EQ(meter.samples[1], 30u);
    EXPECT_EQ(FrameRateMeter_Average(meter), 57);
    FrameRateMeter_Sample(&meter, 60, 9999); // not beyond the last frame
    EXPECT_EQ(meter.count, 2u);
    FrameRateMeter_Sample(&meter, 90, 2500); // no time passed
    EXPECT_EQ(meter.samples[2], 0u);
}

TEST(Peer2PeerBackend, NetworkInformationEveryHalfSecond)
{
    PeerMesh mesh(2);
    ASSERT_TRUE(mesh.Start());
    Peer2PeerBackend& backend = *mesh.peers[0]->backend;
    RollbackNetworkInfo info;
    backend.FillNetworkInfo(&info); // only records the counters
    EXPECT_EQ(info.endpoint_count, 0);
    mesh.PlayUntil(40); // 640 ms
    backend.FillNetworkInfo(&info);
    EXPECT_EQ(info.endpoint_count, 1);
    ASSERT_EQ(info.endpoints.size(), 1u);
    EXPECT_EQ(info.endpoints[0].queue, 1u);
    EXPECT_GT(info.packets_sent, 0u);
    EXPECT_EQ(info.relay_ping, -1);
    const RollbackNetworkInfo first = info;
    info.packets_sent = 12345;
    mesh.Tick();
    backend.FillNetworkInfo(&info); // within 500 ms: nothing changes
    EXPECT_EQ(info.packets_sent, 12345u);
    EXPECT_EQ(info.kbits_sent, first.kbits_sent);

    // The facade's call reaches it through the back-end interface, and leaves the game side's
    // figures alone.
    mesh.PlayUntil(80);
    info.state_bytes = 77;
    info.saved_instances = 3;
    static_cast<Backend&>(backend).UpdateNetworkInfo(&info);
    EXPECT_NE(info.packets_sent, 12345u);
    EXPECT_EQ(info.state_bytes, 77);
    EXPECT_EQ(info.saved_instances, 3);
}

TEST(Peer2PeerBackend, AutomaticFrameDelayFollowsTheRoundTripAndThePeersDelay)
{
    const struct {
        int32_t peerDelay;
        int32_t expected;
    } cases[] = {{3, 3}, {1, 5}};
    for (const auto& c : cases) {
        PeerMesh mesh(2);
        mesh.network.delay = 50; // a round trip of 100 ms
        mesh.peers[1]->backend->SetFrameDelay(c.peerDelay);
        ASSERT_TRUE(mesh.Start(2000));
        // Once the quality reports carry the round trip and the peer's delay.
        mesh.PlayUntil(120);
        mesh.peers[0]->backend->SetFrameDelay(-1);
        mesh.PlayUntil(400);
        EXPECT_GE(mesh.peers[0]->backend->Endpoint(1).GetRoundTripTime(), 100);
        EXPECT_LT(mesh.peers[0]->backend->Endpoint(1).GetRoundTripTime(), 133);
        EXPECT_EQ(mesh.peers[0]->backend->GetSync().GetFrameDelay(0), c.expected) << c.peerDelay;
    }
}

TEST(Peer2PeerBackend, RelayOperationsWithoutARelay)
{
    PeerMesh mesh(2);
    Peer2PeerBackend& backend = *mesh.peers[0]->backend;
    const uint8_t prefs[4] = {};
    EXPECT_EQ(backend.StartGame(), kErrorUnsupported);
    EXPECT_EQ(backend.SendChat("hi", kChatToEveryone), kErrorUnsupported);
    EXPECT_EQ(backend.SetUserToken("0123abcd-EF45-6789-abcd-ef0123456789"), kErrorUnsupported);
    EXPECT_EQ(backend.SetLocalPlayerPrefs(prefs, 4), kErrorInvalidRequest); // preferences off
    EXPECT_EQ(backend.SetRandomInput(1), kErrorUnsupported);
    EXPECT_EQ(backend.SetPlayerPrefs(prefs, 4, 1), kErrorUnsupported);
}

TEST(Peer2PeerBackend, RelayPreferencesAndTokenBeforeTheRoom)
{
    PeerMesh mesh(2);
    Peer2PeerBackend& backend = *mesh.peers[0]->backend;
    backend.AttachRelay(FakeNetwork::Loopback(9000), true, true);
    std::vector<uint8_t> prefs(801, 1);
    EXPECT_EQ(backend.SetLocalPlayerPrefs(prefs.data(), 801), kErrorPrefsTooLong);
    EXPECT_EQ(backend.SetLocalPlayerPrefs(prefs.data(), 800), kErrorOk);
    testing::internal::CaptureStdout();
    EXPECT_EQ(backend.SetUserToken("not a token"), kErrorInvalidUserToken);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(backend.SetUserToken("0123abcd-EF45-6789-abcd-ef0123456789"), kErrorOk);
    // Until the relay answers, a poll only pumps.
    EXPECT_EQ(backend.DoPoll(), kErrorOk);
    EXPECT_TRUE(backend.Synchronizing());
}
