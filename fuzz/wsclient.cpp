// Fuzz target: the WebSocket client fed a server's bytes in reads of any sizes over a socket pair:
// the upgrade answer (a good 101 with the key's accept value, or bytes of the input), then frames.
// Nothing may crash, no message handed out may pass the cap, and the client's queue stays bounded.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "net/PacketFraming.h"
#include "net/WebSocketClient.h"
#include "net/WebSocketFrames.h"

namespace {

void WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent <= 0) return;
        data += sent;
        size -= size_t(sent);
    }
}

// The request's key, read from the server's end of the pair.
std::string ReadKey(int fd)
{
    char request[4096];
    const ssize_t got = recv(fd, request, sizeof request, MSG_DONTWAIT);
    if (got <= 0) return "";
    const std::string text(request, size_t(got));
    const size_t at = text.find("Sec-WebSocket-Key: ");
    if (at == std::string::npos) return "";
    const size_t end = text.find("\r\n", at);
    return text.substr(at + 19, end - at - 19);
}

void Drain(WebSocketClient& client)
{
    const uint8_t* data;
    size_t size;
    bool text;
    for (int i = 0; i < 64 && client.Poll(&data, &size, &text); ++i)
        if (size > kPacketCap) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_setUp = [] {
        Fuzz_QuietConsoles();
        return true;
    }();
    (void)s_setUp;
    if (size < 1) return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return 0;
    WebSocketUrl url;
    ParseWebSocketUrl("ws://127.0.0.1/", false, &url);
    auto client = WebSocketClient_CreateOnStream(0, pair[0], url, (data[0] & 2) != 0 ? "chat" : "");
    const std::string key = ReadKey(pair[1]);
    if ((data[0] & 1) != 0) {
        const std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Accept: " +
                                   WebSocket_AcceptValue(key.data(), key.size()) + "\r\n\r\n";
        WriteAll(pair[1], reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
        client->GetConnectState();
    }
    // Each read: one length byte, then that many bytes (or what is left).
    size_t at = 1;
    while (at < size) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        WriteAll(pair[1], data + at, length);
        at += length;
        if (client->GetConnectState() == kWebSocketConnected) {
            Drain(*client);
            const uint8_t echo[3] = {1, 2, 3};
            client->Send(echo, sizeof echo, (length & 1) != 0);
        }
        // What the client sends is read and dropped, so its writes never block on a full pair.
        char sink[65536];
        while (recv(pair[1], sink, sizeof sink, MSG_DONTWAIT) > 0) {}
    }
    client.reset();
    close(pair[1]);
    return 0;
}
