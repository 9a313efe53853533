/*
 * Turns relay messages into datagram bytes and back one field at a time, so the wire form depends
 * on neither the host's byte order nor struct padding. Both directions move a Cursor along the
 * caller's buffer: first the header, then the fields that the type selects. The switches in the
 * writer and the reader must keep the same fields, order and widths, since nothing on the wire
 * marks where a field starts. No state is kept between calls.
 */
#include "net/rollback/UdpRelayMsg.h"

#include <algorithm>
#include <cstring>

namespace rollback {
namespace {

// Writes each field only when it fits whole. Reads the fields in their order up to the first
// that does not fit: short is set then, and nothing after it is read, since every later field
// would be taken from the wrong bytes.
struct Cursor {
    // A cursor serves one direction: the writer sets out, the reader sets in, and the other stays
    // null.
    uint8_t* out = nullptr;
    const uint8_t* in = nullptr;
    // Has no default, so it must be set before the first Put or Get.
    int length;
    int at = 0;
    bool shortRead = false;

    bool Fits(int count) const { return at + count <= length; }
    // The flag latches: once one field has failed, even a smaller one that would still fit is
    // refused.
    bool Takes(int count)
    {
        if (!shortRead && Fits(count)) return true;
        shortRead = true;
        return false;
    }
    void Put(const void* data, int count)
    {
        if (!Fits(count)) return;
        std::memcpy(out + at, data, size_t(count));
        at += count;
    }
    template <typename T> void PutInt(T value)
    {
        uint8_t bytes[sizeof(T)];
        // Shifting takes the low byte first on any host: a 32-bit 0x01020304 goes out as 04 03 02
        // 01.
        for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
        Put(bytes, int(sizeof(T)));
    }
    void Get(void* data, int count)
    {
        if (!Takes(count)) return;
        std::memcpy(data, in + at, size_t(count));
        at += count;
    }
    template <typename T> void GetInt(T* value)
    {
        // On a short read the target keeps its former value, so callers need a sensible one there
        // beforehand.
        if (!Takes(int(sizeof(T)))) return;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t(in[at + int(i)]) << (8 * i);
        at += int(sizeof(T));
        *value = T(v);
    }
    // A text array: what fits of it, cut so that it always ends with its zero.
    void GetText(char* text, int size)
    {
        if (!Takes(size)) return;
        std::memcpy(text, in + at, size_t(size));
        // The last byte is overwritten whatever arrived, so a 256-byte text holds at most 255
        // characters.
        text[size - 1] = '\0';
        at += size;
    }
};

} // namespace

UdpRelayMsg::UdpRelayMsg(uint8_t messageType) : type(messageType)
{
    // The magic has no terminating zero, so it is copied and compared by size, not as a string.
    std::memcpy(magic, kUdpRelayMagic, sizeof magic);
}

bool UdpRelayMsg_HasMagic(const uint8_t* data, int length)
{
    // The size is cast to int so that a negative length compares as too short and memcmp is not
    // reached.
    return length >= int(sizeof kUdpRelayMagic) && std::memcmp(data, kUdpRelayMagic, sizeof kUdpRelayMagic) == 0;
}

const char* UdpRelayMsg_TypeName(uint8_t type)
{
    switch (type) {
    case UdpRelay_RequestInfo: return "request-info";
    case UdpRelay_ConnectionRejected: return "connection-rejected";
    case UdpRelay_ResponseInfo: return "response-info";
    case UdpRelay_Ping: return "ping";
    case UdpRelay_Pong: return "pong";
    case UdpRelay_MsgAck: return "msg-ack";
    case UdpRelay_StartGameRequest: return "start-game-request";
    case UdpRelay_StartGame: return "start-game";
    case UdpRelay_EndGame: return "end-game";
    case UdpRelay_FrameChecksum: return "frame checksum";
    case UdpRelay_ChatMsg: return "chat-msg";
    case UdpRelay_PlayerPrefs: return "player-prefs";
    default: return nullptr;
    }
}

int UdpRelayMsg_Write(const UdpRelayMsg& msg, uint8_t* out, int capacity)
{
    Cursor c;
    c.out = out;
    c.length = capacity;
    // The header takes 8 + 3 + 1 + 4 = 16 bytes, which is kUdpRelayHeaderBytes.
    c.Put(msg.magic, 8);
    c.Put(msg.version, 3);
    c.PutInt(msg.type);
    c.PutInt(msg.message_id);
    switch (msg.type) {
    case UdpRelay_RequestInfo:
        c.PutInt(msg.request_info.a);
        c.PutInt(msg.request_info.b);
        c.Put(msg.request_info.c, 16);
        c.PutInt(msg.request_info.d);
        c.PutInt(msg.request_info.e);
        break;
    case UdpRelay_ConnectionRejected:
        c.PutInt(msg.connection_rejected.reason);
        // Texts travel at their full array size, whatever their content: this message is always 16
        // + 1 + 256 = 273 bytes when it fits.
        c.Put(msg.connection_rejected.text, kUdpRelayTextBytes);
        break;
    case UdpRelay_ResponseInfo:
        c.PutInt(msg.response_info.room_size);
        c.PutInt(msg.response_info.you);
        break;
    case UdpRelay_Ping: c.PutInt(msg.ping.time); break;
    case UdpRelay_Pong: c.PutInt(msg.pong.time); break;
    case UdpRelay_MsgAck: c.PutInt(msg.msg_ack.id); break;
    case UdpRelay_StartGameRequest:
    case UdpRelay_StartGame:
        c.PutInt(msg.start_game.peers);
        c.PutInt(msg.start_game.sequence);
        break;
    case UdpRelay_EndGame: c.Put(msg.end_game.message, kUdpRelayTextBytes); break;
    case UdpRelay_FrameChecksum:
        c.PutInt(msg.frame_checksum.frame);
        c.PutInt(msg.frame_checksum.checksum);
        break;
    case UdpRelay_ChatMsg:
        c.PutInt(msg.chat.source);
        c.PutInt(msg.chat.destination);
        c.PutInt(msg.chat.sequence);
        c.Put(msg.chat.content, kUdpRelayChatBytes);
        break;
    case UdpRelay_PlayerPrefs: {
        // The clamped length is both sent and used for the copy, so the two agree: a length of
        // 1000 sends 800 and 800 bytes. That largest message takes 16 + 12 + 800 = 828 bytes,
        // within kUdpRelayBufferBytes.
        const uint32_t length = std::min(msg.prefs.length, kUdpRelayMaxPrefsBytes);
        c.PutInt(msg.prefs.player);
        c.PutInt(msg.prefs.sequence);
        c.PutInt(length);
        c.Put(msg.prefs.data, int(length));
        break;
    }
    default: break;
    }
    return c.at;
}

bool UdpRelayMsg_Read(const uint8_t* data, int length, UdpRelayMsg* msg)
{
    Cursor c;
    c.in = data;
    // A negative length counts as empty, so the first read already fails.
    c.length = length < 0 ? 0 : length;
    // The magic is only copied here, not compared; UdpRelayMsg_HasMagic does that test.
    c.Get(msg->magic, 8);
    c.Get(msg->version, 3);
    c.GetInt(&msg->type);
    c.GetInt(&msg->message_id);
    // If the header was cut before the type, this switches on the value msg already held. That
    // does no harm, as the latched flag stops every read below.
    switch (msg->type) {
    case UdpRelay_RequestInfo:
        c.GetInt(&msg->request_info.a);
        c.GetInt(&msg->request_info.b);
        c.Get(msg->request_info.c, 16);
        c.GetInt(&msg->request_info.d);
        c.GetInt(&msg->request_info.e);
        break;
    case UdpRelay_ConnectionRejected:
        c.GetInt(&msg->connection_rejected.reason);
        c.GetText(msg->connection_rejected.text, kUdpRelayTextBytes);
        break;
    case UdpRelay_ResponseInfo:
        c.GetInt(&msg->response_info.room_size);
        c.GetInt(&msg->response_info.you);
        break;
    case UdpRelay_Ping: c.GetInt(&msg->ping.time); break;
    case UdpRelay_Pong: c.GetInt(&msg->pong.time); break;
    case UdpRelay_MsgAck: c.GetInt(&msg->msg_ack.id); break;
    case UdpRelay_StartGameRequest:
    case UdpRelay_StartGame:
        c.GetInt(&msg->start_game.peers);
        c.GetInt(&msg->start_game.sequence);
        break;
    case UdpRelay_EndGame: c.GetText(msg->end_game.message, kUdpRelayTextBytes); break;
    case UdpRelay_FrameChecksum:
        c.GetInt(&msg->frame_checksum.frame);
        c.GetInt(&msg->frame_checksum.checksum);
        break;
    case UdpRelay_ChatMsg:
        c.GetInt(&msg->chat.source);
        c.GetInt(&msg->chat.destination);
        c.GetInt(&msg->chat.sequence);
        c.GetText(msg->chat.content, kUdpRelayChatBytes);
        break;
    case UdpRelay_PlayerPrefs: {
        c.GetInt(&msg->prefs.player);
        c.GetInt(&msg->prefs.sequence);
        // Starts at zero so that a datagram ending before the length asks for no data.
        uint32_t declared = 0;
        c.GetInt(&declared);
        // The declared data within the 800 bytes (what lies past them is not read); it must all
        // be there.
        const uint32_t taken = std::min(declared, kUdpRelayMaxPrefsBytes);
        // The limit is applied while the value is unsigned; a huge declared length turned straight
        // into int could be negative and pass the fit check. Declared 1000 with 900 present takes
        // 800; declared 500 with 300 present is short, and the length becomes 0.
        c.Get(msg->prefs.data, int(taken));
        msg->prefs.length = c.shortRead ? 0 : taken;
        break;
    }
    // A type without a layout needs only its header, so it still reads as true.
    default: break;
    }
    // Bytes left over after the last field do not count against the datagram.
    return !c.shortRead;
}

} // namespace rollback
