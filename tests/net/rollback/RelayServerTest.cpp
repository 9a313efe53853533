// The tests' relay server on its own, fed datagrams by hand through a socket of the test's: a
// client's chats and its preferences and start request are taken in the client's own order
// however they arrive, and preferences reach every member, the sender too.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RelayServer.h"
#include "net/rollback/UdpRelayMsg.h"

using namespace rollback;

namespace {

// Datagrams the test hands in, and those the server sent, with their addresses.
class HandSocket final : public UdpBackend {
public:
    struct Datagram {
        SocketAddress address;
        UdpRelayMsg msg;
    };
    void SendTo(const uint8_t* buffer, int length, int, const SocketAddress& destination) override
    {
        Datagram sent{destination, UdpRelayMsg()};
        UdpRelayMsg_Read(buffer, length, &sent.msg);
        m_sent->push_back(sent);
    }
    int RecvFrom(uint8_t* buffer, SocketAddress* source, int capacity) override
    {
        if (m_incoming->empty()) return -1;
        const Datagram next = m_incoming->front();
        m_incoming->pop_front();
        *source = next.address;
        return UdpRelayMsg_Write(next.msg, buffer, capacity);
    }
    std::deque<Datagram>* m_incoming = nullptr;
    std::vector<Datagram>* m_sent = nullptr;
};

class RelayServing : public testing::Test {
protected:
    void SetUp() override
    {
        auto socket = std::make_unique<HandSocket>();
        socket->m_incoming = &m_incoming;
        socket->m_sent = &m_sent;
        m_server = std::make_unique<RelayServer>(std::move(socket), 2);
        for (uint16_t port : {kFirst, kSecond}) {
            UdpRelayMsg ask(UdpRelay_RequestInfo);
            Send(port, ask);
        }
        m_server->Pump();
        ASSERT_EQ(m_server->Members(), 2u);
        m_sent.clear();
    }

    static SocketAddress At(uint16_t port)
    {
        SocketAddress address{};
        address.address = 0x0100007F;
        address.port = port;
        return address;
    }
    void Send(uint16_t port, UdpRelayMsg msg)
    {
        msg.message_id = m_nextId++;
        m_incoming.push_back({At(port), msg});
    }
    static UdpRelayMsg Chat(const char* text, uint32_t sequence)
    {
        UdpRelayMsg chat(UdpRelay_ChatMsg);
        chat.chat.source = 0xFFFFFFFFu;
        chat.chat.destination = 0xFFFFFFFFu;
        chat.chat.sequence = sequence;
        std::strncpy(chat.chat.content, text, sizeof chat.chat.content - 1);
        return chat;
    }
    // What the server sent to port, as words: "chat <text>", "prefs <player>", "start"; each
    // message once, however often it was resent.
    std::vector<std::string> SentTo(uint16_t port) const
    {
        std::vector<std::string> words;
        std::set<uint32_t> ids;
        for (const HandSocket::Datagram& sent : m_sent) {
            if (sent.address.port != port || !ids.insert(sent.msg.message_id).second) continue;
            if (sent.msg.type == UdpRelay_ChatMsg) words.push_back(std::string("chat ") + sent.msg.chat.content);
            if (sent.msg.type == UdpRelay_PlayerPrefs) words.push_back("prefs " + std::to_string(sent.msg.prefs.player));
            if (sent.msg.type == UdpRelay_StartGame) words.push_back("start");
        }
        return words;
    }

    static constexpr uint16_t kFirst = 7001, kSecond = 7002;
    std::deque<HandSocket::Datagram> m_incoming;
    std::vector<HandSocket::Datagram> m_sent;
    std::unique_ptr<RelayServer> m_server;
    uint32_t m_nextId = 1;
};

TEST_F(RelayServing, AClientsChatsAreForwardedInItsOrderWhateverTheirArrival)
{
    Send(kFirst, Chat("two", 1));
    Send(kFirst, Chat("three", 2));
    m_server->Pump();
    EXPECT_TRUE(SentTo(kSecond).empty()) << "the first chat has not come yet";
    Send(kFirst, Chat("one", 0));
    Send(kFirst, Chat("one", 0)); // a later copy under its own id: already taken
    m_server->Pump();
    EXPECT_EQ(SentTo(kSecond), (std::vector<std::string>{"chat one", "chat two", "chat three"}));
    EXPECT_TRUE(SentTo(kFirst).empty()) << "nobody is sent their own chat";
}

TEST_F(RelayServing, PreferencesReachEveryMemberBeforeTheStartAskedAfterThem)
{
    UdpRelayMsg prefs(UdpRelay_PlayerPrefs);
    prefs.prefs.player = 0xFFFFFFFFu;
    prefs.prefs.length = 2;
    prefs.prefs.data[0] = 7;
    UdpRelayMsg start(UdpRelay_StartGameRequest);
    start.start_game.peers = 3;
    // One numbering for both: preferences 0, the start request 1. The second member's start
    // request overtakes its preferences.
    prefs.prefs.sequence = 0;
    start.start_game.sequence = 1;
    Send(kFirst, prefs);
    Send(kFirst, start);
    Send(kSecond, start);
    m_server->Pump();
    EXPECT_FALSE(m_server->Started()) << "the second member's preferences have not come";
    Send(kSecond, prefs);
    m_server->Pump();
    EXPECT_TRUE(m_server->Started());
    for (uint16_t port : {kFirst, kSecond})
        EXPECT_EQ(SentTo(port), (std::vector<std::string>{"prefs 0", "prefs 1", "start"})) << port;
}

} // namespace
