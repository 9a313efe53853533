// A packed game's texture pages end to end. The fixture game folder (fixtures/texture_game: an
// in-file group holding the fallback image and an atlas image, an external "fioq" group in tex/)
// is packed by the packer's library, which writes the external page file beside the data file;
// the game is started by the runner's own start-up (job workers, load manager, the chunk table,
// the window under SDL's offscreen driver and the GL device on llvmpipe) and run by its frame
// function, whose load pump brings the external page in. The game's embedded images, found by
// name, are drawn by the quads and the screen compared with reference images: first with the
// external page still loading (the fallback image stretched over it), then with its own texture.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GameDescription.h"
#include "GfxTestSupport.h"
#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "Pack.h"
#include "TextureWriter.h"
#include "core/MemoryManager.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/ReadBack.h"
#include "gfx/RenderState.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/TextureGroup.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturedQuad.h"

namespace {

namespace fs = std::filesystem;

class TextureGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The test window holds the video driver for the whole process, so the runner's own
        // window may close without unloading Mesa before the leak check.
        GfxTest_Window();
    }
    void TearDown() override
    {
        if (m_started) Runner_Shutdown();
        LoaderTest::TearDown();
    }

    // Packs the fixture into <root>/game: the data file and the external group's page files.
    fs::path Pack()
    {
        const fs::path fixture = fs::path(TEXTURE_GAME_FIXTURE);
        const fs::path folder = m_root / "game";
        fs::create_directories(folder);
        PackGame game;
        std::string error;
        EXPECT_TRUE(GameDescription_Load((fixture / "game.json").string(), &game, &error)) << error;
        const std::vector<uint8_t> image = Pack_Build(game, {});
        EXPECT_TRUE(Pack_WriteTexturePageFiles(game.textures, folder.string(), &error)) << error;
        std::ofstream(folder / "game.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return folder / "game.dat";
    }

    // One picture of the game's images: the atlas image whole, a part of it, on four corners and
    // turned, a row of it tiled, and the external image at twice its size.
    std::vector<Rgba> Draw()
    {
        EXPECT_TRUE(GR_BeginFrame());
        GR_SetTextureInterpolation(false);
        GR_SetView2D(0, 0, 64, 48, 0);
        GR_Draw_ResetColourState();
        GR_D3D_Clear(0xFF000000, 1, 0, kClearTarget);
        TexturePageEntry* quadrants = EmbeddedImage_Find("quadrants", false)->entry;
        TexturePageEntry* badge = EmbeddedImage_Find("badge", false)->entry;
        EXPECT_TRUE(TPE_Draw(quadrants, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
        EXPECT_TRUE(TPE_DrawPart(quadrants, 2, 2, 3, 3, 10, 2, 2, 2, 0, 0xFFFFFF, 1));
        EXPECT_TRUE(
            TPE_DrawGeneral(quadrants, 0, 0, 10, 10, 18, 0, 1, 1, 0, 0xFFFFFF, 0x808080, 0xFFFFFF, 0x808080, 1));
        EXPECT_TRUE(TPE_Draw(quadrants, 5, 5, 36, 8, 1, 1, 0.7853982f, 0xFFFFFF, 1));
        EXPECT_TRUE(TPE_DrawTiled(quadrants, 0, 0, 0, 38, 1, 1, true, false, 0, 0, 32, 48, 0xFFFFFF, 1));
        EXPECT_TRUE(TPE_Draw(badge, 0, 0, 44, 20, 2, 2, 0, 0xFFFFFF, 1));
        uint32_t width = 64, height = 48;
        uint8_t* pixels = GR_D3D_GrabScreen(0, 0, 0, 0, &width, &height);
        std::vector<Rgba> screen(size_t(width) * height, Rgba{0, 0, 0, 0});
        EXPECT_NE(pixels, nullptr);
        if (pixels != nullptr) {
            std::memcpy(screen.data(), pixels, screen.size() * sizeof(Rgba));
            MemoryManager::Free(pixels);
        }
        GR_EndFrame(false);
        return screen;
    }

    ScratchSaveArea m_scratch{"texture_game"};
    const fs::path& m_root = m_scratch.Root();
    bool m_started = false;
};

TEST_F(TextureGame, ItsPagesAreDrawnTheExternalOneWithTheFallbackUntilItsFileIsLoaded)
{
    g_Switches.gamePath = Pack().string();
    ASSERT_TRUE(fs::exists(m_root / "game" / "tex" / "far_0.fioq"));
    ASSERT_TRUE(Runner_EarlyInit());
    m_started = true;
    Runner_Init();
    ASSERT_EQ(g_ExitCode, 0) << Errors();
    ASSERT_EQ(g_RunState, 1) << Errors();
    g_FrameClock.pacingOn = false;
    RunFrame();

    int32_t far = -1;
    ASSERT_NE(TextureGroup_Find("far", &far), nullptr);
    EXPECT_EQ(TextureGroup_GetStatus(far), 0);
    const TexturePage& page = *TexturePage_GetIfUsed(EmbeddedImage_Find("badge", false)->entry->page);
    // Drawing the external image asks for its group once; only the frame's pump can give the page
    // its own texture, so this picture has the fallback in its place.
    const std::vector<Rgba> loading = Draw();
    EXPECT_EQ(page.substituted, 1);
    EXPECT_EQ(TextureGroup_GetStatus(far), 1);
    EXPECT_TRUE(GfxTest_CompareReference("texture_game_loading", loading, 64, 48));

    for (int frame = 0; frame < 2000 && TextureGroup_GetStatus(far) < 2; ++frame) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(TextureGroup_GetStatus(far), 2) << Debug();
    EXPECT_NE(Debug().find("Loaded texture - tex/far_0.fioq"), std::string::npos) << Debug();
    const std::vector<Rgba> loaded = Draw();
    EXPECT_EQ(page.substituted, 0);
    EXPECT_TRUE(GfxTest_CompareReference("texture_game_loaded", loaded, 64, 48));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
