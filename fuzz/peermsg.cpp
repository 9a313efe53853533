// Fuzz target: datagrams from a peer's address into a networked back end, in each state of its
// endpoint (synchronising, or running after some frames with a real peer), most of them headed
// with the peer's magic and a sequence number near the expected one so that they reach the
// handlers and the input decoder; between them, frames of the game and time passing on a fake
// clock. Half the inputs give the back end a spectator too, watched by an endpoint of its own
// (silent from the running state's second form on), and send some of the datagrams from the
// spectator's address with its magic instead. Nothing may trip a consistency check (which ends
// the process), crash, or grow past the caps (inputs awaiting acknowledgement, a spectator's and
// the peer's).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzRollback.h"
#include "PeerMesh.h"
#include "net/rollback/Poll.h"
#include "net/rollback/Udp.h"
#include "net/rollback/UdpMsg.h"
#include "net/rollback/UdpProtocol.h"

namespace {

constexpr uint16_t kPeerPort = 7001;
constexpr uint16_t kSpectatorPort = 7100;

void CheckCaps(MeshPeer& peer, bool watched)
{
    for (int q = 0; q < peer.players; ++q)
        if (peer.backend->Endpoint(q).PendingOutput() > rollback::UdpProtocol::kMaxPendingOutput) std::abort();
    if (watched && peer.backend->Spectator(0).PendingOutput() > rollback::UdpProtocol::kMaxPendingOutput) std::abort();
}

// The spectator's side: one endpoint toward the first player's machine, taking both inputs.
struct Watcher final : rollback::Udp::Callbacks {
    void OnMsg(const SocketAddress& source, const uint8_t* message, int length) override
    {
        if (endpoint.HandlesMsg(source, message, length)) endpoint.OnMsg(message, length);
    }
    void Pump()
    {
        if (!alive) return;
        poll.Pump();
        rollback::UdpProtocolEvent event;
        while (endpoint.GetEvent(&event)) {
        }
    }
    bool alive = true;
    rollback::Poll poll;
    rollback::Udp udp;
    rollback::UdpProtocol endpoint;
};

// The sequence number of the last datagram sent from port, or 0.
uint16_t LastSequence(const FakeNetwork& network, uint16_t port)
{
    uint16_t sequence = 0;
    for (const auto& d : network.sent)
        if (d.from.port == port && d.bytes.size() >= 9) sequence = uint16_t(d.bytes[7] | (d.bytes[8] << 8));
    return sequence;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_InitializeRollback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rollback;
    FuzzBytes in(data, size);
    PeerMesh mesh(2);
    MeshPeer& a = *mesh.peers[0];
    MeshPeer& b = *mesh.peers[1];
    // The state: synchronising (b silent), or running a few frames with b first; with or
    // without a spectator of a's game.
    const uint8_t form = in.U8();
    const uint8_t state = form % 3;
    const bool watched = (form & 0x80) != 0;
    Watcher watcher;
    if (watched) {
        RollbackPlayer spectator;
        spectator.type = kPlayerSpectator;
        spectator.address = FakeNetwork::Loopback(0).address;
        spectator.port = kSpectatorPort;
        a.backend->AddPlayer(spectator, nullptr);
        watcher.udp.Init(mesh.network.Open(kSpectatorPort), &watcher.poll, &watcher);
        watcher.endpoint.Init(&watcher.udp, &watcher.poll, 0, FakeNetwork::Loopback(0).address, PeerMesh::kBasePort,
                              nullptr, 0);
        watcher.endpoint.SetInputSize(2);
        watcher.endpoint.Synchronize();
        mesh.onTick = [&watcher] { watcher.Pump(); };
    }
    if (state == 0) {
        b.alive = false;
        mesh.network.drop = [](const FakeNetwork::Datagram& d) { return d.from.port == kPeerPort; };
    } else {
        mesh.Start(400);
        mesh.PlayUntil(in.U8() % 40);
        // From now on only the fuzz input speaks for b and the spectator.
        if (state == 2) b.alive = watcher.alive = false;
    }
    const uint16_t magics[] = {b.backend->Endpoint(0).MagicNumber(), watcher.endpoint.MagicNumber()};
    uint16_t sequences[] = {LastSequence(mesh.network, kPeerPort), LastSequence(mesh.network, kSpectatorPort)};
    int steps = 0;
    while (!in.Empty() && steps++ < 64) {
        const uint8_t what = in.U8();
        if (what < 160) {
            // A datagram: a header of b's or the spectator's (or any header), then body bytes
            // from the input.
            const int from = watched && what % 32 >= 16 ? 1 : 0;
            const int length = in.U8() % 80 + (what % 4 == 0 ? 0 : 12);
            std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
            for (uint8_t& byte : bytes) byte = in.U8();
            if (what % 4 != 0 && length >= 12) {
                uint16_t& sequence = sequences[from];
                sequence = uint16_t(sequence + 1 + (what % 8 == 1 ? in.U16() : 0));
                bytes[5] = uint8_t(magics[from]);
                bytes[6] = uint8_t(magics[from] >> 8);
                bytes[7] = uint8_t(sequence);
                bytes[8] = uint8_t(sequence >> 8);
                if (what % 3 != 0) bytes[9] = uint8_t(1 + bytes[9] % 7);
                if (bytes[9] == UdpMsg_Input && length >= 63 && what % 5 != 0) {
                    // The size of the inputs this sender's endpoint takes (the spectator's: both
                    // players' together), so that runs reach the decoder.
                    bytes[62] = uint8_t(from == 0 ? 1 : 2);
                    const int streamBytes = length - 63;
                    const uint16_t bits = uint16_t(streamBytes * 8 - (what % 7));
                    bytes[60] = uint8_t(bits);
                    bytes[61] = uint8_t(bits >> 8);
                }
            }
            mesh.network.Inject(PeerMesh::kBasePort, what % 16 == 15 ? 7555 : (from == 0 ? kPeerPort : kSpectatorPort),
                                bytes);
        } else if (what < 200) {
            a.Tick();
        } else if (what < 230) {
            mesh.Tick();
        } else {
            mesh.AdvanceMs(in.U8() * 40);
        }
        a.backend->DoPoll();
        CheckCaps(a, watched);
    }
    for (int i = 0; i < 10; ++i) mesh.Tick();
    CheckCaps(a, watched);
    return 0;
}
