#pragma once
// Physics test support: the current room with a world (scale 0.1, update speed 60), the physics
// built-ins called through the function table, objects with a square sprite, and bodies made
// with the fixture built-ins. The world goes before the instances, so no body outlives its
// instance.

#include <string>
#include <vector>

#include "BuiltinCallSupport.h"
#include "CollisionTestSupport.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/world/Event.h"
#include "sim/PhysicsBuiltins.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsRoom.h"
#include "sim/PhysicsWorld.h"

class PhysicsTest : public CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        int32_t id = -1;
        if (!Code_Function_Find("physics_world_create", &id)) RegisterPhysicsFunctions();
        m_sprite = Square16();
        Physics_CreateRoomWorld(&m_room, 0.1f, 60);
    }
    void TearDown() override
    {
        Physics_DestroyRoomWorld(&m_room);
        Physics_Shutdown();
        ObjectEventLists_Free();
        CollisionTest::TearDown();
    }

    CPhysicsWorld* World() { return m_room.m_physicsWorld; }

    CObject& Object(int32_t index, int32_t parent = -1, const char* name = "obj")
    {
        CObject& object = AddObject(index, parent, name);
        object.m_spriteIndex = m_sprite;
        return object;
    }

    double Call(const char* name, std::vector<double> args, PTObjectBase* self = nullptr, PTObjectBase* other = nullptr)
    {
        return CallBuiltin(name, std::move(args), self, other);
    }
    std::string Raised(const char* name, std::vector<double> args, PTObjectBase* self = nullptr)
    {
        return RaisedBy(name, std::move(args), self);
    }

    // A fixture record: a box of half extents (w, h) pixels, or a circle of radius w when h is 0.
    int32_t Fixture(float w, float h, float density)
    {
        const double f = Call("physics_fixture_create", {});
        if (h > 0.0f)
            Call("physics_fixture_set_box_shape", {f, w, h});
        else
            Call("physics_fixture_set_circle_shape", {f, w});
        Call("physics_fixture_set_density", {f, density});
        return int32_t(f);
    }

    // An instance of the object at (x, y) with the fixture bound.
    CInstance* Body(int32_t objectIndex, int32_t id, float x, float y, int32_t fixture)
    {
        CInstance* instance = MakeInstance(objectIndex, id, x, y);
        EXPECT_EQ(Call("physics_fixture_bind", {double(fixture), double(id)}, instance), 0);
        return instance;
    }

    b2Body* KitBody(const CInstance* instance) { return instance->m_physicsObject->m_body; }

    void Step(float frameRate = 60.0f) { PhysicsWorld_Step(World(), frameRate, false); }

    int32_t m_sprite = -1;
};
