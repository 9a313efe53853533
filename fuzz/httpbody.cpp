// Fuzz target: HTTP responses as the request list hands them to scripts. Byte 0 picks the
// built-in that asks (http_get: the body as the result text; http_get_file: the body written to a
// file of the save area; http_request into an empty buffer: the body written into it); the rest
// is the whole response a server on 127.0.0.1 sends back (status line, headers, body; the
// connection closed after it). The transfer runs as the client runs it (libcurl on a worker, the
// header lines into their map, the body gathered under its limits), and the completed record's
// handler builds the async_load map the asynchronous event would give a script, whose entries
// are then read back. Every map, buffer and file goes after each input.
//
// Seeds: "-write_seeds=<folder>" writes responses with a length, chunked, without a length, an
// error status, repeated headers and a cut body, for each built-in (fuzz/README.md).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FuzzSupport.h"
#include "core/FunctionTable.h"
#include "core/IBuffer.h"
#include "core/RValue.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "net/HttpBuiltins.h"
#include "net/HttpClient.h"
#include "platform/Mutex.h"

namespace {

namespace fs = std::filesystem;

// Answers every connection with the current response, then closes it.
class ResponseServer {
public:
    ResponseServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(m_listen, 16) != 0)
            std::abort();
        m_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/fuzz";
        std::thread([this] { Serve(); }).detach();
    }
    const std::string& Url() const { return m_url; }
    void Set(std::string response)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_response = std::move(response);
    }

private:
    void Serve()
    {
        for (;;) {
            const int connection = accept(m_listen, nullptr, nullptr);
            if (connection < 0) continue;
            // The request's head, then the answer, whatever the request asked.
            std::string head;
            char chunk[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(connection, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                head.append(chunk, size_t(n));
            }
            std::string response;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                response = m_response;
            }
            for (size_t at = 0; at < response.size();) {
                const ssize_t n = send(connection, response.data() + at, response.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += size_t(n);
            }
            shutdown(connection, SHUT_RDWR);
            close(connection);
        }
    }

    int m_listen = -1;
    std::string m_url;
    std::mutex m_mutex;
    std::string m_response;
};

ResponseServer* s_server = nullptr;
fs::path s_root;
volatile uint32_t g_sink = 0;

void WriteSeeds(const std::string& folder)
{
    const std::string responses[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Twice: a\r\nX-Twice: "
        "b\r\n\r\n4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n",
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nno length, to the close",
        "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nnot found",
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\ncut short",
    };
    int n = 0;
    for (char kind : {'\0', '\1', '\2'})
        for (const std::string& response : responses) {
            const std::string seed = std::string(1, kind) + response;
            Fuzz_WriteFile(folder + "/response" + std::to_string(n++) + ".http",
                           std::vector<uint8_t>(seed.begin(), seed.end()));
        }
}

double CallBuiltin(const char* name, std::vector<RValue> args)
{
    const int32_t index = Function_FindBuiltin(name);
    if (index < 0) std::abort();
    std::vector<RValue*> borrowed;
    for (RValue& arg : args) borrowed.push_back(&arg);
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltinByIndex(nullptr, nullptr, &result, int(args.size()), index, borrowed.data());
    for (RValue& arg : args) RValue_Free(&arg);
    const double value = result.Kind() == VALUE_REAL ? result.val : -1;
    RValue_Free(&result);
    return value;
}

RValue Text(const char* text)
{
    RValue value;
    RValue_MakeString(&value, text);
    return value;
}

RValue Number(double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    return value;
}

// The record once its transfer is complete, taken off the list; null when it never completes
// (the server closes at once, so only a stalled machine gets there).
HTTP_REQ_CONTEXT* Completed(int32_t id)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        HTTP_CheckThreads();
        {
            MutexGuard lock(HttpMutex_Get());
            for (HTTP_REQ_CONTEXT** link = &g_pHttpHead; *link != nullptr; link = &(*link)->m_next) {
                HTTP_REQ_CONTEXT* request = *link;
                if (request->m_id != id || request->m_status != HTTP_STATUS_COMPLETE) continue;
                *link = request->m_next;
                return request;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nullptr;
}

uint32_t ReadBack(int32_t map)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* found = GetDsMapByIndex(map);
    if (found == nullptr) return 0;
    uint32_t sum = 0;
    for (const DsMapNode* node = found->First(); node != nullptr; node = found->Next(node)) {
        if (node->value.Kind() == VALUE_STRING && node->value.AsString() != nullptr)
            sum += uint32_t(std::strlen(node->value.AsString()));
        else if (node->value.Kind() == VALUE_REAL)
            sum += uint32_t(int64_t(node->value.val));
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    setenv("NO_PROXY", "127.0.0.1", 1);
    BufferTable_InitLocks();
    RegisterHttpFunctions();
    s_root = Fuzz_ScratchFolder("fuzz_httpbody");
    fs::create_directories(s_root / "save");
    LoadSave_SetDirectories(s_root.c_str(), (s_root / "save").c_str());
    s_server = new ResponseServer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 1 || size > (1 << 16)) return 0;
    s_server->Set(std::string(reinterpret_cast<const char*>(input) + 1, size - 1));
    const char* url = s_server->Url().c_str();
    double id = -1;
    switch (input[0] % 3) {
    case 0:
        id = CallBuiltin("http_get", {Text(url)});
        break;
    case 1:
        id = CallBuiltin("http_get_file", {Text(url), Text("response.bin")});
        break;
    default: {
        const int32_t buffer = CreateBuffer(16, BUFFER_GROW, 1); // the body fits whatever its size
        id = CallBuiltin("http_request", {Text(url), Text("GET"), Number(-1), Number(buffer)});
        break;
    }
    }
    if (id < 0) std::abort();
    HTTP_REQ_CONTEXT* request = Completed(int32_t(id));
    if (request == nullptr) std::abort();
    int32_t map = -1;
    if (request->m_resultFunction != nullptr) request->m_resultFunction(request, request->m_userData, &map);
    g_sink = ReadBack(map) + ReadBack(request->m_headerMap);
    if (request->m_cleanupFunction != nullptr) request->m_cleanupFunction(request);
    delete request;
    DS_FreeAll();
    BufferTable_FreeAll();
    std::error_code error;
    fs::remove(s_root / "save" / "response.bin", error);
    return 0;
}
