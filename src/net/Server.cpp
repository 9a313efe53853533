/*
 * Runs a listening endpoint: Start opens and binds the listening socket, and repeated calls to
 * Poll do the rest. For stream kinds one poll reads the clients that have data, accepts at most
 * one new connection and then drops clients whose handshake is late. ProcessClientData takes one
 * packet at a time, and the client's m_state decides whether it is an upgrade request, the answer
 * to the greeting or data to deliver. m_clients and m_clientCount have to change together, which
 * RemoveClient does when a single client leaves. With m_debugLink set, clients have no slot and
 * the server deletes them itself.
 */
#include "net/Server.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/Socket.h"
#include "net/WebSocketFrames.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"

namespace {

// Accept takes one connection per poll, so others wait in the system's queue, whose length is
// requested here.
constexpr int kListenBacklog = 5;
// A refused WebSocket request is shown up to this many bytes.
constexpr size_t kRequestDumpCap = 4096;

bool IsStreamKind(int32_t kind)
{
    return kind == eSocketType_tcp || kind == 3 || Socket_IsWebSocketType(kind);
}

// A client waits as long for each step of its handshake as this side's connects wait for a
// server's; a time-out of none is read as the default, which leaves the client time to answer.
int32_t HandshakeDeadlineMs()
{
    return g_network_connect_timeout > 0 ? g_network_connect_timeout : kDefaultConnectTimeout;
}

// The two states that DropLateHandshakes puts a deadline on; a connected client may stay silent
// for as long as it likes.
bool InHandshake(const ptSocket* client)
{
    return client->m_state == kClientGreeted || client->m_state == kClientAwaitingUpgrade;
}

// Bytes 32 to 127 appear as characters and the rest as two hex digits, so G, E, T, CR, LF is
// printed as " G E T 0d 0a".
void DumpRequest(const uint8_t* request, size_t size)
{
    std::string line = "Request data:";
    char piece[8];
    for (size_t i = 0; i < size && i < kRequestDumpCap; ++i) {
        const uint8_t byte = request[i];
        if (byte < 32 || byte > 127)
            std::snprintf(piece, sizeof piece, " %02x", byte);
        else
            std::snprintf(piece, sizeof piece, " %c", byte);
        line += piece;
    }
    line += '\n';
    g_DebugConsole->Output("%s", line.c_str());
}

} // namespace

ptServer::ptServer(bool raw) : m_raw(raw)
{}

ptServer::~ptServer()
{
    Free();
}

int ptServer::Start(int32_t kind, int32_t port, int32_t maxClients)
{
    m_maxClients = maxClients;
    m_kind = kind;
    if (kind > 7 || kind == eSocketType_bluetooth) return -1;
    m_listening = std::make_unique<ptSocket>(kind);
    // Open's result is not used: only a missing handle stops the start here, and a socket with an
    // option that could not be set goes on to Bind.
    m_listening->Open();
    if (m_listening->m_os == kInvalidSocket) {
        g_DebugConsole->Output("Error: Can't open main server socket\n");
        m_listening.reset();
        return -1;
    }
    if (m_listening->Bind(uint16_t(port)) != 0) {
        g_DebugConsole->Output("cannot bind port ");
        m_listening.reset();
        return -1;
    }
    if (IsStreamKind(kind) && m_listening->Listen(kListenBacklog) != 0) {
        g_DebugConsole->Output("cannot listen on selected port");
        m_listening.reset();
        return -1;
    }
    SocketAddress bound;
    // With port 0 the system picks the number, so the real one is read back; if that fails, the
    // requested port is kept.
    m_listening->m_port = Socket_LocalAddress(m_listening->m_os, &bound) == 0 ? bound.port : port;
    // The listening socket is entry 0 of the list but is not in m_clientCount, so one accepted
    // client means a list of two and a count of one.
    m_clients.assign(1, m_listening.get());
    return 0;
}

// Call this after Start: Start makes a new listening socket and does not pass m_index on to it.
void ptServer::SetIndex(int32_t slot)
{
    m_index = slot;
    if (m_listening != nullptr) m_listening->m_index = slot;
}

void ptServer::Poll()
{
    if (m_listening == nullptr) return;
    if (IsStreamKind(m_kind)) {
        ProcessTCP();
        return;
    }
    // A datagram server's sender is its listening socket's last sender; the data event names
    // the server's own slot.
    m_listening->ReadDatagrams();
}

void ptServer::ProcessTCP()
{
    MutexGuard lock(SocketTable_Mutex());
    // The loop walks a copy because Disconnect and Drop erase from m_clients; the copy keeps its
    // indices in step with m_handles and m_ready.
    m_pollList = m_clients;
    m_handles.resize(m_pollList.size());
    m_ready.resize(m_pollList.size());
    for (size_t i = 0; i < m_pollList.size(); ++i) m_handles[i] = m_pollList[i]->m_os;
    const int ready = Socket_PollReadable(m_handles.data(), int(m_handles.size()), m_ready.data());
    if (ready < 0) Socket_ReportLastError();
    if (ready != 0) {
        // The clients first: one that left frees its place for a connection waiting behind it (a
        // debugger that reconnects at once).
        bool incoming = false;
        for (size_t i = 0; i < m_pollList.size(); ++i) {
            if (m_ready[i] == 0) continue;
            // A result of 0 from ReadPackets must mean a client that still exists, since
            // Disconnect reads its address and ports.
            ptSocket* socket = m_pollList[i];
            if (socket == m_listening.get())
                incoming = true;
            else if (socket->ReadPackets(this) == 0)
                Disconnect(socket);
        }
        if (incoming) Accept();
    }
    // Runs even when no socket was readable, because a silent client is exactly the one that makes
    // nothing readable.
    DropLateHandshakes();
}

void ptServer::DropLateHandshakes()
{
    const int32_t deadlineMs = HandshakeDeadlineMs();
    const int64_t now = Clock_Microseconds();
    // The index moves on only past an entry that stays. If the entry at 1 is dropped, the one from
    // 2 slides into its place and is looked at next.
    for (size_t i = 0; i < m_clients.size();) {
        ptSocket* client = m_clients[i];
        if (client == m_listening.get() || !InHandshake(client) ||
            now - client->m_serverStepStart <= int64_t(deadlineMs) * 1000) {
            ++i;
            continue;
        }
        // Never reported to the game, so it leaves without an event, as a failed login does.
        g_DebugConsole->Output("Client(%d) Dropped: no handshake within %d ms: %s\n", client->m_index, deadlineMs,
                               client->m_address);
        Drop(client);
    }
}

// Only for a client that is not yet in m_clients and has no slot, so a plain delete ends it and
// its destructor closes the connection.
void ptServer::Refuse(ptSocket* client)
{
    client->FormatAddress();
    g_DebugConsole->Output("Client Refused: %s\n", client->m_address);
    // Sent straight to the system and not through the client's queue, which would be destroyed
    // with the client before it could be flushed.
    if (Socket_Send(client->m_os, kHandshakeRefusal, int32_t(kHandshakeRefusalSize)) != int32_t(kHandshakeRefusalSize))
        g_DebugConsole->Output("send error");
    delete client;
}

void ptServer::Accept()
{
    SocketAddress peer;
    const SocketHandle accepted = m_listening->Accept(&peer);
    if (accepted == kInvalidSocket) return;
    auto* client = new ptSocket(accepted, m_kind, true);
    // m_owner marks the server's side of a connection: with it set, SendWebSocketPacket writes
    // frames itself instead of looking for m_client.
    client->m_owner = this;
    // A client past the limit, or one the poll list has no room to watch, is never taken.
    if (m_clientCount >= m_maxClients || m_clients.size() >= kServerWatchCap) {
        Refuse(client);
        return;
    }
    // A slot of -1 is normal for a debug server's client; without a debug link it means that no
    // slot could be had, and the client is refused.
    const int32_t slot = m_debugLink != nullptr ? -1 : SocketTable_AllocSlot();
    if (slot < 0 && m_debugLink == nullptr) {
        Refuse(client);
        return;
    }
    if (SocketTableEntry* entry = SocketTable_Entry(slot); entry != nullptr) {
        entry->socket = client;
        entry->serverClient = true;
    }
    // From here the client is counted and listed, so a failure has to leave through Drop and no
    // longer through Refuse.
    ++m_clientCount;
    m_clients.push_back(client);
    client->FormatAddress();
    g_DebugConsole->Output("Client(%d) Connected: %s\n", slot, client->m_address);
    client->m_port = m_listening->m_port;
    client->m_index = slot;
    client->m_engineProtocol = !m_raw;
    client->m_serverStepStart = Clock_Microseconds();
    if (!m_raw && !Socket_IsWebSocketType(m_kind)) {
        client->m_state = kClientGreeted;
        if (client->Send(kHandshakeGreeting, int32_t(kHandshakeGreetingSize)) != int32_t(kHandshakeGreetingSize)) {
            g_DebugConsole->Output("send error");
            Drop(client);
        }
        return;
    }
    if (Socket_IsWebSocketType(m_kind)) {
        // A WebSocket client speaks first, with its HTTP request; the greeting waits until
        // UpgradeWebSocket has answered that.
        client->m_state = kClientAwaitingUpgrade;
        return;
    }
    // Only raw stream clients get here. They have no handshake, so the connect event is posted at
    // once.
    client->m_state = kClientConnected;
    Network_PostConnectEvent(m_index, slot, client->m_port, client->m_otherPort, client->m_address, true);
}

// Ports, address and state are copied out first, since the event is posted after the client has
// been freed. A debug link is told before Drop instead, while its pointer is still valid.
void ptServer::Disconnect(ptSocket* client)
{
    g_DebugConsole->Output("Client(%d) Disconnected: %s\n", client->m_index, client->m_address);
    const int32_t port = client->m_port;
    const int32_t otherPort = client->m_otherPort;
    char address[64];
    std::memcpy(address, client->m_address, sizeof address);
    const int32_t before = client->m_state;
    if (m_debugLink != nullptr) {
        m_debugLink->Disconnected(client);
        Drop(client);
        return;
    }
    RemoveClient(client);
    client->Close();
    client->m_state = kClientClosed;
    const int32_t slot = FreeSocket(client);
    // This relies on the numeric order of the states: a client still waiting to answer the
    // greeting had no connect event and so gets no disconnect event.
    if (before > kClientGreeted) Network_PostConnectEvent(m_index, slot, port, otherPort, address, false);
}

bool ptServer::ProcessClientData(ptSocket* socket, const uint8_t* packet, size_t size, int32_t messageType)
{
    if (!IsStreamKind(m_kind)) {
        socket->DeliverPacket(size, packet, messageType);
        return true;
    }
    switch (socket->m_state) {
    case kClientAwaitingUpgrade:
        return UpgradeWebSocket(socket, packet, size);
    case kClientGreeted: {
        if (!PacketFraming_IsAnswer(packet, size)) {
            g_DebugConsole->Output("ERROR: login failed\n");
            Drop(socket);
            return false;
        }
        uint8_t confirm[kHandshakeConfirmSize];
        PacketFraming_WriteConfirm(confirm);
        // The confirmation goes out without the engine's packet header on both paths; a WebSocket
        // client still needs it wrapped in a frame.
        if (Socket_IsWebSocketType(m_kind))
            socket->SendWebSocketPacket(confirm, int32_t(sizeof confirm), false, false);
        else
            socket->Send(confirm, int32_t(sizeof confirm));
        socket->m_state = kClientConnected;
        if (m_debugLink != nullptr) {
            m_debugLink->Connected(socket);
            return true;
        }
        Network_PostConnectEvent(m_index, socket->m_index, socket->m_port, socket->m_otherPort, socket->m_address,
                                 true);
        return true;
    }
    case kClientConnected:
        // The size test comes first because two 4-byte words are read. Without a debug link the
        // same bytes are delivered as ordinary data.
        if (m_debugLink != nullptr && size >= 8 && PacketFraming_ReadWord(packet) == kDebuggerPacketMagic &&
            PacketFraming_ReadWord(packet + 4) == kDebuggerPacketHeaderSize) {
            m_debugLink->Request(socket, packet, size);
            return true;
        }
        socket->DeliverPacket(size, packet, messageType);
        return true;
    default:
        return true;
    }
}

bool ptServer::UpgradeWebSocket(ptSocket* socket, const uint8_t* request, size_t size)
{
    std::string answer;
    const char* failure = nullptr;
    if (!WebSocket_UpgradeAnswer(request, size, &answer, &failure)) {
        g_DebugConsole->Output("Socket(%d): WS handshake failed (%s).\n", socket->m_index, failure);
        if (size < 4 || std::memcmp(request, "GET", 3) != 0) DumpRequest(request, size);
        Drop(socket);
        return false;
    }
    // The HTTP answer must go out unframed and ahead of the greeting, as the client reads frames
    // only after it.
    socket->Send(answer.data(), int32_t(answer.size()));
    g_DebugConsole->Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", socket->m_index);
    if (m_raw) {
        socket->m_state = kClientConnected;
        Network_PostConnectEvent(m_index, socket->m_index, socket->m_port, socket->m_otherPort, socket->m_address,
                                 true);
    } else {
        socket->m_state = kClientGreeted;
        // The clock restarts here, so the upgrade and the answer to the greeting each get the full
        // time-out.
        socket->m_serverStepStart = Clock_Microseconds();
        socket->SendWebSocketPacket(reinterpret_cast<const uint8_t*>(kHandshakeGreeting),
                                    int32_t(kHandshakeGreetingSize), false, false);
    }
    return true;
}

// Neither closes nor frees the socket. An unknown socket gives false and leaves the count alone,
// so a second call cannot lower it twice.
bool ptServer::RemoveClient(ptSocket* socket)
{
    if (socket == m_listening.get()) return false;
    const auto found = std::find(m_clients.begin(), m_clients.end(), socket);
    if (found == m_clients.end()) return false;
    m_clients.erase(found);
    --m_clientCount;
    return true;
}

// Posts no event. A debug client is deleted only if it was still listed, which keeps a repeated
// call from deleting it twice.
void ptServer::Drop(ptSocket* client)
{
    const bool wasClient = RemoveClient(client);
    if (m_debugLink == nullptr)
        FreeSocket(client);
    else if (wasClient)
        delete client;
}

void ptServer::Free()
{
    // A debug server's clients are its own; everyone else's belong to their slots.
    if (m_debugLink != nullptr)
        for (ptSocket* client : m_clients)
            if (client != m_listening.get()) delete client;
    m_clients.clear();
    m_clientCount = 0;
    m_listening.reset();
}
