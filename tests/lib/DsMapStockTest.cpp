// Map stocks: a stocked map reads and iterates as CreateDsMap's map of the same keys, comes back
// to its stock only as a fresh one would be, and is handed out again with the new values alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DsTestSupport.h"
#include "core/Convert.h"
#include "lib/DsMap.h"

namespace {

using DsMapStock = DsFixture;

// Key and value texts in iteration order.
std::vector<std::string> Entries(int32_t index)
{
    std::vector<std::string> entries;
    const CDS_Map* map = GetDsMapByIndex(index);
    // An index without a map reads as an empty map, so two bad indexes would compare equal. That
    // is why the first test asserts that the index it was given is not negative before comparing
    // entries.
    if (map == nullptr) return entries;
    // The kind of a value shows in its text: the string "9" gives "size=9" and the number 9 gives
    // "size=9.000000", so comparing entries also catches a value of the wrong kind.
    for (const DsMapNode* node = map->First(); node != nullptr; node = map->Next(node))
        entries.push_back(std::string(Convert_StringText(&node->key)) + "=" +
                          (node->value.Kind() == VALUE_STRING ? Convert_StringText(&node->value)
                                                              : std::to_string(node->value.val)));
    return entries;
}

// The data events' keys and one that shares a bucket with "size".
#define STOCK_KEYS "type", "id", "buffer", "size", "ip", "port", "message_type", "k57"

uint32_t Bucket(const char* key)
{
    const TV text = TV::String(key);
    return CDS_Map::KeyHash(text.get()) & uint32_t(DS_MAP_DEFAULT_BUCKETS - 1);
}

int32_t LiveMaps()
{
    int32_t highest = 0;
    int32_t length = 0;
    return DsMap_GetStats(&highest, &length);
}

// Passes a key, a number and a text for each of the 8 entries. A null text leaves the number as
// the value; "ip", at position 4, takes the text instead, so numbers[4] is never read.
int32_t Fresh(const double* numbers, const char* text)
{
    const char* keys[] = {STOCK_KEYS};
    return CreateDsMap(8, keys[0], numbers[0], nullptr, keys[1], numbers[1], nullptr, keys[2], numbers[2], nullptr,
                       keys[3], numbers[3], nullptr, keys[4], 0.0, text, keys[5], numbers[5], nullptr, keys[6],
                       numbers[6], nullptr, keys[7], numbers[7], nullptr);
}

TEST_F(DsMapStock, AStockedMapIsCreateDsMapsMapWhateverScriptsDidToTheLastOne)
{
    const double first[] = {3, 1, 2, 100, 0, 6510, 1, 7};
    const double second[] = {3, 4, 5, 12, 0, 6511, 2, 8};
    const struct {
        const char* name;
        std::function<void(double)> change;
        // Maps the stock holds once the changed map is destroyed: 1 if it went back, 0 if it was
        // freed. Another number under a key does not bar the return, because the next Make writes
        // its own numbers; another kind of value, set of keys or order does.
        size_t kept;
    } cases[] = {
        {"untouched", [](double) {}, 1},
        {"a value replaced by a number", [](double m) { Call("ds_map_replace", {R(m), S("size"), R(9)}); }, 1},
        {"a value replaced by a string", [](double m) { Call("ds_map_replace", {R(m), S("size"), S("9")}); }, 0},
        {"a key added", [](double m) { Call("ds_map_add", {R(m), S("extra"), R(1)}); }, 0},
        {"a key deleted", [](double m) { Call("ds_map_delete", {R(m), S("port")}); }, 0},
        {"every key deleted and added back in reverse",
         [](double m) {
             const char* keys[] = {STOCK_KEYS};
             for (const char* key : keys) Call("ds_map_delete", {R(m), S(key)});
             // Position 4 gets a string again, so keys and kinds end as they began and the order
             // alone differs: "k57" now goes in before "size" in the bucket they share.
             for (int i = 7; i >= 0; --i) Call("ds_map_add", {R(m), S(keys[i]), i == 4 ? S("x") : R(0)});
         },
         0},
        {"cleared", [](double m) { Call("ds_map_clear", {R(m)}); }, 0},
        {"a map nested under a key",
         [](double m) { Call("ds_map_replace_map", {R(m), S("id"), R(Number(Call("ds_map_create")))}); }, 0},
    };
    // Without a shared bucket the reversed insertion would leave the walk unchanged, and that case
    // would no longer show that order matters.
    ASSERT_EQ(Bucket("size"), Bucket("k57"));
    CDsMapStock stock({STOCK_KEYS}, 4, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t made = stock.Make(first, "127.0.0.1");
        const int32_t fresh = Fresh(first, "127.0.0.1");
        ASSERT_GE(made, 0);
        EXPECT_EQ(Entries(made), Entries(fresh));
        c.change(made);
        // This map was made before the fresh one and both are gone before the next Make, so its
        // index is then the lowest free one.
        DsMapDestroyByIndex(made);
        DsMapDestroyByIndex(fresh);
        EXPECT_EQ(stock.Held(), c.kept);
        EXPECT_EQ(LiveMaps(), 0) << "a nested map goes with the map that owns it";

        const int32_t again = stock.Make(second, "10.1.2.3");
        const int32_t expected = Fresh(second, "10.1.2.3");
        EXPECT_EQ(again, made) << "the lowest free index, as for any new map";
        EXPECT_EQ(Entries(again), Entries(expected));
        DsMapDestroyByIndex(again);
        DsMapDestroyByIndex(expected);
        // The map just destroyed was unchanged and may be held; emptying the stock here keeps the
        // next case's first Make from being served with it.
        stock.Empty();
    }
}

TEST_F(DsMapStock, AFullStockFreesWhatComesBackAndTheEndOfARunEmptiesIt)
{
    const double numbers[] = {1, 2, 3, 4, 0, 5, 6, 7};
    CDsMapStock stock({STOCK_KEYS}, 4, 2);
    std::vector<int32_t> maps;
    // All three are in use at once, so the third to come back meets a stock that already holds its
    // limit of 2.
    for (int i = 0; i < 3; ++i) maps.push_back(stock.Make(numbers, ""));
    for (const int32_t map : maps) DsMapDestroyByIndex(map);
    EXPECT_EQ(stock.Held(), 2u);
    // A map still in the table at the end of a run goes back, and then the stock is emptied.
    stock.Make(numbers, "");
    DS_FreeAll();
    EXPECT_EQ(stock.Held(), 0u);
    EXPECT_EQ(LiveMaps(), 0);
}

} // namespace
