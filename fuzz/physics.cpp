// Fuzz target: the physics built-ins as compiled code calls them, on the fuzz game's first room
// given a physics world: bytes decoded into calls that make fixtures with arbitrary shapes and
// points, bind them, make and destroy instances, make every kind of joint and set and read its
// values by code, apply forces, write the phy_* variables, change the world's settings and step
// it, and make particles and particle groups of any shape, flags and settings, delete them, read
// them into buffers and step them with the world. Debian's physics kit aborts on a failed assertion: no input may reach one.
// The particle layer's listener and filter are installed: every index reported or asked about
// must be a particle of the step (a trap otherwise), and the filter refuses some contacts.
//
// Each call is a byte picking the operation, then its arguments: a byte per value (small codes
// pick 0, 1, -1, halves, large, huge, not-a-number and infinities; others a float of the next
// four bytes), a byte per fixture, joint or instance (one of those made so far, or a raw id).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Error.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"
#include "script/Kit.h"
#include "sim/PhysicsWorld.h"

using namespace twl;

namespace {

// Handles to the built-ins, looked up by name, made once at namespace scope and shared by every
// input. Call takes a handle, two instances (the same one twice, or both null, in this target) and
// the script arguments. A handle added here does nothing until a case in Run, Joint or Particles
// uses it.
const Function f_physics_world_create("physics_world_create");
const Function f_physics_world_gravity("physics_world_gravity");
const Function f_physics_world_update_speed("physics_world_update_speed");
const Function f_physics_world_update_iterations("physics_world_update_iterations");
const Function f_physics_pause_enable("physics_pause_enable");
const Function f_fixture_create("physics_fixture_create");
const Function f_fixture_box("physics_fixture_set_box_shape");
const Function f_fixture_circle("physics_fixture_set_circle_shape");
const Function f_fixture_edge("physics_fixture_set_edge_shape");
const Function f_fixture_polygon("physics_fixture_set_polygon_shape");
const Function f_fixture_chain("physics_fixture_set_chain_shape");
const Function f_fixture_add_point("physics_fixture_add_point");
const Function f_fixture_bind("physics_fixture_bind");
const Function f_fixture_bind_ext("physics_fixture_bind_ext");
const Function f_fixture_delete("physics_fixture_delete");
const Function f_fixture_density("physics_fixture_set_density");
const Function f_fixture_friction("physics_fixture_set_friction");
const Function f_fixture_restitution("physics_fixture_set_restitution");
const Function f_fixture_group("physics_fixture_set_collision_group");
const Function f_fixture_sensor("physics_fixture_set_sensor");
const Function f_fixture_kinematic("physics_fixture_set_kinematic");
const Function f_fixture_linear_damping("physics_fixture_set_linear_damping");
const Function f_fixture_awake("physics_fixture_set_awake");
const Function f_instance_create_depth("instance_create_depth");
const Function f_instance_destroy("instance_destroy");
const Function f_joint_distance("physics_joint_distance_create");
const Function f_joint_rope("physics_joint_rope_create");
const Function f_joint_revolute("physics_joint_revolute_create");
const Function f_joint_prismatic("physics_joint_prismatic_create");
const Function f_joint_pulley("physics_joint_pulley_create");
const Function f_joint_wheel("physics_joint_wheel_create");
const Function f_joint_gear("physics_joint_gear_create");
const Function f_joint_weld("physics_joint_weld_create");
const Function f_joint_friction("physics_joint_friction_create");
const Function f_joint_motor("physics_joint_enable_motor");
const Function f_joint_get("physics_joint_get_value");
const Function f_joint_set("physics_joint_set_value");
const Function f_joint_delete("physics_joint_delete");
const Function f_apply_force("physics_apply_force");
const Function f_apply_impulse("physics_apply_impulse");
const Function f_apply_local_force("physics_apply_local_force");
const Function f_apply_local_impulse("physics_apply_local_impulse");
const Function f_apply_angular_impulse("physics_apply_angular_impulse");
const Function f_apply_torque("physics_apply_torque");
const Function f_mass_properties("physics_mass_properties");
const Function f_test_overlap("physics_test_overlap");
const Function f_remove_fixture("physics_remove_fixture");
const Function f_set_density("physics_set_density");
const Function f_set_friction("physics_set_friction");
const Function f_set_restitution("physics_set_restitution");
const Function f_get_density("physics_get_density");

// The particle and group built-ins, which Particles drives with both instances null.
const Function f_particle_create("physics_particle_create");
const Function f_particle_delete("physics_particle_delete");
const Function f_particle_delete_circle("physics_particle_delete_region_circle");
const Function f_particle_delete_box("physics_particle_delete_region_box");
const Function f_particle_delete_poly("physics_particle_delete_region_poly");
const Function f_particle_set_flags("physics_particle_set_flags");
const Function f_particle_set_category_flags("physics_particle_set_category_flags");
const Function f_particle_get_data("physics_particle_get_data");
const Function f_particle_get_data_particle("physics_particle_get_data_particle");
const Function f_group_begin("physics_particle_group_begin");
const Function f_group_circle("physics_particle_group_circle");
const Function f_group_box("physics_particle_group_box");
const Function f_group_polygon("physics_particle_group_polygon");
const Function f_group_add_point("physics_particle_group_add_point");
const Function f_group_end("physics_particle_group_end");
const Function f_group_join("physics_particle_group_join");
const Function f_group_delete("physics_particle_group_delete");
const Function f_group_get_data("physics_particle_group_get_data");
const Function f_group_set_flags("physics_particle_set_group_flags");
const Function f_particle_set_radius("physics_particle_set_radius");
const Function f_particle_set_density("physics_particle_set_density");
const Function f_particle_set_damping("physics_particle_set_damping");
const Function f_particle_set_gravity_scale("physics_particle_set_gravity_scale");
const Function f_particle_set_max_count("physics_particle_set_max_count");
// Support calls only: the list feeds the polygon deletion in Particles, and the buffers receive
// particle and group data.
const Function f_ds_list_create("ds_list_create");
const Function f_ds_list_add("ds_list_add");
const Function f_buffer_create("buffer_create");
// Getters of a group, each called with the group alone.
const Function kGroupGetters[] = {
    Function("physics_particle_group_count"),        Function("physics_particle_group_get_mass"),
    Function("physics_particle_group_get_inertia"),  Function("physics_particle_group_get_centre_x"),
    Function("physics_particle_group_get_centre_y"), Function("physics_particle_group_get_vel_x"),
    Function("physics_particle_group_get_vel_y"),    Function("physics_particle_group_get_ang_vel"),
    Function("physics_particle_group_get_x"),        Function("physics_particle_group_get_y"),
    Function("physics_particle_group_get_angle"),    Function("physics_particle_get_group_flags")};

// Names of the instance variables that operation 18 of Run touches. Those in kVariables are
// written; n_phy_mass and n_phy_collision_x are only read.
const Name n_phy_rotation("phy_rotation");
const Name n_phy_position_x("phy_position_x");
const Name n_phy_linear_velocity_y("phy_linear_velocity_y");
const Name n_phy_speed_x("phy_speed_x");
const Name n_phy_angular_velocity("phy_angular_velocity");
const Name n_phy_linear_damping("phy_linear_damping");
const Name n_phy_bullet("phy_bullet");
const Name n_phy_fixed_rotation("phy_fixed_rotation");
const Name n_phy_active("phy_active");
const Name n_phy_mass("phy_mass");
const Name n_phy_collision_x("phy_collision_x");

// The variables open to writing. Operation 18 takes its modulus from the array's size, so a name
// added here is reached without further change, but the bytes of saved inputs then pick different
// variables.
const Name* const kVariables[] = {&n_phy_rotation, &n_phy_position_x,       &n_phy_linear_velocity_y,
                                  &n_phy_speed_x,  &n_phy_angular_velocity, &n_phy_linear_damping,
                                  &n_phy_bullet,   &n_phy_fixed_rotation,   &n_phy_active};

// Values worth hitting often, from zero and common angles up to magnitudes near the limit of a
// float. A code below the table's length (18) is an index into it, so the table has to stay
// shorter than 200 entries or it would hide the special codes that Number tests next. Inserting an
// entry changes what existing inputs decode to.
constexpr double kCodes[] = {0, 1, -1, 0.5, 2, 8, 10, 16, 45, 90, -45, 100, 1000, 1e9, -1e9, 1e30, 1e38, -1e38};

// Reads the fuzz bytes front to back. It refers to the caller's data without copying, so the data
// must outlive it.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    // Past the end this yields 0 and does not advance, so a call whose arguments are cut short
    // still completes with zeros. Loops that read bytes must therefore have a bound of their own.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Decodes one number from one byte, or from five when the first is 240 or more. The order of
    // the tests matters: table codes first, then the three non-finite codes, then raw floats, and
    // last the small integers.
    double Number()
    {
        const uint8_t code = Byte();
        if (code < sizeof(kCodes) / sizeof(kCodes[0])) return kCodes[code];
        if (code == 200) return NAN;
        if (code == 201) return INFINITY;
        if (code == 202) return -INFINITY;
        if (code >= 240) {
            // The four bytes are taken most significant first and reinterpreted, so any float
            // pattern can come out, including denormals and not-a-number. For example 240, 3F, 80,
            // 00, 00 gives 1.0. If the input ends midway, the remaining bytes count as 0.
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) bits = (bits << 8) | Byte();
            float value;
            std::memcpy(&value, &bits, 4);
            return value;
        }
        // The codes left over, 18 to 199 and 203 to 239, become whole numbers around zero: 18
        // gives -102, 120 gives 0 and 239 gives 119.
        return double(int32_t(code) - 120);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// What the calls of one input have returned so far, kept as script numbers. Entries are only
// appended, never removed on deletion, so later calls can also be given the handle of something
// already deleted.
struct State {
    std::vector<double> fixtures, joints, instances, groups, buffers;
};

// Chooses a handle for an argument. With three made, code 7 picks index 7 % 3 = 1. Codes from 200
// up, or any code while the list is empty, fall through to Number, which reads a fresh byte, so an
// arbitrary value can stand in for a handle.
double Pick(Input& in, const std::vector<double>& made)
{
    const uint8_t code = in.Byte();
    if (!made.empty() && code < 200) return made[code % made.size()];
    return in.Number();
}

// An instance target: one made, self (-1), other (-2), all (-3), the object (0) or a number.
double TargetArg(Input& in, const State& s)
{
    const uint8_t code = in.Byte();
    // Codes 0 to 3 give -1 to -4, so one value beyond the three named above is tried as well.
    if (code < 4) return -1.0 - code;
    if (code == 4) return 0;
    // Codes 5 to 199 select among the instances made: with two of them, code 5 picks the second.
    // Before any instance exists the same codes lead to Number instead.
    if (!s.instances.empty() && code < 200) return s.instances[code % s.instances.size()];
    return in.Number();
}

Value R(double v)
{
    return Real(v);
}

// The instance a call runs as. With no instance made it returns null without using a byte. The id
// may belong to an instance already destroyed, so a caller that needs a live self has to test the
// result, as operations 11 and 18 of Run do; the others pass it on as it is.
PTObjectBase* Self(Input& in, const State& s)
{
    if (s.instances.empty()) return nullptr;
    return FindInstanceById(int32_t(s.instances[in.Byte() % s.instances.size()]));
}

// Makes one joint between two targets. Both targets, self and all eleven numbers are read before
// the byte that picks the kind, so that byte's place in the input does not depend on the kind.
void Joint(Input& in, State& s)
{
    const Value a = R(TargetArg(in, s)), b = R(TargetArg(in, s));
    PTObjectBase* self = Self(in, s);
    // Eleven is what the prismatic joint uses, the longest argument list here; the other kinds
    // leave the tail unused. Switches are derived as v > 0, which makes not-a-number count as
    // false.
    double v[11];
    for (double& value : v) value = in.Number();
    Value made;
    switch (in.Byte() % 9) {
    case 0:
        made = Call(f_joint_distance, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), Bool(v[4] > 0));
        break;
    case 1:
        made = Call(f_joint_rope, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), R(v[4]), Bool(v[5] > 0));
        break;
    case 2:
        made = Call(f_joint_revolute, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), Bool(v[4] > 0), R(v[5]),
                    R(v[6]), Bool(v[7] > 0), Bool(v[8] > 0));
        break;
    case 3:
        made = Call(f_joint_prismatic, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), R(v[4]), R(v[5]),
                    Bool(v[6] > 0), R(v[7]), R(v[8]), Bool(v[9] > 0), Bool(v[10] > 0));
        break;
    case 4:
        made = Call(f_joint_pulley, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), R(v[4]), R(v[5]), R(v[6]),
                    R(v[7]), R(v[8]), Bool(v[9] > 0));
        break;
    case 5:
        made = Call(f_joint_wheel, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), Bool(v[4] > 0), R(v[5]),
                    R(v[6]), R(v[7]), R(v[8]), Bool(v[9] > 0));
        break;
    case 6:
        // A gear is built on two existing joints, so it draws two more handles from s.joints.
        // While none have been made, both are plain numbers.
        made = Call(f_joint_gear, self, self, a, b, R(Pick(in, s.joints)), R(Pick(in, s.joints)), R(v[0]));
        break;
    case 7:
        made = Call(f_joint_weld, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), R(v[4]), Bool(v[5] > 0));
        break;
    default:
        made = Call(f_joint_friction, self, self, a, b, R(v[0]), R(v[1]), R(v[2]), R(v[3]), Bool(v[4] > 0));
        break;
    }
    // Reached only if the call returned. When it raises, the exception leaves Joint first and no
    // handle is recorded.
    s.joints.push_back(made.ToReal());
}

// A flag word: small words (the group flags), one particle flag, a mix of the particle flags, or
// any number.
double FlagArg(Input& in)
{
    const uint8_t code = in.Byte();
    if (code < 16) return double(code);
    // Codes 16 to 33 set exactly one of bits 0 to 17: code 20 gives 1 << 4 = 16.
    if (code < 34) return double(1u << (code - 16));
    if (code < 128) {
        uint32_t bits = 0;
        for (int i = 0; i < 3; ++i) bits = (bits << 8) | in.Byte();
        // Three bytes supply 24 bits and the mask keeps the low 18, the same range the single
        // flags cover. Bits outside it can come only from Number below.
        return double(bits & 0x3FFFFu);
    }
    return in.Number();
}

// The particle layer's listener and filter: each index must be a particle of the step.
struct ParticleChecks : IPhysicsParticleListener, IPhysicsParticleFilter {
    // Must be set to the current world's particles before the checks are installed, since Check
    // reads it without a null test. LLVMFuzzerTestOneInput sets it anew for each input.
    const PhysicsParticles* particles = nullptr;
    // Compares against the count at the moment of the callback, not one saved earlier, because
    // particles come and go during a run. The trap ends the process, which the fuzzer records as a
    // crash.
    void Check(int32_t index) const
    {
        if (index < 0 || index >= particles->Count()) __builtin_trap();
    }
    void BeginFixtureContact(int32_t particle, b2Fixture* fixture) override
    {
        Check(particle);
        if (fixture == nullptr) __builtin_trap();
    }
    void EndFixtureContact(int32_t particle, b2Fixture*) override { Check(particle); }
    void BeginParticleContact(int32_t a, int32_t b) override
    {
        Check(a);
        Check(b);
    }
    void EndParticleContact(int32_t a, int32_t b) override
    {
        Check(a);
        Check(b);
    }
    void ParticleDestroyed(int32_t particle) override { Check(particle); }
    bool ShouldCollide(b2Fixture* fixture, int32_t particle) override
    {
        Check(particle);
        // Fixtures on static bodies refuse particles 0, 3, 6 and so on; fixtures on other bodies
        // accept every particle. The answer depends only on the body type and the index, so a
        // given input behaves the same when replayed.
        return fixture->GetBody()->GetType() != b2_staticBody || particle % 3 != 0;
    }
    bool ShouldCollide(int32_t a, int32_t b) override
    {
        Check(a);
        Check(b);
        // Refuses a pair whose indices agree in their low two bits: 1 and 5 give 4, a multiple of
        // 4, and are refused, while 1 and 2 give 3 and may touch. The order of the pair makes no
        // difference.
        return (a ^ b) % 4 != 0;
    }
};

// One object serves as both listener and filter. It outlives every input, and only its particles
// pointer changes between them.
ParticleChecks g_particleChecks;

// The particle and group calls: shapes, flags, deletions, data into buffers and the settings.
void Particles(Input& in, State& s)
{
    switch (in.Byte() % 16) {
    case 0: {
        double v[8];
        // Flags go through FlagArg, since a plain Number would seldom land on a useful bit
        // pattern. The other seven arguments are ordinary numbers.
        v[0] = FlagArg(in);
        for (int i = 1; i < 8; ++i) v[i] = in.Number();
        Call(f_particle_create, nullptr, nullptr, R(v[0]), R(v[1]), R(v[2]), R(v[3]), R(v[4]), R(v[5]), R(v[6]),
             R(v[7]));
        break;
    }
    case 1:
        Call(f_particle_delete, nullptr, nullptr, R(in.Number()));
        break;
    case 2:
        Call(f_particle_delete_circle, nullptr, nullptr, R(in.Number()), R(in.Number()), R(in.Number()));
        break;
    case 3:
        Call(f_particle_delete_box, nullptr, nullptr, R(in.Number()), R(in.Number()), R(in.Number()), R(in.Number()));
        break;
    case 4: {
        const Value list = Call(f_ds_list_create, nullptr, nullptr);
        // From 0 to 23 values, so empty lists and odd counts occur too.
        const int values = in.Byte() % 24;
        for (int i = 0; i < values; ++i) Call(f_ds_list_add, nullptr, nullptr, list, R(in.Number()));
        // One byte in eight passes an arbitrary number where the list handle belongs. An exhausted
        // input takes that route as well, as its byte reads 0.
        Call(f_particle_delete_poly, nullptr, nullptr, (in.Byte() & 7) == 0 ? R(in.Number()) : list);
        break;
    }
    case 5:
        Call(f_particle_set_flags, nullptr, nullptr, R(in.Number()), R(FlagArg(in)));
        break;
    case 6:
        Call(f_particle_set_category_flags, nullptr, nullptr, R(in.Number()), R(FlagArg(in)));
        break;
    case 7: {
        double v[12];
        // The first two arguments are both flag words; the ten after them are plain numbers.
        v[0] = FlagArg(in);
        v[1] = FlagArg(in);
        for (int i = 2; i < 12; ++i) v[i] = in.Number();
        Call(f_group_begin, nullptr, nullptr, R(v[0]), R(v[1]), R(v[2]), R(v[3]), R(v[4]), R(v[5]), R(v[6]), R(v[7]),
             R(v[8]), R(v[9]), R(v[10]), R(v[11]));
        break;
    }
    case 8:
        Call(f_group_circle, nullptr, nullptr, R(in.Number()), R(0));
        break;
    case 9:
        Call(f_group_box, nullptr, nullptr, R(in.Number()), R(in.Number()), R(0));
        break;
    case 10:
        Call(f_group_polygon, nullptr, nullptr, R(0));
        break;
    case 11:
        Call(f_group_add_point, nullptr, nullptr, R(in.Number()), R(in.Number()), R(0));
        break;
    case 12:
        // Whatever the end call returns is kept as a group handle for cases 13 and 14.
        s.groups.push_back(Call(f_group_end, nullptr, nullptr).ToReal());
        break;
    case 13: {
        // Both handles are drawn for all four choices below, though only the join uses the second.
        // They may be equal, so joining a group to itself is possible.
        const Value a = R(Pick(in, s.groups)), b = R(Pick(in, s.groups));
        switch (in.Byte() % 4) {
        case 0:
            Call(f_group_join, nullptr, nullptr, a, b);
            break;
        case 1:
            Call(f_group_delete, nullptr, nullptr, a);
            break;
        case 2:
            Call(f_group_set_flags, nullptr, nullptr, a, R(FlagArg(in)));
            break;
        default:
            Call(kGroupGetters[in.Byte() % (sizeof(kGroupGetters) / sizeof(kGroupGetters[0]))], nullptr, nullptr, a);
            break;
        }
        break;
    }
    case 14: {
        // A buffer is made when there is none yet, and otherwise for one byte in four; the short
        // circuit means no byte is spent on the test while the list is empty. Sizes run from 0 to
        // 255 and alignments are 1, 2, 4 or 8, so a buffer can be too small for the data asked
        // for.
        if (s.buffers.empty() || (in.Byte() & 3) == 0)
            s.buffers.push_back(
                Call(f_buffer_create, nullptr, nullptr, R(in.Byte()), R(in.Byte() % 3), R(1 << (in.Byte() % 4)))
                    .ToReal());
        const Value buffer = R(Pick(in, s.buffers)), fields = R(in.Byte() % 40);
        switch (in.Byte() % 3) {
        case 0:
            Call(f_particle_get_data, nullptr, nullptr, buffer, fields);
            break;
        case 1:
            Call(f_particle_get_data_particle, nullptr, nullptr, R(in.Number()), buffer, fields);
            break;
        default:
            Call(f_group_get_data, nullptr, nullptr, R(Pick(in, s.groups)), buffer, fields);
            break;
        }
        break;
    }
    default: {
        // The world-wide particle settings, each taking one number. The modulus below is written
        // out as 5, so it has to change together with this list.
        const Function* setters[] = {&f_particle_set_radius, &f_particle_set_density, &f_particle_set_damping,
                                     &f_particle_set_gravity_scale, &f_particle_set_max_count};
        Call(*setters[in.Byte() % 5], nullptr, nullptr, R(in.Number()));
        break;
    }
    }
}

// Decodes and performs one operation. Exceptions are left to the caller, so a raise skips the rest
// of the case, including any push_back of a result.
void Run(Input& in, State& s)
{
    const uint8_t op = in.Byte();
    // Stepping (19 and 20) and the particle calls (23 and 24) own two values each, which makes
    // them twice as likely as the other operations. Changing the modulus or renumbering a case
    // gives saved inputs a different meaning.
    switch (op % 26) {
    case 0:
        s.fixtures.push_back(Call(f_fixture_create, nullptr, nullptr).ToReal());
        break;
    case 1:
        Call(f_fixture_box, nullptr, nullptr, R(Pick(in, s.fixtures)), R(in.Number()), R(in.Number()));
        break;
    case 2:
        Call(f_fixture_circle, nullptr, nullptr, R(Pick(in, s.fixtures)), R(in.Number()));
        break;
    case 3:
        Call(f_fixture_edge, nullptr, nullptr, R(Pick(in, s.fixtures)), R(in.Number()), R(in.Number()), R(in.Number()),
             R(in.Number()));
        break;
    case 4:
        Call(f_fixture_polygon, nullptr, nullptr, R(Pick(in, s.fixtures)));
        break;
    case 5:
        Call(f_fixture_chain, nullptr, nullptr, R(Pick(in, s.fixtures)), Bool((in.Byte() & 1) != 0));
        break;
    case 6:
        Call(f_fixture_add_point, nullptr, nullptr, R(Pick(in, s.fixtures)), R(in.Number()), R(in.Number()));
        break;
    case 7: {
        PTObjectBase* self = Self(in, s);
        Call(f_fixture_bind, self, self, R(Pick(in, s.fixtures)), R(TargetArg(in, s)));
        break;
    }
    case 8: {
        PTObjectBase* self = Self(in, s);
        Call(f_fixture_bind_ext, self, self, R(Pick(in, s.fixtures)), R(TargetArg(in, s)), R(in.Number()),
             R(in.Number()));
        break;
    }
    // The fixture and the value are read before the choice of setter, so the bytes line up the
    // same way for each. A choice of 7 modulo 8 goes to the kinematic call, which takes no value;
    // the rest index the seven setters, so 8 picks friction.
    case 9: {
        const Value f = R(Pick(in, s.fixtures));
        const Value v = R(in.Number());
        const Function* setters[] = {&f_fixture_density, &f_fixture_friction, &f_fixture_restitution,
                                     &f_fixture_group,   &f_fixture_sensor,   &f_fixture_linear_damping,
                                     &f_fixture_awake};
        const uint8_t which = in.Byte();
        if (which % 8 == 7)
            Call(f_fixture_kinematic, nullptr, nullptr, f);
        else
            Call(*setters[which % 7], nullptr, nullptr, f, v);
        break;
    }
    case 10:
        s.instances.push_back(
            Call(f_instance_create_depth, nullptr, nullptr, R(in.Number()), R(in.Number()), R(0), R(0)).ToReal());
        break;
    case 11: {
        PTObjectBase* self = Self(in, s);
        // The built-in is called without arguments and so acts on self, which is why a null self
        // is skipped. The id stays in s.instances for later operations to find.
        if (self != nullptr) Call(f_instance_destroy, self, self);
        break;
    }
    case 12:
        Joint(in, s);
        break;
    case 13:
        // Value codes are kept to 0 to 26 so that most bytes are not wasted on codes far out of
        // range. The joint may be of a kind the code does not suit.
        Call(f_joint_set, nullptr, nullptr, R(Pick(in, s.joints)), R(in.Byte() % 27), R(in.Number()));
        break;
    case 14:
        Call(f_joint_get, nullptr, nullptr, R(Pick(in, s.joints)), R(in.Byte() % 27));
        break;
    case 15:
        Call(f_joint_delete, nullptr, nullptr, R(Pick(in, s.joints)));
        break;
    case 16:
        Call(f_joint_motor, nullptr, nullptr, R(Pick(in, s.joints)), Bool((in.Byte() & 1) != 0));
        break;
    case 17: {
        PTObjectBase* self = Self(in, s);
        // Four numbers are read whichever call follows; the angular impulse and the torque use
        // only the first.
        const Value a = R(in.Number()), b = R(in.Number()), c = R(in.Number()), d = R(in.Number());
        switch (in.Byte() % 7) {
        case 0:
            Call(f_apply_force, self, self, a, b, c, d);
            break;
        case 1:
            Call(f_apply_impulse, self, self, a, b, c, d);
            break;
        case 2:
            Call(f_apply_local_force, self, self, a, b, c, d);
            break;
        case 3:
            Call(f_apply_local_impulse, self, self, a, b, c, d);
            break;
        case 4:
            Call(f_apply_angular_impulse, self, self, a);
            break;
        case 5:
            Call(f_apply_torque, self, self, a);
            break;
        default:
            Call(f_mass_properties, self, self, a, b, c, d);
            break;
        }
        break;
    }
    case 18: {
        PTObjectBase* self = Self(in, s);
        const Name& name = *kVariables[in.Byte() % (sizeof(kVariables) / sizeof(kVariables[0]))];
        const double value = in.Number();
        if (self != nullptr) {
            Set(self, name, R(value));
            Get(self, n_phy_mass);
            // Read as an array element with index 0 to 3, whether or not any collision has filled
            // it. Its byte is consumed only when self was found.
            Get(self, n_phy_collision_x, R(in.Byte() % 4));
        }
        break;
    }
    case 19:
    case 20: {
        const double rate = in.Number();
        const int steps = 1 + in.Byte() % 8;
        for (int i = 0; i < steps; ++i)
            PhysicsWorld_Step(Run_Room->m_physicsWorld, float(std::fmin(std::fmax(rate, -1e9), 1e9)),
                              (in.Byte() & 1) != 0);
        break;
    }
    case 21:
        switch (in.Byte() % 5) {
        case 0:
            Call(f_physics_world_update_speed, nullptr, nullptr, R(in.Number()));
            break;
        case 1:
            Call(f_physics_world_update_iterations, nullptr, nullptr, R(in.Number()));
            break;
        case 2:
            Call(f_physics_world_gravity, nullptr, nullptr, R(in.Number()), R(in.Number()));
            break;
        case 3:
            Call(f_physics_pause_enable, nullptr, nullptr, Bool((in.Byte() & 1) != 0));
            break;
        default:
            // Asks for a world again while one exists, with an arbitrary scale.
            Call(f_physics_world_create, nullptr, nullptr, R(in.Number()));
            break;
        }
        break;
    case 22: {
        PTObjectBase* self = Self(in, s);
        // A small fixture index, 0 to 3, which may lie beyond the fixtures bound to self.
        const Value index = R(in.Byte() % 4), value = R(in.Number());
        switch (in.Byte() % 5) {
        case 0:
            Call(f_set_density, self, self, index, value);
            break;
        case 1:
            Call(f_set_friction, self, self, index, value);
            break;
        case 2:
            Call(f_set_restitution, self, self, index, value);
            break;
        case 3:
            Call(f_get_density, self, self, index);
            break;
        default:
            Call(f_remove_fixture, self, self, R(TargetArg(in, s)), index);
            break;
        }
        break;
    }
    case 23:
    case 24:
        Particles(in, s);
        break;
    default: {
        PTObjectBase* self = Self(in, s);
        Call(f_test_overlap, self, self, R(in.Number()), R(in.Number()), R(in.Number()), R(TargetArg(in, s)));
        break;
    }
    }
}

} // namespace

// libFuzzer calls this once, before the first input. The inputs themselves only go through
// FuzzRunner_Restart.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzRunner_Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Together with the limit of 256 calls below, this bounds the work of one input. The test
    // comes before the restart, so an oversized input touches nothing.
    if (size > 4096) return 0;
    FuzzRunner_Restart();
    try {
        // The room needs a world before anything else: the lines below and the stepping in Run
        // dereference Run_Room->m_physicsWorld without a test. If creation raises, the input ends
        // here.
        Call(f_physics_world_create, nullptr, nullptr, R(0.1));
    } catch (const PTTWLException&) {
        return 0;
    }
    PhysicsParticles& particles = Run_Room->m_physicsWorld->m_particles;
    // The pointer is set before the object is installed, so that no callback can reach Check with
    // the particles of an earlier input.
    g_particleChecks.particles = &particles;
    particles.m_listener = &g_particleChecks;
    particles.m_filter = &g_particleChecks;
    Input in(data, size);
    // Fresh for each input, so handles from an earlier one are never picked from the lists.
    State state;
    // The end of the data is tested only between calls; a call already begun finishes on zero
    // bytes.
    for (int calls = 0; !in.Done() && calls < 256; ++calls) {
        // The try sits inside the loop so that a raise abandons one call only. The next one starts
        // decoding at the byte where the failed call stopped reading, and any other kind of
        // exception is not caught here.
        try {
            Run(in, state);
        } catch (const PTTWLException&) {
            // A refused call raises, as in a game; the catch stands for the script's handler.
        }
    }
    Fuzz_Collect();
    return 0;
}
