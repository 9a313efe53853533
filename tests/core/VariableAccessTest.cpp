// Variable access by target: reads and writes on every kind of target, through the compiled
// number paths and the checked paths; built-in variables, prototypes and accessors on the
// object paths; the managed-object rule; globals with their set flags and saved form; the
// interpreter's scope chain.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "ValueTestSupport.h"
#include "core/ArgumentGetters.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"
#include "core/VariableNames.h"

namespace {

using TV = TestValue;

// Values behind the test's built-in variables, keyed by the object they were read or written on.
// GetX and SetX both index the map, and indexing adds a missing key, so count() tells whether
// either has run on an object.
std::map<const PTObjectBase*, double> s_builtinX;

// An object that was never written reads as 0.
bool GetX(PTObjectBase* self, int32_t, RValue* result)
{
    RValue_MakeReal(result, s_builtinX[self]);
    return true;
}

// PTGetReal takes an argument array and an index, so the single value is passed as an array of
// one.
bool SetX(PTObjectBase* self, int32_t, RValue* value)
{
    s_builtinX[self] = PTGetReal(value, 0);
    return true;
}

// Does nothing when called; the globals test compares its address to see which built-in a value
// stands for.
void F_Nothing(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}

// Items as written, read back in order: the saved form without its byte layout.
class QueueBuffer final : public IBuffer {
public:
    // A number is kept both as an integer and as a real, so that Read can answer in whichever form
    // is asked for: a real 2.5 is stored as 2.5 and 2. A string value must have a holder and text,
    // because both are read unchecked.
    int Write(int dataType, const RValue* value) override
    {
        Item item{dataType, 0, 0.0, ""};
        if (dataType == BUFFER_STRING)
            item.text = value->pRefString->m_text;
        else if (value->Kind() == VALUE_REAL)
            item.integer = int64_t(item.real = value->val);
        else
            item.real = double(item.integer = value->v64);
        items.push_back(item);
        return 0;
    }
    // The requested type decides the kind of the result, not the type the item was written with.
    // An empty queue returns -1, which is how a save that was cut short shows itself to the
    // loader.
    int Read(int dataType, RValue* value) override
    {
        if (items.empty()) {
            RValue_MakeReal(value, -3);
            return -1;
        }
        const Item item = items.front();
        items.pop_front();
        if (dataType == BUFFER_F64)
            RValue_MakeReal(value, item.real);
        else if (dataType == BUFFER_U64 || dataType == BUFFER_U32)
            RValue_MakeInt64(value, item.integer);
        else
            RValue_MakeInt32(value, int32_t(item.integer));
        return 0;
    }
    // The text is taken before the item is popped, and the caller gets its own copy. An empty
    // queue gives null, and a number item gives empty text.
    char* ReadString() override
    {
        if (items.empty()) return nullptr;
        const std::string text = items.front().text;
        items.pop_front();
        return PTStrDup(text.c_str());
    }
    // Counts 8 bytes for an item whatever its type, so the number is nominal, but it is 0 exactly
    // when nothing is left.
    int64_t BytesLeft() const override { return int64_t(items.size()) * 8; }

    struct Item {
        int dataType;
        int64_t integer;
        double real;
        std::string text;
    };
    // Reading consumes items, so tests that load one save several times work on copies of the
    // buffer.
    std::deque<Item> items;
};

// Objects 0 obj_enemy, 1 obj_boss (child of obj_enemy), 2 obj_empty. The room holds A, B, C
// (hp 1, 2, 3), a destroyed D and a deactivated F; E (an obj_boss, hp 5) was created in this
// stage, G (an obj_boss) activated in it. Built-ins: instance "va_x" (read and write) and
// "va_id" (read-only), global "va_room".
class VariableAccessTest : public ServicesFixture {
protected:
    // The base fixture goes first, since it sets up the world and the global object used below.
    // The hp id must be known before Instance runs, because Instance stores hp.
    void SetUp() override
    {
        ServicesFixture::SetUp();
        s_builtinX.clear();
        AddBuiltinVariable("va_x", GetX, SetX, 0);
        AddBuiltinVariable("va_id", GetX, nullptr, 0);
        // Splits the built-ins in two: those added before this call belong to instances, and
        // va_room, added after it, is a global one.
        BuiltinVariable_EndInstanceGroup();
        AddBuiltinVariable("va_room", GetX, SetX, 0);
        hp = Code_Variable_FindOrAdd("va_hp");
        // Objects are numbered in the order they are added, and the second argument is the
        // parent's index, so obj_boss is 1 with parent 0.
        m_world.AddObject("obj_enemy");
        m_world.AddObject("obj_boss", 0);
        m_world.AddObject("obj_empty");
        A = Instance(0, 100001, 1);
        B = Instance(1, 100002, 2);
        C = Instance(0, 100003, 3);
        // Flag 0x100000 marks D as destroyed and 0x2 below marks F as deactivated. Both still have
        // an hp, so a read or write that wrongly reaches them shows up.
        D = Instance(0, 100004, 4, 0x100000);
        F = Instance(0, 100006, 6, 0x2);
        // E and G wait in the pending lists instead of the room's, which is why some targets reach
        // them and others do not.
        E = Instance(1, 100005, 5, 0, InstanceList::PendingCreated);
        G = Instance(1, 100007, 7, 0, InstanceList::PendingActivated);
        // No instance has hp 50, so a read that ends at the global object can be told from one
        // that ends at an instance.
        SetMember(GlobalObject, hp, TV::Real(50));
    }

    // Records the instance in m_byId as well, so that HpOfAll reports it and the write tests can
    // put its hp back between rows.
    PTObjectBase* Instance(int32_t object, int32_t id, double hpValue, uint32_t flags = 0,
                           InstanceList list = InstanceList::Room)
    {
        PTObjectBase* instance = m_world.AddInstance(object, id, flags, list);
        SetMember(instance, hp, TV::Real(hpValue));
        m_byId[id] = instance;
        return instance;
    }

    // Stores straight into the slot, past built-ins, accessors and the managed-object rule, so a
    // test can prepare a state without going through the code it checks.
    static void SetMember(PTObjectBase* object, int32_t id, const TV& value)
    {
        GCParentScope parent(object);
        RValue_Assign(object->GetOrCreateSlot(id), value.get());
    }

    static std::string MemberText(PTObjectBase* object, int32_t id)
    {
        // An object without a variable map has no members, and the map must exist before it is
        // searched.
        RValue* member = object->m_variables ? object->FindVariable(id) : nullptr;
        if (!member) return "absent";
        return member->Kind() == VALUE_REAL ? std::to_string(int(member->val)) : DescribeValue(member);
    }

    // "id:hp" for every instance, in id order.
    std::string HpOfAll() const
    {
        // The map is ordered by id, which keeps the text stable whatever order the instances were
        // made in. The trailing space is part of the expected texts.
        std::string text;
        for (const auto& [id, instance] : m_byId) text += std::to_string(id) + ":" + MemberText(instance, hp) + " ";
        return text;
    }

    int32_t hp = -1;
    PTObjectBase *A, *B, *C, *D, *E, *F, *G;
    std::map<int32_t, PTObjectBase*> m_byId;
};

// Reads through the compiled number path, where a target that matches no instance is not an error:
// the call succeeds and leaves the result alone.
TEST_F(VariableAccessTest, CompiledReadsByEveryKindOfTarget)
{
    PTObjectBase* some = MakeStruct();
    SetMember(some, hp, TV::Real(7));
    struct Case {
        const char* name;
        TV target;
        bool ok;
        std::string result; // the value read; "-99" means the result was left alone
        std::string raised;
    };
    // Target -3 reads A, B and C in turn into the same result, so C's 3 remains. Object 0 stops at
    // the first of its own list, A with 1. The text for -7 is built from the hp id, because that
    // id depends on which names were registered earlier.
    const Case cases[] = {
        {"a struct", TV::Object(some), true, "7", "(no error)"},
        {"an instance value", TV::Object(B), true, "2", "(no error)"},
        {"all: the last in room order wins", TV::Real(-3), true, "3", "(no error)"},
        {"noone", TV::Real(-4), true, "undefined", "(no error)"},
        {"global", TV::Real(-5), true, "50", "(no error)"},
        {"object: the first of its own list", TV::Real(0), true, "1", "(no error)"},
        {"child object", TV::Real(1), true, "2", "(no error)"},
        {"object without instances", TV::Real(2), true, "-99", "(no error)"},
        {"instance id", TV::Int32(100003), true, "3", "(no error)"},
        {"destroyed instance", TV::Real(100004), true, "-99", "(no error)"},
        {"deactivated instance", TV::Real(100006), true, "-99", "(no error)"},
        {"missing instance", TV::Real(100099), true, "-99", "(no error)"},
        {"other negative", TV::Real(-7), false, "-99",
         "Variable Get -7 (" + std::to_string(hp) + ", " + std::to_string(ARRAY_INDEX_NONE) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV result = TV::Real(-99);
        bool ok = false;
        EXPECT_EQ(RaisedText([&] { ok = Variable_GetValue(c.target.get(), hp, ARRAY_INDEX_NONE, result.get()); }),
                  c.raised);
        // When the call raises, ok is never assigned and keeps its initial value, so it says
        // nothing about the return value.
        if (c.raised == "(no error)") {
            EXPECT_EQ(ok, c.ok);
        }
        // An undefined value has no number to print, so it is matched by name.
        EXPECT_EQ(result.get()->Kind() == VALUE_UNDEFINED ? "undefined" : std::to_string(int(result.get()->val)),
                  c.result);
    }
}

// The checked path differs from the compiled one in three ways: -3 gives the first instance in
// room order instead of the last, a deactivated instance is found by its id, and a target without
// an instance raises. The message gives '(null)' as the name when the number is not the index of
// an object.
TEST_F(VariableAccessTest, CheckedReadsNameTheObjectThatHasNoInstance)
{
    struct Case {
        const char* name;
        int32_t target;
        std::string result;
        std::string raised;
    };
    const Case cases[] = {
        {"all: the first in room order", -3, "1", "(no error)"},
        {"object", 1, "2", "(no error)"},
        {"a pending child counts for its parent", 0, "1", "(no error)"},
        {"deactivated only: still found by id", 100006, "6", "(no error)"},
        {"destroyed", 100004, "-99", "Unable to find any instance for object index '100004' name '(null)'"},
        {"object without instances", 2, "-99", "Unable to find any instance for object index '2' name 'obj_empty'"},
        {"global is not a checked target", -5, "-99",
         "Unable to find any instance for object index '-5' name '(null)'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV result = TV::Real(-99);
        EXPECT_EQ(RaisedText([&] { Variable_GetValueChecked(c.target, hp, ARRAY_INDEX_NONE, result.get()); }),
                  c.raised);
        if (c.raised == "(no error)") {
            EXPECT_EQ(std::to_string(int(result.get()->val)), c.result);
        }
        // The flag is shared state that callers can look at after the call, so it has to agree
        // with whether the lookup raised.
        EXPECT_EQ(VariableNotFound, c.raised != "(no error)");
    }
}

// Target -3 writes the live instances in the room, A, B and C, and skips E and G, which are still
// pending. Object 0 writes its own A and C and also E, a child from the pending created list, but
// neither its child B in the room nor G from the pending activated list.
TEST_F(VariableAccessTest, CompiledWritesReachEveryMatchingInstance)
{
    struct Case {
        const char* name;
        TV target;
        bool ok;
        std::string hp;
    };
    const Case cases[] = {
        {"all", TV::Real(-3), true, "100001:9 100002:9 100003:9 100004:4 100005:5 100006:6 100007:7 "},
        {"object, with its children created in this stage", TV::Real(0), true,
         "100001:9 100002:2 100003:9 100004:4 100005:9 100006:6 100007:7 "},
        {"instance id", TV::Real(100002), true, "100001:1 100002:9 100003:3 100004:4 100005:5 100006:6 100007:7 "},
        {"destroyed instance", TV::Real(100004), true,
         "100001:1 100002:2 100003:3 100004:4 100005:5 100006:6 100007:7 "},
        {"object without instances", TV::Real(2), true,
         "100001:1 100002:2 100003:3 100004:4 100005:5 100006:6 100007:7 "},
        {"noone", TV::Real(-4), false, "100001:1 100002:2 100003:3 100004:4 100005:5 100006:6 100007:7 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts hp back to the last digit of the id, so 100003 gets 3, and a written 9 cannot be
        // mistaken for a starting value.
        for (const auto& [id, instance] : m_byId) SetMember(instance, hp, TV::Real(id - 100000));
        SetMember(D, hp, TV::Real(4));
        // Writing to an id or object without a live instance still returns true; of these targets,
        // noone is the one that returns false.
        EXPECT_EQ(Variable_SetValue(c.target.get(), hp, ARRAY_INDEX_NONE, TV::Real(9).get()), c.ok);
        EXPECT_EQ(HpOfAll(), c.hp);
    }
}

// Unlike the compiled write, this one raises when an object or id matches nothing. Object 1
// reaches B in the room, E in the created list and G in the activated list. A deactivated instance
// is found but not written, so it neither raises nor changes.
TEST_F(VariableAccessTest, CheckedWritesRaiseWhenNothingMatched)
{
    struct Case {
        const char* name;
        int32_t target;
        std::string raised;
        std::string hp;
    };
    const std::string untouched = "100001:1 100002:2 100003:3 100004:4 100005:5 100006:6 100007:7 ";
    const Case cases[] = {
        {"object: own list and both pending lists", 1, "(no error)",
         "100001:1 100002:9 100003:3 100004:4 100005:9 100006:6 100007:9 "},
        {"deactivated instance: nothing, silently", 100006, "(no error)", untouched},
        {"missing instance", 100099, "Unable to find any instance for object index '100099'", untouched},
        {"object without instances", 2, "Unable to find any instance for object index '2' name 'obj_empty'", untouched},
        {"no such object", 7, "Unable to find any instance for object index '7' name '(null)'", untouched},
        {"other negatives do nothing", -9, "(no error)", untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [id, instance] : m_byId) SetMember(instance, hp, TV::Real(id - 100000));
        EXPECT_EQ(RaisedText([&] { Variable_SetValueInstance(c.target, hp, ARRAY_INDEX_NONE, TV::Real(9).get()); }),
                  c.raised);
        // Compared for the raising rows too: a write that raises must not have changed an instance
        // first.
        EXPECT_EQ(HpOfAll(), c.hp);
    }
}

// Built-in accessors belong to the object paths and the checked paths. The compiled number path
// goes past them and stores a plain member under the same id.
TEST_F(VariableAccessTest, BuiltinsRunOnInstancesOnTheObjectPathsOnly)
{
    const int32_t x = FindBuiltinVariable("va_x");
    const int32_t id = FindBuiltinVariable("va_id");
    const int32_t room = FindBuiltinVariable("va_room");
    PTObjectBase* some = MakeStruct();
    ASSERT_TRUE(Variable_SetValueObject(A, x, ARRAY_INDEX_NONE, TV::Real(12).get()));
    EXPECT_EQ(s_builtinX[A], 12);
    // The setter took the value, so no member of that id may appear on the instance.
    EXPECT_EQ(MemberText(A, x), "absent");
    TV result;
    ASSERT_TRUE(Variable_GetValueObject(A, x, ARRAY_INDEX_NONE, result.get()));
    EXPECT_SAME_VALUE(result.get(), TV::Real(12).get());

    // A struct's member of a built-in's id is a plain member, and so is a global built-in's on
    // an instance.
    ASSERT_TRUE(Variable_SetValueObject(some, x, ARRAY_INDEX_NONE, TV::Real(3).get()));
    EXPECT_EQ(MemberText(some, x), "3");
    ASSERT_TRUE(Variable_SetValueObject(A, room, ARRAY_INDEX_NONE, TV::Real(4).get()));
    EXPECT_EQ(MemberText(A, room), "4");
    // No entry for the struct means that neither the getter nor the setter ran on it.
    EXPECT_EQ(s_builtinX.count(some), 0u);

    // va_id was registered without a setter, so writing it on an instance raises. The newline
    // belongs to the message.
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(A, id, ARRAY_INDEX_NONE, TV::Real(1).get()); }),
              "unable to set built in variable va_id\n");
    // The checked paths run the setter too; the number path writes the member as it stands.
    Variable_SetValueInstance(100002, x, ARRAY_INDEX_NONE, TV::Real(8).get());
    EXPECT_EQ(s_builtinX[B], 8);
    // C gets a member with the built-in's id, and the map gains no entry for C because SetX was
    // not called.
    Variable_SetValue(TV::Real(100003).get(), x, ARRAY_INDEX_NONE, TV::Real(8).get());
    EXPECT_EQ(s_builtinX.count(C), 0u);
    EXPECT_EQ(MemberText(C, x), "8");
}

// Stores the value under another name, on whatever object it is given as self. The test can then
// see both that the setter ran and on which object. It writes the slot directly, so it does not
// set off another accessor.
RValue* RecordingSetter(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue** args)
{
    GCParentScope parent(self);
    RValue_Assign(self->GetOrCreateSlot(Code_Variable_FindOrAdd("va_set_by_accessor")), args[0]);
    return result;
}

TEST_F(VariableAccessTest, PrototypesSupplyReadsAndWritesCreateOwnMembersUnlessAnAccessorTakesThem)
{
    PTObjectBase* prototype = MakeStruct();
    PTObjectBase* instance = MakeStruct();
    instance->m_prototype = prototype;
    SetMember(prototype, hp, TV::Real(30));
    TV result;
    ASSERT_TRUE(Variable_GetValueObject(instance, hp, ARRAY_INDEX_NONE, result.get()));
    EXPECT_SAME_VALUE(result.get(), TV::Real(30).get());
    // The write does not follow the prototype link: the instance gets a member of its own, which
    // hides the prototype's 30 from later reads.
    ASSERT_TRUE(Variable_SetValueObject(instance, hp, ARRAY_INDEX_NONE, TV::Real(31).get()));
    EXPECT_EQ(MemberText(instance, hp), "31");
    EXPECT_EQ(MemberText(prototype, hp), "30");

    const int32_t speed = Code_Variable_FindOrAdd("va_speed");
    // Here the prototype's member is an accessor, and that changes the rule: the write goes to its
    // setter instead of creating a member on the instance.
    SetMember(prototype, speed, TV::Object(MakePropertyObject(nullptr, nullptr, RecordingSetter)));
    ASSERT_TRUE(Variable_SetValueObject(instance, speed, ARRAY_INDEX_NONE, TV::Real(6).get()));
    EXPECT_EQ(MemberText(instance, speed), "absent");
    // Found on the instance, which shows that the setter ran with the written object as self and
    // not with the prototype that holds the accessor.
    EXPECT_EQ(MemberText(instance, Code_Variable_FindOrAdd("va_set_by_accessor")), "6");
}

TEST_F(VariableAccessTest, FailedReadsChooseTheirMessageByPrecedence)
{
    // The collector's sweep at the end of the test reclaims the array with A.
    TV pair = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
    for (double d : {1.0, 2.0}) ArrayValue_Push(pair.get(), TV::Real(d).get());
    SetMember(A, hp, pair);
    PTObjectBase* some = MakeStruct();
    TV result;
    // The member exists but index 5 is past its 2 elements, so the message about the index is
    // chosen over the general one about the variable.
    EXPECT_EQ(RaisedText([&] { Variable_GetValue(TV::Real(100001).get(), hp, 5, result.get()); }),
              "Variable Index [5] out of range [2] - 100001." + std::to_string(hp) + "(" + std::to_string(hp) + ",5)");
    EXPECT_EQ(ArrayIndexError.pending, 0) << "the record is taken by the message";
    char expected[128];
    // The message holds the object's address, so the expected text has to be formatted at run time
    // with the same %p.
    std::snprintf(expected, sizeof expected, "Unable to get variable va_hp from object %p\n", static_cast<void*>(some));
    EXPECT_EQ(RaisedText([&] { Variable_GetValue(TV::Object(some).get(), hp, ARRAY_INDEX_NONE, result.get()); }),
              expected);

    // For write, a missing member becomes an empty array and the element is made.
    ASSERT_TRUE(Variable_GetValueObject(some, hp, 3, result.get(), true, true));
    RValue* member = some->FindVariable(hp);
    ASSERT_EQ(member->Kind(), VALUE_ARRAY);
    // Making element 3 in an empty array extends it to 3 + 1 = 4 elements.
    EXPECT_EQ(member->pArray->m_length, 4);
}

// A write is refused when the rule's byte is set, the object is managed and the read-only count is
// not 0. When the count is 0, the written value is checked instead: a reference to an unmanaged
// instance is refused.
TEST_F(VariableAccessTest, ManagedInstancesRefuseWritesWhileTheLayerHoldsThemReadOnly)
{
    // Static, so that the hook below can read it without a capture. The test sets it before each
    // group of writes that depends on it.
    static int32_t s_readOnly = 0;
    // The last argument makes the object managed, and the instance carries the matching flag; A
    // has neither.
    const int32_t managed = m_world.AddObject("obj_synced", -1, true);
    PTObjectBase* synced = Instance(managed, 100010, 0, INSTANCE_FLAG_MANAGED);
    VariableAccessHooks& hooks = VariableAccess_Hooks();
    uint8_t ruleOn = 0;
    // The hook holds the byte's address, not its value, so changing ruleOn later takes effect at
    // the next write.
    hooks.managedRuleOn = &ruleOn;
    hooks.managedReadOnlyCount = [] { return s_readOnly; };
    hooks.managedReason = [] { return "Rolling back."; };

    // The rule follows its owner's byte, read at each write.
    s_readOnly = 1;
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(synced, hp, ARRAY_INDEX_NONE, TV::Real(2).get()); }),
              "(no error)")
        << "the rule is off while the byte is 0";
    EXPECT_EQ(MemberText(synced, hp), "2");
    ruleOn = 1;
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(synced, hp, ARRAY_INDEX_NONE, TV::Real(1).get()); }),
              "Writing to variable 'va_hp' in managed object 'obj_synced' which is read-only. Rolling back.");
    // The refusal comes before the store, so the value of the last accepted write is still there.
    EXPECT_EQ(MemberText(synced, hp), "2");
    hooks.managedRuleOn = nullptr;
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(synced, hp, ARRAY_INDEX_NONE, TV::Real(3).get()); }),
              "(no error)")
        << "an empty field is off";
    EXPECT_EQ(MemberText(synced, hp), "3");
    hooks.managedRuleOn = &ruleOn;
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(A, hp, ARRAY_INDEX_NONE, TV::Real(1).get()); }), "(no error)")
        << "unmanaged objects are not the layer's business";

    s_readOnly = 0;
    // Writes are allowed again, yet a reference to 100001 is refused because its object,
    // obj_enemy, is not managed. The next write refers to 100010, the managed instance itself, and
    // passes.
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(synced, hp, ARRAY_INDEX_NONE, TV::Ref(100001).get()); }),
              "Writing reference to unmanaged object 'obj_enemy' to variable 'va_hp' in managed object 'obj_synced'.");
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(synced, hp, ARRAY_INDEX_NONE, TV::Ref(100010).get()); }),
              "(no error)");
    // Without a reason hook the message ends in the fixed text "No error".
    hooks.managedReason = nullptr;
    s_readOnly = 1;
    EXPECT_EQ(RaisedText([&] { Variable_SetValueObject(synced, hp, ARRAY_INDEX_NONE, TV::Real(1).get()); }),
              "Writing to variable 'va_hp' in managed object 'obj_synced' which is read-only. No error");
}

// Variable_SetGlobal and Variable_GetGlobal take a slot counted from the first named id, while the
// object and target paths take the id itself. Mixing the two up would reach another variable.
TEST_F(VariableAccessTest, GlobalsLiveInTheGlobalObjectUnderTheirNamedIds)
{
    const int32_t id = Code_Variable_FindOrAddGlobal("va_global_lives");
    Code_Variable_AddGlobalName("va_global_lives", id);
    const int32_t slot = id - VARIABLE_ID_FIRST_NAMED;
    Variable_SetGlobal(slot, ARRAY_INDEX_NONE, TV::Real(3).get());
    TV result;
    ASSERT_TRUE(Variable_GetGlobal(slot, ARRAY_INDEX_NONE, result.get()));
    EXPECT_SAME_VALUE(result.get(), TV::Real(3).get());
    // Target -5 with the full id has to arrive at the same member as the slot did.
    ASSERT_TRUE(Variable_GetValue(TV::Real(-5).get(), id, ARRAY_INDEX_NONE, result.get()));
    EXPECT_SAME_VALUE(result.get(), TV::Real(3).get());
    EXPECT_EQ(GlobalObject->FindVariable(id)->flags, MEMBER_ATTRIBUTES_DEFAULT);
    // Narrowed by hand, so that the second write would show if setting an existing global put the
    // default attributes back.
    GlobalObject->FindVariable(id)->flags = MEMBER_WRITABLE;
    Variable_SetGlobal(slot, ARRAY_INDEX_NONE, TV::Real(4).get());
    EXPECT_EQ(GlobalObject->FindVariable(id)->flags, MEMBER_WRITABLE) << "a set global keeps its attributes";

    // An unset global named like a built-in function reads as that function.
    Function_Add("va_global_function", F_Nothing, 0, 0);
    // The global was never written, so the read falls back to the function registered under the
    // same name and gives a callable value for it.
    const int32_t functionId = Code_Variable_FindOrAddGlobal("va_global_function");
    ASSERT_TRUE(Variable_GetGlobal(functionId - VARIABLE_ID_FIRST_NAMED, ARRAY_INDEX_NONE, result.get()));
    ASSERT_TRUE(RValue_IsCallableFunction(result.get()));
    EXPECT_EQ(static_cast<CScriptRef*>(result.get()->pObj)->m_callBuiltin, F_Nothing);
    const int32_t plain = Code_Variable_FindOrAddGlobal("va_global_plain");
    // With no function of that name, the read still succeeds and gives an unset value.
    ASSERT_TRUE(Variable_GetGlobal(plain - VARIABLE_ID_FIRST_NAMED, ARRAY_INDEX_NONE, result.get()));
    EXPECT_EQ(result.get()->Kind(), VALUE_UNSET);
}

TEST_F(VariableAccessTest, SavedGlobalsComeBackAndAChangedLayoutIsRefused)
{
    // Only the first 10,000 globals have a set flag, and ids are handed out in order: after the
    // thousands of names earlier tests in the process make (or a registry made anew by one of
    // them, which a name taken as the process started does not survive), a global named here had
    // none. A game's globals are named first in a fresh registry; so is this one.
    Code_Variable_Init(0, 0);
    const int32_t id = Code_Variable_FindOrAddGlobal("va_saved_name");
    // The slot must lie within the range that has set flags, so the test stops here if the fresh
    // registry did not hand out the first id.
    ASSERT_EQ(id, VARIABLE_ID_FIRST_NAMED);
    Code_Variable_AddGlobalName("va_saved_name", id);
    const int32_t slot = id - VARIABLE_ID_FIRST_NAMED;
    Variable_SetGlobal(slot, ARRAY_INDEX_NONE, TV::String("saved").get());
    // Cleared and then set for this id alone, so the save holds a known set of flags, whatever the
    // write above did to them.
    Global_ResetSetFlags();
    Global_SetFlag(id, true);
    QueueBuffer saved;
    Variable_SaveGlobals(&saved);

    // Value and flag are both wiped before loading, so what the checks find afterwards must have
    // come from the save.
    Variable_SetGlobal(slot, ARRAY_INDEX_NONE, TV::Real(0).get());
    Global_ResetSetFlags();
    QueueBuffer load = saved;
    ASSERT_TRUE(Variable_LoadGlobals(&load));
    TV result;
    Variable_GetGlobal(slot, ARRAY_INDEX_NONE, result.get());
    EXPECT_SAME_VALUE(result.get(), TV::String("saved").get());
    EXPECT_TRUE(Global_IsSet(id));
    EXPECT_FALSE(Global_IsSet(id + 1));
    // The first 10,000 globals are offsets 0 to 9999, so this id is one past the last flag and has
    // to read as not set.
    EXPECT_FALSE(Global_IsSet(VARIABLE_ID_FIRST_NAMED + 10000));

    QueueBuffer changed = saved;
    // The first item describes the layout, and a difference of 1 is enough to refuse the save.
    changed.items.front().integer += 1;
    EXPECT_EQ(RaisedText([&] { Variable_LoadGlobals(&changed); }), "Save game format has changed");
    QueueBuffer truncated = saved;
    // Dropping the last item makes a later read fail after the earlier ones have succeeded.
    truncated.items.resize(truncated.items.size() - 1);
    Variable_SetGlobal(slot, ARRAY_INDEX_NONE, TV::Real(1).get());
    EXPECT_NE(RaisedText([&] { Variable_LoadGlobals(&truncated); }), "(no error)");
    // Still 1, so the loader has to read the save to its end before it stores the first global.
    Variable_GetGlobal(slot, ARRAY_INDEX_NONE, result.get());
    EXPECT_SAME_VALUE(result.get(), TV::Real(1).get()) << "a truncated save changes no global";
    // Releases the set flags this test created by resetting them.
    Global_FreeSetFlags();
}

// A target of -1 names self: a "___struct___" class name is shortened to "struct", and a
// "twl_Script_" prefix is dropped. With a null self the target is looked up, so -3 gives the
// object of the first instance in room order and 100002 that of B.
TEST_F(VariableAccessTest, TargetNamesForMessages)
{
    PTObjectBase* anonymous = MakeStruct();
    anonymous->m_className = "___struct___12";
    PTObjectBase* scripted = MakeStruct();
    scripted->m_className = "twl_Script_Vector";
    TV method;
    MakeEmptyMethodValue(method.get());
    GlobalObject->m_className = "Globals";
    struct Case {
        PTObjectBase* self;
        int32_t target;
        std::string name;
    };
    const Case cases[] = {
        {B, -1, "obj_boss"},
        {anonymous, -1, "struct"},
        {scripted, -1, "Vector"},
        {method.get()->pObj, -1, "function"},
        {nullptr, -3, "obj_enemy"},
        {nullptr, 100002, "obj_boss"},
        {nullptr, 2, "<unknown_object>"},
        {nullptr, -5, "Globals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared by hand, so a row that finds its target is not judged by the flag an earlier row
        // left set.
        VariableNotFound = false;
        EXPECT_EQ(Variable_GetTargetName(c.self, nullptr, c.target), c.name);
        // Object 2 exists but has no instance, so it gets the placeholder name and sets the flag
        // instead of raising.
        EXPECT_EQ(VariableNotFound, c.name == "<unknown_object>");
    }
}

// At namespace scope, so that the hook can return it without a capture.
PTObjectBase* s_scopeHead = nullptr;

TEST_F(VariableAccessTest, TheScopeChainReadsUnsetsAndSetsTheFirstHolder)
{
    PTObjectBase* outer = MakeStruct();
    PTObjectBase* inner = MakeStruct();
    // The chain is linked through m_previous, from the innermost scope outwards, and the hook
    // hands out the inner end as its head.
    inner->m_previous = outer;
    s_scopeHead = inner;
    VariableAccess_Hooks().scopeChainHead = [] { return s_scopeHead; };
    const int32_t depth = Code_Variable_FindOrAdd("va_depth");
    SetMember(outer, depth, TV::Real(1));

    TV result;
    ASSERT_TRUE(ScopeChain_GetVariable(depth, ARRAY_INDEX_NONE, result.get()));
    EXPECT_SAME_VALUE(result.get(), TV::Real(1).get());
    // The write goes to the scope that already holds the variable, here outer, and must not create
    // a second one in inner that would hide it.
    ScopeChain_CallSetter(depth, ARRAY_INDEX_NONE, TV::Real(2).get());
    EXPECT_EQ(MemberText(outer, depth), "2");
    EXPECT_EQ(MemberText(inner, depth), "absent");

    const int32_t fresh = Code_Variable_FindOrAdd("va_fresh");
    ScopeChain_CallSetter(fresh, ARRAY_INDEX_NONE, TV::Real(3).get());
    EXPECT_EQ(MemberText(inner, fresh), "3") << "nothing holds it: the head of the chain takes it";
    EXPECT_EQ(inner->FindVariable(fresh)->flags, MEMBER_ATTRIBUTES_DEFAULT);

    // Writable alone leaves the member not configurable, so unsetting it returns false; the
    // default attributes allow it again.
    outer->FindVariable(depth)->flags = MEMBER_WRITABLE;
    EXPECT_FALSE(ScopeChain_UnsetVariable(depth, ARRAY_INDEX_NONE)) << "not configurable";
    outer->FindVariable(depth)->flags = MEMBER_ATTRIBUTES_DEFAULT;
    EXPECT_TRUE(ScopeChain_UnsetVariable(depth, ARRAY_INDEX_NONE));
    // The variable is gone from the whole chain, and the read reports that by returning false
    // instead of raising.
    EXPECT_FALSE(ScopeChain_GetVariable(depth, ARRAY_INDEX_NONE, result.get()));
    EXPECT_TRUE(ScopeChain_UnsetVariable(depth, ARRAY_INDEX_NONE)) << "nothing to unset is fine";
}

} // namespace
