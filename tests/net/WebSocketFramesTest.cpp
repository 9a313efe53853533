// The server's side of WebSocket: the opening handshake's answer and its refusals, frame headers,
// and the decoder (masks, fragments, frames over several reads, pings, close, bad opcodes, caps,
// frames the protocol forbids, and a client's decoder of a server's frames).

#include "net/WebSocketFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Console.h"
#include "net/PacketFraming.h"

namespace {

// Builds WebSocket frames byte by byte, feeds them to the decoder as socket reads, and compares
// the delivered messages, the replies sent, the result code and the debug log with tables of
// expected values. Frame and Join make the input. Decoded owns one decoder and records what its
// two sinks receive, so state left by one read carries into the next Decode on the same object.
// The last two tests leave the decoder aside: one checks the header encoder's bytes, the other the
// handshake's answer text and failure messages.
const uint8_t kKey[4] = {0x37, 0xfa, 0x21, 0x3d};

// b0 is the finished first byte: its top bit marks the last fragment and its low four bits are the
// opcode, so 0x01 opens a text message, 0x80 ends it and 0x89 is a ping. A payload written as a
// plain literal stops at its first zero byte; one holding zeros needs a std::string built with a
// length.
std::vector<uint8_t> Frame(uint8_t b0, const std::string& payload, bool masked = true)
{
    std::vector<uint8_t> bytes(kWebSocketMaxHeaderSize);
    // The code under test writes the length and key, so these frames rely on the encoder that
    // FrameHeaders checks by itself. A null key yields an unmasked header.
    const size_t header = WebSocket_EncodeFrameHeader(bytes.data(), 0, payload.size(), masked ? kKey : nullptr);
    bytes.resize(header);
    // The encoder was given 0 as a placeholder; the caller's byte replaces it unchanged, which
    // lets a test build combinations the protocol forbids, such as 0x09, a ping without its final
    // bit.
    bytes[0] = b0;
    // The key repeats every four bytes: in "Hello" the 'H' becomes 0x48 ^ 0x37 = 0x7f, and the 'o'
    // at index 4 uses 0x37 again.
    for (size_t i = 0; i < payload.size(); ++i) bytes.push_back(uint8_t(payload[i] ^ (masked ? kKey[i % 4] : 0)));
    return bytes;
}

// The first argument is taken by value, so a shared frame such as hello or bigPing is copied and
// stays usable in later cases.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Messages and replies go to separate lists, so a test sees the order within each but not whether
// a pong went out before or after a message.
struct Decoded {
    WebSocketDecoder decoder;
    std::vector<std::string> messages;
    std::vector<std::vector<uint8_t>> sent;

    static bool Message(void* context, const uint8_t* data, size_t size, bool text)
    {
        // The prefix records the kind the decoder reported, so a binary message delivered as text
        // fails the comparison even when its bytes match.
        static_cast<Decoded*>(context)->messages.push_back((text ? "text:" : "binary:") +
                                                           std::string(reinterpret_cast<const char*>(data), size));
        return true;
    }
    static bool Send(void* context, const uint8_t* data, size_t size)
    {
        static_cast<Decoded*>(context)->sent.emplace_back(data, data + size);
        return true;
    }
    // The read is a copy of the case's bytes, so nothing the decoder does to its buffer can alter
    // the table. The 3 is the socket number that the expected log lines show as "Socket(3)".
    WebSocketResult Decode(std::vector<uint8_t> read)
    {
        return WebSocketFrames_Decode(decoder, read.data(), read.size(), WebSocketSinks{Message, Send, this}, 3);
    }
};

TEST(WebSocketFrames, DecodesClientFrames)
{
    const std::vector<uint8_t> hello = Frame(0x81, "Hello");
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reads;
        std::vector<std::string> messages;
        WebSocketResult last;
    };
    // The masked hello is 11 bytes: 2 of header, 4 of key, 5 of text. The three-read case cuts it
    // at 1 and 7, so the first read ends inside the header and the second ends after the first
    // letter. The cases that append hello to a close or to opcode 3 expect no message, which
    // proves that decoding stops there.
    const Case cases[] = {
        {"a masked text message", {hello}, {"text:Hello"}, WebSocketResult::Done},
        {"an unmasked binary message", {Frame(0x82, "ab", false)}, {}, WebSocketResult::Refused},
        {"a first fragment of three letters and a last of two",
         {Join(Frame(0x01, "Hel"), Frame(0x80, "lo"))},
         {"text:Hello"},
         WebSocketResult::Done},
        {"fragments with a ping between them",
         {Join(Join(Frame(0x01, "Hel"), Frame(0x89, "p")), Frame(0x80, "lo"))},
         {"text:Hello"},
         WebSocketResult::Done},
        {"a frame over three reads",
         {std::vector<uint8_t>(hello.begin(), hello.begin() + 1),
          std::vector<uint8_t>(hello.begin() + 1, hello.begin() + 7),
          std::vector<uint8_t>(hello.begin() + 7, hello.end())},
         {"text:Hello"},
         WebSocketResult::Done},
        {"a 16-bit length",
         {Frame(0x82, std::string(300, 'q'))},
         {"binary:" + std::string(300, 'q')},
         WebSocketResult::Done},
        {"a pong is passed over", {Join(Frame(0x8A, "x"), hello)}, {"text:Hello"}, WebSocketResult::Done},
        {"a close frame drops the rest", {Join(Frame(0x88, "\x03\xe8"), hello)}, {}, WebSocketResult::Closed},
        {"opcode 3 drops the rest", {Join(Frame(0x83, "x"), hello)}, {}, WebSocketResult::BadOpcode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole debug;
        // Declared after debug, and so destroyed before it: the redirect does not outlive the
        // console it points to.
        ConsoleRedirect redirect(g_DebugConsole, &debug);
        Decoded decoded;
        WebSocketResult result = WebSocketResult::Done;
        // Only the last read's result is kept; earlier reads may end in the middle of a frame.
        for (const auto& read : c.reads) result = decoded.Decode(read);
        EXPECT_EQ(decoded.messages, c.messages);
        EXPECT_EQ(result, c.last);
        // No bytes may stay buffered, even after a close or a bad opcode with a whole frame still
        // behind it.
        EXPECT_TRUE(decoded.decoder.frameReassembly.empty());
    }
}

TEST(WebSocketFrames, LogsCloseAndUnknownOpcodes)
{
    struct Case {
        std::vector<uint8_t> read;
        const char* line;
    };
    // The close code is two bytes, high byte first: 0x03 0xe9 is 3 * 256 + 233 = 1001. For opcode
    // 11 the logged length is 4, the 2 header bytes plus "ab", not the payload's 2. That frame is
    // also unmasked, yet the opcode is what gets reported.
    const Case cases[] = {
        {Frame(0x88, "\x03\xe9"), "Socket(3): Connection closed, error code 1001.\n"},
        {Frame(0x88, ""), "Socket(3): Connection closed, no error.\n"},
        {Frame(0x8B, "ab", false), "Socket(3): Unknown WebSocket opcode 11 (header is 0x8b, length is 4)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TErrStreamConsole debug;
        ConsoleRedirect redirect(g_DebugConsole, &debug);
        Decoded decoded;
        decoded.Decode(c.read);
        // Compares the whole log, so an additional line fails the test as well.
        EXPECT_EQ(debug.GetText(), c.line);
    }
}

TEST(WebSocketFrames, AMaskedPingIsAnsweredAndTheNextFrameStillDecoded)
{
    Decoded decoded;
    EXPECT_EQ(decoded.Decode(Join(Frame(0x89, "ping!"), Frame(0x81, "after"))), WebSocketResult::Done);
    ASSERT_EQ(decoded.sent.size(), 1u);
    // The pong carries the ping's payload, goes out unmasked as a server's frames must, and
    // reaches Send as one block, header and payload together.
    EXPECT_EQ(decoded.sent[0], Frame(0x8A, "ping!", false));
    EXPECT_EQ(decoded.messages, std::vector<std::string>{"text:after"});
}

TEST(WebSocketFrames, LengthsPastTheCapAreNeverReassembled)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> read;
    };
    // 0xFF is the mask bit plus 127, which announces an eight-byte length: 0x04000001, or
    // 67108865. The last four bytes are the key and no payload follows, so the header alone must
    // bring the refusal.
    std::vector<uint8_t> huge = {0x82, 0xFF, 0, 0, 0, 0, 0x04, 0, 0, 1, 1, 2, 3, 4};
    // The length is 2^63, which would turn negative in a signed 64-bit integer. The frame is
    // unmasked too, but Oversize is expected rather than Refused, so the length is judged first.
    std::vector<uint8_t> top = {0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {{"64 MiB and one", huge}, {"a length with the top bit", top}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded decoded;
        EXPECT_EQ(decoded.Decode(c.read), WebSocketResult::Oversize);
        EXPECT_TRUE(decoded.decoder.frameReassembly.empty());
    }
    // Fragments that add up past the cap.
    Decoded decoded;
    // Sets up an open message one byte below the cap without sending that much data; two more
    // bytes take it to the cap plus one. Without messageOpen the continuation would be refused for
    // having nothing to continue. The frame is not a last fragment, so the cap must hold on each
    // append, not just at the message's end.
    decoded.decoder.message.resize(kPacketCap - 1);
    decoded.decoder.messageOpen = true;
    EXPECT_EQ(decoded.Decode(Frame(0x00, "ab")), WebSocketResult::Oversize);
}

// A frame RFC 6455 forbids stops the decoder with Refused as soon as its header is read (the
// caller closes the connection): what came before it is delivered, nothing of it or after it,
// and a ping refused is not answered. A control frame of 125 bytes is still answered.
TEST(WebSocketFrames, FramesTheProtocolForbidsAreRefused)
{
    const std::vector<uint8_t> hello = Frame(0x81, "Hello");
    // 200 does not fit the seven-bit length, so the header is 4 bytes before the key. The case
    // that sends just those 4 bytes shows that the refusal waits for neither key nor payload.
    const std::vector<uint8_t> bigPing = Frame(0x89, std::string(200, 'p'));
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reads;
        std::vector<std::string> messages;
        WebSocketResult last;
        size_t pongs;
        const char* line;
    };
    // The sizes sit on both sides of the limit: 125 is accepted and 126 refused. Where hello
    // arrives inside a fragmented message, the pending "Hel" must not be delivered either.
    const Case cases[] = {
        {"an unmasked text frame after a masked one",
         {Join(hello, Frame(0x81, "Hello", false))},
         {"text:Hello"},
         WebSocketResult::Refused,
         0,
         "Socket(3): an unmasked frame from a client; closing the connection\n"},
        {"an unmasked ping", {Frame(0x89, "p", false)}, {}, WebSocketResult::Refused, 0, "an unmasked frame"},
        {"a continuation of nothing",
         {Join(Frame(0x80, "lo"), hello)},
         {},
         WebSocketResult::Refused,
         0,
         "a continuation frame with no message to continue"},
        {"a continuation of nothing, not the last",
         {Frame(0x00, "lo")},
         {},
         WebSocketResult::Refused,
         0,
         "a continuation frame with no message to continue"},
        {"a continuation after the message ended",
         {Join(Join(Frame(0x01, "Hel"), Frame(0x80, "lo")), Frame(0x80, "!"))},
         {"text:Hello"},
         WebSocketResult::Refused,
         0,
         "a continuation frame with no message to continue"},
        {"a new message inside a fragmented one",
         {Join(Frame(0x01, "Hel"), hello)},
         {},
         WebSocketResult::Refused,
         0,
         "a new message inside a fragmented one"},
        {"a ping of 200 bytes",
         {Join(bigPing, hello)},
         {},
         WebSocketResult::Refused,
         0,
         "Socket(3): a control frame longer than 125 bytes; closing the connection\n"},
        {"a ping of 200 bytes, its header alone",
         {std::vector<uint8_t>(bigPing.begin(), bigPing.begin() + 4)},
         {},
         WebSocketResult::Refused,
         0,
         "a control frame longer than 125 bytes"},
        {"a close of 126 bytes",
         {Frame(0x88, std::string(126, 'c'))},
         {},
         WebSocketResult::Refused,
         0,
         "a control frame longer than 125 bytes"},
        {"a ping without its end", {Frame(0x09, "hi")}, {}, WebSocketResult::Refused, 0, "a fragmented control frame"},
        {"a ping of 125 bytes",
         {Join(Frame(0x89, std::string(125, 'p')), hello)},
         {"text:Hello"},
         WebSocketResult::Done,
         1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole debug;
        ConsoleRedirect redirect(g_DebugConsole, &debug);
        Decoded decoded;
        WebSocketResult result = WebSocketResult::Done;
        for (const auto& read : c.reads) result = decoded.Decode(read);
        EXPECT_EQ(decoded.messages, c.messages);
        EXPECT_EQ(result, c.last);
        EXPECT_EQ(decoded.sent.size(), c.pongs);
        // A substring search, so a case may give the full log line or just the part that names the
        // reason.
        EXPECT_NE(debug.GetText().find(c.line), std::string::npos) << debug.GetText();
    }
}

// A client's decoder reads a server's frames, which come unmasked; the other rules hold as they
// do for a server.
TEST(WebSocketFrames, AServersFramesComeUnmasked)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> read;
        std::vector<std::string> messages;
        WebSocketResult result;
    };
    // A continuation's opcode is 0 and tells no kind, so "binary:abc" has to take its kind from
    // the first fragment's 0x02.
    const Case cases[] = {
        {"an unmasked text message", Frame(0x81, "Hello", false), {"text:Hello"}, WebSocketResult::Done},
        {"unmasked fragments",
         Join(Frame(0x02, "ab", false), Frame(0x80, "c", false)),
         {"binary:abc"},
         WebSocketResult::Done},
        {"a continuation of nothing", Frame(0x80, "c", false), {}, WebSocketResult::Refused},
        {"a ping of 200 bytes", Frame(0x89, std::string(200, 'p'), false), {}, WebSocketResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole debug;
        ConsoleRedirect redirect(g_DebugConsole, &debug);
        Decoded decoded;
        // Must be set before the first Decode; left at its default, the decoder refuses unmasked
        // frames, as the tests above expect.
        decoded.decoder.fromServer = true;
        EXPECT_EQ(decoded.Decode(c.read), c.result);
        EXPECT_EQ(decoded.messages, c.messages);
    }
}

TEST(WebSocketFrames, FrameHeaders)
{
    struct Case {
        uint64_t payload;
        std::vector<uint8_t> header;
    };
    // Each payload size needs a different length form: 5 fits the second byte, 212 takes the
    // marker 126 and two bytes, 65536 is one too many for 16 bits and takes 127 and eight bytes,
    // high byte first.
    const Case cases[] = {
        {5, {0x82, 5}},
        {212, {0x82, 126, 0, 212}},
        {65536, {0x82, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        uint8_t header[kWebSocketMaxHeaderSize];
        const size_t length = WebSocket_EncodeFrameHeader(header, kWebSocketBinary, c.payload, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(header, header + length), c.header);
    }
}

TEST(WebSocketFrames, UpgradeAnswers)
{
    const std::string sample = "GET /chat HTTP/1.1\r\nHost: server.example.com\r\nUpgrade: websocket\r\n"
                               "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                               "Origin: http://example.com\r\nSec-WebSocket-Version: 13\r\n\r\n";
    std::string answer;
    const char* failure = nullptr;
    ASSERT_TRUE(
        WebSocket_UpgradeAnswer(reinterpret_cast<const uint8_t*>(sample.data()), sample.size(), &answer, &failure));
    // The accept value is the base64 of the SHA-1 of the request's key joined to the protocol's
    // fixed GUID, so the comparison covers the hashing as well as the wording.
    EXPECT_EQ(answer, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");

    struct Case {
        const char* request;
        const char* failure;
    };
    // Bare newlines are accepted as line ends, and Upgrade may be one entry in a Connection list.
    // The last request ends right at the colon: the header counts as sent with an empty value, and
    // parsing has to stop at the given size.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         nullptr},
        {"GET / HTTP/1.1\nUpgrade: websocket\nConnection: Upgrade\nSec-WebSocket-Key: k\n\n", nullptr},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nconnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         "'Connection' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n", "'Upgrade' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: close\r\nSec-WebSocket-Key: k\r\n\r\n",
         "'Connection' does not contain 'Upgrade'"},
        {"POST / HTTP/1.1\r\n\r\n", "first packet isn't a HTTP request"},
        {"GET", "first packet isn't a HTTP request"},
        {"GET /\r\nUpgrade:", "'Upgrade' is not 'websocket'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Cleared for each case, so a message left by the previous request cannot pass for this
        // one's.
        failure = nullptr;
        const bool upgraded = WebSocket_UpgradeAnswer(reinterpret_cast<const uint8_t*>(c.request),
                                                      std::strlen(c.request), &answer, &failure);
        EXPECT_EQ(upgraded, c.failure == nullptr);
        // A null expected failure means the upgrade should succeed; EXPECT_STREQ treats two null
        // pointers as equal and null as different from any string.
        EXPECT_STREQ(failure, c.failure);
    }
}

} // namespace
