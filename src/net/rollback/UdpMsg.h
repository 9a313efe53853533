#pragma once
// UdpMsg: one datagram between two peer endpoints, a 12-byte header and a body by type, all
// little-endian without padding, and the encoding of an input run as the bits that changed from
// one frame to the next.
//
// Nothing a peer sends is trusted: UdpMsg_Parse refuses a datagram shorter than its declared
// layout, and UdpMsg_DecodeInputs checks a whole input run (its input size, every bit index, the
// end of the stream and the continuity of its frames) before a single bit of it is taken.

#include <cstdint>
#include <deque>
#include <vector>

#include "net/rollback/GameInput.h"
#include "net/rollback/Sync.h"

namespace rollback {

constexpr int UDP_MSG_MAX_PLAYERS = 4;
// The input stream stays below this many bits.
constexpr int MAX_COMPRESSED_BITS = 4096;
constexpr int kUdpMsgHeaderBytes = 12;
// Bytes of an Input message before its stream.
constexpr int kUdpMsgInputFixedBytes = 63;
// The largest message this side builds: an Input message with a full stream.
constexpr int kUdpMsgMaxBytes = kUdpMsgInputFixedBytes + MAX_COMPRESSED_BITS / 8;

enum UdpMsgType : uint8_t {
    UdpMsg_Invalid = 0,
    UdpMsg_SyncRequest = 1,
    UdpMsg_SyncReply = 2,
    UdpMsg_Input = 3,
    UdpMsg_QualityReport = 4,
    UdpMsg_QualityReply = 5,
    UdpMsg_KeepAlive = 6,
    UdpMsg_InputAck = 7,
};

struct UdpMsg {
    struct Header {
        uint32_t routing = 0;
        uint8_t queue = 0;
        uint16_t magic = 0;
        uint16_t sequence_number = 0;
        uint8_t type = UdpMsg_Invalid;
        uint16_t constant = 1;
    } hdr;

    struct {
        uint32_t random_request = 0;
        uint16_t remote_magic = 0;
        uint8_t remote_endpoint = 0;
    } sync_request;
    struct {
        uint32_t random_reply = 0;
    } sync_reply;
    struct {
        int8_t frame_rate = 60;
        int8_t frame_delay = 0;
        uint32_t ping = 0;
    } quality_report;
    struct {
        uint32_t pong = 0;
    } quality_reply;
    struct {
        uint32_t ack_generation = 0;
        int32_t ack_frame = 0; // 31 bits on the wire
    } input_ack;
    struct {
        ConnectStatus peer_connect_status[UDP_MSG_MAX_PLAYERS];
        uint32_t start_generation = 0;
        int32_t start_frame = 0;
        uint32_t ack_generation = 0;
        bool disconnect_requested = false;
        int32_t ack_frame = 0; // 31 bits on the wire
        uint16_t num_bits = 0;
        uint8_t input_size = 0;
        uint8_t bits[MAX_COMPRESSED_BITS / 8] = {};
    } input;

    explicit UdpMsg(UdpMsgType type = UdpMsg_Invalid) { hdr.type = type; }

    // The body's bytes for a valid type (for Input, as num_bits gives); a consistency check for
    // any other, since this side never builds one.
    int PayloadSize() const;
    int PacketSize() const { return kUdpMsgHeaderBytes + PayloadSize(); }
};

// The body bytes of a type, or -1 for a type without a layout (0 and above 7). For Input the
// fixed part only.
int UdpMsg_BodyBytes(uint8_t type);

// The wire form; answers its length (PacketSize), at most capacity.
int UdpMsg_Write(const UdpMsg& msg, uint8_t* out, int capacity);
// Reads a datagram. False, with the reason, when its type has no layout, its length does not
// hold the layout its type and num_bits declare, or num_bits is not below MAX_COMPRESSED_BITS;
// bytes beyond the layout are ignored.
bool UdpMsg_Parse(const uint8_t* data, int length, UdpMsg* out, const char** why);

// The Input message's ack word: bit 0 the disconnect request, bits 1 to 31 the frame.
uint32_t UdpMsg_AckWord(int32_t ackFrame, bool disconnectRequested);

// Encodes pending (oldest first) against reference, the last input the destination holds. Stops
// at the first input of another generation and at the first whose changes would not fit below
// MAX_COMPRESSED_BITS, so the stream never reaches the limit. lastSent, when given, becomes the
// last input encoded. Answers the number of inputs encoded.
int UdpMsg_EncodeInputs(UdpMsg* msg, const std::deque<GameInput>& pending, const GameInput& reference,
                        GameInput* lastSent);

// Decodes the input run of msg against lastReceived, the last input taken from this peer, for a
// session of inputSize bytes per input. The whole run is checked first; on any failure nothing
// changes and why names the check. Otherwise lastReceived advances and every new frame is
// appended to delivered (frames already taken are skipped).
bool UdpMsg_DecodeInputs(const UdpMsg& msg, int32_t inputSize, GameInput* lastReceived,
                         std::vector<GameInput>* delivered, const char** why);

// Merges a peer's view of the players into ours: disconnected sticks, a newer generation brings
// its last frame, the same or an older one keeps the larger last frame.
void UdpMsg_MergeConnectStatus(ConnectStatus* local, const ConnectStatus* remote, int count);

} // namespace rollback
