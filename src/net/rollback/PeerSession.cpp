/*
 * Turns command-line arguments into a session configuration and later builds a back end from it.
 * PeerSession_TakeArguments fills a config of the caller's, PeerSession_Configure copies it into
 * process-wide state, and PeerSession_Provide reads that state, so configuring has to come first.
 * A session then takes one of two paths: through a relay, or directly, with the local player,
 * peers and spectators added by address. The shared state has no lock, so these calls must not
 * overlap.
 */
#include "net/rollback/PeerSession.h"

#include <cstdlib>
#include <cstring>

#include "net/rollback/Peer2PeerBackend.h"
#include "net/rollback/RollbackLog.h"
#include "net/rollback/UdpSocket.h"

namespace rollback {
namespace {

// Built on first use. Until PeerSession_Configure runs it holds the defaults, whose player 0 makes
// a direct session end in null.
PeerSessionConfig& Config()
{
    static PeerSessionConfig config;
    return config;
}

uint16_t s_boundPort = 0;

// "A.B.C.D:P" with a port of 1 to 65535.
bool ParseEndpoint(const std::string& text, SocketAddress* out)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    const long port = std::strtol(text.c_str() + colon + 1, &end, 10);
    // An empty port leaves end at its start, and "7000x" leaves it on the x. An overflowing number
    // is clamped by strtol to the ends of long, so the range test catches it.
    if (end == text.c_str() + colon + 1 || *end != '\0' || port < 1 || port > 65535) return false;
    const std::string host = text.substr(0, colon);
    if (!Socket_Resolve(host.c_str(), out)) return false;
    // Written after the resolve, which gets the host alone, so the parsed port stands whatever
    // Socket_Resolve stores.
    out->port = uint16_t(port);
    return true;
}

// Writes out even when it answers false, so a caller uses the number only after true.
bool ParseNumber(const std::string& text, long low, long high, long* out)
{
    char* end = nullptr;
    *out = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' && *out >= low && *out <= high;
}

} // namespace

// Compacts argv in place: kept never passes i, so no unread entry is overwritten. With {prog,
// --port, 7000, -x}, -x moves to index 1 and argc becomes 2. On false, argc is unchanged, but argv
// and config may already be partly altered.
bool PeerSession_TakeArguments(int* argc, char** argv, PeerSessionConfig* config, std::string* error)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const std::string name = argv[i];
        const bool ours = name == "--port" || name == "--player" || name == "--peer" || name == "--spectator" ||
                          name == "--relay";
        if (!ours) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= *argc) {
            *error = name + " needs a value";
            return false;
        }
        // The next argument is the value whatever it looks like: "--port --relay" fails as a bad
        // port.
        const std::string value = argv[++i];
        long number = 0;
        if (name == "--port") {
            if (!ParseNumber(value, 0, 65535, &number)) {
                *error = "--port " + value + " is not a port";
                return false;
            }
            config->port = uint16_t(number);
        } else if (name == "--player") {
            if (!ParseNumber(value, 1, UDP_MSG_MAX_PLAYERS, &number)) {
                *error = "--player " + value + " is not a player of 1 to 4";
                return false;
            }
            config->player = int32_t(number);
        } else if (name == "--peer") {
            const size_t equals = value.find('=');
            PeerSessionConfig::Peer peer{};
            // "2=host:7000" splits at the first equals sign into player 2 and its endpoint; the
            // peer is stored only once both parts parse.
            if (equals == std::string::npos || !ParseNumber(value.substr(0, equals), 1, UDP_MSG_MAX_PLAYERS, &number) ||
                !ParseEndpoint(value.substr(equals + 1), &peer.address)) {
                *error = "--peer " + value + " is not N=address:port";
                return false;
            }
            peer.player = int32_t(number);
            config->peers.push_back(peer);
        } else if (name == "--spectator") {
            SocketAddress address;
            if (!ParseEndpoint(value, &address)) {
                *error = "--spectator " + value + " is not address:port";
                return false;
            }
            config->spectators.push_back(address);
        } else {
            if (!ParseEndpoint(value, &config->relayAddress)) {
                *error = "--relay " + value + " is not address:port";
                return false;
            }
            config->relay = true;
        }
    }
    // At most this writes index argc, the slot that already holds the null in main's argv.
    argv[kept] = nullptr;
    *argc = kept;
    return true;
}

void PeerSession_Configure(const PeerSessionConfig& config)
{
    Config() = config;
}

std::unique_ptr<Backend> PeerSession_Provide(SessionListener* listener, const char* gameName, int32_t playerCount,
                                             int32_t inputSize, uint16_t /*localPort*/, uint64_t gameValue,
                                             bool manualStart, bool playerPrefs)
{
    const PeerSessionConfig& config = Config();
    auto backend = Peer2PeerBackend::Create(listener, gameName, config.port, playerCount, inputSize, gameValue);
    if (!backend) return nullptr;
    // The transport exposes its socket by base type; Port and Bound are asked of UdpSocket, so
    // another kind counts as unbound.
    const auto* socket = dynamic_cast<const UdpSocket*>(backend->Transport().Socket());
    s_boundPort = socket != nullptr ? socket->Port() : 0;
    // A socket without its port hears no peer: the game would wait for them for ever.
    if (socket == nullptr || !socket->Bound()) {
        Log("The session's port %d could not be bound.\n", int(config.port));
        return nullptr;
    }
    // Decided before the player check, because a relay session leaves config.player at 0. The
    // configured peers and spectators are not used on this path.
    if (config.relay) {
        backend->AttachRelay(config.relayAddress, manualStart, playerPrefs);
        return backend;
    }
    if (config.player < 1 || config.player > playerCount) {
        Log("The session's local player %d is not one of the game's %d.\n", config.player, playerCount);
        return nullptr;
    }
    RollbackPlayer local;
    local.type = kPlayerLocal;
    local.player_num = config.player;
    int32_t handle = -1;
    backend->AddPlayer(local, &handle);
    for (const PeerSessionConfig::Peer& peer : config.peers) {
        RollbackPlayer remote;
        remote.type = kPlayerRemote;
        remote.player_num = peer.player;
        remote.address = peer.address.address;
        remote.port = peer.address.port;
        // The local player's own number is caught first, so it never reaches AddPlayer as a
        // remote. Returning null also destroys the back end with the players added so far.
        if (peer.player == config.player || backend->AddPlayer(remote, &handle) != kErrorOk) {
            Log("The session's peer %d is not a remote player of the game's %d.\n", peer.player, playerCount);
            return nullptr;
        }
    }
    for (const SocketAddress& address : config.spectators) {
        RollbackPlayer spectator;
        spectator.type = kPlayerSpectator;
        spectator.address = address.address;
        spectator.port = address.port;
        // Unlike a peer, a spectator that is turned away does not end the session.
        backend->AddPlayer(spectator, nullptr);
    }
    backend->AnnounceLocalPlayer();
    return backend;
}

uint16_t PeerSession_BoundPort()
{
    return s_boundPort;
}

} // namespace rollback
