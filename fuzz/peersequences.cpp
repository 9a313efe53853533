// Fuzz target: sequences of datagrams between live peers. Two or three networked back ends play
// the tests' counter game over the in-memory network, and the input is a list of steps between
// their frames: a frame of every peer or of one alone (so that one runs ahead on predictions),
// time passing, a peer's link held back and let go (so that several frames arrive at once), a
// change of a peer's input, a frame delay, a player given up by request, and above all copies of
// the real datagrams a peer sent, each mutated and put in the receiver's inbox behind the real
// ones: the hostile copies of the process tests (tests/support/HostilePeerCopies.h), a byte, a
// word or the sequence number written, or the datagram cut. So a mutated datagram meets a queue
// in whatever state the real traffic left it, in the same poll as real inputs. Nothing may trip a
// consistency check (which ends the process), crash, or grow past the caps on inputs awaiting
// acknowledgement. Each step is a byte of kind, then its own bytes:
//   0 a frame of every peer          1 peer: a frame of that peer alone
//   2 tens: that many 10 ms pass     3 peer: the peer's link is held (what it sends waits), or
//                                      let go when it was (all that waited arrives at once)
//   4 from, to, back, kind, ...: a mutated copy of a real datagram (below)
//   5 peer, input: the peer's input from now on
//   6 peer, delay: the peer's frame delay      7 peer, queue: the peer gives the queue's player up
// A copy: the back-th last datagram from peer from to peer to, then by kind: 0 copy c of its
// hostile copies; 1 offset, byte written; 2 offset, u32 written; 3 u16 added to the sequence
// number; 4 cut to a length.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzRollback.h"
#include "HostilePeerCopies.h"
#include "PeerMesh.h"
#include "net/rollback/UdpProtocol.h"

namespace {

constexpr int kMaxSteps = 96;

uint16_t PortOf(int peer)
{
    return uint16_t(PeerMesh::kBasePort + peer);
}

// The back-th last datagram peer from sent to peer to, or none.
const FakeNetwork::Datagram* Sent(const FakeNetwork& network, int from, int to, int back)
{
    for (auto it = network.sent.rbegin(); it != network.sent.rend(); ++it) {
        if (it->from.port != PortOf(from) || it->to.port != PortOf(to)) continue;
        if (back-- == 0) return &*it;
    }
    return nullptr;
}

std::vector<uint8_t> Mutated(FuzzBytes& in, const std::vector<uint8_t>& real)
{
    std::string bytes(real.begin(), real.end());
    switch (in.U8() % 5) {
    case 0: {
        HostilePeerCopies copies(in.U8(), 1);
        const std::vector<std::string> made = copies(bytes);
        if (!made.empty()) bytes = made[in.U8() % made.size()];
        break;
    }
    case 1: {
        const size_t at = in.U8() % bytes.size();
        bytes[at] = char(in.U8());
        break;
    }
    case 2: {
        const size_t at = in.U8() % bytes.size();
        const uint32_t word = in.U32();
        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = char(word >> (8 * i));
        break;
    }
    case 3:
        if (bytes.size() >= 9) {
            const uint16_t sequence = uint16_t((uint8_t(bytes[7]) | (uint8_t(bytes[8]) << 8)) + in.U16());
            bytes[7] = char(sequence);
            bytes[8] = char(sequence >> 8);
        }
        break;
    default: bytes.resize(in.U8() % (bytes.size() + 1)); break;
    }
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void CheckCaps(PeerMesh& mesh)
{
    for (auto& peer : mesh.peers)
        for (int q = 0; q < peer->players; ++q)
            if (peer->backend->Endpoint(q).PendingOutput() > rollback::UdpProtocol::kMaxPendingOutput) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_InitializeRollback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in(data, size);
    const int players = 2 + in.U8() % 2;
    PeerMesh mesh(players);
    // A held peer's datagrams are kept aside as sent, and go out in their order when let go.
    std::vector<bool> held(static_cast<size_t>(players), false);
    std::vector<std::vector<FakeNetwork::Datagram>> waiting(static_cast<size_t>(players));
    const auto release = [&](int peer) {
        for (const FakeNetwork::Datagram& d : waiting[size_t(peer)]) mesh.network.Inject(d.to.port, d.from.port, d.bytes);
        waiting[size_t(peer)].clear();
    };
    mesh.network.drop = [&](const FakeNetwork::Datagram& d) {
        const int from = d.from.port - PeerMesh::kBasePort;
        if (from < 0 || from >= players || !held[size_t(from)]) return false;
        waiting[size_t(from)].push_back(d);
        return true;
    };
    if (!mesh.Start(400)) return 0;
    mesh.PlayUntil(in.U8() % 40);
    for (int steps = 0; !in.Empty() && steps < kMaxSteps; ++steps) {
        switch (in.U8() % 8) {
        case 0: mesh.Tick(); break;
        case 1: {
            MeshPeer& peer = *mesh.peers[in.U8() % size_t(players)];
            peer.Tick();
            mesh.AdvanceMs(PeerMesh::kFrameMs);
            break;
        }
        case 2: mesh.AdvanceMs(int64_t(in.U8() % 64) * 10); break;
        case 3: {
            const int peer = in.U8() % players;
            held[size_t(peer)] = !held[size_t(peer)];
            if (!held[size_t(peer)]) release(peer);
            break;
        }
        case 4: {
            const int from = in.U8() % players;
            const int to = (from + 1 + in.U8() % (players - 1)) % players;
            const FakeNetwork::Datagram* real = Sent(mesh.network, from, to, in.U8() % 8);
            if (real == nullptr || real->bytes.empty()) break;
            mesh.network.Inject(PortOf(to), PortOf(from), Mutated(in, real->bytes));
            break;
        }
        case 5: {
            MeshPeer& peer = *mesh.peers[in.U8() % size_t(players)];
            const uint8_t input = in.U8();
            peer.inputOf = [input](int32_t) { return input; };
            break;
        }
        case 6: mesh.peers[in.U8() % size_t(players)]->backend->SetFrameDelay(int8_t(in.U8()) % 24); break;
        default: {
            MeshPeer& peer = *mesh.peers[in.U8() % size_t(players)];
            peer.backend->DisconnectPlayer(in.U8() % players);
            break;
        }
        }
        CheckCaps(mesh);
    }
    for (int peer = 0; peer < players; ++peer) {
        held[size_t(peer)] = false;
        release(peer);
    }
    for (int i = 0; i < 20; ++i) mesh.Tick();
    CheckCaps(mesh);
    return 0;
}
