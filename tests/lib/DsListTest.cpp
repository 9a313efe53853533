// Lists: appending, inserting, setting past the end, finding, marks, sorting, shuffling, copying
// and the limits of positions.

#include <gtest/gtest.h>

#include <cstring>

#include "DsTestSupport.h"
#include "core/Random.h"
#include "lib/DsTableInternal.h"

namespace {

using DsList = DsFixture;

// The list's elements as values, position 0 first.
std::vector<TV> Elements(double list)
{
    std::vector<TV> elements;
    // The size is read once before the walk, so every position asked for lies inside the list.
    const int n = int(DsFixture::Number(DsFixture::Call("ds_list_size", {TV::Real(list)})));
    for (int i = 0; i < n; ++i)
        elements.push_back(DsFixture::Call("ds_list_find_value", {TV::Real(list), TV::Real(i)}));
    return elements;
}

// Meant for lists of numbers alone; a test whose list may hold strings or undefined goes through
// Elements and checks each value itself.
std::vector<double> Numbers(double list)
{
    std::vector<double> numbers;
    for (const TV& element : Elements(list)) numbers.push_back(DsFixture::Number(element));
    return numbers;
}

TEST_F(DsList, AddAppendsEveryValueInOrder)
{
    const double list = NewList();
    // One call takes several values, of mixed kinds, and appends them from left to right.
    Call("ds_list_add", {R(list), R(1), S("two"), R(3)});
    const std::vector<TV> elements = Elements(list);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(Number(elements[0]), 1);
    EXPECT_EQ(Text(elements[1]), "two");
    EXPECT_EQ(Number(elements[2]), 3);
}

TEST_F(DsList, PositionsOutsideTheListAreNotErrors)
{
    // The list has three elements, so 3 is the position just past the end: an insert there
    // appends, a replace there does nothing. Position 4 would leave a gap and is ignored by
    // insert.
    const struct {
        const char* name;
        const char* builtin;
        double position;
        std::vector<double> expected;
    } cases[] = {
        {"insert at count appends", "ds_list_insert", 3, {1, 2, 3, 9}},
        {"insert past count does nothing", "ds_list_insert", 4, {1, 2, 3}},
        {"insert at 0", "ds_list_insert", 0, {9, 1, 2, 3}},
        {"insert at -1 does nothing", "ds_list_insert", -1, {1, 2, 3}},
        {"replace inside", "ds_list_replace", 1, {1, 9, 3}},
        {"replace at count does nothing", "ds_list_replace", 3, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its list, so each starts with a new one.
        const double list = ListOf({R(1), R(2), R(3)});
        Call(c.builtin, {R(list), R(c.position), R(9)});
        EXPECT_EQ(Numbers(list), c.expected);
    }
    const double list = ListOf({R(1), R(2), R(3)});
    // Position 3 is past the end and deletes nothing; position 0 then removes the 1 and the rest
    // moves down.
    Call("ds_list_delete", {R(list), R(3)});
    Call("ds_list_delete", {R(list), R(0)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{2, 3}));
    EXPECT_TRUE(IsUndefined(Call("ds_list_find_value", {R(list), R(2)})));
    // The two answers for a position outside differ: marking gives -1, asking about a mark gives
    // undefined.
    EXPECT_EQ(Number(Call("ds_list_mark_as_map", {R(list), R(2)})), -1);
    EXPECT_TRUE(IsUndefined(Call("ds_list_is_map", {R(list), R(-1)})));
}

TEST_F(DsList, SetPastTheEndShowsTheSlotsAsTheyAre)
{
    const double fresh = NewList();
    Call("ds_list_set", {R(fresh), R(5), R(7)});
    // Setting position 5 of an empty list makes its size 6, and the five slots skipped over read
    // as 0.
    EXPECT_EQ(Numbers(fresh), (std::vector<double>{0, 0, 0, 0, 0, 7}));

    const double cleared = ListOf({R(1), R(2), R(3), R(4), R(5), R(6)});
    // Clearing leaves the old slots undefined. When the size grows over them again, they show as
    // undefined and not as the 0 of a fresh list, so a script can tell the two apart.
    Call("ds_list_clear", {R(cleared)});
    Call("ds_list_set", {R(cleared), R(5), R(7)});
    const std::vector<TV> elements = Elements(cleared);
    ASSERT_EQ(elements.size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsUndefined(elements[size_t(i)])) << i;
}

TEST_F(DsList, SetFamilyResultsAndNegativePositions)
{
    const double list = ListOf({R(1)});
    EXPECT_EQ(Number(Call("ds_list_set_post", {R(list), R(0), R(5)})), 1);
    EXPECT_EQ(Number(Call("ds_list_set_pre", {R(list), R(0), R(6)})), 6);
    // Position 3 is past the end of a one-element list. The list grows to four, and the old value
    // returned is the 0 of the new slot.
    EXPECT_EQ(Number(Call("ds_list_set_post", {R(list), R(3), R(8)})), 0);

    // For a negative position the plain form prints a line with the list's index and goes on,
    // whereas the pre and post forms raise an error with a different text. None of the three
    // changes the list.
    Call("ds_list_set", {R(list), R(-1), R(9)});
    EXPECT_EQ(Output(), "LIST " + std::to_string(int(list)) + " index is negative (-1)\n");
    EXPECT_EQ(Raised("ds_list_set_post", {R(list), R(-1), R(9)}), "DS_LIST index is negative (-1)\n");
    EXPECT_EQ(Raised("ds_list_set_pre", {R(list), R(-2), R(9)}), "DS_LIST index is negative (-2)\n");
    EXPECT_EQ(Numbers(list), (std::vector<double>{6, 0, 0, 8}));
}

TEST_F(DsList, PositionsBeyondThe32BitCountAreRefused)
{
    const double list = ListOf({R(1)});
    // The last int position needs 2147483648 elements, one more than an int can count. The size
    // must be computed in 64 bits and refused before the list is touched.
    EXPECT_EQ(Raised("ds_list_set", {R(list), R(2147483647.0), R(1)}),
              "Data structure size out of range (2147483648 elements)");
    EXPECT_EQ(Numbers(list), (std::vector<double>{1}));
}

TEST_F(DsList, FindIndexComparesWithinThePrecision)
{
    const double list = ListOf({S("a"), R(5), R(0.3)});
    const struct {
        const char* name;
        TV value;
        double expected;
    } cases[] = {
        {"string matching a number", S("5"), 1},
        {"sum within the precision", R(0.1 + 0.2), 2},
        {"string", S("a"), 0},
        {"absent", R(4), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Number(Call("ds_list_find_index", {R(list), c.value})), c.expected);
    }
}

TEST_F(DsList, MarkedElementReadsAsPlainNumberAndOwnsItsMap)
{
    const double map = NewMap();
    const double list = ListOf({R(map)});
    EXPECT_EQ(Number(Call("ds_list_mark_as_map", {R(list), R(0)})), map);
    // The answer is of the bool kind, not a real 1, so kind and number are checked apart.
    const TV isMap = Call("ds_list_is_map", {R(list), R(0)});
    EXPECT_EQ(isMap.get()->kind, VALUE_BOOL);
    EXPECT_EQ(isMap.get()->val, 1.0);
    // A mark names one kind of structure: an element marked as a map is not a list.
    EXPECT_EQ(Number(Call("ds_list_is_list", {R(list), R(0)})), 0);
    const TV value = Call("ds_list_find_value", {R(list), R(0)});
    // The mark must not leak into the value handed out: the script sees an ordinary real with the
    // map's index.
    EXPECT_EQ(value.get()->kind, VALUE_REAL);
    EXPECT_EQ(value.get()->val, map);

    // Deleting the marked element lets go of the map without destroying it.
    Call("ds_list_delete", {R(list), R(0)});
    Call("ds_list_destroy", {R(list)});
    EXPECT_EQ(Number(Call("ds_exists", {R(map), R(DS_KIND_MAP)})), 1);
}

TEST_F(DsList, MarkOnAValueWithoutANumberOwnsNothing)
{
    const double list = ListOf({S("not a number")});
    Call("ds_list_mark_as_list", {R(list), R(0)});
    // The mark says that the element is a list, but its string gives no index, so destroying must
    // look for no inner list and raise nothing.
    EXPECT_EQ(Raised("ds_list_destroy", {R(list)}), "(no error)");
}

TEST_F(DsList, SortOrdersAscendingOrDescending)
{
    const double list = ListOf({R(3), R(1), R(2)});
    Call("ds_list_sort", {R(list), TV::Bool(1)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{1, 2, 3}));
    Call("ds_list_sort", {R(list), TV::Bool(0)});
    EXPECT_EQ(Numbers(list), (std::vector<double>{3, 2, 1}));

    const double words = ListOf({S("b"), S("B"), S("ab"), S("a")});
    Call("ds_list_sort", {R(words), TV::Bool(1)});
    const std::vector<TV> sorted = Elements(words);
    // Strings are ordered by their bytes: 'B' (0x42) comes before 'a' (0x61), and "a" before the
    // longer "ab".
    const char* const expected[] = {"B", "a", "ab", "b"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Text(sorted[i]), expected[i]);
}

// Values the comparison cannot order consistently: the sort stays within the list and keeps
// every value exactly once.
TEST_F(DsList, SortOfUnorderableValuesKeepsEveryValue)
{
    const double list = NewList();
    // Of 200 values, 67 are undefined (0 to 198 in steps of 3), 67 are words and 66 are numbers.
    // Such a mix breaks the strict weak ordering that std::sort demands, and with it std::sort may
    // run past the ends.
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) Call("ds_list_add", {R(list), TV::Undefined()});
        if (i % 3 == 1) Call("ds_list_add", {R(list), S("word")});
        if (i % 3 == 2) Call("ds_list_add", {R(list), R(i)});
    }
    Call("ds_list_sort", {R(list), TV::Bool(1)});
    Call("ds_list_sort", {R(list), TV::Bool(0)});
    int undefined = 0;
    int words = 0;
    double sum = 0;
    for (const TV& element : Elements(list)) {
        if (IsUndefined(element))
            ++undefined;
        else if (element.get()->Kind() == VALUE_STRING)
            ++words;
        else
            sum += Number(element);
    }
    EXPECT_EQ(undefined, 67);
    EXPECT_EQ(words, 67);
    // The numbers are small and whole, so their sum is exact in a double and does not depend on
    // the order the sort left.
    double expected = 0;
    for (int i = 2; i < 200; i += 3) expected += i;
    EXPECT_EQ(sum, expected);
}

TEST_F(DsList, ShuffleDrawsEightTimesTheCountPairs)
{
    RandomState before{};
    RandomState after{};
    Random_SaveState(before);
    // An empty list must draw no random number. That also leaves the first saved state valid as
    // the starting point for the second shuffle.
    Call("ds_list_shuffle", {R(NewList())});
    Random_SaveState(after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    const double list = ListOf({R(1), R(2), R(3)});
    Call("ds_list_shuffle", {R(list)});
    Random_SaveState(after);
    Random_RestoreState(before);
    // Three elements times 8 swaps, with two draws for each, make 48 draws.
    for (int i = 0; i < 3 * 8 * 2; ++i) Random_NextU32();
    RandomState expected{};
    Random_SaveState(expected);
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    std::vector<double> numbers = Numbers(list);
    // The shuffled order depends on the random state, so the numbers are sorted before checking
    // that each is still there once.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<double>{1, 2, 3}));
}

TEST_F(DsList, CopyTakesCountAndElements)
{
    const double source = ListOf({R(1), S("x")});
    const double destination = ListOf({R(7), R(8), R(9)});
    // The longer target shrinks from three elements to two; nothing of its old content may remain
    // behind.
    Call("ds_list_copy", {R(destination), R(source)});
    const std::vector<TV> elements = Elements(destination);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(Number(elements[0]), 1);
    EXPECT_EQ(Text(elements[1]), "x");
    // Source and target are the same list here, so clearing the target before reading the source
    // would lose both elements.
    Call("ds_list_copy", {R(source), R(source)});
    EXPECT_EQ(Number(Call("ds_list_size", {R(source)})), 2);
    EXPECT_EQ(Raised("ds_list_copy", {R(source), R(9999)}), DS_ERROR_NO_INDEX);
}

TEST_F(DsList, ExtensionInterfaceAddsAndMarks)
{
    const int32_t list = DsListCreate();
    const double map = NewMap();
    // 2^40 does not fit 32 bits, so the value must be stored as an int64 and read back with that
    // kind.
    DsListAddInt64(list, int64_t(1) << 40);
    DsListAddMap(list, int32_t(map));
    const TV big = Call("ds_list_find_value", {R(list), R(0)});
    EXPECT_EQ(big.get()->kind, VALUE_INT64);
    EXPECT_EQ(big.get()->v64, int64_t(1) << 40);
    EXPECT_EQ(Number(Call("ds_list_is_map", {R(list), R(1)})), 1);
    // DsListAddMap marked the element, so clearing the list destroys the map as well, unlike the
    // deletion of a single marked element.
    DsListClear(list);
    EXPECT_EQ(Number(Call("ds_exists", {R(map), R(DS_KIND_MAP)})), 0);
    EXPECT_EQ(RaisedText([] { DsListAddInt64(99999, 1); }), DS_ERROR_NO_INDEX);
}

} // namespace
