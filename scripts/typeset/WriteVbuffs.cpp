// Generator stage 9 (__typeset_gen_9_write_vbuffs): the laid-out glyphs as geometry. Page by page
// the controls in front of each glyph are replayed (colour, effects, colour cycles, events,
// regions), and every visible glyph, surface and in-line sprite frame becomes one quad, kept in
// the model's records of its pages' quads (ModelQuads) in the numbers its six vertices will hold;
// the regions and events go on the pages (RegionsAndEvents.cpp), quads follow the curve when the
// text has one (BezierPlacement.cpp). A page's buffers are made from its records the first time
// the model submits it (Model_MakePageBuffers), one for each texture at the size of its quads,
// through the kit's direct vertex writers: a page never drawn holds no buffer, and one of a
// glyph holds one of six vertices.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

namespace G = TypesetGenGlyph;
namespace C = TypesetGenControl;
namespace T = TypesetGenControlType;
namespace P = TypesetGenVbuffPos;
namespace Q = ModelQuads;

namespace {

// The platforms whose colour words the runner takes as they are; every other one swaps the red
// and blue bytes.
constexpr double kNativeColourPlatforms[] = {0, 15, 23, 18, 9, 7, 24};

// A text vertex's bytes (position, normal, colour, texture coordinate, custom pair) and a quad's
// vertices.
constexpr double kTextVertexBytes = 44;
constexpr double kQuadVertices = 6;

// The code points as the stage tells them apart (the runtime's comparison of numbers).
bool Is(double code, double point)
{
    return CompareReals(code, point) == 0;
}

// The glyph rows that draw a quad of their own texture: font glyphs past the blank ones, and
// surfaces. In-line sprites draw a quad a frame.
bool DrawsGlyphQuad(double code)
{
    return Is(code, -2) || (CompareReals(code, 32) == 1 && !Is(code, 160) && !Is(code, 8203));
}

// The quads an in-line sprite draws: a frame each, at most 64, when it animates; one when not.
int64_t SpriteQuadCount(PTObjectBase* self, PTObjectBase* other, const Value& sprite, const Value& speed)
{
    if (!(speed > Real(0))) return 1;
    const Value frames = Call(f_sprite_get_number, self, other, sprite);
    return RepeatCount(frames > Real(64) ? Real(64) : frames);
}

// Records of a fixed size, each kept once: the index of a record equal to one met before, else of
// a new one. Open addressing over the records' 32-bit words.
template <class Record>
class Interned {
public:
    static constexpr size_t kWords = sizeof(Record) / 4;
    static_assert(sizeof(Record) % 4 == 0);

    // The record's index; hint (a small number, or none) names the likely one: the index last
    // given under the same hint, tried first (a font glyph's look gives the shape of its quads).
    uint32_t Index(const Record& record, size_t hint = 0)
    {
        if (hint >= m_hints.size()) m_hints.resize(hint + 1, UINT32_MAX);
        uint32_t& last = m_hints[hint];
        if (last < m_records.size() && std::memcmp(&m_records[last], &record, sizeof record) == 0) return last;
        last = Find(record);
        return last;
    }
    const std::vector<Record>& Records() const { return m_records; }

private:
    uint32_t Find(const Record& record)
    {
        uint32_t words[kWords];
        std::memcpy(words, &record, sizeof record);
        uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (uint32_t word : words) hash = (hash ^ word) * 0x100000001B3ull;
        if (2 * (m_records.size() + 1) > m_slots.size()) Grow();
        for (size_t at = size_t(hash >> 32) & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            const uint32_t slot = m_slots[at];
            if (slot == 0) {
                m_records.push_back(record);
                m_slots[at] = uint32_t(m_records.size());
                return uint32_t(m_records.size() - 1);
            }
            if (std::memcmp(&m_records[slot - 1], &record, sizeof record) == 0) return slot - 1;
        }
    }
    void Grow()
    {
        std::vector<Record> records = std::move(m_records);
        m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
        m_records.clear();
        for (const Record& record : records) Find(record);
    }
    std::vector<Record> m_records;
    std::vector<uint32_t> m_slots; // a record's index + 1, 0 for none
    std::vector<uint32_t> m_hints;
};

// A run of a page as the first pass finds it: its texture (a slot of the build's textures), the
// first quad's row (whose MSDF settings and filter the run takes, as the page's buffer took the
// first request's), and its quads.
struct CountedRun {
    double texture;
    int32_t row;
    int64_t quads;
};

// One quad's corners, texture coordinates and half size.
struct Quad {
    double left, top, right, bottom;
    double u0, v0, u1, v1;
    double halfWidth, halfHeight;
};

struct QuadWriter {
    PTObjectBase* self;
    PTObjectBase* other;
    const GlyphTable& glyphs;
    Value textures;
    bool swapColours;
    BezierPlacement curve;

    Value colour = Int64(0xFFFFFFFF);
    double writeColour = double(0xFFFFFFFFu);
    Value override = Real(0);
    Value effects = Real(0);
    double spriteData = 0;
    double scale = 1;
    double z = 0;

    // The records: the block's parts, the page being written, its runs and the run being filled.
    Q::Page* pages = nullptr;
    Q::Run* runs = nullptr;
    Q::Quad* quads = nullptr;
    Interned<Q::Shape> shapes{};
    Interned<Q::Style> styles{};
    uint32_t firstRun = 0, pageRuns = 0;
    std::vector<uint32_t> filled{};
    double lastTexture = std::nan("");
    uint32_t run = 0;

    Value Glyph(int32_t row, int32_t column) const { return glyphs.Get(row, column, textures); }

    double PlatformColour(const Value& value) const
    {
        return swapColours ? Call(twl_Script_typeset_rgb_to_bgr, self, other, value).ToReal() : value.ToReal();
    }

    // The texture of each run, by run.
    std::vector<double> runTextures{};

    // The run of the page's texture, found on a change of texture.
    void UseTexture(double texture)
    {
        if (texture == lastTexture) return;
        lastTexture = texture;
        for (uint32_t r = firstRun; r < firstRun + pageRuns; ++r)
            if (runTextures[r] == texture) run = r;
    }

    // The curve, then the quad's numbers as its vertices hold them: the corners top-left and
    // bottom-right (the other four vertices take their coordinates from these), the reveal index,
    // the shape and the style.
    void WriteQuad(double texture, Quad q, size_t shapeHint = 0)
    {
        UseTexture(texture);
        if (curve.On()) {
            const double cy = q.top + q.halfHeight;
            const double t = curve.Place(q.left + q.halfWidth, cy);
            q.left = q.right = t;
            q.top = q.bottom = cy;
        }
        const Q::Shape shape{float(q.u0),        float(q.v0),         float(q.u1), float(q.v1),
                             float(q.halfWidth), float(q.halfHeight), float(scale)};
        const Q::Style style{VertexDirect_LowBits(writeColour), float(effects.ToReal()), float(spriteData)};
        Q::Run& r = runs[run];
        quads[r.firstQuad + filled[run]++] = {float(q.left),      float(q.top), float(q.right),
                                              float(q.bottom),    float(z),     shapes.Index(shape, shapeHint),
                                              styles.Index(style)};
    }

    // The quads of the page's glyph rows first .. first + rows - 1, by texture, in the order the
    // page meets its textures.
    void CountPage(int32_t first, int64_t rows, std::vector<CountedRun>& counted)
    {
        double last = std::nan("");
        size_t at = 0;
        const auto count = [&](double texture, int32_t row, int64_t n) {
            if (texture != last) {
                last = texture;
                at = counted.size();
                for (size_t k = 0; k < counted.size(); ++k)
                    if (counted[k].texture == texture) at = k;
                if (at == counted.size()) counted.push_back({texture, row, 0});
            }
            counted[at].quads += n;
        };
        for (int64_t r = 0; r < rows; ++r) {
            const int32_t row = first + int32_t(r);
            const double code = glyphs.Rows().Number(row, G::UNICODE);
            if (Is(code, -1)) {
                const Value sprite = Glyph(row, G::SPRITE_INDEX), image = Glyph(row, G::IMAGE_INDEX);
                const int64_t n = SpriteQuadCount(self, other, sprite, Glyph(row, G::IMAGE_SPEED));
                Value f = image;
                for (int64_t k = 0; k < n; ++k, f += Real(1)) count(SpriteTexture(sprite, f), row, 1);
            } else if (DrawsGlyphQuad(code)) {
                count(glyphs.LookCell(row, G::TEXTURE), row, 1);
            }
        }
    }

    double SpriteTexture(const Value& sprite, const Value& image)
    {
        return Generator_TextureSlot(self, other, textures, Call(f_sprite_get_texture, self, other, sprite, image));
    }

    // A glyph's or a surface's quad: its corners from its row, its texture area from its look.
    void WriteRowQuad(int32_t row)
    {
        // The corners as GlyphQuadCorner gives them: x and y, and those plus the width and height.
        const GenTable& rows = glyphs.Rows();
        const double x = rows.Number(row, G::X), y = rows.Number(row, G::Y);
        const double width = rows.Number(row, G::WIDTH), height = rows.Number(row, G::HEIGHT);
        const GlyphLook& look = glyphs.LookOf(row);
        const auto area = [&](int32_t column) { return GenCell::Number(look.cells[GlyphLook_Slot(column)]); };
        const Quad q{x,
                     y,
                     x + width,
                     y + height,
                     area(G::QUAD_U0),
                     area(G::QUAD_V0),
                     area(G::QUAD_U1),
                     area(G::QUAD_V1),
                     0.5 * width,
                     0.5 * height};
        scale = rows.Number(row, G::SCALE);
        WriteQuad(look.cells[GlyphLook_Slot(G::TEXTURE)], q, size_t(glyphs.Look(row)));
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
            WriteQuad(Generator_TextureSlot(self, other, textures, texture), q);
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
//
// Lines 4 to 7 made the vertex-position grid, whose rows are the glyph rows' quads
// (GlyphQuadCorner). Before the pages' rows are written, a first pass counts each page's quads by
// texture, so the records are made at their size; a run takes the MSDF settings and filter of its
// first quad's row and sets the model's font flags, as the page's buffer request did.
TWL_SCRIPT(__typeset_gen_9_write_vbuffs)
{
    const Value state = LayoutStage_GeneratorState(frame, self, other);
    frame.Line(3);
    const GlyphTable& glyphs = Generator_Tables().glyphs;
    const Value controlGridValue = Get(state, n___control_grid);
    const Value element = Get(state, n___element);
    const Value textures = Get(state, n___texture_array);

    frame.Line(8);
    bool swapColours = true;
    const Value osType = GetGlobal(n_os_type);
    for (double native : kNativeColourPlatforms)
        if (osType == Real(native)) swapColours = false;
    QuadWriter w{self, other, glyphs, textures, swapColours, {}};
    w.curve.Start(Get(state, n___bezier_lengths_array), self, other);
    RegionTracker regions(self, other, glyphs.Rows());
    frame.Line(9);
    const int32_t controlGrid = controlGridValue.ToInt32();
    int64_t controlIndex = 0;

    const Value pages = Get(self, n___pages_array);
    const int64_t pageCount = RepeatCount(Get(self, n___pages));
    // The runs of every page, their looks and the records' block.
    std::vector<Q::Page> pageEntries(size_t(pageCount), Q::Page{0, 0, 0});
    std::vector<CountedRun> counted, pageCounted;
    for (int64_t p = 0; p < pageCount; ++p) {
        const Value page = pages.At(int32_t(p));
        pageCounted.clear();
        w.CountPage(Get(page, n___glyph_start).ToInt32(), RepeatCount(Get(page, n___glyph_count)), pageCounted);
        pageEntries[size_t(p)] = {uint32_t(counted.size()), uint32_t(pageCounted.size()), 0};
        counted.insert(counted.end(), pageCounted.begin(), pageCounted.end());
    }
    uint64_t quadCount = 0;
    for (const CountedRun& run : counted) quadCount += uint64_t(run.quads);
    const Value looks = Call(f_array_create, self, other, Real(0));
    // A look: the texture, the MSDF range and thickness offset, and the bilinear flag.
    struct LookCells {
        double cells[4];
    };
    std::vector<LookCells> lookCells;
    const Value records = Bytes(sizeof(Q::Header) + pageEntries.size() * sizeof(Q::Page) +
                                counted.size() * sizeof(Q::Run) + size_t(quadCount) * sizeof(Q::Quad));
    uint8_t* bytes = BytesData(records);
    if (bytes != nullptr) {
        *reinterpret_cast<Q::Header*>(bytes) = {uint32_t(pageCount), uint32_t(counted.size()), uint32_t(quadCount), 0};
        w.pages = reinterpret_cast<Q::Page*>(bytes + sizeof(Q::Header));
        std::memcpy(w.pages, pageEntries.data(), pageEntries.size() * sizeof(Q::Page));
        w.runs = reinterpret_cast<Q::Run*>(w.pages + pageEntries.size());
        w.quads = reinterpret_cast<Q::Quad*>(w.runs + counted.size());
    }
    uint32_t firstQuad = 0;
    for (size_t r = 0; r < counted.size(); ++r) {
        const CountedRun& run = counted[r];
        const LookCells runLook{{run.texture, glyphs.LookCell(run.row, G::MSDF_PXRANGE),
                               glyphs.LookCell(run.row, G::MSDF_THICKNESS_OFFSET),
                               glyphs.LookCell(run.row, G::BILINEAR)}};
        const double* cells = runLook.cells;
        size_t look = 0;
        while (look < lookCells.size() && std::memcmp(lookCells[look].cells, cells, sizeof runLook.cells) != 0) ++look;
        if (look == lookCells.size()) {
            lookCells.push_back(runLook);
            Call(f_array_push, self, other, looks, Generator_Texture(textures, cells[0]));
            for (size_t c = 1; c < std::size(runLook.cells); ++c)
                Call(f_array_push, self, other, looks, GenCell::ValueOf(cells[c]));
        }
        w.runs[r] = {uint32_t(look), firstQuad, uint32_t(run.quads)};
        w.runTextures.push_back(run.texture);
        firstQuad += uint32_t(run.quads);
        Set(self,
            GenCell::IsBox(cells[1]) && GenCell::ValueOf(cells[1]).IsUndefined() ? n___uses_standard_font
                                                                                 : n___uses_msdf_font,
            Bool(true));
    }
    w.filled.assign(counted.size(), 0);

    frame.Line(10);
    for (int64_t p = 0; p < pageCount; ++p) {
        frame.Line(12);
        const Value page = pages.At(int32_t(p));
        frame.Line(13);
        w.firstRun = pageEntries[size_t(p)].firstRun;
        w.pageRuns = pageEntries[size_t(p)].runs;
        w.lastTexture = std::nan("");
        frame.Line(14);
        int32_t i = Get(page, n___glyph_start).ToInt32();
        const int64_t rows = RepeatCount(Get(page, n___glyph_count));
        const GenTable& glyphRows = glyphs.Rows();
        for (int64_t r = 0; r < rows; ++r, ++i) {
            frame.Line(16);
            const double z = glyphRows.Number(i, G::CHARACTER_INDEX);
            w.z = z;
            frame.Line(17);
            const int64_t controls = RepeatCount(glyphRows.Number(i, G::CONTROL_COUNT) - double(controlIndex));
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
                    regions.FileEvent(value, Int64(Real(z).ToInt64() / 1000), page);
                } else if (type == Int64(T::REGION)) {
                    regions.Control(value, i, page);
                }
            }
            frame.Line(18);
            const double code = glyphRows.Number(i, G::UNICODE);
            if (Is(code, -1)) {
                frame.Line(19);
                w.WriteSprite(i);
            } else if (Is(code, -2)) {
                frame.Line(20);
                w.WriteRowQuad(i);
            } else if (Is(code, 0)) {
                frame.Line(21);
                regions.LineBreak(i, i - 1);
            } else if (Is(code, 10)) {
                frame.Line(22);
                regions.LineBreak(i, i);
            } else if (CompareReals(code, 32) == 1 && !Is(code, 160) && !Is(code, 8203)) {
                frame.Line(23);
                w.WriteRowQuad(i);
            }
        }
        frame.Line(26);
        regions.PageEnd(i, page);
    }
    // The shapes and styles the quads share.
    const std::vector<Q::Shape>& shapes = w.shapes.Records();
    const std::vector<Q::Style>& styles = w.styles.Records();
    const Value shared = Bytes(sizeof(Q::ShapesHeader) + shapes.size() * sizeof(Q::Shape) +
                               styles.size() * sizeof(Q::Style));
    if (uint8_t* at = BytesData(shared)) {
        *reinterpret_cast<Q::ShapesHeader*>(at) = {uint32_t(shapes.size()), uint32_t(styles.size())};
        at += sizeof(Q::ShapesHeader);
        if (!shapes.empty()) std::memcpy(at, shapes.data(), shapes.size() * sizeof(Q::Shape));
        at += shapes.size() * sizeof(Q::Shape);
        if (!styles.empty()) std::memcpy(at, styles.data(), styles.size() * sizeof(Q::Style));
    }
    Set(self, n___quad_records, records);
    Set(self, n___quad_shapes, shared);
    Set(self, n___quad_looks, looks);
    frame.Line(29);
    if (!Get(self, n___uses_standard_font) && !Get(self, n___uses_msdf_font))
        Set(self, n___uses_standard_font, Bool(true));
    frame.Line(30);
    // The freeze setting is taken as a truth where a page has a buffer to make, as ending its
    // buffers took it (a setting that is none fails the build there too).
    const Value freeze = Get(element, n___freeze);
    if (!counted.empty()) static_cast<void>(bool(freeze));
    CallMember(Object(self), n___finalize_vertex_buffers, self, freeze);
    return Undefined();
}

void typeset::Model_MakePageBuffers(PTObjectBase* self, const Value& model, int32_t index)
{
    const Value records = Get(model, n___quad_records);
    uint8_t* bytes = BytesData(records);
    if (bytes == nullptr) return;
    Q::Header& header = *reinterpret_cast<Q::Header*>(bytes);
    if (index < 0 || uint32_t(index) >= header.pages) return;
    Q::Page* pageEntries = reinterpret_cast<Q::Page*>(bytes + sizeof(Q::Header));
    Q::Page& entry = pageEntries[index];
    if (entry.made) return;
    const Q::Run* runs = reinterpret_cast<const Q::Run*>(pageEntries + header.pages);
    const Q::Quad* quads = reinterpret_cast<const Q::Quad*>(runs + header.runs);
    const Value sharedBlock = Get(model, n___quad_shapes);
    const uint8_t* shared = BytesData(sharedBlock);
    const Q::ShapesHeader sharedHeader = shared ? *reinterpret_cast<const Q::ShapesHeader*>(shared) : Q::ShapesHeader{};
    const Q::Shape* shapes = shared ? reinterpret_cast<const Q::Shape*>(shared + sizeof(Q::ShapesHeader)) : nullptr;
    const Q::Style* styles = shared ? reinterpret_cast<const Q::Style*>(shapes + sharedHeader.shapes) : nullptr;
    const Value looks = Get(model, n___quad_looks);
    const Value page = Get(model, n___pages_array).At(index);
    entry.made = 1;
    for (uint32_t r = entry.firstRun; r < entry.firstRun + entry.runs; ++r) {
        const Q::Run& run = runs[r];
        const int32_t look = int32_t(run.look) * Q::kLookValues;
        const Value capacity = Real((double(run.quads) * kQuadVertices + 1) * kTextVertexBytes);
        const double buffer = CallMember(page, n___get_vertex_buffer, self, looks.At(look), looks.At(look + 1),
                                         looks.At(look + 2), looks.At(look + 3), model, capacity)
                                  .ToReal();
        // The six vertices in the quad writer's order: top-left, bottom-right, bottom-left,
        // bottom-right, top-left, top-right.
        for (uint32_t k = 0; k < run.quads; ++k) {
            const Q::Quad& q = quads[run.firstQuad + k];
            const Q::Shape& shape = q.shape < sharedHeader.shapes ? shapes[q.shape] : Q::Shape{};
            const Q::Style& style = q.style < sharedHeader.styles ? styles[q.style] : Q::Style{};
            const auto vertex = [&](float x, float y, float u, float v) {
                VertexFast_Position3D(buffer, x, y, q.z);
                VertexFast_Normal(buffer, shape.halfWidth, style.spriteData, style.effects);
                VertexFast_ARGB(buffer, double(style.colour));
                VertexFast_Texcoord(buffer, u, v);
                VertexFast_Float2(buffer, shape.scale, shape.halfHeight);
            };
            vertex(q.left, q.top, shape.u0, shape.v0);
            vertex(q.right, q.bottom, shape.u1, shape.v1);
            vertex(q.left, q.bottom, shape.u0, shape.v1);
            vertex(q.right, q.bottom, shape.u1, shape.v1);
            vertex(q.left, q.top, shape.u0, shape.v0);
            vertex(q.right, q.top, shape.u1, shape.v0);
        }
    }
    CallMember(page, n___finalize_vertex_buffers, self, Get(page, n___frozen));
    // Every page made: the records have done their work.
    if (++header.madePages == header.pages) {
        Set(model, n___quad_records, Undefined());
        Set(model, n___quad_shapes, Undefined());
        Set(model, n___quad_looks, Undefined());
    }
}

// 1 __typeset_gen_9_write_vbuffs (the function above, as a global method value)
TWL_GLOBAL_SCRIPT(__typeset_gen_9_write_vbuffs)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_gen_9_write_vbuffs, twl_Script___typeset_gen_9_write_vbuffs}});
    return Undefined();
}
