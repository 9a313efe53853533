// Fuzz target: byte streams from a peer, cut into reads of any sizes, through the socket's
// receive paths: a client connection (raw or engine), the client's handshake steps, and a
// server's client in each of its states (TCP and WebSocket servers, raw or not). The peer is the
// far end of a local socket pair, so the reads are the socket layer's own.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "lib/BufferTable.h"
#include "lib/DsTable.h"
#include "net/HttpRequestList.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/Server.h"
#include "net/Socket.h"

namespace {

void CheckBounds(const ptSocket& socket)
{
    if (socket.m_packetReassembly.size() > kPacketCap + kEnginePacketHeaderSize) std::abort();
    if (socket.m_webSocket.frameReassembly.size() > kPacketCap + kWebSocketMaxHeaderSize) std::abort();
    if (socket.m_webSocket.message.size() > kPacketCap) std::abort();
    if (socket.QueuedOutput() > kOutputQueueCap) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_setUp = [] {
        Fuzz_QuietConsoles();
        return true;
    }();
    (void)s_setUp;
    if (size < 2) return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) return 0;

    // The first byte chooses the path: bits 0-2 the kind of receiver, bit 3 the engine protocol.
    const int path = data[0] & 7;
    const bool engine = (data[0] & 8) != 0;
    const int32_t slot = SocketTable_AllocSlot();
    auto* socket = new ptSocket(pair[0], eSocketType_tcp, true);
    socket->m_index = slot;
    socket->m_engineProtocol = engine;
    SocketTable_Entry(slot)->socket = socket;
    ptServer* server = nullptr;
    if (path >= 2) {
        const bool webSocket = path >= 5;
        server = new ptServer(!engine);
        server->m_kind = webSocket ? eSocketType_ws : eSocketType_tcp;
        server->m_clients.push_back(socket);
        server->m_clientCount = 1;
        socket->m_type = server->m_kind;
        socket->m_owner = server;
        socket->m_state = path == 2 || path == 5   ? kClientGreeted
                          : path == 3 || path == 6 ? kClientConnected
                                                   : kClientAwaitingUpgrade;
        if (!webSocket && socket->m_state == kClientAwaitingUpgrade) socket->m_state = kClientNew;
        SocketTable_Entry(slot)->serverClient = true;
    } else if (path == 1) {
        socket->m_engineProtocol = true;
        socket->m_handshakeStep = (data[1] & 1) ? 3 : 0;
    }

    bool handshaking = path == 1;
    size_t at = 2;
    while (at < size && SocketTable_Entry(slot)->socket == socket) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        // A receiver that closed its end must not raise SIGPIPE here.
        if (length > 0 && send(pair[1], data + at, length, MSG_NOSIGNAL) != ssize_t(length)) break;
        at += length;
        if (handshaking) {
            const int32_t step = ProcessTWSHandshake(socket);
            if (step == 0) break;
            handshaking = step == 1;
        } else if (socket->ReadPackets(server) == 0 && server != nullptr) {
            FreeSocket(socket);
            break;
        }
        if (SocketTable_Entry(slot)->socket == socket) CheckBounds(*socket);
        // What the socket sent back (greeting answers, pongs, confirmations) is drained.
        char sink[4096];
        while (read(pair[1], sink, sizeof sink) > 0) {}
    }

    FreeSocket(slot);
    delete server;
    close(pair[1]);
    HttpRequestList_Free();
    DS_FreeAll();
    BufferTable_Reset();
    return 0;
}
