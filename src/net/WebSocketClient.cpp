/*
 * Runs the client end of a WebSocket connection over a non-blocking socket, through a secure
 * channel when the URL asks for one. Nothing advances by itself: GetConnectState, WaitForConnect
 * and Poll drive a stage machine from connecting to open or failed. Outgoing bytes wait in one
 * queue that Flush drains as far as the socket allows. Incoming bytes collect until whole frames
 * can be decoded into messages, which Poll hands out one at a time. Trouble before opening ends in
 * Fail, the end of an open connection in Lose.
 */
#include "net/WebSocketClient.h"

#include <poll.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include "core/Base64.h"
#include "core/Console.h"
#include "net/PacketFraming.h"
#include "net/WebSocketFrames.h"
#include "platform/RandomBytes.h"
#include "platform/SecureChannel.h"

namespace {

// Tested after each chunk of up to 4,096 bytes is added, so the input can reach 20,480 bytes
// before reading stops.
constexpr size_t kUpgradeAnswerCap = 16384;
constexpr char kUserAgent[] = "Tarn Wick";
constexpr size_t kReadChunk = 65536;
// How long one wait of WaitForConnect lasts at most, in milliseconds.
constexpr int32_t kWaitSlice = 10;

// Open is kept after an open connection ends; m_closed marks that end. StateCode therefore goes on
// reporting connected, and only IsClosed tells the difference.
enum class Stage { Connecting, Securing, Upgrading, Open, Failed };

// The decoder of what a server sends: its frames come unmasked.
WebSocketDecoder ServerFramesDecoder()
{
    WebSocketDecoder decoder;
    decoder.fromServer = true;
    return decoder;
}

// An interrupted call counts as nothing ready, so it is tried again on the next round instead of
// ending the connection.
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Compares without regard to case. Only b is zero-terminated; a is a slice of the answer, so its
// length is passed and must match exactly.
bool SameLetters(const char* a, size_t length, const char* b)
{
    if (std::strlen(b) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A substring search: in "keep-alive, Upgrade" (19 characters) the last position tried is 12,
// where "upgrade" matches.
bool ContainsLetters(const char* text, size_t length, const char* word)
{
    const size_t wordLength = std::strlen(word);
    for (size_t at = 0; at + wordLength <= length; ++at)
        if (SameLetters(text + at, wordLength, word)) return true;
    return false;
}

// Where the bytes read hold whole frames up to: the decoder is handed only those, so a long
// frame is joined once, here, not again on every read. A frame past the cap ends the scan with
// everything, for the decoder to refuse.
size_t WholeFramesEnd(const std::vector<uint8_t>& bytes)
{
    // Moves past complete frames only. For the bytes 81 03 61 62 63 81 05 61 the first frame takes
    // 2 + 3 = 5; the second needs 7 and has 3, so the result is 5 and the tail waits for more
    // input.
    size_t at = 0;
    const size_t size = bytes.size();
    while (size - at >= 2) {
        const uint8_t b1 = bytes[at + 1];
        uint64_t header = 2;
        uint64_t length = b1 & 0x7F;
        if (length == 126) {
            header = 4;
            if (size - at < header) break;
            length = uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        } else if (length == 127) {
            header = 10;
            if (size - at < header) break;
            length = 0;
            for (int i = 0; i < 8; ++i) length = length << 8 | bytes[at + 2 + size_t(i)];
        }
        // The mask bit announces four key bytes between length and payload; they must be counted
        // or the next frame would be looked for in the wrong place.
        if ((b1 & 0x80) != 0) header += 4;
        // This test has to precede the sum below: an announced 64-bit length near the maximum
        // would wrap header + length to a small number and pass for a complete frame.
        if (length > kPacketCap) return size;
        if (uint64_t(size - at) < header + length) break;
        at += size_t(header + length);
    }
    return at;
}

struct Message {
    std::vector<uint8_t> data;
    bool text = false;
};

class StreamClient final : public WebSocketClient {
public:
    StreamClient(int32_t index, const WebSocketUrl& url, const std::string& subProtocol)
        : m_index(index), m_url(url), m_subProtocol(subProtocol)
    {}
    ~StreamClient() override
    {
        // The channel goes before the socket it was opened on, the same order as in Fail and Lose.
        m_channel.reset();
        Socket_Close(m_os);
    }

    void Start();
    // Takes ownership of a stream that must already be connected; the destructor closes it.
    // Connecting and Securing are skipped and no channel is opened, so m_url.secure only decides
    // which port is left out of the Host line.
    void StartOnStream(SocketHandle stream)
    {
        m_os = stream;
        Socket_SetNonBlocking(m_os, true);
        StartUpgrade();
    }

    // Asking for the state is also what moves it on: a caller that never asks, waits or polls
    // leaves the connection where it stands.
    int GetConnectState() override
    {
        Advance();
        return StateCode();
    }
    int WaitForConnect(int32_t milliseconds) override;
    bool Send(const uint8_t* data, size_t size, bool text) override;
    bool Poll(const uint8_t** data, size_t* size, bool* text) override;
    bool IsClosed() override { return m_closed; }

private:
    int StateCode() const
    {
        return m_stage == Stage::Open     ? kWebSocketConnected
               : m_stage == Stage::Failed ? kWebSocketFailed
                                          : kWebSocketConnecting;
    }
    void Advance();
    void Fail(const std::string& reason);
    void StartUpgrade();
    void ReadUpgradeAnswer();
    bool CheckUpgradeAnswer(const char* text, size_t length, std::string* reason) const;
    // Bytes read, 0 none yet, -1 the connection ended.
    int32_t RawRead(uint8_t* data, int32_t size);
    // Bytes taken, -1 the connection failed.
    int32_t RawWrite(const uint8_t* data, int32_t size);
    // Sends what waits as far as the socket takes it; false when the connection failed.
    bool Flush();
    // Reads and decodes what waits; false when the connection ended.
    bool ReadAndDecode();
    void Decode();
    void QueueFrame(uint8_t opcode, const uint8_t* data, size_t size);
    // The connection ended once open: printed once, nothing more goes in or out.
    void Lose();
    size_t Queued() const { return m_out.size() - m_outSent; }

    static bool TakeMessage(void* context, const uint8_t* data, size_t size, bool text);
    static bool AnswerPing(void* context, const uint8_t* frame, size_t size);

    int32_t m_index;
    WebSocketUrl m_url;
    std::string m_subProtocol;
    SocketHandle m_os = kInvalidSocket;
    std::unique_ptr<SecureChannel> m_channel;
    Stage m_stage = Stage::Connecting;
    // The key sent in the upgrade request, kept because the server's Sec-WebSocket-Accept is
    // checked against a value computed from it.
    std::string m_key;
    // Bytes before m_outSent have already gone to the socket and the rest still wait, in order.
    // Handshake request and frames share this queue.
    std::vector<uint8_t> m_out;
    size_t m_outSent = 0;
    std::vector<uint8_t> m_in;
    WebSocketDecoder m_decoder = ServerFramesDecoder();
    std::deque<Message> m_messages;
    // Holds the message last handed out, so the pointer Poll gave stays valid until a later Poll
    // returns another message or the client is destroyed.
    Message m_current;
    bool m_closed = false;
};

// Leaves the stage at Connecting when the connect is under way; Advance learns the outcome.
// Non-blocking mode is set before connecting so that the caller is not held up.
void StreamClient::Start()
{
    SocketAddress address;
    if (!Socket_Resolve(m_url.host.c_str(), &address)) {
        Fail("the host '" + m_url.host + "' does not resolve");
        return;
    }
    address.port = m_url.port;
    m_os = Socket_CreateStream();
    if (m_os == kInvalidSocket || Socket_SetNonBlocking(m_os, true) != 0) {
        Fail(std::strerror(Socket_LastError()));
        return;
    }
    Socket_SetNoDelay(m_os);
    if (Socket_Connect(m_os, address) != 0) Fail(std::strerror(Socket_LastError()));
}

void StreamClient::Fail(const std::string& reason)
{
    g_DebugConsole->Output("Socket(%d): WebSocket connection failed (%s)\n", m_index, reason.c_str());
    m_stage = Stage::Failed;
    m_channel.reset();
    Socket_Close(m_os);
    // Forgetting the handle keeps the destructor from closing a number the system may have given
    // to another socket by then.
    m_os = kInvalidSocket;
    m_out.clear();
    m_outSent = 0;
}

void StreamClient::Lose()
{
    if (m_closed) return;
    g_DebugConsole->Output("Socket(%d) - Lost connection to %s\n", m_index, m_url.host.c_str());
    // Set before the flush, so a second call returns at once and the loss is printed once.
    // Messages already decoded stay in m_messages and can still be polled.
    m_closed = true;
    // What is still queued (a close's answer) goes as far as the socket takes it, then the
    // connection is let go: nothing more is read or sent.
    Flush();
    m_channel.reset();
    Socket_Close(m_os);
    m_os = kInvalidSocket;
    m_out.clear();
    m_outSent = 0;
}

// Goes through as many stages as it can without waiting. Each test reads m_stage afresh, so one
// call may go from connecting to reading the answer, while a Fail inside StartUpgrade skips what
// follows. In Open and Failed it does nothing.
void StreamClient::Advance()
{
    if (m_stage == Stage::Connecting) {
        const int finished = Socket_WaitConnect(m_os, 0);
        if (finished == 0) return;
        // A finished connect is not yet a successful one: a refused connection ends the wait too,
        // and the error pending on the socket tells them apart. A negative result means the wait
        // itself failed.
        const int error = finished < 0 ? Socket_LastError() : Socket_PendingError(m_os);
        if (error != 0) {
            Fail(std::strerror(error));
            return;
        }
        if (!m_url.secure) {
            StartUpgrade();
        } else {
            std::string reason;
            m_channel = SecureChannel_Open(m_os, m_url.host, &reason);
            if (m_channel == nullptr) {
                Fail(reason);
                return;
            }
            m_stage = Stage::Securing;
        }
    }
    if (m_stage == Stage::Securing) {
        const int done = m_channel->Handshake();
        if (done == 0) return;
        if (done < 0) {
            Fail(m_channel->Error());
            return;
        }
        StartUpgrade();
    }
    if (m_stage == Stage::Upgrading) ReadUpgradeAnswer();
}

void StreamClient::StartUpgrade()
{
    uint8_t nonce[16];
    if (!RandomBytes_Fill(nonce, sizeof nonce)) {
        Fail("no random bytes for the key");
        return;
    }
    // Sixteen bytes become 24 base64 characters, which fit here with their terminator.
    char key[32];
    base64_encode(nonce, int(sizeof nonce), key, int(sizeof key));
    m_key = key;
    std::string request = "GET " + m_url.path + " HTTP/1.1\r\nHost: " + m_url.host;
    // The scheme's own port is left out: 8080 with ws adds ":8080", 443 with wss adds nothing.
    if (m_url.port != (m_url.secure ? 443 : 80)) request += ":" + std::to_string(m_url.port);
    request += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key +
               "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: " + kUserAgent + "\r\n";
    if (!m_subProtocol.empty()) request += "Sec-WebSocket-Protocol: " + m_subProtocol + "\r\n";
    request += "\r\n";
    m_out.assign(request.begin(), request.end());
    m_outSent = 0;
    m_stage = Stage::Upgrading;
    // Flush also succeeds when the socket takes only part of the request; ReadUpgradeAnswer sends
    // the remainder first on each later call.
    if (!Flush()) Fail("the upgrade request could not be sent");
}

bool StreamClient::CheckUpgradeAnswer(const char* text, size_t length, std::string* reason) const
{
    const char* end = text + length;
    const char* lineEnd = static_cast<const char*>(std::memchr(text, '\r', length));
    if (lineEnd == nullptr) lineEnd = end;
    const std::string status(text, lineEnd);
    // The order matters: compare at position 9 throws on a shorter status, and a match of the
    // nine-character prefix proves that the position exists.
    if (status.compare(0, 9, "HTTP/1.1 ") != 0 || status.compare(9, 3, "101") != 0) {
        *reason = "the server answered '" + status + "'";
        return false;
    }
    bool upgrade = false, connection = false, accepted = false;
    const std::string expected = WebSocket_AcceptValue(m_key.data(), m_key.size());
    // Starts on the line break after the status. Runs of CR and LF are skipped together, so the
    // closing blank line yields an empty line without a colon and ends the loop.
    for (const char* line = lineEnd; line < end;) {
        while (line < end && (*line == '\r' || *line == '\n')) ++line;
        const char* stop = line;
        while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
        const char* colon = static_cast<const char*>(std::memchr(line, ':', size_t(stop - line)));
        if (colon != nullptr) {
            const char* value = colon + 1;
            while (value < stop && (*value == ' ' || *value == '\t')) ++value;
            const char* valueEnd = stop;
            while (valueEnd > value && (valueEnd[-1] == ' ' || valueEnd[-1] == '\t')) --valueEnd;
            const size_t name = size_t(colon - line), size = size_t(valueEnd - value);
            if (SameLetters(line, name, "Upgrade")) upgrade = SameLetters(value, size, "websocket");
            if (SameLetters(line, name, "Connection")) connection = ContainsLetters(value, size, "upgrade");
            // Compared byte for byte, unlike the two values above, because case carries meaning in
            // base64.
            if (SameLetters(line, name, "Sec-WebSocket-Accept"))
                accepted = size == expected.size() && std::memcmp(value, expected.data(), size) == 0;
        }
        line = stop;
    }
    if (!upgrade)
        *reason = "'Upgrade' is not 'websocket'";
    else if (!connection)
        *reason = "'Connection' does not hold 'Upgrade'";
    else if (!accepted)
        *reason = "'Sec-WebSocket-Accept' does not match the key";
    return upgrade && connection && accepted;
}

// May run many times for one answer: m_in keeps the partial head between calls, and the stage
// stays Upgrading until the blank line has come.
void StreamClient::ReadUpgradeAnswer()
{
    if (!Flush()) {
        Fail("the upgrade request could not be sent");
        return;
    }
    for (;;) {
        uint8_t chunk[4096];
        const int32_t got = RawRead(chunk, int32_t(sizeof chunk));
        if (got == 0) break;
        if (got < 0) {
            Fail("the server closed the connection before its answer");
            return;
        }
        m_in.insert(m_in.end(), chunk, chunk + got);
        if (m_in.size() > kUpgradeAnswerCap) break;
    }
    static const char kEnd[] = "\r\n\r\n";
    const char* text = reinterpret_cast<const char*>(m_in.data());
    size_t headEnd = 0;
    // Searched from the start each time, so an end mark split between two reads, "\r\n" and then
    // "\r\n", is still found.
    for (size_t at = 0; at + 4 <= m_in.size(); ++at)
        if (std::memcmp(text + at, kEnd, 4) == 0) {
            headEnd = at + 4;
            break;
        }
    if (headEnd == 0) {
        // The cap applies only while no end of head is found. A 200-byte head followed by 17,000
        // bytes of frames is accepted.
        if (m_in.size() > kUpgradeAnswerCap) Fail("the upgrade answer is longer than 16 KiB");
        return;
    }
    std::string reason;
    if (!CheckUpgradeAnswer(text, headEnd, &reason)) {
        Fail(reason);
        return;
    }
    // Only the head is dropped; anything behind it is already frame data and must stay for the
    // decoder.
    m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(headEnd));
    g_DebugConsole->Output("Socket(%d): WebSocket connection established\n", m_index);
    m_stage = Stage::Open;
    // Frames the server sent right behind its answer.
    Decode();
}

// A plain receive of 0 means the peer closed, so it becomes -1; that leaves 0 free to mean nothing
// yet, which callers take as a reason to stop reading for now.
int32_t StreamClient::RawRead(uint8_t* data, int32_t size)
{
    if (m_channel != nullptr) return m_channel->Read(data, size);
    const int32_t got = Socket_Recv(m_os, data, size);
    if (got > 0) return got;
    if (got < 0 && WouldBlock(Socket_LastError())) return 0;
    return -1;
}

int32_t StreamClient::RawWrite(const uint8_t* data, int32_t size)
{
    if (m_channel != nullptr) return m_channel->Write(data, size);
    const int32_t sent = Socket_Send(m_os, data, size);
    if (sent >= 0) return sent;
    return WouldBlock(Socket_LastError()) ? 0 : -1;
}

// True does not mean the queue is empty: a full socket ends the loop with the rest kept for the
// next call.
bool StreamClient::Flush()
{
    while (Queued() > 0) {
        const size_t rest = Queued();
        // One write is limited to 1,048,576 bytes, so the size fits an int32_t however long the
        // queue is.
        const int32_t sent = RawWrite(m_out.data() + m_outSent,
                                      int32_t(rest < kReadChunk * 16 ? rest : kReadChunk * 16));
        if (sent < 0) return false;
        if (sent == 0) return true;
        m_outSent += size_t(sent);
    }
    m_out.clear();
    m_outSent = 0;
    return true;
}

// Appends one masked frame without sending it; a Flush must follow. The data must not point into
// m_out, which may move as it grows, and may be null when size is 0.
void StreamClient::QueueFrame(uint8_t opcode, const uint8_t* data, size_t size)
{
    uint8_t mask[4];
    if (!RandomBytes_Fill(mask, sizeof mask)) std::memset(mask, 0x5A, sizeof mask);
    // What was sent goes once it is most of the block, so the block stays near what waits.
    if (m_outSent > 0 && m_outSent * 2 >= m_out.size()) {
        // With 60 of 100 bytes sent, 40 move to the front; with 40 sent nothing moves, which saves
        // copying a long remainder after each small write.
        m_out.erase(m_out.begin(), m_out.begin() + std::ptrdiff_t(m_outSent));
        m_outSent = 0;
    }
    const size_t at = m_out.size();
    // Room is made for the longest header because the real length is known only after encoding;
    // the final resize gives back the difference.
    m_out.resize(at + kWebSocketMaxHeaderSize + size);
    const size_t header = WebSocket_EncodeFrameHeader(m_out.data() + at, opcode, size, mask);
    uint8_t* payload = m_out.data() + at + header;
    // The four mask bytes repeat over the payload: byte 5 uses mask[1].
    for (size_t i = 0; i < size; ++i) payload[i] = uint8_t(data[i] ^ mask[i & 3]);
    m_out.resize(at + header + size);
}

bool StreamClient::TakeMessage(void* context, const uint8_t* data, size_t size, bool text)
{
    auto* client = static_cast<StreamClient*>(context);
    // The bytes are copied because Decode erases its input as soon as the decoder returns, while
    // the message may wait much longer.
    client->m_messages.push_back(Message{std::vector<uint8_t>(data, data + size), text});
    return true;
}

bool StreamClient::AnswerPing(void* context, const uint8_t* frame, size_t size)
{
    // The decoder lays the pong out as a server would, unmasked: its payload is sent again
    // in a client's masked frame.
    const uint8_t length = frame[1] & 0x7F;
    // Finds where the payload starts from the length code: a pong with code 5 is 7 bytes long, 2
    // of header and 5 to send again.
    const size_t header = length == 126 ? 4 : length == 127 ? 10 : 2;
    auto* client = static_cast<StreamClient*>(context);
    // Only queued here. It goes out with the next Flush, which the next Poll, the next accepted
    // Send or Lose makes.
    client->QueueFrame(kWebSocketPong, frame + header, size - header);
    return true;
}

// Decodes the whole frames at the front of m_in and erases them whatever the result, leaving a
// partial frame for the next read.
void StreamClient::Decode()
{
    const size_t whole = WholeFramesEnd(m_in);
    if (whole == 0 || m_closed) return;
    const WebSocketSinks sinks{TakeMessage, AnswerPing, this};
    const WebSocketResult result = WebSocketFrames_Decode(m_decoder, m_in.data(), whole, sinks, m_index);
    m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(whole));
    if (result == WebSocketResult::Closed) {
        // The close is answered, as the protocol asks, before the connection is let go.
        QueueFrame(kWebSocketClose, nullptr, 0);
        // Lose makes the last flush and then empties the queue, so the close frame has to be
        // queued before this call.
        Lose();
    } else if (result == WebSocketResult::Oversize) {
        g_DebugConsole->Output("Socket(%d): a WebSocket message longer than %llu bytes was announced; closing the "
                               "connection\n",
                               m_index, static_cast<unsigned long long>(kPacketCap));
        Lose();
    } else if (result == WebSocketResult::BadOpcode || result == WebSocketResult::Refused) {
        Lose();
    }
    if (m_closed) {
        // After the end, leftover input and any half-joined message are dropped; complete messages
        // are kept for Poll.
        m_in.clear();
        m_decoder = ServerFramesDecoder();
    }
}

// Reads until nothing waits. False means the end was met here and the caller must call Lose; when
// Decode has already done so, the result is true.
bool StreamClient::ReadAndDecode()
{
    for (;;) {
        const size_t at = m_in.size();
        // Grown by a full chunk so that the read lands behind any partial frame, then cut back to
        // what really came, also on 0 or an error.
        m_in.resize(at + kReadChunk);
        const int32_t got = RawRead(m_in.data() + at, int32_t(kReadChunk));
        m_in.resize(at + size_t(got > 0 ? got : 0));
        if (got == 0) return true;
        if (got < 0) return false;
        Decode();
        // Has to stop here: Lose has let go of both the channel and the socket, and another read
        // would use an invalid handle.
        if (m_closed) return true;
    }
}

// Negative milliseconds wait until the connection opens or fails; 0 makes one Advance and returns.
// With 25 and nothing happening, the waits last 10, 10 and 5.
int StreamClient::WaitForConnect(int32_t milliseconds)
{
    int32_t left = milliseconds;
    for (;;) {
        Advance();
        if (m_stage != Stage::Connecting && m_stage != Stage::Securing && m_stage != Stage::Upgrading) break;
        if (milliseconds >= 0 && left <= 0) break;
        const int32_t slice = milliseconds >= 0 && left < kWaitSlice ? left : kWaitSlice;
        // A pending connect or an unsent rest of the request waits for room to write; otherwise
        // the answer is awaited. Waiting for the wrong one would wake at once or sleep out the
        // slice.
        pollfd entry{m_os, short(m_stage == Stage::Connecting || Queued() > 0 ? POLLOUT : POLLIN), 0};
        // A secure handshake may need either direction next, so both are watched.
        if (m_stage == Stage::Securing) entry.events = POLLIN | POLLOUT;
        const int ready = poll(&entry, 1, slice);
        // Every round spends at least a millisecond of the time, whatever wakes it.
        left -= ready > 0 ? 1 : slice;
    }
    return StateCode();
}

bool StreamClient::Send(const uint8_t* data, size_t size, bool text)
{
    if (m_stage != Stage::Open) return false;
    if (m_closed) {
        g_DebugConsole->Output("Attempted to send packet on closed WebSocket\n");
        return false;
    }
    // Checked before anything is queued, with the longest header counted, so a refused message
    // leaves no partial frame behind.
    if (Queued() + size + kWebSocketMaxHeaderSize > kWebSocketSendQueueCap) {
        g_DebugConsole->Output("Socket(%d): send of %zu bytes refused, %zu bytes still wait to go out\n", m_index, size,
                               Queued());
        return false;
    }
    QueueFrame(text ? kWebSocketText : kWebSocketBinary, data, size);
    // True means the message was accepted, not delivered: when this flush fails the connection is
    // marked closed and the result is still true.
    if (!Flush()) Lose();
    return true;
}

bool StreamClient::Poll(const uint8_t** data, size_t* size, bool* text)
{
    if (m_stage != Stage::Open) Advance();
    // Flushes before reading, and a failed flush skips the read. Losing the connection does not
    // return early: messages decoded before the end are still handed out, one per call.
    if (m_stage == Stage::Open && !m_closed && (!Flush() || !ReadAndDecode())) Lose();
    if (m_messages.empty()) return false;
    m_current = std::move(m_messages.front());
    m_messages.pop_front();
    *data = m_current.data.data();
    *size = m_current.data.size();
    *text = m_current.text;
    return true;
}

} // namespace

bool ParseWebSocketUrl(const char* url, bool defaultSecure, WebSocketUrl* out)
{
    const std::string text = url != nullptr ? url : "";
    WebSocketUrl parsed;
    parsed.secure = defaultSecure;
    size_t host = 0;
    const size_t scheme = text.size() >= 3 ? text.find("://") : std::string::npos;
    if (scheme != std::string::npos) {
        const std::string name = text.substr(0, scheme);
        if (name == "ws")
            parsed.secure = false;
        else if (name == "wss")
            parsed.secure = true;
        else
            return false;
        host = scheme + 1;
        while (host < text.size() && text[host] == '/') ++host;
    }
    size_t hostEnd = host;
    // A query or fragment straight after the host ends it too, and is refused below.
    while (hostEnd < text.size() && std::strchr(":/?#", text[hostEnd]) == nullptr) ++hostEnd;
    if (hostEnd == host) return false;
    parsed.host = text.substr(host, hostEnd - host);
    size_t at = hostEnd;
    parsed.port = parsed.secure ? 443 : 80;
    if (at < text.size() && text[at] == ':') {
        ++at;
        if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
        uint32_t port = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            port = port * 10 + uint32_t(text[at] - '0');
            // Tested at each digit, so the number never passes 655,359 and a long run of digits
            // cannot wrap around into a valid port.
            if (port > 65535) return false;
            ++at;
        }
        parsed.port = uint16_t(port);
    }
    // Without a path, parsed.path keeps the value a new WebSocketUrl starts with. Only '/' may
    // follow the host or port, so "host?x" and "host:80x" are refused.
    if (at < text.size()) {
        if (text[at] != '/') return false;
        parsed.path = text.substr(at);
    }
    *out = parsed;
    return true;
}

// Returns a client even when Start failed at once; the caller learns of it from the connect state,
// not from a null pointer.
std::unique_ptr<WebSocketClient> WebSocketClient_Create(int32_t index, const WebSocketUrl& url,
                                                        const std::string& subProtocol)
{
    auto client = std::make_unique<StreamClient>(index, url, subProtocol);
    client->Start();
    return client;
}

std::unique_ptr<WebSocketClient> WebSocketClient_CreateOnStream(int32_t index, SocketHandle stream,
                                                                const WebSocketUrl& url, const std::string& subProtocol)
{
    auto client = std::make_unique<StreamClient>(index, url, subProtocol);
    client->StartOnStream(stream);
    return client;
}
