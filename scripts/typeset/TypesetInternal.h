#pragma once
// What the text library's files share: the member names, statics and built-in links its scripts
// use, the message table (every fixed text of the library stands once), and the small forms its
// scripts repeat.
//
// Invariants of the library:
// - It keeps no global state of its own: everything it shares is a singleton, made by a getter on
//   its first call, held in a static of that getter and the same on every later call. Users copy
//   the reference into their own statics on their first call.
// - Containers that users hold that way are emptied in place and never replaced: TypesetCacheState's
//   seven registries, the animation parameter array, the maps.
// - The library holds its text elements through one keep-alive list (TypesetCacheState's
//   __ecache_array) and everything else through weak references; vertex buffers, which the
//   collector does not reclaim, are deleted by the page that made them, by the per-frame sweep
//   once their page is gone, or by typeset_flush_everything.
// - __gc_vbuff_refs and __gc_vbuff_ids are parallel: entry i of one belongs to entry i of the other.
// - Start-up runs once (__typeset_initialize's static _initialized); it starts one frame-unit time
//   source of period 1 that never ends, whose callback runs __typeset_tick once per game step.
// - Every font is one record (__typeset_class_font) in the one registry map by name. A kerning map
//   or source sprite that records share is held by a count on the records' prototype; its last
//   holder frees it. A destroyed record holds kDestroyedId where its structures stood.

#include "script/Kit.h"
#include "typeset/TypesetConfig.h"

namespace typeset {

using namespace twl::literals;

// TypesetState's members, in the order its struct literal sets them.
TWL_NAME(__frames);
TWL_NAME(__default_font);
TWL_NAME(__blink_on_duration);
TWL_NAME(__blink_off_duration);
TWL_NAME(__blink_time_offset);
TWL_NAME(__standard_anim_desync);
TWL_NAME(__standard_anim_desync_to_default);
TWL_NAME(__standard_anim_default);
TWL_NAME(__msdf_anim_desync);
TWL_NAME(__msdf_anim_desync_to_default);
TWL_NAME(__msdf_anim_default);
TWL_NAME(__msdf_thickness_offset);

// TypesetCacheState's registries, in the order its struct literal sets them.
TWL_NAME(__mcache_dict);
TWL_NAME(__mcache_name_array);
TWL_NAME(__ecache_dict);
TWL_NAME(__ecache_array);
TWL_NAME(__ecache_name_array);
TWL_NAME(__gc_vbuff_refs);
TWL_NAME(__gc_vbuff_ids);

// Members of text elements, pages and weak references that the collector and the flush use.
TWL_NAME(__last_drawn);
TWL_NAME(__cache_name);
TWL_NAME(__flushed);
TWL_NAME(__flush);
TWL_NAME(ref);

// Statics, by the names the scripts declare them under.
TWL_NAME(_struct);
TWL_NAME(_map);
TWL_NAME(_array);
TWL_NAME(_buffer);
TWL_NAME(_typeset_state);
TWL_NAME(_cache_state);
TWL_NAME(_ecache_list_index);
TWL_NAME(_ecache_name_index);
TWL_NAME(_mcache_name_index);
TWL_NAME(_vbuff_index);
TWL_NAME(_ecache_array);
TWL_NAME(_ecache_dict);
TWL_NAME(_cache_name_memo);
TWL_NAME(_ecache_name_array);
TWL_NAME(_mcache_dict);
TWL_NAME(_mcache_name_array);
TWL_NAME(_gc_vbuff_refs);
TWL_NAME(_gc_vbuff_ids);
TWL_NAME(_os_is_paused);
TWL_NAME(_initialized);
TWL_NAME(_font_directory);
TWL_NAME(_font_data_map);
TWL_NAME(_colours);
TWL_NAME(_colors_struct);
TWL_NAME(_lcg);
TWL_NAME(_anim_properties);
TWL_NAME(_macros_map);

// The colour table's members, in the order its struct literal sets them.
TWL_NAME(c_aqua);
TWL_NAME(c_black);
TWL_NAME(c_blue);
TWL_NAME(c_dkgray);
TWL_NAME(c_dkgrey);
TWL_NAME(c_fuchsia);
TWL_NAME(c_gray);
TWL_NAME(c_green);
TWL_NAME(c_grey);
TWL_NAME(c_lime);
TWL_NAME(c_ltgray);
TWL_NAME(c_ltgrey);
TWL_NAME(c_maroon);
TWL_NAME(c_navy);
TWL_NAME(c_olive);
TWL_NAME(c_orange);
TWL_NAME(c_purple);
TWL_NAME(c_red);
TWL_NAME(c_silver);
TWL_NAME(c_teal);
TWL_NAME(c_white);
TWL_NAME(c_yellow);
TWL_NAME(c_coquelicot);
TWL_NAME(c_smaragdine);
TWL_NAME(c_xanadu);
TWL_NAME(c_amaranth);

// The globals that hold the library's functions as method values (each file's global script
// sets its own), in the order the files bind them.
TWL_NAME(__typeset_initialize);
TWL_NAME(__typeset_trace);
TWL_NAME(__typeset_loud);
TWL_NAME(__typeset_error);
TWL_NAME(__typeset_get_font_directory);
TWL_NAME(__typeset_get_font_data);
TWL_NAME(__typeset_process_colour);
TWL_NAME(__typeset_random);
TWL_NAME(__typeset_array_find_index);
TWL_NAME(__typeset_asset_is_krutidev);
TWL_NAME(__typeset_buffer_read_unicode);
TWL_NAME(__typeset_buffer_peek_unicode);
TWL_NAME(__typeset_buffer_write_unicode);
TWL_NAME(__typeset_image_speed_get);
TWL_NAME(__typeset_matrix_inverse);
TWL_NAME(__typeset_get_state);
TWL_NAME(__typeset_get_cache_state);
TWL_NAME(__typeset_tick);
TWL_NAME(typeset_flush_everything);
TWL_NAME(__typeset_config_colours);
TWL_NAME(typeset_rgb_to_bgr);
TWL_NAME(__typeset_get_buffer_a);
TWL_NAME(__typeset_get_buffer_b);
TWL_NAME(__typeset_get_anim_properties);
TWL_NAME(typeset_anim_wave);
TWL_NAME(typeset_anim_shake);
TWL_NAME(typeset_anim_rainbow);
TWL_NAME(typeset_anim_wobble);
TWL_NAME(typeset_anim_pulse);
TWL_NAME(typeset_anim_wheel);
TWL_NAME(typeset_anim_cycle);
TWL_NAME(typeset_anim_jitter);
TWL_NAME(typeset_anim_blink);
TWL_NAME(typeset_anim_reset);
TWL_NAME(__typeset_get_effects_map);
TWL_NAME(__typeset_get_effects_slash_map);
TWL_NAME(__typeset_effects_maps_initialize);
TWL_NAME(__typeset_get_macros_map);
TWL_NAME(typeset_add_macro);

// The built-in variable the font directory's warning names.
TWL_NAME(game_save_id);

// ---- Fonts: the font record, the registry, the project's fonts, glyph and kerning access ----

// The font record's members, in the order its constructor sets them.
TWL_NAME(__name);
TWL_NAME(__glyph_data_grid);
TWL_NAME(__glyphs_map);
TWL_NAME(__kerning_map);
TWL_NAME(__is_krutidev);
TWL_NAME(__msdf);
TWL_NAME(__msdf_pxrange);
TWL_NAME(__superfont);
TWL_NAME(__runtime);
TWL_NAME(__source_sprite);
TWL_NAME(__scale);
TWL_NAME(__height);
TWL_NAME(__style_regular);
TWL_NAME(__style_bold);
TWL_NAME(__style_italic);
TWL_NAME(__style_bold_italic);
// Its prototype's members: the holder counts every record shares, and the four methods.
TWL_NAME(__kerning_map_holders);
TWL_NAME(__source_sprite_holders);
TWL_NAME(__copy_to);
TWL_NAME(__calculate_font_height);
TWL_NAME(__clear);
TWL_NAME(__destroy);

// TypesetGlyphTables' fields, in the order its struct literal sets them.
TWL_NAME(__bidi_map);
TWL_NAME(__mirror_map);
TWL_NAME(__arabic_isolated_map);
TWL_NAME(__arabic_initial_map);
TWL_NAME(__arabic_medial_map);
TWL_NAME(__arabic_final_map);
TWL_NAME(__arabic_join_prev_map);
TWL_NAME(__arabic_join_next_map);
TWL_NAME(__thai_base_map);
TWL_NAME(__thai_base_descender_map);
TWL_NAME(__thai_base_ascender_map);
TWL_NAME(__thai_top_map);
TWL_NAME(__thai_lower_map);
TWL_NAME(__thai_upper_map);

// Members of the struct font_get_info gives, and of its glyphs.
TWL_NAME(size);
TWL_NAME(glyphs);
TWL_NAME(char);
TWL_NAME(w);
TWL_NAME(h);
TWL_NAME(shift);
TWL_NAME(offset);
TWL_NAME(x);
TWL_NAME(y);

// The fonts' globals, in the order their files bind them.
TWL_NAME(__typeset_get_glyph_data);
TWL_NAME(__typeset_glyph_data_initialize);
TWL_NAME(__typeset_class_font);
TWL_NAME(__typeset_get_font_data_map);
TWL_NAME(typeset_font_exists);
TWL_NAME(typeset_font_delete);
TWL_NAME(typeset_font_rename);
TWL_NAME(typeset_font_duplicate);
TWL_NAME(typeset_font_scale);
TWL_NAME(typeset_font_force_bilinear_filtering);
TWL_NAME(typeset_font_set_default);
TWL_NAME(typeset_font_get_default);
TWL_NAME(typeset_font_set_style_family);
TWL_NAME(typeset_font_combine);
TWL_NAME(__typeset_font_add_from_project);
TWL_NAME(__typeset_font_add_all_from_project);
TWL_NAME(typeset_font_add_all);
TWL_NAME(typeset_font_add);
TWL_NAME(typeset_font_add_from_sprite);
TWL_NAME(typeset_font_add_msdf);
TWL_NAME(typeset_glyph_set);
TWL_NAME(typeset_glyph_get);
TWL_NAME(typeset_font_has_character);
TWL_NAME(typeset_font_get_glyph_ranges);
TWL_NAME(typeset_kerning_pair_get);
TWL_NAME(typeset_kerning_pair_set);

// The built-in variable a kerning lookup compares with.
TWL_NAME(pointer_null);

TWL_FUNCTION(array_create);
TWL_FUNCTION(array_delete);
TWL_FUNCTION(array_length);
TWL_FUNCTION(array_resize);
TWL_FUNCTION(array_set);
TWL_FUNCTION(asset_get_tags);
TWL_FUNCTION(buffer_create);
TWL_FUNCTION(ceil);
TWL_FUNCTION(date_current_datetime);
TWL_FUNCTION(directory_exists);
TWL_FUNCTION(ds_map_create);
TWL_FUNCTION(ds_map_exists);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(ds_map_set);
TWL_FUNCTION(game_get_speed);
TWL_FUNCTION(is_method);
TWL_FUNCTION(is_real);
TWL_FUNCTION(is_string);
TWL_FUNCTION(os_is_paused);
TWL_FUNCTION(script_exists);
TWL_FUNCTION(script_get_name);
TWL_FUNCTION(show_error);
TWL_FUNCTION(show_message);
TWL_FUNCTION(sprite_get_speed);
TWL_FUNCTION(sprite_get_speed_type);
TWL_FUNCTION(sqrt);
TWL_FUNCTION(string);
TWL_FUNCTION(string_char_at);
TWL_FUNCTION(string_format);
TWL_FUNCTION(string_length);
TWL_FUNCTION(string_replace_all);
TWL_FUNCTION(time_source_create);
TWL_FUNCTION(time_source_start);
TWL_FUNCTION(typeof);
TWL_FUNCTION(variable_struct_exists);
TWL_FUNCTION(variable_struct_get);
TWL_FUNCTION(variable_struct_get_names);
TWL_FUNCTION(variable_struct_remove);
TWL_FUNCTION(vertex_delete_buffer);
TWL_FUNCTION(weak_ref_alive);

// The fonts' links.
TWL_FUNCTION(array_copy);
TWL_FUNCTION(array_push);
TWL_FUNCTION(array_sort);
TWL_FUNCTION(asset_get_index);
TWL_FUNCTION(asset_get_type);
TWL_FUNCTION(chr);
TWL_FUNCTION(ds_grid_copy);
TWL_FUNCTION(ds_grid_create);
TWL_FUNCTION(ds_grid_destroy);
TWL_FUNCTION(ds_grid_width);
TWL_FUNCTION(ds_grid_add_region);
TWL_FUNCTION(ds_grid_multiply_region);
TWL_FUNCTION(ds_grid_set_region);
TWL_FUNCTION(ds_map_clear);
TWL_FUNCTION(ds_map_copy);
TWL_FUNCTION(ds_map_delete);
TWL_FUNCTION(ds_map_destroy);
TWL_FUNCTION(ds_map_keys_to_array);
TWL_FUNCTION(ds_map_values_to_array);
TWL_FUNCTION(font_exists);
TWL_FUNCTION(font_get_info);
TWL_FUNCTION(font_get_name);
TWL_FUNCTION(font_get_texture);
TWL_FUNCTION(is_array);
TWL_FUNCTION(ord);
TWL_FUNCTION(ptr);
TWL_FUNCTION(sprite_delete);
TWL_FUNCTION(string_copy);
TWL_FUNCTION(string_lower);
TWL_FUNCTION(tag_get_assets);
TWL_FUNCTION(texture_get_texel_height);
TWL_FUNCTION(texture_get_texel_width);

// ---- Font baking: the bake through a shader and its outline and shadow wrappers ----

// TypesetBakeBatch's members, in the order its struct literal sets them.
TWL_NAME(__vertex_buffer);
TWL_NAME(__texture);
// The wrappers' static: their shader asset, looked up by name on the first call.
TWL_NAME(_shader);
// The globals the bake files bind.
TWL_NAME(typeset_font_bake_shader);
TWL_NAME(typeset_font_bake_outline_4dir);
TWL_NAME(typeset_font_bake_outline_8dir);
TWL_NAME(typeset_font_bake_outline_8dir_2px);
TWL_NAME(typeset_font_bake_shadow);
TWL_NAME(typeset_font_bake_outline);

TWL_FUNCTION(draw_clear_alpha);
TWL_FUNCTION(draw_surface);
TWL_FUNCTION(gpu_set_blendenable);
TWL_FUNCTION(max);
TWL_FUNCTION(shader_current);
TWL_FUNCTION(sprite_create_from_surface);
TWL_FUNCTION(surface_create);
TWL_FUNCTION(surface_free);
TWL_FUNCTION(surface_reset_target);
TWL_FUNCTION(surface_set_target);
TWL_FUNCTION(vertex_colour);
TWL_FUNCTION(vertex_format_add_color);
TWL_FUNCTION(vertex_format_add_position);
TWL_FUNCTION(vertex_position);
TWL_FUNCTION(vertex_texcoord);

// What a bake names: the colour its surfaces are cleared to and its default size.
constexpr double c_white = 16777215;
constexpr double kBakeDefaultTextureSize = 2048;

// The runner's constants the scripts name.
constexpr int32_t buffer_u8 = 1;
constexpr double buffer_grow = 1;
constexpr double time_source_global = 0; // the root time source of id 0
constexpr double time_source_units_frames = 1;
constexpr double all = -3;
constexpr double asset_sprite = 1;
constexpr double asset_font = 7;

// TypesetGlyphColumn: the properties of a glyph, the y of its cells in a font's glyph grid.
namespace TypesetGlyphColumn {
constexpr int32_t CHARACTER = 0;
constexpr int32_t UNICODE = 1;
constexpr int32_t BIDI = 2;
constexpr int32_t X_OFFSET = 3;
constexpr int32_t Y_OFFSET = 4;
constexpr int32_t WIDTH = 5;
constexpr int32_t HEIGHT = 6;
constexpr int32_t FONT_HEIGHT = 7;
constexpr int32_t ADVANCE = 8;
constexpr int32_t LEFT_OFFSET = 9;
constexpr int32_t FONT_SCALE = 10;
constexpr int32_t TEXTURE = 11;
constexpr int32_t U0 = 12;
constexpr int32_t U1 = 13;
constexpr int32_t V0 = 14;
constexpr int32_t V1 = 15;
constexpr int32_t MSDF_PXRANGE = 16;
constexpr int32_t MSDF_THICKNESS_OFFSET = 17;
constexpr int32_t BILINEAR = 18;
constexpr int32_t COUNT = 19;
} // namespace TypesetGlyphColumn

// The 19 cells of glyph row index of a font's glyph grid, in column order (the font loaders).
inline void WriteGlyphRow(const twl::Value& grid, const twl::Value& index,
                          const twl::Value (&row)[TypesetGlyphColumn::COUNT])
{
    for (int32_t column = 0; column < TypesetGlyphColumn::COUNT; ++column)
        twl::DsGridSet_Fast(grid, index, twl::Real(column), row[column]);
}

// The bidirectional classes (__TYPESET_BIDI), stored as int64 wherever they stand.
namespace TypesetBidi {
constexpr int64_t WHITESPACE = 0;
constexpr int64_t SYMBOL = 1;
constexpr int64_t NEWLINE = 2;
constexpr int64_t CJK = 3;
constexpr int64_t L2R = 4;
constexpr int64_t DEVANAGARI = 5;
constexpr int64_t R2L = 6;
constexpr int64_t R2L_ARABIC = 7;
} // namespace TypesetBidi

// A Krutidev font's glyphs stand at their code point plus this (0xFFFF, not 0x10000).
constexpr double KRUTIDEV_CODE_OFFSET = 65535;

// The code point of the space, from which a font takes its height.
constexpr double kSpaceCode = 32;

// No data structure has this id: a destroyed font record holds it where its structures stood, so
// its stale ids can never reach structures made after it.
constexpr double kDestroyedId = -1;

// The library's version and release date, as its banner and error log line give them.
inline const twl::Value& TYPESET_VERSION = "8.2.0"_s;
inline const twl::Value& TYPESET_DATE = "2023-01-13"_s;

// The message table. Traces are "Typeset: " and the pieces joined; a loud report "Typeset:\n" and
// the pieces; an error logs "Typeset 8.2.0: " and the pieces (continuation lines indented by ten
// spaces) and raises "Typeset:\n", the pieces and "\n ". Pieces are passed as separate values:
// a name between two pieces is data, never part of a format.
inline const twl::Value& kTracePrefix = "Typeset: "_s;
inline const twl::Value& kLoudPrefix = "Typeset:\n"_s;
inline const twl::Value& kErrorLogPrefix = "Typeset 8.2.0: "_s;
inline const twl::Value& kErrorPrefix = "Typeset:\n"_s;
inline const twl::Value& kErrorSuffix = "\n "_s;
inline const twl::Value& kLineBreak = "\n"_s;
inline const twl::Value& kIndentedLineBreak = "\n          "_s;
inline const twl::Value& kEmpty = ""_s;
inline const twl::Value& kBanner = "Welcome to Typeset! This is version "_s;
inline const twl::Value& kBannerDate = ", "_s;
inline const twl::Value& kVerboseOff = "Verbose mode is off, set TYPESET_VERBOSE to <true> to see more information"_s;
inline const twl::Value& kVerboseOn = "Verbose mode is on"_s;
inline const twl::Value& kVersionTooOld = "Versions earlier than Tarnwick 2022 LTS are not supported"_s;
inline const twl::Value& kUsingFontDirectory = "Using font directory \""_s;
inline const twl::Value& kQuote = "\""_s;
inline const twl::Value& kFontDirectoryMissing = "Warning! Font directory \""_s;
inline const twl::Value& kCouldNotBeFoundIn = "\" could not be found in \""_s;
inline const twl::Value& kQuoteBang = "\"!"_s;
inline const twl::Value& kBackslash = "\\"_s;
inline const twl::Value& kSlash = "/"_s;
inline const twl::Value& kFont = "Font \""_s;
inline const twl::Value& kNotRecognised = "\" not recognised"_s;
// The default font's absence: how to give the game one.
inline const twl::Value& kFallbackFontMissing =
    "\nIt is the library's default font until typeset_font_set_default names another: add a font of that name to "
    "game.json's \"fonts\" (a baked font: {\"name\": \"typeset_fallback_font\", \"family\": \"DejaVu Sans\", "
    "\"size\": 12}), or make one of the game's fonts the default (see docs/guide/text.md)"_s;
// A text shader the game does not hold at its place (TextShader_Require).
inline const twl::Value& kStandardShaderNeeded =
    "The text library draws with its standard text shader, game.json's shader 1: \"__typeset_shader_standard\", "
    "of scripts/typeset/shaders/typeset_standard.vsh and typeset_standard.fsh"_s;
inline const twl::Value& kMsdfShaderNeeded =
    "The text library draws MSDF fonts with its MSDF text shader, game.json's shader 6: \"__typeset_shader_msdf\", "
    "of scripts/typeset/shaders/typeset_standard.vsh and typeset_msdf.fsh"_s;
inline const twl::Value& kShaderNotInGame =
    "\nThe game has no shader of that name: add it to \"shaders\" at that place (the places before it may hold "
    "any shaders, typeset_passthrough.vsh and typeset_passthrough.fsh) - see docs/guide/text.md"_s;
inline const twl::Value& kShaderElsewhere = "\nThe game holds it as shader "_s;
inline const twl::Value& kShaderMoveIt = ": move it to its place in \"shaders\" - see docs/guide/text.md"_s;
inline const twl::Value& kColour = "Colour \""_s;
inline const twl::Value& kColourNotRecognised = "\" not recognised. Please add it to __typeset_config_colours()"_s;
inline const twl::Value& kDeterminantZero = "Warning! Determinant of the matrix is zero"_s;
inline const twl::Value& kMacroNameNotAString = "Macro names should be strings.\n(Input to script was \""_s;
inline const twl::Value& kQuoteClose = "\")"_s;
inline const twl::Value& kInvalidFunction = "Invalid function provided\n(Input datatype was \""_s;
inline const twl::Value& kScriptWithIndex = "Script with asset index "_s;
inline const twl::Value& kDoesNotExist = " doesn't exist\n "_s;
inline const twl::Value& kMacroName = "Warning! Macro name \""_s;
inline const twl::Value& kDefinedAsColour = "\" has already been defined as a colour"_s;
inline const twl::Value& kDefinedAsEffect = "\" has already been defined as an effect"_s;
inline const twl::Value& kDefinedAsTypistEvent = "\" has already been defined as a typist event"_s;
inline const twl::Value& kOverwritingEvent = "Warning! Overwriting event ["_s;
inline const twl::Value& kTiedToInvalidScript = "] tied to <invalid script>"_s;
inline const twl::Value& kTiedTo = "] tied to \""_s;

// The fonts' messages.
inline const twl::Value& kCannotClearNonSuperfont = "Cannot clear non-superfont fonts"_s;
inline const twl::Value& kAlreadyExists = "\" already exists"_s;
// A font scale that is NaN, infinite, 0 or negative lays every later text in the font out as
// nothing, or as pages of empty lines; one that takes the font's own scale past a million (or
// below a millionth) overflows the glyph metrics, or the positions summed from them, to infinity.
inline const twl::Value& kFontScaleMustBe = "Font scale must be a finite number greater than 0 (was "_s;
inline const twl::Value& kFontScaleWouldTake = "Font scale would take font \""_s;
inline const twl::Value& kOutsideScaleRange = "\" outside a millionth to a million times its loaded size (was "_s;
inline const twl::Value& kParenthesisClose = ")"_s;
inline const twl::Value& kDefaultFontNotAString =
    "The default font should be defined using its name as a string.\n(Input was an invalid datatype)"_s;
inline const twl::Value& kFontCombineRemoved =
    "typeset_font_combine() has been removed. Please use the font collaging functions instead:\ntypeset_super_create()\ntypeset_super_copy_all()\netc."_s;
inline const twl::Value& kFontForName = "Warning! A font for \""_s;
inline const twl::Value& kAlreadyAdded = "\" has already been added. Destroying the old font and creating a new one"_s;
inline const twl::Value& kWarningFont = "Warning! Font \""_s;
inline const twl::Value& kMayHaveBeenScaled = "\" may have been scaled during compilation (font size = "_s;
inline const twl::Value& kSpaceHeight = ", space height = "_s;
inline const twl::Value& kScalingFactor = ", scaling factor = "_s;
inline const twl::Value& kCheckRendering =
    "). Check that the font is rendering correctly. If it is not, try setting TYPESET_ATTEMPT_FONT_SCALING_FIX to <false>"_s;
inline const twl::Value& kErrorWhilstReading = "There was an error whilst reading \""_s;
inline const twl::Value& kPleaseReimport =
    "\"\nPlease reimport the font into Tarnwick and reset character ranges\nIf this issue persists, please report it"_s;
inline const twl::Value& kMsdfTagOnlySprites = "\"typeset msdf\" tag should only be applied to sprite assets (\""_s;
inline const twl::Value& kHadTheTag = "\" had the tag)"_s;
inline const twl::Value& kFontAddAllRemoved =
    "typeset_font_add_all() has been fully deprecated - all standard fonts are automatically loaded on boot\nAdditionally, you can delete all .pt files from Included Files"_s;
inline const twl::Value& kFontAddRemoved =
    "typeset_font_add() has been fully deprecated - all standard fonts are automatically loaded on boot\nAdditionally, you can delete all .pt files from Included Files"_s;
inline const twl::Value& kFontAddFromSpriteRemoved =
    "typeset_font_add_from_sprite() has been fully deprecated\nPlease use TW's native font_add_sprite_ext()\nSpace width can be customised with typeset_glyph_set() if required"_s;
inline const twl::Value& kFontAddMsdfRemoved =
    "typeset_font_add_msdf() has been fully deprecated\nPlease tag MSDF sprites with \"typeset msdf\" and rename your source JSON files to match the sprite's name"_s;
inline const twl::Value& kSpaceNotFound = "Space character not found for font \""_s;
inline const twl::Value& kCharacter = "Character \""_s;
inline const twl::Value& kNotFoundForFont = "\" not found for font \""_s;

// The bake's messages.
inline const twl::Value& kFontsByName =
    "Fonts should be specified using their name as a string.\n(Input was an invalid datatype)"_s;
inline const twl::Value& kBakeSameName = "Source font and new font cannot share the same name"_s;
inline const twl::Value& kSourceFont = "Source font \""_s;
inline const twl::Value& kNotFoundNewFont = "\" not found\n\""_s;
inline const twl::Value& kWillNotBeAvailable = "\" will not be available"_s;
inline const twl::Value& kSourceFontMsdf = "Source font cannot be an MSDF font"_s;
// A size below 1 makes no surface; one the device refuses makes none either.
inline const twl::Value& kBakeTextureSize = "Bake texture size "_s;
inline const twl::Value& kIsNotSupported = " is not supported"_s;
inline const twl::Value& kNoSpaceLeftOn = "No space left on "_s;
inline const twl::Value& kTimes = "x"_s;
inline const twl::Value& kTexturePagePlease = " texture page\nPlease increase the size of the texture page"_s;
inline const twl::Value& kBakeOutlineRemoved =
    "This function has been deprecated\nPlease use typeset_font_bake_outline_4dir() or typeset_font_bake_outline_8dir()"_s;

// Texts the fonts compare with and read by name.
inline const twl::Value& kAll = "all"_s;
inline const twl::Value& kSkipTag = "typeset skip"_s;
inline const twl::Value& kRuntimeFontPrefix = "__newfont"_s;
inline const twl::Value& kKeyX = "x"_s;
inline const twl::Value& kKeyY = "y"_s;
inline const twl::Value& kKeyKerning = "kerning"_s;

// The asset tags that mark a Krutidev font, in the order they are tested.
inline const twl::Value& kKrutidevTag = "typeset krutidev"_s;
inline const twl::Value& kKrutidevTagCapital = "Typeset krutidev"_s;
inline const twl::Value& kKrutidevTagCapitals = "Typeset Krutidev"_s;

// The largest factor a font or a text may be scaled to, and the smallest a font may: a million
// times a glyph is already far past any page, and beyond it the metrics, and the positions layout
// sums from them, run on toward infinity (or, shrunk, toward 0).
constexpr double kScaleLimit = 1000000;
constexpr double kSmallestFontScale = 1.0 / kScaleLimit;

// Whether a number is neither NaN nor infinite.
inline bool IsFinite(double number)
{
    return __builtin_isfinite(number);
}
// Whether the value is a number of a kind is_numeric takes (real, int32, int64, bool) and finite.
inline bool IsFiniteNumber(const twl::Value& value)
{
    const std::string_view kind = value.KindName();
    if (kind != "number" && kind != "int32" && kind != "int64" && kind != "bool") return false;
    return IsFinite(value.ToReal());
}

// How often typeset_flush_everything has emptied the model cache in this process: an element that
// found its model at the current count may keep it without looking its cache name up again (see
// __get_model). A plain count that no script sees, so it holds nothing for the collector.
int64_t& ModelCacheEmptyings();

// The default font's name before any font is set.
inline const twl::Value& kFallbackFont = "typeset_fallback_font"_s;

// The built-in typist events the library defines at start-up.
inline const twl::Value& kEventPause = "pause"_s;
inline const twl::Value& kEventDelay = "delay"_s;
inline const twl::Value& kEventSpeed = "speed"_s;
inline const twl::Value& kEventSpeedEnd = "/speed"_s;

// ---- MSDF fonts: the loader of an atlas sprite and its JSON description, the thickness offset ----

TWL_NAME(__typeset_font_add_msdf_from_project);
TWL_NAME(typeset_msdf_thickness_offset);

TWL_FUNCTION(buffer_delete);
TWL_FUNCTION(buffer_load);
TWL_FUNCTION(ds_list_find_value);
TWL_FUNCTION(ds_list_is_map);
TWL_FUNCTION(ds_list_size);
TWL_FUNCTION(ds_map_is_list);
TWL_FUNCTION(ds_map_is_map);
TWL_FUNCTION(json_decode);
TWL_FUNCTION(round);

inline const twl::Value& kMsdfFontFor = "Warning! An MSDF font for \""_s;
inline const twl::Value& kMsdfAlreadyAdded =
    "\" has already been added. Destroying the old MSDF font and creating a new one"_s;
inline const twl::Value& kMsdfCouldNotFind = "Could not find \""_s;
inline const twl::Value& kMsdfAddToIncluded = ".json\"\nPlease add it to the project's Included Files"_s;
inline const twl::Value& kMsdfFont = "MSDF font \""_s;
inline const twl::Value& kMsdfHasNo = "\" has no "_s;
inline const twl::Value& kMsdfSpaceNotFound = "Warning! Space character not found in character set for MSDF font \""_s;

// ---- Sprite fonts: the runner's font of a sprite's frames, and its record ----

TWL_NAME(__typeset_font_add_sprite);
TWL_NAME(__typeset_font_add_sprite_ext);
TWL_NAME(__typeset_font_add_sprite_common);
TWL_NAME(_tex_index_lookup_map);
// Members of sprite_get_info's struct and of its frames.
TWL_NAME(frames);
TWL_NAME(x_offset);
TWL_NAME(y_offset);
TWL_NAME(crop_width);
TWL_NAME(crop_height);
TWL_NAME(texture);

TWL_FUNCTION(font_add_sprite);
TWL_FUNCTION(font_add_sprite_ext);
TWL_FUNCTION(sprite_get_info);
TWL_FUNCTION(sprite_get_xoffset);
TWL_FUNCTION(sprite_get_yoffset);
TWL_FUNCTION(sprite_get_bbox_left);
TWL_FUNCTION(sprite_get_bbox_right);

inline const twl::Value& kSpriteFontFor = "Warning! A spritefont for \""_s;
inline const twl::Value& kSpriteFontAlreadyAdded =
    "\" has already been added. Destroying the old spritefont and creating a new one"_s;
inline const twl::Value& kCouldNotCreateFontFromSprite = "Could not create a font from sprite \""_s;

// ---- Superfonts: fonts assembled from the glyphs of others ----

TWL_NAME(typeset_super_create);
TWL_NAME(typeset_super_glyph_copy);
TWL_NAME(typeset_super_glyph_copy_all);
TWL_NAME(typeset_super_glyph_delete);
TWL_NAME(typeset_super_clear);
TWL_NAME(__typeset_super_glyph_copy_common);
TWL_NAME(__typeset_prepare_super_work_array);
TWL_NAME(__typeset_glyph_duplicate);

inline const twl::Value& kSourceMsdfUndecided =
    "Cannot determine if the source font is an MSDF font. Please add glyphs to it"_s;
inline const twl::Value& kTargetNotMsdf =
    "Cannot mix standard/sprite fonts with MSDF fonts (target is not an MSDF font)"_s;
inline const twl::Value& kSourceNotMsdf =
    "Cannot mix standard/sprite fonts with MSDF fonts (source is not an MSDF font)"_s;
inline const twl::Value& kSourcePxrangeUndefined = "Source font's MSDF pxrange must be defined before copying glyphs"_s;
inline const twl::Value& kPxrangeMustMatch = "MSDF font pxrange must match (target = "_s;
inline const twl::Value& kPxrangeVsSource = " vs. source = "_s;
inline const twl::Value& kWarningGlyph = "Warning! Glyph "_s;
inline const twl::Value& kSpaceParenthesis = " ("_s;
inline const twl::Value& kNotFoundInSourceFont = ") not found in source font"_s;
inline const twl::Value& kQuoteNotFound = "\" not found"_s;
// A range that is not two numbers cannot be walked; it is refused before any selector is applied.
inline const twl::Value& kGlyphRange = "Glyph range "_s;
inline const twl::Value& kGlyphRangeNeedsTwo = " should hold two numbers, the first and the last code point"_s;

// ---- Typists: the typist's fields, methods, statics and links, and its messages ----

// The typist's fields, in the order its constructor sets them, then those reset sets (the window
// array and index are the element's names).
TWL_NAME(__last_element);
TWL_NAME(__speed);
TWL_NAME(__smoothness);
TWL_NAME(__in);
TWL_NAME(__backwards);
TWL_NAME(__skip);
TWL_NAME(__drawn_since_skip);
TWL_NAME(__sound_array);
TWL_NAME(__sound_overlap);
TWL_NAME(__sound_pitch_min);
TWL_NAME(__sound_pitch_max);
TWL_NAME(__sound_per_char);
TWL_NAME(__sound_finish_time);
TWL_NAME(__sound_per_char_exception);
TWL_NAME(__sound_per_char_exception_dict);
TWL_NAME(__ignore_delay);
TWL_NAME(__function);
TWL_NAME(__function_scope);
TWL_NAME(__ease_method);
TWL_NAME(__ease_dx);
TWL_NAME(__ease_dy);
TWL_NAME(__ease_xscale);
TWL_NAME(__ease_yscale);
TWL_NAME(__ease_rotation);
TWL_NAME(__ease_alpha_duration);
TWL_NAME(__character_delay);
TWL_NAME(__character_delay_dict);
TWL_NAME(__last_page);
TWL_NAME(__last_character);
TWL_NAME(__last_audio_character);
TWL_NAME(__last_tick_frame);
TWL_NAME(__paused);
TWL_NAME(__delay_paused);
TWL_NAME(__delay_end);
TWL_NAME(__inline_speed);
TWL_NAME(__event_stack);
// Its methods, in the order they are bound (__tick and __set_shader_uniforms are the element's).
TWL_NAME(reset);
TWL_NAME(in);
TWL_NAME(out);
TWL_NAME(skip);
TWL_NAME(ignore_delay);
TWL_NAME(sound);
TWL_NAME(sound_per_char);
TWL_NAME(function_per_char);
TWL_NAME(pause);
TWL_NAME(unpause);
TWL_NAME(ease);
TWL_NAME(execution_scope);
TWL_NAME(character_delay_add);
TWL_NAME(character_delay_remove);
TWL_NAME(character_delay_clear);
TWL_NAME(get_skip);
TWL_NAME(get_ignore_delay);
TWL_NAME(get_state);
TWL_NAME(get_paused);
TWL_NAME(get_position);
TWL_NAME(get_text_element);
TWL_NAME(get_execution_scope);
TWL_NAME(__associate);
TWL_NAME(__process_event_stack);
TWL_NAME(__play_sound);
TWL_NAME(__execute_function_per_character);
TWL_NAME(__set_msdf_shader_uniforms);
// The MSDF setter's uniform handles (the standard setter's are the element's).
TWL_NAME(_msdf_u_iTypewriterMethod);
TWL_NAME(_msdf_u_iTypewriterCharMax);
TWL_NAME(_msdf_u_fTypewriterWindowArray);
TWL_NAME(_msdf_u_fTypewriterSmoothness);
TWL_NAME(_msdf_u_vTypewriterStartPos);
TWL_NAME(_msdf_u_vTypewriterStartScale);
TWL_NAME(_msdf_u_fTypewriterStartRotation);
TWL_NAME(_msdf_u_fTypewriterAlphaDuration);
// The typist's globals, in the order their files bind them.
TWL_NAME(__typeset_class_typist);
TWL_NAME(typeset_typist);

TWL_FUNCTION(audio_play_sound);
TWL_FUNCTION(audio_sound_length);
TWL_FUNCTION(audio_sound_pitch);
TWL_FUNCTION(int64);
TWL_FUNCTION(lerp);
TWL_FUNCTION(math_get_epsilon);
TWL_FUNCTION(script_execute);

constexpr double asset_sound = 2;
// A [delay] without its length waits this many milliseconds.
constexpr double kDefaultDelay = 450;

// The typist's messages.
inline const twl::Value& kCharacterDelayNeedsGlyphData =
    "TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use per-character delay"_s;
inline const twl::Value& kSoundExceptionsNeedGlyphData =
    "TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use sound-per-character exceptions"_s;
inline const twl::Value& kIgnoringPause = "Warning! Ignoring [pause] command before the end of a page"_s;
inline const twl::Value& kWarningEvent = "Warning! Event ["_s;
inline const twl::Value& kEventNotRecognised = "] not recognised"_s;
inline const twl::Value& kTooFewArguments = "] has too few arguments"_s;
inline const twl::Value& kWarningSound = "Warning! Sound "_s;
inline const twl::Value& kNotFound = " not found"_s;
inline const twl::Value& kTypistPage = "Warning! Typist page ("_s;
inline const twl::Value& kExceedsPageCount = ") exceeds text element page count ("_s;

// Reports through the library's three functions: __typeset_trace(pieces...), __typeset_error
// (which does not return to the script) and __typeset_loud.
template <class... A>
void Trace(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___typeset_trace, self, other, pieces...);
}
template <class... A>
void ReportError(PTObjectBase* self, PTObjectBase* other, const A&... pieces)
{
    twl::Call(twl_Script___typeset_error, self, other, pieces...);
}

// The count of repeat (count): converted as a real and truncated toward zero; none below 1.
inline int64_t RepeatCount(double real)
{
    if (!(real >= 1)) return 0;
    return real < 9223372036854775807.0 ? int64_t(real) : INT64_MAX;
}
inline int64_t RepeatCount(const twl::Value& count)
{
    return RepeatCount(count.ToReal());
}

// The bidirectional class every font loader gives a glyph: the CJK and full-width ranges first,
// whatever the Unicode tables say of them, then the class the tables' __bidi_map holds, L2R where
// it holds none.
struct LoaderClassRange {
    double first, last;
    int64_t bidi;
};
inline constexpr LoaderClassRange kLoaderClassRanges[] = {
    {0x3000, 0x303F, TypesetBidi::SYMBOL}, {0x3040, 0x30FF, TypesetBidi::CJK},    {0x4E00, 0x9FFF, TypesetBidi::CJK},
    {0xFF00, 0xFF0F, TypesetBidi::SYMBOL}, {0xFF1A, 0xFF1F, TypesetBidi::SYMBOL}, {0xFF5B, 0xFF64, TypesetBidi::SYMBOL},
};
inline twl::Value LoaderBidiClass(const twl::Value& code, const twl::Value& bidiMap, PTObjectBase* self,
                                  PTObjectBase* other)
{
    for (const LoaderClassRange& range : kLoaderClassRanges)
        if (code >= twl::Real(range.first) && code <= twl::Real(range.last)) return twl::Int64(range.bidi);
    twl::Value bidi = twl::Call(f_ds_map_find_value, self, other, bidiMap, code);
    return bidi.IsUndefined() ? twl::Int64(TypesetBidi::L2R) : bidi;
}

// A character argument of the glyph and kerning functions as a code point: a real is the code
// point itself; anything else goes through ord (its text's first character, 0 for "").
inline twl::Value CharacterCodePoint(const twl::Value& character, PTObjectBase* self, PTObjectBase* other)
{
    return character.IsReal() ? character : twl::Call(f_ord, self, other, character);
}

// The singletons of the getters whose one statement makes them: static _struct = {} (or
// _map = ds_map_create()) on the first call, returned by every call. Lines 2 and 3 of the getter.
inline twl::Value StructSingleton(twl::Frame& frame)
{
    const twl::Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        twl::Set(statics, n__struct, twl::Struct({}));
    }
    frame.Line(3);
    return twl::Get(statics, n__struct);
}
inline twl::Value MapSingleton(twl::Frame& frame, PTObjectBase* self, PTObjectBase* other)
{
    const twl::Value statics = frame.Statics();
    if (frame.FirstRun()) {
        frame.Line(2);
        twl::Set(statics, n__map, twl::Call(f_ds_map_create, self, other));
    }
    frame.Line(3);
    return twl::Get(statics, n__map);
}

// __typeset_buffer_read_unicode's decode: the code point at the buffer's cursor, read on past its
// further bytes (a one-byte form as the buffer read gives it, a longer one as an int64), marking
// the script's lines on lines when given. The parser's direction scan reads every character of a
// text through it without a script call each.
twl::Value BufferReadUnicode(const twl::Value& buffer, twl::Frame* lines = nullptr);

// The holder counts of what font records share (a kerning map, a source sprite), kept on the
// record's prototype by id: an id with no entry has one holder, its maker. FontHolder_Add counts
// one more; FontHolder_Release one less and is true when that was the last (the caller frees it).
void FontHolder_Add(const twl::Value& holders, const twl::Value& id, PTObjectBase* self, PTObjectBase* other);
bool FontHolder_Release(const twl::Value& holders, const twl::Value& id, PTObjectBase* self, PTObjectBase* other);

// The global script's binding of a file's functions to the globals of the same names, as method
// values bound to the global object (self), in table order.
template <size_t N>
void BindGlobals(PTObjectBase* self, const twl::MethodMember (&functions)[N])
{
    for (const twl::MethodMember& function : functions)
        twl::SetGlobal(function.name, twl::Method(function.function, self));
}

} // namespace typeset
