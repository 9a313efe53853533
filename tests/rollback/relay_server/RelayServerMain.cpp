// The tests' relay server as a program, for runner processes that play through it: one room of
// --players N (1 to 4) on --port P (0 picks a free one; the port taken is written as "relay
// server port <n>" on standard output). --answer R:Y makes the room's answer give every member a
// room of R players with itself as player Y (0 to 255 each), as a broken relay might. It serves until SIGTERM or SIGINT, then writes how many
// peer datagrams it forwarded, how many frames every member reported a checksum of, and how many
// frames' reported checksums differ.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RelayServer.h"

namespace {

volatile sig_atomic_t s_stop = 0;

void Stop(int)
{
    s_stop = 1;
}

bool Number(const char* text, long low, long high, long* out)
{
    char* end = nullptr;
    *out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && *out >= low && *out <= high;
}

} // namespace

int main(int argc, char** argv)
{
    long port = 0, players = 2, answerRoom = -1, answerYou = -1;
    for (int i = 1; i < argc; ++i) {
        const bool known = std::strcmp(argv[i], "--port") == 0 || std::strcmp(argv[i], "--players") == 0 ||
                           std::strcmp(argv[i], "--answer") == 0;
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr, "relay server: usage: relay_server [--port P] [--players 1-4] [--answer R:Y]\n");
            return 2;
        }
        if (std::strcmp(argv[i], "--answer") == 0) {
            char* end = nullptr;
            answerRoom = std::strtol(argv[i + 1], &end, 10);
            if (end == argv[i + 1] || *end != ':' || !Number(end + 1, 0, 255, &answerYou) || answerRoom < 0 ||
                answerRoom > 255) {
                std::fprintf(stderr, "relay server: --answer %s is not R:Y of 0 to 255\n", argv[i + 1]);
                return 2;
            }
            ++i;
            continue;
        }
        const bool isPort = std::strcmp(argv[i], "--port") == 0;
        if (!Number(argv[i + 1], isPort ? 0 : 1, isPort ? 65535 : 4, isPort ? &port : &players)) {
            std::fprintf(stderr, "relay server: %s %s is out of range\n", argv[i], argv[i + 1]);
            return 2;
        }
        ++i;
    }
    auto socket = std::make_unique<rollback::UdpSocket>(uint16_t(port));
    if (!socket->Bound()) {
        std::fprintf(stderr, "relay server: cannot bind port %ld\n", port);
        return 3;
    }
    std::printf("relay server port %u\n", unsigned(socket->Port()));
    std::fflush(stdout);
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    RelayServer server(std::move(socket), uint32_t(players));
    if (answerRoom >= 0) server.AnswerWith(uint8_t(answerRoom), uint8_t(answerYou));
    while (s_stop == 0) {
        server.Pump();
        usleep(1000);
    }
    // Frames every member reported a checksum of.
    int compared = 0;
    for (const auto& [frame, byPlayer] : server.Checksums())
        if (byPlayer.size() == server.Members()) ++compared;
    std::printf("relay server: %u members, started %d, %u peer datagrams forwarded, %d frames' checksums from "
                "every member, %d checksum mismatches\n",
                server.Members(), int(server.Started()), server.Forwarded(), compared, server.Mismatches());
    return 0;
}
