#pragma once
// UdpShim: a datagram proxy on 127.0.0.1 between two endpoints, with seeded loss, delay, jitter,
// reordering, duplication and corruption, and copies of its caller's making sent beside each
// datagram (what a hostile sender on the path adds). Endpoint A sends to PortForA() and B to
// PortForB(); what A sends reaches B from PortForB(), so B's answers to their sender come back to
// A through the shim, and the other way round.
//
// It runs on no thread and never waits: Pump(now) reads what has arrived and forwards what is
// due at the caller's time (microseconds, any clock, fake ones included). The same seed and the
// same arrivals at the same times give the same faults.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct UdpShimFaults {
    double loss = 0;      // chance a datagram is dropped
    int64_t delay = 0;    // microseconds every datagram waits
    int64_t jitter = 0;   // up to this many microseconds more, uniformly
    double reorder = 0;   // chance a datagram waits a further delay + jitter, so later ones pass it
    double duplicate = 0; // chance a datagram is forwarded twice
    double corrupt = 0;   // chance one bit of the datagram is flipped
};

class UdpShim {
public:
    enum Side { kFromA = 0, kFromB = 1 };

    // Both ports are bound now; the endpoints' ports are given by SetEndpoints before traffic.
    UdpShim(const UdpShimFaults& faults, uint32_t seed) : m_faults(faults), m_random(seed)
    {
        for (int& fd : m_fds) {
            fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
            const sockaddr_in address = Loopback(0);
            bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
    }
    ~UdpShim()
    {
        for (int fd : m_fds)
            if (fd >= 0) close(fd);
    }
    UdpShim(const UdpShim&) = delete;
    UdpShim& operator=(const UdpShim&) = delete;

    void SetEndpoints(int portA, int portB)
    {
        m_endpoint[kFromA] = portA;
        m_endpoint[kFromB] = portB;
    }
    int PortForA() const { return LocalPort(m_fds[kFromA]); }
    int PortForB() const { return LocalPort(m_fds[kFromB]); }
    // Sees every datagram as it arrives, before any fault (the side it came from, its bytes).
    void Observe(std::function<void(Side, const std::string&)> observer) { m_observer = std::move(observer); }
    // Makes the copies sent right after each datagram that arrives, whatever the faults do to the
    // datagram itself (the side it came from, its bytes).
    using CopyMaker = std::function<std::vector<std::string>(Side, const std::string&)>;
    void AddCopies(CopyMaker copies) { m_copies = std::move(copies); }

    // Reads every datagram waiting, then forwards those due by now.
    void Pump(int64_t now)
    {
        for (int side = 0; side < 2; ++side) Receive(Side(side), now);
        std::vector<HeldDatagram> later;
        std::stable_sort(m_held.begin(), m_held.end(),
                         [](const HeldDatagram& a, const HeldDatagram& b) { return a.due < b.due; });
        for (HeldDatagram& held : m_held) {
            if (held.due > now) {
                later.push_back(std::move(held));
                continue;
            }
            // From the other side's port, to the other side's endpoint.
            const int out = held.from == kFromA ? kFromB : kFromA;
            const sockaddr_in to = Loopback(m_endpoint[out]);
            sendto(m_fds[out], held.bytes.data(), held.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
            ++m_forwarded[held.from];
            if (held.corrupted) ++m_corrupted[held.from];
            if (held.copy) ++m_copiesSent[held.from];
        }
        m_held = std::move(later);
    }

    int64_t Arrived(Side side) const { return m_arrived[side]; }
    // Datagrams sent on, the copies among them.
    int64_t Forwarded(Side side) const { return m_forwarded[side]; }
    int64_t Copies(Side side) const { return m_copiesSent[side]; }
    // Datagrams forwarded with a flipped bit.
    int64_t Corrupted(Side side) const { return m_corrupted[side]; }
    // The caller's time of the last datagram that arrived from either side; -1 before any.
    int64_t LastArrival() const { return m_lastArrival; }
    size_t Waiting() const { return m_held.size(); }

private:
    struct HeldDatagram {
        Side from;
        std::string bytes;
        int64_t due;
        bool corrupted;
        bool copy = false;
    };

    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static int LocalPort(int fd)
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    bool Chance(double p) { return p > 0 && std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    int64_t Wait()
    {
        const int64_t extra = m_faults.jitter > 0 ? std::uniform_int_distribution<int64_t>(0, m_faults.jitter)(m_random)
                                                  : 0;
        return m_faults.delay + extra;
    }

    void Receive(Side side, int64_t now)
    {
        char chunk[65536];
        for (;;) {
            const ssize_t got = recv(m_fds[side], chunk, sizeof chunk, 0);
            if (got < 0) return;
            std::string bytes(chunk, size_t(got));
            ++m_arrived[side];
            m_lastArrival = now;
            if (m_observer) m_observer(side, bytes);
            // The copies follow the datagram, at its time; its loss does not take them.
            int64_t copiesDue = now + m_faults.delay;
            if (!Chance(m_faults.loss)) {
                const bool corrupted = !bytes.empty() && Chance(m_faults.corrupt);
                if (corrupted) {
                    const size_t bit = std::uniform_int_distribution<size_t>(0, bytes.size() * 8 - 1)(m_random);
                    bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
                }
                const int copies = Chance(m_faults.duplicate) ? 2 : 1;
                for (int i = 0; i < copies; ++i) {
                    int64_t due = now + Wait();
                    if (Chance(m_faults.reorder)) due += Wait() + 1;
                    if (i == 0) copiesDue = due;
                    m_held.push_back(HeldDatagram{side, bytes, due, corrupted});
                }
            }
            if (m_copies)
                for (std::string& copy : m_copies(side, std::string(chunk, size_t(got))))
                    m_held.push_back(HeldDatagram{side, std::move(copy), copiesDue, false, true});
        }
    }

    UdpShimFaults m_faults;
    std::mt19937 m_random;
    int m_fds[2] = {-1, -1};
    int m_endpoint[2] = {0, 0};
    std::vector<HeldDatagram> m_held;
    std::function<void(Side, const std::string&)> m_observer;
    CopyMaker m_copies;
    int64_t m_arrived[2] = {0, 0};
    int64_t m_forwarded[2] = {0, 0};
    int64_t m_corrupted[2] = {0, 0};
    int64_t m_copiesSent[2] = {0, 0};
    int64_t m_lastArrival = -1;
};
