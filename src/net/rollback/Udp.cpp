/*
 * Moves datagrams between one socket and the callbacks object given to Init, keeping running
 * totals for both directions. The first Init makes a UdpSocket and passes it to the second, which
 * takes ownership of the backend and registers for polling. The callbacks object is held by raw
 * pointer, so it must stay alive for as long as polls can arrive.
 */
#include "net/rollback/Udp.h"

#include "net/rollback/RollbackLog.h"

namespace rollback {

void Udp::Init(uint16_t port, Poll* poll, Callbacks* callbacks)
{
    Init(std::make_unique<UdpSocket>(port), poll, callbacks);
}

void Udp::Init(std::unique_ptr<UdpBackend> socket, Poll* poll, Callbacks* callbacks)
{
    m_socket = std::move(socket);
    m_callbacks = callbacks;
    poll->Register(this);
}

void Udp::SendTo(const uint8_t* buffer, int length, int flags, const SocketAddress& destination)
{
    // Both totals rise before the socket is looked at, so a send without one still counts.
    ++m_packetsSent;
    m_bytesSent += uint32_t(length);
    if (m_socket) m_socket->SendTo(buffer, length, flags, destination);
}

bool Udp::OnLoopPoll()
{
    if (!m_socket) return true;
    uint8_t buffer[kReceiveBytes];
    for (;;) {
        SocketAddress source;
        const int length = m_socket->RecvFrom(buffer, &source, kReceiveBytes);
        // A negative length ends the drain; a datagram of length zero goes on through the loop.
        if (length < 0) break;
        if (length > kReceiveBytes) {
            // Its tail is gone; what is left could pass for a shorter message.
            ++m_oversized;
            Log("dropping a datagram of %d bytes, above %d.\n", length, kReceiveBytes);
            continue;
        }
        ++m_packetsReceived;
        m_bytesReceived += uint32_t(length);
        if (UdpRelayMsg_HasMagic(buffer, length)) {
            UdpRelayMsg message;
            if (!UdpRelayMsg_Read(buffer, length, &message)) {
                ++m_shortRelay;
                Log("dropping a relay datagram of %d bytes, shorter than its fields.\n", length);
                continue;
            }
            m_callbacks->OnRelayMsg(source, message, length);
        } else {
            m_callbacks->OnMsg(source, buffer, length);
        }
    }
    return true;
}

} // namespace rollback
