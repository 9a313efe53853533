/*
 * Ties a room's lifetime to its physics world and turns an object's stored shape data into bodies.
 * A world is first made on a room definition, then copied into the live room, stepped through
 * Run_Room and torn down with its bodies before it is deleted. Physics_WireServices puts these
 * functions into the hook tables, so the file-local ones are reached through those pointers. The
 * room's m_physicsWorld and m_hasPhysicsWorld are set and cleared together here, and changes
 * should keep them in step.
 */
#include "sim/PhysicsRoom.h"

#include <cmath>
#include <cstdint>

#include "core/CompiledServices.h"
#include "core/Error.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/FrameClock.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/PhysicsHooks.h"
#include "runner/world/Room.h"
#include "sim/PhysicsFixture.h"
#include "sim/PhysicsJoint.h"
#include "sim/PhysicsObject.h"
#include "sim/PhysicsWorld.h"
#include "sprite/SpriteTable.h"

namespace {

// Frees bodies belonging to this world alone; an instance in the chain whose physics object names
// another world keeps it. m_roomNext is read after the destroy, so the instance itself has to stay
// linked.
void FreeBodies(CInstance* first, CPhysicsWorld* world)
{
    for (CInstance* instance = first; instance != nullptr; instance = instance->m_roomNext)
        if (instance->m_physicsObject != nullptr && instance->m_physicsObject->m_world == world)
            PhysicsObject_Destroy(world, instance);
}

void CreateDefinitionWorld(CRoom* definition)
{
    // Physics_CreateRoomWorld would refuse the same scale without a word; checking here first lets
    // the log name the room.
    if (!PhysicsWorld_ValidScale(definition->m_pixelsToMetres)) {
        DebugConsole_Printf("Room %s asks for a physics world with scale %g: it gets none\n",
                            definition->m_name.c_str(), double(definition->m_pixelsToMetres));
        return;
    }
    Physics_CreateRoomWorld(definition, definition->m_pixelsToMetres, Physics_FrameRate(definition));
    if (definition->m_physicsWorld != nullptr)
        definition->m_physicsWorld->SetGravity(float(definition->m_gravityX), float(definition->m_gravityY));
}

void CopyWorld(CRoom* live, const CRoom* definition)
{
    if (definition->m_physicsWorld == nullptr) return;
    // The live room's earlier world goes first, bodies included, because overwriting the pointer
    // would leak it. A definition without a world returns above and leaves the live room as it
    // was.
    if (live->m_physicsWorld != nullptr) Physics_DestroyRoomWorld(live);
    live->m_physicsWorld = new CPhysicsWorld(*definition->m_physicsWorld);
    live->m_hasPhysicsWorld = true;
}

void DestroyBody(CInstance* instance)
{
    PhysicsObject_Destroy(nullptr, instance);
}

void Step(float speed, bool anyPath)
{
    if (Run_Room != nullptr) PhysicsWorld_Step(Run_Room->m_physicsWorld, speed, anyPath);
}

} // namespace

int32_t Physics_FrameRate(const CRoom* room)
{
    if (g_GeneralInfo.CurrentRuntime()) {
        const double fps = g_GameSpeed.GetFPS();
        // Converting a double outside the int range is undefined behaviour, so NaN, infinities and
        // out-of-range speeds give 0. The cast truncates: 59.94 becomes 59.
        return std::isfinite(fps) && fps < 2147483647.0 && fps > -2147483648.0 ? int32_t(fps) : 0;
    }
    return room != nullptr ? room->m_speed : 0;
}

bool Physics_CreateRoomWorld(CRoom* room, float scale, int32_t updateSpeed)
{
    if (!PhysicsWorld_ValidScale(scale)) return false;
    // An existing world is kept along with its bodies, and just these two settings change.
    if (room->m_physicsWorld != nullptr) {
        room->m_physicsWorld->m_scale = scale;
        room->m_physicsWorld->m_updateSpeed = updateSpeed;
        return true;
    }
    room->m_physicsWorld = new CPhysicsWorld(scale, updateSpeed);
    room->m_hasPhysicsWorld = true;
    return true;
}

// Bodies are destroyed while their world is still alive, first through the room's active and
// deactivated lists, then through the world's own body list. The room's fields are cleared before
// the delete, so the room never points at a freed world.
void Physics_DestroyRoomWorld(CRoom* room)
{
    CPhysicsWorld* world = room->m_physicsWorld;
    if (world == nullptr) return;
    FreeBodies(room->m_activeFirst, world);
    FreeBodies(room->m_deactivatedFirst, world);
    // Bodies of instances elsewhere (carried ones) still point at the world's instances.
    for (b2Body* body = world->Kit()->GetBodyList(); body != nullptr;) {
        // The successor is fetched first, since destroying a body unlinks it from this list.
        b2Body* next = body->GetNext();
        CInstance* instance = PhysicsWorld_BodyInstance(body);
        if (instance != nullptr && instance->m_physicsObject != nullptr) PhysicsObject_Destroy(world, instance);
        body = next;
    }
    room->m_physicsWorld = nullptr;
    room->m_hasPhysicsWorld = false;
    delete world;
}

void Physics_CreateInstanceBody(CInstance* instance, CRoom* room)
{
    if (instance == nullptr || room == nullptr || room->m_physicsWorld == nullptr) return;
    const CObject* object = instance->m_object;
    if (object == nullptr || !object->m_usesPhysics || !Sprite_Exists(instance->m_spriteIndex)) return;
    CPhysicsWorld* world = room->m_physicsWorld;
    const float k = world->m_scale;
    const std::vector<PhysicsPoint>& points = object->m_shapePoints;
    if (points.empty()) {
        DebugConsole_Printf("Physics data with no vertices found, ignoring\n");
        return;
    }
    const float xs = instance->m_imageXScale, ys = instance->m_imageYScale;
    CPhysicsFixture record;
    float ox = 0.0f, oy = 0.0f;
    if (object->m_shape == 0) {
        if (points.size() < 2) {
            PTError("Corrupt shape data for %s\n", object->Name() != nullptr ? object->Name() : "<undefined>");
            return;
        }
        // A circle has one radius, so the two scales must agree within 0.0001. Scales 1 and -1
        // differ by 2 and are refused as well.
        if (std::fabs(xs - ys) >= 0.0001f) {
            PTError("Image scale for physics object using circle collision should not vary across axes: %s\n",
                    object->Name() != nullptr ? object->Name() : "<undefined>");
            return;
        }
        // Point 0 holds the centre and point 1's x the radius. With k 0.1, radius 16 and image
        // scale 2 the kit radius is 3.2. The offsets below are not multiplied by k.
        record.SetCircleShape(k * points[1].x * xs);
        ox = -points[0].x * xs;
        oy = -points[0].y * xs;
    } else if (object->m_shape == 1 || object->m_shape == 2) {
        record.SetPolygonShape();
        // Mirroring one axis reverses the winding of the points, so they are then walked backwards
        // to restore it: with four points, i = 0 takes point 3. Two negative scales make a half
        // turn, which keeps the winding.
        const bool mirrored = xs * ys < 0.0f;
        const size_t n = points.size();
        for (size_t i = 0; i < n; ++i) {
            const PhysicsPoint& p = points[mirrored ? n - 1 - i : i];
            if (!record.AddPoint(k * p.x * xs, k * p.y * ys)) break;
        }
    }
    record.m_density = object->m_density;
    record.m_restitution = object->m_restitution;
    record.m_friction = object->m_friction;
    record.m_sensor = object->m_sensor;
    // Narrowing to 16 bits brings back the sign, so a stored 65535 becomes -1. The sign matters to
    // Box2D: fixtures sharing a negative group never collide, those sharing a positive one always
    // do.
    record.m_group = int32_t(int16_t(object->m_group));
    record.m_linearDamping = object->m_linearDamping;
    record.m_angularDamping = object->m_angularDamping;
    record.m_awake = object->m_awake;
    if (object->m_kinematic) record.m_kinematic = true;
    PhysicsWorld_CreateBody(world, &record, instance, ox, oy, true);
}

// Worlds are not touched here; they end through Physics_DestroyRoomWorld.
void Physics_Shutdown()
{
    PhysicsFixtures_FreeAll();
    PhysicsJoints_FreeAll();
}

void Physics_WireServices()
{
    PhysicsServices& services = Physics_Services();
    services.createRoomWorld = CreateDefinitionWorld;
    services.copyRoomWorld = CopyWorld;
    services.destroyRoomWorld = Physics_DestroyRoomWorld;
    services.createBody = Physics_CreateInstanceBody;
    services.destroyBody = DestroyBody;
    GameStep_Services().physicsStep = Step;
}
