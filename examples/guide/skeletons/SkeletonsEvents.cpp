// The guide's skeletons (docs/guide/skeletons.md): the hero is a skeleton sprite (a skeleton's
// JSON, its atlas and the atlas's page), drawn by the draw pass in its current animation at twice
// its size. Its Create event lists the sprite's animations and starts "walk"; on frame 30 it logs
// where the animation is and the arm bone's angle, saves the frame as screen.png and ends.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_skeletons {

TWL_NAME(frames);
TWL_NAME(sprite_index);

TWL_FUNCTION(ds_list_create);
TWL_FUNCTION(ds_list_size);
TWL_FUNCTION(ds_list_find_value);
TWL_FUNCTION(ds_list_destroy);
TWL_FUNCTION(ds_map_create);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(ds_map_destroy);
TWL_FUNCTION(skeleton_animation_list);
TWL_FUNCTION(skeleton_animation_set);
TWL_FUNCTION(skeleton_animation_get);
TWL_FUNCTION(skeleton_animation_get_duration);
TWL_FUNCTION(skeleton_animation_get_frame);
TWL_FUNCTION(skeleton_bone_state_get);
TWL_FUNCTION(screen_save);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(round);
TWL_FUNCTION(game_end);

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

} // namespace guide_skeletons

using namespace guide_skeletons;

// 1 frames = 0;
// 2 var names = ds_list_create(); skeleton_animation_list(sprite_index, names);
// 3 var text = ""; for (var i = 0; i < ds_list_size(names); i++) text += " " + names[| i];
// 4 show_debug_message("skeletons: the hero's animations:" + text); ds_list_destroy(names);
// 5 skeleton_animation_set("walk");
// 6 show_debug_message("skeletons: " + skeleton_animation_get() + " lasts " + string(skeleton_animation_get_duration("walk")) + " s");
TWL_OBJECT_EVENT(obj_skeletons_hero, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    frame.Line(2);
    const Value names = Call(f_ds_list_create, self, other);
    Call(f_skeleton_animation_list, self, other, Get(self, n_sprite_index), names);
    frame.Line(3);
    Value text = ""_s;
    const int32_t count = Call(f_ds_list_size, self, other, names).ToInt32();
    for (int32_t i = 0; i < count; ++i) text = text + " "_s + Call(f_ds_list_find_value, self, other, names, Real(i));
    frame.Line(4);
    Call(f_show_debug_message, self, other, "skeletons: the hero's animations:"_s + text);
    Call(f_ds_list_destroy, self, other, names);
    frame.Line(5);
    Call(f_skeleton_animation_set, self, other, "walk"_s);
    frame.Line(6);
    Call(f_show_debug_message, self, other,
         "skeletons: "_s + Call(f_skeleton_animation_get, self, other) + " lasts "_s +
             Text(self, other, Call(f_skeleton_animation_get_duration, self, other, "walk"_s)) + " s"_s);
}

// 1 frames += 1;
// 2 if (frames == 30) {
// 3     var bone = ds_map_create(); skeleton_bone_state_get("arm", bone);
// 4     show_debug_message("skeletons: frame " + string(skeleton_animation_get_frame(0)) + " of walk, the arm at " + string(round(bone[? "angle"])) + " degrees");
// 5     ds_map_destroy(bone); screen_save("screen.png"); game_end();
// 6 }
TWL_OBJECT_EVENT(obj_skeletons_hero, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames) != Real(30)) return;
    frame.Line(3);
    const Value bone = Call(f_ds_map_create, self, other);
    Call(f_skeleton_bone_state_get, self, other, "arm"_s, bone);
    frame.Line(4);
    Call(f_show_debug_message, self, other,
         "skeletons: frame "_s + Text(self, other, Call(f_skeleton_animation_get_frame, self, other, Real(0))) +
             " of walk, the arm at "_s +
             Text(self, other, Call(f_round, self, other, Call(f_ds_map_find_value, self, other, bone, "angle"_s))) +
             " degrees"_s);
    frame.Line(5);
    Call(f_ds_map_destroy, self, other, bone);
    Call(f_screen_save, self, other, "screen.png"_s);
    Call(f_game_end, self, other);
}
