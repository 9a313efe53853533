/*
 * Wraps the POSIX IPv4 socket calls in plain functions on a SocketHandle and a SocketAddress,
 * which keeps its address in network byte order and its port in host order. Calls that fail in the
 * system leave the reason in errno, which Socket_LastError returns. Sends and receives pass
 * MSG_DONTWAIT and return at once even on a blocking socket; waiting is done through poll. A
 * non-blocking connection goes through Socket_Connect, Socket_WaitConnect and Socket_PendingError
 * in that order, since a finished wait alone does not prove success.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::atomic<uint32_t> s_broadcastAddress{0xFFFFFFFFu};

sockaddr_in ToSockaddr(const SocketAddress& address)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(address.port);
    // No htonl here: the address is already in network order, and only the port is swapped.
    out.sin_addr.s_addr = address.address;
    return out;
}

SocketAddress FromSockaddr(const sockaddr_in& in)
{
    return SocketAddress{in.sin_addr.s_addr, ntohs(in.sin_port)};
}

int SetInt(SocketHandle socket, int level, int name, int value)
{
    return setsockopt(socket, level, name, &value, sizeof value) == 0 ? 0 : -1;
}

// A zero timeval means "no timeout" to the kernel, so zero and negative values both switch the
// limit off. 1500 ms becomes 1 s and 500000 us.
int SetTime(SocketHandle socket, int name, int32_t milliseconds)
{
    timeval time{};
    if (milliseconds > 0) {
        time.tv_sec = milliseconds / 1000;
        time.tv_usec = (milliseconds % 1000) * 1000;
    }
    return setsockopt(socket, SOL_SOCKET, name, &time, sizeof time) == 0 ? 0 : -1;
}

int PollOne(SocketHandle socket, short events, int32_t milliseconds)
{
    pollfd entry{socket, events, 0};
    for (;;) {
        // poll takes a negative timeout as "wait for ever"; here it becomes 0, a check that
        // returns at once.
        const int result = poll(&entry, 1, milliseconds < 0 ? 0 : milliseconds);
        if (result < 0 && errno == EINTR) continue;
        // Gives 1 when the socket has an event, 0 on timeout and -1 on failure. poll also reports
        // POLLERR and POLLHUP without being asked, so 1 can mean a broken socket as well as a
        // ready one.
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
}

// The lines games have always seen for these failures, keyed by the POSIX error of each.
struct ErrorLineRow {
    int error;
    const char* line;
};
const ErrorLineRow kErrorLines[] = {
    {EINTR, "Error (WSAEINTR): interrupted system call\n"},
    {EBADF, "Error (WSAEBADF): bad file number\n"},
    {EACCES, "Error (WSAEACCES): permission denied\n"},
    {EFAULT, "Error (WSAEFAULT): bad address\n"},
    {EINVAL, "Error (WSAEINVAL): invalid argument\n"},
    {EMFILE, "Error (WSAEMFILE): too many open files\n"},
    {EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {EINPROGRESS, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {EALREADY, "Error (WSAEALREADY): operation already in progress\n"},
    {ENOTSOCK, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {EDESTADDRREQ, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {EMSGSIZE, "Error (WSAEMSGSIZE): message too long\n"},
    {EPROTOTYPE, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {ENOPROTOOPT, "Error (WSAENOPROTOOPT): bad protocol option\n"},
    {EPROTONOSUPPORT, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {EOPNOTSUPP, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
};

} // namespace

// Meaningful only straight after a failed call on the same thread, before another call overwrites
// errno.
int Socket_LastError()
{
    return errno;
}

SocketHandle Socket_CreateStream()
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec, with no gap between
    // creating the socket and setting the flag.
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

SocketHandle Socket_CreateDatagram()
{
    return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

void Socket_Close(SocketHandle socket)
{
    if (socket >= 0) close(socket);
}

int Socket_SetNoDelay(SocketHandle socket)
{
    return SetInt(socket, IPPROTO_TCP, TCP_NODELAY, 1);
}

int Socket_SetLinger(SocketHandle socket, bool on)
{
    // The linger time is 0. Switched on, closing a TCP connection drops unsent data and resets it;
    // switched off, close returns and the kernel goes on delivering what is queued.
    linger value{on ? 1 : 0, 0};
    return setsockopt(socket, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0 ? 0 : -1;
}

int Socket_SetNonBlocking(SocketHandle socket, bool on)
{
    // The current flags are read first so that only O_NONBLOCK changes and the other status flags
    // survive.
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0) return -1;
    return fcntl(socket, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) == 0 ? 0 : -1;
}

int Socket_SetReceiveTimeout(SocketHandle socket, int32_t milliseconds)
{
    return SetTime(socket, SO_RCVTIMEO, milliseconds);
}

int Socket_SetSendTimeout(SocketHandle socket, int32_t milliseconds)
{
    return SetTime(socket, SO_SNDTIMEO, milliseconds);
}

int Socket_SetReuseAddress(SocketHandle socket)
{
    return SetInt(socket, SOL_SOCKET, SO_REUSEADDR, 1);
}

int Socket_SetBroadcast(SocketHandle socket)
{
    return SetInt(socket, SOL_SOCKET, SO_BROADCAST, 1);
}

int Socket_BindAny(SocketHandle socket, uint16_t port)
{
    // SocketAddress wants network order, hence htonl on the address, while the port stays in host
    // order until ToSockaddr swaps it. Port 0 lets the system pick one, which Socket_LocalAddress
    // can then report.
    const sockaddr_in address = ToSockaddr(SocketAddress{htonl(INADDR_ANY), port});
    return bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : -1;
}

int Socket_Listen(SocketHandle socket, int backlog)
{
    return listen(socket, backlog) == 0 ? 0 : -1;
}

SocketHandle Socket_Accept(SocketHandle socket, SocketAddress* peer)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so both flags are
    // asked for here and take effect as the descriptor is created.
    const SocketHandle accepted = accept4(socket, reinterpret_cast<sockaddr*>(&address), &length,
                                          SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted >= 0 && peer != nullptr) *peer = FromSockaddr(address);
    return accepted;
}

int Socket_Connect(SocketHandle socket, const SocketAddress& to)
{
    const sockaddr_in address = ToSockaddr(to);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    // Neither error ends the attempt: after EINPROGRESS or EINTR the connection carries on in the
    // background. So 0 means "connected or under way", and the outcome comes from
    // Socket_WaitConnect followed by Socket_PendingError.
    return errno == EINPROGRESS || errno == EINTR ? 0 : -1;
}

int Socket_WaitConnect(SocketHandle socket, int32_t milliseconds)
{
    // A connecting socket turns writable when the attempt ends, whether it succeeded or failed.
    return PollOne(socket, POLLOUT, milliseconds);
}

int Socket_PendingError(SocketHandle socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a second call no longer sees the same error. If the
    // query itself fails, its errno is returned in place of the socket's error; 0 means none is
    // pending.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

int Socket_WaitReadable(SocketHandle socket, int32_t milliseconds)
{
    return PollOne(socket, POLLIN, milliseconds);
}

int32_t Socket_Available(SocketHandle socket)
{
    int waiting = 0;
    // A failed query looks the same as an empty socket: both give 0.
    if (ioctl(socket, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

int32_t Socket_Recv(SocketHandle socket, void* buffer, int32_t length)
{
    // A negative length would turn into a huge size_t in the cast below, so it is refused first.
    if (length < 0) return -1;
    // On a stream, 0 for a non-empty buffer means the peer closed its side; having nothing to read
    // yet is -1 with EWOULDBLOCK.
    return int32_t(recv(socket, buffer, size_t(length), MSG_DONTWAIT));
}

int32_t Socket_RecvFrom(SocketHandle socket, void* buffer, int32_t length, SocketAddress* from)
{
    if (length < 0) return -1;
    sockaddr_in address{};
    socklen_t addressLength = sizeof address;
    // With MSG_TRUNC the result is the datagram's full length, even when the buffer was shorter. A
    // 1400-byte datagram read into 512 bytes returns 1400 with 512 bytes stored, so callers must
    // compare the result with their length before using it as a byte count.
    const ssize_t result = recvfrom(socket, buffer, size_t(length), MSG_DONTWAIT | MSG_TRUNC,
                                    reinterpret_cast<sockaddr*>(&address), &addressLength);
    if (result >= 0 && from != nullptr) *from = FromSockaddr(address);
    return result > INT32_MAX ? INT32_MAX : int32_t(result);
}

int32_t Socket_Send(SocketHandle socket, const void* data, int32_t length)
{
    if (length < 0) return -1;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would by default end the process. A stream may take fewer bytes than asked, so the result
    // has to be checked.
    return int32_t(send(socket, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT));
}

int32_t Socket_SendPair(SocketHandle socket, const void* first, int32_t firstLength, const void* second,
                        int32_t secondLength)
{
    if (firstLength < 0 || secondLength < 0) return -1;
    // Both pieces leave in one system call, so on a datagram socket they form a single datagram
    // without being copied together first. The casts only satisfy iovec, as sendmsg does not write
    // to them.
    iovec pieces[2] = {{const_cast<void*>(first), size_t(firstLength)},
                       {const_cast<void*>(second), size_t(secondLength)}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    // The count runs over both pieces: with lengths 4 and 100, a result of 50 means the first
    // piece and 46 bytes of the second were taken.
    return sent > INT32_MAX ? INT32_MAX : int32_t(sent);
}

int32_t Socket_SendTo(SocketHandle socket, const SocketAddress& to, const void* data, int32_t length)
{
    if (length < 0) return -1;
    const sockaddr_in address = ToSockaddr(to);
    return int32_t(sendto(socket, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT,
                          reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

int Socket_PeerAddress(SocketHandle socket, SocketAddress* peer)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    *peer = FromSockaddr(address);
    return 0;
}

int Socket_LocalAddress(SocketHandle socket, SocketAddress* local)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    *local = FromSockaddr(address);
    return 0;
}

// Fills in only the address, in network order, and leaves out->port as it was. Looking up a name
// can block for as long as the resolver takes.
bool Socket_Resolve(const char* host, SocketAddress* out)
{
    if (host == nullptr) return false;
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    const in_addr_t dotted = inet_addr(host);
    if (dotted != INADDR_NONE) {
        out->address = dotted;
        return true;
    }
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, nullptr, &list) != 0) return false;
    bool found = false;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        // No hints were passed, so the list can hold IPv6 entries as well; the first IPv4 one
        // wins.
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        out->address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        found = true;
        break;
    }
    freeaddrinfo(list);
    return found;
}

void Socket_FormatAddress(uint32_t address, char text[16])
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
    std::snprintf(text, 16, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
}

uint32_t Socket_BroadcastAddress()
{
    return s_broadcastAddress.load();
}

void Socket_SetBroadcastAddress(uint32_t address)
{
    s_broadcastAddress = address;
}

const char* Socket_ErrorLine(int error)
{
    for (const ErrorLineRow& row : kErrorLines)
        if (row.error == error) return row.line;
    // An error without a row gives null, so callers need a fallback.
    return nullptr;
}

// Checks many sockets without waiting. Returns how many have events, or -1 on failure, in which
// case the flags in ready are all 0.
int Socket_PollReadable(const SocketHandle* handles, int count, uint8_t* ready)
{
    // Reused across polls: the servers ask every frame.
    thread_local std::vector<pollfd> entries;
    entries.resize(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) entries[size_t(i)] = pollfd{handles[i], POLLIN, 0};
    int result;
    do result = poll(entries.data(), nfds_t(entries.size()), 0);
    while (result < 0 && errno == EINTR);
    // Any event counts, including errors and hang-ups, so that the caller's next read discovers
    // the dead connection. poll skips negative handles, which therefore come out as 0.
    for (int i = 0; i < count; ++i) ready[i] = result > 0 && entries[size_t(i)].revents != 0 ? 1 : 0;
    return result;
}
