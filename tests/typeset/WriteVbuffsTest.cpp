// Generator stage 9 on models built by the model's constructor: the vertices a page's buffers hold
// (glyphs, in-line sprites and their limits, colours and cycles, texts without quads), the regions
// and events it records, the quads it places along a curve, and the flushes an unfrozen page's
// submit draws, whose text vertices come in whole quads however the batch cuts them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "ModelTestSupport.h"
#include "draw/VertexBuffer.h"
#include "gfx/VertexFormat.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace G = TypesetGenGlyph;

namespace {

using WriteVbuffs = ModelTest;

const Function vertexGetNumber("vertex_get_number");
const Function vertexGetBufferSize("vertex_get_buffer_size");

void SetGlyph(int32_t row, int32_t column, const Value& value)
{
    Generator_Tables().glyphs.Set(GlobalObject, GlobalObject, row, column, value,
                                  Get(ParserTest::State(), n___texture_array));
}

// Stage 9 again on the model's pages after edit changed the glyph rows the build left: the pages'
// buffers flushed, their regions and events emptied.
void Rewrite(const Value& model, const Value& element, const std::function<void()>& edit)
{
    // A build lets its element go from the generator state once it is done; the stage run again
    // reads it there, as in the build.
    Set(ParserTest::State(), n___element, element);
    const Value pages = Get(model, n___pages_array);
    for (int32_t p = 0; p < TypesetTest::Length(pages); ++p) {
        CallMember(pages.At(p), n___flush, GlobalObject);
        Set(pages.At(p), n___events, Struct({}));
        Set(pages.At(p), n___region_array, TypesetTest::Run(f_array_create, Real(0)));
    }
    edit();
    Call(twl_Script___typeset_gen_9_write_vbuffs, model.Raw()->AsObject(), GlobalObject);
}

std::vector<TextVertex> PageVertices(const Value& model, int32_t page = 0)
{
    std::vector<TextVertex> all;
    const Value records = ModelTest::MadeRecords(model, page);
    for (int32_t i = 0; i < TypesetTest::Length(records); ++i) {
        const std::vector<TextVertex> some = ModelTest::BufferVertices(records.At(i).At(0));
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// The quads of a page's vertices: their first vertices, every sixth.
std::vector<TextVertex> Quads(const std::vector<TextVertex>& vertices)
{
    std::vector<TextVertex> quads;
    for (size_t i = 0; i < vertices.size(); i += 6) quads.push_back(vertices[i]);
    return quads;
}

TEST_F(WriteVbuffs, ATwoLetterWordIsTwelveVerticesInOneBufferFetchedOnce)
{
    NewModel("a", "first"); // the page's statics are made by its first construction
    const Value pageStatics = Statics(twl_Script___typeset_class_page);
    Set(pageStatics, n___get_vertex_buffer, Method(twl_Script_typeset_test_counting_get_vertex_buffer));
    SetGlobal(n_typeset_test_count, Real(0));
    const Value model = NewModel("ab");
    EXPECT_EQ(GetGlobal(n_typeset_test_count).ToInt32(), 0) << "a page makes its buffers when first drawn";
    EXPECT_EQ(Length(Records(Page(model, 0))), 0);
    MadeRecords(model, 0);
    MadeRecords(model, 0);
    Set(pageStatics, n___get_vertex_buffer, Method(twl_Script___typeset_class_page___get_vertex_buffer));
    EXPECT_EQ(GetGlobal(n_typeset_test_count).ToInt32(), 1);
    ASSERT_EQ(Length(Records(Page(model, 0))), 1);
    EXPECT_EQ(PageVertices(model).size(), 12u);
    EXPECT_TRUE(bool(Get(model, n___uses_standard_font)));
    EXPECT_FALSE(bool(Get(model, n___uses_msdf_font)));
}

// Each buffer is made at the size of the quads it takes (and the one vertex of room the writers
// keep), not at the runtime's 32 KB start, which a text of many short pages paid on every page,
// nor grown as it is written, which left up to half of a long text's buffer unused.
TEST_F(WriteVbuffs, EachBufferIsMadeAtTheSizeOfItsQuads)
{
    std::string pages, letters;
    for (int32_t i = 0; i < 200; ++i) pages += "a[/page]";
    for (int32_t i = 0; i < 5000; ++i) letters += char('a' + i % 26);
    const struct {
        const char* name;
        std::string text;
        int32_t pages;
    } cases[] = {
        {"one letter", "a", 1},
        {"200 pages of a letter", pages, 200},
        {"5,000 letters", letters, 1},
        {"animated sprite frames beside letters", "ab[spr_four,0,1]c[spr_three,0,0]d", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value model = NewModel(c.text);
        const int32_t count = Get(model, n___pages).ToInt32();
        ASSERT_GE(count, c.pages);
        int64_t vertices = 0, bytes = 0, buffers = 0;
        for (int32_t p = 0; p < count; ++p) {
            const Value records = MadeRecords(model, p);
            for (int32_t r = 0; r < Length(records); ++r, ++buffers) {
                const Value buffer = records.At(r).At(TypesetVertexBufferRecord::BUFFER);
                vertices += Run(vertexGetNumber, buffer).ToInt64();
                bytes += Run(vertexGetBufferSize, buffer).ToInt64();
            }
        }
        EXPECT_GT(vertices, 0);
        EXPECT_EQ(bytes, (vertices + buffers) * 44);
    }
}

TEST_F(WriteVbuffs, EveryVertexOfAGlyphCarriesItsCornerIndexHalfSizeColourAndScale)
{
    const Value element = Element("ab");
    const Value model = NewModel(element);
    Rewrite(model, element, [] {
        SetGlyph(0, G::X, Real(3));
        SetGlyph(0, G::Y, Real(4));
        SetGlyph(0, G::WIDTH, Real(10));
        SetGlyph(0, G::HEIGHT, Real(20));
        SetGlyph(0, G::SCALE, Real(1.5));
        SetGlyph(0, G::CHARACTER_INDEX, Real(7 * 1000 + 2));
        SetGlyph(0, G::QUAD_U0, Real(0.25));
        SetGlyph(0, G::QUAD_U1, Real(0.5));
        SetGlyph(0, G::QUAD_V0, Real(0.125));
        SetGlyph(0, G::QUAD_V1, Real(0.75));
    });
    const std::vector<TextVertex> v = PageVertices(model);
    ASSERT_EQ(v.size(), 12u);
    struct Corner {
        float x, y, u, v;
    };
    const Corner corners[] = {{3, 4, 0.25f, 0.125f}, {13, 24, 0.5f, 0.75f}, {3, 24, 0.25f, 0.75f},
                              {13, 24, 0.5f, 0.75f}, {3, 4, 0.25f, 0.125f}, {13, 4, 0.5f, 0.125f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, corners[i].x);
        EXPECT_EQ(v[i].y, corners[i].y);
        EXPECT_EQ(v[i].z, 7002.0f);
        EXPECT_EQ(v[i].nx, 5.0f);
        EXPECT_EQ(v[i].ny, 0.0f);
        EXPECT_EQ(v[i].nz, 0.0f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu) << "os_type 0 takes the colour as it is";
        EXPECT_EQ(v[i].u, corners[i].u);
        EXPECT_EQ(v[i].v, corners[i].v);
        EXPECT_EQ(v[i].f1, 1.5f);
        EXPECT_EQ(v[i].f2, 10.0f);
    }
}

TEST_F(WriteVbuffs, InlineSpritesWriteAQuadAFrameWithTheirAnimationData)
{
    struct Case {
        const char* text;
        std::vector<float> ny; // of the sprite's quads, then of the glyph after it
        std::vector<int> frames;
        float nz; // of the sprite's quads
        Lines traces;
    };
    const float speedHalf = 4096 * 512;
    const Case cases[] = {
        {"[spr_three,0,0.5]a", {speedHalf + 192, speedHalf + 193, speedHalf + 194, 0}, {0, 1, 2}, 1, {}},
        {"[spr_three,0,0]a", {192, 0}, {0}, 0, {}},
        {"[spr_four,2,1]a",
         {4096 * 1024 + 258, 4096 * 1024 + 259, 4096 * 1024 + 260, 4096 * 1024 + 261, 0},
         {2, 3, 0, 1},
         1,
         {}},
        {"[spr_three,0,5]a",
         {4096.0f * 4096 + 192, 4096.0f * 4096 + 193, 4096.0f * 4096 + 194, 0},
         {0, 1, 2},
         1,
         {TypesetTrace("Image speed cannot be more than 4.0 (5)")}},
        {"[spr_three,0,-1]a", {192, 0}, {0}, 0, {TypesetTrace("Image speed cannot be less than 0.0 (-1)")}},
        {"[spr_three,0,4]a", {4096.0f * 4096 + 192, 4096.0f * 4096 + 193, 4096.0f * 4096 + 194, 0}, {0, 1, 2}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TakeLines();
        const Value model = NewModel(c.text, c.text);
        const std::vector<TextVertex> quads = Quads(PageVertices(model));
        EXPECT_EQ(TakeLines(), c.traces);
        ASSERT_EQ(quads.size(), c.ny.size());
        for (size_t q = 0; q < quads.size(); ++q) {
            SCOPED_TRACE(q);
            EXPECT_EQ(quads[q].ny, c.ny[q]);
            EXPECT_EQ(quads[q].nz, q < c.frames.size() ? c.nz : 0.0f);
        }
        // Each frame quad takes its own frame's texture coordinates.
        const Value sprite = Run(f_asset_get_index,
                                 String(std::string(c.text).substr(1, c.text[5] == 't' ? 9 : 8).c_str()));
        for (size_t q = 0; q < c.frames.size(); ++q) {
            const Value uvs = Run(f_sprite_get_uvs, sprite, Real(c.frames[q]));
            EXPECT_EQ(quads[q].u, float(uvs.At(0).ToReal())) << "frame " << c.frames[q];
            EXPECT_EQ(quads[q].v, float(uvs.At(1).ToReal())) << "frame " << c.frames[q];
        }
    }
}

TEST_F(WriteVbuffs, SpritesOfMoreThanSixtyFourFramesAreCutThere)
{
    const Value eighty = NewModel("[spr_eighty,0,1]");
    EXPECT_EQ(TakeLines(), Lines{TypesetTrace("In-line sprites cannot have more than 64 frames (spr_eighty)")});
    EXPECT_EQ(Quads(PageVertices(eighty)).size(), 64u);
    const Value sixtyFour = NewModel("[spr_sixty_four,0,1]", "other");
    EXPECT_EQ(TakeLines(), Lines{});
    EXPECT_EQ(Quads(PageVertices(sixtyFour)).size(), 64u);
    EXPECT_EQ(Quads(PageVertices(sixtyFour))[0].ny, 4096.0f * 1024 + 64 * 64);
}

TEST_F(WriteVbuffs, ACycleGivesWayToAColourControlAndComesBackOnlyWithTheNextCycle)
{
    const Value model = NewModel("[cycle,10,20,30,40]a[c_red]b[/cycle]c");
    const std::vector<TextVertex> quads = Quads(PageVertices(model));
    ASSERT_EQ(quads.size(), 3u);
    uint32_t cycle = 0, red = 0;
    const Value controls = Get(State(), n___control_grid);
    for (int32_t i = 0; i < ControlCount(); ++i) {
        const Value type = DsGridGet_Fast(controls, Real(i), Real(0));
        const Value value = DsGridGet_Fast(controls, Real(i), Real(1));
        if (type == Int64(TypesetGenControlType::CYCLE) && !value.IsUndefined()) cycle = uint32_t(value.ToInt64());
        if (type == Int64(TypesetGenControlType::COLOUR)) red = uint32_t(value.ToInt64());
    }
    EXPECT_EQ(quads[0].colour, cycle);
    EXPECT_EQ(quads[1].colour, red);
    EXPECT_EQ(quads[2].colour, red) << "a cycle ended goes back to the last colour";
    EXPECT_NE(cycle, red);
}

TEST_F(WriteVbuffs, ATextWithoutQuadsTouchesNoBufferAndUsesTheStandardFont)
{
    for (const char* text : {"   ", "a\n[/page]b"}) {
        SCOPED_TRACE(text);
        const Value model = NewModel(text);
        EXPECT_TRUE(bool(Get(model, n___uses_standard_font)));
    }
    const Value spaces = NewModel("   ", "spaces");
    EXPECT_EQ(Length(MadeRecords(spaces, 0)), 0);
    // A page's first quad fetches its own buffer even in the texture the page before ended with.
    const Value pages = NewModel("a[/page]b", "pages");
    ASSERT_EQ(Get(pages, n___pages).ToInt32(), 2);
    EXPECT_EQ(Length(MadeRecords(pages, 1)), 1);
    EXPECT_EQ(PageVertices(pages, 1).size(), 6u);
}

// Regions: one record per page a region touches, one box per line segment.
Lines RegionTexts(const Value& page)
{
    Lines texts;
    const Value regions = Get(page, n___region_array);
    for (int32_t r = 0; r < TypesetTest::Length(regions); ++r) {
        const Value region = regions.At(r);
        std::string text = Get(region, n___name).ToText() + " " + Get(region, n___start_glyph).ToText() + "-" +
                           Get(region, n___end_glyph).ToText() + ":";
        const Value boxes = Get(region, n___bbox_array);
        for (int32_t b = 0; b < TypesetTest::Length(boxes); ++b) {
            const Value box = boxes.At(b);
            text += " (" + Get(box, n___x1).ToText() + "," + Get(box, n___y1).ToText() + " " +
                    Get(box, n___x2).ToText() + "," + Get(box, n___y2).ToText() + ")";
        }
        texts.push_back(text);
    }
    return texts;
}

// The box of glyph rows from to to (either order): the least left and top and the greatest
// right and bottom of their quads.
std::string BoxText(int32_t from, int32_t to)
{
    const GenTable& glyphs = Generator_Tables().glyphs.Rows();
    const auto extreme = [&](bool least, int32_t corner) {
        double best = GlyphQuadCorner(glyphs, std::min(from, to), corner);
        for (int32_t row = std::min(from, to); row <= std::max(from, to); ++row)
            best = least ? std::min(best, GlyphQuadCorner(glyphs, row, corner))
                         : std::max(best, GlyphQuadCorner(glyphs, row, corner));
        return Real(best).ToText();
    };
    return " (" + extreme(true, 0) + "," + extreme(true, 1) + " " + extreme(false, 2) + "," + extreme(false, 3) + ")";
}

TEST_F(WriteVbuffs, RegionsRecordTheirGlyphsAndABoxALine)
{
    struct Case {
        const char* text;
        std::vector<Lines> pages; // boxes as rows "from to"
        std::vector<std::vector<std::vector<std::pair<int, int>>>> boxes;
    };
    // "x [region,r]hello[/region] y": h is row 2, o row 6.
    {
        const Value model = NewModel("x [region,r]hello[/region] y");
        EXPECT_EQ(RegionTexts(Page(model, 0)), Lines{"r 2-6:" + BoxText(2, 6)});
    }
    // Across a newline: two boxes, the first ending at the newline row (3).
    {
        const Value model = NewModel("[region,r]ab\ncd[/region]", "newline");
        EXPECT_EQ(RegionTexts(Page(model, 0)), Lines{"r 0-4:" + BoxText(0, 2) + BoxText(3, 4)});
    }
    // Open at the end: the terminating row (5) closes the last segment and gets a box of its own.
    {
        const Value model = NewModel("[region,r]ab\ncd", "open");
        EXPECT_EQ(RegionTexts(Page(model, 0)), Lines{"r 0-5:" + BoxText(0, 2) + BoxText(3, 4) + BoxText(5, 5)});
    }
    // Across a page: one record on each page, rows relative to their page.
    {
        const Value model = NewModel("[region,r]ab[/page]cd[/region]", "pages");
        ASSERT_EQ(Get(model, n___pages).ToInt32(), 2);
        const int32_t secondStart = Get(Page(model, 1), n___glyph_start).ToInt32();
        // The page break (row 2) ends page 0's segment before it; the page's end closes the record
        // with a box over the break's row.
        EXPECT_EQ(RegionTexts(Page(model, 0)), Lines{"r 0-2:" + BoxText(0, 1) + BoxText(2, 2)});
        EXPECT_EQ(RegionTexts(Page(model, 1)), Lines{"r 0-1:" + BoxText(secondStart, secondStart + 1)});
    }
    // Two region controls before one glyph: the first has no glyph and leaves no record.
    {
        const Value model = NewModel("[region,a][region,b]xy[/region]", "two");
        EXPECT_EQ(RegionTexts(Page(model, 0)), Lines{"b 0-1:" + BoxText(0, 1)});
    }
    // No regions, no events: the page's containers stay empty.
    {
        const Value model = NewModel("plain", "plain");
        EXPECT_EQ(Length(Get(Page(model, 0), n___region_array)), 0);
        EXPECT_EQ(MemberNames(Get(Page(model, 0), n___events)), Lines{});
    }
}

TEST_F(WriteVbuffs, EventsAreFiledUnderTheirGlyphsRevealPosition)
{
    const Value model = NewModel("ab\nc[pause][delay,100]d");
    const Value events = Get(Page(model, 0), n___events);
    // c is the page's fourth character (index 3), on its second line: 3001, filed under 3.
    ASSERT_EQ(Cell(3, G::CHARACTER_INDEX).ToInt32(), 3001);
    EXPECT_EQ(MemberNames(events), Lines{"4"});
    const Value at = Run(f_variable_struct_get, events, Real(4));
    ASSERT_EQ(Length(at), 2);
    EXPECT_EQ(Get(at.At(0), n_name).ToText(), "pause");
    EXPECT_EQ(Get(at.At(1), n_name).ToText(), "delay");
    EXPECT_EQ(KindAndText(Get(at.At(0), n_position)), "int64 4");

    const Value early = NewModel("ab\n[pause]cd", "early");
    EXPECT_EQ(MemberNames(Get(Page(early, 0), n___events)), Lines{"3"});
    EXPECT_EQ(KindAndText(Get(Run(f_variable_struct_get, Get(Page(early, 0), n___events), Real(3)).At(0), n_position)),
              "int64 3");
}

// Bezier placement on the lengths 0, 10, ..., 190 (or those given).
double Place(BezierPlacement& curve, double cx, double cy = 0)
{
    return curve.Place(cx, cy);
}

BezierPlacement Curve(std::vector<double> lengths)
{
    const Value array = TypesetTest::Run(f_array_create, Real(0));
    for (double length : lengths) TypesetTest::Run(f_array_push, array, Real(length));
    BezierPlacement curve;
    curve.Start(array, GlobalObject, GlobalObject);
    return curve;
}

std::vector<double> Even()
{
    std::vector<double> lengths;
    for (int k = 0; k < 20; ++k) lengths.push_back(10.0 * k);
    return lengths;
}

TEST_F(WriteVbuffs, BezierPlacementFindsTheParameterOfAQuadsCentre)
{
    const double step = 1.0 / 19.0;
    struct Case {
        const char* what;
        std::vector<double> lengths;
        std::vector<double> centres; // on one line
        std::vector<double> t;
    };
    std::vector<double> flat = Even();
    flat[1] = 0; // a first segment of no length
    std::vector<double> repeated = Even();
    repeated[3] = repeated[2];
    const Case cases[] = {
        {"inside a segment", Even(), {25}, {step * 2.5}},
        {"on a sample length", Even(), {30}, {step * 3}},
        {"past the end, and the next quad on the line", Even(), {200, 210}, {1.0, 1.0}},
        {"before the start", Even(), {-5}, {step * -0.5}},
        {"right to left: extrapolated back from where the first quad got", Even(), {55, 35}, {step * 5.5, step * 3.5}},
        {"a segment of no length is passed over", repeated, {25}, {step * 3.25}},
        {"a centre in a segment of no length takes its start", flat, {0, -3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BezierPlacement curve = Curve(c.lengths);
        ASSERT_TRUE(curve.On());
        for (size_t i = 0; i < c.centres.size(); ++i) {
            const double t = Place(curve, c.centres[i]);
            EXPECT_TRUE(std::isfinite(t));
            EXPECT_DOUBLE_EQ(t, c.t[i]) << "centre " << c.centres[i];
        }
    }
    // A lower quad starts a new line from the curve's start.
    BezierPlacement curve = Curve(Even());
    EXPECT_DOUBLE_EQ(Place(curve, 55, 0), step * 5.5);
    EXPECT_DOUBLE_EQ(Place(curve, 15, 20), step * 1.5);
    BezierPlacement off;
    off.Start(Undefined(), GlobalObject, GlobalObject);
    EXPECT_FALSE(off.On());
}

TEST_F(WriteVbuffs, OnACurveAQuadsSixVerticesShareOnePositionAndKeepTheirHalfSize)
{
    const Value element = Element("ab");
    Set(element, n___bezier_array, Run(f_array_create, Real(6), Real(0)));
    const Value model = NewModel(element);
    const Value lengths = Run(f_array_create, Real(0));
    for (int k = 0; k < 20; ++k) Run(f_array_push, lengths, Real(10.0 * k));
    Rewrite(model, element, [&] { Set(State(), n___bezier_lengths_array, lengths); });
    const std::vector<TextVertex> v = PageVertices(model);
    ASSERT_EQ(v.size(), 12u);
    for (int q = 0; q < 2; ++q) {
        SCOPED_TRACE(q);
        for (int i = 1; i < 6; ++i) {
            EXPECT_EQ(v[q * 6 + i].x, v[q * 6].x);
            EXPECT_EQ(v[q * 6 + i].y, v[q * 6].y);
        }
        const double left = Cell(q, G::X).ToReal();
        const double width = Cell(q, G::WIDTH).ToReal();
        EXPECT_FLOAT_EQ(v[q * 6].x, float((left + width / 2) / 10.0 / 19.0));
        EXPECT_EQ(v[q * 6].nx, float(width / 2));
    }
}

// The text format's flushes: each holds whole quads, drawn from its own start.
void ExpectWholeQuads(const std::vector<VertexBatchFlushRecord>& flushes, uint32_t textFormat, size_t* textFlushes)
{
    for (const VertexBatchFlushRecord& flush : flushes) {
        if (flush.format != textFormat) continue;
        ++*textFlushes;
        EXPECT_EQ(flush.stride, 44u);
        EXPECT_EQ(flush.vertices.size() % (6 * 44), 0u) << flush.vertices.size() / 44 << " vertices";
    }
}

TEST_F(WriteVbuffs, UnfrozenSubmitsDrawWholeQuadsEvenWhenTheBatchCutsThem)
{
    const Value two = NewModel("ab[/page]cde", "two");
    const Value record = MadeRecords(two, 0).At(0);
    const VertexBuffer* buffer = VertexBuffer_Get(record.At(0).ToInt32());
    ASSERT_NE(buffer, nullptr);
    const uint32_t textFormat = uint32_t(buffer->dataFormat);
    Texture* texture = VertexBuffer_ResolveTexture(record.At(1).ToInt64());

    std::vector<VertexBatchFlushRecord> flushes;
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&flushes);
    // A draw of another format in the same texture first, of a count that is no whole quad.
    Run(f_vertex_format_begin);
    Run(f_vertex_format_add_position_3d);
    Run(f_vertex_format_add_colour);
    const uint32_t plain = uint32_t(Run(f_vertex_format_end).ToInt64());
    void* other = GR_VB_AllocVerts(ePrimTriangleList, texture, plain, 3);
    ASSERT_NE(other, nullptr);
    std::memset(other, 0, 3 * 16);
    CallMember(two, n___submit, GlobalObject, Real(0), Real(1), Bool(false));
    CallMember(two, n___submit, GlobalObject, Real(1), Real(1), Bool(false));

    const Value long_ = NewModel(std::string(2500, 'a'), "long");
    CallMember(long_, n___submit, GlobalObject, Real(0), Real(1), Bool(false));
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(nullptr);

    size_t textFlushes = 0;
    ExpectWholeQuads(flushes, textFormat, &textFlushes);
    std::vector<size_t> counts;
    for (const VertexBatchFlushRecord& flush : flushes)
        if (flush.format == textFormat) counts.push_back(flush.vertices.size() / 44);
    // The two pages went in flushes of their own (the page sets its shader), the long page whole:
    // its two requests, cut at whole triangles of the batch's bytes, joined again in the batch.
    EXPECT_EQ(counts, (std::vector<size_t>{12, 18, 15000}));
    EXPECT_GE(textFlushes, 3u);
    // A text buffer too big for a batch goes in chunks of 0x90000 / 44 vertices cut to whole
    // triangles: 13,404, which is 2,234 whole quads. Should the batch's limits change, text chunks
    // must stay whole quads, or a chunk's end would cut a quad whose corners the text shaders take
    // from gl_VertexID mod 6.
    const uint64_t chunk = std::min<uint64_t>(GR_VB_GetMaxBatchBytes() / 44, uint64_t(GR_VB_GetMaxBatchVertices()));
    EXPECT_EQ(chunk - chunk % 3, 13404u);
    EXPECT_EQ((chunk - chunk % 3) % 6, 0u);
}

} // namespace
