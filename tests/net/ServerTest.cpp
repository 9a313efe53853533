// WebSocket servers: the opening handshake, fragmented and masked messages with their message
// types, pings, a client gone before its upgrade, refused requests, and the engine handshake and
// packets inside frames on a non-raw server.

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

} // namespace
