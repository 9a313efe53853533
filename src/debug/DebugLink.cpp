/*
 * Services one remote debugger over TCP and holds the state that goes with it: the server, the
 * broadcast ping, the queued messages, the console text and the frame-rate figures, together in
 * s_link. Debug_Poll runs on the main thread and polls the server; a request found there reaches
 * the handler through Link, which builds a DebugAnswer and sends it on the same socket. While a
 * dialog blocks the main thread, a second thread does the polling. Queued messages and console
 * text are guarded by textLock, since they come from other threads too; the remaining state relies
 * on the main thread being blocked while the second one runs.
 */
#include "debug/DebugLink.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Console.h"
#include "debug/DebugCommands.h"
#include "net/NetworkTable.h"
#include "net/PacketFraming.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Profiler.h"

namespace {

// Goes out as 8 bytes, without its terminating zero.
const char kPing[] = "TWS:Ping";

// What the debug server hands over: the handshake done, requests, the debugger gone.
class Link final : public DebugServerLink {
public:
    void Connected(ptSocket*) override
    {
        // The debugger has found the runner, so the ping stops and its socket is given back.
        DebuggerDestroyIPSocket();
        Debug_SetConnected(true);
    }
    void Request(ptSocket* socket, const uint8_t* packet, size_t size) override { handler(socket, packet, size); }
    void Disconnected(ptSocket*) override
    {
        // A game left paused would have no debugger to resume it, so the pause and the breakpoints
        // go with the connection.
        Debug_ResetBreakpoints();
        Debug_SetPaused(false);
        Debug_SetConnected(false);
    }

    DebugRequestHandler handler = ProcessDebugPacket;
};

// pingSocket is a slot of the socket table, -1 for none. lastPing and lastService are in
// microseconds. Current-runtime data files fill frameRateSamples, older ones frameRateSum and
// frameRateCount.
struct LinkState {
    Link link;
    std::unique_ptr<ptServer> server;
    std::string pingAddress;
    int32_t pingPort = 0;
    bool pingOn = false;
    int32_t pingSocket = -1;
    int64_t lastPing = 0;
    bool connected = false;
    bool quitRequested = false;
    int64_t lastService = 0;
    // The queue and the console text are filled from whatever thread writes a console line or a
    // message, and emptied by the status answer, on the Debugger Thread while a dialog is open.
    Mutex textLock{"DebugLinkText"};
    std::vector<DebugOutputMessage> output;
    bool outputOverflow = false;
    std::string console;
    std::atomic<bool> consoleCapture{false};
    float frameRateSum = 0;
    int32_t frameRateCount = 0;
    std::vector<float> frameRateSamples;
    std::unique_ptr<Thread> thread;
};

LinkState s_link;

// How deep the server's poll is entered: code run while answering a request (a watch, a
// condition) must not poll the server again from inside it.
std::atomic<int> s_polling{0};

void PollServer()
{
    // Polling from inside a poll returns here at once, so an answer that runs game code cannot
    // start on the next request before it is finished.
    if (s_link.server == nullptr || s_polling > 0) return;
    ++s_polling;
    s_link.server->Poll();
    --s_polling;
}

void SendPing(int64_t now)
{
    // The table stays locked until the send is over, so the entry cannot be freed by another
    // thread that takes the same lock.
    MutexGuard lock(SocketTable_Mutex());
    // Set before the socket is checked, so a missing socket is tried again after the ping interval
    // and not on every frame.
    s_link.lastPing = now;
    g_DebugConsole->Output("PingIP %s Port:%d\n", s_link.pingAddress.c_str(), s_link.pingPort);
    const SocketTableEntry* entry = SocketTable_Entry(s_link.pingSocket);
    if (entry == nullptr || !entry->inUse || entry->socket == nullptr) return;
    const int32_t sent = entry->socket->SendUDP(s_link.pingAddress.c_str(), s_link.pingPort,
                                                reinterpret_cast<const uint8_t*>(kPing), int32_t(sizeof kPing - 1),
                                                false);
    g_DebugConsole->Output("---sent= %d\n", sent);
}

void TakeFrameRateSample()
{
    // Microseconds of work become frames per second: 20,000 gives 50. A time of 0 counts as 1,
    // which avoids a division by zero.
    const float sample = float(1'000'000.0 / double(std::max<int64_t>(g_FrameClock.lastWork, 1)));
    if (g_GeneralInfo.CurrentRuntime()) {
        // Once 128 samples wait, later ones are dropped until a status answer takes the list.
        if (s_link.frameRateSamples.size() < kDebugFrameSamples) s_link.frameRateSamples.push_back(sample);
        return;
    }
    s_link.frameRateSum += sample;
    ++s_link.frameRateCount;
}

// Polls once before the first wait, then about every 16 ms. A stop request is noticed at the top
// of the loop, so Debug_StopThread may wait for one sleep and one poll.
int DebuggerThreadMain(Thread* thread)
{
    PollServer();
    for (;;) {
        {
            MutexGuard lock(thread->m_termMutex);
            if (thread->m_stopRequested) return 0;
        }
        Thread_Sleep(kDebugThreadSleepMs);
        PollServer();
    }
}

void PutWord(uint8_t* at, uint32_t word)
{
    PacketFraming_WriteWord(at, word);
}

} // namespace

DebugAnswer::DebugAnswer(uint32_t command)
{
    U32(kDebuggerPacketMagic);
    // Placeholder for the total size at offset 4, which Send fills in once the payload is
    // complete.
    U32(0);
    U32(command);
}

void DebugAnswer::Put(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void DebugAnswer::U16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    Put(bytes, 2);
}

void DebugAnswer::U32(uint32_t value)
{
    uint8_t bytes[4];
    PutWord(bytes, value);
    Put(bytes, 4);
}

void DebugAnswer::PatchU32(size_t at, uint32_t value)
{
    // An offset whose four bytes would pass the end is ignored: in a 16-byte answer, 12 is the
    // last one accepted.
    if (at + 4 <= m_bytes.size()) PutWord(m_bytes.data() + at, value);
}

void DebugAnswer::U64(uint64_t value)
{
    // Low word first, which keeps the whole value little-endian: 0x1122334455667788 goes as
    // 0x55667788, then 0x11223344.
    U32(uint32_t(value));
    U32(uint32_t(value >> 32));
}

void DebugAnswer::F32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void DebugAnswer::F64(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    U64(bits);
}

// The count includes the zero: "abc" is written as the word 4 and four bytes, 8 in all.
void DebugAnswer::Text(const char* text)
{
    if (text == nullptr) text = "<null>";
    const size_t length = std::strlen(text);
    U32(uint32_t(length + 1));
    Put(text, length + 1);
}

int32_t DebugAnswer::Send(ptSocket* socket)
{
    // The size covers the header as well, so an answer without payload says 12. The first two
    // words must already be in the buffer.
    PutWord(m_bytes.data() + 4, uint32_t(m_bytes.size()));
    return Debug_SendRaw(socket, m_bytes.data(), int32_t(m_bytes.size()));
}

bool DebugLink_Start(int32_t port)
{
    // A running server is kept as it is and the port asked for is not looked at.
    if (s_link.server != nullptr) return true;
    auto server = std::make_unique<ptServer>(false);
    // Set before the server listens, so the first client already finds its link. The server
    // reaches s_link only after a successful start, so a failure leaves the link inactive.
    server->m_debugLink = &s_link.link;
    if (server->Start(eSocketType_tcp, port, 1) != 0) return false;
    s_link.server = std::move(server);
    return true;
}

int32_t DebugLink_Port()
{
    return s_link.server != nullptr && s_link.server->m_listening != nullptr ? s_link.server->m_listening->m_port : 0;
}

bool DebugLink_Active()
{
    return s_link.server != nullptr;
}

// No ping leaves before a server exists, because Debug_Poll returns early without one.
void DebugLink_SetPing(const char* address, int32_t port, int32_t socket)
{
    s_link.pingAddress = address != nullptr ? address : "";
    s_link.pingPort = port;
    s_link.pingSocket = socket;
    s_link.pingOn = true;
}

void DebugLink_SetConsoleCapture(bool on)
{
    s_link.consoleCapture = on;
}

void DebugLink_SetRequestHandler(DebugRequestHandler handler)
{
    s_link.link.handler = handler != nullptr ? handler : ProcessDebugPacket;
}

void DebugLink_RequestQuit()
{
    // Only a flag: the request is answered from inside the server's poll, where freeing the server
    // would pull it from under its own call. Debug_Poll frees it later.
    s_link.quitRequested = true;
}

void DebugLink_Reset()
{
    // The thread polls the server, so it has to be joined before the server is freed.
    Debug_StopThread();
    if (s_link.server != nullptr) s_link.server->Free();
    s_link.server.reset();
    s_link.pingAddress.clear();
    s_link.pingPort = 0;
    s_link.pingOn = false;
    s_link.pingSocket = -1;
    s_link.lastPing = 0;
    s_link.connected = false;
    s_link.quitRequested = false;
    s_link.lastService = 0;
    {
        MutexGuard lock(s_link.textLock);
        s_link.output.clear();
        s_link.output.shrink_to_fit();
        s_link.outputOverflow = false;
        s_link.console.clear();
    }
    s_link.consoleCapture = false;
    s_link.frameRateSum = 0;
    s_link.frameRateCount = 0;
    s_link.frameRateSamples.clear();
    s_link.link.handler = ProcessDebugPacket;
}

void DebugInitRemoteInterface()
{}

void Debug_Poll()
{
    if (s_link.server == nullptr) return;
    const int64_t now = Clock_Microseconds();
    s_link.lastService = now;
    // Requests are answered between the disarm and the arm, so the breakpoints are disarmed while
    // the handler runs.
    Debug_DisarmBreakpoints();
    PollServer();
    Debug_ArmBreakpoints();
    if (g_FrameClock.waitingForDebugger && !Debug_IsPaused()) g_FrameClock.waitingForDebugger = false;
    if (s_link.pingOn && now - s_link.lastPing > kDebugPingInterval) SendPing(now);
    bool paused = Debug_IsPaused();
    if (paused) {
        Debug_PickInstanceUnderMouse();
        // Asked again because picking an instance may have changed the pause. A paused frame gives
        // no frame-rate sample.
        paused = Debug_IsPaused();
    }
    if (!paused) TakeFrameRateSample();
    // The poll has returned by now, so the server can go. A quit asked for while the debugger is
    // still connected waits here from frame to frame until it leaves.
    if (!s_link.connected && s_link.quitRequested) {
        g_DebugConsole->Output("Killing debug server\n");
        s_link.quitRequested = false;
        s_link.server->Free();
        s_link.server.reset();
    }
}

void Debug_PollServerOnly()
{
    PollServer();
}

bool Debug_Servicing()
{
    return s_polling > 0;
}

int64_t Debug_LastServiceTime()
{
    return s_link.lastService;
}

void Debug_MarkServiced()
{
    s_link.lastService = Clock_Microseconds();
}

int32_t Debug_SendRaw(ptSocket* socket, const uint8_t* bytes, int32_t count)
{
    return socket != nullptr ? socket->Send(bytes, count) : -1;
}

// Unlike a DebugAnswer this packet has no command word: 100 bytes of side file make a size of 108,
// and no side file makes 12, the last word being zero.
int32_t Debug_SendPTDebug(ptSocket* socket, const uint8_t* sideFile, size_t size)
{
    std::vector<uint8_t> bytes(8);
    PutWord(bytes.data(), kDebuggerPacketMagic);
    if (sideFile != nullptr && size > 0) {
        bytes.insert(bytes.end(), sideFile, sideFile + size);
    } else {
        bytes.resize(12, 0);
    }
    PutWord(bytes.data() + 4, uint32_t(bytes.size()));
    g_DebugConsole->Output("Debug_SendPTDebug: packet size %d\n", int32_t(bytes.size()));
    return Debug_SendRaw(socket, bytes.data(), int32_t(bytes.size()));
}

void Debug_SetConnected(bool connected)
{
    s_link.connected = connected;
    if (connected) {
        g_DebugConsole->Output("Debugger connected\n");
        return;
    }
    g_DebugConsole->Output("Debugger disconnected\n");
    // Undoes what the status request's flags may have set, so the game runs at its normal pace and
    // unprofiled once the debugger is gone.
    g_FrameClock.pacingOn = true;
    Profiler_Get().SetEnabled(false);
}

bool Debug_IsConnected()
{
    return s_link.connected;
}

void DebuggerDestroyIPSocket()
{
    if (s_link.pingSocket >= 0) {
        g_DebugConsole->Output("DebuggerDestroyIPSocket %d\n", s_link.pingSocket);
        FreeSocket(s_link.pingSocket);
        // Marks the slot as freed, so a second call does not free a socket that has since taken
        // the same slot.
        s_link.pingSocket = -1;
    }
    s_link.pingOn = false;
}

void Debug_StartThread()
{
    // Comes before the check for a running thread, so the profiler is paused on a repeated call
    // too.
    Profiler_Get().SetPaused(true);
    if (s_link.thread != nullptr) return;
    Debug_ClearPauseRequest();
    s_link.thread = std::make_unique<Thread>();
    // A thread that fails to start is dropped, so Debug_ThreadRunning reports false and a later
    // call can try again.
    if (!s_link.thread->Start(DebuggerThreadMain, 0, "Debugger Thread", kThreadPriorityNormal)) s_link.thread.reset();
}

void Debug_StopThread()
{
    Profiler_Get().SetPaused(false);
    if (s_link.thread == nullptr) return;
    {
        // The lock must be released before the join: the thread takes it to read the flag and
        // could not end otherwise.
        MutexGuard lock(s_link.thread->m_termMutex);
        s_link.thread->m_stopRequested = true;
    }
    s_link.thread->Join();
    s_link.thread.reset();
}

bool Debug_ThreadRunning()
{
    return s_link.thread != nullptr;
}

void Debug_QueueOutput(uint32_t kind, const char* format, ...)
{
    char text[kDebugMessageCap + 1];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 bytes. A formatting failure still queues a message, with empty
    // text. The formatting is done before the lock is taken.
    if (std::vsnprintf(text, sizeof text, format, args) < 0) text[0] = '\0';
    va_end(args);
    text[kDebugMessageCap] = '\0';
    MutexGuard lock(s_link.textLock);
    // A full queue keeps its oldest 4096 messages and drops the new one, leaving a mark in the
    // overflow flag.
    if (s_link.output.size() >= kDebugOutputCap) {
        s_link.outputOverflow = true;
        return;
    }
    // Debug_TakeOutput swaps in a vector without capacity, so the first message after it reserves
    // room again.
    if (s_link.output.capacity() == 0) s_link.output.reserve(kDebugOutputFirstCapacity);
    s_link.output.push_back(DebugOutputMessage{kind, text});
}

void Debug_QueueGameOutput(uint32_t kind, const char* text)
{
    // The text goes through "%s" so that percent signs in it are not read as format directives.
    if (g_GeneralInfo.CurrentRuntime() && g_GeneralInfo.debugDisabled == 0) Debug_QueueOutput(kind, "%s", text);
}

std::vector<DebugOutputMessage> Debug_TakeOutput(bool* overflowed)
{
    MutexGuard lock(s_link.textLock);
    if (overflowed != nullptr) *overflowed = s_link.outputOverflow;
    s_link.outputOverflow = false;
    std::vector<DebugOutputMessage> taken;
    taken.swap(s_link.output);
    return taken;
}

size_t Debug_QueuedOutput()
{
    MutexGuard lock(s_link.textLock);
    return s_link.output.size();
}

void Debug_AppendConsoleText(const char* text)
{
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    MutexGuard lock(s_link.textLock);
    // A text that does not fit is dropped whole, not cut, and a shorter one may still fit later.
    // At most 32,767 bytes are held, zeros included.
    if (s_link.console.size() + length >= kDebugConsoleCap - 1) return;
    s_link.console.append(text, length + 1);
}

void Debug_CaptureConsoleText(const char* text)
{
    if (s_link.consoleCapture) Debug_AppendConsoleText(text);
}

bool Debug_ConsoleCaptureOn()
{
    return s_link.consoleCapture;
}

std::string Debug_TakeConsoleText()
{
    MutexGuard lock(s_link.textLock);
    std::string taken;
    taken.swap(s_link.console);
    return taken;
}

std::vector<float> Debug_TakeFrameRateSamples()
{
    std::vector<float> taken;
    taken.swap(s_link.frameRateSamples);
    return taken;
}

float Debug_FrameRateSum()
{
    return s_link.frameRateSum;
}

int32_t Debug_FrameRateCount()
{
    return s_link.frameRateCount;
}

void Debug_ResetFrameRateSum()
{
    s_link.frameRateSum = 0;
    s_link.frameRateCount = 0;
}
