// Peer messages: their sizes and wire form, the input run encoding and its decoding, the checks
// that refuse a peer's inconsistent run whole, and the merge of the peers' views.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "net/rollback/BitVector.h"
#include "net/rollback/UdpMsg.h"

using namespace rollback;

namespace {

// The input's size is the number of bytes given, which lets a test pick a session's input size by
// the length of its list.
GameInput Input(int32_t generation, int32_t frame, std::vector<uint8_t> bytes)
{
    GameInput input;
    input.Init(bytes.data(), int32_t(bytes.size()));
    input.generation = generation;
    input.frame = frame;
    return input;
}

// Writes into a buffer of the largest message size and then cuts it to the length UdpMsg_Write
// returns.
std::vector<uint8_t> Wire(const UdpMsg& msg)
{
    std::vector<uint8_t> bytes(kUdpMsgMaxBytes);
    bytes.resize(size_t(UdpMsg_Write(msg, bytes.data(), int(bytes.size()))));
    return bytes;
}

// Unpacks the stream from the lowest bit of each byte upwards: stream bit 9 is bit 1 of byte 1.
std::vector<int> StreamBits(const UdpMsg& msg)
{
    std::vector<int> bits;
    for (int i = 0; i < msg.input.num_bits; ++i) bits.push_back((msg.input.bits[i / 8] >> (i % 8)) & 1);
    return bits;
}

} // namespace

TEST(UdpMsg, SizesByType)
{
    // All totals include the 12-byte header, which is all a keep-alive consists of.
    const struct {
        uint8_t type;
        int total;
    } cases[] = {{UdpMsg_SyncRequest, 19}, {UdpMsg_SyncReply, 16},  {UdpMsg_QualityReport, 18},
                 {UdpMsg_QualityReply, 16}, {UdpMsg_KeepAlive, 12}, {UdpMsg_InputAck, 20}};
    for (const auto& c : cases) {
        UdpMsg msg(UdpMsgType(c.type));
        EXPECT_EQ(msg.PacketSize(), c.total) << int(c.type);
        EXPECT_EQ(int(Wire(msg).size()), c.total) << int(c.type);
    }
    UdpMsg input(UdpMsg_Input);
    input.input.num_bits = 9;
    // An input message has 63 fixed bytes, followed by its bits rounded up to whole bytes: 9 bits
    // take 2.
    EXPECT_EQ(input.PacketSize(), 63 + 2);
    for (uint8_t invalid : {uint8_t(0), uint8_t(8), uint8_t(9), uint8_t(255)}) EXPECT_EQ(UdpMsg_BodyBytes(invalid), -1);
}

TEST(UdpMsg, HeaderIsLittleEndianWithTheConstantOne)
{
    UdpMsg msg(UdpMsg_SyncReply);
    msg.hdr.routing = 0x04030201;
    msg.hdr.queue = 0x05;
    msg.hdr.magic = 0x0706;
    msg.hdr.sequence_number = 0x0908;
    msg.sync_reply.random_reply = 0xDDCCBBAA;
    // In order: four bytes of routing, one of queue, two of magic, two of sequence number, the
    // type 2 for a sync reply, the constant as 1 and 0, and then the body. The type is therefore
    // at offset 9.
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 1, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(Wire(msg), expected);
}

TEST(UdpMsg, AckWordCarriesTheFrameAboveTheDisconnectBit)
{
    // The frame is shifted up by one and the lowest bit holds the disconnect request: -1 becomes
    // 0xFFFFFFFE, and 0xFFFFFFFF with the request.
    EXPECT_EQ(UdpMsg_AckWord(-1, false), 0xFFFFFFFEu);
    EXPECT_EQ(UdpMsg_AckWord(-1, true), 0xFFFFFFFFu);
    UdpMsg msg(UdpMsg_Input);
    msg.input.ack_frame = -1;
    msg.input.disconnect_requested = true;
    const std::vector<uint8_t> bytes = Wire(msg);
    // The ack word fills bytes 56 to 59, low byte first.
    EXPECT_EQ(bytes[56] | bytes[57] << 8 | bytes[58] << 16 | uint32_t(bytes[59]) << 24, 0xFFFFFFFFu);
    UdpMsg back;
    const char* why = nullptr;
    ASSERT_TRUE(UdpMsg_Parse(bytes.data(), int(bytes.size()), &back, &why));
    // The shift back must keep the sign, or -1 would return as a large positive frame.
    EXPECT_EQ(back.input.ack_frame, -1);
    EXPECT_TRUE(back.input.disconnect_requested);
}

TEST(UdpMsg, FourUnchangedFramesAreFourBits)
{
    const GameInput acked = Input(0, 9, {0x34, 0x12});
    std::deque<GameInput> pending;
    for (int frame = 10; frame < 14; ++frame) pending.push_back(Input(0, frame, {0x34, 0x12}));
    UdpMsg msg(UdpMsg_Input);
    GameInput lastSent;
    EXPECT_EQ(UdpMsg_EncodeInputs(&msg, pending, acked, &lastSent), 4);
    EXPECT_EQ(msg.input.num_bits, 4);
    // A frame that equals the one before costs a single 0, its end mark. Four bits round up to one
    // byte, so the message is 63 + 1 bytes.
    EXPECT_EQ(StreamBits(msg), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(msg.PacketSize(), 64);
    EXPECT_EQ(lastSent.frame, 13);
    EXPECT_EQ(msg.input.start_frame, 10);
    EXPECT_EQ(msg.input.input_size, 2);
}

TEST(UdpMsg, ChangedBitsAreMarkerValueAndIndex)
{
    // Bit 0 cleared and bit 9 set against the frame before.
    const GameInput acked = Input(0, 4, {0x01, 0x00});
    std::deque<GameInput> pending = {Input(0, 5, {0x00, 0x02})};
    UdpMsg msg(UdpMsg_Input);
    UdpMsg_EncodeInputs(&msg, pending, acked, nullptr);
    // Each changed bit costs 10 stream bits: the marker 1, the new value and an 8-bit index. Two
    // changes and the closing 0 make 21.
    ASSERT_EQ(msg.input.num_bits, 21);
    // Read as 1, value 0, index 0; then 1, value 1, index 9 written low bit first as 1 0 0 1 0 0 0
    // 0; then the 0 that ends the frame.
    std::vector<int> expected = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(StreamBits(msg), expected);
}

TEST(UdpMsg, NoPendingInputIsAnEmptyRun)
{
    UdpMsg msg(UdpMsg_Input);
    EXPECT_EQ(UdpMsg_EncodeInputs(&msg, {}, Input(0, 3, {1}), nullptr), 0);
    EXPECT_EQ(msg.input.num_bits, 0);
    // The size is taken from the inputs sent, not from the reference, so an empty run has size 0
    // even though the reference has one byte.
    EXPECT_EQ(msg.input.input_size, 0);
    EXPECT_EQ(msg.PacketSize(), 63);
}

TEST(UdpMsg, RunsRoundTripThroughTheWire)
{
    // The fixed seed makes the trials the same on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int trial = 0; trial < 50; ++trial) {
        const int size = 1 + int(random() % 30);
        std::vector<uint8_t> bytes(size_t(size), 0);
        GameInput acked = Input(2, 99, bytes);
        std::deque<GameInput> pending;
        // The bound is drawn again on each pass, which gives runs of 1 to 12 frames.
        for (int frame = 100; frame < 100 + 1 + int(random() % 12); ++frame) {
            // Bytes keep their value three times out of four, so the runs mix unchanged and
            // changed frames; the changes build on the frame before.
            for (uint8_t& byte : bytes)
                if (random() % 4 == 0) byte = uint8_t(random());
            pending.push_back(Input(2, frame, bytes));
        }
        UdpMsg msg(UdpMsg_Input);
        const int encoded = UdpMsg_EncodeInputs(&msg, pending, acked, nullptr);
        const std::vector<uint8_t> wire = Wire(msg);
        UdpMsg parsed;
        const char* why = nullptr;
        ASSERT_TRUE(UdpMsg_Parse(wire.data(), int(wire.size()), &parsed, &why)) << why;
        // The stream holds differences, so the receiver has to start from the same reference the
        // encoder used.
        GameInput received = acked;
        std::vector<GameInput> delivered;
        ASSERT_TRUE(UdpMsg_DecodeInputs(parsed, size, &received, &delivered, &why)) << why;
        // The encoder may stop before the end of the pending list, so the comparison goes by the
        // count it returned.
        ASSERT_EQ(int(delivered.size()), encoded);
        for (int i = 0; i < encoded; ++i) {
            EXPECT_EQ(delivered[size_t(i)].frame, pending[size_t(i)].frame);
            EXPECT_EQ(std::memcmp(delivered[size_t(i)].bits, pending[size_t(i)].bits, size_t(size)), 0);
        }
    }
}

TEST(UdpMsg, RepeatedFramesAreSkippedAndOnlyNewOnesDelivered)
{
    std::deque<GameInput> pending = {Input(0, 0, {1}), Input(0, 1, {3}), Input(0, 2, {2})};
    UdpMsg msg(UdpMsg_Input);
    // The run starts from zero bits and covers frames 0 to 2, as a sender does that has no
    // acknowledgement yet.
    UdpMsg_EncodeInputs(&msg, pending, Input(-1, -1, {0}), nullptr);
    GameInput received = Input(0, 1, {3}); // frames 0 and 1 already taken
    std::vector<GameInput> delivered;
    const char* why = nullptr;
    // The bits of frames 0 and 1 must still be read past to reach frame 2, whose single change
    // clears bit 0: 3 becomes 2.
    ASSERT_TRUE(UdpMsg_DecodeInputs(msg, 1, &received, &delivered, &why));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].frame, 2);
    EXPECT_EQ(delivered[0].bits[0], 2);
}

TEST(UdpMsg, NewGenerationRestartsFromZeroBits)
{
    // The sender's reference is of generation 0; the first run of generation 31 encodes against
    // zero bits, and the receiver starts over from them at start frame - 1.
    std::deque<GameInput> pending = {Input(31, 31, {0x05}), Input(31, 32, {0x05})};
    UdpMsg msg(UdpMsg_Input);
    UdpMsg_EncodeInputs(&msg, pending, Input(0, 30, {0xFF}), nullptr);
    EXPECT_EQ(msg.input.start_generation, 31u);
    EXPECT_EQ(msg.input.start_frame, 31);
    // The receiver stands at frame 35 of generation 0, beyond the run's first frame 31. The newer
    // generation overrides that: the frames are not taken for repeats, and the old 0xFF must not
    // leak into the result.
    GameInput received = Input(0, 35, {0xFF});
    std::vector<GameInput> delivered;
    const char* why = nullptr;
    ASSERT_TRUE(UdpMsg_DecodeInputs(msg, 1, &received, &delivered, &why)) << why;
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].generation, 31);
    EXPECT_EQ(delivered[0].frame, 31);
    EXPECT_EQ(delivered[0].bits[0], 0x05);
    // The receiver's reference moves on to the last frame delivered.
    EXPECT_EQ(received.frame, 32);

    // A late copy of generation 0's run after generation 31 began is refused: taken, it would
    // restart the bits under the newer run.
    std::deque<GameInput> old = {Input(0, 30, {0x01})};
    UdpMsg stale(UdpMsg_Input);
    UdpMsg_EncodeInputs(&stale, old, Input(0, 29, {0x01}), nullptr);
    // Emptied so that the check below speaks for the stale run alone.
    delivered.clear();
    EXPECT_FALSE(UdpMsg_DecodeInputs(stale, 1, &received, &delivered, &why));
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(received.generation, 31);
}

TEST(UdpMsg, EncoderStopsBeforeTheStreamLimit)
{
    // Every bit of 30 bytes flips each frame: 2,401 bits a frame, so one frame fits and the rest
    // wait for the next message.
    std::deque<GameInput> pending;
    for (int frame = 0; frame < 128; ++frame)
        pending.push_back(Input(0, frame, std::vector<uint8_t>(30, frame % 2 ? 0x00 : 0xFF)));
    UdpMsg msg(UdpMsg_Input);
    GameInput lastSent;
    // The reference is all zeros and frame 0 all ones, so the very first frame already changes all
    // 240 bits.
    const int encoded = UdpMsg_EncodeInputs(&msg, pending, Input(-1, -1, std::vector<uint8_t>(30, 0)), &lastSent);
    EXPECT_EQ(encoded, 1);
    EXPECT_LT(msg.input.num_bits, MAX_COMPRESSED_BITS);
    // Names the last frame that went in, so the sender can tell that frame 1 is still waiting.
    EXPECT_EQ(lastSent.frame, 0);
    // One frame of 2,401 bits takes 301 bytes, 364 with the fixed part.
    EXPECT_LE(msg.PacketSize(), 1200);
}

TEST(UdpMsg, InconsistentRunsAreRefusedWhole)
{
    // A valid run of two one-byte frames (1, 2) after frame 4, and its faulty forms.
    auto valid = [] {
        std::deque<GameInput> pending = {Input(0, 5, {0x01}), Input(0, 6, {0x03})};
        UdpMsg msg(UdpMsg_Input);
        UdpMsg_EncodeInputs(&msg, pending, Input(0, 4, {0x00}), nullptr);
        return msg;
    };
    struct Case {
        const char* name;
        std::function<void(UdpMsg&)> spoil;
        // The size the receiver expects. The case with 31 bytes uses 31 here too, so the two sizes
        // agree and the limit of 30 must be what refuses it.
        int32_t sessionSize;
    };
    // Cutting the stream to 5 bits ends it inside the first index. Starting at 7 leaves out frame
    // 5, which the receiver at frame 4 needs next. The generation 0xFFFFFFFF is -1 once read as
    // signed.
    const Case cases[] = {
        {"input size not the session's", [](UdpMsg& m) { m.input.input_size = 2; }, 1},
        {"input size above 30", [](UdpMsg& m) { m.input.input_size = 31; }, 31},
        {"bit index beyond the input",
         [](UdpMsg& m) {
             // Frame 5's index (bits 2 to 9) becomes 8.
             int32_t at = 2;
             // Overwrites the low four bits of the index, whose high four are already 0. Index 8
             // is the first beyond the eight bits of a one-byte input.
             BitVector_WriteNibble(m.input.bits, 512, 8, &at);
         },
         1},
        {"stream past its length", [](UdpMsg& m) { m.input.num_bits = 5; }, 1},
        {"frames skipping ahead", [](UdpMsg& m) { m.input.start_frame = 7; }, 1},
        {"negative start frame", [](UdpMsg& m) { m.input.start_generation = 3, m.input.start_frame = -5; }, 1},
        {"negative generation", [](UdpMsg& m) { m.input.start_generation = 0xFFFFFFFF; }, 1},
    };
    {
        // The untouched run has to decode first; otherwise the refusals below could come from the
        // run itself and not from what was spoiled.
        UdpMsg msg = valid();
        GameInput received = Input(0, 4, {0x00});
        std::vector<GameInput> delivered;
        const char* why = nullptr;
        ASSERT_TRUE(UdpMsg_DecodeInputs(msg, 1, &received, &delivered, &why));
        ASSERT_EQ(delivered.size(), 2u);
    }
    for (const Case& c : cases) {
        UdpMsg msg = valid();
        c.spoil(msg);
        GameInput received = Input(0, 4, {0x00});
        std::vector<GameInput> delivered;
        const char* why = nullptr;
        EXPECT_FALSE(UdpMsg_DecodeInputs(msg, c.sessionSize, &received, &delivered, &why)) << c.name;
        EXPECT_NE(why, nullptr) << c.name;
        EXPECT_TRUE(delivered.empty()) << c.name;
        // A refused run must leave the reference as it was, even when its fault lies behind
        // changes already read. A half-applied run would put later differences on the wrong bits.
        EXPECT_EQ(received.frame, 4) << c.name;
        EXPECT_EQ(received.bits[0], 0) << c.name;
    }
}

TEST(UdpMsg, ParseRefusesWhatItsLayoutDoesNotHold)
{
    UdpMsg input(UdpMsg_Input);
    // 100 bits take 13 bytes, so the full message is 76 bytes long.
    input.input.num_bits = 100;
    input.input.input_size = 1;
    const std::vector<uint8_t> full = Wire(input);
    // The first three entries are short by one byte of the stream, by one byte of the fixed 63 and
    // by one byte of the header. The fourth is a whole message that is shortened further down.
    const struct {
        std::vector<uint8_t> bytes;
    } refused[] = {
        {std::vector<uint8_t>(full.begin(), full.end() - 1)},
        {std::vector<uint8_t>(full.begin(), full.begin() + 62)},
        {std::vector<uint8_t>(11, 0)},
        {Wire(UdpMsg(UdpMsg_SyncRequest))},
    };
    UdpMsg msg;
    const char* why = nullptr;
    // Stops before the fourth entry, which would parse as it stands.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(UdpMsg_Parse(refused[i].bytes.data(), int(refused[i].bytes.size()), &msg, &why)) << i;
    std::vector<uint8_t> shortRequest = refused[3].bytes;
    shortRequest.pop_back();
    EXPECT_FALSE(UdpMsg_Parse(shortRequest.data(), int(shortRequest.size()), &msg, &why));
    std::vector<uint8_t> type9 = Wire(UdpMsg(UdpMsg_KeepAlive));
    // Offset 9 is the type byte; 9 is not a known message type.
    type9[9] = 9;
    EXPECT_FALSE(UdpMsg_Parse(type9.data(), int(type9.size()), &msg, &why));
    // Bytes beyond the layout are ignored.
    std::vector<uint8_t> longer = full;
    longer.push_back(0xEE);
    EXPECT_TRUE(UdpMsg_Parse(longer.data(), int(longer.size()), &msg, &why));
    EXPECT_EQ(msg.input.num_bits, 100);
    // A stream is shorter than MAX_COMPRESSED_BITS, however many bytes the datagram brings.
    for (const uint16_t bits : {uint16_t(MAX_COMPRESSED_BITS - 1), uint16_t(MAX_COMPRESSED_BITS), uint16_t(7000)}) {
        std::vector<uint8_t> bytes = full;
        // 1,000 bytes are more than even 7,000 bits need (63 + 875), so a refusal can come from
        // the bit limit alone and not from missing data.
        bytes.resize(1000, 0xA5);
        // The bit count is at offsets 60 and 61, low byte first; it is patched on the wire because
        // the writer is not what is tested here.
        bytes[60] = uint8_t(bits);
        bytes[61] = uint8_t(bits >> 8);
        EXPECT_EQ(UdpMsg_Parse(bytes.data(), int(bytes.size()), &msg, &why), bits < MAX_COMPRESSED_BITS) << bits;
    }
}

TEST(UdpMsg, MergedViewKeepsDisconnectsAndTheNewestFrames)
{
    auto status = [](bool disconnected, int32_t generation, int32_t frame) {
        ConnectStatus s;
        s.SetGeneration(generation);
        s.SetDisconnected(disconnected);
        s.last_frame = frame;
        return s;
    };
    // Generation and last frame are merged apart from each other, each taking the larger value:
    // generation 40 at frame 41 merged with generation 0 at frame 50 gives 40 and 50. A disconnect
    // on either side stays, and a remote view without it cannot undo it.
    const struct {
        ConnectStatus local, remote;
        bool disconnected;
        int32_t generation, frame;
    } cases[] = {
        {status(false, 0, 10), status(false, 0, 12), false, 0, 12},
        {status(false, 0, 12), status(false, 0, 10), false, 0, 12},
        {status(false, 0, 50), status(false, 40, 41), false, 40, 41},
        {status(false, 40, 41), status(false, 0, 50), false, 40, 50},
        {status(true, 0, 10), status(false, 0, 12), true, 0, 12},
        {status(false, 0, 10), status(true, 0, 8), true, 0, 10},
        {status(false, -1, -1), status(false, 0, 3), false, 0, 3},
    };
    for (const auto& c : cases) {
        // The merge writes its result into the local view, so it works on a copy of the constant
        // case.
        ConnectStatus local = c.local;
        UdpMsg_MergeConnectStatus(&local, &c.remote, 1);
        EXPECT_EQ(local.Disconnected(), c.disconnected);
        EXPECT_EQ(local.Generation(), c.generation);
        EXPECT_EQ(local.last_frame, c.frame);
    }
}
