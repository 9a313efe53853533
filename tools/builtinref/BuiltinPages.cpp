/*
 * Maps a built-in's name to the guide page that covers it, and a page's path to its title.
 * Functions and variables have separate prefix tables, and one search serves both by taking the
 * longest prefix that fits. The path it returns can be passed on to BuiltinPage_Title, which looks
 * it up in kPages. The tables are constant and the lookups keep no state, so calls can come in any
 * order.
 */
#include "BuiltinPages.h"

#include <cstring>
#include <string_view>

namespace {

struct Page {
    const char* path;
    const char* title;
};

// The first row has to stay the general page, because Longest falls back to kPages[0]. A path used
// in the prefix tables needs a row here to get a proper title.
const Page kPages[] = {
    {"making-games.md", "Making a game"},
    {"guide/sprites-and-layers.md", "Sprites, tile sets and layers"},
    {"guide/sounds.md", "Sounds"},
    {"guide/text.md", "Fonts and the text library"},
    {"guide/input.md", "Input"},
    {"guide/particles.md", "Particles"},
    {"guide/paths.md", "Paths and motion planning"},
    {"guide/physics.md", "Physics"},
    {"guide/sequences.md", "Sequences"},
    {"guide/skeletons.md", "Skeletons"},
    {"guide/files.md", "Files, saves and JSON"},
    {"guide/networking.md", "HTTP and sockets"},
    {"guide/rollback.md", "Rollback"},
};

struct Prefix {
    const char* prefix;
    const char* page;
};

// The longest prefix that a name starts with decides; a name no prefix fits is the general page's.
const Prefix kFunctionPrefixes[] = {
    {"draw_text", "guide/text.md"},
    {"draw_set_font", "guide/text.md"},
    {"draw_get_font", "guide/text.md"},
    {"draw_set_halign", "guide/text.md"},
    {"draw_set_valign", "guide/text.md"},
    {"draw_get_halign", "guide/text.md"},
    {"draw_get_valign", "guide/text.md"},
    {"font_", "guide/text.md"},
    {"string_width", "guide/text.md"},
    {"string_height", "guide/text.md"},
    {"audio_", "guide/sounds.md"},
    {"sound_", "guide/sounds.md"},
    {"keyboard_", "guide/input.md"},
    {"mouse_", "guide/input.md"},
    {"gamepad_", "guide/input.md"},
    {"device_mouse_", "guide/input.md"},
    {"gesture_", "guide/input.md"},
    {"virtual_key_", "guide/input.md"},
    {"io_clear", "guide/input.md"},
    {"joystick_", "guide/input.md"},
    {"part_", "guide/particles.md"},
    {"effect_c", "guide/particles.md"},
    {"path_", "guide/paths.md"},
    {"draw_path", "guide/paths.md"},
    {"mp_", "guide/paths.md"},
    {"physics_", "guide/physics.md"},
    {"sequence_", "guide/sequences.md"},
    {"layer_sequence_", "guide/sequences.md"},
    {"animcurve_", "guide/sequences.md"},
    {"skeleton_", "guide/skeletons.md"},
    {"draw_skeleton", "guide/skeletons.md"},
    {"file_", "guide/files.md"},
    {"ini_", "guide/files.md"},
    {"json_", "guide/files.md"},
    {"buffer_", "guide/files.md"},
    {"directory_", "guide/files.md"},
    {"filename_", "guide/files.md"},
    {"game_save", "guide/files.md"},
    {"game_load", "guide/files.md"},
    {"highscore_", "guide/files.md"},
    {"zip_", "guide/files.md"},
    {"load_csv", "guide/files.md"},
    {"http_", "guide/networking.md"},
    {"network_", "guide/networking.md"},
    {"rollback_", "guide/rollback.md"},
    {"sprite_", "guide/sprites-and-layers.md"},
    {"layer_", "guide/sprites-and-layers.md"},
    {"tilemap_", "guide/sprites-and-layers.md"},
    {"tileset_", "guide/sprites-and-layers.md"},
    {"tile_", "guide/sprites-and-layers.md"},
    {"background_", "guide/sprites-and-layers.md"},
    {"camera_", "guide/sprites-and-layers.md"},
    {"view_", "guide/sprites-and-layers.md"},
    {"texture_", "guide/sprites-and-layers.md"},
    {"texturegroup_", "guide/sprites-and-layers.md"},
    {"surface_", "guide/sprites-and-layers.md"},
    {"draw_", "guide/sprites-and-layers.md"},
    {"gpu_", "guide/sprites-and-layers.md"},
    {"shader_", "guide/sprites-and-layers.md"},
    {"vertex_", "guide/sprites-and-layers.md"},
    {"matrix_", "guide/sprites-and-layers.md"},
    {"fx_", "guide/sprites-and-layers.md"},
};

// Kept apart from the functions because the same beginning can mean something else: image_ has a
// row only here. "layer" has no underscore, so it fits the bare name as well as longer ones.
const Prefix kVariablePrefixes[] = {
    {"sprite_", "guide/sprites-and-layers.md"},
    {"image_", "guide/sprites-and-layers.md"},
    {"mask_index", "guide/sprites-and-layers.md"},
    {"bbox_", "guide/sprites-and-layers.md"},
    {"layer", "guide/sprites-and-layers.md"},
    {"view_", "guide/sprites-and-layers.md"},
    {"background_", "guide/sprites-and-layers.md"},
    {"path_", "guide/paths.md"},
    {"phy_", "guide/physics.md"},
    {"keyboard_", "guide/input.md"},
    {"mouse_", "guide/input.md"},
    {"cursor_sprite", "guide/input.md"},
    {"font_texture_page_size", "guide/text.md"},
    {"in_sequence", "guide/sequences.md"},
    {"sequence_instance", "guide/sequences.md"},
    {"drawn_by_sequence", "guide/sequences.md"},
    {"player_", "guide/rollback.md"},
};

// N is deduced from the array, so both tables share this code and a new row needs no count
// changed.
template <size_t N>
const char* Longest(const Prefix (&prefixes)[N], const char* name)
{
    const std::string_view text(name);
    const char* page = kPages[0].path;
    size_t best = 0;
    for (const Prefix& row : prefixes) {
        const size_t length = std::strlen(row.prefix);
        // Row order does not matter as long as the prefixes are distinct: draw_text_color fits
        // "draw_" with 5 characters and "draw_text" with 9, and the longer wins whichever comes
        // first. Likewise "layer_sequence_" beats "layer_".
        if (length > best && text.starts_with(row.prefix)) {
            best = length;
            page = row.page;
        }
    }
    return page;
}

} // namespace

// The result points to a string literal, so the caller never frees it and may keep it.
const char* BuiltinPage_ForFunction(const char* name)
{
    return Longest(kFunctionPrefixes, name);
}

const char* BuiltinPage_ForVariable(const char* name)
{
    return Longest(kVariablePrefixes, name);
}

// Compares the text and not the pointers, so an equal path from elsewhere is found too.
const char* BuiltinPage_Title(const char* page)
{
    for (const Page& row : kPages)
        if (std::strcmp(row.path, page) == 0) return row.title;
    // A path without a row serves as its own title. This is the caller's pointer, so it lasts only
    // as long as the caller's string.
    return page;
}
