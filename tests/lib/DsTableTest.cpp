// Data-structure tables: index allocation and reuse, ds_exists, the destroy rules of each kind,
// nested destruction through marks (including cycles and copies), allocation failures,
// reservations, the precision, the collector proxy and the registration order.

#include <gtest/gtest.h>

#include <cmath>

#include "DsTestSupport.h"
#include "core/Error.h"
#include "core/GCMark.h"
#include "core/ObjectTable.h"
#include "lib/DsTableInternal.h"

namespace {

using DsTable = DsFixture;

// Lists and maps number their slots separately, and a create fills a freed slot before the table
// grows. The map made after the destroy therefore leaves the freed list index alone, and the next
// list gets it back.
TEST_F(DsTable, DestroyedIndexIsReusedByTheNextCreateOfTheSameKind)
{
    const double list = NewList();
    Call("ds_list_destroy", {R(list)});
    NewMap();
    EXPECT_EQ(NewList(), list);

    // With the first list still live, a, b and c take consecutive indexes. If a is 1, they are 1,
    // 2 and 3; destroying 1 makes the next two creates return 1 and then 4, which is c + 1.
    const double a = NewList();
    const double b = NewList();
    const double c = NewList();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    Call("ds_list_destroy", {R(a)});
    EXPECT_EQ(NewList(), a);
    EXPECT_EQ(NewList(), c + 1);
}

TEST_F(DsTable, ExistsChecksKindIndexAndSlot)
{
    const double list = NewList();
    const double gone = NewList();
    Call("ds_list_destroy", {R(gone)});
    // A row gives 1 only when the kind is known, the index lies within that kind's table and the
    // slot is filled. The rows break these conditions in turn, and a broken one has to give 0
    // without raising an error.
    const struct {
        const char* name;
        double index;
        double kind;
        double expected;
    } cases[] = {
        {"live list", list, DS_KIND_LIST, 1},
        {"list index as a map", list + 50, DS_KIND_MAP, 0},
        {"kind 7", list, 7, 0},
        {"kind 0", list, 0, 0},
        {"negative index", -1, DS_KIND_LIST, 0},
        {"destroyed index", gone, DS_KIND_LIST, 0},
        {"beyond the table", 5000, DS_KIND_GRID, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Number(Call("ds_exists", {R(c.index), R(c.kind)})), c.expected);
    }
}

TEST_F(DsTable, DestroyingAFreeSlotIsSilentOnlyForListsAndMaps)
{
    // The grid is handled after the loop because its create needs a width and a height, while the
    // kinds here are created without arguments.
    const struct {
        const char* create;
        const char* destroy;
        bool raises;
    } kinds[] = {
        {"ds_list_create", "ds_list_destroy", false},        {"ds_map_create", "ds_map_destroy", false},
        {"ds_stack_create", "ds_stack_destroy", true},       {"ds_queue_create", "ds_queue_destroy", true},
        {"ds_priority_create", "ds_priority_destroy", true},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.destroy);
        const double index = Number(Call(k.create));
        Call(k.destroy, {R(index)});
        // The index was valid a moment ago, so this second destroy meets an empty slot inside the
        // table. Lists and maps let it pass; the other kinds report it.
        EXPECT_EQ(Raised(k.destroy, {R(index)}), k.raises ? DS_ERROR_NO_INDEX : "(no error)");
        // An index outside the table raises for lists and maps too, so their silence covers freed
        // slots and not just any bad number.
        EXPECT_EQ(Raised(k.destroy, {R(100000)}), DS_ERROR_NO_INDEX);
    }
    const double grid = NewGrid(1, 1);
    Call("ds_grid_destroy", {R(grid)});
    EXPECT_EQ(Raised("ds_grid_destroy", {R(grid)}), DS_ERROR_NO_INDEX);
}

TEST_F(DsTable, PrecisionIsTheAbsoluteValue)
{
    // The sign is dropped when the precision is stored. SetUp puts it back to 1e-8, so this coarse
    // value does not reach the next test.
    Call("ds_set_precision", {R(-0.5)});
    EXPECT_EQ(Ds_Precision(), 0.5);
    const double list = ListOf({R(1.0)});
    // 1.4 differs from the stored 1.0 by 0.4, which is within 0.5, so position 0 is found. At the
    // fixture's usual 1e-8 the two would not match.
    EXPECT_EQ(Number(Call("ds_list_find_index", {R(list), R(1.4)})), 0);
}

TEST_F(DsTable, MarkedMapIsDestroyedWithItsList)
{
    const double map = NewMap();
    const double list = ListOf({R(map)});
    // The list holds nothing but the map's number. This mark on position 0 is what turns the
    // number into ownership, so it must come before the destroy.
    Call("ds_list_mark_as_map", {R(list), R(0)});
    Call("ds_list_destroy", {R(list)});
    EXPECT_EQ(Number(Call("ds_exists", {R(map), R(DS_KIND_MAP)})), 0);
}

TEST_F(DsTable, ContainerMarkedInTwoListsGoesWithTheFirstAndIsLeftAloneByTheSecond)
{
    const double c = NewList();
    const double a = ListOf({R(c)});
    const double b = ListOf({R(c)});
    Call("ds_list_mark_as_list", {R(a), R(0)});
    Call("ds_list_mark_as_list", {R(b), R(0)});
    // Destroying a takes c with it, which leaves b holding a mark on an index that is no longer
    // live.
    Call("ds_list_destroy", {R(a)});
    EXPECT_EQ(Number(Call("ds_exists", {R(c), R(DS_KIND_LIST)})), 0);
    // The stale mark in b must be skipped without an error, and b itself must still be removed.
    Call("ds_list_destroy", {R(b)});
    EXPECT_EQ(Number(Call("ds_exists", {R(b), R(DS_KIND_LIST)})), 0);
}

// Ownership cycles: every container goes exactly once, and nothing is touched after it went
// (the address sanitizer would report a second destruction).
TEST_F(DsTable, OwnershipCyclesDestroyEachContainerOnce)
{
    const struct {
        const char* name;
        bool clearInstead;
    } cases[] = {{"destroy", false}, {"clear", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list a has to exist first, because b stores its index; a then receives b's index,
        // which closes the cycle.
        const double a = NewList();
        const double b = ListOf({R(a)});
        const double m = NewMap();
        // The marks below go by position: 0 is b, 1 is a itself and 2 is m.
        Call("ds_list_add", {R(a), R(b), R(a), R(m)});
        Call("ds_list_mark_as_list", {R(a), R(0)});       // a owns b
        Call("ds_list_mark_as_list", {R(a), R(1)});       // a owns itself
        Call("ds_list_mark_as_map", {R(a), R(2)});        // a owns m
        Call("ds_list_mark_as_list", {R(b), R(0)});       // b owns a
        Call("ds_map_add_list", {R(m), S("back"), R(a)}); // m owns a
        // Both calls walk the same marks, but clear has to keep a alive even though a, b and m all
        // hold a mark that leads back to it.
        Call(c.clearInstead ? "ds_list_clear" : "ds_list_destroy", {R(a)});
        EXPECT_EQ(Number(Call("ds_exists", {R(a), R(DS_KIND_LIST)})), c.clearInstead ? 1 : 0);
        EXPECT_EQ(Number(Call("ds_exists", {R(b), R(DS_KIND_LIST)})), 0);
        EXPECT_EQ(Number(Call("ds_exists", {R(m), R(DS_KIND_MAP)})), 0);
        if (c.clearInstead) {
            // Reading the size shows that the cleared list is still usable, and the destroy after
            // it has no marks left to follow.
            EXPECT_EQ(Number(Call("ds_list_size", {R(a)})), 0);
            Call("ds_list_destroy", {R(a)});
        }
    }
}

TEST_F(DsTable, MapHoldingItsOwnIndexClearsAndDestroysOnce)
{
    const double m = NewMap();
    Call("ds_map_add_map", {R(m), S("self"), R(m)});
    // The walk over the values reaches m's own index while m is being cleared. It must not destroy
    // m there, or the size call below would find no map.
    Call("ds_map_clear", {R(m)});
    EXPECT_EQ(Number(Call("ds_map_size", {R(m)})), 0);
    // The clear removed the pair, so it is added again to give the destroy the same self-reference
    // to deal with.
    Call("ds_map_add_map", {R(m), S("self"), R(m)});
    Call("ds_map_destroy", {R(m)});
    EXPECT_EQ(Number(Call("ds_exists", {R(m), R(DS_KIND_MAP)})), 0);
}

TEST_F(DsTable, FreeAllDestroysAMapOwnedByAListOnce)
{
    const double map = NewMap();
    const double list = ListOf({R(map)});
    Call("ds_list_mark_as_map", {R(list), R(0)});
    // The grid and the stack put something into two more tables, so the call has several kinds to
    // empty. TearDown calls it once more, on tables that are already empty.
    NewGrid(2, 2);
    Call("ds_stack_create");
    DS_FreeAll();
    EXPECT_EQ(Number(Call("ds_exists", {R(map), R(DS_KIND_MAP)})), 0);
    EXPECT_EQ(Number(Call("ds_exists", {R(list), R(DS_KIND_LIST)})), 0);
    // Starting at 0 makes the check below meaningful: the -1 for a table without a live grid has
    // to be written by the call.
    int32_t highest = 0;
    EXPECT_EQ(DsGrid_GetStats(&highest, nullptr), 0);
    EXPECT_EQ(highest, -1);
}

// A copy takes the values but not the marks: only the original owns the nested container, so
// destroying both never destroys it twice, nor a later container that reuses its index.
TEST_F(DsTable, CopiesDoNotDuplicateOwnership)
{
    const struct {
        const char* name;
        bool map;
    } cases[] = {{"list", false}, {"map", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double nested = NewList();
        double original = 0;
        double copy = 0;
        if (c.map) {
            original = NewMap();
            Call("ds_map_add_list", {R(original), S("k"), R(nested)});
            copy = NewMap();
            Call("ds_map_copy", {R(copy), R(original)});
            EXPECT_FALSE(Number(Call("ds_map_is_list", {R(copy), S("k")})));
        } else {
            original = ListOf({R(nested)});
            Call("ds_list_mark_as_list", {R(original), R(0)});
            copy = NewList();
            Call("ds_list_copy", {R(copy), R(original)});
            EXPECT_FALSE(Number(Call("ds_list_is_list", {R(copy), R(0)})));
        }
        // The mark in the original takes the nested list along. The copy still holds the same
        // number, now as a plain value.
        Call(c.map ? "ds_map_destroy" : "ds_list_destroy", {R(original)});
        EXPECT_EQ(Number(Call("ds_exists", {R(nested), R(DS_KIND_LIST)})), 0);
        const double reused = NewList();
        // This is the condition for the next check: the copy's leftover number must name a live
        // list again, or destroying the copy would prove nothing.
        EXPECT_EQ(reused, nested);
        Call(c.map ? "ds_map_destroy" : "ds_list_destroy", {R(copy)});
        EXPECT_EQ(Number(Call("ds_exists", {R(reused), R(DS_KIND_LIST)})), 1);
        Call("ds_list_destroy", {R(reused)});
    }
}

TEST_F(DsTable, FailedAllocationRaisesAndTakesNoSlot)
{
    // Creating and destroying a list leaves a known free index, which the last line uses to see
    // whether a failed create took it.
    const double before = NewList();
    Call("ds_list_destroy", {R(before)});
    DsTable_FailAllocationsForTests(1);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(Raised("ds_list_create").rfind("Data structure allocation failed", 0), 0u);
    {
        // Inside this scope the error is recorded instead of ending the call, so the create goes
        // on to return a value, and that value must be -1 and not a usable index.
        ErrorSuppressionScope quiet;
        DsTable_FailAllocationsForTests(1);
        EXPECT_EQ(Number(Call("ds_grid_create", {R(2), R(2)})), -1);
        EXPECT_TRUE(quiet.Seen());
    }
    // Failures are switched off first, since the create below has to succeed to show which index
    // is free.
    DsTable_FailAllocationsForTests(0);
    EXPECT_EQ(NewList(), before);
}

TEST_F(DsTable, ReservedIndexIsNotHandedOutAgain)
{
    const int32_t reserved = DsMapReserveIndex();
    ASSERT_GE(reserved, 0);
    // A reserved slot is taken but holds no map yet, so a lookup gives null while creates and
    // further reservations pass it by.
    EXPECT_EQ(GetDsMapByIndex(reserved), nullptr);
    EXPECT_NE(NewMap(), reserved);
    EXPECT_NE(DsMapReserveIndex(), reserved);
    ASSERT_NE(DsMap_CreateAtReserved(reserved), nullptr);
    EXPECT_EQ(Number(Call("ds_exists", {R(reserved), R(DS_KIND_MAP)})), 1);

    const int32_t list = DsListReserveIndex();
    // Cancelling gives the slot back, so the next create receives the same index.
    DsList_CancelReserved(list);
    EXPECT_EQ(NewList(), list);
}

TEST_F(DsTable, ProxyAppearsWithTheFirstCollectableValueAndMarksIt)
{
    const auto proxies = [] {
        std::vector<DS_GCProxy*> found;
        // The cast drops empty entries and objects of other types. The test on the container kind
        // also drops proxies that no longer stand for a container, which carry -1.
        for (int32_t i = 0; i < ObjectTable_Capacity(); ++i)
            if (auto* proxy = dynamic_cast<DS_GCProxy*>(ObjectTable_At(i)); proxy && proxy->m_containerKind > 0)
                found.push_back(proxy);
        return found;
    };
    // Reals and strings hold no collected object, so a list of them needs no proxy; the array
    // added next does.
    const double list = ListOf({R(1), S("text")});
    EXPECT_TRUE(proxies().empty());
    TV array = ArrayOf();
    Call("ds_list_add", {R(list), array});
    ASSERT_EQ(proxies().size(), 1u);
    DS_GCProxy* proxy = proxies()[0];
    EXPECT_EQ(proxy->m_kind, OBJECT_KIND_CONTAINER);
    EXPECT_EQ(proxy->m_containerKind, DS_KIND_LIST);

    // The bitmap has one bit per object slot, rounded up to whole words: a capacity of 33 gives
    // (33 + 31) / 32 = 2 words.
    std::vector<uint32_t> bitmap(size_t(ObjectTable_Capacity() + 31) / 32);
    // The queue is emptied first, so an array found in it below was put there by this Mark call.
    // The second reset keeps the entry from reaching later work.
    GCMark_Reset();
    EXPECT_TRUE(proxy->Mark(bitmap.data(), ObjectTable_Capacity()));
    bool queued = false;
    for (PTObjectBase* object : GC_MarkQueue()) queued = queued || object == array.get()->pObj;
    EXPECT_TRUE(queued);
    GCMark_Reset();

    Call("ds_list_clear", {R(list)});
    // Clearing detaches the proxy from the list but does not free it at once, which is why the
    // pointer can still be read here.
    EXPECT_EQ(proxy->m_containerKind, -1);
    EXPECT_TRUE(proxies().empty());
}

TEST_F(DsTable, BuiltinsAreRegisteredInTheirOrder)
{
    // These are mostly the first and last names of each kind's block, so a block registered out of
    // turn breaks the rising ids.
    const char* const order[] = {
        "ds_set_precision",   "ds_exists",        "ds_stack_create", "ds_stack_read", "ds_queue_create",
        "ds_queue_read",      "ds_list_create",   "ds_list_set_pre", "ds_map_create", "ds_map_secure_save_buffer",
        "ds_priority_create", "ds_priority_read", "ds_grid_create",  "ds_grid_sort"};
    int32_t previous = -1;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        const int32_t id = Function_FindBuiltin(name);
        EXPECT_GT(id, previous);
        previous = id;
    }
    // The distance covers 136 ids with both ends counted. Adding or removing a built-in between
    // the two changes it, even when the order above still holds.
    EXPECT_EQ(Function_FindBuiltin("ds_grid_sort") - Function_FindBuiltin("ds_set_precision"), 135);
    EXPECT_TRUE(Function_CheckTables().empty());
}

TEST_F(DsTable, TooFewArgumentsRaiseInsteadOfReadingPastThem)
{
    EXPECT_EQ(Raised("ds_exists", {R(0)}), "ds_exists() - wrong number of arguments");
    // The list exists, yet a call with no value to add reports the same text as a bad index. The
    // stack push below does likewise, while the queue accepts the call and adds nothing to
    // complain about.
    EXPECT_EQ(Raised("ds_list_add", {R(NewList())}), DS_ERROR_NO_INDEX);
    EXPECT_EQ(Raised("ds_stack_push", {R(Number(Call("ds_stack_create")))}), DS_ERROR_NO_INDEX);
    EXPECT_EQ(Raised("ds_queue_enqueue", {R(Number(Call("ds_queue_create")))}), "(no error)");
}

} // namespace
