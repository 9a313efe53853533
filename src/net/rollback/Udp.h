#pragma once
// Udp: the networked back end's transport. It owns the socket, counts the traffic, sends for
// the peer endpoints and the relay client, and at every poll drains the socket, handing relay
// messages (which begin with the relay magic) and peer messages to its callbacks. A relay
// message shorter than its fields is dropped unacknowledged, so the server sends it again.

#include <cstdint>
#include <memory>

#include "net/rollback/Poll.h"
#include "net/rollback/UdpRelayMsg.h"
#include "net/rollback/UdpSocket.h"

namespace rollback {

class Udp final : public IPollSink {
public:
    class Callbacks {
    public:
        virtual ~Callbacks() = default;
        virtual void OnMsg(const SocketAddress& source, const uint8_t* message, int length) = 0;
        virtual void OnRelayMsg(const SocketAddress& /*source*/, const UdpRelayMsg& /*message*/, int /*length*/) {}
    };

    // A datagram longer than this is dropped.
    static constexpr int kReceiveBytes = 1200;

    // Binds a UdpSocket on port and registers with poll; once.
    void Init(uint16_t port, Poll* poll, Callbacks* callbacks);
    // The same over a socket of the caller's (tests).
    void Init(std::unique_ptr<UdpBackend> socket, Poll* poll, Callbacks* callbacks);

    void SendTo(const uint8_t* buffer, int length, int flags, const SocketAddress& destination);
    bool OnLoopPoll() override;

    uint32_t PacketsSent() const { return m_packetsSent; }
    uint32_t PacketsReceived() const { return m_packetsReceived; }
    uint32_t BytesSent() const { return m_bytesSent; }
    uint32_t BytesReceived() const { return m_bytesReceived; }
    // Datagrams dropped for their length.
    uint32_t OversizedDropped() const { return m_oversized; }
    // Relay datagrams dropped for being shorter than their fields.
    uint32_t ShortRelayDropped() const { return m_shortRelay; }
    UdpBackend* Socket() const { return m_socket.get(); }

private:
    std::unique_ptr<UdpBackend> m_socket;
    Callbacks* m_callbacks = nullptr; // borrowed
    uint32_t m_packetsSent = 0;
    uint32_t m_packetsReceived = 0;
    uint32_t m_bytesSent = 0;
    uint32_t m_bytesReceived = 0;
    uint32_t m_oversized = 0;
    uint32_t m_shortRelay = 0;
};

} // namespace rollback
