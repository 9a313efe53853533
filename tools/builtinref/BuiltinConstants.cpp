#include "BuiltinConstants.h"

#include "asset/AssetKind.h"
#include "core/IBuffer.h"
#include "layer/Layer.h"
#include "runner/world/PathQuery.h"
#include "runner/world/Event.h"

namespace {

using Constants = std::vector<BuiltinConstant>;

// name0 .. name<count - 1> from first on.
void AddNumbered(Constants& constants, const char* name, int count, double first, int from = 0)
{
    for (int i = 0; i < count; ++i) constants.push_back({name + std::to_string(from + i), first + i});
}

Constants Keys()
{
    Constants keys = {{"vk_nokey", 0},     {"vk_anykey", 1},  {"vk_backspace", 8}, {"vk_tab", 9},
                      {"vk_enter", 13},    {"vk_shift", 16},  {"vk_control", 17},  {"vk_alt", 18},
                      {"vk_pause", 19},    {"vk_escape", 27}, {"vk_space", 32},    {"vk_pageup", 33},
                      {"vk_pagedown", 34}, {"vk_end", 35},    {"vk_home", 36},     {"vk_left", 37},
                      {"vk_up", 38},       {"vk_right", 39},  {"vk_down", 40},     {"vk_printscreen", 44},
                      {"vk_insert", 45},   {"vk_delete", 46}, {"vk_lmeta", 91},    {"vk_rmeta", 92}};
    AddNumbered(keys, "vk_numpad", 10, 96);
    for (const BuiltinConstant& key : Constants{
             {"vk_multiply", 106}, {"vk_add", 107}, {"vk_subtract", 109}, {"vk_decimal", 110}, {"vk_divide", 111}})
        keys.push_back(key);
    AddNumbered(keys, "vk_f", 12, 112, 1);
    for (const BuiltinConstant& key : Constants{{"vk_lshift", 160},
                                                {"vk_rshift", 161},
                                                {"vk_lcontrol", 162},
                                                {"vk_rcontrol", 163},
                                                {"vk_lalt", 164},
                                                {"vk_ralt", 165}})
        keys.push_back(key);
    return keys;
}

Constants Gamepad()
{
    constexpr double kFirstButton = 32769; // the input layer's first pad constant
    const char* const names[] = {"gp_face1",     "gp_face2",      "gp_face3",      "gp_face4",  "gp_shoulderl",
                                 "gp_shoulderr", "gp_shoulderlb", "gp_shoulderrb", "gp_select", "gp_start",
                                 "gp_stickl",    "gp_stickr",     "gp_padu",       "gp_padd",   "gp_padl",
                                 "gp_padr",      "gp_axislh",     "gp_axislv",     "gp_axisrh", "gp_axisrv"};
    Constants pad;
    for (int i = 0; i < int(std::size(names)); ++i) pad.push_back({names[i], kFirstButton + i});
    return pad;
}

Constants Events()
{
    Constants events = {{"ev_create", EVENT_CREATE},
                        {"ev_destroy", EVENT_DESTROY},
                        {"ev_alarm", EVENT_ALARM},
                        {"ev_step", EVENT_STEP},
                        {"ev_collision", EVENT_COLLISION},
                        {"ev_keyboard", EVENT_KEYBOARD},
                        {"ev_mouse", EVENT_MOUSE},
                        {"ev_other", EVENT_OTHER},
                        {"ev_draw", EVENT_DRAW},
                        {"ev_keypress", EVENT_KEYPRESS},
                        {"ev_keyrelease", EVENT_KEYRELEASE},
                        {"ev_cleanup", EVENT_CLEANUP},
                        {"ev_gesture", EVENT_GESTURE},
                        {"ev_pre_create", EVENT_PRECREATE},
                        {"ev_step_normal", 0},
                        {"ev_step_begin", 1},
                        {"ev_step_end", 2},
                        {"ev_gui", 64},
                        {"ev_draw_begin", 72},
                        {"ev_draw_end", 73},
                        {"ev_gui_begin", 74},
                        {"ev_gui_end", 75},
                        {"ev_draw_pre", 76},
                        {"ev_draw_post", 77},
                        {"ev_outside", 0},
                        {"ev_boundary", 1},
                        {"ev_game_start", 2},
                        {"ev_game_end", 3},
                        {"ev_room_start", 4},
                        {"ev_room_end", 5},
                        {"ev_no_more_lives", 6},
                        {"ev_animation_end", 7},
                        {"ev_end_of_path", 8},
                        {"ev_no_more_health", 9}};
    AddNumbered(events, "ev_user", 16, 10);
    for (const BuiltinConstant& event : Constants{{"ev_async_web", 62},
                                                  {"ev_async_dialog", 63},
                                                  {"ev_async_web_networking", 68},
                                                  {"ev_async_save_load", 72}})
        events.push_back(event);
    return events;
}

Constants Buffers()
{
    return {{"buffer_fixed", BUFFER_FIXED},   {"buffer_grow", BUFFER_GROW},       {"buffer_wrap", BUFFER_WRAP},
            {"buffer_fast", BUFFER_FAST},     {"buffer_vbuffer", BUFFER_VBUFFER}, {"buffer_u8", BUFFER_U8},
            {"buffer_s8", BUFFER_S8},         {"buffer_u16", BUFFER_U16},         {"buffer_s16", BUFFER_S16},
            {"buffer_u32", BUFFER_U32},       {"buffer_s32", BUFFER_S32},         {"buffer_f16", BUFFER_F16},
            {"buffer_f32", BUFFER_F32},       {"buffer_f64", BUFFER_F64},         {"buffer_bool", BUFFER_BOOL},
            {"buffer_string", BUFFER_STRING}, {"buffer_u64", BUFFER_U64},         {"buffer_text", BUFFER_TEXT},
            {"buffer_seek_start", 0},         {"buffer_seek_relative", 1},        {"buffer_seek_end", 2}};
}

Constants Particles()
{
    const char* const shapes[] = {"pt_shape_pixel", "pt_shape_disk",   "pt_shape_square",    "pt_shape_line",
                                  "pt_shape_star",  "pt_shape_circle", "pt_shape_ring",      "pt_shape_sphere",
                                  "pt_shape_flare", "pt_shape_spark",  "pt_shape_explosion", "pt_shape_cloud",
                                  "pt_shape_smoke", "pt_shape_snow"};
    Constants particles;
    for (int i = 0; i < int(std::size(shapes)); ++i) particles.push_back({shapes[i], double(i)});
    for (const BuiltinConstant& constant : Constants{{"ps_shape_rectangle", 0},
                                                     {"ps_shape_ellipse", 1},
                                                     {"ps_shape_diamond", 2},
                                                     {"ps_shape_line", 3},
                                                     {"ps_distr_linear", 0},
                                                     {"ps_distr_gaussian", 1},
                                                     {"ps_distr_invgaussian", 2}})
        particles.push_back(constant);
    return particles;
}

std::vector<BuiltinConstantFamily> MakeFamilies()
{
    return {
        {"Colours",
         "Colours are 0xBBGGRR: blue in the high byte. A layer's colour (game.json, `layer_background_blend`) adds an "
         "alpha byte above them, 0xAABBGGRR (`c_gray | 0xFF000000` is opaque grey).",
         {{"c_black", 0x000000},
          {"c_white", 0xFFFFFF},
          {"c_red", 0x0000FF},
          {"c_lime", 0x00FF00},
          {"c_blue", 0xFF0000},
          {"c_yellow", 0x00FFFF},
          {"c_aqua", 0xFFFF00},
          {"c_fuchsia", 0xFF00FF},
          {"c_green", 0x008000},
          {"c_maroon", 0x000080},
          {"c_navy", 0x800000},
          {"c_olive", 0x008080},
          {"c_purple", 0x800080},
          {"c_teal", 0x808000},
          {"c_gray", 0x808080},
          {"c_dkgray", 0x404040},
          {"c_ltgray", 0xC0C0C0},
          {"c_silver", 0xC0C0C0},
          {"c_orange", 0x40A0FF}},
         true},
        {"Keys",
         "Windows virtual-key codes, whatever the platform: a letter or a digit is its upper-case character code "
         "(`ord(\"A\")`, 65).",
         Keys()},
        {"Mouse buttons",
         "For `mouse_check_button*` and the mouse events' subtypes.",
         {{"mb_any", -1}, {"mb_none", 0}, {"mb_left", 1}, {"mb_right", 2}, {"mb_middle", 3}}},
        {"Gamepad controls",
         "Buttons and axes of `gamepad_button_check*` and `gamepad_axis_value`, in the standard layout.", Gamepad()},
        {"Events",
         "The event types (game.json's `\"type\"`, `event_perform`), then the subtypes of Step, Draw and Other.",
         Events()},
        {"Asset kinds",
         "What `asset_get_type` answers.",
         {{"asset_unknown", ASSET_NONE},
          {"asset_object", ASSET_OBJECT},
          {"asset_sprite", ASSET_SPRITE},
          {"asset_sound", ASSET_SOUND},
          {"asset_room", ASSET_ROOM},
          {"asset_path", ASSET_PATH},
          {"asset_script", ASSET_SCRIPT},
          {"asset_font", ASSET_FONT},
          {"asset_timeline", ASSET_TIMELINE},
          {"asset_tiles", ASSET_TILESET},
          {"asset_shader", ASSET_SHADER},
          {"asset_sequence", ASSET_SEQUENCE},
          {"asset_animationcurve", ASSET_ANIMCURVE}}},
        {"Buffers",
         "The kinds of `buffer_create`, the element types of `buffer_write` and `buffer_read`, and the "
         "bases of `buffer_seek`.",
         Buffers()},
        {"Layer elements",
         "What `layer_get_element_type` answers.",
         {{"layerelementtype_undefined", 0},
          {"layerelementtype_background", kLayerElementBackground},
          {"layerelementtype_instance", kLayerElementInstance},
          {"layerelementtype_oldtilemap", kLayerElementOldTilemap},
          {"layerelementtype_sprite", kLayerElementSprite},
          {"layerelementtype_tilemap", kLayerElementTilemap},
          {"layerelementtype_particlesystem", kLayerElementParticles},
          {"layerelementtype_tile", kLayerElementTile},
          {"layerelementtype_sequence", kLayerElementSequence}}},
        {"Path actions",
         "What an instance does at the end of its path: the action of `path_start`, and `path_endaction`.",
         {{"path_action_stop", PATH_END_STOP},
          {"path_action_restart", PATH_END_RESTART},
          {"path_action_continue", PATH_END_CONTINUE},
          {"path_action_reverse", PATH_END_REVERSE}}},
        {"Particles",
         "The shapes of `part_type_shape`, and the region shapes and distributions of "
         "`part_emitter_region`.",
         Particles()},
    };
}

} // namespace

const std::vector<BuiltinConstantFamily>& BuiltinConstant_Families()
{
    static const std::vector<BuiltinConstantFamily> families = MakeFamilies();
    return families;
}
