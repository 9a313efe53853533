#pragma once
// FakeNetwork: datagram sockets for the rollback transport that meet in memory on 127.0.0.1,
// with a delay in milliseconds of the core's clock and a filter that can drop or hold back any
// datagram, so that peers, the relay and their faults play out exactly on a fake clock.

#include <arpa/inet.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "net/rollback/RollbackLog.h"
#include "net/rollback/UdpSocket.h"

class FakeNetwork {
public:
    struct Datagram {
        SocketAddress from;
        SocketAddress to;
        std::vector<uint8_t> bytes;
        uint32_t due = 0; // ms of the core's clock
    };

    // True drops the datagram.
    std::function<bool(const Datagram&)> drop;
    // Milliseconds every datagram takes.
    uint32_t delay = 0;
    std::vector<Datagram> sent;

    static SocketAddress Loopback(uint16_t port) { return SocketAddress{htonl(INADDR_LOOPBACK), port}; }

    class Socket final : public rollback::UdpBackend {
    public:
        Socket(FakeNetwork* network, uint16_t port) : m_network(network), m_port(port) { network->m_sockets[port] = this; }
        ~Socket() override { m_network->m_sockets.erase(m_port); }
        void SendTo(const uint8_t* buffer, int length, int, const SocketAddress& destination) override
        {
            m_network->Send(Datagram{Loopback(m_port), destination, std::vector<uint8_t>(buffer, buffer + length)});
        }
        int RecvFrom(uint8_t* buffer, SocketAddress* source, int capacity) override
        {
            const uint32_t now = rollback::NowMilliseconds();
            for (auto it = inbox.begin(); it != inbox.end(); ++it) {
                if (int32_t(now - it->due) < 0) continue;
                const int length = int(it->bytes.size());
                std::copy(it->bytes.begin(), it->bytes.begin() + std::min(length, capacity), buffer);
                *source = it->from;
                inbox.erase(it);
                return length;
            }
            return -1;
        }
        std::deque<Datagram> inbox;

    private:
        FakeNetwork* m_network;
        uint16_t m_port;
    };

    std::unique_ptr<rollback::UdpBackend> Open(uint16_t port) { return std::make_unique<Socket>(this, port); }
    Socket* At(uint16_t port) { return m_sockets.count(port) != 0 ? m_sockets[port] : nullptr; }

    // Puts a datagram in a socket's inbox as if it came from source.
    void Inject(uint16_t to, uint16_t from, std::vector<uint8_t> bytes)
    {
        if (Socket* socket = At(to))
            socket->inbox.push_back(Datagram{Loopback(from), Loopback(to), std::move(bytes), rollback::NowMilliseconds()});
    }

private:
    void Send(Datagram datagram)
    {
        datagram.due = rollback::NowMilliseconds() + delay;
        sent.push_back(datagram);
        if (drop && drop(datagram)) return;
        if (datagram.to.address != htonl(INADDR_LOOPBACK)) return;
        if (Socket* socket = At(datagram.to.port)) socket->inbox.push_back(std::move(datagram));
    }

    std::map<uint16_t, Socket*> m_sockets;
};
