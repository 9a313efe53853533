// The peer endpoint: synchronisation in five round trips (the early peer answered at once, stale
// replies refused), the magic and sequence checks, forged sequence numbers beside a live peer's
// stream, simulated latency, the frame-delay recommendation, acknowledgements (and those of
// inputs never sent), the cap on unacknowledged inputs, silence and its events, refused input
// runs, and relayed datagrams from elsewhere.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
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

// An Input message of generation 0 that brings frame, after frame - 1 (all inputs 1).
UdpMsg NextFrame(int32_t frame)
{
    UdpMsg msg(UdpMsg_Input);
    const std::deque<GameInput> pending = {Input(0, frame, 1)};
    UdpMsg_EncodeInputs(&msg, pending, frame == 0 ? Input(-1, -1, 0) : Input(0, frame - 1, 1), nullptr);
    msg.input.ack_generation = uint32_t(-1);
    msg.input.ack_frame = -1;
    return msg;
}

uint16_t SequenceOf(const std::vector<uint8_t>& datagram)
{
    return uint16_t(datagram[7] | (datagram[8] << 8));
}

std::vector<uint8_t> WithSequence(std::vector<uint8_t> datagram, uint16_t sequence)
{
    datagram[7] = uint8_t(sequence);
    datagram[8] = uint8_t(sequence >> 8);
    return datagram;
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
        // Walk the window forward from where b's own count stands to just before the first
        // number, by messages that bring news: only they move the sequence that far at once.
        int32_t frame = 0;
        for (uint16_t step : {uint16_t(30000), uint16_t(60000), uint16_t(c.first - 1)}) {
            net.Inject(7000, 7001, FromB(b, NextFrame(frame++), step));
            a.poll.Pump();
            ASSERT_EQ(a.endpoint.ReceiveSequence(), step);
        }
        net.Inject(7000, 7001, FromB(b, report, c.first));
        a.poll.Pump();
        const int afterFirst = reportsAnswered();
        net.Inject(7000, 7001, FromB(b, report, c.second));
        a.poll.Pump();
        EXPECT_EQ(reportsAnswered() - afterFirst, c.secondAccepted ? 1 : 0) << c.first << " then " << c.second;
    }
}

// Beside a live peer's datagrams, copies whose sequence number was moved forward (the peer's
// address and magic, the rest as sent): the stream goes on whole and in time, nothing is
// interrupted, and once the copies stop the receiver follows the genuine numbers again by the
// next frame. Without it one copy 1,000 ahead (or 32,768 ahead of a datagram already taken) made
// every genuine datagram after it late.
TEST_F(EndpointFixture, ForgedSequenceNumbersHoldBackNoGenuineStream)
{
    // Where a copy goes: before its datagram, after it, or alone (the datagram lost).
    enum Placement { kCopyFirst, kCopyAfter, kCopyAlone };
    const struct {
        const char* name;
        uint16_t jump;
        bool inputs; // copies of Input messages, else of the others (quality reports and replies)
        int first;   // beside the first-th of those
        int every;   // and every every-th after it, or 0: beside that one alone
        Placement placement;
    } cases[] = {
        {"one input 1,000 ahead", 1000, true, 20, 0, kCopyFirst},
        {"one input 1,000 ahead, the input lost", 1000, true, 20, 0, kCopyAlone},
        {"one input 32,768 ahead, after the input", 32768, true, 20, 0, kCopyAfter},
        {"one report 1,000 ahead", 1000, false, 2, 0, kCopyFirst},
        {"one report 32,768 ahead, after the report", 32768, false, 2, 0, kCopyAfter},
        {"every input 1,000 ahead", 1000, true, 1, 1, kCopyFirst},
        {"every other message 32,768 ahead, after it", 32768, false, 1, 1, kCopyAfter},
        {"every seventh input 32,768 ahead, after it", 32768, true, 20, 7, kCopyAfter},
        {"every seventh input lost, its copy 1,000 ahead", 1000, true, 20, 7, kCopyAlone},
        {"every fifth input 3 ahead", 3, true, 20, 5, kCopyFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetwork net;
        Side a(net, 7000, 7001, 1), b(net, 7001, 7000, 0);
        a.endpoint.Synchronize();
        b.endpoint.Synchronize();
        Run(a, b, 1000, [&] { return a.endpoint.IsRunning() && b.endpoint.IsRunning(); });
        ASSERT_TRUE(a.endpoint.IsRunning() && b.endpoint.IsRunning());
        a.endpoint.SetDisconnectTimeout(5000);
        a.endpoint.SetDisconnectNotifyStart(750);
        a.Events();
        int seen = 0, forged = 0;
        bool forging = true;
        net.drop = [&](const FakeNetwork::Datagram& d) {
            if (!forging || d.from.port != 7001 || (d.bytes[9] == UdpMsg_Input) != c.inputs) return false;
            ++seen;
            if (seen < c.first || (c.every == 0 ? seen > c.first : (seen - c.first) % c.every != 0)) return false;
            if (c.placement == kCopyAfter) net.Inject(7000, 7001, d.bytes);
            net.Inject(7000, 7001, WithSequence(d.bytes, uint16_t(SequenceOf(d.bytes) + c.jump)));
            ++forged;
            return c.placement != kCopyFirst; // the datagram itself went in above, or is lost
        };
        // The copies stop at kForgedFrames.
        constexpr int kFrames = 270, kForgedFrames = 240;
        for (int frame = 0; frame < kFrames; ++frame) {
            forging = frame < kForgedFrames;
            a.endpoint.SendInput(Input(0, frame, 1));
            b.endpoint.SendInput(Input(0, frame, uint8_t(frame / 4)));
            Run(a, b, 16, [] { return false; }, 4);
            // Every frame b sent has reached a within two frames' time.
            if (a.endpoint.LastReceivedInput().frame < frame - 2) {
                ADD_FAILURE() << "frame " << frame << " has not arrived; the last is "
                              << a.endpoint.LastReceivedInput().frame;
                break;
            }
        }
        EXPECT_GT(forged, 0);
        a.poll.Pump(); // what b sent last
        const std::vector<UdpProtocolEvent::Type> events = a.Events();
        for (UdpProtocolEvent::Type type : events) EXPECT_EQ(type, UdpProtocolEvent::Input);
        if (a.inputs.size() != size_t(kFrames)) {
            ADD_FAILURE() << a.inputs.size() << " frames arrived";
            continue;
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            EXPECT_EQ(a.inputs[size_t(frame)].frame, frame);
            EXPECT_EQ(a.inputs[size_t(frame)].bits[0], uint8_t(frame / 4));
        }
        uint16_t lastSent = 0;
        for (const auto& d : net.sent)
            if (d.from.port == 7001) lastSent = SequenceOf(d.bytes);
        EXPECT_EQ(a.endpoint.ReceiveSequence(), lastSent);
    }
}

// A message that is not taken whole moves the receive sequence nowhere, nor does a sync message:
// a genuine datagram one on is taken after each.
TEST_F(EndpointFixture, OnlyAMessageTakenWholeMovesTheSequence)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    network.Inject(7000, 7001, FromB(b, NextFrame(0), 100));
    a.poll.Pump();
    ASSERT_EQ(a.endpoint.ReceiveSequence(), 100);
    UdpMsg wrongSize = NextFrame(1);
    wrongSize.input.input_size = 2;
    UdpMsg skipping = NextFrame(1);
    skipping.input.start_frame = 5;
    UdpMsg ackUnsent(UdpMsg_InputAck);
    ackUnsent.input_ack.ack_generation = 0;
    ackUnsent.input_ack.ack_frame = 40;
    UdpMsg staleReply(UdpMsg_SyncReply);
    staleReply.sync_reply.random_reply = 0x10000;
    UdpMsg request(UdpMsg_SyncRequest);
    const struct {
        const char* name;
        UdpMsg msg;
    } cases[] = {{"an input run of another size", wrongSize},
                 {"a run that skips frames", skipping},
                 {"an acknowledgement of inputs never sent", ackUnsent},
                 {"a sync reply to no request", staleReply},
                 {"a sync request, answered", request}};
    uint16_t expected = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        network.Inject(7000, 7001, FromB(b, c.msg, uint16_t(expected + 1000)));
        a.poll.Pump();
        EXPECT_EQ(a.endpoint.ReceiveSequence(), expected);
        network.Inject(7000, 7001, FromB(b, UdpMsg(UdpMsg_KeepAlive), ++expected));
        a.poll.Pump();
        EXPECT_EQ(a.endpoint.ReceiveSequence(), expected);
    }
    // Nothing of theirs was taken: the one frame received is still the last.
    EXPECT_EQ(a.endpoint.LastReceivedInput().frame, 0);
    EXPECT_EQ(a.endpoint.RejectedMessages(), 3);
}

// A message that proves nothing new moves the sequence a few numbers at most; news moves it as
// far as the window allows, and is taken even from behind it.
TEST_F(EndpointFixture, OnlyNewsMovesTheSequenceFarOrIsTakenFromBehind)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    network.Inject(7000, 7001, FromB(b, NextFrame(0), 100));
    a.poll.Pump();
    const struct {
        const char* name;
        UdpMsg msg;
        uint16_t sequence;
        uint16_t after;
    } cases[] = {
        {"a keep-alive 8 on", UdpMsg(UdpMsg_KeepAlive), 108, 108},
        {"a keep-alive 9 on", UdpMsg(UdpMsg_KeepAlive), 117, 108},
        {"a quality report 1,000 on", UdpMsg(UdpMsg_QualityReport), 1108, 108},
        {"a repeated input 1,000 on", NextFrame(0), 1108, 108},
        {"a new input 1,000 on", NextFrame(1), 1108, 1108},
        {"a keep-alive behind it", UdpMsg(UdpMsg_KeepAlive), 109, 1108},
        {"a new input behind it", NextFrame(2), 110, 110},
        {"a new input 32,768 on", NextFrame(3), 32878, 32878},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        network.Inject(7000, 7001, FromB(b, c.msg, c.sequence));
        a.poll.Pump();
        EXPECT_EQ(a.endpoint.ReceiveSequence(), c.after);
    }
    EXPECT_EQ(a.endpoint.LastReceivedInput().frame, 3);
    EXPECT_EQ(a.endpoint.RejectedMessages(), 0);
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

// An acknowledgement past every input sent or queued comes from no peer: taken, it would drop
// inputs the peer never had, and the stream could not go on. The message is refused whole.
TEST_F(EndpointFixture, AcknowledgementsOfInputsNeverSentAreRefused)
{
    Side a(network, 7000, 7001, 1), b(network, 7001, 7000, 0);
    Synchronise(a, b);
    network.drop = [](const FakeNetwork::Datagram&) { return true; }; // b hears nothing
    for (int frame = 0; frame < 5; ++frame) a.endpoint.SendInput(Input(0, frame, 1));
    network.drop = nullptr;
    const struct {
        const char* name;
        uint8_t type;
        int32_t generation, frame;
        size_t pending;
    } cases[] = {
        {"an input ack one frame past", UdpMsg_InputAck, 0, 5, 5},
        {"an input ack of a later generation", UdpMsg_InputAck, 1, 0, 5},
        {"an input message acking frame 2^30 - 1", UdpMsg_Input, 0, (1 << 30) - 1, 5},
        {"an input message acking the last frame sent", UdpMsg_Input, 0, 4, 0},
    };
    uint16_t sequence = 200;
    int rejected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UdpMsg msg(static_cast<UdpMsgType>(c.type));
        if (c.type == UdpMsg_InputAck) {
            msg.input_ack.ack_generation = uint32_t(c.generation);
            msg.input_ack.ack_frame = c.frame;
        } else {
            msg.input.ack_generation = uint32_t(c.generation);
            msg.input.ack_frame = c.frame;
        }
        network.Inject(7000, 7001, FromB(b, msg, sequence++));
        a.poll.Pump();
        if (c.pending != 0) ++rejected;
        EXPECT_EQ(a.endpoint.PendingOutput(), c.pending);
        EXPECT_EQ(a.endpoint.RejectedMessages(), rejected);
    }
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

// Through a relay every peer's datagrams come from the relay's address, told apart by the queue
// byte; one from elsewhere is no peer's, whatever its queue byte says.
TEST_F(EndpointFixture, RelayedDatagramsAreTakenFromTheRelayAlone)
{
    Poll poll;
    Udp udp;
    struct : Udp::Callbacks {
        void OnMsg(const SocketAddress&, const uint8_t*, int) override {}
    } ignore;
    udp.Init(network.Open(7000), &poll, &ignore);
    ConnectStatus status[UDP_MSG_MAX_PLAYERS];
    UdpProtocol endpoint;
    endpoint.Init(&udp, &poll, 2, FakeNetwork::Loopback(9000).address, 9000, status, 1);
    const uint8_t queue2[kUdpMsgHeaderBytes] = {2};
    const uint8_t queue3[kUdpMsgHeaderBytes] = {3};
    EXPECT_TRUE(endpoint.HandlesMsg(FakeNetwork::Loopback(9000), queue2, kUdpMsgHeaderBytes));
    EXPECT_FALSE(endpoint.HandlesMsg(FakeNetwork::Loopback(9000), queue3, kUdpMsgHeaderBytes));
    EXPECT_FALSE(endpoint.HandlesMsg(FakeNetwork::Loopback(9001), queue2, kUdpMsgHeaderBytes));
    EXPECT_FALSE(endpoint.HandlesMsg(SocketAddress{htonl(0x7F000002), 9000}, queue2, kUdpMsgHeaderBytes));
}
