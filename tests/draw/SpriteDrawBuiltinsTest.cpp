// The sprite and surface drawing built-ins called by name as compiled code calls them, and the
// direct entries, read back from the vertex batch on the recording back end: which frame each
// form draws, the short forms' colours, the refusals by sprite kind and the tiled forms outside
// a room.
#include "draw/SpriteDrawBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "RecordTestSupport.h"
#include "RowSpriteSupport.h"
#include "GfxTestCommon.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "draw/GraphicBuiltins.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/Surface.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

using TV = TestValue;

// The colour is the one read from the quad's last vertex, so it speaks for the whole quad only
// while the corners share a colour.
struct Quad {
    int32_t frame; // from the smallest u: frame f lies at u = f / 4
    uint32_t colour;
};

// A drawing test calls the built-ins or direct entries, then Quads, which flushes the batch into
// m_records and decodes it. The page is 16 wide and holds four frames of 4, so frames 0 to 3 start
// at u = 0, 0.25, 0.5 and 0.75.
class SpriteDrawBuiltins : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        Graphic_RegisterFunctions();
        GR_Draw_ResetColourState();
        static const uint8_t kPixels[16 * 4 * 4] = {};
        m_page = TexturePage_CreateFromRGBA(16, 4, kPixels, sizeof kPixels);
        // Four 4 x 4 frames side by side on the page.
        CSprite* sprite = DrawTest_RowSprite(4, TexturePageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(m_page)}, 4, 4);
        m_sprite = sprite;
        m_index = Sprite_Add(sprite, "spr_test");
        m_instance = new CInstance(0, 0, 100001, -1, false);
        const Matrix identity = Matrix_Identity();
        GR_SetMatrix(eMatrixWorld, &identity);
        GR_SetCullRect(0, 0, 64, 48, 0);
        // The tiled forms draw only while a room is set.
        Run_Room = &m_room;
        // Whatever is still queued is flushed before the recorder goes in, so the first Quads call
        // sees only the test's own draws.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        // The recorder and Run_Room point at members of this fixture, so both are cleared before
        // the members go.
        GR_VB_SetFlushRecorder(nullptr);
        Run_Room = nullptr;
        delete m_instance;
        // Frees the test sprite as well, which went to the table with Sprite_Add; m_sprite must
        // not be deleted on its own.
        Sprite_FreeAll();
        TexturePage_FreeAll();
        GR_Draw_ResetColourState();
        RecordedDeviceFixture::TearDown();
    }

    // Every call runs with m_instance as the calling instance, which is where negative subimages
    // and draw_self get their values.
    TV Call(const char* name, std::initializer_list<double> values)
    {
        std::vector<TV> args;
        for (double v : values) args.push_back(TV::Real(v));
        return CallBuiltinByName(name, args, m_instance);
    }
    std::string Raised(const char* name, std::initializer_list<double> values)
    {
        try {
            Call(name, values);
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }

    // Each quad drawn since the last call.
    std::vector<Quad> Quads()
    {
        GR_VB_Flush();
        std::vector<Quad> quads;
        for (const VertexBatchFlushRecord& record : m_records) {
            const size_t vertices = record.vertices.size() / 24;
            // Vertices are 24 bytes, with u at byte 0 and the colour at byte 8. A count that
            // divides by 6 is read as two triangles per quad, so 12 vertices make two quads; any
            // other count is read in fours.
            const size_t perQuad = vertices % 6 == 0 ? 6 : 4;
            for (size_t at = 0; at + perQuad <= vertices; at += perQuad) {
                float minU = std::numeric_limits<float>::max();
                uint32_t colour = 0;
                for (size_t v = at; v < at + perQuad; ++v) {
                    float u;
                    std::memcpy(&u, record.vertices.data() + v * 24, 4);
                    minU = std::min(minU, u);
                    std::memcpy(&colour, record.vertices.data() + v * 24 + 8, 4);
                }
                // The left edge gives the frame: u = 0.75 times 4 is 3. Rounding takes up small
                // shifts of the edge.
                quads.push_back({int32_t(std::lround(minU * 4.0f)), colour});
            }
        }
        m_records.clear();
        return quads;
    }

    int32_t m_page = -1;
    int32_t m_index = -1;
    CSprite* m_sprite = nullptr;
    CInstance* m_instance = nullptr;
    CRoom m_room;
    std::vector<VertexBatchFlushRecord> m_records;
};

TEST_F(SpriteDrawBuiltins, NegativeSubimagesTakeTheInstancesImageIndex)
{
    m_instance->m_imageIndex = 3.5f;
    const double s = m_index;
    // The array behind each args list lives as long as cases, because the whole aggregate is
    // brace-initialised. Assigning a new list to args afterwards would leave it dangling.
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        int32_t frame;
    };
    // With an image index of 3.5, -1 stands for frame 3. The last two rows pass a subimage of
    // their own, which is floored: 1.9 gives 1 and 2.9 gives 2.
    const Case cases[] = {
        {"draw_sprite", {s, -1, 10, 10}, 3},
        {"draw_sprite_ext", {s, -1, 10, 10, 1, 1, 0, 0xFFFFFF, 1}, 3},
        {"draw_sprite_part", {s, -1, 0, 0, 4, 4, 10, 10}, 3},
        {"draw_sprite_part_ext", {s, -1, 0, 0, 4, 4, 10, 10, 1, 1, 0xFFFFFF, 1}, 3},
        {"draw_sprite_general", {s, -1, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}, 3},
        {"draw_sprite_stretched", {s, -1, 10, 10, 8, 8}, 3},
        {"draw_sprite_stretched_ext", {s, -1, 10, 10, 8, 8, 0xFFFFFF, 1}, 3},
        {"draw_sprite", {s, 1.9, 10, 10}, 1},
        {"draw_sprite_part", {s, 2.9, 0, 0, 4, 4, 10, 10}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call(c.name, c.args);
        const std::vector<Quad> quads = Quads();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].frame, c.frame);
    }
    // draw_sprite_pos hands -1 on: the last frame, whatever the image index.
    m_instance->m_imageIndex = 1.0f;
    Call("draw_sprite_pos", {s, -1, 0, 0, 4, 0, 4, 4, 0, 4, 1});
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].frame, 3);
}

TEST_F(SpriteDrawBuiltins, ShortFormsDrawWhiteAtTheCurrentAlpha)
{
    // The current colour must not show in what the short forms draw; only the current alpha does.
    GR_Draw_SetColour(0x123456);
    GR_Draw_SetAlpha(0.5f);
    // The alpha byte is asked for, not worked out here, so the test holds whichever way 0.5 is
    // rounded to a byte.
    const uint32_t expected = (uint32_t(GR_Draw_GetAlphaByte()) << 24) | 0xFFFFFF;
    const double s = m_index;
    for (const char* name : {"draw_sprite_part", "draw_sprite_stretched", "draw_sprite_tiled"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "draw_sprite_part")
            Call(name, {s, 0, 0, 0, 4, 4, 10, 10});
        else if (std::string(name) == "draw_sprite_stretched")
            Call(name, {s, 0, 10, 10, 8, 8});
        else
            Call(name, {s, 0, 0, 0});
        const std::vector<Quad> quads = Quads();
        ASSERT_FALSE(quads.empty());
        for (const Quad& q : quads) EXPECT_EQ(q.colour, expected);
    }
    // The long form's colour keeps its low 24 bits.
    Call("draw_sprite_ext", {s, 0, 10, 10, 1, 1, 0, double(0xFF0000FF), 1});
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // The top byte 0xFF comes from the alpha argument of 1, not from the current alpha of 0.5.
    EXPECT_EQ(quads[0].colour, 0xFF0000FFu);
}

TEST_F(SpriteDrawBuiltins, KindsRefusedWithTheirMessages)
{
    const double s = m_index;
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        const char* vector; // empty: drawn
        const char* skeleton;
    };
    // Vector sprites are refused by the part, general and pos forms only; the stretched and tiled
    // ones draw them. Skeleton sprites are refused by every form listed.
    const Case cases[] = {
        {"draw_sprite_part",
         {s, 0, 0, 0, 4, 4, 10, 10},
         "draw_sprite_part: not supported for vector sprites",
         "draw_sprite_part: not supported for skeleton based sprites"},
        {"draw_sprite_part_ext",
         {s, 0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 1},
         "draw_sprite_part_ext: not supported for vector sprites",
         "draw_sprite_part_ext: not supported for skeleton based sprites"},
        {"draw_sprite_general",
         {s, 0, 0, 0, 4, 4, 10, 10, 1, 1, 0, 0, 0, 0, 0, 1},
         "draw_sprite_general: not supported for vector sprites",
         "draw_sprite_general: not supported for skeleton based sprites"},
        {"draw_sprite_pos",
         {s, 0, 0, 0, 4, 0, 4, 4, 0, 4, 1},
         "draw_sprite_pos: not supported for vector sprites",
         "draw_sprite_pos: not supported for skeleton based sprites"},
        {"draw_sprite_stretched",
         {s, 0, 10, 10, 8, 8},
         "",
         "draw_sprite_stretched: not supported for skeleton based sprites"},
        {"draw_sprite_stretched_ext",
         {s, 0, 10, 10, 8, 8, 0, 1},
         "",
         "draw_sprite_stretched_ext: not supported for skeleton based sprites"},
        {"draw_sprite_tiled", {s, 0, 0, 0}, "", "draw_sprite_tiled: not supported for skeleton based sprites"},
        {"draw_sprite_tiled_ext",
         {s, 0, 0, 0, 1, 1, 0, 1},
         "",
         "draw_sprite_tiled_ext: not supported for skeleton based sprites"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type is changed in place on the sprite in the table, 1 for vector and 2 for
        // skeleton, so one sprite serves every row.
        m_sprite->m_type = 1;
        EXPECT_EQ(Raised(c.name, c.args), c.vector);
        // Something is drawn exactly when no message is expected, so a refusal must come before
        // any vertices are queued.
        EXPECT_EQ(Quads().empty(), *c.vector != '\0');
        m_sprite->m_type = 2;
        EXPECT_EQ(Raised(c.name, c.args), c.skeleton);
        EXPECT_TRUE(Quads().empty());
    }
    m_sprite->m_type = 0;
}

TEST_F(SpriteDrawBuiltins, MissingSpritesAndSurfaces)
{
    for (const char* name : {"draw_sprite", "draw_sprite_part", "draw_sprite_stretched", "draw_sprite_tiled"})
        EXPECT_EQ(Raised(name, {999, 0, 0, 0, 4, 4, 0, 0}), "Trying to draw non-existing sprite.") << name;
    EXPECT_EQ(Raised("draw_sprite_pos", {999, 0, 0, 0, 4, 0, 4, 4, 0, 4, 1}), "Trying to draw non-existing sprite.");
    // The instance has been given no sprite yet, so its own index names none.
    EXPECT_EQ(Raised("draw_self", {}), "Trying to draw non-existing sprite.");
    for (const char* name : {"draw_surface", "draw_surface_stretched", "draw_surface_part", "draw_surface_tiled"})
        EXPECT_EQ(Raised(name, {77, 0, 0, 4, 4, 0, 0}), "Trying to use non-existing surface.") << name;
    // Outside a room the tiled forms read nothing and raise nothing.
    Run_Room = nullptr;
    // Sprite 999 made the same built-in raise while a room was set, so the room is checked before
    // the sprite is looked up.
    EXPECT_EQ(Raised("draw_sprite_tiled", {999, 0, 0, 0}), "");
    EXPECT_EQ(Raised("draw_sprite_tiled_ext", {double(m_index), 0, 0, 0, 1, 1, 0, 1}), "");
    EXPECT_EQ(Raised("draw_surface_tiled", {77, 0, 0}), "");
    EXPECT_TRUE(Quads().empty());
}

TEST_F(SpriteDrawBuiltins, DirectEntriesAndTheCurrentInstance)
{
    // An image index of 2.7 gives frame 2 for the first two draws. The two self draws come after
    // it changes to 1. All four are read back together, so the frame has to be fixed when the call
    // is made, not at the flush.
    m_instance->m_imageIndex = 2.7f;
    DrawSprite_Fast(m_instance, m_index, -1, 10, 10);
    DrawSpriteExt_Fast(m_instance, m_index, -1, 10, 10, 1, 1, 0, int32_t(0xFF00FF00), 1);
    m_instance->m_spriteIndex = m_index;
    m_instance->m_imageIndex = 1.0f;
    DrawSelf_Fast(m_instance);
    Call("draw_self", {});
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].frame, 2);
    EXPECT_EQ(quads[1].frame, 2);
    EXPECT_EQ(quads[1].colour & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(quads[2].frame, 1);
    EXPECT_EQ(quads[3].frame, 1);
    // The direct entries get the instance as an argument. Draw_CurrentInstance must be null once
    // they return, and the last check asks the same after one has thrown.
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
    try {
        DrawSprite_Fast(m_instance, 999, 0, 0, 0);
        ADD_FAILURE();
    } catch (const RuntimeError& error) {
        EXPECT_STREQ(error.what(), "Unable to render sprite 999\n");
    }
    m_instance->m_spriteIndex = 999;
    EXPECT_THROW(DrawSelf_Fast(m_instance), RuntimeError);
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
}

TEST_F(SpriteDrawBuiltins, SurfacesRefuseBadSizesAndFreeingTheTarget)
{
    EXPECT_EQ(Raised("surface_create", {0, 4}),
              "Can't create a surface with either a width or height with a value less than or equal to zero");
    EXPECT_EQ(Raised("surface_create_ext", {4, 4, 0}), "surface_create_ext() not supported");
    const double id = Call("surface_create", {1, 1}).get()->AsReal();
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call("surface_exists", {id}).get()->AsReal(), 1);
    // A side may be 1 to 8192: 8193 and 0 are refused here, and 8192 is taken below.
    EXPECT_EQ(Raised("surface_resize", {id, 8193, 4}), "Invalid surface dimensions");
    EXPECT_EQ(Raised("surface_resize", {id, 4, 0}), "Invalid surface dimensions");
    EXPECT_EQ(Raised("surface_resize", {id + 50, 4, 4}), "Surface does not exist");
    EXPECT_EQ(Call("surface_resize", {id, 8192, 2}).get()->AsReal(), 1);
    EXPECT_EQ(Call("surface_get_width", {id}).get()->AsReal(), 8192);
    // A size query on a missing surface answers -1 and raises nothing, unlike a resize.
    EXPECT_EQ(Call("surface_get_height", {id + 50}).get()->AsReal(), -1);
    // The application surface only records the request: the next frame remakes it.
    Surface_SetApplicationSurface(int32_t(id));
    EXPECT_EQ(Call("surface_resize", {id, 16, 8}).get()->AsReal(), 1);
    EXPECT_EQ(Call("surface_get_width", {id}).get()->AsReal(), 8192);
    Surface_SetApplicationSurface(kNoApplicationSurface);
    EXPECT_EQ(Raised("surface_free", {-1}), "");
    // While the surface is the target it can't be freed; once surface_reset_target has run, the
    // same call succeeds.
    EXPECT_EQ(Call("surface_set_target", {id}).get()->AsReal(), 1);
    EXPECT_EQ(Call("surface_get_target", {}).get()->AsReal(), id);
    EXPECT_EQ(Raised("surface_free", {id}), "Surface in use via surface_set_target(). It can not be freed until it "
                                            "has been removed from the surface stack.");
    EXPECT_EQ(Call("surface_reset_target", {}).get()->AsReal(), 1);
    Call("surface_free", {id});
    EXPECT_EQ(Call("surface_exists", {id}).get()->AsReal(), 0);
    EXPECT_EQ(Raised("surface_getpixel", {id, 0, 0}), "Trying to use non-existing surface.");
    // The switch decides whether the surfaces made later get a depth buffer.
    Call("surface_depth_disable", {1});
    EXPECT_EQ(Call("surface_get_depth_disable", {}).get()->AsReal(), 1);
    EXPECT_FALSE(TexturePage_GetSurfaceDepth());
    // The switch is shared state that outlives the test, so it is put back here. At 0, new
    // surfaces get a depth buffer again.
    Surface_ResetBuiltinState();
    EXPECT_EQ(Call("surface_get_depth_disable", {}).get()->AsReal(), 0);
    EXPECT_TRUE(TexturePage_GetSurfaceDepth());
}

TEST_F(SpriteDrawBuiltins, ColourHelpers)
{
    struct Case {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    };
    // Components aren't clamped: 300 is 0x12C, so it spills into the green byte, and reading red
    // back gives 300 - 256 = 44. Hue runs to 255, so green at 120 of 360 degrees is 85, and a hue
    // of 255 comes round to red. Merging rounds 127.5 to 128 and isn't limited to amounts of 0 to
    // 1: from 0 to 255 by 2 gives 510, whose low byte is 254.
    const Case cases[] = {
        {"make_colour_rgb", {300, 0, 0}, 300},
        {"make_colour_rgb", {1, 2, 3}, 1 + 2 * 256 + 3 * 65536},
        {"colour_get_red", {300}, 44},
        {"colour_get_green", {0x123456}, 0x34},
        {"colour_get_blue", {0x123456}, 0x12},
        {"make_colour_hsv", {0, 0, 255}, 16777215},
        {"make_colour_hsv", {255, 255, 255}, 255},
        {"colour_get_hue", {65280}, 85},
        {"colour_get_value", {65280}, 255},
        {"merge_colour", {0, 255, 0.5}, 128},
        {"merge_colour", {0, 255, 2}, 254},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Call(c.name, c.args).get()->AsReal(), c.expected) << c.name;
        // The other spelling is the same function.
        std::string other = c.name;
        // Each name in the table contains the word, so find succeeds. A row without it would make
        // replace throw out_of_range.
        const size_t at = other.find("colour");
        other.replace(at, 6, "color");
        EXPECT_DOUBLE_EQ(Call(other.c_str(), c.args).get()->AsReal(), c.expected) << other;
    }
}

TEST_F(SpriteDrawBuiltins, SubimagesFloorInFloatingPoint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding goes down, so -0.5 gives -1, where a plain cast would give 0. Values outside the
    // int32_t range stop at its ends and NaN gives 0; casting those directly is undefined in C++.
    // The last row floors to 2147483647, which just fits.
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.9, 2},
                 {-0.5, -1},
                 {nan, 0},
                 {1e300, INT32_MAX},
                 {-1e300, INT32_MIN},
                 {inf, INT32_MAX},
                 {-inf, INT32_MIN},
                 {2147483647.5, INT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(Draw_FloorSubimage(c.in), c.out) << c.in;
}

} // namespace
