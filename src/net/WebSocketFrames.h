#pragma once
// WebSocketFrames: RFC 6455 frames as a server reads and writes them. The frame header
// encoder, the decoder of the frames a client sends (masks removed in place, fragments joined
// into one message, pings answered, pongs passed over), and the opening handshake's answer.
//
// A frame or message longer than kPacketCap is never reassembled: the decoder stops with
// Oversize and the caller closes the connection. Every length sum is formed in 64 bits. So too a
// frame the protocol forbids stops it with Refused, as soon as its header is read: an unmasked
// frame from a client, a continuation with no message to continue, a new message inside a
// fragmented one, and a control frame above 125 bytes or fragmented (whose pong could not be a
// control frame either).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t kWebSocketContinuation = 0;
constexpr uint8_t kWebSocketText = 1;
constexpr uint8_t kWebSocketBinary = 2;
constexpr uint8_t kWebSocketClose = 8;
constexpr uint8_t kWebSocketPing = 9;
constexpr uint8_t kWebSocketPong = 10;
// The longest frame header: two bytes, a 64-bit length, a mask key.
constexpr size_t kWebSocketMaxHeaderSize = 14;

// Writes the header of one final frame (FIN set) with that opcode and payload length, masked
// with the key when one is given; returns its length.
size_t WebSocket_EncodeFrameHeader(uint8_t* header, uint8_t opcode, uint64_t payloadSize, const uint8_t* maskKey);

// What a connection keeps between reads: the start of an unfinished frame, and the fragments of
// an unfinished message.
struct WebSocketDecoder {
    std::vector<uint8_t> frameReassembly;
    std::vector<uint8_t> message;
    bool messageIsText = false;
    // A first fragment came and its last has not.
    bool messageOpen = false;
    // The frames come from a server, unmasked; a server's decoder (the default) reads a client's.
    bool fromServer = false;
};

// Where decoded messages and the answers to pings go. A false answer means the receiver is
// gone, which stops decoding at once without touching the decoder again.
struct WebSocketSinks {
    bool (*message)(void* context, const uint8_t* data, size_t size, bool text);
    bool (*send)(void* context, const uint8_t* data, size_t size);
    void* context;
};

enum class WebSocketResult {
    Done,      // every whole message delivered, an unfinished frame kept for the next read
    Stopped,   // a sink answered false
    Closed,    // a close frame: the rest of the read is dropped
    BadOpcode, // an opcode of no kind: the rest of the read is dropped
    Oversize,  // a frame or message past the cap
    Refused,   // a frame the protocol forbids: the caller closes the connection
};

// Decodes the frames of one read (unmasked in place). index names the connection in the lines
// it writes on the debug console.
WebSocketResult WebSocketFrames_Decode(WebSocketDecoder& decoder, uint8_t* chunk, size_t size,
                                       const WebSocketSinks& sinks, int32_t index);

// The Sec-WebSocket-Accept value of a key.
std::string WebSocket_AcceptValue(const char* key, size_t length);
// The answer to a client's opening request, or false with the reason of the failure.
bool WebSocket_UpgradeAnswer(const uint8_t* request, size_t size, std::string* answer, const char** failure);
