#include "net/PacketFraming.h"

#include <cstring>
#include <utility>

#include "core/Console.h"
#include "net/NetworkTable.h"
#include "net/Socket.h"
#include "platform/Clock.h"

const char kHandshakeGreeting[kHandshakeGreetingSize] = "TWL:NET:HELLO:v01";
static_assert(sizeof "TWL:NET:HELLO:v01" == kHandshakeGreetingSize);

namespace {

// Whether bytes short of a header are its beginning: the magic as far as it goes, then the
// header-size word once it is all there.
bool BeginsHeader(const uint8_t* bytes, size_t size, uint32_t magic, uint32_t headerSize)
{
    uint8_t expected[8];
    PacketFraming_WriteWord(expected, magic);
    PacketFraming_WriteWord(expected + 4, headerSize);
    return std::memcmp(bytes, expected, size < 8 ? size : 8) == 0;
}

} // namespace

bool PacketFraming_HeaderSizeIsPossible(uint32_t headerSize)
{
    return headerSize >= kEnginePacketHeaderSize && headerSize <= kPacketCap;
}

uint32_t PacketFraming_ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PacketFraming_WriteWord(uint8_t* bytes, uint32_t word)
{
    bytes[0] = uint8_t(word);
    bytes[1] = uint8_t(word >> 8);
    bytes[2] = uint8_t(word >> 16);
    bytes[3] = uint8_t(word >> 24);
}

void PacketFraming_WriteHeader(uint8_t* bytes, uint32_t payloadSize)
{
    PacketFraming_WriteWord(bytes, kEnginePacketMagic);
    PacketFraming_WriteWord(bytes + 4, kEnginePacketHeaderSize);
    PacketFraming_WriteWord(bytes + 8, payloadSize);
}

void PacketFraming_WriteAnswer(uint8_t bytes[kHandshakeAnswerSize])
{
    PacketFraming_WriteWord(bytes, kHandshakeAnswerWord1);
    PacketFraming_WriteWord(bytes + 4, kHandshakeAnswerWord2);
    PacketFraming_WriteWord(bytes + 8, uint32_t(kHandshakeAnswerSize));
    PacketFraming_WriteWord(bytes + 12, 0);
}

void PacketFraming_WriteConfirm(uint8_t bytes[kHandshakeConfirmSize])
{
    PacketFraming_WriteWord(bytes, kHandshakeConfirmWord1);
    PacketFraming_WriteWord(bytes + 4, kHandshakeConfirmWord2);
    PacketFraming_WriteWord(bytes + 8, uint32_t(kHandshakeConfirmSize));
}

bool PacketFraming_IsAnswer(const uint8_t* bytes, size_t size)
{
    return size >= 12 && PacketFraming_ReadWord(bytes) == kHandshakeAnswerWord1 &&
           PacketFraming_ReadWord(bytes + 4) == kHandshakeAnswerWord2 &&
           PacketFraming_ReadWord(bytes + 8) == kHandshakeAnswerSize;
}

bool PacketFraming_IsConfirm(const uint8_t* bytes, size_t size)
{
    return size >= 12 && PacketFraming_ReadWord(bytes) == kHandshakeConfirmWord1 &&
           PacketFraming_ReadWord(bytes + 4) == kHandshakeConfirmWord2 &&
           PacketFraming_ReadWord(bytes + 8) == kHandshakeConfirmSize;
}

namespace {

// The whole length of a kept packet that starts with a header, or 0 when its end is not known
// from its start.
uint64_t StatedTotal(const uint8_t* bytes)
{
    const uint32_t magic = PacketFraming_ReadWord(bytes);
    const uint32_t headerSize = PacketFraming_ReadWord(bytes + 4);
    const uint32_t stated = PacketFraming_ReadWord(bytes + 8);
    if (magic == kEnginePacketMagic && headerSize == kEnginePacketHeaderSize && stated <= kPacketCap)
        return uint64_t(kEnginePacketHeaderSize) + stated;
    if (magic == kDebuggerPacketMagic && headerSize == kDebuggerPacketHeaderSize && stated >= kEnginePacketHeaderSize &&
        stated <= kDebuggerPacketCap)
        return stated;
    return 0;
}

} // namespace

CutResult PacketFraming_Cut(std::vector<uint8_t>& reassembly, const uint8_t* chunk, size_t size, bool engineProtocol,
                            PacketSink sink, void* context)
{
    // A kept packet whose length is known is finished from the front of the chunk, and the rest
    // is cut where it lies: steady traffic of packets longer than a read copies each byte once.
    if (reassembly.size() >= kEnginePacketHeaderSize) {
        const uint64_t total = StatedTotal(reassembly.data());
        if (total != 0) {
            const uint64_t need = total - reassembly.size();
            if (need > size) {
                reassembly.insert(reassembly.end(), chunk, chunk + size);
                return CutResult::Done;
            }
            std::vector<uint8_t> packet;
            packet.swap(reassembly);
            packet.insert(packet.end(), chunk, chunk + need);
            if (!sink(context, packet.data(), packet.size())) return CutResult::Stopped;
            // The block's room goes back for the next packet.
            packet.clear();
            reassembly.swap(packet);
            return PacketFraming_Cut(reassembly, chunk + need, size_t(size - need), engineProtocol, sink, context);
        }
    }
    // Bytes kept from earlier chunks go in front; the combined block is worked on apart from the
    // socket's buffer, which a sink that drops its client frees.
    std::vector<uint8_t> combined;
    const uint8_t* begin = chunk;
    const uint8_t* end = chunk + size;
    if (!reassembly.empty()) {
        combined.swap(reassembly);
        combined.insert(combined.end(), chunk, chunk + size);
        begin = combined.data();
        end = begin + combined.size();
    }
    const uint8_t* cursor = begin;
    while (cursor < end) {
        const uint64_t remaining = uint64_t(end - cursor);
        uint64_t packet = remaining;
        // On an engine connection the magic begins a header. One whose header-size word no
        // header can have (too small for its own three words, or past the longest packet) is
        // neither a packet nor data to pass on.
        if (engineProtocol && remaining >= 8 && PacketFraming_ReadWord(cursor) == kEnginePacketMagic &&
            !PacketFraming_HeaderSizeIsPossible(PacketFraming_ReadWord(cursor + 4)))
            return CutResult::BadHeader;
        if (remaining < kEnginePacketHeaderSize) {
            // The engine magic whole waits for its header-size word too, which says what it is.
            if (engineProtocol &&
                (BeginsHeader(cursor, size_t(remaining), kEnginePacketMagic, kEnginePacketHeaderSize) ||
                 BeginsHeader(cursor, size_t(remaining), kDebuggerPacketMagic, kDebuggerPacketHeaderSize) ||
                 (remaining >= 4 && remaining < 8 && PacketFraming_ReadWord(cursor) == kEnginePacketMagic)))
                break;
        } else {
            const uint32_t magic = PacketFraming_ReadWord(cursor);
            const uint32_t headerSize = PacketFraming_ReadWord(cursor + 4);
            const uint32_t stated = PacketFraming_ReadWord(cursor + 8);
            if (magic == kEnginePacketMagic && headerSize == kEnginePacketHeaderSize) {
                if (stated > kPacketCap) return CutResult::Oversize;
                packet = uint64_t(kEnginePacketHeaderSize) + stated;
            } else if (magic == kDebuggerPacketMagic && headerSize == kDebuggerPacketHeaderSize) {
                if (stated > kDebuggerPacketCap) return CutResult::Oversize;
                if (stated >= kEnginePacketHeaderSize) packet = stated;
            }
            if (packet > remaining) break;
        }
        if (!sink(context, cursor, size_t(packet))) return CutResult::Stopped;
        cursor += packet;
    }
    if (cursor < end) {
        if (combined.empty()) {
            reassembly.assign(cursor, end);
        } else {
            // The unfinished packet keeps the combined block (and its room) for the next chunk.
            combined.erase(combined.begin(), combined.begin() + (cursor - begin));
            reassembly.swap(combined);
        }
    }
    return CutResult::Done;
}

int32_t ProcessTWSHandshake(ptSocket* socket)
{
    const int64_t timeout = int64_t(g_network_connect_timeout) * 1000;
    switch (socket->m_handshakeStep) {
    case 0:
        socket->m_handshakeStart = Clock_Microseconds();
        if (!socket->m_engineProtocol) {
            g_DebugConsole->Output("ProcessTWSHandshake shouldn't happen %d\n", socket->m_index);
            return 2;
        }
        g_DebugConsole->Output("Starting TWS handshake for socket(%d) at t=%lld\n", socket->m_index,
                               static_cast<long long>(socket->m_handshakeStart));
        socket->m_handshakeStep = 1;
        return 1;
    case 1: {
        uint8_t greeting[kHandshakeGreetingSize];
        const int32_t read = socket->ReadExact(greeting, int32_t(sizeof greeting));
        if (read == 2 && std::memcmp(greeting, kHandshakeGreeting, sizeof greeting) == 0) {
            uint8_t answer[kHandshakeAnswerSize];
            PacketFraming_WriteAnswer(answer);
            // A WebSocket connection answers in one binary message of its client.
            if (socket->m_client != nullptr)
                socket->SendWebSocketPacket(answer, int32_t(sizeof answer), false, false);
            else
                socket->Send(answer, int32_t(sizeof answer));
            g_DebugConsole->Output("Socket(%d): Handshake step 1 completed.\n", socket->m_index);
            socket->m_handshakeStart = Clock_Microseconds();
            socket->m_handshakeStep = 3;
            return 1;
        }
        if (read != 1) {
            g_DebugConsole->Output("Socket(%d): Handshake step 1 failed (format mismatch).\n", socket->m_index);
            return 0;
        }
        const int64_t now = Clock_Microseconds();
        if (now - socket->m_handshakeStart > timeout) {
            g_DebugConsole->Output("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", socket->m_index,
                                   static_cast<long long>(socket->m_handshakeStart), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    case 3: {
        uint8_t confirm[kHandshakeConfirmSize];
        const int32_t read = socket->ReadExact(confirm, int32_t(sizeof confirm));
        if (read == 2) {
            if (PacketFraming_IsConfirm(confirm, sizeof confirm)) {
                g_DebugConsole->Output("ProcessTWSHandshakeData2 returning true %d\n", socket->m_index);
                g_DebugConsole->Output("Socket(%d): Handshake completed.\n", socket->m_index);
                return 2;
            }
            g_DebugConsole->Output(
                "ProcessTWSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", int32_t(PacketFraming_ReadWord(confirm)),
                int32_t(PacketFraming_ReadWord(confirm + 4)), int32_t(PacketFraming_ReadWord(confirm + 8)));
        }
        if (read != 1) {
            g_DebugConsole->Output("Socket(%d): Handshake step 2 failed (format mismatch).\n", socket->m_index);
            return 0;
        }
        const int64_t now = Clock_Microseconds();
        if (now - socket->m_handshakeStart > timeout) {
            g_DebugConsole->Output("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", socket->m_index,
                                   static_cast<long long>(socket->m_handshakeStart), static_cast<long long>(now));
            return 0;
        }
        return 1;
    }
    default:
        return 0;
    }
}
