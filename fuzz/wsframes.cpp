// Fuzz target: the WebSocket frame decoder with its reassembly over reads of any sizes, and the
// answer to an opening request. No message may pass the cap, nothing kept may outgrow it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "net/PacketFraming.h"
#include "net/WebSocketFrames.h"

namespace {

bool Message(void*, const uint8_t*, size_t size, bool)
{
    if (size > kPacketCap) std::abort();
    return true;
}

bool Send(void*, const uint8_t*, size_t size)
{
    if (size > 125 + kWebSocketMaxHeaderSize && size > kPacketCap + kWebSocketMaxHeaderSize) std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool s_setUp = [] {
        Fuzz_QuietConsoles();
        return true;
    }();
    (void)s_setUp;
    if (size < 1) return 0;
    if (data[0] & 1) {
        std::string answer;
        const char* failure = nullptr;
        if (!WebSocket_UpgradeAnswer(data + 1, size - 1, &answer, &failure) && failure == nullptr) std::abort();
        return 0;
    }
    // Each read: one length byte, then that many bytes (or what is left).
    WebSocketDecoder decoder;
    const WebSocketSinks sinks{Message, Send, nullptr};
    size_t at = 1;
    while (at < size) {
        size_t length = data[at++];
        if (length > size - at) length = size - at;
        std::vector<uint8_t> read(data + at, data + at + length);
        at += length;
        const WebSocketResult result = WebSocketFrames_Decode(decoder, read.data(), read.size(), sinks, 0);
        if (decoder.frameReassembly.size() > kPacketCap + kWebSocketMaxHeaderSize) std::abort();
        if (decoder.message.size() > kPacketCap) std::abort();
        if (result != WebSocketResult::Done) decoder = WebSocketDecoder{};
    }
    return 0;
}
