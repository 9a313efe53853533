#pragma once
// What the layout generator's stages share: the generator state's members, the element's and the
// model's members they read and set, the columns of the glyph and control rows, and the control
// grid's growth routine; the glyph, word, line, stretch and temp rows are the generator's tables
// (GeneratorTables.h).
//
// Invariants of the generator:
// - There is one generator state (__typeset_get_generator_state); every model build resets it and
//   runs the stages on it in order, one build at a time. Its control grid only grows.
// - Nothing is written outside a table or the control grid: a stage that may write row r first
//   makes sure (Reserve, ReserveRow, GeneratorGrid_Reserve) that it holds more than r rows.
// - A glyph row holds in CONTROL_COUNT the number of control rows written before it, so the rows
//   of the control grid below that number come before the glyph; counts never fall along the rows.

#include "typeset/GeneratorTables.h"
#include "typeset/TypesetInternal.h"

namespace typeset {

// The generator state's members: its control grid and the build's textures, then its scalars and
// its method.
TWL_NAME(__control_grid);
TWL_NAME(__texture_array);
TWL_NAME(__element);
TWL_NAME(__glyph_count);
TWL_NAME(__control_count);
TWL_NAME(__word_count);
TWL_NAME(__line_count);
TWL_NAME(__line_height_min);
TWL_NAME(__line_height_max);
TWL_NAME(__line_spacing_add);
TWL_NAME(__line_spacing_multiply);
TWL_NAME(__model_max_width);
TWL_NAME(__model_max_height);
TWL_NAME(__overall_bidi);
TWL_NAME(__uses_halign_left);
TWL_NAME(__uses_halign_center);
TWL_NAME(__uses_halign_right);
TWL_NAME(__bezier_lengths_array);
TWL_NAME(__Reset);

// The text element's members the stages read.
TWL_NAME(__text);
TWL_NAME(__starting_font);
TWL_NAME(__starting_colour);
TWL_NAME(__starting_halign);
TWL_NAME(__starting_valign);
TWL_NAME(__ignore_command_tags);
TWL_NAME(__padding_l);
TWL_NAME(__padding_t);
TWL_NAME(__padding_r);
TWL_NAME(__padding_b);
TWL_NAME(__wrap_max_width);
TWL_NAME(__wrap_max_height);
TWL_NAME(__line_spacing);
TWL_NAME(__bezier_array);
TWL_NAME(__bidi_hint);

// The model's members the stages set.
TWL_NAME(__has_animation);
TWL_NAME(__has_arabic);
TWL_NAME(__has_thai);
TWL_NAME(__has_hebrew);
TWL_NAME(__has_devanagari);
TWL_NAME(__has_r2l);
TWL_NAME(__valign);

// A typist event's members (__typeset_class_event).
TWL_NAME(position);
TWL_NAME(name);
TWL_NAME(data);

// The stages' statics.
TWL_NAME(_generator_state);

// The generator's globals, in the order their files bind them.
TWL_NAME(__typeset_class_generator_state);
TWL_NAME(__typeset_get_generator_state);
TWL_NAME(__typeset_gen_1_model_limits_and_bezier_curves);
TWL_NAME(__typeset_gen_2_parser);

TWL_FUNCTION(ds_grid_height);
TWL_FUNCTION(ds_grid_resize);
TWL_FUNCTION(ds_grid_set_grid_region);
TWL_FUNCTION(is_infinity);
TWL_FUNCTION(real);

// The grids' created width: rows of every generator grid before any text needs more.
constexpr int32_t kGeneratorGridRows = 1000;

// __TYPESET_GEN_GLYPH: the columns of a glyph row (its cells' y).
namespace TypesetGenGlyph {
constexpr int32_t UNICODE = 0;
constexpr int32_t BIDI = 1;
constexpr int32_t X = 2;
constexpr int32_t Y = 3;
constexpr int32_t WIDTH = 4;
constexpr int32_t HEIGHT = 5;
constexpr int32_t FONT_HEIGHT = 6;
constexpr int32_t SEPARATION = 7;
constexpr int32_t LEFT_OFFSET = 8;
constexpr int32_t SCALE = 9;
constexpr int32_t TEXTURE = 10;
constexpr int32_t QUAD_U0 = 11;
constexpr int32_t QUAD_U1 = 12;
constexpr int32_t QUAD_V0 = 13;
constexpr int32_t QUAD_V1 = 14;
constexpr int32_t MSDF_PXRANGE = 15;
constexpr int32_t MSDF_THICKNESS_OFFSET = 16;
constexpr int32_t BILINEAR = 17;
constexpr int32_t CONTROL_COUNT = 18;
constexpr int32_t CHARACTER_INDEX = 19;
constexpr int32_t SPRITE_INDEX = 20;
constexpr int32_t IMAGE_INDEX = 21;
constexpr int32_t IMAGE_SPEED = 22;
constexpr int32_t COUNT = 23;
} // namespace TypesetGenGlyph

// __TYPESET_GEN_CONTROL: the columns of a control row.
namespace TypesetGenControl {
constexpr int32_t TYPE = 0;
constexpr int32_t DATA = 1;
constexpr int32_t COUNT = 2;
} // namespace TypesetGenControl

// __TYPESET_GEN_CONTROL_TYPE: what a control row changes, stored as int64.
namespace TypesetGenControlType {
constexpr int64_t EVENT = 0;
constexpr int64_t HALIGN = 1;
constexpr int64_t COLOUR = 2;
constexpr int64_t EFFECT = 3;
constexpr int64_t CYCLE = 4;
constexpr int64_t REGION = 5;
constexpr int64_t FONT = 6;
} // namespace TypesetGenControlType

// The control grid grows, keeping its columns and cells, so that it holds at least rows rows.
// Returns the grid's width afterwards, which the caller may keep as the limit below which rows
// need no check.
int32_t GeneratorGrid_Reserve(PTObjectBase* self, PTObjectBase* other, const twl::Value& grid, int32_t rows);
// Row row is about to be written into a grid of width rows: the grid grows first when it must, to
// twice its width (a stage that writes row after row past the end grows it a few times only).
// Returns the width afterwards.
inline int32_t GeneratorGrid_ReserveRow(PTObjectBase* self, PTObjectBase* other, const twl::Value& grid, int32_t row,
                                        int32_t width)
{
    if (row < width) return width;
    const int32_t doubled = width > INT32_MAX / 2 ? INT32_MAX : width * 2;
    return GeneratorGrid_Reserve(self, other, grid, row >= doubled ? row + 1 : doubled);
}

} // namespace typeset
