// Drawing surfaces: each drawer's vertices on the recording back end, and ids that name no surface.
#include "sprite/SurfaceDraw.h"

#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "core/Error.h"
#include "gfx/DrawState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"

#include <cstring>
#include <functional>

namespace {

// Gives each test one 4 x 2 surface and a recorder that keeps the vertices of every flush.
class SurfaceDrawing : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        m_surface = Surface_Create(4, 2, -1);
        // Whatever is still batched goes out before the recorder is set, so the first Drawn() sees
        // the test's own vertices.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it is unhooked before the resets
        // below and before the member dies.
        GR_VB_SetFlushRecorder(nullptr);
        Surface_Reset();
        TextureTest_Reset();
        GR_Draw_ResetColourState();
        RecordedDeviceFixture::TearDown();
    }

    // The positions (x, y) of every vertex drawn since the last call, and the first colour.
    std::vector<float> Drawn(uint32_t* colour = nullptr)
    {
        // Vertices still in the batch reach m_records only through a flush.
        GR_VB_Flush();
        std::vector<float> out;
        for (const VertexBatchFlushRecord& record : m_records)
            for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
                // A vertex takes 24 bytes, with its colour at byte 8 and x and y as floats at
                // bytes 12 and 16.
                float xy[2];
                std::memcpy(xy, record.vertices.data() + at + 12, 8);
                out.insert(out.end(), xy, xy + 2);
                // The size is 2 just after the first vertex, so later colours are not taken.
                if (colour != nullptr && out.size() == 2) std::memcpy(colour, record.vertices.data() + at + 8, 4);
            }
        m_records.clear();
        return out;
    }

    int32_t m_surface = -1;
    std::vector<VertexBatchFlushRecord> m_records;
};

TEST_F(SurfaceDrawing, EachDrawerPlacesTheSurfacesPage)
{
    struct Case {
        const char* name;
        std::function<bool(int32_t)> draw;
        std::vector<float> firstThree; // TL, TR, BR
        uint32_t colour;
    };
    // Corners follow from the 4 x 2 surface. Plain at (1, 1) ends at (5, 3). Turned by 90 degrees,
    // the top right (4, 0) lands on (0, -4). The part is 2 x 2 scaled by 2 and 1, so from (3, 3)
    // it reaches (7, 5).
    const Case cases[] = {
        {"plain, in the draw alpha", [](int32_t id) { return Surface_Draw(id, 1, 1); }, {1, 1, 5, 1, 5, 3}, 0x7FFFFFFF},
        {"ext, degrees",
         [](int32_t id) { return Surface_DrawExt(id, 0, 0, 1, 1, 90, 0xFF, 1); },
         {0, 0, 0, -4, 2, -4},
         0xFF0000FF},
        {"stretched",
         [](int32_t id) { return Surface_DrawStretched(id, 0, 0, 8, 8, 0xFFFFFF, 1); },
         {0, 0, 8, 0, 8, 8},
         0xFFFFFFFF},
        {"part",
         [](int32_t id) { return Surface_DrawPart(id, 1, 0, 2, 2, 3, 3, 2, 1, 0xFFFFFF, 1); },
         {3, 3, 7, 3, 7, 5},
         0xFFFFFFFF},
        {"general",
         [](int32_t id) { return Surface_DrawGeneral(id, 0, 0, 4, 2, 0, 0, 1, 1, 0, 1, 2, 3, 4, 1); },
         {0, 0, 4, 0, 4, 2},
         0xFF000001},
        {"tiled",
         [](int32_t id) { return Surface_DrawTiled(id, 0, 0, 1, 1, false, false, 0, 0, 10, 10, 0xFFFFFF, 1); },
         {0, 0, 4, 0, 4, 2},
         0xFFFFFFFF},
    };
    // Half of 255 is 127.5, cut to 0x7F in the plain case. The other drawers take their own alpha
    // of 1, and their expected 0xFF shows that this setting does not touch them.
    GR_Draw_SetAlpha(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.draw(m_surface));
        uint32_t colour = 0;
        const std::vector<float> drawn = Drawn(&colour);
        // Three vertices make six floats; fewer would make the loop below read past the end.
        ASSERT_GE(drawn.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(drawn[i], c.firstThree[i], 1e-4) << "coordinate " << i;
        EXPECT_EQ(colour, c.colour);
    }
}

TEST_F(SurfaceDrawing, AnIdOfNoSurfaceDrawsNothingAndOnlyThePartDrawerSaysSo)
{
    const int32_t none = m_surface + 7;
    EXPECT_FALSE(Surface_Draw(none, 0, 0));
    EXPECT_FALSE(Surface_DrawExt(none, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(Surface_DrawStretched(none, 0, 0, 1, 1, 0, 1));
    EXPECT_FALSE(Surface_DrawGeneral(none, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(Surface_DrawTiled(none, 0, 0, 1, 1, true, true, 0, 0, 1, 1, 0, 1));
    try {
        // Reaching the next statement means nothing was thrown, hence the explicit failure there.
        Surface_DrawPart(none, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1);
        ADD_FAILURE() << "no error was raised";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.what()).find("Trying to use non-existing surface."), std::string::npos);
    }
    // A stretch to no size, or of a surface smaller than a pixel, draws nothing either.
    EXPECT_FALSE(Surface_DrawStretched(m_surface, 0, 0, 0, 5, 0, 1));
    // Covers all the calls above, since nothing has emptied the records before.
    EXPECT_TRUE(Drawn().empty());
}

} // namespace
