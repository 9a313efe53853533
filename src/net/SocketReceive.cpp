// The receive path of ptSocket: stream sockets read until nothing waits and cut into packets,
// the frames of a WebSocket server's clients decoded first, datagrams read one by one, and each
// packet delivered to the scripts in a buffer of its own.

#include <algorithm>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/ReliableUdp.h"
#include "net/Server.h"
#include "net/Socket.h"

namespace {

constexpr int32_t kReceiveGrowth = 16384;
constexpr int32_t kDatagramGrowth = 32768;

// Where the packets of one read go.
struct Delivery {
    ptSocket* socket;
    ptServer* server;
    int32_t messageType;
    // A packet inside a message ended the connection.
    bool refused;
    bool delivered = false;
};

// Whether a cut's result ends the connection, said on the debug console when it does. The socket
// is read only then: after a stop the server may have freed it.
bool CutEndsConnection(CutResult cut, const ptSocket* socket)
{
    if (cut == CutResult::Oversize) {
        g_DebugConsole->Output("Socket(%d): a packet longer than %llu bytes was announced; closing the connection\n",
                               socket->m_index, static_cast<unsigned long long>(kPacketCap));
        return true;
    }
    if (cut == CutResult::BadHeader) {
        g_DebugConsole->Output("Socket(%d): a packet header of an impossible size was announced; closing the "
                               "connection\n",
                               socket->m_index);
        return true;
    }
    return false;
}

// The close frame of a WebSocket server that ends a client's connection for a protocol error
// (status 1002).
const uint8_t kCloseProtocolError[] = {0x88, 0x02, 0x03, 0xEA};

bool DeliverOne(void* context, const uint8_t* packet, size_t size)
{
    const auto* delivery = static_cast<const Delivery*>(context);
    if (delivery->server != nullptr)
        return delivery->server->ProcessClientData(delivery->socket, packet, size, delivery->messageType);
    delivery->socket->DeliverPacket(size, packet, delivery->messageType);
    return true;
}

bool CutMessage(void* context, const uint8_t* data, size_t size, bool text)
{
    auto* delivery = static_cast<Delivery*>(context);
    delivery->messageType = text ? kMessageText : kMessageBinary;
    ptSocket* socket = delivery->socket;
    const CutResult cut = PacketFraming_Cut(socket->m_packetReassembly, data, size, socket->m_engineProtocol,
                                            DeliverOne, delivery);
    if (CutEndsConnection(cut, socket)) {
        delivery->refused = true;
        return false;
    }
    return cut == CutResult::Done;
}

// A WebSocket client connection delivers the first packet of a message and no more.
bool DeliverFirst(void* context, const uint8_t* packet, size_t size)
{
    auto* delivery = static_cast<Delivery*>(context);
    delivery->socket->DeliverPacket(size, packet, delivery->messageType);
    delivery->delivered = true;
    return false;
}

bool SendAnswer(void* context, const uint8_t* data, size_t size)
{
    static_cast<Delivery*>(context)->socket->Send(data, int32_t(size));
    return true;
}

} // namespace

uint8_t ptSocket::ReadClientMessages()
{
    if (m_client == nullptr) return 0;
    uint8_t handed = 0;
    const uint8_t* message;
    size_t size;
    bool text;
    while (m_client != nullptr && m_client->Poll(&message, &size, &text)) {
        handed = 1;
        Delivery delivery{this, nullptr, text ? kMessageText : kMessageBinary, false};
        const CutResult cut = size == 0 ? CutResult::Done
                                        : PacketFraming_Cut(m_packetReassembly, message, size, m_engineProtocol,
                                                            DeliverFirst, &delivery);
        if (CutEndsConnection(cut, this)) {
            Close();
            break;
        }
        if (!delivery.delivered)
            g_DebugConsole->Output("Got a WebSocket message, but UnpackTWS() didn't like it, dropping!\n");
    }
    return handed;
}

uint8_t ptSocket::ReadPackets(ptServer* server)
{
    if (Socket_IsWebSocketType(m_type) && m_owner == nullptr) return ReadClientMessages();
    if (m_receive.empty()) return 0;
    // One count to start with: asking twice costs a system call per read.
    int32_t waiting = Available();
    if (waiting < 1) return 0;
    size_t filled = 0;
    const int32_t first = waiting;
    while (waiting > 0) {
        const size_t room = m_receive.size() - filled;
        if (size_t(waiting) > room) m_receive.resize(m_receive.size() + (size_t(waiting) - room) + kReceiveGrowth);
        const size_t free = m_receive.size() - filled;
        const int32_t asked = int32_t(size_t(first) < free ? size_t(first) : free);
        const int32_t read = Recv(m_receive.data() + filled, asked);
        if (read < 1) break;
        filled += size_t(read);
        if (read == first) break;
        waiting = Available();
    }
    if (filled == 0) return 0;

    Delivery delivery{this, server, 0, false};
    if (m_owner != nullptr && m_type == eSocketType_ws) {
        // The opening request comes whole, as the first thing the client sends.
        if (m_state == kClientAwaitingUpgrade) {
            server->ProcessClientData(this, m_receive.data(), filled, 0);
            return 1;
        }
        const WebSocketSinks sinks{CutMessage, SendAnswer, &delivery};
        const int32_t index = m_index;
        const WebSocketResult result = WebSocketFrames_Decode(m_webSocket, m_receive.data(), filled, sinks, index);
        if (result == WebSocketResult::Oversize) {
            g_DebugConsole->Output("Socket(%d): a WebSocket message longer than %llu bytes was announced; closing the "
                                   "connection\n",
                                   index, static_cast<unsigned long long>(kPacketCap));
            return 0;
        }
        if (result == WebSocketResult::Refused) {
            Send(kCloseProtocolError, int32_t(sizeof kCloseProtocolError));
            return 0;
        }
        // A packet refused inside a message: the client is still here, and leaves as a
        // disconnect. Any other stop means the server dropped it: it is gone.
        return delivery.refused ? 0 : 1;
    }
    const CutResult cut = PacketFraming_Cut(m_packetReassembly, m_receive.data(), filled, m_engineProtocol, DeliverOne,
                                            &delivery);
    if (CutEndsConnection(cut, this)) {
        if (server != nullptr) return 0;
        Close();
    }
    return 1;
}

void ptSocket::ReadDatagrams()
{
    if (m_receive.empty()) AllocReceiveBuffer(kSocketReceiveBufferSize);
    for (;;) {
        const int32_t waiting = Available();
        if (size_t(waiting) > m_receive.size())
            m_receive.resize(std::max(size_t(waiting), m_receive.size() + kDatagramGrowth));
        SocketAddress from;
        const int32_t size = RecvFrom(m_receive.data(), int32_t(m_receive.size()), &from);
        // An empty datagram reads as 0 and is delivered; only an empty socket ends the loop.
        if (size < 0) break;
        Socket_FormatAddress(from.address, m_address);
        m_port = from.port;
        m_otherPort = from.port;
        const size_t length = size_t(size) < m_receive.size() ? size_t(size) : m_receive.size();
        if (!m_reliableUdp) {
            DeliverPacket(length, m_receive.data(), 0);
            continue;
        }
        const uint8_t* payload = ParseReliableUdpPacket(m_index, m_receive.data(), length, m_address, m_port);
        if (payload != nullptr) DeliverPacket(length - size_t(payload - m_receive.data()), payload, 0);
    }
}

void ptSocket::DeliverPacket(size_t size, const uint8_t* data, int32_t messageType)
{
    if (data == nullptr) data = m_receive.data();
    if (Network_HexDumpOn()) {
        g_DebugConsole->Output("RCV : ");
        Socket_HexDump(g_DebugConsole, data, size);
    }
    const uint8_t* payload = data;
    size_t payloadSize = size;
    if (size >= kEnginePacketHeaderSize && PacketFraming_ReadWord(data) == kEnginePacketMagic &&
        PacketFraming_ReadWord(data + 4) == kEnginePacketHeaderSize) {
        const uint64_t stated = PacketFraming_ReadWord(data + 8);
        payload = data + kEnginePacketHeaderSize;
        payloadSize = size - kEnginePacketHeaderSize;
        if (stated < payloadSize) payloadSize = size_t(stated);
    }
    if (payloadSize > size_t(INT32_MAX)) return;
    // The payload is copied once into the new buffer's own block, never cleared first.
    int32_t buffer;
    if (payloadSize > 0) {
        auto* bytes = static_cast<uint8_t*>(MemoryManager::Alloc(payloadSize, __FILE__, __LINE__, false));
        std::memcpy(bytes, payload, payloadSize);
        buffer = CreateBufferFromData(bytes, int32_t(payloadSize), true, 0, 1);
    } else {
        buffer = CreateBuffer(0, 0, 1);
    }
    if (buffer < 0) return;
    Network_PostDataEvent(m_index, buffer, int32_t(payloadSize), messageType);
}
