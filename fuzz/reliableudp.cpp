// Fuzz target: datagrams from many senders into a socket with reliable UDP on, between reliable
// sends of its own (so acknowledgements can meet pending entries) and polls on a fake clock that
// bring batches and resends. Each input is a list of steps:
//   0 sender, length, bytes, fix: one datagram (its checksum made right when fix is odd)
//   1 count: that many sends of one byte to a sender
//   2 tenths: the clock moves on that many tenths of a second, then the per-frame poll
//   3 count, sequences: a well-formed acknowledgement batch of small sequence numbers
// Nothing may crash, a payload lies inside its datagram, and the bounds on pending entries and
// peers hold.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "core/CRC32.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/ReliableUdp.h"
#include "net/Socket.h"
#include "platform/FakeClock.h"

namespace {

// Senders on loopback addresses nobody listens on, so the layer's answers go nowhere.
void SenderOf(uint8_t id, char address[32], int32_t* port)
{
    std::snprintf(address, 32, "127.0.%d.%d", id >> 4, (id & 15) + 1);
    *port = 40000 + (id & 7);
}

void FixChecksum(std::vector<uint8_t>& datagram)
{
    if (datagram.size() < 4) return;
    PacketFraming_WriteWord(datagram.data(), CRC32_Buffer(datagram.data() + 4, int(datagram.size() - 4)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FakeClock s_clock;
    static bool s_setUp = [] {
        Fuzz_QuietConsoles();
        Clock_SetSource(&s_clock);
        return true;
    }();
    (void)s_setUp;

    const int32_t slot = SocketTable_AllocSlot();
    if (slot < 0) return 0;
    auto* socket = new ptSocket(eSocketType_udp);
    socket->Create();
    socket->m_index = slot;
    socket->m_reliableUdp = true;
    SocketTable_Entry(slot)->socket = socket;

    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        char address[32];
        int32_t port;
        switch (next() & 3) {
        case 0: {
            SenderOf(next(), address, &port);
            const size_t length = std::min<size_t>(next(), size - at);
            std::vector<uint8_t> datagram(data + at, data + at + length);
            at += length;
            if (next() & 1) FixChecksum(datagram);
            const uint8_t* payload = ParseReliableUdpPacket(slot, datagram.data(), datagram.size(), address, port);
            if (payload != nullptr && (payload < datagram.data() || payload > datagram.data() + datagram.size()))
                std::abort();
            break;
        }
        case 1: {
            SenderOf(next(), address, &port);
            const uint8_t byte = 0x5a;
            for (int i = next(); i > 0; --i) ReliableUdp_Send(slot, address, port, &byte, 1);
            break;
        }
        case 2:
            s_clock.Advance(int64_t(next()) * 100'000);
            ReliableUdp_Poll();
            break;
        case 3: {
            SenderOf(next(), address, &port);
            std::vector<uint8_t> batch(kReliableHeaderSize, 0);
            batch[4] = kReliableAcks;
            for (int i = next(); i > 0; --i) {
                uint8_t word[4];
                PacketFraming_WriteWord(word, next());
                batch.insert(batch.end(), word, word + 4);
            }
            FixChecksum(batch);
            ParseReliableUdpPacket(slot, batch.data(), batch.size(), address, port);
            break;
        }
        }
        if (ReliableUdp_PendingCount(slot) > kReliablePendingCap || ReliableUdp_PeerCount(slot) > kReliablePeerCap)
            std::abort();
    }
    FreeSocket(slot);
    if (ReliableUdp_PendingCount(slot) != 0 || ReliableUdp_PeerCount(slot) != 0) std::abort();
    ReliableUdp_Reset();
    return 0;
}
