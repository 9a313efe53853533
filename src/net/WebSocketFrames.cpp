/*
 * Turns a stream of received bytes into WebSocket messages, and builds frame headers and the
 * answer to an HTTP upgrade request. The decoder object carries the state between reads: bytes of
 * an unfinished frame, fragments of an unfinished message, and whether that message is text. Whole
 * messages and pongs leave through the sinks' callbacks, and a callback returning false stops
 * decoding. The upgrade functions keep no state and work on one complete request in memory.
 */
#include "net/WebSocketFrames.h"

#include <cstring>

#include "core/Base64.h"
#include "core/Console.h"
#include "core/SHA1.h"
#include "net/PacketFraming.h"

namespace {

const char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The opcodes between binary and close, and those past pong, are reserved by the protocol and
// refused.
bool KnownOpcode(uint8_t opcode)
{
    return opcode <= kWebSocketBinary || (opcode >= kWebSocketClose && opcode <= kWebSocketPong);
}

// The largest payload of a control frame.
constexpr uint64_t kControlPayloadCap = 125;

// Why a frame with this header may not be taken, or null.
const char* RefusalOf(const WebSocketDecoder& decoder, uint8_t opcode, bool fin, bool masked, uint64_t length)
{
    if (!masked && !decoder.fromServer) return "an unmasked frame from a client";
    // Relies on KnownOpcode having passed already, so an opcode from close upward can only be
    // close, ping or pong.
    if (opcode >= kWebSocketClose) {
        if (length > kControlPayloadCap) return "a control frame longer than 125 bytes";
        if (!fin) return "a fragmented control frame";
    } else if (opcode == kWebSocketContinuation) {
        // messageOpen is set by a first fragment and cleared by the final one. Control frames
        // never touch it, so a ping may arrive between two fragments.
        if (!decoder.messageOpen) return "a continuation frame with no message to continue";
    } else if (decoder.messageOpen) {
        return "a new message inside a fragmented one";
    }
    return nullptr;
}

// Keeps the bytes from cursor on for the next read, in the combined block when there is one.
void KeepRest(std::vector<uint8_t>& reassembly, std::vector<uint8_t>& combined, const uint8_t* begin,
              const uint8_t* cursor, const uint8_t* end)
{
    if (cursor >= end) return;
    // An empty combined block means decoding ran directly on the caller's chunk, so the rest must
    // be copied out. Otherwise the block is already owned: its consumed front is erased and the
    // storage swapped in without a second copy.
    if (combined.empty()) {
        reassembly.assign(cursor, end);
        return;
    }
    combined.erase(combined.begin(), combined.begin() + (cursor - begin));
    reassembly.swap(combined);
}

// Echoes a ping's payload in a pong. RefusalOf has already limited the size to 125, so the
// narrowing to size_t loses nothing.
bool Answer(const WebSocketSinks& sinks, const uint8_t* payload, uint64_t size)
{
    std::vector<uint8_t> pong(kWebSocketMaxHeaderSize + size_t(size));
    const size_t header = WebSocket_EncodeFrameHeader(pong.data(), kWebSocketPong, size, nullptr);
    if (size > 0) std::memcpy(pong.data() + header, payload, size_t(size));
    return sinks.send(sinks.context, pong.data(), header + size_t(size));
}

bool LineStartsWith(const char* value, const char* lineEnd, const char* text)
{
    const size_t length = std::strlen(text);
    // The order of the tests matters: value must not lie past lineEnd before their difference is
    // cast to an unsigned size.
    return value <= lineEnd && size_t(lineEnd - value) >= length && std::memcmp(value, text, length) == 0;
}

bool LineContains(const char* value, const char* lineEnd, const char* text)
{
    const size_t length = std::strlen(text);
    for (const char* at = value; at <= lineEnd && size_t(lineEnd - at) >= length; ++at)
        if (std::memcmp(at, text, length) == 0) return true;
    return false;
}

bool NameIs(const char* name, size_t length, const char* text)
{
    return length == std::strlen(text) && std::memcmp(name, text, length) == 0;
}

} // namespace

// Writes the header of an unfragmented frame and returns its length, which is where the payload
// starts. The buffer needs up to 14 bytes: 2, plus 8 of extended length, plus 4 of mask key. With
// a key the caller must still XOR the payload itself.
size_t WebSocket_EncodeFrameHeader(uint8_t* header, uint8_t opcode, uint64_t payloadSize, const uint8_t* maskKey)
{
    header[0] = uint8_t(0x80 | (opcode & 0x0F));
    const uint8_t maskBit = maskKey != nullptr ? 0x80 : 0;
    size_t length;
    if (payloadSize < 126) {
        header[1] = uint8_t(maskBit | payloadSize);
        length = 2;
    } else if (payloadSize <= 0xFFFF) {
        // Lengths are big-endian: a payload of 300 gives 126, then 0x01 and 0x2C.
        header[1] = uint8_t(maskBit | 126);
        header[2] = uint8_t(payloadSize >> 8);
        header[3] = uint8_t(payloadSize);
        length = 4;
    } else {
        header[1] = uint8_t(maskBit | 127);
        for (int i = 0; i < 8; ++i) header[2 + i] = uint8_t(payloadSize >> (56 - 8 * i));
        length = 10;
    }
    if (maskKey != nullptr) {
        std::memcpy(header + length, maskKey, 4);
        length += 4;
    }
    return length;
}

// Decodes every complete frame in the chunk, unmasking in place, so the chunk's contents change.
// Payload pointers given to the message sink point into the chunk, a local block or the decoder's
// message buffer, so a sink must copy what it wants to keep. Unread bytes are kept for the next
// call only when the result is Done.
WebSocketResult WebSocketFrames_Decode(WebSocketDecoder& decoder, uint8_t* chunk, size_t size,
                                       const WebSocketSinks& sinks, int32_t index)
{
    std::vector<uint8_t> combined;
    uint8_t* begin = chunk;
    uint8_t* end = chunk + size;
    // Puts the leftover bytes in front of the new ones so that a split frame is parsed from its
    // first byte again.
    if (!decoder.frameReassembly.empty()) {
        combined.swap(decoder.frameReassembly);
        combined.insert(combined.end(), chunk, chunk + size);
        begin = combined.data();
        end = begin + combined.size();
    }
    uint8_t* cursor = begin;
    while (cursor < end) {
        const uint64_t remaining = uint64_t(end - cursor);
        const uint8_t b0 = cursor[0];
        const uint8_t opcode = b0 & 0x0F;
        // Needs just the first byte, so a bad opcode is reported before the rest of the header
        // arrives.
        if (!KnownOpcode(opcode)) {
            g_DebugConsole->Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", index,
                                   opcode, b0, int32_t(remaining > INT32_MAX ? INT32_MAX : remaining));
            return WebSocketResult::BadOpcode;
        }
        if (remaining < 2) break;
        const uint8_t b1 = cursor[1];
        uint64_t header = 2;
        uint64_t length = b1 & 0x7F;
        if (length == 126) {
            header = 4;
            if (remaining < header) break;
            length = uint64_t(cursor[2]) << 8 | cursor[3];
        } else if (length == 127) {
            header = 10;
            if (remaining < header) break;
            length = 0;
            for (int i = 0; i < 8; ++i) length = length << 8 | cursor[2 + i];
        }
        const bool masked = (b1 & 0x80) != 0;
        const bool fin = (b0 & 0x80) != 0;
        // Length and header are judged before the payload has arrived, so an oversized or refused
        // frame is never buffered while waiting for its end.
        if (length > kPacketCap) return WebSocketResult::Oversize;
        if (const char* refusal = RefusalOf(decoder, opcode, fin, masked, length)) {
            g_DebugConsole->Output("Socket(%d): %s; closing the connection\n", index, refusal);
            return WebSocketResult::Refused;
        }
        const uint64_t keyAt = header;
        if (masked) header += 4;
        // A masked 5-byte frame has its key at offset 2 and its payload at 6, and needs 11 bytes.
        // Testing the header first keeps the unsigned subtraction from wrapping. Unmasking must
        // come after this break, or a frame parsed again on the next read would be XORed twice.
        if (remaining < header || remaining - header < length) break;
        uint8_t* payload = cursor + header;
        if (masked) {
            const uint8_t* key = cursor + keyAt;
            for (uint64_t i = 0; i < length; ++i) payload[i] ^= key[i & 3];
        }
        uint8_t* next = payload + length;
        if (opcode == kWebSocketClose) {
            if (length >= 2)
                g_DebugConsole->Output("Socket(%d): Connection closed, error code %d.\n", index,
                                       int32_t(payload[0]) << 8 | payload[1]);
            else
                g_DebugConsole->Output("Socket(%d): Connection closed, no error.\n", index);
            return WebSocketResult::Closed;
        }
        if (opcode == kWebSocketPing) {
            if (!Answer(sinks, payload, length)) return WebSocketResult::Stopped;
            cursor = next;
            continue;
        }
        if (opcode == kWebSocketPong) {
            cursor = next;
            continue;
        }
        // A continuation changes neither flag, so the type set by the first fragment holds for the
        // whole message.
        if (opcode == kWebSocketText) decoder.messageIsText = true;
        if (opcode == kWebSocketBinary) decoder.messageIsText = false;
        // A message in a single frame goes to the sink straight from the input, without being
        // copied into decoder.message.
        if (fin && opcode != kWebSocketContinuation) {
            decoder.message.clear();
            if (!sinks.message(sinks.context, payload, size_t(length), decoder.messageIsText))
                return WebSocketResult::Stopped;
        } else {
            if (opcode != kWebSocketContinuation) decoder.message.clear();
            // The cap applies to the fragments together. Both terms are already within kPacketCap,
            // so the sum cannot overflow.
            if (uint64_t(decoder.message.size()) + length > kPacketCap) return WebSocketResult::Oversize;
            decoder.message.insert(decoder.message.end(), payload, next);
            decoder.messageOpen = !fin;
            if (fin) {
                if (!sinks.message(sinks.context, decoder.message.data(), decoder.message.size(),
                                   decoder.messageIsText))
                    return WebSocketResult::Stopped;
                decoder.message.clear();
            }
        }
        cursor = next;
    }
    KeepRest(decoder.frameReassembly, combined, begin, cursor, end);
    return WebSocketResult::Done;
}

// Hashes the key's text exactly as sent, without decoding it, followed by the GUID without its
// terminating zero. The 20-byte digest becomes 28 base64 characters, which fit in text with their
// terminator.
std::string WebSocket_AcceptValue(const char* key, size_t length)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, key, int32_t(length));
    SHA1_Update(&context, kAcceptGuid, int32_t(sizeof kAcceptGuid - 1));
    SHA1_Final(&context);
    uint8_t digest[20];
    SHA1_Digest(&context, digest);
    char text[32];
    base64_encode(digest, int(sizeof digest), text, int(sizeof text));
    return text;
}

// On failure, failure points to a string literal and answer is left untouched.
bool WebSocket_UpgradeAnswer(const uint8_t* request, size_t size, std::string* answer, const char** failure)
{
    if (size < 4 || std::memcmp(request, "GET", 3) != 0) {
        *failure = "first packet isn't a HTTP request";
        return false;
    }
    const char* text = reinterpret_cast<const char*>(request);
    const char* end = text + size;
    const char* key = nullptr;
    size_t keyLength = 0;
    bool connection = false;
    bool upgrade = false;
    for (const char* line = text; line < end;) {
        const char* lineEnd = line;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
        const char* colon = static_cast<const char*>(std::memchr(line, ':', size_t(lineEnd - line)));
        if (colon != nullptr) {
            const size_t nameLength = size_t(colon - line);
            // Skips the colon and the character after it: in "Upgrade: websocket" the colon is at
            // 7 and the value starts at 9. A line ending right at the colon gives an empty value
            // instead of a pointer past the line.
            const char* value = colon + 2 <= lineEnd ? colon + 2 : lineEnd;
            if (NameIs(line, nameLength, "Upgrade")) {
                if (!LineStartsWith(value, lineEnd, "websocket")) {
                    *failure = "'Upgrade' is not 'websocket'";
                    return false;
                }
                upgrade = true;
            } else if (NameIs(line, nameLength, "Connection")) {
                if (!LineContains(value, lineEnd, "Upgrade")) {
                    *failure = "'Connection' does not contain 'Upgrade'";
                    return false;
                }
                connection = true;
            } else if (NameIs(line, nameLength, "Sec-WebSocket-Key")) {
                // Points into the request rather than copying; a later key line replaces an
                // earlier one.
                key = value;
                keyLength = size_t(lineEnd - value);
            }
        }
        // Accepts CRLF, a lone CR or a lone LF. An empty line still consumes at least one
        // character, so the loop always advances.
        line = lineEnd;
        if (line < end && *line == '\r') ++line;
        if (line < end && *line == '\n') ++line;
    }
    if (key == nullptr) {
        *failure = "'Sec-WebSocket-Key' was not sent";
        return false;
    }
    if (!connection) {
        *failure = "'Connection' was not sent";
        return false;
    }
    if (!upgrade) {
        *failure = "'Upgrade' was not sent";
        return false;
    }
    *answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ";
    *answer += WebSocket_AcceptValue(key, keyLength);
    *answer += "\r\n\r\n";
    return true;
}
