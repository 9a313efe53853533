/*
 * Checks the text that values convert to, from scalars through nested arrays to structs and
 * methods. ValueText_Get converts one value, and RValue_ToString appends to a buffer the caller
 * owns. An array sits in the visited set while it is being converted, which cuts an array that
 * holds itself short instead of recursing without end. The tests also check that no entry stays
 * behind, even when a conversion raises. Object cases use the struct fixture, whose teardown
 * reclaims the objects they make.
 */
#include "core/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "StructTestSupport.h"
#include "ValueTestSupport.h"
#include "core/ScriptRef.h"

namespace {

using TV = TestValue;

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(ValueText, Scalars)
{
    // Serves two rows: its address is the pointer payload, and as a bare object it has no toString
    // to call.
    PTObjectBase object;
    char pointerText[64];
    std::snprintf(pointerText, sizeof pointerText, "%p", static_cast<void*>(&object));
    struct Case {
        const char* name;
        TV value;
        const char* text;
    };
    // A real that is whole and fits int64 prints without decimals, others with two. So -2^63, the
    // smallest int64, prints whole, but 2^63 is one past the largest and gets ".00". Bool payloads
    // 2.5 and NaN both read as 1.
    const Case cases[] = {
        {"whole real", TV::Real(3), "3"},
        {"real with a fraction", TV::Real(3.5), "3.50"},
        {"small negative real", TV::Real(-0.25), "-0.25"},
        {"1e15 is whole", TV::Real(1e15), "1000000000000000"},
        {"1e20 is beyond 64 bits", TV::Real(1e20), "100000000000000000000.00"},
        {"the smallest int64 is whole", TV::Real(-9223372036854775808.0), "-9223372036854775808"},
        {"2^63 is beyond 64 bits", TV::Real(9223372036854775808.0), "9223372036854775808.00"},
        {"negative zero", TV::Real(-0.0), "0"},
        {"NaN", TV::Real(std::nan("")), "NaN"},
        {"inf", TV::Real(INF), "inf"},
        {"-inf", TV::Real(-INF), "-inf"},
        {"bool 1", TV::Bool(1), "1"},
        {"bool 0", TV::Bool(0), "0"},
        {"bool 2.5", TV::Bool(2.5), "1"},
        {"bool NaN", TV::Bool(std::nan("")), "1"},
        {"int32", TV::Int32(-5), "-5"},
        {"int64", TV::Int64(-1234567890123), "-1234567890123"},
        {"string at the top is not quoted", TV::String("abc"), "abc"},
        {"string without holder", TV::NullString(), ""},
        {"null pointer", TV::Ptr(nullptr), "null"},
        {"pointer", TV::Ptr(&object), pointerText},
        {"undefined", TV::Undefined(), "undefined"},
        {"null object", TV::Object(nullptr), "null"},
        {"struct without toString", TV::Object(&object), ""},
        {"ref", TV::Ref(7), "ref 7"},
        {"null kind", TV::OfKind(VALUE_NULL), ""},
        {"kind beyond 15", TV::OfKind(20), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueText_Get(c.value.get()), c.text);
    }
    TV unset = TV::Unset();
    EXPECT_EQ(RaisedText([&] { ValueText_Get(unset.get()); }), "STRING argument is unset");
}

TEST(ValueText, Arrays)
{
    TestArrays arrays;
    TV one = TV::Real(1);
    TV two = TV::Int32(2);
    TV a = TV::String("a");
    TV inner = arrays.Make({&one});
    TV nested = arrays.Make({&inner, &a});
    // The same array twice is no recursion: the first visit has ended and left the visited set
    // before the second begins.
    TV sideBySide = arrays.Make({&inner, &inner});
    struct Case {
        const char* name;
        TV value;
        const char* text;
    };
    const Case cases[] = {
        {"elements, strings quoted", arrays.Make({&one, &two, &a}), "[ 1,2,\"a\" ]"},
        {"empty", arrays.Make({}), "[  ]"},
        {"nested", nested, "[ [ 1 ],\"a\" ]"},
        {"same array side by side", sideBySide, "[ [ 1 ],[ 1 ] ]"},
        {"null array", TV::NullArray(), "\"Warning: recursive array found\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValueText_Get(c.value.get()), c.text);
    }
}

TEST(ValueText, ArrayContainingItselfStopsAtTheRepeat)
{
    TestArrays arrays;
    TV array = arrays.Make({});
    // The array now holds itself, so converting its element meets an array that is still being
    // converted, and the warning takes the element's place.
    ArrayValue_Push(array.get(), array.get());
    EXPECT_EQ(ValueText_Get(array.get()), "[ \"Warning: recursive array found\" ]");

    // One more level of brackets: outer opens, then array opens, and the repeat is found inside
    // array.
    TV outer = arrays.Make({&array});
    EXPECT_EQ(ValueText_Get(outer.get()), "[ [ \"Warning: recursive array found\" ] ]");
    EXPECT_FALSE(VisitedSet_Contains(array.get()->pArray));
}

TEST(ValueText, RaiseInsideAnArrayLeavesNoGuardEntry)
{
    TestArrays arrays;
    TV one = TV::Real(1);
    TV array = arrays.Make({&one});
    // The element is overwritten in place, which leaks nothing since a real owns no memory. The
    // raise then comes after the array has entered the visited set.
    RValue_MakeUnset(&array.get()->pArray->m_items[0]);

    // Held open so that the next conversion does not start afresh and empty the guard.
    ValueTextConversionScope enclosing;
    EXPECT_EQ(RaisedText([&] { ValueText_Get(array.get()); }), "STRING argument is unset");
    EXPECT_FALSE(VisitedSet_Contains(array.get()->pArray));

    // With a usable element the same array must convert again; a leftover entry would give the
    // recursion warning here instead.
    RValue_MakeReal(&array.get()->pArray->m_items[0], 4);
    EXPECT_EQ(ValueText_Get(array.get()), "[ 4 ]");
}

TEST(ValueText, AppendsToTheCallersBuffer)
{
    // Null pointers and capacity 0 are a valid start: the first append allocates the buffer.
    char* start = nullptr;
    char* cursor = nullptr;
    size_t capacity = 0;
    TV values[] = {TV::Real(3), TV::String("abc"), TV::Real(0.5)};
    const char* expected[] = {"3", "3abc", "3abc0.50"};
    // Each growth takes twice the capacity or the needed size plus one, whichever is larger.
    const size_t capacities[] = {2, 5, 10};
    // Traced: "3" needs 1 + 1 = 2 against 0. "3abc" needs 4 + 1 = 5 against 2 * 2 = 4, so 5.
    // "3abc0.50" needs 8 + 1 = 9 against 2 * 5 = 10, so 10.
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(expected[i]);
        RValue_ToString(&cursor, &start, &capacity, values[i].get());
        EXPECT_STREQ(start, expected[i]);
        EXPECT_EQ(size_t(cursor - start), std::strlen(expected[i]));
        EXPECT_EQ(capacity, capacities[i]);
    }

    TV unset = TV::Unset();
    EXPECT_EQ(RaisedText([&] { RValue_ToString(&cursor, &start, &capacity, unset.get()); }),
              "STRING argument is unset");
    // A raise must leave the text already in the buffer as it was, and the caller still has to
    // free it.
    EXPECT_STREQ(start, "3abc0.50");
    MemoryManager::Free(start);
}

TEST(VisitedSet, KeepsPointersInOrderAndRefusesAMismatchedRemove)
{
    int cells[3];
    ValueTextConversionScope scope;
    // Add returns the index the pointer was put at, in address order. cells[1] goes in at 0,
    // cells[0] is lower and pushes it to 1, and cells[2] lands at 2.
    EXPECT_EQ(VisitedSet_Add(&cells[1]), 0);
    EXPECT_EQ(VisitedSet_Add(&cells[0]), 0);
    EXPECT_EQ(VisitedSet_Add(&cells[2]), 2);
    EXPECT_TRUE(VisitedSet_Contains(&cells[0]));

    TErrStreamConsole console;
    {
        ConsoleRedirect redirect(g_DebugConsole, &console);
        // Index 0 holds cells[0], not cells[2], so this remove reports to the console and takes
        // nothing out.
        VisitedSet_Remove(0, &cells[2]);
    }
    EXPECT_EQ(console.GetText(), "This should not happen\n");
    EXPECT_TRUE(VisitedSet_Contains(&cells[2]));

    // Removed from the highest index down, so that the indexes of the remaining entries do not
    // shift.
    VisitedSet_Remove(2, &cells[2]);
    VisitedSet_Remove(1, &cells[1]);
    VisitedSet_Remove(0, &cells[0]);
    EXPECT_FALSE(VisitedSet_Contains(&cells[0]));
    EXPECT_FALSE(VisitedSet_Contains(&cells[1]));
}

// A toString for the tests, with a fixed answer whatever object it is called on.
void AnswerAbc(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    RValue_MakeString(result, "abc");
}

class ValueTextOfObjects : public StructFixture {};

TEST_F(ValueTextOfObjects, MethodsReadAsFunctionAndTheirName)
{
    // Not deleted here, since the fixture's sweep reclaims them.
    auto* named = new CScriptRef();
    named->m_functionName = "scr_move";
    auto* anonymous = new CScriptRef();
    TV namedValue = TV::Object(named);
    TV anonymousValue = TV::Object(anonymous);
    EXPECT_EQ(ValueText_Get(namedValue.get()), "function scr_move");
    EXPECT_EQ(ValueText_Get(anonymousValue.get()), "function");

    // A method's text is its toString's, so inside an array it is not quoted.
    TestArrays arrays;
    TV both = arrays.Make({&namedValue, &anonymousValue});
    EXPECT_EQ(ValueText_Get(both.get()), "[ function scr_move,function ]");
}

TEST_F(ValueTextOfObjects, ToStringIsFoundAnywhereUpThePrototypeChain)
{
    PTObjectBase* base = NewStruct();
    RValue toString = FunctionValue(AnswerAbc);
    base->AddValue("toString", &toString, MEMBER_ATTRIBUTES_DEFAULT);
    PTObjectBase* middle = NewStruct();
    PTObjectBase* derived = NewStruct();
    // The chain runs derived, middle, base, and base alone holds toString, so looking at the
    // object and its direct prototype would not be enough.
    middle->m_prototype = base;
    derived->m_prototype = middle;
    TV derivedValue = TV::Object(derived);
    EXPECT_EQ(ValueText_Get(derivedValue.get()), "abc") << "two links up";

    // A chain that leads round in a circle and holds no toString reads as nothing.
    PTObjectBase* first = NewStruct();
    PTObjectBase* second = NewStruct();
    // The lookup has to notice that it has come round, or it would never end.
    first->m_prototype = second;
    second->m_prototype = first;
    TV circle = TV::Object(first);
    EXPECT_EQ(ValueText_Get(circle.get()), "");
    // Opens the circle again before teardown.
    second->m_prototype = nullptr;
}

} // namespace
