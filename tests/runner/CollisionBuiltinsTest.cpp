// The instance, collision and placement, and motion built-ins as tables of cases, called through
// the function table as compiled code calls them: creation errors, destroying twice, nearest
// ties, counts after a change of object, deactivating all but the caller; targets -1, -2 and
// noone, place_free against place_empty, positions restored, ordered lists, triangle edges,
// snapping; contact with -1 and 0.5, the bounces, wrapping, snapping and random places; and the
// game's own query, collision_line_list against 50 enemies.

#include <cmath>
#include <string>
#include <vector>

#include "CollisionTestSupport.h"
#include "core/Error.h"
#include "core/CompiledServices.h"
#include "core/FunctionTable.h"
#include "core/ScriptRef.h"
#include "core/VariableAccess.h"
#include "lib/DsList.h"
#include "lib/DsTable.h"
#include "runner/builtins/CollisionBuiltins.h"
#include "runner/builtins/InstanceBuiltins.h"
#include "runner/builtins/MotionBuiltins.h"
#include "runner/world/CollisionQueries.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceListChanges.h"

namespace {

// Runs the built-ins against a small world that each test builds for itself, looking every
// function up by its script name. The set-up registers the function families and adds one square
// sprite, which Block gives to the objects it makes. Call packs plain numbers into script values,
// runs the function with the given instance as self, and folds the result back into one double, so
// a whole case fits in a row of a table. What a function does to an instance is read afterwards
// from the instance's own fields, and its errors arrive as RuntimeError.
class CollisionBuiltins : public CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        RegisterInstanceFunctions();
        RegisterCollisionFunctions();
        RegisterMotionFunctions();
        // The ds functions are needed for ds_list_create, whose lists the ordered queries below
        // fill.
        RegisterDsFunctions();
        m_sprite = Square16();
    }

    // The built-in's result as a real (an instance reference gives its id; -999 for none).
    double Call(const char* name, std::vector<double> args, PTObjectBase* self = nullptr)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        // The vector has its full size before any address is taken. Growing it inside the loop
        // could move the values and leave the earlier pointers dangling.
        std::vector<RValue> values(args.size());
        std::vector<RValue*> pointers;
        for (size_t i = 0; i < args.size(); ++i) {
            RValue_MakeReal(&values[i], args[i]);
            pointers.push_back(&values[i]);
        }
        RValue result;
        RValue_MakeUndefined(&result);
        // The same object goes in as self and as other; null stands for a call made outside any
        // instance.
        CallBuiltinByIndex(self, self, &result, int(args.size()), id, pointers.data());
        double value = -999.0;
        if (result.Kind() == VALUE_REAL) value = result.val;
        // The id sits in the low 32 bits of the payload. Going through uint32_t to int32_t keeps
        // the sign, so 0xFFFFFFFC comes back as -4 and can be compared with noone.
        if (result.Kind() == VALUE_REF) value = double(int32_t(uint32_t(result.RawPayload())));
        if (result.Kind() == VALUE_BOOL) value = result.val;
        // The number has been read out by now, so the result can be released before returning.
        RValue_Free(&result);
        return value;
    }

    // An object of the square sprite, solid or not.
    CObject& Block(int32_t index, bool solid = false)
    {
        // The reference is returned so that a test can add further flags, as the managed test
        // does.
        CObject& object = AddObject(index);
        object.m_spriteIndex = m_sprite;
        if (solid) object.m_flags |= OBJECT_SOLID;
        return object;
    }

    int32_t m_sprite = -1;
};

TEST_F(CollisionBuiltins, InstanceBuiltins)
{
    Block(0);
    Block(1);
    int destroyEvents = 0, cleanUps = 0;
    // Both counters belong to object 0 alone and are captured by reference, so they show exactly
    // which events a destroy call has run.
    AddEvent(Object_Find(0)[0], EVENT_DESTROY, 0, [&](PTObjectBase*, PTObjectBase*) { ++destroyEvents; });
    AddEvent(Object_Find(0)[0], EVENT_CLEANUP, 0, [&](PTObjectBase*, PTObjectBase*) { ++cleanUps; });
    CInstance* a = MakeInstance(0, 100001, 10, 0);
    MakeInstance(0, 100002, -10, 0);
    CInstance* c = MakeInstance(1, 100003, 50, 50);

    EXPECT_THROW(Call("instance_create_depth", {0, 0, 0, 77}), RuntimeError) << "a missing object";
    // 100001 at x 10 and 100002 at x -10 are both 10 away from the origin, so only the list order
    // decides.
    EXPECT_EQ(Call("instance_nearest", {0, 0, 0}), 100001) << "a tie goes to the first in the list";
    EXPECT_EQ(Call("instance_nearest", {10, 0, -3}, a), 100001) << "self is a candidate";
    // The target -3 takes in every object: (50, 50) is about 70.7 away, the other two are 10 away.
    EXPECT_EQ(Call("instance_furthest", {0, 0, -3}), 100003);
    EXPECT_EQ(Call("instance_find", {0, 1}), 100002);
    // Positions count from 0, so with two instances of the object 2 is already past the end and
    // gives noone.
    EXPECT_EQ(Call("instance_find", {0, 2}), -4);
    EXPECT_EQ(Call("instance_number", {0}), 2);

    // The counts must follow at once, before the change lists are cleared or the change is
    // applied: object 0 goes from 2 to 3 and object 1 from 1 to 0.
    c->ChangeObject(0);
    EXPECT_EQ(Call("instance_number", {0}), 3) << "changed into the object during this step";
    EXPECT_EQ(Call("instance_number", {1}), 0);
    Instance_ClearChangeLists();
    c->ApplyObjectChange();

    // The second argument 0 leaves out the destroy event, while the clean-up event still runs.
    Call("instance_destroy", {100002, 0});
    EXPECT_EQ(destroyEvents, 0) << "without the event only the clean-up runs";
    EXPECT_EQ(cleanUps, 1);
    // Without arguments the call destroys self. The second call meets an instance already
    // destroyed and must not raise the count again.
    Call("instance_destroy", {}, a);
    Call("instance_destroy", {}, a);
    EXPECT_EQ(destroyEvents, 1) << "destroying twice runs the events once";
    EXPECT_EQ(Call("instance_exists", {100001}), 0);
    // Two of the three instances are destroyed by now, so only 100003 is counted.
    EXPECT_EQ(Call("instance_number", {-3}), 1);

    EXPECT_THROW(Call("instance_change", {1, 0}, nullptr), RuntimeError) << "self is not an instance";
    EXPECT_THROW(Call("instance_copy", {0}, nullptr), RuntimeError);
}

TEST_F(CollisionBuiltins, ManagedInstancesStayWhileTheRollbackLockIsUp)
{
    // The managed flag is set on the object, and the instance made from it below is refused on
    // that account.
    Block(0).m_flags |= OBJECT_MANAGED;
    Block(1);
    CInstance* managed = MakeInstance(0, 100001);
    CInstance* plain = MakeInstance(1, 100002);
    // The hooks are shared by the whole process, so a copy is kept to put back at the end.
    const VariableAccessHooks saved = VariableAccess_Hooks();
    // A count of 1 means the lock is up; the test lowers it later by installing a hook that
    // returns 0.
    VariableAccess_Hooks().managedReadOnlyCount = [] { return 1; };
    VariableAccess_Hooks().managedReason = [] { return "Managed object can't be changed during the draw event"; };
    // Turns a thrown error into its text, so the test can go on and look at the instance after a
    // refusal. A call that goes through gives a text that none of the searches below would find.
    const auto message = [&](const char* name, std::vector<double> args, CInstance* self) {
        try {
            Call(name, std::move(args), self);
        } catch (const RuntimeError& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };
    EXPECT_NE(message("instance_change", {1, 0}, managed)
                  .find("Unable to change managed object: Managed object can't be changed during the draw event"),
              std::string::npos);
    // The refusal has to come before any change is made: the object index is still 0.
    EXPECT_EQ(managed->m_objectIndex, 0);
    EXPECT_NE(message("instance_destroy", {}, managed).find("Unable to destroy managed object during draw or destroy "
                                                            "event and before the rollback start event."),
              std::string::npos);
    EXPECT_EQ(managed->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    // Instances of other objects change and go as usual.
    EXPECT_EQ(message("instance_destroy", {}, plain), "(no error)");
    EXPECT_NE(plain->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    // Down again: the managed instance goes too.
    VariableAccess_Hooks().managedReadOnlyCount = [] { return 0; };
    EXPECT_EQ(message("instance_destroy", {}, managed), "(no error)");
    EXPECT_NE(managed->m_instanceFlags & INSTANCE_DESTROYED, 0u);
    // The checks above are EXPECTs, which do not leave the function when they fail, so this line
    // is still reached and later tests do not inherit the lambdas.
    VariableAccess_Hooks() = saved;
}

TEST_F(CollisionBuiltins, MethodsOfTheCreationStructAreBoundToTheInstance)
{
    Block(0);
    constexpr int32_t kMember = 4321;
    RValue made;
    MakeStructValue(&made);
    PTObjectBase* from = made.AsObject();
    auto* method = new CScriptRef();
    // The method starts out bound to the struct that holds it; creating an instance from that
    // struct must bind it to the instance instead.
    RValue_MakeObject(&method->m_boundSelf, from);
    RValue value;
    RValue_MakeObject(&value, method);
    RValue_CopyWithBarrier(from->GetOrCreateSlot(kMember), &value);
    CInstance* made_instance = Command_InstanceCreateDepth(0, 5, 6, 0, from);
    // An ASSERT, because the loop below reads through the pointer.
    ASSERT_NE(made_instance, nullptr);
    // Both holders are checked: the member must have reached the instance, and the one read
    // through the struct must be bound to the instance as well.
    for (PTObjectBase* holder : {static_cast<PTObjectBase*>(made_instance), from}) {
        const RValue* member = holder->GetOrCreateSlot(kMember);
        // GetOrCreateSlot makes a slot when there is none, so a member that was not copied shows
        // up here as a wrong kind, before the cast relies on it.
        ASSERT_EQ(member->Kind(), VALUE_OBJECT);
        const auto* bound = static_cast<CScriptRef*>(member->AsObject());
        EXPECT_EQ(bound->m_boundSelf.AsObject(), made_instance);
    }
}

TEST_F(CollisionBuiltins, DeactivateAllButMe)
{
    Block(0);
    CInstance* me = MakeInstance(0, 100001);
    CInstance* other = MakeInstance(0, 100002);
    // The argument 1 spares the caller. Both instances are of the same object, so it is the
    // instance that is spared and not its object.
    Call("instance_deactivate_all", {1}, me);
    EXPECT_EQ(me->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_NE(other->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    Call("instance_activate_all", {});
    EXPECT_EQ(other->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
}

// All three squares are 16 wide and span y 0 to 16: me from x 0 to 16, 100002 from 40 to 56, and
// the solid 100003 from 80 to 96. The expected values below follow from these spans.
TEST_F(CollisionBuiltins, PlacementBuiltins)
{
    Block(0);
    Block(1, true);
    CInstance* me = MakeInstance(0, 100001, 0, 0);
    MakeInstance(0, 100002, 40, 0);
    MakeInstance(1, 100003, 80, 0);
    struct Case {
        const char* call;
        std::vector<double> args;
        double expected;
    };
    // Moved to x 30, me spans 30 to 46 and meets 100002, which is not solid: place_free gives 1
    // and place_empty 0. At x 70 it reaches 86 and meets the solid one. The line from (0, 20) to
    // (200, 5) is at y 14 when x is 80, just inside 100003. Distances run from edge to edge: 80 -
    // 16 = 64. Shapes in shapes give 1 for wholly inside, 2 for partly and 0 for apart. The point
    // (5, 5) lies on the triangle's slanted edge and is out, while points on its two straight
    // edges are in.
    const Case cases[] = {
        {"collision_rectangle", {0, 0, 100, 10, -1, 0, 0}, -4},
        {"collision_rectangle", {0, 0, 100, 10, -2, 0, 0}, -4},
        {"collision_rectangle", {0, 0, 10, 10, 100001, 0, 1}, -4},
        {"collision_rectangle", {0, 0, 10, 10, 100001, 0, 0}, 100001},
        {"collision_point", {45, 5, 0, 1, 0}, 100002},
        {"collision_circle", {50, 30, 15, -3, 0, 0}, 100002},
        {"collision_ellipse", {80, 20, 100, 40, -3, 0, 0}, -4},
        {"collision_line", {0, 20, 200, 5, 1, 0, 0}, 100003},
        {"instance_place", {30, 0, -1}, -4},
        {"instance_place", {30, 0, 0}, 100002},
        {"instance_position", {85, 5, -3}, 100003},
        {"place_meeting", {30, 0, -4}, 0},
        {"place_meeting", {0, 0, -1}, 0},
        {"place_meeting", {30, 0, 0}, 1},
        {"place_free", {30, 0}, 1},
        {"place_free", {70, 0}, 0},
        {"place_empty", {30, 0}, 0},
        {"place_empty", {0, 0}, 1},
        {"place_empty", {30, 0, 1}, 1},
        {"position_empty", {5, 5}, 0},
        {"position_meeting", {85, 5, -3}, 1},
        {"position_meeting", {5, 5, -1}, 1},
        {"place_snapped", {0, 0}, 1},
        {"place_snapped", {32, 32}, 1},
        {"distance_to_point", {20, 0}, 4},
        {"distance_to_object", {1}, 64},
        {"point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},
        {"point_in_rectangle", {10, 10, 0, 0, 10, 10}, 1},
        {"point_in_circle", {3, 4, 0, 0, 5}, 1},
        {"point_in_triangle", {5, 5, 0, 0, 10, 0, 0, 10}, 0},
        {"point_in_triangle", {5, 0, 0, 0, 10, 0, 0, 10}, 1},
        {"point_in_triangle", {0, 5, 0, 0, 10, 0, 0, 10}, 1},
        {"rectangle_in_rectangle", {1, 1, 2, 2, 0, 0, 10, 10}, 1},
        {"rectangle_in_rectangle", {5, 5, 20, 20, 0, 0, 10, 10}, 2},
        {"rectangle_in_rectangle", {11, 11, 20, 20, 0, 0, 10, 10}, 0},
        {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 5}, 1},
        {"rectangle_in_circle", {0, 0, 10, 10, 0, 0, 5}, 2},
        {"rectangle_in_circle", {6, 6, 10, 10, 0, 0, 5}, 0},
        {"rectangle_in_triangle", {10, 0, 20, 10, 0, 0, 10, 0, 0, 10}, 0},
        {"rectangle_in_triangle", {1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
    };
    for (const Case& c : cases) {
        // The index tells apart the many rows that call the same function.
        SCOPED_TRACE(std::string(c.call) + " case " + std::to_string(&c - cases));
        EXPECT_EQ(Call(c.call, c.args, me), c.expected);
        // All rows share this instance, so one left at a tested position would shift every later
        // row.
        EXPECT_EQ(me->m_x, 0.0f) << "back at its place";
        EXPECT_EQ(me->m_y, 0.0f);
    }
    EXPECT_THROW(Call("place_free", {0, 0}, nullptr), RuntimeError);
}

TEST_F(CollisionBuiltins, OrderedListsNearestFirst)
{
    Block(0);
    CInstance* me = MakeInstance(0, 100001, 0, 0);
    // The instances are made in the order 62, 20, 40, which differs from the expected order, so a
    // list left unsorted fails.
    MakeInstance(0, 100002, 62, 0);
    MakeInstance(0, 100003, 20, 0);
    MakeInstance(0, 100004, 40, 0);
    const double list = Call("ds_list_create", {});
    // Me lies inside the rectangle too and is left out by the 1 before the list, hence 3 and not
    // 4.
    EXPECT_EQ(Call("collision_rectangle_list", {0, 0, 100, 10, 0, 0, 1, list, 1}, me), 3);
    CDS_List* hits = GetDsList(int32_t(list));
    ASSERT_EQ(hits->Size(), 3);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 3; ++i) ids.push_back(int32_t(uint32_t(hits->GetPtr(i)->RawPayload())));
    // Nearest to the rectangle's centre (50, 5) by position: 40, then 62, then 20.
    EXPECT_EQ(ids, (std::vector<int32_t>{100004, 100002, 100003}));
}

TEST_F(CollisionBuiltins, OrderingPutsPlacesThatAreNotNumbersLast)
{
    Block(0);
    // Every comparison with a NaN is false, which would break the strict ordering a sort relies
    // on. One NaN comes first and one stands between numbers, so neither is at the end already.
    std::vector<CInstance*> hits = {MakeInstance(0, 100001, std::nanf(""), 0), MakeInstance(0, 100002, 30, 0),
                                    MakeInstance(0, 100003, 10, 0), MakeInstance(0, 100004, std::nanf(""), 0),
                                    MakeInstance(0, 100005, 20, 0)};
    Collision_OrderHits(&hits, 0, 0);
    std::vector<int32_t> ids;
    for (CInstance* hit : hits) ids.push_back(hit->m_id);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 3), (std::vector<int32_t>{100003, 100005, 100002}));
    // The order of the two NaN places between themselves is left open, so only their being last is
    // checked.
    EXPECT_TRUE(std::isnan(hits[3]->m_x) && std::isnan(hits[4]->m_x));
}

TEST_F(CollisionBuiltins, MotionBuiltins)
{
    Block(0);
    Block(1, true);
    m_room.m_width = 200;
    m_room.m_height = 100;
    CInstance* me = MakeInstance(0, 100001, 0, 0);
    CInstance* wall = MakeInstance(1, 100002, 100, 0);

    Call("move_contact_solid", {0, 0.5}, me);
    EXPECT_EQ(me->m_x, 0.0f) << "0.5 rounds to no step";
    // Me is 16 wide, so at x 84 its right edge touches the wall at 100 without overlapping; one
    // step more would collide.
    Call("move_contact_solid", {0, -1}, me);
    EXPECT_EQ(me->m_x, 84.0f) << "up to the wall";
    wall->SetPosition(2000, 0);
    me->SetPosition(0, 0);
    Call("move_contact_solid", {0, -1}, me);
    EXPECT_EQ(me->m_x, 1000.0f) << "at most 1000 steps";
    wall->SetPosition(100, 0);
    me->SetPosition(90, 0);
    // From x 90 me spans 90 to 106 and overlaps the wall; six steps to the left bring it clear at
    // 84.
    Call("move_outside_solid", {180, -1}, me);
    EXPECT_EQ(me->m_x, 84.0f);

    // A wall to the right: only hspeed turns.
    me->SetPosition(82, 0);
    // The previous position is set by hand, so values left over from the moves above play no part
    // in the bounce.
    me->m_xprevious = 82;
    me->m_yprevious = 0;
    me->SetHspeed(4);
    me->SetVspeed(2);
    // Moving 4 right reaches 86 + 16 = 102, inside the wall; moving 2 down alone stays clear at
    // 98.
    Call("move_bounce_solid", {0}, me);
    EXPECT_EQ(me->m_hspeed, -4.0f);
    EXPECT_EQ(me->m_vspeed, 2.0f);
    // A corner met only diagonally: both turn.
    me->SetPosition(84, -18);
    me->m_xprevious = 84;
    me->m_yprevious = -18;
    me->SetHspeed(4);
    me->SetVspeed(4);
    // Right alone spans y -18 to -2, above the wall; down alone ends at x 100, only touching it.
    // Both together reach x 104 and y 2, inside the corner.
    Call("move_bounce_solid", {0}, me);
    EXPECT_EQ(me->m_hspeed, -4.0f);
    EXPECT_EQ(me->m_vspeed, -4.0f);

    me->SetPosition(-1, 5);
    // Wraps horizontally only, with no margin: -1 + 200, the room's width, gives 199.
    Call("move_wrap", {1, 0, 0}, me);
    EXPECT_EQ(me->m_x, 199.0f);
    me->SetPosition(48, 16);
    // Halves go to the even multiple: 48 / 32 = 1.5 gives 2, so 64, and 16 / 32 = 0.5 gives 0.
    Call("move_snap", {32, 32}, me);
    EXPECT_EQ(me->m_x, 64.0f);
    EXPECT_EQ(me->m_y, 0.0f);

    // A room the wall fills: no free place, so the instance stays.
    wall->SetImageXScale(100);
    // Scaled to 1600 by 1600 and placed at (-10, -10), the wall covers the whole 200 by 100 room.
    wall->SetImageYScale(100);
    wall->SetPosition(-10, -10);
    me->SetPosition(7, 7);
    Call("move_random", {1, 1}, me);
    EXPECT_EQ(me->m_x, 7.0f);
    EXPECT_EQ(me->m_y, 7.0f);
    EXPECT_THROW(Call("move_snap", {1, 1}, nullptr), RuntimeError);
}

TEST_F(CollisionBuiltins, LineListWithPreciseMasksAgainstFiftyEnemies)
{
    // Enemies whose masks fill only their top half; the line runs through the bottom half of
    // every other one.
    const int32_t half = AddSprite(16, 16, SpriteBox{0, 0, 15, 15}, 0, 0, false,
                                   [](int32_t, int32_t y) { return y < 8; });
    CObject& enemy = AddObject(1);
    enemy.m_spriteIndex = half;
    Block(0);
    CInstance* me = MakeInstance(0, 100001, 0, 0);
    // Even ones stand at y 0, where the line at y 4 crosses the filled row 4. Odd ones stand at y
    // -8, so the same line crosses their empty row 12.
    for (int i = 0; i < 50; ++i) MakeInstance(1, 100100 + i, float(20 * i), i % 2 == 0 ? 0.0f : -8.0f);
    const double list = Call("ds_list_create", {});
    EXPECT_EQ(Call("collision_line_list", {1000, 4, 0, 4, -3, 1, 1, list, 1}, me), 25) << "precise, not me";
    CDS_List* hits = GetDsList(int32_t(list));
    ASSERT_EQ(hits->Size(), 25);
    // The line starts at x 1000. The nearest enemy it hits is number 48 at x 960, since number 49
    // is an odd one; number 0 at x 0 comes last.
    EXPECT_EQ(int32_t(uint32_t(hits->GetPtr(0)->RawPayload())), 100148) << "nearest the line's start";
    EXPECT_EQ(int32_t(uint32_t(hits->GetPtr(24)->RawPayload())), 100100);
    // By boxes alone the line crosses all 50 enemies, and me makes 51. The list is used again with
    // 25 entries in it, yet the result counts this call's hits only.
    EXPECT_EQ(Call("collision_line_list", {1000, 4, 0, 4, -3, 0, 0, list, 0}, me), 51) << "boxes, self too";
}

} // namespace
