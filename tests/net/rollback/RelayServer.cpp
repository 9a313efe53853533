/*
 * Pump drives the server: it empties the socket, then resends unacknowledged messages, so nothing
 * is received or repeated between calls. Each datagram is either a relay message, which OnRelay
 * answers, or peer traffic, which OnPeer passes on. A client's index in m_clients is its player
 * number throughout, and no entry is removed, so numbers stay valid. OnRelay acknowledges and
 * drops repeats before it puts chats, preferences and start requests in order for ForwardChat and
 * TakeOrdered, whose output goes through SendReliable.
 */
#include "RelayServer.h"

#include <cstring>

#include "net/rollback/RollbackLog.h"

using namespace rollback;

RelayServer::RelayServer(std::unique_ptr<UdpBackend> socket, uint32_t roomSize)
    : m_socket(std::move(socket)), m_roomSize(roomSize)
{}

// Matches on address and port together, so two clients on one host stay distinct. The pointer is
// into m_clients and is good only until the next member is added; null means the source is not a
// member.
RelayServer::Client* RelayServer::Find(const SocketAddress& address)
{
    for (Client& client : m_clients)
        if (client.address.address == address.address && client.address.port == address.port) return &client;
    return nullptr;
}

void RelayServer::Send(const SocketAddress& to, const UdpRelayMsg& msg)
{
    uint8_t buffer[kUdpRelayBufferBytes];
    const int length = UdpRelayMsg_Write(msg, buffer, int(sizeof buffer));
    m_socket->SendTo(buffer, length, 0, to);
}

// Takes the message by value because each recipient's copy gets an id from that client's own
// count. The copy in pending stays until an acknowledgement with that id erases it.
void RelayServer::SendReliable(Client& client, UdpRelayMsg msg)
{
    msg.message_id = client.nextId++;
    client.pending[msg.message_id] = {NowMilliseconds() + kResendMs, msg};
    Send(client.address, msg);
}

void RelayServer::Pump()
{
    uint8_t buffer[kUdpRelayBufferBytes];
    for (;;) {
        SocketAddress source;
        const int length = m_socket->RecvFrom(buffer, &source, int(sizeof buffer));
        if (length < 0) break;
        // A length above the buffer's size cannot be read from the buffer, so that datagram is
        // skipped and the loop goes on to the next.
        if (length > int(sizeof buffer)) continue;
        // The magic alone decides the path: a relay message that fails to parse is dropped, not
        // forwarded as peer traffic.
        if (UdpRelayMsg_HasMagic(buffer, length)) {
            UdpRelayMsg msg;
            if (UdpRelayMsg_Read(buffer, length, &msg)) OnRelay(source, msg);
        } else {
            OnPeer(source, buffer, length);
        }
    }
    const uint32_t now = NowMilliseconds();
    for (Client& client : m_clients) {
        for (auto& [id, entry] : client.pending) {
            // entry.first is the time the next send is due. The signed difference survives the
            // clock's wrap: due at 0x54 with now at 0xFFFFFFF8 gives -92, so it still waits.
            if (int32_t(now - entry.first) < 0) continue;
            entry.first = now + kResendMs;
            Send(client.address, entry.second);
        }
    }
}

void RelayServer::OnPeer(const SocketAddress& source, uint8_t* data, int length)
{
    const Client* sender = Find(source);
    // Five bytes are the least that hold the routing word and the queue byte at index 4.
    if (sender == nullptr || length < 5) return;
    const uint32_t to = data[4];
    if (to >= m_clients.size() || &m_clients[to] == sender) return;
    // The receiver tells its peers apart by the routing word: the sender's player number.
    const uint32_t from = uint32_t(sender - m_clients.data());
    // The number goes in lowest byte first: a datagram from player 1 with queue byte 0 reaches
    // player 0 starting 1, 0, 0, 0.
    data[0] = uint8_t(from);
    data[1] = data[2] = data[3] = 0;
    m_socket->SendTo(data, length, 0, m_clients[to].address);
    ++m_forwarded;
}

void RelayServer::OnRelay(const SocketAddress& source, const UdpRelayMsg& msg)
{
    // Acknowledgements, pings and pongs are dealt with before the acknowledging step below, so an
    // acknowledgement is never itself acknowledged. Pings are answered for non-members too.
    if (msg.type == UdpRelay_MsgAck) {
        if (Client* client = Find(source)) client->pending.erase(msg.msg_ack.id);
        return;
    }
    if (msg.type == UdpRelay_Ping) {
        UdpRelayMsg pong(UdpRelay_Pong);
        pong.pong.time = msg.ping.time;
        Send(source, pong);
        return;
    }
    if (msg.type == UdpRelay_Pong) return;

    Client* client = Find(source);
    if (msg.type == UdpRelay_RequestInfo && client == nullptr) {
        // A started game takes no newcomers. The refusal bypasses SendReliable, since a refused
        // source has no Client entry to keep pending messages in.
        if (m_clients.size() >= m_roomSize || m_started) {
            UdpRelayMsg full(UdpRelay_ConnectionRejected);
            full.connection_rejected.reason = 1;
            full.message_id = msg.message_id; // answered once; the client asks again if it is lost
            Send(source, full);
            return;
        }
        m_clients.push_back(Client{});
        m_clients.back().address = source;
        // Taken after push_back, which may move the whole vector.
        client = &m_clients.back();
    }
    if (client == nullptr) return;
    UdpRelayMsg ack(UdpRelay_MsgAck);
    ack.msg_ack.id = msg.message_id;
    // Sent before the repeat check: if the first acknowledgement was lost, the client's repeat
    // must still get one or it would keep resending.
    Send(source, ack);
    if (!client->seen.insert(msg.message_id).second) return; // a repeat, acknowledged again
    const uint32_t from = uint32_t(client - m_clients.data());

    // Held messages wait for at most this many before them: a client is not let fill the server.
    constexpr size_t kMaxHeld = 64;
    // Takes msg in its turn of the client's numbering, and what waited for it after.
    const auto inTurn = [&](std::map<uint32_t, UdpRelayMsg>& held, uint32_t& expected, uint32_t sequence,
                            void (RelayServer::*take)(uint32_t, const UdpRelayMsg&)) {
        // A number below expected was already taken, even if it comes under a new message id.
        if (sequence < expected || held.size() >= kMaxHeld) return;
        held.emplace(sequence, msg);
        // With 0 expected, chats 1 and 2 are held; when 0 arrives the loop takes 0, 1 and 2 and
        // leaves 3 expected.
        for (auto next = held.find(expected); next != held.end(); next = held.find(expected)) {
            const UdpRelayMsg taken = next->second;
            held.erase(next);
            ++expected;
            (this->*take)(from, taken);
        }
    };
    switch (msg.type) {
    case UdpRelay_RequestInfo: {
        // Everyone hears of the room once it is full.
        if (m_clients.size() < m_roomSize) return;
        for (uint32_t i = 0; i < m_clients.size(); ++i) {
            UdpRelayMsg answer(UdpRelay_ResponseInfo);
            answer.response_info.room_size = m_answerOverride ? m_answerRoomSize : uint8_t(m_roomSize);
            answer.response_info.you = m_answerOverride ? m_answerYou : uint8_t(i);
            SendReliable(m_clients[i], answer);
        }
        return;
    }
    case UdpRelay_StartGameRequest:
        inTurn(client->heldOrdered, client->expectedOrdered, msg.start_game.sequence, &RelayServer::TakeOrdered);
        return;
    case UdpRelay_PlayerPrefs:
        inTurn(client->heldOrdered, client->expectedOrdered, msg.prefs.sequence, &RelayServer::TakeOrdered);
        return;
    case UdpRelay_ChatMsg:
        inTurn(client->heldChats, client->expectedChat, msg.chat.sequence, &RelayServer::ForwardChat);
        return;
    // Keyed by frame, then player, so a later report from the same player for that frame replaces
    // the earlier one.
    case UdpRelay_FrameChecksum: m_checksums[msg.frame_checksum.frame][from] = msg.frame_checksum.checksum; return;
    default: return;
    }
}

void RelayServer::ForwardChat(uint32_t from, const UdpRelayMsg& msg)
{
    for (uint32_t i = 0; i < m_clients.size(); ++i) {
        // A destination of 0xFFFFFFFF means everyone but the sender; any other value picks the one
        // member with that number.
        if (i == from || (msg.chat.destination != 0xFFFFFFFFu && msg.chat.destination != i)) continue;
        UdpRelayMsg chat = msg;
        chat.chat.source = from;
        // Renumbered per recipient, because a member who was not sent a private chat would
        // otherwise see a gap in the sequence.
        chat.chat.sequence = m_clients[i].nextChatSequence++;
        SendReliable(m_clients[i], chat);
    }
}

void RelayServer::TakeOrdered(uint32_t from, const UdpRelayMsg& msg)
{
    if (msg.type == UdpRelay_PlayerPrefs) {
        for (Client& member : m_clients) {
            UdpRelayMsg prefs = msg;
            prefs.prefs.player = from;
            // Shares its count with the start message below, so a receiver can place preferences
            // before the start that follows them.
            prefs.prefs.sequence = member.nextStartSequence++;
            SendReliable(member, prefs);
        }
        return;
    }
    Client& client = m_clients[from];
    client.startRequested = true;
    client.startMask = msg.start_game.peers;
    // Starts with every bit set and keeps those all members asked for: masks 3 and 1 give 1.
    uint32_t mask = 0xFFFFFFFFu;
    for (const Client& member : m_clients) {
        if (!member.startRequested) return;
        mask &= member.startMask;
    }
    // A lone member of a room of two passes the loop above, so fullness is checked here too;
    // m_started keeps later requests from sending a second start.
    if (m_clients.size() < m_roomSize || m_started) return;
    m_started = true;
    for (Client& member : m_clients) {
        UdpRelayMsg start(UdpRelay_StartGame);
        start.start_game.peers = mask;
        start.start_game.sequence = member.nextStartSequence++;
        SendReliable(member, start);
    }
}

// Does not depend on the game having started, and leaves m_started as it is, so a started room
// stays closed to newcomers.
void RelayServer::EndGame(const char* message)
{
    for (Client& client : m_clients) {
        UdpRelayMsg end(UdpRelay_EndGame);
        std::strncpy(end.end_game.message, message, sizeof end.end_game.message - 1);
        SendReliable(client, end);
    }
}

int RelayServer::Mismatches() const
{
    int mismatches = 0;
    for (const auto& [frame, byPlayer] : m_checksums) {
        if (byPlayer.empty()) continue;
        // Comparing with one report is enough to find any difference. A frame only one player
        // reported counts as equal, and the break counts a differing frame once.
        const uint32_t first = byPlayer.begin()->second;
        for (const auto& [player, checksum] : byPlayer)
            if (checksum != first) {
                ++mismatches;
                break;
            }
    }
    return mismatches;
}
