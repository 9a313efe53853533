// The shapes and a textured builder primitive drawn on llvmpipe into a 256 x 256 surface, against
// a reference image: every shape filled and outlined, the colour variants, at alpha 1 and 0.5.
#include "GfxTestSupport.h"
#include "core/MemoryManager.h"
#include "draw/DrawShapes.h"
#include "draw/PrimitiveBuilder.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"

#include <cstring>

namespace {

// Draws one band of shapes twice into a square surface, opaque and then at half alpha, adds two
// builder primitives in the free space below, and compares the pixels read back with a stored
// image. The fixture opens a frame and fixes the drawing state the image depends on before the
// test body runs. The test pushes the surface as target, draws, flushes, pops and then reads, and
// that order has to stay.
constexpr int kSide = 256;

class DrawShapesGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        ASSERT_TRUE(GR_BeginFrame());
        // Without interpolation the enlarged 2 x 2 page shows flat blocks with hard edges instead
        // of a blend between texels.
        GR_SetTextureInterpolation(false);
        GR_Draw_ResetColourState();
        // Curves are drawn as segments, so their number is fixed here: another precision would
        // move edge pixels away from the reference image.
        GR_Draw_SetCirclePrecision(24);
    }
    void TearDown() override
    {
        GR_Draw_ResetColourState();
        Surface_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }
    static std::vector<Rgba> Read(int32_t surface)
    {
        // The buffer belongs to the caller and goes back through MemoryManager::Free. A null
        // result becomes an empty vector, and the copy relies on Rgba being exactly four bytes.
        uint8_t* pixels = Surface_GetPixels(surface, 0, 0, kSide, kSide);
        if (!pixels) return {};
        std::vector<Rgba> out(size_t(kSide) * kSide);
        std::memcpy(out.data(), pixels, out.size() * 4);
        MemoryManager::Free(pixels);
        return out;
    }
};

// One band of shapes at a row: filled and outlined, plain and in colours.
void Band(float y)
{
    // The band reaches from y to y + 70, so the calls with 2 and 80 cover rows 2 to 72 and 80 to
    // 150 without touching. A last argument of 0 fills a rectangle and 1 outlines it.
    GR_Draw_Rectangle(4, y, 24, y + 20, 0);
    GR_Draw_Rectangle(30, y, 50, y + 20, 1);
    GR_Draw_RectangleColour(56, y, 76, y + 20, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0);
    GR_Draw_RoundRect(82, y, 110, y + 20, 10, 10, 0);
    GR_Draw_RoundRectColour(116, y, 144, y + 20, 12, 12, 0xFFFFFF, 0xFF00FF, 1);
    GR_Draw_Circle(160, y + 10, 10, 0);
    GR_Draw_CircleColour(184, y + 10, 10, 0xFFFFFF, 0x00FFFF, 0);
    GR_Draw_Ellipse(198, y, 226, y + 20, 1);
    GR_Draw_TriangleColour(232, y + 20, 252, y + 20, 242, y, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    GR_Draw_Triangle(4, y + 26, 24, y + 26, 14, y + 44, 1);
    GR_Draw_Line(30, y + 26, 50, y + 44);
    GR_Draw_LineColour(56, y + 26, 76, y + 44, 0x0000FF, 0xFF0000);
    GR_Draw_LineWidth(82, y + 26, 110, y + 44, 5);
    GR_Draw_LineWidthColour(116, y + 26, 144, y + 44, 4, 0x00FF00, 0xFF00FF);
    GR_Draw_Arrow(150, y + 40, 176, y + 28, 8);
    GR_Draw_Point(182, y + 30);
    GR_Draw_PointColour(186, y + 30, 0x00FFFF);
    GR_Draw_Healthbar(192, y + 26, 252, y + 34, 70, 0x404040, 0x0000FF, 0x00FFFF, 0x00FF00, 0, 1, 1);
    GR_Draw_Healthbar(192, y + 36, 252, y + 44, 30, 0x404040, 0x0000FF, 0x00FFFF, 0x00FF00, 1, 1, 0);
    GR_Draw_Button(4, y + 50, 44, y + 70, 1);
    GR_Draw_Button(50, y + 50, 90, y + 70, 0);
}

TEST_F(DrawShapesGl, EveryShapeOnOneBoard)
{
    const int32_t surface = Surface_Create(kSide, kSide, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_PushTarget(0, surface));
    GR_SetView2D(0, 0, float(kSide), float(kSide), 0);
    GR_Draw_Clear(0xFF302010);
    GR_Draw_SetColour(0x40C0F0);
    GR_Draw_SetAlpha(1);
    Band(2);
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_SetColour(0xF0A040);
    Band(80);
    // A textured builder fan: a 2 x 2 page of four colours stretched over a square, tinted.
    const uint32_t texels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    // Read as little-endian bytes, 0xFF0000FF is FF 00 00 FF, opaque red in RGBA order. The size
    // passed is 2 x 2 x 4 = 16 bytes.
    const int page = TexturePage_CreateFromRGBA(2, 2, reinterpret_cast<const uint8_t*>(texels), sizeof texels);
    ASSERT_GE(page, 0);
    GR_Draw_SetAlpha(1);
    ASSERT_TRUE(GR_Draw_PrimitiveBegin(6, page));
    // This vertex brings no colour, so the current colour and the alpha just set back to 1 apply
    // to it.
    GR_Draw_VertexTexture(100, 160, 0, 0);
    GR_Draw_VertexTextureColour(160, 160, 1, 0, 0xFFFFFF, 1);
    GR_Draw_VertexTextureColour(160, 220, 1, 1, 0x808080, 1);
    GR_Draw_VertexTextureColour(100, 220, 0, 1, 0xFFFFFF, 0.5f);
    GR_Draw_PrimitiveEnd();
    // An untextured builder strip in vertex colours.
    ASSERT_TRUE(GR_Draw_PrimitiveBegin(5, kPrimitiveNoTexture));
    // Strip order is a zigzag, top left, top right, bottom left, bottom right; going round the
    // corners as the fan does would fold the shape.
    GR_Draw_VertexColour(180, 160, 0x0000FF, 1);
    GR_Draw_VertexColour(250, 160, 0x00FF00, 1);
    GR_Draw_VertexColour(180, 250, 0xFF0000, 0.5f);
    GR_Draw_VertexColour(250, 250, 0xFFFFFF, 1);
    GR_Draw_PrimitiveEnd();
    // Batched vertices must be drawn while the surface is still the target, so the flush comes
    // before the pop.
    GR_VB_Flush();
    ASSERT_TRUE(Surface_PopTarget());
    EXPECT_TRUE(GfxTest_CompareReference("draw-shapes-board", Read(surface), kSide, kSide, 2));
}

} // namespace
