// The memory stream: growth, little-endian values, length-prefixed texts, hexadecimal text, and
// the zlib inflation of streams.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "BufferTestSupport.h"
#include "core/MemoryManager.h"
#include "lib/MemoryStream.h"

namespace {

// Texts handed out by ToHexString and ReadString belong to the caller and come from MemoryManager,
// so they must go back there and not through delete.
struct TextFree {
    void operator()(char* text) const { MemoryManager::Free(text); }
};
using Text = std::unique_ptr<char, TextFree>;

// The returned string is built before owned is destroyed, so hex is still valid when it is copied.
// A null result is shown as "(none)".
std::string HexOf(CStream& stream)
{
    char* hex = nullptr;
    stream.ToHexString(&hex);
    Text owned(hex);
    return hex ? hex : "(none)";
}

// m_size is the size of the block, not the number of bytes written: the third integer needs 12
// bytes, and doubling 8 gives 16. The hexadecimal text stops at the position, 12. Two more 8-byte
// values reach 28 and double the block to 32.
TEST(MemoryStream, GrowsByDoublingAndRendersUpToThePosition)
{
    CStream stream(0);
    const int64_t sizes[] = {4, 8, 16};
    for (int i = 0; i < 3; ++i) {
        stream.WriteInteger(0x01020304 + i);
        EXPECT_EQ(stream.m_size, sizes[i]);
    }
    EXPECT_EQ(stream.m_position, 12);
    EXPECT_EQ(HexOf(stream), "040302010503020106030201");
    stream.WriteLong(-2);
    stream.WriteReal(0.5);
    stream.Seek(0, 0);
    EXPECT_EQ(stream.ReadInteger(), 0x01020304);
    stream.Seek(12, 0);
    EXPECT_EQ(stream.ReadLong(), -2);
    EXPECT_EQ(stream.ReadReal(), 0.5);
    EXPECT_EQ(stream.m_size, 32);
    // At the end of the block, reads give 0 and leave the position where it is.
    stream.Seek(0, 2);
    EXPECT_EQ(stream.ReadInteger(), 0);
    EXPECT_EQ(stream.ReadReal(), 0.0);
    EXPECT_EQ(stream.m_position, stream.m_size);
}

// An odd last digit is dropped, reading stops at the first character that is not a hexadecimal
// digit, and the new bytes replace the old content. Starting from 3 bytes at position 2 shows that
// both size and position are reset.
TEST(MemoryStream, HexTextReading)
{
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"0aFf9", std::string("\x0a\xff", 2)},
        {"12G4", std::string("\x12", 1)},
        {"zz", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStream stream(3);
        stream.m_position = 2;
        stream.FromHexString(c.text);
        std::string bytes = stream.m_size > 0
                                ? std::string(reinterpret_cast<char*>(stream.m_data), size_t(stream.m_size))
                                : "";
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(stream.m_position, 0);
    }
    CStream untouched(2);
    untouched.FromHexString("");
    // An empty text leaves the stream alone, unlike "zz", which empties it.
    EXPECT_EQ(untouched.m_size, 2);
}

TEST(MemoryStream, Texts)
{
    CStream stream(0);
    stream.WriteString("");
    // An empty text is stored as its 4-byte count alone; it reads back as null, just like a null
    // text.
    EXPECT_EQ(stream.m_position, 4);
    stream.WriteString("hello");
    stream.WriteString(nullptr);
    stream.Seek(0, 0);
    // A non-null start value proves that ReadString itself stores the null.
    char* text = reinterpret_cast<char*>(1);
    stream.ReadString(&text);
    EXPECT_EQ(text, nullptr);
    stream.ReadString(&text);
    Text hello(text);
    EXPECT_STREQ(hello.get(), "hello");
    stream.ReadString(&text);
    EXPECT_EQ(text, nullptr);

    // A count of 10 with 4 bytes left gives the 4 bytes and stops at the end.
    CStream cut(0);
    cut.WriteInteger(10);
    cut.Write("abcd", 4);
    cut.m_size = cut.m_position;
    cut.Seek(0, 0);
    cut.ReadString(&text);
    Text partial(text);
    EXPECT_STREQ(partial.get(), "abcd");
    EXPECT_EQ(cut.m_position, cut.m_size);
}

TEST(MemoryStream, HugeCountsAllocateOnlyWhatTheStreamHolds)
{
    CStream stream(0);
    // The count is read as unsigned, so -1 means 4294967295. Allocating by the count instead of by
    // the bytes left would ask for that much memory.
    stream.WriteInteger(-1); // a count of 4 GB
    stream.Write("ab", 2);
    // Six bytes were written but doubling made the block 8, so the spare bytes are cut off to keep
    // them out of the text.
    stream.m_size = stream.m_position;
    stream.Seek(0, 0);
    char* text = nullptr;
    stream.ReadString(&text);
    Text owned(text);
    EXPECT_STREQ(owned.get(), "ab");
}

// Seek reports and keeps positions outside the block, such as -4 or 8 + 100 = 108. Reads and
// writes there must do nothing, and the block must not grow.
TEST(MemoryStream, PositionsOutsideTheBlockMoveNothing)
{
    CStream stream(8);
    EXPECT_EQ(stream.Seek(-4, 1), -4);
    stream.WriteInteger(7);
    stream.WriteString("x");
    EXPECT_EQ(stream.Write("ab", 2), 0);
    EXPECT_EQ(stream.ReadInteger(), 0);
    char byte;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    EXPECT_EQ(stream.m_size, 8);
    EXPECT_EQ(stream.Seek(100, 2), 108);
    EXPECT_EQ(HexOf(stream), "0000000000000000"); // only the bytes the block holds
    stream.Seek(0, 0);
    EXPECT_EQ(HexOf(stream), "(none)");
    EXPECT_EQ(stream.Seek(3, 7), 0);
}

// The block is a local array here, which the stream may neither free nor resize. Writing at its
// end needs more room, so the stream has to move to a copy of its own first.
TEST(MemoryStream, BorrowedBlocksAreCopiedBeforeTheyGrow)
{
    uint8_t owned[4] = {1, 2, 3, 4};
    CStream stream(0);
    stream.m_borrowed = true;
    stream.m_data = owned;
    stream.m_size = 4;
    stream.Seek(0, 2);
    stream.WriteInteger(5);
    EXPECT_FALSE(stream.m_borrowed);
    EXPECT_NE(stream.m_data, owned);
    EXPECT_EQ(stream.m_data[0], 1);
    EXPECT_EQ(owned[0], 1);
}

std::string Deflate(const std::string& text)
{
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             uLong(text.size()));
    // compressBound gives the worst case; compress stores the real length in size, and the rest is
    // cut off.
    out.resize(size);
    return out;
}

TEST(MemoryStream, DecompressLengthPrefixedAndWholeStreams)
{
    // A long run of one letter packs very small, so the inflated text is far larger than its
    // source.
    const std::string text(40000, 'q');
    const std::string packed = Deflate(text);
    DebugCapture log;

    CStream prefixed(0);
    prefixed.WriteInteger(int32_t(packed.size()));
    prefixed.Write(packed.data(), int64_t(packed.size()));
    // This trailing value must stay unread: the position afterwards is exactly 4 plus the packed
    // length.
    prefixed.WriteInteger(99);
    prefixed.Seek(0, 0);
    std::unique_ptr<CStream> inflated(ZDecompressStream(&prefixed));
    ASSERT_NE(inflated, nullptr);
    EXPECT_EQ(inflated->m_position, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inflated->m_data), text.size()), text);
    EXPECT_EQ(prefixed.m_position, int64_t(4 + packed.size()));
    EXPECT_EQ(log.Text(), "ZDecompressStream " + std::to_string(packed.size()) + "\nDone ZDecompressStream\n");

    // There is no length prefix here, and the position is left behind the written bytes instead of
    // at 0.
    CStream whole(0);
    whole.Write(packed.data(), int64_t(packed.size()));
    std::unique_ptr<CStream> again(ZDecompressStream(&whole));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(whole.m_position, whole.m_size);
}

TEST(MemoryStream, DecompressRefusesBrokenStreams)
{
    DebugCapture log;
    const std::string packed = Deflate("some text to pack, some text to pack");
    struct Case {
        const char* name;
        std::string bytes;
        int32_t length;
    };
    // The second row's length agrees with its bytes, so just the zlib data itself shows the cut.
    // In the third, "p" is 0x70, whose low four bits are 0 and not the 8 that marks deflate in a
    // zlib header.
    const Case cases[] = {
        {"a length beyond the source", packed, int32_t(packed.size()) + 10},
        {"truncated data", packed.substr(0, packed.size() - 6), int32_t(packed.size()) - 6},
        {"not zlib", "plain text", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStream source(0);
        source.WriteInteger(c.length);
        source.Write(c.bytes.data(), int64_t(c.bytes.size()));
        source.Seek(0, 0);
        EXPECT_EQ(ZDecompressStream(&source), nullptr);
    }
    // The closing log line is written on success, so none of the three failures may produce it.
    EXPECT_EQ(log.Text().find("Done"), std::string::npos);
}

} // namespace
