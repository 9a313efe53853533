// The spectator probe: the least a spectator of a networked rollback game needs, for tests that
// watch one between runner processes. It opens the rollback core's transport and one peer
// endpoint toward the player machine that added it as a spectator, synchronises with it as any
// peer does, and writes every frame of inputs it receives until the last frame asked for, then
// ends by itself. The endpoint is the library's own; the probe only drives it.
//
// Arguments: --peer A.B.C.D:P (the player machine), --players N (1 to 4), --frames F (the last
// frame to receive, 0 or more), and optionally --port P (0, the default, picks a free one) and
// --input-size S (one player's input bytes, 2 by default: the default input definition's).
//
// Output: "spectator probe port <n>" once the socket is bound, "spectator probe: synchronized"
// once the endpoint runs, then for each input record received "spectator frame <f>: <hex>
// <hex>...", each player's bytes in player order, and "spectator probe: frames 0 to <F>
// received" at the end (exit 0). A host that goes silent ends it with 1; unusable arguments
// with 2, a port it cannot bind with 3.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "net/rollback/GameInput.h"
#include "net/rollback/Poll.h"
#include "net/rollback/Udp.h"
#include "net/rollback/UdpMsg.h"
#include "net/rollback/UdpProtocol.h"
#include "net/rollback/UdpSocket.h"

namespace {

// The host stands silent this long before the probe gives up (the back end's own default).
constexpr uint32_t kDisconnectTimeoutMs = 5000;

struct Options {
    uint16_t port = 0;
    SocketAddress peer;
    bool hasPeer = false;
    long players = 0;
    long inputSize = 2;
    long lastFrame = -1;
};

bool Number(const std::string& text, long low, long high, long* out)
{
    char* end = nullptr;
    *out = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' && *out >= low && *out <= high;
}

// "A.B.C.D:P" with a port of 1 to 65535.
bool Endpoint(const std::string& text, SocketAddress* out)
{
    const size_t colon = text.rfind(':');
    long port = 0;
    if (colon == std::string::npos || !Number(text.substr(colon + 1), 1, 65535, &port)) return false;
    if (!Socket_Resolve(text.substr(0, colon).c_str(), out)) return false;
    out->port = uint16_t(port);
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            *error = name + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        long number = 0;
        bool ok = true;
        if (name == "--port") {
            ok = Number(value, 0, 65535, &number);
            options->port = uint16_t(number);
        } else if (name == "--peer") {
            ok = options->hasPeer = Endpoint(value, &options->peer);
        } else if (name == "--players") {
            ok = Number(value, 1, rollback::UDP_MSG_MAX_PLAYERS, &options->players);
        } else if (name == "--input-size") {
            ok = Number(value, 1, rollback::GameInput::kCapacity, &options->inputSize);
        } else if (name == "--frames") {
            ok = Number(value, 0, 0x0EFFFFFF, &options->lastFrame);
        } else {
            *error = "unknown argument " + name;
            return false;
        }
        if (!ok) {
            *error = name + " " + value + " is out of range";
            return false;
        }
    }
    if (!options->hasPeer || options->players == 0 || options->lastFrame < 0) {
        *error = "usage: spectator_probe --peer A.B.C.D:P --players N --frames F [--port P] [--input-size S]";
        return false;
    }
    // The player machine packs every player's input into one record of the core's capacity.
    if (options->players * options->inputSize > rollback::GameInput::kCapacity) {
        *error = "the players' inputs together exceed " + std::to_string(rollback::GameInput::kCapacity) + " bytes";
        return false;
    }
    return true;
}

// Hands every datagram from the player machine to the one endpoint; others are dropped.
class ProbeCallbacks final : public rollback::Udp::Callbacks {
public:
    explicit ProbeCallbacks(rollback::UdpProtocol* endpoint) : m_endpoint(endpoint) {}
    void OnMsg(const SocketAddress& source, const uint8_t* message, int length) override
    {
        if (m_endpoint->HandlesMsg(source, message, length)) m_endpoint->OnMsg(message, length);
    }

private:
    rollback::UdpProtocol* m_endpoint;
};

void WriteFrame(const rollback::GameInput& input, long players, long inputSize)
{
    std::string text = "spectator frame " + std::to_string(input.frame) + ":";
    char hex[3];
    for (long p = 0; p < players; ++p) {
        text += ' ';
        for (long b = 0; b < inputSize; ++b) {
            std::snprintf(hex, sizeof hex, "%02x", unsigned(input.bits[p * inputSize + b]));
            text += hex;
        }
    }
    std::printf("%s\n", text.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "spectator probe: %s\n", error.c_str());
        return 2;
    }
    auto socket = std::make_unique<rollback::UdpSocket>(options.port);
    if (!socket->Bound()) {
        std::fprintf(stderr, "spectator probe: cannot bind port %u\n", unsigned(options.port));
        return 3;
    }
    std::printf("spectator probe port %u\n", unsigned(socket->Port()));
    std::fflush(stdout);

    // A poll runs its sinks in the order they registered: the transport first, so that each
    // poll's datagrams reach the endpoint before it sends what is due.
    rollback::Poll poll;
    rollback::Udp udp;
    rollback::UdpProtocol endpoint;
    ProbeCallbacks callbacks(&endpoint);
    udp.Init(std::move(socket), &poll, &callbacks);
    // Queue 0 names the player machine in this probe's messages; no routing word is used.
    endpoint.Init(&udp, &poll, 0, options.peer.address, options.peer.port, nullptr, 0);
    endpoint.SetInputSize(int32_t(options.players * options.inputSize));
    endpoint.SetDisconnectTimeout(kDisconnectTimeoutMs);
    endpoint.Synchronize();

    int32_t lastReceived = rollback::GameInput::NullFrame;
    for (;;) {
        poll.Pump();
        rollback::UdpProtocolEvent event;
        while (endpoint.GetEvent(&event)) {
            switch (event.type) {
            case rollback::UdpProtocolEvent::Synchronized:
                std::printf("spectator probe: synchronized\n");
                break;
            case rollback::UdpProtocolEvent::Input:
                WriteFrame(event.input, options.players, options.inputSize);
                lastReceived = event.input.frame;
                if (lastReceived >= options.lastFrame) {
                    std::printf("spectator probe: frames 0 to %ld received\n", options.lastFrame);
                    std::fflush(stdout);
                    return 0;
                }
                break;
            case rollback::UdpProtocolEvent::Disconnected:
                std::printf("spectator probe: the player machine went silent after frame %d\n", int(lastReceived));
                std::fflush(stdout);
                return 1;
            default: break;
            }
        }
        std::fflush(stdout);
        usleep(1000);
    }
}
