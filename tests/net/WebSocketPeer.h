#pragma once
// An independent WebSocket server for the client's tests: Debian's python3 with
// python3-websockets, in a process of its own on 127.0.0.1, plain and over TLS with certificates
// the tests make with Debian's openssl command. It echoes each message in its kind; "fragments"
// is answered by a message in three fragments, "ping" by a ping and, once its pong came,
// "pong came", "protocol?" by the Sec-WebSocket-Protocol the client asked for, "close" by a close.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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
    explicit WebSocketPeer(const std::vector<std::string>& chains = {})
    {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            // The server's own reports of clients that went away are no part of the tests.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            std::vector<const char*> argv{"/usr/bin/python3", "-c", kWebSocketPeerScript};
            for (const std::string& chain : chains) argv.push_back(chain.c_str());
            argv.push_back(nullptr);
            execv(argv[0], const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        pollfd entry{out[0], POLLIN, 0};
        char byte;
        while (line.find('\n') == std::string::npos && poll(&entry, 1, 30000) > 0 && read(out[0], &byte, 1) == 1)
            line += byte;
        close(out[0]);
        std::istringstream words(line);
        for (int port; words >> port;) m_ports.push_back(port);
    }
    ~WebSocketPeer()
    {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    WebSocketPeer(const WebSocketPeer&) = delete;
    WebSocketPeer& operator=(const WebSocketPeer&) = delete;

    const std::vector<int>& Ports() const { return m_ports; }

private:
    pid_t m_pid = -1;
    std::vector<int> m_ports;
};

// A CA and certificates it signs, made with the openssl command in a folder of their own
// (removed afterwards); each chain is named by its path without ".pem" and ".key".
class TestCertificates {
public:
    TestCertificates()
    {
        char folder[] = "/tmp/twl-certs-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        m_folder = folder;
        m_made = Ca("ca") && Ca("stranger") && Leaf("ip", "ca", "IP:127.0.0.1") &&
                 Leaf("other", "ca", "DNS:other.example") && Leaf("unknown", "stranger", "IP:127.0.0.1");
    }
    ~TestCertificates()
    {
        if (!m_folder.empty()) std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    bool Made() const { return m_made; }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

private:
    bool Run(const std::string& command) const
    {
        return std::system(("cd '" + m_folder + "' && { " + command + "; } >/dev/null 2>&1").c_str()) == 0;
    }
    bool Ca(const char* name) const
    {
        return Run(std::string("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 ") +
                   "-subj '/CN=" + name + " test CA' -keyout " + name + ".key -out " + name + ".pem");
    }
    bool Leaf(const char* name, const char* ca, const char* altName) const
    {
        const std::string n = name;
        return Run("printf 'subjectAltName=" + std::string(altName) + "\\n' > " + n + ".ext") &&
               Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + n + " -keyout " +
                   n + ".key -out " + n + ".csr") &&
               Run("openssl x509 -req -in " + n + ".csr -CA " + ca + ".pem -CAkey " + ca +
                   ".key -CAcreateserial -days 2 -extfile " + n + ".ext -out " + n + ".pem");
    }

    std::string m_folder;
    bool m_made = false;
};
