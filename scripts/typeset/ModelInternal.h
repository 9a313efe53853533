#pragma once
// What the model, its pages, stages 9 and 10 and the typist's registries share: the model's and
// the page's members, the slots of a page's vertex-buffer record, the text shaders' asset indices,
// and stage 9's two helpers, the region tracker and the Bezier placement.
//
// Invariants:
// - A page's buffers are made when the model first submits it, from the quads stage 9 left in the
//   model's records (ModelQuads): begun by __get_vertex_buffer (one per texture, at the size of its
//   quads), written and ended together; only then are they submitted or frozen, and frozen at most
//   once. A page never drawn holds no buffer.
// - Every buffer a page makes is registered as one pair of the cache state's __gc_vbuff_refs and
//   __gc_vbuff_ids; a page deleting a buffer takes its pair out, so no buffer is deleted twice.
// - A text quad is six vertices in one buffer, so every buffer holds whole quads.
// - A model is in the model cache only while it may be drawn: a construction that raises takes
//   it out and deletes its buffers before the error passes on.

#include "typeset/LayoutInternal.h"
#include "typeset/ParserInternal.h"

namespace typeset {

// The model's members, in the order its constructor sets them (those shared with the layout and
// the generator are theirs), and its methods, in the order they are bound.
TWL_NAME(__frozen);
TWL_NAME(__uses_standard_font);
TWL_NAME(__uses_msdf_font);
TWL_NAME(__pad_bbox_l);
TWL_NAME(__pad_bbox_t);
TWL_NAME(__pad_bbox_r);
TWL_NAME(__pad_bbox_b);
TWL_NAME(__submit);
TWL_NAME(__freeze);
TWL_NAME(__reset);
TWL_NAME(__get_bbox);
TWL_NAME(__get_bbox_revealed);
TWL_NAME(__get_width);
TWL_NAME(__get_height);
TWL_NAME(__get_page_array);
TWL_NAME(__get_page_count);
TWL_NAME(__get_text);
TWL_NAME(__get_glyph_data);
TWL_NAME(__get_wrapped);
TWL_NAME(__get_line_count);
TWL_NAME(__get_glyph_count);
TWL_NAME(__get_glyph_data_grid);
TWL_NAME(__finalize_vertex_buffers);
// The model's records of its quads (ModelQuads), after its other members.
TWL_NAME(__quad_records);
TWL_NAME(__quad_shapes);
TWL_NAME(__quad_looks);
// The model's statics besides the library's.
TWL_NAME(__typeset_state);
// TypesetModelBBox's members.
TWL_NAME(left);
TWL_NAME(top);
TWL_NAME(right);
TWL_NAME(bottom);

// The page's members, in the order its constructor sets them, and its method.
TWL_NAME(__glyph_grid);
TWL_NAME(__created_frame);
TWL_NAME(__vertex_buffer_array);
TWL_NAME(__texture_to_vertex_buffer_dict);
TWL_NAME(__events);
TWL_NAME(__region_array);
TWL_NAME(__get_vertex_buffer);
// The page's statics.
TWL_NAME(_vertex_format);
TWL_NAME(_msdf_u_vTexel);
TWL_NAME(_msdf_u_fMSDFRange);
TWL_NAME(_msdf_u_fMSDFThicknessOffset);
TWL_NAME(_msdf_u_fSecondDraw);

// TypesetRegion's and TypesetRegionBox's members, in the order their literals set them.
TWL_NAME(__bbox_array);
TWL_NAME(__start_glyph);
TWL_NAME(__end_glyph);
TWL_NAME(__x1);
TWL_NAME(__y1);
TWL_NAME(__x2);
TWL_NAME(__y2);

// The globals of the model's, the page's and the stages' files, in the order they are bound.
TWL_NAME(__typeset_class_model);
TWL_NAME(__typeset_class_page);
TWL_NAME(__typeset_gen_3_devanagari);
TWL_NAME(__typeset_gen_9_write_vbuffs);
TWL_NAME(__typeset_gen_10_set_padding_flags);
TWL_NAME(__typeset_typewrite_events_map_initialize);
TWL_NAME(typeset_typists_add_event);
TWL_NAME(typeset_typewriter_add_character_delay);
TWL_NAME(typeset_typewriter_add_event);
TWL_NAME(typeset_external_sound_add);
TWL_NAME(typeset_external_sound_remove);
TWL_NAME(typeset_external_sound_exists);

// The built-in variable the platform colour reads.
TWL_NAME(os_type);

TWL_FUNCTION(audio_exists);
TWL_FUNCTION(ds_grid_get_min);
TWL_FUNCTION(gpu_get_tex_filter);
TWL_FUNCTION(gpu_set_tex_filter);
TWL_FUNCTION(is_numeric);
TWL_FUNCTION(shader_get_uniform);
TWL_FUNCTION(shader_reset);
TWL_FUNCTION(shader_set);
TWL_FUNCTION(shader_set_uniform_f);
TWL_FUNCTION(sprite_get_name);
TWL_FUNCTION(sprite_get_texture);
TWL_FUNCTION(sprite_get_uvs);
TWL_FUNCTION(variable_struct_names_count);
TWL_FUNCTION(variable_struct_set);
TWL_FUNCTION(vertex_begin);
TWL_FUNCTION(vertex_create_buffer);
TWL_FUNCTION(vertex_create_buffer_ext);
TWL_FUNCTION(vertex_end);
TWL_FUNCTION(vertex_format_add_colour);
TWL_FUNCTION(vertex_format_add_custom);
TWL_FUNCTION(vertex_format_add_normal);
TWL_FUNCTION(vertex_format_add_position_3d);
TWL_FUNCTION(vertex_format_add_texcoord);
TWL_FUNCTION(vertex_format_begin);
TWL_FUNCTION(vertex_format_end);
TWL_FUNCTION(vertex_freeze);
TWL_FUNCTION(vertex_submit);
TWL_FUNCTION(weak_ref_create);

// The text shaders' asset indices: every game that uses the library holds its standard text
// shader at 1 and its MSDF text shader at 6.
constexpr double kStandardTextShader = 1;
constexpr double kMsdfTextShader = 6;
// The library's error, naming the shader asset and how to add it, unless the game holds the text
// shader of that index (one of the two above) under its name at that index. The shader's first
// use calls it (its uniform handles' lookup), so a game without it is told what to add rather
// than that a shader handle is illegal.
void TextShader_Require(PTObjectBase* self, PTObjectBase* other, double shader);
// vertex_format_add_custom's arguments for the custom pair: two floats, the colour usage.
constexpr double vertex_type_float2 = 2;
constexpr double vertex_usage_colour = 2;
constexpr double pr_trianglelist = 4;

// TypesetVertexBufferRecord: the slots of a page's record of one texture's buffer.
namespace TypesetVertexBufferRecord {
constexpr int32_t BUFFER = 0;
constexpr int32_t TEXTURE = 1;
constexpr int32_t MSDF_RANGE = 2;
constexpr int32_t MSDF_THICKNESS = 3;
constexpr int32_t TEXEL_WIDTH = 4;
constexpr int32_t TEXEL_HEIGHT = 5;
constexpr int32_t SHADER = 6;
constexpr int32_t BILINEAR = 8;
constexpr int32_t SIZE = 9;
} // namespace TypesetVertexBufferRecord

// __TYPESET_GEN_VBUFF_POS: the corners of a glyph row's quad, which the vertex-position grid held
// once: its x and y, and those plus its quad's width and height.
namespace TypesetGenVbuffPos {
constexpr int32_t LEFT = 0;
constexpr int32_t TOP = 1;
constexpr int32_t RIGHT = 2;
constexpr int32_t BOTTOM = 3;
} // namespace TypesetGenVbuffPos

// Corner corner of glyph row row's quad.
inline double GlyphQuadCorner(const GenTable& glyphs, int32_t row, int32_t corner)
{
    namespace G = TypesetGenGlyph;
    switch (corner) {
    case TypesetGenVbuffPos::LEFT:
        return glyphs.Number(row, G::X);
    case TypesetGenVbuffPos::TOP:
        return glyphs.Number(row, G::Y);
    case TypesetGenVbuffPos::RIGHT:
        return glyphs.Number(row, G::X) + glyphs.Number(row, G::WIDTH);
    default:
        return glyphs.Number(row, G::Y) + glyphs.Number(row, G::HEIGHT);
    }
}

// The model's and the page's messages.
inline const twl::Value& kPageIndex = "Page index "_s;
inline const twl::Value& kMinimumPageIndex = " doesn't exist. Minimum page index is 0"_s;
inline const twl::Value& kMaximumPageIndex = " doesn't exist. Maximum page index is "_s;
inline const twl::Value& kRebuildingModel = "Warning! Rebuilding model "_s;
inline const twl::Value& kTextGetterOff =
    "Cannot get text, TYPESET_ALLOW_TEXT_GETTER = <false>\nPlease set TYPESET_ALLOW_TEXT_GETTER to <true> to get text"_s;
inline const twl::Value& kGlyphDataGridOff =
    "Getting glyph data requires TYPESET_ALLOW_GLYPH_DATA_GETTER to be set to <true>"_s;
inline const twl::Value& kRevealedBBoxOff =
    "Getting the revealed glyph bounding box requires TYPESET_ALLOW_GLYPH_DATA_GETTER to be set to <true>"_s;
inline const twl::Value& kGlyphDataOff =
    "Cannot get glyph data, TYPESET_ALLOW_GLYPH_DATA_GETTER = <false>\nPlease set TYPESET_ALLOW_GLYPH_DATA_GETTER to <true> to get glyph data"_s;
inline const twl::Value& kTooManyFrames = "In-line sprites cannot have more than 64 frames ("_s;
inline const twl::Value& kClose = ")"_s;
inline const twl::Value& kSpeedTooHigh = "Image speed cannot be more than 4.0 ("_s;
inline const twl::Value& kSpeedTooLow = "Image speed cannot be less than 0.0 ("_s;
inline const twl::Value& kUniformTexel = "u_vTexel"_s;
inline const twl::Value& kUniformMsdfRange = "u_fMSDFRange"_s;
inline const twl::Value& kUniformMsdfThickness = "u_fMSDFThicknessOffset"_s;
inline const twl::Value& kUniformSecondDraw = "u_fSecondDraw"_s;

// The typist registries' messages.
inline const twl::Value& kEventNameNotAString = "Event names should be strings.\n(Input to script was \""_s;
inline const twl::Value& kEventName = "Warning! Event name \""_s;
inline const twl::Value& kDefinedAsMacro = "\" has already been defined as a macro"_s;
inline const twl::Value& kSoundAlias = "External sound alias \""_s;
inline const twl::Value& kAudioAsset = "Audio asset "_s;
inline const twl::Value& kCouldNotBeFound = " could not be found"_s;
inline const twl::Value& kCharacterDelayMoved =
    "typeset_typewriter_add_character_delay() has been moved to a typist method\nPlease use <typist>.character_delay_add() instead\nAdditioanlly, TYPESET_ALLOW_GLYPH_DATA_GETTER must be set to <true> to use per-character delay"_s;
inline const twl::Value& kAddEventReplaced =
    "typeset_typewriter_add_event() has been replaced by typeset_typists_add_event()"_s;

// Bezier placement: a quad's centre x, a distance along the text's curve, as the curve's
// parameter. The search only moves forward within a line and starts again on a new one.
class BezierPlacement {
public:
    // Placement is on when lengths is an array (of the curve's 20 cumulative lengths).
    void Start(const twl::Value& lengths, PTObjectBase* self, PTObjectBase* other);
    bool On() const { return m_on; }
    // The parameter of the quad centred at (cx, cy). A centre in a segment of no length takes
    // the segment's start, where the division would give no number.
    double Place(double cx, double cy);

private:
    bool m_on = false;
    twl::Value m_lengths;
    int32_t m_index = 0;
    double m_d0 = 0, m_d1 = 0;
    double m_previousY = -kLayoutInfinity;
};

// The region tracker and the event filer of stage 9: region records and their line boxes (from
// the glyph rows' quads), and events by position, on the page being written.
class RegionTracker {
public:
    RegionTracker(PTObjectBase* self, PTObjectBase* other, const GenTable& glyphs)
        : m_self(self), m_other(other), m_glyphs(glyphs)
    {}
    void Control(const twl::Value& value, int32_t row, const twl::Value& page);
    void LineBreak(int32_t row, int32_t end);
    void PageEnd(int32_t row, const twl::Value& page);
    void FileEvent(const twl::Value& event, const twl::Value& position, const twl::Value& page);

private:
    twl::Value Box(const twl::Value& from, const twl::Value& to) const;
    void Close(int32_t end, const twl::Value& page);
    void Open(const twl::Value& name, int32_t row);

    PTObjectBase* m_self;
    PTObjectBase* m_other;
    const GenTable& m_glyphs;
    twl::Value m_name = twl::Undefined();
    twl::Value m_start = twl::Undefined();
    twl::Value m_boxStart = twl::Undefined();
    twl::Value m_boxArray = twl::Undefined();
};

// The model's records of the quads its pages draw, which stage 9 writes and a page's first submit
// makes its buffers from: one block of bytes (__quad_records) of a header, a page entry a page,
// a run a page and texture (in the order the page first meets its textures) and the quads of
// each run in order; one (__quad_shapes) of the shapes and styles the quads share; and an array
// (__quad_looks) of each run's texture and MSDF settings and filter, four values a look. A quad
// holds what its six vertices hold, already in the vertex format's numbers, so the buffers made
// from it equal those stage 9 wrote before (44 bytes a vertex, six a quad, against 28 here).
namespace ModelQuads {

struct Header {
    uint32_t pages, runs, quads, madePages;
};
struct Page {
    uint32_t firstRun, runs, made;
};
struct Run {
    uint32_t look, firstQuad, quads;
};
// The corners after the curve, the reveal index (z), the shape and the style.
struct Quad {
    float left, top, right, bottom, z;
    uint32_t shape, style;
};
// The texture area, the half size (the normal's x, the custom pair's second) and the scale.
struct Shape {
    float u0, v0, u1, v1, halfWidth, halfHeight, scale;
};
// The colour word, the effect bits and the sprite data (the normal's z and y).
struct Style {
    uint32_t colour;
    float effects, spriteData;
};
struct ShapesHeader {
    uint32_t shapes, styles;
};
// The values of a look in __quad_looks.
constexpr int32_t kLookValues = 4;

} // namespace ModelQuads

// Makes page index's buffers from the model's records, once (a page made before, or of a model
// whose records are gone, is left as it is); the records go once every page is made.
void Model_MakePageBuffers(PTObjectBase* self, const twl::Value& model, int32_t index);

// The page's container member (its buffer list, texture dictionary, events or regions) made its own
// before a write into it: an empty one, which may be the one its prototype holds for every page,
// gives way to a new one. The container to write into.
twl::Value Page_OwnContainer(twl::Target page, PTObjectBase* other, const twl::Name& member);

// The page index check of the model's getters: the error when page is below 0 or not below the
// model's page count.
void Model_CheckPage(PTObjectBase* self, PTObjectBase* other, const twl::Value& page);

// typeset_add_macro's and typeset_typists_add_event's checks of the function they register (a
// method, or the number of an existing script: else the error), and the warning when an older
// function of the name is replaced.
void Callback_Check(PTObjectBase* self, PTObjectBase* other, const twl::Value& function);
void Callback_TraceOverwrite(PTObjectBase* self, PTObjectBase* other, const twl::Value& name,
                             const twl::Value& oldFunction);

} // namespace typeset
