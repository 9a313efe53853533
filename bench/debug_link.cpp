// What the debugger link costs a running game, each row two forms timed in turn (interleaved
// rounds, so the machine's load falls on both alike), its counter the ratio of their medians:
// - a loop of bytecode (i += 1; s += i * 3 % 7 while i < n, on int32 locals) in the debugger's run
//   loop with a debugger connected over loopback and no breakpoint, against the same loop in the
//   fast run loop (aim: at most 3x);
// - RunFrame of an empty room on the null device with Debug_Poll as the main loop's debugger
//   poll and no debug server, against the same frame with the poll empty (aim: at most 1.05x).

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchPackedGame.h"
#include "Pack.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/RValue.h"
#include "debug/DebugCommands.h"
#include "debug/DebugLink.h"
#include "net/PacketFraming.h"
#include "runner/data/CommandLine.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Room.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMInstruction.h"

namespace {

constexpr int kRounds = 9;

constexpr uint32_t I = VM_TYPE_INT, V = VM_TYPE_VARIABLE;

constexpr uint32_t Word(uint8_t opcode, uint32_t first = 0, uint32_t second = 0, int32_t immediate = 0)
{
    return uint32_t(opcode) << 24 | (second & 0xF) << 20 | (first & 0xF) << 16 | (uint32_t(immediate) & 0xFFFF);
}
constexpr uint32_t Op(uint8_t opcode, uint32_t left, uint32_t right, uint32_t mode = 0)
{
    return Word(opcode, right, left, int32_t(mode << 8));
}
constexpr uint32_t Ref(int32_t id)
{
    return uint32_t(id) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
}

constexpr int32_t kI = 100000, kS = 100001;

// i += 1; s += i * 3 % 7 while i < n, on the locals i and s.
std::vector<uint32_t> IntLoop(int32_t n)
{
    return {
        Word(0xC1, V),
        Ref(kI),
        Word(0x84, I, 0, 1),
        Op(0x0C, V, I),
        Word(0x45, V, V, -7),
        Ref(kI),
        Word(0xC1, V),
        Ref(kS),
        Word(0xC1, V),
        Ref(kI),
        Word(0x84, I, 0, 3),
        Op(0x08, V, I),
        Word(0x84, I, 0, 7),
        Op(0x0B, V, I),
        Op(0x0C, V, V),
        Word(0x45, V, V, -7),
        Ref(kS),
        Word(0xC1, V),
        Ref(kI),
        Word(0xC0, I),
        uint32_t(n),
        Op(0x15, V, I, 1),
        uint32_t(0xB7) << 24 | (uint32_t(-22) & 0x7FFFFF),
    };
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Work>
double Seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The loop run once, in the debugger's loop or the fast one; s at its end.
double RunLoop(std::vector<uint32_t>& words, bool debugger)
{
    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), int32_t(words.size() * 4), 4, 0);
    PTObjectBase* locals = MakeLocalsObject(4);
    RValue_MakeInt32(&locals->m_slots[0], 0);
    RValue_MakeInt32(&locals->m_slots[1], 0);
    if (debugger) {
        VM::ExecDebug(&buffer, 0, "debug_link", nullptr, nullptr, nullptr, locals, false, 0, nullptr);
    } else {
        VMDebuggerHooks saved = VMExec_DebuggerHooks();
        VMExec_DebuggerHooks().attached = nullptr;
        VM::Exec(&buffer, 0, "debug_link", nullptr, nullptr, nullptr, locals, 0, nullptr);
        VMExec_DebuggerHooks() = saved;
    }
    const RValue* s = &locals->m_slots[1];
    return s->Kind() == VALUE_INT32 ? s->AsInt32() : s->Kind() == VALUE_REAL ? s->AsReal() : -1;
}

// A debugger on loopback through the engine handshake; the socket, or -1.
int ConnectDebugger()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(DebugLink_Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    std::string greeting;
    for (int i = 0; i < 2000 && greeting.size() < kHandshakeGreetingSize; ++i) {
        Debug_Poll();
        char bytes[64];
        const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n > 0) greeting.append(bytes, size_t(n));
        usleep(1000);
    }
    uint8_t answer[kHandshakeAnswerSize] = {};
    PacketFraming_WriteAnswer(answer);
    PacketFraming_WriteWord(answer + 8, uint32_t(kHandshakeAnswerSize));
    if (send(fd, answer, sizeof answer, 0) != ssize_t(sizeof answer)) return -1;
    for (int i = 0; i < 2000 && !Debug_IsConnected(); ++i) {
        Debug_Poll();
        usleep(1000);
    }
    return Debug_IsConnected() ? fd : -1;
}

void DebuggerLoopAgainstFastLoop(benchmark::State& state)
{
    static TErrStreamConsole quiet;
    static ConsoleRedirect debug(g_DebugConsole, &quiet);
    Wiring_Install();
    if (!DebugLink_Start(0)) return state.SkipWithError("no debug server");
    const int debugger = ConnectDebugger();
    if (debugger < 0) return state.SkipWithError("the debugger did not connect");
    std::vector<uint32_t> words = IntLoop(2000000);
    std::vector<double> fast, underDebugger;
    double s = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            fast.push_back(Seconds([&] { s = RunLoop(words, false); }));
            underDebugger.push_back(Seconds([&] { s += RunLoop(words, true); }));
        }
    }
    close(debugger);
    DebugLink_Reset();
    state.counters["fast_ms"] = Median(fast) * 1e3;
    state.counters["debugger_ms"] = Median(underDebugger) * 1e3;
    state.counters["ratio"] = Median(underDebugger) / Median(fast);
    state.counters["s"] = s / 2;
}
BENCHMARK(DebuggerLoopAgainstFastLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

// An empty room started on the null device, as the runner starts its first room.
bool EmptyRoomUp()
{
    static const bool up = [] {
        static TErrStreamConsole quiet;
        static ConsoleRedirect errors(g_ErrorConsole, &quiet);
        static ConsoleRedirect debug(g_DebugConsole, &quiet);
        if (!Bench_StartNullDevice(320, 240)) return false;
        PackGame game;
        PackRoom room;
        room.name = "rm_bench";
        room.width = 320;
        room.height = 240;
        game.rooms = {room};
        game.general.roomOrder = {0};
        const int result = Bench_LoadPackedGame(game, {}, "bench_debug_link");
        if (result == 0) Run_Start();
        g_FrameClock.pacingOn = false;
        return result == 0 && Run_Room != nullptr;
    }();
    return up;
}

void FrameWithPollAgainstWithout(benchmark::State& state)
{
    if (!EmptyRoomUp()) return state.SkipWithError("the game did not start");
    constexpr int kFrames = 20000;
    const auto frames = [&](bool poll) {
        MainLoop_Services().debuggerPoll = poll ? Debug_Poll : nullptr;
        return Seconds([] {
                   for (int i = 0; i < kFrames; ++i) RunFrame();
               }) /
               kFrames;
    };
    std::vector<double> without, with;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            without.push_back(frames(false));
            with.push_back(frames(true));
        }
    }
    MainLoop_Services().debuggerPoll = Debug_Poll;
    state.counters["without_us"] = Median(without) * 1e6;
    state.counters["with_us"] = Median(with) * 1e6;
    state.counters["ratio"] = Median(with) / Median(without);
}
BENCHMARK(FrameWithPollAgainstWithout)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
