// The reliable layer on a UDP socket against plain datagram peers on 127.0.0.1: the wire format
// of a send, what a receiver delivers or drops, acknowledgement batches, resends on the fake
// clock, and the bounds on pending datagrams and peers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "core/CRC32.h"
#include "net/ReliableUdp.h"

namespace {

std::string Word(uint32_t word)
{
    std::string bytes(4, '\0');
    PacketFraming_WriteWord(reinterpret_cast<uint8_t*>(bytes.data()), word);
    return bytes;
}

// Does not check the length: at + 4 must not pass the end, so callers look at the size first.
uint32_t WordAt(const std::string& bytes, size_t at)
{
    return PacketFraming_ReadWord(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

// A datagram as a peer's reliable layer writes it; type 0 has no sequence word.
std::string Datagram(uint8_t type, uint32_t sequence, const std::string& body)
{
    // The type byte is padded to a word with three zeros. With the checksum and the sequence that
    // makes 12 bytes before the body, or 8 for a plain datagram, whose sequence argument is
    // ignored.
    std::string bytes = std::string(1, char(type)) + std::string(3, '\0');
    if (type != kReliablePlain) bytes += Word(sequence);
    bytes += body;
    // The checksum comes last in the making but first on the wire, and covers everything after
    // itself.
    return Word(CRC32_Buffer(bytes.data(), int(bytes.size()))) + bytes;
}

// A batch has a sequence of its own in the header, apart from those it acknowledges in the body:
// two acknowledged sequences make 12 + 8 = 20 bytes.
std::string Acks(uint32_t sequence, const std::vector<uint32_t>& acknowledged)
{
    std::string list;
    for (uint32_t s : acknowledged) list += Word(s);
    return Datagram(kReliableAcks, sequence, list);
}

// Reads whole words only, leaving out a tail shorter than four bytes. Neither type nor checksum is
// looked at, and an empty datagram gives an empty list.
std::vector<uint32_t> AckList(const std::string& datagram)
{
    std::vector<uint32_t> list;
    for (size_t at = kReliableHeaderSize; at + 4 <= datagram.size(); at += 4) list.push_back(WordAt(datagram, at));
    return list;
}

// The layer's state belongs to the process and not to a socket, so it is reset around each test.
// Without that, sequences would carry on from the test before, and the expectations of 1 for a
// first send would fail.
class ReliableUdp : public NetFixture {
protected:
    void SetUp() override
    {
        NetFixture::SetUp();
        ReliableUdp_Reset();
    }
    void TearDown() override
    {
        NetFixture::TearDown();
        ReliableUdp_Reset();
    }
    std::map<int, int> m_ports;
    // A bound UDP socket with the layer on. Its port is read now: a receive puts the sender's
    // port in the socket's port field.
    double ReliableSocket()
    {
        // Port 0 lets the system choose a free port, so tests do not collide over a fixed one.
        const double socket = Call("network_create_socket_ext", {TV::Real(1), TV::Real(0)});
        Call("network_set_config", {TV::Real(2), TV::Real(socket)});
        m_ports[int(socket)] = NetFixture::Port(socket);
        return socket;
    }
    // Hides the fixture's own Port, which would read the socket's field and could return a peer's
    // port after a receive. It works only for sockets made by ReliableSocket; another number would
    // give 0.
    int Port(double socket) { return m_ports[int(socket)]; }
    double SendTo(double socket, int port, const std::string& payload, const char* host = "127.0.0.1")
    {
        return Call("network_send_udp", {TV::Real(socket), TV::String(host), TV::Real(port), TV::Real(Buffer(payload)),
                                         TV::Real(double(payload.size()))});
    }
    // Advances the clock past the step and runs one poll.
    void PollAfter(int64_t microseconds)
    {
        // The clock moves before the poll, so a timer that falls due in this step is handled by
        // this same poll.
        m_clock.Advance(microseconds);
        PollNetwork();
    }
};

TEST_F(ReliableUdp, ASendIsOneDatagramWithTheHeaderAndSequencesFromOne)
{
    const double socket = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    EXPECT_EQ(SendTo(socket, peer.Port(), "0123456789"), 10);
    EXPECT_EQ(SendTo(socket, peer.Port(), "x"), 1);
    // Twelve bytes or fewer handed over counts as a failed send, yet the datagram went out.
    EXPECT_EQ(SendTo(socket, peer.Port(), ""), -4);
    const std::string first = peer.ReadDatagram();
    // 12 header bytes and 10 of payload.
    ASSERT_EQ(first.size(), 22u);
    EXPECT_EQ(first, Datagram(kReliableData, 1, "0123456789"));
    // Checks the checksum without the Datagram helper: it covers the 18 bytes after its own four.
    EXPECT_EQ(WordAt(first, 0), CRC32_Buffer(first.data() + 4, 18));
    EXPECT_EQ(peer.ReadDatagram(), Datagram(kReliableData, 2, "x"));
    EXPECT_EQ(peer.ReadDatagram(), Datagram(kReliableData, 3, ""));
    // All three are pending, the empty one included, although its send returned -4.
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), 3u);
    // A raw send and a server's sends never use the layer.
    EXPECT_EQ(Call("network_send_udp_raw", {TV::Real(socket), TV::String("127.0.0.1"), TV::Real(peer.Port()),
                                            TV::Real(Buffer("raw")), TV::Real(3)}),
              3);
    EXPECT_EQ(peer.ReadDatagram(), "raw");
}

TEST_F(ReliableUdp, WhatAReceiverDeliversAndWhatItDrops)
{
    const double socket = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    const std::string from = "127.0.0.1:" + std::to_string(peer.Port());
    std::string flipped = Datagram(kReliableData, 8, "payload");
    // Byte 14 is the third payload byte. The checksum is left as it was, so it no longer matches.
    flipped[14] ^= 0x10;
    std::string badType = Datagram(kReliableData, 9, "abc");
    badType[4] = 3;
    // The checksum is made again for the changed type byte; otherwise the datagram would be
    // dropped for its checksum and the type check never reached.
    badType.replace(0, 4, Word(CRC32_Buffer(badType.data() + 4, int(badType.size() - 4))));
    struct Case {
        const char* name;
        std::string datagram;
        bool delivered;
        std::string payload;
        std::string line;
    };
    // The rows share one socket and one peer, so their order matters: the second is a duplicate
    // only because the first was delivered. An empty payload still counts as a delivery, and a
    // batch naming sequences that were never sent passes without a line.
    const Case cases[] = {
        {"reliable", Datagram(kReliableData, 5, "0123456789"), true, "0123456789", ""},
        {"the same again", Datagram(kReliableData, 5, "0123456789"), false, "",
         "Already received packet 5 from " + from + "\n"},
        {"a later one", Datagram(kReliableData, 6, ""), true, "", ""},
        {"plain", Datagram(kReliablePlain, 0, "plain"), true, "plain", ""},
        {"a flipped bit", flipped, false, "",
         "RELY: crc on incoming packet from " + from + " does not match, discarding!\n"},
        {"shorter than a plain header", std::string("\0\0\0\0\0\0\0", 7), false, "",
         "RELY: crc on incoming packet from " + from + " does not match, discarding!\n"},
        {"a reliable type without its sequence", Datagram(kReliablePlain, 0, "abc").replace(4, 1, 1, '\1'), false, "",
         "RELY: crc on incoming packet from " + from + " does not match, discarding!\n"},
        {"an unknown type", badType, false, "",
         "RELY: malformed packet from " + from + " (unknown type).  discarding!\n"},
        {"an acknowledgement batch", Acks(7, {1, 2}), false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_debug.Clear();
        peer.SendTo(Port(socket), c.datagram);
        // A dropped datagram gives no event to wait for, so those cases poll a little and expect
        // nothing.
        const std::vector<NetEvent> events = c.delivered ? PollForEvents(1) : PollQuietly(5);
        ASSERT_EQ(events.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(events[0].payload, c.payload);
            EXPECT_EQ(events[0]["size"], std::to_string(c.payload.size()));
        }
        EXPECT_EQ(m_debug.GetText(), c.line);
    }
}

TEST_F(ReliableUdp, DatagramsOfASecondAreAcknowledgedByOneBatchSentOnce)
{
    const double socket = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    // Out of order and with a gap at 49: arrival order must hold back no delivery, and the batch
    // must list the sequences as they came, not sorted.
    const std::vector<uint32_t> sequences = {40, 41, 45, 42, 43, 44, 50, 46, 47, 48};
    for (uint32_t sequence : sequences) peer.SendTo(Port(socket), Datagram(kReliableData, sequence, "d"));
    ASSERT_EQ(PollForEvents(10).size(), 10u);
    EXPECT_EQ(peer.ReadDatagram(20), "") << "a batch before a second has passed";
    PollAfter(1'100'000);
    const std::string batch = peer.ReadDatagram();
    // Ten acknowledged sequences of four bytes each after the header.
    ASSERT_EQ(batch.size(), kReliableHeaderSize + 40);
    EXPECT_EQ(batch[4], char(kReliableAcks));
    EXPECT_EQ(AckList(batch), sequences);
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), 0u) << "a batch is never kept for a resend";
    // Nothing more is sent by an idle receiver, however long it waits.
    for (int i = 0; i < 5; ++i) PollAfter(1'100'000);
    EXPECT_EQ(peer.ReadDatagram(20), "");
    // A resend of a datagram already delivered is acknowledged again, and not delivered again.
    peer.SendTo(Port(socket), Datagram(kReliableData, 45, "d"));
    EXPECT_EQ(PollQuietly(5).size(), 0u);
    PollAfter(1'100'000);
    // The list holds 45 alone, so the ten sequences of the first batch were forgotten once it was
    // sent.
    EXPECT_EQ(AckList(peer.ReadDatagram()), (std::vector<uint32_t>{45}));
}

TEST_F(ReliableUdp, AFullBatchGoesOutAtOnce)
{
    const double socket = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    for (uint32_t sequence = 1; sequence <= kReliableAckBatch; ++sequence)
        peer.SendTo(Port(socket), Datagram(kReliableData, sequence, ""));
    ASSERT_EQ(PollForEvents(kReliableAckBatch).size(), kReliableAckBatch);
    // No time step comes before this read, unlike in the test above: the batch has to leave
    // because it is full, not because a second has passed.
    EXPECT_EQ(AckList(peer.ReadDatagram()).size(), kReliableAckBatch);
}

// The two sockets draw on one sequence counter, 1 and then 2, and share the limit of one resend a
// frame.
TEST_F(ReliableUdp, AnUnacknowledgedDatagramIsResentEveryThreeSecondsOneAFrameForTheProcess)
{
    const double first = ReliableSocket();
    const double second = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    SendTo(first, peer.Port(), "one");
    SendTo(second, peer.Port(), "two");
    EXPECT_EQ(peer.ReadDatagram(), Datagram(kReliableData, 1, "one"));
    EXPECT_EQ(peer.ReadDatagram(), Datagram(kReliableData, 2, "two"));
    PollAfter(2'900'000);
    EXPECT_EQ(peer.ReadDatagram(20), "") << "a resend before three seconds";
    // Now 3.1 s after the sends, both datagrams are due, but this poll may resend only the older
    // one.
    PollAfter(200'000);
    EXPECT_EQ(peer.ReadDatagram(), Datagram(kReliableData, 1, "one"));
    EXPECT_EQ(peer.ReadDatagram(20), "") << "a second resend in the same frame";
    // One more microsecond is enough, as the second datagram was already due and waited only for
    // another frame.
    PollAfter(1);
    EXPECT_EQ(peer.ReadDatagram(), Datagram(kReliableData, 2, "two"));
    // Acknowledged: no more resends, and the batch itself is not acknowledged back.
    peer.SendTo(Port(first), Acks(900, {1}));
    // Sequence 77 was never sent, and naming it must do no harm beside the real 2. Each batch goes
    // to the socket that sent the datagram it acknowledges.
    peer.SendTo(Port(second), Acks(901, {2, 77}));
    PollQuietly(5);
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(first)) + ReliableUdp_PendingCount(int32_t(second)), 0u);
    // 4.4 s in all, longer than both the resend interval and the wait for a batch, so either would
    // have shown up.
    for (int i = 0; i < 4; ++i) PollAfter(1'100'000);
    EXPECT_EQ(peer.ReadDatagram(20), "");
}

TEST_F(ReliableUdp, ABatchCountsOnlyTheWordsItCarries)
{
    const double socket = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    for (int i = 0; i < 3; ++i) SendTo(socket, peer.Port(), "p");
    // Two stray bytes after one word, then a batch of none: only sequence 1 is acknowledged.
    std::string withTail = Datagram(kReliableAcks, 500, Word(1) + std::string("\2\0", 2));
    // The stray bytes look like the beginning of sequence 2, so a receiver that read a partial
    // word could wrongly drop that datagram from the pending ones.
    peer.SendTo(Port(socket), withTail);
    peer.SendTo(Port(socket), Acks(501, {}));
    PollQuietly(5);
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), 2u);
}

TEST_F(ReliableUdp, AFailedSendStaysPendingUntilItsResendFails)
{
    const double socket = ReliableSocket();
    // Names under .invalid are reserved never to resolve, so the send fails without depending on
    // the network.
    EXPECT_LT(SendTo(socket, 9, "lost", "no-such-host.invalid"), 0);
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), 1u);
    // Past the three-second interval the resend is tried, fails as well, and the datagram is given
    // up instead of being tried forever.
    PollAfter(3'100'000);
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), 0u);
}

TEST_F(ReliableUdp, PendingDatagramsAreBoundedAndGoWithTheirSocket)
{
    const double socket = ReliableSocket();
    const double other = ReliableSocket();
    RawPeer peer = RawPeer::Datagram();
    // Fills the socket exactly to the cap with sequences 1 to 4096. Nothing may be reported yet,
    // since reaching the cap is allowed.
    for (size_t i = 0; i < kReliablePendingCap; ++i) SendTo(socket, peer.Port(), "");
    SendTo(other, peer.Port(), "");
    EXPECT_EQ(m_debug.GetText().find("RELY"), std::string::npos);
    SendTo(socket, peer.Port(), "");
    // One send too many drops the oldest datagram, sequence 1, and the count stays at the cap. The
    // other socket's datagram does not count towards it.
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), kReliablePendingCap);
    EXPECT_EQ(m_debug.GetText(),
              "RELY: 4096 packets unacknowledged on socket " + std::to_string(int(socket)) + ", dropping packet 1\n");
    // An incoming datagram makes the socket remember a peer, so that destroying it has both kinds
    // of state to clear.
    peer.SendTo(Port(socket), Datagram(kReliableData, 3, ""));
    ASSERT_EQ(PollForEvents(1).size(), 1u);
    EXPECT_EQ(ReliableUdp_PeerCount(int32_t(socket)), 1u);
    Call("network_destroy", {TV::Real(socket)});
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(socket)), 0u);
    EXPECT_EQ(ReliableUdp_PeerCount(int32_t(socket)), 0u);
    // Destroying one socket must leave the other's pending datagram alone.
    EXPECT_EQ(ReliableUdp_PendingCount(int32_t(other)), 1u);
}

TEST_F(ReliableUdp, ASocketKeepsTheMostRecentlyHeardPeers)
{
    const double socket = ReliableSocket();
    std::vector<RawPeer> peers;
    // Fills the peer list to its cap of 256. Each peer sends its own sequence, the first one 1,
    // which the end of the test relies on.
    for (size_t i = 0; i < kReliablePeerCap; ++i) {
        peers.push_back(RawPeer::Datagram());
        peers.back().SendTo(Port(socket), Datagram(kReliableData, uint32_t(i + 1), ""));
        // Each read on its own, so every peer is heard at a time of its own.
        ASSERT_EQ(PollForEvents(1).size(), 1u);
    }
    // The first peer is heard again, so the second is now the quietest.
    peers[0].SendTo(Port(socket), Datagram(kReliableData, 1000, ""));
    ASSERT_EQ(PollForEvents(1).size(), 1u);
    RawPeer late = RawPeer::Datagram();
    m_debug.Clear();
    late.SendTo(Port(socket), Datagram(kReliableData, 2000, ""));
    // The newcomer is delivered even though the list was full; room is made by forgetting a peer,
    // not by refusing one.
    ASSERT_EQ(PollForEvents(1).size(), 1u);
    EXPECT_EQ(ReliableUdp_PeerCount(int32_t(socket)), kReliablePeerCap);
    // The peer forgotten is the one heard longest ago, not the one that joined first: peers[0]
    // spoke again, which leaves peers[1].
    EXPECT_EQ(m_debug.GetText(), "RELY: 256 peers on socket " + std::to_string(int(socket)) +
                                     ", forgetting 127.0.0.1:" + std::to_string(peers[1].Port()) + "\n");
    // The first peer's history was kept: its resend is still a duplicate.
    peers[0].SendTo(Port(socket), Datagram(kReliableData, 1, ""));
    // Had peers[0] been forgotten, sequence 1 would look new and be delivered a second time.
    EXPECT_EQ(PollQuietly(5).size(), 0u);
}

} // namespace
