#pragma once
// Test support for the sockets: the Async Networking events the poll queued, read back with
// their maps and payloads, plain POSIX peers on 127.0.0.1, and a poll run until events arrive.
// Every wait is bounded; a loopback peer's bytes need only a few milliseconds.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "net/HttpRequestList.h"
#include "net/NetworkBuiltins.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"
#include "platform/Mutex.h"

struct NetEvent {
    int32_t kind = 0;
    std::map<std::string, std::string> values;
    std::string payload; // the bytes of the buffer a data event carries
    std::string operator[](const char* key) const
    {
        const auto found = values.find(key);
        return found == values.end() ? "(none)" : found->second;
    }
    std::set<std::string> Keys() const
    {
        std::set<std::string> keys;
        for (const auto& [key, value] : values) keys.insert(key);
        return keys;
    }
};

// Takes every queued request off the list, in the order they were queued, as the step's
// asynchronous pass would report them; their maps and buffers are freed.
inline std::vector<NetEvent> TakeNetEvents()
{
    HTTP_REQ_CONTEXT* head;
    {
        MutexGuard lock(HttpMutex_Get());
        head = g_pHttpHead;
        g_pHttpHead = nullptr;
    }
    std::vector<NetEvent> events;
    while (head != nullptr) {
        std::unique_ptr<HTTP_REQ_CONTEXT> request(head);
        head = head->m_next;
        NetEvent event;
        int32_t map = -1;
        event.kind = request->m_resultFunction(request.get(), request->m_userData, &map);
        {
            MutexGuard lock(DsMutex_Get());
            if (CDS_Map* found = GetDsMapByIndex(map); found != nullptr) {
                for (DsMapNode* node = found->First(); node != nullptr; node = found->Next(node)) {
                    const std::string key = Convert_StringText(&node->key);
                    event.values[key] = node->value.Kind() == VALUE_STRING ? Convert_StringText(&node->value)
                                                                           : std::to_string(int64_t(node->value.val));
                }
            }
        }
        if (event.values.count("buffer") != 0) {
            const Buffer_Standard* buffer = GetIBuffer(std::stoi(event.values["buffer"]));
            if (buffer != nullptr)
                event.payload.assign(reinterpret_cast<const char*>(buffer->m_data), size_t(buffer->m_size));
        }
        if (request->m_cleanupFunction != nullptr) request->m_cleanupFunction(request.get());
        DsMapDestroyByIndex(map);
        events.push_back(std::move(event));
    }
    return events;
}

inline void NetTest_Wait(int milliseconds)
{
    poll(nullptr, 0, milliseconds);
}

// Polls until at least count events are queued (or about two seconds have gone), then takes them.
inline std::vector<NetEvent> PollForEvents(size_t count, int rounds = 400)
{
    std::vector<NetEvent> events;
    for (int i = 0; i < rounds && events.size() < count; ++i) {
        PollNetwork();
        for (NetEvent& event : TakeNetEvents()) events.push_back(std::move(event));
        if (events.size() < count) NetTest_Wait(5);
    }
    return events;
}

// Polls a few rounds more, for what must not happen.
inline std::vector<NetEvent> PollQuietly(int rounds = 10)
{
    return PollForEvents(SIZE_MAX, rounds);
}

// A plain blocking TCP or UDP peer on 127.0.0.1.
class RawPeer {
public:
    explicit RawPeer(int fd = -1) : m_fd(fd) {}
    RawPeer(RawPeer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    RawPeer& operator=(RawPeer&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~RawPeer() { Close(); }

    static RawPeer Connect(int port)
    {
        RawPeer peer(socket(AF_INET, SOCK_STREAM, 0));
        const sockaddr_in address = Loopback(port);
        if (connect(peer.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) peer.Close();
        return peer;
    }
    static RawPeer Datagram()
    {
        RawPeer peer(socket(AF_INET, SOCK_DGRAM, 0));
        const sockaddr_in address = Loopback(0);
        bind(peer.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return peer;
    }
    // A listening socket that accepts only when asked.
    static RawPeer Listen(int backlog = 4)
    {
        RawPeer peer(socket(AF_INET, SOCK_STREAM, 0));
        const sockaddr_in address = Loopback(0);
        bind(peer.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        listen(peer.m_fd, backlog);
        return peer;
    }
    RawPeer Accept(int milliseconds = 2000)
    {
        if (!Wait(POLLIN, milliseconds)) return RawPeer();
        return RawPeer(accept(m_fd, nullptr, nullptr));
    }

    bool Valid() const { return m_fd >= 0; }
    int Port() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    void Close()
    {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    void Send(const std::string& bytes) { send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void Send(const std::vector<uint8_t>& bytes) { send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void SendTo(int port, const std::string& bytes)
    {
        const sockaddr_in address = Loopback(port);
        sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // Reads until count bytes came, the peer closed or the time ran out.
    std::string Read(size_t count, int milliseconds = 2000)
    {
        std::string bytes;
        char chunk[65536];
        while (bytes.size() < count && Wait(POLLIN, milliseconds)) {
            const size_t want = count - bytes.size() < sizeof chunk ? count - bytes.size() : sizeof chunk;
            const ssize_t got = recv(m_fd, chunk, want, 0);
            if (got <= 0) break;
            bytes.append(chunk, size_t(got));
        }
        return bytes;
    }
    // One datagram, or empty when none came within the time.
    std::string ReadDatagram(int milliseconds = 2000)
    {
        char chunk[65536];
        if (!Wait(POLLIN, milliseconds)) return "";
        const ssize_t got = recv(m_fd, chunk, sizeof chunk, 0);
        return got > 0 ? std::string(chunk, size_t(got)) : "";
    }
    // Whether the peer closed (or reset) the connection within the time, nothing else arriving.
    bool ClosedByPeer(int milliseconds = 2000)
    {
        if (!Wait(POLLIN, milliseconds)) return false;
        char byte;
        return recv(m_fd, &byte, 1, 0) <= 0;
    }
    int Fd() const { return m_fd; }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    bool Wait(short events, int milliseconds)
    {
        pollfd entry{m_fd, events, 0};
        return m_fd >= 0 && poll(&entry, 1, milliseconds) > 0;
    }

    int m_fd;
};

using TV = TestValue;

inline std::string Framed(const std::string& payload)
{
    std::string bytes(kEnginePacketHeaderSize, '\0');
    PacketFraming_WriteHeader(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(payload.size()));
    return bytes + payload;
}

inline std::string Answer(uint32_t sizeWord = kHandshakeAnswerSize)
{
    std::string bytes(kHandshakeAnswerSize, '\0');
    PacketFraming_WriteAnswer(reinterpret_cast<uint8_t*>(bytes.data()));
    PacketFraming_WriteWord(reinterpret_cast<uint8_t*>(bytes.data()) + 8, sizeWord);
    return bytes;
}

inline std::string Confirm()
{
    std::string bytes(kHandshakeConfirmSize, '\0');
    PacketFraming_WriteConfirm(reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

inline const std::string kGreeting(kHandshakeGreeting, kHandshakeGreetingSize);

// The network built-ins registered, a fake clock, the debug console collected; every slot, event
// and buffer gone afterwards.
class NetFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        RegisterNetworkFunctions();
    }
    void TearDown() override
    {
        Network_Shutdown();
        TakeNetEvents();
        HttpRequestList_Free();
        DS_FreeAll();
        BufferTable_Reset();
        Code_Function_Free();
        Network_SetHexDumpSwitch(nullptr);
        Socket_SetBroadcastAddress(0xFFFFFFFFu);
    }

    static double Call(const char* name, std::vector<TV> args)
    {
        const TV result = CallBuiltinByName(name, args);
        return result.get()->Kind() == VALUE_REAL ? result.get()->val : -999;
    }
    static std::string Raised(const char* name, std::vector<TV> args)
    {
        return RaisedText([&] { CallBuiltinByName(name, args); });
    }
    static int Port(double handle)
    {
        const SocketTableEntry* entry = SocketTable_Entry(int32_t(handle));
        if (entry->server != nullptr) return entry->server->m_listening->m_port;
        return entry->socket->m_port;
    }
    static double Buffer(const std::string& bytes)
    {
        const int32_t index = CreateBuffer(int32_t(bytes.size()), 0, 1);
        std::memcpy(GetIBuffer(index)->m_data, bytes.data(), bytes.size());
        return index;
    }
    static double Server(int kind, int maxClients, bool raw)
    {
        return Call(raw ? "network_create_server_raw" : "network_create_server",
                    {TV::Real(kind), TV::Real(0), TV::Real(maxClients)});
    }
    // Reads count bytes from a peer of a server of this game, polling the server meanwhile.
    static std::string ReadPolling(RawPeer& peer, size_t count)
    {
        std::string bytes;
        for (int i = 0; i < 400 && bytes.size() < count; ++i) {
            PollNetwork();
            bytes += peer.Read(count - bytes.size(), 5);
        }
        return bytes;
    }
    // A raw peer that has finished the handshake with a non-raw server of this game.
    static RawPeer LoggedIn(int port)
    {
        RawPeer peer = RawPeer::Connect(port);
        EXPECT_EQ(ReadPolling(peer, kGreeting.size()), kGreeting);
        peer.Send(Answer());
        EXPECT_EQ(ReadPolling(peer, kHandshakeConfirmSize), Confirm());
        return peer;
    }

    FakeClock m_clock;
    ScopedClockSource m_source{m_clock};
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};
