// The relay client: the user token, reliable sends and their acknowledgements, chat spacing,
// events in sequence order, the room's answer and the refusals, and relay texts read safely.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeNetwork.h"
#include "net/rollback/SessionListener.h"
#include "net/rollback/UdpRelayProtocol.h"
#include "platform/FakeClock.h"

using namespace rollback;

namespace {

constexpr uint16_t kClientPort = 7000;
constexpr uint16_t kRelayPort = 9000;

class RelayFixture : public testing::Test {
protected:
    RelayFixture() : scoped(clock)
    {
        AdvanceMs(10'000); // the clock starts at 0 with the scope
        udp.Init(network.Open(kClientPort), &poll, &ignore);
    }

    struct Ignore : Udp::Callbacks {
        void OnMsg(const SocketAddress&, const uint8_t*, int) override {}
    };

    void AdvanceMs(int64_t ms) { clock.Advance(ms * 1000); }

    // What the client sent the relay, read back.
    std::vector<UdpRelayMsg> Sent()
    {
        std::vector<UdpRelayMsg> out;
        for (const auto& datagram : network.sent) {
            UdpRelayMsg msg;
            UdpRelayMsg_Read(datagram.bytes.data(), int(datagram.bytes.size()), &msg);
            out.push_back(msg);
        }
        return out;
    }
    std::vector<int> SentTypes()
    {
        std::vector<int> types;
        for (const UdpRelayMsg& msg : Sent()) types.push_back(msg.type);
        return types;
    }

    static UdpRelayMsg Chat(uint32_t sequence, const char* text, uint32_t id)
    {
        UdpRelayMsg msg(UdpRelay_ChatMsg);
        msg.message_id = id;
        msg.chat.sequence = sequence;
        std::strncpy(msg.chat.content, text, sizeof msg.chat.content);
        return msg;
    }

    std::vector<UdpRelayEvent> Events()
    {
        std::vector<UdpRelayEvent> events;
        UdpRelayEvent event;
        while (relay.PopEvent(&event)) events.push_back(event);
        return events;
    }

    FakeClock clock{10'000'000};
    ScopedClockSource scoped;
    FakeNetwork network;
    Poll poll;
    Ignore ignore;
    Udp udp;
    UdpRelayProtocol relay{&udp, FakeNetwork::Loopback(kRelayPort)};
};

} // namespace

TEST_F(RelayFixture, UserTokens)
{
    const struct {
        const char* token;
        int32_t answer;
        const char* message;
    } cases[] = {
        {"0123abcd-EF45-6789-abcd-ef0123456789", 0, nullptr},
        {"0123ABCDEF4567--89ab-cd-ef0123456789", 0, nullptr},
        {"------------------------------------", 13, "Wrong format: "},
        {"0123456789abcdef0123456789abcdef0123", 13, "Wrong format: "},
        {"0123abcd-EF45-6789-abcd-ef012345678", 13, "Uuid contains wrong symbols or has invalid length: "},
        {"0123abcd-EF45-6789-abcd-ef012345678g", 13, "Uuid contains wrong symbols or has invalid length: "},
        {"", 13, "Uuid contains wrong symbols or has invalid length: "},
    };
    const uint8_t expected[16] = {0x01, 0x23, 0xAB, 0xCD, 0xEF, 0x45, 0x67, 0x89,
                                  0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(relay.SetUserToken(c.token), c.answer) << c.token;
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.message == nullptr) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(std::memcmp(relay.UserToken(), expected, 16), 0) << c.token;
        } else {
            EXPECT_EQ(out, std::string("User token should be a valid UUID string. ") + c.message + c.token + "\n");
            // The token taken before stays.
            EXPECT_EQ(std::memcmp(relay.UserToken(), expected, 16), 0) << c.token;
        }
    }
}

TEST_F(RelayFixture, ReliableMessagesRepeatUntilAcknowledged)
{
    relay.SendStartGameRequest(0x3);
    ASSERT_EQ(SentTypes(), (std::vector<int>{UdpRelay_StartGameRequest}));
    const uint32_t id = Sent()[0].message_id;
    EXPECT_EQ(Sent()[0].start_game.peers, 0x3u);
    relay.Pump();
    EXPECT_EQ(network.sent.size(), 1u); // not due again yet
    AdvanceMs(UdpRelayProtocol::kResendMs + 1);
    relay.Pump();
    EXPECT_EQ(network.sent.size(), 2u);
    EXPECT_EQ(Sent()[1].message_id, id);
    UdpRelayMsg ack(UdpRelay_MsgAck);
    ack.msg_ack.id = id;
    relay.OnRecv(ack);
    EXPECT_EQ(relay.PendingMessages(), 0u);
    AdvanceMs(1000);
    relay.Pump();
    EXPECT_EQ(network.sent.size(), 2u);
    // An unknown id is ignored, and an acknowledgement is not acknowledged.
    ack.msg_ack.id = 999;
    relay.OnRecv(ack);
    EXPECT_EQ(network.sent.size(), 2u);
}

TEST_F(RelayFixture, ChatsGoOutAtLeast100MsApart)
{
    relay.SendChat("first", kChatToEveryone);
    UdpRelayMsg ack(UdpRelay_MsgAck);
    ack.msg_ack.id = Sent()[0].message_id;
    relay.OnRecv(ack);
    relay.SendChat("second", 2);
    auto chats = [this] {
        std::vector<std::string> texts;
        for (const UdpRelayMsg& msg : Sent())
            if (msg.type == UdpRelay_ChatMsg) texts.push_back(msg.chat.content);
        return texts;
    };
    EXPECT_EQ(chats(), (std::vector<std::string>{"first"}));
    ASSERT_EQ(Sent()[0].type, UdpRelay_ChatMsg);
    EXPECT_EQ(Sent()[0].chat.source, 0xFFFFFFFFu);
    EXPECT_EQ(Sent()[0].chat.sequence, 0u);
    AdvanceMs(60);
    relay.Pump();
    EXPECT_EQ(chats().size(), 1u);
    AdvanceMs(45);
    relay.Pump();
    ASSERT_EQ(chats(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Sent().back().chat.sequence, 1u);
    EXPECT_EQ(Sent().back().chat.destination, 2u);
}

TEST_F(RelayFixture, ChatsAreDeliveredInSequenceOrderOnce)
{
    relay.OnRecv(Chat(1, "b", 11));
    EXPECT_TRUE(Events().empty());
    relay.OnRecv(Chat(0, "a", 10));
    relay.OnRecv(Chat(0, "a", 10)); // a repeat
    const std::vector<UdpRelayEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_STREQ(events[0].text, "a");
    EXPECT_STREQ(events[1].text, "b");
    // Every copy was acknowledged.
    std::vector<uint32_t> acked;
    for (const UdpRelayMsg& msg : Sent())
        if (msg.type == UdpRelay_MsgAck) acked.push_back(msg.msg_ack.id);
    EXPECT_EQ(acked, (std::vector<uint32_t>{11, 10, 10}));
}

TEST_F(RelayFixture, StartGameAndPreferencesShareTheirSequenceApartFromChat)
{
    UdpRelayMsg start(UdpRelay_StartGame);
    start.start_game.sequence = 1;
    start.start_game.peers = 3;
    UdpRelayMsg prefs(UdpRelay_PlayerPrefs);
    prefs.prefs.sequence = 0;
    prefs.prefs.player = 1;
    prefs.prefs.length = 3;
    relay.OnRecv(Chat(1, "later", 5)); // a chat gap holds back no start
    relay.OnRecv(start);
    relay.OnRecv(prefs);
    const std::vector<UdpRelayEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, UdpRelayEvent::kPlayerPrefs);
    EXPECT_EQ(events[0].length, 3u);
    EXPECT_EQ(events[1].type, UdpRelayEvent::kStartGame);
    EXPECT_EQ(events[1].peers, 3u);
}

TEST_F(RelayFixture, RoomAnswersOnlyWhileWaiting)
{
    const struct {
        uint8_t reason;
        UdpRelayEvent::Type type;
    } rejections[] = {{2, UdpRelayEvent::kConnectionRejected}, {3, UdpRelayEvent::kConnectionRejected},
                      {5, UdpRelayEvent::kConnectionRejected}, {6, UdpRelayEvent::kHighLatency},
                      {4, UdpRelayEvent::kNotSupportedProtocolVersion}, {1, UdpRelayEvent::kGameFull},
                      {200, UdpRelayEvent::kGameFull}};
    for (const auto& c : rejections) {
        relay.RequestRoom(2);
        EXPECT_EQ(relay.GetState(), UdpRelayProtocol::kWaitingRoom);
        UdpRelayMsg rejected(UdpRelay_ConnectionRejected);
        rejected.connection_rejected.reason = c.reason;
        std::memset(rejected.connection_rejected.text, 'x', sizeof rejected.connection_rejected.text); // no zero
        relay.OnRecv(rejected);
        EXPECT_EQ(relay.GetState(), UdpRelayProtocol::kRoomAnswered);
        std::vector<UdpRelayEvent> events = Events();
        ASSERT_EQ(events.size(), 1u) << int(c.reason);
        EXPECT_EQ(events[0].type, c.type) << int(c.reason);
        if (c.reason == 4) {
            EXPECT_EQ(std::strlen(events[0].text), 255u);
        }
        // The same answer afterwards only gets its acknowledgement.
        const size_t sent = network.sent.size();
        relay.OnRecv(rejected);
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(network.sent.size(), sent + 1);
        EXPECT_EQ(Sent().back().type, UdpRelay_MsgAck);
    }
}

TEST_F(RelayFixture, RoomsOutsideOneToFourPlayersAreRefusals)
{
    const struct {
        uint8_t size, you;
        UdpRelayEvent::Type type;
    } cases[] = {{2, 1, UdpRelayEvent::kConnected},         {4, 0, UdpRelayEvent::kConnected},
                 {5, 0, UdpRelayEvent::kConnectionRejected}, {0, 0, UdpRelayEvent::kConnectionRejected},
                 {2, 2, UdpRelayEvent::kConnectionRejected}, {255, 7, UdpRelayEvent::kConnectionRejected}};
    for (const auto& c : cases) {
        relay.RequestRoom(2);
        UdpRelayMsg answer(UdpRelay_ResponseInfo);
        answer.response_info.room_size = c.size;
        answer.response_info.you = c.you;
        relay.OnRecv(answer);
        const std::vector<UdpRelayEvent> events = Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, c.type) << int(c.size) << " " << int(c.you);
        if (c.type == UdpRelayEvent::kConnected) {
            EXPECT_EQ(events[0].room_size, c.size);
            EXPECT_EQ(events[0].you, c.you);
        }
    }
}

TEST_F(RelayFixture, PongsAverageTheLastTenRoundTrips)
{
    relay.SendPing();
    EXPECT_EQ(relay.GetState(), UdpRelayProtocol::kWaitingPong);
    for (int i = 0; i < 12; ++i) {
        UdpRelayMsg pong(UdpRelay_Pong);
        pong.pong.time = NowMilliseconds() - uint32_t(i < 2 ? 1000 : 20);
        relay.OnRecv(pong);
    }
    EXPECT_EQ(relay.GetState(), UdpRelayProtocol::kPongReceived);
    EXPECT_NEAR(relay.GetAverageRtt(), 20.0f, 0.5f);
}

TEST(UdpRelayMsg, ReaderStaysWithinTheDatagramAndCutsTexts)
{
    UdpRelayMsg chat(UdpRelay_ChatMsg);
    chat.chat.source = 4;
    std::memset(chat.chat.content, 'c', sizeof chat.chat.content);
    uint8_t buffer[kUdpRelayBufferBytes];
    const int length = UdpRelayMsg_Write(chat, buffer, int(sizeof buffer));
    EXPECT_EQ(length, 16 + 140);
    UdpRelayMsg read;
    EXPECT_TRUE(UdpRelayMsg_Read(buffer, length, &read));
    EXPECT_EQ(read.chat.source, 4u);
    EXPECT_EQ(std::strlen(read.chat.content), 127u);
    // Cut short: refused, and nothing read past the first field that does not fit.
    UdpRelayMsg partial;
    EXPECT_FALSE(UdpRelayMsg_Read(buffer, 16 + 6, &partial));
    EXPECT_EQ(partial.type, UdpRelay_ChatMsg);
    EXPECT_EQ(partial.chat.source, 4u);
    EXPECT_EQ(partial.chat.destination, 0u);
    EXPECT_EQ(partial.chat.content[0], 0);

    UdpRelayMsg prefs(UdpRelay_PlayerPrefs);
    prefs.prefs.length = 800;
    std::memset(prefs.prefs.data, 7, 800);
    const int prefsLength = UdpRelayMsg_Write(prefs, buffer, int(sizeof buffer));
    EXPECT_EQ(prefsLength, 16 + 12 + 800);
    // A declared length above what arrived is refused, and no data is taken.
    buffer[16 + 8] = 0xFF;
    buffer[16 + 9] = 0xFF;
    UdpRelayMsg readPrefs;
    EXPECT_FALSE(UdpRelayMsg_Read(buffer, 16 + 12 + 100, &readPrefs));
    EXPECT_EQ(readPrefs.prefs.length, 0u);
    // Declared above 800 with all of it there: the first 800 bytes.
    std::vector<uint8_t> longer(buffer, buffer + prefsLength);
    longer.resize(longer.size() + 100, 7);
    EXPECT_TRUE(UdpRelayMsg_Read(longer.data(), int(longer.size()), &readPrefs));
    EXPECT_EQ(readPrefs.prefs.length, 800u);
}

// Every type's message cut anywhere short of its fields is refused, and whole it is read: a
// field that does not fit is never skipped for the next to be read from its bytes.
TEST(UdpRelayMsg, AMessageShorterThanItsFieldsIsRefused)
{
    const struct {
        uint8_t type;
        int bodyBytes;
    } cases[] = {
        {UdpRelay_RequestInfo, 33},     {UdpRelay_ConnectionRejected, 257}, {UdpRelay_ResponseInfo, 2},
        {UdpRelay_Ping, 8},             {UdpRelay_Pong, 8},                 {UdpRelay_MsgAck, 4},
        {UdpRelay_StartGameRequest, 8}, {UdpRelay_StartGame, 8},            {UdpRelay_EndGame, 256},
        {UdpRelay_FrameChecksum, 8},    {UdpRelay_ChatMsg, 140},            {UdpRelay_PlayerPrefs, 12 + 5},
        {200, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        UdpRelayMsg msg(c.type);
        msg.message_id = 0x01020301;
        msg.response_info.room_size = 2;
        msg.prefs.length = 5;
        uint8_t buffer[kUdpRelayBufferBytes];
        const int length = UdpRelayMsg_Write(msg, buffer, int(sizeof buffer));
        ASSERT_EQ(length, kUdpRelayHeaderBytes + c.bodyBytes);
        UdpRelayMsg read;
        EXPECT_TRUE(UdpRelayMsg_Read(buffer, length, &read));
        EXPECT_EQ(read.message_id, msg.message_id);
        for (int cut = 0; cut < length; ++cut) {
            UdpRelayMsg shorter;
            ASSERT_FALSE(UdpRelayMsg_Read(buffer, cut, &shorter)) << cut << " bytes";
        }
    }
}

// A room answer cut after the header and one byte of its id was read as a room of one with this
// client as player 0, and its game started alone: now the datagram is dropped unacknowledged,
// the server sends the answer again, and the whole one is taken.
TEST_F(RelayFixture, ACutRoomAnswerIsDroppedAndTheWholeOneTaken)
{
    struct Relayed : Udp::Callbacks {
        explicit Relayed(UdpRelayProtocol& relay) : relay(relay) {}
        void OnMsg(const SocketAddress&, const uint8_t*, int) override {}
        void OnRelayMsg(const SocketAddress&, const UdpRelayMsg& message, int) override { relay.OnRecv(message); }
        UdpRelayProtocol& relay;
    };
    Relayed relayed(relay);
    Poll clientPoll;
    Udp client;
    client.Init(network.Open(kClientPort + 1), &clientPoll, &relayed);
    relay.RequestRoom(2);
    UdpRelayMsg answer(UdpRelay_ResponseInfo);
    answer.message_id = 1;
    answer.response_info.room_size = 2;
    answer.response_info.you = 1;
    uint8_t bytes[kUdpRelayBufferBytes];
    const int length = UdpRelayMsg_Write(answer, bytes, int(sizeof bytes));
    for (int cut : {13, kUdpRelayHeaderBytes, length - 1}) {
        network.Inject(kClientPort + 1, kRelayPort, std::vector<uint8_t>(bytes, bytes + cut));
        clientPoll.Pump();
    }
    EXPECT_EQ(client.ShortRelayDropped(), 3u);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(relay.GetState(), UdpRelayProtocol::kWaitingRoom);
    network.Inject(kClientPort + 1, kRelayPort, std::vector<uint8_t>(bytes, bytes + length));
    clientPoll.Pump();
    const std::vector<UdpRelayEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, UdpRelayEvent::kConnected);
    EXPECT_EQ(events[0].room_size, 2u);
    EXPECT_EQ(events[0].you, 1u);
}
