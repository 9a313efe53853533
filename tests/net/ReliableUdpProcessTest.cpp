// Reliable UDP between two processes through the datagram shim: this test's process and a child
// forked from it, each with its own socket table, sequence counter and fake clock, stepped in
// lockstep over a pipe so that both clocks move together. Each side sends 1,000 numbered 10-byte
// payloads; with 30% loss both ways (and delay, jitter, reordering, duplication and flipped bits)
// each must arrive exactly once, and once nothing is left unacknowledged the wire must go quiet.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/UdpShim.h"
#include "NetTestSupport.h"
#include "core/CRC32.h"
#include "net/ReliableUdp.h"

namespace {

constexpr int kPayloads = 1000;
constexpr int kSendsPerStep = 10;
constexpr int64_t kStep = 20'000;
constexpr int kMaxSteps = 8000;

// What one side reports after a step.
struct StepReport {
    uint32_t pending = 0;
    uint32_t distinct = 0;
    uint32_t delivered = 0;
    uint32_t misdelivered = 0;
};

// One endpoint: a reliable socket that sends its payloads ten a step and counts what arrives.
class Endpoint {
public:
    Endpoint(char letter, char peerLetter) : m_letter(letter), m_peerLetter(peerLetter), m_seen(kPayloads, 0)
    {
        std::vector<TV> args{TV::Real(1), TV::Real(0)};
        m_socket = CallBuiltinByName("network_create_socket_ext", args).get()->val;
        std::vector<TV> on{TV::Real(2), TV::Real(m_socket)};
        CallBuiltinByName("network_set_config", on);
        m_port = SocketTable_Entry(int32_t(m_socket))->socket->m_port;
        m_buffer = CreateBuffer(16, 0, 1);
    }
    int Port() const { return m_port; }

    StepReport Step(FakeClock& clock, int shimPort)
    {
        for (int i = 0; i < kSendsPerStep && m_sent < kPayloads; ++i, ++m_sent) {
            char text[16];
            std::snprintf(text, sizeof text, "%c%09d", m_letter, m_sent);
            std::memcpy(GetIBuffer(m_buffer)->m_data, text, 10);
            std::vector<TV> args{TV::Real(m_socket), TV::String("127.0.0.1"), TV::Real(shimPort), TV::Real(m_buffer),
                                 TV::Real(10)};
            CallBuiltinByName("network_send_udp", args);
        }
        PollNetwork();
        for (const NetEvent& event : TakeNetEvents()) {
            if (event["type"] != "3") continue;
            ++m_report.delivered;
            const int index = event.payload.size() == 10 && event.payload[0] == m_peerLetter
                                  ? std::atoi(event.payload.c_str() + 1)
                                  : -1;
            if (index < 0 || index >= kPayloads) {
                ++m_report.misdelivered;
                continue;
            }
            if (m_seen[size_t(index)]++ == 0) ++m_report.distinct;
        }
        m_report.pending = uint32_t(ReliableUdp_PendingCount(int32_t(m_socket)));
        clock.Advance(kStep);
        return m_report;
    }

private:
    char m_letter;
    char m_peerLetter;
    double m_socket = -1;
    int m_port = 0;
    int32_t m_buffer = -1;
    int m_sent = 0;
    std::vector<int> m_seen;
    StepReport m_report;
};

bool ReadAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

// The child's side: its port first, then one report for each step asked, until the pipe closes.
[[noreturn]] void RunChild(FakeClock& clock, int commands, int reports, int shimPort)
{
    Endpoint endpoint('b', 'a');
    const int port = endpoint.Port();
    if (write(reports, &port, sizeof port) != sizeof port) _exit(1);
    char command;
    while (ReadAll(commands, &command, 1)) {
        const StepReport report = endpoint.Step(clock, shimPort);
        if (write(reports, &report, sizeof report) != sizeof report) _exit(1);
    }
    _exit(0);
}

class ReliableUdpProcesses : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        ReliableUdp_Reset();
    }
    void TearDown() override
    {
        if (m_child > 0) {
            close(m_commands);
            close(m_reports);
            int status = 0;
            if (waitpid(m_child, &status, 0) != m_child) kill(m_child, SIGKILL);
        }
        NetFixture::TearDown();
        ReliableUdp_Reset();
    }

    pid_t m_child = -1;
    int m_commands = -1;
    int m_reports = -1;
};

TEST_F(ReliableUdpProcesses, EveryPayloadArrivesOnceThroughLossAndThenTheWireFallsQuiet)
{
    UdpShim shim({.loss = 0.3, .delay = 15'000, .jitter = 10'000, .reorder = 0.1, .duplicate = 0.05, .corrupt = 0.02},
                 118);
    std::vector<std::string> firstFromChild;
    shim.Observe([&](UdpShim::Side side, const std::string& bytes) {
        if (side == UdpShim::kFromB && firstFromChild.empty()) firstFromChild.push_back(bytes);
    });
    int commands[2], reports[2];
    ASSERT_EQ(pipe(commands), 0);
    ASSERT_EQ(pipe(reports), 0);
    // The child starts before this process makes a socket, so neither table holds the other's.
    m_child = fork();
    ASSERT_GE(m_child, 0);
    if (m_child == 0) {
        close(commands[1]);
        close(reports[0]);
        RunChild(m_clock, commands[0], reports[1], shim.PortForB());
    }
    close(commands[0]);
    close(reports[1]);
    m_commands = commands[1];
    m_reports = reports[0];

    int childPort = 0;
    ASSERT_TRUE(ReadAll(m_reports, &childPort, sizeof childPort));
    Endpoint endpoint('a', 'b');
    shim.SetEndpoints(endpoint.Port(), childPort);

    StepReport mine, theirs;
    int64_t settled = -1;
    int steps = 0;
    for (; steps < kMaxSteps; ++steps) {
        const char step = 's';
        ASSERT_EQ(write(m_commands, &step, 1), 1);
        ASSERT_TRUE(ReadAll(m_reports, &theirs, sizeof theirs));
        mine = endpoint.Step(m_clock, shim.PortForA());
        shim.Pump(m_clock.Peek());
        const bool done = mine.distinct == kPayloads && theirs.distinct == kPayloads && mine.pending == 0 &&
                          theirs.pending == 0;
        if (done && settled < 0) settled = m_clock.Peek();
        if (settled >= 0 && m_clock.Peek() - settled > 10'000'000) break;
    }
    ASSERT_GE(settled, 0) << "after " << steps << " steps: received " << mine.distinct << " and " << theirs.distinct
                          << ", pending " << mine.pending << " and " << theirs.pending;
    for (const StepReport& side : {mine, theirs}) {
        EXPECT_EQ(side.delivered, uint32_t(kPayloads));
        EXPECT_EQ(side.misdelivered, 0u);
    }
    EXPECT_LE(shim.LastArrival() - settled, 5'000'000) << "datagrams still flowing after everything was acknowledged";
    // The faults did happen, and each flipped bit that reached this side was reported once.
    EXPECT_GT(shim.Arrived(UdpShim::kFromA) - shim.Forwarded(UdpShim::kFromA), 200);
    size_t crcLines = 0;
    for (size_t at = 0; (at = m_debug.GetText().find("RELY: crc on incoming", at)) != std::string::npos; ++at)
        ++crcLines;
    EXPECT_EQ(crcLines, size_t(shim.Corrupted(UdpShim::kFromB)));
    EXPECT_GT(crcLines, 0u);
    EXPECT_NE(m_debug.GetText().find("Already received packet"), std::string::npos);
    // The child's first datagram: its process's first sequence, 12 header bytes and 10 of payload.
    ASSERT_EQ(firstFromChild.size(), 1u);
    ASSERT_EQ(firstFromChild[0].size(), 22u);
    EXPECT_EQ(firstFromChild[0].substr(4, 8), std::string("\1\0\0\0\1\0\0\0", 8));
    EXPECT_EQ(firstFromChild[0].substr(12), "b000000000");
}

} // namespace
