#include "net/NetworkTable.h"

#include "core/Console.h"
#include "core/Error.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"
#include "net/ReliableUdp.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "platform/Mutex.h"

#include <atomic>
#include <bit>

int32_t g_network_connect_timeout = kDefaultConnectTimeout;
bool g_network_async_connect = false;

namespace {

SocketTableEntry s_table[kSocketTableSize];
const bool* s_hexDumpSwitch = nullptr;

// The slots in use as bits, changed only beside an entry's inUse (TakeSlot, EmptySlot), so the
// poll and the walks over servers visit open slots alone, in slot order. The count is read
// without the lock by the per-step poll: an empty table costs one load a step.
constexpr int32_t kLiveWords = kSocketTableSize / 64;
uint64_t s_liveBits[kLiveWords];
std::atomic<int32_t> s_liveCount{0};

void MarkLive(int32_t slot, bool live)
{
    const uint64_t bit = uint64_t(1) << (slot & 63);
    uint64_t& word = s_liveBits[slot >> 6];
    if (((word & bit) != 0) == live) return;
    word ^= bit;
    s_liveCount.fetch_add(live ? 1 : -1, std::memory_order_relaxed);
}

void TakeSlot(int32_t slot)
{
    s_table[slot] = SocketTableEntry{};
    s_table[slot].inUse = true;
    MarkLive(slot, true);
}

void EmptySlot(int32_t slot)
{
    s_table[slot] = SocketTableEntry{};
    MarkLive(slot, false);
}

// A map per packet, made and destroyed again and again: taken from stocks of maps that keep their
// keys, so steady traffic allocates none.
constexpr size_t kStockedDataMaps = 256;

CDsMapStock& DataMaps()
{
    static auto* stock =
        new CDsMapStock({"type", "id", "buffer", "size", "ip", "port"}, 4, kStockedDataMaps);
    return *stock;
}

CDsMapStock& WebSocketDataMaps()
{
    static auto* stock =
        new CDsMapStock({"type", "id", "buffer", "size", "ip", "port", "message_type"}, 4, kStockedDataMaps);
    return *stock;
}

// The address and port a data event reports: the slot's socket, or its server's listening one.
const ptSocket* ReportingSocket(int32_t handle)
{
    const SocketTableEntry* entry = SocketTable_Entry(handle);
    if (entry == nullptr) return nullptr;
    if (entry->socket != nullptr) return entry->socket;
    return entry->server != nullptr ? entry->server->m_listening.get() : nullptr;
}

} // namespace

void Network_SetHexDumpSwitch(const bool* on)
{
    s_hexDumpSwitch = on;
}

bool Network_HexDumpOn()
{
    return s_hexDumpSwitch != nullptr && *s_hexDumpSwitch;
}

Mutex& SocketTable_Mutex()
{
    static Mutex mutex("SocketMutex");
    return mutex;
}

SocketTableEntry* SocketTable_Entry(int32_t handle)
{
    return handle >= 0 && handle < kSocketTableSize ? &s_table[handle] : nullptr;
}

int32_t SocketTable_NextLive(int32_t from)
{
    if (from < 0) from = 0;
    for (int32_t word = from >> 6; word < kLiveWords; ++word) {
        uint64_t bits = s_liveBits[word];
        if (word == from >> 6) bits &= ~uint64_t(0) << (from & 63);
        if (bits != 0) return word * 64 + std::countr_zero(bits);
    }
    return -1;
}

int32_t SocketTable_LiveCount()
{
    return s_liveCount.load(std::memory_order_relaxed);
}

int32_t SocketTable_AllocSlot()
{
    MutexGuard lock(SocketTable_Mutex());
    for (int32_t word = 0; word < kLiveWords; ++word) {
        if (s_liveBits[word] == ~uint64_t(0)) continue;
        const int32_t slot = word * 64 + std::countr_one(s_liveBits[word]);
        TakeSlot(slot);
        return slot;
    }
    return -1;
}

void FreeSocket(int32_t handle)
{
    if (handle < 0 || handle >= kSocketTableSize) {
        g_DebugConsole->Output("FreeSocket: Specified socket %d invalid\n", handle);
        return;
    }
    MutexGuard lock(SocketTable_Mutex());
    SocketTableEntry& entry = s_table[handle];
    if (!entry.inUse) return;
    ptServer* server = entry.server;
    ptSocket* socket = entry.socket;
    EmptySlot(handle);
    if (server != nullptr) {
        for (int32_t i = SocketTable_NextLive(0); i >= 0; i = SocketTable_NextLive(i + 1)) {
            SocketTableEntry& client = s_table[i];
            if (!client.serverClient || client.socket == nullptr || !server->RemoveClient(client.socket)) continue;
            delete client.socket;
            EmptySlot(i);
        }
        server->Free();
        delete server;
    }
    if (socket != nullptr) {
        ReliableUdp_ForgetSocket(handle);
        for (int32_t i = SocketTable_NextLive(0); i >= 0; i = SocketTable_NextLive(i + 1))
            if (s_table[i].server != nullptr) s_table[i].server->RemoveClient(socket);
        socket->Close();
        socket->m_state = kClientClosed;
        delete socket;
    }
}

int32_t FreeSocket(ptSocket* socket)
{
    if (socket == nullptr) return -1; // a server's entry holds no socket and is not this one
    MutexGuard lock(SocketTable_Mutex());
    for (int32_t i = SocketTable_NextLive(0); i >= 0; i = SocketTable_NextLive(i + 1)) {
        if (s_table[i].socket != socket) continue;
        FreeSocket(i);
        return i;
    }
    return -1;
}

int32_t Network_CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw)
{
    MutexGuard lock(SocketTable_Mutex());
    if (maxClients > kServerMaxClients) {
        PTError("Maximum number of clients for server must be less than %d on this platform", kServerMaxClients);
        return -1;
    }
    if (maxClients < 1) {
        PTError("Maximum number of clients for server cannot be less than 1");
        return -1;
    }
    if (kind == eSocketType_bluetooth) {
        PTError("Error: Bluetooth not yet implemented");
        return -1;
    }
    if (kind == eSocketType_wss) {
        PTError("Error: WSS not yet implemented");
        return -1;
    }
    const int32_t slot = SocketTable_AllocSlot();
    if (slot < 0) {
        PTError("Cannot allocate anymore sockets");
        return -1;
    }
    auto* server = new ptServer(raw);
    if (server->Start(kind, port, maxClients) != 0) {
        delete server;
        EmptySlot(slot);
        return -1;
    }
    server->SetIndex(slot);
    s_table[slot].server = server;
    return slot;
}

int32_t Network_SendUDP(int32_t handle, const char* host, int32_t port, const uint8_t* data, int32_t size, bool framed)
{
    MutexGuard lock(SocketTable_Mutex());
    const SocketTableEntry* entry = SocketTable_Entry(handle);
    if (entry == nullptr || !entry->inUse) return -1;
    ptSocket* socket = entry->socket != nullptr   ? entry->socket
                       : entry->server != nullptr ? entry->server->m_listening.get()
                                                  : nullptr;
    if (socket == nullptr) return -1;
    if (framed && socket->m_reliableUdp && entry->socket != nullptr)
        return ReliableUdp_Send(handle, host, port, data, size);
    return socket->SendUDP(host, port, data, size, framed);
}

void Network_PostConnectEvent(int32_t server, int32_t client, int32_t port, int32_t otherPort, const char* address,
                              bool connected)
{
    const int32_t map = CreateDsMap(6, "type", double(connected ? kNetworkConnect : kNetworkDisconnect), nullptr, "id",
                                    double(server), nullptr, "socket", double(client), nullptr, "port", double(port),
                                    nullptr, "other_port", double(otherPort), nullptr, "ip", 0.0, address);
    if (map >= 0) Async_CreateEventRequest(map, kAsyncNetworkingEvent);
}

void Network_PostDataEvent(int32_t handle, int32_t buffer, int32_t size, int32_t messageType)
{
    MutexGuard lock(SocketTable_Mutex());
    const ptSocket* socket = ReportingSocket(handle);
    const char* address = socket != nullptr ? socket->m_address : "";
    const double port = socket != nullptr ? double(socket->m_port) : 0.0;
    // The keys in the order they are added; "ip" is the one string.
    const double numbers[] = {double(kNetworkData), double(handle), double(buffer), double(size), 0.0, port,
                              double(messageType)};
    const int32_t map = messageType != 0 ? WebSocketDataMaps().Make(numbers, address)
                                         : DataMaps().Make(numbers, address);
    if (map >= 0) Async_CreateEventRequestEx(map, buffer, kAsyncNetworkingEvent);
}

void Network_PostConnectResultEvent(int32_t handle, bool succeeded)
{
    MutexGuard lock(SocketTable_Mutex());
    const ptSocket* socket = ReportingSocket(handle);
    const int32_t map = CreateDsMap(6, "type", double(kNetworkNonBlockingConnect), nullptr, "socket", double(handle),
                                    nullptr, "id", double(handle), nullptr, "succeeded", succeeded ? 1.0 : 0.0, nullptr,
                                    "ip", 0.0, socket != nullptr ? socket->m_address : "", "port",
                                    socket != nullptr ? double(socket->m_port) : 0.0, nullptr);
    if (map >= 0) Async_CreateEventRequest(map, kAsyncNetworkingEvent);
}

void Network_PollServers()
{
    const AsyncEventBatch events;
    MutexGuard lock(SocketTable_Mutex());
    for (int32_t i = SocketTable_NextLive(0); i >= 0; i = SocketTable_NextLive(i + 1))
        if (s_table[i].server != nullptr) s_table[i].server->Poll();
}

void PollNetwork()
{
    // Reliable UDP keeps state only for sockets in the table (freeing one forgets its peers and
    // pending datagrams), so an empty table has nothing to time out, flush, read or resend.
    if (SocketTable_LiveCount() == 0) return;
    // The events of a poll join the request list together, once the table's lock is let go.
    const AsyncEventBatch events;
    MutexGuard lock(SocketTable_Mutex());
    // The next live slot is looked up after each entry's work, so a slot a server's poll takes
    // or frees on the way is visited, or not, exactly as a walk over the whole table would.
    for (int32_t i = SocketTable_NextLive(0); i >= 0; i = SocketTable_NextLive(i + 1)) {
        SocketTableEntry& entry = s_table[i];
        if (ptSocket* socket = entry.socket; socket != nullptr) {
            socket->CheckTimeouts();
            if (socket->QueuedOutput() > 0) socket->FlushOutput();
            if (entry.serverClient || socket->m_receive.empty() || socket->Connecting()) continue;
            if (Socket_IsDatagramType(socket->m_type))
                socket->ReadDatagrams();
            else
                socket->ReadPackets(nullptr);
        } else if (entry.server != nullptr) {
            entry.server->Poll();
        }
    }
    ReliableUdp_Poll();
}

void Network_Shutdown()
{
    MutexGuard lock(SocketTable_Mutex());
    for (int32_t i = 0; i < kSocketTableSize; ++i) FreeSocket(i);
    g_network_connect_timeout = kDefaultConnectTimeout;
    g_network_async_connect = false;
}
