// Drawing a physics world's particles with a sprite frame on the recording back end: which
// particles match the mask and category, the quads' corners, texture coordinates and colours in
// both forms, and the batches of a large draw.
#include "sim/PhysicsParticleDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sim/PhysicsWorld.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// Draws a physics world's particles as textured quads and checks the vertices that reach the
// batch's flush recorder. A test adds particles, calls PhysicsParticle_Draw, and then reads the
// quads back through helpers that flush the batch, decode the recorded bytes and empty the
// records, so each draw is checked apart from the last. The sprite, page, depth and recorder are
// state outside the fixture, so setup puts them in place and teardown undoes them.
struct V {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class PhysicsParticleDrawing : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        const Matrix identity = Matrix_Identity();
        GR_SetMatrix(eMatrixWorld, &identity);
        // Every vertex is expected to carry this depth as its z.
        GR_SetDrawDepth(5);
        // One 4 x 2 frame on a 16 x 8 page at (8, 4), cropped at (1, 1) of its 6 x 4 image,
        // origin (3, 2); frame 1 the same place.
        static const uint8_t kPixels[16 * 8 * 4] = {};
        const int32_t page = TexturePage_CreateFromRGBA(16, 8, kPixels, sizeof kPixels);
        auto* sprite = new CSprite();
        sprite->m_width = 6;
        sprite->m_height = 4;
        sprite->m_frameCount = 2;
        sprite->m_originX = 3;
        sprite->m_originY = 2;
        for (int f = 0; f < 2; ++f) {
            TexturePageEntry* entry = TexturePageEntry_Create();
            *entry = TexturePageEntry{8, 4, 4, 2, 1, 1, 4, 2, 6, 4, int16_t(page)};
            sprite->m_entries.push_back(entry);
        }
        sprite->m_ownsEntries = true;
        sprite->ComputeBoundingRadius();
        m_sprite = Sprite_Add(sprite, "spr_drop");
        // Sends out anything still batched before the recorder is attached, so that it cannot
        // appear among a test's own vertices.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&m_records);
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it must be detached before the
        // fixture is destroyed.
        GR_VB_SetFlushRecorder(nullptr);
        Sprite_FreeAll();
        TextureTest_Reset();
        GR_Draw_ResetColourState();
        GR_SetDrawDepth(0);
        RecordedDeviceFixture::TearDown();
    }

    // A particle at (x, y) pixels.
    void Add(float x, float y, uint32_t flags = 0, int32_t category = 0, uint32_t colour = 0xFF112233u)
    {
        // The world is made with 0.1 metres to a pixel, so pixel (12, 20) is stored as (1.2, 2.0).
        m_world.m_particles.Create(flags, b2Vec2(x * 0.1f, y * 0.1f), b2Vec2(0, 0), colour, category);
    }

    std::vector<V> Drawn()
    {
        // Vertices still waiting in the batch reach the records only on a flush.
        GR_VB_Flush();
        std::vector<V> out;
        // A vertex is 24 bytes: u and v, then the colour, then x, y and z. The fields are copied
        // out with memcpy because the byte buffer promises no alignment for them.
        for (const VertexBatchFlushRecord& record : m_records)
            for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
                V v;
                const uint8_t* p = record.vertices.data() + at;
                std::memcpy(&v.u, p, 4);
                std::memcpy(&v.v, p + 4, 4);
                std::memcpy(&v.colour, p + 8, 4);
                std::memcpy(&v.x, p + 12, 4);
                std::memcpy(&v.y, p + 16, 4);
                std::memcpy(&v.z, p + 20, 4);
                out.push_back(v);
            }
        m_records.clear();
        return out;
    }

    // Takes the first vertex of each six, which is the top left corner while the quad is not
    // turned. Rounding removes the error of going from pixels to metres and back.
    std::vector<float> Lefts()
    {
        std::vector<float> lefts;
        const std::vector<V> drawn = Drawn();
        for (size_t i = 0; i + 6 <= drawn.size(); i += 6) lefts.push_back(std::round(drawn[i].x));
        return lefts;
    }

    CPhysicsWorld m_world{0.1f, 60};
    int32_t m_sprite = -1;
    std::vector<VertexBatchFlushRecord> m_records;
};

TEST_F(PhysicsParticleDrawing, MaskAndCategoryChooseTheParticles)
{
    // Lefts are x - 2 (the crop at 1 less the origin 3).
    Add(12, 0, 0, 1);
    Add(22, 0, 8, 2);
    Add(32, 0, 16, 1);
    struct Case {
        const char* what;
        uint32_t mask;
        int32_t category;
        std::vector<float> lefts;
    };
    // The particle with flags 0 passes any mask, while the others need their bit in it; 24 is 8
    // and 16 together. Category 0 accepts every category, as the second row shows by drawing
    // categories 1 and 2.
    const Case cases[] = {
        {"mask 0: only flags 0", 0, 0, {10}},
        {"mask sharing a bit with one", 8, 0, {10, 20}},
        {"category 1", 24, 1, {10, 30}},
        {"every bit, category 2", 0xFFFFFFFFu, 2, {20}},
        {"a category no particle has", 0xFFFFFFFFu, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsParticle_Draw(&m_world, c.mask, c.category, m_sprite, 0, nullptr);
        EXPECT_EQ(Lefts(), c.lefts);
    }
    SCOPED_TRACE("not a sprite, and a sub-image wrapped from -1");
    PhysicsParticle_Draw(&m_world, 0, 0, m_sprite + 7, 0, nullptr);
    EXPECT_TRUE(Drawn().empty());
    // With two frames, -1 wraps to frame 1, which has the same place and crop as frame 0, so the
    // left edge is 10 again.
    PhysicsParticle_Draw(&m_world, 0, 0, m_sprite, -1, nullptr);
    EXPECT_EQ(Lefts(), std::vector<float>{10});
}

TEST_F(PhysicsParticleDrawing, CornersCoordinatesAndColours)
{
    Add(12, 20, 0, 0, 0x80332211u);
    struct Case {
        const char* what;
        // False passes a null look, so the particle's own colour and the frame's size are used.
        bool ext;
        PhysicsParticleLook look;
        float x[6], y[6];
        uint32_t colour;
    };
    // Unscaled, the left edge is 12 + 1 - 3 = 10 and the top is 20 + 1 - 2 = 19. Scaling works
    // about the origin: 2 x 3 gives left 12 - 4 = 8 and width 8, top 20 - 3 = 17 and height 6.
    // Alpha 0.5 is 127.5 of 255 and is cut to 0x7F. In the quarter turn the corner at (-2, -1)
    // goes to (-1, 2), which is (11, 22).
    const Case cases[] = {
        {"own colour, frame size", false, {}, {10, 14, 14, 14, 10, 10}, {19, 19, 21, 21, 21, 19}, 0x80332211u},
        {"scaled 2 x 3, one colour, alpha 0.5",
         true,
         {2, 3, 0, 0x0000FF, 0.5f},
         {8, 16, 16, 16, 8, 8},
         {17, 17, 23, 23, 23, 17},
         0x7F0000FFu},
        {"alpha past 1 held at 255",
         true,
         {1, 1, 0, 0x00FF00, 7},
         {10, 14, 14, 14, 10, 10},
         {19, 19, 21, 21, 21, 19},
         0xFF00FF00u},
        // A quarter turn: (dx, dy) goes to (dy, -dx).
        {"a quarter turn counter-clockwise",
         true,
         {1, 1, 1.5707964f, 0xFFFFFF, 1},
         {11, 11, 13, 13, 13, 11},
         {22, 18, 18, 18, 22, 22},
         0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsParticle_Draw(&m_world, 0, 0, m_sprite, 0, c.ext ? &c.look : nullptr);
        const std::vector<V> drawn = Drawn();
        // Fatal, because the loop below indexes six vertices.
        ASSERT_EQ(drawn.size(), 6u);
        // The frame at (8, 4), 4 x 2 on a 16 x 8 page, spans u from 8/16 to 12/16 and v from 4/8
        // to 6/8. Neither scaling nor turning changes these.
        const float u[6] = {0.5f, 0.75f, 0.75f, 0.75f, 0.5f, 0.5f}, v[6] = {0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 0.5f};
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(drawn[size_t(k)].x, c.x[k], 1e-4) << k;
            EXPECT_NEAR(drawn[size_t(k)].y, c.y[k], 1e-4) << k;
            EXPECT_FLOAT_EQ(drawn[size_t(k)].u, u[k]) << k;
            EXPECT_FLOAT_EQ(drawn[size_t(k)].v, v[k]) << k;
            EXPECT_EQ(drawn[size_t(k)].colour, c.colour) << k;
            EXPECT_EQ(drawn[size_t(k)].z, 5.0f);
        }
    }
}

TEST_F(PhysicsParticleDrawing, ThreeThousandParticlesInTwoBatches)
{
    // Starting at x = 2 puts the left edges at 0 to 2999, so each particle can be told by its own
    // number.
    for (int i = 0; i < 3000; ++i) Add(float(i) + 2, 0);
    // The counter runs on across draws, so only the difference belongs to this one.
    const uint32_t before = g_VertexBatch.requests;
    PhysicsParticle_Draw(&m_world, 0, 0, m_sprite, 0, nullptr);
    // 16380 and 1620 vertices: two requests, however the batch then joins them.
    EXPECT_EQ(g_VertexBatch.requests - before, 2u);
    std::vector<float> lefts = Lefts();
    // The check does not depend on the order in which the particles are drawn. Once sorted, a
    // missing or repeated particle shows as a value that differs from its index.
    std::sort(lefts.begin(), lefts.end());
    ASSERT_EQ(lefts.size(), 3000u);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(lefts[size_t(i)], float(i)) << "each particle once";
}

} // namespace
