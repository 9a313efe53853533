/*
 * Connects script calls to the particle layer of the current room's physics world. Each built-in
 * looks up that world first, reads its arguments by position and passes them to a PhysicsParticle_
 * function or to a field of world->m_particles. Built-ins that report something put -1 in the
 * result before the lookup, so a missing world leaves -1 behind; the ones that only act do not
 * touch the result. The radius is the one length converted here, by the world's scale; other
 * lengths go on as the script gave them. Group building is spread over several calls that share
 * the world, from begin through a shape to end.
 */
#include "sim/PhysicsParticleBuiltins.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ArgumentGetters.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "lib/BufferTable.h"
#include "lib/DsList.h"
#include "sim/PhysicsParticleDraw.h"
#include "sim/PhysicsParticleWorld.h"
#include "sim/PhysicsWorld.h"

namespace {

// Single precision is enough here: it only turns the ext draw's degrees into radians, so 90
// becomes about 1.5708.
constexpr float kPi = 3.1415927f;

int32_t Int(const RValue* args, int i)
{
    return PTGetInt32(args, i);
}

// Particle flags, group flags and the field masks of the data calls are bit sets, so they are read
// unsigned and not through Int.
uint32_t Flags(const RValue* args, int i)
{
    return PTGetUint32(args, i);
}

// The layer works in floats, so values are narrowed here. The setters test for finite values after
// this step, on the number that would really be stored.
float Real(const RValue* args, int i)
{
    return PTGetFloat(args, i);
}

// Results go back as doubles, which hold every 32-bit count or index exactly.
void SetReal(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

// The current room's world, or null after raising the built-in's message.
CPhysicsWorld* World(const char* prefix)
{
    // Raising the error is not relied on to end the built-in: the null goes back to the caller,
    // and every caller tests it before it uses the world.
    CPhysicsWorld* world = PhysicsWorld_Current();
    if (world == nullptr) PTError("%s() The current room does not have a physics world representation", prefix);
    return world;
}

// The buffer of a data call, or null after raising.
Buffer_Standard* DataBuffer(int32_t index)
{
    // The data calls come here only once they have a world, so a bad buffer index in a room
    // without physics raises the world message alone. This message gives the index but not the
    // built-in's name.
    Buffer_Standard* buffer = GetIBuffer(index);
    if (buffer == nullptr) PTError("Illegal Buffer Index %d", index);
    return buffer;
}

// Shared body of the group getters. The value wanted is a template argument, so each getter
// differs only in its selector and in the name used for errors; argument 0 is the group. The -1
// written first is replaced only when there is a world, and what an unknown group gives is up to
// PhysicsParticle_GroupValue.
template <PhysicsGroupValue kWhich>
void GroupValue(RValue* result, const RValue* args, const char* prefix)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World(prefix))
        SetReal(result, PhysicsParticle_GroupValue(world, Int(args, 0), kWhich));
}

// A setting's new value when it is finite, else a runtime error naming the built-in.
bool FiniteSetting(const char* prefix, float value)
{
    // NaN and both infinities fail; zero and negative numbers pass. On failure the caller skips
    // its assignment, so the old setting stays in force.
    if (std::isfinite(value)) return true;
    PTError("%s() - the value must be a finite number", prefix);
    return false;
}

} // namespace

// Arguments 0 and 5 to 7 are not all of one kind: flags first, then four reals, an integer, a real
// and an integer. The order must match PhysicsParticle_Create, since the compiler would convert a
// swapped number silently.
TWL_BUILTIN(F_PhysicsParticleCreate)
{
    SetReal(result, -1);
    if (CPhysicsWorld* world = World("physics_particle_create"))
        SetReal(result, PhysicsParticle_Create(world, Flags(args, 0), Real(args, 1), Real(args, 2), Real(args, 3),
                                               Real(args, 4), Int(args, 5), Real(args, 6), Int(args, 7)));
}

TWL_BUILTIN(F_PhysicsParticleDelete)
{
    if (CPhysicsWorld* world = World("physics_particle_delete")) PhysicsParticle_Delete(world, Int(args, 0));
}

TWL_BUILTIN(F_PhysicsParticleDeleteRegionCircle)
{
    if (CPhysicsWorld* world = World("physics_particle_delete_region_circle"))
        PhysicsParticle_DeleteInCircle(world, Real(args, 0), Real(args, 1), Real(args, 2));
}

TWL_BUILTIN(F_PhysicsParticleDeleteRegionBox)
{
    if (CPhysicsWorld* world = World("physics_particle_delete_region_box"))
        PhysicsParticle_DeleteInBox(world, Real(args, 0), Real(args, 1), Real(args, 2), Real(args, 3));
}

// Takes its corners from a ds_list, not from arguments, because their number varies. The world is
// checked before the list, so at most one of the two errors is raised.
TWL_BUILTIN(F_PhysicsParticleDeleteRegionPoly)
{
    CPhysicsWorld* world = World("physics_particle_delete_region_poly");
    if (world == nullptr) return;
    // A missing list raises "Data structure with index does not exist.".
    const CDS_List* list = GetDsList(Int(args, 0));
    if (list == nullptr) return;
    // Values in pairs, an odd last one ignored; only the first 8 points count.
    const int32_t points = std::min(list->Size() / 2, 8);
    // Room for the cap of 8 points with two values each. A list of 7 values gives 3 points and
    // reads 6 of them; a list of 20 gives 10 pairs, cut to 8 points and 16 values. Raising the cap
    // means enlarging this array too.
    float values[16];
    for (int32_t i = 0; i < 2 * points; ++i) values[i] = PTGetFloat(list->m_items, i);
    PhysicsParticle_DeleteInPolygon(world, values, points);
}

TWL_BUILTIN(F_PhysicsParticleSetFlags)
{
    if (CPhysicsWorld* world = World("physics_particle_set_flags"))
        PhysicsParticle_SetFlags(world, Int(args, 0), Flags(args, 1));
}

// Takes the same kind of mask as the call above, but argument 0 selects by category and so can
// reach many particles at once.
TWL_BUILTIN(F_PhysicsParticleSetCategoryFlags)
{
    if (CPhysicsWorld* world = World("physics_particle_set_category_flags"))
        PhysicsParticle_SetFlagsByCategory(world, Int(args, 0), Flags(args, 1));
}

// The null look makes each particle keep its own colour and the frame's own size.
TWL_BUILTIN(F_PhysicsParticleDraw)
{
    if (const CPhysicsWorld* world = World("physics_particles_draw"))
        PhysicsParticle_Draw(world, Flags(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), nullptr);
}

// Arguments 0 to 3 are those of the plain draw; 4 to 8 fill the look, which then applies to every
// particle drawn by this call.
TWL_BUILTIN(F_PhysicsParticleDrawExt)
{
    const CPhysicsWorld* world = World("physics_particles_draw");
    if (world == nullptr) return;
    PhysicsParticleLook look;
    look.xscale = Real(args, 4);
    look.yscale = Real(args, 5);
    // Scripts give degrees, while the look holds radians for the sine and cosine taken when
    // drawing.
    look.angle = Real(args, 6) * kPi / 180.0f;
    look.colour = Int(args, 7);
    look.alpha = Real(args, 8);
    PhysicsParticle_Draw(world, Flags(args, 0), Int(args, 1), Int(args, 2), Int(args, 3), &look);
}

TWL_BUILTIN(F_PhysicsParticleCount)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World("physics_particle_count")) SetReal(result, world->m_particles.Count());
}

// The data goes into the buffer, and the result stays -1 even when the write succeeds, so a script
// cannot tell success from it.
TWL_BUILTIN(F_PhysicsParticleGetData)
{
    SetReal(result, -1);
    const CPhysicsWorld* world = World("physics_particle_data");
    if (world == nullptr) return;
    // The last two arguments are a half-open range of particles, here the whole layer.
    if (Buffer_Standard* buffer = DataBuffer(Int(args, 0)))
        PhysicsParticle_WriteData(world, buffer, Flags(args, 1), 0, world->m_particles.Count());
}

// Registered with two arguments though it reads three: a call with two writes no fields.
TWL_BUILTIN(F_PhysicsParticleGetDataParticle)
{
    SetReal(result, -1);
    const CPhysicsWorld* world = World("physics_particle_get_data_particle");
    if (world == nullptr) return;
    const int32_t index = Int(args, 0);
    // argc is tested before argument 2 is read, because the argument array may end after two.
    const uint32_t fields = argc > 2 ? Flags(args, 2) : 0u;
    // One particle is the range from index to index + 1, so 5 gives [5, 6). For INT32_MAX the sum
    // would overflow, which is undefined for signed integers, so the range is left empty instead.
    if (Buffer_Standard* buffer = DataBuffer(Int(args, 1)))
        PhysicsParticle_WriteData(world, buffer, fields, index, index < INT32_MAX ? index + 1 : index);
}

// Collects the twelve settings into one struct and hands it over. The angle is passed on as given,
// unlike the ext draw's, which is converted in this file. The shape and point calls that follow
// name no group, so they depend on this call having come first.
TWL_BUILTIN(F_PhysicsParticleGroupBegin)
{
    CPhysicsWorld* world = World("physics_particle_group_begin");
    if (world == nullptr) return;
    PhysicsParticleGroupArgs group;
    group.flags = Flags(args, 0);
    group.groupFlags = Flags(args, 1);
    group.x = Real(args, 2);
    group.y = Real(args, 3);
    group.angle = Real(args, 4);
    group.vx = Real(args, 5);
    group.vy = Real(args, 6);
    group.angularVelocity = Real(args, 7);
    group.colour = Int(args, 8);
    group.alpha = Real(args, 9);
    group.strength = Real(args, 10);
    group.category = Int(args, 11);
    PhysicsParticle_BeginGroup(world, group);
}

TWL_BUILTIN(F_PhysicsParticleGroupCircle)
{
    if (CPhysicsWorld* world = World("physics_particle_group_circle"))
        PhysicsParticle_SetGroupCircle(world, Real(args, 0));
}

TWL_BUILTIN(F_PhysicsParticleGroupBox)
{
    if (CPhysicsWorld* world = World("physics_particle_group_box"))
        PhysicsParticle_SetGroupBox(world, Real(args, 0), Real(args, 1));
}

TWL_BUILTIN(F_PhysicsParticleGroupPolygon)
{
    if (CPhysicsWorld* world = World("physics_particle_group_polygon")) PhysicsParticle_SetGroupPolygon(world);
}

// Called once for each corner of a polygon group, after the group was begun.
TWL_BUILTIN(F_PhysicsParticleGroupAddPoint)
{
    if (CPhysicsWorld* world = World("physics_particle_group_add_point"))
        PhysicsParticle_AddGroupPoint(world, Real(args, 0), Real(args, 1));
}

// Closes the sequence started by the begin call and returns what PhysicsParticle_EndGroup gives.
TWL_BUILTIN(F_PhysicsParticleGroupEnd)
{
    SetReal(result, -1);
    if (CPhysicsWorld* world = World("physics_particle_group_end")) SetReal(result, PhysicsParticle_EndGroup(world));
}

TWL_BUILTIN(F_PhysicsParticleGroupJoin)
{
    if (CPhysicsWorld* world = World("physics_particle_group_join"))
        PhysicsParticle_JoinGroups(world, Int(args, 0), Int(args, 1));
}

TWL_BUILTIN(F_PhysicsParticleGroupDelete)
{
    if (CPhysicsWorld* world = World("physics_particle_group_delete")) PhysicsParticle_DeleteGroup(world, Int(args, 0));
}

TWL_BUILTIN(F_PhysicsParticleGroupCount)
{
    GroupValue<PhysicsGroupValue::kCount>(result, args, "physics_particle_group_count");
}

// The group comes first and the buffer second. As with the particle data calls, the result stays
// -1 after a write.
TWL_BUILTIN(F_PhysicsParticleGroupGetData)
{
    SetReal(result, -1);
    const CPhysicsWorld* world = World("physics_particle_group_get_data");
    if (world == nullptr) return;
    if (Buffer_Standard* buffer = DataBuffer(Int(args, 1)))
        PhysicsParticle_WriteGroupData(world, Int(args, 0), buffer, Flags(args, 2));
}

TWL_BUILTIN(F_PhysicsParticleGroupGetMass)
{
    GroupValue<PhysicsGroupValue::kMass>(result, args, "physics_particle_group_get_mass");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetInertia)
{
    GroupValue<PhysicsGroupValue::kInertia>(result, args, "physics_particle_group_get_inertia");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetCentreX)
{
    GroupValue<PhysicsGroupValue::kCentreX>(result, args, "physics_particle_group_get_centre_x");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetCentreY)
{
    GroupValue<PhysicsGroupValue::kCentreY>(result, args, "physics_particle_group_get_centre_y");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetVelX)
{
    GroupValue<PhysicsGroupValue::kVelocityX>(result, args, "physics_particle_group_get_vel_x");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetVelY)
{
    GroupValue<PhysicsGroupValue::kVelocityY>(result, args, "physics_particle_group_get_vel_y");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetAngVel)
{
    GroupValue<PhysicsGroupValue::kAngularVelocity>(result, args, "physics_particle_group_get_ang_vel");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetX)
{
    GroupValue<PhysicsGroupValue::kX>(result, args, "physics_particle_group_get_x");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetY)
{
    GroupValue<PhysicsGroupValue::kY>(result, args, "physics_particle_group_get_y");
}

TWL_BUILTIN(F_PhysicsParticleGroupGetAngle)
{
    GroupValue<PhysicsGroupValue::kAngle>(result, args, "physics_particle_group_get_angle");
}

TWL_BUILTIN(F_PhysicsParticleSetGroupFlags)
{
    if (CPhysicsWorld* world = World("physics_particle_set_group_flags"))
        PhysicsParticle_SetGroupFlags(world, Int(args, 0), Flags(args, 1));
}

TWL_BUILTIN(F_PhysicsParticleGetGroupFlags)
{
    GroupValue<PhysicsGroupValue::kFlags>(result, args, "physics_particle_get_group_flags");
}

TWL_BUILTIN(F_PhysicsParticleGetMaxCount)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World("physics_particle_max_count"))
        SetReal(result, world->m_particles.m_maxCount);
}

// The layer keeps the radius in physics units, so it is divided by the scale on the way out. With
// a scale of 0.5, a radius set as 8 is stored as 4 and read back as 8.
TWL_BUILTIN(F_PhysicsParticleGetRadius)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World("physics_particle_radius"))
        SetReal(result, world->m_particles.m_radius / world->m_scale);
}

TWL_BUILTIN(F_PhysicsParticleGetDensity)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World("physics_particle_density")) SetReal(result, world->m_particles.m_density);
}

TWL_BUILTIN(F_PhysicsParticleGetDamping)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World("physics_particle_damping")) SetReal(result, world->m_particles.m_damping);
}

TWL_BUILTIN(F_PhysicsParticleGetGravityScale)
{
    SetReal(result, -1);
    if (const CPhysicsWorld* world = World("physics_particle_gravity_scale"))
        SetReal(result, world->m_particles.m_gravityScale);
}

TWL_BUILTIN(F_PhysicsParticleSetMaxCount)
{
    if (CPhysicsWorld* world = World("physics_particle_set_max_count")) world->m_particles.m_maxCount = Int(args, 0);
}

// A radius of 0 or less, or one that is not finite, would make the neighbour grid's cells 0 wide;
// one too small for a normal float once scaled makes their inverse infinite.
TWL_BUILTIN(F_PhysicsParticleSetRadius)
{
    CPhysicsWorld* world = World("physics_particle_set_radius");
    if (world == nullptr) return;
    // Scaled before the test, since a small but valid script value can fall below the normal float
    // range once multiplied.
    const float radius = Real(args, 0) * world->m_scale;
    if (!std::isfinite(radius) || !(radius >= std::numeric_limits<float>::min())) {
        PTError("physics_particle_set_radius() - the radius must be a finite number above 0");
        return;
    }
    world->m_particles.m_radius = radius;
}

// The value is read even without a world, but FiniteSetting runs only when there is one, so a call
// raises the world error or the finite error, not both.
TWL_BUILTIN(F_PhysicsParticleSetDensity)
{
    CPhysicsWorld* world = World("physics_particle_set_density");
    const float value = Real(args, 0);
    if (world != nullptr && FiniteSetting("physics_particle_set_density", value)) world->m_particles.m_density = value;
}

TWL_BUILTIN(F_PhysicsParticleSetDamping)
{
    CPhysicsWorld* world = World("physics_particle_set_damping");
    const float value = Real(args, 0);
    if (world != nullptr && FiniteSetting("physics_particle_set_damping", value)) world->m_particles.m_damping = value;
}

// The scale is a plain factor with no unit, so it is stored without conversion; a negative one is
// accepted.
TWL_BUILTIN(F_PhysicsParticleSetGravityScale)
{
    CPhysicsWorld* world = World("physics_particle_set_gravity_scale");
    const float value = Real(args, 0);
    if (world != nullptr && FiniteSetting("physics_particle_set_gravity_scale", value))
        world->m_particles.m_gravityScale = value;
}
