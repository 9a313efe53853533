#pragma once
// UdpRelayProtocol: the client side of the relay server's conversation, over the back end's
// transport. Messages that matter are sent reliably (kept and resent until the server
// acknowledges their id); what arrives becomes relay events, start-game, chat and preference
// events delivered in their sequence order whatever order the datagrams came in.
//
// Every queue is bounded: a server that never acknowledges, or that sends sequences far ahead,
// cannot make the client grow.

#include <cstdint>
#include <deque>
#include <map>
#include <queue>
#include <vector>

#include "net/rollback/Udp.h"
#include "net/rollback/UdpRelayMsg.h"

namespace rollback {

struct UdpRelayEvent {
    enum Type : int32_t {
        kConnected = 0,
        kConnectionRejected = 1,
        kGameFull = 2,
        kStartGame = 3,
        kEndGame = 4,
        kNotSupportedProtocolVersion = 5,
        kChatMsg = 6,
        kPlayerPrefs = 7,
        kHighLatency = 8,
    };
    Type type = kConnected;
    uint32_t room_size = 0; // kConnected
    uint32_t you = 0;       // kConnected: this client's player queue
    uint32_t peers = 0;     // kStartGame
    uint32_t sequence = 0;  // kStartGame, kChatMsg, kPlayerPrefs
    uint8_t reason = 0;     // kNotSupportedProtocolVersion
    // kEndGame, kNotSupportedProtocolVersion; kChatMsg's content; why, for a kConnectionRejected
    // this side gave to the server's room answer.
    char text[kUdpRelayTextBytes] = {};
    uint32_t source = 0;                // kChatMsg
    uint32_t destination = 0;           // kChatMsg
    uint32_t player = 0;                // kPlayerPrefs
    uint32_t length = 0;                // kPlayerPrefs, at most 800
    uint8_t data[kUdpRelayMaxPrefsBytes] = {};
};

class UdpRelayProtocol {
public:
    enum State : int32_t { kNone = 0, kPongReceived = 1, kWaitingPong = 2, kWaitingRoom = 3, kRoomAnswered = 4 };
    static constexpr uint32_t kChatSpacingMs = 100;
    // A reliable message unacknowledged this long is sent again.
    static constexpr uint32_t kResendMs = 100;
    static constexpr size_t kMaxPendingMessages = 256;
    static constexpr size_t kMaxOrderedEvents = 256;
    static constexpr size_t kMaxEvents = 256;

    // udp null: nothing is sent.
    UdpRelayProtocol(Udp* udp, const SocketAddress& relay);

    void OnRecv(const UdpRelayMsg& msg);
    bool PopEvent(UdpRelayEvent* event);

    // Asks the server for a room (request-info with the user token): the state waits for its
    // answer.
    void RequestRoom(uint32_t players);
    void SendPing();
    void SendChat(const char* text, uint32_t destination);
    void SendStartGameRequest(uint32_t peers);
    void SendPlayerPrefs(const uint8_t* data, uint32_t length);
    void ReportChecksum(uint32_t frame, uint32_t checksum);
    int32_t SetUserToken(const char* text);
    // Resends what is due and takes the received messages whose simulated delay has passed;
    // the back end calls it at every poll.
    void Pump();

    int32_t GetState() const { return m_state; }
    float GetAverageRtt() const { return m_averageRtt; }
    void SetLatency(int32_t ms) { m_latency = ms; }
    const uint8_t* UserToken() const { return m_userToken; }
    size_t PendingMessages() const { return m_msgById.size(); }
    const SocketAddress& RelayAddress() const { return m_relay; }

private:
    struct Pending {
        uint32_t sendTime;
        UdpRelayMsg msg;
    };
    struct BySequence {
        bool operator()(const UdpRelayEvent& a, const UdpRelayEvent& b) const { return a.sequence > b.sequence; }
    };
    using OrderedHeap = std::priority_queue<UdpRelayEvent, std::vector<UdpRelayEvent>, BySequence>;

    void SendReliable(UdpRelayMsg& msg);
    void SendUnreliable(UdpRelayMsg& msg);
    void PumpPending();
    void Transmit(const UdpRelayMsg& msg);
    void Dispatch(const UdpRelayMsg& msg);
    void Raise(UdpRelayEvent event);
    void DrainOrdered(OrderedHeap& heap, uint32_t* expected);
    void Push(const UdpRelayEvent& event);
    uint32_t Delay() const;
    void LogMsg(const char* prefix, const UdpRelayMsg& msg) const;

    Udp* m_udp;
    SocketAddress m_relay;
    uint8_t m_userToken[16] = {};
    uint32_t m_nextMessageId = 1;
    uint32_t m_nextChatSequence = 0;
    uint32_t m_nextStartSequence = 0; // start-game requests and preferences
    uint32_t m_expectedChatSequence = 0;
    uint32_t m_expectedStartSequence = 0; // start-game and preferences
    uint32_t m_lastChatSendTime = 0;
    int32_t m_state = kNone;
    std::map<uint32_t, Pending> m_msgById;
    // Chat, and start-game with preferences, each in its own sequence: a gap in one never holds
    // the other back.
    OrderedHeap m_orderedChat;
    OrderedHeap m_orderedStart;
    std::deque<UdpRelayEvent> m_eventQueue;
    std::deque<std::pair<uint32_t, UdpRelayMsg>> m_delayed;
    uint32_t m_pongCount = 0;
    uint32_t m_rtts[10] = {};
    uint32_t m_rttSum = 0;
    float m_averageRtt = 0;
    int32_t m_latency = 0;
};

} // namespace rollback
