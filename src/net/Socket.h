#pragma once
// Socket: ptSocket, the runner's socket object. One per socket-table entry, one per server (its
// listening socket) and one per client a server accepts. It holds the OS socket and what the
// runner's protocol needs around it: the connect and handshake progress, the receive, output,
// delivery and reassembly buffers, the peer's address and the server that accepted it.
//
// Invariants: connect pending, WebSocket connecting and async handshake running are never set
// together; an accepted socket carries its owner server; what a stream send could not hand to
// the system waits in the output queue, sent in order before anything newer, so a framed
// packet never goes out cut; the queue never holds more than kOutputQueueCap bytes.
// Main thread only, under "SocketMutex" (net/NetworkTable).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/WebSocketClient.h"
#include "net/WebSocketFrames.h"
#include "platform/Socket.h"

class ptServer;
class tagIConsole;

enum eSocketType : int32_t {
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};

// Server-side states of an accepted socket.
constexpr int32_t kClientNew = 0;
constexpr int32_t kClientGreeted = 1;
constexpr int32_t kClientConnected = 2;
constexpr int32_t kClientClosed = 3;
constexpr int32_t kClientAwaitingUpgrade = 4;

constexpr int32_t kSocketReceiveBufferSize = 65536;
constexpr int32_t kAcceptedReceiveBufferSize = 4096;
constexpr size_t kOutputQueueCap = 8u << 20;

// Message types of data that came inside a WebSocket message; 0 for none.
constexpr int32_t kMessageBinary = 1;
constexpr int32_t kMessageText = 2;

// Datagram kinds: UDP and the two unnamed kinds read like it.
bool Socket_IsDatagramType(int32_t type);
bool Socket_IsWebSocketType(int32_t type);

class ptSocket {
public:
    explicit ptSocket(int32_t type);
    // Around an accepted OS socket; with a 4,096-byte receive buffer when withBuffer.
    ptSocket(SocketHandle os, int32_t type, bool withBuffer);
    ~ptSocket();
    ptSocket(const ptSocket&) = delete;
    ptSocket& operator=(const ptSocket&) = delete;

    // The operating-system layer.
    void Create();
    int Open();
    int Bind(uint16_t port);
    int Listen(int backlog);
    SocketHandle Accept(SocketAddress* peer);
    int ConnectWrap(const char* host, int32_t port);
    int CheckConnect();
    int32_t Available();
    int32_t Recv(void* buffer, int32_t length);
    // One datagram: its real size, the sender's address and port stored in *from.
    int32_t RecvFrom(void* buffer, int32_t length, SocketAddress* from);
    // All of the bytes or -1: what the system does not take at once waits in the output queue.
    int32_t Send(const void* data, int32_t length);
    // 0 all sent, -1 host not resolvable, -2 system error, -3 fewer bytes sent than asked.
    int SendTo(const char* host, int32_t port, const void* data, int32_t length);
    int Broadcast(int32_t port, const void* data, int32_t length);
    int SetTimeouts(int32_t readMs, int32_t writeMs);
    int SetAbortiveClose();
    void Close();
    void FormatAddress();
    // Sends what waits in the output queue, as far as the system takes it; false when the
    // connection failed (the queue is dropped).
    bool FlushOutput();
    size_t QueuedOutput() const { return m_output.size() - m_outputSent; }

    // The object.
    void AllocReceiveBuffer(int32_t size);
    // 2 exactly count bytes read, 1 not enough yet, 0 failed.
    int32_t ReadExact(uint8_t* destination, int32_t count);
    void CheckTimeouts();
    int32_t Write(const uint8_t* data, int32_t size);
    int32_t SendUDP(const char* host, int32_t port, const uint8_t* data, int32_t size, bool framed);
    int32_t SendWebSocketPacket(const uint8_t* data, int32_t size, bool framed, bool text);
    bool Connecting() const { return m_connectPending || m_webSocketConnecting || m_asyncHandshake; }

    // The receive path (net/SocketReceive).
    // 1 something was received, 0 nothing could be read (a readable socket's disconnect).
    uint8_t ReadPackets(ptServer* server);
    // A WebSocket client connection: the first packet of each message its client hands over.
    uint8_t ReadClientMessages();
    void ReadDatagrams();
    void DeliverPacket(size_t size, const uint8_t* data, int32_t messageType);

    SocketHandle m_os = kInvalidSocket;
    SocketHandle m_broadcast = kInvalidSocket;
    int32_t m_type = 0;
    int32_t m_state = kClientNew;
    bool m_linger = false;
    bool m_connectPending = false;
    bool m_webSocketConnecting = false;
    bool m_handshakeWanted = false;
    bool m_engineProtocol = false;
    bool m_asyncHandshake = false;
    bool m_reliableUdp = false;
    int32_t m_handshakeStep = 0;
    int64_t m_handshakeStart = 0;
    // An accepted client's: when its current step of the server's handshake began (accepted,
    // or upgraded to WebSocket), in Clock_Microseconds.
    int64_t m_serverStepStart = 0;
    int64_t m_connectStart = 0;
    std::vector<uint8_t> m_receive;
    std::vector<uint8_t> m_send;
    std::vector<uint8_t> m_delivery;
    std::vector<uint8_t> m_packetReassembly;
    WebSocketDecoder m_webSocket;
    std::vector<uint8_t> m_output;
    size_t m_outputSent = 0;
    int32_t m_index = -1;
    char m_address[64] = {};
    int32_t m_port = 0;
    int32_t m_otherPort = 0;
    // The sub-protocol a WebSocket client connection asks for (network_set_config 5).
    std::string m_subProtocol;
    // A WebSocket client connection's URL and client (types 6 and 7, once connecting).
    WebSocketUrl m_url;
    std::unique_ptr<WebSocketClient> m_client;
    int32_t m_readTimeout = 120;
    int32_t m_writeTimeout = 120;
    ptServer* m_owner = nullptr;
};

// The connect of every network_connect built-in: 0, or negative on failure.
int Socket_Connect(ptSocket* socket, const char* text, int32_t port, bool handshake);
// The dotted address of a host, empty when it does not resolve.
void Socket_ResolveToText(const char* host, char text[16]);
// Writes the line of the last system error on the debug console.
void Socket_ReportLastError();
// The traffic dump: offset, up to 16 bytes in hex, then the same as letters and digits.
void Socket_HexDump(tagIConsole* console, const uint8_t* data, size_t size);
