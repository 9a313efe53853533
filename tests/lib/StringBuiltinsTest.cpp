// The string built-ins: characters and bytes by 1-based position, cutting, searching, replacing,
// case mapping, formatting, and text that ends inside a multi-byte sequence.

#include "lib/StringBuiltins.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "MathTestSupport.h"
#include "core/MemoryManager.h"

namespace {

using StringBuiltinsTest = LibFixture;

TV R(double d)
{
    return TV::Real(d);
}

// One call of a built-in whose result is compared as text, byte for byte, so expected values
// outside ASCII are written as escaped UTF-8.
struct TextCase {
    const char* name;
    std::vector<TV> args;
    std::string expected;
};

struct NumberCase {
    const char* name;
    std::vector<TV> args;
    double expected;
};

std::string Describe(const char* name, const std::vector<TV>& args)
{
    std::string text = name;
    for (const TV& arg : args) text += " " + DescribeValue(arg.get());
    return text;
}

// The rows are taken by value, which gives CallWith an argument list that is not const.
void ExpectTexts(std::vector<TextCase> cases)
{
    for (TextCase& c : cases) {
        SCOPED_TRACE(Describe(c.name, c.args));
        EXPECT_EQ(LibFixture::Text(LibFixture::CallWith(c.name, c.args)), c.expected);
    }
}

void ExpectNumbers(std::vector<NumberCase> cases)
{
    for (NumberCase& c : cases) {
        SCOPED_TRACE(Describe(c.name, c.args));
        const TV result = LibFixture::CallWith(c.name, c.args);
        // The kind is checked before val is read, since val means something only for a real. A
        // failed assert leaves this helper, so the remaining rows are skipped while the calling
        // test goes on.
        ASSERT_EQ(result.get()->Kind(), VALUE_REAL);
        EXPECT_EQ(result.get()->val, c.expected);
    }
}

// Five characters in six bytes: the second character takes bytes 2 and 3, so the first "l" is
// character 3 but byte 4. Results that mix up the two counts differ by one.
const char* const kHello = "h\xC3\xA9llo"; // 'héllo'

} // namespace

TEST_F(StringBuiltinsTest, CharactersAndBytesByPosition)
{
    // string_char_at treats positions below 1 as 1 and gives "" past the end. chr writes UTF-8, so
    // 233 takes two bytes, while ansi_char writes the single byte 0xE9. Setting a byte to 0 ends
    // the text there, and only the low eight bits count: 0x158 stores 0x58, which is "X".
    ExpectTexts({
        {"string_char_at", {Str(kHello), R(0)}, "h"},
        {"string_char_at", {Str(kHello), R(1)}, "h"},
        {"string_char_at", {Str(kHello), R(-5)}, "h"},
        {"string_char_at", {Str(kHello), R(2)}, "\xC3\xA9"},
        {"string_char_at", {Str(kHello), R(6)}, ""},
        {"string_char_at", {Str(""), R(1)}, ""},
        {"chr", {R(233)}, "\xC3\xA9"},
        {"chr", {R(-1)}, "\x7F"},
        {"chr", {R(0)}, ""},
        {"chr", {R(0x1F600)}, "\xF0\x9F\x98\x80"},
        {"ansi_char", {R(233)}, "\xE9"},
        {"ansi_char", {R(0)}, ""},
        {"string_set_byte_at", {Str("abc"), R(2), R(0)}, "a"},
        {"string_set_byte_at", {Str("abc"), R(2), R(0x158)}, "aXc"},
    });
    // string_byte_at holds the position within the text, so 99 reads the last byte, "c", whose
    // code happens to be 99 as well. string_ord_at doesn't do this and answers -1 past the end,
    // while ord of an empty text is 0.
    ExpectNumbers({
        {"string_ord_at", {Str(kHello), R(2)}, 233},
        {"string_ord_at", {Str(kHello), R(9)}, -1},
        {"string_length", {Str(kHello)}, 5},
        {"string_byte_length", {Str(kHello)}, 6},
        {"string_length", {R(12.5)}, 5}, // the text '12.50'
        {"string_byte_at", {Str("abc"), R(0)}, 97},
        {"string_byte_at", {Str("abc"), R(99)}, 99},
        {"string_byte_at", {Str(""), R(1)}, 0},
        {"ord", {Str("\xC3\xA9t\xC3\xA9")}, 233},
        {"ord", {Str("")}, 0},
    });
    // The fast variant takes a bare C string and must agree with the built-in, also in giving 0
    // for an empty text.
    EXPECT_EQ(Math_StringByteAt_Fast("abc", 2), 98.0);
    EXPECT_EQ(Math_StringByteAt_Fast("", 1), 0.0);
}

TEST_F(StringBuiltinsTest, SetByteOutsideTheTextRaisesAndLeavesACopy)
{
    // Positions are not moved into range here as string_byte_at does: both 4 and 0 raise for a
    // text of three bytes.
    EXPECT_EQ(Raised("string_set_byte_at", {Str("abc"), R(4), R(65)}),
              "string_set_byte_at : index beyond end of string");
    EXPECT_EQ(Raised("string_set_byte_at", {Str("abc"), R(0), R(65)}),
              "string_set_byte_at : index beyond end of string");
    // With errors suppressed until the end of the test, the call returns after raising and its
    // result can be looked at.
    ErrorSuppressionScope quiet;
    EXPECT_EQ(Text(Call("string_set_byte_at", {Str("abc"), R(4), R(65)})), "abc");
}

TEST_F(StringBuiltinsTest, CuttingAndJoining)
{
    // string_copy moves a start below 1 to 1 and cuts a count that runs past the end, but
    // string_delete with position 0 changes nothing. string_insert puts the text before the given
    // position: 2 gives "aXYbc", 0 means the front and 10 the end. Counts are in characters, so
    // two from position 2 of the accented text are three bytes. A number is turned into text
    // first: 1234567890 from 2 for 4 gives "2345".
    ExpectTexts({
        {"string_copy", {Str("abcdef"), R(0), R(3)}, "abc"},
        {"string_copy", {Str("abcdef"), R(3), R(-1)}, ""},
        {"string_copy", {Str("abcdef"), R(5), R(10)}, "ef"},
        {"string_copy", {Str("abcdef"), R(40), R(2)}, ""},
        {"string_copy", {Str(kHello), R(2), R(2)}, "\xC3\xA9l"},
        {"string_copy",
         {Str("ab\xC0\x80"
              "cd"),
          R(1), R(4)},
         "ab"}, // a sequence that decodes to 0 ends the run
        // ASCII is passed eight bytes at a time: runs that end, and characters that start, inside
        // such a stretch.
        {"string_copy", {Str("0123456789abcdef\xC3\xA9ghij"), R(17), R(3)}, "\xC3\xA9gh"},
        {"string_copy", {Str("0123456789abcdef0123456789"), R(3), R(17)}, "23456789abcdef012"},
        {"string_copy",
         {Str("\xC3\xA9"
              "0123456789abcdef"),
          R(2), R(100)},
         "0123456789abcdef"},
        {"string_copy",
         {Str("0123456789ab\xC0\x80"
              "cdefghijklmnop"),
          R(5), R(20)},
         "456789ab"},
        {"string_copy", {R(1234567890), R(2), R(4)}, "2345"},
        {"string_delete", {Str("abcdef"), R(2), R(3)}, "aef"},
        {"string_delete", {Str("abcdef"), R(5), R(10)}, "abcd"},
        {"string_delete", {Str("abcdef"), R(0), R(2)}, "abcdef"},
        {"string_delete", {Str("abcdef"), R(7), R(1)}, "abcdef"},
        {"string_delete", {Str("abcdef"), R(2), R(0)}, "abcdef"},
        {"string_delete", {Str(kHello), R(1), R(2)}, "llo"},
        {"string_insert", {Str("XY"), Str("abc"), R(0)}, "XYabc"},
        {"string_insert", {Str("XY"), Str("abc"), R(10)}, "abcXY"},
        {"string_insert", {Str("XY"), Str("abc"), R(2)}, "aXYbc"},
        {"string_repeat", {Str("ab"), R(3)}, "ababab"},
        {"string_repeat", {Str("ab"), R(0)}, ""},
        {"string_repeat", {Str(""), R(1000000)}, ""},
    });
}

// A string whose length takes in zero bytes (made from bytes): its text ends at the first one.
TEST_F(StringBuiltinsTest, CopyingStopsAtAZeroByteInsideTheLength)
{
    // Goes through the call that takes a length, because a plain C string would end at the first
    // zero byte and the case could not be built.
    auto bytes = [](std::string_view text) {
        TV value;
        RValue_SetStringBytes(value.get(), text.data(), text.size());
        return value;
    };
    using namespace std::string_view_literals;
    // A start beyond the zero gives "" even when it lies within the stored length, as position 4
    // of "ab\0cd" does. A lead byte followed by the zero counts as a character of its own, so
    // "a\xC3" is copied whole and the zero is not swallowed as its second byte.
    ExpectTexts({
        {"string_copy", {bytes("ab\0cd"sv), R(1), R(4)}, "ab"},
        {"string_copy", {bytes("ab\0cd"sv), R(4), R(2)}, ""},
        {"string_copy",
         {bytes("0123\0"
                "56789abcdefghijklmn"sv),
          R(2), R(12)},
         "123"},
        {"string_copy", {bytes("0123456789abcdef\0ghijklmnopqrstuvwx"sv), R(3), R(30)}, "23456789abcdef"},
        {"string_copy", {bytes("a\xC3\0bc"sv), R(1), R(3)}, "a\xC3"},
        {"string_copy", {bytes("a\xC3\0bc"sv), R(3), R(2)}, ""},
        {"string_copy", {bytes("\xC3\xA9\0\xC3\xA9"sv), R(2), R(2)}, ""},
    });
}

TEST_F(StringBuiltinsTest, Searching)
{
    // Answers are character positions, with 0 for not found. string_pos_ext starts after the given
    // position: from 2 in "abcb" it skips the "b" at 2 and finds the one at 4. string_last_pos_ext
    // looks backwards and includes its start. string_count counts overlaps, so "aa" is in "aaaa"
    // at 1, 2 and 3. An empty search text gives 0 in string_pos but the text length in
    // string_last_pos and string_count.
    ExpectNumbers({
        {"string_pos", {Str(""), Str("abc")}, 0},
        {"string_pos", {Str("c"), Str("")}, 0},
        {"string_pos", {Str("c"), Str("abc")}, 3},
        {"string_pos", {Str("l"), Str(kHello)}, 3},
        {"string_pos", {Str("x"), Str("abc")}, 0},
        {"string_pos_ext", {Str("b"), Str("abcb"), R(2)}, 4},
        {"string_pos_ext", {Str("a"), Str("abc"), R(-1)}, 0},
        {"string_pos_ext", {Str(""), Str("abc"), R(1)}, 2},
        {"string_pos_ext", {Str(""), Str("abc"), R(3)}, 0},
        {"string_last_pos", {Str("b"), Str("abcb")}, 4},
        {"string_last_pos", {Str(""), Str("abc")}, 3},
        {"string_last_pos", {Str("l"), Str(kHello)}, 4},
        {"string_last_pos", {Str("b"), Str("")}, 0},
        {"string_last_pos_ext", {Str("b"), Str("abcb"), R(3)}, 2},
        {"string_last_pos_ext", {Str("a"), Str("abc"), R(0)}, 0},
        {"string_last_pos_ext", {Str("abcd"), Str("abc"), R(3)}, 0},
        {"string_last_pos_ext", {Str("bc"), Str("abcbc"), R(9)}, 4},
        {"string_count", {Str("aa"), Str("aaaa")}, 3},
        {"string_count", {Str("\xC3\xA9"), Str("\xC3\xA9\xC3\xA9")}, 2},
        {"string_count", {Str(""), Str("abc")}, 3},
        {"string_count", {Str("x"), Str("")}, 0},
    });
}

TEST_F(StringBuiltinsTest, Replacing)
{
    // Matches are taken from the left without overlap: in "aaa" the first two letters become "b"
    // and the last stays, giving "ba". An empty search text changes nothing. In the last row the
    // bytes E0 80 81 decode to 1, which comes back as the single byte 01.
    ExpectTexts({
        {"string_replace_all", {Str("aaa"), Str("aa"), Str("b")}, "ba"},
        {"string_replace", {Str("abab"), Str("b"), Str("")}, "aab"},
        {"string_replace_all", {Str("abc"), Str(""), Str("x")}, "abc"},
        {"string_replace_all", {Str(kHello), Str("l"), Str("L")}, "h\xC3\xA9LLo"},
        {"string_replace", {Str("xyz"), Str("q"), Str("r")}, "xyz"},
        // Characters that are not replaced are written again in their standard encoding.
        {"string_replace_all", {Str("a\xE0\x80\x81z"), Str("z"), Str("!")}, "a\x01!"},
    });
}

TEST_F(StringBuiltinsTest, CaseMappingUsesUnicodeLettersWithoutTouchingTheProcessLocale)
{
    // The case functions cover letters beyond ASCII, but the filters do not: string_letters and
    // string_lettersdigits drop the accented letter in the same way as the hyphen.
    ExpectTexts({
        {"string_lower",
         {Str("\xC3\x80"
              "B")},
         "\xC3\xA0"
         "b"}, // 'ÀB' -> 'àb'
        {"string_upper",
         {Str("\xC3\xA0"
              "b")},
         "\xC3\x80"
         "B"}, // 'àb' -> 'ÀB'
        {"string_upper",
         {Str("stra\xC3\x9F"
              "e")},
         "STRA\xC3\x9F"
         "E"},                                                           // ß has no one-letter capital
        {"string_lower", {Str("\xCE\xA3\xCE\xA9")}, "\xCF\x83\xCF\x89"}, // 'ΣΩ' -> 'σω'
        {"string_upper", {Str("\xF0\x9D\x90\x9A")}, "\xF0\x9D\x90\x9A"}, // above U+FFFF: unchanged
        {"string_lower", {Str("\xF0\x90\x90\x80")}, "\xF0\x90\x90\x80"}, // Deseret capital: unchanged
        {"string_letters", {Str("a1\xC3\xA9-B2")}, "aB"},
        {"string_digits", {Str("a1\xC3\xA9-B2")}, "12"},
        {"string_lettersdigits", {Str("a1\xC3\xA9-B2")}, "a1B2"},
    });
    // Passing null only asks for the current locale. A program starts in "C", so another name here
    // would mean that something had changed it.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

namespace {

// "%.2f" of d, as the conversion of a real that is not whole writes it.
std::string Fixed2(double d)
{
    // 1e300 has 301 digits before the point, so with the point and two decimals it needs 304
    // characters and fits.
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", d);
    return text;
}

} // namespace

TEST_F(StringBuiltinsTest, FormatAndConversion)
{
    // The second argument of string_format counts the places before the point: 3 and 2 make a
    // field of 3 + 1 + 2 = 6, hence two leading spaces. Negative values act as 0. A whole real is
    // written without decimals only while it fits a signed 64-bit integer: -2^63 just fits, 2^63
    // is one too large and gets ".00".
    ExpectTexts({
        {"string_format", {R(3.14159), R(3), R(2)}, "  3.14"},
        {"string_format", {R(-2), R(0), R(0)}, "-2"},
        {"string_format", {R(12345.6), R(1), R(1)}, "12345.6"},
        {"string_format", {Str("text"), R(5), R(5)}, "text"},
        {"string_format", {R(1.5), R(-4), R(-1)}, "2"},
        {"string", {R(2)}, "2"},
        {"string", {R(2.5)}, "2.50"},
        {"string", {R(-0.0)}, "0"},
        {"string", {R(-9223372036854775808.0)}, "-9223372036854775808"},
        {"string", {R(9223372036854775808.0)}, "9223372036854775808.00"},
        {"string", {R(1e300)}, Fixed2(1e300)},
        {"string", {R(-1.0 / 0.0)}, "-inf"},
        {"string", {TV::Int32(-2147483647 - 1)}, "-2147483648"},
        {"string", {TV::Int32(7)}, "7"},
        {"string", {TV::Int64(-9223372036854775807LL - 1)}, "-9223372036854775808"},
        {"string", {TV::Int64(9223372036854775807LL)}, "9223372036854775807"},
        {"string", {TV::Undefined()}, "undefined"},
        {"string", {TV::Bool(1)}, "1"},
        {"string", {Array({R(1), Str("a")})}, "[ 1,\"a\" ]"},
    });
    // No fixed buffer: a wide field or a huge number comes back whole.
    const std::string wide = Text(Call("string_format", {R(1), R(300), R(2)}));
    // 300 places, the point and two decimals make 303.
    EXPECT_EQ(wide.size(), 303u);
    EXPECT_EQ(wide.substr(wide.size() - 4), "1.00");
    EXPECT_EQ(Text(Call("string_format", {R(1e300), R(0), R(0)})).size(), 301u);
    // A width of two billion must raise an error before any attempt to build such a text.
    EXPECT_EQ(Raised("string_format", {R(1), R(2000000000), R(0)}), "string_format :: field is too wide");
    // Unset is not the same as undefined, which converts to the word "undefined" above.
    EXPECT_EQ(Raised("string", {TV::Unset()}), "STRING argument is unset");
}

TEST_F(StringBuiltinsTest, HashToNewlineKeepsEscapedHashes)
{
    // A hash becomes two characters, carriage return and line feed. A hash after a backslash
    // stays, and so does the backslash. Only the one character before the hash is looked at: two
    // backslashes do not cancel each other, so the third row comes back unchanged.
    ExpectTexts({
        {"string_hash_to_newline", {Str("a#b\\#c")}, "a\r\nb\\#c"},
        {"string_hash_to_newline", {Str("#")}, "\r\n"},
        {"string_hash_to_newline", {Str("\\\\#")}, "\\\\#"},
        {"string_hash_to_newline", {Str("")}, ""},
        {"string_hash_to_newline", {R(12)}, "12"},
    });
}

TEST_F(StringBuiltinsTest, TextCutInsideASequenceIsNeverReadPastItsEnd)
{
    // Each text ends with the lead byte of a longer sequence and nothing after it; the
    // sanitiser catches any read beyond the copy made here.
    for (const char* cut : {"ab\xC3", "ab\xE2\x82", "ab\xF0\x9F\x98", "\xF4"}) {
        SCOPED_TRACE(cut);
        const std::string text(cut);
        const TV value = Str(text.c_str());
        const double length = Real(Call("string_length", {value}));
        // The leftover bytes of a cut sequence count as one character, however many there are:
        // "a", "b" and the remainder make 3, and the text of a single lead byte makes 1.
        EXPECT_EQ(length, text[0] == 'a' ? 3.0 : 1.0);
        // Asking for more than there is must give back the cut bytes as they are, neither dropped
        // nor replaced.
        EXPECT_EQ(Text(Call("string_copy", {value, R(1), R(10)})), text);
        EXPECT_EQ(Real(Call("string_pos", {Str("z"), value})), 0.0);
        EXPECT_FALSE(Text(Call("string_char_at", {value, R(length)})).empty());
        // Counting an empty text gives the number of characters, so this walks the text by another
        // route and must reach the same length.
        EXPECT_EQ(Real(Call("string_count", {Str(""), value})), length);
        // The results of these four calls are not compared; they run so that their reads and
        // writes at the cut end are exercised.
        Call("string_upper", {value});
        Call("string_last_pos", {Str("b"), value});
        Call("string_insert", {Str("x"), value, R(99)});
        Call("string_replace_all", {value, Str("b"), Str("")});
    }
}

TEST_F(StringBuiltinsTest, WrongKindsNameTheBuiltin)
{
    // The message gives the built-in, the argument counted from 1, the kind found and the kind
    // wanted. A number is accepted where a string is wanted, as string_length of 12.5 shows, but
    // undefined is not.
    EXPECT_EQ(Raised("string_length", {TV::Undefined()}),
              "string_length argument 1 incorrect type (undefined) expecting a String (PTGS)");
    EXPECT_EQ(Raised("string_copy", {Str("a"), Str("x"), R(1)}),
              "string_copy argument 2 incorrect type (string) expecting a Number (PTGI32)");
}

TEST_F(StringBuiltinsTest, ValueToNewStringHandsOverAShrunkCopy)
{
    const TV value = Array({R(1), R(2)});
    // The caller owns the returned text and has to give it back through MemoryManager::Free, the
    // allocator it came from, and not through delete or free.
    char* text = Value_ToNewString(value.get(), 1);
    EXPECT_STREQ(text, "[ 1,2 ]");
    MemoryManager::Free(text);
}
