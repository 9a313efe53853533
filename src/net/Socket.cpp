/*
 * Carries out a ptSocket's connecting, sending, closing and time-outs. Socket_Connect starts an
 * outgoing connection through ConnectWrap or ConnectWebSocket, and either waits for the result or
 * leaves it pending for CheckTimeouts to finish over later calls. Stream output shares one queue,
 * m_output, with m_outputSent marking how much of it has gone: Send and Write store what the
 * system does not take, and FlushOutput sends it later. While anything is queued, new bytes have
 * to join behind it or the stream would go out of order. m_send is scratch space in which a packet
 * is laid out before it is sent.
 */
#include "net/Socket.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/Server.h"
#include "platform/Clock.h"

namespace {

// EINTR is treated like a full buffer: an interrupted call sent nothing, so the caller keeps its
// data and tries again later instead of giving up the connection.
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// The destination must have room for 64 bytes, as that bound is fixed here. The 16 bytes of text
// fit the longest dotted address, 15 characters and the terminator.
void CopyAddressText(char* destination, uint32_t address)
{
    char text[16];
    Socket_FormatAddress(address, text);
    std::snprintf(destination, 64, "%s", text);
}

} // namespace

bool Socket_IsDatagramType(int32_t type)
{
    return type == eSocketType_udp || type == 4 || type == 5;
}

bool Socket_IsWebSocketType(int32_t type)
{
    return type == eSocketType_ws || type == eSocketType_wss;
}

ptSocket::ptSocket(int32_t type) : m_type(type)
{}

ptSocket::ptSocket(SocketHandle os, int32_t type, bool withBuffer) : m_os(os), m_type(type)
{
    if (withBuffer) AllocReceiveBuffer(kAcceptedReceiveBufferSize);
}

// Close leaves m_broadcast alone, so the broadcast handle outlasts reconnects and is released only
// with the object.
ptSocket::~ptSocket()
{
    Close();
    Socket_Close(m_broadcast);
}

void ptSocket::Create()
{
    m_os = m_type == eSocketType_udp ? Socket_CreateDatagram() : Socket_CreateStream();
}

int ptSocket::Open()
{
    const bool stream = m_type == eSocketType_tcp || Socket_IsWebSocketType(m_type);
    if (!stream && m_type != eSocketType_udp) return -1;
    // A handle that already exists is kept and only gets its options set again.
    if (m_os == kInvalidSocket) {
        m_os = stream ? Socket_CreateStream() : Socket_CreateDatagram();
        if (m_os == kInvalidSocket) {
            g_DebugConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (stream) {
        if (Socket_SetNoDelay(m_os) != 0) {
            g_DebugConsole->Output("Error (0x%8x): Could not set socket option\n", Socket_LastError());
            return -1;
        }
        if (Socket_SetLinger(m_os, m_linger) != 0) {
            g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", Socket_LastError());
            return -1;
        }
    }
    // A failure here is printed and Open goes on, while a failing stream option or time-out gives
    // a negative result. The handle stays open in either case, until Close releases it.
    if (Socket_SetNonBlocking(m_os, true) != 0) g_DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    if (Socket_SetReceiveTimeout(m_os, m_readTimeout) != 0) return -1;
    return Socket_SetSendTimeout(m_os, m_writeTimeout);
}

// Address reuse is switched on only when a plain bind has failed, for example because earlier
// connections on the port are still winding down.
int ptSocket::Bind(uint16_t port)
{
    if (Socket_BindAny(m_os, port) == 0) return 0;
    g_DebugConsole->Output("Error (0x%8x): Can't bind port\n", Socket_LastError());
    g_DebugConsole->Output("Setting SO_REUSEADDR and retrying...");
    Socket_SetReuseAddress(m_os);
    if (Socket_BindAny(m_os, port) == 0) return 0;
    g_DebugConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", Socket_LastError());
    return -1;
}

int ptSocket::Listen(int backlog)
{
    if (Socket_Listen(m_os, backlog) == 0) return 0;
    g_DebugConsole->Output("Error: Can't listen to socket\n");
    return -1;
}

// No connection waiting is the normal case on a non-blocking socket, so it gives kInvalidSocket
// without a message; other errors are printed.
SocketHandle ptSocket::Accept(SocketAddress* peer)
{
    const SocketHandle accepted = Socket_Accept(m_os, peer);
    if (accepted == kInvalidSocket && !WouldBlock(Socket_LastError())) Socket_ReportLastError();
    return accepted;
}

// Gives 0 when connected, or in asynchronous mode when the attempt has merely begun, and -1 on
// failure. Every failure after the handle exists closes it, so the next attempt makes a new one.
int ptSocket::ConnectWrap(const char* host, int32_t port)
{
    SocketAddress address;
    if (!Socket_Resolve(host, &address)) return -1;
    address.port = uint16_t(port);
    CopyAddressText(m_address, address.address);
    m_port = port;
    if (m_os == kInvalidSocket) m_os = Socket_CreateStream();
    if (m_os == kInvalidSocket) {
        Socket_ReportLastError();
        return -1;
    }
    Socket_SetNoDelay(m_os);
    if (Socket_SetLinger(m_os, true) != 0)
        g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", Socket_LastError());
    // Set before connecting, so that the connect call returns at once and
    // g_network_connect_timeout bounds the wait below.
    if (Socket_SetNonBlocking(m_os, true) != 0)
        g_DebugConsole->Output("ioctlsocket failed with error: %ld\n", long(Socket_LastError()));
    if (Socket_Connect(m_os, address) != 0) {
        g_DebugConsole->Output("connect failed with error: %ld\n", long(Socket_LastError()));
        Close();
        return -1;
    }
    if (g_network_async_connect) {
        m_connectPending = true;
        m_connectStart = Clock_Microseconds();
        return 0;
    }
    const int waited = Socket_WaitConnect(m_os, g_network_connect_timeout);
    if (waited == 1) {
        // Readiness alone does not prove success, since a refused connection also ends the wait;
        // the socket's pending error decides.
        if (Socket_PendingError(m_os) == 0) {
            // A synchronous connect hands back a blocking socket. The asynchronous path returned
            // earlier and keeps its socket non-blocking.
            Socket_SetNonBlocking(m_os, false);
            return 0;
        }
        g_DebugConsole->Output("Socket error connecting\n");
    } else {
        g_DebugConsole->Output("Socket timeout connecting\n");
    }
    Close();
    return -1;
}

// Gives 1 when connected, 0 while still trying and -1 when failed. The wait of 0 makes it a mere
// look, so it can be called every frame.
int ptSocket::CheckConnect()
{
    if (Socket_WaitConnect(m_os, 0) != 1) return 0;
    return Socket_PendingError(m_os) == 0 ? 1 : -1;
}

int32_t ptSocket::Available()
{
    return m_os == kInvalidSocket ? 0 : Socket_Available(m_os);
}

int32_t ptSocket::Recv(void* buffer, int32_t length)
{
    return Socket_Recv(m_os, buffer, length);
}

int32_t ptSocket::RecvFrom(void* buffer, int32_t length, SocketAddress* from)
{
    return Socket_RecvFrom(m_os, buffer, length, from);
}

// A full count means that the bytes were accepted, not that they have left: if the system takes
// 600 of 1000, the other 400 are queued and 1000 is returned. On -1 nothing of the message was
// queued.
int32_t ptSocket::Send(const void* data, int32_t length)
{
    if (length < 0 || m_os == kInvalidSocket) return -1;
    if (length == 0) return 0;
    const size_t queued = QueuedOutput();
    // Tested before the first byte goes out, because a message cut off halfway would leave the
    // receiver unable to tell where the next one starts.
    if (queued + size_t(length) > kOutputQueueCap) {
        g_DebugConsole->Output("Socket(%d): send of %d bytes refused, %zu bytes still wait to go out\n", m_index,
                               length, queued);
        return -1;
    }
    int32_t sent = 0;
    if (queued == 0) {
        sent = Socket_Send(m_os, data, length);
        if (sent == length) return length;
        if (sent < 0) {
            if (!WouldBlock(Socket_LastError())) {
                Socket_ReportLastError();
                return -1;
            }
            sent = 0;
        }
    }
    // The part already sent goes once it is most of the block, so the block stays near the cap.
    if (m_outputSent > 0 && m_outputSent * 2 >= m_output.size()) {
        // With 600 of 1000 bytes sent, the 400 still waiting move to the front. With 300 sent the
        // block is left alone, as moving 700 bytes to regain 300 would cost more than it frees.
        m_output.erase(m_output.begin(), m_output.begin() + std::ptrdiff_t(m_outputSent));
        m_outputSent = 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_output.insert(m_output.end(), bytes + sent, bytes + length);
    return length;
}

// True also when bytes remain because the system takes no more for now; call it again later. False
// means a real error, and the queue has been thrown away.
bool ptSocket::FlushOutput()
{
    while (QueuedOutput() > 0) {
        const size_t rest = QueuedOutput();
        // One send takes a signed 32-bit count, so a longer queue would go out in several pieces.
        const int32_t chunk = rest > size_t(INT32_MAX) ? INT32_MAX : int32_t(rest);
        const int32_t sent = Socket_Send(m_os, m_output.data() + m_outputSent, chunk);
        if (sent < 0) {
            if (WouldBlock(Socket_LastError())) return true;
            m_output.clear();
            m_outputSent = 0;
            return false;
        }
        m_outputSent += size_t(sent);
    }
    m_output.clear();
    m_outputSent = 0;
    return true;
}

// Gives 0 when the whole datagram was taken, -1 when the host does not resolve, -2 when there is
// no socket or the send fails, and -3 when fewer bytes went out.
int ptSocket::SendTo(const char* host, int32_t port, const void* data, int32_t length)
{
    SocketAddress address;
    if (!Socket_Resolve(host, &address)) return -1;
    address.port = uint16_t(port);
    if (m_os == kInvalidSocket) return -2;
    const int32_t sent = Socket_SendTo(m_os, address, data, length);
    if (sent < 0) {
        Socket_ReportLastError();
        return -2;
    }
    return sent < length ? -3 : 0;
}

// Uses a datagram handle of its own, made on first use and then kept, so m_os may be of any type
// or closed. Here -1 means that this handle could not be made; -2 and -3 are as in SendTo.
int ptSocket::Broadcast(int32_t port, const void* data, int32_t length)
{
    if (m_broadcast == kInvalidSocket) {
        m_broadcast = Socket_CreateDatagram();
        if (m_broadcast == kInvalidSocket) return -1;
        Socket_SetBroadcast(m_broadcast);
    }
    const SocketAddress address{Socket_BroadcastAddress(), uint16_t(port)};
    const int32_t sent = Socket_SendTo(m_broadcast, address, data, length);
    if (sent < 0) {
        Socket_ReportLastError();
        return -2;
    }
    return sent < length ? -3 : 0;
}

int ptSocket::SetTimeouts(int32_t readMs, int32_t writeMs)
{
    // Stored before they are applied, so a later Open uses them even if the system refuses them
    // now.
    m_readTimeout = readMs;
    m_writeTimeout = writeMs;
    if (Socket_SetReceiveTimeout(m_os, readMs) != 0) return -1;
    return Socket_SetSendTimeout(m_os, writeMs);
}

int ptSocket::SetAbortiveClose()
{
    if (Socket_SetLinger(m_os, true) == 0) return 0;
    g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", Socket_LastError());
    return -1;
}

// May be called on a socket that is already closed. The object can be connected again afterwards,
// so leftovers of the old stream must not be taken for the start of the new one.
void ptSocket::Close()
{
    if (m_os != kInvalidSocket) Socket_Close(m_os);
    m_os = kInvalidSocket;
    // What was queued, kept or half-decoded belonged to that connection.
    m_output.clear();
    m_outputSent = 0;
    m_packetReassembly.clear();
    m_webSocket = WebSocketDecoder{};
    m_client.reset();
    m_webSocketConnecting = false;
}

void ptSocket::FormatAddress()
{
    SocketAddress peer;
    // If the peer cannot be asked, the earlier address and port stay as they were.
    if (Socket_PeerAddress(m_os, &peer) != 0) return;
    CopyAddressText(m_address, peer.address);
    m_otherPort = peer.port;
}

void ptSocket::AllocReceiveBuffer(int32_t size)
{
    m_receive.assign(size_t(size > 0 ? size : 0), 0);
}

// Gives 2 when count bytes were stored, 1 when they have not arrived yet and 0 on failure. A
// stream is not read until all count bytes wait, so a partial arrival stays with the system for
// the next call. A WebSocket message is taken whole and must have exactly that size.
int32_t ptSocket::ReadExact(uint8_t* destination, int32_t count)
{
    if (Socket_IsWebSocketType(m_type)) {
        if (m_client == nullptr) return 0;
        const uint8_t* message;
        size_t size;
        bool text;
        if (!m_client->Poll(&message, &size, &text)) return 1;
        if (size != size_t(count)) return 0;
        std::memcpy(destination, message, size);
        return 2;
    }
    if (Available() < count) return 1;
    return Recv(destination, count) == count ? 2 : 0;
}

// Takes an outgoing connection through its stages: connect, WebSocket connect, handshake. Each
// stage has a flag that is cleared when the stage ends, so one attempt posts one result event. The
// first two stages are both measured from m_connectStart.
void ptSocket::CheckTimeouts()
{
    const int64_t now = Clock_Microseconds();
    const int64_t elapsed = now - m_connectStart;
    const int64_t limit = int64_t(g_network_connect_timeout) * 1000;
    if (m_connectPending) {
        const int connected = CheckConnect();
        if (connected == 0) {
            if (elapsed <= limit) return;
            g_DebugConsole->Output("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", m_index,
                                   static_cast<long long>(m_connectStart), static_cast<long long>(now));
            m_connectPending = false;
            Close();
            Network_PostConnectResultEvent(m_index, false);
            return;
        }
        m_connectPending = false;
        if (connected < 0) {
            Close();
            Network_PostConnectResultEvent(m_index, false);
            return;
        }
        // With a handshake wanted, the result event has to wait, or the game would be told of a
        // connection it cannot use yet. Control falls through, so the first handshake step runs in
        // this same call.
        if (m_handshakeWanted) {
            m_handshakeStep = 0;
            m_asyncHandshake = true;
        } else {
            Network_PostConnectResultEvent(m_index, true);
        }
    }
    if (m_webSocketConnecting) {
        // A missing client object counts as a failed connection, so the game still gets its result
        // event.
        const int state = m_client != nullptr ? m_client->GetConnectState() : kWebSocketFailed;
        if (state == kWebSocketConnecting) {
            if (elapsed <= limit) return;
            g_DebugConsole->Output("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", m_index,
                                   static_cast<long long>(m_connectStart), static_cast<long long>(now));
            Close();
            Network_PostConnectResultEvent(m_index, false);
            return;
        }
        m_webSocketConnecting = false;
        if (state == kWebSocketFailed) {
            Close();
            Network_PostConnectResultEvent(m_index, false);
            return;
        }
        if (m_handshakeWanted) {
            m_handshakeStep = 0;
            m_asyncHandshake = true;
        } else {
            Network_PostConnectResultEvent(m_index, true);
        }
    }
    if (m_asyncHandshake) {
        // 0 is failure and 2 is completion; any other step leaves the flag set, and the next call
        // carries on from there.
        const int32_t step = ProcessTWSHandshake(this);
        if (step == 0) {
            Close();
            m_asyncHandshake = false;
            Network_PostConnectResultEvent(m_index, false);
        } else if (step == 2) {
            m_asyncHandshake = false;
            Network_PostConnectResultEvent(m_index, true);
        }
    }
}

// The result counts the header as well as the payload, unlike SendWebSocketPacket, which answers
// with the payload's size alone.
int32_t ptSocket::Write(const uint8_t* data, int32_t size)
{
    // Leaves room for the header, so that the total still fits the signed 32-bit result.
    if (size < 0 || size > INT32_MAX - int32_t(kEnginePacketHeaderSize)) return -1;
    if (Network_HexDumpOn()) {
        g_DebugConsole->Output("WRI : ");
        Socket_HexDump(g_DebugConsole, data, size_t(size));
    }
    const size_t total = size_t(size) + kEnginePacketHeaderSize;
    // The direct send is allowed only with an empty queue, since it would otherwise overtake
    // waiting bytes. A closed socket or a packet over the cap falls through to Send, which refuses
    // it.
    if (m_os != kInvalidSocket && QueuedOutput() == 0 && total <= kOutputQueueCap) {
        // Header and payload go out in one send without being laid out together first; what the
        // system does not take waits in the queue.
        uint8_t header[kEnginePacketHeaderSize];
        PacketFraming_WriteHeader(header, uint32_t(size));
        int32_t sent = Socket_SendPair(m_os, header, int32_t(sizeof header), data, size);
        if (sent == int32_t(total)) return sent;
        if (sent < 0) {
            if (!WouldBlock(Socket_LastError())) {
                Socket_ReportLastError();
                return -1;
            }
            sent = 0;
        }
        // Nothing is waiting at this point, so this discards only bytes that have already gone.
        m_output.clear();
        m_outputSent = 0;
        if (size_t(sent) < sizeof header) m_output.insert(m_output.end(), header + sent, header + sizeof header);
        // If the send stopped inside the header, the header's rest and the whole payload are
        // queued. If it took the header and 30 of 100 payload bytes, payloadSent is 30 and the
        // last 70 are queued.
        const size_t payloadSent = size_t(sent) > sizeof header ? size_t(sent) - sizeof header : 0;
        m_output.insert(m_output.end(), data + payloadSent, data + size);
        return int32_t(total);
    }
    if (m_send.size() < total) m_send.resize(total);
    PacketFraming_WriteHeader(m_send.data(), uint32_t(size));
    if (size > 0) std::memcpy(m_send.data() + kEnginePacketHeaderSize, data, size_t(size));
    return Send(m_send.data(), int32_t(total));
}

// Header and payload are joined in one buffer because each send makes a separate datagram. The
// result is the total with the header, or SendTo's negative code.
int32_t ptSocket::SendUDP(const char* host, int32_t port, const uint8_t* data, int32_t size, bool framed)
{
    if (size < 0 || size > INT32_MAX - int32_t(kEnginePacketHeaderSize)) return -1;
    const size_t header = framed ? kEnginePacketHeaderSize : 0;
    const size_t total = size_t(size) + header;
    if (m_send.size() < total) m_send.resize(total);
    if (framed) PacketFraming_WriteHeader(m_send.data(), uint32_t(size));
    if (size > 0) std::memcpy(m_send.data() + header, data, size_t(size));
    const int result = SendTo(host, port, m_send.data(), int32_t(total));
    return result < 0 ? result : int32_t(total);
}

// m_owner tells the two sides apart: a client connection hands the message to m_client, while a
// server's client gets its frame built here and sent through the stream queue.
int32_t ptSocket::SendWebSocketPacket(const uint8_t* data, int32_t size, bool framed, bool text)
{
    if (size < 0) return -1;
    if (m_owner == nullptr) {
        // A client connection: one message through its WebSocket client.
        if (m_client == nullptr) return -1;
        if (!framed) return m_client->Send(data, size_t(size), text) ? size : -1;
        if (size > INT32_MAX - int32_t(kEnginePacketHeaderSize)) return -1;
        const size_t total = size_t(size) + kEnginePacketHeaderSize;
        if (m_send.size() < total) m_send.resize(total);
        PacketFraming_WriteHeader(m_send.data(), uint32_t(size));
        if (size > 0) std::memcpy(m_send.data() + kEnginePacketHeaderSize, data, size_t(size));
        return m_client->Send(m_send.data(), total, text) ? size : -1;
    }
    // Added up in 64 bits, so a size near INT32_MAX is caught by the test below instead of
    // wrapping round.
    const uint64_t payload = uint64_t(size) + (framed ? kEnginePacketHeaderSize : 0);
    if (payload + kWebSocketMaxHeaderSize > uint64_t(INT32_MAX)) return -1;
    // Space is reserved for the longest frame header. The encoder returns the length it really
    // used, and the payload starts right there, leaving no gap.
    if (m_send.size() < payload + kWebSocketMaxHeaderSize) m_send.resize(size_t(payload + kWebSocketMaxHeaderSize));
    size_t at = WebSocket_EncodeFrameHeader(m_send.data(), text ? kWebSocketText : kWebSocketBinary, payload, nullptr);
    if (framed) {
        PacketFraming_WriteHeader(m_send.data() + at, uint32_t(size));
        at += kEnginePacketHeaderSize;
    }
    if (size > 0) std::memcpy(m_send.data() + at, data, size_t(size));
    at += size_t(size);
    return Send(m_send.data(), int32_t(at)) == int32_t(at) ? size : -1;
}

namespace {

// The handshake of a synchronous connect, run to its end: false when it failed (the socket is
// closed).
bool RunHandshake(ptSocket* socket)
{
    socket->m_handshakeStep = 0;
    int32_t step;
    while ((step = ProcessTWSHandshake(socket)) == 1) {
        // A server of this game answers only when polled; a peer elsewhere wakes the wait.
        Network_PollServers();
        // ConnectWebSocket closed m_os before making m_client, so only a plain socket has a handle
        // to wait on.
        if (socket->m_client == nullptr) Socket_WaitReadable(socket->m_os, 1);
    }
    if (step != 0) return true;
    socket->Close();
    return false;
}

int ConnectWebSocket(ptSocket* socket, const char* text, int32_t port, bool handshake)
{
    WebSocketUrl url;
    if (!ParseWebSocketUrl(text, socket->m_type == eSocketType_wss, &url)) {
        g_DebugConsole->Output("Unable to parse WebSocket URL '%s'\n", text);
        return -1;
    }
    if (socket->m_type == eSocketType_wss && !url.secure) {
        g_DebugConsole->Output("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n",
                               text);
        url.secure = true;
        // Only port 80 is changed: a URL on port 8080 keeps it when upgraded. A port argument
        // other than 0 replaces either one afterwards.
        if (url.port == 80) url.port = 443;
    }
    if (port != 0) url.port = uint16_t(port);
    socket->m_url = url;
    // Has to come before m_client and m_webSocketConnecting are set, because Close resets both.
    socket->Close();
    CopyAddressText(socket->m_address, 0);
    SocketAddress resolved;
    if (Socket_Resolve(url.host.c_str(), &resolved)) CopyAddressText(socket->m_address, resolved.address);
    socket->m_port = url.port;
    socket->m_client = WebSocketClient_Create(socket->m_index, url, socket->m_subProtocol);
    socket->m_webSocketConnecting = true;
    if (g_network_async_connect) {
        g_DebugConsole->Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                               int(handshake), socket->m_index);
        return 0;
    }
    g_DebugConsole->Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n", socket->m_index,
                           url.host.c_str());
    // Bounded both by the clock and by the waits themselves, so a clock that stands still
    // cannot hold the built-in for ever.
    constexpr int32_t kWait = 50;
    const int64_t limit = int64_t(g_network_connect_timeout) * 1000;
    int state = kWebSocketConnecting;
    // The count is in microseconds, 50000 a turn. With a limit of 4000 ms the loop makes at most
    // 81 waits, since it stops once the count is above 4000000.
    for (int64_t waited = 0; state == kWebSocketConnecting; waited += kWait * 1000) {
        if (Clock_Microseconds() - socket->m_connectStart > limit || waited > limit) break;
        state = socket->m_client->WaitForConnect(kWait);
        Network_PollServers();
    }
    socket->m_webSocketConnecting = false;
    // Running out of time leaves the state at connecting, so a time-out and a failure both end
    // here.
    if (state != kWebSocketConnected) {
        socket->Close();
        return -1;
    }
    if (handshake && !RunHandshake(socket)) return -1;
    g_DebugConsole->Output("Socket(%d): Synchronous connection completed\n", socket->m_index);
    return 0;
}

} // namespace

// Gives 0 when connected or, in asynchronous mode, when the attempt is under way; the outcome then
// comes as an event from CheckTimeouts. The start time is set before the branch because both kinds
// of connection measure their time-out from it.
int Socket_Connect(ptSocket* socket, const char* text, int32_t port, bool handshake)
{
    socket->m_handshakeWanted = handshake;
    socket->m_engineProtocol = handshake;
    socket->m_connectStart = Clock_Microseconds();
    if (Socket_IsWebSocketType(socket->m_type)) return ConnectWebSocket(socket, text, port, handshake);
    const int wrapped = socket->ConnectWrap(text, port);
    if (wrapped != 0) {
        const int result = wrapped < 1 ? wrapped : -1;
        g_DebugConsole->Output("Socket ConnectWrap failed error:%d\n", result);
        return result;
    }
    if (g_network_async_connect) {
        g_DebugConsole->Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                               int(handshake), socket->m_index);
        return 0;
    }
    if (handshake && !RunHandshake(socket)) return -1;
    g_DebugConsole->Output("Socket(%d): Synchronous connection completed\n", socket->m_index);
    return 0;
}

// A host that does not resolve gives an empty text, so the caller's buffer is terminated in either
// case.
void Socket_ResolveToText(const char* host, char text[16])
{
    SocketAddress address;
    if (Socket_Resolve(host, &address))
        Socket_FormatAddress(address.address, text);
    else
        text[0] = '\0';
}

// Call it directly after the failing call, before another system call can replace the last error.
// Errors without a line of their own print nothing.
void Socket_ReportLastError()
{
    const char* line = Socket_ErrorLine(Socket_LastError());
    if (line != nullptr) g_DebugConsole->Output("%s", line);
}

// Each row holds an offset, up to 16 bytes in hex, and the same bytes as characters: 20 bytes give
// rows 00000000 and 00000010, the second with 4 bytes and no padding.
void Socket_HexDump(tagIConsole* console, const uint8_t* data, size_t size)
{
    for (size_t row = 0; row < size; row += 16) {
        const size_t count = size - row < 16 ? size - row : 16;
        char piece[16];
        std::snprintf(piece, sizeof piece, "%08x", unsigned(row));
        std::string line = piece;
        line += " :: ";
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(piece, sizeof piece, " %02x", data[row + i]);
            line += piece;
        }
        line += '\t';
        for (size_t i = 0; i < count; ++i) {
            line += ' ';
            // The bytes are unsigned, as isalnum requires: a negative char would be outside the
            // range it accepts.
            line += std::isalnum(data[row + i]) ? char(data[row + i]) : '.';
        }
        line += '\n';
        console->Output("%s", line.c_str());
    }
}
