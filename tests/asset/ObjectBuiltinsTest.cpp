// The object built-ins on a packed game's objects: the getters and setters, the ancestor test
// (a parent cycle included), parent changes and their refusals, adding and deleting.

#include <memory>

#include "AssetGameSupport.h"
#include "WorldTestSupport.h"
#include "asset/ObjectBuiltins.h"
#include "runner/world/Object.h"

namespace {

// Exercises the object built-ins in two settings. The first fixture starts a packed game in which
// object 1 has object 0 as its parent, and calls the built-ins by name. The last test builds its
// own objects in a bare world and calls the object functions directly, to watch instances move
// between family lists. A parent is held both as an index and as a pointer with a matching child
// list, and the tests check the two sides together.
class ObjectBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        ASSERT_TRUE(Start(Game()));
    }
};

TEST_F(ObjectBuiltins, GettersAndSetters)
{
    const struct {
        const char* name;
        // Two expected answers for each getter: object1 for the packed object 1, and missing for
        // index 40, which holds no object.
        double object1, missing;
    } getters[] = {
        {"object_get_sprite", -1, -1}, {"object_get_mask", -1, -1},  {"object_get_parent", 0, -1},
        {"object_get_solid", 1, 0},    {"object_get_visible", 1, 0}, {"object_get_persistent", 0, 0},
        {"object_get_physics", 1, 0},  {"object_exists", 1, 0},
    };
    for (const auto& g : getters) {
        EXPECT_EQ(Real(Call(g.name, R(1))), g.object1) << g.name;
        EXPECT_EQ(Real(Call(g.name, R(40))), g.missing) << g.name;
    }
    EXPECT_EQ(Text(Call("object_get_name", R(1))), "obj_b");
    EXPECT_EQ(Text(Call("object_get_name", R(40))), "<undefined>");
    Call("object_set_sprite", R(1), R(3));
    Call("object_set_mask", R(1), R(4));
    Call("object_set_solid", R(1), R(0));
    Call("object_set_visible", R(1), R(0));
    Call("object_set_persistent", R(1), R(1));
    Call("object_set_sprite", R(40), R(3)); // no object: nothing
    const struct {
        const char* name;
        double value;
    } after[] = {{"object_get_sprite", 3},
                 {"object_get_mask", 4},
                 {"object_get_solid", 0},
                 {"object_get_visible", 0},
                 {"object_get_persistent", 1}};
    // Reads the values back only after the setters have all run, so one setter overwriting
    // another's field would show.
    for (const auto& a : after) EXPECT_EQ(Real(Call(a.name, R(1))), a.value) << a.name;
}

TEST_F(ObjectBuiltins, AncestorsAndParentChanges)
{
    const struct {
        // An existing object counts -1 as an ancestor even without a parent, but never itself. The
        // missing object 40 has no ancestors, not even -1.
        double object, ancestor, expected;
    } ancestors[] = {{1, 0, 1}, {1, -1, 1}, {0, 0, 0}, {0, -1, 1}, {1, 1, 0}, {40, -1, 0}};
    for (const auto& a : ancestors)
        EXPECT_EQ(Real(Call("object_is_ancestor", R(a.object), R(a.ancestor))), a.expected)
            << a.object << " " << a.ancestor;

    Call("object_set_parent", R(1), R(1));
    EXPECT_EQ(Real(Call("object_get_parent", R(1))), 0) << "an object as its own parent: nothing changes";
    // Object 1 already has 0 as its parent, so making 1 the parent of 0 would close a loop. This
    // raises, while naming an object as its own parent above is passed over silently.
    EXPECT_NE(
        RaisedText([] { Call("object_set_parent", R(0), R(1)); }).find("Creating a cycle in the parent relation."),
        std::string::npos);
    EXPECT_EQ(Real(Call("object_get_parent", R(0))), -1);
    EXPECT_NE(RaisedText([] { Call("object_set_parent", R(0), R(40)); }).find("Setting a non-existing parent."),
              std::string::npos);

    Call("object_set_parent", R(1), R(-1));
    EXPECT_EQ(Real(Call("object_get_parent", R(1))), -1);
    EXPECT_EQ(Real(Call("object_is_ancestor", R(1), R(0))), 0);
    EXPECT_EQ(Object_Find(1)->m_parent, nullptr) << "the old chain is let go of";
    EXPECT_FALSE(Object_Find(0)->m_children.Contains(1));

    // The same change that was refused above is accepted now, because object 1 no longer leads
    // back to 0.
    Call("object_set_parent", R(0), R(1));
    EXPECT_EQ(Object_Find(0)->m_parent, Object_Find(1));
    EXPECT_TRUE(Object_Find(1)->m_children.Contains(0));
    EXPECT_EQ(Real(Call("object_is_ancestor", R(0), R(1))), 1);
}

TEST_F(ObjectBuiltins, AParentCycleEndsTheAncestorWalk)
{
    // Two objects naming each other, as a data file can hold them.
    Object_Find(0)->m_parentIndex = 1;
    // The indices are written directly because object_set_parent refuses a cycle. The ancestor
    // test follows these indices: from 0 it goes to 1 and back to 0, and must stop there instead
    // of circling on when 7 is never met.
    Object_Find(1)->m_parentIndex = 0;
    EXPECT_EQ(Real(Call("object_is_ancestor", R(0), R(7))), 0);
    EXPECT_EQ(Real(Call("object_is_ancestor", R(0), R(0))), 1) << "the chain returns to the object";
    // Opens the loop again before the game is torn down, leaving object 1 below object 0 as
    // packed.
    Object_Find(0)->m_parentIndex = -1;
}

TEST_F(ObjectBuiltins, AddDeleteAndEvents)
{
    const int32_t added = int32_t(Real(Call("object_add")));
    EXPECT_EQ(Text(Call("object_get_name", R(added))), "__PTInternalObject__" + std::to_string(added));
    EXPECT_EQ(Real(Call("object_delete", R(added))), 1);
    // The index stays empty after the delete, so a second delete raises instead of returning 1.
    EXPECT_NE(RaisedText([&] { Call("object_delete", R(added)); }).find("Trying to delete non-existing object."),
              std::string::npos);
    TErrStreamConsole debug;
    // Sends the debug console to the local one until the test ends, so the text compared below
    // comes from the two calls alone.
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    Call("object_event_add", R(0), R(0), R(0), R(0));
    Call("object_event_add", R(0), R(0), R(0), R(0));
    EXPECT_EQ(debug.GetText(), "object_event_add :: deprecated function\nobject_event_add :: deprecated function\n");
    Call("object_event_clear", R(0), R(3), R(0)); // no such own event: nothing
}

} // namespace

namespace {

using ObjectParents = WorldTest;

TEST_F(ObjectParents, AParentChangeMovesTheFamilyBetweenTheAncestorsLists)
{
    AddObject(0, -1, "obj_old");
    AddObject(1, 0, "obj_child");
    AddObject(2, -1, "obj_new");
    // Runs before the instance is made, so that the parent given to AddObject as an index is in
    // place and the instance is listed under obj_old too.
    Object_ResolveInheritance();
    CInstance* child = MakeInstance(1, 100001);
    ASSERT_TRUE(Object_Find(0)->m_familyInstances.Contains(child));
    Object_SetParent(1, 2);
    EXPECT_FALSE(Object_Find(0)->m_familyInstances.Contains(child));
    EXPECT_TRUE(Object_Find(2)->m_familyInstances.Contains(child));
    // An object's family list includes its own instances, so this entry stays whatever the parent
    // is.
    EXPECT_TRUE(Object_Find(1)->m_familyInstances.Contains(child));
    Object_SetParent(1, -1);
    EXPECT_FALSE(Object_Find(2)->m_familyInstances.Contains(child));
    // Deleting the old parent leaves nothing that points at it.
    Object_Delete(2);
    EXPECT_EQ(Object_Find(1)->m_parent, nullptr);
}

} // namespace
