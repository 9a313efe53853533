// The frame's draw pass on llvmpipe: a room of older data merging tiles and instances by depth,
// a view drawn into a surface, a frame left with a surface target set (no GUI, no cursor, and a
// next frame drawn to the screen again), deactivated instances on a layer, the maximised GUI's
// origin and scale, and the window colour cleared under what Pre-Draw draws.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../draw/RowSpriteSupport.h"
#include "GfxTestSupport.h"
#include "QuadrantTileset.h"
#include "TextureTestSupport.h"
#include "WorldTestSupport.h"
#include "core/Error.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "layer/LayerInstances.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"

namespace {

// A 4 x 4 page of four colours (rows red, green, blue, yellow); the sprites are its first rows.
constexpr uint8_t kPixels[4 * 4 * 4] = {
    255, 0,   0,   255, 255, 0,   0,   255, 255, 0,   0,   255, 255, 0,   0,   255, //
    0,   255, 0,   255, 0,   255, 0,   255, 0,   255, 0,   255, 0,   255, 0,   255, //
    0,   0,   255, 255, 0,   0,   255, 255, 0,   0,   255, 255, 0,   0,   255, 255, //
    255, 255, 0,   255, 255, 255, 0,   255, 255, 255, 0,   255, 255, 255, 0,   255, //
};

const Rgba kBlack{0, 0, 0, 255}, kRedPixel{255, 0, 0, 255}, kGreenPixel{0, 255, 0, 255};

class FrameDrawGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        ASSERT_TRUE(GR_BeginFrame());
        GR_SetTextureInterpolation(false);
        Layers_Reset();
        m_page = TexturePage_CreateFromRGBA(4, 4, kPixels, sizeof kPixels);
        ASSERT_GE(m_page, 0);
        // Sprite 0: the red row, 4 x 1; sprite 1: the green row.
        for (int16_t row = 0; row < 2; ++row)
            Sprite_Add(DrawTest_RowSprite(1, TexturePageEntry{0, row, 4, 1, 0, 0, 4, 1, 4, 1, int16_t(m_page)}, 4, 1),
                       row == 0 ? "spr_red" : "spr_green");
        room.m_width = kWidth;
        room.m_height = kHeight;
        room.m_showBackgroundColour = true;
        room.m_backgroundColour = 0;
        Run_Room = &room;
        GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
    }
    void TearDown() override
    {
        Run_Room = nullptr;
        // The layers first: their elements still name the instances.
        Room_ClearLayers(&room);
        for (CInstance* instance : m_instances) room.UnlinkInstance(instance);
        for (CInstance* instance : m_instances) delete instance;
        DrawPass_Services() = DrawPassServices{};
        DrawPass_Reset();
        Surface_FreeAll();
        Layers_Reset();
        Sprite_FreeAll();
        Background_Shutdown();
        TextureTest_Reset();
        g_GeneralInfo = GeneralInfo{};
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
    }

    // A 16 x 16 instance of a row sprite.
    CInstance* AddInstance(int32_t sprite, float x, float y, float depth)
    {
        auto* instance = new CInstance(x, y, 100001 + int32_t(m_instances.size()), -1, false);
        instance->m_spriteIndex = sprite;
        instance->m_imageXScale = 4;
        instance->m_imageYScale = 16;
        instance->m_depth = depth;
        instance->m_instanceFlags |= INSTANCE_VISIBLE;
        room.InsertInstanceByDepth(instance);
        m_instances.push_back(instance);
        return instance;
    }

    // A current-format room with one layer whose background fills the viewport with a colour.
    void FillLayer(uint32_t colour)
    {
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
        CLayer* layer = Room_CreateLayer(&room, 0, "fill");
        auto element = LayerElement_Make(kLayerElementBackground);
        element->background->visible = true;
        element->background->sprite = -1;
        element->background->blend = colour;
        element->background->alpha = 1.0f;
        Room_AddElementToLayer(&room, layer, element.release(), false);
    }

    std::vector<Rgba> Screen()
    {
        uint32_t width = 0, height = 0;
        std::vector<Rgba> pixels = ReadScreen(&width, &height);
        EXPECT_EQ(width, uint32_t(kWidth));
        return pixels;
    }
    static Rgba At(const std::vector<Rgba>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + size_t(x)]; }

    CRoom room;
    int32_t m_page = -1;
    std::vector<CInstance*> m_instances;
};

// Deepest first: a tile at 20 (blue), an instance at 10 (red), a tile at 0 (yellow), an instance
// at -10 (red), a tile at -20 (green), each 16 pixels square and over the one before.
TEST_F(FrameDrawGl, AnOlderRoomMergesTilesAndInstancesByDepth)
{
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(QuadrantTileset_Load(&image, &error)) << error;
    struct Tile {
        float depth, x, y;
        int32_t left, top; // a quadrant of the set's first tile
    };
    for (const Tile& t : {Tile{20, 4, 4, 0, 4}, Tile{0, 20, 12, 4, 4}, Tile{-20, 36, 20, 4, 0}}) {
        LegacyTile tile;
        tile.background = 0;
        tile.depth = t.depth;
        tile.x = t.x;
        tile.y = t.y;
        tile.sourceLeft = t.left;
        tile.sourceTop = t.top;
        tile.width = tile.height = 4;
        tile.xscale = tile.yscale = 4;
        room.m_tiles.push_back(tile);
    }
    AddInstance(0, 12, 8, 10);
    AddInstance(0, 28, 16, -10);
    DrawFrame();
    const std::vector<Rgba> pixels = Screen();
    EXPECT_TRUE(GfxTest_Near(At(pixels, 14, 10), kRedPixel)) << "the instance over the deeper tile";
    EXPECT_TRUE(GfxTest_Near(At(pixels, 22, 14), {255, 255, 0, 255})) << "the tile over the deeper instance";
    EXPECT_TRUE(GfxTest_Near(At(pixels, 30, 18), kRedPixel));
    EXPECT_TRUE(GfxTest_Near(At(pixels, 38, 22), kGreenPixel));
    EXPECT_TRUE(GfxTest_CompareReference("legacy_depth_merge", pixels, kWidth, kHeight));
}

TEST_F(FrameDrawGl, AViewWithATargetSurfaceFillsTheWholeSurface)
{
    FillLayer(0x00FF00);
    const int32_t target = Surface_Create(16, 12, -1);
    ASSERT_GE(target, 0);
    room.m_viewsEnabled = true;
    RoomView& view = room.m_views[0];
    view.visible = true;
    view.surfaceId = target;
    view.portX = 5, view.portY = 5, view.portWidth = 10, view.portHeight = 10;
    view.viewWidth = 32, view.viewHeight = 24;
    DrawFrame();
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 11}})
        EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, x, y), kGreenPixel)) << x << ", " << y;
    const std::vector<Rgba> pixels = Screen();
    EXPECT_FALSE(GfxTest_Near(At(pixels, 7, 7), kGreenPixel)) << "the port was not drawn";
}

// The frame that leaves a target set raises and shows neither the room nor the cursor; the next
// one draws into the application surface and onto the screen again.
TEST_F(FrameDrawGl, AnUnbalancedFrameShowsNothingAndTheNextFrameIsWhole)
{
    FillLayer(0x00FF00);
    static int32_t target = -1;
    target = Surface_Create(8, 8, -1);
    ASSERT_GE(target, 0);
    DrawPass_Services().cursorSprite = [] { return 0; };
    DrawPass_Services().mouseWindowPosition = [](float* x, float* y) { *x = 40, *y = 30; };
    DrawPass_Services().layerEffectCall = [](CLayer*, const char* member) {
        if (std::string(member) == "layer_begin") Surface_PushTarget(0, target);
    };
    EXPECT_THROW(DrawFrame(), RuntimeError);
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    std::vector<Rgba> pixels = Screen();
    EXPECT_TRUE(GfxTest_Near(At(pixels, 10, 10), kBlack)) << "no application surface";
    EXPECT_TRUE(GfxTest_Near(At(pixels, 40, 30), kBlack)) << "no cursor";
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 4, 4), kGreenPixel)) << "the room went to the target";

    ASSERT_TRUE(Surface_PushTarget(0, target));
    GR_SetViewport(0, 0, 8, 8);
    GR_D3D_Clear(0xFF0000FF, 1, 0, kClearTarget);
    ASSERT_TRUE(Surface_PopTarget());
    DrawPass_Services().layerEffectCall = [](CLayer*, const char*) {};
    EXPECT_NO_THROW(DrawFrame());
    pixels = Screen();
    EXPECT_TRUE(GfxTest_Near(At(pixels, 10, 10), kGreenPixel));
    EXPECT_TRUE(GfxTest_Near(At(pixels, 41, 30), kRedPixel)) << "the cursor";
    EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(target, 4, 4), kRedPixel)) << "the target was left alone";
}

// Three instances on one layer: one deactivated this frame is passed over; one in the room's
// deactivated list starts the tail run, where the layer's walk ends.
TEST_F(FrameDrawGl, ADeactivatedInstanceIsSkippedAndTheDeactivatedRunEndsTheLayer)
{
    g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
    CLayer* layer = Room_CreateLayer(&room, 0, "instances");
    for (float x : {4.0f, 24.0f, 44.0f}) Layer_AddInstance(&room, layer, AddInstance(0, x, 16, 0));
    CInstance* middle = m_instances[1];
    // Where each instance stands in the layer's list, and the middle one's place.
    std::vector<CInstance*> order;
    for (const CLayerElement* element = layer->first; element != nullptr; element = element->next)
        order.push_back(element->instance);
    ASSERT_EQ(order.size(), 3u);
    const size_t middlePlace = size_t(std::find(order.begin(), order.end(), middle) - order.begin());
    ASSERT_EQ(middlePlace, 1u) << "one instance on either side";
    struct Case {
        const char* name;
        uint32_t flags;
        bool stops;
    };
    for (const Case& c : {Case{"deactivated this frame", INSTANCE_DEACTIVATED, false},
                          Case{"in the deactivated list", INSTANCE_DEACTIVATED | INSTANCE_IN_DEACTIVATED_LIST, true}}) {
        SCOPED_TRACE(c.name);
        middle->m_instanceFlags |= c.flags;
        DrawFrame();
        const std::vector<Rgba> pixels = Screen();
        for (size_t place = 0; place < order.size(); ++place) {
            const bool drawn = order[place] != middle && !(c.stops && place > middlePlace);
            const Rgba expected = drawn ? kRedPixel : kBlack;
            EXPECT_TRUE(GfxTest_Near(At(pixels, int(order[place]->m_x) + 8, 24), expected)) << order[place]->m_x;
        }
        middle->m_instanceFlags &= ~c.flags;
    }
}

// The runner tests' objects, events and instances, set up beside the device.
struct EventWorld : WorldTest {
    using WorldTest::AddEvent;
    using WorldTest::AddObject;
    using WorldTest::m_room;
    using WorldTest::MakeInstance;
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop()
    {
        // The room lets the instances go before they are deleted.
        while (m_room.m_activeFirst != nullptr) m_room.UnlinkInstance(m_room.m_activeFirst);
        TearDown();
    }
};

// With the room's clear-display flag and no application surface, the window colour is cleared
// right before the Pre-Draw event, so what the event draws stays on screen.
TEST_F(FrameDrawGl, APreDrawEventDrawsOverTheWindowColourItFollows)
{
    EventWorld world;
    world.Start();
    world.m_room.m_width = kWidth;
    world.m_room.m_height = kHeight;
    world.m_room.m_clearDisplayBuffer = true;
    // The views clear no colour of their own over it.
    world.m_room.m_showBackgroundColour = false;
    AppSurface_Enable(false);
    DrawPass_Services().windowColour = [] { return uint32_t(0xFF0000); };
    CObject& painter = world.AddObject(0);
    world.AddEvent(painter, EVENT_DRAW, 76,
                   [](PTObjectBase*, PTObjectBase*) { Sprite_Get(0)->Draw(0, 8, 8, 4, 16, 0, 0xFFFFFF, 1); });
    world.MakeInstance(0, 100001);
    DrawFrame();
    const std::vector<Rgba> pixels = Screen();
    EXPECT_TRUE(GfxTest_Near(At(pixels, 10, 10), kRedPixel)) << "what Pre-Draw drew";
    EXPECT_TRUE(GfxTest_Near(At(pixels, 40, 40), {0, 0, 255, 255})) << "the window colour";
    world.Stop();
    AppSurface_Enable(true);
}

// GUI (1, 1) to (5, 5) at scale 2: from the window's corner without offsets, moved by them.
TEST_F(FrameDrawGl, AMaximisedGuiStartsAtTheWindowCornerOrItsOffsets)
{
    struct Case {
        float offsetX, offsetY;
        int left, top; // the first window pixel of GUI (1, 1)
    };
    for (const Case& c : {Case{kGuiOffsetUnset, kGuiOffsetUnset, 2, 2}, Case{6, 4, 8, 6}}) {
        DrawFrame();
        DrawPass_SetGuiMaximise(2, 2, c.offsetX, c.offsetY);
        SetGUIProjection();
        Sprite_Get(0)->Draw(0, 1, 1, 1, 4, 0, 0xFFFFFF, 1);
        const std::vector<Rgba> pixels = Screen();
        EXPECT_TRUE(GfxTest_Near(At(pixels, c.left, c.top), kRedPixel)) << c.left;
        EXPECT_TRUE(GfxTest_Near(At(pixels, c.left + 7, c.top + 7), kRedPixel)) << c.left;
        EXPECT_TRUE(GfxTest_Near(At(pixels, c.left - 1, c.top - 1), kBlack)) << c.left;
        EXPECT_TRUE(GfxTest_Near(At(pixels, c.left + 8, c.top + 8), kBlack)) << c.left;
        GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
    }
}

// The application surface drawn over the whole screen target texel for texel is handed to the
// device as a whole copy, so a frame that draws nothing else on the screen draws nothing into it;
// whatever draws over the screen afterwards, and every read, still sees the surface's picture.
TEST_F(FrameDrawGl, AnApplicationSurfaceOfTheWindowsSizeReachesTheScreenWithoutADrawnCopy)
{
    struct Case {
        const char* name;
        int32_t surfaceWidth, surfaceHeight;
        bool cursor;    // a cursor sprite drawn over the screen after the surface
        uint64_t draws; // into the screen target, the frame's own
    };
    const Case cases[] = {
        {"the window's size", kWidth, kHeight, false, 0},
        {"the window's size under a cursor", kWidth, kHeight, true, 1},
        {"half the window's size", kWidth / 2, kHeight / 2, false, 1},
    };
    room.m_backgroundColour = 0x00FF00;
    g_FramePacing.swapInterval = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSurface_RequestResize(c.surfaceWidth, c.surfaceHeight);
        DrawPass_Services().cursorSprite = c.cursor ? +[]() -> int32_t { return 0; } : nullptr;
        DrawPass_Services().mouseWindowPosition = [](float* x, float* y) { *x = 40, *y = 30; };
        DrawFrame();
        const GpuDriverWork before = Gpu_DriverWork();
        DrawFrame();
        EXPECT_EQ(Gpu_DriverWork().draws - before.draws, c.draws);
        const std::vector<Rgba> pixels = Screen();
        auto expected = [&](uint32_t x, uint32_t y) {
            return c.cursor && x >= 40 && x < 44 && y == 30 ? kRedPixel : kGreenPixel;
        };
        EXPECT_TRUE(GfxTest_ComparePixels("screen", pixels, kWidth, kHeight, expected, 0));
        EXPECT_TRUE(GfxTest_Near(GfxTest_SurfacePixel(AppSurface_Id(), 2, 2), kGreenPixel)) << "the surface kept";
        ASSERT_TRUE(GR_EndFrame(true));
        EXPECT_TRUE(GfxTest_ComparePixels("presented", ReadBackBuffer(), kWidth, kHeight, expected, 0));
        ASSERT_TRUE(GR_BeginFrame());
    }
    DrawPass_Services().cursorSprite = nullptr;
}

} // namespace
