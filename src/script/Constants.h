/*
 * Turns lists of name and number pairs into typed C++ constants and into tables that can be walked
 * at run time. Each list is a macro taking another macro X: expanding it with one X declares the
 * constants, and expanding it again with a second X fills an array, so name, number and order
 * cannot drift apart. The last table gathers the arrays with a title, a note and a length.
 * Everything is a compile-time constant, so it can be read during static initialisation. A new
 * family needs its list, both expansions and a row in that last table.
 */
#pragma once
// The constants a game passes to the built-ins and compares their answers with, by family: the
// names compiled code writes (Real(twl::vk_escape) where the source says vk_escape) and, from the
// same lists, the family tables that the reference of the built-ins (docs/builtins.md, written by
// tools/builtinref) lists. A constant is added here or nowhere.
//
// Invariants:
// - Each value is the one the runner's code interprets. Where the runner has an enumeration for
//   a family (event types, asset kinds, buffers, layer elements, path actions, data structures,
//   socket kinds and networking events, blend factors, primitives) the reference tool asserts at
//   compile time that every value here is that enumeration's; the others are the numbers the
//   built-ins compare with (colours, keys, mouse buttons, gamepad controls, alignments, cursors).
// - Plain numbers, nothing of the runtime: a compiled-script source may include this header beside
//   "script/Kit.h".
// - Each list X(name, value) declares twl::name and makes the family's table kName[] in its order.

#include <cstddef>
#include <iterator>

namespace twl {

// One row of a family's table. The rows are written as {name, value} by position, so the two
// fields must keep this order and the struct must stay an aggregate. The name points at a string
// literal, which lives as long as the program, so nobody frees it and a row can be copied freely.
// A double holds whole numbers exactly up to 2 to the 53rd, so even the largest value here,
// 0xFFFFFF or 16777215, can be compared with == without rounding.
struct Constant {
    const char* name;
    double value;
};

// A view of one family's array, not a copy: constants points at the first row and count says how
// many follow, since the pointer alone has lost the array's length. The table at the end takes the
// count from std::size of the same array, so a constant added to a list is counted without another
// edit; a row that pairs one array with another's size would read past the end or stop short. The
// fields are filled by position, so a new field put in the middle shifts the ones after it.
struct ConstantFamily {
    const char* title;
    const char* note; // one line for the reference
    const Constant* constants;
    size_t count;
    bool hex; // shown in hex beside the decimal (colours, 0xBBGGRR)
};

// The semicolon is part of the expansion, which is why the lines that expand a list end without
// one. Being inline, each constant is a single object however many sources include the header. All
// families share the namespace, so a name used twice, even in two different lists, is a
// redefinition and fails to compile; equal values under different names are fine. The constants
// are doubles: a switch label or a bitwise operation needs a conversion to an integer first, as in
// case int(vk_escape).
#define TWL_CONSTANT_DECLARE(name, value) inline constexpr double name = value;
// The # takes the name as it is spelled in the list, so X(vk_tab, 9) becomes {"vk_tab", 9},. The
// comma after the last row is allowed in a braced list. Braces also refuse a narrowing conversion,
// so an integer that a double could not hold exactly would not compile here. If some earlier
// header defined a macro with one of these names, the declaration above would use its replacement
// while this row kept the spelling. Both helpers are undefined after the last family, but the list
// macros stay defined and can be expanded with another X.
#define TWL_CONSTANT_ROW(name, value) {#name, value},

// Colours
#define TWL_CONSTANTS_COLOURS(X)                                                                                       \
    X(c_black, 0x000000)                                                                                               \
    X(c_white, 0xFFFFFF)                                                                                               \
    X(c_red, 0x0000FF)                                                                                                 \
    X(c_lime, 0x00FF00)                                                                                                \
    X(c_blue, 0xFF0000)                                                                                                \
    X(c_yellow, 0x00FFFF)                                                                                              \
    X(c_aqua, 0xFFFF00)                                                                                                \
    X(c_fuchsia, 0xFF00FF)                                                                                             \
    X(c_green, 0x008000)                                                                                               \
    X(c_maroon, 0x000080)                                                                                              \
    X(c_navy, 0x800000)                                                                                                \
    X(c_olive, 0x008080)                                                                                               \
    X(c_purple, 0x800080)                                                                                              \
    X(c_teal, 0x808000)                                                                                                \
    X(c_gray, 0x808080)                                                                                                \
    X(c_grey, 0x808080)                                                                                                \
    X(c_dkgray, 0x404040)                                                                                              \
    X(c_dkgrey, 0x404040)                                                                                              \
    X(c_ltgray, 0xC0C0C0)                                                                                              \
    X(c_ltgrey, 0xC0C0C0)                                                                                              \
    X(c_silver, 0xC0C0C0)                                                                                              \
    X(c_orange, 0x40A0FF)
// Red sits in the low byte, so a colour known as red, green, blue has its bytes reversed here:
// c_orange is red 0xFF, green 0xA0, blue 0x40, written 0x40A0FF. Reading it back, red is value &
// 0xFF, green is (value >> 8) & 0xFF and blue is (value >> 16) & 0xFF, after a conversion to an
// integer. c_lime is the full green, 0x00FF00, and c_green the half one, 0x008000. Several names
// share a number: c_ltgray, c_ltgrey and c_silver are all 0xC0C0C0, so a search from value to name
// finds the first of them.
TWL_CONSTANTS_COLOURS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kColours[] = {TWL_CONSTANTS_COLOURS(TWL_CONSTANT_ROW)};

// Keys
#define TWL_CONSTANTS_KEYS(X)                                                                                          \
    X(vk_nokey, 0)                                                                                                     \
    X(vk_anykey, 1)                                                                                                    \
    X(vk_backspace, 8)                                                                                                 \
    X(vk_tab, 9)                                                                                                       \
    X(vk_enter, 13)                                                                                                    \
    X(vk_shift, 16)                                                                                                    \
    X(vk_control, 17)                                                                                                  \
    X(vk_alt, 18)                                                                                                      \
    X(vk_pause, 19)                                                                                                    \
    X(vk_escape, 27)                                                                                                   \
    X(vk_space, 32)                                                                                                    \
    X(vk_pageup, 33)                                                                                                   \
    X(vk_pagedown, 34)                                                                                                 \
    X(vk_end, 35)                                                                                                      \
    X(vk_home, 36)                                                                                                     \
    X(vk_left, 37)                                                                                                     \
    X(vk_up, 38)                                                                                                       \
    X(vk_right, 39)                                                                                                    \
    X(vk_down, 40)                                                                                                     \
    X(vk_printscreen, 44)                                                                                              \
    X(vk_insert, 45)                                                                                                   \
    X(vk_delete, 46)                                                                                                   \
    X(vk_lmeta, 91)                                                                                                    \
    X(vk_rmeta, 92)                                                                                                    \
    X(vk_numpad0, 96)                                                                                                  \
    X(vk_numpad1, 97)                                                                                                  \
    X(vk_numpad2, 98)                                                                                                  \
    X(vk_numpad3, 99)                                                                                                  \
    X(vk_numpad4, 100)                                                                                                 \
    X(vk_numpad5, 101)                                                                                                 \
    X(vk_numpad6, 102)                                                                                                 \
    X(vk_numpad7, 103)                                                                                                 \
    X(vk_numpad8, 104)                                                                                                 \
    X(vk_numpad9, 105)                                                                                                 \
    X(vk_multiply, 106)                                                                                                \
    X(vk_add, 107)                                                                                                     \
    X(vk_subtract, 109)                                                                                                \
    X(vk_decimal, 110)                                                                                                 \
    X(vk_divide, 111)                                                                                                  \
    X(vk_f1, 112)                                                                                                      \
    X(vk_f2, 113)                                                                                                      \
    X(vk_f3, 114)                                                                                                      \
    X(vk_f4, 115)                                                                                                      \
    X(vk_f5, 116)                                                                                                      \
    X(vk_f6, 117)                                                                                                      \
    X(vk_f7, 118)                                                                                                      \
    X(vk_f8, 119)                                                                                                      \
    X(vk_f9, 120)                                                                                                      \
    X(vk_f10, 121)                                                                                                     \
    X(vk_f11, 122)                                                                                                     \
    X(vk_f12, 123)                                                                                                     \
    X(vk_lshift, 160)                                                                                                  \
    X(vk_rshift, 161)                                                                                                  \
    X(vk_lcontrol, 162)                                                                                                \
    X(vk_rcontrol, 163)                                                                                                \
    X(vk_lalt, 164)                                                                                                    \
    X(vk_ralt, 165)
// Some runs can be computed: a numpad digit is 96 plus the digit (vk_numpad7 is 103), and a
// function key is 111 plus its number (vk_f5 is 116). The digits above the letters are character
// codes instead, so 7 there is 55. Lower-case letters collide with these keys: the code of "a" is
// 97, which is vk_numpad1, and that of "p" is 112, which is vk_f1. The sided modifiers, 160 to
// 165, are separate numbers from vk_shift, vk_control and vk_alt, so comparing with 16 does not
// match a code of 160.
TWL_CONSTANTS_KEYS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kKeys[] = {TWL_CONSTANTS_KEYS(TWL_CONSTANT_ROW)};

// Mouse buttons
#define TWL_CONSTANTS_MOUSEBUTTONS(X)                                                                                  \
    X(mb_any, -1)                                                                                                      \
    X(mb_none, 0)                                                                                                      \
    X(mb_left, 1)                                                                                                      \
    X(mb_right, 2)                                                                                                     \
    X(mb_middle, 3)
// The two special answers lie below the real buttons, so value > 0 tests for one particular
// button. mb_any is negative: code that uses the number as an array index or a shift count must
// deal with -1 first, and a conversion to an unsigned type would make it a huge number. Right is 2
// and middle is 3, so a source that counts left, middle, right needs its last two swapped before
// its numbers are compared with these.
TWL_CONSTANTS_MOUSEBUTTONS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kMouseButtons[] = {TWL_CONSTANTS_MOUSEBUTTONS(TWL_CONSTANT_ROW)};

// Gamepad controls
#define TWL_CONSTANTS_GAMEPADCONTROLS(X)                                                                               \
    X(gp_face1, 32769)                                                                                                 \
    X(gp_face2, 32770)                                                                                                 \
    X(gp_face3, 32771)                                                                                                 \
    X(gp_face4, 32772)                                                                                                 \
    X(gp_shoulderl, 32773)                                                                                             \
    X(gp_shoulderr, 32774)                                                                                             \
    X(gp_shoulderlb, 32775)                                                                                            \
    X(gp_shoulderrb, 32776)                                                                                            \
    X(gp_select, 32777)                                                                                                \
    X(gp_start, 32778)                                                                                                 \
    X(gp_stickl, 32779)                                                                                                \
    X(gp_stickr, 32780)                                                                                                \
    X(gp_padu, 32781)                                                                                                  \
    X(gp_padd, 32782)                                                                                                  \
    X(gp_padl, 32783)                                                                                                  \
    X(gp_padr, 32784)                                                                                                  \
    X(gp_axislh, 32785)                                                                                                \
    X(gp_axislv, 32786)                                                                                                \
    X(gp_axisrh, 32787)                                                                                                \
    X(gp_axisrv, 32788)                                                                                                \
    X(gp_guide, 32889)                                                                                                 \
    X(gp_misc1, 32890)                                                                                                 \
    X(gp_touchpad, 32891)                                                                                              \
    X(gp_paddle1, 32892)                                                                                               \
    X(gp_paddle2, 32893)                                                                                               \
    X(gp_paddle3, 32894)                                                                                               \
    X(gp_paddle4, 32895)
// The numbers form two runs with a gap of 100 between them: 32769 to 32788, then 32889 to 32895.
// Subtracting gp_face1 gives an index from 0 to 19 for the first run (gp_axisrv gives 19), but
// gp_guide gives 120, so an array sized by the number of rows would be overrun. The directions run
// up, down, left, right, unlike the arrow keys' left, up, right, down. None of the numbers fits a
// signed 16-bit integer, where 32769 would become -32767, so keep them in something wider.
TWL_CONSTANTS_GAMEPADCONTROLS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kGamepadControls[] = {TWL_CONSTANTS_GAMEPADCONTROLS(TWL_CONSTANT_ROW)};

// Events
#define TWL_CONSTANTS_EVENTS(X)                                                                                        \
    X(ev_create, 0)                                                                                                    \
    X(ev_destroy, 1)                                                                                                   \
    X(ev_alarm, 2)                                                                                                     \
    X(ev_step, 3)                                                                                                      \
    X(ev_collision, 4)                                                                                                 \
    X(ev_keyboard, 5)                                                                                                  \
    X(ev_mouse, 6)                                                                                                     \
    X(ev_other, 7)                                                                                                     \
    X(ev_draw, 8)                                                                                                      \
    X(ev_keypress, 9)                                                                                                  \
    X(ev_keyrelease, 10)                                                                                               \
    X(ev_cleanup, 12)                                                                                                  \
    X(ev_gesture, 13)                                                                                                  \
    X(ev_pre_create, 14)                                                                                               \
    X(ev_step_normal, 0)                                                                                               \
    X(ev_step_begin, 1)                                                                                                \
    X(ev_step_end, 2)                                                                                                  \
    X(ev_gui, 64)                                                                                                      \
    X(ev_draw_begin, 72)                                                                                               \
    X(ev_draw_end, 73)                                                                                                 \
    X(ev_gui_begin, 74)                                                                                                \
    X(ev_gui_end, 75)                                                                                                  \
    X(ev_draw_pre, 76)                                                                                                 \
    X(ev_draw_post, 77)                                                                                                \
    X(ev_outside, 0)                                                                                                   \
    X(ev_boundary, 1)                                                                                                  \
    X(ev_game_start, 2)                                                                                                \
    X(ev_game_end, 3)                                                                                                  \
    X(ev_room_start, 4)                                                                                                \
    X(ev_room_end, 5)                                                                                                  \
    X(ev_no_more_lives, 6)                                                                                             \
    X(ev_animation_end, 7)                                                                                             \
    X(ev_end_of_path, 8)                                                                                               \
    X(ev_no_more_health, 9)                                                                                            \
    X(ev_user0, 10)                                                                                                    \
    X(ev_user1, 11)                                                                                                    \
    X(ev_user2, 12)                                                                                                    \
    X(ev_user3, 13)                                                                                                    \
    X(ev_user4, 14)                                                                                                    \
    X(ev_user5, 15)                                                                                                    \
    X(ev_user6, 16)                                                                                                    \
    X(ev_user7, 17)                                                                                                    \
    X(ev_user8, 18)                                                                                                    \
    X(ev_user9, 19)                                                                                                    \
    X(ev_user10, 20)                                                                                                   \
    X(ev_user11, 21)                                                                                                   \
    X(ev_user12, 22)                                                                                                   \
    X(ev_user13, 23)                                                                                                   \
    X(ev_user14, 24)                                                                                                   \
    X(ev_user15, 25)                                                                                                   \
    X(ev_async_web, 62)                                                                                                \
    X(ev_async_dialog, 63)                                                                                             \
    X(ev_async_web_networking, 68)                                                                                     \
    X(ev_async_save_load, 72)
// Three kinds of number follow one another with no divider: event types down to ev_pre_create,
// then the Step and Draw subtypes, then those of Other from ev_outside on. A number means nothing
// without its type: 0 is ev_create, ev_step_normal and ev_outside, and 72 is both ev_draw_begin
// and ev_async_save_load. So compare the type first, and put a new row inside its own group. No
// type here has the number 11. A user event is 10 plus its number, so ev_user7 is 17. The normal
// step is 0 and the begin step 1, so sorting by number does not put begin first.
TWL_CONSTANTS_EVENTS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kEvents[] = {TWL_CONSTANTS_EVENTS(TWL_CONSTANT_ROW)};

// Asset kinds
#define TWL_CONSTANTS_ASSETKINDS(X)                                                                                    \
    X(asset_unknown, -1)                                                                                               \
    X(asset_object, 0)                                                                                                 \
    X(asset_sprite, 1)                                                                                                 \
    X(asset_sound, 2)                                                                                                  \
    X(asset_room, 3)                                                                                                   \
    X(asset_path, 5)                                                                                                   \
    X(asset_script, 6)                                                                                                 \
    X(asset_font, 7)                                                                                                   \
    X(asset_timeline, 8)                                                                                               \
    X(asset_tiles, 9)                                                                                                  \
    X(asset_shader, 10)                                                                                                \
    X(asset_sequence, 11)                                                                                              \
    X(asset_animationcurve, 12)
// Zero is a real answer here, asset_object, and the unknown kind is -1. A plain truth test
// therefore gets both wrong: it is false for an object and true for an unknown asset, so compare
// with asset_unknown instead. The numbers skip 4, between asset_room at 3 and asset_path at 5. An
// array indexed by kind needs 13 slots with slot 4 unused, and must turn away -1 before indexing.
// The table also has 13 rows, but the row position is not the kind: the first row is
// asset_unknown, and asset_path at 5 is also row 5 only because of the skipped number.
TWL_CONSTANTS_ASSETKINDS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kAssetKinds[] = {TWL_CONSTANTS_ASSETKINDS(TWL_CONSTANT_ROW)};

// Buffers
#define TWL_CONSTANTS_BUFFERS(X)                                                                                       \
    X(buffer_fixed, 0)                                                                                                 \
    X(buffer_grow, 1)                                                                                                  \
    X(buffer_wrap, 2)                                                                                                  \
    X(buffer_fast, 3)                                                                                                  \
    X(buffer_vbuffer, 4)                                                                                               \
    X(buffer_u8, 1)                                                                                                    \
    X(buffer_s8, 2)                                                                                                    \
    X(buffer_u16, 3)                                                                                                   \
    X(buffer_s16, 4)                                                                                                   \
    X(buffer_u32, 5)                                                                                                   \
    X(buffer_s32, 6)                                                                                                   \
    X(buffer_f16, 7)                                                                                                   \
    X(buffer_f32, 8)                                                                                                   \
    X(buffer_f64, 9)                                                                                                   \
    X(buffer_bool, 10)                                                                                                 \
    X(buffer_string, 11)                                                                                               \
    X(buffer_u64, 12)                                                                                                  \
    X(buffer_text, 13)                                                                                                 \
    X(buffer_seek_start, 0)                                                                                            \
    X(buffer_seek_relative, 1)                                                                                         \
    X(buffer_seek_end, 2)
// Three independent sets share small numbers: 1 is buffer_grow, buffer_u8 and
// buffer_seek_relative. All are doubles, so the compiler accepts a kind where an element type is
// due, and buffer_fast would then read as buffer_u16. The element codes are not sizes: buffer_f32
// is 8 yet names a four-byte number, so a size needs its own lookup. They are not grouped by sort
// either: the integers of up to 32 bits are 1 to 6, but buffer_u64 is 12, after the floats, the
// bool and the string, so a range test for integers has to add it.
TWL_CONSTANTS_BUFFERS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kBuffers[] = {TWL_CONSTANTS_BUFFERS(TWL_CONSTANT_ROW)};

// Layer elements
#define TWL_CONSTANTS_LAYERELEMENTS(X)                                                                                 \
    X(layerelementtype_undefined, 0)                                                                                   \
    X(layerelementtype_background, 1)                                                                                  \
    X(layerelementtype_instance, 2)                                                                                    \
    X(layerelementtype_oldtilemap, 3)                                                                                  \
    X(layerelementtype_sprite, 4)                                                                                      \
    X(layerelementtype_tilemap, 5)                                                                                     \
    X(layerelementtype_particlesystem, 6)                                                                              \
    X(layerelementtype_tile, 7)                                                                                        \
    X(layerelementtype_sequence, 8)
// The values run from 0 to 8 without a gap and in table order, so a row's position equals its
// value: kLayerElements[5] is layerelementtype_tilemap. That holds only while new kinds go at the
// end, and a number from elsewhere must be checked against the array's size before it is used as
// an index. Three separate numbers have to do with tiles, 3, 5 and 7, so a test for one of them
// does not match the others. Zero is the undefined kind, so here, unlike the asset kinds, a truth
// test does tell a known kind from none.
TWL_CONSTANTS_LAYERELEMENTS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kLayerElements[] = {TWL_CONSTANTS_LAYERELEMENTS(TWL_CONSTANT_ROW)};

// Path actions
#define TWL_CONSTANTS_PATHACTIONS(X)                                                                                   \
    X(path_action_stop, 0)                                                                                             \
    X(path_action_restart, 1)                                                                                          \
    X(path_action_continue, 2)                                                                                         \
    X(path_action_reverse, 3)
// The values run from 0 to 3 in table order, so here too the position of a row is its value. A
// variable left at zero reads as path_action_stop, which makes stopping what a zero-filled record
// asks for. Stop is therefore a valid action and not a sign that no action was given; code that
// needs to say "none" must use a number outside 0 to 3.
TWL_CONSTANTS_PATHACTIONS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kPathActions[] = {TWL_CONSTANTS_PATHACTIONS(TWL_CONSTANT_ROW)};

// Particles
#define TWL_CONSTANTS_PARTICLES(X)                                                                                     \
    X(pt_shape_pixel, 0)                                                                                               \
    X(pt_shape_disk, 1)                                                                                                \
    X(pt_shape_square, 2)                                                                                              \
    X(pt_shape_line, 3)                                                                                                \
    X(pt_shape_star, 4)                                                                                                \
    X(pt_shape_circle, 5)                                                                                              \
    X(pt_shape_ring, 6)                                                                                                \
    X(pt_shape_sphere, 7)                                                                                              \
    X(pt_shape_flare, 8)                                                                                               \
    X(pt_shape_spark, 9)                                                                                               \
    X(pt_shape_explosion, 10)                                                                                          \
    X(pt_shape_cloud, 11)                                                                                              \
    X(pt_shape_smoke, 12)                                                                                              \
    X(pt_shape_snow, 13)                                                                                               \
    X(ps_shape_rectangle, 0)                                                                                           \
    X(ps_shape_ellipse, 1)                                                                                             \
    X(ps_shape_diamond, 2)                                                                                             \
    X(ps_shape_line, 3)                                                                                                \
    X(ps_distr_linear, 0)                                                                                              \
    X(ps_distr_gaussian, 1)                                                                                            \
    X(ps_distr_invgaussian, 2)
// Three sets in one list, told apart by prefix: pt_shape_ for what a particle looks like,
// ps_shape_ for the region it appears in, ps_distr_ for how it is spread over that region. The
// first has 14 rows, so the region shapes start at row 14 and the distributions at row 18, and a
// row's position is its value only in the first set. Mixing the sets compiles and gives another
// shape: pt_shape_square is 2, which as a region is ps_shape_diamond. The two line shapes are both
// 3, but that match does not carry over to the other shapes.
TWL_CONSTANTS_PARTICLES(TWL_CONSTANT_DECLARE)
inline constexpr Constant kParticles[] = {TWL_CONSTANTS_PARTICLES(TWL_CONSTANT_ROW)};

// Text alignment
#define TWL_CONSTANTS_TEXTALIGNMENT(X)                                                                                 \
    X(fa_left, 0)                                                                                                      \
    X(fa_center, 1)                                                                                                    \
    X(fa_right, 2)                                                                                                     \
    X(fa_top, 0)                                                                                                       \
    X(fa_middle, 1)                                                                                                    \
    X(fa_bottom, 2)
// Horizontal and vertical alignments use the same three numbers, so fa_left and fa_top are both 0,
// fa_center and fa_middle both 1, fa_right and fa_bottom both 2. Swapping a pair changes nothing
// at run time and the compiler cannot report it, so it only misleads the reader. A bare number
// does not say which axis it belongs to: a search of the table for 2 stops at fa_right, even when
// the number came from a vertical setting. Take vertical names from the last three rows.
TWL_CONSTANTS_TEXTALIGNMENT(TWL_CONSTANT_DECLARE)
inline constexpr Constant kTextAlignment[] = {TWL_CONSTANTS_TEXTALIGNMENT(TWL_CONSTANT_ROW)};

// Blend modes
#define TWL_CONSTANTS_BLENDMODES(X)                                                                                    \
    X(bm_normal, 0)                                                                                                    \
    X(bm_add, 1)                                                                                                       \
    X(bm_max, 2)                                                                                                       \
    X(bm_subtract, 3)                                                                                                  \
    X(bm_zero, 1)                                                                                                      \
    X(bm_one, 2)                                                                                                       \
    X(bm_src_colour, 3)                                                                                                \
    X(bm_inv_src_colour, 4)                                                                                            \
    X(bm_src_alpha, 5)                                                                                                 \
    X(bm_inv_src_alpha, 6)                                                                                             \
    X(bm_dest_alpha, 7)                                                                                                \
    X(bm_inv_dest_alpha, 8)                                                                                            \
    X(bm_dest_colour, 9)                                                                                               \
    X(bm_inv_dest_colour, 10)                                                                                          \
    X(bm_src_alpha_sat, 11)
// Modes are 0 to 3 and factors 1 to 11, so the two overlap: bm_add is bm_zero, bm_max is bm_one,
// and bm_subtract is bm_src_colour. Passing a mode where a factor is due compiles and blends
// wrongly. The factor that multiplies by nothing is 1, and 0 is no factor at all. From 3 to 10 an
// odd number is a factor and the next even one its inverse: bm_src_alpha, 5, with
// bm_inv_src_alpha, 6, weighs a source of alpha 0.25 by 0.25 and what lies beneath by 0.75. For
// the destination, alpha comes before colour.
TWL_CONSTANTS_BLENDMODES(TWL_CONSTANT_DECLARE)
inline constexpr Constant kBlendModes[] = {TWL_CONSTANTS_BLENDMODES(TWL_CONSTANT_ROW)};

// Primitives
#define TWL_CONSTANTS_PRIMITIVES(X)                                                                                    \
    X(pr_pointlist, 1)                                                                                                 \
    X(pr_linelist, 2)                                                                                                  \
    X(pr_linestrip, 3)                                                                                                 \
    X(pr_trianglelist, 4)                                                                                              \
    X(pr_trianglestrip, 5)                                                                                             \
    X(pr_trianglefan, 6)
// Numbering starts at 1, so 0 names no primitive and a row's position is its value minus one:
// kPrimitives[pr_trianglelist - 1], with the index made an integer, is row 3. The number is not a
// count of vertices: pr_trianglelist is 4 but takes three for each triangle. The choice decides
// how many shapes the same vertices make: six give two triangles as a list but four as a strip or
// a fan, and three lines as a list but five as a strip. Changing the kind therefore means changing
// the vertices too.
TWL_CONSTANTS_PRIMITIVES(TWL_CONSTANT_DECLARE)
inline constexpr Constant kPrimitives[] = {TWL_CONSTANTS_PRIMITIVES(TWL_CONSTANT_ROW)};

// Data structures
#define TWL_CONSTANTS_DATASTRUCTURES(X)                                                                                \
    X(ds_type_map, 1)                                                                                                  \
    X(ds_type_list, 2)                                                                                                 \
    X(ds_type_stack, 3)                                                                                                \
    X(ds_type_queue, 4)                                                                                                \
    X(ds_type_grid, 5)                                                                                                 \
    X(ds_type_priority, 6)
// These also start at 1 and have no gaps, so a zero-filled value matches no structure, and a row's
// position is the value minus one: ds_type_grid is 5 and stands in row 4. The number tells the
// kind of a structure and not which one it is, so it goes beside a structure's handle and never in
// place of it. Both are plain numbers, so the compiler does not notice if they are exchanged.
TWL_CONSTANTS_DATASTRUCTURES(TWL_CONSTANT_DECLARE)
inline constexpr Constant kDataStructures[] = {TWL_CONSTANTS_DATASTRUCTURES(TWL_CONSTANT_ROW)};

// Networking
#define TWL_CONSTANTS_NETWORKING(X)                                                                                    \
    X(network_socket_tcp, 0)                                                                                           \
    X(network_socket_udp, 1)                                                                                           \
    X(network_socket_bluetooth, 2)                                                                                     \
    X(network_socket_ws, 6)                                                                                            \
    X(network_socket_wss, 7)                                                                                           \
    X(network_type_connect, 1)                                                                                         \
    X(network_type_disconnect, 2)                                                                                      \
    X(network_type_data, 3)                                                                                            \
    X(network_type_non_blocking_connect, 4)                                                                            \
    X(network_send_binary, 1)                                                                                          \
    X(network_send_text, 2)                                                                                            \
    X(network_config_connect_timeout, 0)                                                                               \
    X(network_config_use_non_blocking_socket, 1)                                                                       \
    X(network_config_enable_reliable_udp, 2)                                                                           \
    X(network_config_disable_reliable_udp, 3)
// Four sets share the low numbers: 1 is network_socket_udp, network_type_connect,
// network_send_binary and network_config_use_non_blocking_socket, so a number can be read only by
// knowing which call or field it came from. Socket kinds skip from 2 to 6, so a range test of 0 to
// 7 would let through 3, 4 and 5, which have no name here; test for the values themselves.
// network_socket_tcp is 0, so zero is a valid kind and cannot stand for "no socket". Turning
// reliable UDP on and off are two settings, 2 and 3, rather than one setting with a flag.
TWL_CONSTANTS_NETWORKING(TWL_CONSTANT_DECLARE)
inline constexpr Constant kNetworking[] = {TWL_CONSTANTS_NETWORKING(TWL_CONSTANT_ROW)};

// Audio
#define TWL_CONSTANTS_AUDIO(X)                                                                                         \
    X(audio_mono, 0)                                                                                                   \
    X(audio_stereo, 1)                                                                                                 \
    X(audio_3d, 2)
// The value is not a number of channels: audio_mono is 0 and means one, audio_stereo is 1 and
// means two. Multiplying a sample size by it would give 0 bytes a frame for mono. Adding one works
// for those two but not for audio_3d, where it would give three although the sound is stored with
// one. For 16-bit samples a frame is then 2 bytes for audio_mono and audio_3d, and 4 for
// audio_stereo.
TWL_CONSTANTS_AUDIO(TWL_CONSTANT_DECLARE)
inline constexpr Constant kAudio[] = {TWL_CONSTANTS_AUDIO(TWL_CONSTANT_ROW)};

// Timing
#define TWL_CONSTANTS_TIMING(X)                                                                                        \
    X(tm_sleep, 0)                                                                                                     \
    X(tm_countvsyncs, 1)
// With only 0 and 1 the pair behaves like a flag: a value never set is tm_sleep, and a truth test
// asks whether vertical syncs are counted. Comparing with the name stays right if a third method
// is ever added, where a truth test would not.
TWL_CONSTANTS_TIMING(TWL_CONSTANT_DECLARE)
inline constexpr Constant kTiming[] = {TWL_CONSTANTS_TIMING(TWL_CONSTANT_ROW)};

// Cursors
#define TWL_CONSTANTS_CURSORS(X)                                                                                       \
    X(cr_default, 0)                                                                                                   \
    X(cr_none, -1)                                                                                                     \
    X(cr_arrow, -2)                                                                                                    \
    X(cr_cross, -3)                                                                                                    \
    X(cr_beam, -4)                                                                                                     \
    X(cr_size_nesw, -6)                                                                                                \
    X(cr_size_ns, -7)                                                                                                  \
    X(cr_size_nwse, -8)                                                                                                \
    X(cr_size_we, -9)                                                                                                  \
    X(cr_uparrow, -10)                                                                                                 \
    X(cr_hourglass, -11)                                                                                               \
    X(cr_drag, -12)                                                                                                    \
    X(cr_appstart, -19)                                                                                                \
    X(cr_handpoint, -21)                                                                                               \
    X(cr_size_all, -22)
// All but cr_default are negative and the list runs downwards, so a test such as value > 0 or a
// conversion to an unsigned type loses them. To index an array, negate first: cr_size_all becomes
// 22, so 23 slots are needed for these 15 names. The numbers have holes at -5, at -13 to -18 and
// at -20, and a number from a hole is not rounded to a neighbour: it hides the cursor just as
// cr_none does. A pointer that vanishes may therefore come from a wrong number, and a positive 2
// written for cr_arrow is one such.
TWL_CONSTANTS_CURSORS(TWL_CONSTANT_DECLARE)
inline constexpr Constant kCursors[] = {TWL_CONSTANTS_CURSORS(TWL_CONSTANT_ROW)};

#undef TWL_CONSTANT_ROW
#undef TWL_CONSTANT_DECLARE

// Every family, in the order the reference lists them.
inline constexpr ConstantFamily kConstantFamilies[] = {
    {"Colours",
     "Colours are 0xBBGGRR: blue in the high byte. A layer's colour (game.json, `layer_background_blend`) adds an "
     "alpha byte above them, 0xAABBGGRR (`c_gray | 0xFF000000` is opaque grey).",
     kColours, std::size(kColours), true},
    {"Keys",
     "Windows virtual-key codes, whatever the platform: a letter or a digit is its upper-case character code "
     "(`ord(\"A\")`, 65).",
     kKeys, std::size(kKeys), false},
    {"Mouse buttons", "For `mouse_check_button*` and the mouse events' subtypes.", kMouseButtons,
     std::size(kMouseButtons), false},
    {"Gamepad controls",
     "Buttons and axes of `gamepad_button_check*` and `gamepad_axis_value`, in the standard layout. The runner's pads "
     "have no guide, misc, touchpad or paddle control: `gp_guide` to `gp_paddle4` read nothing.",
     kGamepadControls, std::size(kGamepadControls), false},
    {"Events", "The event types (game.json's `\"type\"`, `event_perform`), then the subtypes of Step, Draw and Other.",
     kEvents, std::size(kEvents), false},
    {"Asset kinds", "What `asset_get_type` answers.", kAssetKinds, std::size(kAssetKinds), false},
    {"Buffers",
     "The kinds of `buffer_create`, the element types of `buffer_write` and `buffer_read`, and the bases of "
     "`buffer_seek`.",
     kBuffers, std::size(kBuffers), false},
    {"Layer elements", "What `layer_get_element_type` answers.", kLayerElements, std::size(kLayerElements), false},
    {"Path actions", "What an instance does at the end of its path: the action of `path_start`, and `path_endaction`.",
     kPathActions, std::size(kPathActions), false},
    {"Particles", "The shapes of `part_type_shape`, and the region shapes and distributions of `part_emitter_region`.",
     kParticles, std::size(kParticles), false},
    {"Text alignment",
     "The alignments of `draw_set_halign` and `draw_set_valign` (any other value is taken as `fa_left` or `fa_top`).",
     kTextAlignment, std::size(kTextAlignment), false},
    {"Blend modes",
     "The modes of `gpu_set_blendmode` (any other is `bm_normal`), then the factors of `gpu_set_blendmode_ext` and "
     "`gpu_set_blendmode_ext_sepalpha`.",
     kBlendModes, std::size(kBlendModes), false},
    {"Primitives", "The kinds of `draw_primitive_begin` and `vertex_submit`.", kPrimitives, std::size(kPrimitives),
     false},
    {"Data structures", "The kinds of `ds_exists`.", kDataStructures, std::size(kDataStructures), false},
    {"Networking",
     "The socket kinds of `network_create_socket` and `network_create_server`, the `\"type\"` of the networking "
     "event's `async_load`, the options of `network_send_raw`, and the settings of `network_set_config`.",
     kNetworking, std::size(kNetworking), false},
    {"Audio",
     "The channels of `audio_create_buffer_sound` and `audio_create_play_queue` (`audio_3d` is stored as mono).",
     kAudio, std::size(kAudio), false},
    {"Timing",
     "The methods of `display_set_timing_method`: sleep between frames, or count the display's vertical syncs.",
     kTiming, std::size(kTiming), false},
    {"Cursors", "The cursors of `window_set_cursor` (any other value shows none).", kCursors, std::size(kCursors),
     false},
};

} // namespace twl
