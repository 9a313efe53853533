/*
 * Checks script arrays from creation through growth, copy on write, indexed reads and writes,
 * accessors and result arrays. Most tests build values with Reals, act through a compiled, generic
 * or push path and compare the outcome with ExpectReals or field by field. The operations depend
 * on shared globals: CurrentSelf names the instance that becomes an array's owner, ArrayIndexError
 * records failed generic accesses, and the copy-on-write option decides whether a shared array is
 * duplicated. An array whose count falls to zero stays in memory, so tests finish by passing their
 * roots, plus arrays no root reaches any more, to ReleaseAll.
 */
#include "core/Array.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ArrayTestSupport.h"
#include "ValueTestSupport.h"
#include "core/Error.h"
#include "core/GC.h"
#include "core/MemoryManager.h"

namespace {

// Rows that expect no raise compare this with RaisedText's result, so it has to equal the text
// that helper returns when nothing was raised.
const char* const kNoError = "(no error)";

// Each test starts with the option on, no running self and no pending index error.
class ArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Array_SetCopyOnWrite(true);
        CurrentSelf = nullptr;
        ArrayIndexError = {0, 0, 0, 0, -1};
    }
    // A test may end with CurrentSelf pointing at m_instanceA or m_instanceB. Both die with the
    // fixture, so the pointer is cleared here before it can dangle.
    void TearDown() override
    {
        Array_SetCopyOnWrite(true);
        CurrentSelf = nullptr;
    }

    // These two serve as identities: tests compare their addresses to see which instance owns an
    // array or was passed as self.
    PTObjectBase m_instanceA;
    PTObjectBase m_instanceB;
};

// Unset is the starting state that an indexed store turns into an array, so this doubles as an
// undeclared variable and as an empty result slot.
RValue Fresh()
{
    RValue v;
    RValue_MakeUnset(&v);
    return v;
}

RValue Real(double d)
{
    RValue v;
    RValue_MakeReal(&v, d);
    return v;
}

// An array value of reals made through compiled-style stores.
RValue Reals(std::initializer_list<double> numbers)
{
    RValue v = Fresh();
    int32_t i = 0;
    // The element pointer is fetched again for each number, since a store that grows the array may
    // move its items. The first store also creates the array and stamps CurrentSelf as its owner.
    for (double d : numbers) RValue_MakeReal(RValue_ArrayElementForWrite(&v, i++), d);
    // With no numbers the loop never runs and v is still unset, so an empty array is attached by
    // hand. That array has no owner, whatever CurrentSelf is.
    if (v.Kind() != VALUE_ARRAY) {
        v.pArray = Array_Create();
        v.flags = 0;
        v.kind = VALUE_ARRAY;
    }
    return v;
}

// The ASSERT lines leave only this helper, not the calling test. Checking the length first keeps
// the loop from reading past the items.
void ExpectReals(const RValue* v, std::initializer_list<double> numbers)
{
    ASSERT_EQ(v->Kind(), VALUE_ARRAY);
    ASSERT_EQ(v->pArray->m_length, int32_t(numbers.size()));
    int32_t i = 0;
    for (double d : numbers) {
        RValue expected = Real(d);
        EXPECT_SAME_VALUE(&v->pArray->m_items[i], &expected);
        ++i;
    }
}

// What the accessor functions saw last.
struct PropertyCall {
    int calls = 0;
    PTObjectBase* self = nullptr;
    int argc = 0;
    RValue firstArg{};
    RValue secondArg{};
};
// Accessor functions receive no context pointer, so they report through these globals. A test has
// to clear them before the call it wants to observe.
PropertyCall g_getterCall;
PropertyCall g_setterCall;

void Record(PropertyCall* call, PTObjectBase* self, int argc, RValue** args)
{
    ++call->calls;
    call->self = self;
    call->argc = argc;
    // Plain assignment takes no reference. That is enough for the reals and integers passed here,
    // but a recorded string or array could be gone by the time a test looks at it.
    call->firstArg = *args[0];
    // A getter gets the index alone, while a setter gets the new value first and the index second.
    // Reading args[1] without this check would overrun a getter's arguments.
    if (argc > 1) call->secondArg = *args[1];
}

RValue* Getter(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Record(&g_getterCall, self, argc, args);
    // 42 differs from the values the tests store, so seeing it proves that the read went through
    // the getter.
    RValue_MakeReal(result, 42.0);
    return result;
}

// Stores nothing itself, which lets the test confirm that the array leaves the accessor in place
// after the call.
RValue* Setter(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Record(&g_setterCall, self, argc, args);
    return result;
}

RValue ObjectValue(PTObjectBase* object)
{
    RValue v;
    v.pObj = object;
    v.flags = 0;
    v.kind = VALUE_OBJECT;
    return v;
}

TEST_F(ArrayTest, CreateAndOwnerStamps)
{
    RefDynamicArrayOfRValue* made = Array_Create();
    // The single reference belongs to the creator. Creation leaves the owner null even when an
    // instance is running; the stamp comes with a later copy or store.
    EXPECT_EQ(made->m_refCount, 1);
    EXPECT_EQ(made->m_owner, nullptr);
    EXPECT_EQ(made->m_length, 0);
    EXPECT_EQ(made->m_items, nullptr);
    EXPECT_EQ(made->m_kind, OBJECT_KIND_ARRAY);

    // The first copy stamps the running self; later selves never change it.
    RValue held;
    held.pArray = made;
    held.flags = 0;
    held.kind = VALUE_ARRAY;
    CurrentSelf = &m_instanceA;
    RValue copy = Fresh();
    RValue_Copy(&copy, &held);
    EXPECT_EQ(made->m_owner, &m_instanceA);
    EXPECT_EQ(made->m_refCount, 2);
    // The self changes before the release so that a stamp taken from the releasing instance would
    // show up in the next check.
    CurrentSelf = &m_instanceB;
    RValue_Free(&copy);
    EXPECT_EQ(made->m_owner, &m_instanceA);
    EXPECT_EQ(made->m_refCount, 1);

    // A compiled store into an unset value makes an array owned by the running self.
    RValue fresh = Fresh();
    RValue_ArrayElementForWrite(&fresh, 0);
    EXPECT_EQ(fresh.pArray->m_owner, &m_instanceB);
    ReleaseAll({&held, &fresh});
}

// Each way of writing runs against an empty array and an unset value. Storing 9 at index 5 must
// give length 6 in both, with the five skipped elements real zeros rather than unset.
TEST_F(ArrayTest, WritingPastTheEndGrowsZeroFilled)
{
    struct Case {
        const char* name;
        std::function<void(RValue*)> write; // writes 9 at index 5
    };
    const Case cases[] = {
        {"compiled store", [](RValue* v) { RValue_MakeReal(RValue_ArrayElementForWrite(v, 5), 9); }},
        {"generic store",
         [](RValue* v) {
             RValue nine = Real(9);
             RValue_ArraySet(v, &nine, nullptr, 5);
         }},
        {"generic read for write",
         [](RValue* v) {
             RValue element = Fresh();
             // The two flags ask for an element to write through and for growth when the index is
             // past the end. The result is then a pointer to the slot, not a copy of its value.
             ASSERT_TRUE(RValue_GetElement(&element, v, nullptr, 5, true, true));
             ASSERT_EQ(element.Kind(), VALUE_PTR);
             // The element became an empty array to index into; store over it as a caller would,
             // reclaiming the dropped array as the collector will.
             auto* slot = static_cast<RValue*>(element.ptr);
             ASSERT_EQ(slot->Kind(), VALUE_ARRAY);
             RefDynamicArrayOfRValue* dropped = slot->pArray;
             RValue nine = Real(9);
             RValue_Assign(slot, &nine);
             ReleaseAll({}, {dropped});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool startEmpty : {true, false}) {
            RValue v = startEmpty ? Reals({}) : Fresh();
            c.write(&v);
            ExpectReals(&v, {0, 0, 0, 0, 0, 9});
            ReleaseAll({&v});
        }
    }
}

// Growing one element at a time moves the items a few dozen times, not once a growth: the block
// grows by half again and later growths fill it in place.
TEST_F(ArrayTest, GrowingOneAtATimeMovesTheItemsLogarithmicallyOften)
{
    RValue v = Reals({});
    RefDynamicArrayOfRValue* array = v.pArray;
    int32_t moves = 0;
    for (int32_t n = 1; n <= 20000; ++n) {
        // A changed block size stands for a move. In the first round m_items is still null, so the
        // size of a null block is taken too.
        const size_t held = MemoryManager::BlockBytes(array->m_items);
        ASSERT_TRUE(Array_Grow(array, n));
        if (MemoryManager::BlockBytes(array->m_items) != held) ++moves;
        RValue_MakeReal(&array->m_items[n - 1], double(n));
    }
    // Growing by half from 1 to 20000 takes about 25 steps, as 1.5 to the 25th power is roughly
    // 25000. The limit of 60 leaves room for rounding at small sizes, yet fails at once if every
    // growth reallocates.
    EXPECT_LT(moves, 60);
    EXPECT_EQ(array->m_length, 20000);
    // The first and last elements together show that the contents came through all the moves.
    EXPECT_EQ(array->m_items[19999].AsReal(), 20000.0);
    EXPECT_EQ(array->m_items[0].AsReal(), 1.0);
    ReleaseAll({&v});
}

// A write through a shared array must leave the caller's array alone when the option is on. With
// one holder, or with the option off, the write lands in the original. Both store paths have to
// agree on all three rows.
TEST_F(ArrayTest, CopyOnWrite)
{
    struct Case {
        const char* name;
        bool option;
        bool shared; // the caller keeps its own reference
        bool expectCopy;
    };
    const Case cases[] = {
        {"shared, option on", true, true, true},
        {"only holder, option on", true, false, false},
        {"shared, option off", false, true, false},
    };
    struct Path {
        const char* name;
        std::function<void(RValue*, double)> writeFirst;
    };
    const Path paths[] = {
        {"compiled store", [](RValue* v, double d) { RValue_MakeReal(RValue_ArrayElementForWrite(v, 0), d); }},
        {"generic store",
         [](RValue* v, double d) {
             RValue value = Real(d);
             RValue_ArraySet(v, &value, nullptr, 0);
         }},
    };
    for (const Path& path : paths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path.name) + ", " + c.name);
            Array_SetCopyOnWrite(c.option);
            // Reals stores through the compiled path, so the array is stamped with instance A
            // here. The writes below then run as B, which makes the writer differ from the owner.
            CurrentSelf = &m_instanceA;
            RValue callers = Reals({1, 2});
            RefDynamicArrayOfRValue* original = callers.pArray;

            // The call hands the array to a function running on another instance.
            CurrentSelf = &m_instanceB;
            RValue argument = Fresh();
            if (c.shared) {
                // Copying the value shares the array and raises its count from 1 to 2. That second
                // reference is what makes the first write duplicate it.
                RValue_Copy(&argument, &callers);
            } else {
                argument = callers;
                // The plain assignment moved the only reference into argument without counting it.
                // Leaving callers as an array would make ReleaseAll drop the same reference twice.
                RValue_MakeUndefined(&callers);
            }
            path.writeFirst(&argument, 10);
            // The first write leaves a private copy owned by B with count 1, so the second must
            // reuse it. A further copy would be wasted work and would break any element pointer
            // held since the first write.
            path.writeFirst(&argument, 20); // a second write in the same function

            if (c.expectCopy) {
                EXPECT_NE(argument.pArray, original);
                EXPECT_EQ(argument.pArray->m_owner, &m_instanceB);
                EXPECT_EQ(argument.pArray->m_refCount, 1);
                // Making the copy gives up the argument's reference to the original, so the count
                // goes from 2 back to 1, the caller's own.
                EXPECT_EQ(original->m_refCount, 1);
                ExpectReals(&callers, {1, 2});
            } else {
                EXPECT_EQ(argument.pArray, original);
            }
            ExpectReals(&argument, {20, 2});
            // Naming original again does no harm when a root also reaches it, because ReleaseAll
            // collects each array once.
            ReleaseAll({&callers, &argument}, {original});
        }
    }
}

// The order matters here. Growing first would stretch the caller's array to four elements before
// the copy split them; copying first leaves it at {1} and gives only the argument length 4.
TEST_F(ArrayTest, ReadForWriteCopiesBeforeItGrows)
{
    CurrentSelf = &m_instanceA;
    RValue callers = Reals({1});
    RefDynamicArrayOfRValue* original = callers.pArray;
    CurrentSelf = &m_instanceB;
    RValue argument = Fresh();
    RValue_Copy(&argument, &callers);
    RValue element = Fresh();
    ASSERT_TRUE(RValue_GetElement(&element, &argument, nullptr, 3, true, true));
    EXPECT_NE(argument.pArray, original);
    EXPECT_EQ(argument.pArray->m_length, 4);
    ExpectReals(&callers, {1});
    // The element needs no release, as it is only a pointer into argument's items. The empty array
    // that the read left in slot 3 is found by walking argument.
    ReleaseAll({&callers, &argument}, {original});
}

TEST_F(ArrayTest, ImmutableArraysRefuseWrites)
{
    struct Case {
        const char* name;
        std::function<void(RValue*)> write;
    };
    // Indexes 7 and 9 lie past the end of a two-element array. They show that the immutable test
    // comes before growth, since the length must still be 2 afterwards.
    const Case cases[] = {
        {"compiled store", [](RValue* v) { RValue_ArrayElementForWrite(v, 0); }},
        {"compiled store past the end", [](RValue* v) { RValue_ArrayElementForWrite(v, 7); }},
        {"generic store",
         [](RValue* v) {
             RValue value = Real(5);
             RValue_ArraySet(v, &value, nullptr, 1);
         }},
        {"element store",
         [](RValue* v) {
             RValue value = Real(5);
             RValue_ArraySetElement(v, &value, nullptr, 9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue v = Reals({1, 2});
        // The flag goes on after filling, because Reals itself uses the stores that it blocks.
        v.pArray->m_arrayFlags |= RefDynamicArrayOfRValue::IMMUTABLE;
        EXPECT_EQ(RaisedText([&] { c.write(&v); }), "Unable to write to immutable array");
        ExpectReals(&v, {1, 2});

        // Where the raise returns, a compiled store lands on a stand-in element.
        ErrorSuppressionScope suppress;
        c.write(&v);
        EXPECT_TRUE(suppress.Seen());
        ExpectReals(&v, {1, 2});
        ReleaseAll({&v});
    }
}

// The two store paths treat a bad index differently: the compiled one raises at once, while the
// generic one returns normally and leaves the details in ArrayIndexError.
TEST_F(ArrayTest, NegativeIndexStores)
{
    RValue v = Reals({1, 2, 3});
    EXPECT_EQ(RaisedText([&] { RValue_ArrayElementForWrite(&v, -1); }),
              "index out of bounds request -1 maximum size is 3");
    // The message shows that ARRAY_INDEX_NONE is the lowest 32-bit integer. Generic calls take it
    // as a request for the whole value, but the compiled store treats it as one more negative
    // index.
    EXPECT_EQ(RaisedText([&] { RValue_ArrayElementForWrite(&v, ARRAY_INDEX_NONE); }),
              "index out of bounds request -2147483648 maximum size is 3");
    {
        ErrorSuppressionScope suppress;
        RValue_MakeReal(RValue_ArrayElementForWrite(&v, -1), 8);
    }

    RValue value = Real(5);
    RValue_ArraySet(&v, &value, nullptr, -2);
    EXPECT_EQ(ArrayIndexError.pending, 1);
    EXPECT_EQ(ArrayIndexError.index, -2);
    EXPECT_EQ(ArrayIndexError.length, 3);
    EXPECT_EQ(ArrayIndexError.minusOne, -1);
    ExpectReals(&v, {1, 2, 3});

    // The index just past the 32-bit range cannot be reached.
    EXPECT_EQ(RaisedText([&] { RValue_ArrayElementForWrite(&v, INT32_MAX); }),
              "index out of bounds request 2147483647 maximum size is 3");
    ReleaseAll({&v});
}

// A failed generic read returns false, sets the result to real 0 and records the index and length.
// With two elements, index 2 is the first one past the end and must fail just like -1.
TEST_F(ArrayTest, GenericReads)
{
    RValue v = Reals({4, 5});
    struct Case {
        const char* name;
        int32_t index;
        bool found;
        double expected;
    };
    const Case cases[] = {
        {"first", 0, true, 4},
        {"last", 1, true, 5},
        {"past the end", 2, false, 0},
        {"negative", -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset a record left by an earlier row could satisfy, or spoil, the checks
        // of a later one.
        ArrayIndexError = {0, 0, 0, 0, -1};
        RValue result = Fresh();
        EXPECT_EQ(RValue_GetElement(&result, &v, nullptr, c.index, false, false), c.found);
        RValue expected = Real(c.expected);
        EXPECT_SAME_VALUE(&result, &expected);
        EXPECT_EQ(ArrayIndexError.pending, c.found ? 0 : 1);
        if (!c.found) {
            EXPECT_EQ(ArrayIndexError.index, c.index);
            EXPECT_EQ(ArrayIndexError.length, 2);
        }
    }

    // No index: the whole value.
    RValue whole = Fresh();
    EXPECT_TRUE(RValue_GetElement(&whole, &v, nullptr, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(whole.pArray, v.pArray);
    // Reading the whole value shares the array, so the count goes from 1 to 2 and no elements are
    // copied.
    EXPECT_EQ(v.pArray->m_refCount, 2);
    RValue text;
    RValue_MakeString(&text, "t");
    RValue copy = Fresh();
    EXPECT_TRUE(RValue_GetElement(&copy, &text, nullptr, ARRAY_INDEX_NONE, false, false));
    // Equal pointers show that a string read whole is shared in the same way instead of being
    // duplicated.
    EXPECT_EQ(copy.pRefString, text.pRefString);

    // Indexing something that is not an array.
    RValue result = Fresh();
    EXPECT_EQ(RaisedText([&] { RValue_GetElement(&result, &text, nullptr, 0, false, false); }),
              "trying to index a variable which is not an array");
    ReleaseAll({&v, &whole, &text, &copy, &result});
}

TEST_F(ArrayTest, ReadForWriteTurnsValuesIntoArrays)
{
    // A read for write of a[1][0] where a is a string and a[1] does not exist yet.
    RValue a;
    RValue_MakeString(&a, "not yet an array");
    RValue element = Fresh();
    // The string in a is dropped and replaced by an array long enough for index 1. Slot 1 then
    // becomes an empty array itself, ready for the [0] step.
    ASSERT_TRUE(RValue_GetElement(&element, &a, &m_instanceA, 1, true, true));
    ASSERT_EQ(a.Kind(), VALUE_ARRAY);
    ASSERT_EQ(element.Kind(), VALUE_PTR);
    auto* slot = static_cast<RValue*>(element.ptr);
    // The pointer leads straight into a's items, so it holds only until something grows a and
    // moves them.
    EXPECT_EQ(slot, &a.pArray->m_items[1]);
    EXPECT_EQ(slot->Kind(), VALUE_ARRAY);

    // Without grow an element past the end is not made.
    RValue missing = Fresh();
    EXPECT_FALSE(RValue_GetElement(&missing, &a, nullptr, 5, true, false));
    // The length is still 2 from the earlier read of index 1, so the refused read did not enlarge
    // the array on its way out.
    EXPECT_EQ(a.pArray->m_length, 2);
    ReleaseAll({&a});
}

// RValue_ArrayGetChecked raises on a bad index or a non-array, whereas RValue_ArrayElementPtr
// answers null for both. An unset value is the exception: there the pointer form raises too.
TEST_F(ArrayTest, CompiledReadsAndElementPointers)
{
    RValue v = Reals({3});
    // The read hands out the element's own address, not a copy, so the caller must not keep it
    // across a growth.
    EXPECT_EQ(RValue_ArrayGetChecked(&v, 0), &v.pArray->m_items[0]);
    EXPECT_EQ(RValue_ArrayElementPtr(&v, 0), &v.pArray->m_items[0]);
    EXPECT_EQ(RValue_ArrayElementPtr(&v, 1), nullptr);
    EXPECT_EQ(RValue_ArrayElementPtr(&v, -1), nullptr);

    RValue real = Real(1);
    RValue unset = Fresh();
    EXPECT_EQ(RValue_ArrayElementPtr(&real, 0), nullptr);
    EXPECT_EQ(RaisedText([&] { RValue_ArrayElementPtr(&unset, 0); }), "ARRAY argument is unset");

    struct Case {
        const char* name;
        RValue* value;
        int32_t index;
        const char* message;
    };
    const Case cases[] = {
        {"past the end", &v, 1, "index out of bounds request 1 maximum size is 1"},
        {"negative", &v, -1, "index out of bounds request -1 maximum size is 1"},
        {"not an array", &real, 0, "trying to index variable that is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedText([&] { RValue_ArrayGetChecked(c.value, c.index); }), c.message);
        // This opens after the raising call above, which has to throw for its text to be caught.
        // From here to the end of the row a raise returns to the function instead.
        ErrorSuppressionScope suppress;
        RValue* stand = RValue_ArrayGetChecked(c.value, c.index);
        // Compiled code uses the returned pointer without a null test, so a failed read must still
        // give a readable value, here a real.
        ASSERT_NE(stand, nullptr);
        EXPECT_EQ(stand->Kind(), VALUE_REAL);
    }
    ReleaseAll({&v});
}

// An element may hold a property object whose functions answer reads and writes. A bound property
// passes its own instance as self; an unbound one passes the self given by the caller and raises
// if that is null too.
TEST_F(ArrayTest, AccessorElements)
{
    PTObjectBase* bound = MakePropertyObject(&m_instanceA, Getter, Setter);
    PTObjectBase* unbound = MakePropertyObject(nullptr, Getter, Setter);
    PTObjectBase* noFunctions = MakePropertyObject(&m_instanceA, nullptr, nullptr);
    EXPECT_EQ(bound->m_kind, OBJECT_KIND_PROPERTY);
    EXPECT_STREQ(bound->m_className, "Property");
    EXPECT_EQ(bound->m_prototype, nullptr);
    EXPECT_EQ(bound->m_flags & 1u, 1u);

    RValue v = Reals({0, 0, 0});
    RValue accessors[] = {ObjectValue(bound), ObjectValue(unbound), ObjectValue(noFunctions)};
    // The elements are still plain zeros, so these stores place the objects themselves in the
    // array and call no setter.
    for (int32_t i = 0; i < 3; ++i) RValue_ArraySetElement(&v, &accessors[i], nullptr, i);
    EXPECT_TRUE(RValue_IsAccessor(&v.pArray->m_items[0]));

    struct Case {
        const char* name;
        int32_t index;
        PTObjectBase* self;
        PTObjectBase* expectedSelf;
        const char* readMessage;
        const char* writeMessage;
    };
    const Case cases[] = {
        {"bound", 0, &m_instanceB, &m_instanceA, kNoError, kNoError},
        {"unbound uses the reader's self", 1, &m_instanceB, &m_instanceB, kNoError, kNoError},
        {"unbound without self", 1, nullptr, nullptr, "Dynamically bound property called with NULL self",
         "Dynamically bound property called with NULL self"},
        {"no functions", 2, &m_instanceB, nullptr, "Unable to get property", "Unable to set property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are cleared for each row, since the failing rows check that the call counts
        // stay at zero.
        g_getterCall = {};
        g_setterCall = {};
        RValue result = Fresh();
        EXPECT_EQ(RaisedText([&] { RValue_GetElement(&result, &v, c.self, c.index, false, false); }), c.readMessage);
        RValue newValue = Real(7);
        EXPECT_EQ(RaisedText([&] { RValue_ArraySet(&v, &newValue, c.self, c.index); }), c.writeMessage);
        if (c.expectedSelf == nullptr) {
            // Counts are not negative here, so a zero sum means that neither function ran before
            // the raise.
            EXPECT_EQ(g_getterCall.calls + g_setterCall.calls, 0);
            continue;
        }
        RValue expectedResult = Real(42);
        EXPECT_SAME_VALUE(&result, &expectedResult);
        EXPECT_EQ(g_getterCall.self, c.expectedSelf);
        EXPECT_EQ(g_getterCall.argc, 1);
        EXPECT_EQ(g_getterCall.firstArg.Kind(), VALUE_INT64);
        EXPECT_EQ(g_getterCall.firstArg.v64, c.index);
        EXPECT_EQ(g_setterCall.self, c.expectedSelf);
        EXPECT_EQ(g_setterCall.argc, 2);
        EXPECT_SAME_VALUE(&g_setterCall.firstArg, &newValue);
        EXPECT_EQ(g_setterCall.secondArg.Kind(), VALUE_INT64);
        EXPECT_EQ(g_setterCall.secondArg.v64, c.index);
        // The setter decided; the element still holds the accessor.
        EXPECT_TRUE(RValue_IsAccessor(&v.pArray->m_items[c.index]));
    }

    // A whole variable holding an accessor reads and writes through it too.
    g_getterCall = {};
    RValue result = Fresh();
    // The accessor is bound to m_instanceA, so a null self is enough. The getter still receives an
    // index argument, and ARRAY_INDEX_NONE tells it that the whole variable was read.
    EXPECT_TRUE(RValue_GetElement(&result, &accessors[0], nullptr, ARRAY_INDEX_NONE, false, false));
    EXPECT_EQ(g_getterCall.calls, 1);
    EXPECT_EQ(g_getterCall.firstArg.v64, ARRAY_INDEX_NONE);

    ReleaseAll({&v});
    // ReleaseAll deletes arrays only, so the property objects are deleted by hand. They go last
    // because the array's elements refer to them until it has been released.
    delete bound;
    delete unbound;
    delete noFunctions;
}

TEST_F(ArrayTest, StoresSurviveAliasing)
{
    // The new value lies in the block that the growth moves.
    RValue v = Reals({1, 2});
    // Growing from 2 to 41 elements may move the items while the argument still points at the old
    // block. The store must therefore secure the value 2 before it grows.
    RValue_ArraySet(&v, &v.pArray->m_items[1], nullptr, 40);
    ASSERT_EQ(v.pArray->m_length, 41);
    EXPECT_EQ(v.pArray->m_items[40].val, 2);

    // Push has the same hazard: it appends a value read from the array it is about to enlarge,
    // taking the length from 41 to 42.
    ArrayValue_Push(&v, &v.pArray->m_items[0]);
    ASSERT_EQ(v.pArray->m_length, 42);
    EXPECT_EQ(v.pArray->m_items[41].val, 1);

    // s[0] = s with s a string: s becomes an array holding the old string.
    RValue s;
    RValue_MakeString(&s, "whole");
    // Target and value are the same variable, so turning s into an array first would destroy the
    // string to be stored. The final count of 1 shows that no temporary reference was left behind.
    RValue_ArraySet(&s, &s, nullptr, 0);
    ASSERT_EQ(s.Kind(), VALUE_ARRAY);
    ASSERT_EQ(s.pArray->m_items[0].Kind(), VALUE_STRING);
    EXPECT_STREQ(s.pArray->m_items[0].pRefString->m_text, "whole");
    EXPECT_EQ(s.pArray->m_items[0].pRefString->m_refCount, 1);

    // Whole-value stores of the value itself change nothing.
    RValue_ArraySet(&v, &v, nullptr, ARRAY_INDEX_NONE);
    // Releasing the old value before taking the new one would drop the count to 0 on the way. It
    // must end at 1, neither lost nor raised.
    EXPECT_EQ(v.pArray->m_refCount, 1);
    ReleaseAll({&v, &s});
}

TEST_F(ArrayTest, WholeValueStoreStampsUnownedArrays)
{
    RValue target = Reals({1});
    RValue source;
    source.pArray = Array_Create();
    source.flags = 0;
    source.kind = VALUE_ARRAY;
    CurrentSelf = &m_instanceA;
    RefDynamicArrayOfRValue* old = target.pArray;
    // A whole-value store also stamps an array without an owner, just as a copy does. Source and
    // target then share it, hence the count of 2.
    RValue_ArraySet(&target, &source, nullptr, ARRAY_INDEX_NONE);
    EXPECT_EQ(target.pArray, source.pArray);
    EXPECT_EQ(source.pArray->m_owner, &m_instanceA);
    EXPECT_EQ(source.pArray->m_refCount, 2);
    EXPECT_EQ(old->m_refCount, 0);
    // No root reaches the replaced array any more, so it has to be listed for ReleaseAll to
    // reclaim it.
    ReleaseAll({&target, &source}, {old});
}

TEST_F(ArrayTest, CloneTakesReferences)
{
    RValue text;
    RValue_MakeString(&text, "e");
    RValue v = Reals({1});
    ArrayValue_Push(&v, &text);
    // One reference is held by text and one by the pushed element. The clone's element adds a
    // third, because the string is shared and not duplicated.
    EXPECT_EQ(text.pRefString->m_refCount, 2);

    RefDynamicArrayOfRValue* copy = RValue_ArrayClone(v.pArray, &m_instanceB);
    EXPECT_EQ(copy->m_owner, &m_instanceB);
    EXPECT_EQ(copy->m_refCount, 1);
    // Cloning takes the caller's reference away from the source, so its count drops from 1 to 0
    // while the copy starts with its own 1.
    EXPECT_EQ(v.pArray->m_refCount, 0);
    EXPECT_EQ(text.pRefString->m_refCount, 3);
    EXPECT_EQ(copy->m_items[1].pRefString, text.pRefString);
    EXPECT_EQ(RValue_ArrayClone(nullptr, &m_instanceB), nullptr);
    ReleaseAll({&v, &text}, {copy});
}

// Pushing to a null target or to a value that is no array returns quietly, as does pushing a null
// value. The target keeps its kind and length.
TEST_F(ArrayTest, PushIgnoresMissingArguments)
{
    RValue notArray = Real(1);
    RValue value = Real(2);
    ArrayValue_Push(&notArray, &value);
    ArrayValue_Push(nullptr, &value);
    ArrayObject_Push(nullptr, &value);
    EXPECT_EQ(notArray.Kind(), VALUE_REAL);
    RValue v = Reals({});
    ArrayValue_Push(&v, nullptr);
    EXPECT_EQ(v.pArray->m_length, 0);
    // This form takes the array itself, where ArrayValue_Push takes the value that holds it.
    ArrayObject_Push(v.pArray, &value);
    ExpectReals(&v, {2});
    ReleaseAll({&v});
}

TEST_F(ArrayTest, ResultArrays)
{
    RValue result = Fresh();
    // Each element is described by a number and a text: with a null text the number is stored,
    // otherwise the text is. So (1.0, null) gives real 1 and (0.0, "abc") gives the string.
    CreateArrayOfValues(&result, 2, 1.0, static_cast<const char*>(nullptr), 0.0, "abc");
    ASSERT_EQ(result.Kind(), VALUE_ARRAY);
    ASSERT_EQ(result.pArray->m_length, 2);
    RValue one = Real(1);
    EXPECT_SAME_VALUE(&result.pArray->m_items[0], &one);
    ASSERT_EQ(result.pArray->m_items[1].Kind(), VALUE_STRING);
    EXPECT_STREQ(result.pArray->m_items[1].pRefString->m_text, "abc");

    // The next call replaces the array held by result, so the pointer is kept for ReleaseAll.
    RefDynamicArrayOfRValue* first = result.pArray;
    CreateArrayOfReals(&result, 3, 1.5, -2.0, 0.25);
    ExpectReals(&result, {1.5, -2.0, 0.25});
    RefDynamicArrayOfRValue* second = result.pArray;
    // A count of zero must still produce an array, with no elements, rather than leave result
    // unset or keep the previous one.
    CreateArrayOfReals(&result, 0);
    ExpectReals(&result, {});
    ReleaseAll({&result}, {first, second});
}

TEST_F(ArrayTest, StoresBracketTheParentStack)
{
    // After every store the parent stack is as it was.
    RValue v = Reals({1});
    // The instance acts as a marker. A store that pushed a parent without popping it would cover
    // the marker, and one that popped too much would remove it. Both calls below also make the
    // array grow.
    PushGCParent(&m_instanceA);
    RValue value = Real(3);
    RValue_ArraySet(&v, &value, nullptr, 2);
    ArrayValue_Push(&v, &value);
    EXPECT_EQ(TopGCParent(), &m_instanceA);
    EXPECT_EQ(PopGCParent(1), 0);
    ReleaseAll({&v});
}

} // namespace
