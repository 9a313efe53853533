#pragma once
// Socket: the operating system's IPv4 sockets, as thin calls the runner's socket object builds on.
//
// Every call answers 0 (or a count, or a handle) on success and -1 on failure, the reason in
// Socket_LastError(). Readiness is asked with poll, never select, so handles past 1,023 work;
// every send passes MSG_NOSIGNAL and MSG_DONTWAIT, so a peer that went away never raises SIGPIPE
// and a full send queue never blocks the frame. Nothing here prints: the error lines are texts
// the caller writes where it reports.

#include <cstddef>
#include <cstdint>

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// An IPv4 endpoint: the address in network byte order, the port in host order.
struct SocketAddress {
    uint32_t address = 0;
    uint16_t port = 0;
};

// The reason of the last failed call on this thread (an errno value).
int Socket_LastError();

SocketHandle Socket_CreateStream();
SocketHandle Socket_CreateDatagram();
void Socket_Close(SocketHandle socket);

int Socket_SetNoDelay(SocketHandle socket);
// SO_LINGER with a time of 0: on, closing resets the connection instead of lingering.
int Socket_SetLinger(SocketHandle socket, bool on);
int Socket_SetNonBlocking(SocketHandle socket, bool on);
int Socket_SetReceiveTimeout(SocketHandle socket, int32_t milliseconds);
int Socket_SetSendTimeout(SocketHandle socket, int32_t milliseconds);
int Socket_SetReuseAddress(SocketHandle socket);
int Socket_SetBroadcast(SocketHandle socket);

// Binds to every interface on the port.
int Socket_BindAny(SocketHandle socket, uint16_t port);
int Socket_Listen(SocketHandle socket, int backlog);
// A new non-blocking handle for one waiting connection, or kInvalidSocket; the peer in *peer.
SocketHandle Socket_Accept(SocketHandle socket, SocketAddress* peer);
// 0 connected or started (a non-blocking connect in progress), -1 failed.
int Socket_Connect(SocketHandle socket, const SocketAddress& to);
// Waits for a connect to finish: 1 finished (read the pending error), 0 timed out, -1 failed.
int Socket_WaitConnect(SocketHandle socket, int32_t milliseconds);
// The pending error of the socket (SO_ERROR): 0 for none.
int Socket_PendingError(SocketHandle socket);
// Waits until the socket has something to read: 1 readable, 0 not within the time, -1 failed.
int Socket_WaitReadable(SocketHandle socket, int32_t milliseconds);

// Bytes waiting to be read (FIONREAD); 0 when the call fails. On a datagram socket the size of
// the next datagram, which is 0 for an empty one: ask Socket_RecvFrom instead.
int32_t Socket_Available(SocketHandle socket);
int32_t Socket_Recv(SocketHandle socket, void* buffer, int32_t length);
// One datagram without waiting: its real size (it may exceed length; the rest is dropped), 0 for
// an empty one, -1 when none waits or the call failed. The sender in *from.
int32_t Socket_RecvFrom(SocketHandle socket, void* buffer, int32_t length, SocketAddress* from);
int32_t Socket_Send(SocketHandle socket, const void* data, int32_t length);
// Two blocks in one send (a header and its payload), as Socket_Send.
int32_t Socket_SendPair(SocketHandle socket, const void* first, int32_t firstLength, const void* second,
                        int32_t secondLength);
int32_t Socket_SendTo(SocketHandle socket, const SocketAddress& to, const void* data, int32_t length);

// The peer of a connected socket; the address a socket is bound to.
int Socket_PeerAddress(SocketHandle socket, SocketAddress* peer);
int Socket_LocalAddress(SocketHandle socket, SocketAddress* local);

// "localhost" is 127.0.0.1 without a look-up; a dotted address is read as it stands (but not
// 255.255.255.255, which the system's own parser cannot tell from a failure); any other name
// goes through getaddrinfo, the first IPv4 answer taken. False when the name does not resolve.
bool Socket_Resolve(const char* host, SocketAddress* out);
// The dotted text of an address; 16 bytes hold the longest.
void Socket_FormatAddress(uint32_t address, char text[16]);

// Where broadcasts go: 255.255.255.255 unless a test points it elsewhere (network order).
uint32_t Socket_BroadcastAddress();
void Socket_SetBroadcastAddress(uint32_t address);

// The debug-console line for an error number, or null for a number with no line.
const char* Socket_ErrorLine(int error);

// Readiness of many handles at once: ready[i] becomes 1 when handles[i] is readable (or hung up,
// or in error), else 0. The number of ready handles, or -1.
int Socket_PollReadable(const SocketHandle* handles, int count, uint8_t* ready);
