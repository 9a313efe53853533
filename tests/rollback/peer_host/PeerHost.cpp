// The peer host: the runner with the networked session provider installed, for tests that play a
// packed game between runner processes. The session comes from the command line (see
// net/rollback/PeerSession.h: --port, --player, --peer N=A:P, --spectator, --relay); --input
// <script> plays a readable input script (tests/support/InputScript.h) as the local player's
// keyboard, through the runner's -playback. Everything else goes to the runner.
//
// Once rollback_create_game has made the session, "peer host port <n>" on standard output names
// the port its socket took (--port 0 picks a free one). The host stands in for the matchmaking
// service: every player of the game gets a player record, as the service's answer would give.
// Arguments it cannot use end it with 2; a session they cannot make for the game, with 3.
// A session through a relay reports its frames' checksums to it. --state-dump <frame> writes the
// state of each frame from that one on, once its inputs are confirmed, to "state-<f>.bin" and
// its instance id list to "state-ids-<f>.bin" in the current folder: what machines that played
// the same game must agree on byte for byte.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "InputScript.h"
#include "net/rollback/PeerSession.h"
#include "rollback/RollbackGlobals.h"
#include "rollback/RollbackListener.h"
#include "rollback/RollbackSession.h"
#include "runner/shell/Startup.h"

namespace {

bool s_relay = false;
int64_t s_dumpFrame = -1;
// The frames from s_dumpFrame on, as last saved, until their inputs are confirmed.
std::map<int64_t, std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> s_pending;

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) std::fprintf(stderr, "peer host: cannot write %s\n", name.c_str());
}

// A frame's state is final once the inputs of the frame before it are confirmed: no rollback
// reaches it then, so it is written once, as it was last saved.
void DumpState(int64_t frame, const std::vector<uint8_t>& state, const std::vector<uint8_t>& ids)
{
    if (frame >= s_dumpFrame) s_pending[frame] = {state, ids};
    RollbackSession* session = Rollback_Session();
    const int64_t confirmed = session != nullptr ? session->GetConfirmedFrame() : -1;
    while (!s_pending.empty() && s_pending.begin()->first <= confirmed + 1) {
        const auto& [saved, blocks] = *s_pending.begin();
        WriteBytes("state-" + std::to_string(saved) + ".bin", blocks.first);
        WriteBytes("state-ids-" + std::to_string(saved) + ".bin", blocks.second);
        s_pending.erase(s_pending.begin());
    }
}

std::unique_ptr<rollback::Backend> ProvideSession(rollback::SessionListener* listener, const char* gameName,
                                                  int32_t playerCount, int32_t inputSize, uint16_t localPort,
                                                  uint64_t gameValue, bool manualStart, bool playerPrefs)
{
    auto backend = rollback::PeerSession_Provide(listener, gameName, playerCount, inputSize, localPort, gameValue,
                                                 manualStart, playerPrefs);
    if (backend == nullptr) {
        // A game that waits for peers it can never have would run until stopped: end it now.
        std::printf("peer host: no session for the game's %d players from these arguments\n", playerCount);
        std::fflush(stdout);
        std::_Exit(3);
    }
    for (int32_t player = 0; player < playerCount; ++player) RollbackPlayers_Add(player, 0);
    // Through a relay the frames' checksums go to the server, which compares them.
    if (s_relay) backend->SetChecksumReporting(1);
    std::printf("peer host port %u\n", unsigned(rollback::PeerSession_BoundPort()));
    std::fflush(stdout);
    return backend;
}

// Takes "--input <script>" and "--state-dump <frame>" out of argv (the rest keep their order).
bool TakeHostArguments(int* argc, char** argv, std::string* script, int64_t* dumpFrame, std::string* error)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const bool input = std::strcmp(argv[i], "--input") == 0;
        if (!input && std::strcmp(argv[i], "--state-dump") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= *argc) {
            *error = std::string(argv[i]) + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (input) {
            *script = value;
            continue;
        }
        char* end = nullptr;
        const long long frame = std::strtoll(value, &end, 10);
        if (end == value || *end != '\0' || frame < 0) {
            *error = std::string("--state-dump ") + value + " is not a frame";
            return false;
        }
        *dumpFrame = frame;
    }
    argv[kept] = nullptr;
    *argc = kept;
    return true;
}

bool WritePlayback(const std::string& script, const std::string& playbackFile, std::string* error)
{
    InputScript converted;
    if (!InputScript_ConvertFile(script, 0, &converted, error)) return false;
    std::ofstream out(playbackFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(converted.records.data()), std::streamsize(converted.records.size()));
    if (!out) {
        *error = "cannot write " + playbackFile;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Runner_PrepareProcess();
    std::string error, script;
    rollback::PeerSessionConfig config;
    if (!TakeHostArguments(&argc, argv, &script, &s_dumpFrame, &error) ||
        !rollback::PeerSession_TakeArguments(&argc, argv, &config, &error)) {
        std::fprintf(stderr, "peer host: %s\n", error.c_str());
        return 2;
    }
    std::vector<char*> arguments(argv, argv + argc);
    std::string playbackFile;
    static char playback[] = "-playback";
    if (!script.empty()) {
        playbackFile = script.substr(script.find_last_of('/') + 1) + ".playback";
        if (!WritePlayback(script, playbackFile, &error)) {
            std::fprintf(stderr, "peer host: %s\n", error.c_str());
            return 2;
        }
        arguments.push_back(playback);
        arguments.push_back(playbackFile.data());
    }
    arguments.push_back(nullptr);
    rollback::PeerSession_Configure(config);
    s_relay = config.relay;
    if (s_dumpFrame >= 0) Rollback_SetSavedStateHook(DumpState);
    RollbackSession_Hooks().networked = ProvideSession;
    return Runner_Main(int(arguments.size()) - 1, arguments.data());
}
