// Cutting received bytes into the runner's packets: raw and engine-protocol connections, packets
// over several reads, headers cut short, the debugger's header, lengths past the caps, and
// header sizes no header can have.

#include "net/PacketFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The header goes first and states only the payload's length, so "hello" becomes 12 + 5 = 17
// bytes.
std::vector<uint8_t> Framed(const std::string& payload)
{
    std::vector<uint8_t> bytes(kEnginePacketHeaderSize);
    PacketFraming_WriteHeader(bytes.data(), uint32_t(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Builds headers word by word, so a test can state sizes and lengths that
// PacketFraming_WriteHeader is not asked to write. The words use the same byte order as the code
// under test, because PacketFraming_WriteWord lays them down.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    uint8_t* at = bytes.data();
    for (uint32_t word : words) {
        PacketFraming_WriteWord(at, word);
        at += 4;
    }
    return bytes;
}

// The first argument is taken by value, so the caller's own bytes stay as they were and can be
// sliced again for a later case.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The range is half open and is not checked: from must not exceed to, nor to the size.
// Slice(hello, 0, 8) and Slice(hello, 8, 17) therefore give 8 and 9 bytes with none lost or
// repeated.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    return std::vector<uint8_t>(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to));
}

// Each packet as its size and, for a framed one, its payload text.
std::string Describe(const uint8_t* packet, size_t size)
{
    // The size is tested first, so the two word reads stay inside the packet. A packet with the
    // engine magic but a header size other than 12 is described as raw, which is how the header
    // size 16 case comes out as "raw16".
    if (size >= 12 && PacketFraming_ReadWord(packet) == kEnginePacketMagic && PacketFraming_ReadWord(packet + 4) == 12)
        return "framed:" + std::string(reinterpret_cast<const char*>(packet) + 12, size - 12);
    return "raw" + std::to_string(size);
}

// Stands for one connection: the reassembly buffer has to live on between calls to Cut, since it
// carries the start of an unfinished packet into the next read.
struct Cutter {
    std::vector<uint8_t> reassembly;
    std::vector<std::string> packets;
    // A negative value accepts every packet; a positive one makes the sink refuse from that many
    // packets on.
    int stopAfter = -1;

    // Static, because the cutter takes a plain function and hands the object back through the
    // context pointer. The packet is recorded before the answer is worked out, so the one that
    // stops the cut is in the list too: with stopAfter 1 the first packet is stored, 1 < 1 fails
    // and the sink returns false.
    static bool Sink(void* context, const uint8_t* packet, size_t size)
    {
        auto* self = static_cast<Cutter*>(context);
        self->packets.push_back(Describe(packet, size));
        return self->stopAfter < 0 || int(self->packets.size()) < self->stopAfter;
    }
    CutResult Cut(const std::vector<uint8_t>& chunk, bool engine)
    {
        return PacketFraming_Cut(reassembly, chunk.data(), chunk.size(), engine, Sink, this);
    }
};

TEST(PacketFraming, CutsReadsIntoPackets)
{
    const std::vector<uint8_t> hello = Framed("hello");
    const std::vector<uint8_t> large = Framed(std::string(40, 'x'));
    struct Case {
        const char* name;
        bool engine;
        std::vector<std::vector<uint8_t>> reads;
        std::vector<std::string> packets;
        // Bytes still waiting in the reassembly buffer after the last read.
        size_t keptAfter;
    };
    // The large packet is 12 + 40 = 52 bytes. In the case that keeps 14 bytes, the second read
    // brings its last 32 bytes and then 14 of the next packet, a whole header and two payload
    // bytes, which must wait.
    const Case cases[] = {
        {"five raw bytes are one packet", false, {{1, 2, 3, 4, 5}}, {"raw5"}, 0},
        {"two framed packets in one read", true, {Join(hello, Framed("world"))}, {"framed:hello", "framed:world"}, 0},
        {"header whole, payload over two more reads",
         true,
         {Slice(large, 0, 12), Slice(large, 12, 30), Slice(large, 30, large.size())},
         {"framed:" + std::string(40, 'x')},
         0},
        {"the rest of a packet and the next whole one in one read",
         true,
         {Slice(large, 0, 20), Join(Slice(large, 20, large.size()), hello)},
         {"framed:" + std::string(40, 'x'), "framed:hello"},
         0},
        {"a packet finished by a read that also begins the next",
         true,
         {Slice(large, 0, 20), Join(Slice(large, 20, large.size()), Slice(hello, 0, 14))},
         {"framed:" + std::string(40, 'x')},
         14},
        {"8 header bytes on a raw connection are a packet of their own",
         false,
         {Slice(hello, 0, 8), Slice(hello, 8, hello.size())},
         {"raw8", "raw9"},
         0},
        {"11 bytes with the magic on a raw connection", false, {Slice(hello, 0, 11)}, {"raw11"}, 0},
        {"11 bytes with the magic wait on an engine connection", true, {Slice(hello, 0, 11)}, {}, 11},
        {"a header cut short completes with the next read",
         true,
         {Slice(hello, 0, 8), Slice(hello, 8, hello.size())},
         {"framed:hello"},
         0},
        {"a cut header after a whole packet waits",
         true,
         {Join(Framed("a"), Slice(hello, 0, 3)), Slice(hello, 3, hello.size())},
         {"framed:a", "framed:hello"},
         0},
        {"short bytes that begin no header are a packet", true, {{9, 9, 9}}, {"raw3"}, 0},
        {"header size 16 is no header", true, {Words({kEnginePacketMagic, 16, 2, 0})}, {"raw16"}, 0},
        {"a debugger packet by its total size",
         true,
         {Join(Words({kDebuggerPacketMagic, 44, 16, 7}), Framed("z"))},
         {"raw16", "framed:z"},
         0},
        {"a debugger total below 12 takes the rest", true, {Words({kDebuggerPacketMagic, 44, 4, 7})}, {"raw16"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cutter cutter;
        // Waiting for more bytes is also Done, so the result alone does not tell whether a packet
        // came out; the two checks below do.
        for (const auto& read : c.reads) EXPECT_EQ(cutter.Cut(read, c.engine), CutResult::Done);
        EXPECT_EQ(cutter.packets, c.packets);
        EXPECT_EQ(cutter.reassembly.size(), c.keptAfter);
    }
}

TEST(PacketFraming, StatedLengthsPastTheCapsAreNeverKept)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> read;
        CutResult result;
    };
    // Each read is a bare 12-byte header, so the verdict has to come from the stated length before
    // any payload is there. The cap itself is still allowed and one more is not.
    const Case cases[] = {
        {"a payload of 4 GiB - 1", Words({kEnginePacketMagic, 12, 0xFFFFFFFFu}), CutResult::Oversize},
        {"a payload one past 64 MiB", Words({kEnginePacketMagic, 12, uint32_t(kPacketCap) + 1}), CutResult::Oversize},
        {"a payload of exactly 64 MiB waits", Words({kEnginePacketMagic, 12, uint32_t(kPacketCap)}), CutResult::Done},
        {"a debugger packet past 16 MiB", Words({kDebuggerPacketMagic, 44, uint32_t(kDebuggerPacketCap) + 1}),
         CutResult::Oversize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cutter cutter;
        EXPECT_EQ(cutter.Cut(c.read, true), c.result);
        EXPECT_TRUE(cutter.packets.empty());
        // A refused length leaves nothing behind, while the accepted one keeps its 12 header bytes
        // for the payload to follow.
        EXPECT_EQ(cutter.reassembly.size(), c.result == CutResult::Oversize ? 0u : c.read.size());
    }
}

// The engine magic with a header-size word no header can have, on an engine connection: the cut
// stops there and nothing of it is delivered or kept (the connection is closed). On a raw one the
// same bytes are data.
TEST(PacketFraming, AnImpossibleHeaderSizeEndsTheCut)
{
    // The length word 5 matches the five letters added below, so the header size is the only thing
    // wrong with this packet.
    std::vector<uint8_t> seventeen = Words({kEnginePacketMagic, 0xFFFFFFFFu, 5});
    seventeen.insert(seventeen.end(), {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> reads;
        std::vector<std::string> packets;
    };
    // Eight bytes hold the magic and the header size, enough to refuse before the length word
    // arrives. In the split case the first read ends one byte into the size word, so the refusal
    // comes with the second.
    const Case cases[] = {
        {"header size 2^32 - 1 in a 17-byte packet", {seventeen}, {}},
        {"header size 0", {Words({kEnginePacketMagic, 0, 5})}, {}},
        {"header size 11", {Words({kEnginePacketMagic, 11, 5})}, {}},
        {"header size one past 64 MiB", {Words({kEnginePacketMagic, uint32_t(kPacketCap) + 1, 5})}, {}},
        {"eight bytes of it", {Slice(seventeen, 0, 8)}, {}},
        {"over two reads", {Slice(seventeen, 0, 5), Slice(seventeen, 5, 17)}, {}},
        {"after a whole packet", {Join(Framed("a"), seventeen)}, {"framed:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cutter cutter;
        CutResult result = CutResult::Done;
        // Only the last read's result is kept, as an earlier one may rightly be waiting for more.
        for (const auto& read : c.reads) result = cutter.Cut(read, true);
        EXPECT_EQ(result, CutResult::BadHeader);
        EXPECT_EQ(cutter.packets, c.packets);
        EXPECT_TRUE(cutter.reassembly.empty());
        Cutter raw;
        for (const auto& read : c.reads) EXPECT_EQ(raw.Cut(read, false), CutResult::Done);
    }
    // The smallest and largest of these sizes are the bounds themselves; 11 and the cap plus one
    // are refused in the table above.
    for (uint32_t size : {12u, 16u, uint32_t(kPacketCap)}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(PacketFraming_HeaderSizeIsPossible(size));
        Cutter cutter;
        EXPECT_EQ(cutter.Cut(Words({kEnginePacketMagic, size, 0, 0}), true), CutResult::Done);
    }
}

TEST(PacketFraming, AGoneReceiverStopsTheCut)
{
    Cutter cutter;
    cutter.stopAfter = 1;
    // The sink refuses after "a", so neither the whole "b" nor the five bytes of "c" may be
    // delivered or kept for later.
    EXPECT_EQ(cutter.Cut(Join(Join(Framed("a"), Framed("b")), Slice(Framed("c"), 0, 5)), true), CutResult::Stopped);
    EXPECT_EQ(cutter.packets, std::vector<std::string>{"framed:a"});
    EXPECT_TRUE(cutter.reassembly.empty());
}

TEST(PacketFraming, HandshakeMessages)
{
    uint8_t answer[kHandshakeAnswerSize];
    PacketFraming_WriteAnswer(answer);
    uint8_t confirm[kHandshakeConfirmSize];
    PacketFraming_WriteConfirm(confirm);
    EXPECT_TRUE(PacketFraming_IsAnswer(answer, sizeof answer));
    EXPECT_TRUE(PacketFraming_IsConfirm(confirm, sizeof confirm));
    // Both leading words are right here, so it is the third word, 12, that must make the check
    // fail.
    const std::vector<uint8_t> sizeTwelve = Words({kHandshakeAnswerWord1, kHandshakeAnswerWord2, 12, 0});
    EXPECT_FALSE(PacketFraming_IsAnswer(sizeTwelve.data(), sizeTwelve.size()));
    EXPECT_FALSE(PacketFraming_IsAnswer(answer, 11));
    // The string constructor stops at the first zero byte, so this counts the visible characters
    // and puts the terminator at index 17.
    EXPECT_EQ(std::string(kHandshakeGreeting).size(), 17u);
    EXPECT_EQ(kHandshakeGreeting[17], '\0');
}

} // namespace
