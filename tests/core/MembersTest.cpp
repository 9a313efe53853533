/*
 * Exercises how the interpreter's objects store, read, delete, call and print their members,
 * working directly on the runtime structures. Stores and deletes obey per-member attribute flags
 * and a per-object extensible flag; array-like objects send index names to a separate element
 * object instead. Callbacks in both calling conventions write what they received to one shared
 * record, and an accessor pair works on one shared number, so tests set or clear these before
 * relying on them. The later tests cover struct text, the shapes of function, arguments and error
 * objects, and instance lookup.
 */
#include "core/Members.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StructTestSupport.h"
#include "core/ValueText.h"
#include "core/VariableNames.h"

namespace {

using TV = TestValue;

// Builds array objects by hand, so the tests can inspect element storage without going through an
// array constructor.
class Members : public StructFixture {
protected:
    // An object of the interpreter's "Array" class over an element object of the given length.
    static PTObjectBase* NewArrayObject(int32_t length)
    {
        PTObjectBase* array = NewStruct();
        array->m_className = "Array";
        PTObjectBase* elements = AllocObject(length, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
        // Element i holds i + 10, so a value also tells which index it came from: index 2 holds
        // 12.
        for (int32_t i = 0; i < length; ++i) RValue_MakeReal(&elements->m_slots[i], i + 10);
        array->m_slots = static_cast<RValue*>(MemoryManager_Alloc(2 * sizeof(RValue)));
        array->m_slotCount = 2;
        array->m_slotCapacity = 2;
        // The first slot stays unset and the second holds the element object; the element
        // functions under test find their storage through that second slot.
        RValue_MakeUnset(&array->m_slots[0]);
        array->m_slots[1] = ObjectValueOf(elements);
        return array;
    }

    // Needs an object with at least two slots whose second holds an object, as arrays from
    // NewArrayObject and arguments objects have.
    static PTObjectBase* Elements(PTObjectBase* object) { return object->m_slots[1].pObj; }

    // Works on its own copy, so the value passed in keeps its flags. The flags matter because
    // JS_Put takes the member's attributes from the value it stores.
    static RValue WithFlags(RValue value, uint32_t flags)
    {
        value.flags = flags;
        return value;
    }
};

// Records the self and arguments of the last call.
struct CallRecord {
    PTObjectBase* self = nullptr;
    PTObjectBase* other = nullptr;
    std::vector<double> arguments;
};
// Overwritten by each recorded call; clear it before a second call, or a call that never happens
// could pass on the old record.
CallRecord g_call;

// The built-in convention passes the arguments as one contiguous array of values. An argument that
// is not a real is recorded as -1, and the result 1 marks this callback as the one that ran.
void RecordBuiltin(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args)
{
    g_call = {self, other, {}};
    for (int i = 0; i < argc; ++i) g_call.arguments.push_back(args[i].Kind() == VALUE_REAL ? args[i].val : -1);
    RValue_MakeReal(result, 1.0);
}

// The compiled convention passes an array of pointers to values and returns the result pointer.
// Its result is 2, which tells it apart from the built-in callback.
RValue* RecordCompiled(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args)
{
    g_call = {self, other, {}};
    for (int i = 0; i < argc; ++i) g_call.arguments.push_back(args[i]->Kind() == VALUE_REAL ? args[i]->val : -1);
    RValue_MakeReal(result, 2.0);
    return result;
}

// A getter and setter pair over one number.
double g_property = 0;
void GetProperty(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue*)
{
    RValue_MakeReal(result, g_property);
}
// Stores only when it gets exactly one argument, so a setter called with any other count leaves
// g_property as it was and the test fails.
void SetProperty(RValue*, PTObjectBase*, PTObjectBase*, int argc, RValue* args)
{
    if (argc == 1) g_property = args[0].val;
}

} // namespace

TEST_F(Members, PutFollowsExtensibleConfigurableAndWritable)
{
    PTObjectBase* object = NewStruct();
    RValue one = WithFlags(TV::Real(1).get()[0], MEMBER_ATTRIBUTES_DEFAULT);
    RValue two = WithFlags(TV::Real(2).get()[0], 0);

    // Without the extensible flag no new member can be created. The last argument does not change
    // the decision, only which rejection code comes back.
    object->m_flags &= ~OBJECT_FLAG_EXTENSIBLE;
    EXPECT_EQ(JS_Put(object, "fresh", &one, false), JS_PUT_REJECTED);
    EXPECT_EQ(JS_Put(object, "fresh", &one, true), JS_PUT_REJECTED_THROW);
    EXPECT_FALSE(object->HasMember("fresh"));
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;

    // With no attributes set, a member still accepts a store that changes nothing. Changing 5 to 2
    // is refused, and so is the store of one, which would also turn the attributes back on.
    RValue fixed = WithFlags(TV::Real(5).get()[0], 0);
    EXPECT_EQ(JS_Put(object, "fixed", &fixed, false), JS_PUT_DONE);
    EXPECT_EQ(JS_Put(object, "fixed", &fixed, false), JS_PUT_DONE) << "the same value again";
    EXPECT_EQ(JS_Put(object, "fixed", &two, false), JS_PUT_REJECTED) << "another value";
    EXPECT_EQ(JS_Put(object, "fixed", &one, true), JS_PUT_REJECTED_THROW) << "made configurable";
    EXPECT_EQ(MemberText(object, "fixed"), "kind 0 5.000000");

    EXPECT_EQ(JS_Put(object, "open", &one, false), JS_PUT_DONE);
    // A writable, configurable member takes the new flags along with the new value, so this store
    // of 2 with flags 0 also locks the member against later puts.
    EXPECT_EQ(JS_Put(object, "open", &two, false), JS_PUT_DONE);
    EXPECT_EQ(MemberText(object, "open"), "kind 0 2.000000");
    EXPECT_EQ(PTObjectBase_FindMember(object, "open")->flags, 0u) << "the new value's attributes";

    EXPECT_TRUE(JS_CanPut(object, "open") == false) << "not writable any more";
    EXPECT_TRUE(JS_CanPut(object, "absent"));
    // VM_PutProperty turns a rejection into a raised error when its last argument is true and
    // drops it silently when false; either way the member keeps 5.
    EXPECT_EQ(RaisedText([&] { VM_PutProperty(object, &one, "fixed", true); }), "NoMessage");
    VM_PutProperty(object, &one, "fixed", false);
    EXPECT_EQ(MemberText(object, "fixed"), "kind 0 5.000000");
}

TEST_F(Members, AccessorPairsRunTheirGetterAndSetter)
{
    PTObjectBase* object = NewStruct();
    RValue getter = FunctionValue(GetProperty);
    RValue setter = FunctionValue(SetProperty);
    RValue pair;
    RValue_MakeUndefined(&pair);
    // The setter goes first and the getter second; swapping them would make the read below run the
    // setter and leave its result unset.
    Call("@@NewProperty@@", &pair, nullptr, nullptr, {&setter, &getter});
    ASSERT_TRUE(RValue_IsAccessorPair(&pair));
    object->AddValue("x", &pair, MEMBER_ATTRIBUTES_DEFAULT);

    g_property = 3;
    TV read = TV::Undefined();
    // The getter runs at the time of the read, so the answer is the current g_property, 3, and not
    // a value stored when the member was added.
    VM_GetProperty(object, read.get(), "x");
    EXPECT_SAME_VALUE(read.get(), TV::Real(3).get());
    TV nine = TV::Real(9);
    VM_PutProperty(object, nine.get(), "x", true);
    EXPECT_EQ(g_property, 9.0);
    EXPECT_TRUE(JS_CanPut(object, "x"));

    // A pair without a setter takes no assignment and reads undefined without a getter.
    pair.pObj->m_slots[1].kind = VALUE_UNSET;
    // The member added to the object shares this pair object, so clearing both slots through the
    // local value also changes what "x" does.
    pair.pObj->m_slots[0].kind = VALUE_UNSET;
    EXPECT_FALSE(JS_CanPut(object, "x"));
    VM_GetProperty(object, read.get(), "x");
    EXPECT_EQ(read.get()->Kind(), VALUE_UNDEFINED);
}

TEST_F(Members, DeleteOfElementsAndMembers)
{
    PTObjectBase* array = NewArrayObject(3);
    TV out = TV::Undefined();
    // Index 5 lies past the three elements, so the delete answers false.
    JS_DeleteProperty(array, out.get(), "5", false);
    EXPECT_SAME_VALUE(out.get(), TV::Bool(0).get());
    // Deleting an element leaves a hole: the count stays 3, index 1 becomes undefined and index 2
    // keeps its 12 instead of moving down.
    JS_DeleteProperty(array, out.get(), "1", false);
    EXPECT_SAME_VALUE(out.get(), TV::Bool(1).get());
    EXPECT_EQ(Elements(array)->m_slotCount, 3);
    EXPECT_EQ(Elements(array)->m_slots[1].Kind(), VALUE_UNDEFINED);
    EXPECT_SAME_VALUE(&Elements(array)->m_slots[2], TV::Real(12).get());

    PTObjectBase* object = NewStruct();
    // Each member has just one attribute, which shows that configurable alone decides whether a
    // delete succeeds; being writable does not help.
    object->AddReal("loose", 1, MEMBER_CONFIGURABLE);
    object->AddReal("stuck", 1, MEMBER_WRITABLE);
    JS_DeleteProperty(object, out.get(), "loose", true);
    EXPECT_SAME_VALUE(out.get(), TV::Bool(1).get());
    EXPECT_FALSE(object->HasMember("loose"));
    // Deleting a name that does not exist counts as success, even in strict mode.
    JS_DeleteProperty(object, out.get(), "never there", true);
    EXPECT_SAME_VALUE(out.get(), TV::Bool(1).get());
    JS_DeleteProperty(object, out.get(), "stuck", false);
    EXPECT_SAME_VALUE(out.get(), TV::Bool(0).get());
    EXPECT_EQ(RaisedText([&] { JS_DeleteProperty(object, out.get(), "stuck", true); }),
              "Trying to delete a non-configurable variable in a strict mode script.");
    EXPECT_TRUE(object->HasMember("stuck"));
}

TEST_F(Members, ElementStoresGrowTheElementObject)
{
    PTObjectBase* array = NewArrayObject(0);
    PTObjectBase* elements = Elements(array);
    TV text = TV::String("four");
    // A store past the end lengthens the elements to index + 1 and fills the gap, here indices 0
    // to 3, with undefined.
    JS_ArrayObjectPut(array, text.get(), "4");
    ASSERT_EQ(elements->m_slotCount, 5);
    EXPECT_EQ(elements->m_slotCapacity, 5u) << "0 x 3 / 2 does not pass index 4: room for exactly 5";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(elements->m_slots[i].Kind(), VALUE_UNDEFINED) << i;
    EXPECT_SAME_VALUE(&elements->m_slots[4], text.get());
    EXPECT_EQ(elements->m_slots[4].flags, MEMBER_CONFIGURABLE | MEMBER_WRITABLE);

    // Index 5 needs a sixth slot, and 5 * 3 / 2 = 7 passes it, so capacity becomes 7 while the
    // count is only 6.
    JS_ArrayObjectPut(array, text.get(), "5");
    EXPECT_EQ(elements->m_slotCapacity, 7u) << "capacity grows by half";
    EXPECT_EQ(elements->m_slotCount, 6);

    // A store of an element into the same element object survives the move of its slots.
    EXPECT_TRUE(JS_ArraySetIndex(elements, 40, &elements->m_slots[4]));
    EXPECT_SAME_VALUE(&elements->m_slots[40], text.get());

    // A fractional key is cut down to its whole part, so 4.9 reads index 4. A negative key is
    // still handled as an array read: the answer is 1, with undefined as the value.
    TV key = TV::Real(4.9);
    TV read = TV::Undefined();
    TV arrayValue = TV::Object(array);
    EXPECT_EQ(JS_ArrayGet(arrayValue.get(), key.get(), read.get()), 1);
    EXPECT_SAME_VALUE(read.get(), text.get());
    EXPECT_EQ(JS_ArrayGet(arrayValue.get(), TV::Real(-1).get(), read.get()), 1);
    EXPECT_EQ(read.get()->Kind(), VALUE_UNDEFINED) << "no element before the first";

    // A name that is no index is a plain member.
    JS_ArrayObjectPut(array, text.get(), "name");
    EXPECT_EQ(MemberText(array, "name"), "four");
    // A struct that is not an array gives 0, which tells the caller that no array read took place.
    EXPECT_EQ(JS_ArrayGet(TV::Object(NewStruct()).get(), TV::String("name").get(), read.get()), 0);
}

TEST_F(Members, ArgumentsObjectPadsToTheDeclaredLength)
{
    PTObjectBase* function = JS_CreateFunctionObject(RecordBuiltin, 3, false);
    TV given = TV::Real(7);
    TV arguments = TV::Undefined();
    // The function declares three parameters but gets one argument: the "length" member reports
    // the 1 given, while the element object has 3 slots, the missing two undefined.
    JS_MakeArgumentsObject(arguments.get(), function, 1, given.get(), false);
    PTObjectBase* object = arguments.get()->pObj;
    EXPECT_STREQ(object->m_className, "Arguments");
    EXPECT_EQ(MemberText(object, "length"), "kind 0 1.000000");
    EXPECT_EQ(PTObjectBase_FindMember(object, "callee")->pObj, function);

    PTObjectBase* elements = Elements(object);
    ASSERT_EQ(elements->m_slotCount, 3);
    EXPECT_SAME_VALUE(&elements->m_slots[0], given.get());
    EXPECT_EQ(elements->m_slots[1].Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(elements->m_slots[2].Kind(), VALUE_UNDEFINED);

    RValue read;
    Members_GetOwn(object, &read, "0");
    EXPECT_SAME_VALUE(&read, given.get());
    Members_GetOwn(object, &read, "");
    EXPECT_SAME_VALUE(&read, given.get()) << "the empty name is index 0";

    TV stored = TV::Real(8);
    // Index 2 was not passed by the caller but lies within the padded slots, so it can be stored.
    // Unlike an array, the element object does not grow for index 3.
    JS_ArgumentsPut(object, stored.get(), "2");
    EXPECT_SAME_VALUE(&elements->m_slots[2], stored.get());
    JS_ArgumentsPut(object, stored.get(), "3");
    EXPECT_EQ(elements->m_slotCount, 3) << "past the arguments nothing is written";

    TV strict = TV::Undefined();
    // A strict arguments object has no "callee" member at all, rather than one holding undefined.
    JS_MakeArgumentsObject(strict.get(), function, 0, nullptr, true);
    EXPECT_EQ(PTObjectBase_FindMember(strict.get()->pObj, "callee"), nullptr);
}

TEST_F(Members, MethodCallsUseTheirBoundSelf)
{
    PTObjectBase* bound = NewStruct();
    PTObjectBase* caller = NewStruct();
    TV arg = TV::Real(4);
    RValue* args[] = {arg.get()};
    // Both kinds of callee must behave alike, although CallMethodValue gets an array of pointers
    // and the built-in callback expects contiguous values.
    for (bool compiled : {false, true}) {
        SCOPED_TRACE(compiled ? "compiled" : "built-in");
        TV method = TV::Undefined();
        if (compiled) {
            MakeMethodValue(method.get(), RecordCompiled, bound);
        } else {
            *method.get() = FunctionValue(RecordBuiltin);
            // The bound self is set by hand here, where MakeMethodValue takes it as an argument
            // for the compiled kind.
            static_cast<CScriptRef*>(method.get()->pObj)->m_boundSelf = ObjectValueOf(bound);
        }
        TV result = TV::Undefined();
        // The bound object replaces the caller as self, while other stays the caller.
        CallMethodValue(caller, caller, result.get(), 1, method.get(), args);
        EXPECT_EQ(g_call.self, bound);
        EXPECT_EQ(g_call.other, caller);
        EXPECT_EQ(g_call.arguments, std::vector<double>{4});
        EXPECT_SAME_VALUE(result.get(), TV::Real(compiled ? 2 : 1).get());

        // Clearing the record makes sure the next check sees this call. JS_CallFunctionAs ignores
        // the bound self and uses the one it is given.
        g_call = {};
        EXPECT_EQ(JS_CallFunctionAs(caller, caller, result.get(), method.get()->pObj, 1, arg.get()), JS_STATUS_DONE);
        EXPECT_EQ(g_call.self, caller) << "the self given stays";
    }

    EXPECT_EQ(RaisedText([&] {
                  TV result = TV::Undefined();
                  // A real is taken as a script index, so an unknown one raises an error naming
                  // the number, while an object that is no method gets a different message.
                  CallMethodValue(caller, caller, result.get(), 0, TV::Real(99999).get(), nullptr);
              }),
              "attempting to call invalid function with script index 99999");
    EXPECT_EQ(RaisedText([&] {
                  TV result = TV::Undefined();
                  CallMethodValue(caller, caller, result.get(), 0, TV::Object(caller).get(), nullptr);
              }),
              "argument is not a method, unable to call");
    TV notMethod = TV::Real(1);
    EXPECT_EQ(CallMethodIfFunction(caller, notMethod.get(), notMethod.get(), 0, nullptr), 1);
}

TEST_F(Members, StructTextListsMembersInMapOrder)
{
    PTObjectBase* empty = NewStruct();
    TV text = TV::Undefined();
    StructToString(text.get(), empty, nullptr, 0, nullptr);
    EXPECT_SAME_VALUE(text.get(), TV::String("{  }").get());

    PTObjectBase* object = NewStruct();
    object->AddReal("alpha", 1.5, MEMBER_ATTRIBUTES_DEFAULT);
    object->AddString("beta", "b", MEMBER_ATTRIBUTES_DEFAULT);
    RValue undefined;
    RValue_MakeUndefined(&undefined);
    object->AddValue("gamma", &undefined, MEMBER_ATTRIBUTES_DEFAULT);
    // The struct holds itself, so printing must notice the cycle and write a warning in place of
    // the nested struct, or it would recurse without end.
    object->AddObject("self", object, MEMBER_ATTRIBUTES_DEFAULT);
    object->FindOrCreateValueByName("unset"); // an unset member is left out

    const std::vector<std::pair<std::string, std::string>> texts = {
        {"alpha", "1.50"}, {"beta", "b"}, {"gamma", "undefined"}, {"self", "\"Warning: recursive struct found\""}};
    std::string expected = "{ ";
    // The expected text is built by walking the same map, so the test does not depend on where
    // names land in it. The size check skips the comma before the first entry, since "{ " is 2
    // characters long.
    VariableMap_ForEach(object->m_variables, [&](int32_t id, RValue*) {
        for (const auto& [name, value] : texts)
            if (name == Code_Variable_GetName(object, id))
                expected += (expected.size() > 2 ? ", " : "") + name + " : " + value;
    });
    expected += " }";
    StructToString(text.get(), object, nullptr, 0, nullptr);
    EXPECT_EQ(StringTextOf(text.get()), expected);

    // Through the value text, as the struct's toString, strings inside it are quoted.
    RValue toString = FunctionValue(StructToString);
    PTObjectBase* statics = NewStruct();
    statics->AddValue("toString", &toString, MEMBER_ATTRIBUTES_DEFAULT);
    PTObjectBase* point = NewStruct();
    // The toString is found through the prototype, not on the struct itself. Called directly,
    // StructToString left the string b unquoted above; here p comes out in quotes.
    point->m_prototype = statics;
    point->AddString("name", "p", MEMBER_ATTRIBUTES_DEFAULT);
    TV pointValue = TV::Object(point);
    EXPECT_EQ(ValueText_Get(pointValue.get()), "{ name : \"p\" }");
}

TEST_F(Members, MakersGiveTheirShapes)
{
    PTObjectBase* function = JS_CreateFunctionObject(RecordBuiltin, 2, true);
    EXPECT_STREQ(function->m_className, "Function");
    EXPECT_EQ(function->m_kind, OBJECT_KIND_SCRIPTREF);
    EXPECT_EQ(MemberText(function, "length"), "kind 0 2.000000");
    EXPECT_EQ(PTObjectBase_FindMember(function, "length")->flags, 0u);
    auto* method = static_cast<CScriptRef*>(function);
    EXPECT_EQ(method->m_hasInstance, JS_HasInstance);
    ASSERT_NE(method->m_construct, nullptr);
    TV constructed = TV::Undefined();
    method->m_construct(constructed.get(), function, nullptr, 0, nullptr);
    EXPECT_STREQ(constructed.get()->pObj->m_className, "Object");

    // The constructor's holder has a slot for every global the game has, and no prototype.
    Code_Variable_AddGlobalName("mt_error_global", Code_Variable_FindOrAddGlobal("mt_error_global"));
    ASSERT_GT(Code_Variable_GlobalCount(), 0);
    TV message = TV::String("gone");
    TV error = TV::Undefined();
    JS_MakeError("ReferenceError", nullptr, error.get(), 1, message.get());
    PTObjectBase* object = error.get()->pObj;
    EXPECT_STREQ(object->m_className, "Error");
    EXPECT_EQ(MemberText(object, "message"), "gone");
    EXPECT_EQ(MemberText(object, "name"), "ReferenceError");
    EXPECT_EQ(MemberText(object, "callstack"), "");
    ASSERT_EQ(object->m_slots[0].Kind(), VALUE_OBJECT);
    // The error and its holder refer to each other: the error's first slot holds the holder, whose
    // "constructor" member leads back to the error.
    PTObjectBase* holder = object->m_slots[0].pObj;
    EXPECT_EQ(PTObjectBase_FindMember(holder, "constructor")->pObj, object);
    EXPECT_EQ(holder->m_slotCount, Code_Variable_GlobalCount());
    EXPECT_EQ(holder->m_prototype, nullptr);

    // Instance test: the function's prototype object stands in its first slot.
    PTObjectBase* prototype = NewStruct();
    PTObjectBase* instance = NewStruct();
    PTObjectBase* middle = NewStruct();
    // The prototype sits two links above the instance, so the test passes only if the whole chain
    // is searched: instance, middle, prototype.
    instance->m_prototype = middle;
    middle->m_prototype = prototype;
    TV instanceValue = TV::Object(instance);
    // The three answers differ: 2 when the function has no prototype object to compare with, 1
    // when it is on the value's chain, 0 when it is not.
    EXPECT_EQ(JS_HasInstance(function, instanceValue.get()), 2) << "no prototype object yet";
    function->m_slots = static_cast<RValue*>(MemoryManager_Alloc(sizeof(RValue)));
    function->m_slotCount = 1;
    function->m_slotCapacity = 1;
    function->m_slots[0] = ObjectValueOf(prototype);
    EXPECT_EQ(JS_HasInstance(function, instanceValue.get()), 1);
    // The search starts at the value's own prototype, so the prototype object is not an instance
    // of its own function. A value that is no object gives 0 as well.
    EXPECT_EQ(JS_HasInstance(function, TV::Object(prototype).get()), 0);
    EXPECT_EQ(JS_HasInstance(function, TV::Real(1).get()), 0);
}

TEST_F(Members, FirstInstanceWithoutTheRunner)
{
    PTObjectBase* self = NewStruct();
    PTObjectBase* other = NewStruct();
    // Special negative ids resolve straight from the arguments or the global object: -1 gives
    // self, -2 other and -5 the global object. An id that matches nothing gives null, which
    // callers must check for.
    EXPECT_EQ(GetFirstInstanceOf(self, other, -1), self);
    EXPECT_EQ(GetFirstInstanceOf(self, other, -2), other);
    EXPECT_EQ(GetFirstInstanceOf(self, other, -5), GlobalObject);
    EXPECT_EQ(GetFirstInstanceOf(self, other, 100001), nullptr);
}
