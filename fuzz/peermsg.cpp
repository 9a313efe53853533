// Fuzz target: datagrams from a peer's address into a networked back end, in each state of its
// endpoint (synchronising, or running after some frames with a real peer), most of them headed
// with the peer's magic and a sequence number near the expected one so that they reach the
// handlers and the input decoder; between them, frames of the game and time passing on a fake
// clock. Nothing may trip a consistency check (which ends the process), crash, or grow past the
// caps (inputs awaiting acknowledgement, a spectator's and the peer's).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "PeerMesh.h"
#include "net/rollback/UdpMsg.h"
#include "platform/MessageBox.h"

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

int AbortOnCheck(MessageBoxKind, const char*, const char* text, const MessageBoxButton*, int)
{
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

void CheckCaps(MeshPeer& peer)
{
    for (int q = 0; q < peer.players; ++q)
        if (peer.backend->Endpoint(q).PendingOutput() > rollback::UdpProtocol::kMaxPendingOutput) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    MessageBox_SetHandler(AbortOnCheck);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rollback;
    Bytes in(data, size);
    PeerMesh mesh(2);
    MeshPeer& a = *mesh.peers[0];
    MeshPeer& b = *mesh.peers[1];
    // The state: synchronising (b silent), or running a few frames with b first.
    const uint8_t state = in.U8() % 3;
    if (state == 0) {
        b.alive = false;
        mesh.network.drop = [](const FakeNetwork::Datagram& d) { return d.from.port == 7001; };
    } else {
        mesh.Start(400);
        mesh.PlayUntil(in.U8() % 40);
        if (state == 2) b.alive = false; // from now on only the fuzz input speaks for b
    }
    const uint16_t magic = b.backend->Endpoint(0).MagicNumber();
    uint16_t sequence = 0;
    for (const auto& d : mesh.network.sent)
        if (d.from.port == 7001 && d.bytes.size() >= 9) sequence = uint16_t(d.bytes[7] | (d.bytes[8] << 8));
    int steps = 0;
    while (!in.Empty() && steps++ < 64) {
        const uint8_t what = in.U8();
        if (what < 160) {
            // A datagram: a header of b's (or any header), then body bytes from the input.
            const int length = in.U8() % 80 + (what % 4 == 0 ? 0 : 12);
            std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
            for (uint8_t& byte : bytes) byte = in.U8();
            if (what % 4 != 0 && length >= 12) {
                sequence = uint16_t(sequence + 1 + (what % 8 == 1 ? in.U16() : 0));
                bytes[5] = uint8_t(magic);
                bytes[6] = uint8_t(magic >> 8);
                bytes[7] = uint8_t(sequence);
                bytes[8] = uint8_t(sequence >> 8);
                if (what % 3 != 0) bytes[9] = uint8_t(1 + bytes[9] % 7);
                if (bytes[9] == UdpMsg_Input && length >= 63 && what % 5 != 0) {
                    bytes[62] = 1; // the session's input size, so that runs reach the decoder
                    const int streamBytes = length - 63;
                    const uint16_t bits = uint16_t(streamBytes * 8 - (what % 7));
                    bytes[60] = uint8_t(bits);
                    bytes[61] = uint8_t(bits >> 8);
                }
            }
            mesh.network.Inject(7000, what % 16 == 15 ? 7555 : 7001, bytes);
        } else if (what < 200) {
            a.Tick();
        } else if (what < 230) {
            mesh.Tick();
        } else {
            mesh.AdvanceMs(in.U8() * 40);
        }
        a.backend->DoPoll();
        CheckCaps(a);
    }
    for (int i = 0; i < 10; ++i) mesh.Tick();
    CheckCaps(a);
    return 0;
}
