/*
 * Turns a UdpMsg into bytes and back, packs runs of inputs as bit changes, and merges player
 * status. UdpMsg_BodyBytes holds the fixed size of each layout; writing and parsing both measure
 * against it, so a field added to one must be added to all three. Encoding and decoding walk the
 * same chain: each frame is the previous one with some bits changed, starting from an input that
 * both sides hold or from zero bits at a new generation. The functions keep no state between
 * calls, so the caller supplies the reference input and stores the new one.
 */
#include "net/rollback/UdpMsg.h"

#include <cstring>

#include "net/rollback/BitVector.h"
#include "net/rollback/RollbackLog.h"

namespace rollback {
namespace {

// Little-endian fields at a running position; a writer or reader never passes its end.
struct Writer {
    uint8_t* out;
    int capacity;
    int at = 0;
    void Bytes(const void* data, int count)
    {
        // A field that does not fit is left out whole and the position stays put. UdpMsg_Write
        // compares the full size with the capacity beforehand, so this is a second guard.
        if (at + count > capacity) return;
        std::memcpy(out + at, data, size_t(count));
        at += count;
    }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v)
    {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t v)
    {
        // The lowest byte goes first on any host: 0x01020304 becomes 04 03 02 01.
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
};

// The reads make no bounds check of their own. UdpMsg_Parse compares the length with the header
// size, then with the type's layout, before reading either part.
struct Reader {
    const uint8_t* data;
    int length;
    int at = 0;
    uint8_t U8() { return data[at++]; }
    uint16_t U16()
    {
        const uint16_t v = uint16_t(data[at] | (data[at + 1] << 8));
        at += 2;
        return v;
    }
    uint32_t U32()
    {
        // Each byte is widened to unsigned before its shift; shifted by 24 as a plain int, a byte
        // above 127 would reach the sign bit.
        const uint32_t v = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
                           (uint32_t(data[at + 3]) << 24);
        at += 4;
        return v;
    }
};

// Bits that differ between two inputs over size bytes.
int ChangedBits(const GameInput& input, const uint8_t* reference, int size)
{
    int changed = 0;
    // The exclusive or leaves a one for each differing bit: 0101 against 0110 gives 0011, which
    // counts 2.
    for (int i = 0; i < size; ++i) changed += __builtin_popcount(unsigned(input.bits[i] ^ reference[i]));
    return changed;
}

} // namespace

// Each number is the sum of the fields written for the type; SyncRequest is 4 + 2 + 1 = 7.
int UdpMsg_BodyBytes(uint8_t type)
{
    switch (type) {
    case UdpMsg_SyncRequest: return 7;
    case UdpMsg_SyncReply: return 4;
    // 63 - 12 = 51 bytes: 32 for four player statuses, 16 for the two generations, the start frame
    // and the ack word, 2 for num_bits and 1 for input_size.
    case UdpMsg_Input: return kUdpMsgInputFixedBytes - kUdpMsgHeaderBytes;
    case UdpMsg_QualityReport: return 6;
    case UdpMsg_QualityReply: return 4;
    case UdpMsg_KeepAlive: return 0;
    case UdpMsg_InputAck: return 8;
    default: return -1;
    }
}

int UdpMsg::PayloadSize() const
{
    const int body = UdpMsg_BodyBytes(hdr.type);
    ROLLBACK_CHECK(body >= 0, "false");
    // A partly filled last byte is sent whole, so 9 bits take 2 bytes.
    if (hdr.type == UdpMsg_Input) return body + (input.num_bits + 7) / 8;
    return body;
}

uint32_t UdpMsg_AckWord(int32_t ackFrame, bool disconnectRequested)
{
    // Frame 5 without a request gives 10, with one 11. Frame -1 gives 0xFFFFFFFE, which an
    // arithmetic shift right turns back into -1.
    return (uint32_t(ackFrame) << 1) | (disconnectRequested ? 1u : 0u);
}

int UdpMsg_Write(const UdpMsg& msg, uint8_t* out, int capacity)
{
    const int size = msg.PacketSize();
    ROLLBACK_CHECK(size <= capacity, "size <= capacity");
    Writer w{out, capacity};
    w.U32(msg.hdr.routing);
    w.U8(msg.hdr.queue);
    w.U16(msg.hdr.magic);
    w.U16(msg.hdr.sequence_number);
    w.U8(msg.hdr.type);
    w.U16(msg.hdr.constant);
    switch (msg.hdr.type) {
    case UdpMsg_SyncRequest:
        w.U32(msg.sync_request.random_request);
        w.U16(msg.sync_request.remote_magic);
        w.U8(msg.sync_request.remote_endpoint);
        break;
    case UdpMsg_SyncReply: w.U32(msg.sync_reply.random_reply); break;
    case UdpMsg_QualityReport:
        w.U8(uint8_t(msg.quality_report.frame_rate));
        w.U8(uint8_t(msg.quality_report.frame_delay));
        w.U32(msg.quality_report.ping);
        break;
    case UdpMsg_QualityReply: w.U32(msg.quality_reply.pong); break;
    case UdpMsg_InputAck:
        w.U32(msg.input_ack.ack_generation);
        // The top bit is cleared, so -1 travels as 0x7FFFFFFF; the parser restores the sign from
        // bit 30.
        w.U32(uint32_t(msg.input_ack.ack_frame) & 0x7FFFFFFFu);
        break;
    case UdpMsg_Input:
        for (const ConnectStatus& status : msg.input.peer_connect_status) {
            w.U32(status.bits);
            w.U32(uint32_t(status.last_frame));
        }
        w.U32(msg.input.start_generation);
        w.U32(uint32_t(msg.input.start_frame));
        w.U32(msg.input.ack_generation);
        w.U32(UdpMsg_AckWord(msg.input.ack_frame, msg.input.disconnect_requested));
        w.U16(msg.input.num_bits);
        w.U8(msg.input.input_size);
        w.Bytes(msg.input.bits, (msg.input.num_bits + 7) / 8);
        break;
    default: break;
    }
    return w.at;
}

bool UdpMsg_Parse(const uint8_t* data, int length, UdpMsg* out, const char** why)
{
    *why = nullptr;
    if (length < kUdpMsgHeaderBytes) {
        *why = "shorter than a header";
        return false;
    }
    Reader r{data, length};
    // Fields are stored in out as they are read, so after a failure it can hold part of the
    // refused datagram and must not be used.
    UdpMsg& msg = *out;
    msg.hdr.routing = r.U32();
    msg.hdr.queue = r.U8();
    msg.hdr.magic = r.U16();
    msg.hdr.sequence_number = r.U16();
    msg.hdr.type = r.U8();
    msg.hdr.constant = r.U16();
    const int body = UdpMsg_BodyBytes(msg.hdr.type);
    if (body < 0) {
        *why = "a type without a layout";
        return false;
    }
    if (length < kUdpMsgHeaderBytes + body) {
        *why = "shorter than its type's layout";
        return false;
    }
    switch (msg.hdr.type) {
    case UdpMsg_SyncRequest:
        msg.sync_request.random_request = r.U32();
        msg.sync_request.remote_magic = r.U16();
        msg.sync_request.remote_endpoint = r.U8();
        break;
    case UdpMsg_SyncReply: msg.sync_reply.random_reply = r.U32(); break;
    case UdpMsg_QualityReport:
        msg.quality_report.frame_rate = int8_t(r.U8());
        msg.quality_report.frame_delay = int8_t(r.U8());
        msg.quality_report.ping = r.U32();
        break;
    case UdpMsg_QualityReply: msg.quality_reply.pong = r.U32(); break;
    case UdpMsg_InputAck:
        msg.input_ack.ack_generation = r.U32();
        // Bits 0 to 30, read as a signed 31-bit number.
        msg.input_ack.ack_frame = int32_t(r.U32() << 1) >> 1;
        break;
    case UdpMsg_Input: {
        for (ConnectStatus& status : msg.input.peer_connect_status) {
            status.bits = r.U32();
            status.last_frame = int32_t(r.U32());
        }
        msg.input.start_generation = r.U32();
        msg.input.start_frame = int32_t(r.U32());
        msg.input.ack_generation = r.U32();
        const uint32_t ackWord = r.U32();
        msg.input.disconnect_requested = (ackWord & 1u) != 0;
        msg.input.ack_frame = int32_t(ackWord) >> 1;
        msg.input.num_bits = r.U16();
        msg.input.input_size = r.U8();
        // No encoder writes so long a stream, and the record holds no longer one.
        if (msg.input.num_bits >= MAX_COMPRESSED_BITS) {
            *why = "a stream longer than any input run";
            return false;
        }
        const int streamBytes = (msg.input.num_bits + 7) / 8;
        if (length < kUdpMsgInputFixedBytes + streamBytes) {
            *why = "shorter than its declared input stream";
            return false;
        }
        // Clearing first means that a shorter stream leaves no bytes of an earlier one behind when
        // out is reused.
        std::memset(msg.input.bits, 0, sizeof msg.input.bits);
        // The reader has consumed the fixed part by now, so r.at is 63, the offset of the stream.
        std::memcpy(msg.input.bits, data + r.at, size_t(streamBytes));
        break;
    }
    default: break;
    }
    return true;
}

// Each frame becomes a list of changes closed by a zero bit. A change is a one bit, the new value
// and the bit's index, so a frame equal to the one before costs a single bit. The caller's queue
// is left untouched, since these inputs may have to be sent again.
int UdpMsg_EncodeInputs(UdpMsg* msg, const std::deque<GameInput>& pending, const GameInput& reference,
                        GameInput* lastSent)
{
    auto& body = msg->input;
    body.start_generation = 0;
    body.start_frame = 0;
    body.input_size = 0;
    body.num_bits = 0;
    std::memset(body.bits, 0, sizeof body.bits);
    // An empty run is still a valid message: num_bits stays 0, and the acknowledgement and
    // statuses travel without inputs.
    if (pending.empty()) return 0;

    const GameInput& first = pending.front();
    GameInput last = reference;
    // Within a generation the first pending frame must directly follow the reference, or the
    // receiver would apply its changes to the wrong frame.
    ROLLBACK_CHECK(last.frame == -1 || last.generation != first.generation || last.frame + 1 == first.frame,
                   "last.frame == -1 || last.generation != first_pending.generation || (last.frame + 1) == "
                   "first_pending.frame");
    // A new generation starts from zero bits, just as UdpMsg_DecodeInputs starts it; the two must
    // stay alike or the decoded inputs would differ.
    if (last.generation != first.generation) std::memset(last.bits, 0, sizeof last.bits);
    body.start_generation = uint32_t(first.generation);
    body.start_frame = first.frame;
    body.input_size = uint8_t(first.size);

    const int streamBytes = int(sizeof body.bits);
    int32_t offset = 0;
    int encoded = 0;
    for (const GameInput& current : pending) {
        if (current.generation != first.generation) break;
        const int size = current.StoredSize();
        // One bit ends the frame; each changed bit costs its marker, its value and its index.
        const int cost = 1 + ChangedBits(current, last.bits, size) * (2 + BITVECTOR_NIBBLE_SIZE);
        // A frame goes in whole or not at all. With unchanged frames of one bit each, 4095 fit,
        // and the stream stays below the 4096 at which UdpMsg_Parse refuses it.
        if (offset + cost >= MAX_COMPRESSED_BITS) break;
        if (std::memcmp(current.bits, last.bits, size_t(size)) != 0) {
            for (int i = 0; i < size * 8; ++i) {
                // Bit i lies in byte i / 8 at position i % 8, so bit 10 is bit 2 of byte 1. The
                // decoder uses the same numbering.
                const bool on = (current.bits[i / 8] >> (i % 8)) & 1;
                const bool was = (last.bits[i / 8] >> (i % 8)) & 1;
                if (on == was) continue;
                ROLLBACK_CHECK(i < (1 << BITVECTOR_NIBBLE_SIZE), "i < (1 << BITVECTOR_NIBBLE_SIZE)");
                BitVector_SetBit(body.bits, streamBytes, &offset);
                if (on)
                    BitVector_SetBit(body.bits, streamBytes, &offset);
                else
                    BitVector_ClearBit(body.bits, streamBytes, &offset);
                BitVector_WriteNibble(body.bits, streamBytes, i, &offset);
            }
        }
        BitVector_ClearBit(body.bits, streamBytes, &offset);
        // The next frame is encoded against this one, not against the original reference.
        last = current;
        if (lastSent != nullptr) *lastSent = current;
        ++encoded;
    }
    ROLLBACK_CHECK(offset < MAX_COMPRESSED_BITS, "offset < MAX_COMPRESSED_BITS");
    body.num_bits = uint16_t(offset);
    return encoded;
}

// The run is decoded into local copies, and the caller's state is written once the whole stream
// has passed, so a bad bit late in the run cannot leave half of it applied.
bool UdpMsg_DecodeInputs(const UdpMsg& msg, int32_t inputSize, GameInput* lastReceived,
                         std::vector<GameInput>* delivered, const char** why)
{
    *why = nullptr;
    const auto& body = msg.input;
    // This comes before the size check because a message without inputs carries an input_size of
    // 0.
    if (body.num_bits == 0) return true;
    if (body.input_size != inputSize || inputSize <= 0 || inputSize > GameInput::kCapacity) {
        *why = "an input size that is not the session's";
        return false;
    }
    const int32_t startGeneration = int32_t(body.start_generation);
    if (startGeneration < 0 || body.start_frame < 0) {
        *why = "a negative generation or frame";
        return false;
    }
    GameInput last = *lastReceived;
    last.size = inputSize;
    if (last.generation != startGeneration) {
        // A run of an older generation than the one being received would restart the bits from
        // zero under inputs the sender encodes against the newer run.
        if (last.frame != GameInput::NullFrame && startGeneration < last.generation) {
            *why = "an older generation than the inputs already received";
            return false;
        }
        last.generation = startGeneration;
        // Setting the last frame one below the start makes the first frame of the new run count as
        // the next expected one.
        last.frame = body.start_frame - 1;
        std::memset(last.bits, 0, sizeof last.bits);
    }
    const int streamBytes = (body.num_bits + 7) / 8;
    const int32_t numBits = body.num_bits;
    const int bitLimit = inputSize * 8;
    std::vector<GameInput> frames;
    int32_t offset = 0;
    int32_t current = body.start_frame;
    while (offset < numBits) {
        // With frame 10 last received, a run starting at 12 is refused, since the changes of 11
        // are missing. A run starting at 9 is accepted.
        if (current > last.frame + 1) {
            *why = "frames that do not continue from the last one received";
            return false;
        }
        // Frames already held are read through to keep the position right, but their changes are
        // not applied. With 10 held and a run from 9, frames 9 and 10 are skipped and 11 is
        // applied to the bits of 10.
        const bool use = current == last.frame + 1;
        for (;;) {
            int more = 0;
            // Every frame needs its closing zero bit inside num_bits; padding bits in the last
            // byte do not count as one.
            if (offset >= numBits || !BitVector_ReadBit(body.bits, streamBytes, &offset, &more)) {
                *why = "a stream that runs past its length";
                return false;
            }
            if (more == 0) break;
            int value = 0, index = 0;
            if (!BitVector_ReadBit(body.bits, streamBytes, &offset, &value) ||
                !BitVector_ReadNibble(body.bits, streamBytes, &offset, &index) || offset > numBits) {
                *why = "a stream that runs past its length";
                return false;
            }
            // An input of 2 bytes accepts indices 0 to 15. This also keeps the writes below inside
            // the input's bits.
            if (index >= bitLimit) {
                *why = "a bit index beyond the input";
                return false;
            }
            if (!use) continue;
            const uint8_t mask = uint8_t(1u << (index % 8));
            if (value)
                last.bits[index / 8] |= mask;
            else
                last.bits[index / 8] &= uint8_t(~mask);
        }
        if (use) {
            last.frame = current;
            frames.push_back(last);
        }
        ++current;
    }
    *lastReceived = last;
    delivered->insert(delivered->end(), frames.begin(), frames.end());
    return true;
}

void UdpMsg_MergeConnectStatus(ConnectStatus* local, const ConnectStatus* remote, int count)
{
    for (int i = 0; i < count; ++i) {
        ConnectStatus& l = local[i];
        const ConnectStatus& r = remote[i];
        // Taken from both sides before the local entry changes, so a disconnect already recorded
        // here survives the adoption of a newer generation.
        const bool disconnected = l.Disconnected() || r.Disconnected();
        if (r.Generation() > l.Generation()) {
            // The frame is replaced even by a smaller one: local generation 2 at frame 50 merged
            // with generation 3 at frame 10 becomes generation 3 at frame 10.
            l.SetGeneration(r.Generation());
            l.last_frame = r.last_frame;
        } else if (r.last_frame > l.last_frame) {
            l.last_frame = r.last_frame;
        }
        l.SetDisconnected(disconnected);
    }
}

} // namespace rollback
