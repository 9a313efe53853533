// The variable built-ins: globals, members of structs (own and inherited), built-in variables of
// instances, targets by number, names and counts, member removal, and the direct entries.

#include "lib/VariableBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MathTestSupport.h"
#include "core/VariableNames.h"

namespace {

// Calls the variable built-ins by name and checks the value, kind or error text that comes back,
// with a few calls to the direct entries VariableSet_Fast and VariableStructRemove_Fast. Before
// each test the fixture refills the built-in variable table with one instance variable and one
// global one, both with fixed getters, so a 42 shows that a getter ran. Structs and instances are
// wrapped as script values, and what one built-in writes is read back through another, which also
// shows whether both reach the same member.
TV R(double d)
{
    return TV::Real(d);
}

bool GetX(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, 42.0);
    return true;
}

bool GetRoom(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, 3.0);
    return true;
}

class VariableBuiltinsTest : public LibFixture {
protected:
    // The order of registration decides the scope: "x", added before
    // BuiltinVariable_EndInstanceGroup, belongs to instances, and "room", added after it, is a
    // global. The table is emptied first so that entries left from elsewhere can't shadow these
    // two. Both have a null setter.
    void SetUp() override
    {
        LibFixture::SetUp();
        BuiltinVariables_Free();
        AddBuiltinVariable("x", GetX, nullptr, 0);
        BuiltinVariable_EndInstanceGroup();
        AddBuiltinVariable("room", GetRoom, nullptr, 0);
    }

    static TV ObjectValue(PTObjectBase* object) { return TV::Object(object); }

    // Reads the elements through array_get and sorts them, so expectations don't depend on the
    // order in which a member map lists its names. A null array pointer gives an empty list.
    static std::vector<std::string> Names(const TV& array)
    {
        std::vector<std::string> names;
        const RefDynamicArrayOfRValue* a = array.get()->pArray;
        for (int32_t i = 0; a && i < a->m_length; ++i) names.push_back(Text(TV(Call("array_get", {array, R(i)}))));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Demands the bool kind as well as a nonzero value: a real 1.0 counts as not true here.
    static bool IsTrue(const TV& value) { return value.get()->Kind() == VALUE_BOOL && value.get()->val != 0.0; }
};

} // namespace

TEST_F(VariableBuiltinsTest, StructMembersAreReadThroughThePrototypeAndWrittenToTheStruct)
{
    PTObjectBase* prototype = NewStruct();
    PTObjectBase* object = NewStruct();
    object->m_prototype = prototype;
    const TV s = ObjectValue(object);
    Call("variable_struct_set", {ObjectValue(prototype), Str("shared"), R(7)});
    EXPECT_EQ(Real(Call("variable_struct_get", {s, Str("shared")})), 7.0);
    EXPECT_TRUE(IsTrue(Call("variable_struct_exists", {s, Str("shared")})));

    // The write lands on the struct itself and hides the inherited member: the struct now reads 8
    // while the prototype keeps 7.
    Call("variable_struct_set", {s, Str("shared"), R(8)});
    EXPECT_EQ(Real(Call("variable_struct_get", {s, Str("shared")})), 8.0);
    EXPECT_EQ(Real(Call("variable_struct_get", {ObjectValue(prototype), Str("shared")})), 7.0);

    EXPECT_EQ(Call("variable_struct_get", {s, Str("never_named_anywhere")}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(IsTrue(Call("variable_struct_exists", {s, Str("never_named_anywhere")})));
    EXPECT_EQ(Code_Variable_Find(nullptr, "never_named_anywhere"), -1); // reads add no names
    // A target number of -4 reads as undefined instead of raising an error.
    EXPECT_EQ(Call("variable_struct_get", {R(-4), Str("shared")}).get()->Kind(), VALUE_UNDEFINED);
}

TEST_F(VariableBuiltinsTest, SetWithResults)
{
    const TV s = ObjectValue(NewStruct());
    Call("variable_struct_set", {s, Str("n"), R(2)});
    // The post form returns the value from before the write (2, though 5 is now stored); the pre
    // form below returns the value just written (6).
    EXPECT_EQ(Real(Call("variable_struct_set_post", {s, Str("n"), R(5)})), 2.0);
    EXPECT_EQ(Real(Call("variable_struct_get", {s, Str("n")})), 5.0);
    EXPECT_EQ(Real(Call("variable_struct_set_pre", {s, Str("n"), R(6)})), 6.0);
    // A member that didn't exist has no earlier value, so the post form gives undefined, yet the
    // member is created.
    EXPECT_EQ(Call("variable_struct_set_post", {s, Str("fresh"), R(1)}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("variable_struct_set", {s, Str("n"), R(1)}).get()->Kind(), VALUE_UNDEFINED);

    for (const char* name :
         {"variable_struct_set", "variable_instance_set", "variable_struct_set_pre", "variable_struct_set_post"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Raised(name, {s, Str("@@hidden"), R(1)}), "illegal to use internal names (names that start with @@)");
    }
    EXPECT_EQ(RaisedText([&] { VariableSet_Fast(nullptr, nullptr, s.get(), "@@x", R(1).get()); }),
              "illegal to use internal names (names that start with @@)");
    // Just "n" and "fresh" are counted, so none of the refused @@ writes left a member behind.
    EXPECT_EQ(Real(Call("variable_struct_names_count", {s})), 2.0);
}

TEST_F(VariableBuiltinsTest, InstancesUseTheirBuiltinVariablesAndTargetNumbers)
{
    const int32_t object = World()->AddObject("obj");
    const int32_t empty = World()->AddObject("empty");
    PTObjectBase* first = World()->AddInstance(object, 100001);
    PTObjectBase* second = World()->AddInstance(object, 100002);
    const TV instance = ObjectValue(first);

    EXPECT_EQ(Real(Call("variable_instance_get", {instance, Str("x")})), 42.0);
    Call("variable_instance_set", {instance, Str("hp"), R(10)});
    // The names list holds the instance's own members; the built-in "x" is readable but isn't
    // listed.
    EXPECT_EQ(Names(Call("variable_instance_get_names", {instance})), std::vector<std::string>{"hp"});
    EXPECT_EQ(Real(Call("variable_instance_get", {R(100001), Str("hp")})), 10.0);
    // An object index also works as a target. The first instance answers, and at this point it
    // alone has "hp".
    EXPECT_EQ(Real(Call("variable_instance_get", {R(object), Str("hp")})), 10.0);

    // Exists by object index: any live instance will do.
    Call("variable_instance_set", {ObjectValue(second), Str("shield"), R(1)});
    EXPECT_TRUE(IsTrue(Call("variable_instance_exists", {R(object), Str("shield")})));
    EXPECT_TRUE(IsTrue(Call("variable_instance_exists", {R(object), Str("x")})));
    World()->SetFlags(second, 0x2); // deactivated
    // "shield" was set on the second instance alone, so deactivating that one makes the name
    // disappear for the object index, although the first instance is still live.
    EXPECT_FALSE(IsTrue(Call("variable_instance_exists", {R(object), Str("shield")})));
    // With no instance to ask, even a built-in instance variable doesn't exist.
    EXPECT_FALSE(IsTrue(Call("variable_instance_exists", {R(empty), Str("x")})));
    // Target -1 means the calling instance, passed to Call as the last argument.
    EXPECT_TRUE(IsTrue(Call("variable_instance_exists", {R(-1), Str("hp")}, first)));

    // No target gives a count of -1, which differs from the 0 of a target without members; the
    // names call below gives an empty array for the same target.
    EXPECT_EQ(Real(Call("variable_instance_names_count", {R(-4)})), -1.0);
    EXPECT_EQ(Real(Call("variable_instance_names_count", {R(-1)}, first)), 1.0);
    EXPECT_EQ(Names(Call("variable_instance_get_names", {R(-4)})), std::vector<std::string>{});
}

TEST_F(VariableBuiltinsTest, GlobalsAndBuiltinGlobals)
{
    // Exists and get differ for a built-in global: "room" is reported as existing, but reading it
    // here gives undefined, not the 3 of its getter.
    EXPECT_EQ(Call("variable_global_get", {Str("room")}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(IsTrue(Call("variable_global_exists", {Str("room")})));
    EXPECT_FALSE(IsTrue(Call("variable_global_exists", {Str("x")}))); // an instance variable
    EXPECT_FALSE(IsTrue(Call("variable_global_exists", {Str("score_total")})));

    Call("variable_global_set", {Str("score_total"), R(99)});
    EXPECT_TRUE(IsTrue(Call("variable_global_exists", {Str("score_total")})));
    EXPECT_EQ(Real(Call("variable_global_get", {Str("score_total")})), 99.0);
    Call("variable_global_set", {Str("room"), R(5)}); // built-ins are left alone
    // Target -5 and the GlobalObject struct both reach the member that variable_global_set wrote.
    EXPECT_EQ(Real(Call("variable_instance_get", {R(-5), Str("score_total")})), 99.0);
    EXPECT_TRUE(IsTrue(Call("variable_struct_exists", {ObjectValue(GlobalObject), Str("score_total")})));
    EXPECT_TRUE(IsTrue(Call("variable_instance_exists", {R(-5), Str("score_total")})));
}

TEST_F(VariableBuiltinsTest, RemoveTakesTheMemberOutAndKeepsTheOthersReachable)
{
    PTObjectBase* object = NewStruct();
    const TV s = ObjectValue(object);
    // Enough members to grow the map and make probe runs that removal has to close up.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        // Each value is the member's own name, so a lookup that ends at the wrong slot after a
        // removal shows up as a wrong text.
        names.push_back("member_" + std::to_string(i));
        Call("variable_struct_set", {s, Str(names.back().c_str()), Str(names.back().c_str())});
    }
    Call("variable_struct_remove", {s, Str("absent_member_name")});
    EXPECT_EQ(Real(Call("variable_struct_names_count", {s})), 40.0);

    // Takes out 0, 3, 6 up to 39, which is 14 members; with member_1 removed by the direct entry
    // below, 25 of the 40 remain. A cleared string marks a removed name for the checks that
    // follow.
    for (int i = 0; i < 40; i += 3) {
        Call("variable_struct_remove", {s, Str(names[size_t(i)].c_str())});
        names[size_t(i)].clear();
    }
    VariableStructRemove_Fast(nullptr, nullptr, s.get(), names[1].c_str());
    names[1].clear();
    const auto remaining = std::count_if(names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
    EXPECT_EQ(Real(Call("variable_struct_names_count", {s})), double(remaining));
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(Text(Call("variable_struct_get", {s, Str(names[i].c_str())})), names[i]);
    }
    EXPECT_EQ(Call("variable_struct_get", {s, Str("member_0")}).get()->Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(IsTrue(Call("variable_struct_exists", {s, Str("member_0")})));

    // A removed name can be set again and is then found like a new one.
    VariableSet_Fast(nullptr, nullptr, s.get(), "member_0", R(3).get());
    EXPECT_EQ(Real(Call("variable_struct_get", {s, Str("member_0")})), 3.0);
}
