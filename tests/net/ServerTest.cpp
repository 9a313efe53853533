// WebSocket servers: the opening handshake, fragmented and masked messages with their message
// types, pings, a client gone before its upgrade, refused requests, frames the protocol forbids,
// and the engine handshake and packets inside frames on a non-raw server. A framed server's
// client that sends an impossible header. And the deadline of every stream server's kind for a
// client that does not do its part of the handshake.

#include "net/Server.h"

#include <gtest/gtest.h>

#include <string>

#include "NetTestSupport.h"
#include "net/WebSocketFrames.h"

namespace {

using WebSocketServer = NetFixture;

const char kSampleRequest[] = "GET /chat HTTP/1.1\r\nHost: server.example.com\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                              "Origin: http://example.com\r\nSec-WebSocket-Version: 13\r\n\r\n";
const char kSampleAnswer[] = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

std::string ClientFrame(uint8_t b0, const std::string& payload)
{
    static const uint8_t key[4] = {1, 2, 3, 4};
    uint8_t header[kWebSocketMaxHeaderSize];
    const size_t length = WebSocket_EncodeFrameHeader(header, 0, payload.size(), key);
    header[0] = b0;
    std::string frame(reinterpret_cast<const char*>(header), length);
    for (size_t i = 0; i < payload.size(); ++i) frame += char(payload[i] ^ key[i % 4]);
    return frame;
}

std::string UnmaskedFrame(uint8_t b0, const std::string& payload)
{
    uint8_t header[kWebSocketMaxHeaderSize];
    const size_t length = WebSocket_EncodeFrameHeader(header, 0, payload.size(), nullptr);
    header[0] = b0;
    return std::string(reinterpret_cast<const char*>(header), length) + payload;
}

// Polls until the client's disconnect event has come (or about two seconds have gone); every
// event meanwhile.
std::vector<NetEvent> PollUntilDisconnect()
{
    std::vector<NetEvent> events;
    for (int i = 0; i < 400; ++i) {
        PollNetwork();
        for (NetEvent& event : TakeNetEvents()) events.push_back(std::move(event));
        if (!events.empty() && events.back()["type"] == "2") break;
        NetTest_Wait(5);
    }
    return events;
}

std::string ServerFrame(const std::string& payload)
{
    uint8_t header[kWebSocketMaxHeaderSize];
    const size_t length = WebSocket_EncodeFrameHeader(header, kWebSocketBinary, payload.size(), nullptr);
    return std::string(reinterpret_cast<const char*>(header), length) + payload;
}

TEST_F(WebSocketServer, RawMessagesCarryTheirTypes)
{
    const double server = Server(6, 4, true);
    RawPeer peer = RawPeer::Connect(Port(server));
    peer.Send(std::string(kSampleRequest));
    EXPECT_EQ(ReadPolling(peer, sizeof kSampleAnswer - 1), kSampleAnswer);
    const std::vector<NetEvent> connected = PollForEvents(1);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0]["type"], "1");

    peer.Send(ClientFrame(0x01, "Hel") + ClientFrame(0x80, "lo") + ClientFrame(0x89, "hi") + ClientFrame(0x82, "bin"));
    const std::vector<NetEvent> data = PollForEvents(2);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].Keys(), (std::set<std::string>{"type", "id", "buffer", "size", "ip", "port", "message_type"}));
    EXPECT_EQ(data[0]["size"], "5");
    EXPECT_EQ(data[0]["message_type"], "2");
    EXPECT_EQ(data[0].payload, "Hello");
    EXPECT_EQ(data[1]["message_type"], "1");
    EXPECT_EQ(data[1].payload, "bin");
    EXPECT_EQ(peer.Read(4), std::string("\x8a\x02hi", 4));

    EXPECT_EQ(Call("network_send_raw",
                   {TV::Real(std::stod(connected[0]["socket"])), TV::Real(Buffer("txt")), TV::Real(3), TV::Real(2)}),
              3);
    EXPECT_EQ(peer.Read(5), std::string("\x81\x03txt", 5));
}

TEST_F(WebSocketServer, AClientGoneBeforeItsUpgradeLeavesWithADisconnect)
{
    const double server = Server(6, 4, true);
    RawPeer peer = RawPeer::Connect(Port(server));
    for (int i = 0; i < 100 && SocketTable_Entry(int32_t(server))->server->m_clientCount == 0; ++i) {
        PollNetwork();
        NetTest_Wait(2);
    }
    peer.Close();
    const std::vector<NetEvent> events = PollForEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "2");
}

TEST_F(WebSocketServer, ABadRequestIsDroppedWithItsReason)
{
    const double server = Server(6, 4, true);
    RawPeer peer = RawPeer::Connect(Port(server));
    peer.Send(
        std::string("GET / HTTP/1.1\r\nUpgrade: websocket\r\nconnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n"));
    for (int i = 0; i < 200 && m_debug.GetText().find("WS handshake failed") == std::string::npos; ++i) {
        PollNetwork();
        NetTest_Wait(2);
    }
    EXPECT_NE(m_debug.GetText().find("WS handshake failed ('Connection' was not sent).\n"), std::string::npos);
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_TRUE(TakeNetEvents().empty());
}

// A client's frame that RFC 6455 forbids (unmasked, a continuation of nothing, a new message inside
// a fragmented one, a control frame above 125 bytes or fragmented) ends its connection: it gets a
// close frame with status 1002, then the end of the stream, and the game a disconnect and no
// data (and no pong). Without it the server took each, answering the 200-byte ping in kind.
TEST_F(WebSocketServer, AFrameTheProtocolForbidsClosesTheConnection)
{
    const struct {
        const char* name;
        std::string frames;
        const char* reason;
    } cases[] = {
        {"an unmasked text frame", UnmaskedFrame(0x81, "Hello"), "an unmasked frame from a client"},
        {"a continuation of nothing", ClientFrame(0x80, "lo"), "a continuation frame with no message to continue"},
        {"a text frame inside a fragmented message", ClientFrame(0x01, "Hel") + ClientFrame(0x81, "lo"),
         "a new message inside a fragmented one"},
        {"a ping of 200 bytes", ClientFrame(0x89, std::string(200, 'p')), "a control frame longer than 125 bytes"},
        {"a ping without its end", ClientFrame(0x09, "hi"), "a fragmented control frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_debug.Clear();
        const double server = Server(6, 4, true);
        RawPeer peer = RawPeer::Connect(Port(server));
        peer.Send(std::string(kSampleRequest));
        EXPECT_EQ(ReadPolling(peer, sizeof kSampleAnswer - 1), kSampleAnswer);
        ASSERT_EQ(PollForEvents(1).size(), 1u);
        peer.Send(c.frames);
        const std::vector<NetEvent> events = PollUntilDisconnect();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["type"], "2");
        EXPECT_EQ(peer.Read(4), std::string("\x88\x02\x03\xea", 4));
        EXPECT_TRUE(peer.ClosedByPeer());
        EXPECT_NE(m_debug.GetText().find(std::string(c.reason) + "; closing the connection\n"), std::string::npos)
            << m_debug.GetText();
        Call("network_destroy", {TV::Real(server)});
    }
}

TEST_F(WebSocketServer, TheEngineHandshakeAndPacketsRideInFrames)
{
    const double server = Server(6, 4, false);
    RawPeer peer = RawPeer::Connect(Port(server));
    peer.Send(std::string(kSampleRequest));
    EXPECT_EQ(ReadPolling(peer, sizeof kSampleAnswer - 1), kSampleAnswer);
    EXPECT_EQ(ReadPolling(peer, 2 + kGreeting.size()), ServerFrame(kGreeting));
    peer.Send(ClientFrame(0x82, Answer()));
    EXPECT_EQ(ReadPolling(peer, 2 + kHandshakeConfirmSize), ServerFrame(Confirm()));
    const std::vector<NetEvent> connected = PollForEvents(1);
    ASSERT_EQ(connected.size(), 1u);
    const double client = std::stod(connected[0]["socket"]);

    peer.Send(ClientFrame(0x82, Framed("data")));
    const std::vector<NetEvent> data = PollForEvents(1);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].payload, "data");
    EXPECT_EQ(data[0]["message_type"], "1");

    // 200 payload bytes go out as one frame of 216: a 16-bit length and the framed packet.
    EXPECT_EQ(Call("network_send_packet", {TV::Real(client), TV::Real(Buffer(std::string(200, 'p'))), TV::Real(200)}),
              200);
    const std::string frame = peer.Read(216);
    ASSERT_EQ(frame.size(), 216u);
    EXPECT_EQ(frame.substr(0, 4), std::string("\x82\x7e\x00\xd4", 4));
    EXPECT_EQ(frame.substr(4), Framed(std::string(200, 'p')));
}

// A framed server's logged-in client that sends the engine magic with a header-size word no
// header can have (2^32 - 1, in a packet of 17 bytes) is closed: the game gets its disconnect and
// no data, so it echoes nothing. A good packet before it in the same read is still delivered.
TEST_F(WebSocketServer, AFramedServerClosesAClientWhoseHeaderSizeIsImpossible)
{
    std::string bad(12, '\0');
    PacketFraming_WriteWord(reinterpret_cast<uint8_t*>(bad.data()), kEnginePacketMagic);
    PacketFraming_WriteWord(reinterpret_cast<uint8_t*>(bad.data()) + 4, 0xFFFFFFFFu);
    PacketFraming_WriteWord(reinterpret_cast<uint8_t*>(bad.data()) + 8, 5);
    bad += "hello";
    ASSERT_EQ(bad.size(), 17u);
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "after a good packet" : "alone");
        m_debug.Clear();
        const double server = Server(eSocketType_tcp, 4, false);
        RawPeer peer = LoggedIn(Port(server));
        ASSERT_EQ(PollForEvents(1).size(), 1u);
        peer.Send((before ? Framed("good") : std::string()) + bad);
        const std::vector<NetEvent> events = PollUntilDisconnect();
        ASSERT_EQ(events.size(), before ? 2u : 1u);
        if (before) {
            EXPECT_EQ(events[0].payload, "good");
        }
        EXPECT_EQ(events.back()["type"], "2");
        EXPECT_TRUE(peer.ClosedByPeer());
        EXPECT_NE(
            m_debug.GetText().find("a packet header of an impossible size was announced; closing the connection\n"),
            std::string::npos)
            << m_debug.GetText();
        Call("network_destroy", {TV::Real(server)});
    }
}

// Every read of the fake clock moves it on a little: the deadline is looked at this far either
// side (microseconds).
constexpr int64_t kMargin = 100'000;

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ServerDeadline : public NetFixture {
protected:
    template <class Done>
    static void PollUntil(Done done)
    {
        for (int i = 0; i < 400 && !done(); ++i) {
            PollNetwork();
            NetTest_Wait(2);
        }
    }
    // A client through its handshake with a server of the kind: the connect event is posted.
    static void GetIn(RawPeer& peer, int kind, bool raw)
    {
        if (kind == eSocketType_tcp && !raw) {
            EXPECT_EQ(ReadPolling(peer, kGreeting.size()), kGreeting);
            peer.Send(Answer());
            EXPECT_EQ(ReadPolling(peer, kHandshakeConfirmSize), Confirm());
        } else if (kind == eSocketType_ws) {
            peer.Send(std::string(kSampleRequest));
            EXPECT_EQ(ReadPolling(peer, sizeof kSampleAnswer - 1), kSampleAnswer);
            if (!raw) {
                EXPECT_EQ(ReadPolling(peer, 2 + kGreeting.size()), ServerFrame(kGreeting));
                peer.Send(ClientFrame(0x82, Answer()));
                EXPECT_EQ(ReadPolling(peer, 2 + kHandshakeConfirmSize), ServerFrame(Confirm()));
            }
        }
        const std::vector<NetEvent> events = PollForEvents(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["type"], "1");
    }
};

// Eight clients that connect and then say nothing (a framed server's take its greeting and never
// answer) hold every place of a server of eight, and a ninth is refused, until the deadline of
// their step, the connect time-out, has passed; then each is dropped and logged, without an
// event, and a good client gets in. A raw TCP server's clients have no handshake: connected once
// accepted, they keep their places however long they are silent.
TEST_F(ServerDeadline, SilentClientsAreDroppedAtTheirDeadline)
{
    const struct {
        const char* name;
        int kind;
        bool raw;
        bool dropped;
    } kinds[] = {
        {"framed TCP", eSocketType_tcp, false, true},
        {"WebSocket", eSocketType_ws, false, true},
        {"raw WebSocket", eSocketType_ws, true, true},
        {"raw TCP", eSocketType_tcp, true, false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const double server = Server(k.kind, 8, k.raw);
        const ptServer* listening = SocketTable_Entry(int32_t(server))->server;
        const int port = Port(server);
        std::vector<RawPeer> silent;
        for (int i = 0; i < 8; ++i) {
            silent.push_back(RawPeer::Connect(port));
            PollUntil([&] { return listening->m_clientCount == i + 1; });
            if (k.kind == eSocketType_tcp && !k.raw) {
                EXPECT_EQ(ReadPolling(silent.back(), kGreeting.size()), kGreeting);
            }
        }
        ASSERT_EQ(listening->m_clientCount, 8);
        EXPECT_EQ(TakeNetEvents().size(), k.dropped ? 0u : 8u);
        RawPeer ninth = RawPeer::Connect(port);
        EXPECT_EQ(ReadPolling(ninth, 6), "TW:BYE");

        const size_t before = CountOf(m_debug.GetText(), "Dropped: no handshake");
        m_clock.Advance(int64_t(kDefaultConnectTimeout) * 1000 - kMargin);
        PollQuietly(3);
        EXPECT_EQ(listening->m_clientCount, 8) << "dropped before the deadline";
        m_clock.Advance(2 * kMargin);
        PollQuietly(3);
        EXPECT_EQ(listening->m_clientCount, k.dropped ? 0 : 8);
        EXPECT_EQ(CountOf(m_debug.GetText(), "Dropped: no handshake within 50000 ms: 127.0.0.1\n") - before,
                  k.dropped ? 8u : 0u);
        if (k.dropped) {
            for (RawPeer& peer : silent) EXPECT_TRUE(peer.ClosedByPeer());
            EXPECT_TRUE(TakeNetEvents().empty());
            RawPeer good = RawPeer::Connect(port);
            GetIn(good, k.kind, k.raw);
        }
        Call("network_destroy", {TV::Real(server)});
        PollQuietly(2);
        TakeNetEvents();
    }
}

// On a WebSocket server the answer to the greeting is a step of its own: its deadline starts at
// the upgrade.
TEST_F(ServerDeadline, AWebSocketClientsSecondStepHasItsOwnDeadline)
{
    const double server = Server(eSocketType_ws, 4, false);
    const ptServer* listening = SocketTable_Entry(int32_t(server))->server;
    RawPeer peer = RawPeer::Connect(Port(server));
    PollUntil([&] { return listening->m_clientCount == 1; });
    m_clock.Advance(int64_t(kDefaultConnectTimeout) * 1000 - kMargin);
    peer.Send(std::string(kSampleRequest));
    EXPECT_EQ(ReadPolling(peer, sizeof kSampleAnswer - 1), kSampleAnswer);
    EXPECT_EQ(ReadPolling(peer, 2 + kGreeting.size()), ServerFrame(kGreeting));
    m_clock.Advance(2 * kMargin);
    PollQuietly(3);
    EXPECT_EQ(listening->m_clientCount, 1) << "dropped at the first step's deadline";
    m_clock.Advance(int64_t(kDefaultConnectTimeout) * 1000);
    PollQuietly(3);
    EXPECT_EQ(listening->m_clientCount, 0);
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_TRUE(TakeNetEvents().empty());
}

} // namespace
