// The host's session provider: its arguments taken out of the command line, refused when
// malformed, and a back end made with the players they name, which tells the game its local
// player at its first poll and the port its socket took; none when that port is held.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CounterGame.h"
#include "net/rollback/Peer2PeerBackend.h"
#include "net/rollback/PeerSession.h"

using namespace rollback;

namespace {

struct Args {
    explicit Args(std::vector<std::string> words) : texts(std::move(words))
    {
        for (std::string& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        argc = int(texts.size());
    }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    int argc;
};

// Through a relay, the game's preferences flag reaches the back end: without it, local preferences
// are refused; with it, they go to the room.
TEST(PeerSession, ARelaySessionTakesTheGamesPreferencesFlag)
{
    PeerSessionConfig config;
    config.relay = true;
    config.relayAddress = SocketAddress{htonl(INADDR_LOOPBACK), 7001};
    PeerSession_Configure(config);
    CounterGame game;
    const uint8_t prefs[3] = {1, 2, 3};
    for (const bool playerPrefs : {false, true}) {
        SCOPED_TRACE(playerPrefs);
        std::unique_ptr<Backend> backend = PeerSession_Provide(&game, "game", 2, 1, 0, 0, false, playerPrefs);
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->SetLocalPlayerPrefs(prefs, 3), playerPrefs ? kErrorOk : kErrorInvalidRequest);
    }
    PeerSession_Configure(PeerSessionConfig{});
}

} // namespace

TEST(PeerSession, TakesItsArgumentsAndLeavesTheRunnersInOrder)
{
    Args args({"host", "-game", "g.pak", "--port", "7001", "--player", "2", "--peer", "1=127.0.0.1:7000", "--spectator",
               "127.0.0.1:7100", "-headless"});
    PeerSessionConfig config;
    std::string error;
    ASSERT_TRUE(PeerSession_TakeArguments(&args.argc, args.pointers.data(), &config, &error)) << error;
    ASSERT_EQ(args.argc, 4);
    EXPECT_STREQ(args.pointers[1], "-game");
    EXPECT_STREQ(args.pointers[2], "g.pak");
    EXPECT_STREQ(args.pointers[3], "-headless");
    EXPECT_EQ(args.pointers[4], nullptr);
    EXPECT_EQ(config.port, 7001);
    EXPECT_EQ(config.player, 2);
    ASSERT_EQ(config.peers.size(), 1u);
    EXPECT_EQ(config.peers[0].player, 1);
    EXPECT_EQ(config.peers[0].address.address, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(config.peers[0].address.port, 7000);
    ASSERT_EQ(config.spectators.size(), 1u);
    EXPECT_FALSE(config.relay);
}

TEST(PeerSession, MalformedArgumentsAreRefused)
{
    const std::vector<std::vector<std::string>> cases = {
        {"host", "--port"},
        {"host", "--port", "70000"},
        {"host", "--player", "5"},
        {"host", "--player", "0"},
        {"host", "--peer", "1:127.0.0.1:7000"},
        {"host", "--peer", "9=127.0.0.1:7000"},
        {"host", "--peer", "2=127.0.0.1"},
        {"host", "--relay", "127.0.0.1:0"},
        {"host", "--spectator", "127.0.0.1:x"},
    };
    for (const auto& words : cases) {
        Args args(words);
        PeerSessionConfig config;
        std::string error;
        EXPECT_FALSE(PeerSession_TakeArguments(&args.argc, args.pointers.data(), &config, &error)) << words[1];
        EXPECT_FALSE(error.empty());
    }
}

TEST(PeerSession, ProvidesABackEndWithTheNamedPlayers)
{
    PeerSessionConfig config;
    config.port = 0;
    config.player = 2;
    config.peers.push_back({1, SocketAddress{htonl(INADDR_LOOPBACK), 7000}});
    PeerSession_Configure(config);
    CounterGame game;
    std::unique_ptr<Backend> backend = PeerSession_Provide(&game, "game", 2, 1, 0, 0);
    ASSERT_NE(backend, nullptr);
    auto& p2p = static_cast<Peer2PeerBackend&>(*backend);
    // Port 0 took a free one, which the provider tells.
    const auto* socket = dynamic_cast<const UdpSocket*>(p2p.Transport().Socket());
    ASSERT_NE(socket, nullptr);
    EXPECT_NE(PeerSession_BoundPort(), 0);
    EXPECT_EQ(PeerSession_BoundPort(), socket->Port());
    EXPECT_EQ(p2p.LocalPlayer(), 1);
    EXPECT_TRUE(p2p.Endpoint(0).IsStarted());
    EXPECT_TRUE(p2p.Endpoint(1).IsLocalSlot());
    backend->DoPoll();
    backend->DoPoll();
    int assigned = 0;
    for (const auto& event : game.events)
        if (event.code == RollbackEvent_PlayerAssigned) {
            ++assigned;
            EXPECT_EQ(event.u.assigned.player, 1);
            EXPECT_EQ(event.u.assigned.playerCount, 2);
        }
    EXPECT_EQ(assigned, 1);

    // A local player beyond the game's count, or a peer on the local player's number: no back end.
    config.player = 3;
    PeerSession_Configure(config);
    EXPECT_EQ(PeerSession_Provide(&game, "game", 2, 1, 0, 0), nullptr);
    config.player = 1;
    PeerSession_Configure(config);
    EXPECT_EQ(PeerSession_Provide(&game, "game", 2, 1, 0, 0), nullptr);

    // The configured port held by another socket (without address reuse): no back end.
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(other, reinterpret_cast<sockaddr*>(&address), &length);
    config.player = 2;
    config.port = ntohs(address.sin_port);
    PeerSession_Configure(config);
    EXPECT_EQ(PeerSession_Provide(&game, "game", 2, 1, 0, 0), nullptr);
    EXPECT_EQ(PeerSession_BoundPort(), 0);
    close(other);
    PeerSession_Configure(PeerSessionConfig{});
}
