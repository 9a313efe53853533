// The library's CSV reader: cells and rows, line breaks, quotes, other delimiters; and the text
// containment test the identification scripts use.

#include "GamepadDatabaseTestSupport.h"

#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Read runs the library's reader and copies its array of arrays into nested vectors, so that a
// whole result can be compared in one expectation.
class CsvToArray : public GamepadDatabaseTest {
protected:
    // Leaving out cell and quote passes undefined, which makes the reader fall back on its own
    // delimiters.
    Rows Read(const Value& text, const Value& cell = Undefined(), const Value& quote = Undefined())
    {
        const Value rows = Run(twl_Script___input_csv_to_array, text, cell, quote);
        Rows read;
        for (int32_t r = 0; r < Call(f_array_length, nullptr, nullptr, rows).ToInt32(); ++r)
            read.push_back(Texts(rows.At(r)));
        return read;
    }
};

TEST_F(CsvToArray, TheTextsRowsAndCells)
{
    struct Case {
        const char* text;
        Rows rows;
    };
    // Empty cells are kept at the start and in the middle of a row, but one at the end is dropped:
    // "a,b," gives two cells. Blank lines vanish between rows, yet one at the very start gives a
    // row with an empty cell. Doubled quotes become one even in an unquoted cell. A quote left
    // open takes the rest of the text, opening mark included, as one cell; if that text ends in a
    // line break or a comma, the cell is dropped.
    const Case cases[] = {
        {"", {{""}}},
        {"a,b", {{"a", "b"}}},
        {"a,b\n", {{"a", "b"}}},
        {"a,b\r\n", {{"a", "b"}}},
        {"a,b\n\rc", {{"a", "b"}, {"c"}}},
        {"a,,b", {{"a", "", "b"}}},
        {",a", {{"", "a"}}},
        {"a,b,", {{"a", "b"}}},
        {"a,b,\n", {{"a", "b"}}},
        {"a\n\n\r\n\nb\n", {{"a"}, {"b"}}},
        {"\na", {{""}, {"a"}}},
        {"\"a,b\",c", {{"a,b", "c"}}},
        {"\"a\nb\"\nc", {{"a\nb"}, {"c"}}},
        {"say \"\"hi\"\",x", {{"say \"hi\"", "x"}}},
        {"\"a \"\"q\"\" b\"", {{"a \"q\" b"}}},
        {"\"", {{""}}},
        {"a,\"b,c\nd", {{"a", "\"b,c\nd"}}},
        {"a,\"b,c\n", {{"a"}}},
        {"a,\"b,c,", {{"a"}}},
        {" a , b ", {{" a ", " b "}}},
        {"x\"y\",z", {{"x\"y\"", "z"}}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(String(c.text)), c.rows);
        // Spelling out comma and double quote must give the same rows as leaving them out.
        EXPECT_EQ(Read(String(c.text), ","_s, "\""_s), c.rows);
    }
}

TEST_F(CsvToArray, OtherDelimitersCountByTheirFirstCharacter)
{
    Start();
    // Only ";" splits, so the comma in "d,e" is plain text and the "x" after the semicolon has no
    // effect.
    EXPECT_EQ(Read("a;'b;c';d,e"_s, ";x"_s, "'"_s), (Rows{{"a", "b;c", "d,e"}}));
    EXPECT_EQ(Read("a\tb''c"_s, "\t"_s, "'"_s), (Rows{{"a", "b'c"}}));
}

TEST_F(CsvToArray, TheContainmentTest)
{
    struct Case {
        std::vector<Value> arguments;
        bool contains;
    };
    // The first argument is the text and the rest are what to look for; one match is enough.
    // Letter case counts, an empty search text never matches, and the number 360 is looked for as
    // "360".
    const Case cases[] = {
        {{"Wireless Controller"_s}, false},
        {{"Wireless Controller"_s, "controller"_s}, false},
        {{"Wireless Controller"_s, "Controller"_s}, true},
        {{"abc"_s, ""_s}, false},
        {{""_s, ""_s}, false},
        {{""_s, "a"_s}, false},
        {{"pad 360"_s, Real(360)}, true},
        {{"xinput pad"_s, "nope"_s, "pad"_s, "xinput"_s}, true},
        {{"xinput pad"_s, "nope"_s, "none"_s}, false},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0].ToText() + " with " + std::to_string(c.arguments.size() - 1));
        Value result;
        // The number of arguments is fixed at each Run call, so the vector's length picks the
        // call. The default reads index 3: a row must hold one to four arguments.
        switch (c.arguments.size()) {
        case 1:
            result = Run(twl_Script___input_string_contains, c.arguments[0]);
            break;
        case 2:
            result = Run(twl_Script___input_string_contains, c.arguments[0], c.arguments[1]);
            break;
        case 3:
            result = Run(twl_Script___input_string_contains, c.arguments[0], c.arguments[1], c.arguments[2]);
            break;
        default:
            result = Run(twl_Script___input_string_contains, c.arguments[0], c.arguments[1], c.arguments[2],
                         c.arguments[3]);
        }
        EXPECT_TRUE(result == Bool(c.contains));
    }
    // Undefined as the text raises an error instead of returning false; the wording is not
    // checked.
    EXPECT_NE(ErrorOf([&] { Run(twl_Script___input_string_contains, Undefined(), "a"_s); }), "(no error)");
}

} // namespace
