#pragma once
// WebSocketClient: the client end of a WebSocket connection (socket types 6 and 7), over the
// operating system's sockets and, for wss, a secure channel (platform/SecureChannel). It is a
// state machine on the main thread, never a thread of its own: resolving, the TCP connect, TLS,
// the HTTP/1.1 upgrade, open, then closed or failed. GetConnectState, Poll and WaitForConnect
// advance it as far as it goes without blocking (WaitForConnect waits on the socket between
// steps). Frames it writes are masked, as a client's must be; pings are answered; a close from
// the server is answered, printed once as the "Lost connection" line, and ends the connection.
//
// Remote bytes are bounded: a message (its fragments together) past kPacketCap closes the
// connection, the upgrade answer may not pass 16 KiB, and at most kWebSocketSendQueueCap bytes
// wait to go out (Send answers false beyond).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Socket.h"

// A WebSocket URL: ws or wss, the host, the port (80 or 443 when none is given), the path from
// the first '/' after the host ("/" when none).
struct WebSocketUrl {
    bool secure = false;
    std::string host;
    uint16_t port = 80;
    std::string path = "/";
};

// False for a malformed URL: a scheme other than ws or wss, an empty host, a ':' without digits,
// a port past 65535, or a character after the host that is neither ':' nor '/'. Without a scheme
// the URL is secure when defaultSecure is.
bool ParseWebSocketUrl(const char* url, bool defaultSecure, WebSocketUrl* out);

constexpr size_t kWebSocketSendQueueCap = 8u << 20;

// Connect states.
constexpr int kWebSocketConnecting = 0;
constexpr int kWebSocketConnected = 1;
constexpr int kWebSocketFailed = 2;

class WebSocketClient {
public:
    virtual ~WebSocketClient() = default;
    // kWebSocketConnecting, kWebSocketConnected or kWebSocketFailed, after advancing.
    virtual int GetConnectState() = 0;
    // Advances and waits until connected or failed, or the time is up (negative: no limit).
    virtual int WaitForConnect(int32_t milliseconds) = 0;
    // Queues one message; false when not connected, closed, or past the queue's cap.
    virtual bool Send(const uint8_t* data, size_t size, bool text) = 0;
    // Advances, sends what waits, reads; true with one whole message, whose bytes stay valid
    // until the next call.
    virtual bool Poll(const uint8_t** data, size_t* size, bool* text) = 0;
    // The server closed the connection (or it broke once open).
    virtual bool IsClosed() = 0;
};

// A client that starts connecting to the URL; index names its socket in the lines it prints, the
// sub-protocol (may be empty) goes in Sec-WebSocket-Protocol.
std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t index, const WebSocketUrl& url,
                                                        const std::string& subProtocol);
// A client over a stream already connected to the server (taken over, closed with the client),
// starting with the upgrade of a ws URL: for tests and fuzzing that play the server's bytes.
std::unique_ptr<WebSocketClient> WebSocketClient_CreateOnStream(int32_t index, SocketHandle stream,
                                                                const WebSocketUrl& url,
                                                                const std::string& subProtocol);
