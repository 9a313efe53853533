// Whole-range buffer operations: files, base64, digests, copy, fill, surfaces, zlib streams, and
// the value form written through a real buffer.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BufferTestSupport.h"
#include "core/Array.h"
#include "core/MD5.h"
#include "lib/Buffer.h"
#include "lib/BufferDevice.h"
#include "lib/LoadSave.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A save area and a game directory of their own for each test.
class BufferFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name go into the path, so two runs at once, or two tests of
        // this fixture, do not see each other's files.
        m_root = std::filesystem::temp_directory_path() /
                 ("buffer-files-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_root / "game");
        std::filesystem::create_directories(m_root / "save");
        // The directories are process-wide settings, which is why TearDown resets them before it
        // deletes the tree they point into.
        LoadSave_SetDirectories((m_root / "game").c_str(), (m_root / "save").c_str());
    }
    void TearDown() override
    {
        LoadSave_SetDirectories("", "");
        std::filesystem::remove_all(m_root);
    }

    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the test goes on to load them. Binary mode keeps them unchanged.
    void WriteFile(const char* folder, const char* name, const std::string& bytes)
    {
        std::ofstream(m_root / folder / name, std::ios::binary) << bytes;
    }
    // A file that cannot be opened also reads as an empty string, so a test expecting "" has to
    // check the result of Save as well.
    std::string ReadFile(const char* folder, const char* name)
    {
        std::ifstream in(m_root / folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_root;
};

TEST_F(BufferFiles, SaveWritesTheClampedRangeOfTheUsedBytes)
{
    // Eight bytes are allocated but none written. The used size is 0, so the file comes out empty
    // rather than as eight zeros.
    Buffer_Standard empty(8, BUFFER_FIXED, 1);
    EXPECT_TRUE(empty.Save("empty.bin", 0, -1));
    EXPECT_EQ(ReadFile("save", "empty.bin"), "");

    Buffer_Standard buffer(16, BUFFER_FIXED, 1);
    buffer.WriteBytes("0123456789", 1, 10);
    // Offset 2 plus size 100 is cut at the used size of 10, not at the block's 16, which leaves
    // eight bytes. SetUp makes no "dir" folder, so Save has to create it.
    EXPECT_TRUE(buffer.Save("dir/part.bin", 2, 100));
    EXPECT_EQ(ReadFile("save", "dir/part.bin"), "23456789");
    EXPECT_EQ(buffer.m_cursor, 10);
    // A name that climbs out of the save area is refused.
    EXPECT_FALSE(buffer.Save("../outside.bin", 0, -1));
}

TEST_F(BufferFiles, LoadLooksInTheSaveAreaThenTheGameDirectory)
{
    WriteFile("game", "ten.bin", "0123456789");
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    // The arguments after the name are the offset in the file, the size (-1 for the rest) and the
    // offset in the buffer. Ten bytes are on offer, but from offset 2 only two fit into a fixed
    // block of 4.
    EXPECT_TRUE(fixed.Load("ten.bin", 0, -1, 2));
    EXPECT_EQ(BytesOf(fixed), (Bytes{0, 0, '0', '1'}));
    EXPECT_EQ(fixed.m_usedSize, 4);
    EXPECT_EQ(fixed.m_cursor, 0);

    // The same name now exists in both folders with different contents, so the bytes loaded next
    // show that the save area wins.
    WriteFile("save", "ten.bin", "abcdefghij");
    Buffer_Standard grow;
    // Four bytes from file offset 3 land at buffer offset 1, so the buffer grows to 5 and byte 0
    // stays zero.
    EXPECT_TRUE(grow.Load("ten.bin", 3, 4, 1));
    EXPECT_EQ(BytesOf(grow), (Bytes{0, 'd', 'e', 'f', 'g'}));

    EXPECT_FALSE(grow.Load("http://example.com/ten.bin", 0, -1, 0));
    EXPECT_FALSE(grow.Load("missing.bin", 0, -1, 0));

    // An empty file counts as loaded, unlike a missing one, and leaves the buffer at size 0.
    WriteFile("game", "empty.bin", "");
    Buffer_Standard fromEmpty;
    EXPECT_TRUE(fromEmpty.Load("empty.bin", 0, -1, 0));
    EXPECT_EQ(fromEmpty.m_size, 0);
}

TEST(BufferBase64, EncodeAndDecode)
{
    Buffer_Standard buffer(8, BUFFER_FIXED, 1);
    // Only the two used bytes are encoded, not all eight. Two bytes are one short of a group of
    // three, hence the single "=".
    buffer.WriteBytes("ab", 1, 2);
    Value text;
    buffer.Base64Encode(text.get(), 0, -1);
    EXPECT_EQ(text.Text(), "YWI=");
    Buffer_Standard unused(8, BUFFER_FIXED, 1);
    // With no used bytes the result is still written: the empty text replaces the "YWI=" left in
    // the same value.
    unused.Base64Encode(text.get(), 0, -1);
    EXPECT_EQ(text.Text(), "");

    Buffer_Standard decoded;
    EXPECT_TRUE(decoded.Base64Decode("YWJj", 0, -1));
    EXPECT_EQ(BytesOf(decoded), (Bytes{'a', 'b', 'c'}));
    Buffer_Standard broken;
    // Decoding stops at the space but still reports success. "YW" yields the one byte 'a', and the
    // rest of the three-byte block stays zero.
    EXPECT_TRUE(broken.Base64Decode("YW Jj", 0, -1));
    EXPECT_EQ(BytesOf(broken), (Bytes{'a', 0, 0}));
    EXPECT_FALSE(broken.Base64Decode("", 0, -1));
    EXPECT_FALSE(broken.Base64Decode(nullptr, 0, -1));
}

// Hashes the bytes in one piece without a buffer, which gives the range tests an independent value
// to compare with.
std::string Md5Of(const std::string& bytes)
{
    MD5Context context;
    MD5_Init(&context);
    MD5_Update(&context, bytes.data(), uint32_t(bytes.size()));
    MD5_Final(&context);
    // Sixteen digest bytes make 32 hex digits, plus the terminator. Each snprintf writes two
    // digits and a zero, and the next one overwrites that zero.
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", context.digest[i]);
    return hex;
}

TEST(BufferDigests, RangesAndVectors)
{
    Buffer_Standard wrap(3, BUFFER_WRAP, 1);
    Buffer_Standard fixed(3, BUFFER_FIXED, 1);
    for (Buffer_Standard* b : {&wrap, &fixed}) SetBytes(*b, {'a', 'b', 'c'});
    Value digest;
    // Six bytes from offset 1 of a three-byte wrap buffer run round twice: b c, a b c, a. The
    // fixed buffer below is cut at its end and hashes only "bc".
    wrap.MD5(digest.get(), 1, 6);
    EXPECT_EQ(digest.Text(), Md5Of("bcabca"));
    fixed.MD5(digest.get(), 1, 6);
    EXPECT_EQ(digest.Text(), Md5Of("bc"));
    fixed.MD5(digest.get(), 0, -1);
    // This and the SHA-1 below are the well-known digests of "abc".
    EXPECT_EQ(digest.Text(), "900150983cd24fb0d6963f7d28e17f72");
    fixed.SHA1(digest.get(), 0, -1);
    EXPECT_EQ(digest.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");

    Value crc;
    fixed.CRC32(crc.get(), 0, -1);
    // This is the CRC register without the usual final inversion: the common CRC-32 of "abc" is
    // 0x352441C2, or 891568578, and 4294967295 - 891568578 = 3403398717. For the same reason an
    // empty range gives 4294967295 below and not 0.
    EXPECT_EQ(crc.Real(), 3403398717.0);
    Buffer_Standard none(0, BUFFER_FIXED, 1);
    none.CRC32(crc.get(), 0, -1);
    EXPECT_EQ(crc.Real(), 4294967295.0);
    // On an empty buffer MD5 leaves the result value alone, while SHA1 writes the digest of zero
    // bytes.
    Value untouched = Value::String("kept");
    none.MD5(untouched.get(), 0, -1);
    EXPECT_EQ(untouched.Text(), "kept");
    none.SHA1(digest.get(), 0, -1);
    EXPECT_EQ(digest.Text(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(BufferFill, ElementsGapsAndTails)
{
    struct Case {
        const char* name;
        int32_t size;
        int32_t kind;
        int32_t alignment;
        int32_t offset;
        // A size of -1 fills up to the end of the buffer.
        int32_t fillSize;
        int dataType;
        Value value;
        // With -1 the elements are placed by the alignment. Otherwise this is the distance between
        // element starts, so stride 3 puts u16 values at 0, 3 and 6.
        int32_t stride;
        // The rows start from nines, which tells a byte that was left alone from a gap that was
        // zeroed.
        Bytes before;
        Bytes after;
        // The end of the filled range, such as 1 + 4 = 5 in a block of 6, or 0 when nothing was
        // filled.
        int32_t usedSize;
    };
    // A tail too short for a whole element is zeroed: two u32 values take 8 of 10 bytes and the
    // last two become 0. At alignment 4 the u16 values start at 0, 4 and 8, and the third just
    // fits. An unaligned start zeroes up to the next boundary first, so offset 1 clears bytes 1 to
    // 3 and puts the 7 at 4.
    const Case cases[] = {
        {"u32 at alignment 1 over 10 bytes",
         10,
         BUFFER_FIXED,
         1,
         0,
         10,
         BUFFER_U32,
         Value::Real(0x04030201),
         -1,
         Bytes(10, 9),
         {1, 2, 3, 4, 1, 2, 3, 4, 0, 0},
         10},
        {"u16 at alignment 4 over 10 bytes",
         10,
         BUFFER_FIXED,
         4,
         0,
         10,
         BUFFER_U16,
         Value::Real(0x0201),
         -1,
         Bytes(10, 9),
         {1, 2, 0, 0, 1, 2, 0, 0, 1, 2},
         10},
        {"u16 at alignment 8",
         12,
         BUFFER_FIXED,
         8,
         0,
         -1,
         BUFFER_U16,
         Value::Real(0x0201),
         -1,
         Bytes(12, 9),
         {1, 2, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0},
         12},
        {"an empty text zeroes the range",
         6,
         BUFFER_FIXED,
         1,
         1,
         4,
         BUFFER_TEXT,
         Value::String(""),
         -1,
         Bytes(6, 9),
         {9, 0, 0, 0, 0, 9},
         5},
        {"unaligned start is a gap first",
         8,
         BUFFER_FIXED,
         4,
         1,
         -1,
         BUFFER_U8,
         Value::Real(7),
         -1,
         Bytes(8, 9),
         {9, 0, 0, 0, 7, 0, 0, 0},
         8},
        {"stride mode",
         8,
         BUFFER_FIXED,
         1,
         0,
         8,
         BUFFER_U16,
         Value::Real(0x0201),
         3,
         Bytes(8, 9),
         {1, 2, 0, 1, 2, 0, 1, 2},
         8},
        {"wrap runs round from its offset",
         4,
         BUFFER_WRAP,
         1,
         6,
         4,
         BUFFER_U8,
         Value::Real(5),
         -1,
         Bytes(4, 9),
         {5, 5, 5, 5},
         4},
        {"offset past the end of a fixed buffer", 4, BUFFER_FIXED, 1, 4, 4, BUFFER_U8, Value::Real(5), -1, Bytes(4, 9),
         Bytes(4, 9), 0},
        {"u32 takes the signed getter's bits",
         4,
         BUFFER_FIXED,
         1,
         0,
         4,
         BUFFER_U32,
         Value::Real(-1),
         -1,
         Bytes(4, 9),
         {0xFF, 0xFF, 0xFF, 0xFF},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard buffer(c.size, c.kind, c.alignment);
        // Copying straight into the block leaves the used size and cursor at 0, so what is checked
        // afterwards comes from Fill alone.
        std::copy(c.before.begin(), c.before.end(), buffer.m_data);
        buffer.Fill(c.offset, c.fillSize, c.dataType, c.value.get(), c.stride, true);
        EXPECT_EQ(BytesOf(buffer), c.after);
        EXPECT_EQ(buffer.m_usedSize, c.usedSize);
        EXPECT_EQ(buffer.m_cursor, 0);
    }
}

TEST(BufferCopy, IntoOtherBuffersAndItself)
{
    Buffer_Standard source(4, BUFFER_WRAP, 1);
    SetBytes(source, {1, 2, 3, 4});
    Buffer_Standard dest(0, BUFFER_FIXED, 1);
    source.Copy(2, 6, &dest, 1); // a destination of size 0 may grow only when it is a grow buffer
    EXPECT_EQ(dest.m_size, 0);
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    // Six bytes from offset 2 of the wrapping source read 3, 4 and then 1, 2, 3, 4. At destination
    // offset 1 they need a block of 7, whose first byte stays zero.
    source.Copy(2, 6, &grow, 1);
    EXPECT_EQ(BytesOf(grow), (Bytes{0, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(grow.m_usedSize, 7);
    EXPECT_EQ(source.m_cursor, 0);

    Buffer_Standard self(4, BUFFER_GROW, 1);
    SetBytes(self, {1, 2, 3, 4});
    // The block has to grow to 6 while it is also the source, and the two ranges overlap. A plain
    // forward copy would read bytes it had just overwritten and give 1, 2, 1, 2, 1, 2.
    self.Copy(0, 4, &self, 2);
    EXPECT_EQ(BytesOf(self), (Bytes{1, 2, 1, 2, 3, 4}));
}

TEST(BufferZlib, CompressDecompressRoundTrip)
{
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    for (int i = 0; i < 5000; ++i) buffer.Write(BUFFER_U8, Value::Real(i % 7).get());
    int32_t compressedSize;
    uint8_t* compressed = buffer.Compress(0, -1, &compressedSize);
    ASSERT_NE(compressed, nullptr);
    EXPECT_LT(compressedSize, 5000);
    // The compressed block is handed to this buffer, so the test frees only the inflated one
    // itself.
    Buffer_Standard packed(compressed, compressedSize, BUFFER_FIXED, 1, true);
    // The buffer was built around a finished block and nothing was written through it, so its used
    // size has to be set by hand.
    packed.m_usedSize = compressedSize;
    int32_t inflatedSize;
    uint8_t* inflated = packed.Decompress(&inflatedSize);
    ASSERT_NE(inflated, nullptr);
    // Only the used part is compared, because growing by steps can leave the original block longer
    // than its contents.
    EXPECT_EQ(Bytes(inflated, inflated + inflatedSize), Bytes(buffer.m_data, buffer.m_data + buffer.m_usedSize));
    MemoryManager::Free(inflated);

    Buffer_Standard unused(8, BUFFER_FIXED, 1);
    EXPECT_EQ(unused.Compress(0, -1, &compressedSize), nullptr);
    EXPECT_EQ(unused.Decompress(&inflatedSize), nullptr);
}

TEST(BufferZlib, DecompressRefusesWhatIsNotAStreamAndTruncatedStreams)
{
    DebugCapture log;
    Buffer_Standard garbage(8, BUFFER_FIXED, 1);
    garbage.WriteBytes("not zlib", 1, 8);
    // Starting from -1 shows that Decompress sets the size to 0 even when it fails.
    int32_t size = -1;
    EXPECT_EQ(garbage.Decompress(&size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.Text(), "inflate failed with error:-3 incorrect header check\n");

    Buffer_Standard text(0, BUFFER_GROW, 1);
    text.WriteBytes("hello hello hello hello", 1, 23);
    int32_t compressedSize;
    uint8_t* compressed = text.Compress(0, -1, &compressedSize);
    // A zlib stream ends in a four-byte checksum. Dropping three bytes leaves the deflated data
    // whole but the stream unfinished, and that must be refused too.
    Buffer_Standard cut(compressed, compressedSize - 3, BUFFER_FIXED, 1, true);
    cut.m_usedSize = cut.m_size;
    EXPECT_EQ(cut.Decompress(&size), nullptr);
}

// Deflated zeros: about a thousand output bytes for each input byte.
Bytes DeflatedZeros(int64_t n)
{
    // Zeroed fields make zlib use its own allocator.
    z_stream stream = {};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    static const uint8_t zeros[65536] = {};
    Bytes out;
    uint8_t chunk[65536];
    while (n > 0 || stream.avail_in > 0) {
        int flush = Z_NO_FLUSH;
        if (stream.avail_in == 0) {
            int64_t take = std::min<int64_t>(n, sizeof zeros);
            // The input pointer of zlib may not be const, but deflate only reads from it, so every
            // round can reuse the same zeros.
            stream.next_in = const_cast<uint8_t*>(zeros);
            stream.avail_in = uInt(take);
            n -= take;
        }
        // The finish flag may be given only once the last zeros have been handed over, since no
        // input may follow it.
        if (n == 0) flush = Z_FINISH;
        // A completely filled chunk means that more output may be waiting. Once a call leaves room
        // in the chunk, all its input has been consumed.
        do {
            stream.next_out = chunk;
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&stream);
    return out;
}

TEST(BufferZlib, DecompressStopsAtTheOutputLimit)
{
    // The limit is process-wide, so it is put back at the end of the test.
    Buffer_SetDecompressLimit(1 << 20);
    Bytes bomb = DeflatedZeros(4 << 20);
    Buffer_Standard buffer(int32_t(bomb.size()), BUFFER_FIXED, 1);
    buffer.WriteBytes(bomb.data(), 1, int32_t(bomb.size()));
    DebugCapture log;
    int32_t size;
    EXPECT_EQ(buffer.Decompress(&size), nullptr);
    EXPECT_EQ(log.Text(), "inflate failed: output larger than 1048576 bytes\n");
    // Output of exactly 1048576 bytes, the limit itself, is still accepted.
    Bytes fits = DeflatedZeros(1 << 20);
    Buffer_Standard small(int32_t(fits.size()), BUFFER_FIXED, 1);
    small.WriteBytes(fits.data(), 1, int32_t(fits.size()));
    uint8_t* inflated = small.Decompress(&size);
    EXPECT_EQ(size, 1 << 20);
    MemoryManager::Free(inflated);
    Buffer_SetDecompressLimit(BUFFER_DECOMPRESS_LIMIT);
}

// A 2 x 2 surface whose pixels are the bytes 0..15.
struct FakeSurface {
    static bool Exists(int32_t id) { return id == 3; }
    static int32_t Size(int32_t) { return 2; }
    // Each call returns a new block and keeps no pointer to it, so it belongs to the caller.
    static uint8_t* Read(int32_t, int32_t width, int32_t height)
    {
        auto* pixels = static_cast<uint8_t*>(
            MemoryManager::Alloc(size_t(width * height * 4), __FILE__, __LINE__, false));
        for (int i = 0; i < width * height * 4; ++i) pixels[i] = uint8_t(i);
        return pixels;
    }
    // The pixels are copied because the caller's block need not outlive the call.
    static void Write(int32_t, const uint8_t* pixels, int32_t width, int32_t height)
    {
        written.assign(pixels, pixels + width * height * 4);
    }
    // Shared by all tests in the process, so a test clears it before relying on it.
    static inline Bytes written;
};

class BufferSurfaces : public testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are one process-wide table returned by reference. TearDown puts a default
        // table back so that later tests do not reach the fake.
        BufferDeviceHooks& hooks = Buffer_DeviceHooks();
        hooks.surfaceExists = FakeSurface::Exists;
        hooks.surfaceWidth = FakeSurface::Size;
        hooks.surfaceHeight = FakeSurface::Size;
        hooks.readSurfacePixels = FakeSurface::Read;
        hooks.writeSurfacePixels = FakeSurface::Write;
    }
    void TearDown() override { Buffer_DeviceHooks() = BufferDeviceHooks{}; }
};

TEST_F(BufferSurfaces, RowsThatDoNotFitAreDropped)
{
    // A row is 2 pixels of 4 bytes. The first row takes 8 of the 12 bytes; the second needs 16, so
    // it is dropped whole instead of being cut, and the cursor stays at 8.
    Buffer_Standard fixed(12, BUFFER_FIXED, 1);
    fixed.GetSurface(3);
    EXPECT_EQ(fixed.m_cursor, 8);
    EXPECT_EQ(BytesOf(fixed), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0}));
    Buffer_Standard grow(0, BUFFER_GROW, 1);
    grow.GetSurface(3);
    EXPECT_EQ(grow.m_cursor, 16);
    fixed.GetSurface(4); // no such surface
    EXPECT_EQ(fixed.m_cursor, 8);
}

TEST_F(BufferSurfaces, SetSurfaceNeedsTheWholeImageInsideTheBuffer)
{
    Buffer_Standard buffer(20, BUFFER_FIXED, 1);
    // Each byte is 100 plus its index, so the first pixel byte tells which offset was read. The
    // used size stays 0, so the limit tested here is the block size.
    for (int i = 0; i < 20; ++i) buffer.m_data[i] = uint8_t(100 + i);
    FakeSurface::written.clear();
    // The image is 16 bytes: from offset 5 it would end at 21, past the block of 20, while from
    // offset 4 it ends exactly there.
    EXPECT_EQ(buffer.SetSurface(3, 5), -1);
    EXPECT_EQ(buffer.SetSurface(3, -1), -1);
    EXPECT_TRUE(FakeSurface::written.empty());
    EXPECT_EQ(buffer.SetSurface(3, 4), 0);
    ASSERT_EQ(FakeSurface::written.size(), 16u);
    EXPECT_EQ(FakeSurface::written[0], 104);
}

TEST(BufferValueForm, ValuesRoundTripThroughARealBuffer)
{
    // Collects both the array built here and the one the reader creates, because the test has to
    // delete them itself.
    std::vector<RefDynamicArrayOfRValue*> arrays;
    Value array;
    array.get()->kind = VALUE_ARRAY;
    array.get()->pArray = arrays.emplace_back(Array_Create());
    ArrayValue_Push(array.get(), Value::String("text").get());
    ArrayValue_Push(array.get(), Value::Real(2.5).get());
    ArrayValue_Push(array.get(), Value::Int64(-7).get());
    Buffer_Standard buffer(0, BUFFER_GROW, 1);
    RValue_WriteToBuffer(array.get(), &buffer);
    // Writing left the cursor behind the data, and reading starts at the cursor.
    buffer.Seek(0, 0);
    Value read;
    RValue_ReadFromBuffer(read.get(), &buffer);
    // The array pointer is meaningful only for this kind, so the test stops here if it differs.
    ASSERT_EQ(read.Kind(), VALUE_ARRAY);
    arrays.push_back(read.get()->pArray);
    ASSERT_EQ(read.get()->pArray->m_length, 3);
    EXPECT_STREQ(read.get()->pArray->m_items[0].pRefString->m_text, "text");
    EXPECT_EQ(read.get()->pArray->m_items[1].val, 2.5);
    // The integer comes back as a 64-bit integer and not as a real.
    EXPECT_EQ(read.get()->pArray->m_items[2].v64, -7);
    // Stands in for the collector: every element goes before any array.
    for (RefDynamicArrayOfRValue* a : arrays)
        for (int32_t i = 0; i < a->m_length; ++i) {
            RValue_Free(&a->m_items[i]);
            // Marked undefined so that nothing later meets a value that was already released.
            RValue_MakeUndefined(&a->m_items[i]);
        }
    // Both values still point at arrays that are about to be deleted, so they let go of them
    // first.
    RValue_MakeUndefined(array.get());
    RValue_MakeUndefined(read.get());
    for (RefDynamicArrayOfRValue* a : arrays) delete a;
}

} // namespace
