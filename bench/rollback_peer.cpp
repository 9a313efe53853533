// The networked back end's frame on loopback beside its floor: four back ends in one process, each
// with its own socket, each frame adding its local input, taking every player's, stepping and
// advancing (which polls: the transport's drain, the endpoints' sends, the confirmed frame);
// against plain sendto/recvfrom between four sockets moving as many datagrams of the same mean
// size per frame. The back end's frame should stay within 3 times its floor.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CounterGame.h"
#include "net/rollback/Peer2PeerBackend.h"
#include "net/rollback/RollbackRandom.h"

namespace {

using namespace rollback;

constexpr int kPlayers = 4;

struct Peer {
    CounterGame game;
    std::unique_ptr<Peer2PeerBackend> backend;
    int32_t handle = -1;
    void Simulate()
    {
        uint8_t values[kPlayers] = {};
        uint32_t flags = 0;
        backend->SyncInput(values, kPlayers, &flags);
        game.Step(values, kPlayers);
        backend->AdvanceFrame();
    }
    void Frame(int32_t frame)
    {
        backend->DoPoll();
        const uint8_t input = uint8_t((frame / 7 + handle) & 3);
        if (backend->AddLocalInput(handle, &input, 1) == kErrorOk) Simulate();
    }
};

uint16_t PortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Four back ends on free ports, every one synchronised with the others.
std::vector<std::unique_ptr<Peer>> Mesh()
{
    RollbackRandom_Seed(1);
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<uint16_t> ports;
    for (int i = 0; i < kPlayers; ++i) {
        // A free port, taken from a socket bound and closed at once.
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
        ports.push_back(PortOf(fd));
        close(fd);
    }
    for (int i = 0; i < kPlayers; ++i) {
        auto peer = std::make_unique<Peer>();
        peer->backend = Peer2PeerBackend::Create(&peer->game, "bench", ports[size_t(i)], kPlayers, 1, 0);
        Peer* raw = peer.get();
        peer->game.frameHook = [raw] { raw->Simulate(); };
        for (int p = 0; p < kPlayers; ++p) {
            RollbackPlayer player;
            player.player_num = p + 1;
            player.type = p == i ? kPlayerLocal : kPlayerRemote;
            player.address = htonl(INADDR_LOOPBACK);
            player.port = ports[size_t(p)];
            int32_t handle = -1;
            peer->backend->AddPlayer(player, &handle);
            if (p == i) peer->handle = handle;
        }
        peers.push_back(std::move(peer));
    }
    for (int t = 0; t < 100000; ++t) {
        bool running = true;
        for (auto& peer : peers) {
            peer->backend->DoPoll();
            running = running && !peer->backend->Synchronizing();
        }
        if (running) break;
        usleep(100);
    }
    return peers;
}

void BM_BackendFrameFourPeers(benchmark::State& state)
{
    auto peers = Mesh();
    int32_t frame = 0;
    uint32_t sent = 0, bytes = 0;
    for (auto _ : state) {
        for (auto& peer : peers) peer->Frame(frame);
        ++frame;
    }
    for (auto& peer : peers) {
        sent += peer->backend->Transport().PacketsSent();
        bytes += peer->backend->Transport().BytesSent();
    }
    state.counters["datagrams/frame"] = double(sent) / double(frame > 0 ? frame : 1);
    state.counters["bytes/datagram"] = double(bytes) / double(sent > 0 ? sent : 1);
    state.counters["confirmed"] = double(peers[0]->backend->GetConfirmedFrame());
}
BENCHMARK(BM_BackendFrameFourPeers)->Unit(benchmark::kMicrosecond);

// The floor: each of four sockets sends a datagram of 64 bytes a frame to each other socket (what
// the back ends send: 3 datagrams a frame each, of 64 bytes on average, most of them input
// messages), and drains what came.
void BM_PlainDatagramsFourSockets(benchmark::State& state)
{
    int fds[kPlayers];
    sockaddr_in addresses[kPlayers];
    for (int i = 0; i < kPlayers; ++i) {
        fds[i] = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fds[i], reinterpret_cast<sockaddr*>(&any), sizeof any);
        addresses[i] = any;
        addresses[i].sin_port = htons(PortOf(fds[i]));
    }
    uint8_t datagram[64] = {1, 2, 3};
    uint8_t buffer[1200];
    for (auto _ : state) {
        for (int i = 0; i < kPlayers; ++i) {
            for (int j = 0; j < kPlayers; ++j)
                if (j != i)
                    sendto(fds[i], datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&addresses[j]),
                           sizeof addresses[j]);
            sockaddr_in from{};
            socklen_t length = sizeof from;
            while (recvfrom(fds[i], buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                            &length) >= 0)
                length = sizeof from;
        }
        benchmark::DoNotOptimize(buffer[0]);
    }
    for (int fd : fds) close(fd);
}
BENCHMARK(BM_PlainDatagramsFourSockets)->Unit(benchmark::kMicrosecond);

} // namespace
