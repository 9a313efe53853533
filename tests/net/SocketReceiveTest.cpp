// Datagrams: an empty one among others, raw and framed payloads, the sender's address, a UDP
// server's events, the sends of the UDP built-ins, broadcasts (pointed at 127.0.0.1) and the
// traffic dump of what arrives.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

#include "NetTestSupport.h"

namespace {

using Datagrams = NetFixture;

// Sends real datagrams over the loopback interface and compares both ends. In the receiving tests
// a peer sends to a bound handle, the network is polled until the expected events have come, and
// each event's map and payload are checked against what was sent. The sending test turns this
// round: the built-ins send and the peer reads. The handle from the creating call ties the steps
// together, since Port finds the port to send to from it and the events carry it as their id.
double BoundUdp()
{
    // Port 0 leaves the choice of a free port to the system, so tests can't collide on a fixed
    // one; they ask Port(socket) for it afterwards.
    std::vector<TV> args{TV::Real(1), TV::Real(0)};
    const TV result = CallBuiltinByName("network_create_socket_ext", args);
    return result.get()->val;
}

TEST_F(Datagrams, EveryDatagramIsDeliveredTheEmptyOneToo)
{
    const double socket = BoundUdp();
    ASSERT_GE(socket, 0);
    RawPeer peer = RawPeer::Datagram();
    peer.SendTo(Port(socket), "");
    peer.SendTo(Port(socket), std::string(40, 'r'));
    // Framing adds 12 bytes, so this datagram is 40 bytes on the wire, as long as the raw one
    // before it. Only its header tells them apart: the event must report the 28 payload bytes.
    peer.SendTo(Port(socket), Framed(std::string(28, 'f')));
    const std::vector<NetEvent> events = PollForEvents(3);
    ASSERT_EQ(events.size(), 3u);
    const std::string sizes[] = {"0", "40", "28"};
    const std::string payloads[] = {"", std::string(40, 'r'), std::string(28, 'f')};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].Keys(), (std::set<std::string>{"type", "id", "buffer", "size", "ip", "port"}));
        EXPECT_EQ(events[i]["id"], std::to_string(int(socket)));
        EXPECT_EQ(events[i]["size"], sizes[i]);
        EXPECT_EQ(events[i].payload, payloads[i]);
        EXPECT_EQ(events[i]["ip"], "127.0.0.1");
        EXPECT_EQ(events[i]["port"], std::to_string(peer.Port()));
    }
}

TEST_F(Datagrams, AUdpServerReportsUnderItsOwnHandle)
{
    const double server = Server(1, 1, false);
    ASSERT_GE(server, 0);
    RawPeer peer = RawPeer::Datagram();
    peer.SendTo(Port(server), "abc");
    const std::vector<NetEvent> events = PollForEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["id"], std::to_string(int(server)));
    EXPECT_EQ(events[0]["port"], std::to_string(peer.Port()));
    EXPECT_EQ(events[0].payload, "abc");
}

TEST_F(Datagrams, SendsFramedRawAndBroadcast)
{
    // The address is given in network byte order. With the loopback address in place of a real
    // broadcast one, the peer on this machine receives what is broadcast.
    Socket_SetBroadcastAddress(htonl(INADDR_LOOPBACK));
    const double socket = Call("network_create_socket", {TV::Real(1)});
    RawPeer peer = RawPeer::Datagram();
    const double buffer = Buffer("hello");
    struct Case {
        const char* name;
        std::vector<TV> args;
        double result;
        std::string received;
    };
    // The framed send counts its header: 5 bytes of "hello" and 12 of framing give 17. Without a
    // size argument a broadcast sends the whole buffer; with one, just that many bytes.
    const Case cases[] = {
        {"network_send_udp",
         {TV::Real(socket), TV::String("127.0.0.1"), TV::Real(peer.Port()), TV::Real(buffer), TV::Real(5)},
         17,
         Framed("hello")},
        {"network_send_udp_raw",
         {TV::Real(socket), TV::String("localhost"), TV::Real(peer.Port()), TV::Real(buffer), TV::Real(3)},
         3,
         "hel"},
        {"network_send_broadcast", {TV::Real(socket), TV::Real(peer.Port()), TV::Real(buffer)}, 5, "hello"},
        {"network_send_broadcast", {TV::Real(socket), TV::Real(peer.Port()), TV::Real(buffer), TV::Real(2)}, 2, "he"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(c.name, c.args), c.result);
        EXPECT_EQ(peer.ReadDatagram(), c.received);
    }
}

TEST_F(Datagrams, TheTrafficDumpShowsWhatArrives)
{
    const bool on = true;
    Network_SetHexDumpSwitch(&on);
    const double socket = BoundUdp();
    RawPeer peer = RawPeer::Datagram();
    // The explicit length 3 keeps the zero byte and the z after it; a string built from the
    // literal alone would end at "A".
    peer.SendTo(Port(socket), std::string("A\0z", 3));
    ASSERT_EQ(PollForEvents(1).size(), 1u);
    EXPECT_NE(m_debug.GetText().find("RCV : 00000000 ::  41 00 7a\t A . z\n"), std::string::npos) << m_debug.GetText();
}

} // namespace
