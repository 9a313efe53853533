// The socket table's live slots: the count and the walk over open slots stay true through opens
// and closes in any order, failed opens and a server's clients; the poll reports open sockets in
// slot order, never a closed one, and a socket closed while its own event is handled, or by its
// server during the poll, is not visited again.

#include "net/NetworkTable.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NetTestSupport.h"

namespace {

using SocketTableSlots = NetFixture;

// The slots in use read entry by entry, the way the poll once walked them.
std::vector<int32_t> SlotsInUse()
{
    std::vector<int32_t> slots;
    for (int32_t i = 0; i < kSocketTableSize; ++i)
        if (SocketTable_Entry(i)->inUse) slots.push_back(i);
    return slots;
}

std::vector<int32_t> LiveWalk()
{
    std::vector<int32_t> slots;
    for (int32_t i = SocketTable_NextLive(0); i >= 0; i = SocketTable_NextLive(i + 1)) slots.push_back(i);
    return slots;
}

void ExpectLiveSlotsTrue(const std::string& after)
{
    SCOPED_TRACE(after);
    const std::vector<int32_t> inUse = SlotsInUse();
    EXPECT_EQ(LiveWalk(), inUse);
    EXPECT_EQ(SocketTable_LiveCount(), int32_t(inUse.size()));
}

// Waits until the socket's system socket has a datagram to read, so one poll reads it.
void AwaitDatagram(double handle)
{
    pollfd entry{SocketTable_Entry(int32_t(handle))->socket->m_os, POLLIN, 0};
    ASSERT_EQ(poll(&entry, 1, 2000), 1);
}

TEST_F(SocketTableSlots, TheCountAndTheWalkFollowOpensAndClosesInAnyOrder)
{
    EXPECT_EQ(SocketTable_NextLive(0), -1);
    EXPECT_EQ(SocketTable_NextLive(kSocketTableSize), -1);
    // Each row opens kinds ('t' TCP, 'u' UDP, 's' server) and closes handles, then opens again.
    struct Case {
        const char* opens;
        std::vector<int> closes;
        const char* reopens;
        std::vector<int32_t> live;
    };
    const Case cases[] = {
        {"tuts", {0, 1, 2, 3}, "", {}},
        {"tuts", {3, 2, 1, 0}, "u", {0}},
        {"tuuuu", {2, 0, 4}, "ss", {0, 1, 2, 3}},
        {"sutu", {0, 2}, "t", {0, 1, 3}},
        {"uuu", {1, 1, 7, -1, 1024}, "", {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opens) + " then " + c.reopens);
        for (const char* kind = c.opens; *kind != '\0'; ++kind) {
            if (*kind == 's')
                Server(0, 4, true);
            else
                Call("network_create_socket", {TV::Real(*kind == 't' ? 0 : 1)});
            ExpectLiveSlotsTrue(std::string("opening ") + *kind);
        }
        for (int handle : c.closes) {
            Call("network_destroy", {TV::Real(handle)});
            ExpectLiveSlotsTrue("closing " + std::to_string(handle));
        }
        for (const char* kind = c.reopens; *kind != '\0'; ++kind) {
            if (*kind == 's')
                Server(0, 4, true);
            else
                Call("network_create_socket", {TV::Real(*kind == 't' ? 0 : 1)});
        }
        EXPECT_EQ(LiveWalk(), c.live);
        ExpectLiveSlotsTrue("reopening");
        Network_Shutdown();
        EXPECT_EQ(SocketTable_LiveCount(), 0);
        EXPECT_EQ(SocketTable_NextLive(0), -1);
    }
}

TEST_F(SocketTableSlots, AFailedOpenLeavesTheCountAsItWas)
{
    const double taken = Call("network_create_socket_ext", {TV::Real(1), TV::Real(0)});
    const int port = Port(taken);
    const double server = Server(0, 4, true);
    const int serverPort = Port(server);
    ASSERT_EQ(SocketTable_LiveCount(), 2);
    struct Case {
        const char* name;
        std::vector<TV> args;
    };
    const Case cases[] = {
        {"network_create_socket_ext", {TV::Real(1), TV::Real(port)}},
        {"network_create_server", {TV::Real(0), TV::Real(serverPort), TV::Real(4)}},
        {"network_create_server_raw", {TV::Real(0), TV::Real(serverPort), TV::Real(4)}},
        {"network_create_server", {TV::Real(0), TV::Real(0), TV::Real(0)}},
        {"network_create_server", {TV::Real(2), TV::Real(0), TV::Real(1)}},
        {"network_create_socket", {TV::Real(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double answer = -1;
        RaisedText([&] { answer = Call(c.name, c.args); }); // some raise, some answer -1
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(SocketTable_LiveCount(), 2);
        ExpectLiveSlotsTrue(c.name);
    }
    // The slot a failed open took and gave back is the next one taken.
    EXPECT_EQ(Call("network_create_socket", {TV::Real(0)}), 2);

    // A full table refuses and counts every slot once.
    while (SocketTable_LiveCount() < kSocketTableSize) Call("network_create_socket", {TV::Real(0)});
    RaisedText([&] { Call("network_create_socket", {TV::Real(0)}); });
    RaisedText([&] { Server(0, 4, true); });
    EXPECT_EQ(SocketTable_LiveCount(), kSocketTableSize);
    EXPECT_EQ(SocketTable_NextLive(kSocketTableSize - 1), kSocketTableSize - 1);
    Call("network_destroy", {TV::Real(700)});
    EXPECT_EQ(SocketTable_NextLive(700), 701);
    ExpectLiveSlotsTrue("a full table less one");
}

TEST_F(SocketTableSlots, ThePollReportsOpenSocketsInSlotOrderAfterOpensAndClosesInAnyOrder)
{
    std::map<int, int> ports;
    const auto open = [&] {
        const double handle = Call("network_create_socket_ext", {TV::Real(1), TV::Real(0)});
        ports[int(handle)] = Port(handle);
        return int(handle);
    };
    for (int i = 0; i < 6; ++i) open();
    Call("network_destroy", {TV::Real(3)});
    Call("network_destroy", {TV::Real(1)});
    Call("network_destroy", {TV::Real(5)});
    EXPECT_EQ(open(), 1); // the lowest free slot, with a new port
    ports.erase(3);
    ports.erase(5);

    RawPeer peer = RawPeer::Datagram();
    // Sent in the reverse of slot order: the poll's order, not the sender's, orders the events.
    for (auto it = ports.rbegin(); it != ports.rend(); ++it) peer.SendTo(it->second, "to " + std::to_string(it->first));
    for (const auto& [handle, port] : ports) AwaitDatagram(handle);
    PollNetwork();
    const std::vector<NetEvent> events = TakeNetEvents();
    std::vector<std::string> ids;
    for (const NetEvent& event : events) {
        EXPECT_EQ(event["type"], "3");
        EXPECT_EQ(event.payload, "to " + event["id"]);
        ids.push_back(event["id"]);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "4"}));
}

TEST_F(SocketTableSlots, ASocketClosedWhileItsOwnEventIsHandledIsNotReadAgain)
{
    std::map<int, int> ports;
    for (int i = 0; i < 3; ++i) {
        const double handle = Call("network_create_socket_ext", {TV::Real(1), TV::Real(0)});
        ports[int(handle)] = Port(handle);
    }
    RawPeer peer = RawPeer::Datagram();
    for (const auto& [handle, port] : ports) peer.SendTo(port, "first");
    for (const auto& [handle, port] : ports) AwaitDatagram(handle);
    PollNetwork();
    // The game's handler for socket 1's data closes it, then opens a socket that takes slot 1.
    int reopened = -1;
    for (const NetEvent& event : TakeNetEvents()) {
        if (event["id"] != "1") continue;
        Call("network_destroy", {TV::Real(1)});
        ExpectLiveSlotsTrue("closed in its event");
        reopened = int(Call("network_create_socket_ext", {TV::Real(1), TV::Real(0)}));
    }
    ASSERT_EQ(reopened, 1);
    const int reopenedPort = Port(reopened);

    // The closed socket's port gets nothing now; the others and the new socket in slot 1 do.
    peer.SendTo(ports[1], "to the closed one");
    peer.SendTo(ports[2], "second");
    peer.SendTo(reopenedPort, "to the new one");
    peer.SendTo(ports[0], "second");
    AwaitDatagram(0);
    AwaitDatagram(1);
    AwaitDatagram(2);
    PollNetwork();
    std::vector<std::string> seen;
    for (const NetEvent& event : TakeNetEvents()) seen.push_back(event["id"] + ": " + event.payload);
    EXPECT_EQ(seen, (std::vector<std::string>{"0: second", "1: to the new one", "2: second"}));
}

TEST_F(SocketTableSlots, AClientItsServerFreesDuringThePollIsNotVisitedAndItsSlotIsCounted)
{
    const double server = Server(0, 4, true);
    RawPeer first = RawPeer::Connect(Port(server));
    RawPeer second = RawPeer::Connect(Port(server));
    ASSERT_EQ(PollForEvents(2).size(), 2u);
    ExpectLiveSlotsTrue("two clients");
    ASSERT_EQ(SocketTable_LiveCount(), 3);

    // The first client's data and its close arrive together: the server's poll reads the data,
    // frees the client's slot on the close, and the walk goes on past it.
    first.Send(std::string("bye"));
    first.Close();
    const std::vector<NetEvent> events = PollForEvents(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["type"], "3");
    EXPECT_EQ(events[0].payload, "bye");
    EXPECT_EQ(events[1]["type"], "2");
    EXPECT_EQ(events[1]["socket"], "1");
    EXPECT_EQ(SocketTable_LiveCount(), 2);
    ExpectLiveSlotsTrue("one client gone");
    EXPECT_EQ(SocketTable_NextLive(1), 2);

    Call("network_destroy", {TV::Real(server)});
    EXPECT_EQ(SocketTable_LiveCount(), 0);
    EXPECT_TRUE(second.ClosedByPeer());
}

} // namespace
