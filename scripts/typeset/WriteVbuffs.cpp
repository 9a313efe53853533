// Generator stage 9 (__typeset_gen_9_write_vbuffs): the laid-out glyphs as geometry. Page by page
// the controls in front of each glyph are replayed (colour, effects, colour cycles, events,
// regions), and every visible glyph, surface and in-line sprite frame becomes one quad of six
// vertices in the page's buffer for its texture, through the kit's direct vertex writers; the
// regions and events go on the pages (RegionsAndEvents.cpp), quads follow the curve when the text
// has one (BezierPlacement.cpp), and the buffers are ended at the end.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace C = TypesetGenControl;
namespace T = TypesetGenControlType;
namespace P = TypesetGenVbuffPos;

namespace {

// The platforms whose colour words the runner takes as they are; every other one swaps the red
// and blue bytes.
constexpr double kNativeColourPlatforms[] = {0, 15, 23, 18, 9, 7, 24};

// A text vertex's bytes (position, normal, colour, texture coordinate, custom pair) and a quad's
// vertices.
constexpr double kTextVertexBytes = 44;
constexpr double kQuadVertices = 6;

// The glyph rows that draw a quad of their own texture: font glyphs past the blank ones, and
// surfaces. In-line sprites draw a quad a frame.
bool DrawsGlyphQuad(const Value& code)
{
    return code == Real(-2) || (code > Real(32) && code != Real(160) && code != Real(8203));
}

// The quads an in-line sprite draws: a frame each, at most 64, when it animates; one when not.
int64_t SpriteQuadCount(PTObjectBase* self, PTObjectBase* other, const Value& sprite, const Value& speed)
{
    if (!(speed > Real(0))) return 1;
    const Value frames = Call(f_sprite_get_number, self, other, sprite);
    return RepeatCount(frames > Real(64) ? Real(64) : frames);
}

// The quads one page draws into each texture's buffer, counted before any is written, so that
// each buffer is made at the size it will hold. Textures are told apart as the writer does (by
// value, on a change of texture), so the count and the writes always agree.
class PageQuads {
public:
    void Count(const Value& texture, int64_t quads)
    {
        if (!(texture == m_last)) {
            m_last = texture;
            m_slot = m_counts.size();
            for (size_t k = 0; k < m_counts.size(); ++k)
                if (m_counts[k].first == texture) m_slot = k;
            if (m_slot == m_counts.size()) m_counts.emplace_back(texture, 0);
        }
        m_counts[m_slot].second += quads;
    }
    // The bytes the texture's buffer is made with: its quads, and one vertex more, since the
    // runtime's writers want room for a whole vertex past every element they write.
    Value Bytes(const Value& texture) const
    {
        for (const auto& [counted, quads] : m_counts)
            if (counted == texture) return Real((double(quads) * kQuadVertices + 1) * kTextVertexBytes);
        return Undefined();
    }
    void Clear()
    {
        m_counts.clear();
        m_last = Undefined();
    }

private:
    std::vector<std::pair<Value, int64_t>> m_counts;
    Value m_last = Undefined();
    size_t m_slot = 0;
};

// One quad's corners, texture coordinates and half size.
struct Quad {
    double left, top, right, bottom;
    double u0, v0, u1, v1;
    double halfWidth, halfHeight;
};

struct VertexWriter {
    PTObjectBase* self;
    PTObjectBase* other;
    const GlyphTable& glyphs;
    Value textures;
    Value page;
    bool swapColours;
    BezierPlacement curve;
    PageQuads quads{};

    Value colour = Int64(0xFFFFFFFF);
    double writeColour = double(0xFFFFFFFFu);
    Value override = Real(0);
    Value effects = Real(0);
    double spriteData = 0;
    double scale = 1;
    double z = 0;
    Value buffer = Undefined();
    Value lastTexture = Undefined();
    double bufferIndex = 0;

    Value Glyph(int32_t row, int32_t column) const { return glyphs.Get(row, column, textures); }

    double PlatformColour(const Value& value) const
    {
        return swapColours ? Call(twl_Script_typeset_rgb_to_bgr, self, other, value).ToReal() : value.ToReal();
    }

    // The texture switch, the curve, then the six vertices in the quad writer's order:
    // top-left, bottom-right, bottom-left, bottom-right, top-left, top-right.
    void WriteQuad(int32_t row, const Value& texture, Quad q)
    {
        if (!(texture == lastTexture)) {
            lastTexture = texture;
            buffer = CallMember(page, n___get_vertex_buffer, self, texture, Glyph(row, G::MSDF_PXRANGE),
                                Glyph(row, G::MSDF_THICKNESS_OFFSET), Glyph(row, G::BILINEAR), Object(self),
                                quads.Bytes(texture));
            bufferIndex = buffer.ToReal();
        }
        if (curve.On()) {
            const double cy = q.top + q.halfHeight;
            const double t = curve.Place(q.left + q.halfWidth, cy);
            q.left = q.right = t;
            q.top = q.bottom = cy;
        }
        const double nz = effects.ToReal();
        const auto vertex = [&](double x, double y, double u, double v) {
            VertexFast_Position3D(bufferIndex, x, y, z);
            VertexFast_Normal(bufferIndex, q.halfWidth, spriteData, nz);
            VertexFast_ARGB(bufferIndex, writeColour);
            VertexFast_Texcoord(bufferIndex, u, v);
            VertexFast_Float2(bufferIndex, scale, q.halfHeight);
        };
        vertex(q.left, q.top, q.u0, q.v0);
        vertex(q.right, q.bottom, q.u1, q.v1);
        vertex(q.left, q.bottom, q.u0, q.v1);
        vertex(q.right, q.bottom, q.u1, q.v1);
        vertex(q.left, q.top, q.u0, q.v0);
        vertex(q.right, q.top, q.u1, q.v0);
    }

    // The quads of the page's glyph rows first .. first + rows - 1, by texture.
    void CountPage(int32_t first, int64_t rows)
    {
        quads.Clear();
        for (int64_t r = 0; r < rows; ++r) {
            const int32_t row = first + int32_t(r);
            const Value code = Glyph(row, G::UNICODE);
            if (code == Real(-1)) {
                const Value sprite = Glyph(row, G::SPRITE_INDEX), image = Glyph(row, G::IMAGE_INDEX);
                const int64_t count = SpriteQuadCount(self, other, sprite, Glyph(row, G::IMAGE_SPEED));
                Value f = image;
                for (int64_t k = 0; k < count; ++k, f += Real(1))
                    quads.Count(Call(f_sprite_get_texture, self, other, sprite, f), 1);
            } else if (DrawsGlyphQuad(code)) {
                quads.Count(Glyph(row, G::TEXTURE), 1);
            }
        }
    }

    // A glyph's or a surface's quad: its corners from its row.
    void WriteRowQuad(int32_t row)
    {
        const auto corner = [&](int32_t column) { return GlyphQuadCorner(glyphs.Rows(), row, column); };
        const Quad q{corner(P::LEFT),
                     corner(P::TOP),
                     corner(P::RIGHT),
                     corner(P::BOTTOM),
                     Glyph(row, G::QUAD_U0).ToReal(),
                     Glyph(row, G::QUAD_V0).ToReal(),
                     Glyph(row, G::QUAD_U1).ToReal(),
                     Glyph(row, G::QUAD_V1).ToReal(),
                     0.5 * Glyph(row, G::WIDTH).ToReal(),
                     0.5 * Glyph(row, G::HEIGHT).ToReal()};
        scale = Glyph(row, G::SCALE).ToReal();
        WriteQuad(row, Glyph(row, G::TEXTURE), q);
    }

    // An in-line sprite: one quad a frame from its first image on (one when it does not animate),
    // each at the sprite's place, its sprite data counting up a frame at a time.
    void WriteSprite(int32_t row)
    {
        const Value x = Glyph(row, G::X), y = Glyph(row, G::Y);
        const Value w = Glyph(row, G::WIDTH), h = Glyph(row, G::HEIGHT);
        const Value sprite = Glyph(row, G::SPRITE_INDEX), image = Glyph(row, G::IMAGE_INDEX);
        Value speed = Glyph(row, G::IMAGE_SPEED);
        const Value sx = Call(f_sprite_get_width, self, other, sprite) / w;
        const Value sy = Call(f_sprite_get_height, self, other, sprite) / h;
        const Value keptEffects = effects;
        if (speed > Real(0)) effects = Int64(effects.ToInt64() | 1);
        Value frames = Call(f_sprite_get_number, self, other, sprite);
        if (frames > Real(64)) {
            Trace(self, other, kTooManyFrames, Call(f_sprite_get_name, self, other, sprite), kClose);
            frames = Real(64);
        }
        if (speed > Real(4.0)) {
            Trace(self, other, kSpeedTooHigh + Call(f_string, self, other, speed) + kClose);
            speed = Real(4.0);
        }
        if (speed < Real(0)) {
            Trace(self, other, kSpeedTooLow + Call(f_string, self, other, speed) + kClose);
            speed = Real(0);
        }
        spriteData = (Real(4096) * Call(f_floor, self, other, Real(1024) * speed) + Real(64) * frames + image).ToReal();
        Value f = image;
        const int64_t count = SpriteQuadCount(self, other, sprite, speed);
        for (int64_t k = 0; k < count; ++k) {
            const Value texture = Call(f_sprite_get_texture, self, other, sprite, f);
            const Value uvs = Call(f_sprite_get_uvs, self, other, sprite, f);
            const Value left = Call(f_floor, self, other, x + uvs.At(4) / sx);
            const Value top = Call(f_floor, self, other, y + uvs.At(5) / sy);
            const Value right = left + uvs.At(6) * w;
            const Value bottom = top + uvs.At(7) * h;
            const Quad q{left.ToReal(),
                         top.ToReal(),
                         right.ToReal(),
                         bottom.ToReal(),
                         uvs.At(0).ToReal(),
                         uvs.At(1).ToReal(),
                         uvs.At(2).ToReal(),
                         uvs.At(3).ToReal(),
                         0.5 * (right - left).ToReal(),
                         0.5 * (bottom - top).ToReal()};
            WriteQuad(row, texture, q);
            f += Real(1);
            spriteData += 1;
        }
        effects = keptEffects;
        spriteData = 0;
    }
};

} // namespace

//  1 function __typeset_gen_9_write_vbuffs() {
//  2     static _generator_state = __typeset_get_generator_state();
//  3     with (_generator_state) { (the glyph, control and vertex-position grids, __element, __glyph_count) }
//  4     ds_grid_set_grid_region(_vbuff_pos_grid, _glyph_grid, 0, __TYPESET_GEN_GLYPH.X, _glyph_count-1, __TYPESET_GEN_GLYPH.Y, 0, __TYPESET_GEN_VBUFF_POS.LEFT);
//  5     ds_grid_set_grid_region(_vbuff_pos_grid, _glyph_grid, 0, __TYPESET_GEN_GLYPH.X, _glyph_count-1, __TYPESET_GEN_GLYPH.Y, 0, __TYPESET_GEN_VBUFF_POS.RIGHT);
//  6     ds_grid_add_grid_region(_vbuff_pos_grid, _glyph_grid, 0, __TYPESET_GEN_GLYPH.WIDTH,  _glyph_count-1, __TYPESET_GEN_GLYPH.WIDTH,  0, __TYPESET_GEN_VBUFF_POS.RIGHT);
//  7     ds_grid_add_grid_region(_vbuff_pos_grid, _glyph_grid, 0, __TYPESET_GEN_GLYPH.HEIGHT, _glyph_count-1, __TYPESET_GEN_GLYPH.HEIGHT, 0, __TYPESET_GEN_VBUFF_POS.BOTTOM);
//  8     (the curve's placement from _bezier_lengths_array)
//  9     (the write state: colour 0xFFFFFFFF, write colour, override 0, effects 0, sprite data 0, scale 1, control cursor 0)
// 10     var _p = 0;
// 11     repeat(__pages) {
// 12         var _page_data = __pages_array[_p];
// 13         var _vbuff = undefined, _last_texture = undefined;
// 14         var _i = _page_data.__glyph_start;
// 15         repeat(_page_data.__glyph_count) {
// 16             var _z = _glyph_grid[# _i, __TYPESET_GEN_GLYPH.ANIMATION_INDEX];
// 17             repeat(_glyph_grid[# _i, __TYPESET_GEN_GLYPH.CONTROL_COUNT] - _control_index) { (the control row, by its type); ++_control_index; }
// 18             var _glyph_write = _glyph_grid[# _i, __TYPESET_GEN_GLYPH.UNICODE];
// 19             if (_glyph_write == -1) { (the in-line sprite's frame quads) }
// 20             else if (_glyph_write == -2) { (the surface's quad) }
// 21             else if (_glyph_write == 0x00) { (region line break at _i, box to _i-1) }
// 22             else if (_glyph_write == 0x0A) { (region line break at _i, box to _i) }
// 23             else if ((_glyph_write > 32) && (_glyph_write != 0xA0) && (_glyph_write != 0x200B)) { (the glyph's quad) }
// 24             ++_i;
// 25         }
// 26         (region page end at _i)
// 27         ++_p;
// 28     }
// 29     if (!__uses_standard_font && !__uses_msdf_font) __uses_standard_font = true;
// 30     __finalize_vertex_buffers(_element.__freeze);
// 31 }
TWL_SCRIPT(__typeset_gen_9_write_vbuffs)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    const GlyphTable& glyphs = Generator_Tables().glyphs;
    const Value controlGridValue = Get(state, n___control_grid);
    const Value element = Get(state, n___element);
    frame.Line(4);
    // Lines 4 to 7: the vertex-position grid's rows are the glyph rows' quads (GlyphQuadCorner).

    frame.Line(8);
    bool swapColours = true;
    const Value osType = GetGlobal(n_os_type);
    for (double native : kNativeColourPlatforms)
        if (osType == Real(native)) swapColours = false;
    VertexWriter w{self, other, glyphs, Get(state, n___texture_array), Undefined(), swapColours, {}};
    w.curve.Start(Get(state, n___bezier_lengths_array), self, other);
    RegionTracker regions(self, other, glyphs.Rows());
    frame.Line(9);
    const int32_t controlGrid = controlGridValue.ToInt32();
    int64_t controlIndex = 0;

    frame.Line(10);
    const Value pages = Get(self, n___pages_array);
    const int64_t pageCount = RepeatCount(Get(self, n___pages));
    for (int64_t p = 0; p < pageCount; ++p) {
        frame.Line(12);
        const Value page = pages.At(int32_t(p));
        w.page = page;
        frame.Line(13);
        w.buffer = Undefined();
        w.lastTexture = Undefined();
        frame.Line(14);
        int32_t i = Get(page, n___glyph_start).ToInt32();
        const int64_t rows = RepeatCount(Get(page, n___glyph_count));
        w.CountPage(i, rows);
        for (int64_t r = 0; r < rows; ++r, ++i) {
            frame.Line(16);
            const Value z = glyphs.Rows().Get(i, G::CHARACTER_INDEX);
            w.z = z.ToReal();
            frame.Line(17);
            const int64_t controls = RepeatCount(glyphs.Rows().Get(i, G::CONTROL_COUNT) - Real(double(controlIndex)));
            for (int64_t k = 0; k < controls; ++k, ++controlIndex) {
                const int32_t c = int32_t(controlIndex);
                const Value type = DsGridGet_Fast(controlGrid, c, C::TYPE);
                const Value value = DsGridGet_Fast(controlGrid, c, C::DATA);
                if (type == Int64(T::COLOUR)) {
                    w.colour = value;
                    w.writeColour = w.PlatformColour(value);
                } else if (type == Int64(T::EFFECT)) {
                    w.effects = value;
                } else if (type == Int64(T::CYCLE)) {
                    w.override = value;
                    w.writeColour = w.PlatformColour(value.IsUndefined() ? w.colour : value);
                } else if (type == Int64(T::EVENT)) {
                    regions.FileEvent(value, Int64(z.ToInt64() / 1000), page);
                } else if (type == Int64(T::REGION)) {
                    regions.Control(value, i, page);
                }
            }
            frame.Line(18);
            const Value code = glyphs.Rows().Get(i, G::UNICODE);
            if (code == Real(-1)) {
                frame.Line(19);
                w.WriteSprite(i);
            } else if (code == Real(-2)) {
                frame.Line(20);
                w.WriteRowQuad(i);
            } else if (code == Real(0)) {
                frame.Line(21);
                regions.LineBreak(i, i - 1);
            } else if (code == Real(10)) {
                frame.Line(22);
                regions.LineBreak(i, i);
            } else if (code > Real(32) && code != Real(160) && code != Real(8203)) {
                frame.Line(23);
                w.WriteRowQuad(i);
            }
        }
        frame.Line(26);
        regions.PageEnd(i, page);
    }
    frame.Line(29);
    if (!Get(self, n___uses_standard_font) && !Get(self, n___uses_msdf_font))
        Set(self, n___uses_standard_font, Bool(true));
    frame.Line(30);
    CallMember(Object(self), n___finalize_vertex_buffers, self, Get(element, n___freeze));
    return Undefined();
}

// 1 __typeset_gen_9_write_vbuffs (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_9_write_vbuffs)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_9_write_vbuffs, twl_Script___typeset_gen_9_write_vbuffs}});
    return Undefined();
}
