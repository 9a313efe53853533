#pragma once
// NetworkTable: the socket table whose indices are the handles scripts hold, its lock
// "SocketMutex", the Async Networking events (68), the per-frame poll and the shutdown.
//
// Invariants: 1,024 slots; an entry holds a socket or a server, never both, and owns it; a
// server's accepted client sits in a slot of its own with the server-client mark, read by its
// server and never by the poll; the lowest free slot is always taken; only the table itself
// takes and frees slots (inUse), so its count and list of live slots stay true. "SocketMutex" is
// re-entrant and guards the table, the sockets and servers in it and the settings below.

#include <cstddef>
#include <cstdint>

class Mutex;
class ptServer;
class ptSocket;

constexpr int32_t kSocketTableSize = 1024;
constexpr int32_t kAsyncNetworkingEvent = 68;
// Types of the Async Networking maps.
constexpr int32_t kNetworkConnect = 1;
constexpr int32_t kNetworkDisconnect = 2;
constexpr int32_t kNetworkData = 3;
constexpr int32_t kNetworkNonBlockingConnect = 4;

struct SocketTableEntry {
    bool inUse = false;
    bool serverClient = false;
    ptSocket* socket = nullptr;
    ptServer* server = nullptr;
};

// The connect and handshake time-out of every socket, in milliseconds (50,000 at start); a
// server gives a client as long for each step of its share of the handshake.
constexpr int32_t kDefaultConnectTimeout = 50000;
extern int32_t g_network_connect_timeout;
// When set, a connect starts and returns at once; the poll finishes it.
extern bool g_network_async_connect;
// Whether traffic is dumped on the debug console: the switch given here ("-networkdebug", set by
// the command line after the wiring ran), read each time bytes move; none is off.
void Network_SetHexDumpSwitch(const bool* on);
bool Network_HexDumpOn();

Mutex& SocketTable_Mutex();
// The entry of a handle in 0..1023, else null.
SocketTableEntry* SocketTable_Entry(int32_t handle);
// The first free slot, now in use and empty, or -1.
int32_t SocketTable_AllocSlot();
// The lowest slot in use at or after from, or -1: the walk over open slots, in slot order.
int32_t SocketTable_NextLive(int32_t from);
// The number of slots in use.
int32_t SocketTable_LiveCount();

// Frees a slot: a server with the slots of its clients, or a socket (taken out of every
// server's client list first).
void FreeSocket(int32_t handle);
// Frees the slot that holds the socket: its handle, or -1 when no slot holds it.
int32_t FreeSocket(ptSocket* socket);

// A new server in the lowest free slot: its handle or -1 (the misuse errors raised).
int32_t Network_CreateServer(int32_t kind, int32_t port, int32_t maxClients, bool raw);
// One datagram from the slot's socket or the server's listening socket: bytes or negative.
int32_t Network_SendUDP(int32_t handle, const char* host, int32_t port, const uint8_t* data, int32_t size, bool framed);

void Network_PostConnectEvent(int32_t server, int32_t client, int32_t port, int32_t otherPort, const char* address,
                              bool connected);
// messageType 0: the map has no message_type key.
void Network_PostDataEvent(int32_t handle, int32_t buffer, int32_t size, int32_t messageType);
void Network_PostConnectResultEvent(int32_t handle, bool succeeded);

// Every server of the table, once (a synchronous connect polls them while it waits).
void Network_PollServers();
// The per-frame poll: time-outs, output queues, reads, servers.
void PollNetwork();
// Frees every slot and puts the settings back (end of a run).
void Network_Shutdown();
