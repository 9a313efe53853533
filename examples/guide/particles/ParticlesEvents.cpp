// The guide's particles (docs/guide/particles.md): a fountain on the layer "Effects", from a fixed
// random seed. Sparks (a disk shape that turns from yellow to red and fades, under gravity) die
// into blue flares drawn additively; an emitter bursts ten sparks every tenth frame and one
// burst of twenty comes at the start. The game logs the system's particle count, saves frame 20
// as screen.png and ends after frame 60, when it destroys what it made.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_particles {

TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(frames);
TWL_NAME(system);
TWL_NAME(spark);
TWL_NAME(flare);
TWL_NAME(emitter);

TWL_FUNCTION(random_set_seed);
TWL_FUNCTION(part_system_create_layer);
TWL_FUNCTION(part_system_destroy);
TWL_FUNCTION(part_type_create);
TWL_FUNCTION(part_type_destroy);
TWL_FUNCTION(part_type_shape);
TWL_FUNCTION(part_type_size);
TWL_FUNCTION(part_type_colour2);
TWL_FUNCTION(part_type_colour1);
TWL_FUNCTION(part_type_alpha2);
TWL_FUNCTION(part_type_speed);
TWL_FUNCTION(part_type_direction);
TWL_FUNCTION(part_type_gravity);
TWL_FUNCTION(part_type_life);
TWL_FUNCTION(part_type_blend);
TWL_FUNCTION(part_type_death);
TWL_FUNCTION(part_emitter_create);
TWL_FUNCTION(part_emitter_region);
TWL_FUNCTION(part_emitter_burst);
TWL_FUNCTION(part_particles_create);
TWL_FUNCTION(part_particles_count);
TWL_FUNCTION(screen_save);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

// pt_shape_disk, pt_shape_flare, ps_shape_ellipse, ps_distr_gaussian; the colours are 0xBBGGRR.
constexpr double kDisk = 1, kFlare = 8, kEllipse = 1, kGaussian = 1;
constexpr double kYellow = 0x00FFFF, kRed = 0x0000FF, kBlue = 0xFF8040;

} // namespace guide_particles

using namespace guide_particles;

//  1 random_set_seed(3); frames = 0;
//  2 system = part_system_create_layer("Effects", false);
//  3 spark = part_type_create();
//  4 part_type_shape(spark, pt_shape_disk); part_type_size(spark, 0.08, 0.16, 0, 0);
//  5 part_type_colour2(spark, c_yellow, c_red); part_type_alpha2(spark, 1, 0.3);
//  6 part_type_speed(spark, 1.5, 2.5, 0, 0); part_type_direction(spark, 70, 110, 0, 0);
//  7 part_type_gravity(spark, 0.08, 270); part_type_life(spark, 25, 40);
//  8 flare = part_type_create(); part_type_shape(flare, pt_shape_flare); part_type_size(flare, 0.1, 0.1, 0, 0);
//  9 part_type_colour1(flare, blue); part_type_blend(flare, true); part_type_life(flare, 8, 8);
// 10 part_type_death(spark, 1, flare);
// 11 emitter = part_emitter_create(system);
// 12 part_emitter_region(system, emitter, x - 6, x + 6, y - 3, y + 3, ps_shape_ellipse, ps_distr_gaussian);
// 13 part_particles_create(system, x, y, spark, 20);
TWL_OBJECT_EVENT(obj_particles_fountain, Create, 0)
{
    frame.Line(1);
    Call(f_random_set_seed, self, other, Real(3));
    Set(self, n_frames, Real(0));
    frame.Line(2);
    const Value system = Call(f_part_system_create_layer, self, other, "Effects"_s, Bool(false));
    Set(self, n_system, system);
    frame.Line(3);
    const Value spark = Call(f_part_type_create, self, other);
    Set(self, n_spark, spark);
    frame.Line(4);
    Call(f_part_type_shape, self, other, spark, Real(kDisk));
    Call(f_part_type_size, self, other, spark, Real(0.08), Real(0.16), Real(0), Real(0));
    frame.Line(5);
    Call(f_part_type_colour2, self, other, spark, Real(kYellow), Real(kRed));
    Call(f_part_type_alpha2, self, other, spark, Real(1), Real(0.3));
    frame.Line(6);
    Call(f_part_type_speed, self, other, spark, Real(1.5), Real(2.5), Real(0), Real(0));
    Call(f_part_type_direction, self, other, spark, Real(70), Real(110), Real(0), Real(0));
    frame.Line(7);
    Call(f_part_type_gravity, self, other, spark, Real(0.08), Real(270));
    Call(f_part_type_life, self, other, spark, Real(25), Real(40));
    frame.Line(8);
    const Value flare = Call(f_part_type_create, self, other);
    Set(self, n_flare, flare);
    Call(f_part_type_shape, self, other, flare, Real(kFlare));
    Call(f_part_type_size, self, other, flare, Real(0.1), Real(0.1), Real(0), Real(0));
    frame.Line(9);
    Call(f_part_type_colour1, self, other, flare, Real(kBlue));
    Call(f_part_type_blend, self, other, flare, Bool(true));
    Call(f_part_type_life, self, other, flare, Real(8), Real(8));
    frame.Line(10);
    Call(f_part_type_death, self, other, spark, Real(1), flare);
    frame.Line(11);
    const Value emitter = Call(f_part_emitter_create, self, other, system);
    Set(self, n_emitter, emitter);
    frame.Line(12);
    const Value x = Get(self, n_x), y = Get(self, n_y);
    Call(f_part_emitter_region, self, other, system, emitter, x - Real(6), x + Real(6), y - Real(3), y + Real(3),
         Real(kEllipse), Real(kGaussian));
    frame.Line(13);
    Call(f_part_particles_create, self, other, system, x, y, spark, Real(20));
}

// 1 frames += 1;
// 2 if (frames % 10 == 0) part_emitter_burst(system, emitter, spark, 10);
// 3 if (frames == 1 || frames == 20 || frames == 60) show_debug_message("particles: frame " + string(frames) + ", " + string(part_particles_count(system)) + " particles");
// 4 if (frames == 20) screen_save("screen.png");
// 5 if (frames == 60) { part_type_destroy(spark); part_type_destroy(flare); part_system_destroy(system); game_end(); }
TWL_OBJECT_EVENT(obj_particles_fountain, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    const Value frames = Get(self, n_frames);
    const Value system = Get(self, n_system);
    frame.Line(2);
    if (frames.ToInt32() % 10 == 0)
        Call(f_part_emitter_burst, self, other, system, Get(self, n_emitter), Get(self, n_spark), Real(10));
    frame.Line(3);
    if (frames == Real(1) || frames == Real(20) || frames == Real(60))
        Call(f_show_debug_message, self, other,
             "particles: frame "_s + Call(f_string, self, other, frames) + ", "_s +
                 Call(f_string, self, other, Call(f_part_particles_count, self, other, system)) + " particles"_s);
    frame.Line(4);
    if (frames == Real(20)) Call(f_screen_save, self, other, "screen.png"_s);
    frame.Line(5);
    if (frames == Real(60)) {
        Call(f_part_type_destroy, self, other, Get(self, n_spark));
        Call(f_part_type_destroy, self, other, Get(self, n_flare));
        Call(f_part_system_destroy, self, other, system);
        Call(f_game_end, self, other);
    }
}
