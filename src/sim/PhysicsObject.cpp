/*
 * Binds fixture records to instances as Box2D bodies and fixtures, and carries the room's forces,
 * velocities and placements to those bodies. PhysicsWorld_CreateBody makes the body on an
 * instance's first bind and adds to the same body on later ones; the index it returns is the
 * handle for the fixture getters, setters and RemoveFixture. The kit fixture points at a
 * PhysicsFilter owned by the object's fixture map, so the filter must outlive the kit fixture.
 * PhysicsObject_Destroy takes everything down in the reverse order: joints, contacts, body, then
 * the object with its filters.
 */
#include "sim/PhysicsObject.h"

#include <cmath>

#include "core/Error.h"
#include "draw/DrawShapes.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsFixture.h"
#include "sim/PhysicsJoint.h"

namespace {

constexpr float kPi = 3.1415927f;

// A null body counts as not dynamic. Callers test this before the values, so a bad number sent to
// a static or kinematic body is dropped without an error.
bool Dynamic(const b2Body* body)
{
    return body != nullptr && body->GetType() == b2_dynamicBody;
}

// The largest force, impulse, torque or point the bodies take: finite values beyond it overflow
// the kit's sums into infinities, which its tree and solver assert on.
constexpr float kLargest = 1e30f;

// The finite test has to come first: a NaN compares false with everything, so the size test alone
// would let it through.
bool FiniteAfter(const char* what, std::initializer_list<float> values)
{
    if (!PhysicsCheck_Finite(what, values)) return false;
    for (float value : values) {
        if (std::fabs(value) > kLargest) {
            PTError("%s: a value is beyond %g", what, double(kLargest));
            return false;
        }
    }
    return true;
}

// Turns (x, y) by a radians about the origin: (1, 0) turned by half of kPi becomes (0, 1). It
// takes body-local points and directions to world axes, and turns pixel offsets by an instance's
// angle.
b2Vec2 Turn(float x, float y, float a)
{
    return b2Vec2(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
}

// A shape moved far from its body loses its extent to rounding: a polygon whose hull has no area
// left (the kit asserts on it when it computes the mass), an edge or chain whose points meet.
bool ShapeKeepsItsExtent(const b2Shape* shape)
{
    // Near 1,000,000 metres neighbouring floats are 0.0625 apart, so the ends of an edge 0.02 long
    // either fall together or jump a whole step. Each shape is therefore measured after the move,
    // not before.
    switch (shape->GetType()) {
    case b2Shape::e_polygon: {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        b2Vec2 hull[b2_maxPolygonVertices];
        // The hull is computed again from the moved vertices; fewer than three points left means
        // that the polygon has become a line or a point.
        return PhysicsCheck_Hull(polygon->m_vertices, polygon->m_count, hull) >= 3;
    }
    case b2Shape::e_edge: {
        const auto* edge = static_cast<const b2EdgeShape*>(shape);
        return b2DistanceSquared(edge->m_vertex1, edge->m_vertex2) > b2_linearSlop * b2_linearSlop;
    }
    // One short link is enough to refuse the whole chain, so each vertex is measured against the
    // one before it.
    case b2Shape::e_chain: {
        const auto* chain = static_cast<const b2ChainShape*>(shape);
        for (int32 i = 1; i < chain->m_count; ++i)
            if (b2DistanceSquared(chain->m_vertices[i - 1], chain->m_vertices[i]) <= b2_linearSlop * b2_linearSlop)
                return false;
        return true;
    }
    // A circle's radius does not change with the move, so only its finiteness is tested.
    default:
        return std::isfinite(shape->m_radius);
    }
}

// The kit fixture of the definition with its shape moved by (dx, dy) metres for this one fixture;
// null (raised, nothing made) when the moved shape has lost its extent.
b2Fixture* CreateMoved(b2Body* body, const b2FixtureDef& def, b2Shape* shape, b2Vec2 moved)
{
    // The definition points at this same shape, which belongs to the fixture record. CreateFixture
    // clones it, so the shape can be moved back straight after without touching the new fixture.
    // The move back also runs on refusal, or the next bind of the record would start from a
    // displaced shape.
    PhysicsShape_Offset(shape, moved.x, moved.y);
    b2Fixture* fixture = nullptr;
    if (ShapeKeepsItsExtent(shape)) fixture = body->CreateFixture(&def);
    PhysicsShape_Offset(shape, -moved.x, -moved.y);
    if (fixture == nullptr) PTError("physics_fixture_bind_ext: the offset puts the shape beyond the kit's precision");
    return fixture;
}

} // namespace

// Null for an index that was never stored or has been removed; the density, friction and
// restitution methods rely on this to read 0 or do nothing.
b2Fixture* CPhysicsObject::FindFixture(int32_t index) const
{
    const auto found = m_fixtures.find(index);
    return found != m_fixtures.end() ? found->second.kit : nullptr;
}

// The index is used up even when nothing is stored, and the counter only rises: after 0, 1 and 2,
// with 1 removed, the next fixture gets 3. An old index held by a caller thus never comes to mean
// a newer fixture.
int32_t CPhysicsObject::AddFixture(b2Fixture* fixture, std::unique_ptr<PhysicsFilter> filter)
{
    const int32_t index = m_nextFixture++;
    if (fixture == nullptr) return index;
    // Only a fixture that hangs on this body is stored. Moving the unique_ptr leaves the filter at
    // its heap address, which the kit fixture already holds in its user data.
    for (b2Fixture* f = m_body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        if (f != fixture) continue;
        m_fixtures[index] = Fixture{fixture, std::move(filter)};
        break;
    }
    return index;
}

// False when the index is unknown or the kit world is locked in a step; in both cases nothing
// changes.
bool CPhysicsObject::RemoveFixture(CPhysicsWorld* world, int32_t index)
{
    const auto found = m_fixtures.find(index);
    if (found == m_fixtures.end() || found->second.kit == nullptr) return false;
    if (!PhysicsCheck_Unlocked(m_body->GetWorld())) return false;
    // The order matters: the world drops its contacts while the fixture pointer is still valid,
    // then the kit destroys the fixture, and the erase frees the filter last, because ending a
    // contact can still reach the fixture's user data.
    if (world != nullptr) world->ForgetFixtureContacts(found->second.kit);
    m_body->DestroyFixture(found->second.kit);
    m_fixtures.erase(found);
    return true;
}

// The point and the force are in world axes. A force gathers until the next step, while an impulse
// changes the velocity at once; both wake a sleeping body.
void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy)
{
    if (!Dynamic(m_body) || !FiniteAfter("physics_apply_force", {px, py, fx, fy})) return;
    m_body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float jx, float jy)
{
    if (!Dynamic(m_body) || !FiniteAfter("physics_apply_impulse", {px, py, jx, jy})) return;
    m_body->ApplyLinearImpulse(b2Vec2(jx, jy), b2Vec2(px, py), true);
}

// Point and force are given in the body's own axes. Both are turned by the body's angle, but only
// the point is shifted by its position, since a force is a direction.
void CPhysicsObject::ApplyLocalForce(float lx, float ly, float fx, float fy)
{
    if (!Dynamic(m_body) || !FiniteAfter("physics_apply_local_force", {lx, ly, fx, fy})) return;
    const float a = m_body->GetAngle();
    const b2Vec2 f = Turn(fx, fy, a);
    const b2Vec2 p = Turn(lx, ly, a) + m_body->GetPosition();
    // ApplyForce checks the turned values again, because turning can enlarge a component: a force
    // of (1e30, 1e30) turned by 45 degrees has a component of about 1.41e30 and is refused there.
    ApplyForce(p.x, p.y, f.x, f.y);
}

// Same conversion as ApplyLocalForce, with ApplyImpulse making the second check on the turned
// values.
void CPhysicsObject::ApplyLocalImpulse(float lx, float ly, float jx, float jy)
{
    if (!Dynamic(m_body) || !FiniteAfter("physics_apply_local_impulse", {lx, ly, jx, jy})) return;
    const float a = m_body->GetAngle();
    const b2Vec2 j = Turn(jx, jy, a);
    const b2Vec2 p = Turn(lx, ly, a) + m_body->GetPosition();
    ApplyImpulse(p.x, p.y, j.x, j.y);
}

// Changes the spin at once, with no point of application, and wakes the body.
void CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (!Dynamic(m_body) || !FiniteAfter("physics_apply_angular_impulse", {impulse})) return;
    m_body->ApplyAngularImpulse(impulse, true);
}

void CPhysicsObject::ApplyTorque(float torque)
{
    if (!Dynamic(m_body) || !FiniteAfter("physics_apply_torque", {torque})) return;
    m_body->ApplyTorque(torque, true);
}

// A static body cannot move in the kit, so a speed other than zero first makes it kinematic; a
// zero speed leaves it static. The type change is refused while the world is locked, and the
// velocity is then not set either.
void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    if (!FiniteAfter("phy_linear_velocity", {vx, vy})) return;
    const float square = vx * vx + vy * vy;
    if (square > 0.0f && m_body->GetType() == b2_staticBody) {
        if (!PhysicsCheck_Unlocked(m_body->GetWorld())) return;
        m_body->SetType(b2_kinematicBody);
    }
    if (m_body->GetType() != b2_staticBody) {
        if (square > 0.0f) m_body->SetAwake(true);
        m_body->SetLinearVelocity(b2Vec2(vx, vy));
    }
    m_body->SetAwake(true);
}

// Takes degrees and gives the kit radians: 90 becomes about 1.571. Unlike the linear setter it
// never changes the body's type, so a static body stays still.
void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    if (!FiniteAfter("phy_angular_velocity", {degreesPerSecond})) return;
    const float w = degreesPerSecond * kPi / 180.0f;
    if (m_body->GetType() != b2_staticBody) {
        if (w * w > 0.0f) m_body->SetAwake(true);
        m_body->SetAngularVelocity(w);
    }
    m_body->SetAwake(true);
}

// Moves the body at once and keeps its angle. The kit does not allow a transform to be set during
// a step, hence the lock check. The wake lets a sleeping body respond to its new surroundings.
void CPhysicsObject::SetPosition(float x, float y)
{
    if (!FiniteAfter("phy_position", {x, y}) || !PhysicsCheck_Unlocked(m_body->GetWorld())) return;
    m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
    m_body->SetAwake(true);
}

// Turns the body about its own position, from degrees to radians: 180 becomes kPi.
void CPhysicsObject::SetRotation(float degrees)
{
    if (!PhysicsCheck_Finite("phy_rotation", {degrees}) || !PhysicsCheck_Unlocked(m_body->GetWorld())) return;
    m_body->SetTransform(m_body->GetPosition(), degrees * kPi / 180.0f);
    m_body->SetAwake(true);
}

void CPhysicsObject::SetMassProperties(float mass, float cx, float cy, float inertia)
{
    if (!PhysicsCheck_Finite("physics_mass_properties", {mass, cx, cy, inertia}) ||
        !PhysicsCheck_Unlocked(m_body->GetWorld()))
        return;
    // The kit keeps a mass of 1 for one not above 0 and asserts an inertia about the centre
    // above 0 when it is given one.
    const float m = mass > 0.0f ? mass : 1.0f;
    // The inertia given is about the body's origin; the kit subtracts mass times squared distance
    // to get it about the centre. With mass 2 and centre (3, 0) it must be above 18; with mass 0,
    // taken as 1, and centre (1, 1) it must be above 2. A body with fixed rotation skips the test
    // because the kit ignores its inertia.
    if (inertia > 0.0f && !m_body->IsFixedRotation() && !(inertia - m * (cx * cx + cy * cy) > 0.0f)) {
        PTError("physics_mass_properties: the inertia must be above mass times the square of the centre's distance");
        return;
    }
    b2MassData data;
    data.mass = mass;
    data.center.Set(cx, cy);
    data.I = inertia;
    m_body->SetMassData(&data);
}

float CPhysicsObject::GetFixtureDensity(int32_t index) const
{
    const b2Fixture* f = FindFixture(index);
    return f != nullptr ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFixtureFriction(int32_t index) const
{
    const b2Fixture* f = FindFixture(index);
    return f != nullptr ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetFixtureRestitution(int32_t index) const
{
    const b2Fixture* f = FindFixture(index);
    return f != nullptr ? f->GetRestitution() : 0.0f;
}

// The zeros stand in for the two values not being set, so the shared check judges the density
// alone.
void CPhysicsObject::SetFixtureDensity(int32_t index, float value)
{
    b2Fixture* f = FindFixture(index);
    if (f == nullptr || !PhysicsCheck_Material(value, 0.0f, 0.0f) || !PhysicsCheck_Unlocked(m_body->GetWorld())) return;
    f->SetDensity(value);
    // The kit does not recompute the mass when a density changes. This call does so from all the
    // body's fixtures, and so replaces any values given through SetMassProperties.
    m_body->ResetMassData();
}

void CPhysicsObject::SetFixtureFriction(int32_t index, float value)
{
    b2Fixture* f = FindFixture(index);
    if (f == nullptr || !PhysicsCheck_Material(0.0f, value, 0.0f)) return;
    f->SetFriction(value);
}

void CPhysicsObject::SetFixtureRestitution(int32_t index, float value)
{
    b2Fixture* f = FindFixture(index);
    if (f == nullptr || !PhysicsCheck_Material(0.0f, 0.0f, value)) return;
    f->SetRestitution(value);
}

// The factor k turns metres into pixels. Edge and chain fixtures draw nothing; the joints are
// drawn last, over the outlines.
void CPhysicsObject::DrawDebug(float k) const
{
    const b2Vec2 p = m_body->GetPosition();
    const float a = m_body->GetAngle();
    for (const auto& [index, fixture] : m_fixtures) {
        const b2Shape* shape = fixture.kit->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            const float r = shape->m_radius;
            GR_Draw_Ellipse((p.x - r) * k, (p.y - r) * k, (p.x + r) * k, (p.y + r) * k, 1);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 n = polygon->m_count;
            for (int32 i = 0; i < n; ++i) {
                const b2Vec2 v1 = Turn(polygon->m_vertices[i].x, polygon->m_vertices[i].y, a) + p;
                // The remainder closes the outline: with four vertices the last line runs from 3
                // back to 0.
                const b2Vec2 v2 = Turn(polygon->m_vertices[(i + 1) % n].x, polygon->m_vertices[(i + 1) % n].y, a) + p;
                GR_Draw_Line(v1.x * k, v1.y * k, v2.x * k, v2.y * k);
            }
        }
    }
    DrawJoints(k);
}

void CPhysicsObject::DrawJoints(float k) const
{
    for (const b2JointEdge* edge = m_body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        const b2Vec2 a = joint->GetAnchorA();
        const b2Vec2 b = joint->GetAnchorB();
        const CPhysicsJoint* record = PhysicsJoint_FindByKitJoint(joint);
        // The kind comes from the joint table and not from the kit, where a rope and a distance
        // joint have the same type. A joint without a record gets 0 and draws nothing.
        const int32_t kind = record != nullptr ? record->kind : 0;
        switch (kind) {
        // A cross at the anchor, reaching 2 pixels each way whatever the scale.
        case kJointRevolute:
            GR_Draw_Line(a.x * k - 2.0f, a.y * k - 2.0f, a.x * k + 2.0f, a.y * k + 2.0f);
            GR_Draw_Line(a.x * k - 2.0f, a.y * k + 2.0f, a.x * k + 2.0f, a.y * k - 2.0f);
            break;
        case kJointPrismatic:
            GR_Draw_Line(a.x * k, a.y * k, m_body->GetPosition().x * k, m_body->GetPosition().y * k);
            break;
        case kJointDistance:
            GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k);
            break;
        case kJointPulley: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
            const b2Vec2 ga = pulley->GetGroundAnchorA();
            const b2Vec2 gb = pulley->GetGroundAnchorB();
            // The body may be either end of the pulley, so its own anchor is paired with the
            // ground anchor of the same side. The other body's rope is drawn when that body draws
            // its joints.
            const bool isA = joint->GetBodyA() == m_body;
            const b2Vec2 own = isA ? a : b;
            const b2Vec2 ground = isA ? ga : gb;
            GR_Draw_Line(own.x * k, own.y * k, ground.x * k, ground.y * k);
            GR_Draw_Line(ga.x * k, ga.y * k, gb.x * k, gb.y * k);
            break;
        }
        default:
            break;
        }
    }
}

int32_t PhysicsWorld_CreateBody(CPhysicsWorld* world, CPhysicsFixture* fixture, CInstance* instance, float ox, float oy,
                                bool offsetMovesBody)
{
    if (world == nullptr || fixture == nullptr || instance == nullptr) return -1;
    if (!fixture->BuildShape(instance)) return -1;
    if (fixture->Shape() == nullptr) {
        PTError("No fixture shape data present for %s\n", Object_GetName(instance->m_objectIndex));
        return -1;
    }
    // These checks come before any category, filter or body is made, so a refusal here leaves the
    // world and the instance as they were.
    b2World* kit = world->Kit();
    if (!PhysicsCheck_Unlocked(kit) ||
        !PhysicsCheck_Material(fixture->m_density, fixture->m_friction, fixture->m_restitution) ||
        !PhysicsCheck_Damping("physics_fixture_bind", fixture->m_linearDamping, fixture->m_angularDamping) ||
        !PhysicsCheck_Finite("physics_fixture_bind", {ox, oy, instance->m_x, instance->m_y, instance->m_imageAngle,
                                                      fixture->m_linearDamping, fixture->m_angularDamping}))
        return -1;
    // A body cannot take part in two kit worlds, so an instance already bound elsewhere is
    // refused.
    if (instance->m_physicsObject != nullptr && instance->m_physicsObject->m_world != world) {
        PTError("The instance's physics body belongs to another room's world");
        return -1;
    }
    const int32_t slot = world->AssignCollisionCategory(instance->m_objectIndex);
    auto filter = std::make_unique<PhysicsFilter>();
    if (slot >= 0) {
        filter->category = world->Category(slot).bit;
        filter->mask = world->Category(slot).mask;
    }
    filter->group = fixture->m_group;
    // Density decides first: a record with density above 0 is dynamic even when it is also marked
    // kinematic.
    const b2BodyType type = fixture->m_density > 0.0f ? b2_dynamicBody
                            : fixture->m_kinematic    ? b2_kinematicBody
                                                      : b2_staticBody;
    const float scale = world->m_scale;
    // The body's angle runs against the image angle: 90 degrees gives about -1.571 radians.
    const float a = -instance->m_imageAngle * kPi / 180.0f;
    b2FixtureDef def;
    def.shape = fixture->Shape();
    def.friction = fixture->m_friction;
    def.restitution = fixture->m_restitution;
    def.density = fixture->m_density;
    def.isSensor = fixture->m_sensor;
    // A raw pointer; ownership goes to the object in AddFixture. On the failing returns the local
    // unique_ptr frees the filter.
    def.userData.pointer = reinterpret_cast<uintptr_t>(filter.get());

    CPhysicsObject* object = instance->m_physicsObject;
    if (object == nullptr) {
        b2BodyDef body;
        body.type = type;
        body.angle = a;
        body.linearDamping = fixture->m_linearDamping;
        body.angularDamping = fixture->m_angularDamping;
        body.allowSleep = true;
        body.awake = fixture->m_awake;
        body.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        if (offsetMovesBody && (ox != 0.0f || oy != 0.0f)) {
            // The body stands at the instance minus the turned offset. Instance (100, 50), offset
            // (10, 0), scale 0.1: at image angle 0 the body is at (9, 5); at 90 the offset turns
            // to (0, -10) and the body is at (10, 6).
            const b2Vec2 t = Turn(ox, oy, a);
            body.position.Set((instance->m_x - t.x) * scale, (instance->m_y - t.y) * scale);
        } else {
            body.position.Set(instance->m_x * scale, instance->m_y * scale);
        }
        // Finite inputs can still overflow in the subtraction or the scaling, so the result is
        // tested before the kit sees it.
        if (!PhysicsCheck_Finite("physics_fixture_bind", {body.position.x, body.position.y})) return -1;
        auto made = std::make_unique<CPhysicsObject>();
        made->m_world = world;
        made->m_body = kit->CreateBody(&body);
        b2Vec2 moved(0.0f, 0.0f);
        if (!offsetMovesBody && (ox != 0.0f || oy != 0.0f)) moved = a != 0.0f ? Turn(ox, oy, a) : b2Vec2(ox, oy);
        moved *= scale;
        b2Fixture* kitFixture = CreateMoved(made->m_body, def, fixture->Shape(), moved);
        // The kit owns the new body, so it has to be destroyed by hand; the object goes with its
        // unique_ptr and the instance keeps its null pointer.
        if (kitFixture == nullptr) {
            kit->DestroyBody(made->m_body);
            return -1;
        }
        if (offsetMovesBody) {
            made->m_offsetX = ox;
            made->m_offsetY = oy;
        }
        // Starting the previous position at the current one means that the new body shows no
        // movement before its first step.
        made->m_previousX = made->m_body->GetPosition().x;
        made->m_previousY = made->m_body->GetPosition().y;
        made->m_categorySlot = slot;
        // From here the instance holds the only pointer to the object, and PhysicsObject_Destroy
        // is what deletes it.
        object = made.release();
        instance->m_physicsObject = object;
        const int32_t index = object->AddFixture(kitFixture, std::move(filter));
        world->RefreshFilters();
        return index;
    }
    // Only a body left without fixtures takes the type of the new record. Otherwise the type
    // stays: a fixture with density 1 added to a static body leaves it static. The record's
    // damping and awake setting are not applied on this path, and the offset moves the shape
    // whatever offsetMovesBody says.
    if (object->m_body->GetFixtureList() == nullptr) object->m_body->SetType(type);
    b2Vec2 moved(ox, oy);
    if (a != 0.0f) moved = Turn(ox, oy, a);
    moved *= scale;
    b2Fixture* kitFixture = CreateMoved(object->m_body, def, fixture->Shape(), moved);
    if (kitFixture == nullptr) return -1;
    return object->AddFixture(kitFixture, std::move(filter));
}

void PhysicsObject_Destroy(CPhysicsWorld* world, CInstance* instance)
{
    CPhysicsObject* object = instance != nullptr ? instance->m_physicsObject : nullptr;
    if (object == nullptr) return;
    // With no world given, the object's own is used.
    if (world == nullptr) world = object->m_world;
    if (object->m_body != nullptr && world != nullptr && object->m_world == world) {
        b2World* kit = world->Kit();
        // Deleting a joint unlinks its edge, so the list head is read afresh each time round.
        // Recorded joints go through the table, because DestroyBody would free them itself and
        // leave table rows pointing at dead joints.
        while (b2JointEdge* edge = object->m_body->GetJointList()) {
            const CPhysicsJoint* record = PhysicsJoint_FindByKitJoint(edge->joint);
            if (record != nullptr)
                PhysicsJoint_Delete(record->id);
            else
                kit->DestroyJoint(edge->joint);
        }
        // Has to precede DestroyBody, which frees the fixtures these contacts refer to.
        for (const auto& [index, fixture] : object->m_fixtures)
            if (fixture.kit != nullptr) world->ForgetFixtureContacts(fixture.kit);
        kit->DestroyBody(object->m_body);
    }
    instance->m_physicsObject = nullptr;
    delete object;
}

// A what-if test: the first instance's body is not moved, only its shapes are tried at the given
// place. Filters and sensor flags are not consulted. A missing physics object, a body without
// fixtures or a value that is not finite gives false.
bool PhysicsWorld_TestOverlap(const CInstance* instance, const CInstance* other, float x, float y, float angle)
{
    if (instance == nullptr || other == nullptr) return false;
    const CPhysicsObject* a = instance->m_physicsObject;
    const CPhysicsObject* b = other->m_physicsObject;
    if (a == nullptr || b == nullptr || a->m_body->GetFixtureList() == nullptr) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& where = b->m_body->GetTransform();
    for (const b2Fixture* fa = a->m_body->GetFixtureList(); fa != nullptr; fa = fa->GetNext())
        for (const b2Fixture* fb = b->m_body->GetFixtureList(); fb != nullptr; fb = fb->GetNext())
            if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, placed, where)) return true;
    return false;
}
