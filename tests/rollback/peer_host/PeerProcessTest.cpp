// Runner processes playing one networked rollback game on 127.0.0.1: each a peer host running the
// peer-to-peer fixture game under SDL's offscreen driver, fed by its own input script, and
// logging every confirmed frame up to 300 (each player's place and steps, and their checksum).
// Between each pair of processes a datagram shim of this process adds loss, delay, reordering and
// duplication (or none). Every process must end by itself (the game ends once frame 360 is
// confirmed) with code 0, have logged frames 0 to 300, and every process's line of each frame
// must equal the others'; over a lossy link the steps run again show that rollbacks did happen.
// The states of the last frames each player that ended by itself confirmed must be the same byte
// for byte in all.
// With a spectator, player 1 sends the confirmed inputs to a spectator probe, which must receive
// frames 0 to 300 once each, in order, holding what every player played in each.
// With hostile copies, the shims send beside every real datagram the mutated copies a hostile
// sender on the path would (tests/support/HostilePeerCopies.h), a disconnect request among them
// once each way: every process must still end by itself with code 0, having given its peer up,
// and the frames each confirmed before that must be the same in all.
// With forged sequence numbers, the shims send beside some datagrams copies whose sequence number
// was moved forward by 1,000 or 32,768: the game must play to its end as over a plain lossy link,
// nobody given up.
//
// Nothing here waits on the clock for a result: the processes' own frame counts end each run. A
// watchdog, far beyond any run's length, stops the processes and fails with their logs if one
// never ends.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../support/HostilePeerCopies.h"
#include "../../support/UdpShim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLastLoggedFrame = 300;
// With manual start, player i's preferences are { color: kFirstColor + i }.
constexpr int kFirstColor = 10;
// The game ends once this frame is confirmed; each player writes the states of the frames from
// kFirstDumpedFrame on as they are confirmed.
constexpr int kEndFrame = 360;
constexpr int kFirstDumpedFrame = 330;
constexpr auto kWatchdog = std::chrono::minutes(4);

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Tail(const std::string& text, size_t bytes)
{
    return text.size() <= bytes ? text : "..." + text.substr(text.size() - bytes);
}

int64_t NowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A child process started in its own folder with its output in run.log there.
struct Child {
    std::string name;
    fs::path folder;
    pid_t pid = -1;
    int port = 0;
    bool ended = false;
    int status = 0;

    fs::path Log() const { return folder / "run.log"; }
    // The port the child wrote after prefix on a line of its output, once it has.
    void FindPort(const std::string& prefix)
    {
        if (port != 0) return;
        const std::string log = ReadFile(Log());
        const size_t at = log.find(prefix);
        if (at != std::string::npos && log.find('\n', at) != std::string::npos)
            port = std::atoi(log.c_str() + at + prefix.size());
    }
    void Poll()
    {
        if (ended || pid <= 0) return;
        if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
    }
    void Stop(int signal)
    {
        if (ended || pid <= 0) return;
        kill(pid, signal);
        waitpid(pid, &status, 0);
        ended = true;
    }
    std::string Describe() const
    {
        std::ostringstream text;
        text << name << " (folder " << folder.string() << "): ";
        if (!ended)
            text << "still running";
        else if (WIFEXITED(status))
            text << "exit code " << WEXITSTATUS(status);
        else
            text << "signal " << WTERMSIG(status);
        text << "; the end of its output:\n" << Tail(ReadFile(Log()), 3000) << "\n";
        return text.str();
    }
};

void Start(Child& child, const std::string& program, const std::vector<std::string>& arguments)
{
    fs::create_directories(child.folder / "data");
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    child.pid = fork();
    if (child.pid != 0) return;
    if (chdir(child.folder.c_str()) != 0) _exit(120);
    const int log = open("run.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log < 0) _exit(121);
    dup2(log, 1);
    dup2(log, 2);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", (child.folder / "data").c_str(), 1);
    // Closing the video driver unloads Mesa before the leak check could name its allocations.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(122);
}

// Ports no socket holds now: each bound on 127.0.0.1 at once, then all let go.
std::vector<int> FreeUdpPorts(int count)
{
    std::vector<int> fds, ports;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        fds.push_back(fd);
        ports.push_back(ntohs(address.sin_port));
    }
    for (int fd : fds) close(fd);
    return ports;
}

// The shims' faults are seeded: PEER_PROCESSES_SEED gives other runs of the same scenario.
uint32_t ShimSeed()
{
    const char* seed = std::getenv("PEER_PROCESSES_SEED");
    return seed != nullptr ? uint32_t(std::strtoul(seed, nullptr, 10)) : 100u;
}

// How the players reach each other: directly, through a shim a pair, or each through a shim to
// the relay server.
enum Link { kDirect, kShims, kRelay };

struct Scenario {
    const char* name;
    int players;
    Link link;
    UdpShimFaults faults;
    // The last player's process is killed once it has logged this confirmed frame (0: never).
    int killAtFrame = 0;
    // A spectator probe watches player 1's game (through its own shim on a link of shims).
    bool spectator = false;
    // Through the relay: the game starts when every player asked the relay to, with preferences.
    bool manual = false;
    // The shims send hostile copies beside every datagram.
    bool hostile = false;
    // Added to the shims' seeds: other runs of the same scenario.
    uint32_t seed = 0;
    // The shims send copies with forged sequence numbers beside some datagrams.
    bool forged = false;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

// Each side's disconnect requests start beside one of its Input messages 60 to 239 in: well into
// the game, where the inputs change and rollbacks run.
void AddHostileCopies(UdpShim& shim, uint32_t seed)
{
    std::mt19937 pick(seed);
    auto fromA = std::make_shared<HostilePeerCopies>(seed, 60 + int(pick() % 180));
    auto fromB = std::make_shared<HostilePeerCopies>(seed + 1, 60 + int(pick() % 180));
    shim.AddCopies([fromA, fromB](UdpShim::Side side, const std::string& datagram) {
        return side == UdpShim::kFromA ? (*fromA)(datagram) : (*fromB)(datagram);
    });
}

// The peer messages' sequence number (offset 7, 16 bits) moved on.
std::string WithSequenceMoved(std::string datagram, uint16_t by)
{
    const uint16_t sequence = uint16_t((uint8_t(datagram[7]) | (uint8_t(datagram[8]) << 8)) + by);
    datagram[7] = char(sequence);
    datagram[8] = char(sequence >> 8);
    return datagram;
}

// Beside every 10th datagram each way, in turn: a copy of it 1,000 ahead, which the shim delivers
// before the datagram itself; and a copy of the datagram before it 32,768 ahead, which arrives
// after that one was taken, where the window still takes it.
void AddForgedSequenceCopies(UdpShim& shim)
{
    struct Side {
        int datagrams = 0;
        std::string last;
    };
    auto sides = std::make_shared<std::array<Side, 2>>();
    shim.AddCopies([sides](UdpShim::Side from, const std::string& datagram) {
        Side& side = (*sides)[size_t(from)];
        std::vector<std::string> copies;
        // Peer messages only: a relay message has no sequence number.
        if (datagram.size() >= 12 && datagram.compare(0, 8, "kztrelay") != 0) {
            const int n = ++side.datagrams;
            if (n % 20 == 0) copies.push_back(WithSequenceMoved(datagram, 1000));
            if (n % 20 == 10 && !side.last.empty()) copies.push_back(WithSequenceMoved(side.last, 32768));
            side.last = datagram;
        }
        return copies;
    });
}

// What one process logged.
struct Played {
    std::map<int, std::string> frames;
    int startLines = 0;
    long stepsRun = -1;
    long framesPlayed = -1;
    // The frames logged before the first disconnect event (all when there is none).
    std::set<int> beforeDisconnect;
    bool disconnected = false;
};

// The results a game saved, or the lines it wrote on its output (the same lines, but for a
// process that was killed).
Played ReadResults(const std::string& text)
{
    Played played;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        int frame = 0;
        long stepsRun = 0, framesPlayed = 0;
        char end = 0;
        if (std::sscanf(line.c_str(), "frame %d checksum", &frame) == 1 && line.find(':') != std::string::npos) {
            played.frames[frame] = line;
            if (!played.disconnected) played.beforeDisconnect.insert(frame);
        } else if (line == "session event 1004") {
            played.disconnected = true;
        } else if (std::sscanf(line.c_str(), "steps run %ld for %ld frame%c", &stepsRun, &framesPlayed, &end) == 3) {
            played.stepsRun = stepsRun;
            played.framesPlayed = framesPlayed;
        } else if (line.rfind("start at frame 0:", 0) == 0) {
            ++played.startLines;
        }
    }
    return played;
}

// A frame's line without its checksum and without the place of player column (0 on): "frame
// <f>: <place> ...".
std::string PlacesOfLine(const std::string& line, int column)
{
    std::istringstream places(line.substr(line.find(':') + 1));
    std::string kept = line.substr(0, line.find(" checksum")) + ":";
    int at = 0;
    for (std::string place; places >> place; ++at)
        if (at != column) kept += " " + place;
    return kept;
}

// The arrows each player held in a frame's line, by player: "-" for one without a record.
std::vector<std::string> KeysOfLine(const std::string& line)
{
    std::vector<std::string> keys;
    std::istringstream places(line.substr(line.find(':') + 1));
    for (std::string place; places >> place;) keys.push_back(place == "-" ? place : place.substr(place.rfind(',') + 1));
    return keys;
}

// The spectator probe's frames in the order received: each frame's inputs as the arrows held, by
// player. The default input definition keeps up, left, down and right in bits 0 to 3 of a player's
// second byte; the scripts press nothing else, so any other bit set is written as its bytes.
std::vector<std::pair<int, std::vector<std::string>>> ReadSpectatorFrames(const std::string& log)
{
    std::vector<std::pair<int, std::vector<std::string>>> frames;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        int frame = 0;
        if (std::sscanf(line.c_str(), "spectator frame %d:", &frame) != 1) continue;
        std::vector<std::string> keys;
        std::istringstream players(line.substr(line.find(':') + 1));
        for (std::string bytes; players >> bytes;) {
            const unsigned long value = std::strtoul(bytes.c_str(), nullptr, 16);
            keys.push_back(bytes.size() == 4 && value <= 0x0F ? std::to_string(value) : "bytes " + bytes);
        }
        frames.emplace_back(frame, keys);
    }
    return frames;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// What the relay's room, chat, preferences and manual start left in the players' logs, kept over
// the players of a run: the room's player numbers and each player's preferences.
struct SessionSeen {
    std::set<int> roomPlayers;
    std::map<int, int> colors; // the first player's, which every other must equal
    bool colorsKept = false;
};

// Through the relay: the room's answer names the player once (1009) before the start; each other
// player's three chats arrive once each, in the order sent, whatever the shims did to them. With
// manual start the player asks for the start once every other is synchronised, after the room's
// answer and before the start, and every player's preferences (its own too) arrive before the
// start, the same in every process. Without a relay, chat is told once to need one.
void CheckSessionLines(const Scenario& scenario, const std::string& results, const std::string& log, int ownColor,
                       SessionSeen* seen)
{
    const int n = scenario.players;
    const size_t started = results.find("start at frame 0:");
    std::map<int, std::vector<std::string>> chats;
    std::map<int, int> colors;
    int startRequests = 0;
    size_t lastPrefs = 0, requested = std::string::npos;
    std::istringstream lines(results);
    size_t at = 0;
    for (std::string line; std::getline(lines, line); at += line.size() + 1) {
        int player = 0, color = 0;
        if (std::sscanf(line.c_str(), "chat from %d:", &player) == 1) {
            chats[player].push_back(line.substr(line.find(':') + 2));
        } else if (std::sscanf(line.c_str(), "prefs of player %d: color %d", &player, &color) == 2) {
            EXPECT_EQ(colors.count(player), 0u) << "the preferences of player " << player << " came twice";
            colors[player] = color;
            lastPrefs = at;
        } else if (line == "start requested") {
            ++startRequests;
            requested = at;
        }
    }
    if (scenario.link != kRelay) {
        EXPECT_TRUE(chats.empty());
        EXPECT_EQ(Count(log, "rollback_chat: chat needs a relay server"), 1u) << log;
        return;
    }
    int you = -1, total = 0;
    const size_t room = log.find("Server says you are player ");
    ASSERT_NE(room, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + room, "Server says you are player %d of total %d players.", &you, &total), 2);
    EXPECT_EQ(total, n);
    EXPECT_TRUE(seen->roomPlayers.insert(you).second) << "two players are player " << you;
    EXPECT_EQ(Count(results, "session event 1013"), size_t(3 * (n - 1))) << results;
    EXPECT_EQ(chats.size(), size_t(n - 1)) << results;
    EXPECT_EQ(chats.count(you), 0u) << "player " << you << " was sent its own chat";
    for (const auto& [from, texts] : chats)
        EXPECT_EQ(texts, (std::vector<std::string>{"hello 1", "hello 2", "hello 3"})) << "the chats of player " << from;
    EXPECT_EQ(startRequests, scenario.manual ? 1 : 0);
    if (!scenario.manual) {
        EXPECT_TRUE(colors.empty());
        return;
    }
    EXPECT_LT(results.find("session event 1009"), requested);
    EXPECT_LT(requested, started);
    EXPECT_LT(lastPrefs, started) << "preferences came after the start";
    ASSERT_EQ(colors.size(), size_t(n)) << results;
    std::set<int> given;
    for (const auto& [player, color] : colors) given.insert(color);
    EXPECT_EQ(given.size(), size_t(n));
    EXPECT_EQ(*given.begin(), kFirstColor);
    EXPECT_EQ(colors.at(you), ownColor) << "player " << you << "'s own preferences";
    if (!seen->colorsKept) {
        seen->colors = colors;
        seen->colorsKept = true;
    }
    EXPECT_EQ(colors, seen->colors) << "the processes hold different preferences";
}

// A work folder with the fixture game packed into it; the children are stopped at the end.
class PeerProcessesBase {
protected:
    void Prepare()
    {
        char folder[] = "/tmp/peer_processes.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_work = folder;
        const std::string pack = std::string(PEER_PACK_PROGRAM) + " " + PEER_GAME_FIXTURE + " --manifest " +
                                 PEER_GAME_MANIFEST + " -o " + (m_work / "game.dat").string() + " >/dev/null";
        ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    }
    void Finish()
    {
        for (Child& child : m_children) child.Stop(SIGKILL);
        // A failed run's folders stay for a look, as does any with PEER_PROCESSES_KEEP set.
        if (!testing::Test::HasFailure() && std::getenv("PEER_PROCESSES_KEEP") == nullptr) fs::remove_all(m_work);
    }

    std::string Report() const
    {
        std::string text;
        for (const Child& child : m_children) text += child.Describe();
        return text;
    }

    fs::path m_work;
    std::vector<Child> m_children;
};

class PeerProcesses : public testing::TestWithParam<Scenario>, protected PeerProcessesBase {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { Finish(); }
};

class PeerProcessesRefused : public testing::Test, protected PeerProcessesBase {
protected:
    void SetUp() override { Prepare(); }
    void TearDown() override { Finish(); }
};

TEST_P(PeerProcesses, EveryProcessEndsAndAgreesOnEveryConfirmedFrame)
{
    const Scenario& scenario = GetParam();
    const int n = scenario.players;
    const bool relay = scenario.link == kRelay;
    // The probe is the child after the players (there is no relay then).
    const int probe = scenario.spectator ? n : -1;
    const int processes = n + (relay || scenario.spectator ? 1 : 0);
    // Direct peers must know each other's ports before they start: ports free now.
    const std::vector<int> direct = scenario.link == kDirect ? FreeUdpPorts(processes)
                                                             : std::vector<int>(size_t(processes), 0);
    // One shim a link, between children i (A) and j (B): i reaches j at the shim's port for A, j
    // reaches i at its port for B. Through a relay, each player's link is to the relay (child n).
    std::map<std::pair<int, int>, std::unique_ptr<UdpShim>> shims;
    for (int i = 0; i < n && scenario.link != kDirect; ++i)
        for (int j = i + 1; j <= n; ++j)
            if ((j == n) == relay || (j == probe && i == 0)) {
                const uint32_t seed = ShimSeed() + scenario.seed + uint32_t(10 * i + j);
                shims[{i, j}] = std::make_unique<UdpShim>(scenario.faults, seed);
                if (scenario.hostile) AddHostileCopies(*shims[{i, j}], seed);
                if (scenario.forged) AddForgedSequenceCopies(*shims[{i, j}]);
            }
    m_children.resize(size_t(processes));
    if (relay) {
        Child& server = m_children[size_t(n)];
        server.name = "relay server";
        server.folder = m_work / "relay";
        Start(server, PEER_RELAY_PROGRAM, {"--port", "0", "--players", std::to_string(n)});
        ASSERT_GT(server.pid, 0);
    }
    // Player 1 reaches the probe at spectatorPort, the probe player 1 at hostPort.
    int spectatorPort = 0;
    if (scenario.spectator) {
        Child& watcher = m_children[size_t(probe)];
        watcher.name = "spectator probe";
        watcher.folder = m_work / "spectator";
        const bool shimmed = scenario.link == kShims;
        spectatorPort = shimmed ? shims[{0, probe}]->PortForA() : direct[size_t(probe)];
        const int hostPort = shimmed ? shims[{0, probe}]->PortForB() : direct[0];
        Start(watcher, PEER_SPECTATOR_PROGRAM,
              {"--port", std::to_string(direct[size_t(probe)]), "--peer", "127.0.0.1:" + std::to_string(hostPort),
               "--players", std::to_string(n), "--frames", std::to_string(kLastLoggedFrame)});
        ASSERT_GT(watcher.pid, 0);
    }
    for (int i = 0; i < n; ++i) {
        Child& child = m_children[size_t(i)];
        child.name = "player " + std::to_string(i + 1);
        child.folder = m_work / ("player" + std::to_string(i + 1));
        const std::string input = std::string(PEER_GAME_FIXTURE) + "/player" + std::to_string(i + 1) + ".input";
        std::vector<std::string> arguments{
            "-game",  (m_work / "game.dat").string(),   "-players", std::to_string(n), "--input", input,
            "--port", std::to_string(direct[size_t(i)]), "--state-dump", std::to_string(kFirstDumpedFrame)};
        if (scenario.manual) arguments.insert(arguments.end(), {"-manual", "-color", std::to_string(kFirstColor + i)});
        if (relay) {
            arguments.insert(arguments.end(), {"--relay", "127.0.0.1:" + std::to_string(shims[{i, n}]->PortForA())});
        } else {
            arguments.insert(arguments.end(), {"--player", std::to_string(i + 1)});
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                int port = direct[size_t(j)];
                if (scenario.link == kShims) {
                    const UdpShim& shim = *shims[{std::min(i, j), std::max(i, j)}];
                    port = i < j ? shim.PortForA() : shim.PortForB();
                }
                arguments.insert(arguments.end(),
                                 {"--peer", std::to_string(j + 1) + "=127.0.0.1:" + std::to_string(port)});
            }
            if (i == 0 && scenario.spectator)
                arguments.insert(arguments.end(), {"--spectator", "127.0.0.1:" + std::to_string(spectatorPort)});
        }
        Start(child, PEER_HOST_PROGRAM, arguments);
        ASSERT_GT(child.pid, 0);
    }

    // The shims forward once every process has told its port; until then datagrams wait.
    bool forwarding = scenario.link == kDirect;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    Child* const leaver = scenario.killAtFrame > 0 ? &m_children[size_t(n - 1)] : nullptr;
    const std::string killLine = "frame " + std::to_string(scenario.killAtFrame) + " checksum";
    bool killed = false;
    for (int round = 0;; ++round) {
        // Its log is read now and then: it grows by a line a frame.
        if (leaver != nullptr && !killed && round % 100 == 0 &&
            ReadFile(leaver->Log()).find(killLine) != std::string::npos) {
            leaver->Stop(SIGKILL);
            killed = true;
        }
        bool playersEnded = true;
        for (int i = 0; i < int(m_children.size()); ++i) {
            Child& child = m_children[size_t(i)];
            child.Poll();
            if (i < n || i == probe) playersEnded = playersEnded && child.ended;
            if (!forwarding)
                child.FindPort(i < n ? "peer host port " : i == probe ? "spectator probe port " : "relay server port ");
        }
        if (!forwarding) {
            forwarding = true;
            for (const Child& child : m_children) forwarding = forwarding && child.port != 0;
            if (forwarding)
                for (auto& [pair, shim] : shims)
                    shim->SetEndpoints(m_children[size_t(pair.first)].port, m_children[size_t(pair.second)].port);
        }
        if (forwarding)
            for (auto& [pair, shim] : shims) shim->Pump(NowMicroseconds());
        if (playersEnded) break;
        if (std::chrono::steady_clock::now() > deadline) {
            const std::string report = Report();
            for (Child& child : m_children) child.Stop(SIGKILL);
            FAIL() << "the watchdog stopped the processes: not all ended by themselves\n" << report;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (relay) m_children[size_t(n)].Stop(SIGTERM);

    std::vector<Played> played;
    SessionSeen session;
    // Over a late and lossy link the game must have rolled back somewhere. Not necessarily in every
    // process: one that runs a few frames behind its peers (a loaded machine, a spectator to feed)
    // holds every remote input before it needs it, while the peers ahead of it roll back.
    bool rolledBack = false;
    for (const Child& child : m_children) {
        if (&child == leaver) {
            ASSERT_TRUE(killed && WIFSIGNALED(child.status)) << Report();
            // What it confirmed before it went, from its output.
            played.push_back(ReadResults(ReadFile(child.Log())));
            EXPECT_GE(played.back().frames.size(), size_t(scenario.killAtFrame + 1)) << child.Describe();
            continue;
        }
        ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << Report();
        if (&child == &m_children[size_t(n)]) break; // the relay, or the probe
        const std::string results = ReadFile(child.folder / "data" / "p2p_game" / "results.txt");
        played.push_back(ReadResults(results));
        const Played& mine = played.back();
        ASSERT_EQ(mine.startLines, 1) << child.Describe();
        // The session named the local player (the relay's room, or the direct session itself) once,
        // before the game started.
        const size_t assigned = results.find("session event 1009");
        EXPECT_LT(assigned, results.find("start at frame 0:")) << child.Describe();
        EXPECT_EQ(results.find("session event 1009", assigned + 1), std::string::npos) << child.Describe();
        ASSERT_EQ(mine.frames.size(), size_t(kLastLoggedFrame + 1)) << child.Describe();
        EXPECT_EQ(mine.frames.begin()->first, 0);
        EXPECT_GT(mine.framesPlayed, 0) << child.Describe();
        std::printf("%s: %zu frames logged, %ld steps run for %ld frames\n", child.name.c_str(), mine.frames.size(),
                    mine.stepsRun, mine.framesPlayed);
        if (mine.stepsRun > mine.framesPlayed) rolledBack = true;
        CheckSessionLines(scenario, results, ReadFile(child.Log()), kFirstColor + int(&child - m_children.data()),
                          &session);
        if (scenario.hostile) {
            EXPECT_TRUE(mine.disconnected) << child.Describe();
        }
        if (scenario.forged) {
            EXPECT_FALSE(mine.disconnected) << child.Describe();
        }
        if (leaver != nullptr) {
            // The leaver's connection was first interrupted, then given up, and the game played on
            // without its player.
            const size_t interrupted = results.find("session event 1006");
            ASSERT_NE(interrupted, std::string::npos) << child.Describe();
            EXPECT_NE(results.find("session event 1004", interrupted), std::string::npos) << child.Describe();
            const std::string& last = mine.frames.rbegin()->second;
            EXPECT_EQ(last.substr(last.size() - 2), " -") << "the leaver still plays at the end: " << last;
        }
    }
    if (scenario.hostile) {
        // Each gave the other up at a frame of its own: what they share is what they confirmed
        // before that.
        int common = 0;
        for (size_t i = 0; i < played.size(); ++i)
            for (size_t j = i + 1; j < played.size(); ++j)
                for (int frame : played[i].beforeDisconnect) {
                    if (played[j].beforeDisconnect.count(frame) == 0) continue;
                    ++common;
                    ASSERT_EQ(played[j].frames.at(frame), played[i].frames.at(frame))
                        << "player " << j + 1 << " differs from player " << i + 1 << " at frame " << frame;
                }
        EXPECT_GT(common, 0) << "no frame was confirmed before the disconnect";
        int64_t copies = 0;
        for (const auto& [pair, shim] : shims) copies += shim->Copies(UdpShim::kFromA) + shim->Copies(UdpShim::kFromB);
        EXPECT_GT(copies, 0);
        return;
    }
    if (scenario.link != kDirect) {
        EXPECT_TRUE(rolledBack) << "no process rolled back";
    }
    // Each frame two processes both confirmed is the same in both, the leaver's too: it confirmed a
    // frame only once every other player held its input for it, and the survivors give it up at
    // the lowest last frame either of them holds, never below what it confirmed. Between two
    // survivors the leaver's own place is left out: past the frame it left, the game's table keeps
    // what the runs of that frame abandoned by a rollback wrote for it. The survivors' places show
    // any disagreement on that frame all the same, as the leaver's steps draw from the random
    // numbers they draw from too.
    const int leaverColumn = leaver != nullptr ? n - 1 : -1;
    for (size_t i = 0; i < played.size(); ++i)
        for (size_t j = i + 1; j < played.size(); ++j) {
            const bool survivors = leaver != nullptr && int(j) != leaverColumn;
            for (const auto& [frame, line] : played[i].frames) {
                const auto other = played[j].frames.find(frame);
                if (other == played[j].frames.end()) continue;
                if (survivors)
                    ASSERT_EQ(PlacesOfLine(other->second, leaverColumn), PlacesOfLine(line, leaverColumn))
                        << "player " << j + 1 << " differs from player " << i + 1 << " at frame " << frame;
                else
                    ASSERT_EQ(other->second, line)
                        << "player " << j + 1 << " differs from player " << i + 1 << " at frame " << frame;
            }
        }
    // Every two players that ended by themselves hold the same states at the end, byte for byte:
    // each frame from kFirstDumpedFrame that both confirmed.
    std::vector<const Child*> finished;
    for (int i = 0; i < n; ++i)
        if (&m_children[size_t(i)] != leaver) finished.push_back(&m_children[size_t(i)]);
    for (int frame = kFirstDumpedFrame; frame <= kEndFrame + 1; ++frame) {
        for (const char* kind : {"state-", "state-ids-"}) {
            const std::string dump = kind + std::to_string(frame) + ".bin";
            const std::string first = ReadFile(finished.front()->folder / dump);
            // The game can end with its end frame confirmed before it has played it: the inputs
            // run ahead of the frames by the input delay, at most 20 frames.
            if (frame > kEndFrame - 20 && first.empty()) continue;
            ASSERT_FALSE(first.empty()) << finished.front()->name << " wrote no " << dump;
            for (size_t k = 1; k < finished.size(); ++k) {
                const std::string other = ReadFile(finished[k]->folder / dump);
                if (frame > kEndFrame - 20 && other.empty()) continue;
                EXPECT_TRUE(other == first) << finished[k]->name << "'s " << dump << " differs from "
                                            << finished.front()->name << "'s";
            }
        }
    }
    if (scenario.spectator) {
        // Every frame once, in order, none missing, and in each the arrows every player played.
        const Child& watcher = m_children[size_t(probe)];
        const auto frames = ReadSpectatorFrames(ReadFile(watcher.Log()));
        ASSERT_EQ(frames.size(), size_t(kLastLoggedFrame + 1)) << watcher.Describe();
        for (int frame = 0; frame <= kLastLoggedFrame; ++frame) {
            ASSERT_EQ(frames[size_t(frame)].first, frame) << watcher.Describe();
            for (size_t i = 0; i < played.size(); ++i)
                ASSERT_EQ(frames[size_t(frame)].second, KeysOfLine(played[i].frames.at(frame)))
                    << "the probe's frame " << frame << " differs from what player " << i + 1 << " played";
        }
        int pressed = 0;
        for (const auto& [frame, keys] : frames)
            for (const std::string& key : keys) pressed += key != "0" ? 1 : 0;
        EXPECT_GT(pressed, 0) << "no frame held a key: the inputs compared were all zero";
    }
    if (scenario.link != kDirect) {
        int64_t lost = 0, copies = 0;
        for (const auto& [pair, shim] : shims)
            for (const UdpShim::Side side : {UdpShim::kFromA, UdpShim::kFromB}) {
                lost += shim->Arrived(side) - (shim->Forwarded(side) - shim->Copies(side));
                copies += shim->Copies(side);
            }
        // Duplicates count as forwarded twice: fewer forwarded than arrived means losses outweighed them.
        EXPECT_GT(lost, 0) << "the shims dropped nothing";
        EXPECT_EQ(copies > 0, scenario.forged);
    }
    if (relay) {
        const std::string log = ReadFile(m_children[size_t(n)].Log());
        unsigned members = 0, forwarded = 0, compared = 0, mismatches = 0;
        int started = -1;
        const size_t at = log.find("relay server: ");
        ASSERT_NE(at, std::string::npos) << Report();
        ASSERT_EQ(std::sscanf(log.c_str() + at,
                              "relay server: %u members, started %d, %u peer datagrams forwarded, %u frames' "
                              "checksums from every member, %u checksum mismatches",
                              &members, &started, &forwarded, &compared, &mismatches),
                  5)
            << log;
        EXPECT_EQ(members, unsigned(n));
        // The relay started the game only when the players asked it to.
        EXPECT_EQ(started, scenario.manual ? 1 : 0);
        EXPECT_GT(forwarded, 0u) << "the players did not play through the relay";
        // Frames 0 to 10, then every 60th: all of them up to the end of the game at least.
        EXPECT_GE(compared, 11u + 5u) << log;
        std::printf("relay server: %u frames' checksums compared, %u differ\n", compared, mismatches);
        // Every member saved the same state for every frame they all confirmed.
        EXPECT_EQ(mismatches, 0u) << log;
    }
}

// Until every child has ended (true) or the watchdog's time has gone (false).
bool AwaitEnd(std::vector<Child*> children)
{
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    for (;;) {
        bool ended = true;
        for (Child* child : children) {
            child->Poll();
            ended = ended && child->ended;
        }
        if (ended) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Until the child's output holds text (true), or it ended or the watchdog's time went (false).
bool AwaitOutput(Child& child, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = ReadFile(child.Log());
        const size_t at = log.find(text);
        if (at != std::string::npos && log.find('\n', at) != std::string::npos) return true;
        child.Poll();
        if (child.ended) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool EndedWithZero(const Child& child)
{
    return child.ended && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}

// The host's, the relay server's and the spectator probe's own refusals: each ends the program with its code and reason
// (the host's before the game could wait for ever).
TEST_F(PeerProcessesRefused, EachRefusalEndsTheProgramWithItsReason)
{
    struct Case {
        std::vector<std::string> arguments;
        int code;
        const char* reason;
        const char* program = PEER_HOST_PROGRAM;
    };
    const std::string game = (m_work / "game.dat").string();
    const Case cases[] = {
        {{"--input"}, 2, "peer host: --input needs a value"},
        {{"--state-dump", "end"}, 2, "peer host: --state-dump end is not a frame"},
        {{"--input", "/no/such/script.input"}, 2, "peer host: "},
        {{"--peer", "1:127.0.0.1:7000"}, 2, "peer host: --peer 1:127.0.0.1:7000 is not N=address:port"},
        // A local player beyond the game's two, and a direct session without a local player.
        {{"-game", game, "--port", "0", "--player", "3"}, 3, "peer host: no session for the game's 2 players"},
        {{"-game", game, "--port", "0"}, 3, "peer host: no session for the game's 2 players"},
        // The relay server's room is of one to four players.
        {{"--players", "5"}, 2, "relay server: --players 5 is out of range", PEER_RELAY_PROGRAM},
        {{"--room"}, 2, "relay server: usage:", PEER_RELAY_PROGRAM},
        // The spectator probe needs its player machine, the players and a last frame, and a record
        // of the core's size for all the players' inputs.
        {{"--peer", "127.0.0.1:7000", "--players", "2"}, 2, "spectator probe: usage:", PEER_SPECTATOR_PROGRAM},
        {{"--peer", "127.0.0.1:7000", "--players", "5", "--frames", "1"},
         2,
         "spectator probe: --players 5 is out of range",
         PEER_SPECTATOR_PROGRAM},
        {{"--peer", "127.0.0.1:7000", "--players", "4", "--frames", "1", "--input-size", "8"},
         2,
         "spectator probe: the players' inputs together exceed 30 bytes",
         PEER_SPECTATOR_PROGRAM},
    };
    int index = 0;
    for (const Case& c : cases) {
        Child child;
        child.name = "case " + std::to_string(index);
        child.folder = m_work / ("case" + std::to_string(index++));
        Start(child, c.program, c.arguments);
        ASSERT_GT(child.pid, 0);
        if (!AwaitEnd({&child})) child.Stop(SIGKILL);
        EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == c.code) << child.Describe();
        EXPECT_NE(ReadFile(child.Log()).find(c.reason), std::string::npos) << child.Describe();
    }
}

// A relay whose room of two is full: the third player is told so, its game ends by itself at the
// refusal with code 0 and never starts; the two players of the room play the game to its end.
TEST_F(PeerProcessesRefused, AFullRelaysThirdPlayerIsRefusedAndTheOthersPlayOn)
{
    m_children.resize(4);
    Child& relay = m_children[3];
    relay.name = "relay server";
    relay.folder = m_work / "relay";
    Start(relay, PEER_RELAY_PROGRAM, {"--port", "0", "--players", "2"});
    ASSERT_TRUE(AwaitOutput(relay, "relay server port ")) << Report();
    relay.FindPort("relay server port ");
    const auto startPlayer = [&](int i) {
        Child& child = m_children[size_t(i)];
        child.name = "player " + std::to_string(i + 1);
        child.folder = m_work / ("player" + std::to_string(i + 1));
        const std::string input = std::string(PEER_GAME_FIXTURE) + "/player" + std::to_string(i % 2 + 1) + ".input";
        Start(child, PEER_HOST_PROGRAM,
              {"-game", (m_work / "game.dat").string(), "-players", "2", "--input", input, "--port", "0", "--relay",
               "127.0.0.1:" + std::to_string(relay.port)});
    };
    startPlayer(0);
    startPlayer(1);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(AwaitOutput(m_children[size_t(i)], "Server says you are player")) << Report();
    startPlayer(2);
    ASSERT_TRUE(AwaitEnd({&m_children[0], &m_children[1], &m_children[2]})) << "the watchdog stopped them\n" << Report();
    relay.Stop(SIGTERM);

    const Child& third = m_children[2];
    ASSERT_TRUE(EndedWithZero(third)) << Report();
    const std::string log = ReadFile(third.Log());
    EXPECT_NE(log.find("Game is full!\n"), std::string::npos) << third.Describe();
    EXPECT_EQ(log.find("Game is running!"), std::string::npos) << third.Describe();
    EXPECT_EQ(log.find("Failed to get user info"), std::string::npos) << third.Describe();
    const std::string results = ReadFile(third.folder / "data" / "p2p_game" / "results.txt");
    EXPECT_NE(results.find("session event 1008\nsession refused\n"), std::string::npos) << results;
    EXPECT_EQ(results.find("start at frame"), std::string::npos) << results;

    std::vector<Played> played;
    for (int i = 0; i < 2; ++i) {
        const Child& child = m_children[size_t(i)];
        ASSERT_TRUE(EndedWithZero(child)) << Report();
        played.push_back(ReadResults(ReadFile(child.folder / "data" / "p2p_game" / "results.txt")));
        ASSERT_EQ(played.back().startLines, 1) << child.Describe();
        ASSERT_EQ(played.back().frames.size(), size_t(kLastLoggedFrame + 1)) << child.Describe();
    }
    EXPECT_EQ(played[0].frames, played[1].frames);
}

// A relay whose room answer this side cannot play (a room of 255 with the client as player 200,
// a room of none, the client past the room): the game gets the refusal with its reason and ends
// by itself with code 0, never started.
TEST_F(PeerProcessesRefused, ARoomAnswerThatCannotBePlayedEndsTheGameAsRefused)
{
    const struct {
        const char* answer;
        const char* reason;
    } cases[] = {
        {"255:200", "The relay's room answer was refused: a room of 255 players with this client as player 200.\n"},
        {"0:0", "The relay's room answer was refused: a room of 0 players with this client as player 0.\n"},
        {"2:2", "The relay's room answer was refused: a room of 2 players with this client as player 2.\n"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Child relay, player;
        relay.name = "relay server";
        relay.folder = m_work / ("relay" + std::to_string(index));
        Start(relay, PEER_RELAY_PROGRAM, {"--port", "0", "--players", "1", "--answer", c.answer});
        ASSERT_TRUE(AwaitOutput(relay, "relay server port ")) << relay.Describe();
        relay.FindPort("relay server port ");
        player.name = "player";
        player.folder = m_work / ("player" + std::to_string(index++));
        Start(player, PEER_HOST_PROGRAM,
              {"-game", (m_work / "game.dat").string(), "-players", "2", "--port", "0", "--relay",
               "127.0.0.1:" + std::to_string(relay.port)});
        const bool ended = AwaitEnd({&player});
        relay.Stop(SIGTERM);
        if (!ended) player.Stop(SIGKILL);
        ASSERT_TRUE(EndedWithZero(player)) << player.Describe();
        const std::string log = ReadFile(player.Log());
        EXPECT_NE(log.find(c.reason), std::string::npos) << player.Describe();
        EXPECT_EQ(log.find("Game is running!"), std::string::npos) << player.Describe();
        const std::string results = ReadFile(player.folder / "data" / "p2p_game" / "results.txt");
        EXPECT_NE(results.find("session event 1010\nsession refused\n"), std::string::npos) << results;
        EXPECT_EQ(results.find("start at frame"), std::string::npos) << results;
    }
}

const UdpShimFaults kLossy{.loss = 0.1, .delay = 20'000, .jitter = 40'000, .reorder = 0.05, .duplicate = 0.02};
// Late and reordered, so that inputs arrive several frames at once and predictions prove wrong.
const UdpShimFaults kLate{.loss = 0.02, .delay = 10'000, .jitter = 40'000, .reorder = 0.05};

// ThreeOneKilled: three processes, the third killed after frame 150; the survivors see 1006, then
// 1004, play on without it, and agree with each other and with what it confirmed.
// TwoHostileCopies: three runs of other seeds (PEER_PROCESSES_SEED gives further ones).
// TwoForgedSequences and its kin: copies 1,000 and 32,768 ahead beside every tenth datagram.
INSTANTIATE_TEST_SUITE_P(Loopback, PeerProcesses,
                         testing::Values(Scenario{"TwoDirect", 2, kDirect, {}}, Scenario{"TwoLossy", 2, kShims, kLossy},
                                         Scenario{"ThreeLossy", 3, kShims, kLossy},
                                         Scenario{"FourLossy", 4, kShims, kLossy},
                                         Scenario{"TwoAndASpectator", 2, kDirect, {}, 0, true},
                                         Scenario{"TwoAndASpectatorLossy", 2, kShims, kLossy, 0, true},
                                         Scenario{"TwoThroughTheRelay", 2, kRelay, kLossy},
                                         Scenario{"FourThroughTheRelay", 4, kRelay, kLossy},
                                         Scenario{"ThreeThroughTheRelayManualStart", 3, kRelay, kLossy, 0, false, true},
                                         Scenario{"ThreeOneKilled", 3, kShims, kLossy, 150},
                                         Scenario{"TwoHostileCopies", 2, kShims, kLate, 0, false, false, true, 0},
                                         Scenario{"TwoHostileCopies2", 2, kShims, kLate, 0, false, false, true, 1000},
                                         Scenario{"TwoHostileCopies3", 2, kShims, kLate, 0, false, false, true, 2000},
                                         Scenario{"TwoForgedSequences", 2, kShims, kLate, 0, false, false, false, 0,
                                                  true},
                                         Scenario{"ThreeForgedSequences", 3, kShims, kLate, 0, false, false, false, 0,
                                                  true},
                                         Scenario{"TwoForgedSequencesThroughTheRelay", 2, kRelay, kLate, 0, false,
                                                  false, false, 0, true}),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

} // namespace
