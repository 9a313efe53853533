#pragma once
// An independent WebSocket server for the client's tests: Debian's python3 with
// python3-websockets, in a process of its own on 127.0.0.1, plain and over TLS with certificates
// the tests make with Debian's openssl command. It echoes each message in its kind; "fragments"
// is answered by a message in three fragments, "ping" by a ping and, once its pong came,
// "pong came", "protocol?" by the Sec-WebSocket-Protocol the client asked for, "close" by a close.

#include <sstream>
#include <string>
#include <vector>

#include "PythonPeer.h"

inline const char kWebSocketPeerScript[] = R"PY(
import asyncio, ssl, sys
import websockets

async def serve(socket):
    async for message in socket:
        if message == "fragments":
            await socket.send(["hello", " frag", "ments"])
        elif message == "ping":
            await (await socket.ping(b"are you there"))
            await socket.send("pong came")
        elif message == "protocol?":
            await socket.send(socket.request_headers.get("Sec-WebSocket-Protocol", "(none)"))
        elif message == "close":
            await socket.close()
        else:
            await socket.send(message)

async def main():
    servers = [await websockets.serve(serve, "127.0.0.1", 0, max_size=None, compression=None)]
    for chain in sys.argv[1:]:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(chain + ".pem", chain + ".key")
        servers.append(await websockets.serve(serve, "127.0.0.1", 0, ssl=context, max_size=None, compression=None))
    print(" ".join(str(s.sockets[0].getsockname()[1]) for s in servers), flush=True)
    await asyncio.Future()

asyncio.run(main())
)PY";

// The server process; Ports() empty when it did not start.
class WebSocketPeer {
public:
    // chains: certificate files without their ".pem" and ".key", one TLS server each.
    explicit WebSocketPeer(const std::vector<std::string>& chains = {}) : m_process(Arguments(chains))
    {
        std::istringstream words(m_process.FirstLine());
        for (int port; words >> port;) m_ports.push_back(port);
    }

    const std::vector<int>& Ports() const { return m_ports; }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& chains)
    {
        std::vector<std::string> arguments{"-c", kWebSocketPeerScript};
        arguments.insert(arguments.end(), chains.begin(), chains.end());
        return arguments;
    }

    PythonPeer m_process;
    std::vector<int> m_ports;
};
