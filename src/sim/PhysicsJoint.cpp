/*
 * Creates, tunes, reads and destroys kit joints behind integer ids. PhysicsJoint_CreateKind checks
 * its input, fills a kit definition and hands it to Enter, which makes the joint, files a record
 * and writes the id into the joint's user data, so that lookup works in both directions. The table
 * owns the records and the kit world owns the joints, so a delete has to end both, the kit joint
 * first. Spring settings live in the record, because the kit keeps only the stiffness and damping
 * derived from them. A gear points at the two joints it couples and must be destroyed before them.
 */
#include "sim/PhysicsJoint.h"

#include <cmath>
#include <map>
#include <memory>

#include "core/Error.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "sim/PhysicsChecks.h"
#include "sim/PhysicsWorld.h"

namespace {

constexpr float kPi = 3.1415927f;
// How far a springing distance joint may stretch, in metres.
constexpr float kSpringReach = 1e6f;
// Targets from here up are instance ids, smaller ones from 0 are object indices.
constexpr int32_t kFirstInstanceId = 100000;

struct JointTable {
    // By id, so that a walk meets joints in the order they were made.
    std::map<int32_t, std::unique_ptr<CPhysicsJoint>> records;
    // Raised before use, so ids start at 1 and a joint whose user data is 0 matches no record.
    int32_t lastId = 0;
};

JointTable& Table()
{
    static JointTable table;
    return table;
}

// The kit does not simulate sleeping bodies, so a changed motor would show no effect until
// something else woke them.
void WakeBoth(b2Joint* joint)
{
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

// A distance joint springs at a frequency above 0 (between the kit's slop and no upper limit) and
// is rigid at its length otherwise.
void ApplyDistanceSpring(CPhysicsJoint* record)
{
    auto* joint = static_cast<b2DistanceJoint*>(record->kit);
    // Read before the limits change; the rigid branch pins both of them to this value.
    const float length = joint->GetLength();
    if (record->frequency > 0.0f) {
        float stiffness = 0.0f, damping = 0.0f;
        // The kit derives both values from the bodies' combined mass. Two dynamic bodies of 2 kg
        // count as 1 kg, so a frequency of 1 gives a stiffness of about 39.5, and with a damping
        // ratio of 0.5 a damping of about 6.28.
        b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
        // The maximum goes up first because the kit clamps the minimum to it. The minimum of 0
        // then ends at the kit's slop.
        joint->SetMaxLength(kSpringReach);
        joint->SetMinLength(0.0f);
        joint->SetStiffness(stiffness);
        joint->SetDamping(damping);
    } else {
        joint->SetStiffness(0.0f);
        joint->SetDamping(0.0f);
        // The order matters, as the kit never lets the maximum fall below the minimum. Going from
        // a length of 5 to 3, a minimum still at 5 would hold the maximum at 5; dropping it first
        // lets the maximum reach 3, and then the minimum rises to meet it.
        joint->SetMinLength(0.0f);
        joint->SetMaxLength(length);
        joint->SetMinLength(length);
    }
}

// At a frequency of 0 or less both values are 0, which for a wheel means no suspension spring: the
// wheel slides freely along its axis.
void ApplyWheelSpring(CPhysicsJoint* record)
{
    auto* joint = static_cast<b2WheelJoint*>(record->kit);
    float stiffness = 0.0f, damping = 0.0f;
    if (record->frequency > 0.0f)
        b2LinearStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// The same zeros mean the opposite for a weld: the kit treats a stiffness of 0 as fully rigid. The
// angular helper is used because a weld springs in rotation, so the bodies' inertia counts and not
// their mass.
void ApplyWeldSpring(CPhysicsJoint* record)
{
    auto* joint = static_cast<b2WeldJoint*>(record->kit);
    float stiffness = 0.0f, damping = 0.0f;
    if (record->frequency > 0.0f)
        b2AngularStiffness(stiffness, damping, record->frequency, record->dampingRatio, joint->GetBodyA(),
                           joint->GetBodyB());
    joint->SetStiffness(stiffness);
    joint->SetDamping(damping);
}

// Expects a definition that has passed its checks and a world that is not stepping, since the
// result of CreateJoint is used at once. The joint exists in the kit and in the table when this
// returns.
int32_t Enter(CPhysicsWorld* world, const b2JointDef& def, int32_t kind)
{
    auto record = std::make_unique<CPhysicsJoint>();
    record->world = world;
    record->kit = world->Kit()->CreateJoint(&def);
    record->kind = kind;
    record->id = ++Table().lastId;
    // This link lets PhysicsJoint_FindByKitJoint get from a kit joint back to its record.
    record->kit->GetUserData().pointer = uintptr_t(record->id);
    // Copied out because record is empty after the move on the next line.
    const int32_t id = record->id;
    Table().records[id] = std::move(record);
    return id;
}

} // namespace

// Answers the new joint's id, or -1 with nothing created. Missing worlds or bodies, unknown kinds
// and unusable gear joints give -1 without an error; the other refusals raise one.
int32_t PhysicsJoint_CreateKind(CPhysicsWorld* world, int32_t kind, b2Body* a, b2Body* b, const PhysicsJointParams& p,
                                int32_t gearJoint1, int32_t gearJoint2)
{
    if (world == nullptr || a == nullptr || b == nullptr) return -1;
    b2World* kit = world->Kit();
    if (!PhysicsCheck_Unlocked(kit)) return -1;
    // The kit asserts that a joint's bodies differ, and a joint cannot span two worlds.
    if (a == b || a->GetWorld() != kit || b->GetWorld() != kit) {
        PTError("A joint needs two different bodies of the current room's world");
        return -1;
    }
    // All the numbers are tested whatever the kind, so a bad value refuses the joint even in a
    // field this kind does not read.
    if (!PhysicsCheck_Finite("physics_joint_create", {p.x1, p.y1, p.x2, p.y2, p.gx1, p.gy1, p.gx2, p.gy2, p.lower,
                                                      p.upper, p.maxMotor, p.motorSpeed, p.frequency, p.dampingRatio,
                                                      p.ratio, p.length, p.reference, p.maxForce, p.maxTorque}))
        return -1;
    // Metres per pixel: at a scale of 0.1 an anchor at pixel 50 lies at 5 metres.
    const float s = world->m_scale;
    // Creating a joint does not wake its bodies in the kit, so a resting pair would ignore the new
    // joint.
    a->SetAwake(true);
    b->SetAwake(true);
    switch (kind) {
    case kJointDistance: {
        b2DistanceJointDef def;
        // The length comes from the distance between the anchors. Pixels (0,0) and (30,40) at a
        // scale of 0.1 give 5 metres.
        def.Initialize(a, b, b2Vec2(p.x1 * s, p.y1 * s), b2Vec2(p.x2 * s, p.y2 * s));
        def.collideConnected = p.collide;
        const int32_t id = Enter(world, def, kind);
        ApplyDistanceSpring(PhysicsJoint_Find(id));
        return id;
    }
    // A rope is a distance joint without a spring, free between 0 and its maximum length. The
    // fields are set by hand because Initialize would take the length from the anchors, while a
    // rope's is given: 200 pixels at a scale of 0.1 allow 20 metres.
    case kJointRope: {
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        def.localAnchorA = a->GetLocalPoint(b2Vec2(p.x1 * s, p.y1 * s));
        def.localAnchorB = b->GetLocalPoint(b2Vec2(p.x2 * s, p.y2 * s));
        def.maxLength = p.length * s;
        def.minLength = 0.0f;
        def.length = def.maxLength;
        def.collideConnected = p.collide;
        return Enter(world, def, kind);
    }
    case kJointRevolute: {
        if (!PhysicsCheck_Limits("physics_joint_revolute_create", p.lower, p.upper)) return -1;
        b2RevoluteJointDef def;
        def.Initialize(a, b, b2Vec2(p.x1 * s, p.y1 * s));
        // Limits arrive in degrees and the kit wants radians: 90 becomes about 1.571.
        def.lowerAngle = p.lower * kPi / 180.0f;
        def.upperAngle = p.upper * kPi / 180.0f;
        def.enableLimit = p.limit;
        def.maxMotorTorque = p.maxMotor;
        def.motorSpeed = p.motorSpeed;
        def.enableMotor = p.motor;
        def.collideConnected = p.collide;
        return Enter(world, def, kind);
    }
    case kJointPrismatic: {
        if (!PhysicsCheck_Limits("physics_joint_prismatic_create", p.lower, p.upper)) return -1;
        b2PrismaticJointDef def;
        // The second vector is the axis, a direction, so it is not scaled as the anchor is.
        def.Initialize(a, b, b2Vec2(p.x1 * s, p.y1 * s), b2Vec2(p.x2, p.y2));
        // These limits are distances along the axis, so they take the world scale and not the
        // degree conversion.
        def.lowerTranslation = p.lower * s;
        def.upperTranslation = p.upper * s;
        def.enableLimit = p.limit;
        def.maxMotorForce = p.maxMotor;
        def.motorSpeed = p.motorSpeed;
        def.enableMotor = p.motor;
        def.collideConnected = p.collide;
        return Enter(world, def, kind);
    }
    case kJointPulley: {
        // The first test mirrors the kit's own assertion on the ratio and also refuses tiny
        // positive values such as 1e-8; the second refuses negative ones.
        if (!(std::fabs(p.ratio) > b2_epsilon) || !(p.ratio > 0.0f)) {
            PTError("physics_joint_pulley_create: the ratio must be above 0");
            return -1;
        }
        b2PulleyJointDef def;
        // Initialize expects world positions, so the body anchors go through each body's
        // transform. The ground anchors are world positions already and only need scaling.
        def.Initialize(a, b, b2Vec2(p.gx1 * s, p.gy1 * s), b2Vec2(p.gx2 * s, p.gy2 * s),
                       b2Mul(a->GetTransform(), b2Vec2(p.x1, p.y1)), b2Mul(b->GetTransform(), b2Vec2(p.x2, p.y2)),
                       p.ratio);
        def.collideConnected = p.collide;
        return Enter(world, def, kind);
    }
    case kJointWheel: {
        b2WheelJointDef def;
        def.Initialize(a, b, b2Vec2(p.x1 * s, p.y1 * s), b2Vec2(p.x2, p.y2));
        def.enableMotor = p.motor;
        def.maxMotorTorque = p.maxMotor;
        def.motorSpeed = p.motorSpeed;
        def.collideConnected = p.collide;
        const int32_t id = Enter(world, def, kind);
        CPhysicsJoint* record = PhysicsJoint_Find(id);
        // The spring settings must be in the record before ApplyWheelSpring reads them, and the
        // record exists only after Enter.
        record->frequency = p.frequency;
        record->dampingRatio = p.dampingRatio;
        ApplyWheelSpring(record);
        return id;
    }
    case kJointWeld: {
        b2WeldJointDef def;
        def.Initialize(a, b, b2Vec2(p.x1 * s, p.y1 * s));
        // Replaces the angle that Initialize took from the bodies' present rotation. The sign is
        // turned as well: 45 degrees becomes about -0.785 radians.
        def.referenceAngle = -p.reference * kPi / 180.0f;
        def.collideConnected = p.collide;
        const int32_t id = Enter(world, def, kind);
        CPhysicsJoint* record = PhysicsJoint_Find(id);
        record->frequency = p.frequency;
        record->dampingRatio = p.dampingRatio;
        record->weldReference = def.referenceAngle;
        ApplyWeldSpring(record);
        return id;
    }
    case kJointFriction: {
        if (!PhysicsCheck_Maximum("physics_joint_friction_create", p.maxForce) ||
            !PhysicsCheck_Maximum("physics_joint_friction_create", p.maxTorque))
            return -1;
        b2FrictionJointDef def;
        def.Initialize(a, b, b2Vec2(p.x1 * s, p.y1 * s));
        def.maxForce = p.maxForce;
        def.maxTorque = p.maxTorque;
        def.collideConnected = p.collide;
        return Enter(world, def, kind);
    }
    case kJointGear: {
        const CPhysicsJoint* j1 = PhysicsJoint_Find(gearJoint1);
        const CPhysicsJoint* j2 = PhysicsJoint_Find(gearJoint2);
        if (j1 == nullptr || j2 == nullptr) return -1;
        // The kit's gear accepts only these two kinds and asserts on others.
        const auto usable = [](const CPhysicsJoint* j) {
            return j->kind == kJointRevolute || j->kind == kJointPrismatic;
        };
        if (!usable(j1) || !usable(j2) || j1->world != world || j2->world != world) return -1;
        b2GearJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        // The gear keeps these raw pointers for its whole life, which is why both delete functions
        // remove gears first.
        def.joint1 = j1->kit;
        def.joint2 = j2->kit;
        def.ratio = p.ratio;
        // Fixed to false for gears; p.collide is not read here.
        def.collideConnected = false;
        return Enter(world, def, kind);
    }
    default:
        return -1;
    }
}

// The pointer belongs to the table and is good until that joint is deleted; an unknown id gives
// null.
CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    const auto found = Table().records.find(id);
    return found != Table().records.end() ? found->second.get() : nullptr;
}

CPhysicsJoint* PhysicsJoint_FindByKitJoint(const b2Joint* joint)
{
    if (joint == nullptr) return nullptr;
    CPhysicsJoint* record = PhysicsJoint_Find(int32_t(const_cast<b2Joint*>(joint)->GetUserData().pointer));
    // The id alone is not proof: user data could hold a number that belongs to another record, so
    // the record must point back at this very joint.
    return record != nullptr && record->kit == joint ? record : nullptr;
}

// False for an unknown id, and false with an error while the world steps; in both cases nothing is
// removed. Deleting a revolute or prismatic joint also ends the ids of the gears built on it.
bool PhysicsJoint_Delete(int32_t id)
{
    auto& records = Table().records;
    const auto found = records.find(id);
    if (found == records.end()) return false;
    CPhysicsJoint* record = found->second.get();
    if (!PhysicsCheck_Unlocked(record->world->Kit())) return false;
    // A gear over this joint would be left holding it: the gears go first.
    if (record->kind == kJointRevolute || record->kind == kJointPrismatic) {
        for (auto it = records.begin(); it != records.end();) {
            CPhysicsJoint* gear = it->second.get();
            // Stepping on first keeps the walk valid, as erasing from a map only invalidates the
            // iterator of the erased entry.
            ++it;
            if (gear->kind != kJointGear) continue;
            auto* kitGear = static_cast<b2GearJoint*>(gear->kit);
            if (kitGear->GetJoint1() == record->kit || kitGear->GetJoint2() == record->kit) {
                // Copied because the erase below frees the record that holds it.
                const int32_t gearId = gear->id;
                gear->world->Kit()->DestroyJoint(gear->kit);
                records.erase(gearId);
            }
        }
    }
    // The kit joint goes first, while the record that names it and its world still exists.
    record->world->Kit()->DestroyJoint(record->kit);
    records.erase(id);
    return true;
}

// Kinds without a motor are left alone, without an error and without waking their bodies.
void PhysicsJoint_EnableMotor(CPhysicsJoint* record, bool on)
{
    switch (record->kind) {
    case kJointRevolute:
        WakeBoth(record->kit);
        static_cast<b2RevoluteJoint*>(record->kit)->EnableMotor(on);
        break;
    case kJointPrismatic:
        WakeBoth(record->kit);
        static_cast<b2PrismaticJoint*>(record->kit)->EnableMotor(on);
        break;
    case kJointWheel:
        WakeBoth(record->kit);
        static_cast<b2WheelJoint*>(record->kit)->EnableMotor(on);
        break;
    default:
        break;
    }
}

// Reads one value by its code. A kind that does not have the value, or an unknown code, answers 0,
// which a caller cannot tell from a real 0.
float PhysicsJoint_GetValue(const CPhysicsJoint* record, int32_t code)
{
    b2Joint* joint = record->kit;
    const float s = record->world->m_scale;
    const CPhysicsWorld* current = PhysicsWorld_Current();
    const float currentStep = current != nullptr ? 1.0f / float(current->m_updateSpeed) : 0.0f;
    const float ownStep = 1.0f / float(record->world->m_updateSpeed);
    const int32_t kind = record->kind;
    const auto revolute = [joint] { return static_cast<b2RevoluteJoint*>(joint); };
    const auto prismatic = [joint] { return static_cast<b2PrismaticJoint*>(joint); };
    const auto wheel = [joint] { return static_cast<b2WheelJoint*>(joint); };
    const auto pulley = [joint] { return static_cast<b2PulleyJoint*>(joint); };
    const auto friction = [joint] { return static_cast<b2FrictionJoint*>(joint); };
    switch (code) {
    case 0:
        // Positions and lengths are divided by the scale to get back to pixels: 5 metres at a
        // scale of 0.1 read as 50.
        return joint->GetAnchorA().x / s;
    case 1:
        return joint->GetAnchorA().y / s;
    case 2:
        return joint->GetAnchorB().x / s;
    case 3:
        return joint->GetAnchorB().y / s;
    case 4:
        return joint->GetReactionForce(currentStep).x;
    case 5:
        return joint->GetReactionForce(currentStep).y;
    case 6:
        return joint->GetReactionTorque(currentStep);
    case 7:
        if (kind == kJointRevolute) return revolute()->GetMotorSpeed();
        if (kind == kJointPrismatic) return prismatic()->GetMotorSpeed();
        if (kind == kJointWheel) return wheel()->GetMotorSpeed();
        return 0.0f;
    case 8:
        if (kind == kJointRevolute) return revolute()->GetJointAngle();
        if (kind == kJointWeld) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0.0f;
    case 9:
        if (kind == kJointRevolute) return revolute()->GetMotorTorque(ownStep);
        if (kind == kJointWheel) return wheel()->GetMotorTorque(ownStep);
        return 0.0f;
    case 10:
        if (kind == kJointRevolute) return revolute()->GetMaxMotorTorque();
        if (kind == kJointWheel) return wheel()->GetMaxMotorTorque();
        return 0.0f;
    case 11:
        if (kind == kJointPrismatic) return prismatic()->GetJointTranslation() / s;
        if (kind == kJointWheel) return wheel()->GetJointTranslation() / s;
        return 0.0f;
    case 12:
        if (kind == kJointPrismatic) return prismatic()->GetJointSpeed();
        if (kind == kJointWheel)
            return joint->GetBodyB()->GetAngularVelocity() - joint->GetBodyA()->GetAngularVelocity();
        return 0.0f;
    case 13:
        return kind == kJointPrismatic ? prismatic()->GetMotorForce(ownStep) : 0.0f;
    case 14:
        return kind == kJointPrismatic ? prismatic()->GetMaxMotorForce() : 0.0f;
    // One code serves two kinds: the length of a distance joint, or the first side of a pulley,
    // whose second side is code 16.
    case 15:
        if (kind == kJointDistance) return static_cast<b2DistanceJoint*>(joint)->GetLength() / s;
        if (kind == kJointPulley) return pulley()->GetLengthA() / s;
        return 0.0f;
    case 16:
        return kind == kJointPulley ? pulley()->GetLengthB() / s : 0.0f;
    case 17:
        // Read from the record, since the kit joint could only give the derived stiffness and
        // damping.
        return kind == kJointDistance || kind == kJointWheel || kind == kJointWeld ? record->dampingRatio : 0.0f;
    case 18:
        return kind == kJointDistance || kind == kJointWheel || kind == kJointWeld ? record->frequency : 0.0f;
    case 19:
        // Back from radians to degrees, the unit in which the limits were given.
        return kind == kJointRevolute ? revolute()->GetLowerLimit() * 180.0f / kPi : 0.0f;
    case 20:
        return kind == kJointRevolute ? revolute()->GetUpperLimit() * 180.0f / kPi : 0.0f;
    case 21:
        return kind == kJointRevolute && revolute()->IsLimitEnabled() ? 1.0f : 0.0f;
    case 22:
        return kind == kJointRope ? static_cast<b2DistanceJoint*>(joint)->GetMaxLength() / s : 0.0f;
    case 23:
        return kind == kJointFriction ? friction()->GetMaxTorque() : 0.0f;
    case 24:
        return kind == kJointFriction ? friction()->GetMaxForce() : 0.0f;
    default:
        return 0.0f;
    }
}

// Codes without a case here, and kinds that lack the value, are passed over without an error. A
// value that is not finite is refused before anything changes.
void PhysicsJoint_SetValue(CPhysicsJoint* record, int32_t code, float value)
{
    if (!PhysicsCheck_Finite("physics_joint_set_value", {value})) return;
    b2Joint* joint = record->kit;
    const int32_t kind = record->kind;
    switch (code) {
    case 7:
        if (kind == kJointRevolute || kind == kJointPrismatic || kind == kJointWheel) WakeBoth(joint);
        if (kind == kJointRevolute) static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(value);
        if (kind == kJointPrismatic) static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(value);
        if (kind == kJointWheel) static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(value);
        break;
    case 10:
        if (kind == kJointRevolute || kind == kJointWheel) WakeBoth(joint);
        if (kind == kJointRevolute) static_cast<b2RevoluteJoint*>(joint)->SetMaxMotorTorque(value);
        if (kind == kJointWheel) static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(value);
        break;
    case 14:
        if (kind != kJointPrismatic) break;
        WakeBoth(joint);
        static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(value);
        break;
    case 15:
        if (kind != kJointDistance) break;
        static_cast<b2DistanceJoint*>(joint)->SetLength(value);
        // Moves the length limits along with the new length; without this a rigid joint would keep
        // holding the old one.
        ApplyDistanceSpring(record);
        break;
    case 17:
    case 18:
        if (kind != kJointDistance && kind != kJointWheel && kind != kJointWeld) break;
        (code == 17 ? record->dampingRatio : record->frequency) = value;
        // Both settings feed the derived values, so everything is worked out again. With a
        // combined mass of 1 kg and a ratio of 0.5, raising the frequency from 1 to 2 takes the
        // stiffness from about 39.5 to 157.9 and the damping from 6.28 to 12.57.
        if (kind == kJointDistance) ApplyDistanceSpring(record);
        if (kind == kJointWheel) ApplyWheelSpring(record);
        if (kind == kJointWeld) ApplyWeldSpring(record);
        break;
    case 19:
    case 20: {
        if (kind != kJointRevolute) break;
        auto* revolute = static_cast<b2RevoluteJoint*>(joint);
        // Only one limit changes; the other is read back, already in radians, because the kit sets
        // them as a pair.
        const float lower = code == 19 ? value * kPi / 180.0f : revolute->GetLowerLimit();
        const float upper = code == 20 ? value * kPi / 180.0f : revolute->GetUpperLimit();
        // The order of two calls matters to a script. To go from 0..45 to 60..90 degrees the upper
        // limit must be set first: a lower limit of 60 against the old 45 is refused and the joint
        // keeps its limits.
        if (!PhysicsCheck_Limits("physics_joint_set_value", lower, upper)) break;
        revolute->SetLimits(lower, upper);
        break;
    }
    case 21:
        // The number stands for a switch: 1 turns the limit on and 0 turns it off, matching what
        // the getter answers.
        if (kind == kJointRevolute) static_cast<b2RevoluteJoint*>(joint)->EnableLimit(value > 0.5f);
        break;
    case 22:
        if (kind == kJointRope) static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
        break;
    case 23:
        // The kind is tested first, so a negative value for another kind of joint raises nothing.
        if (kind == kJointFriction && PhysicsCheck_Maximum("physics_joint_set_value", value))
            static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        break;
    case 24:
        if (kind == kJointFriction && PhysicsCheck_Maximum("physics_joint_set_value", value))
            static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        break;
    default:
        break;
    }
}

// Calls into the kit world for each joint, so it must run while that world still exists.
void PhysicsJoint_DeleteWorldJoints(CPhysicsWorld* world)
{
    auto& records = Table().records;
    // Gears first: they hold the joints they couple.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = records.begin(); it != records.end();) {
            CPhysicsJoint* record = it->second.get();
            // The first pass takes only this world's gears and the second takes whatever is left
            // of it; joints of other worlds stay in the table.
            if (record->world == world && (pass == 1 || record->kind == kJointGear)) {
                world->Kit()->DestroyJoint(record->kit);
                it = records.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Drops the records without a DestroyJoint call, so the kit joints are left to their worlds. The
// id counter is not reset.
void PhysicsJoints_FreeAll()
{
    Table().records.clear();
}

// Resolves a script's target: -1 is self, -2 is other, 100003 is looked up as an instance id, and
// 7 gives the first instance listed for object 7. Other negative numbers, and indices past the
// last object, give null, so callers must be ready for it.
CInstance* Physics_FindJointInstance(int32_t target, CInstance* self, CInstance* other)
{
    if (target == -1) return self;
    if (target == -2) return other;
    if (target >= kFirstInstanceId) return FindInstanceById(target);
    if (target < 0 || target >= Object_Count()) return nullptr;
    const CObject* object = Object_Find(target);
    return object != nullptr ? object->m_ownInstances.First() : nullptr;
}
