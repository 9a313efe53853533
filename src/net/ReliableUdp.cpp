#include "net/ReliableUdp.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CRC32.h"
#include "core/Console.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/Socket.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"

namespace {

constexpr float kAckInterval = 1.0f;
constexpr float kResendInterval = 3.0f;

// One sender heard by one socket.
struct Peer {
    std::string address;
    int32_t port = 0;
    int32_t socket = -1;
    // The last kReliableHistory sequences received, as a ring once full.
    std::vector<uint32_t> history;
    size_t historyNext = 0;
    // Received and not yet acknowledged, in arrival order.
    std::vector<uint32_t> acks;
    int64_t lastBatch = 0;
    int64_t lastHeard = 0;
};

// One datagram sent and not yet acknowledged.
struct Pending {
    uint32_t sequence = 0;
    std::vector<uint8_t> datagram;
    std::string host;
    int32_t port = 0;
    int32_t socket = -1;
    int64_t sent = 0;
};

uint32_t s_nextSequence = 1;
// In order of creation.
std::list<Peer> s_peers;
// Oldest send first, found by sequence, counted by socket.
std::list<Pending> s_pending;
std::unordered_map<uint32_t, std::list<Pending>::iterator> s_pendingBySequence;
std::unordered_map<int32_t, size_t> s_pendingPerSocket;

void DropPending(std::list<Pending>::iterator entry)
{
    s_pendingBySequence.erase(entry->sequence);
    if (--s_pendingPerSocket[entry->socket] == 0) s_pendingPerSocket.erase(entry->socket);
    s_pending.erase(entry);
}

float SecondsSince(int64_t then, int64_t now)
{
    return float(double(now - then) / 1'000'000.0);
}

std::vector<uint8_t> MakeDatagram(uint8_t type, uint32_t sequence, const uint8_t* body, size_t size)
{
    std::vector<uint8_t> datagram(kReliableHeaderSize + size, 0);
    datagram[4] = type;
    PacketFraming_WriteWord(datagram.data() + 8, sequence);
    if (size > 0) std::memcpy(datagram.data() + kReliableHeaderSize, body, size);
    PacketFraming_WriteWord(datagram.data(), CRC32_Buffer(datagram.data() + 4, int(datagram.size() - 4)));
    return datagram;
}

// The unframed send of a whole datagram through the slot's socket: bytes sent or negative.
int32_t SendDatagram(int32_t handle, const char* host, int32_t port, const std::vector<uint8_t>& datagram)
{
    const SocketTableEntry* entry = SocketTable_Entry(handle);
    if (entry == nullptr || !entry->inUse || entry->socket == nullptr) return -1;
    return entry->socket->SendUDP(host, port, datagram.data(), int32_t(datagram.size()), false);
}

void StorePending(int32_t handle, const char* host, int32_t port, uint32_t sequence, std::vector<uint8_t> datagram)
{
    const auto held = s_pendingPerSocket.find(handle);
    if (held != s_pendingPerSocket.end() && held->second >= kReliablePendingCap) {
        const auto oldest = std::find_if(s_pending.begin(), s_pending.end(),
                                         [handle](const Pending& pending) { return pending.socket == handle; });
        g_DebugConsole->Output("RELY: %u packets unacknowledged on socket %d, dropping packet %u\n",
                               unsigned(kReliablePendingCap), handle, oldest->sequence);
        DropPending(oldest);
    }
    s_pending.push_back(Pending{sequence, std::move(datagram), host, port, handle, Clock_Microseconds()});
    s_pendingBySequence[sequence] = std::prev(s_pending.end());
    ++s_pendingPerSocket[handle];
}

void SendAcks(Peer& peer)
{
    if (peer.acks.empty()) return;
    std::vector<uint8_t> list(peer.acks.size() * 4);
    for (size_t i = 0; i < peer.acks.size(); ++i) PacketFraming_WriteWord(list.data() + i * 4, peer.acks[i]);
    // Sent once: a lost batch is repaired by the sender's resend, which is acknowledged again.
    SendDatagram(peer.socket, peer.address.c_str(), peer.port,
                 MakeDatagram(kReliableAcks, s_nextSequence++, list.data(), list.size()));
    peer.acks.clear();
    peer.lastBatch = Clock_Microseconds();
}

Peer& FindOrAddPeer(int32_t handle, const char* address, int32_t port, int64_t now)
{
    size_t held = 0;
    auto quietest = s_peers.end();
    for (auto it = s_peers.begin(); it != s_peers.end(); ++it) {
        if (it->socket != handle) continue;
        if (it->port == port && it->address == address) return *it;
        ++held;
        if (quietest == s_peers.end() || it->lastHeard < quietest->lastHeard) quietest = it;
    }
    if (held >= kReliablePeerCap) {
        g_DebugConsole->Output("RELY: %u peers on socket %d, forgetting %s:%d\n", unsigned(kReliablePeerCap), handle,
                               quietest->address.c_str(), quietest->port);
        s_peers.erase(quietest);
    }
    Peer peer;
    peer.address = address;
    peer.port = port;
    peer.socket = handle;
    peer.lastBatch = now;
    s_peers.push_back(std::move(peer));
    return s_peers.back();
}

// True when the sequence is new from this sender; either way it is acknowledged.
bool OnReliablePacket(int32_t handle, const char* address, int32_t port, uint32_t sequence)
{
    const int64_t now = Clock_Microseconds();
    Peer& peer = FindOrAddPeer(handle, address, port, now);
    peer.lastHeard = now;
    const bool seen = std::find(peer.history.begin(), peer.history.end(), sequence) != peer.history.end();
    peer.acks.push_back(sequence);
    if (peer.acks.size() >= kReliableAckBatch) SendAcks(peer);
    if (seen) {
        g_DebugConsole->Output("Already received packet %d from %s:%d\n", int32_t(sequence), address, port);
        return false;
    }
    if (peer.history.size() < kReliableHistory) {
        peer.history.push_back(sequence);
    } else {
        peer.history[peer.historyNext] = sequence;
        peer.historyNext = (peer.historyNext + 1) % kReliableHistory;
    }
    return true;
}

void OnAcks(int32_t handle, const uint8_t* list, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const auto found = s_pendingBySequence.find(PacketFraming_ReadWord(list + i * 4));
        if (found != s_pendingBySequence.end() && found->second->socket == handle) DropPending(found->second);
    }
}

} // namespace

int32_t ReliableUdp_Send(int32_t handle, const char* host, int32_t port, const uint8_t* data, int32_t size)
{
    if (size < 0 || size_t(size) > size_t(INT32_MAX) - kReliableHeaderSize) return -1;
    const uint32_t sequence = s_nextSequence++;
    std::vector<uint8_t> datagram = MakeDatagram(kReliableData, sequence, data, size_t(size));
    const int32_t sent = SendDatagram(handle, host, port, datagram);
    StorePending(handle, host, port, sequence, std::move(datagram));
    if (sent < 0) return sent;
    return sent <= int32_t(kReliableHeaderSize) ? -4 : sent - int32_t(kReliableHeaderSize);
}

const uint8_t* ParseReliableUdpPacket(int32_t handle, const uint8_t* datagram, size_t length, const char* address,
                                      int32_t port)
{
    const uint8_t type = length > 4 ? datagram[4] : 0;
    const size_t least = type == kReliableData || type == kReliableAcks ? kReliableHeaderSize : 8;
    if (length < least || length > size_t(INT32_MAX) ||
        CRC32_Buffer(datagram + 4, int(length - 4)) != PacketFraming_ReadWord(datagram)) {
        g_DebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
        return nullptr;
    }
    switch (type) {
    case kReliablePlain:
        return datagram + 8;
    case kReliableData:
        return OnReliablePacket(handle, address, port, PacketFraming_ReadWord(datagram + 8))
                   ? datagram + kReliableHeaderSize
                   : nullptr;
    case kReliableAcks:
        OnAcks(handle, datagram + kReliableHeaderSize, (length - kReliableHeaderSize) / 4);
        return nullptr;
    default:
        g_DebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
        return nullptr;
    }
}

void ReliableUdp_Poll()
{
    MutexGuard lock(SocketTable_Mutex());
    const int64_t now = Clock_Microseconds();
    for (Peer& peer : s_peers)
        if (SecondsSince(peer.lastBatch, now) > kAckInterval) SendAcks(peer);
    while (!s_pending.empty() && SecondsSince(s_pending.front().sent, now) > kResendInterval) {
        auto entry = s_pending.begin();
        if (SendDatagram(entry->socket, entry->host.c_str(), entry->port, entry->datagram) < 0) {
            DropPending(entry);
            continue;
        }
        entry->sent = Clock_Microseconds();
        s_pending.splice(s_pending.end(), s_pending, entry);
        break;
    }
}

void ReliableUdp_ForgetSocket(int32_t handle)
{
    MutexGuard lock(SocketTable_Mutex());
    for (auto it = s_pending.begin(); it != s_pending.end();) {
        const auto entry = it++;
        if (entry->socket == handle) DropPending(entry);
    }
    s_peers.remove_if([handle](const Peer& peer) { return peer.socket == handle; });
}

void ReliableUdp_Reset()
{
    MutexGuard lock(SocketTable_Mutex());
    s_pending.clear();
    s_pendingBySequence.clear();
    s_pendingPerSocket.clear();
    s_peers.clear();
    s_nextSequence = 1;
}

size_t ReliableUdp_PendingCount(int32_t handle)
{
    MutexGuard lock(SocketTable_Mutex());
    const auto held = s_pendingPerSocket.find(handle);
    return held == s_pendingPerSocket.end() ? 0 : held->second;
}

size_t ReliableUdp_PeerCount(int32_t handle)
{
    MutexGuard lock(SocketTable_Mutex());
    return size_t(
        std::count_if(s_peers.begin(), s_peers.end(), [handle](const Peer& peer) { return peer.socket == handle; }));
}
