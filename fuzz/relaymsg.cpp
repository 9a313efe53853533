// Fuzz target: datagrams from the relay server's address into a networked back end attached to
// a relay (the transport's relay reader, the relay client's receive path, its event drain and
// the back end's handling of the events: room answers of any size, starts, chat, preferences,
// texts without their zero), between the back end's own relay requests and polls on a fake
// clock. Nothing may trip a consistency check, crash, or grow past the relay client's caps.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzRollback.h"
#include "PeerMesh.h"
#include "net/rollback/UdpRelayMsg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_InitializeRollback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rollback;
    FuzzBytes in(data, size);
    FakeNetwork network;
    FakeClock clock{1'000'000};
    ScopedClockSource scoped(clock);
    clock.Advance(10'000'000);
    MeshPeer peer;
    peer.players = 1 + in.U8() % 4;
    peer.backend = Peer2PeerBackend::Create(&peer.game, network.Open(7000), 7000, peer.players, 1);
    peer.game.frameHook = [&peer] { peer.Simulate(); };
    peer.backend->AttachRelay(FakeNetwork::Loopback(9000), (in.U8() & 1) != 0, (in.U8() & 1) != 0);
    uint32_t nextId = 1;
    int steps = 0;
    while (!in.Empty() && steps++ < 96) {
        const uint8_t what = in.U8();
        if (what < 150) {
            // The magic, the version, a type of the table (or any), an id, then body bytes.
            const int body = in.U8() % 4 == 0 ? in.U8() * 4 : in.U8() % 40;
            std::vector<uint8_t> bytes(kUdpRelayHeaderBytes + size_t(body));
            std::memcpy(bytes.data(), kUdpRelayMagic, 8);
            bytes[8] = 1, bytes[9] = 7, bytes[10] = 0;
            bytes[11] = what % 5 == 0 ? in.U8() : uint8_t(1 + in.U8() % 12);
            const uint32_t id = what % 7 == 0 ? nextId - 1 : nextId++;
            std::memcpy(bytes.data() + 12, &id, 4);
            for (size_t i = kUdpRelayHeaderBytes; i < bytes.size(); ++i) bytes[i] = in.U8();
            network.Inject(7000, what % 11 == 0 ? 9001 : 9000, bytes);
        } else if (what < 170) {
            char text[200];
            std::memset(text, 'a' + what % 26, sizeof text);
            text[in.U8() % sizeof text] = '\0';
            peer.backend->SendChat(text, in.U8());
        } else if (what < 180) {
            peer.backend->StartGame();
        } else if (what < 190) {
            std::vector<uint8_t> prefs(size_t(in.U8()) * 4);
            peer.backend->SetLocalPlayerPrefs(prefs.data(), uint32_t(prefs.size()));
        } else if (what < 230) {
            for (const auto& event : peer.game.events)
                if (event.code == RollbackEvent_PlayerAssigned) {
                    peer.handle = event.u.assigned.player;
                    peer.players = event.u.assigned.playerCount;
                }
            if (peer.handle >= 0) peer.Tick();
            else peer.backend->DoPoll();
        } else {
            clock.Advance(int64_t(in.U8()) * 20'000);
        }
        peer.backend->DoPoll();
        if (UdpRelayProtocol* relay = peer.backend->Relay())
            if (relay->PendingMessages() > UdpRelayProtocol::kMaxPendingMessages) std::abort();
    }
    return 0;
}
