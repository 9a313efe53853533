#pragma once
// DebugLink: the runner's end of a remote debugger's TCP link. A debug server (a ptServer whose
// clients the link owns) takes the debugger, the engine handshake runs as for any framed server,
// then each request headed by 0xBE11C0DE and 44 goes to ProcessDebugPacket, which answers on the
// same socket with DebugAnswer. Debug_Poll services the link once a frame; the Debugger Thread
// services it while a blocking dialog holds the main thread.
//
// The link is dormant: no option of the runner starts it (a test host calls DebugLink_Start), so
// every entry point returns at once without a server. Messages queue whatever the link's state,
// up to kDebugOutputCap, for the status answer to send. Main thread, except the Debugger Thread,
// which runs only while the main thread is blocked in a dialog.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ptSocket;

constexpr size_t kDebugOutputCap = 4096;
constexpr size_t kDebugOutputFirstCapacity = 64;
// A queued message keeps at most this many bytes.
constexpr size_t kDebugMessageCap = 511;
constexpr size_t kDebugConsoleCap = 32768;
constexpr size_t kDebugFrameSamples = 128;
constexpr int64_t kDebugPingInterval = 500'000;
// A running game's interpreter services the link when it was last serviced longer ago than this.
constexpr int64_t kDebugInterpreterServiceGap = 500'000;
constexpr int kDebugThreadSleepMs = 16;

// Kinds of queued messages.
constexpr uint32_t kDebugOutputMessage = 1;
constexpr uint32_t kDebugOutputRoom = 2;
constexpr uint32_t kDebugOutputSurface = 4;

struct DebugOutputMessage {
    uint32_t kind = 0;
    std::string text;
};

// One answer: the 12-byte header (magic, total size, command), then the payload written field by
// field, little-endian; Send patches the size and sends it all in one send.
class DebugAnswer {
public:
    explicit DebugAnswer(uint32_t command);
    void U8(uint8_t value) { Put(&value, 1); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    void S32(int32_t value) { U32(uint32_t(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void F64(double value);
    // Byte count (length + 1), the bytes, a zero; null is written as "<null>".
    void Text(const char* text);
    void Bytes(const void* data, size_t size) { Put(data, size); }
    size_t Size() const { return m_bytes.size(); }
    // A count written as a placeholder at at, once the entries after it are known.
    void PatchU32(size_t at, uint32_t value);
    // The result of the send.
    int32_t Send(ptSocket* socket);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

protected:
    DebugAnswer() = default;
    void Put(const void* data, size_t size);
    std::vector<uint8_t> m_bytes;
};

// Starts a debug server on the port (0: any free one) for a test host: false when it cannot
// listen. The port taken is DebugLink_Port's.
bool DebugLink_Start(int32_t port);
int32_t DebugLink_Port();
bool DebugLink_Active();
// Where the ping goes and the socket-table slot it goes out on; the ping is on from now.
void DebugLink_SetPing(const char* address, int32_t port, int32_t socket);
void DebugLink_SetConsoleCapture(bool on);
// Command 20: the server is freed once no debugger is connected.
void DebugLink_RequestQuit();
// Who takes the debugger's requests: ProcessDebugPacket unless a test host gives another (null
// gives it back).
using DebugRequestHandler = void (*)(ptSocket* socket, const uint8_t* request, size_t size);
void DebugLink_SetRequestHandler(DebugRequestHandler handler);
// Everything back as at start: the server freed, the queues emptied (tests).
void DebugLink_Reset();

// The start-up step; the link stays dormant.
void DebugInitRemoteInterface();
void Debug_Poll();
// Polls the debug server alone: the breakpoints stay as they are and no sample is taken (the
// paused loop, the Debugger Thread).
void Debug_PollServerOnly();
// True while the debug server is being polled (a request is being answered): the interpreter
// then neither services the link again nor stops at a breakpoint.
bool Debug_Servicing();
// When Debug_Poll or the paused loop last serviced the link (microseconds).
int64_t Debug_LastServiceTime();
void Debug_MarkServiced();

int32_t Debug_SendRaw(ptSocket* socket, const uint8_t* bytes, int32_t count);
// The answer to command 21: magic, total size, then the side file's bytes (or a zero word).
int32_t Debug_SendPTDebug(ptSocket* socket, const uint8_t* sideFile, size_t size);

void Debug_SetConnected(bool connected);
bool Debug_IsConnected();
void DebuggerDestroyIPSocket();

void Debug_StartThread();
void Debug_StopThread();
bool Debug_ThreadRunning();

void Debug_QueueOutput(uint32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A message of the runner's own (the dialogs, rooms, surfaces, show_debug_message): queued only
// for data files of the current runtime whose general information leaves debugging on.
void Debug_QueueGameOutput(uint32_t kind, const char* text);
// The queue and its overflow flag, handed over and emptied (the status answer).
std::vector<DebugOutputMessage> Debug_TakeOutput(bool* overflowed);
size_t Debug_QueuedOutput();

// Safe from any thread, as are the queue's calls: console lines come from worker threads too.
void Debug_AppendConsoleText(const char* text);
// A console line (every TConsole's): kept while the capture is on.
void Debug_CaptureConsoleText(const char* text);
bool Debug_ConsoleCaptureOn();
// The captured text, handed over and emptied: texts one after another, each with its zero.
std::string Debug_TakeConsoleText();

// Frame-rate samples of data files of major version 2 or later, handed over and emptied; older
// files keep a sum and a count instead.
std::vector<float> Debug_TakeFrameRateSamples();
float Debug_FrameRateSum();
int32_t Debug_FrameRateCount();
void Debug_ResetFrameRateSum();
