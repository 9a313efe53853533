// Member access through interned names and through names held in values, and calls through
// function links.

#include "script/Variables.h"

#include <gtest/gtest.h>

#include <string>

#include "KitTestSupport.h"
#include "core/Array.h"
#include "core/GC.h"
#include "core/VariableAccess.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "core/WeakRef.h"

using namespace twl;
using namespace kit_tests;

namespace {

using KitVariables = KitFixture;

// What RecordParent saw. Accessors are plain functions without captures, so they report through
// globals, which the tests clear before a write to tell a fresh call from an old one.
PTObjectBase* g_parentInSetter = nullptr;

// A setter that stores nothing: it notes which object is on top of the collector's parent stack
// while it runs, and hands the result back untouched.
RValue* RecordParent(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    g_parentInSetter = TopGCParent();
    return result;
}

// A getter with a fixed answer, so that a read gives 7 only if the accessor ran.
RValue* GetSeven(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    RValue_MakeReal(result, 7);
    return result;
}

// A member that holds a "Property" accessor object.
void MakeAccessorMember(PTObjectBase* object, const Name& name, CompiledFunction getter, CompiledFunction setter)
{
    // The accessor is put straight into the member's slot, not through Set, and the flags are
    // therefore given by hand. The callers pass null for the direction they don't use.
    RValue* member = object->FindOrCreateVariable(name.Id());
    RValue_MakeObject(member, MakePropertyObject(nullptr, getter, setter));
    member->flags = MEMBER_ATTRIBUTES_DEFAULT;
}

// An object of the instance kind, which test_x's getter and setter insist on; for a struct they
// return false and count nothing.
PTObjectBase* NewInstance()
{
    return AllocObject(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
}

} // namespace

TEST_F(KitVariables, NameResolvesItsIdOnce)
{
    const int32_t id = n_speed.Id();
    EXPECT_GE(id, 100000);
    EXPECT_EQ(n_speed.Link()->value, id);
    EXPECT_EQ(n_speed.Id(), id);
    EXPECT_STREQ(n_speed.Text(), "speed") << "the identifier and the text come from one token";
    // Forgetting clears the id cached in the link to -1 but not the registry, so the next Id()
    // looks the text up again and finds the same number.
    Links_Forget();
    EXPECT_EQ(n_speed.Link()->value, -1);
    EXPECT_EQ(n_speed.Id(), id) << "the registry keeps the name's id";
}

TEST_F(KitVariables, GetAndSetOnStructsGlobalsAndElements)
{
    PTObjectBase* lane = NewStruct();
    Set(lane, n_speed, Real(2.5));
    EXPECT_TRUE(Get(lane, n_speed) == Real(2.5));
    EXPECT_TRUE(Get(Object(lane), n_speed) == Real(2.5)) << "a struct value reads the same member";
    Set(lane, n_speed, String("fast"));
    EXPECT_EQ(Get(lane, n_speed).ToText(), "fast") << "a second write replaces the member in its slot";

    // The struct holds no such member yet: an indexed write makes the array, and writing index 1
    // first fills index 0 with 0. Its length is then 2, so 2 and -1 are the nearest indices
    // outside it.
    Set(lane, n_gate, Real(1), String("open"));
    EXPECT_EQ(Get(lane, n_gate, Real(1)).ToText(), "open");
    EXPECT_TRUE(Get(lane, n_gate, Real(0)) == Real(0));
    // Past either end the runtime's read decides, and raises in its words.
    for (const double index : {2.0, -1.0}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(Get(lane, n_gate, Real(index)), RuntimeError);
    }

    // The same name now has a value in two objects; writing the global one must not reach the
    // struct's.
    SetGlobal(n_speed, Int64(9));
    EXPECT_TRUE(GetGlobal(n_speed) == Int64(9));
    EXPECT_EQ(Get(lane, n_speed).ToText(), "fast") << "the global is the global object's own member";

    // An element of a global's array, written in place: a copy read before sees the write.
    SetGlobal(n_gate, Array(Real(1), Real(2)));
    // Reading the global shares its array instead of copying it, so the element written next shows
    // through this value too.
    const Value before = GetGlobal(n_gate);
    SetGlobal(n_gate, Real(1), String("shut"));
    EXPECT_EQ(GetGlobal(n_gate, Real(1)).ToText(), "shut");
    EXPECT_EQ(before.At(1).ToText(), "shut");
    EXPECT_TRUE(GetGlobal(n_gate, Real(0)) == Real(1));
    // The array holds two elements here, so index 2 is the first one past its end.
    SetGlobal(n_gate, Real(2), Real(3));
    EXPECT_TRUE(GetGlobal(n_gate, Real(2)) == Real(3)) << "a write past the end grows the array";
}

// The kit's own paths give what the runtime's variable access gives, member by member.
TEST_F(KitVariables, ReadsAgreeWithTheRuntimesVariableAccess)
{
    PTObjectBase* prototype = NewStruct();
    Set(prototype, n_spare, String("inherited"));
    PTObjectBase* lane = NewStruct();
    lane->m_prototype = prototype;
    Set(lane, n_speed, Real(3));
    Set(lane, n_name, String("left"));
    Set(lane, n_slots, Array(Real(1), Real(2)));
    MakeAccessorMember(lane, n_gate, GetSeven, nullptr);
    // Five sources of a value: a number, a string and an array of the struct's own, a member
    // inherited from the prototype, and an accessor whose getter answers 7.
    for (const Name* name : {&n_speed, &n_name, &n_slots, &n_spare, &n_gate}) {
        SCOPED_TRACE(name->Text());
        Value expected;
        RValue target;
        RValue_MakeObject(&target, lane);
        // ARRAY_INDEX_NONE asks for the member as a whole, not for an element of it.
        Variable_GetValue(&target, name->Id(), ARRAY_INDEX_NONE, expected.Raw());
        const Value read = Get(lane, *name);
        EXPECT_EQ(read.Raw()->Kind(), expected.Raw()->Kind());
        EXPECT_EQ(read.ToText(), expected.ToText());
    }
    // Compared by pointer, since two copies with equal elements would have equal texts as well.
    EXPECT_EQ(Get(lane, n_slots).Raw()->AsArray(), Get(lane, n_slots).Raw()->AsArray()) << "a read shares the array";
}

// A member a struct does not hold yet, written by the kit and by the runtime's variable access
// into twin structs: the same member comes of it, or the same setter runs; also behind ten other
// members, past the slots of the map's block, where the new member goes to a node and the table
// grows.
TEST_F(KitVariables, NewMembersAgreeWithTheRuntimesVariableAccess)
{
    // What the prototype holds under the name about to be written: nothing, a value that the write
    // must shadow, or an accessor whose setter takes the write over.
    enum class Prototype { None, PlainMember, Accessor };
    struct Case {
        const char* name;
        Prototype prototype;
        Value value;
        bool crowded = false;
    };
    const Case cases[] = {
        {"number", Prototype::None, Real(3)},
        {"string", Prototype::None, String("left")},
        {"array", Prototype::None, Array(Real(1), Real(2))},
        {"struct", Prototype::None, Object(NewStruct())},
        {"over the prototype's member", Prototype::PlainMember, Real(4)},
        {"through the prototype's accessor", Prototype::Accessor, Real(5)},
        {"a string behind ten members", Prototype::None, String("right"), true},
        {"over the prototype's member behind ten members", Prototype::PlainMember, Real(6), true},
        {"through the prototype's accessor behind ten members", Prototype::Accessor, Real(7), true},
    };
    // Ten names other than gate, so that in the crowded cases gate comes as the eleventh member.
    const Name* const others[] = {&n_made, &n_peek,  &n_value, &n_bump,    &n_message,
                                  &n_name, &n_slots, &n_spare, &n_cleaned, &n_steps};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTObjectBase* prototype = NewStruct();
        if (c.prototype == Prototype::PlainMember) Set(prototype, n_gate, Real(1));
        if (c.prototype == Prototype::Accessor) MakeAccessorMember(prototype, n_gate, nullptr, RecordParent);
        PTObjectBase* byKit = NewStruct();
        PTObjectBase* byRuntime = NewStruct();
        byKit->m_prototype = prototype;
        byRuntime->m_prototype = prototype;
        if (c.crowded) {
            // Each twin is filled along its own path, the kit's or the runtime's, with the same
            // names in the same order, so both maps are equally full when gate arrives.
            for (size_t i = 0; i < std::size(others); ++i) {
                const Value filler = Real(double(i));
                Set(byKit, *others[i], filler);
                RValue target;
                RValue_MakeObject(&target, byRuntime);
                Variable_SetValue(&target, others[i]->Id(), ARRAY_INDEX_NONE, filler.Raw());
            }
        }

        g_parentInSetter = nullptr;
        Set(byKit, n_gate, c.value);
        // Kept aside and the global cleared again, so that a setter run by the kit's write can't
        // pass for one run by the runtime's.
        PTObjectBase* kitSetterParent = g_parentInSetter;
        g_parentInSetter = nullptr;
        RValue target;
        RValue_MakeObject(&target, byRuntime);
        Variable_SetValue(&target, n_gate.Id(), ARRAY_INDEX_NONE, c.value.Raw());
        // Without an accessor nothing is recorded, so both sides are false and still agree.
        EXPECT_EQ(kitSetterParent == byKit, g_parentInSetter == byRuntime) << "the setter ran for both or neither";

        const RValue* kitMember = byKit->FindVariable(n_gate.Id());
        const RValue* runtimeMember = byRuntime->FindVariable(n_gate.Id());
        // If neither twin got a member of its own, that is agreement too, and there is nothing
        // left to compare; a member in just one of them ends the test before the null one is read.
        ASSERT_EQ(kitMember == nullptr, runtimeMember == nullptr);
        if (!kitMember) continue;
        EXPECT_EQ(kitMember->Kind(), runtimeMember->Kind());
        EXPECT_EQ(kitMember->flags, runtimeMember->flags);
        EXPECT_TRUE(Value::CopyOf(kitMember) == c.value) << "the very value, not a copy of it";
        if (c.prototype == Prototype::PlainMember) {
            // The write made a member on the struct itself, which hides the prototype's from then
            // on without changing it.
            EXPECT_TRUE(Get(prototype, n_gate) == Real(1)) << "the prototype's member stays as it was";
        }
        if (c.crowded) {
            for (size_t i = 0; i < std::size(others); ++i) {
                const Value filler = Real(double(i));
                EXPECT_TRUE(Get(byKit, *others[i]) == filler && Get(byRuntime, *others[i]) == filler)
                    << "the members before it stay";
            }
        }
    }
}

namespace {

TWL_NAME(ref);

PTObjectBase* g_parentInGetter = nullptr;
PTObjectBase* g_selfInGetter = nullptr;

// Notes both the parent on the collector's stack and the self it was given, because the two differ
// when the accessor is inherited. The answer 9 shows that the getter ran.
RValue* RecordParentAndGetNine(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    g_parentInGetter = TopGCParent();
    g_selfInGetter = self;
    RValue_MakeReal(result, 9);
    return result;
}

// The runtime's variable access's read of a member, for comparison.
Value RuntimeRead(PTObjectBase* object, const Name& name, int32_t index = ARRAY_INDEX_NONE)
{
    // The result starts unset and the runtime writes into its raw storage, so the returned Value
    // owns whatever was read.
    Value result;
    RValue target;
    RValue_MakeObject(&target, object);
    Variable_GetValue(&target, name.Id(), index, result.Raw());
    return result;
}

} // namespace

// An accessor member, the object's own or its prototype's, runs its getter as the runtime's read
// runs it: on the object read, with the object that holds the accessor on the parent stack.
TEST_F(KitVariables, AccessorMembersRunTheirGetterAsTheRuntimesReadDoes)
{
    PTObjectBase* prototype = NewStruct();
    MakeAccessorMember(prototype, n_lanes, RecordParentAndGetNine, nullptr);
    PTObjectBase* lane = NewStruct();
    lane->m_prototype = prototype;
    MakeAccessorMember(lane, n_gate, RecordParentAndGetNine, nullptr);
    struct Case {
        const char* what;
        const Name& name;
        PTObjectBase* holder;
    };
    // The holder is the object expected on the parent stack: lane for its own accessor, the
    // prototype for the inherited one, while self is lane in both cases.
    const Case cases[] = {{"its own accessor", n_gate, lane}, {"its prototype's accessor", n_lanes, prototype}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Popping no entries changes nothing and gives the stack's present depth, so a parent left
        // behind by a read would show as a difference.
        const int depth = PopGCParent(0);
        // The second round repeats the read after the name has already been resolved once, and
        // must behave just like the first.
        for (int round = 0; round < 2; ++round) {
            g_parentInGetter = g_selfInGetter = nullptr;
            EXPECT_TRUE(Get(lane, c.name) == Real(9));
            EXPECT_EQ(g_parentInGetter, c.holder);
            EXPECT_EQ(g_selfInGetter, lane);
            EXPECT_EQ(PopGCParent(0), depth);
        }
        g_parentInGetter = g_selfInGetter = nullptr;
        EXPECT_TRUE(RuntimeRead(lane, c.name) == Real(9));
        EXPECT_EQ(g_parentInGetter, c.holder) << "the runtime's read agrees";
        EXPECT_EQ(g_selfInGetter, lane);
    }
}

TEST_F(KitVariables, AWeakReferencesRefReadsItsTargetWhileItLives)
{
    PTObjectBase* lane = NewStruct();
    // As weak_ref_create makes one.
    auto* made = new CWeakRef();
    // Both steps are needed: the first points the reference at lane, the second enters it in
    // lane's own list, through which dropping lane's weak references reaches it.
    CWeakRef::SetTarget(made, lane);
    lane->AddWeakRef(made);
    const Value weak = Object(made);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Get(weak, n_ref).Raw()->AsObject(), lane);
        EXPECT_EQ(RuntimeRead(weak.Raw()->AsObject(), n_ref).Raw()->AsObject(), lane);
    }
    // Cuts the weak references as the end of the target would; lane itself isn't freed here, so
    // the reads below depend on the cleared target alone.
    PTObjectBase_DropWeakRefs(lane);
    EXPECT_TRUE(Get(weak, n_ref).IsUndefined()) << "a weak reference whose target is gone reads undefined";
    EXPECT_TRUE(RuntimeRead(weak.Raw()->AsObject(), n_ref).IsUndefined());
}

// An element read agrees with the runtime's, wherever the array lies and whatever the index.
TEST_F(KitVariables, ElementReadsAgreeWithTheRuntimesVariableAccess)
{
    PTObjectBase* prototype = NewStruct();
    Set(prototype, n_spare, Array(Real(4), Real(5)));
    PTObjectBase* lane = NewStruct();
    lane->m_prototype = prototype;
    Set(lane, n_slots, Array(Real(1), String("two"), Real(3)));
    Set(lane, n_speed, Real(2));
    struct Case {
        const char* what;
        const Name& name;
        Value index;
    };
    // Indices are cut toward zero: 1.75 reads element 1, "two", and -0.5 reads element 0. A bool
    // counts as its number, so true reads element 1 as well.
    const Case cases[] = {
        {"first", n_slots, Real(0)},          {"last", n_slots, Real(2)},
        {"a fraction", n_slots, Real(1.75)},  {"an integer index", n_slots, Int64(1)},
        {"a bool index", n_slots, Bool(true)}, {"the prototype's array", n_spare, Real(1)},
        {"a fraction below 0 truncated to 0", n_slots, Real(-0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 2; ++round) {
            const Value read = Get(lane, c.name, c.index);
            // The runtime's access takes a plain 32-bit index, so the conversion that the kit
            // makes inside Get is made here beforehand.
            const Value expected = RuntimeRead(lane, c.name, c.index.ToInt32());
            EXPECT_EQ(read.Raw()->Kind(), expected.Raw()->Kind());
            EXPECT_EQ(read.ToText(), expected.ToText());
        }
    }
    // Past either end, or of a member that holds no array, both raise the runtime's words.
    for (const double index : {3.0, -1.0, 1e6}) {
        SCOPED_TRACE(index);
        const std::string kit = RaisedText([&] { Get(lane, n_slots, Real(index)); });
        EXPECT_EQ(kit, RaisedText([&] { RuntimeRead(lane, n_slots, Value(Real(index)).ToInt32()); }));
        // Two reads that both succeeded would give equal texts as well, so this makes sure that
        // there was an error to compare.
        EXPECT_NE(kit, "(no error)");
    }
    EXPECT_EQ(RaisedText([&] { Get(lane, n_speed, Real(0)); }),
              RaisedText([&] { RuntimeRead(lane, n_speed, 0); }));
}

TEST_F(KitVariables, WritingBackTheStringAMemberHoldsKeepsItsCount)
{
    PTObjectBase* lane = NewStruct();
    Value text = String("left lane");
    const RefString* holder = text.Raw()->AsRefString();
    Set(lane, n_name, text);
    // One reference for text and one for the member.
    EXPECT_EQ(holder->m_refCount, 2);
    // The incoming value carries these flags from now on; the member has to take them over even
    // though its string doesn't change.
    text.Raw()->flags = MEMBER_ATTRIBUTES_DEFAULT;
    // Each write must take and give back on the same holder. If the old reference weren't
    // released, three rounds would end at 5 instead of 2.
    for (int round = 0; round < 3; ++round) Set(lane, n_name, text);
    EXPECT_EQ(holder->m_refCount, 2) << "the member still holds one reference";
    EXPECT_EQ(lane->FindVariable(n_name.Id())->flags, uint32_t(MEMBER_ATTRIBUTES_DEFAULT)) << "as a new value's store";
    Set(lane, n_name, String("right lane"));
    // The other string pushed the first one out of the member, which leaves text as its sole
    // owner.
    EXPECT_EQ(holder->m_refCount, 1);
    EXPECT_EQ(Get(lane, n_name).ToText(), "right lane");
}

TEST_F(KitVariables, ReadingAMissingMemberRaises)
{
    PTObjectBase* lane = NewStruct();
    const std::string text = RaisedText([&] { Get(lane, n_missing_member); });
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // what follows it describes the object and is not pinned.
    EXPECT_EQ(text.rfind("Unable to get variable missing_member from object ", 0), 0u) << text;
}

TEST_F(KitVariables, AnAccessorMemberRunsItsSetterWithTheObjectOnTheParentStack)
{
    PTObjectBase* lane = NewStruct();
    MakeAccessorMember(lane, n_gate, nullptr, RecordParent);
    const int depth = PopGCParent(0);
    g_parentInSetter = nullptr;
    // The object is pushed for the time the setter runs and popped afterwards: the setter sees
    // lane on top, and the depth is back where it was.
    Set(lane, n_gate, Real(1));
    EXPECT_EQ(g_parentInSetter, lane);
    EXPECT_EQ(PopGCParent(0), depth);
}

TEST_F(KitVariables, AWriteIntoAnOlderStructRemembersTheYoungerValue)
{
    // Over a member the struct holds, and into one it makes.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held member" : "new member");
        PTObjectBase* old = NewStruct();
        if (held) Set(old, n_gate, Real(0));
        // Set by hand to make the struct older than a newly made one. This comes after the first
        // write, so the write under test is the one that meets the age difference.
        old->m_generation = 3;
        PTObjectBase* young = NewStruct();
        const int depth = PopGCParent(0);
        Set(old, n_gate, Object(young));
        // A collection of the young generation doesn't walk older objects, so a young value
        // reachable only through one would be missed unless the write records it.
        EXPECT_TRUE(GC_IsRemembered(0, young));
        EXPECT_EQ(PopGCParent(0), depth);
        // The forced age is taken back so that it doesn't outlast the round.
        old->m_generation = 0;
    }
}

TEST_F(KitVariables, AnInstancesBuiltinVariablesGoThroughTheirSlot)
{
    PTObjectBase* instance = NewInstance();
    Set(instance, n_test_x, Real(4));
    EXPECT_EQ(g_kitVariables.xWrites, 1);
    EXPECT_EQ(g_kitVariables.x, 4);
    EXPECT_TRUE(Get(instance, n_test_x) == Real(4));
    EXPECT_EQ(g_kitVariables.xReads, 1);
    // The map of members doesn't exist until something is stored in it, so null proves that test_x
    // went to its setter alone.
    EXPECT_EQ(instance->m_variables, nullptr) << "no member was made for a built-in variable";

    Set(instance, n_speed, Real(2));
    EXPECT_TRUE(Get(instance, n_speed) == Real(2)) << "other members live in the instance";

    PTObjectBase* lane = NewStruct();
    Set(lane, n_test_x, Real(9));
    EXPECT_TRUE(Get(lane, n_test_x) == Real(9)) << "on a struct the name is a member like any other";
    // Still the one read from the instance: the struct's value came from its own member, not from
    // the built-in's getter.
    EXPECT_EQ(g_kitVariables.xReads, 1);
}

TEST_F(KitVariables, BuiltinGlobalsGoThroughTheirGetterAndSetter)
{
    SetGlobal(n_test_room, Real(3));
    EXPECT_EQ(g_kitVariables.room, 3);
    // Changed behind the kit's back: the read has to ask the getter again, and a remembered 3
    // would fail here.
    g_kitVariables.room = 5;
    EXPECT_TRUE(GetGlobal(n_test_room) == Real(5));
}

TEST_F(KitVariables, MembersByANameHeldInAValueFollowTheVariableBuiltins)
{
    PTObjectBase* prototype = NewStruct();
    Set(prototype, n_spare, Real(1));
    PTObjectBase* lane = NewStruct();
    lane->m_prototype = prototype;
    SetByName(lane, "speed"_s, Real(6));
    EXPECT_TRUE(Get(lane, n_speed) == Real(6));
    EXPECT_TRUE(GetByName(lane, "speed"_s) == Real(6));
    EXPECT_TRUE(GetByName(Object(lane), "spare"_s) == Real(1)) << "a struct's member may come from its prototype";
    // A name held in a value that finds no member gives undefined, whereas Get with an interned
    // name raises.
    EXPECT_TRUE(GetByName(lane, "a_name_nobody_uses"_s).IsUndefined());
    EXPECT_EQ(RaisedText([&] { SetByName(lane, "@@hidden"_s, Real(1)); }),
              "illegal to use internal names (names that start with @@)");

    PTObjectBase* instance = NewInstance();
    SetByName(instance, "test_x"_s, Real(8));
    EXPECT_EQ(g_kitVariables.x, 8) << "an instance's built-in variable by its name";
}

TEST_F(KitVariables, AFunctionFoundNowhereRaisesWhenCalled)
{
    // Looking up an unknown function is no error in itself; the link holds -1, and the call is
    // what raises.
    EXPECT_EQ(f_no_such_function_anywhere.Id(), -1);
    EXPECT_EQ(RaisedText([] { twl::Call(f_no_such_function_anywhere, nullptr, nullptr); }),
              "attempting to call invalid function with script index -1");
}

TEST_F(KitVariables, MethodOfAFunctionLinkCallsTheBuiltin)
{
    // Wraps the built-in in a method value, so it can be called like a script's method; the test's
    // built-in answers 8 for a width of 4.
    const Value width = Method(f_test_lane_width);
    EXPECT_STREQ(width.KindName(), "method");
    EXPECT_TRUE(CallMethod(width, nullptr, nullptr, Real(4)) == Real(8));
}

namespace {

TWL_FUNCTION(variable_struct_remove);

} // namespace

TEST_F(KitVariables, AMemberIsFoundWhereverItsStructKeepsIt)
{
    // One name, shared by every access, meets structs that keep it in different slots.
    PTObjectBase* first = NewStruct();
    // The order of the writes sets the layouts apart: speed comes first in this struct and third
    // in the next one.
    Set(first, n_speed, Real(1));
    Set(first, n_spare, Real(2));
    PTObjectBase* second = NewStruct();
    Set(second, n_spare, Real(3));
    Set(second, n_lanes, Real(4));
    Set(second, n_speed, Real(5));
    // Two more shapes, whose prototypes keep the name in different slots.
    PTObjectBase* inheritingFirst = NewStruct();
    inheritingFirst->m_prototype = first;
    PTObjectBase* inheritingSecond = NewStruct();
    inheritingSecond->m_prototype = second;
    // Each round reads what the one before wrote: speed goes 1, 11, 21 in the first struct and 5,
    // 15, 25 in the second. A slot remembered from one layout and used on the other would give a
    // wrong number.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(Get(first, n_speed) == Real(1 + 10 * round));
        EXPECT_TRUE(Get(second, n_speed) == Real(5 + 10 * round));
        // Compared with the owner's present value, so an inherited read has to follow the
        // prototype's changes as well.
        EXPECT_TRUE(Get(inheritingFirst, n_speed) == Get(first, n_speed));
        EXPECT_TRUE(Get(inheritingSecond, n_speed) == Get(second, n_speed));
        EXPECT_TRUE(Get(first, n_spare) == Real(2));
        EXPECT_TRUE(Get(second, n_spare) == Real(3));
        EXPECT_TRUE(GetByName(first, "speed"_s) == Get(first, n_speed));
        EXPECT_TRUE(GetByName(second, "speed"_s) == Get(second, n_speed));
        // One struct is written through the interned name and the other through the held one, so
        // both ways of writing must reach the member that both ways of reading find.
        Set(first, n_speed, Get(first, n_speed) + Real(10));
        SetByName(second, "speed"_s, Get(second, n_speed) + Real(10));
    }
    EXPECT_TRUE(Get(first, n_spare) == Real(2));
    EXPECT_TRUE(Get(second, n_spare) == Real(3));
}

TEST_F(KitVariables, ANameHeldInAValueFollowsTheRegistry)
{
    // Each case reads its member through a holder asked once already, after the registry changed
    // under it: the text's id, not the one the holder was first given, finds the member.
    struct Case {
        const char* what;
        bool rebuild; // the registry made anew, the name numbered after another
    };
    const Case kCases[] = {
        {"a name nobody used, then given to a variable", false},
        {"a name whose registry was made anew", true},
    };
    int round = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A text of its own for each case, so that the second doesn't start with a name the first
        // has registered.
        const std::string text = "kit_held_name_" + std::to_string(round++);
        const Value held = String(text.c_str());
        PTObjectBase* before = NewStruct();
        if (c.rebuild) {
            SetByName(before, held, Real(1));
            EXPECT_TRUE(GetByName(before, held) == Real(1));
            // The new registry has forgotten the text, and the links are cleared because their ids
            // belong to the old one. Registering another name first then shifts the numbering, so
            // that the id the holder was given earlier no longer stands for its text.
            Code_Variable_Init(0, 0);
            Links_Forget();
            Code_Variable_FindOrAdd("kit_numbered_first");
        } else {
            // Asks while the name is unknown; that answer must not stick once the name has been
            // registered.
            EXPECT_TRUE(GetByName(before, held).IsUndefined());
            EXPECT_FALSE(ExistsByName(before, held));
        }
        PTObjectBase* after = NewStruct();
        // Stored under the id that the registry gives now, without the held value, so the read
        // below succeeds only if the holder arrives at the same id.
        RValue_MakeReal(after->FindOrCreateVariable(Code_Variable_FindOrAdd(text.c_str())), 2);
        EXPECT_TRUE(GetByName(after, held) == Real(2));
        EXPECT_TRUE(ExistsByName(after, held));
        SetByName(after, held, Real(3));
        // Looks the member up by the text's current id, which shows that the write through the
        // holder landed there and not under an older number.
        EXPECT_TRUE(Value::CopyOf(after->FindVariable(Code_Variable_Find(nullptr, text.c_str()))) == Real(3));
    }
}

TEST_F(KitVariables, ARemovedMemberIsGoneAndComesBackAsANewOne)
{
    PTObjectBase* lane = NewStruct();
    Set(lane, n_speed, Real(1));
    Set(lane, n_spare, Real(2));
    // Both kinds of read find the member before it is removed, so a place remembered by either is
    // out of date afterwards.
    EXPECT_TRUE(Get(lane, n_spare) == Real(2));
    EXPECT_TRUE(GetByName(lane, "spare"_s) == Real(2));
    twl::Call(f_variable_struct_remove, nullptr, nullptr, Object(lane), "spare"_s);
    EXPECT_FALSE(ExistsByName(lane, "spare"_s));
    EXPECT_TRUE(GetByName(lane, "spare"_s).IsUndefined());
    EXPECT_EQ(RaisedText([&] { (void)Get(lane, n_spare); }).empty(), false) << "a read of the removed member raises";
    Set(lane, n_spare, Real(7));
    EXPECT_TRUE(Get(lane, n_spare) == Real(7));
    EXPECT_TRUE(GetByName(lane, "spare"_s) == Real(7));
    // Removing spare and adding it again must not disturb its neighbour.
    EXPECT_TRUE(Get(lane, n_speed) == Real(1));
}

TEST_F(KitVariables, ReservingRoomKeepsMembersWhereTheyAreAndSlotsTheMembersToCome)
{
    PTObjectBase* held = NewStruct();
    Set(held, n_speed, Real(1));
    Set(held, n_spare, Real(2));
    const RValue* speed = held->FindVariable(n_speed.Id());
    // Room for 40 more members besides the two held, 42 in all, which the check below expects to
    // bring a capacity of at least 64.
    ReserveMembers(held, 40);
    EXPECT_GE(held->m_variables->capacity, 64u);
    // Code may keep a pointer to a member across the call, so the existing values must not move
    // when the map gets its larger room.
    EXPECT_EQ(held->FindVariable(n_speed.Id()), speed) << "members read before keep pointing at their values";
    EXPECT_TRUE(Get(held, n_spare) == Real(2));

    PTObjectBase* fresh = NewStruct();
    ReserveMembers(fresh, 40);
    // Exactly as many members as were reserved, under names put together at run time, so they are
    // written by held name.
    for (int i = 0; i < 40; ++i) SetByName(fresh, String(("reserved" + std::to_string(i)).c_str()), Real(i));
    int slotted = 0;
    // The slot is negative for a member that lives outside the map's block, so the sum counts
    // those inside it.
    VariableMap_ForEach(fresh->m_variables,
                        [&](int32_t, RValue* node) { slotted += VariableMap_SlotOf(fresh->m_variables, node) >= 0; });
    EXPECT_EQ(slotted, 40) << "every member the room was made for lives in the map's block";
    EXPECT_TRUE(GetByName(fresh, "reserved39"_s) == Real(39));
}
