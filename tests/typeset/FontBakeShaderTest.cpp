// The bake through a shader: one quad of six vertices a glyph with an image, one batch a source
// texture, the packing rules, the argument checks in their order, every refusal raised before a
// font, buffer or surface exists, the vertex format kept, the drawing state put back, and the
// baked font's columns, height, sprite and shared kerning map.

#include <cmath>

#include "FontBakeTestSupport.h"
#include "typeset/TypesetInternal.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

namespace Column = TypesetGlyphColumn;

class FontBakeShader : public FontBakeTest {
protected:
    // What a refused bake may have left: the next ids of a surface, a vertex buffer and a map. A
    // bake that leaves one behind takes the id the next one would get.
    struct NextIds {
        double surface, buffer, map;
        bool operator==(const NextIds&) const = default;
    };
    static NextIds Next()
    {
        // One of each kind is made only to learn its id and is released at once. The ids are plain
        // numbers, so they can still be read after the release.
        const Value surface = Run(f_surface_create, Real(4), Real(4));
        const Value buffer = Run(typeset::f_vertex_create_buffer);
        const Value map = Run(f_ds_map_create);
        Run(f_surface_free, surface);
        Run(f_vertex_delete_buffer, buffer);
        Run(f_ds_map_destroy, map);
        return {surface.ToReal(), buffer.ToReal(), map.ToReal()};
    }
};

TEST_F(FontBakeShader, EachGlyphWithAnImageIsOneQuadOfSixVerticesInItsCell)
{
    const Value texture = SurfaceTexture();
    HandFont("Source", {{65, 10, 16, &texture}, {66, 11, 16, nullptr}, {67, 12, 14, &texture}});
    // The numbers after the names are border 2, left 1, top 2, right 3, bottom 4 and separation 5.
    // They differ so that a mix-up of two arguments shows in the positions.
    const auto records = Bake("Source", "Baked", 2, 1, 2, 3, 4, 5, false, Real(64));
    const auto flushes = BakeFlushes(records);
    ASSERT_EQ(flushes.size(), 1u);
    const std::vector<BakeVertex> vertices = Vertices(*flushes[0]);
    ASSERT_EQ(vertices.size(), 12u) << "none for the glyph whose texture is a number";
    struct Row {
        float left, top, right, bottom, u0, v0, u1, v1;
    };
    // Cells 10 + 2 + 1 + 3 = 16 wide, so the third glyph's starts at 16; quads pad 1 and 2 in.
    const Row rows[] = {{1, 2, 11, 18, 0.0f, 0.0f, 0.05f, 0.05f}, {17, 2, 29, 16, 0.2f, 0.2f, 0.25f, 0.25f}};
    for (size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        const Row& r = rows[g];
        // Two triangles share the diagonal from top right to bottom left: top left, top right,
        // bottom left, then top right, bottom right, bottom left. The colour is opaque white
        // throughout.
        const BakeVertex expected[6] = {
            {r.left, r.top, 0xFFFFFFFF, r.u0, r.v0},     {r.right, r.top, 0xFFFFFFFF, r.u1, r.v0},
            {r.left, r.bottom, 0xFFFFFFFF, r.u0, r.v1},  {r.right, r.top, 0xFFFFFFFF, r.u1, r.v0},
            {r.right, r.bottom, 0xFFFFFFFF, r.u1, r.v1}, {r.left, r.bottom, 0xFFFFFFFF, r.u0, r.v1}};
        for (size_t v = 0; v < 6; ++v) {
            SCOPED_TRACE(v);
            const BakeVertex& got = vertices[g * 6 + v];
            EXPECT_EQ(got.x, expected[v].x);
            EXPECT_EQ(got.y, expected[v].y);
            EXPECT_EQ(got.colour, expected[v].colour);
            EXPECT_FLOAT_EQ(got.u, expected[v].u);
            EXPECT_FLOAT_EQ(got.v, expected[v].v);
        }
    }
}

TEST_F(FontBakeShader, GlyphsOnTwoTexturesAreTwoBatchesAndShareOneSpriteAfter)
{
    const Value first = SurfaceTexture(), second = SurfaceTexture();
    // The textures alternate, so a bake that started a batch at each change of texture would give
    // three batches instead of two.
    HandFont("Source", {{65, 10, 16, &first}, {66, 11, 16, &second}, {67, 12, 16, &first}});
    const auto records = Bake("Source", "Baked", 2, 1, 1, 1, 1, 1, false, Real(64));
    const auto flushes = BakeFlushes(records);
    ASSERT_EQ(flushes.size(), 2u);
    EXPECT_NE(flushes[0]->texture, flushes[1]->texture);
    // Three glyphs of six vertices make 18. Only the total is tested, so the order of the two
    // batches is left open.
    EXPECT_EQ(Vertices(*flushes[0]).size() + Vertices(*flushes[1]).size(), 18u);
    const Value baked = FontOf("Baked");
    // Whatever textures the source glyphs had, the baked ones all read from the one new sprite.
    const Value texture = Cell(baked, 0, Column::TEXTURE);
    EXPECT_TRUE(texture == Run(f_sprite_get_texture, Get(baked, n___source_sprite), Real(0)));
    for (double g : {1, 2}) EXPECT_TRUE(Cell(baked, g, Column::TEXTURE) == texture) << g;
}

TEST_F(FontBakeShader, PackingWrapsAtTheRightEdgeAndTestsTheBottomOnTheRowAGlyphLandsOn)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> sizes; // width, height of each glyph
        const char* error;                            // "" for a bake that fits
        float secondLeft, secondTop;                  // where the second quad lands
    };
    // The page is 40 by 40 with no pads or border. 20 + 20 reaches 40, so the second glyph wraps
    // to x 0, y 10, while 20 + 19 = 39 stays at x 20. A height of 40 fails at once. In the last
    // case 30 + 30 wraps to y 20, and there 20 + 20 reaches 40 and fails, though the first row had
    // room below it.
    const Case cases[] = {
        {"a cell ending exactly at the right edge starts a new row", {{20, 10}, {20, 10}}, "", 0, 10},
        {"a cell ending one short of it stays on the row", {{20, 10}, {19, 10}}, "", 20, 0},
        {"a cell ending exactly at the bottom fails",
         {{10, 40}},
         "No space left on 40x40 texture page\nPlease increase the size of the texture page",
         0,
         0},
        {"the new row is tested against the bottom",
         {{30, 20}, {30, 20}},
         "No space left on 40x40 texture page\nPlease increase the size of the texture page",
         0,
         0},
    };
    const Value texture = SurfaceTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BakeGlyph> glyphs;
        // The codes run on from 65, so no font here has a space and HandFont leaves its height
        // alone.
        for (size_t i = 0; i < c.sizes.size(); ++i)
            glyphs.push_back({double(65 + i), c.sizes[i].first, c.sizes[i].second, &texture});
        HandFont("Source", glyphs);
        if (*c.error) {
            EXPECT_EQ(ErrorOf([&] { Bake("Source", "Baked", 0, 0, 0, 0, 0, 0, false, Real(40)); }),
                      TypesetError(c.error));
            EXPECT_FALSE(bool(Run(twl_Script_typeset_font_exists, String("Baked"))));
        } else {
            const auto records = Bake("Source", "Baked", 0, 0, 0, 0, 0, 0, false, Real(40));
            const auto flushes = BakeFlushes(records);
            ASSERT_EQ(flushes.size(), 1u);
            const auto vertices = Vertices(*flushes[0]);
            ASSERT_EQ(vertices.size(), 12u);
            // Vertex 6 is the top left corner of the second quad, and with all pads 0 it is also
            // the corner of the packed cell.
            EXPECT_EQ(vertices[6].x, c.secondLeft);
            EXPECT_EQ(vertices[6].y, c.secondTop);
            // Both names are used again by the next case, so the fonts are deleted before it
            // starts.
            Run(twl_Script_typeset_font_delete, String("Baked"));
        }
        Run(twl_Script_typeset_font_delete, String("Source"));
    }
}

TEST_F(FontBakeShader, ArgumentsAreCheckedInOrderBeforeAnythingIsMade)
{
    const Value texture = SurfaceTexture();
    HandFont("Source", {{65, 10, 16, &texture}});
    const Value msdf = HandFont("Distance", {{65, 10, 16, &texture}});
    // The value returned by HandFont refers to the registered font itself, so setting the flag
    // here is what the bake sees when it looks up the name.
    Set(msdf, n___msdf, Bool(true));
    const char* const byName =
        "Fonts should be specified using their name as a string.\n(Input was an invalid datatype)";
    const char* const unsupported = " is not supported";
    struct Case {
        const char* name;
        Value source, target, size;
        std::string error;
    };
    // The order shows where an input breaks more than one rule: "Nowhere" given twice is also an
    // unknown source, yet the error is the one about equal names. NaN has a case of its own
    // because every ordered comparison with it is false, so a test for sizes of 0 or below would
    // not catch it.
    const Case cases[] = {
        {"the source is no string", Real(3), String("Baked"), Real(64), byName},
        {"the new name is no string", String("Source"), Undefined(), Real(64), byName},
        {"equal names, before the registry is read", String("Nowhere"), String("Nowhere"), Real(64),
         "Source font and new font cannot share the same name"},
        {"an unknown source", String("Nowhere"), String("Baked"), Real(64),
         "Source font \"Nowhere\" not found\n\"Baked\" will not be available"},
        {"an MSDF source", String("Distance"), String("Baked"), Real(64), "Source font cannot be an MSDF font"},
        {"a size of 0", String("Source"), String("Baked"), Real(0), std::string("Bake texture size 0") + unsupported},
        {"a size below 0", String("Source"), String("Baked"), Real(-5),
         std::string("Bake texture size -5") + unsupported},
        {"a size of NaN", String("Source"), String("Baked"), Real(NAN),
         std::string("Bake texture size NaN") + unsupported},
        {"a size that is text", String("Source"), String("Baked"), String("big"),
         std::string("Bake texture size big") + unsupported},
        {"a size the device refuses", String("Source"), String("Baked"), Real(100000),
         std::string("Bake texture size 100000") + unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NextIds before = Next();
        // The function is called directly because Bake takes its names as C strings and could not
        // pass a number or undefined.
        EXPECT_EQ(ErrorOf([&] {
                      Run(twl_Script_typeset_font_bake_shader, c.source, c.target, Real(kOutline4DirShader), Real(2),
                          Real(1), Real(1), Real(1), Real(1), Real(1), Bool(false), c.size);
                  }),
                  TypesetError(c.error));
        EXPECT_FALSE(bool(Run(twl_Script_typeset_font_exists, String("Baked"))));
        const NextIds after = Next();
        // Surface ids can move on even when nothing is left behind, so comparing them would prove
        // little. Each id from the first probe up to the second is asked for instead, and none may
        // still exist.
        for (double id = before.surface; id < after.surface; ++id)
            EXPECT_FALSE(bool(Run(f_surface_exists, Real(id)))) << "no surface is left: " << id;
        // Ids of buffers and maps are handed out again after a release, so an equal id means that
        // none is still held.
        EXPECT_EQ(after.buffer, before.buffer) << "no vertex buffer is left";
        EXPECT_EQ(after.map, before.map) << "no map is left";
    }
}

TEST_F(FontBakeShader, NoRoomLeavesNoFontBufferOrSurface)
{
    const Value first = SurfaceTexture(), second = SurfaceTexture();
    // The glyphs use different textures on purpose. The first fits at x 0 and opens a batch; the
    // second, 40 high on a 40 page, fails while that batch's buffer and the batch map already
    // exist and have to be released.
    HandFont("Source", {{65, 10, 10, &first}, {66, 10, 40, &second}});
    const NextIds before = Next();
    EXPECT_EQ(ErrorOf([&] { Bake("Source", "Baked", 0, 0, 0, 0, 0, 0, false, Real(40)); }),
              TypesetError("No space left on 40x40 texture page\nPlease increase the size of the texture page"));
    EXPECT_FALSE(bool(Run(twl_Script_typeset_font_exists, String("Baked"))));
    const NextIds after = Next();
    // The step of one is the id used up by the first probe. A surface made by the bake, even if
    // freed again, would have moved the id further, so none was made before the packing failed.
    EXPECT_EQ(after.surface, before.surface + 1);
    EXPECT_EQ(after.buffer, before.buffer) << "the first glyph's batch buffer is gone";
    EXPECT_EQ(after.map, before.map) << "the batch map is gone";
}

TEST_F(FontBakeShader, TheTenArgumentCallAndASecondBakeShareTheDefaultsAndTheFormat)
{
    const Value texture = SurfaceTexture();
    HandFont("Source", {{65, 10, 16, &texture}});
    // Here the size is passed as undefined, while the second bake leaves the argument out
    // altogether. Both have to end at 2048.
    const auto first = Bake("Source", "One", 2, 1, 1, 1, 1, 1, false, Undefined());
    // The vertex format is kept in the function's statics, so it can be read only after a first
    // bake has made it.
    const Value format = Get(Statics(twl_Script_typeset_font_bake_shader), n__vertex_format);
    ASSERT_FALSE(format.IsUndefined());
    EXPECT_EQ(Run(f_sprite_get_width, Get(FontOf("One"), n___source_sprite)).ToReal(), 2048);
    Run(twl_Script_typeset_font_bake_shader, String("Source"), String("Two"), Real(kOutline4DirShader), Real(2),
        Real(1), Real(1), Real(1), Real(1), Real(1), Bool(false));
    EXPECT_EQ(Run(f_sprite_get_height, Get(FontOf("Two"), n___source_sprite)).ToReal(), 2048);
    EXPECT_TRUE(Get(Statics(twl_Script_typeset_font_bake_shader), n__vertex_format) == format);
    const auto third = Bake("Source", "Three", 2, 1, 1, 1, 1, 1, false, Real(64));
    ASSERT_EQ(BakeFlushes(first).size(), 1u);
    ASSERT_EQ(BakeFlushes(third).size(), 1u);
    // The kept value could be unchanged while the drawing used another format, so the flushes of a
    // first and a later bake are compared as well.
    EXPECT_EQ(BakeFlushes(first)[0]->format, BakeFlushes(third)[0]->format);
}

TEST_F(FontBakeShader, TheDrawingStateIsPutBack)
{
    const Value texture = SurfaceTexture();
    HandFont("Source", {{65, 10, 16, &texture}});
    const Value target = Run(f_surface_create, Real(16), Real(16));
    struct Case {
        const char* name;
        bool filterBefore, smooth, blendBefore;
    };
    // The filter set before is the opposite of the smoothing asked for in both cases. A bake that
    // left its own filter setting behind would therefore fail either way.
    const Case cases[] = {
        {"linear before, a point bake, blending off", true, false, false},
        {"point before, a smooth bake, blending on", false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(f_surface_set_target, target);
        Run(f_gpu_set_tex_filter, Bool(c.filterBefore));
        Run(f_gpu_set_blendenable, Bool(c.blendBefore));
        // A shader is made current first, so that the -1 expected below is the work of the bake
        // and not the state it started from.
        Run(f_shader_set, Real(0));
        const std::string name = "Baked" + std::to_string(n++);
        Bake("Source", name.c_str(), 2, 1, 1, 1, 1, 1, c.smooth, Real(64));
        EXPECT_EQ(Run(f_surface_get_target).ToReal(), target.ToReal()) << "the target stack as before";
        // The shader and the blending are not restored to what they were: the bake ends with no
        // shader and with blending on, even in the case that turned blending off. Only the target
        // and the filter come back as the caller had them.
        EXPECT_EQ(Run(f_shader_current).ToReal(), -1);
        EXPECT_TRUE(bool(Run(f_gpu_get_blendenable)));
        EXPECT_EQ(bool(Run(f_gpu_get_tex_filter)), c.filterBefore);
        // This undoes the case's own target, so the stack does not grow from one case to the next.
        Run(f_surface_reset_target);
        EXPECT_TRUE(bool(Run(f_sprite_exists, Get(FontOf(name.c_str()), n___source_sprite))));
    }
}

TEST_F(FontBakeShader, TheBakedColumnsGrowByThePadsOnTheNewSpritesPage)
{
    const Value texture = SurfaceTexture();
    // The space is 20 high, taller than both letters, and has no image. It gives the font its
    // height and shows what becomes of a row that is not packed.
    const Value source = HandFont("Source", {{65, 10, 16, &texture}, {32, 11, 20, nullptr}, {67, 12, 14, &texture}});
    Run(twl_Script_typeset_kerning_pair_set, String("Source"), Real(65), Real(67), Real(-2));
    // All cells are copied before the bake, since they serve twice: as the base for the baked
    // values and as proof that the source was not written to.
    std::vector<std::vector<Value>> before(3, std::vector<Value>(Column::COUNT));
    for (int g = 0; g < 3; ++g)
        for (int column = 0; column < Column::COUNT; ++column) before[g][column] = Cell(source, g, column);
    const double border = 2, left = 1, top = 2, right = 3, bottom = 4, separation = 5, size = 64;
    Bake("Source", "Baked", border, left, top, right, bottom, separation, true, Real(size));
    const Value baked = FontOf("Baked");
    const Value sprite = Get(baked, n___source_sprite);
    // The new sprite need not cover its whole texture, so positions on the 64 pixel page are
    // scaled into the sprite's own range. The first glyph's right edge at 14 becomes uLeft + 14 /
    // 64 * uSpan, which is 0.21875 if the range is 0 to 1.
    const Value uvs = Run(f_sprite_get_uvs, sprite, Real(0));
    const double uLeft = uvs.At(0).ToReal(), vTop = uvs.At(1).ToReal();
    const double uSpan = uvs.At(2).ToReal() - uLeft, vSpan = uvs.At(3).ToReal() - vTop;
    // The packed cells (the space has no image): x 0 and 16, y 0; their boxes include the pads.
    struct Box {
        double u0, v0, u1, v1;
    };
    // The first box is 10 + 1 + 3 = 14 wide and 16 + 2 + 4 = 22 high. The border of 2 brings the
    // next cell to 16, where the box is 12 + 1 + 3 = 16 wide and 14 + 2 + 4 = 20 high. The border
    // and separation are not part of a box. The zeros for the space are a placeholder that the
    // loop replaces.
    const Box boxes[] = {{0, 0, 14, 22}, {0, 0, 0, 0}, {16, 0, 32, 20}};
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const auto was = [&](int column) { return before[g][column].ToReal(); };
        const auto now = [&](int column) { return Cell(baked, g, column); };
        EXPECT_EQ(now(Column::X_OFFSET).ToReal(), was(Column::X_OFFSET) - left);
        EXPECT_EQ(now(Column::Y_OFFSET).ToReal(), was(Column::Y_OFFSET) - top);
        EXPECT_EQ(now(Column::WIDTH).ToReal(), was(Column::WIDTH) + left + right);
        EXPECT_EQ(now(Column::HEIGHT).ToReal(), was(Column::HEIGHT) + top + bottom);
        // The line height grows by the vertical pads in each row, the space's included, although
        // that row is never drawn.
        EXPECT_EQ(now(Column::FONT_HEIGHT).ToReal(), was(Column::FONT_HEIGHT) + top + bottom);
        EXPECT_EQ(now(Column::ADVANCE).ToReal(), was(Column::ADVANCE) + separation);
        EXPECT_TRUE(now(Column::TEXTURE) == Run(f_sprite_get_texture, sprite, Real(0)));
        EXPECT_TRUE(now(Column::BILINEAR) == Bool(true));
        // The space's coordinates start from the source's values, as its row was not packed.
        const Box box = g == 1 ? Box{was(Column::U0), was(Column::V0), was(Column::U1), was(Column::V1)} : boxes[g];
        EXPECT_DOUBLE_EQ(now(Column::U0).ToReal(), uLeft + box.u0 / size * uSpan);
        EXPECT_DOUBLE_EQ(now(Column::V0).ToReal(), vTop + box.v0 / size * vSpan);
        EXPECT_DOUBLE_EQ(now(Column::U1).ToReal(), uLeft + box.u1 / size * uSpan);
        EXPECT_DOUBLE_EQ(now(Column::V1).ToReal(), vTop + box.v1 / size * vSpan);
        // These columns are carried over as they were. Two undefined cells count as equal by a
        // test of their own, so the result does not hang on how == treats them.
        for (int column : {Column::CHARACTER, Column::UNICODE, Column::BIDI, Column::LEFT_OFFSET, Column::FONT_SCALE,
                           Column::MSDF_PXRANGE, Column::MSDF_THICKNESS_OFFSET}) {
            SCOPED_TRACE(column);
            EXPECT_TRUE(now(column) == before[g][column] ||
                        (now(column).IsUndefined() && before[g][column].IsUndefined()));
        }
        // The baked font must have a grid of its own. If it shared the source's, the pads would
        // turn up here.
        for (int column = 0; column < Column::COUNT; ++column) {
            const Value cell = Cell(source, g, column);
            EXPECT_TRUE(cell == before[g][column] || (cell.IsUndefined() && before[g][column].IsUndefined()))
                << "the source's column " << column << " is unchanged";
        }
    }
    // 20 + 2 + 4 = 26 for the baked font, while the source stays at 20.
    EXPECT_EQ(Get(baked, n___height).ToReal(), 20 + top + bottom) << "the space's height with its pads";
    EXPECT_EQ(Get(source, n___height).ToReal(), 20);
    EXPECT_TRUE(Get(baked, n___runtime) == Get(source, n___runtime)) << "copied over the bake's true";
    EXPECT_TRUE(Get(baked, n___kerning_map) == Get(source, n___kerning_map));
    // The pair is set on the baked font after the bake and read through the source. A copied map
    // would pass for the pair set earlier but not for this one.
    Run(twl_Script_typeset_kerning_pair_set, String("Baked"), Real(66), Real(65), Real(3));
    EXPECT_EQ(Run(twl_Script_typeset_kerning_pair_get, String("Source"), Real(66), Real(65)).ToReal(), 3)
        << "a pair set on one font is seen by the other";
}

TEST_F(FontBakeShader, ABakedFontOwnsItsSpriteAndAFontBakedFromItOwnsOnlyItsOwn)
{
    const Value texture = SurfaceTexture();
    HandFont("Source", {{65, 10, 16, &texture}});
    Bake("Source", "First", 2, 1, 1, 1, 1, 1, false, Real(64));
    const Value firstSprite = Get(FontOf("First"), n___source_sprite);
    Bake("First", "Second", 2, 1, 1, 1, 1, 1, false, Real(64));
    const Value secondSprite = Get(FontOf("Second"), n___source_sprite);
    EXPECT_FALSE(firstSprite == secondSprite);
    // Duplicating gives a second font that holds the same sprite, unlike baking, which makes a new
    // one.
    Run(twl_Script_typeset_font_duplicate, String("Second"), String("Copy"));
    struct Step {
        const char* font;
        bool firstLives, secondLives;
    };
    // Deleting First frees its sprite although Second was baked from it, because Second draws from
    // its own. Deleting Second frees nothing while Copy holds the sprite, and deleting Copy, the
    // last holder, frees it.
    const Step steps[] = {{"First", false, true}, {"Second", false, true}, {"Copy", false, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.font);
        Run(twl_Script_typeset_font_delete, String(step.font));
        EXPECT_EQ(bool(Run(f_sprite_exists, firstSprite)), step.firstLives);
        EXPECT_EQ(bool(Run(f_sprite_exists, secondSprite)), step.secondLives);
    }
}

TEST_F(FontBakeShader, DeletingTheLastHolderOfABakedSpriteFlushesTheCaches)
{
    const Value texture = SurfaceTexture();
    HandFont("Source", {{65, 10, 16, &texture}});
    Bake("Source", "Baked", 2, 1, 1, 1, 1, 1, false, Real(64));
    Run(twl_Script_typeset_font_duplicate, String("Baked"), String("Copy"));
    // The count runs on over time, so it is read after the bake and the copy are made, and later
    // values are compared with it.
    const int64_t emptied = ModelCacheEmptyings();
    Run(twl_Script_typeset_font_delete, String("Baked"));
    EXPECT_EQ(ModelCacheEmptyings(), emptied) << "the copy still holds the sprite";
    Run(twl_Script_typeset_font_delete, String("Copy"));
    // The flush comes once, with the sprite's last holder, when models in the caches could still
    // refer to the texture that goes with it.
    EXPECT_EQ(ModelCacheEmptyings(), emptied + 1);
    Run(twl_Script_typeset_font_delete, String("Source"));
    EXPECT_EQ(ModelCacheEmptyings(), emptied + 1) << "a font without a sprite flushes nothing";
}

} // namespace
