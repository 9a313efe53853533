// The array built-ins: creation, element access and its errors, the 2D forms, comparison,
// copying, insertion and deletion, sorting (also with comparators that misbehave), element
// references, and immutable arrays.

#include "lib/ArrayBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MathTestSupport.h"
#include "core/Compare.h"

namespace {

using ArrayBuiltinsTest = LibFixture;

TV R(double d)
{
    return TV::Real(d);
}

using RealList = std::vector<double>;

// Comparators of the kind compiled scripts are: (self, other, result, argc, argument pointers).
RValue* Descending(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue** args)
{
    // Second minus first is positive when the first is smaller, which sends it behind: comparing 1
    // with 5 gives 4, so 5 comes first.
    RValue_MakeReal(result, args[1]->val - args[0]->val);
    return result;
}

// Answers 0, 1, -1 in turn whatever it is asked, so the same pair can compare differently each
// time. The counter is static and runs on from one sort to the next.
RValue* Erratic(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    static int s_calls = 0;
    RValue_MakeReal(result, (++s_calls % 3) - 1.0);
    return result;
}

// Empties and refills the array being sorted on every call.
RValue* Meddling(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue** args);
// The comparator's signature leaves no room for extra data, so the array to disturb is passed
// through this pointer, which must be set before the sort starts.
TV* s_meddled = nullptr;
RValue* Meddling(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue** args)
{
    // The copied value refers to the same array as the test's, so the resizes below act on the
    // array being sorted.
    RValue resizeArgs[2] = {*s_meddled->get(), {}};
    RValue_MakeReal(&resizeArgs[1], 0.0);
    RValue unused;
    RValue_MakeUndefined(&unused);
    F_ArrayResize(&unused, nullptr, nullptr, 2, resizeArgs);
    RValue_MakeReal(&resizeArgs[1], 50.0);
    F_ArrayResize(&unused, nullptr, nullptr, 2, resizeArgs);
    // Read after the array has been emptied, so the sort must pass values it keeps outside the
    // array's own storage, or these would be gone by now.
    RValue_MakeReal(result, args[0]->val - args[1]->val);
    return result;
}

// Wraps a native function in the kind of value array_sort accepts as a comparator, with no object
// bound to it.
TV Method(CompiledFunction function)
{
    TV method = TV::Undefined();
    MakeMethodValue(method.get(), function, nullptr);
    return method;
}

// Sets the flag on the array itself and not on the value, so every value that refers to this array
// becomes read-only too.
void MakeImmutable(TV& array)
{
    array.get()->pArray->m_arrayFlags |= RefDynamicArrayOfRValue::IMMUTABLE;
}

} // namespace

TEST_F(ArrayBuiltinsTest, CreateAndLength)
{
    EXPECT_EQ(Reals(Call("array_create", {R(3)})), (RealList{0, 0, 0}));
    const TV filled = Call("array_create", {R(2), Str("a")});
    ASSERT_EQ(filled.get()->pArray->m_length, 2);
    EXPECT_EQ(Text(TV(Call("array_get", {filled, R(1)}))), "a");
    // A count of zero, a negative count and no count at all give an empty array, not an error.
    EXPECT_EQ(Reals(Call("array_create", {R(0)})), RealList{});
    EXPECT_EQ(Reals(Call("array_create", {R(-4)})), RealList{});
    EXPECT_EQ(Reals(Call("array_create", {})), RealList{});

    // Entry 1 is a row and its neighbours are plain numbers, so one array covers a valid row, an
    // entry that is no row and, with index 5, a missing one; the last two have length 0.
    const TV a = Array({R(1), Array({R(1), R(2)}), R(3)});
    EXPECT_EQ(Real(Call("array_length", {a})), 3.0);
    EXPECT_EQ(Real(Call("array_length_1d", {a})), 3.0);
    // For a value that is not an array the length is undefined, whereas the 2D height below is 0.
    EXPECT_EQ(Call("array_length", {R(5)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real(Call("array_length_2d", {a, R(1)})), 2.0);
    EXPECT_EQ(Real(Call("array_length_2d", {a, R(5)})), 0.0);
    EXPECT_EQ(Real(Call("array_length_2d", {a, R(0)})), 0.0);
    // The height counts all outer entries, whether or not they are rows.
    EXPECT_EQ(Real(Call("array_height_2d", {a})), 3.0);
    EXPECT_EQ(Real(Call("array_height_2d", {R(1)})), 0.0);
}

TEST_F(ArrayBuiltinsTest, GetAndSetWithTheirErrors)
{
    TV a = Array({R(1), R(2), R(3)});
    EXPECT_EQ(Real(Call("array_get", {a, R(1)})), 2.0);
    EXPECT_EQ(Raised("array_get", {a, R(10)}), "array_get :: Index [10] out of range [3]");
    // The end of the message depends on the argument passed: a number gives 0(00000000), while a
    // script's pointer gives 3(00000003) in a later test.
    EXPECT_EQ(Raised("array_get", {R(5), R(0)}), "array_get :: argument 0 is not an array 0(00000000)");
    // An array value with no array behind it is reported as a wrong argument count, not as a wrong
    // type.
    EXPECT_EQ(Raised("array_get", {TV::NullArray(), R(0)}), "array_get :: takes 2 arguments");

    // Writing past the end grows the array: index 5 in an array of 3 makes it 6 long, with zeros
    // in the gap.
    EXPECT_EQ(Call("array_set", {a, R(5), R(1)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Reals(a), (RealList{1, 2, 3, 0, 0, 1}));
    // Growth works only upwards. The message shows 6, the length after the write above.
    EXPECT_EQ(Raised("array_set", {a, R(-1), R(1)}), "array_set :: variable Index [-1] out of range [6]");
    EXPECT_EQ(Raised("array_set", {R(1), R(0), R(1)}), "array_set :: argument 0 is not an array");
    EXPECT_EQ(Raised("array_set", {a, R(0)}), "array_set :: takes 3 arguments");

    TV b = Array({R(1), R(2), R(3)});
    // The post form returns the old value, so the element has to exist already and the array does
    // not grow.
    EXPECT_EQ(Raised("array_set_post", {b, R(3), R(1)}), "array_set_post :: variable Index [3] out of range [3]");
    EXPECT_EQ(Reals(b), (RealList{1, 2, 3}));
    EXPECT_EQ(Real(Call("array_set_post", {b, R(0), R(9)})), 1.0);
    // The pre form returns the new value, needs no old one, and so may grow the array from 3 to 4.
    EXPECT_EQ(Real(Call("array_set_pre", {b, R(3), R(1)})), 1.0);
    EXPECT_EQ(Reals(b), (RealList{9, 2, 3, 1}));
    EXPECT_EQ(Raised("array_set_pre", {b, R(-2), R(1)}), "array_set_pre :: variable Index [-2] out of range [4]");
}

TEST_F(ArrayBuiltinsTest, TwoDimensionalForms)
{
    TV a = Array({});
    // Both levels grow in one write: the outer array to 3 entries and row 2 to two elements, the
    // first of them 0. Entries 0 and 1 stay plain zeros, not rows.
    Call("array_set_2D", {a, R(2), R(1), R(7)});
    ASSERT_EQ(a.get()->pArray->m_length, 3);
    EXPECT_EQ(Reals(a)[0], 0.0);
    const TV row = Call("array_get", {a, R(2)});
    EXPECT_EQ(Reals(row), (RealList{0, 7}));
    EXPECT_EQ(Real(Call("array_get_2D", {a, R(2), R(1)})), 7.0);
    // Returns 7, the value before the write; the pre form below returns 5, the value just written.
    EXPECT_EQ(Real(Call("array_set_2D_post", {a, R(2), R(1), R(8)})), 7.0);
    EXPECT_EQ(Real(Call("array_set_2D_pre", {a, R(2), R(0), R(5)})), 5.0);
    EXPECT_EQ(Reals(Call("array_get", {a, R(2)})), (RealList{5, 8}));

    // The cases that pass a share one array and run in order. Column -1 of row 0 reports a length
    // of 0, because that entry is a plain number and has no elements yet. Messages are matched
    // letter by letter, including 2d or 2D in the prefix.
    const struct {
        const char* name;
        std::vector<TV> args;
        const char* message;
    } errors[] = {
        {"array_set_2D", {a, R(0), R(0)}, "array_set_2d :: takes 4 arguments"},
        {"array_set_2D", {R(1), R(0), R(0), R(0)}, "array_set_2d :: argument 0 is not an array"},
        {"array_set_2D", {a, R(0), R(-1), R(0)}, "array_set_2d :: variable Index [-1] out of range [0]"},
        {"array_set_2D", {a, R(-1), R(0), R(0)}, "array_set_2D :: first referenced entry is not an array"},
        {"array_set_2D_pre", {R(1), R(0), R(0), R(0)}, "array_set_2d_pre :: argument 0 is not an array"},
        {"array_set_2D_pre", {a, R(0), R(0)}, "array_set_2d_pre :: takes 4 arguments"},
        {"array_set_2D_post", {a, R(2), R(9), R(0)}, "array_set_2d_post :: variable Index [9] out of range [2]"},
        {"array_set_2D_post", {TV::NullArray(), R(0), R(0), R(0)}, "array_set_2d_post :: takes 4 arguments"},
        {"array_get_2D", {R(1), R(0), R(0)}, "array_get_2D :: argument 0 is not an array"},
        {"array_get_2D", {a, R(0)}, "array_get_2D :: takes 3 arguments"},
        {"array_get_2D", {a, R(9), R(0)}, "array_get_2D :: first referenced entry is not an array"},
        {"array_get_2D", {a, R(2), R(5)}, "array_get_2d :: variable Index [5] out of range [2]"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.message);
        // The table is const, so the call gets its own list of values; the arrays they refer to
        // are still shared.
        std::vector<TV> args = e.args;
        EXPECT_EQ(RaisedText([&] { CallWith(e.name, args); }), e.message);
    }
}

TEST_F(ArrayBuiltinsTest, EqualsComparesNestedArraysWithTheEpsilon)
{
    // A difference of 0.000001 counts as equal and 0.1 does not. Nested rows are compared by
    // content, not by identity, and differing lengths settle the matter at either level.
    const struct {
        const char* what;
        TV a;
        TV b;
        bool equal;
    } cases[] = {
        {"nested", Array({R(1), Array({R(2)})}), Array({R(1), Array({R(2)})}), true},
        {"lengths", Array({R(1)}), Array({R(1), R(2)}), false},
        {"nested lengths", Array({Array({R(1)})}), Array({Array({})}), false},
        {"epsilon", Array({R(1.0)}), Array({R(1.000001)}), true},
        {"beyond epsilon", Array({R(1.0)}), Array({R(1.1)}), false},
        {"strings", Array({Str("a")}), Array({Str("a")}), true},
        {"empty", Array({}), Array({}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TV result = Call("array_equals", {c.a, c.b});
        // The result must be a real boolean, not a number that happens to be 0 or 1.
        ASSERT_EQ(result.get()->Kind(), VALUE_BOOL);
        EXPECT_EQ(result.get()->val != 0.0, c.equal);
    }
    EXPECT_EQ(Raised("array_equals", {Array({})}), "array_equals :: takes 2 arguments");
    EXPECT_EQ(Raised("array_equals", {Array({}), R(1)}), "array_equals :: argument 1 is not an array");
    EXPECT_EQ(Raised("array_equals", {R(1), Array({})}), "array_equals :: argument 0 is not an array");
}

// Each array's second entry is the array itself, so comparing a with b leads straight back to
// comparing a with b. A plain recursion would never return; here the pair counts as equal unless
// something else differs.
TEST_F(ArrayBuiltinsTest, EqualsEndsOnArraysThatHoldThemselves)
{
    TV a = Array({R(1)});
    TV b = Array({R(1)});
    Call("array_push", {a, a});
    Call("array_push", {b, b});
    EXPECT_NE(Call("array_equals", {a, b}).get()->val, 0.0);
    // Now b has three entries against two in a, which is enough to make them differ despite the
    // cycle.
    Call("array_push", {b, R(2)});
    EXPECT_EQ(Call("array_equals", {a, b}).get()->val, 0.0);
    // Release the cycles before the sweep, which frees arrays without following their counts.
    Call("array_resize", {a, R(0)});
    Call("array_resize", {b, R(0)});
}

TEST_F(ArrayBuiltinsTest, CopyInsertDeleteResizePushPop)
{
    TV a = Array({R(1), R(2), R(3)});
    // Source and destination overlap: elements 0 and 1 move to 1 and 2. Copying forwards in place
    // would read the 1 it had just written and give 1, 1, 1.
    Call("array_copy", {a, R(1), a, R(0), R(2)});
    EXPECT_EQ(Reals(a), (RealList{1, 1, 2}));
    TV dest = Array({});
    // The destination is padded with zeros up to index 2, and the count of 9 is cut to the two
    // elements the source has from index 1.
    Call("array_copy", {dest, R(2), Array({R(5), R(6), R(7)}), R(1), R(9)});
    EXPECT_EQ(Reals(dest), (RealList{0, 0, 6, 7}));
    // A negative destination index drops what falls before the start: 5 would land at -1 and is
    // lost, 6 lands at 0.
    Call("array_copy", {dest, R(-1), Array({R(5), R(6)}), R(0), R(2)});
    EXPECT_EQ(Reals(dest), (RealList{6, 0, 6, 7}));
    EXPECT_EQ(Raised("array_copy", {dest, R(0), R(1), R(0), R(1)}), "array_copy :: argument 2 is not an array");
    EXPECT_EQ(Raised("array_copy", {R(1), R(0), dest, R(0), R(1)}), "array_copy :: argument 0 is not an array");
    EXPECT_EQ(Raised("array_copy", {dest, R(0), dest, R(0)}), "array_copy :: takes 5 arguments");

    TV b = Array({R(1), R(2)});
    // Inserting past the end pads with zeros first, so 9 ends up exactly at index 5.
    Call("array_insert", {b, R(5), R(9)});
    EXPECT_EQ(Reals(b), (RealList{1, 2, 0, 0, 0, 9}));
    TV c = Array({R(1), R(2)});
    // Several values go in as one block and keep their order.
    Call("array_insert", {c, R(0), R(8), R(9)});
    EXPECT_EQ(Reals(c), (RealList{8, 9, 1, 2}));
    // With an index but no values the call is accepted and does nothing.
    Call("array_insert", {c, R(1)});
    EXPECT_EQ(Reals(c), (RealList{8, 9, 1, 2}));
    EXPECT_EQ(Raised("array_insert", {c, R(-1), R(0)}), "array_insert :: base index cannot be negative");
    EXPECT_EQ(Raised("array_insert", {R(1), R(0), R(0)}), "array_insert :: argument 0 is not an array");

    TV d = Array({R(1), R(2), R(3)});
    // An index equal to the length is still accepted and deletes nothing; one further is an error.
    Call("array_delete", {d, R(3), R(1)});
    EXPECT_EQ(Reals(d), (RealList{1, 2, 3}));
    EXPECT_EQ(Raised("array_delete", {d, R(4), R(1)}), "array_delete :: index is not within the array bounds");
    EXPECT_EQ(Raised("array_delete", {d, R(-1), R(1)}), "array_delete :: base index cannot be negative");
    EXPECT_EQ(Raised("array_delete", {d, R(0), R(-1)}), "array_delete :: count delete cannot be negative");
    // The count is cut to what follows the index, so the call removes 2 and 3 and leaves 1.
    Call("array_delete", {d, R(1), R(10)});
    EXPECT_EQ(Reals(d), (RealList{1}));

    TV e = Array({R(1), R(2), R(3)});
    Call("array_resize", {e, R(1)});
    EXPECT_EQ(Reals(e), (RealList{1}));
    Call("array_resize", {e, R(4)});
    EXPECT_EQ(Reals(e), (RealList{1, 0, 0, 0}));
    EXPECT_EQ(Raised("array_resize", {e, R(-1)}), "array_resize :: size cannot be negative");
    EXPECT_EQ(Raised("array_resize", {R(1), R(1)}), "array_resize :: argument 0 is not an array");

    TV f = Array({});
    // Popping an empty array gives undefined, not an error, and pushing no values is accepted as
    // well.
    EXPECT_EQ(Call("array_pop", {f}).get()->Kind(), VALUE_UNDEFINED);
    Call("array_push", {f});
    EXPECT_EQ(Reals(f), RealList{});
    Call("array_push", {f, R(4), Str("x"), R(6)});
    // Values come off the end, last pushed first, and keep their type: 6, then the string.
    EXPECT_EQ(Real(Call("array_pop", {f})), 6.0);
    EXPECT_EQ(Text(Call("array_pop", {f})), "x");
    EXPECT_EQ(Reals(f), (RealList{4}));
    EXPECT_EQ(Raised("array_pop", {R(1)}), "array_pop :: argument 0 is not an array");
    EXPECT_EQ(Raised("array_push", {R(1), R(1)}), "array_push :: argument 0 is not an array");
}

// With no arguments there is not even an array to test, so the count has to be checked before the
// first argument is looked at. Insert needs two, the array and the index; push needs only the
// array.
TEST_F(ArrayBuiltinsTest, PushAndInsertCheckTheirCountBeforeReadingArguments)
{
    EXPECT_EQ(Raised("array_push", {}), "array_push :: takes at least 1 argument");
    EXPECT_EQ(Raised("array_insert", {}), "array_insert :: takes at least 2 arguments");
    EXPECT_EQ(Raised("array_insert", {Array({})}), "array_insert :: takes at least 2 arguments");
}

TEST_F(ArrayBuiltinsTest, SortByValueAndByComparator)
{
    TV a = Array({R(3), R(1), R(2)});
    // A boolean selects the built-in order, true for ascending and false for descending; a method
    // in its place is called to compare.
    Call("array_sort", {a, TV::Bool(1)});
    EXPECT_EQ(Reals(a), (RealList{1, 2, 3}));
    Call("array_sort", {a, TV::Bool(0)});
    EXPECT_EQ(Reals(a), (RealList{3, 2, 1}));
    TV b = Array({R(1), R(5), R(2), R(4)});
    Call("array_sort", {b, Method(Descending)});
    EXPECT_EQ(Reals(b), (RealList{5, 4, 2, 1}));
    TV mixed = Array({Str("b"), Str("a"), Str("c")});
    Call("array_sort", {mixed, TV::Bool(1)});
    EXPECT_EQ(Text(TV(Call("array_get", {mixed, R(0)}))), "a");
    EXPECT_EQ(Raised("array_sort", {R(1), TV::Bool(1)}), "array_sort :: argument 0 is not an array");
}

TEST_F(ArrayBuiltinsTest, SortSurvivesComparatorsThatMisbehave)
{
    std::vector<TV> elements;
    // Gives 0, 37, 74, 10 and so on, well mixed. As 101 is prime, the values repeat only after 101
    // steps, so the 200 elements cover 0 to 100 and include 99 duplicates.
    for (int i = 0; i < 200; ++i) elements.push_back(R((i * 37) % 101));
    TV a = Array({});
    for (const TV& element : elements) ArrayValue_Push(a.get(), element.get());
    Call("array_sort", {a, Method(Erratic)});
    RealList sorted = Reals(a);
    RealList original;
    for (const TV& element : elements) original.push_back(Real(element));
    // The order is unpredictable after such a comparator, so both lists are sorted here and only
    // their contents are compared.
    std::sort(sorted.begin(), sorted.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original); // some permutation, nothing lost or duplicated

    TV b = Array({R(4), R(2), R(9), R(1)});
    s_meddled = &b;
    Call("array_sort", {b, Method(Meddling)});
    // Cleared because b is a local and the pointer would outlive it.
    s_meddled = nullptr;
    // The comparator changed the array's length, so its changes stand.
    EXPECT_EQ(b.get()->pArray->m_length, 50);

    // NaN and the epsilon make the value order inconsistent; the sort still only permutes.
    TV c = Array({R(std::nan("")), R(1.000001), R(1), R(std::nan("")), R(0.999995), R(1.000004)});
    Call("array_sort", {c, TV::Bool(1)});
    // Only the length is checked: NaN is neither less than, equal to nor greater than anything, so
    // no particular order can be expected.
    EXPECT_EQ(c.get()->pArray->m_length, 6);
}

TEST_F(ArrayBuiltinsTest, OnlyElementReferencesAreFollowed)
{
    TV outer = Array({Array({R(1), R(2)})});
    // A reference from element access for writing reaches the element it names.
    const TV reference = Call("array_get", {outer, R(0), TV::Bool(1)});
    ASSERT_EQ(reference.get()->Kind(), VALUE_PTR);
    EXPECT_EQ(reference.get()->flags, FLAG_VALUE_REFERENCE);
    // The write goes through the reference into the inner array, so it shows when read from the
    // outer one.
    Call("array_set", {reference, R(1), R(20)});
    EXPECT_EQ(Real(Call("array_get_2D", {outer, R(0), R(1)})), 20.0);
    EXPECT_EQ(Real(Call("array_get", {reference, R(0)})), 1.0);

    // A pointer a script made is never read through, even when it points at an array value.
    TV scriptPointer = Call("ptr", {TV::Int64(int64_t(reinterpret_cast<intptr_t>(outer.get())))});
    ASSERT_EQ(scriptPointer.get()->Kind(), VALUE_PTR);
    EXPECT_EQ(Raised("array_get", {scriptPointer, R(0)}), "array_get :: argument 0 is not an array 3(00000003)");
    EXPECT_EQ(Raised("array_set", {scriptPointer, R(0), R(1)}), "array_set :: argument 0 is not an array");
    EXPECT_EQ(RaisedText([&] { ArraySet_Fast(scriptPointer.get(), 0, R(1).get()); }),
              "array_set :: argument 0 is not an array");
    TV result = TV::Undefined();
    // The fast read raises nothing on a bad argument and gives undefined, unlike the fast write
    // above.
    ArrayGet_Fast(result.get(), scriptPointer.get(), 0, false);
    EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED);

    TV direct = TV::Undefined();
    // A reference can also name the outer array itself; writing index 1 through it grows that
    // array from one entry to two.
    ArrayBuiltins_MakeReference(direct.get(), outer.get());
    ArraySet_Fast(direct.get(), 1, R(5).get());
    ArrayGet_Fast(result.get(), direct.get(), 1, false);
    EXPECT_EQ(Real(result), 5.0);
}

TEST_F(ArrayBuiltinsTest, ImmutableArraysRefuseChanges)
{
    TV a = Array({R(3), R(1)});
    MakeImmutable(a);
    // There are two messages: setting and pushing report a refused write, the others a refused
    // resize, even sorting, which keeps the length.
    EXPECT_EQ(Raised("array_set", {a, R(0), R(1)}), "Unable to write to immutable array");
    EXPECT_EQ(Raised("array_push", {a, R(1)}), "Unable to write to immutable array");
    EXPECT_EQ(Raised("array_insert", {a, R(0), R(1)}), "Unable to resize an immutable array");
    EXPECT_EQ(Raised("array_delete", {a, R(0), R(1)}), "Unable to resize an immutable array");
    EXPECT_EQ(Raised("array_resize", {a, R(5)}), "Unable to resize an immutable array");
    EXPECT_EQ(Raised("array_pop", {a}), "Unable to resize an immutable array");
    EXPECT_EQ(Raised("array_sort", {a, TV::Bool(1)}), "Unable to resize an immutable array");
    // Checked after all the refused calls, so none of them may have changed part of the array
    // before raising.
    EXPECT_EQ(Reals(a), (RealList{3, 1}));
}

TEST_F(ArrayBuiltinsTest, SetOwnerNamesTheOwnerOfNewArrays)
{
    // The owner is kept as global state, so the old value is saved here and put back at the end.
    PTObjectBase* saved = CurrentSelf;
    // A made-up address that is only compared and never followed. It must not stay in place for
    // later code, and EXPECT, which does not end the test on failure, makes sure the restoring
    // line is reached.
    Call("@@array_set_owner@@", {TV::Int64(0x1234)});
    const TV made = Call("array_create", {R(1)});
    EXPECT_EQ(reinterpret_cast<intptr_t>(made.get()->pArray->m_owner), 0x1234);
    CurrentSelf = saved;
}
