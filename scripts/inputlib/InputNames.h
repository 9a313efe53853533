#pragma once
// The member names and built-in links of the input library, once each: the library's globals,
// the members and methods of its structs (binding, source, verb state, player, cursor, chord and
// combo states, gamepad, trigger effect and vibration event), and the
// runner's built-ins it calls.

#include "script/Kit.h"

namespace inputlib {

// Globals of the library.
TWL_NAME(__input_initialization_phase);
TWL_NAME(__input_frame);
TWL_NAME(__input_cleared);
TWL_NAME(__input_keyboard_allowed);
TWL_NAME(__input_mouse_allowed_on_platform);
TWL_NAME(__input_window_focus_block_mouse);
TWL_NAME(__input_pointer_index);
TWL_NAME(__input_tap_click);
TWL_NAME(__input_basic_verb_dict);
TWL_NAME(__input_chord_verb_dict);
TWL_NAME(__input_combo_verb_dict);
TWL_NAME(__input_key_name_dict);
TWL_NAME(__input_ignore_key_dict);
TWL_NAME(__input_gamepads);
TWL_NAME(__input_source_keyboard);
TWL_NAME(__input_source_mouse);
TWL_NAME(__input_source_gamepad);
TWL_NAME(__input_current_time);
TWL_NAME(__input_source_mode);
TWL_NAME(__input_previous_source_mode);
TWL_NAME(__input_players);
TWL_NAME(__input_default_player);
TWL_NAME(__input_null_binding);
TWL_NAME(__input_strict_binding_check);
TWL_NAME(__input_profile_array);
TWL_NAME(__input_default_profile_dict);
TWL_NAME(__input_all_verb_dict);
TWL_NAME(__input_all_verb_array);
TWL_NAME(__input_basic_verb_array);
TWL_NAME(__input_chord_verb_array);
TWL_NAME(__input_combo_verb_array);
TWL_NAME(__input_group_to_verbs_dict);
TWL_NAME(__input_verb_group_array);
TWL_NAME(__input_verb_to_group_dict);
TWL_NAME(__input_toggle_momentary_dict);
TWL_NAME(__input_toggle_momentary_state);
TWL_NAME(__input_cooldown_dict);
TWL_NAME(__input_cooldown_state);

// Globals the start-up makes besides those above, in the order it makes them: the debug log's
// name, the clock and window, touch and pointer, mouse capture, the binding and platform flags,
// the status records, the multiplayer parameters, the gamepad databases and types, Steam Input,
// the keyboard, the profiles, the icons; and the message of a start-up that failed.
TWL_NAME(__input_debug_log);
TWL_NAME(__input_time_source);
TWL_NAME(__input_previous_current_time);
TWL_NAME(__input_window_focus);
TWL_NAME(__input_tap_presses);
TWL_NAME(__input_tap_releases);
TWL_NAME(__input_pointer_pressed);
TWL_NAME(__input_pointer_released);
TWL_NAME(__input_pointer_pressed_index);
TWL_NAME(__input_pointer_durations);
TWL_NAME(__input_pointer_coord_space);
TWL_NAME(__input_pointer_x);
TWL_NAME(__input_pointer_y);
TWL_NAME(__input_pointer_dx);
TWL_NAME(__input_pointer_dy);
TWL_NAME(__input_pointer_moved);
TWL_NAME(__input_mouse_capture);
TWL_NAME(__input_mouse_capture_sensitivity);
TWL_NAME(__input_mouse_capture_frame);
TWL_NAME(__input_any_keyboard_binding_defined);
TWL_NAME(__input_any_mouse_binding_defined);
TWL_NAME(__input_any_gamepad_binding_defined);
TWL_NAME(__input_vibration_allowed_on_platform);
TWL_NAME(__input_cursor_verbs_valid);
TWL_NAME(__input_swap_ab);
TWL_NAME(__input_ignore_gamepad_types);
TWL_NAME(__input_players_status);
TWL_NAME(__input_gamepads_status);
TWL_NAME(__input_multiplayer_min);
TWL_NAME(__input_multiplayer_max);
TWL_NAME(__input_multiplayer_drop_down);
TWL_NAME(__input_multiplayer_allow_abort);
TWL_NAME(__input_sdl2_database);
TWL_NAME(__input_sdl2_look_up_table);
TWL_NAME(__input_simple_type_lookup);
TWL_NAME(__input_raw_type_dictionary);
TWL_NAME(__input_blacklist_dictionary);
TWL_NAME(__input_steam_switch_labels);
TWL_NAME(__input_using_steamworks);
TWL_NAME(__input_on_steam_deck);
TWL_NAME(__input_steam_handles);
TWL_NAME(__input_steam_type_to_raw);
TWL_NAME(__input_steam_type_to_name);
TWL_NAME(__input_steam_trigger_mode);
TWL_NAME(__input_keyboard_locale);
TWL_NAME(__input_keyboard_type);
TWL_NAME(__input_gamepad_motion_support);
TWL_NAME(__input_profile_dict);
TWL_NAME(__input_icons);
TWL_NAME(__input_initialization_error);

// The status records' members and the SDL2 database record's.
TWL_NAME(any_changed);
TWL_NAME(new_connections);
TWL_NAME(new_disconnections);
TWL_NAME(players);
TWL_NAME(gamepads);
TWL_NAME(by_guid);
TWL_NAME(by_vendor_product);
TWL_NAME(by_description);

// The Steam platform's functions and constants, looked up by name on the caller's self: no
// part of the program, so on this runner every lookup finds nothing.
TWL_NAME(steam_input_init);
TWL_NAME(steam_utils_is_steam_running_on_steam_deck);
TWL_NAME(steam_get_app_id);
TWL_NAME(steam_input_type_xbox_360_controller);
TWL_NAME(steam_input_type_xbox_one_controller);
TWL_NAME(steam_input_type_ps3_controller);
TWL_NAME(steam_input_type_ps4_controller);
TWL_NAME(steam_input_type_ps5_controller);
TWL_NAME(steam_input_type_steam_controller);
TWL_NAME(steam_input_type_steam_deck_controller);
TWL_NAME(steam_input_type_mobile_touch);
TWL_NAME(steam_input_type_switch_pro_controller);
TWL_NAME(steam_input_type_switch_joycon_single);
TWL_NAME(steam_input_type_switch_joycon_pair);
TWL_NAME(steam_input_sce_pad_trigger_effect_mode_off);
TWL_NAME(steam_input_sce_pad_trigger_effect_mode_feedback);
TWL_NAME(steam_input_sce_pad_trigger_effect_mode_weapon);
TWL_NAME(steam_input_sce_pad_trigger_effect_mode_vibration);

// The globals through which script files hand out their functions at start-up.
TWL_NAME(__input_axis_is_directional);
TWL_NAME(__input_trace);
TWL_NAME(__input_trace_loud);
TWL_NAME(__input_error);
TWL_NAME(__input_ensure_unique_verb_name);
TWL_NAME(__input_get_previous_time);
TWL_NAME(__input_get_time);
TWL_NAME(__input_exception_handler);
TWL_NAME(__input_keyboard_key);
TWL_NAME(__input_source_scan_for_binding);
TWL_NAME(__input_key_name_set);
TWL_NAME(input_ignore_key_remove);
TWL_NAME(input_keyboard_check);
TWL_NAME(__input_initialize);
TWL_NAME(__input_finalize_default_profiles);

// The runner's built-in variables.
TWL_NAME(os_type);
TWL_NAME(mouse_button);
TWL_NAME(keyboard_key);
TWL_NAME(keyboard_lastkey);
TWL_NAME(keyboard_lastchar);
TWL_NAME(current_time);

// A binding's data members, in the order its constructor makes them.
TWL_NAME(type);
TWL_NAME(value);
TWL_NAME(axis_negative);
TWL_NAME(__label);
TWL_NAME(__gamepad_index);
TWL_NAME(__gamepad_description);
TWL_NAME(__android_lowercase);
TWL_NAME(__threshold_min);
TWL_NAME(__threshold_max);

// The same members, as a binding's copy and its tests walk them.
inline const twl::Name* const kBindingMembers[] = {&n_type,
                                                   &n_value,
                                                   &n_axis_negative,
                                                   &n___label,
                                                   &n___gamepad_index,
                                                   &n___gamepad_description,
                                                   &n___android_lowercase,
                                                   &n___threshold_min,
                                                   &n___threshold_max};

// A binding's methods, in the order they are attached.
TWL_NAME(__set_empty);
TWL_NAME(toString);
TWL_NAME(__source_type_get);
TWL_NAME(__gamepad_set);
TWL_NAME(__gamepad_get);
TWL_NAME(__threshold_set);
TWL_NAME(__threshold_get);
TWL_NAME(__export);
TWL_NAME(__import);
TWL_NAME(__set_android_lowercase);
TWL_NAME(__duplicate);
TWL_NAME(__set_key);
TWL_NAME(__set_gamepad_axis);
TWL_NAME(__set_gamepad_button);
TWL_NAME(__set_mouse_button);
TWL_NAME(__set_mouse_wheel_down);
TWL_NAME(__set_mouse_wheel_up);
TWL_NAME(__set_label);
TWL_NAME(__get_source_type);

// Members of the records: a binding's export record, a threshold {mini, maxi}, a gamepad's
// description, an exception's long message, the raw type dictionary's type of no device.
TWL_NAME(gamepad_description);
TWL_NAME(threshold_min);
TWL_NAME(threshold_max);
TWL_NAME(mini);
TWL_NAME(maxi);
// A collision record's members.
TWL_NAME(verb);
TWL_NAME(alternate);
TWL_NAME(description);
TWL_NAME(none);
TWL_NAME(longMessage);

TWL_FUNCTION(show_error);
TWL_FUNCTION(show_message);
TWL_FUNCTION(show_question);
TWL_FUNCTION(clipboard_set_text);
TWL_FUNCTION(string);
TWL_FUNCTION(string_upper);
TWL_FUNCTION(string_lower);
TWL_FUNCTION(real);
TWL_FUNCTION(ord);
TWL_FUNCTION(chr);
TWL_FUNCTION(typeof);
TWL_FUNCTION(is_string);
TWL_FUNCTION(is_struct);
TWL_FUNCTION(is_bool);
TWL_FUNCTION(is_real);
TWL_FUNCTION(is_int32);
TWL_FUNCTION(is_int64);
TWL_FUNCTION(is_nan);
TWL_FUNCTION(is_infinity);
TWL_FUNCTION(array_create);
TWL_FUNCTION(array_length);
TWL_FUNCTION(variable_global_exists);
TWL_FUNCTION(variable_struct_remove);
TWL_FUNCTION(variable_struct_names_count);
TWL_FUNCTION(keyboard_check_pressed);
TWL_FUNCTION(keyboard_check_released);
TWL_FUNCTION(device_mouse_check_button);
TWL_FUNCTION(gamepad_is_connected);
TWL_FUNCTION(gamepad_get_description);
TWL_FUNCTION(gamepad_button_count);
TWL_FUNCTION(gamepad_axis_count);
TWL_FUNCTION(game_get_speed);
TWL_FUNCTION(display_get_width);
TWL_FUNCTION(display_get_height);
TWL_FUNCTION(array_push);
TWL_FUNCTION(array_delete);
TWL_FUNCTION(array_set);
TWL_FUNCTION(array_resize);
TWL_FUNCTION(variable_struct_get);
TWL_FUNCTION(variable_struct_get_names);
TWL_FUNCTION(instanceof);
TWL_FUNCTION(is_array);
TWL_FUNCTION(is_method);
TWL_FUNCTION(is_numeric);
TWL_FUNCTION(script_exists);
TWL_FUNCTION(script_execute);
TWL_FUNCTION(floor);
TWL_FUNCTION(is_undefined);
TWL_FUNCTION(variable_struct_exists);
TWL_FUNCTION(string_replace_all);
TWL_FUNCTION(string_digits);
TWL_FUNCTION(string_pos);
TWL_FUNCTION(date_current_datetime);
TWL_FUNCTION(date_datetime_string);
TWL_FUNCTION(time_source_create);
TWL_FUNCTION(time_source_start);
TWL_FUNCTION(time_source_stop);
TWL_FUNCTION(time_source_destroy);
TWL_FUNCTION(file_exists);
TWL_FUNCTION(environment_get_variable);
TWL_FUNCTION(os_get_info);
TWL_FUNCTION(os_get_language);
TWL_FUNCTION(os_get_region);
TWL_FUNCTION(ds_exists);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(ds_map_destroy);
TWL_FUNCTION(device_mouse_dbclick_enable);
TWL_FUNCTION(mouse_wheel_up);
TWL_FUNCTION(mouse_wheel_down);

// What the system tick, the hot-swap, the polling and the checks call besides: focus and pause,
// the pointer in its three spaces and the window, views and cameras, the keys released by hand,
// the gamepad slots and their controls.
TWL_FUNCTION(os_is_paused);
TWL_FUNCTION(io_clear);
TWL_FUNCTION(window_has_focus);
TWL_FUNCTION(window_mouse_set);
TWL_FUNCTION(window_get_x);
TWL_FUNCTION(window_get_y);
TWL_FUNCTION(window_get_width);
TWL_FUNCTION(window_get_height);
TWL_FUNCTION(display_mouse_get_x);
TWL_FUNCTION(display_mouse_get_y);
TWL_FUNCTION(display_get_gui_width);
TWL_FUNCTION(display_get_gui_height);
TWL_FUNCTION(device_mouse_x);
TWL_FUNCTION(device_mouse_y);
TWL_FUNCTION(device_mouse_x_to_gui);
TWL_FUNCTION(device_mouse_y_to_gui);
TWL_FUNCTION(device_mouse_raw_x);
TWL_FUNCTION(device_mouse_raw_y);
TWL_FUNCTION(device_mouse_check_button_pressed);
TWL_FUNCTION(device_mouse_check_button_released);
TWL_FUNCTION(point_distance);
TWL_FUNCTION(camera_get_view_x);
TWL_FUNCTION(camera_get_view_y);
TWL_FUNCTION(camera_get_view_width);
TWL_FUNCTION(camera_get_view_height);
TWL_FUNCTION(keyboard_check);
TWL_FUNCTION(keyboard_key_release);
TWL_FUNCTION(gamepad_get_device_count);
TWL_FUNCTION(gamepad_get_guid);
TWL_FUNCTION(gamepad_hat_count);
TWL_FUNCTION(gamepad_set_vibration);
TWL_FUNCTION(gamepad_button_check);
TWL_FUNCTION(gamepad_button_check_pressed);
TWL_FUNCTION(gamepad_button_value);
TWL_FUNCTION(gamepad_axis_value);
TWL_FUNCTION(clamp);
TWL_FUNCTION(abs);
TWL_FUNCTION(math_get_epsilon);

// The room's built-in variables the captured pointer's centre reads (view 0's, as a read without
// an index addresses the first view).
TWL_NAME(view_enabled);
TWL_NAME(view_visible);
TWL_NAME(view_camera);
TWL_NAME(room_width);
TWL_NAME(room_height);

// A source's members, in the order its constructor sets them, and its methods.
TWL_NAME(__source);
TWL_NAME(__gamepad);
TWL_NAME(__name);
TWL_NAME(__is_connected);
TWL_NAME(__equal_to);
TWL_NAME(__scan_for_binding);
TWL_NAME(__validate_binding);

// The gamepad's members and methods the sources and players read: its mapping (a struct from a
// control's constant, as text, to the control's mapping), the XInput flag, the outputs.
TWL_NAME(mapping_tw_to_raw);
TWL_NAME(xinput);
TWL_NAME(raw);
TWL_NAME(raw_negative);
TWL_NAME(hat_mask);
TWL_NAME(hat_mask_negative);
TWL_NAME(__vibration_left);
TWL_NAME(__vibration_right);
TWL_NAME(__vibration_received_this_frame);
TWL_NAME(__vibration_set);
TWL_NAME(__trigger_effect_apply);
TWL_NAME(index);
TWL_NAME(guid);
TWL_NAME(button_count);
TWL_NAME(axis_count);
TWL_NAME(hat_count);
TWL_NAME(__connection_time);
TWL_NAME(__value_now);
TWL_NAME(__value_before);
TWL_NAME(discover);
TWL_NAME(get_held);
TWL_NAME(get_pressed);
TWL_NAME(get_value);
TWL_NAME(get_delta);
TWL_NAME(is_axis);

// A verb state's members, in the order its constructor sets them, and its methods.
TWL_NAME(name);
TWL_NAME(__player);
TWL_NAME(__inactive);
TWL_NAME(__group_inactive);
TWL_NAME(__consumed);
TWL_NAME(previous_value);
TWL_NAME(previous_raw_analogue);
TWL_NAME(analogue);
TWL_NAME(raw_analogue);
TWL_NAME(min_threshold);
TWL_NAME(max_threshold);
TWL_NAME(force_value);
TWL_NAME(force_analogue);
TWL_NAME(previous_held);
TWL_NAME(press);
TWL_NAME(held);
TWL_NAME(release);
TWL_NAME(press_time);
TWL_NAME(held_time);
TWL_NAME(release_time);
TWL_NAME(double_press);
TWL_NAME(double_held);
TWL_NAME(double_release);
TWL_NAME(double_press_time);
TWL_NAME(double_held_time);
TWL_NAME(double_release_time);
TWL_NAME(long_press);
TWL_NAME(long_held);
TWL_NAME(long_release);
TWL_NAME(long_press_time);
TWL_NAME(long_held_time);
TWL_NAME(long_release_time);
TWL_NAME(__quick_press);
TWL_NAME(__quick_press_time);
TWL_NAME(__toggle_prev_value);
TWL_NAME(__toggle_value);
TWL_NAME(__toggle_state);
TWL_NAME(__raw_history_array);
TWL_NAME(__clear);
TWL_NAME(tick);

// A player's data members, in the order its constructor sets them.
TWL_NAME(__index);
TWL_NAME(__source_array);
TWL_NAME(__verb_state_dict);
TWL_NAME(__chord_state_dict);
TWL_NAME(__combo_state_dict);
TWL_NAME(__last_input_time);
TWL_NAME(__verb_group_state_dict);
TWL_NAME(__vibration_paused);
TWL_NAME(__vibration_strength);
TWL_NAME(__vibration_event_array);
TWL_NAME(__trigger_effect_paused);
TWL_NAME(__trigger_effect_strength);
TWL_NAME(__trigger_intercepted_left);
TWL_NAME(__trigger_intercepted_right);
TWL_NAME(__trigger_effect_left);
TWL_NAME(__trigger_effect_right);
TWL_NAME(__color);
TWL_NAME(__rebind_state);
TWL_NAME(__rebind_start_time);
TWL_NAME(__rebind_success_callback);
TWL_NAME(__rebind_failure_callback);
TWL_NAME(__rebind_source_filter);
TWL_NAME(__rebind_ignore_struct);
TWL_NAME(__rebind_allow_struct);
TWL_NAME(ignore_array);
TWL_NAME(allow_array);
TWL_NAME(__axis_thresholds_dict);
TWL_NAME(__profiles_dict);
TWL_NAME(__profile_name);
TWL_NAME(__ghost);
TWL_NAME(__connected);
TWL_NAME(__post_disconnection_tick);
TWL_NAME(__cursor);
TWL_NAME(__gyro_gamepad);
TWL_NAME(__gyro_axis_x);
TWL_NAME(__gyro_axis_y);
TWL_NAME(__gyro_sensitivity_x);
TWL_NAME(__gyro_sensitivity_y);
TWL_NAME(__gyro_screen_width);
TWL_NAME(__gyro_screen_height);
TWL_NAME(__gyro_enabled);

// A player's methods, in the order its constructor attaches them (__export and __import are the
// binding's names too).
TWL_NAME(__profile_create);
TWL_NAME(__profile_destroy);
TWL_NAME(__profile_exists);
TWL_NAME(__profile_get_array);
TWL_NAME(__profile_set);
TWL_NAME(__profile_get);
TWL_NAME(__profile_get_auto);
TWL_NAME(__profile_set_auto);
TWL_NAME(__profile_ensure);
TWL_NAME(__profile_reset_bindings);
TWL_NAME(__profile_export);
TWL_NAME(__profile_import);
TWL_NAME(__sources_clear);
TWL_NAME(__source_add);
TWL_NAME(__source_remove);
TWL_NAME(__source_contains);
TWL_NAME(__source_get_gamepad);
TWL_NAME(__sources_any_input);
TWL_NAME(__sources_validate_binding);
TWL_NAME(__binding_get);
TWL_NAME(__binding_set);
TWL_NAME(__binding_remove);
TWL_NAME(__binding_reset);
TWL_NAME(__verb_group_ensure);
TWL_NAME(__verb_group_active);
TWL_NAME(__verb_group_is_active);
TWL_NAME(__verb_ensure);
TWL_NAME(__add_chord);
TWL_NAME(__add_combo);
TWL_NAME(__axis_threshold_set);
TWL_NAME(__axis_threshold_get);
TWL_NAME(__verb_set);
TWL_NAME(__get_invalid_gamepad_bindings);
TWL_NAME(__reset);
TWL_NAME(__vibration_add_event);
TWL_NAME(__trigger_effect_set);
TWL_NAME(__trigger_effect_pause);
TWL_NAME(__motion_data_get);
TWL_NAME(__gyro_enabled_set);
TWL_NAME(tick_basic_verbs);
TWL_NAME(tick_chord_verbs);
TWL_NAME(tick_combo_verbs);
TWL_NAME(__tick_vibration);
TWL_NAME(__color_set);
TWL_NAME(__tick_binding_scan);
TWL_NAME(__binding_scan_success);
TWL_NAME(__binding_scan_failure);

// The members several structs share: the cursor's player and tick, a chord or combo state's
// name, definition and phase, a trigger effect's parameters and kind, a vibration event's force,
// outputs and tick.
TWL_NAME(__tick);
TWL_NAME(__evaluate);
TWL_NAME(__definition_struct);
TWL_NAME(__phase);
TWL_NAME(__params);
TWL_NAME(__mode_name);
TWL_NAME(__mode);
TWL_NAME(__force);
TWL_NAME(__output_left);
TWL_NAME(__output_right);

// The cursor's members, in the order its constructor sets them (__player is the verb state's
// name too), and its methods (__tick is the chord's and the combo's name too).
TWL_NAME(__prev_x);
TWL_NAME(__prev_y);
TWL_NAME(__x);
TWL_NAME(__y);
TWL_NAME(__limit_l);
TWL_NAME(__limit_t);
TWL_NAME(__limit_r);
TWL_NAME(__limit_b);
TWL_NAME(__limit_x);
TWL_NAME(__limit_y);
TWL_NAME(__limit_radius);
TWL_NAME(__elastic_x);
TWL_NAME(__elastic_y);
TWL_NAME(__elastic_strength);
TWL_NAME(__translation_active);
TWL_NAME(__translation_start_x);
TWL_NAME(__translation_start_y);
TWL_NAME(__translation_start_time);
TWL_NAME(__translation_end_x);
TWL_NAME(__translation_end_y);
TWL_NAME(__translation_end_time);
TWL_NAME(__using_mouse);
TWL_NAME(__speed);
TWL_NAME(__coord_space);
TWL_NAME(__set);
TWL_NAME(__translate);
TWL_NAME(__limit);

// The records the cursor and mouse functions hand out (input_xy's, the limit's, the elastic's and
// the capture's), the motion data the gyro reads, and what the cursor and mouse call besides.
TWL_NAME(x);
TWL_NAME(y);
TWL_NAME(left);
TWL_NAME(top);
TWL_NAME(right);
TWL_NAME(bottom);
TWL_NAME(circle_x);
TWL_NAME(circle_y);
TWL_NAME(circle_radius);
TWL_NAME(strength);
TWL_NAME(capture);
TWL_NAME(sensitivity);
TWL_NAME(acceleration_x);
TWL_NAME(acceleration_y);
TWL_NAME(acceleration_z);
TWL_NAME(angular_velocity_x);
TWL_NAME(angular_velocity_y);
TWL_NAME(angular_velocity_z);
TWL_NAME(delta_time);
TWL_FUNCTION(lerp);
TWL_FUNCTION(round);
TWL_FUNCTION(sqrt);
TWL_FUNCTION(window_get_visible_rects);

// The JSON text writer's members and methods, and what it calls besides the buffer and string
// built-ins of the databases' names.
TWL_NAME(root);
TWL_NAME(pretty);
TWL_NAME(alphabetise);
TWL_NAME(result);
TWL_NAME(buffer);
TWL_NAME(indent);
TWL_NAME(__open);
TWL_NAME(parse_struct);
TWL_NAME(parse_array);
TWL_NAME(write_value);
TWL_FUNCTION(ds_list_create);
TWL_FUNCTION(ds_list_set);
TWL_FUNCTION(ds_list_sort);
TWL_FUNCTION(ds_list_find_value);
TWL_FUNCTION(ds_list_destroy);
TWL_FUNCTION(array_pop);

// The player's settings record, the multiplayer parameters' record and the mixed motion.
TWL_NAME(profiles);
TWL_NAME(axis_thresholds);
TWL_NAME(gyro);
TWL_NAME(vibration_strength);
TWL_NAME(trigger_effect_strength);
TWL_NAME(axis_x);
TWL_NAME(axis_y);
TWL_NAME(sensitivity_x);
TWL_NAME(sensitivity_y);
TWL_NAME(min_players);
TWL_NAME(max_players);
TWL_NAME(drop_down);
TWL_NAME(__mixed_motion);

} // namespace inputlib
