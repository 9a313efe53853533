#pragma once
// The names the game's scripts use: the members of its instances and records, the globals, the
// state machine's methods they call, and the links of the built-ins they call.

#include "script/Kit.h"

namespace game {

// Built-in instance variables.
TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(sprite_index);
TWL_NAME(image_index);
TWL_NAME(image_angle);
TWL_NAME(image_number);
TWL_NAME(depth);
TWL_NAME(sprite_width);
TWL_NAME(sprite_height);

// The globals of global_init; score is the runtime's own global, reached through its setter.
TWL_NAME(tower_data);
TWL_NAME(enemy_data);
TWL_NAME(gold);
TWL_NAME(score);
TWL_NAME(loss);
TWL_NAME(towers);

// The kinds: members of tower_data and enemy_data.
TWL_NAME(scorpion);
TWL_NAME(ballista);
TWL_NAME(catapault);
TWL_NAME(onager);
TWL_NAME(grunt);
TWL_NAME(mule);
TWL_NAME(brute);

// Fields of TowerData and EnemyData records (gold above); also members of the units that copy them.
TWL_NAME(name);
TWL_NAME(hp);
TWL_NAME(damage);
TWL_NAME(sprite);
TWL_NAME(attack_cooldown);
TWL_NAME(attack_frame);
TWL_NAME(projectile_speed);
TWL_NAME(knockback);
TWL_NAME(range);
TWL_NAME(x_offset);
TWL_NAME(cost);
TWL_NAME(move_speed);
TWL_NAME(attack_speed);
TWL_NAME(score_value);

// Members the units share: the methods their creators call, the machine, the hit and its flash.
TWL_NAME(initialise);
TWL_NAME(fsm);
TWL_NAME(draw_scale);
TWL_NAME(damage_timer);
TWL_NAME(alpha);
TWL_NAME(animation_end_trigger);
TWL_NAME(maxhp);
TWL_NAME(attack_damage);
TWL_NAME(data);

// Towers.
TWL_NAME(attack_speed_addition);
TWL_NAME(attack_speed_multiplier);
TWL_NAME(attack_done_trigger);
TWL_NAME(valid);
TWL_NAME(colour);
TWL_NAME(base_attack_cooldown);

// Enemies.
TWL_NAME(curveAsset);
TWL_NAME(curvePosition);
TWL_NAME(curveSpeed);
TWL_NAME(curveValue);
TWL_NAME(curveStruct);
TWL_NAME(channel);

// Projectiles.
TWL_NAME(future_x);
TWL_NAME(collision_list);
TWL_NAME(by_x); // the normal step's static comparator

// Shop buttons.
TWL_NAME(hover);
TWL_NAME(available);
TWL_NAME(type);
TWL_NAME(scale);
TWL_NAME(on_click);

// The game controller.
TWL_NAME(fade_alpha);
TWL_NAME(level);
TWL_NAME(level_timer);
TWL_NAME(timer);

// The player's weapon.
TWL_NAME(retracting_time);
TWL_NAME(retracting_speed);
TWL_NAME(retraction);
TWL_NAME(frame);
TWL_NAME(state);

// The title and loss screens.
TWL_NAME(fadeout);

// The native cursor family: its globals, the handle's one member, and the built-in variables and
// constant its set-up and handle check read.
TWL_NAME(__native_cursor_buffer);
TWL_NAME(g_native_cursor_buf);
TWL_NAME(g_native_cursor_dir);
TWL_NAME(g_native_cursor_dirs);
TWL_NAME(g_native_cursor_dirn);
TWL_NAME(__native_cursor_compat_current);
TWL_NAME(__ptr__);
TWL_NAME(working_directory);
TWL_NAME(game_save_id);
TWL_NAME(pointer_null);

// The utility scripts: the globals their files declare, the camera members screenshake sets and
// the member round_func leaves on its caller.
TWL_NAME(screenshake);
TWL_NAME(round_func);
TWL_NAME(native_cursor);
TWL_NAME(shake);
TWL_NAME(shake_time);
TWL_NAME(shake_magnitude);
TWL_NAME(shake_fade);
TWL_NAME(_output);

// Members of state structs, and the machine's methods the units call.
TWL_NAME(enter);
TWL_NAME(step);
TWL_NAME(draw);
TWL_NAME(leave);
TWL_NAME(add);
TWL_NAME(change);
TWL_NAME(get_current_state);

TWL_FUNCTION(animcurve_channel_evaluate);
TWL_FUNCTION(animcurve_get);
TWL_FUNCTION(animcurve_get_channel);
TWL_FUNCTION(array_push);
TWL_FUNCTION(array_sort);
TWL_FUNCTION(asset_get_index);
TWL_FUNCTION(audio_play_sound);
TWL_FUNCTION(audio_stop_sound);
TWL_FUNCTION(choose);
TWL_FUNCTION(clamp);
TWL_FUNCTION(collision_line_list);
TWL_FUNCTION(ds_list_clear);
TWL_FUNCTION(ds_list_create);
TWL_FUNCTION(ds_list_destroy);
TWL_FUNCTION(ds_list_find_value);
TWL_FUNCTION(ds_list_size);
TWL_FUNCTION(floor);
TWL_FUNCTION(game_end);
TWL_FUNCTION(instance_create_depth);
TWL_FUNCTION(instance_destroy);
TWL_FUNCTION(instance_exists);
TWL_FUNCTION(irandom_range);
TWL_FUNCTION(lerp);
TWL_FUNCTION(max);
TWL_FUNCTION(min);
TWL_FUNCTION(point_in_rectangle);
TWL_FUNCTION(random_range);
TWL_FUNCTION(randomise);
TWL_FUNCTION(room_goto);
TWL_FUNCTION(sprite_get_width);
TWL_FUNCTION(string);
TWL_FUNCTION(variable_struct_get);

// The weapon's and the screens' built-ins.
TWL_FUNCTION(angle_difference);
TWL_FUNCTION(audio_get_master_gain);
TWL_FUNCTION(audio_set_master_gain);
TWL_FUNCTION(audio_stop_all);
TWL_FUNCTION(is_numeric);
TWL_FUNCTION(keyboard_check_pressed);
TWL_FUNCTION(lengthdir_x);
TWL_FUNCTION(lengthdir_y);
TWL_FUNCTION(mouse_check_button_pressed);
TWL_FUNCTION(point_direction);
TWL_FUNCTION(round);

// The native cursor family's built-ins.
TWL_FUNCTION(array_create);
TWL_FUNCTION(buffer_create);
TWL_FUNCTION(buffer_exists);
TWL_FUNCTION(buffer_get_address);
TWL_FUNCTION(buffer_get_size);
TWL_FUNCTION(buffer_get_surface);
TWL_FUNCTION(buffer_read);
TWL_FUNCTION(buffer_resize);
TWL_FUNCTION(buffer_seek);
TWL_FUNCTION(buffer_tell);
TWL_FUNCTION(buffer_write);
TWL_FUNCTION(ceil);
TWL_FUNCTION(draw_clear_alpha);
TWL_FUNCTION(ds_map_destroy);
TWL_FUNCTION(ds_map_exists);
TWL_FUNCTION(filename_dir);
TWL_FUNCTION(game_get_speed);
TWL_FUNCTION(gpu_set_blendmode);
TWL_FUNCTION(gpu_set_blendmode_ext);
TWL_FUNCTION(instanceof);
TWL_FUNCTION(int64);
TWL_FUNCTION(os_get_info);
TWL_FUNCTION(parameter_string);
TWL_FUNCTION(ptr);
TWL_FUNCTION(show_error);
TWL_FUNCTION(sprite_get_height);
TWL_FUNCTION(sprite_get_number);
TWL_FUNCTION(sprite_get_speed);
TWL_FUNCTION(sprite_get_speed_type);
TWL_FUNCTION(sprite_get_xoffset);
TWL_FUNCTION(sprite_get_yoffset);
TWL_FUNCTION(string_length);
TWL_FUNCTION(string_ord_at);
TWL_FUNCTION(surface_create);
TWL_FUNCTION(surface_free);
TWL_FUNCTION(surface_get_height);
TWL_FUNCTION(surface_get_width);
TWL_FUNCTION(surface_reset_target);
TWL_FUNCTION(surface_set_target);
TWL_FUNCTION(variable_global_exists);
TWL_FUNCTION(window_handle);

// The native cursor extension's functions (game.json's "native_cursor" package).
TWL_FUNCTION(native_cursor_preinit_raw);
TWL_FUNCTION(native_cursor_check_full_path);
TWL_FUNCTION(native_cursor_create_empty_raw);
TWL_FUNCTION(native_cursor_create_from_full_path_raw);
TWL_FUNCTION(native_cursor_create_from_buffer_raw);
TWL_FUNCTION(native_cursor_add_from_full_path_raw);
TWL_FUNCTION(native_cursor_add_from_buffer_raw);
TWL_FUNCTION(native_cursor_set_raw);
TWL_FUNCTION(native_cursor_reset_raw);
TWL_FUNCTION(native_cursor_get_frame_raw);
TWL_FUNCTION(native_cursor_set_frame_raw);
TWL_FUNCTION(native_cursor_get_framerate_raw);
TWL_FUNCTION(native_cursor_set_framerate_raw);
TWL_FUNCTION(native_cursor_destroy_raw);

// The utility scripts' built-ins.
TWL_FUNCTION(frac);

} // namespace game
