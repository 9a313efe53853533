// The debugger link's transport against a plain TCP debugger on 127.0.0.1: the handshake, the
// cutting of requests, answers and their size word, the ping, quit and disconnect, a debugger
// that reconnects at once, silent connections dropped at their deadline, the Debugger
// Thread and a blocking dialog answered from it; and without a server, the message queue (the
// runner's own messages only for data files that allow them), the console lines captured while the
// switch is on, from several threads at once, and the frame-rate samples.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../net/NetTestSupport.h"
#include "core/Console.h"
#include "core/DebuggerHooks.h"
#include "debug/DebugCommands.h"
#include "debug/DebugLink.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"

namespace {

// The requests the test's handler saw, each answered with its command and size.
std::vector<std::string> s_requests;
// Atomic because the handler also runs on the Debugger Thread; the tests that start that thread
// read this count and leave s_requests, a plain vector, alone.
std::atomic<int> s_handled{0};

// Keeps the request byte for byte, header included, and answers with the same command word, the
// request's size and two texts. The null text goes out as "<null>", which the size checks of the
// tests count on.
void RecordAndAnswer(ptSocket* socket, const uint8_t* request, size_t size)
{
    s_requests.emplace_back(reinterpret_cast<const char*>(request), size);
    DebugAnswer answer(PacketFraming_ReadWord(request + 12));
    answer.U32(uint32_t(size));
    answer.Text("answer");
    answer.Text(nullptr);
    answer.Send(socket);
    ++s_handled;
}

std::string Request(uint32_t command, const std::string& arguments)
{
    std::string bytes(16, '\0');
    auto* at = reinterpret_cast<uint8_t*>(bytes.data());
    PacketFraming_WriteWord(at, kDebuggerPacketMagic);
    PacketFraming_WriteWord(at + 4, kDebuggerPacketHeaderSize);
    // The size word counts the header too: Request(3, "abc") is 19 bytes long and says so.
    PacketFraming_WriteWord(at + 8, uint32_t(16 + arguments.size()));
    PacketFraming_WriteWord(at + 12, command);
    return bytes + arguments;
}

std::string Word(uint32_t word)
{
    std::string bytes(4, '\0');
    PacketFraming_WriteWord(reinterpret_cast<uint8_t*>(bytes.data()), word);
    return bytes;
}

uint32_t WordAt(const std::string& bytes, size_t at)
{
    return PacketFraming_ReadWord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// Every read of the fake clock moves it on a little: a deadline is looked at this far either side
// (microseconds).
constexpr int64_t kMargin = 100'000;

// Gives each test a link without leftovers from the one before. The polling helpers stand in for
// the runner's loop, since the link is serviced either by Debug_Poll on this thread or by the
// Debugger Thread.
class DebugLink : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        DebugLink_Reset();
        s_requests.clear();
        s_handled = 0;
        g_FrameClock.pacingOn = true;
    }
    void TearDown() override
    {
        // Some tests hook the core's debugger calls to the link; left in place, the hooks would
        // carry a later test's output into it.
        Debugger_Hooks() = {};
        DebugLink_Reset();
        g_GeneralInfo = GeneralInfo{};
        NetFixture::TearDown();
    }
    // Polls the link while reading from the debugger until count bytes came.
    static std::string ReadServiced(RawPeer& peer, size_t count)
    {
        std::string bytes;
        for (int i = 0; i < 400 && bytes.size() < count; ++i) {
            Debug_Poll();
            // Asking just for the bytes still missing leaves what follows in the socket for the
            // next read. When the 400 rounds run out the shorter string is returned, and the
            // caller's comparison fails on it.
            bytes += peer.Read(count - bytes.size(), 5);
        }
        return bytes;
    }
    // Small sends can wait for the peer's delayed acknowledgement (tens of milliseconds).
    template <class Done>
    static void PollUntil(Done done)
    {
        // The condition is looked at before each poll, and running out of rounds reports nothing,
        // so callers assert the outcome afterwards.
        for (int i = 0; i < 400 && !done(); ++i) {
            Debug_Poll();
            NetTest_Wait(2);
        }
    }
    static void PollRounds(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            Debug_Poll();
            NetTest_Wait(2);
        }
    }
    // A debugger through the handshake, the link's requests recorded.
    RawPeer Attach()
    {
        // Port 0 lets the system pick a free port, which DebugLink_Port then reports.
        EXPECT_TRUE(DebugLink_Start(0));
        DebugLink_SetRequestHandler(RecordAndAnswer);
        RawPeer peer = RawPeer::Connect(DebugLink_Port());
        EXPECT_EQ(ReadServiced(peer, kGreeting.size()), kGreeting);
        peer.Send(Answer());
        EXPECT_EQ(ReadServiced(peer, kHandshakeConfirmSize), Confirm());
        EXPECT_TRUE(Debug_IsConnected());
        return peer;
    }
};

TEST_F(DebugLink, WithoutAServerNothingRunsButMessagesQueueUpToTheCap)
{
    Debug_Poll();
    EXPECT_EQ(Debug_LastServiceTime(), 0);
    EXPECT_FALSE(Debug_IsConnected());
    // Numbered from 0, the messages fill the queue exactly, and the last to fit is 4095. The extra
    // one is dropped, not swapped for an older one, and leaves just the overflow flag.
    for (size_t i = 0; i < kDebugOutputCap; ++i) Debug_QueueOutput(kDebugOutputMessage, "message %zu", i);
    EXPECT_EQ(Debug_QueuedOutput(), kDebugOutputCap);
    Debug_QueueOutput(kDebugOutputRoom, "one too many");
    bool overflowed = false;
    const std::vector<DebugOutputMessage> taken = Debug_TakeOutput(&overflowed);
    EXPECT_TRUE(overflowed);
    ASSERT_EQ(taken.size(), kDebugOutputCap);
    EXPECT_EQ(taken.back().text, "message 4095");
    EXPECT_EQ(Debug_QueuedOutput(), 0u);
    // The variable is still true from the first take, so a false here must have been written by
    // this call.
    Debug_TakeOutput(&overflowed);
    EXPECT_FALSE(overflowed) << "the flag goes with the queue";
}

TEST_F(DebugLink, MessagesAndConsoleTextAreBounded)
{
    const std::string longText(600, 'm');
    struct Case {
        const char* name;
        std::string text;
        size_t kept;
    } cases[] = {{"short", "Room switch from a to b", 23}, {"511", std::string(511, 'x'), 511}, {"600", longText, 511}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debug_QueueOutput(kDebugOutputRoom, "%s", c.text.c_str());
        const std::vector<DebugOutputMessage> taken = Debug_TakeOutput(nullptr);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].kind, kDebugOutputRoom);
        EXPECT_EQ(taken[0].text, c.text.substr(0, c.kept));
    }
    // Texts are kept with their zeros while the whole stays below 32,767 bytes; one that would
    // reach it is dropped whole.
    Debug_AppendConsoleText("first");
    // The first text takes 6 bytes with its zero and this one cap - 7 with its own, together cap -
    // 1 and so just allowed. The next finds no room and leaves no part behind.
    Debug_AppendConsoleText(std::string(kDebugConsoleCap - 8, 'c').c_str());
    Debug_AppendConsoleText(std::string(kDebugConsoleCap - 9, 'c').c_str());
    const std::string console = Debug_TakeConsoleText();
    EXPECT_EQ(console.size(), 6 + kDebugConsoleCap - 7);
    EXPECT_EQ(console.substr(0, 6), std::string("first\0", 6));
    EXPECT_EQ(Debug_TakeConsoleText(), "");
}

TEST_F(DebugLink, FrameRateSamplesStopAt128UntilTaken)
{
    ASSERT_TRUE(DebugLink_Start(0));
    // 10,000 microseconds of work a frame make 1,000,000 / 10,000 = 100 frames a second, the value
    // of the sample checked below.
    g_FrameClock.lastWork = 10'000;
    struct Case {
        const char* name;
        uint32_t major;
        size_t samples;
        int32_t count;
    } cases[] = {{"current data file", 2, kDebugFrameSamples, 0}, {"older data file", 1, 0, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GeneralInfo.majorVersion = c.major;
        // 130 polls are two more than the samples that fit. With the current data file those two
        // are dropped and the count stays 0; with the older one nothing is sampled, the count
        // reaches 130 and the sum 130 * 100 = 13000.
        for (int i = 0; i < 130; ++i) Debug_Poll();
        const std::vector<float> samples = Debug_TakeFrameRateSamples();
        EXPECT_EQ(samples.size(), c.samples);
        if (!samples.empty()) {
            EXPECT_EQ(samples[0], 100.0f);
        }
        EXPECT_EQ(Debug_FrameRateCount(), c.count);
    }
    EXPECT_EQ(Debug_FrameRateSum(), 13000.0f);
    g_GeneralInfo.majorVersion = 2;
    Debug_Poll();
    EXPECT_EQ(Debug_TakeFrameRateSamples().size(), 1u) << "sampling again once taken";
}

TEST_F(DebugLink, RequestsAreCutWholeAndEachAnswerCarriesItsSize)
{
    RawPeer peer = Attach();
    EXPECT_NE(m_debug.GetText().find("Debugger connected\n"), std::string::npos);
    EXPECT_TRUE(TakeNetEvents().empty()) << "a debugger raises no networking event";
    const std::string first = Request(6, "0123456789");
    const std::string second = Request(7, "");
    const std::string third = Request(8, std::string(3000, 'z'));
    // The first in two reads, the second and third in one.
    peer.Send(first.substr(0, 9));
    PollRounds(5);
    EXPECT_TRUE(s_requests.empty());
    peer.Send(first.substr(9));
    PollUntil([] { return !s_requests.empty(); });
    ASSERT_EQ(s_requests.size(), 1u);
    peer.Send(second + third);
    PollUntil([] { return s_requests.size() >= 3; });
    ASSERT_EQ(s_requests, (std::vector<std::string>{first, second, third}));
    for (const std::string& request : {first, second, third}) {
        SCOPED_TRACE(WordAt(request, 12));
        // Header, the request's size, "answer" and the null text.
        const size_t size = 12 + 4 + (4 + 7) + (4 + 7);
        // Each text is a length word and seven bytes with the closing zero, so an answer is 12 + 4
        // + 11 + 11 = 38 bytes. No poll is needed here, since the handler had sent all three
        // before PollUntil returned.
        const std::string answer = peer.Read(size);
        ASSERT_EQ(answer.size(), size);
        EXPECT_EQ(WordAt(answer, 0), kDebuggerPacketMagic);
        EXPECT_EQ(WordAt(answer, 4), size);
        EXPECT_EQ(WordAt(answer, 8), WordAt(request, 12));
        EXPECT_EQ(WordAt(answer, 12), request.size());
        EXPECT_EQ(answer.substr(16), std::string("\7\0\0\0answer\0\7\0\0\0<null>\0", 22));
    }
    EXPECT_EQ(peer.Read(1, 20), "");
}

TEST_F(DebugLink, TheSideFileAnswerHasNoCommandWord)
{
    RawPeer peer = Attach();
    DebugLink_SetRequestHandler([](ptSocket* s, const uint8_t*, size_t) {
        const uint8_t side[] = {'P', 'T', 'D', 1, 2};
        Debug_SendPTDebug(s, side, sizeof side);
        Debug_SendPTDebug(s, nullptr, 0);
    });
    peer.Send(Request(21, ""));
    // The first answer is 8 bytes of header and 5 of data, 13 in all. Without data a zero word
    // follows the header instead, which makes 12.
    const std::string answer = ReadServiced(peer, 13 + 12);
    ASSERT_EQ(answer.size(), 25u);
    EXPECT_EQ(answer.substr(0, 13), Word(kDebuggerPacketMagic) + Word(13) + "PTD\1\2");
    EXPECT_EQ(answer.substr(13), Word(kDebuggerPacketMagic) + Word(12) + Word(0));
    EXPECT_NE(m_debug.GetText().find("Debug_SendPTDebug: packet size 13\n"), std::string::npos);
}

TEST_F(DebugLink, ThePingGoesOutUntilADebuggerConnects)
{
    RawPeer listener = RawPeer::Datagram();
    const double socket = Call("network_create_socket", {TV::Real(1)});
    ASSERT_TRUE(DebugLink_Start(0));
    DebugLink_SetPing("127.0.0.1", listener.Port(), int32_t(socket));
    // One past the interval makes the ping due. The poll after it comes at nearly the same clock
    // time and must stay silent.
    m_clock.Advance(kDebugPingInterval + 1);
    Debug_Poll();
    EXPECT_EQ(listener.ReadDatagram(), "TWS:Ping");
    Debug_Poll();
    EXPECT_EQ(listener.ReadDatagram(20), "") << "a second ping within half a second";
    EXPECT_NE(m_debug.GetText().find("PingIP 127.0.0.1 Port:" + std::to_string(listener.Port()) + "\n---sent= 8\n"),
              std::string::npos)
        << m_debug.GetText();
    // Attach starts the link again on the running server, which must succeed. The handshake ends
    // the pinging and destroys the socket handed over with DebugLink_SetPing, so its table entry
    // is free again.
    RawPeer peer = Attach();
    EXPECT_NE(m_debug.GetText().find("DebuggerDestroyIPSocket " + std::to_string(int(socket)) + "\n"),
              std::string::npos);
    EXPECT_FALSE(SocketTable_Entry(int32_t(socket))->inUse);
    m_clock.Advance(kDebugPingInterval * 4);
    Debug_Poll();
    EXPECT_EQ(listener.ReadDatagram(20), "");
}

TEST_F(DebugLink, AQuitWaitsForTheDebuggerToLeave)
{
    RawPeer peer = Attach();
    // Off beforehand, so that finding it on below shows the disconnect switched it.
    g_FrameClock.pacingOn = false;
    DebugLink_RequestQuit();
    PollRounds(5);
    // A quit alone ends nothing while a debugger is connected: after five polls both the server
    // and the connection are still up.
    EXPECT_TRUE(DebugLink_Active());
    EXPECT_TRUE(Debug_IsConnected());
    peer.Close();
    for (int i = 0; i < 200 && Debug_IsConnected(); ++i) PollRounds(1);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(g_FrameClock.pacingOn);
    EXPECT_NE(m_debug.GetText().find("Debugger disconnected\n"), std::string::npos);
    // With the quit pending and nobody connected any more, this further poll must leave the server
    // gone.
    Debug_Poll();
    EXPECT_FALSE(DebugLink_Active());
    EXPECT_NE(m_debug.GetText().find("Killing debug server\n"), std::string::npos);
}

TEST_F(DebugLink, ADisconnectWithoutAQuitKeepsTheServerForTheNextDebugger)
{
    {
        // The end of this block destroys the peer, which closes its connection; that is the
        // disconnect under test.
        RawPeer peer = Attach();
    }
    for (int i = 0; i < 200 && Debug_IsConnected(); ++i) PollRounds(1);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(DebugLink_Active());
    RawPeer again = RawPeer::Connect(DebugLink_Port());
    EXPECT_EQ(ReadServiced(again, kGreeting.size()), kGreeting);
}

// A debugger that closes its connection and opens another at once is taken: the poll sees the
// old one leave before it answers the new one.
TEST_F(DebugLink, ADebuggerThatReconnectsAtOnceIsTaken)
{
    RawPeer peer = Attach();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // No poll runs between Close and Connect, so the link can find both events at once. The
        // server has one place: if it looked at the new connection first, it would refuse it and
        // the greeting would not come.
        peer.Close();
        peer = RawPeer::Connect(DebugLink_Port());
        ASSERT_EQ(ReadServiced(peer, kGreeting.size()), kGreeting);
        peer.Send(Answer());
        ASSERT_EQ(ReadServiced(peer, kHandshakeConfirmSize), Confirm());
        EXPECT_TRUE(Debug_IsConnected());
    }
}

// Eight connections, one after another, that take the greeting and never answer: each holds the
// server's one place, a debugger meanwhile being refused, until its deadline (the connect
// time-out) has passed, and is dropped then, which the log says. After them a debugger gets in.
TEST_F(DebugLink, SilentConnectionsAreDroppedAtTheirDeadlineAndADebuggerGetsIn)
{
    ASSERT_TRUE(DebugLink_Start(0));
    DebugLink_SetRequestHandler(RecordAndAnswer);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        RawPeer silent = RawPeer::Connect(DebugLink_Port());
        ASSERT_EQ(ReadServiced(silent, kGreeting.size()), kGreeting);
        // The silent connection holds the place even before a handshake, so this one gets the six
        // bytes of the refusal instead of a greeting.
        RawPeer refused = RawPeer::Connect(DebugLink_Port());
        EXPECT_EQ(ReadServiced(refused, 6), "TW:BYE");
        // The time-out is in milliseconds and the clock in microseconds: 50,000 * 1000 - 100,000
        // is 49.9 seconds, still inside the deadline. Advancing by twice the margin then lands at
        // 50.1 seconds, past it.
        m_clock.Advance(int64_t(kDefaultConnectTimeout) * 1000 - kMargin);
        PollRounds(3);
        EXPECT_FALSE(silent.ClosedByPeer(20)) << "dropped before the deadline";
        m_clock.Advance(2 * kMargin);
        PollRounds(3);
        EXPECT_TRUE(silent.ClosedByPeer());
    }
    const std::string log = m_debug.GetText();
    const std::string line = "Client(-1) Dropped: no handshake within 50000 ms: 127.0.0.1\n";
    size_t drops = 0;
    // Searching on from at + 1 finds the next occurrence, not the same one again. Eight are
    // expected although sixteen connections were made, so a refused one must not log this line.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++drops;
    EXPECT_EQ(drops, 8u);
    EXPECT_FALSE(Debug_IsConnected());
    RawPeer debugger = RawPeer::Connect(DebugLink_Port());
    EXPECT_EQ(ReadServiced(debugger, kGreeting.size()), kGreeting);
    debugger.Send(Answer());
    EXPECT_EQ(ReadServiced(debugger, kHandshakeConfirmSize), Confirm());
    EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebugLink, TheDebuggerThreadServicesTheLinkWhileTheMainThreadWaits)
{
    RawPeer peer = Attach();
    Debug_SetPaused(true);
    Debug_StartThread();
    EXPECT_TRUE(Debug_ThreadRunning());
    EXPECT_TRUE(Debug_IsPaused()) << "the thread clears only the pause request";
    Debug_SetPaused(false);
    // Starting a thread that already runs must change nothing: the one request is handled once,
    // and a single Debug_StopThread ends the thread.
    Debug_StartThread();
    peer.Send(Request(3, "abc"));
    const std::string answer = peer.Read(12 + 4 + 11 + 11);
    EXPECT_EQ(answer.size(), 38u);
    Debug_StopThread();
    EXPECT_FALSE(Debug_ThreadRunning());
    // Read once the thread is joined: the answer leaves before the handler's count goes up.
    EXPECT_EQ(s_handled.load(), 1);
}

TEST_F(DebugLink, TheRunnersOwnMessagesQueueOnlyForDataFilesThatAllowThem)
{
    // The core's Debugger_QueueOutput reaches the link through this hook, so the data file's
    // version and switch are tested along the whole way.
    Debugger_Hooks().queueOutput = Debug_QueueGameOutput;
    struct Case {
        const char* name;
        int32_t major;
        uint8_t debugDisabled;
        size_t queued;
    } cases[] = {{"current", 2, 0, 1}, {"older file", 1, 0, 0}, {"debugging off", 2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GeneralInfo.majorVersion = c.major;
        g_GeneralInfo.debugDisabled = c.debugDisabled;
        Debugger_QueueOutput(kDebuggerOutputSurface, "Create %ix%i surface (id %i)", 8, 16, 3);
        const std::vector<DebugOutputMessage> taken = Debug_TakeOutput(nullptr);
        ASSERT_EQ(taken.size(), c.queued);
        if (c.queued == 0) continue;
        EXPECT_EQ(taken[0].kind, kDebugOutputSurface);
        EXPECT_EQ(taken[0].text, "Create 8x16 surface (id 3)");
    }
    // A long text is cut to the message's 511 bytes before it reaches the link.
    g_GeneralInfo.majorVersion = 2;
    g_GeneralInfo.debugDisabled = 0;
    Debugger_QueueOutput(kDebuggerOutputText, "%s", std::string(700, 'l').c_str());
    const std::vector<DebugOutputMessage> taken = Debug_TakeOutput(nullptr);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, std::string(kDebugMessageCap, 'l'));
}

TEST_F(DebugLink, ConsoleLinesAreCapturedOnlyWhileTheSwitchIsOn)
{
    Debugger_Hooks().consoleText = Debug_CaptureConsoleText;
    TConsole debug(1);
    TConsole output(0);
    debug.Output("before %d\n", 1);
    DebugLink_SetConsoleCapture(true);
    debug.Output("line %d\n", 2);
    output.Output("error line\n");
    // Lines from both numbered consoles, 0 and 1, are captured; the collecting one has to stay out
    // even though the switch is on.
    TErrStreamConsole collected;
    collected.Output("a collecting console is no console line\n");
    DebugLink_SetConsoleCapture(false);
    debug.Output("after\n");
    // Each Output call keeps its own closing zero, which makes 8 bytes for the first line and 12
    // for the second. The explicit 20 keeps those zeros in the expected string.
    EXPECT_EQ(Debug_TakeConsoleText(), std::string("line 2\n\0error line\n\0", 20));
}

TEST_F(DebugLink, LinesAndMessagesFromSeveralThreadsAreAllKept)
{
    Debugger_Hooks().consoleText = Debug_CaptureConsoleText;
    DebugLink_SetConsoleCapture(true);
    // 4 * 200 makes 800 messages and 3200 console bytes, both below their caps, so nothing may be
    // lost even if the writers finish before the first take.
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            TConsole console(1);
            for (int i = 0; i < kEach; ++i) {
                Debug_QueueOutput(kDebugOutputMessage, "thread %d message %d", t, i);
                console.Output("w%d\n", t);
            }
        });
    size_t messages = 0;
    std::string console;
    for (int i = 0; i < 50; ++i) {
        messages += Debug_TakeOutput(nullptr).size();
        console += Debug_TakeConsoleText();
    }
    // The joins come before the last take, or lines written after it would be missing from the
    // totals.
    for (std::thread& writer : writers) writer.join();
    messages += Debug_TakeOutput(nullptr).size();
    console += Debug_TakeConsoleText();
    EXPECT_EQ(messages, size_t(kThreads * kEach));
    EXPECT_EQ(console.size(), size_t(kThreads * kEach * 4)) << "each line \"wN\\n\" and its zero";
}

TEST_F(DebugLink, ABlockingDialogIsAnsweredFromTheDebuggerThread)
{
    DebuggerHooks& hooks = Debugger_Hooks();
    // DebuggerDialogScope works through these hooks: it starts the thread if a debugger is
    // connected, and the thread is stopped again when the scope ends.
    hooks.connected = Debug_IsConnected;
    hooks.startThread = Debug_StartThread;
    hooks.stopThread = Debug_StopThread;
    {
        DebuggerDialogScope alone;
        EXPECT_FALSE(alone.Started()) << "no debugger, no thread";
        EXPECT_FALSE(Debug_ThreadRunning());
    }
    RawPeer peer = Attach();
    {
        DebuggerDialogScope dialog;
        EXPECT_TRUE(dialog.Started());
        EXPECT_TRUE(Debug_ThreadRunning());
        // The main thread polls nothing while the dialog is open; the answer comes all the same.
        peer.Send(Request(3, "abc"));
        EXPECT_EQ(peer.Read(12 + 4 + 11 + 11).size(), 38u);
    }
    EXPECT_FALSE(Debug_ThreadRunning());
    EXPECT_EQ(s_handled.load(), 1);
}

} // namespace
