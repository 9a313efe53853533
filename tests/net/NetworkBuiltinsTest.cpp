// The network built-ins on 127.0.0.1: the socket table, the misuse errors, connects with and
// without the handshake (a server of the same game, and peers of the test's own), servers and
// their limits, datagrams, broadcasts, and the keys of every Async Networking event.

#include "net/NetworkBuiltins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "NetTestSupport.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "net/PacketFraming.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"

namespace {

using NetworkBuiltins = NetFixture;

// Handles are slot numbers, given out from 0 upward, so the loop index doubles as the expected
// answer. The ASSERT ends the test at the first mismatch, since the later checks need a table that
// is exactly full.
TEST_F(NetworkBuiltins, TheTableHoldsAThousandAndTwentyFourAndReusesTheLowestSlot)
{
    for (int i = 0; i < kSocketTableSize; ++i) ASSERT_EQ(Call("network_create_socket", {TV::Real(0)}), i);
    EXPECT_EQ(Raised("network_create_socket", {TV::Real(0)}), "Cannot allocate any more sockets");
    // Servers draw on the same table as sockets. Port 0 and two clients are valid arguments, so
    // the full table is the reason left for the refusal, and it has its own wording.
    EXPECT_EQ(Raised("network_create_server", {TV::Real(0), TV::Real(0), TV::Real(2)}),
              "Cannot allocate anymore sockets");
    // With 1023 slots taken, 7 is the one slot the next socket can get.
    Call("network_destroy", {TV::Real(7)});
    EXPECT_EQ(Call("network_create_socket", {TV::Real(0)}), 7);
}

TEST_F(NetworkBuiltins, MisuseRaisesItsError)
{
    // The order fixes the handles: the server takes slot 0 and the TCP socket slot 1. The rows
    // below pass the server where a plain socket is wanted.
    const double server = Server(0, 4, false);
    const double tcp = Call("network_create_socket", {TV::Real(0)});
    const double buffer = Buffer("abc");
    struct Case {
        const char* name;
        std::vector<TV> args;
        const char* error;
    };
    // Each row is meant to be wrong in one respect, so that the message compared belongs to that
    // check. In the network_send_raw rows the size 3 fits the buffer "abc" and the fault is in the
    // last argument: 1 asks for binary and 2 for text, so 3 asks for both at once, and 4 is no
    // known option.
    const Case cases[] = {
        {"network_create_server",
         {TV::Real(0), TV::Real(0), TV::Real(1015)},
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server",
         {TV::Real(0), TV::Real(0), TV::Real(0)},
         "Maximum number of clients for server cannot be less than 1"},
        {"network_create_server", {TV::Real(2), TV::Real(0), TV::Real(1)}, "Error: Bluetooth not yet implemented"},
        {"network_create_server", {TV::Real(7), TV::Real(0), TV::Real(1)}, "Error: WSS not yet implemented"},
        {"network_create_socket", {TV::Real(2)}, "Error: Bluetooth not yet implemented"},
        {"network_connect", {TV::Real(tcp), TV::String("127.0.0.1")}, "Illegal argument count"},
        {"network_connect", {TV::Real(900), TV::String("127.0.0.1"), TV::Real(1)}, "Illegal socket index"},
        {"network_connect_async", {TV::Real(server), TV::String("127.0.0.1"), TV::Real(1)}, "Illegal socket index"},
        {"network_send_raw",
         {TV::Real(tcp), TV::Real(buffer), TV::Real(3), TV::Real(3)},
         "network_send_raw() - Invalid combined use of network_send_binary and network_send_text"},
        {"network_send_raw",
         {TV::Real(tcp), TV::Real(buffer), TV::Real(3), TV::Real(4)},
         "network_send_raw() - Invalid 'options' parameter"},
        {"network_send_raw",
         {TV::Real(tcp), TV::Real(buffer), TV::Real(3), TV::Real(1)},
         "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket"},
        {"network_send_raw",
         {TV::Real(tcp), TV::Real(buffer), TV::Real(3), TV::Real(2)},
         "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket"},
        {"network_send_broadcast", {TV::Real(tcp), TV::Real(1), TV::Real(99)}, "Illegal Buffer ID"},
        {"network_set_config",
         {TV::Real(2), TV::Real(server)},
         "unable to enable reliable UDP on a server it must be a socket"},
        {"network_set_config",
         {TV::Real(3), TV::Real(server)},
         "unable to disable reliable UDP on a server it must be a socket"},
        {"network_set_config",
         {TV::Real(5), TV::Real(server), TV::String("chat")},
         "unable to set WS Protocol on a server it must be a socket"},
        {"network_set_config", {TV::Real(6), TV::Real(0)}, "network_set_config : unknown parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Raised(c.name, c.args), c.error);
    }
    // The largest permitted client count must still open a server, which guards against a limit
    // check that refuses one too early. A handle is 0 or more, and a failure would answer -1.
    EXPECT_GE(Server(0, kServerMaxClients, false), 0);
}

// These calls report through their return value and not through a raised error. The expected value
// stands in each row because the answer differs by function: a bad handle gives 0 from
// network_set_timeout but -1 from network_send_packet.
TEST_F(NetworkBuiltins, QuietFailuresAnswerMinusOne)
{
    const double udp = Call("network_create_socket", {TV::Real(1)});
    const double buffer = Buffer("abcd");
    struct Case {
        const char* name;
        std::vector<TV> args;
        double result;
    };
    // Handles 300 and 500 lie inside the table but are free, while -1 and 1024 lie just outside it
    // at either end. Sizes 5 and 9 ask for more than the four bytes of "abcd". The last row is a
    // valid call, and its effect is checked after the loop.
    const Case cases[] = {
        {"network_send_packet", {TV::Real(500), TV::Real(buffer), TV::Real(4)}, -1},
        {"network_send_packet", {TV::Real(-1), TV::Real(buffer), TV::Real(4)}, -1},
        {"network_send_udp", {TV::Real(udp), TV::String("127.0.0.1"), TV::Real(9), TV::Real(buffer), TV::Real(5)}, -1},
        {"network_send_udp", {TV::Real(udp), TV::String("127.0.0.1"), TV::Real(9), TV::Real(buffer), TV::Real(-1)}, -1},
        {"network_send_udp_raw", {TV::Real(udp), TV::String("127.0.0.1"), TV::Real(9), TV::Real(77), TV::Real(1)}, -1},
        {"network_send_broadcast", {TV::Real(udp), TV::Real(9), TV::Real(buffer), TV::Real(9)}, -1},
        {"network_set_timeout", {TV::Real(1024), TV::Real(10), TV::Real(10)}, 0},
        {"network_set_timeout", {TV::Real(300), TV::Real(10), TV::Real(10)}, 0},
        {"network_set_config", {TV::Real(2), TV::Real(300)}, -1},
        {"network_set_config", {TV::Real(0), TV::Real(200)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Call(c.name, c.args), c.result);
    }
    // The last row set parameter 0 to 200, so the 0 it answered must mean the value was stored.
    EXPECT_EQ(g_network_connect_timeout, 200);
}

TEST_F(NetworkBuiltins, ResolvesNames)
{
    struct Case {
        const char* host;
        const char* text;
    };
    const Case cases[] = {
        {"localhost", "127.0.0.1"},
        {"192.168.100.200", "192.168.100.200"},
        {"255.255.255.255", "255.255.255.255"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        std::vector<TV> args{TV::String(c.host)};
        // The result is text, so this goes around Call, whose answer the other tests use as a
        // number. The named result holds the value while its text is compared.
        const TV result = CallBuiltinByName("network_resolve", args);
        EXPECT_STREQ(Convert_StringText(result.get()), c.text);
    }
}

TEST_F(NetworkBuiltins, ASynchronousConnectReachesAServerOfTheSameGame)
{
    const double server = Server(0, 4, false);
    const double client = Call("network_create_socket", {TV::Real(0)});
    // Server and client share this process, and the test makes no poll of its own before reading
    // the events. The blocking connect therefore has to carry the server through its side of the
    // handshake as well, or it could not answer 0 here.
    EXPECT_EQ(Call("network_connect", {TV::Real(client), TV::String("127.0.0.1"), TV::Real(Port(server))}), 0);
    EXPECT_NE(m_debug.GetText().find("Socket(1): Synchronous connection completed\n"), std::string::npos);

    // Exactly one event is expected, the server's. The client learns of its success from the
    // return value and gets no connect event.
    const std::vector<NetEvent> connected = TakeNetEvents();
    ASSERT_EQ(connected.size(), 1u);
    const NetEvent& accept = connected[0];
    EXPECT_EQ(accept.kind, kAsyncNetworkingEvent);
    EXPECT_EQ(accept.Keys(), (std::set<std::string>{"type", "id", "socket", "port", "other_port", "ip"}));
    EXPECT_EQ(accept["type"], "1");
    // In a connect event "id" is the listening server and "socket" is the slot of the newly
    // accepted client. Later data events carry that client's slot as their "id".
    EXPECT_EQ(accept["id"], std::to_string(int(server)));
    EXPECT_EQ(accept["port"], std::to_string(Port(server)));
    EXPECT_EQ(accept["ip"], "127.0.0.1");
    // Event values are compared as text here, so the handle is turned back into a number before it
    // can be passed to a send.
    const double serverClient = std::stod(accept["socket"]);

    // Each way one packet; the data events carry no message type.
    EXPECT_EQ(Call("network_send_packet", {TV::Real(client), TV::Real(Buffer("ping")), TV::Real(4)}), 16);
    // The answer counts the 12-byte packet header along with the payload: 12 + 4 = 16 for "ping"
    // and 12 + 5 = 17 for "pong!".
    EXPECT_EQ(Call("network_send_packet", {TV::Real(serverClient), TV::Real(Buffer("pong!")), TV::Real(5)}), 17);
    std::vector<NetEvent> data = PollForEvents(2);
    ASSERT_EQ(data.size(), 2u);
    // The order of the two events is not part of this test. The swap puts the one received by the
    // server's side first, so the checks below can use fixed indexes.
    if (data[0]["id"] != accept["socket"]) std::swap(data[0], data[1]);
    const std::set<std::string> dataKeys{"type", "id", "buffer", "size", "ip", "port"};
    EXPECT_EQ(data[0].Keys(), dataKeys);
    EXPECT_EQ(data[0]["type"], "3");
    EXPECT_EQ(data[0].payload, "ping");
    EXPECT_EQ(data[0]["port"], std::to_string(Port(server)));
    EXPECT_EQ(data[1].Keys(), dataKeys);
    EXPECT_EQ(data[1]["id"], std::to_string(int(client)));
    EXPECT_EQ(data[1].payload, "pong!");
    EXPECT_EQ(data[1]["ip"], "127.0.0.1");
    // Both directions report the server's port, whichever end received the data.
    EXPECT_EQ(data[1]["port"], std::to_string(Port(server)));
}

TEST_F(NetworkBuiltins, AnAsynchronousConnectReportsOnlyAfterTheConfirmation)
{
    RawPeer listener = RawPeer::Listen();
    const double client = Call("network_create_socket", {TV::Real(0)});
    // The asynchronous form answers with the socket's own handle and not with the 0 of a finished
    // synchronous connect. The outcome comes later as an event.
    EXPECT_EQ(Call("network_connect_async", {TV::Real(client), TV::String("127.0.0.1"), TV::Real(listener.Port())}),
              client);
    RawPeer server = listener.Accept();
    ASSERT_TRUE(server.Valid());
    // The TCP connection is already accepted at this point, yet that alone must not be reported as
    // a connect.
    EXPECT_TRUE(PollQuietly().empty());
    server.Send(kGreeting);
    // The client answers the greeting only while it is polled, so polling and reading alternate.
    // The bound of 400 rounds of 5 ms stops a missing answer from hanging the test after about two
    // seconds.
    for (int i = 0; i < 400 && server.Read(kHandshakeAnswerSize, 0).empty(); ++i) {
        PollNetwork();
        NetTest_Wait(5);
    }
    // The client has sent its answer, but the server has not confirmed it, so success would be
    // reported too early here.
    EXPECT_TRUE(TakeNetEvents().empty());
    server.Send(Confirm());
    const std::vector<NetEvent> events = PollForEvents(1);
    ASSERT_EQ(events.size(), 1u);
    // The client's event has a "succeeded" key and no "other_port", unlike the connect event a
    // server gets. A script can tell the two apart by "type" as well, 4 against 1.
    EXPECT_EQ(events[0].Keys(), (std::set<std::string>{"type", "socket", "id", "succeeded", "ip", "port"}));
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "1");
    EXPECT_EQ(events[0]["socket"], std::to_string(int(client)));
    EXPECT_EQ(events[0]["port"], std::to_string(listener.Port()));
}

TEST_F(NetworkBuiltins, AFailedHandshakeGivesOneFailedConnectEvent)
{
    struct Case {
        const char* name;
        std::string greeting;
        int64_t advance; // fake microseconds between polls
        const char* line;
    };
    // The length stays right and one byte differs, so the greeting has to fail on its content and
    // not for being incomplete.
    std::string wrongLastByte = kGreeting;
    wrongLastByte.back() = '!';
    // The first row leaves the fake clock still, so a time-out cannot be the cause of its failure.
    // The second sends nothing and moves the clock 30 ms a round: after four rounds 120 ms have
    // passed, more than the time-out of 100 set below.
    const Case cases[] = {
        {"a greeting that differs in its zero byte", wrongLastByte, 0, "Handshake step 1 failed (format mismatch)"},
        {"no greeting within the time-out", "", 30'000, "Handshake step 1 timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a log line left by the previous row could satisfy the search further down.
        m_debug.Clear();
        Call("network_set_config", {TV::Real(0), TV::Real(100)});
        RawPeer listener = RawPeer::Listen();
        const double client = Call("network_create_socket", {TV::Real(0)});
        Call("network_connect_async", {TV::Real(client), TV::String("127.0.0.1"), TV::Real(listener.Port())});
        RawPeer server = listener.Accept();
        if (!c.greeting.empty()) server.Send(c.greeting);
        std::vector<NetEvent> events;
        for (int i = 0; i < 400 && events.empty(); ++i) {
            m_clock.Advance(c.advance);
            events = PollForEvents(1, 1);
            if (events.empty()) NetTest_Wait(2);
        }
        // The loop stops at the first event, so further polls are needed to catch a second report
        // of the same failure.
        for (NetEvent& event : PollQuietly()) events.push_back(event);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["type"], "4");
        EXPECT_EQ(events[0]["succeeded"], "0");
        EXPECT_NE(m_debug.GetText().find(c.line), std::string::npos) << m_debug.GetText();
        EXPECT_TRUE(server.ClosedByPeer());
        Call("network_destroy", {TV::Real(client)});
    }
}

TEST_F(NetworkBuiltins, WebSocketConnectsToNoServerFailAsFailedConnects)
{
    // Listening and closing again yields a port number that nothing is listening on any more,
    // without hard-coding one that might be in use.
    RawPeer closed = RawPeer::Listen();
    const int port = closed.Port();
    closed.Close();
    const double ws = Call("network_create_socket", {TV::Real(6)});
    EXPECT_EQ(Call("network_connect", {TV::Real(ws), TV::String("ws://127.0.0.1/"), TV::Real(port)}), -1);
    // The same socket is used again after its failed synchronous connect. The call still answers
    // the handle, because the failure is not reported through the return value.
    EXPECT_EQ(Call("network_connect_async", {TV::Real(ws), TV::String("ws://127.0.0.1/"), TV::Real(port)}), ws);
    std::vector<NetEvent> events = PollForEvents(1);
    for (NetEvent& event : PollQuietly()) events.push_back(event);
    // Events are collected after both attempts, so a count of one also shows that the synchronous
    // failure queued none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "0");
}

TEST_F(NetworkBuiltins, AnInsecureUrlOnASecureSocketIsUpgraded)
{
    const double wss = Call("network_create_socket", {TV::Real(7)});
    EXPECT_EQ(Call("network_connect_async", {TV::Real(wss), TV::String("ws://127.0.0.1/"), TV::Real(0)}), wss);
    EXPECT_NE(m_debug.GetText().find(
                  "Socket type is eSocketType_wss, but URL (ws://127.0.0.1/) is insecure - upgrading to wss://\n"),
              std::string::npos);
    const ptSocket* socket = SocketTable_Entry(int32_t(wss))->socket;
    EXPECT_TRUE(socket->m_url.secure);
    // Neither the URL nor the port argument of 0 names a port, so the standard one for secure web
    // traffic is expected, which follows from the upgraded scheme.
    EXPECT_EQ(socket->m_url.port, 443);
}

TEST_F(NetworkBuiltins, WebSocketClientsReachAServerOfTheSameGame)
{
    struct Case {
        const char* name;
        bool raw;
        const char* connect;
    } cases[] = {
        {"framed, with the handshake", false, "network_connect"},
        {"raw", true, "network_connect_raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double server = Server(6, 4, c.raw);
        const double ws = Call("network_create_socket", {TV::Real(6)});
        ASSERT_EQ(Call(c.connect, {TV::Real(ws), TV::String("ws://127.0.0.1/"), TV::Real(Port(server))}), 0)
            << m_debug.GetText();
        const double buffer = Buffer("over ws");
        // Both forms answer 7, the length of "over ws". Unlike on a TCP socket,
        // network_send_packet adds no 12 bytes to its count here.
        EXPECT_EQ(
            Call(c.raw ? "network_send_raw" : "network_send_packet", {TV::Real(ws), TV::Real(buffer), TV::Real(7)}), 7);
        std::vector<NetEvent> events = PollForEvents(2);
        ASSERT_EQ(events.size(), 2u);
        // The order matters here and is not normalised: the server must report the connect before
        // the data that came over it.
        EXPECT_EQ(events[0]["type"], "1");
        EXPECT_EQ(events[1]["type"], "3");
        EXPECT_EQ(events[1].payload, "over ws");
        // WebSocket data events have this extra key, which data events of a plain TCP connection
        // lack.
        EXPECT_EQ(events[1]["message_type"], "1");
        // The server's answer reaches the client socket as its own data event.
        EXPECT_EQ(Call(c.raw ? "network_send_raw" : "network_send_packet",
                       {TV::Real(std::stod(events[1]["id"])), TV::Real(buffer), TV::Real(7)}),
                  7);
        events = PollForEvents(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["id"], std::to_string(int(ws)));
        EXPECT_EQ(events[0].payload, "over ws");
        EXPECT_EQ(events[0]["message_type"], "1");
        Call("network_destroy", {TV::Real(ws)});
        Call("network_destroy", {TV::Real(server)});
        // Closing both ends may still leave events behind. Draining them keeps the next row's
        // count of two exact.
        PollQuietly();
    }
}

TEST_F(NetworkBuiltins, AWrongAnswerIsDroppedWithoutAnEvent)
{
    const double server = Server(0, 4, false);
    RawPeer peer = RawPeer::Connect(Port(server));
    // The server is in this process and greets only when polled, so the peer has to poll while it
    // reads.
    EXPECT_EQ(ReadPolling(peer, kGreeting.size()), kGreeting);
    peer.Send(Answer(12));
    for (int i = 0; i < 100 && m_debug.GetText().find("ERROR: login failed\n") == std::string::npos; ++i) {
        PollNetwork();
        NetTest_Wait(5);
    }
    EXPECT_NE(m_debug.GetText().find("ERROR: login failed\n"), std::string::npos);
    // The peer was connected at TCP level, but it never finished the handshake, so the script must
    // not hear of it. The client count below must be back at 0, or refused peers would use up the
    // server's limit.
    EXPECT_TRUE(TakeNetEvents().empty());
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_EQ(SocketTable_Entry(int32_t(server))->server->m_clientCount, 0);
}

TEST_F(NetworkBuiltins, AServerPastItsLimitSaysGoodbye)
{
    const double server = Server(0, 2, false);
    const int port = Port(server);
    // The vector keeps both connections open past the loop. Neither peer answers its greeting, so
    // the test also shows that clients still in the handshake count towards the limit.
    std::vector<RawPeer> peers;
    for (int i = 0; i < 2; ++i) {
        peers.push_back(RawPeer::Connect(port));
        EXPECT_EQ(ReadPolling(peers.back(), kGreeting.size()), kGreeting);
    }
    RawPeer third = RawPeer::Connect(port);
    EXPECT_EQ(ReadPolling(third, 6), "TW:BYE");
    EXPECT_TRUE(third.ClosedByPeer());
    EXPECT_NE(m_debug.GetText().find("Client Refused: 127.0.0.1\n"), std::string::npos);

    // One of the first two leaves; a new client is taken.
    peers[0].Close();
    // The server notices the closed connection only when it is polled. The loop waits for the
    // count to drop from 2 to 1, because a fourth peer arriving sooner would be refused like the
    // third.
    for (int j = 0; j < 100 && SocketTable_Entry(int32_t(server))->server->m_clientCount > 1; ++j) {
        PollNetwork();
        NetTest_Wait(2);
    }
    RawPeer fourth = RawPeer::Connect(port);
    EXPECT_EQ(ReadPolling(fourth, kGreeting.size()), kGreeting);
}

TEST_F(NetworkBuiltins, AServerWhosePollListIsFullSaysGoodbye)
{
    // The list stands full of its own listening socket, a limit above it, as no script can make it.
    const double server = Server(0, 4, true);
    ptServer* listening = SocketTable_Entry(int32_t(server))->server;
    // Raised so that the client limit cannot be what refuses the peer. The full list has to be the
    // cause.
    listening->m_maxClients = 4000;
    // This fills the list without touching m_clientCount, which is why the count is still expected
    // to be 0 at the end.
    listening->m_clients.resize(kServerWatchCap, listening->m_listening.get());
    RawPeer peer = RawPeer::Connect(Port(server));
    EXPECT_EQ(ReadPolling(peer, 6), "TW:BYE");
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_TRUE(TakeNetEvents().empty());
    EXPECT_EQ(listening->m_clientCount, 0);
}

TEST_F(NetworkBuiltins, RawServerEventsAndADestroyedServerFreesItsClients)
{
    const double server = Server(0, 4, true);
    RawPeer first = RawPeer::Connect(Port(server));
    RawPeer second = RawPeer::Connect(Port(server));
    // A raw server has no handshake, so the bare TCP connections are enough for connect events.
    const std::vector<NetEvent> connects = PollForEvents(2);
    ASSERT_EQ(connects.size(), 2u);
    for (const NetEvent& event : connects) {
        EXPECT_EQ(event["type"], "1");
        EXPECT_EQ(event["id"], std::to_string(int(server)));
    }
    first.Send(std::string("\x05\x04\x03\x02\x01", 5));
    const std::vector<NetEvent> data = PollForEvents(1);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]["size"], "5");

    first.Close();
    const std::vector<NetEvent> gone = PollForEvents(1);
    ASSERT_EQ(gone.size(), 1u);
    // A disconnect event has the same keys as the connect event, and "socket" and "other_port"
    // carry the same values, so a script can match the two.
    EXPECT_EQ(gone[0].Keys(), connects[0].Keys());
    EXPECT_EQ(gone[0]["type"], "2");
    EXPECT_EQ(gone[0]["socket"], connects[0]["socket"]);
    EXPECT_EQ(gone[0]["other_port"], connects[0]["other_port"]);

    Call("network_destroy", {TV::Real(server)});
    EXPECT_TRUE(second.ClosedByPeer());
    // The server held slot 0 and its clients 1 and 2. One client slot was freed when its peer
    // closed, the other with the server. As the lowest free slot is taken first, a slot left in
    // use would make one of these answers skip a number.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call("network_create_socket", {TV::Real(0)}), i);
}

TEST_F(NetworkBuiltins, ACutHeaderWaitsForItsPacketOnAnEngineConnection)
{
    const double server = Server(0, 4, false);
    RawPeer peer = LoggedIn(Port(server));
    // Takes the connect event of the login out of the queue, so that the counts below concern the
    // packet alone.
    ASSERT_EQ(TakeNetEvents().size(), 1u);
    const std::string packet = Framed("payload");
    // The header is 12 bytes, so 11 cuts it one byte short and the payload length cannot be relied
    // on yet. The rest is that last header byte and the 7 bytes of "payload"; nothing may be lost
    // or reported in between.
    peer.Send(packet.substr(0, 11));
    EXPECT_TRUE(PollQuietly().empty());
    peer.Send(packet.substr(11));
    const std::vector<NetEvent> data = PollForEvents(1);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].payload, "payload");
}

TEST_F(NetworkBuiltins, APacketPastTheCapClosesTheConnection)
{
    const double server = Server(0, 4, false);
    RawPeer peer = LoggedIn(Port(server));
    ASSERT_EQ(TakeNetEvents().size(), 1u);
    std::string header(12, '\0');
    // The header claims 4,294,967,280 bytes of payload, which would be -16 if read as a signed
    // 32-bit number. Three bytes follow, so the server has to decide from the header and not wait
    // for the rest.
    PacketFraming_WriteHeader(reinterpret_cast<uint8_t*>(header.data()), 0xFFFFFFF0u);
    peer.Send(header + "xyz");
    const std::vector<NetEvent> events = PollForEvents(1);
    ASSERT_EQ(events.size(), 1u);
    // The script sees an ordinary disconnect, and no data event for the three bytes that did
    // arrive.
    EXPECT_EQ(events[0]["type"], "2");
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_NE(m_debug.GetText().find("closing the connection"), std::string::npos);
}

} // namespace
