// The peer endpoint: synchronisation in five round trips (the early peer answered at once, stale
// replies refused), the magic and sequence checks, simulated latency, the frame-delay
// recommendation, acknowledgements, the cap on unacknowledged inputs, silence and its events,
// and refused input runs.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FakeNetwork.h"
#include "LogCapture.h"
#include "net/rollback/RollbackRandom.h"
#include "net/rollback/UdpProtocol.h"
#include "platform/FakeClock.h"

using namespace rollback;

namespace {

// One machine's side: its transport and one endpoint for the peer at peerPort.
struct Side : Udp::Callbacks {
    Side(FakeNetwork& network, uint16_t port, uint16_t peerPort, int32_t queue)
    {
        udp.Init(network.Open(port), &poll, this);
        endpoint.Init(&udp, &poll, queue, FakeNetwork::Loopback(peerPort).address, peerPort, status, 0);
        endpoint.SetInputSize(1);
    }
    void OnMsg(const SocketAddress& source, const uint8_t* message, int length) override
    {
        if (endpoint.HandlesMsg(source, message, length)) endpoint.OnMsg(message, length);
    }
    std::vector<UdpProtocolEvent::Type> Events()
    {
        std::vector<UdpProtocolEvent::Type> types;
        UdpProtocolEvent event;
        while (endpoint.GetEvent(&event)) {
            types.push_back(event.type);
            if (event.type == UdpProtocolEvent::Input) inputs.push_back(event.input);
        }
        return types;
    }
    Poll poll;
    Udp udp;
    ConnectStatus status[UDP_MSG_MAX_PLAYERS];
    UdpProtocol endpoint;
    std::vector<GameInput> inputs;
};

class EndpointFixture : public testing::Test {
protected:
    EndpointFixture() : scoped(clock)
    {
        RollbackRandom_Seed(5);
        AdvanceMs(10'000);
    }
    void AdvanceMs(int64_t ms) { clock.Advance(ms * 1000); }
    int Count(uint16_t fromPort, uint8_t type) const
    {
        int count = 0;
        for (const auto& datagram : network.sent)
            if (datagram.from.port == fromPort && datagram.bytes.size() > 9 && datagram.bytes[9] == type) ++count;
        return count;
    }
    // Pumps both sides every step ms until done or the time is up.
    template <typename Done> void Run(Side& a, Side& b, int64_t limitMs, Done done, int64_t stepMs = 5)
    {
        for (int64_t t = 0; t < limitMs && !done(); t += stepMs) {
            a.poll.Pump();
            b.poll.Pump();
            AdvanceMs(stepMs);
        }
    }
    void Synchronise(Side& a, Side& b)
    {
        a.endpoint.Synchronize();
        b.endpoint.Synchronize();
        Run(a, b, 1000, [&] { return a.endpoint.IsRunning() && b.endpoint.IsRunning(); });
        ASSERT_TRUE(a.endpoint.IsRunning());
        ASSERT_TRUE(b.endpoint.IsRunning());
    }
    // A message from b to a written by hand, with b's magic.
    std::vector<uint8_t> FromB(Side& b, UdpMsg msg, uint16_t sequence)
    {
        msg.hdr.magic = b.endpoint.MagicNumber();
        msg.hdr.sequence_number = sequence;
        std::vector<uint8_t> bytes(kUdpMsgMaxBytes);
        bytes.resize(size_t(UdpMsg_Write(msg, bytes.data(), int(bytes.size()))));
        return bytes;
    }

    FakeClock clock{1'000'000};
    ScopedClockSource scoped;
    FakeNetwork network;
};

GameInput Input(int32_t generation, int32_t frame, uint8_t byte)
{
    GameInput input;
    input.Init(&byte, 1);
    input.generation = generation;
    input.frame = frame;
    return input;
}

} // namespace

TEST_F(EndpointFixture, SynchronisesInFiveRoundTripsWithEvents)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    const std::vector<UdpProtocolEvent::Type> expected = {
        UdpProtocolEvent::Connected,     UdpProtocolEvent::Synchronizing, UdpProtocolEvent::Synchronizing,
        UdpProtocolEvent::Synchronizing, UdpProtocolEvent::Synchronizing, UdpProtocolEvent::Synchronized};
    EXPECT_EQ(a.Events(), expected);
    EXPECT_EQ(b.Events(), expected);
    EXPECT_TRUE(a.endpoint.IsConnected());
}

TEST_F(EndpointFixture, EarlyPeersRequestIsAnsweredAtOnce)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    a.endpoint.Synchronize();
    a.poll.Pump();
    AdvanceMs(1000);
    a.poll.Pump(); // a waits for its retry
    EXPECT_EQ(Count(7000, UdpMsg_SyncRequest), 1);
    AdvanceMs(2000); // b starts 3 seconds later
    b.endpoint.Synchronize();
    a.poll.Pump(); // b's request: a answers, and its own request goes in the same poll
    EXPECT_EQ(Count(7000, UdpMsg_SyncReply), 1);
    EXPECT_EQ(Count(7000, UdpMsg_SyncRequest), 2);
}

TEST_F(EndpointFixture, StaleReplyIsRefusedAndCountsNoRoundTrip)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    LogCapture log;
    a.endpoint.Synchronize();
    UdpMsg reply(UdpMsg_SyncReply);
    reply.sync_reply.random_reply = 0x10000; // no 16-bit request carries it
    network.Inject(7000, 7001, FromB(b, reply, 0));
    a.poll.Pump();
    EXPECT_TRUE(a.Events().empty());
    EXPECT_FALSE(a.endpoint.IsConnected());
    EXPECT_NE(log.Text().find("Keep looking...\n"), std::string::npos);
}

TEST_F(EndpointFixture, InputBeforeSynchronisationIsRejected)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    a.endpoint.Synchronize();
    UdpMsg input(UdpMsg_Input);
    network.Inject(7000, 7001, FromB(b, input, 0));
    a.poll.Pump();
    EXPECT_EQ(a.endpoint.RejectedMessages(), 1);
    EXPECT_TRUE(a.Events().empty());
}

TEST_F(EndpointFixture, SequenceWindow)
{
    const struct {
        uint16_t first, second;
        bool secondAccepted;
    } cases[] = {{65530, 3, true}, {3, 65530, false}, {100, 100, true}, {0, 32768, true}, {0, 32769, false}};
    for (const auto& c : cases) {
        FakeNetwork net;
        Side a(net, 7000, 7001, 1), b(net, 7001, 7000, 0);
        a.endpoint.Synchronize();
        b.endpoint.Synchronize();
        Run(a, b, 1000, [&] { return a.endpoint.IsRunning() && b.endpoint.IsRunning(); });
        a.Events();
        // A quality report from b is answered: its reply shows the report was taken.
        auto reportsAnswered = [&] {
            int count = 0;
            for (const auto& d : net.sent)
                if (d.from.port == 7000 && d.bytes[9] == UdpMsg_QualityReply) ++count;
            return count;
        };
        UdpMsg report(UdpMsg_QualityReport);
        // Walk the window forward from where b's own count stands to the first number.
        for (uint16_t step : {uint16_t(30000), uint16_t(60000)}) {
            net.Inject(7000, 7001, FromB(b, UdpMsg(UdpMsg_KeepAlive), step));
            a.poll.Pump();
        }
        net.Inject(7000, 7001, FromB(b, report, c.first));
        a.poll.Pump();
        const int afterFirst = reportsAnswered();
        net.Inject(7000, 7001, FromB(b, report, c.second));
        a.poll.Pump();
        EXPECT_EQ(reportsAnswered() - afterFirst, c.secondAccepted ? 1 : 0) << c.first << " then " << c.second;
    }
}

TEST_F(EndpointFixture, Latency90SendsAndTakesMessages60To119MsLate)
{
    for (int trial = 0; trial < 40; ++trial) {
        FakeNetwork net;
        Side a(net, 7000, 7001, 1), b(net, 7001, 7000, 0);
        a.endpoint.SetSendLatency(90);
        b.endpoint.SetSendLatency(90);
        // Out: the first sync request, queued now.
        const uint32_t queued = NowMilliseconds();
        a.endpoint.Synchronize();
        uint32_t late = 0;
        for (int ms = 1; ms < 200 && net.sent.empty(); ++ms) {
            AdvanceMs(1);
            a.poll.Pump();
            late = NowMilliseconds() - queued;
        }
        ASSERT_EQ(net.sent.size(), 1u);
        EXPECT_GE(late, 60u);
        EXPECT_LE(late, 120u);
        // In: an input before synchronisation is taken (and rejected) only once its delay is over.
        const uint32_t arrived = NowMilliseconds();
        net.Inject(7001, 7000, FromB(a, UdpMsg(UdpMsg_Input), 0));
        uint32_t taken = 0;
        for (int ms = 1; ms < 200 && b.endpoint.RejectedMessages() == 0; ++ms) {
            AdvanceMs(1);
            b.poll.Pump();
            taken = NowMilliseconds() - arrived;
        }
        EXPECT_EQ(b.endpoint.RejectedMessages(), 1);
        EXPECT_GE(taken, 60u);
        EXPECT_LE(taken, 120u);
    }
}

TEST(UdpProtocol, RecommendedFrameDelay)
{
    const struct {
        int32_t samples;
        int expected;
    } cases[] = {{4, 4}, {2, 0}, {30, 9}, {3, 3}, {-5, 0}, {9, 9}};
    for (const auto& c : cases) {
        UdpProtocol endpoint;
        endpoint.SetAdvantageSamples(c.samples);
        EXPECT_EQ(endpoint.RecommendFrameDelay(), c.expected) << c.samples;
    }
}

TEST_F(EndpointFixture, AcknowledgementDropsOlderGenerationsAndFramesUpToIt)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    network.drop = [](const FakeNetwork::Datagram&) { return true; }; // b hears nothing
    a.endpoint.SendInput(Input(2, 50, 1));
    a.endpoint.SendInput(Input(3, 10, 1));
    a.endpoint.SendInput(Input(3, 11, 1));
    ASSERT_EQ(a.endpoint.PendingOutput(), 3u);
    UdpMsg ack(UdpMsg_InputAck);
    ack.input_ack.ack_generation = 3;
    ack.input_ack.ack_frame = 10;
    network.Inject(7000, 7001, FromB(b, ack, 100));
    a.poll.Pump();
    EXPECT_EQ(a.endpoint.PendingOutput(), 1u);
    EXPECT_EQ(a.endpoint.LastAckedInput().generation, 3);
    EXPECT_EQ(a.endpoint.LastAckedInput().frame, 10);
}

TEST_F(EndpointFixture, InputsFlowAndAreAcknowledged)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    b.Events();
    for (int frame = 0; frame < 20; ++frame) a.endpoint.SendInput(Input(0, frame, uint8_t(frame * 7)));
    Run(a, b, 500, [&] { return false; });
    b.Events();
    ASSERT_EQ(b.inputs.size(), 20u);
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(b.inputs[size_t(frame)].frame, frame);
        EXPECT_EQ(b.inputs[size_t(frame)].bits[0], uint8_t(frame * 7));
    }
    EXPECT_EQ(a.endpoint.PendingOutput(), 0u);
}

TEST_F(EndpointFixture, PeerLeaving128InputsUnacknowledgedIsGivenUp)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    a.Events();
    network.drop = [](const FakeNetwork::Datagram&) { return true; };
    for (int frame = 0; frame < 200; ++frame) a.endpoint.SendInput(Input(0, frame, uint8_t(frame)));
    EXPECT_EQ(a.endpoint.PendingOutput(), UdpProtocol::kMaxPendingOutput);
    const std::vector<UdpProtocolEvent::Type> events = a.Events();
    EXPECT_EQ(events, (std::vector<UdpProtocolEvent::Type>{UdpProtocolEvent::Disconnected}));
    // Every message sent stayed below the stream limit.
    for (const auto& datagram : network.sent) EXPECT_LE(datagram.bytes.size(), 1200u);
}

TEST_F(EndpointFixture, SilenceInterruptsThenDisconnectsAndTrafficResumes)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    a.endpoint.SetDisconnectTimeout(5000);
    a.endpoint.SetDisconnectNotifyStart(750);
    a.Events();
    network.drop = [](const FakeNetwork::Datagram& d) { return d.from.port == 7001; };
    Run(a, b, 700, [] { return false; }, 10);
    EXPECT_TRUE(a.Events().empty());
    Run(a, b, 100, [] { return false; }, 10);
    EXPECT_EQ(a.Events(), (std::vector<UdpProtocolEvent::Type>{UdpProtocolEvent::NetworkInterrupted}));
    network.drop = nullptr;
    Run(a, b, 300, [] { return false; }, 10);
    EXPECT_EQ(a.Events(), (std::vector<UdpProtocolEvent::Type>{UdpProtocolEvent::NetworkResumed}));
    network.drop = [](const FakeNetwork::Datagram& d) { return d.from.port == 7001; };
    Run(a, b, 5100, [] { return false; }, 10);
    EXPECT_EQ(a.Events(), (std::vector<UdpProtocolEvent::Type>{UdpProtocolEvent::NetworkInterrupted,
                                                               UdpProtocolEvent::Disconnected}));
}

TEST_F(EndpointFixture, RefusedRunsAndUnknownTypesChangeNothing)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    a.Events();
    // A run of two-byte inputs in a one-byte session, a truncated datagram and a type 9.
    UdpMsg wrongSize(UdpMsg_Input);
    std::deque<GameInput> pending = {Input(0, 0, 1)};
    pending[0].size = 2;
    UdpMsg_EncodeInputs(&wrongSize, pending, Input(-1, -1, 0), nullptr);
    network.Inject(7000, 7001, FromB(b, wrongSize, 50));
    std::vector<uint8_t> truncated = FromB(b, UdpMsg(UdpMsg_InputAck), 51);
    truncated.pop_back();
    network.Inject(7000, 7001, truncated);
    std::vector<uint8_t> type9 = FromB(b, UdpMsg(UdpMsg_KeepAlive), 52);
    type9[9] = 9;
    network.Inject(7000, 7001, type9);
    a.poll.Pump();
    EXPECT_EQ(a.endpoint.RejectedMessages(), 3);
    EXPECT_TRUE(a.Events().empty());
    EXPECT_EQ(a.endpoint.LastReceivedInput().frame, -1);
}

TEST_F(EndpointFixture, PeersTimingReportsOfAnyValueOverflowNothing)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    for (int frame = 0; frame < 3; ++frame) b.endpoint.SendInput(Input(0, frame, 1));
    a.poll.Pump();
    // A pong far from any ping gives a round trip of about 2^31 ms; a frame rate of -128.
    UdpMsg reply(UdpMsg_QualityReply);
    reply.quality_reply.pong = NowMilliseconds() + 0x80000000u;
    UdpMsg report(UdpMsg_QualityReport);
    report.quality_report.frame_rate = -128;
    network.Inject(7000, 7001, FromB(b, reply, 40000));
    network.Inject(7000, 7001, FromB(b, report, 40001));
    a.poll.Pump();
    a.endpoint.SetLocalFrameNumber(INT32_MAX - 5, 2);
    a.endpoint.SetAdvantageSamples(INT32_MAX);
    EXPECT_EQ(a.endpoint.RecommendFrameDelay(), 9);
    a.endpoint.SetSendLatency(INT32_MAX);
    a.endpoint.SendInput(Input(0, 3, 1));
    a.poll.Pump();
}
