// The guide's physics (docs/guide/physics.md): a room with a physics world (10 pixels a metre,
// gravity 10 downwards) holding a static floor and two boxes from their objects' physics settings
// (shape 1, a box of four points). Bodies collide only where an object has a collision event with
// the other's: the boxes have one with the floor and with each other, so they land and stack; the
// ghost ball (shape 0) has none and falls through the floor. The controller hangs a pendulum from
// a fixture bound to an instance and a revolute joint. Each box logs its first touch of the floor;
// at frame 90 every body logs where it lies and the game ends.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_physics {

TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(frames);
TWL_NAME(landed);
TWL_NAME(bob);
TWL_NAME(phy_collision_points);

TWL_FUNCTION(instance_create_depth);
TWL_FUNCTION(instance_find);
TWL_FUNCTION(instance_number);
TWL_FUNCTION(physics_fixture_create);
TWL_FUNCTION(physics_fixture_set_circle_shape);
TWL_FUNCTION(physics_fixture_set_box_shape);
TWL_FUNCTION(physics_fixture_set_density);
TWL_FUNCTION(physics_fixture_bind);
TWL_FUNCTION(physics_fixture_delete);
TWL_FUNCTION(physics_joint_revolute_create);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(round);
TWL_FUNCTION(game_end);

// The objects, by their index in game.json's list.
constexpr double kBox = 1, kGhost = 2, kAnchor = 3;

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

// "x,y", rounded to whole pixels.
Value Place(PTObjectBase* self, PTObjectBase* other, const Value& body)
{
    return Text(self, other, Call(f_round, self, other, Get(body, n_x))) + ","_s +
           Text(self, other, Call(f_round, self, other, Get(body, n_y)));
}

// A new anchor instance at (x, y) with a fixture bound to it: a box of half extents (w, h) or, when
// h is 0, a circle of radius w; of density 0 it is static.
Value Body(PTObjectBase* self, PTObjectBase* other, double x, double y, double w, double h, double density)
{
    const Value made = Call(f_instance_create_depth, self, other, Real(x), Real(y), Real(0), Real(kAnchor));
    const Value fixture = Call(f_physics_fixture_create, self, other);
    if (h > 0)
        Call(f_physics_fixture_set_box_shape, self, other, fixture, Real(w), Real(h));
    else
        Call(f_physics_fixture_set_circle_shape, self, other, fixture, Real(w));
    Call(f_physics_fixture_set_density, self, other, fixture, Real(density));
    Call(f_physics_fixture_bind, self, other, fixture, made);
    Call(f_physics_fixture_delete, self, other, fixture);
    return made;
}

} // namespace guide_physics

using namespace guide_physics;

// 1 frames = 0;
// 2 var pivot = <a static box 2 x 2 at 100,20>; bob = <a circle of radius 5, density 1, at 130,20>;
// 3 physics_joint_revolute_create(pivot, bob, 100, 20, 0, 0, false, 0, 0, false, false);
TWL_OBJECT_EVENT(obj_physics_ctl, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    frame.Line(2);
    const Value pivot = Body(self, other, 100, 20, 2, 2, 0);
    const Value bob = Body(self, other, 130, 20, 5, 0, 1);
    Set(self, n_bob, bob);
    frame.Line(3);
    Call(f_physics_joint_revolute_create, self, other, pivot, bob, Real(100), Real(20), Real(0), Real(0), Bool(false),
         Real(0), Real(0), Bool(false), Bool(false));
}

// 1 frames += 1;
// 2 if (frames == 90) {
// 3     for (var i = 0; i < instance_number(obj_physics_box); i++) show_debug_message("physics: a box rests at " + <its place>);
// 4     var ghost = instance_find(obj_physics_ghost, 0); show_debug_message("physics: the ghost fell to " + <its place>);
// 5     show_debug_message("physics: the pendulum's bob swings at " + <its place>);
// 6     game_end();
// 7 }
TWL_OBJECT_EVENT(obj_physics_ctl, EndStep, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames) != Real(90)) return;
    frame.Line(3);
    const int32_t boxes = Call(f_instance_number, self, other, Real(kBox)).ToInt32();
    for (int32_t i = 0; i < boxes; ++i) {
        const Value box = Call(f_instance_find, self, other, Real(kBox), Real(i));
        Call(f_show_debug_message, self, other, "physics: a box rests at "_s + Place(self, other, box));
    }
    frame.Line(4);
    const Value ghost = Call(f_instance_find, self, other, Real(kGhost), Real(0));
    Call(f_show_debug_message, self, other, "physics: the ghost fell to "_s + Place(self, other, ghost));
    frame.Line(5);
    Call(f_show_debug_message, self, other,
         "physics: the pendulum's bob swings at "_s + Place(self, other, Get(self, n_bob)));
    frame.Line(6);
    Call(f_game_end, self, other);
}

// 1 landed = false;
TWL_OBJECT_EVENT(obj_physics_box, Create, 0)
{
    frame.Line(1);
    Set(self, n_landed, Bool(false));
}

// 1 if (!landed) { landed = true; show_debug_message("physics: a box lands on the floor at " + <its place> + ", " + string(phy_collision_points) + " contact points"); }
TWL_OBJECT_EVENT(obj_physics_box, Collision, 0)
{
    frame.Line(1);
    if (Get(self, n_landed)) return;
    Set(self, n_landed, Bool(true));
    Call(f_show_debug_message, self, other,
         "physics: a box lands on the floor at "_s + Place(self, other, Object(self)) + ", "_s +
             Text(self, other, Get(self, n_phy_collision_points)) + " contact points"_s);
}

// 1 (boxes stack on boxes: with this event the pair collides)
TWL_OBJECT_EVENT(obj_physics_box, Collision, 1)
{}
