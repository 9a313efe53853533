// The rollback transport: relay messages told from peer messages by the whole magic (and dropped
// when shorter than their fields), every waiting datagram drained in order, oversized ones
// dropped, the traffic counted, and the real socket on loopback (a port in use leaves it silent).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeNetwork.h"
#include "LogCapture.h"
#include "net/rollback/Udp.h"

using namespace rollback;

namespace {

class Recorder : public Udp::Callbacks {
public:
    std::vector<std::string> peer;
    std::vector<int> relayTypes;
    void OnMsg(const SocketAddress&, const uint8_t* message, int length) override
    {
        peer.emplace_back(reinterpret_cast<const char*>(message), size_t(length));
    }
    void OnRelayMsg(const SocketAddress&, const UdpRelayMsg& message, int) override { relayTypes.push_back(message.type); }
};

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(Udp, WholeMagicGoesToTheRelayPathAndAnythingElseToThePeers)
{
    FakeNetwork network;
    Poll poll;
    Recorder recorder;
    Udp udp;
    udp.Init(network.Open(7000), &poll, &recorder);
    network.Inject(7000, 7001, Bytes("kztrela"));  // seven bytes of the magic
    network.Inject(7000, 7001, Bytes("kztrelay")); // the magic alone: a relay message cut short
    network.Inject(7000, 7001, Bytes("kztrelaz and more"));
    std::vector<uint8_t> relay(kUdpRelayBufferBytes);
    UdpRelayMsg chat(UdpRelay_ChatMsg);
    relay.resize(size_t(UdpRelayMsg_Write(chat, relay.data(), int(relay.size()))));
    network.Inject(7000, 7001, relay);
    poll.Pump();
    EXPECT_EQ(recorder.peer, (std::vector<std::string>{"kztrela", "kztrelaz and more"}));
    EXPECT_EQ(recorder.relayTypes, (std::vector<int>{UdpRelay_ChatMsg}));
    EXPECT_EQ(udp.ShortRelayDropped(), 1u);
    EXPECT_EQ(udp.PacketsReceived(), 4u);
    EXPECT_EQ(udp.BytesReceived(), 7u + 8u + 17u + uint32_t(relay.size()));
}

TEST(Udp, OversizedDatagramIsDroppedAndTheDrainGoesOn)
{
    FakeNetwork network;
    Poll poll;
    Recorder recorder;
    Udp udp;
    udp.Init(network.Open(7000), &poll, &recorder);
    network.Inject(7000, 7001, Bytes("first"));
    network.Inject(7000, 7001, std::vector<uint8_t>(1201, 'x'));
    network.Inject(7000, 7001, std::vector<uint8_t>(1200, 'y'));
    network.Inject(7000, 7001, Bytes("last"));
    poll.Pump();
    ASSERT_EQ(recorder.peer.size(), 3u);
    EXPECT_EQ(recorder.peer[0], "first");
    EXPECT_EQ(recorder.peer[1].size(), 1200u);
    EXPECT_EQ(recorder.peer[2], "last");
    EXPECT_EQ(udp.OversizedDropped(), 1u);
}

TEST(Udp, SendsAreCounted)
{
    FakeNetwork network;
    Poll poll;
    Recorder recorder;
    Udp udp;
    udp.Init(network.Open(7000), &poll, &recorder);
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    udp.SendTo(data, 5, 0, FakeNetwork::Loopback(7001));
    udp.SendTo(data, 3, 0, FakeNetwork::Loopback(7001));
    EXPECT_EQ(udp.PacketsSent(), 2u);
    EXPECT_EQ(udp.BytesSent(), 8u);
    ASSERT_EQ(network.sent.size(), 2u);
    EXPECT_EQ(network.sent[1].bytes.size(), 3u);
}

TEST(UdpSocket, TwoDatagramsOnLoopbackArriveInOneDrainInOrder)
{
    UdpSocket a(0), b(0);
    ASSERT_TRUE(a.Bound());
    ASSERT_TRUE(b.Bound());
    const SocketAddress toB{htonl(INADDR_LOOPBACK), b.Port()};
    a.SendTo(reinterpret_cast<const uint8_t*>("one"), 3, 0, toB);
    a.SendTo(reinterpret_cast<const uint8_t*>("two!"), 4, 0, toB);
    // On loopback both are waiting within a few tries.
    uint8_t buffer[16];
    SocketAddress from;
    std::vector<std::string> got;
    for (int tries = 0; tries < 1000 && got.size() < 2; ++tries) {
        const int length = b.RecvFrom(buffer, &from, int(sizeof buffer));
        if (length >= 0) got.emplace_back(reinterpret_cast<char*>(buffer), size_t(length));
        else usleep(1000);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"one", "two!"}));
    EXPECT_EQ(from.port, a.Port());
    EXPECT_EQ(b.RecvFrom(buffer, &from, int(sizeof buffer)), -1);
}

TEST(UdpSocket, PortInUseLeavesTheTransportSilent)
{
    // The other socket takes the port without address reuse.
    const int other = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(other, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);

    LogCapture log;
    UdpSocket socket(port);
    EXPECT_FALSE(socket.Bound());
    EXPECT_EQ(socket.Port(), 0);
    socket.SendTo(reinterpret_cast<const uint8_t*>("x"), 1, 0, SocketAddress{htonl(INADDR_LOOPBACK), port});
    uint8_t buffer[4];
    SocketAddress from;
    EXPECT_EQ(socket.RecvFrom(buffer, &from, 4), -1);
    EXPECT_NE(log.Text().find("UDP could not bind to port " + std::to_string(port) + ".\n"), std::string::npos);
    close(other);
}
