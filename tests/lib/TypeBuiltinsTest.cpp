// The type built-ins: the is_* tests, typeof and instanceof, the conversions, methods made from
// scripts and built-ins, and weak references.

#include "lib/TypeBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "MathTestSupport.h"
#include "core/ObjectTable.h"
#include "core/WeakRef.h"

namespace {

TV R(double d)
{
    return TV::Real(d);
}

// Each fake script needs an entry of its own: scripts are told apart by their compiled entry.
template <int N>
RValue* ScriptBody(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    // The result is handed back as it came in; what the tests need from a script is its address.
    return result;
}

class TypeBuiltinsTest : public LibFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first, and the scripts are then added in a fixed order. A script's
        // place in the table plus 100000 is the number scripts use for it, so the four entries are
        // 100000 to 100003, and the tests below rely on that.
        LibFixture::SetUp();
        Scripts().push_back({"twl_Script_a", ScriptBody<0>, nullptr});
        Scripts().push_back({"twl_Script_b", ScriptBody<1>, nullptr});
        Scripts().push_back({"twl_Script_c", ScriptBody<2>, nullptr});
        Scripts().push_back({"twl_Script_d", ScriptBody<3>, nullptr});
    }

    static TV ObjectValue(PTObjectBase* object) { return TV::Object(object); }

    // Builds the method straight from the table entry, without the "method" built-in, so the kind
    // tests don't depend on that built-in working. The argument is the place in the table, 0 to 3,
    // and not the number from 100000 up.
    static TV MethodOfScript(int32_t script)
    {
        TV method = TV::Undefined();
        MakeMethodValue(method.get(), Scripts()[size_t(script)].function, nullptr);
        return method;
    }

    // Fifteen reals come first and the given value is the sixteenth, so the length is right for a
    // matrix and the last element alone decides the answer. It also shows that the check goes on
    // to the end of the array.
    static TV Sixteen(const TV& last)
    {
        TV array = Array({});
        for (int i = 0; i < 15; ++i) ArrayValue_Push(array.get(), R(i).get());
        ArrayValue_Push(array.get(), last.get());
        return array;
    }
};

} // namespace

TEST_F(TypeBuiltinsTest, KindTestsAnswerRealsOneAndZero)
{
    const int32_t object = World()->AddObject("obj");
    PTObjectBase* instance = World()->AddInstance(object, 100001);
    TV upperBits = R(1);
    // Sets a bit above the part of the field that holds the kind. is_real compares the whole field
    // and says no, while is_numeric still sees a real.
    upperBits.get()->kind |= 0x01000000;
    // Some answers are less obvious: a bool is numeric but not real, a method is also a struct,
    // and an instance is an object but not a struct. is_nan and is_infinity answer 0 for text that
    // is no number instead of raising.
    const struct {
        const char* test;
        TV value;
        double expected;
    } cases[] = {
        {"is_real", R(5), 1},
        {"is_real", TV::Bool(1), 0},
        {"is_real", upperBits, 0},
        {"is_numeric", upperBits, 1},
        {"is_numeric", TV::Bool(1), 1},
        {"is_numeric", TV::Ref(3), 1},
        {"is_numeric", Str("5"), 0},
        {"is_bool", TV::Bool(0), 1},
        {"is_string", Str(""), 1},
        {"is_array", Array({}), 1},
        {"is_undefined", TV::Undefined(), 1},
        {"is_int32", TV::Int32(1), 1},
        {"is_int64", TV::Int64(1), 1},
        {"is_ptr", TV::Ptr(nullptr), 1},
        {"is_vec3", TV::OfKind(VALUE_VEC3), 1},
        {"is_vec4", TV::OfKind(VALUE_VEC4), 1},
        {"is_matrix", Sixteen(R(1)), 1},
        {"is_matrix", Sixteen(TV::Int64(1)), 1},
        {"is_matrix", Sixteen(Str("1")), 0},
        {"is_matrix", Array({R(1), R(2)}), 0},
        {"is_matrix", TV::OfKind(VALUE_VEC44), 1},
        {"is_struct", ObjectValue(NewStruct()), 1},
        {"is_struct", ObjectValue(instance), 0},
        {"is_struct", MethodOfScript(0), 1},
        {"is_struct", R(1), 0},
        {"is_method", MethodOfScript(0), 1},
        {"is_method", ObjectValue(NewStruct()), 0},
        {"is_nan", R(std::nan("")), 1},
        {"is_nan", Str("not a number"), 0},
        {"is_nan", R(1), 0},
        {"is_infinity", R(-std::numeric_limits<double>::infinity()), 1},
        {"is_infinity", Str("not a number"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.test) + " " + DescribeValue(c.value.get()));
        const TV result = Call(c.test, {c.value});
        // The answer has to be a real and not a bool; weak_ref_alive, tested below, does give a
        // bool.
        ASSERT_EQ(result.get()->Kind(), VALUE_REAL);
        EXPECT_EQ(result.get()->val, c.expected);
    }
}

TEST_F(TypeBuiltinsTest, TypeofAndInstanceof)
{
    // The last row uses a kind without a name of its own, which must give "unknown" and not an
    // error.
    const struct {
        TV value;
        const char* name;
    } kinds[] = {
        {R(1), "number"},
        {Str("a"), "string"},
        {Array({}), "array"},
        {TV::Undefined(), "undefined"},
        {MethodOfScript(1), "method"},
        {ObjectValue(NewStruct()), "struct"},
        {TV::Int64(1), "int64"},
        {TV::Bool(1), "bool"},
        {TV::Ref(1), "ref"},
        {TV::OfKind(20), "unknown"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Text(Call("typeof", {k.value})), k.name);
    }
    EXPECT_EQ(Raised("typeof", {TV::Unset()}), "typeof : argument is unset");

    // The class name alone decides what instanceof says about a plain struct. The leading
    // "twl_Script_" is dropped, which leaves "Vec2", and a name that starts with "___struct___"
    // becomes "struct" whatever number follows.
    PTObjectBase* vec2 = NewStruct();
    vec2->m_className = "twl_Script_Vec2";
    PTObjectBase* anonymous = NewStruct();
    anonymous->m_className = "___struct___17";
    PTObjectBase* bare = NewStruct();
    // One character shorter than the prefix "twl_Script_": cutting 11 characters from these 10
    // would run past the end, so the answer must be an empty text.
    bare->m_className = "twl_Script";
    PTObjectBase* nameless = NewStruct();
    nameless->m_className = nullptr;
    const int32_t object = World()->AddObject("obj");
    // Made directly and given no target: the kind of the object is enough for the answer
    // "weakref".
    auto* weak = new CWeakRef();
    const struct {
        TV value;
        const char* name; // null: undefined
    } classes[] = {
        {ObjectValue(vec2), "Vec2"},
        {ObjectValue(anonymous), "struct"},
        {ObjectValue(bare), ""},
        {ObjectValue(nameless), "<unknown>"},
        {ObjectValue(GlobalObject), "global"},
        {ObjectValue(World()->AddInstance(object, 100002)), "instance"},
        {MethodOfScript(0), "function"},
        {ObjectValue(weak), "weakref"},
        {R(1), nullptr},
        {ObjectValue(nullptr), nullptr},
    };
    // Values that are no object, and an object value holding null, give undefined instead of
    // raising an error.
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name ? c.name : "(undefined)");
        const TV result = Call("instanceof", {c.value});
        if (c.name)
            EXPECT_EQ(Text(result), c.name);
        else
            EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED);
    }
    EXPECT_EQ(Raised("instanceof", {R(1), R(2)}), "too many arguments to instanceof");
}

TEST_F(TypeBuiltinsTest, Conversions)
{
    EXPECT_EQ(Real(Call("real", {Str("12.5")})), 12.5);
    EXPECT_EQ(Real(Call("real", {TV::Int64(7)})), 7.0);
    // The limit lies at one half and is not included: 0.6 is true and 0.5 is false, so a nonzero
    // number is not always true.
    const TV yes = Call("bool", {R(0.6)});
    EXPECT_EQ(yes.get()->Kind(), VALUE_BOOL);
    EXPECT_EQ(yes.get()->val, 1.0);
    EXPECT_EQ(Call("bool", {R(0.5)}).get()->val, 0.0);
    const TV whole = Call("int64", {R(3.7)});
    EXPECT_EQ(whole.get()->Kind(), VALUE_INT64);
    // The fraction is dropped and not rounded, as 3.7 would otherwise give 4.
    EXPECT_EQ(whole.get()->v64, 3);
    EXPECT_EQ(Call("ptr", {TV::Int64(64)}).get()->Kind(), VALUE_PTR);
    EXPECT_EQ(Call("ptAsm", {Str("nop")}).get()->Kind(), VALUE_UNDEFINED);
}

TEST_F(TypeBuiltinsTest, MethodsOfScriptsAndBuiltins)
{
    // Undefined as the first argument makes a method without a self, so method_get_self gives
    // undefined again. 100003 is the last of the four scripts added in the set-up.
    const TV unbound = Call("method", {TV::Undefined(), R(100003)});
    ASSERT_EQ(unbound.get()->Kind(), VALUE_OBJECT);
    EXPECT_STREQ(unbound.get()->pObj->m_className, "method");
    EXPECT_EQ(unbound.get()->pObj->m_prototype, GetMethodPrototype());
    EXPECT_EQ(Call("method_get_self", {unbound}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real(Call("method_get_index", {unbound})), 100003.0);
    EXPECT_EQ(Method_GetFunctionIndex(unbound.get()), 100003);

    const int32_t object = World()->AddObject("obj");
    PTObjectBase* instance = World()->AddInstance(object, 100007);
    const TV onInstance = Call("method", {ObjectValue(instance), R(100001)});
    // For an instance the self is reported as its id, a number, and not as an object value.
    // Binding to an object index, as in the next call, finds the instance of that object and
    // reports the same id.
    EXPECT_EQ(Real(Call("method_get_self", {onInstance})), 100007.0);
    const TV byTarget = Call("method", {R(object), R(100001)});
    EXPECT_EQ(Real(Call("method_get_self", {byTarget})), 100007.0);

    PTObjectBase* holder = NewStruct();
    // The function is taken from an existing method and bound anew: the result keeps script 2 and
    // has holder as its self. For a struct the self comes back as the very same object.
    const TV onStruct = Call("method", {ObjectValue(holder), MethodOfScript(2)});
    const TV self = Call("method_get_self", {onStruct});
    ASSERT_EQ(self.get()->Kind(), VALUE_OBJECT);
    EXPECT_EQ(self.get()->pObj, holder);
    EXPECT_EQ(Real(Call("method_get_index", {onStruct})), 100002.0);

    // Looked up by name because the number of a built-in depends on its place in the function
    // table.
    const int32_t abs = Function_FindBuiltin("abs");
    const TV builtin = Call("method", {ObjectValue(holder), R(abs)});
    ASSERT_EQ(builtin.get()->Kind(), VALUE_OBJECT);
    // A built-in function value is told apart by this flag. It carries no self, so the holder
    // passed in above is dropped and method_get_self gives undefined.
    EXPECT_EQ(builtin.get()->flags, 1u);
    EXPECT_EQ(Call("method_get_self", {builtin}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real(Call("method_get_index", {builtin})), double(abs));

    // None of these four names a function: a negative number, one beyond the built-ins, a script
    // number past the last entry, and a struct that is no method. The answer is undefined and no
    // error is raised.
    EXPECT_EQ(Call("method", {TV::Undefined(), R(-1)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("method", {TV::Undefined(), R((1 << 24) | 5000)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("method", {TV::Undefined(), R(100099)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("method", {TV::Undefined(), ObjectValue(NewStruct())}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("method_get_index", {R(3)}).get()->Kind(), VALUE_UNDEFINED);
    // The C++ helper has no undefined to return, so it marks a value that is no method with -1.
    EXPECT_EQ(Method_GetFunctionIndex(R(3).get()), -1);
    EXPECT_EQ(Call("method", {R(-16), R(100000)}).get()->Kind(), VALUE_OBJECT);
    // A target that can't be found raises an error, whereas a function that can't be found only
    // gives undefined.
    EXPECT_EQ(Raised("method", {R(55), R(100000)}), "Unable to find instance for id 55");
}

TEST_F(TypeBuiltinsTest, WeakReferencesFollowTheirTargets)
{
    PTObjectBase* doomed = NewStruct();
    PTObjectBase* kept = NewStruct();
    const TV dead = Call("weak_ref_create", {ObjectValue(doomed)});
    const TV alive = Call("weak_ref_create", {ObjectValue(kept)});
    ASSERT_EQ(dead.get()->Kind(), VALUE_OBJECT);
    EXPECT_EQ(dead.get()->pObj->m_kind, OBJECT_KIND_WEAKREF);
    // Checked before the target is freed, so that the 0 further down is known to come from the
    // freeing.
    EXPECT_NE(Call("weak_ref_alive", {dead}).get()->val, 0.0);
    // From here on doomed must not be touched. The reference object itself lives on and only
    // reports that its target is gone.
    FreeObject(doomed, false);
    const TV gone = Call("weak_ref_alive", {dead});
    EXPECT_EQ(gone.get()->Kind(), VALUE_BOOL);
    EXPECT_EQ(gone.get()->val, 0.0);
    EXPECT_EQ(Call("weak_ref_alive", {R(1)}).get()->Kind(), VALUE_UNDEFINED);

    // A value that is no reference spoils the whole range, even after a living one: {alive, 5}
    // gives undefined. A range without elements gives undefined too, not false. Offset -1 does not
    // mean the last element: the range of two starts one place before the array, so only element
    // 0, the dead one, is left and the answer is 0.
    const struct {
        const char* what;
        std::vector<TV> args;
        int expected; // -1 undefined, else the bool
    } anyAlive[] = {
        {"dead then alive", {Array({dead, alive})}, 1},
        {"only dead", {Array({dead})}, 0},
        {"not a reference", {Array({alive, R(5)})}, -1},
        {"offset past the end", {Array({dead, alive, dead}), R(10)}, -1},
        {"offset and length", {Array({alive, dead, dead}), R(1), R(2)}, 0},
        {"negative offset shortens", {Array({dead, alive}), R(-1)}, 0},
        {"empty range", {Array({alive}), R(0), R(0)}, -1},
    };
    for (const auto& c : anyAlive) {
        SCOPED_TRACE(c.what);
        // The table is const, so the arguments are copied into a list that CallWith can take.
        std::vector<TV> args = c.args;
        const TV result = CallWith("weak_ref_any_alive", args);
        if (c.expected < 0) {
            EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED);
        } else {
            ASSERT_EQ(result.get()->Kind(), VALUE_BOOL);
            EXPECT_EQ(result.get()->val, double(c.expected));
        }
    }

    // weak_ref_create raises for a value it can't refer to, while weak_ref_alive above answers
    // undefined for the same number. The number of arguments has to be checked before the first
    // one is read, as the calls with an empty list show.
    EXPECT_EQ(Raised("weak_ref_create", {R(1)}), "invalid argument passed to weak_ref_create");
    EXPECT_EQ(Raised("weak_ref_create", {}), "incorrect number of arguments to weak_ref_create");
    EXPECT_EQ(Raised("weak_ref_alive", {dead, dead}), "incorrect number of arguments to weak_ref_alive");
    EXPECT_EQ(Raised("weak_ref_any_alive", {}), "incorrect number of arguments to weak_ref_any_alive");
    EXPECT_EQ(Raised("weak_ref_any_alive", {R(1)}), "first argument to weak_ref_any_alive is not an array");
    // The value has the array kind but no array behind it, so testing the kind alone is not enough
    // and the pointer needs a check and a message of its own.
    EXPECT_EQ(Raised("weak_ref_any_alive", {TV::NullArray()}), "array passed to weak_ref_any_alive is invalid");
}
