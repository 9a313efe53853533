// The data-structure text form: the golden texts of a small list and map, round trips of every
// kind and value kind, the older versions, the legacy form, the map's character form, and the
// refusal of texts that are truncated or promise more than they hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "DsTestSupport.h"
#include "core/Array.h"
#include "lib/DsQueue.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"

namespace {

using DsText = DsFixture;

// The tests compare the whole debug output with this text, so a refused read must print it exactly
// once, with the line break.
constexpr const char* kMalformed = "Data structure text is truncated or malformed: nothing was read\n";

// Builds a text field by field, as the writers lay it out.
class HexText {
public:
    // The bytes are taken as they lie in memory, lowest first on a little-endian machine: 303 is
    // 0x12F and becomes 2F010000.
    HexText& Int(int32_t v) { return Bytes(&v, 4); }
    HexText& Real(double d) { return Bytes(&d, 8); }
    HexText& Long(int64_t v) { return Bytes(&v, 8); }
    // The length comes first and no terminating zero follows, so "ab" becomes 02000000 and then
    // 6162.
    HexText& Str(const char* text)
    {
        Int(int32_t(std::strlen(text)));
        return Bytes(text, std::strlen(text));
    }
    // A value is its kind in four bytes followed by its payload, which makes a real twelve bytes
    // long.
    HexText& RealValue(double d) { return Int(VALUE_REAL).Real(d); }
    HexText& StrValue(const char* text) { return Int(VALUE_STRING).Str(text); }
    TV Value() const { return TV::String(m_hex.c_str()); }
    const std::string& Hex() const { return m_hex; }

private:
    HexText& Bytes(const void* data, size_t n)
    {
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 0; i < n; ++i) {
            // The high half of the byte is written first, so 0x2F gives the characters 2 and F.
            const uint8_t b = static_cast<const uint8_t*>(data)[i];
            m_hex += digits[b >> 4];
            m_hex += digits[b & 15];
        }
        return *this;
    }
    std::string m_hex;
};

std::string Lower(std::string text)
{
    // The cast matters because tolower is undefined for a negative char other than EOF.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(DsText, GoldenListText)
{
    const double list = ListOf({R(1), S("ab")});
    // In order: version 303, a count of 2, kind 0 with the eight bytes of 1.0, then kind 1 with
    // length 2 and the bytes 61 62.
    const std::string golden = "2F0100000200000000000000000000000000F03F01000000020000006162";
    EXPECT_EQ(Text(Call("ds_list_write", {R(list)})), golden);
    // The writer produces capital digits, but the reader has to accept small ones as well.
    for (const std::string& text : {golden, Lower(golden)}) {
        SCOPED_TRACE(text);
        const double read = NewList();
        Call("ds_list_read", {R(read), S(text.c_str())});
        EXPECT_EQ(Number(Call("ds_list_size", {R(read)})), 2);
        EXPECT_EQ(Number(Call("ds_list_find_value", {R(read), R(0)})), 1);
        EXPECT_EQ(Text(Call("ds_list_find_value", {R(read), R(1)})), "ab");
    }
}

TEST_F(DsText, GoldenMapTextWithoutMarks)
{
    // Version 403, one pair: the string a (kind 1, length 1, 61) and the real 1.
    const std::string golden = "930100000100000001000000010000006100000000000000000000F03F";
    const double map = NewMap();
    Call("ds_map_add", {R(map), S("a"), R(1)});
    EXPECT_EQ(Text(Call("ds_map_write", {R(map)})), golden);

    // A marked value is written as its plain number and reads back unmarked.
    const double list = NewList();
    // The replacement keeps the key and makes the map the owner of the list, so the next text
    // shows what happens to a mark.
    Call("ds_map_replace_list", {R(map), S("a"), R(list)});
    const TV marked = Call("ds_map_write", {R(map)});
    // The value carries the kind of a real and the list's index as its number; the text has no
    // field for the mark.
    EXPECT_EQ(Text(marked), HexText().Int(403).Int(1).StrValue("a").RealValue(list).Hex());
    const double read = NewMap();
    Call("ds_map_read", {R(read), marked});
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(read), S("a")})), list);
    EXPECT_EQ(Number(Call("ds_map_is_list", {R(read), S("a")})), 0);
}

TEST_F(DsText, EveryValueKindRoundTrips)
{
    // An array inside an array makes the reader and the writer go down more than one level.
    const TV nested = ArrayOf({R(1), ArrayOf({S("deep")})});
    // The 64-bit value is 2 to the power of 50, which would be lost if it went through 32 bits.
    const TV values[] = {R(2.5),      S("text"),       S(""),       TV::Int32(-7), TV::Int64(int64_t(1) << 50),
                         TV::Bool(1), TV::Undefined(), TV::Ref(12), nested};
    const double list = NewList();
    for (const TV& value : values) Call("ds_list_add", {R(list), value});
    const TV text = Call("ds_list_write", {R(list)});
    const double read = NewList();
    Call("ds_list_read", {R(read), text});
    ASSERT_EQ(Number(Call("ds_list_size", {R(read)})), std::size(values));
    // The loop stops before the last entry. The array is read back as a new object, so its
    // contents are checked by hand below, at position 8.
    for (size_t i = 0; i + 1 < std::size(values); ++i) {
        SCOPED_TRACE(i);
        const TV element = Call("ds_list_find_value", {R(read), R(double(i))});
        EXPECT_SAME_VALUE(element.get(), values[i].get());
    }
    const TV array = Call("ds_list_find_value", {R(read), R(8)});
    ASSERT_EQ(array.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(array.get()->pArray->m_length, 2);
    const RValue& inner = array.get()->pArray->m_items[1];
    ASSERT_EQ(inner.Kind(), VALUE_ARRAY);
    EXPECT_STREQ(inner.pArray->m_items[0].pRefString->m_text, "deep");
    // An empty debug console shows that none of these kinds was reported as unsupported on the way
    // out or back.
    EXPECT_EQ(Debug(), "");
}

TEST_F(DsText, UnsupportedAndRecursiveValuesAreReportedNotFollowed)
{
    TV cyclic = ArrayOf({R(1)});
    // The array now contains itself at position 1, so a writer that simply followed elements would
    // never finish.
    ArrayValue_Push(cyclic.get(), cyclic.get());
    const double list = ListOf({TV::OfKind(VALUE_VEC3), cyclic});
    const TV text = Call("ds_list_write", {R(list)});
    EXPECT_EQ(Debug(), "Attempting to WriteValue for unsupported type 4\n"
                       "Attempting to WriteValue for a recursive or too deeply nested array\n");
    const double read = NewList();
    Call("ds_list_read", {R(read), text});
    // The console still holds the two messages from writing, so this searches for the new one
    // instead of comparing the whole text.
    EXPECT_NE(Debug().find("Attempting to ReadValue for unsupported type 4\n"), std::string::npos);
    // The unsupported value keeps its place as undefined. If it were dropped, the array would move
    // to position 0.
    EXPECT_TRUE(IsUndefined(Call("ds_list_find_value", {R(read), R(0)})));
    const TV array = Call("ds_list_find_value", {R(read), R(1)});
    ASSERT_EQ(array.get()->Kind(), VALUE_ARRAY);
    // Only the inner reference is lost: the outer array and its first element survive.
    EXPECT_EQ(array.get()->pArray->m_items[1].kind, VALUE_UNDEFINED);
}

TEST_F(DsText, OlderVersionsReadArraysByTheirRules)
{
    // Version 301: an array is rows.
    const HexText v301 = HexText()
                             .Int(301)
                             .Int(2)
                             .RealValue(5)
                             .Int(VALUE_ARRAY)
                             .Int(2)
                             .Int(1)
                             .RealValue(1)
                             .Int(2)
                             .RealValue(2)
                             .StrValue("x");
    // Version 302: one row is a plain array; other kinds keep their payloads.
    const HexText v302 =
        HexText().Int(302).Int(2).Int(VALUE_ARRAY).Int(1).Int(2).RealValue(3).RealValue(4).Int(VALUE_INT32).Int(9);
    const double list = NewList();
    Call("ds_list_read", {R(list), v301.Value()});
    // The text gives two rows, [1] and [2, "x"], so the result is an array of two arrays and "x"
    // is at [1][1].
    const TV rows = Call("ds_list_find_value", {R(list), R(1)});
    ASSERT_EQ(rows.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(rows.get()->pArray->m_length, 2);
    EXPECT_EQ(rows.get()->pArray->m_items[1].pArray->m_length, 2);
    EXPECT_STREQ(rows.get()->pArray->m_items[1].pArray->m_items[1].pRefString->m_text, "x");

    Call("ds_list_read", {R(list), v302.Value()});
    // The second read replaced the earlier contents, so position 0 is now the array and not 5. Its
    // single row of two values has become the array itself, with a length of 2 and not 1.
    const TV flat = Call("ds_list_find_value", {R(list), R(0)});
    ASSERT_EQ(flat.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(flat.get()->pArray->m_length, 2);
    EXPECT_EQ(flat.get()->pArray->m_items[1].val, 4);
    EXPECT_EQ(Call("ds_list_find_value", {R(list), R(1)}).get()->kind, VALUE_INT32);

    // Version 301 gives a kind other than real, string and array no payload: nothing that
    // refers to an object appears.
    Call("ds_list_read", {R(list), HexText().Int(301).Int(2).Int(VALUE_REF).RealValue(6).Value()});
    EXPECT_TRUE(IsUndefined(Call("ds_list_find_value", {R(list), R(0)})));
    // The 6 comes out right only if the reader took no payload bytes for the kind before it;
    // otherwise it would start reading in the wrong place.
    EXPECT_EQ(Number(Call("ds_list_find_value", {R(list), R(1)})), 6);
}

TEST_F(DsText, LegacyFormReadsEveryValueAsItsText)
{
    // After version 103 and the count, an entry is a kind, a real and a string. The real is
    // present in the text but does not show in the result.
    const HexText legacy = HexText().Int(103).Int(2).Int(0).Real(1).Str("one").Int(0).Real(2).Str("two");
    const double stack = Number(Call("ds_stack_create"));
    // The third argument selects the legacy form. Entries are pushed in text order, so the last
    // one, "two", is popped first.
    Call("ds_stack_read", {R(stack), legacy.Value(), R(1)});
    EXPECT_EQ(Text(Call("ds_stack_pop", {R(stack)})), "two");
    EXPECT_EQ(Text(Call("ds_stack_pop", {R(stack)})), "one");
}

TEST_F(DsText, EveryKindRoundTrips)
{
    const double stack = Number(Call("ds_stack_create"));
    Call("ds_stack_push", {R(stack), R(1), S("top")});
    const double copyStack = Number(Call("ds_stack_create"));
    Call("ds_stack_read", {R(copyStack), Call("ds_stack_write", {R(stack)})});
    EXPECT_EQ(Text(Call("ds_stack_pop", {R(copyStack)})), "top");

    const double queue = Number(Call("ds_queue_create"));
    Call("ds_queue_enqueue", {R(queue), R(1), R(2)});
    // The dequeue moves the head without moving the other value, so the text has to record a head
    // that is not 0.
    Call("ds_queue_dequeue", {R(queue)});
    const TV queueText = Call("ds_queue_write", {R(queue)});
    // The first 32 characters are four integers: version 203, tail 2, head 1 and capacity 16.
    EXPECT_EQ(Text(queueText).substr(0, 32), HexText().Int(203).Int(2).Int(1).Int(16).Hex());
    const double copyQueue = Number(Call("ds_queue_create"));
    Call("ds_queue_read", {R(copyQueue), queueText});
    EXPECT_EQ(DsQueue_Table().Get(int32_t(copyQueue))->HeadIndex(), 1);
    // The size is tail minus head, 2 - 1 = 1, and the value left at the head is the second one
    // enqueued.
    EXPECT_EQ(Number(Call("ds_queue_size", {R(copyQueue)})), 1);
    EXPECT_EQ(Number(Call("ds_queue_head", {R(copyQueue)})), 2);

    const double priority = Number(Call("ds_priority_create"));
    Call("ds_priority_add", {R(priority), S("low"), R(1)});
    // The entry with the higher priority is added last, and the copy must still know which value
    // belongs to 9.
    Call("ds_priority_add", {R(priority), S("high"), R(9)});
    const double copyPriority = Number(Call("ds_priority_create"));
    Call("ds_priority_read", {R(copyPriority), Call("ds_priority_write", {R(priority)})});
    EXPECT_EQ(Text(Call("ds_priority_find_max", {R(copyPriority)})), "high");

    const double grid = NewGrid(2, 3);
    Call("ds_grid_set", {R(grid), R(1), R(0), S("x1y0")});
    Call("ds_grid_set", {R(grid), R(0), R(2), R(7)});
    const TV gridText = Call("ds_grid_write", {R(grid)});
    // Column by column: (0, 0), (0, 1), (0, 2) and then (1, 0).
    EXPECT_EQ(Text(gridText), HexText()
                                  .Int(603)
                                  .Int(2)
                                  .Int(3)
                                  .RealValue(0)
                                  .RealValue(0)
                                  .RealValue(7)
                                  .StrValue("x1y0")
                                  .RealValue(0)
                                  .RealValue(0)
                                  .Hex());
    // The target starts larger than the text's grid, so the read has to resize it to 2 by 3 and
    // not just fill cells.
    const double copyGrid = NewGrid(9, 9);
    Call("ds_grid_read", {R(copyGrid), gridText});
    EXPECT_EQ(Number(Call("ds_grid_width", {R(copyGrid)})), 2);
    EXPECT_EQ(Text(Call("ds_grid_get", {R(copyGrid), R(1), R(0)})), "x1y0");
    EXPECT_EQ(Number(Call("ds_grid_get", {R(copyGrid), R(0), R(2)})), 7);

    const double map = NewMap();
    Call("ds_map_read",
         {R(map), HexText().Int(402).Int(2).StrValue("k").RealValue(1).StrValue("k").RealValue(2).Value()});
    // The text repeats the key "k". This form keeps the first pair and ignores the second, so the
    // size is 1 and the value 1.
    EXPECT_EQ(Number(Call("ds_map_size", {R(map)})), 1);
    EXPECT_EQ(Number(Call("ds_map_find_value", {R(map), S("k")})), 1);
}

TEST_F(DsText, MapCharacterForm)
{
    // A pair is a flag digit, a colon, the key and the value. In the digit, 1 makes the key a
    // string and 2 the value, so 0 is two reals and 3 two strings. Reals are written highest byte
    // first, unlike in the binary form. In the last row the repeated key counts twice, and a
    // lookup finds the first pair.
    const struct {
        const char* text;
        double size;
        TV key;
        TV value;
    } cases[] = {
        {"3:6964,6F6B", 1, S("id"), S("ok")},
        {"0:3FF0000000000000,4000000000000000", 1, R(1), R(2)},
        // A lone last digit is ignored and missing low bytes are 0: the key's bits are 0x3F00...
        {"0:3FF,40", 1, R(std::ldexp(1.0, -15)), R(2)},
        {"1:61,4000000000000000,2:4000000000000000,62", 2, S("a"), R(2)},
        {"3:61,62,3:61,63", 2, S("a"), S("b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const double map = NewMap();
        Call("ds_map_read", {R(map), S(c.text)});
        EXPECT_EQ(Number(Call("ds_map_size", {R(map)})), c.size);
        // Looking up by key checks both halves: the 0x3F00 row has exponent 0x3F0 = 1008, and 1008
        // - 1023 = -15 gives the expected power of two.
        const TV value = Call("ds_map_find_value", {R(map), c.key});
        EXPECT_SAME_VALUE(value.get(), c.value.get());
    }
    EXPECT_EQ(Debug(), "");
    const double map = NewMap();
    Call("ds_map_read", {R(map), S("3:6964,6F6")});
    // The odd digit at the end is dropped, so 6F6 is read as the single byte 6F.
    EXPECT_EQ(Text(Call("ds_map_find_value", {R(map), S("id")})), "o");
    // These fail in different ways: G is not a hex digit, 7 is outside the flags 0 to 3, and the
    // last text has no value. The map holds a pair before the first of them, so a size of 0 means
    // it was emptied.
    for (const char* bad : {"3:69G4,6F6B", "7:61,62", "3:61"}) {
        SCOPED_TRACE(bad);
        Call("ds_map_read", {R(map), S(bad)});
        EXPECT_EQ(Number(Call("ds_map_size", {R(map)})), 0);
    }
}

TEST_F(DsText, WrongVersionChangesNothingButAMapIsEmptiedFirst)
{
    const std::string v304 = HexText().Int(304).Int(0).Hex();
    const double list = ListOf({R(1)});
    Call("ds_list_read", {R(list), S(v304.c_str())});
    // The list keeps its element, because the version is refused before the contents are touched.
    EXPECT_EQ(Number(Call("ds_list_size", {R(list)})), 1);

    const double map = NewMap();
    const double nested = NewList();
    // The map must own the nested list here, since its disappearance shows that the old contents
    // were really released.
    Call("ds_map_add_list", {R(map), S("l"), R(nested)});
    Call("ds_map_read", {R(map), S(v304.c_str())});
    EXPECT_EQ(Number(Call("ds_map_size", {R(map)})), 0);
    EXPECT_EQ(Number(Call("ds_exists", {R(nested), R(DS_KIND_LIST)})), 0);
    // An unknown version is passed over without a message, unlike a malformed text.
    EXPECT_EQ(Debug(), "");
    // A number in place of the text is accepted quietly, while undefined raises an error that
    // names the argument.
    EXPECT_EQ(Raised("ds_list_read", {R(list), R(5)}), "(no error)");
    EXPECT_EQ(Raised("ds_list_read", {R(list), TV::Undefined()}),
              "ds_list_read argument 2 incorrect type (undefined) expecting a String (PTGS)");
}

// Counts and lengths are checked against the bytes left before anything is made; a refused
// text leaves the container as it was.
TEST_F(DsText, TruncatedOrOversizedTextsAreRefusedWhole)
{
    // Queue rows list tail, head and capacity after the version. The two grid sizes are chosen to
    // deceive a plain product: 0x10000 times 0x10000 wraps to 0 in 32 bits, and -2 times -2 is a
    // harmless-looking 4. A legacy entry needs at least 4 + 8 + 4 = 16 bytes, so two of them do
    // not fit in the 16 that are left.
    const struct {
        const char* name;
        const char* builtin;
        HexText text;
    } cases[] = {
        {"list count beyond the values", "ds_list_read", HexText().Int(303).Int(5).RealValue(1)},
        {"list count 0xFFFFFFFF", "ds_list_read", HexText().Int(303).Int(-1).RealValue(1)},
        {"list count 0x7FFFFFFF", "ds_list_read", HexText().Int(303).Int(0x7FFFFFFF)},
        {"string length 0xFFFFFFFF", "ds_list_read", HexText().Int(303).Int(1).Int(VALUE_STRING).Int(-1).Int(0)},
        {"string longer than the text", "ds_list_read", HexText().Int(303).Int(1).Int(VALUE_STRING).Int(9).Int(0)},
        {"array count beyond the text", "ds_list_read", HexText().Int(303).Int(1).Int(VALUE_ARRAY).Int(1000)},
        {"real cut short", "ds_list_read", HexText().Int(303).Int(1).Int(VALUE_REAL).Int(0)},
        {"missing count", "ds_list_read", HexText().Int(303)},
        {"legacy values need sixteen bytes", "ds_stack_read", HexText().Int(103).Int(2).Int(0).Int(0).Int(0).Int(0)},
        {"queue head past tail", "ds_queue_read", HexText().Int(203).Int(1).Int(2).Int(2).RealValue(0).RealValue(0)},
        {"queue tail past capacity", "ds_queue_read",
         HexText().Int(203).Int(3).Int(0).Int(2).RealValue(0).RealValue(0)},
        {"queue negative head", "ds_queue_read", HexText().Int(203).Int(1).Int(-1).Int(1).RealValue(0)},
        {"grid product beyond 32 bits", "ds_grid_read", HexText().Int(603).Int(0x10000).Int(0x10000).RealValue(0)},
        {"grid negative width", "ds_grid_read", HexText().Int(603).Int(-2).Int(-2).RealValue(0)},
        {"grid cells missing", "ds_grid_read", HexText().Int(603).Int(2).Int(2).RealValue(0)},
        {"priority values missing", "ds_priority_read", HexText().Int(503).Int(1).RealValue(1)},
        {"map pair cut short", "ds_map_read", HexText().Int(403).Int(1).StrValue("k")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This cuts the kind out of the name by removing "ds_" and "_read", eight characters in
        // all: "ds_list_read" has 12, so 4 are taken and give "list".
        const std::string kind = std::string(c.builtin).substr(3, std::string(c.builtin).size() - 8);
        const double index = kind == "grid" ? NewGrid(1, 1) : Number(Call(("ds_" + kind + "_create").c_str()));
        // The written form stands in for the whole state of the container, so one comparison
        // serves every kind.
        const TV before = Call(("ds_" + kind + "_write").c_str(), {R(index)});
        const bool legacy = std::strcmp(c.name, "legacy values need sixteen bytes") == 0;
        if (legacy)
            Call(c.builtin, {R(index), c.text.Value(), R(1)});
        else
            Call(c.builtin, {R(index), c.text.Value()});
        EXPECT_EQ(Text(Call(("ds_" + kind + "_write").c_str(), {R(index)})), Text(before));
    }
    // One message is expected per row. A row that was accepted, or that reported twice, makes the
    // totals differ.
    std::string expected;
    for (size_t i = 0; i < std::size(cases); ++i) expected += kMalformed;
    EXPECT_EQ(Debug(), expected);
}

TEST_F(DsText, NestingDeeperThanTheLimitIsRefused)
{
    HexText deep = HexText().Int(303).Int(1);
    // Each step opens an array with one element, one level more than the limit allows.
    for (int i = 0; i < DS_TEXT_MAX_DEPTH + 1; ++i) deep.Int(VALUE_ARRAY).Int(1);
    // The innermost value completes the text, so no bytes are missing and the depth alone is the
    // reason for the refusal.
    deep.RealValue(1);
    const double list = ListOf({R(1)});
    Call("ds_list_read", {R(list), deep.Value()});
    // The element from before the read is still there, so the refusal came before the list was
    // changed.
    EXPECT_EQ(Number(Call("ds_list_find_value", {R(list), R(0)})), 1);
    EXPECT_EQ(Debug(), kMalformed);
}

} // namespace
