#pragma once
// RelayServer: the tests' relay for networked rollback games. One room of a fixed size: each
// client that asks for a room gets the next player number; the server starts the game once every
// member has asked (with the players all of them kept), forwards chat and player preferences
// with numbers of its own per client, keeps the checksums each client reports, ends the game on
// request, and forwards peer datagrams to the player named by their queue byte, after writing
// the sender's number into their routing word. Its own messages are resent until acknowledged;
// a client's repeated messages are acknowledged again and not forwarded twice.
//
// A client's chats, and its start requests and preferences (which share one numbering), are
// taken in the order of the client's own sequence numbers: one that arrives early waits for
// those before it. So chat is forwarded in the order written, and a player's preferences reach
// everyone before the start it asked for after them. Preferences go to every member, the sender
// too, so that every machine gives each player object the same preferences.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/rollback/UdpRelayMsg.h"
#include "net/rollback/UdpSocket.h"

class RelayServer {
public:
    static constexpr uint32_t kResendMs = 100;

    RelayServer(std::unique_ptr<rollback::UdpBackend> socket, uint32_t roomSize);

    // Reads every waiting datagram and resends what is due.
    void Pump();
    // From now on the room's answer gives every member this room size and player number, as a
    // broken or hostile relay might.
    void AnswerWith(uint8_t roomSize, uint8_t you)
    {
        m_answerOverride = true;
        m_answerRoomSize = roomSize;
        m_answerYou = you;
    }
    void EndGame(const char* message);

    uint32_t Members() const { return uint32_t(m_clients.size()); }
    bool Started() const { return m_started; }
    // The checksums reported per frame, by player number.
    const std::map<uint32_t, std::map<uint32_t, uint32_t>>& Checksums() const { return m_checksums; }
    // Frames whose reported checksums differ.
    int Mismatches() const;
    uint32_t Forwarded() const { return m_forwarded; }

private:
    struct Client {
        SocketAddress address;
        uint32_t nextId = 1;
        uint32_t nextChatSequence = 0;
        uint32_t nextStartSequence = 0; // start-game and preferences
        bool startRequested = false;
        uint32_t startMask = 0;
        std::set<uint32_t> seen;
        // The client's next sequence numbers to take, and what came before its turn, by number.
        uint32_t expectedChat = 0;
        uint32_t expectedOrdered = 0;
        std::map<uint32_t, rollback::UdpRelayMsg> heldChats;
        std::map<uint32_t, rollback::UdpRelayMsg> heldOrdered;
        std::map<uint32_t, std::pair<uint32_t, rollback::UdpRelayMsg>> pending; // id: send time, message
    };

    Client* Find(const SocketAddress& address);
    void OnRelay(const SocketAddress& source, const rollback::UdpRelayMsg& msg);
    void OnPeer(const SocketAddress& source, uint8_t* data, int length);
    void ForwardChat(uint32_t from, const rollback::UdpRelayMsg& msg);
    // A start request or preferences, in the client's order.
    void TakeOrdered(uint32_t from, const rollback::UdpRelayMsg& msg);
    void Send(const SocketAddress& to, const rollback::UdpRelayMsg& msg);
    void SendReliable(Client& client, rollback::UdpRelayMsg msg);

    std::unique_ptr<rollback::UdpBackend> m_socket;
    uint32_t m_roomSize;
    std::vector<Client> m_clients; // by player number
    bool m_started = false;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> m_checksums;
    uint32_t m_forwarded = 0;
    bool m_answerOverride = false;
    uint8_t m_answerRoomSize = 0;
    uint8_t m_answerYou = 0;
};
