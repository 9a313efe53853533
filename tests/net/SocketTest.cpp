// The socket object: the traffic dump, the error lines, failed connects, and the output queue
// that keeps a stream send whole when the peer reads slowly.

#include "net/Socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "NetTestSupport.h"

namespace {

using SocketObject = NetFixture;

// Checks the socket layer from its log text to its output queue. The first two tests call plain
// functions with tables of input and expected text. The fixture's tests go through the built-ins
// and then reach the object behind a handle through the socket table, to see state that the
// built-ins don't return. The slow-peer test depends on its order: it sends without reading until
// a send is refused, and only then reads while polling, so that the queue has to fill first and
// drain later.
TEST(SocketDump, LinesOfSixteenBytes)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    // Seventeen bytes make two rows: sixteen at offset 0 and the last at offset 0x10, whose row is
    // not padded. A '-' is shown as a dot, just as a zero byte is, so a dot does not identify the
    // byte. Empty input writes nothing, not even an offset.
    const Case cases[] = {
        {std::string("A\0z", 3), "00000000 ::  41 00 7a\t A . z\n"},
        {std::string("0123456789abcdef-"),
         "00000000 ::  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66\t 0 1 2 3 4 5 6 7 8 9 a b c d e f\n"
         "00000010 ::  2d\t .\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TErrStreamConsole console;
        Socket_HexDump(&console, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(console.GetText(), c.text);
    }
}

TEST(SocketErrors, LinesKeyedByTheirPosixErrors)
{
    struct Case {
        int error;
        const char* line;
    };
    // The keys are errno values while the text carries the WSA names. An error without a line
    // gives a null pointer, which EXPECT_STREQ accepts only against another null, so callers have
    // to allow for it.
    const Case cases[] = {
        {EINTR, "Error (WSAEINTR): interrupted system call\n"},
        {EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
        {EMSGSIZE, "Error (WSAEMSGSIZE): message too long\n"},
        {ENOPROTOOPT, "Error (WSAENOPROTOOPT): bad protocol option\n"},
        {ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
        {ENOENT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_STREQ(Socket_ErrorLine(c.error), c.line);
    }
}

TEST_F(SocketObject, FailedConnectsAnswerMinusOne)
{
    Call("network_set_config", {TV::Real(0), TV::Real(200)});
    int closedPort;
    {
        // The listener gets a port and gives it up at the end of this block, which leaves a port
        // number that was valid a moment ago and has no listener now.
        RawPeer gone = RawPeer::Listen();
        closedPort = gone.Port();
    }
    struct Case {
        const char* name;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"a closed port", "127.0.0.1", closedPort},
        {"a host that does not resolve", "", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second case could pass on the line that the first one logged.
        m_debug.Clear();
        const double socket = Call("network_create_socket", {TV::Real(0)});
        EXPECT_EQ(Call("network_connect", {TV::Real(socket), TV::String(c.host), TV::Real(c.port)}), -1);
        EXPECT_NE(m_debug.GetText().find("Socket ConnectWrap failed error:-1\n"), std::string::npos);
        // A failed connect leaves the table entry in place but its socket without a system handle.
        EXPECT_EQ(SocketTable_Entry(int32_t(socket))->socket->m_os, kInvalidSocket);
    }
}

TEST_F(SocketObject, WhatASlowPeerCannotTakeYetGoesOutWholeAndInOrder)
{
    const double server = Server(0, 4, true);
    RawPeer peer = RawPeer::Connect(Port(server));
    const std::vector<NetEvent> connected = PollForEvents(1);
    ASSERT_EQ(connected.size(), 1u);
    const double client = std::stod(connected[0]["socket"]);
    const ptSocket* socket = SocketTable_Entry(int32_t(client))->socket;

    // Blocks of 1 MiB, each of one byte value, until the system and the queue are full.
    constexpr int32_t kBlock = 1 << 20;
    std::string expected;
    bool refused = false;
    for (int i = 0; i < 64 && !refused; ++i) {
        // The byte value changes from block to block, so a lost, repeated or swapped block shows
        // up in the comparison at the end.
        const double buffer = Buffer(std::string(kBlock, char('a' + i % 26)));
        const double sent = Call("network_send_raw", {TV::Real(client), TV::Real(buffer), TV::Real(kBlock)});
        if (sent == -1) {
            refused = true;
            // A send is taken whole or refused whole. The refused block must leave the queue
            // within its cap, and must be one that would have gone past it: queued bytes plus 1
            // MiB exceed the cap.
            EXPECT_LE(socket->QueuedOutput(), kOutputQueueCap);
            EXPECT_GT(socket->QueuedOutput() + kBlock, kOutputQueueCap);
        } else {
            EXPECT_EQ(sent, kBlock);
            // Only accepted blocks are expected; nothing of the refused one may reach the peer.
            expected.append(size_t(kBlock), char('a' + i % 26));
        }
    }
    EXPECT_TRUE(refused);
    EXPECT_NE(m_debug.GetText().find("bytes still wait to go out"), std::string::npos);

    std::string received;
    // Reading makes room in the system's buffers and polling moves queued bytes into it, so the
    // two have to alternate until everything has come.
    for (int i = 0; i < 2000 && received.size() < expected.size(); ++i) {
        PollNetwork();
        received += peer.Read(expected.size() - received.size(), 2);
    }
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(socket->QueuedOutput(), 0u);
}

} // namespace
