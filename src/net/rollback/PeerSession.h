#pragma once
// PeerSession: the networked back end a host program hands the session facade, configured from
// its command line: the local port and player, each remote player's address, spectators, or a
// relay server instead of addresses. The runner carries no such provider; test hosts install it.
//
// Arguments: --port P, --player N (1 to 4), --peer N=A.B.C.D:P (one per remote player),
// --spectator A.B.C.D:P, --relay A.B.C.D:P (every player reached through it).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/rollback/Backend.h"
#include "net/rollback/SessionListener.h"
#include "platform/Socket.h"

namespace rollback {

struct PeerSessionConfig {
    uint16_t port = 0;
    int32_t player = 0; // counted from 1; 0 with a relay (the room assigns it)
    struct Peer {
        int32_t player;
        SocketAddress address;
    };
    std::vector<Peer> peers;
    std::vector<SocketAddress> spectators;
    bool relay = false;
    SocketAddress relayAddress;
};

// Takes the session's arguments out of argv (the rest keep their order for the runner) into
// config; false with the reason for a malformed one.
bool PeerSession_TakeArguments(int* argc, char** argv, PeerSessionConfig* config, std::string* error);
void PeerSession_Configure(const PeerSessionConfig& config);
// The provider: a back end for the configured session, or null when the configuration does not
// fit the game's player count, its port cannot be bound, or the back end refuses the session.
// manualStart and playerPrefs go to the relay server's room (a direct session has neither).
std::unique_ptr<Backend> PeerSession_Provide(SessionListener* listener, const char* gameName, int32_t playerCount,
                                             int32_t inputSize, uint16_t localPort, uint64_t gameValue,
                                             bool manualStart = false, bool playerPrefs = false);
// The port the last provided back end's socket is bound on (the one --port 0 picked); 0 before
// any, or when it could not bind.
uint16_t PeerSession_BoundPort();

} // namespace rollback
