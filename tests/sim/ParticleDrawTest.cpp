// Particle drawing on the recording back end, read back from the vertex batch's flush recorder:
// the shape quads' vertices, draw order, sprite frames over a life, blending, and the systems a
// depth draws.
#include "sim/ParticleDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "RecordTestSupport.h"
#include "TextureTestSupport.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// A vertex decoded from the recorded bytes, where the order is different: u, v, colour, then the
// position.
struct V {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr uint32_t kAdditiveDest = 2, kNormalDest = 6;

// Each test starts with one empty system and one type of shape 1, and reads back what was drawn as
// plain vertices.
class ParticleDrawing : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        GR_Draw_ResetColourState();
        const Matrix identity = Matrix_Identity();
        GR_SetMatrix(eMatrixWorld, &identity);
        GR_SetCullRect(-100000, -100000, 200000, 200000, 0);
        // The depth that shape vertices are expected to carry as their z.
        GR_SetDrawDepth(5);
        Particle_ClearAll();
        Particle_CreateShapeTextures();
        system = ParticleSystem_Create(-1, 1);
        type = ParticleType_Create();
        ParticleType_SetShape(type, 1);
        // Flushed before the recorder is attached, so that vertices left over from the set-up do
        // not turn up among a test's records.
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&records);
    }
    void TearDown() override
    {
        // Detached first: the batch holds the address of a member of this fixture, and the
        // clean-up that follows should neither record into it nor leave it behind.
        GR_VB_SetFlushRecorder(nullptr);
        Particle_Shutdown();
        Sprite_FreeAll();
        TextureTest_Reset();
        GR_Draw_ResetColourState();
        GR_SetDrawDepth(0);
        RecordedDeviceFixture::TearDown();
    }

    // A particle of the type at (x, y), size 1, age 0 of a life of 100, white and opaque.
    Particle& Add(int32_t ofType, float x, float y, int32_t into = -1)
    {
        // An into of -1 stands for the fixture's own system.
        ParticleSystem& record = *ParticleSystem_Get(into == -1 ? system : into);
        ParticleSystem_CreateParticles(into == -1 ? system : into, x, y, ofType, 1);
        // The newest particle is the last in the array. The tests change it through this reference
        // before they add another particle.
        Particle& p = record.particles[size_t(record.count - 1)];
        // Overwrites what creation chose for these fields, so that the expected corners can be
        // worked out by hand. The frame offset is not among them; the sprite test sets it itself.
        p.size = 1;
        p.angle = p.direction = 0;
        p.age = 0;
        p.lifetime = 100;
        p.colour = 0xFFFFFF;
        p.alpha = 1;
        p.wigglePhase = 0;
        return p;
    }

    // Every vertex drawn since the last call, in order.
    std::vector<V> Drawn()
    {
        // Vertices still waiting in the batch reach the records only with a flush.
        GR_VB_Flush();
        std::vector<V> out;
        for (const VertexBatchFlushRecord& record : records)
            for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
                // A vertex takes 24 bytes, six fields of 4 bytes each. They are copied out because
                // the bytes need not be aligned for a float.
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
        // Emptied so that the next call returns only what is drawn after this one.
        records.clear();
        return out;
    }

    // The first x of every six vertices drawn since the last call.
    std::vector<float> Lefts()
    {
        // Six vertices make one quad and the first is its top-left corner, so there is one entry
        // for each particle, in draw order. For an unturned shape of size 1 the value is the
        // centre's x less 32.
        std::vector<float> lefts;
        const std::vector<V> drawn = Drawn();
        for (size_t i = 0; i + 6 <= drawn.size(); i += 6) lefts.push_back(drawn[i].x);
        return lefts;
    }

    int32_t system = -1;
    int32_t type = -1;
    // The recorder writes here for as long as it is attached.
    std::vector<VertexBatchFlushRecord> records;
};

TEST_F(ParticleDrawing, AShapeParticleIsSixVerticesOfItsSquareAboutTheTruncatedCentre)
{
    struct Case {
        const char* what;
        float x, y, xscale, yscale, size, angle, alpha;
        float corners[8]; // top-left, top-right, bottom-right, bottom-left
        uint32_t alphaByte;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The centre loses its fraction toward zero: 10.7 becomes 10, so the left edge is 10 - 32 =
    // -22, while -0.5 becomes 0. Half a side is 32 * scale * size: 32 * 2 * 0.5 = 32 wide and 32 *
    // 0.5 * 0.5 = 8 high. A turn of 90 takes the corner (-32, -16) to (-16, 32), so about (100,
    // 100) it lands on (84, 132). Alpha 0.5 gives 127.5, cut to 127.
    const Case cases[] = {
        {"size 1 covers 64 x 64", 10.7f, 20.2f, 1, 1, 1, 0, 1, {-22, -12, 42, -12, 42, 52, -22, 52}, 255},
        {"toward zero below 0", -10.7f, -0.5f, 1, 1, 1, 0, 0.5f, {-42, -32, 22, -32, 22, 32, -42, 32}, 127},
        {"scales and size multiply", 0, 0, 2, 0.5f, 0.5f, 0, 1, {-32, -8, 32, -8, 32, 8, -32, 8}, 255},
        {"a quarter turn", 100, 100, 1, 0.5f, 1, 90, 1, {84, 132, 84, 68, 116, 68, 116, 132}, 255},
        {"alpha above 1 held", 0, 0, 1, 1, 1, 0, 7, {-32, -32, 32, -32, 32, 32, -32, 32}, 255},
        {"NaN alpha", 0, 0, 1, 1, 1, 0, nan, {-32, -32, 32, -32, 32, 32, -32, 32}, 0},
    };
    static const float kU[6] = {0, 1, 1, 1, 0, 0}, kV[6] = {0, 0, 1, 1, 1, 0};
    // Two triangles share the diagonal from top-left to bottom-right: corners 0, 1, 2 and then 2,
    // 3, 0.
    static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleType_SetScale(type, c.xscale, c.yscale);
        // The system is used for every case, so the last particle has to go for exactly six
        // vertices to come back.
        ParticleSystem_ClearParticles(system);
        Particle& p = Add(type, c.x, c.y);
        p.size = c.size;
        p.angle = c.angle;
        p.alpha = c.alpha;
        p.colour = 0x123456;
        ParticleSystem_DrawIt(system);
        const std::vector<V> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // Turned corners go through sine and cosine, hence the tolerance; depth, texture
            // coordinates and colour are compared exactly.
            EXPECT_NEAR(drawn[size_t(i)].x, c.corners[kCorner[i] * 2], 1e-3);
            EXPECT_NEAR(drawn[size_t(i)].y, c.corners[kCorner[i] * 2 + 1], 1e-3);
            EXPECT_EQ(drawn[size_t(i)].z, 5);
            EXPECT_EQ(drawn[size_t(i)].u, kU[i]);
            EXPECT_EQ(drawn[size_t(i)].v, kV[i]);
            // The particle's 24-bit colour goes into the low bytes unchanged and the alpha into
            // the top byte.
            EXPECT_EQ(drawn[size_t(i)].colour, 0x123456u | (c.alphaByte << 24));
        }
    }
}

// The drawn angle and size swing on a triangle wave of 16 steps over the age, the angle's shifted
// by twice the phase and the size's by the phase: the square's top-left corner shows both.
TEST_F(ParticleDrawing, TheAngleAndSizeWigglesFollowATriangleWave)
{
    struct Case {
        const char* what;
        float angleWiggle, sizeWiggle;
        int32_t age, phase;
        float corner[2];
    };
    // The wave is -1 at step 0, 0 at 4, 1 at 8 and back at -1 at 16. A size of 1 with a wiggle of
    // 0.5 is 0.5 at step 0, so the corner is at -16; at step 2 it is 0.75, so -24. At an angle of
    // -45 the corner lies straight above the centre, 32 times the square root of 2 away, about
    // 45.25.
    const Case cases[] = {
        {"size at its least", 0, 0.5f, 0, 0, {-16, -16}},
        {"size a quarter up", 0, 0.5f, 2, 0, {-24, -24}},
        {"size in the middle", 0, 0.5f, 4, 0, {-32, -32}},
        {"size at its most", 0, 0.5f, 8, 0, {-48, -48}},
        {"size coming down", 0, 0.5f, 10, 0, {-40, -40}},
        {"size a period on", 0, 0.5f, 16, 0, {-16, -16}},
        {"size by the phase", 0, 0.5f, 0, 4, {-32, -32}},
        {"angle at its least, -90", 90, 0, 0, 0, {32, -32}},
        {"angle a quarter up, -45", 90, 0, 2, 0, {0, -45.254834f}},
        {"angle in the middle", 90, 0, 4, 0, {-32, -32}},
        {"angle at its most, 90", 90, 0, 8, 0, {-32, 32}},
        {"angle by twice the phase", 90, 0, 0, 2, {-32, -32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleType_SetSize(type, 1, 1, 0, c.sizeWiggle);
        ParticleType_SetOrientation(type, 0, 0, 0, c.angleWiggle, false);
        ParticleSystem_ClearParticles(system);
        Particle& p = Add(type, 0, 0);
        // Set directly instead of stepping the system, so that nothing else about the particle
        // changes with its age.
        p.age = c.age;
        p.wigglePhase = c.phase;
        ParticleSystem_DrawIt(system);
        const std::vector<V> drawn = Drawn();
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_NEAR(drawn[0].x, c.corner[0], 1e-3);
        EXPECT_NEAR(drawn[0].y, c.corner[1], 1e-3);
    }
}

TEST_F(ParticleDrawing, AShapeWhoseCentreIsNotAWholeNumberInRangeIsNotDrawn)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float x, y;
        bool drawn;
    };
    // These centres have no int32_t value, and C++ leaves such a conversion undefined. Floats just
    // below 2^31 are 128 apart, so 2147483520 is the largest one that still fits.
    const Case cases[] = {
        {"NaN x", std::numeric_limits<float>::quiet_NaN(), 0, false},
        {"infinite y", 0, -inf, false},
        {"x at 2^31", 2147483648.0f, 0, false},
        {"y beyond -2^31", 0, -3e9f, false},
        {"x just inside", 2147483520.0f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem_ClearParticles(system);
        Add(type, c.x, c.y);
        Add(type, 1, 1); // the drawing goes on past a skipped particle
        ParticleSystem_DrawIt(system);
        // The second particle gives one quad in either case; the first adds another only when its
        // centre is in range.
        EXPECT_EQ(Lefts().size(), c.drawn ? 2u : 1u);
    }
}

TEST_F(ParticleDrawing, OrderDepthsAndWhatEndsASystemsDrawing)
{
    Add(type, 100, 0);
    Add(type, 200, 0);
    Add(type, 300, 0);
    ParticleSystem_DrawIt(system);
    EXPECT_EQ(Lefts(), (std::vector<float>{68, 168, 268}));
    // Order 0 draws the newest particle first. It stays set for the rest of the test, so the cases
    // below begin with the particle at 300.
    ParticleSystem_SetDrawOrder(system, 0);
    ParticleSystem_DrawIt(system);
    EXPECT_EQ(Lefts(), (std::vector<float>{268, 168, 68}));
    // Automatic drawing only while on.
    ParticleSystem_SetAutomaticDraw(system, 0);
    ParticleSystem_DrawAuto(system);
    EXPECT_TRUE(Lefts().empty());
    ParticleSystem_SetAutomaticDraw(system, 1);
    ParticleSystem_DrawAuto(system);
    EXPECT_EQ(Lefts().size(), 3u);

    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing. It gets the
        // middle particle and that particle's own type.
        void (*spoil)(Particle& middle, int32_t type);
        std::vector<float> lefts;
    };
    // Drawing runs 300, 200, 100. When the middle one ends it, only 268 is left; when it is merely
    // passed over, 68 still follows.
    const Case cases[] = {
        {"a life below 1 ends it", [](Particle& p, int32_t) { p.lifetime = 0; }, {268}},
        {"a missing type is passed over", [](Particle& p, int32_t) { p.type = 99; }, {268, 68}},
        {"a shape past 13 ends it", [](Particle&, int32_t t) { ParticleType_SetShape(t, 14); }, {268}},
        {"a missing sprite draws the shape",
         [](Particle&, int32_t t) {
             // No sprite has index 42 here, so the particle falls back to its shape, which covers
             // the same square and keeps its left edge at 168.
             ParticleType_SetShape(t, 2);
             ParticleType_SetSprite(t, 42, 0, 0, 0);
         },
         {268, 168, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The middle particle has a type of its own, so spoiling a shape or sprite does not reach
        // its neighbours.
        const int32_t middleType = ParticleType_Create();
        ParticleType_SetShape(middleType, 1);
        ParticleSystem_ClearParticles(system);
        Add(type, 100, 0);
        c.spoil(Add(middleType, 200, 0), middleType);
        Add(type, 300, 0);
        ParticleSystem_DrawIt(system);
        EXPECT_EQ(Lefts(), c.lefts);
        // The middle particle still names this type; the next round clears the system before it
        // draws again.
        ParticleType_Destroy(middleType);
    }
}

TEST_F(ParticleDrawing, SpriteParticlesShowTheirFrameOverTheLife)
{
    // Four 4 x 4 frames; frame f is shifted f pixels right inside its image.
    static const uint8_t kPixels[16 * 4 * 4] = {};
    const int32_t page = TexturePage_CreateFromRGBA(16, 4, kPixels, sizeof kPixels);
    auto* sprite = new CSprite();
    // Wider than a frame's 4 pixels, so that the last frame, shifted by 3, still fits: 3 + 4 = 7.
    sprite->m_width = 8;
    sprite->m_height = 4;
    sprite->m_frameCount = 4;
    for (int16_t f = 0; f < 4; ++f) {
        // Frame f is cut from x = 4f on the page and placed f pixels into the image, so the left
        // edge of the quad tells which frame was drawn.
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = TexturePageEntry{int16_t(f * 4), 0, 4, 4, f, 0, 4, 4, 8, 4, int16_t(page)};
        sprite->m_entries.push_back(entry);
    }
    // Hands the entries to the sprite, so the test does not free them itself.
    sprite->m_ownsEntries = true;
    sprite->ComputeBoundingRadius();
    const int32_t index = Sprite_Add(sprite, "spr_spark");

    struct Case {
        const char* what;
        uint8_t animate, stretch;
        int32_t age, lifetime, offset;
        float left; // 10 + the frame
    };
    // Stretched, the frame is age * 4 / lifetime rounded down: 9 * 4 / 40 is 0 and 39 * 4 / 40 is
    // 3. For an age of 2^30 the product is 2^32, which needs more than 32 bits, and the frame is
    // 2. The offset is added and the sum wraps at 4: 2 + 3 = 5 gives 1. The largest offset leaves
    // 3 when divided by 4, so with age 7 the frame is 10 mod 4 = 2.
    const Case cases[] = {
        {"stretched, age 0 of 40", 1, 1, 0, 40, 0, 10},
        {"stretched, age 9 of 40", 1, 1, 9, 40, 0, 10},
        {"stretched, age 30 of 40", 1, 1, 30, 40, 0, 13},
        {"stretched, age 39 of 40", 1, 1, 39, 40, 0, 13},
        {"stretched past the 32-bit product", 1, 1, 1 << 30, INT32_MAX, 0, 12},
        {"stretched from an offset, wrapped", 1, 1, 20, 40, 3, 11},
        {"animated by age, wrapped", 1, 0, 5, 100, 0, 11},
        {"animated from the largest offset", 1, 0, 7, 100, INT32_MAX, 12},
        {"not animated: the offset", 0, 0, 30, 40, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleType_SetSprite(type, index, c.animate, c.stretch, 0);
        ParticleSystem_ClearParticles(system);
        Particle& p = Add(type, 10, 10);
        p.age = c.age;
        p.lifetime = c.lifetime;
        // Add leaves this field as creation set it, so each case gives its own.
        p.frameOffset = c.offset;
        ParticleSystem_DrawIt(system);
        EXPECT_EQ(Lefts(), std::vector<float>{c.left});
    }
}

TEST_F(ParticleDrawing, AdditiveTypesSwitchTheBlendAndLeaveItNormal)
{
    const int32_t additive = ParticleType_Create();
    ParticleType_SetShape(additive, 1);
    ParticleType_SetBlend(additive, 1);
    Add(additive, 0, 0);
    Add(additive, 10, 0);
    Add(type, 20, 0);
    ParticleSystem_DrawIt(system);
    // Read before the flush: drawing itself has to put the blend back, without waiting for the
    // batch to be sent.
    EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_DestBlend), kNormalDest);
    GR_VB_Flush();
    std::vector<uint32_t> dests;
    // Each record keeps the state its vertices were sent with, so the list shows where one batch
    // ended and the next began.
    for (const VertexBatchFlushRecord& record : records) dests.push_back(record.state.destBlend);
    // The two additive particles in one batch, then the normal one after the switch back.
    EXPECT_EQ(dests, (std::vector<uint32_t>{kAdditiveDest, kNormalDest}));
    // This test reads the records directly and not through Drawn, so it has to empty them itself.
    records.clear();
    // A system that ends additive is put back too.
    ParticleSystem_ClearParticles(system);
    // With no normal particle after it, nothing in the system itself asks for the switch back.
    Add(additive, 0, 0);
    ParticleSystem_DrawIt(system);
    EXPECT_EQ(g_RenderStateManager.GetRenderState(eRS_DestBlend), kNormalDest);
}

TEST_F(ParticleDrawing, SystemsNearADepthAreDrawnAtIt)
{
    EXPECT_EQ(ParticleSystem_MaxDepth(), 0);
    // Its depth of 0 would otherwise turn up between 10 and -3 in the walk below.
    ParticleSystem_Destroy(system);
    EXPECT_EQ(ParticleSystem_MaxDepth(), kParticleNoDepth);
    struct Made {
        float depth;
        uint8_t automaticDraw;
        float x;
    };
    // Depth 10.005 is close enough to be drawn at 10, and 10.02 is not. The two systems with
    // automatic drawing off must have no effect: the one at 10 is not drawn and the one at 50 is
    // not the largest depth.
    const Made made[] = {{10, 1, 100}, {10.005f, 1, 200}, {10.02f, 1, 300}, {10, 0, 400}, {-3, 1, 500}, {50, 0, 600}};
    for (const Made& m : made) {
        const int32_t s = ParticleSystem_Create(-1, 1);
        ParticleSystem_SetDepth(s, m.depth);
        ParticleSystem_SetAutomaticDraw(s, m.automaticDraw);
        Add(type, m.x, 0, s);
    }
    ParticleSystem_DrawAtDepth(10);
    EXPECT_EQ(Lefts(), (std::vector<float>{68, 168}));
    struct Case {
        float below, next;
    };
    EXPECT_FLOAT_EQ(ParticleSystem_MaxDepth(), 10.02f);
    // A walk from the largest depth down, each answer being the next question, until no depth is
    // left. Only strictly lower depths count, and there is no tolerance here: 10.005 and 10 are
    // separate steps, though drawing at 10 takes in both.
    const Case cases[] = {{10.02f, 10.005f}, {10.005f, 10}, {10, -3}, {-3, kParticleNoDepth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        EXPECT_FLOAT_EQ(ParticleSystem_NextDepthBelow(c.below), c.next);
    }
}

} // namespace
