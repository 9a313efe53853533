// The JSON library: the lenient parser with its error codes and offsets, the value tree and its
// accessors, the member table's order and growth, and the serialiser's text.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"

namespace {

// A parsed tree (or the failure) with the serialised text, the parser's own output captured.
struct Parsed {
    // Standard output is captured around the parse alone, because the parser prints its error line
    // there and ErrorOffsetsAndMessage compares that text exactly. Nothing may return or throw
    // between the two capture calls, since gtest allows one capture of the stream at a time.
    explicit Parsed(const std::string& text)
    {
        testing::internal::CaptureStdout();
        // The parser is given no length, so the text ends at its first zero byte.
        tree = json_tokener_parse(text.c_str(), &error, &offset);
        output = testing::internal::GetCapturedStdout();
        // A failed parse is not serialised and shows as "(none)". The same placeholder stands in
        // when the serialiser returns null, so `written` is never built from a null pointer. A
        // parsed "null" has a null tree too, but comes back as the text "null".
        const char* back = error == json_tokener_success ? json_object_to_json_string(tree) : nullptr;
        written = back ? back : "(none)";
    }
    // Drops the one reference the parse handed over. The tree is null after a failure and after a
    // parsed "null", so the put has to accept null.
    ~Parsed() { json_object_put(tree); }
    // A copy would hold the same tree without a reference of its own, and the second destructor
    // would put it again.
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    json_object* tree = nullptr;
    // Neither this nor the -1 below is a result that a case expects, so a parse that left one of
    // them unwritten shows up as a mismatch.
    json_tokener_error error = json_tokener_continue;
    int32_t offset = -1;
    std::string output;
    std::string written;
};

struct ParseCase {
    const char* name;
    std::string text;
    json_tokener_error error;
    // Left empty in the failing rows, where it is not compared.
    std::string written; // the tree written back, for a success
};

// Runs each row through a fresh Parsed. A success is judged by its serialised text, which checks
// parser and writer together; a failure must give the exact code and leave no partial tree behind.
void CheckCases(const ParseCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const ParseCase& c = cases[i];
        // The expectations sit in this shared loop, so a failure's line number alone would not say
        // which row broke.
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        Parsed p(c.text);
        EXPECT_EQ(p.error, c.error);
        // Branches on the expected code, not the actual one. If a row that should succeed fails,
        // the comparison reports "(none)" against the wanted text.
        if (c.error == json_tokener_success) {
            EXPECT_EQ(p.written, c.written);
        } else
            EXPECT_EQ(p.tree, nullptr);
    }
}

TEST(JsonParse, LenientForms)
{
    const ParseCase cases[] = {
        {"single quotes", "'single'", json_tokener_success, "\"single\""},
        {"a double quote inside single quotes", "'a\"b'", json_tokener_success, "\"a\\\"b\""},
        {"a single quote inside double quotes", "\"a'b\"", json_tokener_success, "\"a'b\""},
        {"escaped single quote", "'a\\'b'", json_tokener_error_parse_string, ""},
        {"escaped single quote in double quotes", "\"a\\'b\"", json_tokener_error_parse_string, ""},
        {"NULL", "NULL", json_tokener_success, "null"},
        {"True", "True", json_tokener_success, "true"},
        {"FALSE", "FALSE", json_tokener_success, "false"},
        {"nul at the end", "nul", json_tokener_error_parse_eof, ""},
        {"nulx", "nulx", json_tokener_error_parse_null, ""},
        {"trux", "trux", json_tokener_error_parse_boolean, ""},
        {"trailing comma in an array", "[1,2,]", json_tokener_success, "[ 1, 2 ]"},
        {"trailing comma in an object", "{\"a\":1,}", json_tokener_success, "{ \"a\": 1 }"},
        {"leading comma", "[,1]", json_tokener_error_parse_unexpected, ""},
        {"comments", "/* c */ [1, // note\n2]", json_tokener_success, "[ 1, 2 ]"},
        {"text after the value", "12abc", json_tokener_success, "12"},
        {"garbage after an object", "{\"a\":1} garbage", json_tokener_success, "{ \"a\": 1 }"},
        {"a slash that opens no comment", "1 /x", json_tokener_error_parse_comment, ""},
        {"an open comment after the value", "1 /* open", json_tokener_success, "1"},
        {"an open comment inside an array", "[1 /* open", json_tokener_error_parse_eof, ""},
        {"single-quoted member names", "{'k':'v'}", json_tokener_success, "{ \"k\": \"v\" }"},
        {"missing colon", "{\"a\" 1}", json_tokener_error_parse_object_key_sep, ""},
        {"unquoted name", "{a:1}", json_tokener_error_parse_object_key_name, ""},
        {"missing comma in an object", "{\"a\":1 \"b\":2}", json_tokener_error_parse_object_value_sep, ""},
        {"missing comma in an array", "[1 2]", json_tokener_error_parse_array, ""},
        {"cut short", "[1,", json_tokener_error_parse_eof, ""},
        {"cut short after a value", "[1", json_tokener_error_parse_eof, ""},
        {"repeated keys keep the last", "{\"k\":1,\"k\":2}", json_tokener_success, "{ \"k\": 2 }"},
        {"a repeated key moves to the end", "{\"a\":1,\"b\":2,\"a\":3}", json_tokener_success,
         "{ \"b\": 2, \"a\": 3 }"},
    };
    // The array decays to a pointer in the call, so its length has to travel separately.
    CheckCases(cases, std::size(cases));
}

// An integer stays an int only while it fits 32 bits: 2147483647 is an int, 2147483648 a double. A
// point or an exponent makes a double whatever the value, so 1e3 is a double 1000.
TEST(JsonParse, Numbers)
{
    struct Case {
        const char* text;
        json_type type;
        double value;
    };
    // The later rows fix what a malformed or extreme number gives: the longest readable prefix
    // counts ("1e+" is 1, "1.5.2" is 1.5), overflow gives a signed infinity, and underflow gives
    // 0. None of these is an error.
    const Case cases[] = {
        {"2147483647", json_type_int, 2147483647.0},
        {"2147483648", json_type_double, 2147483648.0},
        {"-2147483649", json_type_double, -2147483649.0},
        {"1e3", json_type_double, 1000},
        {"1E3", json_type_double, 1000},
        {"-0", json_type_int, 0},
        {"01", json_type_int, 1},
        {"1-2", json_type_int, 1},
        {"1.5.2", json_type_double, 1.5},
        {"1e", json_type_double, 1},
        {"1e+", json_type_double, 1},
        {"99999999999999999999", json_type_double, 1e20},
        {"1e999", json_type_double, std::numeric_limits<double>::infinity()},
        {"-1e999", json_type_double, -std::numeric_limits<double>::infinity()},
        {"1e-999", json_type_double, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p(c.text);
        // A failed parse has no tree to ask for a type or value, so the test stops here instead of
        // adding misleading mismatches.
        ASSERT_EQ(p.error, json_tokener_success);
        EXPECT_EQ(json_object_get_type(p.tree), c.type);
        EXPECT_EQ(json_object_get_double(p.tree), c.value);
    }
    // A minus opens a number, so missing digits after it are a number error. A plus cannot open a
    // value, so it is an unexpected character.
    const ParseCase failures[] = {
        {"a lone minus", "-", json_tokener_error_parse_number, ""},
        {"a plus sign", "+1", json_tokener_error_parse_unexpected, ""},
        {"a point", "-.", json_tokener_error_parse_number, ""},
    };
    CheckCases(failures, std::size(failures));
}

// Short decimals are read without the library's conversion: every run must still give the
// double (and the int-or-double choice) that from_chars gives the longest prefix it reads.
TEST(JsonParse, NumbersReadAsTheirLongestPrefixReads)
{
    // Gives the expected answer from the standard library alone. Without a point or exponent it
    // goes through int64_t first, and that choice shows in the sign of zero: "-0" becomes integer
    // 0 and then +0.0, while "-0.0" is read as a double and stays negative.
    auto reference = [](const std::string& run, bool isDouble, double* value, bool* isInt32) {
        const char* end = run.data() + run.size();
        *isInt32 = false;
        if (!isDouble) {
            int64_t integer;
            // The integer path covers more than int32: "2147483648" converts here to the exact
            // double 2147483648.0, but with isInt32 false.
            if (std::from_chars(run.data(), end, integer).ec == std::errc()) {
                *isInt32 = integer >= INT32_MIN && integer <= INT32_MAX;
                *value = double(integer);
                return true;
            }
        }
        // from_chars stops at the first character that does not fit and still reports success, so
        // "1.5.2" yields 1.5. An integer too large for int64_t would also end up here.
        return std::from_chars(run.data(), end, *value).ec == std::errc();
    };
    // Several neighbours straddle a limit: the int32 bounds, 15 against 16 digits, and 15 against
    // 16 decimals. 999999999999999 is below 2^53 and exact as a double; 9999999999999999 is above
    // it and has to be rounded.
    std::vector<std::string> runs = {"0",
                                     "-0",
                                     "7",
                                     "-7",
                                     "0.0",
                                     "-0.0",
                                     "0.1",
                                     "-0.1",
                                     "123.450000",
                                     "2147483647",
                                     "2147483648",
                                     "-2147483648",
                                     "-2147483649",
                                     "999999999999999",
                                     "9999999999999999",
                                     "0.000000000000001",
                                     "0.0000000000000001",
                                     "1.0000000000000002",
                                     "00.5",
                                     "1.",
                                     "1.5.2",
                                     "1-2",
                                     "12e3",
                                     "4.35"};
    // A fixed seed makes the 2000 generated runs the same each time, so a failing one can be
    // reproduced.
    uint64_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the overflow is intended. The shift keeps
        // the top 31 bits, the better mixed ones in this kind of generator, and still leaves
        // enough range for the modulo by 1000000000 below.
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return seed >> 33;
    };
    for (int i = 0; i < 2000; ++i) {
        std::string digits = std::to_string(next() % 1000000000) + std::to_string(next() % 1000000);
        // The new length lies between 1 and the current one, so resize only cuts and never pads
        // with zero bytes.
        digits.resize(1 + next() % std::min<size_t>(digits.size(), 16));
        const size_t point = next() % (digits.size() + 1);
        // Position 0 and the position after the last digit add no point, which keeps some runs
        // integers. "12345" with point 2 becomes "12.345".
        if (point > 0 && point < digits.size()) digits.insert(point, ".");
        runs.push_back((next() % 2 ? "-" : "") + digits);
    }
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        // Json_ReadNumber does not work out the kind itself; it is told, by the presence of a
        // point or an exponent letter.
        const bool isDouble = run.find_first_of(".eE") != std::string::npos;
        double expected = 0;
        bool expectedInt32 = false;
        double value = 0;
        bool isInt32 = false;
        ASSERT_EQ(Json_ReadNumber(run.data(), run.size(), isDouble, &value, &isInt32),
                  reference(run, isDouble, &expected, &expectedInt32));
        // Compares bits, because == treats 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
        EXPECT_EQ(isInt32, expectedInt32);
    }
}

// Unicode escapes become UTF-8. A surrogate pair is joined first: d83d and de00 give 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600, the four bytes F0 9F 98 80. A surrogate without its partner is
// not an error but is written as three bytes of its own, so ED A0 BD is the lone d83d.
TEST(JsonParse, Escapes)
{
    const ParseCase cases[] = {
        {"lower-case \\u", "\"\\u00e9\"", json_tokener_success, "\"\xC3\xA9\""},
        {"upper-case \\u", "\"\\u00E9\"", json_tokener_success, "\"\xC3\xA9\""},
        {"a surrogate pair", "\"\\ud83d\\ude00\"", json_tokener_success, "\"\xF0\x9F\x98\x80\""},
        {"a surrogate pair in upper case", "\"\\uD83D\\uDE00!\"", json_tokener_success, "\"\xF0\x9F\x98\x80!\""},
        {"a lone high surrogate", "\"\\ud83dx\"", json_tokener_success, "\"\xED\xA0\xBDx\""},
        {"a high surrogate before another escape", "\"\\ud83d\\n\"", json_tokener_success, "\"\xED\xA0\xBD\\n\""},
        {"a lone low surrogate", "\"\\ude00\"", json_tokener_success, "\"\xED\xB8\x80\""},
        {"two high surrogates then a low", "\"\\ud800\\ud83d\\ude00\"", json_tokener_success,
         "\"\xED\xA0\x80\xF0\x9F\x98\x80\""},
        {"a surrogate pair in a member name", "{\"\\ud83d\\ude00\":1}", json_tokener_success,
         "{ \"\xF0\x9F\x98\x80\": 1 }"},
        {"\\u0000 ends the string", "\"a\\u0000b\"", json_tokener_success, "\"a\""},
        {"the short escapes", "\"\\b\\f\\n\\r\\t\\/\\\\\\\"\"", json_tokener_success,
         "\"\\b\\u000c\\n\\r\\t\\/\\\\\\\"\""},
        {"an unknown escape", "\"\\x\"", json_tokener_error_parse_string, ""},
        {"a bad digit", "\"\\u00g0\"", json_tokener_error_parse_string, ""},
        {"UTF-8 passes through", "\"\xE2\x82\xAC\"", json_tokener_success, "\"\xE2\x82\xAC\""},
    };
    CheckCases(cases, std::size(cases));
}

// Offsets count from 0, so the brace in "[1, }" is at 4. Text that ends between tokens reports its
// length, 3 for "[1,". Text that ends inside a string or a comment reports one more, 5 for the
// four characters of an open "abc.
TEST(JsonParse, ErrorOffsetsAndMessage)
{
    struct Case {
        const char* name;
        std::string text;
        json_tokener_error error;
        int32_t offset;
    };
    const Case cases[] = {
        {"empty text", "", json_tokener_error_parse_eof, 0},
        {"three spaces", "   ", json_tokener_error_parse_eof, 3},
        {"an open string counts its terminator", "\"abc", json_tokener_error_parse_eof, 5},
        {"an open comment before the value", "/* x", json_tokener_error_parse_eof, 5},
        {"an unexpected character", "[1, }", json_tokener_error_parse_unexpected, 4},
        {"cut short after a comma", "[1,", json_tokener_error_parse_eof, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed p(c.text);
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(p.offset, c.offset);
        // The whole captured output is compared, so the parser has to print exactly this one line,
        // newline included, and nothing besides.
        EXPECT_EQ(p.output, std::string("json_tokener_parse_ex: error ") + json_tokener_error_desc(c.error) +
                                " at offset " + std::to_string(c.offset) + "\n");
    }
}

// The outermost container is at depth 0, so 127 arrays put the number at depth 127, which is
// accepted, and 128 put it at 128, which is refused.
TEST(JsonParse, NestingDepth)
{
    for (int depth : {127, 128}) {
        SCOPED_TRACE(depth);
        std::string text = std::string(size_t(depth), '[') + "1" + std::string(size_t(depth), ']');
        Parsed p(text);
        EXPECT_EQ(p.error, depth == 127 ? json_tokener_success : json_tokener_error_depth);
    }
    // With nothing inside the innermost of 128 arrays, the deepest value is that array itself, at
    // depth 127, and the text parses.
    Parsed emptyInnermost(std::string(128, '[') + std::string(128, ']'));
    EXPECT_EQ(emptyInnermost.error, json_tokener_success);
    std::string objects;
    // Objects count towards the limit as arrays do: 128 of them put the number at depth 128.
    for (int i = 0; i < 128; ++i) objects += "{\"a\":";
    Parsed deepObjects(objects + "1" + std::string(128, '}'));
    EXPECT_EQ(deepObjects.error, json_tokener_error_depth);
    // The brackets are never closed, yet the depth error is wanted and not the end-of-text one:
    // the limit has to stop the descent long before the text runs out.
    Parsed deep(std::string(100000, '['));
    EXPECT_EQ(deep.error, json_tokener_error_depth);
}

// A successful parse can give a null tree, so callers have to look at the error code to tell a
// JSON null from a failure.
TEST(JsonParse, NullGivesAMissingValue)
{
    Parsed p("null");
    EXPECT_EQ(p.error, json_tokener_success);
    EXPECT_EQ(p.tree, nullptr);
    EXPECT_EQ(std::string(json_object_to_json_string(nullptr)), "null");
}

TEST(JsonWrite, Doubles)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {5, "5.0"},
        {-0.0, "-0.0"},
        {0.5, "0.5"},
        {3, "3.0"},
        {0.1, "0.10000000000000000555111512312578"},
        {1e20, "100000000000000000000.0"},
        {1e40, "1.0000000000000000303786028427004e+40"},
        {1e-5, "1.0000000000000000818030539140313e-05"},
        {std::numeric_limits<double>::quiet_NaN(), "\"nan\""},
        {std::numeric_limits<double>::infinity(), "\"infinity\""},
        {-std::numeric_limits<double>::infinity(), "\"-infinity\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        json_object* value = json_object_new_double(c.value);
        // The text is read before the put and is not freed by the caller.
        EXPECT_STREQ(json_object_to_json_string(value), c.text);
        json_object_put(value);
    }
    // The int 3 has no ".0", so the written text keeps the difference between an int and the
    // double 3.
    json_object* three = json_object_new_int(3);
    EXPECT_STREQ(json_object_to_json_string(three), "3");
    json_object_put(three);
}

TEST(JsonWrite, ContainersAndEscapes)
{
    json_object* array = json_object_new_array();
    EXPECT_STREQ(json_object_to_json_string(array), "[ ]");
    json_object_array_add(array, json_object_new_int(1));
    json_object_array_add(array, json_object_new_int(2));
    // A null pointer and an explicit null value are two ways to store the same thing: both take up
    // an element and both are written as null.
    json_object_array_add(array, nullptr);
    json_object_array_add(array, json_object_new_null());
    EXPECT_STREQ(json_object_to_json_string(array), "[ 1, 2, null, null ]");
    EXPECT_EQ(json_object_array_length(array), 4);
    // Index 4 is one past the last element and gives null, the same result as a stored null
    // pointer. The length tells the two apart.
    EXPECT_EQ(json_object_array_get_idx(array, 4), nullptr);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(array, 1)), 2);
    // Only the container is put. The references to the elements were handed over with the adds.
    json_object_put(array);

    json_object* object = json_object_new_object();
    EXPECT_STREQ(json_object_to_json_string(object), "{ }");
    json_object_object_add(object, "a", json_object_new_int(1));
    json_object_object_add(object, "b", json_object_new_boolean(true));
    json_object_object_add(object, "s", json_object_new_string("\t/\f\xC3\xA9\x01\x7F"));
    EXPECT_STREQ(json_object_to_json_string(object),
                 "{ \"a\": 1, \"b\": true, \"s\": \"\\t\\/\\u000c\xC3\xA9\\u0001\x7F\" }");
    EXPECT_EQ(json_object_object_get(object, "missing"), nullptr);
    // Asked for the string of something that is not a string, the accessor gives its JSON text.
    EXPECT_STREQ(json_object_get_string(object), json_object_to_json_string(object));
    json_object_put(object);
}

// The writer's limit matches the parser's: a number at depth 127 is written and can be read back,
// while one at depth 128 makes the whole result null, not a shortened text.
TEST(JsonWrite, TreesDeeperThanTheLimitAreNotWritten)
{
    // n nested arrays around a number put the number at depth n.
    for (int levels : {127, 128}) {
        SCOPED_TRACE(levels);
        json_object* root = json_object_new_array();
        json_object* inner = root;
        // Starts at 1 because the root is already the first level. `inner` stays usable after the
        // add, since the array now belongs to the tree that `root` holds.
        for (int i = 1; i < levels; ++i) {
            json_object* next = json_object_new_array();
            json_object_array_add(inner, next);
            inner = next;
        }
        json_object_array_add(inner, json_object_new_int(1));
        const char* text = json_object_to_json_string(root);
        if (levels == 127) {
            ASSERT_NE(text, nullptr);
            Parsed back(text);
            EXPECT_EQ(back.error, json_tokener_success);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        json_object_put(root);
    }
}

// Conversions never fail; they settle for a value. Doubles are cut towards zero (-2.75 gives -2),
// 1e300 stops at the int32 maximum, and NaN becomes 0. Strings give their leading number, " 12.5x"
// being 12 or 12.5, and count as true when not empty, so "abc" is true yet 0.
TEST(JsonValues, Accessors)
{
    struct Case {
        const char* name;
        json_object* value;
        bool boolean;
        int32_t integer;
        double real;
    };
    const Case cases[] = {
        {"missing", nullptr, false, 0, 0},
        {"true", json_object_new_boolean(true), true, 1, 1},
        {"int", json_object_new_int(-7), true, -7, -7},
        {"double", json_object_new_double(-2.75), true, -2, -2.75},
        {"huge double", json_object_new_double(1e300), true, 2147483647, 1e300},
        {"NaN", json_object_new_double(std::nan("")), true, 0, std::nan("")},
        {"numeric string", json_object_new_string(" 12.5x"), true, 12, 12.5},
        {"signed string", json_object_new_string("+3"), true, 3, 3},
        {"empty string", json_object_new_string(""), false, 0, 0},
        {"word", json_object_new_string("abc"), true, 0, 0},
        {"array", json_object_new_array(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_object_get_boolean(c.value), c.boolean);
        EXPECT_EQ(json_object_get_int(c.value), c.integer);
        // NaN is unequal to itself, so an equality check could not pass for it.
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(json_object_get_double(c.value)));
        else
            EXPECT_EQ(json_object_get_double(c.value), c.real);
        json_object_put(c.value);
    }
    json_object* text = json_object_new_string("x");
    EXPECT_STREQ(json_object_get_string(text), "x");
    EXPECT_EQ(json_object_get_string(nullptr), nullptr);
    // json_object_get hands back the same pointer with one more reference, which is why two puts
    // follow.
    EXPECT_EQ(json_object_get(text), text);
    json_object_put(text);
    json_object_put(text);
}

// The table grows on an add that finds it more than two thirds full. Of 16 slots that is 10.67:
// the eleventh member (i == 10) still fits, and the twelfth finds 11 present and doubles the
// table. Of 32 it is 21.33, so the 23rd member (i == 22) takes it to 64, where 40 members stay
// below 42.67.
TEST(JsonMemberTable, KeepsInsertionOrderAndGrowsAtTwoThirds)
{
    json_object* object = json_object_new_object();
    // Fetched once and read after each growth, so the table has to stay at the same address while
    // its slots are replaced.
    lh_table* table = json_object_get_object(object);
    std::string expected = "{";
    for (int i = 0; i < 40; ++i) {
        // 7 and 40 share no factor, so the 40 keys come up once each but out of order: k0, k7, k14
        // and so on to k35, then k2. Output sorted by key would not match.
        std::string key = "k" + std::to_string((i * 7) % 40);
        json_object_object_add(object, key.c_str(), json_object_new_int(i));
        if (i == 10) {
            EXPECT_EQ(table->size, 16);
        }
        if (i == 11) {
            EXPECT_EQ(table->size, 32);
        }
        if (i == 22) {
            EXPECT_EQ(table->size, 64);
        }
        expected += std::string(i ? "," : "") + " \"" + key + "\": " + std::to_string(i);
    }
    EXPECT_EQ(json_object_to_json_string(object), expected + " }");
    // Replacing members over and over leaves freed slots behind; lookups still end.
    for (int i = 0; i < 1000; ++i) json_object_object_add(object, "k3", json_object_new_int(i));
    EXPECT_EQ(json_object_get_int(json_object_object_get(object, "k3")), 999);
    // A search for a present key ends at the match; one for an absent key has to find its own end
    // among the slots, so this is the harder check.
    EXPECT_EQ(json_object_object_get(object, "absent"), nullptr);
    // A thousand replacements of one key leave the member count unchanged.
    EXPECT_EQ(table->count, 40);
    json_object_put(object);
}

// One formatted write of 302 characters meets a buffer of 32, so a single doubling is not enough
// and growth has to follow the length needed.
TEST(JsonPrintbuf, GrowsAndFormats)
{
    printbuf* pb = printbuf_new();
    EXPECT_EQ(pb->size, 32);
    std::string big(300, 'x');
    EXPECT_EQ(sprintbuf(pb, "%s-%d", big.c_str(), 7), 302);
    EXPECT_EQ(std::string(pb->buf), big + "-7");
    // The return value is the number of bytes appended, while bpos is the running total: 302 + 2 =
    // 304.
    EXPECT_EQ(printbuf_memappend(pb, "ab", 2), 2);
    EXPECT_EQ(pb->bpos, 304);
    printbuf_reset(pb);
    // After a reset the buffer has to be terminated again, or the old text would still be
    // readable.
    EXPECT_STREQ(pb->buf, "");
    printbuf_free(pb);
}

} // namespace
