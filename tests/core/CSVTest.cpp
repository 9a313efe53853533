/*
 * Splits small texts with CSV_Split and compares the column count and rows it returns. One table
 * of cases covers where rows end and how the first row sets the width, the other what quotes do
 * within a single row, and a last case puts a line break between two quotes.
 */
#include "core/CSV.h"

#include <gtest/gtest.h>

using Rows = std::vector<std::vector<std::string>>;

// The first row sets columns. With "a,b,c\n1,2,3,4,5\n" the count is 3 and the fields 4 and 5 are
// dropped, but a later row of just "1" is not padded, so a row may hold fewer fields than columns
// says.
TEST(CSV, RowsEndAtBreaksAndBlankLinesMakeNone)
{
    struct Case {
        const char* name;
        std::string text;
        size_t columns;
        Rows rows;
    } cases[] = {
        {"CR LF with a blank line in the middle",
         "a,b,c\r\n1,2,3\r\n\r\nx,y,z\r\n",
         3,
         {{"a", "b", "c"}, {"1", "2", "3"}, {"x", "y", "z"}}},
        {"last row without a break", "a\nb", 1, {{"a"}, {"b"}}},
        {"leading breaks are ignored", "\r\n\n\ra,b", 2, {{"a", "b"}}},
        {"lone CR ends a row", "a\rb", 1, {{"a"}, {"b"}}},
        {"longer later rows lose their extra fields", "a,b,c\n1,2,3,4,5\n", 3, {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"shorter later rows stay short", "a,b,c\n1\n", 3, {{"a", "b", "c"}, {"1"}}},
        {"empty fields", ",a,,\n", 4, {{"", "a", "", ""}}},
        {"empty text", "", 0, {}},
        {"breaks only", "\r\n\r\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSVTable table = CSV_Split(c.text);
        EXPECT_EQ(table.columns, c.columns);
        EXPECT_EQ(table.rows, c.rows);
    }
}

TEST(CSV, QuoteRules)
{
    struct Case {
        const char* name;
        std::string row;
        std::vector<std::string> fields;
    } cases[] = {
        {"quoted field keeps commas", "\"a,b\",c", {"a,b", "c"}},
        {"closing quote at the end of the row", "x,\"y,z\"", {"x", "y,z"}},
        {"doubled quote gives one", "\"say \"\"hi\"\"\",n", {"say \"hi\"", "n"}},
        {"doubled quote in a plain field", "a\"\"b", {"a\"b"}},
        {"single quote in a plain field vanishes", "a\"b,c", {"ab", "c"}},
        {"empty quoted field", "\"\",x", {"", "x"}},
        {"quote before a comma in a plain field", "a\",b", {"a", "b"}},
        {"quote not before a comma keeps the field open", "\"a\"b,c", {"ab,c"}},
        {"unterminated quoted field runs to the end of the row", "\"a,b", {"a,b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSVTable table = CSV_Split(c.row);
        // Stops the test here unless there is exactly one row, because rows[0] below would index
        // an empty vector.
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.columns, c.fields.size());
        EXPECT_EQ(table.rows[0], c.fields);
    }
}

// The break wins over the open quote: the first line is an unterminated quoted field giving a, and
// in the second the lone quote after b vanishes.
TEST(CSV, QuotesDoNotSpanLines)
{
    CSVTable table = CSV_Split("\"a\nb\"");
    EXPECT_EQ(table.rows, (Rows{{"a"}, {"b"}}));
}
