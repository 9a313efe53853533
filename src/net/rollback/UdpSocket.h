#pragma once
// UdpSocket: the rollback core's own non-blocking IPv4 datagram socket, behind the small
// UdpBackend interface so that tests can stand a scripted one in its place.

#include <cstdint>

#include "platform/Socket.h"

namespace rollback {

class UdpBackend {
public:
    virtual ~UdpBackend() = default;
    // flags are the caller's; sends never block nor raise SIGPIPE.
    virtual void SendTo(const uint8_t* buffer, int length, int flags, const SocketAddress& destination) = 0;
    // One waiting datagram: its real length, which may exceed capacity (the rest is lost), or -1
    // when none waits or the receive failed.
    virtual int RecvFrom(uint8_t* buffer, SocketAddress* source, int capacity) = 0;
};

class UdpSocket final : public UdpBackend {
public:
    // Binds every interface on port (0 picks one); a socket that cannot bind stays without a
    // handle, and every send and receive on it fails.
    explicit UdpSocket(uint16_t port);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    void SendTo(const uint8_t* buffer, int length, int flags, const SocketAddress& destination) override;
    int RecvFrom(uint8_t* buffer, SocketAddress* source, int capacity) override;

    bool Bound() const { return m_socket != kInvalidSocket; }
    // The bound port in host order; 0 without a socket.
    uint16_t Port() const { return m_port; }

private:
    SocketHandle m_socket = kInvalidSocket;
    uint16_t m_port = 0;
};

} // namespace rollback
