#pragma once
// PacketFraming: the runner's own socket protocol. The 12-byte header of a framed packet, the
// cutting of received bytes into packets, and the two-step handshake that opens a connection
// made with network_connect (the client's steps here; the server answers in net/Server).
//
// Every word is little-endian. A block is a framed packet only when it starts with the magic and
// its header-size word is exactly 12. Remote bytes are bounded here: a stated length past the
// cap is never reassembled (the caller closes the connection), and every size sum is formed in
// 64 bits.

#include <cstddef>
#include <cstdint>
#include <vector>

class ptSocket;

constexpr uint32_t kEnginePacketMagic = 0xDEADC0DEu;
constexpr uint32_t kEnginePacketHeaderSize = 12;
// The remote debugger's header: magic, 44, then the total size of the packet, header included.
constexpr uint32_t kDebuggerPacketMagic = 0xBE11C0DEu;
constexpr uint32_t kDebuggerPacketHeaderSize = 44;

// The longest packet a peer may announce (payload, or a debugger packet's total).
constexpr uint64_t kPacketCap = 64ull << 20;
constexpr uint64_t kDebuggerPacketCap = 16ull << 20;

// Handshake messages: the server's greeting (17 characters and a zero byte), the client's
// answer (two words, 16, and a word the server does not read), the server's confirmation (two
// words and 12), and the refusal of a server that cannot take the client.
constexpr size_t kHandshakeGreetingSize = 18;
extern const char kHandshakeGreeting[kHandshakeGreetingSize];
constexpr size_t kHandshakeAnswerSize = 16;
constexpr size_t kHandshakeConfirmSize = 12;
constexpr uint32_t kHandshakeAnswerWord1 = 0x414C5754u;  // "TWLA"
constexpr uint32_t kHandshakeAnswerWord2 = 0x52574E53u;  // "SNWR"
constexpr uint32_t kHandshakeConfirmWord1 = 0x434C5754u; // "TWLC"
constexpr uint32_t kHandshakeConfirmWord2 = 0x49464E4Fu; // "ONFI"
constexpr char kHandshakeRefusal[] = "TW:BYE";
constexpr size_t kHandshakeRefusalSize = 6;

uint32_t PacketFraming_ReadWord(const uint8_t* bytes);
void PacketFraming_WriteWord(uint8_t* bytes, uint32_t word);
// The 12 header bytes of a packet with that payload size.
void PacketFraming_WriteHeader(uint8_t* bytes, uint32_t payloadSize);
void PacketFraming_WriteAnswer(uint8_t bytes[kHandshakeAnswerSize]);
void PacketFraming_WriteConfirm(uint8_t bytes[kHandshakeConfirmSize]);
// Whether a client's first packet is a good answer: the two words and 16.
bool PacketFraming_IsAnswer(const uint8_t* bytes, size_t size);
bool PacketFraming_IsConfirm(const uint8_t* bytes, size_t size);

// Where a cut packet goes. False when the receiver is gone (a server dropped its client), which
// stops the cutting at once without touching the reassembly buffer again.
using PacketSink = bool (*)(void* context, const uint8_t* packet, size_t size);

enum class CutResult {
    Done,      // every packet delivered, or the start of one kept for the next chunk
    Stopped,   // the sink answered false
    Oversize,  // a header announced more than the cap: nothing of it kept
    BadHeader, // an engine header whose header-size word no header can have: nothing of it kept
};

// Whether a header-size word after the engine magic could be a header's: at least the 12 bytes
// of its own three words, at most the longest packet. Only 12 makes a framed packet; another
// possible size leaves the bytes data.
bool PacketFraming_HeaderSizeIsPossible(uint32_t headerSize);

// Cuts a chunk into packets, the bytes kept from earlier chunks in front. On an engine-protocol
// connection fewer than 12 bytes that begin an engine or debugger header (or the engine magic
// before its header-size word is whole) wait for more, and the engine magic followed by an
// impossible header-size word stops the cut with BadHeader (the caller closes the connection); on
// a raw one any bytes short of a header are a packet of their own. Bytes that carry no header are
// one packet to the end of the chunk.
CutResult PacketFraming_Cut(std::vector<uint8_t>& reassembly, const uint8_t* chunk, size_t size, bool engineProtocol,
                            PacketSink sink, void* context);

// The client's side of the handshake, one step per call: 0 failed, 1 in progress, 2 done.
int32_t ProcessTWSHandshake(ptSocket* socket);
