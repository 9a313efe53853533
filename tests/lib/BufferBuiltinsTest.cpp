// The buffer built-ins: the table of indices, argument checks and their messages, and the
// forwarding to the buffer operations.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BufferTestSupport.h"
#include "lib/Buffer.h"
#include "lib/BufferBuiltins.h"
#include "lib/BufferDevice.h"
#include "lib/BufferTable.h"
#include "lib/LoadSave.h"

namespace {

using Bytes = std::vector<uint8_t>;
using V = Value;

// The table is emptied around each test, so the first buffer created gets index 0 and small
// numbers such as 3, 8 or 9 can serve as indices that don't exist.
class BufferBuiltins : public testing::Test {
protected:
    void SetUp() override { BufferTable_Reset(); }
    void TearDown() override { BufferTable_Reset(); }

    int32_t Create(int32_t size, int32_t kind, int32_t alignment = 1)
    {
        return int32_t(m_table.Call("buffer_create", {V::Real(size), V::Real(kind), V::Real(alignment)}).Real());
    }
    // The two out parameters are required by the call; their values are dropped here.
    int32_t LiveCount()
    {
        int32_t last, slots;
        return BufferTable_CountLive(&last, &slots);
    }

    BuiltinTable m_table{RegisterBufferFunctions};
};

// A built-in's id is its position in this list, so inserting a name anywhere but at the end shifts
// the id of each one after it.
TEST_F(BufferBuiltins, RegisteredInTheirFixedOrder)
{
    const char* const names[] = {
        "buffer_create",
        "buffer_delete",
        "buffer_write",
        "buffer_read",
        "buffer_poke",
        "buffer_peek",
        "buffer_seek",
        "buffer_save",
        "buffer_save_ext",
        "buffer_load",
        "buffer_load_ext",
        "buffer_load_partial",
        "buffer_save_async",
        "buffer_load_async",
        "buffer_async_group_begin",
        "buffer_async_group_end",
        "buffer_async_group_option",
        "buffer_copy",
        "buffer_exists",
        "buffer_get_type",
        "buffer_get_alignment",
        "buffer_fill",
        "buffer_get_size",
        "buffer_tell",
        "buffer_resize",
        "buffer_md5",
        "buffer_sha1",
        "buffer_crc32",
        "buffer_base64_encode",
        "buffer_base64_decode",
        "buffer_base64_decode_ext",
        "buffer_sizeof",
        "buffer_get_address",
        "buffer_get_surface",
        "buffer_set_surface",
        "buffer_set_used_size",
        "buffer_create_from_vertex_buffer",
        "buffer_create_from_vertex_buffer_ext",
        "buffer_copy_from_vertex_buffer",
        "buffer_compress",
        "buffer_decompress",
    };
    // Must stop the test on a mismatch, because the loop indexes names by the registered count and
    // would run past the array if more were registered.
    ASSERT_EQ(Function_Count(), int32_t(std::size(names)));
    for (int32_t id = 0; id < Function_Count(); ++id) {
        SCOPED_TRACE(names[id]);
        EXPECT_EQ(Function_FindBuiltin(names[id]), id);
    }
    EXPECT_TRUE(Function_CheckTables().empty());
}

TEST_F(BufferBuiltins, IndicesAreReusedAndTheTableDoubles)
{
    EXPECT_EQ(Create(4, BUFFER_FIXED), 0);
    int32_t last, slots;
    BufferTable_CountLive(&last, &slots);
    EXPECT_EQ(slots, 32);
    // Fills indices 1 to 31, so the next create finds all 32 slots taken and doubles the table to
    // 64.
    for (int32_t i = 1; i < 32; ++i) Create(4, BUFFER_FIXED);
    EXPECT_EQ(Create(4, BUFFER_FIXED), 32);
    EXPECT_EQ(BufferTable_CountLive(&last, &slots), 33);
    EXPECT_EQ(slots, 64);
    EXPECT_EQ(last, 32);
    m_table.Call("buffer_delete", {V::Real(5)});
    // Slots 33 to 63 are free as well, yet the freed index 5 is handed out first. A script that
    // keeps an old index can thus end up naming a different buffer.
    EXPECT_EQ(Create(4, BUFFER_FIXED), 5);
}

TEST_F(BufferBuiltins, CreateRefusesBadArguments)
{
    struct Case {
        const char* name;
        int32_t size, kind, alignment;
        const char* message;
    };
    // Size 0 is refused for the wrap kind in particular; a grow buffer of size 0 is created
    // without complaint in other tests here.
    const Case cases[] = {
        {"negative size", -1, 1, 1, "buffer_create: Illegal size -1"},
        {"alignment 0", 16, 1, 0, "buffer_create: Illegal alignment size 0"},
        {"alignment 2000", 16, 1, 2000, "buffer_create: Illegal alignment size 2000"},
        {"unknown kind", 16, 7, 1,
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
        {"a wrap buffer of size 0", 0, BUFFER_WRAP, 1, "buffer_create: Illegal size 0"},
        {"beyond the largest size", INT32_MAX, 1, 1, "buffer_create: Illegal size 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_table.Raised("buffer_create", {V::Real(c.size), V::Real(c.kind), V::Real(c.alignment)}), c.message);
        // A refused create must leave no entry behind in the table.
        EXPECT_EQ(LiveCount(), 0);
        // With errors suppressed the same call returns instead of raising, and -1 is what the
        // caller then gets.
        ErrorSuppressionScope quiet;
        EXPECT_EQ(m_table.Call("buffer_create", {V::Real(c.size), V::Real(c.kind), V::Real(c.alignment)}).Real(), -1);
    }
}

TEST_F(BufferBuiltins, DeleteIgnoresMissingBuffersAndRefusesBusyOnes)
{
    EXPECT_EQ(m_table.Raised("buffer_delete", {V::Real(3)}), "(no error)");
    int32_t index = Create(4, BUFFER_FIXED);
    // Set by hand to what a waiting asynchronous load would cause. The refused delete must leave
    // the buffer in the table, and it succeeds once the count is back at 0.
    GetIBuffer(index)->m_refCount = 1;
    EXPECT_EQ(m_table.Raised("buffer_delete", {V::Real(index)}), "Cannot delete buffer, it's in use by 1 others");
    EXPECT_NE(GetIBuffer(index), nullptr);
    GetIBuffer(index)->m_refCount = 0;
    m_table.Call("buffer_delete", {V::Real(index)});
    EXPECT_EQ(GetIBuffer(index), nullptr);
}

TEST_F(BufferBuiltins, IndexErrorsNameTheIndex)
{
    const char* const oneIndex[] = {"buffer_write", "buffer_read", "buffer_seek", "buffer_get_size",
                                    "buffer_tell",  "buffer_md5",  "buffer_fill", "buffer_get_address"};
    for (const char* name : oneIndex) {
        SCOPED_TRACE(name);
        // Five arguments satisfy the longest of these functions, buffer_fill, and the shorter ones
        // accept the extras. The index is the one thing wrong, so its message is what comes back.
        EXPECT_EQ(m_table.Raised(name, {V::Real(9), V::Real(1), V::Real(1), V::Real(1), V::Real(1)}),
                  "Illegal Buffer Index 9");
    }
    int32_t index = Create(4, BUFFER_FIXED);
    // Each copy call has one fault at a time: a bad source with a live destination, the reverse,
    // then the same live buffer for both.
    EXPECT_EQ(m_table.Raised("buffer_copy", {V::Real(8), V::Real(0), V::Real(1), V::Real(index), V::Real(0)}),
              "Illegal Source Buffer Index 8");
    EXPECT_EQ(m_table.Raised("buffer_copy", {V::Real(index), V::Real(0), V::Real(1), V::Real(8), V::Real(0)}),
              "Illegal Destination Buffer Index 8");
    EXPECT_EQ(m_table.Raised("buffer_copy", {V::Real(index), V::Real(0), V::Real(1), V::Real(index), V::Real(0)}),
              "Source and Destination buffers can't be the same");
    // Unlike the others, the compress and decompress messages name the function and leave out the
    // index.
    EXPECT_EQ(m_table.Raised("buffer_compress", {V::Real(8), V::Real(0), V::Real(-1)}),
              "Error in buffer_compress(): Illegal Buffer Index");
    EXPECT_EQ(m_table.Raised("buffer_decompress", {V::Real(8)}), "Error in buffer_decompress(): Illegal Buffer Index");
}

TEST_F(BufferBuiltins, ReadPastTheEnd)
{
    int32_t fixed = Create(4, BUFFER_FIXED);
    // Moves the cursor to byte 2 of 4. A u32 needs four bytes and two remain, so the read fails
    // although it starts inside the buffer.
    m_table.Call("buffer_seek", {V::Real(fixed), V::Real(0), V::Real(2)});
    EXPECT_EQ(m_table.Raised("buffer_read", {V::Real(fixed), V::Real(BUFFER_U32)}),
              "Attempting to read from outside the buffer, returning 0");
    {
        ErrorSuppressionScope quiet;
        V result = m_table.Call("buffer_read", {V::Real(fixed), V::Real(BUFFER_U32)});
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.Real(), 0.0);
    }
    // A fast buffer doesn't raise at its end; the read quietly gives 0. A script can't tell this
    // from a stored zero.
    int32_t fast = Create(4, BUFFER_FAST);
    m_table.Call("buffer_seek", {V::Real(fast), V::Real(0), V::Real(4)});
    EXPECT_EQ(m_table.Raised("buffer_read", {V::Real(fast), V::Real(BUFFER_U8)}), "(no error)");
    EXPECT_EQ(m_table.Call("buffer_read", {V::Real(fast), V::Real(BUFFER_U8)}).Real(), 0.0);
    // An unknown type code gives 0 too.
    EXPECT_EQ(m_table.Call("buffer_read", {V::Real(fixed), V::Real(99)}).Real(), 0.0);
}

TEST_F(BufferBuiltins, WritePeekPokeAndSizes)
{
    int32_t fixed = Create(4, BUFFER_FIXED);
    // The first write uses up all four bytes and answers 0. The second finds no room and answers
    // -2, and the cursor stays at 4, as buffer_tell confirms further down.
    EXPECT_EQ(m_table.Call("buffer_write", {V::Real(fixed), V::Real(BUFFER_U32), V::Real(7)}).Real(), 0);
    EXPECT_EQ(m_table.Call("buffer_write", {V::Real(fixed), V::Real(BUFFER_U32), V::Real(7)}).Real(), -2);
    // A u16 at offset 3 would need bytes 3 and 4, and the last byte is 3. Peek answers undefined
    // here, where a read past the end raises an error.
    EXPECT_EQ(m_table.Call("buffer_peek", {V::Real(fixed), V::Real(3), V::Real(BUFFER_U16)}).Kind(), VALUE_UNDEFINED);
    m_table.Call("buffer_poke", {V::Real(fixed), V::Real(1), V::Real(BUFFER_U8), V::Real(9)});
    V peeked = m_table.Call("buffer_peek", {V::Real(fixed), V::Real(0), V::Real(BUFFER_U16)});
    // After the write the bytes are 07 00 00 00, and the poke turns the second into 09. Read as a
    // little-endian u16 from offset 0 that is 0x0907.
    EXPECT_EQ(peeked.get()->v32, 0x0907);
    // Still 4 after the peeks and the poke, which work at their own offset and leave the cursor
    // alone.
    EXPECT_EQ(m_table.Call("buffer_tell", {V::Real(fixed)}).Real(), 4);
    EXPECT_EQ(m_table.Call("buffer_get_size", {V::Real(fixed)}).Real(), 4);
    EXPECT_EQ(m_table.Call("buffer_sizeof", {V::Real(BUFFER_F64)}).Real(), 8);
    // A string has no fixed size, so 0 is the answer.
    EXPECT_EQ(m_table.Call("buffer_sizeof", {V::Real(BUFFER_STRING)}).Real(), 0);
    V address = m_table.Call("buffer_get_address", {V::Real(fixed)});
    EXPECT_EQ(address.Kind(), VALUE_PTR);
    // The script receives the address of the buffer's own storage, not of a copy.
    EXPECT_EQ(address.get()->ptr, GetIBuffer(fixed)->m_data);
}

// With a used size of 6 in a buffer of 10, asking for 3 changes nothing and asking for 50 is held
// to 10. A negative size raises an error.
TEST_F(BufferBuiltins, SetUsedSizeOnlyRaises)
{
    int32_t index = Create(10, BUFFER_FIXED);
    Buffer_Standard* buffer = GetIBuffer(index);
    buffer->m_usedSize = 6;
    m_table.Call("buffer_set_used_size", {V::Real(index), V::Real(3)});
    EXPECT_EQ(buffer->m_usedSize, 6);
    m_table.Call("buffer_set_used_size", {V::Real(index), V::Real(50)});
    EXPECT_EQ(buffer->m_usedSize, 10);
    EXPECT_EQ(m_table.Raised("buffer_set_used_size", {V::Real(index), V::Real(-1)}),
              "Illegal size passed to buffer_set_used_size -1");
}

TEST_F(BufferBuiltins, ResizeRefusesSizesItCannotHold)
{
    int32_t index = Create(4, BUFFER_FIXED);
    EXPECT_EQ(m_table.Raised("buffer_resize", {V::Real(index), V::Real(-4)}), "buffer_resize: Illegal size -4");
    // A refused resize leaves the old size in place.
    EXPECT_EQ(GetIBuffer(index)->m_size, 4);
    int32_t wrap = Create(4, BUFFER_WRAP);
    // The wrap kind refuses size 0 on resize just as it does on create.
    EXPECT_EQ(m_table.Raised("buffer_resize", {V::Real(wrap), V::Real(0)}), "buffer_resize: Illegal size 0");
    m_table.Call("buffer_resize", {V::Real(index), V::Real(12)});
    EXPECT_EQ(GetIBuffer(index)->m_size, 12);
}

TEST_F(BufferBuiltins, ExistsTypeAndAlignmentByArgumentKind)
{
    // An alignment of 3 is stored as 4, the next power of two, which is what the rows below
    // expect. The table is empty at this point, so the index is 0 and the digit string "0" names
    // this buffer.
    int32_t index = Create(4, BUFFER_WRAP, 3);
    struct Case {
        const char* name;
        V argument;
        bool exists;
        double kind;
        double alignment;
    };
    const Case cases[] = {
        {"real", V::Real(index), true, BUFFER_WRAP, 4},         {"int64", V::Int64(index), true, BUFFER_WRAP, 4},
        {"digit string", V::String("0"), true, BUFFER_WRAP, 4}, {"undefined", V::Undefined(), false, -1, -1},
        {"unknown index", V::Real(5), false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V exists = m_table.Call("buffer_exists", {c.argument});
        EXPECT_EQ(exists.Kind(), VALUE_BOOL);
        EXPECT_EQ(exists.Real() != 0, c.exists);
        EXPECT_EQ(m_table.Call("buffer_get_type", {c.argument}).Real(), c.kind);
        EXPECT_EQ(m_table.Call("buffer_get_alignment", {c.argument}).Real(), c.alignment);
    }
    // A string that isn't a number raises an error, whereas undefined is simply answered as no
    // such buffer.
    EXPECT_EQ(m_table.Raised("buffer_exists", {V::String("buffer")}),
              "buffer_exists argument 1 incorrect type (string) expecting a Number (PTGI32)");
}

TEST_F(BufferBuiltins, MissingArgumentsReadAsUndefined)
{
    int32_t index = Create(4, BUFFER_FIXED);
    RValue one[1];
    RValue_MakeReal(&one[0], index);
    // Passes a count of 1, so the type and value are absent altogether. The first of them is
    // reported as undefined, and the message counts arguments from 1.
    EXPECT_EQ(RaisedText([&] { m_table.CallWith("buffer_write", 1, one); }),
              "buffer_write argument 2 incorrect type (undefined) expecting a Number (PTGI32)");
    // With a count of 0 the argument array is null, so the check has to go by the count before it
    // reads any argument.
    EXPECT_EQ(RaisedText([&] { m_table.CallWith("buffer_create", 0, nullptr); }),
              "buffer_create argument 1 incorrect type (undefined) expecting a Number (PTGI32)");
}

// What compiled scripts call for buffer_write answers as the built-in does, on every kind, for
// the types and values a script passes, up to and past the end.
TEST_F(BufferBuiltins, DirectWriteAnswersAsTheBuiltin)
{
    struct Row {
        const char* name;
        int32_t kind;
        int32_t alignment;
    };
    // Covers four kinds, with a second fixed row whose alignment of 4 brings padding between
    // one-byte writes into play.
    const Row rows[] = {{"fixed", BUFFER_FIXED, 1},
                        {"grow", BUFFER_GROW, 1},
                        {"wrap", BUFFER_WRAP, 1},
                        {"fast", BUFFER_FAST, 2},
                        {"fixed aligned", BUFFER_FIXED, 4}};
    struct Write {
        int32_t type;
        V value;
    };
    // Fractions, values too wide for a byte, negatives, strings and the unknown type 99 are here
    // because conversion is where two separate paths are likeliest to drift apart. Together the
    // writes ask for more than the five bytes each buffer starts with.
    const Write writes[] = {{BUFFER_U8, V::Real(65.7)},  {BUFFER_U8, V::Int64(0x1FF)}, {BUFFER_U8, V::String("7")},
                            {BUFFER_U8, V::String("x")}, {BUFFER_U16, V::Real(0x102)}, {99, V::Real(1)},
                            {BUFFER_U8, V::Int32(-3)},   {BUFFER_U8, V::Bool(true)},   {BUFFER_U8, V::Real(-1)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Twin buffers, one for each path. Both start alike and receive the same writes in the
        // same order, so any difference in state comes from the path taken.
        const int32_t builtin = Create(5, row.kind, row.alignment);
        const int32_t direct = Create(5, row.kind, row.alignment);
        for (size_t i = 0; i < std::size(writes); ++i) {
            SCOPED_TRACE(i);
            V expected;
            const std::string raised = RaisedText([&] {
                expected = m_table.Call("buffer_write", {V::Real(builtin), V::Real(writes[i].type), writes[i].value});
            });
            // Outside a built-in call the message names no built-in; the rest of it is the same.
            int answer = 0;
            std::string raisedDirect = RaisedText(
                [&] { answer = BufferWrite_Fast(direct, writes[i].type, writes[i].value.get()); });
            // Tests for the prefix at position 0 and swaps its nine characters for the built-in's
            // name, leaving the remainder to be compared word for word.
            if (raisedDirect.rfind("<unknown>", 0) == 0) raisedDirect.replace(0, 9, "buffer_write");
            EXPECT_EQ(raisedDirect, raised);
            // A call that raised may never have assigned its result, so the answers are compared
            // only when neither path was expected to raise.
            if (raised == "(no error)") {
                EXPECT_EQ(answer, expected.Real());
            }
            // Contents, cursor and used size are checked after each write instead of once at the
            // end, so a failure points at the write that caused it through the traced index.
            EXPECT_EQ(BytesOf(*GetIBuffer(direct)), BytesOf(*GetIBuffer(builtin)));
            EXPECT_EQ(GetIBuffer(direct)->m_cursor, GetIBuffer(builtin)->m_cursor);
            EXPECT_EQ(GetIBuffer(direct)->m_usedSize, GetIBuffer(builtin)->m_usedSize);
        }
    }
}

TEST_F(BufferBuiltins, DigestsEncodingsAndFill)
{
    int32_t index = Create(3, BUFFER_FIXED);
    // The text fills the three-byte buffer exactly, with no room for a terminating zero. The
    // digests below are therefore those of the plain bytes "abc".
    m_table.Call("buffer_write", {V::Real(index), V::Real(BUFFER_TEXT), V::String("abc")});
    // This is the CRC-32 without its usual final inversion. The standard value for "abc" is
    // 891568578, and 4294967295 - 891568578 = 3403398717. Size -1 means up to the end of the data,
    // here and in the digest calls that follow.
    EXPECT_EQ(m_table.Call("buffer_crc32", {V::Real(index), V::Real(0), V::Real(-1)}).Real(), 3403398717.0);
    EXPECT_EQ(m_table.Call("buffer_md5", {V::Real(index), V::Real(0), V::Real(-1)}).Text(),
              "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(m_table.Call("buffer_sha1", {V::Real(index), V::Real(0), V::Real(-1)}).Text(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(m_table.Call("buffer_base64_encode", {V::Real(index), V::Real(0), V::Real(-1)}).Text(), "YWJj");
    int32_t decoded = int32_t(m_table.Call("buffer_base64_decode", {V::String("YWJj")}).Real());
    ASSERT_NE(GetIBuffer(decoded), nullptr);
    EXPECT_EQ(BytesOf(*GetIBuffer(decoded)), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(GetIBuffer(decoded)->m_kind, uint32_t(BUFFER_GROW));
    EXPECT_EQ(m_table.Call("buffer_base64_decode", {V::String("")}).Real(), -1);
    // The two decoded bytes land at offset 1, so the leading 'a' survives.
    m_table.Call("buffer_base64_decode_ext", {V::Real(index), V::String("eHk="), V::Real(1)});
    EXPECT_EQ(BytesOf(*GetIBuffer(index)), (Bytes{'a', 'x', 'y'}));
    // Five bytes are asked for from offset 1 and two are left, so the fill stops at the end: a
    // fixed buffer doesn't grow.
    m_table.Call("buffer_fill", {V::Real(index), V::Real(1), V::Real(BUFFER_U8), V::Real(7), V::Real(5)});
    EXPECT_EQ(BytesOf(*GetIBuffer(index)), (Bytes{'a', 7, 7}));
    int32_t empty = Create(0, BUFFER_GROW);
    // A buffer without data gives undefined, not the digest of an empty input.
    EXPECT_EQ(m_table.Call("buffer_md5", {V::Real(empty), V::Real(0), V::Real(-1)}).Kind(), VALUE_UNDEFINED);
}

// Sends a buffer through compress and decompress and expects the bytes back, together with the
// kind and alignment of the source, which have to pass through the packed buffer to reach the last
// one.
TEST_F(BufferBuiltins, CompressAndDecompressMakeBuffersOfTheSourceKind)
{
    int32_t index = Create(64, BUFFER_FIXED, 8);
    m_table.Call("buffer_fill", {V::Real(index), V::Real(0), V::Real(BUFFER_TEXT), V::String("abc"), V::Real(-1)});
    int32_t packed = int32_t(m_table.Call("buffer_compress", {V::Real(index), V::Real(0), V::Real(-1)}).Real());
    ASSERT_NE(GetIBuffer(packed), nullptr);
    EXPECT_EQ(GetIBuffer(packed)->m_kind, uint32_t(BUFFER_FIXED));
    // The packed buffer is sized to the compressed data, with nothing unused at its end.
    EXPECT_EQ(GetIBuffer(packed)->m_usedSize, GetIBuffer(packed)->m_size);
    int32_t unpacked = int32_t(m_table.Call("buffer_decompress", {V::Real(packed)}).Real());
    ASSERT_NE(GetIBuffer(unpacked), nullptr);
    EXPECT_EQ(BytesOf(*GetIBuffer(unpacked)), BytesOf(*GetIBuffer(index)));
    EXPECT_EQ(GetIBuffer(unpacked)->m_alignment, 8);

    int32_t fast = Create(6, BUFFER_FAST);
    m_table.Call("buffer_fill", {V::Real(fast), V::Real(0), V::Real(BUFFER_U8), V::Real(1), V::Real(-1)});
    int32_t fastPacked = int32_t(m_table.Call("buffer_compress", {V::Real(fast), V::Real(0), V::Real(-1)}).Real());
    ASSERT_NE(GetIBuffer(fastPacked), nullptr);
    EXPECT_EQ(GetIBuffer(fastPacked)->m_kind, uint32_t(BUFFER_FAST));
    // For the fast kind the cursor is left at the end of the packed data.
    EXPECT_EQ(GetIBuffer(fastPacked)->m_cursor, GetIBuffer(fastPacked)->m_size);

    // Declared this late so that it captures just the failing call below.
    DebugCapture log;
    // This buffer holds plain text and no compressed stream. zlib reports that as -3, its data
    // error, and the built-in turns it into a log line and -1.
    EXPECT_EQ(m_table.Call("buffer_decompress", {V::Real(index)}).Real(), -1);
    EXPECT_NE(log.Text().find("inflate failed with error:-3"), std::string::npos);
}

TEST_F(BufferBuiltins, LoadOfAMissingFileLogsAndGivesMinusOne)
{
    auto root = std::filesystem::temp_directory_path() / ("buffer-builtins-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    std::ofstream(root / "empty.bin").close();
    // One folder serves as both game and save directory, so a file written by buffer_save is found
    // again by buffer_load.
    LoadSave_SetDirectories(root.c_str(), root.c_str());
    DebugCapture log;
    EXPECT_EQ(m_table.Call("buffer_load", {V::String("missing.bin")}).Real(), -1);
    // Compared whole, not searched, so any additional log output from the load would fail the
    // test.
    EXPECT_EQ(log.Text(), "ERROR!!! :: Failed to open file: missing.bin for buffer_load()\n");
    int32_t index = int32_t(m_table.Call("buffer_load", {V::String("empty.bin")}).Real());
    // An empty file is a valid load and gives a live buffer of size 0, unlike the missing file's
    // -1. The buffer is of the grow kind, which is what lets the write below extend it.
    ASSERT_NE(GetIBuffer(index), nullptr);
    EXPECT_EQ(GetIBuffer(index)->m_size, 0);
    EXPECT_EQ(GetIBuffer(index)->m_kind, uint32_t(BUFFER_GROW));

    m_table.Call("buffer_write", {V::Real(index), V::Real(BUFFER_TEXT), V::String("saved")});
    EXPECT_EQ(m_table.Call("buffer_save", {V::Real(index), V::String("out.bin")}).Real(), 0);
    int32_t again = int32_t(m_table.Call("buffer_load", {V::String("out.bin")}).Real());
    ASSERT_NE(GetIBuffer(again), nullptr);
    // Exactly the five bytes written come back, with no padding from the grown buffer.
    EXPECT_EQ(BytesOf(*GetIBuffer(again)), (Bytes{'s', 'a', 'v', 'e', 'd'}));
    LoadSave_SetDirectories("", "");
    std::filesystem::remove_all(root);
}

// Five vertices of 24 bytes, each byte its offset.
struct FakeVertices {
    // Index 0 is a usable vertex buffer, 1 a frozen one without data and 2 one without vertices.
    // Any other index doesn't exist, which is reported by returning false with the output
    // untouched.
    static bool Get(int32_t index, BufferVertexBufferInfo* out)
    {
        // Static because the pointer handed out is used after this function returns. The largest
        // offset, 119, fits in a byte, so each byte's value tells exactly where it was copied
        // from.
        static uint8_t data[5 * 24];
        for (int i = 0; i < 5 * 24; ++i) data[i] = uint8_t(i);
        if (index < 0 || index > 2) return false;
        out->data = index == 1 ? nullptr : data;
        out->frozen = index == 1;
        out->vertexCount = index == 2 ? 0 : 5;
        out->formatId = 4;
        return true;
    }
    // Knows just the format id that Get reports, and gives -1 for others.
    static int32_t Size(int32_t formatId) { return formatId == 4 ? 24 : -1; }
};

// Adds vertex buffers to the base fixture by way of the device hooks. The hooks are shared by the
// process, so they are put back to their defaults after each test; otherwise later tests would see
// the made-up vertex buffers.
class BufferVertexBuiltins : public BufferBuiltins {
protected:
    void SetUp() override
    {
        BufferBuiltins::SetUp();
        Buffer_DeviceHooks().vertexBuffer = FakeVertices::Get;
        Buffer_DeviceHooks().vertexFormatSize = FakeVertices::Size;
    }
    void TearDown() override
    {
        Buffer_DeviceHooks() = BufferDeviceHooks{};
        BufferBuiltins::TearDown();
    }
};

TEST_F(BufferVertexBuiltins, CreateFromVertexBuffers)
{
    int32_t whole = int32_t(
        m_table.Call("buffer_create_from_vertex_buffer", {V::Real(0), V::Real(BUFFER_FIXED), V::Real(1)}).Real());
    ASSERT_NE(GetIBuffer(whole), nullptr);
    // 5 vertices of 24 bytes make 120.
    EXPECT_EQ(GetIBuffer(whole)->m_size, 120);
    EXPECT_EQ(GetIBuffer(whole)->m_usedSize, 120);
    int32_t part = int32_t(m_table
                               .Call("buffer_create_from_vertex_buffer_ext",
                                     {V::Real(0), V::Real(BUFFER_GROW), V::Real(1), V::Real(3), V::Real(10)})
                               .Real());
    ASSERT_NE(GetIBuffer(part), nullptr);
    // Ten vertices are asked for from vertex 3, and vertices 3 and 4 are all there is: 2 * 24 = 48
    // bytes. The first of them is byte 3 * 24 = 72 of the source.
    EXPECT_EQ(GetIBuffer(part)->m_size, 48);
    EXPECT_EQ(GetIBuffer(part)->m_data[0], 72);

    struct Case {
        const char* name;
        std::initializer_list<V> arguments;
        const char* message;
    };
    const Case cases[] = {
        {"missing",
         {V::Real(7), V::Real(0), V::Real(1)},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {"frozen",
         {V::Real(1), V::Real(0), V::Real(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer."},
        {"empty",
         {V::Real(2), V::Real(0), V::Real(1)},
         "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."},
        {"alignment", {V::Real(0), V::Real(0), V::Real(0)}, "buffer_create_from_vertex_buffer: Illegal alignment size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_table.Raised("buffer_create_from_vertex_buffer", c.arguments), c.message);
    }
    // Start vertex 5 is the first one past the end, as the last vertex is 4.
    EXPECT_EQ(m_table.Raised("buffer_create_from_vertex_buffer_ext",
                             {V::Real(0), V::Real(0), V::Real(1), V::Real(5), V::Real(1)}),
              "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.");
    // A count of 0 raises an error, although a count that is too large is merely cut down as shown
    // above.
    EXPECT_EQ(m_table.Raised("buffer_create_from_vertex_buffer_ext",
                             {V::Real(0), V::Real(0), V::Real(1), V::Real(0), V::Real(0)}),
              "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.");
    EXPECT_EQ(
        m_table.Raised("buffer_create_from_vertex_buffer", {V::Real(0), V::Real(9), V::Real(1)}),
        "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
}

TEST_F(BufferVertexBuiltins, CopyFromVertexBuffers)
{
    int32_t dest = Create(0, BUFFER_GROW);
    // Three vertices are asked for from vertex 4 and one exists, so 24 bytes are copied to offset
    // 2. The destination grows from 0 to 2 + 24 = 26 bytes, and the first copied byte is 4 * 24 =
    // 96.
    m_table.Call("buffer_copy_from_vertex_buffer", {V::Real(0), V::Real(4), V::Real(3), V::Real(dest), V::Real(2)});
    ASSERT_EQ(GetIBuffer(dest)->m_size, 26);
    EXPECT_EQ(GetIBuffer(dest)->m_data[2], 96);
    EXPECT_EQ(m_table.Raised("buffer_copy_from_vertex_buffer",
                             {V::Real(9), V::Real(0), V::Real(1), V::Real(dest), V::Real(0)}),
              "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index");
    // The destination is the one live buffer in the table, so the index after it is sure to be
    // unused.
    EXPECT_EQ(m_table.Raised("buffer_copy_from_vertex_buffer",
                             {V::Real(0), V::Real(0), V::Real(1), V::Real(dest + 1), V::Real(0)}),
              "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
}

TEST_F(BufferBuiltins, SurfacesThatDoNotExist)
{
    // The buffer has to be valid, or its index error would hide the one about the surface.
    int32_t index = Create(4, BUFFER_FIXED);
    EXPECT_EQ(m_table.Raised("buffer_get_surface", {V::Real(index), V::Real(2), V::Real(0)}),
              "surface does not exist 2");
    EXPECT_EQ(m_table.Raised("buffer_set_surface", {V::Real(index), V::Real(2), V::Real(0)}),
              "surface does not exist 2");
}

// The direct entries of compiled scripts' byte read, peek and poke answer as the built-ins do
// with buffer_u8, on each kind of buffer, at the end of the buffer and past it.
TEST_F(BufferBuiltins, TheByteEntriesOfCompiledScriptsAnswerAsTheBuiltins)
{
    struct Row {
        const char* name;
        int32_t kind;
    };
    const Row rows[] = {{"fixed", BUFFER_FIXED}, {"grow", BUFFER_GROW}, {"wrap", BUFFER_WRAP}, {"fast", BUFFER_FAST}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t builtin = Create(3, row.kind);
        const int32_t direct = Create(3, row.kind);
        // The first byte, the last one, the first position past the end and one before the start.
        for (int32_t offset : {0, 2, 3, -1}) {
            SCOPED_TRACE("offset " + std::to_string(offset));
            // The values, 0x1C1 = 449 at offset 0 for example, are too large for a byte, so both
            // paths must also agree on how they are narrowed. Each offset gets its own value,
            // which would expose a byte stored at the wrong place.
            m_table.Call("buffer_poke",
                         {V::Real(builtin), V::Real(offset), V::Real(BUFFER_U8), V::Real(0x1C1 + offset)});
            V poked = V::Real(0x1C1 + offset);
            BufferPokeByte_Fast(direct, offset, poked.get());
            const V expected = m_table.Call("buffer_peek", {V::Real(builtin), V::Real(offset), V::Real(BUFFER_U8)});
            V peeked;
            BufferPeekByte_Fast(peeked.get(), direct, offset);
            EXPECT_EQ(peeked.Kind(), expected.Kind());
            // Out of range, a peek can give undefined, which carries no number; matching kinds are
            // then all there is to compare.
            if (expected.Kind() == VALUE_INT32) {
                EXPECT_EQ(peeked.get()->AsInt32(), expected.get()->AsInt32());
            }
        }
        // Four reads from buffers created with three bytes, so the run goes past that size. The
        // pokes and peeks before it leave the cursor at the start.
        for (int read = 0; read < 4; ++read) {
            SCOPED_TRACE("read " + std::to_string(read));
            V value;
            const std::string raised = RaisedText([&] {
                value = m_table.Call("buffer_read", {V::Real(builtin), V::Real(BUFFER_U8)});
            });
            V byte;
            EXPECT_EQ(RaisedText([&] { BufferReadByte_Fast(byte.get(), direct); }), raised);
            // Checked before the raised case is skipped, so a failed read must also leave both
            // cursors at the same place.
            EXPECT_EQ(m_table.Call("buffer_tell", {V::Real(direct)}).Real(),
                      m_table.Call("buffer_tell", {V::Real(builtin)}).Real());
            if (raised != "(no error)") continue;
            EXPECT_EQ(byte.Kind(), value.Kind());
            EXPECT_EQ(byte.get()->v32, value.get()->v32);
        }
    }
    V byte;
    // The loop made eight buffers, indices 0 to 7, so 9 is not in use.
    EXPECT_EQ(RaisedText([&] { BufferReadByte_Fast(byte.get(), 9); }), "Illegal Buffer Index 9");
    EXPECT_EQ(RaisedText([&] { BufferWrite_Fast(9, BUFFER_U8, V::Real(1).get()); }), "Illegal Buffer Index 9");
    {
        ErrorSuppressionScope quiet;
        // With errors suppressed a bad index gives -1, which a caller can tell from the -2 of a
        // full buffer.
        EXPECT_EQ(BufferWrite_Fast(9, BUFFER_U8, V::Real(1).get()), -1);
    }
    EXPECT_EQ(RaisedText([&] { BufferPeekByte_Fast(byte.get(), 9, 0); }), "Illegal Buffer Index 9");
    EXPECT_EQ(RaisedText([&] { BufferPokeByte_Fast(9, 0, byte.get()); }), "Illegal Buffer Index 9");
}

} // namespace
