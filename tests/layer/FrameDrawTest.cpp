// The draw pass on the recording back end: a frame whose scripts leave a surface target set ends
// with the surface stack's error and leaves nothing behind, so the next frame draws as usual.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "core/Error.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "input/WindowToGui.h"
#include "../draw/RowSpriteSupport.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Room.h"

namespace {

// Whole frames run against a recorded device, and the tests then read what is left: the surface
// stack, the application surface, the viewports set and the vertices flushed. The fixture makes a
// room with one layer current, and each test bends one thing, such as a view's port, a draw pass
// service or the GUI size, before calling DrawFrame. Services, surfaces and layers are global, so
// TearDown puts them back after every test. Several tests draw one frame first, because the
// application surface exists only once a frame has made it.
class FrameDraw : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        // Layers left by an earlier test go before the room gets its own.
        Layers_Reset();
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
        Room_CreateLayer(&room, 0, "only");
        Run_Room = &room;
    }
    void TearDown() override
    {
        // The current room points at this fixture's member, so it is unset before the member is
        // destroyed.
        Run_Room = nullptr;
        DrawPass_Services() = DrawPassServices{};
        DrawPass_Reset();
        Surface_Reset();
        Layers_Reset();
        g_GeneralInfo = GeneralInfo{};
        RecordedDeviceFixture::TearDown();
    }

    CRoom room;
};

TEST_F(FrameDraw, AnUnbalancedSurfaceStackRaisesAndTheNextFrameStartsClean)
{
    // Static because the hook below captures nothing. The initialiser runs only once, so the
    // surface is assigned separately.
    static int32_t target = -1;
    target = Surface_Create(16, 16, -1);
    ASSERT_GE(target, 0);
    // A layer's begin that sets a target and never resets it, as a forgetful script would.
    DrawPass_Services().layerEffectCall = [](CLayer*, const char* member) {
        // Only the layer's begin pushes; its other calls do nothing, which leaves exactly this
        // push unmatched at the end of the frame.
        if (std::string(member) == "layer_begin") Surface_PushTarget(0, target);
    };
    EXPECT_THROW(DrawFrame(), RuntimeError);
    EXPECT_EQ(Surface_GetStackDepth(), 0) << "the leftover levels are popped";
    // The view index and the GUI flag are checked as well, because the throw leaves the frame
    // early and they must not keep their mid-frame values.
    EXPECT_EQ(DrawPass_ViewCurrent(), 0);
    EXPECT_FALSE(DrawPass_InGui());

    // With a hook that does nothing, the second frame fails only if the first one left something
    // behind.
    DrawPass_Services().layerEffectCall = [](CLayer*, const char*) {};
    EXPECT_NO_THROW(DrawFrame());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
    EXPECT_GE(AppSurface_Id(), 0) << "the room went into the application surface";
}

TEST_F(FrameDraw, ASurfaceThatCannotBeSetAsTheTargetIsNotPopped)
{
    DrawFrame();
    ASSERT_GE(AppSurface_Id(), 0);
    // Without a device the application surface is made again but cannot be set as the target:
    // nothing was pushed, so nothing is popped.
    GR_Shutdown();
    EXPECT_NO_THROW(DrawFrame());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
}

TEST_F(FrameDraw, AZeroWidthPortBoxKeepsThePortScaleAtOne)
{
    room.m_viewsEnabled = true;
    room.m_views[0].visible = true;
    // A zero width cannot serve as a divisor for the port's scale, so the frame has to get through
    // without one.
    room.m_views[0].portWidth = 0;
    room.m_views[0].portHeight = 0;
    EXPECT_NO_THROW(DrawFrame());
    EXPECT_EQ(Surface_GetStackDepth(), 0);
}

TEST_F(FrameDraw, PortsWhoseFarEdgePassesTheIntRangeEndThere)
{
    struct Case {
        const char* name;
        int32_t start, size;
        bool wholeWindow; // else the smallest render size, 8
    };
    // The first far edge is 1163149636 + 1128879187 = 2292028823, past INT32_MAX (2147483647). The
    // third is -4000000000, below INT32_MIN. A wrapped sum would change sign and give the opposite
    // size.
    const Case cases[] = {
        {"past the top", 1163149636, 1128879187, true},
        {"at the top", INT32_MAX, INT32_MAX, true},
        {"past the bottom", -2000000000, -2000000000, false},
    };
    room.m_viewsEnabled = true;
    RoomView& view = room.m_views[0];
    view.visible = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both axes get the same numbers, so width and height are each tested.
        view.portX = view.portY = c.start;
        view.portWidth = view.portHeight = c.size;
        UpdateWindowSizeFromViews();
        int32_t width = 0, height = 0;
        GR_GetRenderSize(&width, &height);
        EXPECT_EQ(width, c.wholeWindow ? g_GraphicsDevice.windowWidth : 8);
        EXPECT_EQ(height, c.wholeWindow ? g_GraphicsDevice.windowHeight : 8);
        EXPECT_NO_THROW(DrawFrame());
    }
}

TEST_F(FrameDraw, APortFarFromTheOriginScaledUpDrawsWithoutOverflow)
{
    // A port box one pixel wide is scaled up to the application surface's 4096 pixels; its
    // corner, times that scale, is past the int range.
    DrawFrame();
    // The request is only carried out by the next frame, which is the one that also draws the far
    // port.
    AppSurface_RequestResize(4096, 4096);
    room.m_viewsEnabled = true;
    RoomView& view = room.m_views[0];
    view.visible = true;
    // 999999 x 4096 is 4095995904, almost twice INT32_MAX.
    view.portX = view.portY = 999999;
    view.portWidth = view.portHeight = 1;
    EXPECT_NO_THROW(DrawFrame());
    EXPECT_EQ(Surface_GetWidth(AppSurface_Id()), 4096);
    EXPECT_EQ(Surface_GetStackDepth(), 0);
}

// Window pixels to GUI units on a 64 x 48 back buffer: the GUI size, the display rectangle of the
// application surface (bars when the aspect is kept) and the maximised GUI's scales and offsets.
struct GuiCase {
    const char* name;
    // Left, top, width and height, not two corners.
    float display[4];
    int32_t guiWidth, guiHeight;
    // Picks which setter the case calls: the scales and offsets count only when this is true, the
    // GUI size only when it is false.
    bool maximise;
    float scaleX, scaleY, offsetX, offsetY;
    float windowX, windowY, guiX, guiY;
};

TEST_F(FrameDraw, WindowPixelsMapToGuiUnitsThroughTheGuiTransform)
{
    // In the far corner case the top bar comes off first: (40 - 8) x 32 / 32 = 32. When maximised,
    // only the scale and offsets count: 20 / 2 = 10 and 10 / 2 = 5, with the 8 pixel bar left out.
    const GuiCase cases[] = {
        {"unset follows the window", {0, 0, 64, 48}, -1, -1, false, 1, 1, 0, 0, 32, 24, 32, 24},
        {"half size", {0, 0, 64, 48}, 32, 24, false, 1, 1, 0, 0, 64, 48, 32, 24},
        {"bars top and bottom", {0, 8, 64, 32}, 64, 32, false, 1, 1, 0, 0, 0, 8, 0, 0},
        {"bars, far corner", {0, 8, 64, 32}, 64, 32, false, 1, 1, 0, 0, 64, 40, 64, 32},
        {"maximised, unset offsets",
         {0, 8, 64, 32},
         -1,
         -1,
         true,
         2,
         2,
         kGuiOffsetUnset,
         kGuiOffsetUnset,
         20,
         10,
         10,
         5},
        {"maximised with offsets", {0, 0, 64, 48}, -1, -1, true, 1, 1, 10, 4, 10, 4, 0, 0},
    };
    // Static so that the hook, which captures nothing, can read the current case's rectangle.
    static float display[4];
    DrawPass_Services().applicationSurfaceDisplayRect = [](float rect[4]) { std::copy(display, display + 4, rect); };
    for (const GuiCase& c : cases) {
        std::copy(c.display, c.display + 4, display);
        if (c.maximise)
            DrawPass_SetGuiMaximise(c.scaleX, c.scaleY, c.offsetX, c.offsetY);
        else
            DrawPass_SetGuiSize(c.guiWidth, c.guiHeight);
        // No case expects -1, so an output left unwritten fails the check.
        float gx = -1.0f, gy = -1.0f;
        Window_ToGUI(c.windowX, c.windowY, &gx, &gy);
        EXPECT_FLOAT_EQ(gx, c.guiX) << c.name;
        EXPECT_FLOAT_EQ(gy, c.guiY) << c.name;
    }
}

TEST_F(FrameDraw, AMaximisedGuiTakesTheApplicationSurfaceSizeAgain)
{
    DrawFrame();
    DrawPass_SetGuiSize(100, 50);
    int32_t width = 0, height = 0;
    DrawPass_GuiSize(&width, &height);
    EXPECT_EQ(width, 100);
    // The explicit 100 x 50 must give way here: at scale 1 the GUI is as large as the application
    // surface.
    DrawPass_SetGuiMaximise(1.0f, 1.0f, kGuiOffsetUnset, kGuiOffsetUnset);
    DrawPass_GuiSize(&width, &height);
    EXPECT_EQ(width, Surface_GetWidth(AppSurface_Id()));
    EXPECT_EQ(height, Surface_GetHeight(AppSurface_Id()));
}

// The corners of what the batch drew (24-byte vertices: u, v, colour, x, y, z).
void DrawnBox(const std::vector<VertexBatchFlushRecord>& records, float box[4])
{
    // The box starts inside out, so the first vertex sets all four sides. With no vertices it
    // stays that way and matches no expected box.
    box[0] = box[1] = 1e9f;
    box[2] = box[3] = -1e9f;
    for (const VertexBatchFlushRecord& record : records)
        for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
            float x, y;
            // x lies after u, v and the colour, 4 bytes each, so at byte 12, and y at 16. The
            // bytes are copied out because the buffer holds raw bytes, not floats.
            std::memcpy(&x, record.vertices.data() + at + 12, 4);
            std::memcpy(&y, record.vertices.data() + at + 16, 4);
            box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        }
}

TEST_F(FrameDraw, AKeptAspectDrawsTheSurfaceBetweenBars)
{
    struct Case {
        int32_t surfaceWidth, surfaceHeight;
        float width, height;
        float box[4]; // left, top, right, bottom
    };
    // The smaller of the two ratios is the scale. For 640 x 360 in 1000 x 1000 that is 1000 / 640
    // = 1.5625, so the height is 562.5 and each bar (1000 - 562.5) / 2 = 218.75.
    const Case cases[] = {
        {640, 360, 1000, 1000, {0, 218.75f, 1000, 781.25f}}, // bars top and bottom
        {360, 640, 1000, 1000, {218.75f, 0, 781.25f, 1000}}, // bars left and right
        {640, 360, 1280, 720, {0, 0, 1280, 720}},            // the same aspect: no bars
    };
    for (const Case& c : cases) {
        const int32_t surface = Surface_Create(c.surfaceWidth, c.surfaceHeight, -1);
        ASSERT_GE(surface, 0);
        std::vector<VertexBatchFlushRecord> records;
        // Whatever is already batched goes out before the recorder is set, or its vertices would
        // widen the box.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&records);
        DrawApplicationSurface(surface, 0, 0, c.width, c.height, true, true);
        // The recorder holds a pointer to the local vector, so it is taken off before the vector
        // goes out of scope.
        GR_VB_SetFlushRecorder(nullptr);
        float box[4];
        DrawnBox(records, box);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(box[i], c.box[i]) << c.surfaceWidth << " side " << i;
        Surface_Free(surface, true);
    }
}

TEST_F(FrameDraw, AViewWithATargetSurfaceDrawsIntoTheWholeSurface)
{
    const int32_t target = Surface_Create(16, 12, -1);
    ASSERT_GE(target, 0);
    room.m_viewsEnabled = true;
    RoomView& view = room.m_views[0];
    view.visible = true;
    view.surfaceId = target;
    // The port differs from the surface in both corner and size, so the logged viewport tells
    // which of the two was used.
    view.portX = 5, view.portY = 5, view.portWidth = 10, view.portHeight = 10;
    view.viewWidth = 32, view.viewHeight = 24;
    Log().Clear();
    EXPECT_NO_THROW(DrawFrame());
    // A frame sets several viewports, so the flags collect over all of them instead of looking at
    // one.
    bool whole = false, port = false;
    for (const std::string& text : Log().Texts({"RSSetViewports"})) {
        whole = whole || text.find("0,0 16x12") != std::string::npos;
        port = port || text.find("5,5 10x10") != std::string::npos;
    }
    EXPECT_TRUE(whole) << "the view's viewport is the surface";
    EXPECT_FALSE(port) << "not its port";
    EXPECT_EQ(Surface_GetStackDepth(), 0) << "the surface was popped after the view";
    // Without its surface the view draws into its port again.
    Surface_Free(target, true);
    // The view still names the freed surface, so this frame meets an id that no longer exists. The
    // log is emptied so that the first frame's viewports are not found again.
    Log().Clear();
    EXPECT_NO_THROW(DrawFrame());
    port = false;
    // The flag is reused here to look for the surface's viewport, which must no longer turn up.
    for (const std::string& text : Log().Texts({"RSSetViewports"}))
        port = port || text.find("0,0 16x12") != std::string::npos;
    EXPECT_FALSE(port);
}

TEST_F(FrameDraw, SwitchedOnAgainTheApplicationSurfaceTakesTheSizeItHad)
{
    DrawFrame();
    const int32_t first = AppSurface_Id();
    ASSERT_GE(first, 0);
    EXPECT_EQ(Surface_GetApplicationSurface(), first) << "known to the surfaces as the application surface";
    const int32_t width = Surface_GetWidth(first);
    // A script's resize waits for the next frame.
    AppSurface_RequestResize(20, 10);
    EXPECT_EQ(Surface_GetWidth(first), width);
    DrawFrame();
    EXPECT_EQ(Surface_GetWidth(AppSurface_Id()), 20);
    // Switching off also shows only after a frame, when the id becomes -1.
    AppSurface_Enable(false);
    DrawFrame();
    EXPECT_EQ(AppSurface_Id(), -1);
    AppSurface_Enable(true);
    DrawFrame();
    ASSERT_GE(AppSurface_Id(), 0);
    // The size to come back is the requested 20 x 10, not the one the surface was first made with.
    EXPECT_EQ(Surface_GetWidth(AppSurface_Id()), 20);
    EXPECT_EQ(Surface_GetHeight(AppSurface_Id()), 10);
}

TEST_F(FrameDraw, TheCursorSpriteIsDrawnAtTheMouseInWindowPixels)
{
    GfxTest_WirePages();
    // Blank pixels are enough, since only the quad's position and size are checked.
    static const uint8_t kPixels[4 * 4 * 4] = {};
    const int32_t page = TexturePage_CreateFromRGBA(4, 4, kPixels, sizeof kPixels);
    static int32_t cursor = -1;
    cursor = Sprite_Add(DrawTest_RowSprite(1, TexturePageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)}, 4, 4),
                        "spr_cursor");
    DrawPass_Services().cursorSprite = [] { return cursor; };
    DrawPass_Services().mouseWindowPosition = [](float* x, float* y) { *x = 20, *y = 30; };
    std::vector<VertexBatchFlushRecord> records;
    // Flushed first so that the records hold this frame's drawing alone.
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    DrawFrame();
    GR_VB_SetFlushRecorder(nullptr);
    ASSERT_FALSE(records.empty());
    // The last thing drawn: the cursor's quad at the mouse, the view the window's pixels.
    float box[4];
    // The sprite is 4 x 4, so from the mouse at 20, 30 its quad ends at 24, 34.
    DrawnBox({records.back()}, box);
    EXPECT_FLOAT_EQ(box[0], 20);
    EXPECT_FLOAT_EQ(box[1], 30);
    EXPECT_FLOAT_EQ(box[2], 24);
    EXPECT_FLOAT_EQ(box[3], 34);
    Matrix view;
    GR_GetMatrix(eMatrixView, &view);
    // A horizontal shift of minus half the width puts the view's centre in the middle of the
    // window, so one unit is one window pixel.
    EXPECT_FLOAT_EQ(view.m[12], -float(kWidth) / 2);
    // The sprite refers to the page by its index, so sprites are freed before pages.
    Sprite_FreeAll();
    TexturePage_FreeAll();
}

} // namespace
