// The built-ins that the game's scripts call (those of its objects, the screens, the weapon and
// the native cursor family) are registered by the runner's start-up, each under its own name.

#include <gtest/gtest.h>

#include <iterator>

#include "GameTestSupport.h"
#include "core/FunctionTable.h"

namespace {

using GameBuiltins = GameTest;

// Kept in alphabetical order, one name per line, which makes a duplicate or a gap easy to spot. A
// name added or removed here also needs the count in the assertion below changed.
const char* const kGameBuiltins[] = {
    "angle_difference",
    "animcurve_channel_evaluate",
    "animcurve_get",
    "animcurve_get_channel",
    "array_create",
    "array_push",
    "array_sort",
    "asset_get_index",
    "audio_get_master_gain",
    "audio_play_sound",
    "audio_set_master_gain",
    "audio_stop_all",
    "audio_stop_sound",
    "buffer_create",
    "buffer_exists",
    "buffer_get_address",
    "buffer_get_size",
    "buffer_get_surface",
    "buffer_read",
    "buffer_resize",
    "buffer_seek",
    "buffer_tell",
    "buffer_write",
    "ceil",
    "choose",
    "clamp",
    "collision_line_list",
    "draw_clear_alpha",
    "draw_self",
    "draw_sprite",
    "draw_sprite_ext",
    "ds_list_clear",
    "ds_list_create",
    "ds_list_destroy",
    "ds_list_find_value",
    "ds_list_size",
    "ds_map_destroy",
    "ds_map_exists",
    "filename_dir",
    "floor",
    "frac",
    "game_end",
    "game_get_speed",
    "gpu_set_blendmode",
    "gpu_set_blendmode_ext",
    "instance_create_depth",
    "instance_destroy",
    "instance_exists",
    "instanceof",
    "int64",
    "irandom_range",
    "is_numeric",
    "keyboard_check_pressed",
    "lengthdir_x",
    "lengthdir_y",
    "lerp",
    "max",
    "min",
    "mouse_check_button_pressed",
    "os_get_info",
    "parameter_string",
    "point_direction",
    "point_in_rectangle",
    "ptr",
    "random_range",
    "randomise",
    "room_goto",
    "round",
    "shader_reset",
    "shader_set",
    "show_error",
    "sprite_get_height",
    "sprite_get_number",
    "sprite_get_speed",
    "sprite_get_speed_type",
    "sprite_get_width",
    "sprite_get_xoffset",
    "sprite_get_yoffset",
    "string",
    "string_length",
    "string_ord_at",
    "surface_create",
    "surface_free",
    "surface_get_height",
    "surface_get_width",
    "surface_reset_target",
    "surface_set_target",
    "variable_global_exists",
    "variable_struct_get",
    "window_handle",
};
// Catches a lost comma at compile time: adjacent string literals join, so "ceil" "choose" without
// one would become the single entry "ceilchoose" and leave 89 names.
static_assert(std::size(kGameBuiltins) == 90);

// Looks up names only, without calling anything, so it says nothing about a built-in's arguments
// or results. The fixture's set-up has to come first, as the lookup depends on what start-up
// registered.
TEST_F(GameBuiltins, EveryBuiltInTheGameCallsIsRegistered)
{
    // Index 0 counts as found; only a negative result fails. EXPECT rather than ASSERT lets the
    // loop go on, so one run reports every absent name.
    for (const char* name : kGameBuiltins) EXPECT_GE(Function_FindBuiltin(name), 0) << name;
}

} // namespace
