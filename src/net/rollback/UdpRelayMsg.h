#pragma once
// UdpRelayMsg: a message between the relay client and the relay server. Datagrams that begin
// with the 8 bytes "kztrelay" are relay messages; their fields follow one after the other,
// little-endian, without padding.
//
// The reader never reads past the datagram and cuts texts at their size, so a datagram of any
// length and content reads safely; one shorter than its type's fields is refused whole (its
// fields from the first that does not fit are left as they were), for a field skipped would
// have the next read from the wrong bytes.

#include <cstdint>

namespace rollback {

constexpr char kUdpRelayMagic[8] = {'k', 'z', 't', 'r', 'e', 'l', 'a', 'y'};
// magic, version, type, message id
constexpr int kUdpRelayHeaderBytes = 16;
// Both sides write relay messages into a buffer of this size, and the transport reads
// datagrams of at most this size.
constexpr int kUdpRelayBufferBytes = 1200;
constexpr int kUdpRelayTextBytes = 256;
constexpr int kUdpRelayChatBytes = 128;
constexpr uint32_t kUdpRelayMaxPrefsBytes = 800;

enum UdpRelayMsgType : uint8_t {
    UdpRelay_RequestInfo = 1,
    UdpRelay_ConnectionRejected = 2,
    UdpRelay_ResponseInfo = 3,
    UdpRelay_Ping = 4,
    UdpRelay_Pong = 5,
    UdpRelay_MsgAck = 6,
    UdpRelay_StartGameRequest = 7,
    UdpRelay_StartGame = 8,
    UdpRelay_EndGame = 9,
    UdpRelay_FrameChecksum = 10,
    UdpRelay_ChatMsg = 11,
    UdpRelay_PlayerPrefs = 12,
};

struct UdpRelayMsg {
    char magic[8];
    uint8_t version[3] = {1, 7, 0};
    uint8_t type = 0;
    uint32_t message_id = 0;

    struct {
        uint32_t a = 0;
        uint64_t b = 0;
        uint8_t c[16] = {};
        uint8_t d = 0;
        uint32_t e = 0;
    } request_info;
    struct {
        uint8_t reason = 0;
        char text[kUdpRelayTextBytes] = {};
    } connection_rejected;
    struct {
        uint8_t room_size = 0;
        uint8_t you = 0;
    } response_info;
    struct {
        uint64_t time = 0;
    } ping, pong;
    struct {
        uint32_t id = 0;
    } msg_ack;
    struct {
        uint32_t peers = 0;
        uint32_t sequence = 0;
    } start_game; // start-game-request and start-game
    struct {
        char message[kUdpRelayTextBytes] = {};
    } end_game;
    struct {
        uint32_t frame = 0;
        uint32_t checksum = 0;
    } frame_checksum;
    struct {
        uint32_t source = 0;
        uint32_t destination = 0;
        uint32_t sequence = 0;
        char content[kUdpRelayChatBytes] = {};
    } chat;
    struct {
        uint32_t player = 0;
        uint32_t sequence = 0;
        uint32_t length = 0; // as read: at most the bytes that arrived and 800
        uint8_t data[kUdpRelayMaxPrefsBytes] = {};
    } prefs;

    explicit UdpRelayMsg(uint8_t messageType = 0);
};

bool UdpRelayMsg_HasMagic(const uint8_t* data, int length);
// The wire form in at most capacity bytes (fields that do not fit are left out); its length.
int UdpRelayMsg_Write(const UdpRelayMsg& msg, uint8_t* out, int capacity);
// Reads a datagram into msg: false when it is shorter than the header and its type's fields
// (for player-prefs, the declared data up to 800 bytes), which the caller drops.
bool UdpRelayMsg_Read(const uint8_t* data, int length, UdpRelayMsg* msg);
// The log word of a type, or null for a type without a layout.
const char* UdpRelayMsg_TypeName(uint8_t type);

} // namespace rollback
