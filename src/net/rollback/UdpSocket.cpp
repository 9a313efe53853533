/*
 * Opens, binds and owns one datagram socket, and logs its traffic. If any step of opening fails,
 * the handle goes back to kInvalidSocket, and later sends and receives then report an error
 * without touching the system.
 */
#include "net/rollback/UdpSocket.h"

#include <cerrno>

#include "net/rollback/RollbackLog.h"

namespace rollback {

UdpSocket::UdpSocket(uint16_t port)
{
    m_socket = Socket_CreateDatagram();
    if (m_socket == kInvalidSocket) {
        Log("UDP could not bind to port %d.\n", port);
        return;
    }
    // Address reuse has to be set before the bind to affect it.
    Socket_SetReuseAddress(m_socket);
    Socket_SetLinger(m_socket, false);
    Socket_SetNonBlocking(m_socket, true);
    if (Socket_BindAny(m_socket, port) != 0) {
        Socket_Close(m_socket);
        m_socket = kInvalidSocket;
        Log("UDP could not bind to port %d.\n", port);
        return;
    }
    SocketAddress bound;
    // Asks the system for the port, since a request for port 0 leaves the choice to it.
    if (Socket_LocalAddress(m_socket, &bound) != 0) {
        Socket_Close(m_socket);
        m_socket = kInvalidSocket;
        Log("UDP failed to get sockname\n");
        return;
    }
    m_port = bound.port;
    Log("UDP bound to port %d.\n", m_port);
}

UdpSocket::~UdpSocket()
{
    if (m_socket != kInvalidSocket) Socket_Close(m_socket);
    m_socket = kInvalidSocket;
}

void UdpSocket::SendTo(const uint8_t* buffer, int length, int /*flags*/, const SocketAddress& destination)
{
    const int result = m_socket == kInvalidSocket ? -1 : Socket_SendTo(m_socket, destination, buffer, length);
    if (result == -1) {
        // Without a socket no system call was made, so the last error would belong to something
        // else.
        const int error = m_socket == kInvalidSocket ? EBADF : Socket_LastError();
        Log("unknown error in sendto (erro: %d  wsaerr: %d).\n", result, error);
    }
    if (!Log_Enabled()) return;
    char text[16];
    Socket_FormatAddress(destination.address, text);
    Log("sent packet length %d to %s:%d (ret:%d).\n", length, text, destination.port, result);
}

int UdpSocket::RecvFrom(uint8_t* buffer, SocketAddress* source, int capacity)
{
    const int result = m_socket == kInvalidSocket ? -1 : Socket_RecvFrom(m_socket, buffer, capacity, source);
    if (result < 0) {
        const int error = m_socket == kInvalidSocket ? EBADF : Socket_LastError();
        // These two codes only mean that no datagram is waiting, the usual end of a polling loop,
        // so they are not logged.
        if (error != EAGAIN && error != EWOULDBLOCK) Log("recvfrom WSAGetLastError returned %d (%x).\n", error, error);
        return -1;
    }
    if (Log_Enabled()) {
        char text[16];
        Socket_FormatAddress(source->address, text);
        Log("recvfrom returned (len:%d  from:%s:%d).\n", result, text, source->port);
    }
    return result;
}

} // namespace rollback
