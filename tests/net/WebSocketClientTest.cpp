// The WebSocket client: its URLs and frame headers, and the client against an independent server
// (python3-websockets) on 127.0.0.1, plain and over TLS with certificates the test makes.

#include <sys/socket.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/ScopedEnv.h"
#include "NetTestSupport.h"
#include "WebSocketPeer.h"
#include "net/WebSocketClient.h"

namespace {

// Tests the WebSocket client in layers. Tables check URL parsing and frame headers without a
// connection. The client then talks to a separate server process over TCP, plain and with TLS, or
// to a hand-driven server end on a socket pair where exact frames or a silent peer are needed. A
// last test goes through the network built-ins and their events. The server process is started
// once for a suite and shared by its tests, while each test makes its own client and log.
TEST(WebSocketUrls, ParseOrFail)
{
    // Ports default to 80 and, for a secure URL, 443, and the path to "/". A URL without a scheme
    // takes defaultSecure, as the third case shows. Refused are another scheme, an empty host, a
    // colon with no port after it, a port above 65535 and a query that doesn't follow a path.
    // Refused cases leave the remaining fields at their defaults, since these are not compared.
    struct Case {
        const char* url;
        bool defaultSecure;
        bool parses;
        bool secure = false;
        const char* host = "";
        int port = 0;
        const char* path = "";
    } cases[] = {
        {"ws://10.0.0.5", false, true, false, "10.0.0.5", 80, "/"},
        {"wss://10.0.0.5:8443/chat?x=1", false, true, true, "10.0.0.5", 8443, "/chat?x=1"},
        {"10.0.0.5:9000/a", true, true, true, "10.0.0.5", 9000, "/a"},
        {"wss://example.org", false, true, true, "example.org", 443, "/"},
        {"ftp://10.0.0.5", false, false},
        {"ws://:80/", false, false},
        {"ws://10.0.0.5:/", false, false},
        {"ws://10.0.0.5:70000/", false, false},
        {"ws://10.0.0.5?x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebSocketUrl url;
        ASSERT_EQ(ParseWebSocketUrl(c.url, c.defaultSecure, &url), c.parses);
        if (!c.parses) continue;
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

TEST(WebSocketUrls, FrameHeaders)
{
    const uint8_t key[4] = {1, 2, 3, 4};
    // Up to 125 the length sits in the second byte. 126 there announces two more bytes, so a
    // length of 126 becomes 0x00 0x7E; 127 announces eight, as 65536 needs. Multi-byte lengths go
    // highest byte first. Masking sets the top bit of the second byte and appends the four key
    // bytes: 4 + 4 = 8.
    struct Case {
        uint64_t length;
        bool masked;
        size_t size;
        std::vector<uint8_t> start;
    } cases[] = {
        {125, false, 2, {0x82, 125}},
        {126, false, 4, {0x82, 126, 0x00, 0x7E}},
        {65536, false, 10, {0x82, 127, 0, 0, 0, 0, 0, 1, 0, 0}},
        {126, true, 8, {0x82, 0x80 | 126, 0x00, 0x7E, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        uint8_t header[kWebSocketMaxHeaderSize];
        ASSERT_EQ(WebSocket_EncodeFrameHeader(header, kWebSocketBinary, c.length, c.masked ? key : nullptr), c.size);
        // Only the bytes that the encoder reported are compared; the rest of the buffer is
        // uninitialised.
        EXPECT_EQ(std::vector<uint8_t>(header, header + c.size), c.start);
    }
}

// The debug console collected; a server process for the suite.
class WebSocketClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_peer = new WebSocketPeer(); }
    static void TearDownTestSuite()
    {
        // SecureWebSocketTest uses this same static pointer for a server of its own, so it is
        // cleared here and filled again by that suite.
        delete s_peer;
        s_peer = nullptr;
    }
    // One port means the plain server alone. A fatal failure here makes gtest skip the test's
    // body, so a test never indexes an empty port list.
    void SetUp() override { ASSERT_EQ(s_peer->Ports().size(), 1u) << "python3-websockets did not start"; }

    static WebSocketUrl Url(int port, bool secure = false)
    {
        WebSocketUrl url;
        // The text has no scheme, so the secure argument alone decides between plain and TLS.
        EXPECT_TRUE(ParseWebSocketUrl(("127.0.0.1:" + std::to_string(port) + "/").c_str(), secure, &url));
        return url;
    }
    static std::unique_ptr<WebSocketClient> Connected(const std::string& protocol = "")
    {
        // The 7 is the socket id that the log lines repeat, as in "Socket(7) - Lost connection".
        // The wait returns the connection's state, so a failure is reported here and not at the
        // first send.
        auto client = WebSocketClient_Create(7, Url(s_peer->Ports()[0]), protocol);
        EXPECT_EQ(client->WaitForConnect(20000), kWebSocketConnected);
        return client;
    }
    // The next message, polling up to about ten seconds; false when none came.
    static bool Receive(WebSocketClient& client, std::string* message, bool* text = nullptr)
    {
        for (int i = 0; i < 2000; ++i) {
            const uint8_t* data;
            size_t size;
            bool isText;
            if (client.Poll(&data, &size, &isText)) {
                // The bytes are copied out at once, so no test keeps a pointer into the client.
                message->assign(reinterpret_cast<const char*>(data), size);
                if (text != nullptr) *text = isText;
                return true;
            }
            // Checked after the poll, so a message that came before the close is still handed over
            // first.
            if (client.IsClosed()) return false;
            NetTest_Wait(5);
        }
        return false;
    }
    static bool Send(WebSocketClient& client, const std::string& text, bool isText = true)
    {
        return client.Send(reinterpret_cast<const uint8_t*>(text.data()), text.size(), isText);
    }
    size_t Lines(const char* line) const
    {
        size_t count = 0;
        const std::string text = m_debug.GetText();
        // Counts each place where the text occurs, so a part of a line will do as the argument.
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
        return count;
    }

    static WebSocketPeer* s_peer;
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

WebSocketPeer* WebSocketClientTest::s_peer = nullptr;

TEST_F(WebSocketClientTest, MessagesOfEverySizeArriveOnceAndWhole)
{
    auto client = Connected();
    // The sizes lie on both sides of each change in the header's length field: 125 and 126, then
    // 65535 and 65536. Zero and 1 MiB cover an empty message and one far larger than a single read
    // is likely to bring.
    for (const size_t size : {size_t(0), size_t(125), size_t(126), size_t(65535), size_t(65536), size_t(1) << 20}) {
        for (const bool text : {true, false}) {
            SCOPED_TRACE(testing::Message() << size << (text ? " text" : " binary"));
            std::string payload(size, 'a');
            for (size_t i = 0; i < size; ++i) payload[i] = char('a' + i % 26);
            ASSERT_TRUE(Send(*client, payload, text));
            std::string echo;
            // Starts as the opposite of what is expected, so a type that was never set fails the
            // check.
            bool echoText = !text;
            ASSERT_TRUE(Receive(*client, &echo, &echoText));
            EXPECT_EQ(echo.size(), size);
            EXPECT_TRUE(echo == payload);
            EXPECT_EQ(echoText, text);
        }
    }
    const uint8_t* data;
    size_t size;
    bool text;
    // Nothing may be left over: each message was delivered once.
    EXPECT_FALSE(client->Poll(&data, &size, &text));
}

TEST_F(WebSocketClientTest, FragmentsPingsOrderAndTheSubProtocol)
{
    auto client = Connected("chat.v2");
    // The server treats some texts as commands. "fragments" brings an answer in pieces that must
    // arrive as one message. "ping" brings "pong came" only once the client has answered the ping,
    // which itself must not show up as a message. "protocol?" returns the sub-protocol agreed in
    // the handshake.
    struct Case {
        std::vector<std::string> sent;
        std::vector<std::string> answers;
    } cases[] = {
        {{"fragments"}, {"hello fragments"}},
        {{"ping"}, {"pong came"}},
        {{"first", "second"}, {"first", "second"}},
        {{"protocol?"}, {"chat.v2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent[0]);
        // All messages are sent before an answer is read, so "first" and "second" really are under
        // way together.
        for (const std::string& message : c.sent) ASSERT_TRUE(Send(*client, message));
        for (const std::string& answer : c.answers) {
            std::string got;
            ASSERT_TRUE(Receive(*client, &got));
            EXPECT_EQ(got, answer);
        }
    }
}

TEST_F(WebSocketClientTest, AServerCloseIsOneLostConnectionAndLaterSendsFail)
{
    auto client = Connected();
    ASSERT_TRUE(Send(*client, "close"));
    std::string got;
    EXPECT_FALSE(Receive(*client, &got));
    // Receive also returns false when its time runs out; this tells the close apart from that.
    EXPECT_TRUE(client->IsClosed());
    // The count must stay at one, although the client may be polled many times around the close.
    EXPECT_EQ(Lines("Socket(7) - Lost connection to 127.0.0.1\n"), 1u) << m_debug.GetText();
    EXPECT_FALSE(Send(*client, "after"));
    EXPECT_EQ(Lines("Attempted to send packet on closed WebSocket\n"), 1u);
}

// A client on one end of a socket pair whose other end plays the server: it answers the
// upgrade and then sends what a test gives it, reading nothing unless asked.
class PairedClient {
public:
    // Plays the server's part of the upgrade by hand. The client must have sent its request before
    // the answer can be made, because the accept value is computed from the key in it. The checks
    // are EXPECT and not ASSERT, since a constructor can't return a value and gtest's fatal checks
    // don't compile here.
    PairedClient()
    {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        m_server = RawPeer(pair[1]);
        WebSocketUrl url;
        ParseWebSocketUrl("ws://127.0.0.1/", false, &url);
        client = WebSocketClient_CreateOnStream(5, pair[0], url, "");
        // The request's length isn't known beforehand, so this asks for more than can come and
        // takes what has arrived when the wait ends.
        const std::string request = m_server.Read(SIZE_MAX, 200);
        const size_t at = request.find("Sec-WebSocket-Key: ");
        EXPECT_NE(at, std::string::npos) << request;
        // "Sec-WebSocket-Key: " is 19 characters long; the key runs from there to the end of its
        // line.
        const std::string key = request.substr(at + 19, request.find("\r\n", at) - at - 19);
        m_server.Send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: " +
                      WebSocket_AcceptValue(key.data(), key.size()) + "\r\n\r\n");
        // The client takes the answer without being polled, so this loop only waits and looks at
        // the state.
        for (int i = 0; i < 200 && client->GetConnectState() == kWebSocketConnecting; ++i) NetTest_Wait(1);
        EXPECT_EQ(client->GetConnectState(), kWebSocketConnected);
    }
    // One unmasked frame header from the server, its length as stated, and the bytes that follow.
    void SendFrame(uint8_t first, uint64_t length, const std::string& payload = "")
    {
        uint8_t header[kWebSocketMaxHeaderSize];
        WebSocket_EncodeFrameHeader(header, kWebSocketBinary, length, nullptr);
        // Replaces the first byte from the encoder, so a test can pick the final bit and the
        // opcode: 0x82 is a whole binary message, 0x02 starts a fragmented one, 0x00 continues it
        // and 0x80 ends it.
        header[0] = first;
        // Header sizes for an unmasked frame: 2 bytes up to 125, 4 up to 65535 and 10 above.
        const size_t size = length < 126 ? 2 : length <= 0xFFFF ? 4 : 10;
        m_server.Send(std::string(reinterpret_cast<char*>(header), size) + payload);
    }
    bool Poll()
    {
        const uint8_t* data;
        size_t size;
        bool text;
        return client->Poll(&data, &size, &text);
    }

    std::unique_ptr<WebSocketClient> client;

private:
    RawPeer m_server;
};

TEST_F(WebSocketClientTest, MessagesPastTheCapCloseTheConnection)
{
    const std::string piece(1 << 20, 'p');
    // The cap is 64 MiB = 67108864 bytes. The first case sends a header alone, so the client must
    // refuse by the announced length without waiting for data. The second sends 1 + 64 pieces of 1
    // MiB: the first 64 reach the cap exactly, and the 65th goes past it.
    struct Case {
        const char* name;
        uint64_t frameLength;
        int fragments; // of 1 MiB each, before the last
    } cases[] = {
        {"one frame announcing 64 MiB and one byte", (64ull << 20) + 1, 0},
        {"fragments adding up past 64 MiB", 1 << 20, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairedClient paired;
        // The server's writes block while the client does not read: they go from a thread of
        // their own, which ends once the client has let the connection go.
        std::thread server([&] {
            if (c.fragments == 0) {
                paired.SendFrame(0x82, c.frameLength);
                return;
            }
            paired.SendFrame(0x02, piece.size(), piece);
            for (int i = 1; i <= c.fragments; ++i)
                paired.SendFrame(i == c.fragments ? 0x80 : 0x00, piece.size(), piece);
        });
        for (int i = 0; i < 4000 && !paired.client->IsClosed(); ++i) {
            // Polling empties the client so that the server can go on writing, and no part of the
            // oversized message may come out as a message.
            EXPECT_FALSE(paired.Poll());
            NetTest_Wait(1);
        }
        EXPECT_TRUE(paired.client->IsClosed());
        // The thread uses paired, c and piece by reference, so it has to end before they go out of
        // scope.
        server.join();
    }
    // The log isn't cleared between the cases, so two lines mean one for each.
    EXPECT_EQ(Lines("a WebSocket message longer than 67108864 bytes was announced"), 2u) << m_debug.GetText();
}

TEST_F(WebSocketClientTest, TheSendQueueHoldsAtMostEightMegabytes)
{
    // The server end reads nothing: what the pair's buffer cannot take waits in the client.
    PairedClient paired;
    const std::string block(1 << 20, 'b');
    int taken = 0;
    while (taken < 16 && Send(*paired.client, block, false)) ++taken;
    // The range leaves room around eight blocks: the socket pair's buffer takes some bytes itself,
    // and a block that doesn't fit is refused whole.
    EXPECT_GE(taken, 7);
    EXPECT_LE(taken, 9);
    EXPECT_NE(m_debug.GetText().find("Socket(5): send of 1048576 bytes refused"), std::string::npos);
}

// The certificates, and a TLS server for each of them beside the plain one.
class SecureWebSocketTest : public WebSocketClientTest {
protected:
    static void SetUpTestSuite()
    {
        // The certificates come first, because the server is started with their paths. The list
        // fixes the ports' order: 0 is plain, 1 "ip", 2 "other" and 3 "unknown". This function
        // hides the base class's, so gtest does not start the plain-only server for this suite.
        s_certificates = new TestCertificates();
        s_peer = new WebSocketPeer(
            {s_certificates->Path("ip"), s_certificates->Path("other"), s_certificates->Path("unknown")});
    }
    static void TearDownTestSuite()
    {
        // The server goes before the certificates it was started with.
        WebSocketClientTest::TearDownTestSuite();
        delete s_certificates;
        s_certificates = nullptr;
    }
    void SetUp() override
    {
        // Replaces the base class's SetUp, which would insist on exactly one port.
        ASSERT_TRUE(s_certificates->Made()) << "openssl made no certificates";
        ASSERT_EQ(s_peer->Ports().size(), 4u) << "python3-websockets did not start";
    }

    static TestCertificates* s_certificates;
    // Members are initialised when the test object is built, before SetUp but after
    // SetUpTestSuite, so the pointer is already set. OpenSSL reads this variable for its file of
    // trusted CAs, which makes the test CA the trusted one.
    ScopedEnv m_trust{"SSL_CERT_FILE", s_certificates->Path("ca.pem").c_str()};
};

TestCertificates* SecureWebSocketTest::s_certificates = nullptr;

TEST_F(SecureWebSocketTest, OnlyATrustedCertificateForTheAddressConnects)
{
    struct Case {
        const char* name;
        int server;
        int state;
    } cases[] = {
        {"signed by the trusted CA for 127.0.0.1", 1, kWebSocketConnected},
        {"for another name", 2, kWebSocketFailed},
        {"signed by an unknown CA", 3, kWebSocketFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = WebSocketClient_Create(3, Url(s_peer->Ports()[size_t(c.server)], true), "");
        ASSERT_EQ(client->WaitForConnect(20000), c.state) << m_debug.GetText();
        if (c.state != kWebSocketConnected) {
            // After a failed check nothing may be sent, not even into a queue.
            EXPECT_FALSE(Send(*client, "secret"));
            continue;
        }
        ASSERT_TRUE(Send(*client, "over tls"));
        std::string got;
        ASSERT_TRUE(Receive(*client, &got));
        EXPECT_EQ(got, "over tls");
    }
    // One line for each of the two refused certificates and none for the accepted one.
    EXPECT_EQ(Lines("certificate check failed"), 2u) << m_debug.GetText();
}

} // namespace

namespace {

class SecureWebSocketBuiltins : public NetFixture {};

TEST_F(SecureWebSocketBuiltins, AnUntrustedCertificateFailsTheConnectWithOneEvent)
{
    TestCertificates certificates;
    ASSERT_TRUE(certificates.Made());
    WebSocketPeer peer({certificates.Path("unknown")});
    // The plain server's port comes first, so the TLS one with the unknown CA is Ports()[1].
    ASSERT_EQ(peer.Ports().size(), 2u);
    ScopedEnv trust("SSL_CERT_FILE", certificates.Path("ca.pem").c_str());
    const double wss = Call("network_create_socket", {TV::Real(7)});
    // The call returns the handle at once, before the certificate has been seen; the failure can
    // only come later, as an event. The URL names no port, so the peer's is passed as the
    // argument.
    EXPECT_EQ(Call("network_connect_async", {TV::Real(wss), TV::String("wss://127.0.0.1/"), TV::Real(peer.Ports()[1])}),
              wss);
    std::vector<NetEvent> events = PollForEvents(1);
    // Polling goes on after the first event, because a second one for the same failure would
    // otherwise go unseen and the count of 1 would prove little.
    for (NetEvent& event : PollQuietly()) events.push_back(event);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "4");
    EXPECT_EQ(events[0]["succeeded"], "0");
    EXPECT_NE(m_debug.GetText().find("certificate check failed"), std::string::npos) << m_debug.GetText();
}

} // namespace
