/*
 * Checks the built-ins behind the object operators of compiled scripts: construction, typeof and
 * instanceof, struct and array literals, static copying, throwing and the handler for uncaught
 * exceptions. A test looks a built-in up by its table name, runs it on values it made itself and
 * then reads the result, the struct's members or the runtime's globals. Constructors are native
 * functions listed in FakeScripts, and they report the self they ran on through g_built. That
 * record outlives a call, so a test that reads it empties it before constructing. Expected errors
 * are compared by their exact text.
 */
#include "core/StructOps.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "ArrayTestSupport.h"
#include "StructTestSupport.h"
#include "core/Console.h"
#include "core/ErrorReport.h"
#include "core/GC.h"

namespace {

using TV = TestValue;

// CallOwned is for built-ins that change their arguments in place, where the test has to see the
// changed argument afterwards.
class StructOps : public StructFixture {
protected:
    // Calls a built-in straight through its table entry, with arguments the test owns.
    static void CallOwned(const char* name, RValue* result, PTObjectBase* self, std::vector<TV>& args)
    {
        // A failed lookup leaves only this helper, so the calling test goes on with its arguments
        // unchanged and fails at its later checks.
        int32_t id = -1;
        FunctionEntry* entry = nullptr;
        ASSERT_TRUE(Code_Function_Find(name, &id) && Code_Function_GetEntry(id, &entry)) << name;
        // The built-in takes its arguments as one contiguous array of values, so they are gathered
        // here and written back afterwards. Without the write back, an argument released by the
        // built-in would still look alive in args.
        std::vector<RValue> values;
        for (TV& arg : args) values.push_back(*arg.get());
        entry->function(result, self, nullptr, int(values.size()), values.data());
        for (size_t i = 0; i < args.size(); ++i) *args[i].get() = values[i];
    }

    // The cast is unchecked, so the value must already be known to hold a method.
    static CScriptRef* MethodOf(const RValue* value) { return static_cast<CScriptRef*>(value->pObj); }
};

// What the constructors saw: selves grows by one entry per call in call order, while other holds
// just the latest one and is written by PointConstructor alone.
struct ConstructionRecord {
    std::vector<PTObjectBase*> selves;
    PTObjectBase* other = nullptr;
};
// Global because a compiled function's signature has no room for test context.
// ReentrantConstructor also steers by its size, so stale entries would change what gets built.
ConstructionRecord g_built;

// A constructor: self.x = its argument.
RValue* PointConstructor(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args)
{
    g_built.selves.push_back(self);
    g_built.other = other;
    // Some tests construct with nothing but the callee; argc is then 0, args[0] must not be read,
    // and the struct gets no x.
    if (argc > 0) self->AddValue("x", args[0], MEMBER_ATTRIBUTES_DEFAULT);
    return result;
}

// A constructor that builds a second struct of its own class from inside its body, through the
// method value in `s_reentrant`, then marks its own struct.
RValue s_reentrant;
// The recursion ends through g_built: with an empty record the outer call makes the size 1 and
// builds the inner struct, whose call makes it 2 and skips the branch. Starting with one entry
// already there suppresses the nested construction altogether.
RValue* ReentrantConstructor(PTObjectBase* self, PTObjectBase* other, RValue* result, int, RValue**)
{
    g_built.selves.push_back(self);
    if (g_built.selves.size() == 1) {
        RValue inner;
        RValue_MakeUndefined(&inner);
        // Argument 0 of the operator is the callee, so the inner constructor itself receives no
        // arguments.
        RValue* args[] = {&s_reentrant};
        int32_t id = -1;
        Code_Function_Find("@@NewTWLObject@@", &id);
        CallBuiltinByIndex(self, other, &inner, 1, id, args);
    }
    // Set after the nested construction, so finding the mark on the outer struct shows that its
    // body resumed on its own self.
    self->AddReal("done", 1, MEMBER_ATTRIBUTES_DEFAULT);
    return result;
}

// PTError throws, so the return is not reached; the number shows that the message is formatted
// before it travels.
RValue* RaisingConstructor(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    PTError("constructor failed at %d", 3);
    return result;
}

// Serves as a method that is not a constructor: new must refuse it, and a plain typeof must still
// call it a function.
RValue* PlainFunction(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    g_built.selves.push_back(self);
    return result;
}

// The game's handler for uncaught exceptions: exit code 7 for the thrown 5, else 3.
RValue* HandlerOfFive(PTObjectBase*, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    RValue_MakeReal(result, argc == 1 && args[0]->Kind() == VALUE_REAL && args[0]->val == 5 ? 7 : 3);
    return result;
}

// Answers 0 to show that a zero result is used as the exit code like any other.
RValue* HandlerOfZero(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    RValue_MakeReal(result, 0);
    return result;
}

} // namespace

// Pins the table's order as well as its size, because ids are positions: 27 entries run from 0 to
// 26, and "testFailed" sits at the last one. An entry inserted ahead of "@@GlobalScope@@" would
// move it and the ones behind it.
TEST_F(StructOps, RegistersEveryOperatorOnce)
{
    EXPECT_EQ(Function_BuiltinCount(), 27);
    std::vector<int32_t> ids;
    for (const char* name : {"@@NewTWLObject@@", "@@GlobalScope@@", "@@finish_finally@@", "exception_unhandled_handler",
                             "$PRINT", "testFailed"}) {
        // A name that is not found leaves -1 in the list, so the remaining ids still line up with
        // the expected ones.
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        ids.push_back(id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 5, 20, 21, 22, 26}));
}

// Follows one construction from the method value to the finished struct: the method's statics
// become the struct's prototype, and the constructor runs on the struct that is returned.
TEST_F(StructOps, NewRunsTheConstructorOnAStructWithItsStatics)
{
    FakeScripts() = {{"twl_Script_Point", PointConstructor, true}};
    g_built = {};
    TV constructor = TV::Undefined();
    // FakeScripts is filled first, since the method value already carries statics named after its
    // script when it is made, before any new has run.
    MakeMethodValue(constructor.get(), PointConstructor, nullptr);
    PTObjectBase* statics = MethodOf(constructor.get())->m_static;
    ASSERT_NE(statics, nullptr);
    EXPECT_STREQ(statics->m_className, "twl_Script_Point");

    PTObjectBase* caller = NewStruct();
    TV three = TV::Real(3);
    TV point = TV::Undefined();
    // The callee takes the first argument place and the rest move down by one, so PointConstructor
    // sees argc 1 with 3 in args[0].
    Call("@@NewTWLObject@@", point.get(), caller, nullptr, {constructor.get(), three.get()});
    ASSERT_EQ(point.get()->Kind(), VALUE_OBJECT);
    PTObjectBase* made = point.get()->pObj;
    EXPECT_EQ(made->m_prototype, statics);
    // Exactly one entry: the body ran once, on the struct handed back and not on the caller, which
    // arrives as other instead.
    EXPECT_EQ(g_built.selves, std::vector<PTObjectBase*>{made});
    EXPECT_EQ(g_built.other, caller);
    EXPECT_EQ(MemberText(made, "x"), "kind 0 3.000000");

    TV text = TV::Undefined();
    EXPECT_EQ(JS_ToString(text.get(), point.get()), JS_STATUS_DONE) << "the statics give the struct its text";
    EXPECT_EQ(StringTextOf(text.get()), "{ x : 3 }");
}

// A script can also be named by number: 100000 stands for the first entry of FakeScripts. The
// first new stores a method on the global object under the script's name without its "twl_Script_"
// prefix, and later ones find it there.
TEST_F(StructOps, NewOfAScriptIdMakesTheGlobalConstructorOnce)
{
    FakeScripts() = {{"twl_Script_Point", PointConstructor, true}};
    TV id = TV::Real(100000);
    TV first = TV::Undefined();
    Call("@@NewTWLObject@@", first.get(), nullptr, nullptr, {id.get()});
    const RValue* global = PTObjectBase_FindMember(GlobalObject, "Point");
    ASSERT_NE(global, nullptr);
    ASSERT_TRUE(global->Kind() == VALUE_OBJECT && Object_IsMethod(global->pObj));
    PTObjectBase* method = global->pObj;

    TV second = TV::Undefined();
    Call("@@NewTWLObject@@", second.get(), nullptr, nullptr, {id.get()});
    // Comparing object pointers shows reuse; a freshly made method under the same name would
    // differ here.
    EXPECT_EQ(PTObjectBase_FindMember(GlobalObject, "Point")->pObj, method) << "the second new reuses it";
    EXPECT_NE(first.get()->pObj, second.get()->pObj);
    // Two separate structs share one prototype, as both came from the same method and so from the
    // same statics.
    EXPECT_EQ(first.get()->pObj->m_prototype, second.get()->pObj->m_prototype);
}

// Constructing must not leave its struct behind as the method's bound self, or later plain calls
// through that method would run on the wrong object.
TEST_F(StructOps, NewLeavesTheConstructorsBoundSelfAlone)
{
    FakeScripts() = {{"twl_Script_Point", PointConstructor, true}, {"twl_Script_Nest", ReentrantConstructor, true}};
    PTObjectBase* elsewhere = NewStruct();
    // The cast gives both list elements one type, without which the loop's list could not be
    // deduced.
    for (PTObjectBase* bound : {static_cast<PTObjectBase*>(nullptr), elsewhere}) {
        SCOPED_TRACE(bound ? "bound elsewhere" : "unbound");
        g_built = {};
        TV constructor = TV::Undefined();
        MakeMethodValue(constructor.get(), PointConstructor, bound);
        // Taken before either construction, so that both the kind and the object can be compared
        // with the state after two of them.
        const RValue before = MethodOf(constructor.get())->m_boundSelf;
        TV a = TV::Undefined();
        TV b = TV::Undefined();
        Call("@@NewTWLObject@@", a.get(), nullptr, nullptr, {constructor.get()});
        Call("@@NewTWLObject@@", b.get(), nullptr, nullptr, {constructor.get()});
        // Even with a method bound elsewhere, each body ran on its own new struct.
        EXPECT_EQ(g_built.selves, (std::vector<PTObjectBase*>{a.get()->pObj, b.get()->pObj}));
        const RValue after = MethodOf(constructor.get())->m_boundSelf;
        EXPECT_EQ(after.Kind(), before.Kind());
        EXPECT_EQ(after.pObj, before.pObj);
    }

    // Re-entered from its own body: each struct is built as itself, and afterwards the method
    // called as a plain function still runs on its caller.
    g_built = {};
    RValue_MakeUndefined(&s_reentrant);
    // The constructor's body reads this value while it runs, so it must be complete before the
    // outer construction starts.
    MakeMethodValue(&s_reentrant, ReentrantConstructor, nullptr);
    TV outer = TV::Undefined();
    Call("@@NewTWLObject@@", outer.get(), nullptr, nullptr, {&s_reentrant});
    // Fatal on failure because both entries are indexed next; the outer struct comes first, as it
    // records itself before building the inner one.
    ASSERT_EQ(g_built.selves.size(), 2u);
    EXPECT_EQ(g_built.selves[0], outer.get()->pObj);
    EXPECT_NE(g_built.selves[1], outer.get()->pObj);
    EXPECT_EQ(MemberText(outer.get()->pObj, "done"), "kind 0 1.000000");
    // An unbound method has the kind VALUE_UNSET here, and the nested construction must leave it
    // that way.
    EXPECT_EQ(MethodOf(&s_reentrant)->m_boundSelf.Kind(), VALUE_UNSET);
    PTObjectBase* caller = NewStruct();
    TV plain = TV::Undefined();
    g_built = {};
    g_built.selves.push_back(nullptr); // no further construction from the body
    // With no bound self, the method falls back to the self passed in, which is why the caller
    // ends up as the last entry.
    CallMethodValue(caller, caller, plain.get(), 0, &s_reentrant, nullptr);
    EXPECT_EQ(g_built.selves.back(), caller);
}

// Covers the two construction operators apart, since they accept different callees and word their
// refusals differently: one wants a script constructor, the other a function object with a
// construct hook.
TEST_F(StructOps, NewRefusesWhatIsNoConstructor)
{
    TV plain = TV::Undefined();
    MakeMethodValue(plain.get(), PlainFunction, nullptr);
    TV notScript = TV::Real(5);
    TV unset = TV::Unset();
    TV structValue = TV::Object(NewStruct());
    struct Case {
        const char* name;
        RValue* callee;
        const char* message;
    };
    const Case cases[] = {
        {"no constructor flag", plain.get(), "target function for 'new' must be a constructor"},
        {"number naming no script", notScript.get(), "Trying to construct something that isn't a function"},
        {"unset", unset.get(), "Trying to construct something that isn't a function"},
        {"struct", structValue.get(), "Trying to construct something that isn't a function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV result = TV::Undefined();
        EXPECT_EQ(RaisedText([&] { Call("@@NewTWLObject@@", result.get(), nullptr, nullptr, {c.callee}); }), c.message);
        // The error reaches the test as a native exception, so a flag still pending would let a
        // later operator raise it a second time.
        EXPECT_FALSE(ExceptionHook.pending) << "the reference error is not left behind";
    }

    // "@@new@@" goes through a function object's construct hook.
    TV function = TV::Object(JS_CreateFunctionObject(StructToString, 0, true));
    // The last parameter decides whether the function object gets a construct hook; the one made
    // with true constructs a struct of class "Object", this one is refused.
    TV noHook = TV::Object(JS_CreateFunctionObject(StructToString, 0, false));
    TV result = TV::Undefined();
    Call("@@new@@", result.get(), nullptr, nullptr, {function.get()});
    EXPECT_STREQ(result.get()->pObj->m_className, "Object");
    const Case newCases[] = {
        {"struct", structValue.get(), "Trying to construct something that isn't a function"},
        {"no construct hook", noHook.get(), "Trying to construct something that does not have a constructor"},
        {"number", notScript.get(), "Trying to construct something which isn't an object"},
        {"unset", unset.get(), "Trying to find a constructor which does not exist"},
    };
    for (const Case& c : newCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedText([&] { Call("@@new@@", result.get(), nullptr, nullptr, {c.callee}); }), c.message);
    }
}

// An error leaves the constructor as a native exception, past the code that would normally follow
// the call. The collector's parent and the current built-in must still be back at their old values
// afterwards.
TEST_F(StructOps, ARaiseInsideAConstructorRestoresTheCallState)
{
    FakeScripts() = {{"twl_Script_Bad", RaisingConstructor, true}};
    TV constructor = TV::Undefined();
    MakeMethodValue(constructor.get(), RaisingConstructor, nullptr);
    PTObjectBase* parentBefore = TopGCParent();
    TV result = TV::Undefined();
    bool finallyRan = false;
    try {
        // A local with a destructor stands in for a compiled finally block and shows that
        // unwinding runs it before the catch.
        struct Finally {
            bool* ran;
            ~Finally() { *ran = true; }
        } finally{&finallyRan};
        Call("@@NewTWLObject@@", result.get(), nullptr, nullptr, {constructor.get()});
        FAIL() << "no error thrown";
    } catch (const PTTWLException& caught) {
        EXPECT_EQ(Exception_MemberText(&caught.GetValue(), "message"), "constructor failed at 3");
    }
    EXPECT_TRUE(finallyRan);
    EXPECT_EQ(TopGCParent(), parentBefore);
    EXPECT_EQ(CurrentBuiltin, nullptr);
}

// Walks the kinds one by one, including the less obvious ones: null and an object value without an
// object both answer "object", unset answers like undefined, and arrays and raw pointers give
// "[[unknown]]".
TEST_F(StructOps, TypeofNamesEveryKind)
{
    TV method = TV::Undefined();
    MakeMethodValue(method.get(), PlainFunction, nullptr);
    // The values are held by copy, so the temporaries in the table stay usable until the loop has
    // run.
    struct Case {
        const char* name;
        TV value;
        const char* expected;
    };
    const Case cases[] = {
        {"array", TV::NullArray(), "[[unknown]]"},
        {"null", TV::OfKind(VALUE_NULL), "object"},
        {"object value with no object", TV::Object(nullptr), "object"},
        {"struct", TV::Object(NewStruct()), "object"},
        {"method", method, "function"},
        {"real", TV::Real(1), "number"},
        {"int64", TV::Int64(1), "number"},
        {"reference", TV::Ref(1), "number"},
        {"string", TV::String("s"), "string"},
        {"undefined", TV::Undefined(), "undefined"},
        {"unset", TV::Unset(), "undefined"},
        {"bool", TV::Bool(1), "boolean"},
        {"pointer", TV::Ptr(nullptr), "[[unknown]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV result = TV::Undefined();
        Call("@@typeof@@", result.get(), nullptr, nullptr, {const_cast<RValue*>(c.value.get())});
        EXPECT_EQ(StringTextOf(result.get()), c.expected);
    }
}

// The function comes first and the candidate second. A candidate that is missing or unrelated
// gives false, whereas most unusable functions raise an error.
TEST_F(StructOps, InstanceofWalksThePrototypeChain)
{
    PTObjectBase* prototype = NewStruct();
    PTObjectBase* function = JS_CreateFunctionObject(StructToString, 0, false);
    // The function's prototype is read from its slot 0, which is built by hand here; count and
    // capacity must both say 1 for the single value stored.
    function->m_slots = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue)));
    function->m_slotCount = 1;
    function->m_slotCapacity = 1;
    function->m_slots[0] = ObjectValueOf(prototype);
    PTObjectBase* instance = NewStruct();
    // Links the candidate straight to that prototype, so one step along the chain is enough for a
    // match.
    instance->m_prototype = prototype;

    TV functionValue = TV::Object(function);
    TV instanceValue = TV::Object(instance);
    TV stranger = TV::Object(NewStruct());
    TV unset = TV::Unset();
    TV result = TV::Undefined();
    Call("@@instanceof@@", result.get(), nullptr, nullptr, {functionValue.get(), instanceValue.get()});
    EXPECT_SAME_VALUE(result.get(), TV::Bool(1).get());
    Call("@@instanceof@@", result.get(), nullptr, nullptr, {functionValue.get(), stranger.get()});
    EXPECT_SAME_VALUE(result.get(), TV::Bool(0).get());
    Call("@@instanceof@@", result.get(), nullptr, nullptr, {functionValue.get(), unset.get()});
    EXPECT_SAME_VALUE(result.get(), TV::Bool(0).get()) << "a missing left-hand side is no instance";
    // An object value without an object on the function side answers false, unlike the number or
    // unset value in the table below, which raises.
    Call("@@instanceof@@", result.get(), nullptr, nullptr, {TV::Object(nullptr).get(), instanceValue.get()});
    EXPECT_SAME_VALUE(result.get(), TV::Bool(0).get());

    TV method = TV::Undefined();
    MakeMethodValue(method.get(), PlainFunction, nullptr);
    TV bareFunction = TV::Object(JS_CreateFunctionObject(StructToString, 0, false));
    TV number = TV::Real(1);
    struct Case {
        const char* name;
        RValue* function;
        const char* message;
    };
    // The struct and the method fail with the same sentence but different numbers, so the table
    // also tells which of the two checks refused.
    const Case cases[] = {
        {"number", number.get(), "Trying to look for instances of something which isn't an object"},
        {"unset", unset.get(), "Trying to look for instances of something which isn't an object"},
        {"struct", stranger.get(), "Trying to find instances of something which isn't a function (2)"},
        {"method without instance test", method.get(),
         "Trying to find instances of something which isn't a function (1)"},
        {"function without prototype", bareFunction.get(), "Left-hand side of instanceof is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedText([&] {
                      Call("@@instanceof@@", result.get(), nullptr, nullptr, {c.function, instanceValue.get()});
                  }),
                  c.message);
    }
}

TEST_F(StructOps, SmallOperators)
{
    PTObjectBase* self = NewStruct();
    PTObjectBase* other = NewStruct();
    TV result = TV::Undefined();
    Call("@@This@@", result.get(), self, other);
    EXPECT_EQ(result.get()->pObj, self);
    Call("@@Other@@", result.get(), self, other);
    EXPECT_EQ(result.get()->pObj, other);
    Call("@@Global@@", result.get(), self, other);
    EXPECT_EQ(result.get()->pObj, GlobalObject);
    Call("@@GlobalScope@@", result.get(), self, other);
    EXPECT_EQ(result.get()->pObj, GlobalObject);
    // The target -2 stands for other, so the same object must come back as from "@@Other@@".
    TV target = TV::Real(-2);
    Call("@@GetInstance@@", result.get(), self, other, {target.get()});
    EXPECT_EQ(result.get()->pObj, other);
    Call("@@NullObject@@", result.get(), self, other);
    // Null object and null are different results: the first keeps the object kind with an empty
    // pointer, the second has a kind of its own.
    EXPECT_TRUE(result.get()->Kind() == VALUE_OBJECT && result.get()->pObj == nullptr);
    Call("@@Null@@", result.get(), self, other);
    EXPECT_EQ(result.get()->Kind(), VALUE_NULL);

    TV a = TV::String("a");
    TV one = TV::Real(1);
    TV b = TV::String("b");
    TV text = TV::String("x");
    TV odd = TV::String("odd");
    // Arguments are read as pairs of name and value: five of them give a = 1 and b = "x", and the
    // fifth, a name without a value, is ignored.
    Call("@@NewObject@@", result.get(), self, other, {a.get(), one.get(), b.get(), text.get(), odd.get()});
    PTObjectBase* made = result.get()->pObj;
    EXPECT_STREQ(made->m_className, "Object");
    EXPECT_EQ(MemberText(made, "a"), "kind 0 1.000000");
    EXPECT_EQ(MemberText(made, "b"), "x");
    EXPECT_EQ(PTObjectBase_FindMember(made, "b")->flags, MEMBER_ATTRIBUTES_DEFAULT);
    EXPECT_FALSE(made->HasMember("odd"));

    // "@@delete@@" releases its argument where it stands.
    std::vector<TV> args = {TV::String("gone")};
    // A second holder keeps the string alive through the delete, so its count can still be read
    // afterwards.
    TV kept = args[0];
    // Measured instead of assumed, as the check is only that the delete gives up exactly one
    // reference.
    const int32_t references = kept.get()->pRefString->m_refCount;
    CallOwned("@@delete@@", result.get(), self, args);
    EXPECT_EQ(args[0].get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(kept.get()->pRefString->m_refCount, references - 1);
    EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED);
}

// Looks at what a literal holds and also at the reference counts and owner it leaves behind.
TEST_F(StructOps, ArrayLiterals)
{
    TV empty = TV::Undefined();
    Call("@@NewTWLArray@@", empty.get(), nullptr, nullptr);
    ASSERT_EQ(empty.get()->Kind(), VALUE_ARRAY);
    EXPECT_EQ(empty.get()->pArray->m_length, 0);

    PTObjectBase* self = NewStruct();
    TV one = TV::Real(1);
    TV text = TV::String("two");
    TV inner = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
    TV literal = TV::Undefined();
    PTObjectBase* savedSelf = CurrentSelf;
    // A current self is set on purpose: if the operator stored its elements under it, the inner
    // array would pick up an owner, which the last check would show. The old value is put back
    // before any assertion can leave the test.
    CurrentSelf = self;
    Call("@@NewTWLArray@@", literal.get(), self, nullptr, {one.get(), text.get(), inner.get()});
    CurrentSelf = savedSelf;
    RefDynamicArrayOfRValue* array = literal.get()->pArray;
    ASSERT_EQ(array->m_length, 3);
    EXPECT_SAME_VALUE(&array->m_items[0], one.get());
    EXPECT_SAME_VALUE(&array->m_items[1], text.get());
    // The nested array is stored as the same array, not as a copy.
    EXPECT_EQ(array->m_items[2].pArray, inner.get()->pArray);
    EXPECT_EQ(text.get()->pRefString->m_refCount, 2) << "the element holds its own reference";
    EXPECT_EQ(array->m_refCount, 2) << "literals start out shared";
    EXPECT_EQ(inner.get()->pArray->m_owner, nullptr) << "the elements are stored with no current self";
    ReleaseAll({empty.get(), literal.get(), inner.get()});
}

// The statics go to self's prototype and not to self, and the marker STATICS_INITIALISED_ID on the
// prototype decides whether copying still happens.
TEST_F(StructOps, CopyStaticFillsThePrototypeOnce)
{
    FakeScripts() = {{"twl_Script_Point", PointConstructor, true}};
    PTObjectBase* statics = GetScriptStaticObject(100000);
    ASSERT_NE(statics, nullptr);
    statics->AddReal("count", 4, MEMBER_ATTRIBUTES_DEFAULT);
    // The source carries the marker too, so the check after the first copy can show that it is
    // left out. If it came along with the members, the prototype would count as finished too
    // early.
    statics->GetOrCreateSlot(STATICS_INITIALISED_ID)->kind = VALUE_BOOL;
    PTObjectBase* prototype = NewStruct();
    PTObjectBase* self = NewStruct();
    self->m_prototype = prototype;

    TV script = TV::Real(100000);
    TV result = TV::Undefined();
    Call("@@CopyStatic@@", result.get(), self, nullptr, {script.get()});
    EXPECT_EQ(MemberText(prototype, "count"), "kind 0 4.000000");
    EXPECT_EQ(VariableMap_Find(prototype->m_variables, STATICS_INITIALISED_ID), nullptr);

    // Once the prototype carries the marker, nothing more is copied.
    prototype->GetOrCreateSlot(STATICS_INITIALISED_ID)->kind = VALUE_BOOL;
    // Changes the source after the marker is set: a prototype still showing 4 and not 5 proves
    // that the second call copied nothing.
    statics->AddReal("count", 5, MEMBER_ATTRIBUTES_DEFAULT);
    TV bare = TV::Real(0); // the same script by its index
    Call("@@CopyStatic@@", result.get(), self, nullptr, {bare.get()});
    EXPECT_EQ(MemberText(prototype, "count"), "kind 0 4.000000");
    Call("@@CopyStatic@@", result.get(), nullptr, nullptr, {script.get()}); // no self: nothing happens
}

// Covers which values are thrown unchanged, which are wrapped in an exception struct with a
// message, and how a pending exception passes through the catch and finally operators.
TEST_F(StructOps, ThrowReachesTheNativeHandlers)
{
    // Returns what arrived at the native catch. The value is copied out because the caught
    // exception ends with the handler, and a non-fatal failure is used because a fatal one cannot
    // return from a function with a result.
    auto thrownBy = [](RValue* value) -> TV {
        try {
            TV result = TV::Undefined();
            Call("@@throw@@", result.get(), nullptr, nullptr, {value});
        } catch (const PTTWLException& caught) {
            EXPECT_FALSE(ExceptionHook.pending) << "the native handler has it now";
            TV copy;
            RValue_Copy(copy.get(), &caught.GetValue());
            return copy;
        }
        ADD_FAILURE() << "nothing thrown";
        return TV::Undefined();
    };

    TV error = TV::Undefined();
    CreateExceptionObject(error.get(), "m", "long", "script", 1, {});
    EXPECT_EQ(thrownBy(error.get()).get()->pObj, error.get()->pObj) << "a runtime error's struct travels as it is";

    TV plain = TV::Object(NewStruct());
    EXPECT_EQ(thrownBy(plain.get()).get()->pObj, plain.get()->pObj) << "a value with no text is not dropped";

    // A bare number has no members, so what arrives is a struct whose message quotes the value.
    TV five = TV::Real(5);
    EXPECT_EQ(Exception_MemberText(thrownBy(five.get()).get(), "message"),
              "Unable to find a handler for exception 5\n");

    PTObjectBase* withStack = NewStruct();
    RValue toString = FunctionValue(StructToString);
    PTObjectBase* statics = NewStruct();
    // With toString on its prototype the struct has a text, so it is wrapped like the number and
    // not passed through. Its callstack then shows twice in the message: once inside the struct's
    // text and once as a line of its own.
    statics->AddValue("toString", &toString, MEMBER_ATTRIBUTES_DEFAULT);
    withStack->m_prototype = statics;
    withStack->AddString("callstack", "c1", MEMBER_ATTRIBUTES_DEFAULT);
    TV stackValue = TV::Object(withStack);
    EXPECT_EQ(Exception_MemberText(thrownBy(stackValue.get()).get(), "message"),
              "Unable to find a handler for exception { callstack : c1 }\nc1\n");

    // A reference error that nothing takes is dropped; the operator goes on.
    JS_ThrowReferenceError("nothing here");
    EXPECT_FALSE(ExceptionHook.pending);

    // Finishing: the catch clears what is pending, the finally throws it again.
    TV result = TV::Undefined();
    // Sets up a pending exception by hand, value and flag together, as the finish operators look
    // at this shared state.
    RValue_Assign(&ExceptionHook.pendingValue, five.get());
    ExceptionHook.pending = 1;
    Call("@@finish_catch@@", result.get(), nullptr, nullptr);
    EXPECT_FALSE(ExceptionHook.pending);
    Call("@@finish_finally@@", result.get(), nullptr, nullptr);
    EXPECT_EQ(result.get()->Kind(), VALUE_UNDEFINED) << "nothing pending: nothing to do";
    // Only the flag is raised again; the message still names 5, so neither finish operator has
    // cleared the stored value.
    ExceptionHook.pending = 1;
    EXPECT_EQ(RaisedText([&] { Call("@@finish_finally@@", result.get(), nullptr, nullptr); }),
              "Unable to find a handler for exception 5\n");
    // These two are only expected to return without raising.
    Call("@@try_hook@@", result.get(), nullptr, nullptr, {five.get(), five.get()});
    Call("@@try_unhook@@", result.get(), nullptr, nullptr);
}

// Reads the struct back through the accessors and as text, to tie the arguments of
// CreateExceptionObject to the member names that scripts see.
TEST_F(StructOps, ExceptionStructCarriesTheReport)
{
    TV error = TV::Undefined();
    CreateExceptionObject(error.get(), "boom", "ERROR in\nboom\n", "twl_Script_s", 12,
                          {"twl_Script_s (line 12)", "twl_Script_caller (line 4)", "twl_Object_o_Step_0"});
    PTObjectBase* object = error.get()->pObj;
    EXPECT_STREQ(object->m_className, "PTTWLException");
    // The prototype's class is the struct's own name in double brackets, and toString lives there
    // instead of on the struct.
    EXPECT_STREQ(object->m_prototype->m_className, "[[PTTWLException]]");
    EXPECT_EQ(PTObjectBase_FindMember(object->m_prototype, "toString")->flags, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    EXPECT_TRUE(Exception_IsScriptError(error.get()));
    EXPECT_EQ(Exception_MemberText(error.get(), "message"), "boom");
    EXPECT_EQ(Exception_MemberText(error.get(), "longMessage"), "ERROR in\nboom\n");
    EXPECT_EQ(Exception_MemberText(error.get(), "script"), "twl_Script_s");
    EXPECT_EQ(Exception_MemberReal(error.get(), "line"), 12.0);
    EXPECT_EQ(
        Exception_MemberTexts(error.get(), "stacktrace"),
        (std::vector<std::string>{"twl_Script_s (line 12)", "twl_Script_caller (line 4)", "twl_Object_o_Step_0"}));

    TV text = TV::Undefined();
    ASSERT_EQ(JS_ToString(text.get(), error.get()), JS_STATUS_DONE);
    const std::string form = StringTextOf(text.get());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The parts below are looked for separately, which leaves the order of the members open.
    EXPECT_EQ(form.rfind("{ ", 0), 0u);
    EXPECT_NE(form.find("message : boom"), std::string::npos) << form;
    EXPECT_NE(form.find("line : 12"), std::string::npos) << form;
    // Strings inside an array are quoted in the text, while a string member such as message is
    // not.
    EXPECT_NE(form.find("stacktrace : [ \"twl_Script_s (line 12)\","), std::string::npos) << form;
}

// Installing returns the handler that was there before, so a script can put it back later;
// undefined clears the slot and is also the answer when nothing was installed.
TEST_F(StructOps, UnhandledHandlerIsInstalledAndSwapped)
{
    TV handler = TV::Undefined();
    MakeMethodValue(handler.get(), HandlerOfFive, nullptr);
    TV previous = TV::Undefined();
    Call("exception_unhandled_handler", previous.get(), nullptr, nullptr, {handler.get()});
    EXPECT_EQ(previous.get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(UnhandledExceptionHandler.pObj, handler.get()->pObj);

    TV undefined = TV::Undefined();
    Call("exception_unhandled_handler", previous.get(), nullptr, nullptr, {undefined.get()});
    EXPECT_EQ(previous.get()->pObj, handler.get()->pObj) << "clearing returns the previous handler";
    EXPECT_EQ(UnhandledExceptionHandler.Kind(), VALUE_UNDEFINED);

    TV builtinId = TV::Real(1);
    Call("exception_unhandled_handler", previous.get(), nullptr, nullptr, {builtinId.get()});
    EXPECT_TRUE(UnhandledExceptionHandler.Kind() == VALUE_OBJECT && Object_IsMethod(UnhandledExceptionHandler.pObj))
        << "a built-in id is made a method";

    // Lies just under 100000, where script ids begin, and far above the built-ins' last id 26, so
    // it names no function.
    TV badId = TV::Real(99999);
    TV text = TV::String("no");
    EXPECT_EQ(RaisedText([&] { Call("exception_unhandled_handler", previous.get(), nullptr, nullptr, {badId.get()}); }),
              "attempting to call invalid function with script index 99999");
    EXPECT_EQ(RaisedText([&] { Call("exception_unhandled_handler", previous.get(), nullptr, nullptr, {text.get()}); }),
              "argument needs to be callable");
}

// Runs each case in a child process, since reporting an uncaught exception ends the process with
// the handler's result as its exit code.
TEST_F(StructOps, UncaughtExceptionEndsWithTheHandlersResult)
{
    // In this style the child starts the test program anew and runs up to the death test, instead
    // of going on from a fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        CompiledFunction handler;
        int exitCode;
    };
    const Case cases[] = {{"handler given the thrown value", HandlerOfFive, 7},
                          {"handler answering 0", HandlerOfZero, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto uncaught = [&] {
            ErrorReportHooks hooks;
            // Exit code 9 marks the error dialog: if reporting went there instead of to the
            // handler, the code would be neither 7 nor 0.
            hooks.showErrorDialog = [](const ErrorDialogRecord&) -> int { _exit(9); };
            ErrorReport_Hooks() = hooks;
            TV handler = TV::Undefined();
            MakeMethodValue(handler.get(), c.handler, nullptr);
            TV previous = TV::Undefined();
            Call("exception_unhandled_handler", previous.get(), nullptr, nullptr, {handler.get()});
            try {
                // As a compiled `throw` hands its value to the native handlers.
                throw PTTWLException(*TV::Real(5).get());
            } catch (const PTTWLException& exception) {
                // Has to end the process; if it returned, the lambda would finish and the death
                // test would fail.
                ReportUnhandledException(exception);
            }
        };
        EXPECT_EXIT(uncaught(), testing::ExitedWithCode(c.exitCode), "");
    }
}

// The text contains a percent sign so that treating it as a format string would show up, both in
// the printed output and in the raised message.
TEST_F(StructOps, PrintAndFail)
{
    TErrStreamConsole debug;
    // Debug output goes to the local console while this object lives, so the text can be compared.
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    TV text = TV::String("100% sure");
    TV result = TV::Undefined();
    Call("$PRINT", result.get(), nullptr, nullptr, {text.get()});
    Call("$PRINT", result.get(), nullptr, nullptr, {text.get()});
    // Two prints run together, which shows that no line break is added.
    EXPECT_EQ(debug.GetText(), "100% sure100% sure");
    // All four names raise their argument as the error text, unchanged.
    for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RaisedText([&] { Call(name, result.get(), nullptr, nullptr, {text.get()}); }), "100% sure");
    }
}
