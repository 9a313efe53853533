/*
 * Turns the caller's requests into relay messages and the server's messages into a queue of
 * events. An outgoing message gets an id, waits in m_msgById and is transmitted by PumpPending;
 * unless it is a ping, pong or ack, it is repeated until an ack with its id arrives. An incoming
 * message passes through OnRecv, held back there if a latency is set, to Dispatch, which
 * acknowledges it where needed and builds an event. Raise puts numbered events in sequence before
 * they join the queue that PopEvent empties. Resends and simulated delays rely on regular calls to
 * Pump.
 */
#include "net/rollback/UdpRelayProtocol.h"

#include <cstdio>
#include <cstring>
// GCC 12 warns of an uninitialised std::function deep inside the regex compiler, a known false
// alarm of its own headers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>

#include "net/rollback/RollbackLog.h"
#include "net/rollback/RollbackRandom.h"

namespace rollback {
namespace {

const char* EventName(UdpRelayEvent::Type type)
{
    // There is no default case, so a compiler run with -Wswitch can point out an event type added
    // without a name.
    switch (type) {
    case UdpRelayEvent::kConnected: return "kConnected";
    case UdpRelayEvent::kConnectionRejected: return "kConnectionRejected";
    case UdpRelayEvent::kGameFull: return "kGameFull";
    case UdpRelayEvent::kStartGame: return "kStartGame";
    case UdpRelayEvent::kEndGame: return "kEndGame";
    case UdpRelayEvent::kNotSupportedProtocolVersion: return "kNotSupportedProtocolVersion";
    case UdpRelayEvent::kChatMsg: return "kChatMsg";
    case UdpRelayEvent::kPlayerPrefs: return "kPlayerPrefs";
    case UdpRelayEvent::kHighLatency: return "kHighLatency";
    }
    return "unknown";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A text field copied with its zero, cut at the field's size.
void CopyText(char* to, size_t size, const char* from, size_t fromSize)
{
    // The source may fill its whole field without a zero, so the search for its end stops at
    // fromSize. The target size must be at least 1, or size - 1 wraps round.
    const size_t length = strnlen(from, fromSize);
    const size_t taken = length < size - 1 ? length : size - 1;
    std::memcpy(to, from, taken);
    to[taken] = '\0';
}

} // namespace

// The pointer is kept but never deleted here, so udp must outlive this object.
UdpRelayProtocol::UdpRelayProtocol(Udp* udp, const SocketAddress& relay) : m_udp(udp), m_relay(relay)
{}

void UdpRelayProtocol::LogMsg(const char* prefix, const UdpRelayMsg& msg) const
{
    switch (msg.type) {
    case UdpRelay_RequestInfo: Log("%s request-info (%d).\n", prefix, int(msg.request_info.a)); break;
    case UdpRelay_ConnectionRejected: Log("%s connection-rejected.\n", prefix); break;
    case UdpRelay_ResponseInfo:
        Log("%s response-info room_size: %d, you: %d.\n", prefix, int(msg.response_info.room_size),
            int(msg.response_info.you));
        break;
    case UdpRelay_Ping: Log("%s ping (%d).\n", prefix, int(msg.ping.time)); break;
    case UdpRelay_Pong: Log("%s pong (%d).\n", prefix, int(msg.pong.time)); break;
    case UdpRelay_MsgAck: Log("%s msg-ack (%d).\n", prefix, int(msg.msg_ack.id)); break;
    case UdpRelay_StartGameRequest:
        Log("%s start-game-request (peers: %d).\n", prefix, int(msg.start_game.peers));
        break;
    case UdpRelay_StartGame: Log("%s start-game (peers: %d).\n", prefix, int(msg.start_game.peers)); break;
    case UdpRelay_EndGame: Log("%s end-game (message: %s).\n", prefix, msg.end_game.message); break;
    // The casts to int make large ids print as negative: the source 0xFFFFFFFF that SendChat sets
    // shows as -1.
    case UdpRelay_ChatMsg:
        Log("%s chat-msg (content: %s, src: %d, dest: %d).\n", prefix, msg.chat.content, int(msg.chat.source),
            int(msg.chat.destination));
        break;
    case UdpRelay_PlayerPrefs:
        Log("%s player-prefs (player: %d, length: %d).\n", prefix, int(msg.prefs.player), int(msg.prefs.length));
        break;
    default: Log("Unknown UdpRelayMsg type: %u.\n", unsigned(msg.type)); break;
    }
}

uint32_t UdpRelayProtocol::Delay() const
{
    // Spreads the delay around m_latency: at 90 ms a remainder of 0 gives 2 * 90 / 3 = 60 and one
    // of 89 gives 2 * 179 / 3 = 119. Callers check that m_latency is above zero first, since the
    // remainder would otherwise divide by zero. The 64-bit sum keeps the doubling from
    // overflowing.
    return uint32_t((2 * (int64_t(m_latency) + RollbackRandom_Next() % m_latency)) / 3);
}

void UdpRelayProtocol::Transmit(const UdpRelayMsg& msg)
{
    if (m_udp == nullptr) return;
    uint8_t buffer[kUdpRelayBufferBytes];
    const int length = UdpRelayMsg_Write(msg, buffer, int(sizeof buffer));
    m_udp->SendTo(buffer, length, 0, m_relay);
}

void UdpRelayProtocol::SendReliable(UdpRelayMsg& msg)
{
    LogMsg("relay-send", msg);
    // The limit is tested before an id is taken, so a refused message uses up no id.
    if (m_msgById.size() >= kMaxPendingMessages) {
        // The server has acknowledged nothing for this long: the message is not kept.
        Log("relay: %u messages unacknowledged, message of type %u not sent.\n", unsigned(m_msgById.size()),
            unsigned(msg.type));
        return;
    }
    msg.message_id = m_nextMessageId++;
    // Ids count up from 1, so one could be met again only if the counter wrapped while the old
    // message was still unacknowledged.
    ROLLBACK_CHECK(m_msgById.find(msg.message_id) == m_msgById.end(),
                   "_msg_by_id.find(msg->message_id) == _msg_by_id.end()");
    uint32_t sendTime = NowMilliseconds();
    // Without a latency the message is due at once and the PumpPending call below can transmit it.
    // With one, it stays in the map until a later pump finds its time reached.
    if (m_latency > 0) sendTime += Delay();
    m_msgById.emplace(msg.message_id, Pending{sendTime, msg});
    Log("Added msg: %u to _msg_by_id. size: %u.\n", msg.message_id, unsigned(m_msgById.size()));
    PumpPending();
}

void UdpRelayProtocol::SendUnreliable(UdpRelayMsg& msg)
{
    if (m_udp == nullptr) return;
    LogMsg("relay-send-unreliable-msg", msg);
    Transmit(msg);
    if (m_latency > 0) {
        UdpRelayMsg copy = msg;
        SendReliable(copy);
    }
}

void UdpRelayProtocol::PumpPending()
{
    const uint32_t now = NowMilliseconds();
    for (auto it = m_msgById.begin(); it != m_msgById.end();) {
        Pending& pending = it->second;
        // The signed difference keeps working when the millisecond counter wraps: with sendTime
        // 0xFFFFFFFB and now 5 it is 10, so the message is due. A plain comparison would hold it
        // back for weeks.
        if (int32_t(now - pending.sendTime) < 0) {
            ++it;
            continue;
        }
        const bool chat = pending.msg.type == UdpRelay_ChatMsg;
        // Chat goes out at least kChatSpacingMs apart, counting resends as well as new lines. A
        // line held back keeps its sendTime, so it stays due and the next pump tries it again.
        // Zero in m_lastChatSendTime means no chat has been sent yet.
        if (chat && m_lastChatSendTime != 0 && now - m_lastChatSendTime < kChatSpacingMs) {
            ++it;
            continue;
        }
        Transmit(pending.msg);
        if (chat) m_lastChatSendTime = now;
        // Copied out before the erase below destroys the message that pending refers to.
        const uint8_t type = pending.msg.type;
        // These types are sent once and forgotten. Dispatch never acknowledges them on this side,
        // and a repeated ping would carry an outdated time.
        if (type == UdpRelay_Ping || type == UdpRelay_Pong || type == UdpRelay_MsgAck) {
            it = m_msgById.erase(it);
        } else {
            // The message stays in the map and only an ack removes it: sent at 1000, it is due
            // again at 1100.
            pending.sendTime = now + kResendMs;
            ++it;
        }
    }
}

void UdpRelayProtocol::Pump()
{
    const uint32_t now = NowMilliseconds();
    // Only the front is examined, so messages leave in the order they arrived even when a later
    // one drew a shorter random delay.
    while (!m_delayed.empty() && int32_t(now - m_delayed.front().first) >= 0) {
        // A copy is taken because pop_front destroys the stored message before Dispatch runs.
        const UdpRelayMsg msg = m_delayed.front().second;
        m_delayed.pop_front();
        Dispatch(msg);
    }
    PumpPending();
}

void UdpRelayProtocol::RequestRoom(uint32_t players)
{
    UdpRelayMsg msg(UdpRelay_RequestInfo);
    msg.request_info.a = players;
    // The token is copied now, so SetUserToken has to come first; a token set later does not alter
    // a request already waiting.
    std::memcpy(msg.request_info.c, m_userToken, sizeof m_userToken);
    m_state = kWaitingRoom;
    SendReliable(msg);
}

void UdpRelayProtocol::SendPing()
{
    UdpRelayMsg msg(UdpRelay_Ping);
    // Stamped before any simulated delay, so the round trip worked out from the pong includes that
    // delay.
    msg.ping.time = NowMilliseconds();
    // A pending room request keeps its state. Dispatch accepts a room answer only in kWaitingRoom,
    // so a ping sent meanwhile would otherwise cause the answer to be ignored.
    if (m_state != kWaitingRoom) m_state = kWaitingPong;
    SendReliable(msg);
}

void UdpRelayProtocol::SendChat(const char* text, uint32_t destination)
{
    UdpRelayMsg msg(UdpRelay_ChatMsg);
    msg.chat.source = 0xFFFFFFFFu;
    msg.chat.destination = destination;
    msg.chat.sequence = m_nextChatSequence++;
    if (text != nullptr) std::strncpy(msg.chat.content, text, sizeof msg.chat.content);
    SendReliable(msg);
}

void UdpRelayProtocol::SendStartGameRequest(uint32_t peers)
{
    UdpRelayMsg msg(UdpRelay_StartGameRequest);
    msg.start_game.peers = peers;
    // Start requests and preferences draw from one counter: a request followed by preferences
    // takes 0 and then 1. The receiving side likewise orders both kinds in a single sequence.
    msg.start_game.sequence = m_nextStartSequence++;
    SendReliable(msg);
}

void UdpRelayProtocol::SendPlayerPrefs(const uint8_t* data, uint32_t length)
{
    UdpRelayMsg msg(UdpRelay_PlayerPrefs);
    msg.prefs.player = 0xFFFFFFFFu;
    msg.prefs.sequence = m_nextStartSequence++;
    // Longer data is cut to the field's size without an error, which also bounds the copy below.
    msg.prefs.length = length < kUdpRelayMaxPrefsBytes ? length : kUdpRelayMaxPrefsBytes;
    if (data != nullptr && msg.prefs.length > 0) std::memcpy(msg.prefs.data, data, msg.prefs.length);
    SendReliable(msg);
}

void UdpRelayProtocol::ReportChecksum(uint32_t frame, uint32_t checksum)
{
    UdpRelayMsg msg(UdpRelay_FrameChecksum);
    msg.frame_checksum.frame = frame;
    msg.frame_checksum.checksum = checksum;
    SendReliable(msg);
}

int32_t UdpRelayProtocol::SetUserToken(const char* text)
{
    const std::string token = text != nullptr ? text : "";
    // Static, so the expression is compiled on the first call only. It checks just the length and
    // the characters; where the dashes stand is not checked, and their number follows from the
    // digit count below.
    static const std::regex pattern("^[A-Fa-f0-9-]{36}$", std::regex::ECMAScript);
    if (!std::regex_match(token, pattern)) {
        std::printf("User token should be a valid UUID string. Uuid contains wrong symbols or has invalid length: "
                    "%s\n",
                    token.c_str());
        return 13;
    }
    uint8_t bytes[16] = {};
    int digits = 0;
    for (char c : token) {
        if (c == '-') continue;
        // The pattern also lets through 36 digits with no dash. Digits past the 32nd are counted
        // but not stored, which keeps the writes inside bytes and lets the count test below refuse
        // the text.
        if (digits < 32) {
            const int value = HexDigit(c);
            // The first digit of a pair is the high half: for "a5" the byte becomes 0xa0, then
            // 0xa5.
            if (digits % 2 == 0)
                bytes[digits / 2] = uint8_t(value << 4);
            else
                bytes[digits / 2] = uint8_t(bytes[digits / 2] | value);
        }
        ++digits;
    }
    if (digits != 32) {
        std::printf("User token should be a valid UUID string. Wrong format: %s\n", token.c_str());
        return 13;
    }
    // Reached only by a valid token, so a refused one leaves the previous token in place.
    std::memcpy(m_userToken, bytes, sizeof bytes);
    return 0;
}

void UdpRelayProtocol::OnRecv(const UdpRelayMsg& msg)
{
    LogMsg("relay-recv", msg);
    if (m_latency > 0) {
        // A message dropped because the queue is full is not acknowledged either, since the ack is
        // sent from Dispatch.
        if (m_delayed.size() < kMaxPendingMessages) m_delayed.emplace_back(NowMilliseconds() + Delay(), msg);
        return;
    }
    Dispatch(msg);
}

void UdpRelayProtocol::Dispatch(const UdpRelayMsg& msg)
{
    switch (msg.type) {
    case UdpRelay_MsgAck: {
        auto it = m_msgById.find(msg.msg_ack.id);
        // Resending a message can bring several acks for one id; those after the first find
        // nothing and are ignored.
        if (it != m_msgById.end()) m_msgById.erase(it);
        return;
    }
    case UdpRelay_Pong: {
        // Unsigned subtraction gives the right span even if the counter wrapped between ping and
        // pong.
        const uint32_t rtt = NowMilliseconds() - uint32_t(msg.pong.time);
        uint32_t& slot = m_rtts[m_pongCount % 10];
        // The sum covers the last ten round trips: the new one replaces the oldest in its slot.
        // Unused slots are zero, so the first ten subtract nothing.
        m_rttSum = m_rttSum - slot + rtt;
        slot = rtt;
        ++m_pongCount;
        // The count is raised first, so the divisor is at least 1. Round trips of 40 and 60 give
        // 100 / 2 = 50; from the tenth on the divisor stays 10.
        m_averageRtt = float(m_rttSum) / float(m_pongCount < 10 ? m_pongCount : 10);
        if (m_state == kWaitingPong) m_state = kPongReceived;
        return;
    }
    case UdpRelay_Ping: return;
    default: break;
    }
    // Acks, pings and pongs have returned by now, so an ack is never answered with another ack.
    // The rest are acknowledged before their content is judged, including unknown types and room
    // answers that are then ignored.
    UdpRelayMsg ack(UdpRelay_MsgAck);
    ack.msg_ack.id = msg.message_id;
    LogMsg("relay-send-msg-ack", ack);
    SendUnreliable(ack);

    UdpRelayEvent event;
    switch (msg.type) {
    case UdpRelay_ConnectionRejected:
        // One answer is taken per room request. Moving to kRoomAnswered makes a repeated or second
        // answer end here without an event.
        if (m_state != kWaitingRoom) return;
        m_state = kRoomAnswered;
        switch (msg.connection_rejected.reason) {
        case 4:
            event.type = UdpRelayEvent::kNotSupportedProtocolVersion;
            event.reason = 4;
            CopyText(event.text, sizeof event.text, msg.connection_rejected.text, sizeof msg.connection_rejected.text);
            break;
        case 2:
        case 3:
        case 5: event.type = UdpRelayEvent::kConnectionRejected; break;
        case 6: event.type = UdpRelayEvent::kHighLatency; break;
        // Any reason not listed above is reported as a full game.
        default: event.type = UdpRelayEvent::kGameFull; break;
        }
        Raise(event);
        return;
    case UdpRelay_ResponseInfo:
        if (m_state != kWaitingRoom) return;
        m_state = kRoomAnswered;
        // A room the back end cannot play (no players, more than four, or this client outside
        // it) is a refusal, not a game.
        if (msg.response_info.room_size < 1 || msg.response_info.room_size > 4 ||
            msg.response_info.you >= msg.response_info.room_size) {
            // In a room of 2, you may be 0 or 1; a value of 2 ends up here.
            event.type = UdpRelayEvent::kConnectionRejected;
            std::snprintf(event.text, sizeof event.text,
                          "a room of %d players with this client as player %d",
                          int(msg.response_info.room_size), int(msg.response_info.you));
            Log("relay: refusing %s.\n", event.text);
        } else {
            event.type = UdpRelayEvent::kConnected;
            event.room_size = msg.response_info.room_size;
            event.you = msg.response_info.you;
        }
        Raise(event);
        return;
    case UdpRelay_StartGame:
        event.type = UdpRelayEvent::kStartGame;
        event.peers = msg.start_game.peers;
        event.sequence = msg.start_game.sequence;
        Raise(event);
        return;
    case UdpRelay_EndGame:
        event.type = UdpRelayEvent::kEndGame;
        CopyText(event.text, sizeof event.text, msg.end_game.message, sizeof msg.end_game.message);
        Raise(event);
        return;
    case UdpRelay_ChatMsg:
        event.type = UdpRelayEvent::kChatMsg;
        event.source = msg.chat.source;
        event.destination = msg.chat.destination;
        event.sequence = msg.chat.sequence;
        // The chat limit is passed instead of the size of event.text, so it must not be larger
        // than that array.
        CopyText(event.text, kUdpRelayChatBytes, msg.chat.content, sizeof msg.chat.content);
        Raise(event);
        return;
    case UdpRelay_PlayerPrefs:
        event.type = UdpRelayEvent::kPlayerPrefs;
        event.player = msg.prefs.player;
        event.sequence = msg.prefs.sequence;
        // The length comes from the message, so it is limited before it sizes the copy into
        // event.data.
        event.length = msg.prefs.length < kUdpRelayMaxPrefsBytes ? msg.prefs.length : kUdpRelayMaxPrefsBytes;
        std::memcpy(event.data, msg.prefs.data, event.length);
        Raise(event);
        return;
    default: return; // request-info, start-game-request, frame checksum and unknown types
    }
}

void UdpRelayProtocol::Push(const UdpRelayEvent& event)
{
    // When the queue is full the newest event is lost and the older ones stay. Its message has
    // already been acknowledged, so the owner must call PopEvent often enough.
    if (m_eventQueue.size() >= kMaxEvents) {
        Log("relay: %u events not drained, %s dropped.\n", unsigned(m_eventQueue.size()), EventName(event.type));
        return;
    }
    m_eventQueue.push_back(event);
}

void UdpRelayProtocol::Raise(UdpRelayEvent event)
{
    Log("%s (event: %s).\n", "relay-event", EventName(event.type));
    switch (event.type) {
    case UdpRelayEvent::kChatMsg:
        // The unsigned difference accepts a window starting at the expected number: with 10
        // expected, 10 to 265 pass, while 9 wraps to a huge value and is refused as old. The size
        // test is needed as well, because copies of one early message can pile up behind a gap.
        if (event.sequence - m_expectedChatSequence < kMaxOrderedEvents && m_orderedChat.size() < kMaxOrderedEvents)
            m_orderedChat.push(event);
        DrainOrdered(m_orderedChat, &m_expectedChatSequence);
        break;
    case UdpRelayEvent::kStartGame:
    case UdpRelayEvent::kPlayerPrefs:
        if (event.sequence - m_expectedStartSequence < kMaxOrderedEvents &&
            m_orderedStart.size() < kMaxOrderedEvents)
            m_orderedStart.push(event);
        DrainOrdered(m_orderedStart, &m_expectedStartSequence);
        break;
    default: Push(event); break;
    }
}

void UdpRelayProtocol::DrainOrdered(OrderedHeap& heap, uint32_t* expected)
{
    // With 3 expected and 3, 3, 4, 6 in the heap, this delivers 3, discards its duplicate,
    // delivers 4 and stops at 6 until 5 arrives.
    while (!heap.empty()) {
        const UdpRelayEvent& top = heap.top();
        if (top.sequence < *expected) {
            heap.pop();
        } else if (top.sequence == *expected) {
            // top refers into the heap, so it has to be pushed before the pop.
            Push(top);
            heap.pop();
            ++*expected;
        } else {
            break;
        }
    }
}

bool UdpRelayProtocol::PopEvent(UdpRelayEvent* event)
{
    // On false the caller's event is left untouched.
    if (m_eventQueue.empty()) return false;
    *event = m_eventQueue.front();
    m_eventQueue.pop_front();
    return true;
}

} // namespace rollback
