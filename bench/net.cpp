// Framed packets through the runner's sockets on loopback, both ends in this process: each packet
// sent with network_send_packet and delivered by the poll into a buffer and an Async Networking
// event of its own (freed as the step's asynchronous pass would), beside a plain POSIX
// send/recv loop moving the same bytes over a loopback TCP connection. Then 1 KB messages echoed
// by the runner's own server back to a client: a WebSocket client socket against a WebSocket
// server, and a framed TCP socket against a TCP server, one message there and back per round,
// beside the same round trip over a plain POSIX pair (a poll of the receiving end, then its recv,
// as the runner's poll does), each at a few message sizes. The aim: framed TCP at most 1.5x the
// plain pair. Last, the per-step poll with nothing to read: an empty table (every game without
// networking pays it each step), and a few idle UDP sockets, low in the table or high in it.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchBuiltin.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "net/HttpRequestList.h"
#include "net/NetworkBuiltins.h"
#include "net/NetworkTable.h"
#include "net/Server.h"
#include "net/Socket.h"
#include "platform/Mutex.h"

namespace {

// Packets per round: a round's bytes fit the loopback connection's buffers at 64 KB.
constexpr int kBatch = 16;

// The runner turns the memory manager's pools on at start-up; small buffers and maps come from
// them.
const bool s_poolsOn = (MemoryManager::Init(), true);

// Runs and frees every queued event, as the asynchronous pass would after dispatching them.
int DrainEvents()
{
    HTTP_REQ_CONTEXT* head;
    {
        MutexGuard lock(HttpMutex_Get());
        head = g_pHttpHead;
        g_pHttpHead = nullptr;
    }
    int count = 0;
    while (head != nullptr) {
        std::unique_ptr<HTTP_REQ_CONTEXT> request(head);
        head = head->m_next;
        int32_t map = -1;
        request->m_resultFunction(request.get(), request->m_userData, &map);
        if (request->m_cleanupFunction != nullptr) request->m_cleanupFunction(request.get());
        DsMapDestroyByIndex(map);
        ++count;
    }
    return count;
}

double Real(RValue& value)
{
    return value.val;
}

// Like DrainEvents, and answers the "id" of the last data event (-1 when none came).
int32_t DrainDataEvents(int* count)
{
    HTTP_REQ_CONTEXT* head;
    {
        MutexGuard lock(HttpMutex_Get());
        head = g_pHttpHead;
        g_pHttpHead = nullptr;
    }
    int32_t id = -1;
    while (head != nullptr) {
        std::unique_ptr<HTTP_REQ_CONTEXT> request(head);
        head = head->m_next;
        int32_t map = -1;
        request->m_resultFunction(request.get(), request->m_userData, &map);
        if (CDS_Map* found = GetDsMapByIndex(map); found != nullptr) {
            RValue type, key;
            RValue_MakeString(&type, "type");
            RValue_MakeString(&key, "id");
            const RValue* kind = found->Find(&type);
            const RValue* value = found->Find(&key);
            if (kind != nullptr && kind->val == kNetworkData && value != nullptr) {
                id = int32_t(value->val);
                ++*count;
            }
            RValue_Free(&type);
            RValue_Free(&key);
        }
        if (request->m_cleanupFunction != nullptr) request->m_cleanupFunction(request.get());
        DsMapDestroyByIndex(map);
    }
    return id;
}

void BM_RunnerFramedPackets(benchmark::State& state)
{
    DummyConsole quiet;
    ConsoleRedirect redirect(g_DebugConsole, &quiet);
    Code_Function_Free();
    RegisterNetworkFunctions();
    const BenchBuiltin createServer("network_create_server");
    const BenchBuiltin createSocket("network_create_socket");
    const BenchBuiltin connect("network_connect");
    const BenchBuiltin sendPacket("network_send_packet");
    RValue result, a, b, c;
    RValue_MakeReal(&a, 0);
    RValue_MakeReal(&b, 0);
    RValue_MakeReal(&c, 4);
    createServer(&result, &a, &b, &c);
    const int32_t server = int32_t(Real(result));
    const int port = SocketTable_Entry(server)->server->m_listening->m_port;
    createSocket(&result, &a);
    const double client = Real(result);
    RValue_MakeReal(&a, client);
    RValue_MakeString(&b, "127.0.0.1");
    RValue_MakeReal(&c, port);
    connect(&result, &a, &b, &c);
    DrainEvents();

    const int32_t size = int32_t(state.range(0));
    const int32_t buffer = CreateBuffer(size, 0, 1);
    std::memset(GetIBuffer(buffer)->m_data, 0x5a, size_t(size));
    RValue_Free(&b);
    RValue_MakeReal(&b, buffer);
    RValue_MakeReal(&c, size);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) sendPacket(&result, &a, &b, &c);
        for (int delivered = 0; delivered < kBatch;) {
            PollNetwork();
            delivered += DrainEvents();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * size);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
    Network_Shutdown();
    DS_FreeAll();
    BufferTable_Reset();
    Code_Function_Free();
}

// A connected loopback TCP pair, Nagle off at both ends, as the runner's sockets are.
struct PlainPair {
    int listener = -1, sender = -1, receiver = -1;

    PlainPair()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        sender = socket(AF_INET, SOCK_STREAM, 0);
        connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address);
        receiver = accept(listener, nullptr, nullptr);
        const int one = 1;
        setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        setsockopt(receiver, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~PlainPair()
    {
        close(receiver);
        close(sender);
        close(listener);
    }
    PlainPair(const PlainPair&) = delete;
    PlainPair& operator=(const PlainPair&) = delete;
};

// Reads size bytes from fd, waiting in poll for each arrival.
bool ReceiveAll(int fd, uint8_t* into, size_t size)
{
    for (size_t got = 0; got < size;) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, -1) <= 0) return false;
        const ssize_t read = recv(fd, into + got, size - got, 0);
        if (read <= 0) return false;
        got += size_t(read);
    }
    return true;
}

void BM_PlainSendRecv(benchmark::State& state)
{
    const PlainPair pair;
    const size_t size = size_t(state.range(0));
    std::vector<uint8_t> out(size, 0x5a);
    std::vector<uint8_t> in(size * kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) send(pair.sender, out.data(), size, MSG_NOSIGNAL);
        for (size_t got = 0; got < in.size();) {
            const ssize_t read = recv(pair.receiver, in.data() + got, in.size() - got, 0);
            if (read <= 0) break;
            got += size_t(read);
        }
        benchmark::DoNotOptimize(in.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBatch * int64_t(size));
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}

// The floor of the framed echo: a message of the argument's size there and back over a plain
// pair per round.
void BM_PlainEcho(benchmark::State& state)
{
    const PlainPair pair;
    const size_t kSize = size_t(state.range(0));
    std::vector<uint8_t> message(kSize, 0x5a);
    std::vector<uint8_t> in(kSize);
    for (auto _ : state) {
        send(pair.sender, message.data(), kSize, MSG_NOSIGNAL);
        if (!ReceiveAll(pair.receiver, in.data(), kSize)) return state.SkipWithError("the pair broke");
        send(pair.receiver, in.data(), kSize, MSG_NOSIGNAL);
        if (!ReceiveAll(pair.sender, in.data(), kSize)) return state.SkipWithError("the pair broke");
        benchmark::DoNotOptimize(in.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// One message of the argument's size from a client socket of the given type to a
// server of the given kind of this game, and the server's answer back to it, per round.
void Echo(benchmark::State& state, int32_t serverKind, int32_t socketType, const char* host)
{
    DummyConsole quiet;
    ConsoleRedirect redirect(g_DebugConsole, &quiet);
    Code_Function_Free();
    RegisterNetworkFunctions();
    const BenchBuiltin createServer("network_create_server");
    const BenchBuiltin createSocket("network_create_socket");
    const BenchBuiltin connect("network_connect");
    const BenchBuiltin sendPacket("network_send_packet");
    RValue result, a, b, c;
    RValue_MakeReal(&a, serverKind);
    RValue_MakeReal(&b, 0);
    RValue_MakeReal(&c, 4);
    createServer(&result, &a, &b, &c);
    const int32_t server = int32_t(Real(result));
    const int port = SocketTable_Entry(server)->server->m_listening->m_port;
    RValue_MakeReal(&a, socketType);
    createSocket(&result, &a);
    const double client = Real(result);
    RValue_MakeReal(&a, client);
    RValue_MakeString(&b, host);
    RValue_MakeReal(&c, port);
    connect(&result, &a, &b, &c);
    if (Real(result) != 0) state.SkipWithError("the connect failed");
    DrainEvents();

    const int32_t kSize = int32_t(state.range(0));
    const int32_t buffer = CreateBuffer(kSize, 0, 1);
    std::memset(GetIBuffer(buffer)->m_data, 0x5a, size_t(kSize));
    RValue toServer, toClient, bytes, size;
    RValue_MakeReal(&toClient, client);
    RValue_MakeReal(&bytes, buffer);
    RValue_MakeReal(&size, kSize);
    int32_t serverSide = -1;
    for (auto _ : state) {
        sendPacket(&result, &toClient, &bytes, &size);
        for (int got = 0; got == 0;) {
            PollNetwork();
            const int32_t id = DrainDataEvents(&got);
            if (got > 0) serverSide = id;
        }
        RValue_MakeReal(&toServer, serverSide);
        sendPacket(&result, &toServer, &bytes, &size);
        for (int got = 0; got == 0;) {
            PollNetwork();
            DrainDataEvents(&got);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    RValue_Free(&b);
    Network_Shutdown();
    DS_FreeAll();
    BufferTable_Reset();
    Code_Function_Free();
}

void BM_WebSocketClientEcho(benchmark::State& state)
{
    Echo(state, eSocketType_ws, eSocketType_ws, "ws://127.0.0.1/");
}

void BM_FramedTcpEcho(benchmark::State& state)
{
    Echo(state, eSocketType_tcp, eSocketType_tcp, "127.0.0.1");
}

// Arguments: the idle UDP sockets open, and the slot of the first (the slots below it were taken
// and freed again).
void BM_IdlePoll(benchmark::State& state)
{
    DummyConsole quiet;
    ConsoleRedirect redirect(g_DebugConsole, &quiet);
    Code_Function_Free();
    RegisterNetworkFunctions();
    const BenchBuiltin createSocket("network_create_socket");
    const BenchBuiltin destroy("network_destroy");
    RValue result, udp, handle;
    RValue_MakeReal(&udp, eSocketType_udp);
    const int32_t first = int32_t(state.range(1));
    for (int32_t i = 0; i < first + int32_t(state.range(0)); ++i) createSocket(&result, &udp);
    for (int32_t i = 0; i < first; ++i) {
        RValue_MakeReal(&handle, i);
        destroy(&result, &handle);
    }
    int32_t open = 0;
    for (int32_t i = 0; i < kSocketTableSize; ++i) open += SocketTable_Entry(i)->inUse ? 1 : 0;
    if (open != int32_t(state.range(0))) state.SkipWithError("the sockets did not open");
    for (auto _ : state) PollNetwork();
    state.SetItemsProcessed(int64_t(state.iterations()));
    Network_Shutdown();
    Code_Function_Free();
}

// 64 KB packets (256 MB at the minimum time below) and 100-byte packets.
BENCHMARK(BM_RunnerFramedPackets)->Arg(64 << 10)->Arg(100)->MinTime(1.0);
BENCHMARK(BM_PlainSendRecv)->Arg(64 << 10)->Arg(100)->MinTime(1.0);
BENCHMARK(BM_WebSocketClientEcho)->Arg(1024)->MinTime(1.0);
BENCHMARK(BM_FramedTcpEcho)->Arg(100)->Arg(1024)->Arg(16 << 10)->MinTime(1.0);
BENCHMARK(BM_PlainEcho)->Arg(100)->Arg(1024)->Arg(16 << 10)->MinTime(1.0);
BENCHMARK(BM_IdlePoll)->ArgNames({"sockets", "first"})->Args({0, 0})->Args({1, 0})->Args({8, 0})->Args({1, 1000});

} // namespace
