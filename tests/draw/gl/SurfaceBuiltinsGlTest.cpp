// The surface built-ins' pixels on llvmpipe: pixel reads of a cleared surface, copies that
// replace the destination's rectangle whatever its id, and screen saves cut to the window, read
// back with the project's PNG decoder.
#include "../../core/ValueTestSupport.h"
#include "GfxTestSupport.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "draw/DrawBuiltins.h"
#include "draw/SpriteDrawBuiltins.h"
#include "draw/DrawShapes.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "lib/LoadSave.h"
#include "sprite/ReadPNG.h"
#include "sprite/TexturePage.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using TV = TestValue;

// Calls the pixel, surface and screen save built-ins by name through the function table and checks
// what they leave behind. Surface results are read back as pixels, while saved screens are opened
// as PNG files from a temporary directory that the fixture creates and removes. The fixture
// registers the functions inside an open frame and resets states, surfaces and the table
// afterwards, so each test starts with surface ids from 0.
class SurfaceBuiltinsGl : public GraphicsDeviceFixture {
protected:
    void SetUp() override
    {
        GraphicsDeviceFixture::SetUp();
        GfxTest_WirePages();
        ASSERT_TRUE(GR_BeginFrame());
        Code_Function_Free();
        RegisterPixelFunctions();
        RegisterSurfaceFunctions();
        GR_Draw_ResetColourState();
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        m_root = std::filesystem::temp_directory_path() / ("surface_gl_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_root);
        // Both directories point to the same place, so a bare file name given to a built-in ends
        // up under m_root.
        LoadSave_SetDirectories(m_root.c_str(), m_root.c_str());
    }
    void TearDown() override
    {
        // The directories are unset before the folder they name is deleted.
        LoadSave_SetDirectories("", "");
        std::filesystem::remove_all(m_root);
        g_RenderStateManager.SetDefaults();
        GR_Draw_ResetColourState();
        Code_Function_Free();
        Surface_Reset();
        GR_EndFrame(false);
        GraphicsDeviceFixture::TearDown();
        TexturePage_FreeAll();
    }

    static TV Call(const char* name, std::vector<TV> args) { return CallBuiltinByName(name, args); }
    static std::vector<TV> Reals(std::initializer_list<double> values)
    {
        std::vector<TV> out;
        for (double v : values) out.push_back(TV::Real(v));
        return out;
    }

    // A side x side surface cleared to the colour (0xAABBGGRR).
    static int32_t Filled(int32_t side, uint32_t colour)
    {
        const int32_t surface = Surface_Create(side, side, -1);
        EXPECT_TRUE(Surface_PushTarget(0, surface));
        GR_Draw_Clear(colour);
        // The flush comes before the pop so that pending work lands in this surface and not in the
        // next target.
        GR_VB_Flush();
        EXPECT_TRUE(Surface_PopTarget());
        return surface;
    }
    static Rgba Pixel(int32_t surface, int32_t x, int32_t y) { return GfxTest_SurfacePixel(surface, x, y); }
    static bool Near(const Rgba& a, const Rgba& b)
    {
        // Each channel may be off by 2 to allow for rounding. The subtraction is done in int, so a
        // negative difference reaches abs intact.
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 &&
               std::abs(a.a - b.a) <= 2;
    }

    std::filesystem::path m_root;
};

TEST_F(SurfaceBuiltinsGl, PixelReadsOfOpaqueRed)
{
    const int32_t surface = Filled(4, 0xFF0000FF);
    EXPECT_EQ(Call("surface_getpixel", Reals({double(surface), 1, 1})).get()->AsReal(), 255);
    // The plain read drops alpha and returns 0x0000FF = 255; the extended one returns all of
    // 0xFF0000FF = 4278190335, which would be negative as a signed 32-bit value.
    EXPECT_EQ(Call("surface_getpixel_ext", Reals({double(surface), 1, 1})).get()->AsReal(), 4278190335.0);
}

TEST_F(SurfaceBuiltinsGl, CopiesReplaceTheDestinationWhateverItsId)
{
    // Surfaces 0 to 3; 1 is the half-transparent green source.
    const int32_t first = Filled(8, 0xFF0000FF);
    const int32_t source = Filled(8, 0x8000FF00);
    // This surface just takes id 2, which gives the last one id 3; the destinations then lie on
    // both sides of the source's id 1.
    Filled(8, 0xFF0000FF);
    const int32_t fourth = Filled(8, 0xFF0000FF);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(fourth, 3);
    // Blending half-transparent green over red would give about (127, 128, 0), so finding the
    // source's own value, alpha included, proves replacement.
    const Rgba green{0, 255, 0, 128};
    const Rgba red{255, 0, 0, 255};
    for (int32_t destination : {first, fourth}) {
        SCOPED_TRACE(destination);
        // At x = 4 only columns 4 to 7 of the 8 pixel wide destination are covered: column 5 must
        // change and column 2 must not.
        Call("surface_copy", Reals({double(destination), 4, 0, double(source)}));
        EXPECT_TRUE(Near(Pixel(destination, 5, 2), green));
        EXPECT_TRUE(Near(Pixel(destination, 2, 2), red)) << "left of the copy";
    }
    // A part: 2 x 2 of the source at (6, 6).
    Call("surface_copy_part", Reals({double(fourth), 0, 6, double(source), 0, 0, 2, 2}));
    // The part lands on columns 0 and 1 of rows 6 and 7, so (1, 7) is its last pixel and (2, 7)
    // the first one beside it.
    EXPECT_TRUE(Near(Pixel(fourth, 1, 7), green));
    EXPECT_TRUE(Near(Pixel(fourth, 2, 7), red));
    EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_AlphaBlendEnable), 1u) << "the pushed states come back";
    EXPECT_EQ(Surface_GetTarget(), -1);
    // Only ids 0 to 3 exist here, so a source of 42 must raise the error.
    EXPECT_EQ(RaisedText([&] {
                  Call("surface_copy", Reals({double(first), 0, 0, 42}));
              }),
              "Trying to use non-existing surface.");
}

TEST_F(SurfaceBuiltinsGl, ScreenSavesAreCutToTheWindowAndOpaque)
{
    // The clear uses alpha 0x20, so an alpha of 255 in the file can only come from the save
    // itself.
    GR_Draw_Clear(0x200000FF);
    GR_VB_Flush();
    // The range runs from x = -10 to 39; the 10 columns left of the window are cut and 50 - 10 =
    // 40 remain, with the height unchanged.
    Call("screen_save_part", {TV::String("part.png"), TV::Real(-10), TV::Real(2), TV::Real(50), TV::Real(8)});
    std::ifstream file(m_root / "part.png", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    const uint8_t* pixels = ReadPNG_Decode(bytes.data(), uint32_t(bytes.size()), &width, &height, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 255) << "saved opaque";
    // The decoded pixels are checked before this call because the decoder's context owns them.
    ReadPNG_FreeContext();
    // Past the right edge the width is cut; nothing left: no file.
    Call("screen_save_part", {TV::String("edge.png"), TV::Real(kWidth - 4), TV::Real(0), TV::Real(50), TV::Real(4)});
    int w = 0, h = 0;
    std::ifstream edge(m_root / "edge.png", std::ios::binary);
    const std::vector<uint8_t> edgeBytes((std::istreambuf_iterator<char>(edge)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ReadPNG_GetSize(edgeBytes.data(), uint32_t(edgeBytes.size()), &w, &h));
    // Starting at kWidth - 4, 4 of the 50 columns lie inside the window.
    EXPECT_EQ(w, 4);
    Call("screen_save_part", {TV::String("none.png"), TV::Real(kWidth), TV::Real(0), TV::Real(5), TV::Real(5)});
    // One above the lowest 32-bit integer, so adding the width of 5 still ends far left of the
    // window and nothing is left to save.
    Call("screen_save_part", {TV::String("neg.png"), TV::Real(-2147483647), TV::Real(0), TV::Real(5), TV::Real(5)});
    for (const char* name : {"none.png", "neg.png"}) EXPECT_FALSE(std::filesystem::exists(m_root / name)) << name;
    // The whole screen.
    Call("screen_save", {TV::String("all.png")});
    std::ifstream all(m_root / "all.png", std::ios::binary);
    const std::vector<uint8_t> allBytes((std::istreambuf_iterator<char>(all)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ReadPNG_GetSize(allBytes.data(), uint32_t(allBytes.size()), &w, &h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
}

} // namespace
