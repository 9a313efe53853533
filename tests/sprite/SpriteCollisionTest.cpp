// Sprite boxes, masks and precise tests on hand-made frames.
#include "sprite/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "runner/data/Options.h"
#include "runner/data/format/SpriteFormat.h"
#include "sprite/CBitmap32.h"

namespace {

using Opaque = std::function<bool(int32_t x, int32_t y, int32_t frame)>;

// A run-time sprite whose frames are opaque where opaque says, with precise masks built.
std::unique_ptr<CSprite> MakeSprite(int32_t width, int32_t height, int32_t frames, const Opaque& opaque,
                                    int32_t originX = 0, int32_t originY = 0)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->m_width = width;
    sprite->m_height = height;
    sprite->m_originX = originX;
    sprite->m_originY = originY;
    sprite->m_frameCount = frames;
    for (int32_t f = 0; f < frames; ++f) {
        auto bitmap = std::make_unique<CBitmap32>(width, height, 0);
        int32_t bytes = 0;
        uint32_t* pixels = bitmap->GetData(&bytes);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels[y * width + x] = opaque(x, y, f) ? 0xFF00FF00u : 0x0000FF00u;
        sprite->m_bitmaps.push_back(std::move(bitmap));
    }
    sprite->UpdateBounds();
    sprite->ComputeMasks();
    return sprite;
}

std::array<float, 4> Box(const CSprite& sprite)
{
    return {sprite.m_bbox.left, sprite.m_bbox.top, sprite.m_bbox.right, sprite.m_bbox.bottom};
}

// The instance box of a sprite at (x, y) with scale 1.
std::array<float, 4> InstanceBox(const CSprite& sprite, float x, float y, float xscale = 1, float yscale = 1)
{
    std::array<float, 4> box;
    sprite.GetScaledBBox(box.data(), xscale, yscale);
    return {box[0] + x, box[1] + y, box[2] + x, box[3] + y};
}

class SpriteBoxes : public ::testing::Test {
protected:
    void TearDown() override { g_Options.collisionCompatibility = false; }
};

TEST_F(SpriteBoxes, TheBoxCases)
{
    // All transparent: the automatic box stays inverted.
    auto empty = MakeSprite(6, 5, 2, [](int32_t, int32_t, int32_t) { return false; });
    EXPECT_EQ(Box(*empty), (std::array<float, 4>{5, 4, 0, 0}));

    auto dot = MakeSprite(8, 8, 4, [](int32_t x, int32_t y, int32_t f) { return x == 2 + f && y == 3; });
    EXPECT_EQ(Box(*dot), (std::array<float, 4>{2, 3, 5, 3}));
    // Mode 3 and a box given in automatic mode change nothing.
    dot->SetBBoxMode(3);
    EXPECT_EQ(dot->m_bboxMode, SPRITE_BBOX_AUTOMATIC);
    const float manual[4] = {0, 0, 1, 1};
    dot->SetBBox(manual);
    EXPECT_EQ(Box(*dot), (std::array<float, 4>{2, 3, 5, 3}));
    dot->SetBBoxMode(SPRITE_BBOX_FULL);
    EXPECT_EQ(Box(*dot), (std::array<float, 4>{0, 0, 7, 7}));

    // Frame -1 of four is frame 3; the run-time sprite answers texture ids.
    dot->m_textureIds = {10, 11, 12, 13};
    EXPECT_EQ(dot->GetTPE(-1), 13);
    EXPECT_EQ(dot->GetTPE(4), 10);
    EXPECT_FLOAT_EQ(WrapImageIndex(-0.5f, 4), 3.5f);
    EXPECT_FLOAT_EQ(WrapImageIndex(-0.5f, 0), -0.5f);

    // Mirrored boxes stay ordered.
    dot->SetBBoxMode(SPRITE_BBOX_AUTOMATIC);
    dot->m_originX = 4;
    float box[4];
    dot->GetScaledBBox(box, -1, 2);
    EXPECT_EQ((std::array<float, 4>{box[0], box[1], box[2], box[3]}), (std::array<float, 4>{-2, 6, 2, 8}));

    // A size and origin 2^32 apart: the radius saturates.
    CSprite far;
    far.m_width = INT32_MAX;
    far.m_originX = INT32_MIN;
    far.ComputeBoundingRadius();
    EXPECT_EQ(far.m_boundingRadius, INT32_MAX);

    // 31 and 32 under and without the compatibility option.
    auto full = MakeSprite(32, 32, 1, [](int32_t, int32_t, int32_t) { return true; });
    for (bool compatibility : {false, true}) {
        g_Options.collisionCompatibility = compatibility;
        full->GetScaledBBox(box, 1, 1);
        const float edge = compatibility ? 31 : 32;
        EXPECT_EQ((std::array<float, 4>{box[0], box[1], box[2], box[3]}), (std::array<float, 4>{0, 0, edge, edge}));
    }
}

TEST_F(SpriteBoxes, NineSliceInsetsKeepTheirSize)
{
    auto sprite = MakeSprite(10, 10, 1,
                             [](int32_t x, int32_t y, int32_t) { return x >= 1 && y >= 2 && x <= 8 && y <= 8; });
    sprite->SetNineSlice(new CNineSliceData());
    const auto insets = [&](int32_t n) {
        CNineSliceData& slice = *sprite->m_nineSlice;
        slice.left = slice.top = slice.right = slice.bottom = n;
        slice.enabled = true;
    };
    insets(3);
    float box[4];
    // Three times as large: the insets stay 3 wide, the middle grows from 4 to 24.
    sprite->GetScaledBBox(box, 3, 3);
    EXPECT_EQ((std::array<float, 4>{box[0], box[1], box[2], box[3]}), (std::array<float, 4>{1, 2, 29, 29}));
    // Insets reaching across the image: nothing to divide by, and no NaN.
    insets(6);
    sprite->GetScaledBBox(box, 2, 2);
    for (float edge : box) EXPECT_FALSE(std::isnan(edge));
}

TEST(SpriteMasks, CollisionMaskKinds)
{
    auto sprite = MakeSprite(
        9, 7, 2, [](int32_t x, int32_t y, int32_t f) { return f == 0 ? x == 0 && y == 0 : x == 8 && y == 6; });
    const float unused[4] = {};
    // Tolerance 255: no pixel passes, the box becomes {0, 0, 0, 0}.
    sprite->GenerateMasks(true, SPRITE_BBOX_AUTOMATIC, unused, SPRITE_MASK_PRECISE, 255u << 24);
    EXPECT_EQ(Box(*sprite), (std::array<float, 4>{0, 0, 0, 0}));
    // Not separate: each mask is its frame's and frame 0's.
    sprite->GenerateMasks(false, SPRITE_BBOX_AUTOMATIC, unused, SPRITE_MASK_PRECISE, 0);
    EXPECT_EQ(Box(*sprite), (std::array<float, 4>{0, 0, 8, 6}));
    EXPECT_TRUE(sprite->MaskBit(0, 0, sprite->GetMask(1)));
    EXPECT_TRUE(sprite->MaskBit(8, 6, sprite->GetMask(1)));
    EXPECT_FALSE(sprite->MaskBit(8, 6, sprite->GetMask(0)));
    EXPECT_EQ(sprite->GetMask(-1), sprite->GetMask(1));

    struct Case {
        uint32_t kind;
        float box[4];
        const char* rows; // 9 x 7, '#' set
    };
    const Case cases[] = {
        {SPRITE_MASK_ELLIPSE,
         {0, 0, 8, 6},
         "..#####.."
         ".#######."
         "#########"
         "#########"
         "#########"
         ".#######."
         "..#####.."},
        {SPRITE_MASK_DIAMOND,
         {0, 0, 8, 6},
         "....#...."
         "...###..."
         ".#######."
         "#########"
         ".#######."
         "...###..."
         "....#...."},
        // One pixel wide: the centre column.
        {SPRITE_MASK_ELLIPSE,
         {4, 0, 4, 6},
         "....#...."
         "....#...."
         "....#...."
         "....#...."
         "....#...."
         "....#...."
         "....#...."},
        // A manual box past the image: only what lies inside it, never a byte outside.
        {SPRITE_MASK_DIAMOND,
         {-20, -20, 28, 26},
         "#########"
         "#########"
         "#########"
         "#########"
         "#########"
         "#########"
         "#########"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> bits(sprite->MaskBytes());
        SpriteMask_Build(bits.data(), bits.size(), 9, 7, nullptr, c.kind, {c.box[0], c.box[1], c.box[2], c.box[3]},
                         nullptr);
        std::string rows;
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 9; ++x) rows += SpriteMask_Bit(bits.data(), 9, 7, x, y) ? '#' : '.';
        EXPECT_EQ(rows, c.rows);
    }
    // A manual box is kept inside the image.
    const float past[4] = {-20, -20, 28, 26};
    sprite->GenerateMasks(true, SPRITE_BBOX_MANUAL, past, SPRITE_MASK_DIAMOND, 0);
    EXPECT_EQ(Box(*sprite), (std::array<float, 4>{0, 0, 8, 6}));
    // A rectangle builds no masks.
    sprite->GenerateMasks(true, SPRITE_BBOX_FULL, unused, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(sprite->GetMask(0), nullptr);
}

// An L: the left column and the bottom row of a 6 x 4 image.
bool L(int32_t x, int32_t y, int32_t)
{
    return x == 0 || y == 3;
}

TEST(SpritePrecise, UnscaledFastPathsAgreeWithTheGeneralMapping)
{
    auto sprite = MakeSprite(6, 4, 1, L, 2, 1);
    const int32_t x = 10, y = 20;
    const auto box = InstanceBox(*sprite, float(x), float(y));
    for (int32_t py = 15; py < 27; ++py) {
        for (int32_t px = 4; px < 16; ++px) {
            SCOPED_TRACE(::testing::Message() << px << "," << py);
            const bool expected = L(px - x + 2, py - y + 1, 0) && px - x + 2 >= 0 && px - x + 2 < 6 &&
                                  py - y + 1 >= 0 && py - y + 1 < 4;
            const float point[4] = {float(px), float(py), float(px), float(py)};
            EXPECT_EQ(sprite->CollidePoint(0, box.data(), x, y, 1, 1, 0, px, py), expected);
            EXPECT_EQ(sprite->CollideRectangle(0, box.data(), x, y, 1, 1, 0, point), expected);
            // A hair of rotation takes the general path.
            EXPECT_EQ(sprite->CollideRectangle(0, box.data(), x, y, 1, 1, 0.0002f, point), expected);
        }
    }
}

TEST(SpritePrecise, PointsLinesAndRotations)
{
    auto sprite = MakeSprite(6, 4, 1, L, 0, 0);
    const float wide[4] = {-100, -100, 100, 100};
    struct Case {
        const char* what;
        float angle;
        int32_t px, py;
        bool hit;
    };
    // Turned 90 degrees (counter-clockwise on screen, y down), the L's column lies along the
    // row just above the origin and its foot in the column left of it going up.
    const Case cases[] = {
        {"the corner", 0, 0, 0, true},           {"the foot", 0, 5, 3, true},
        {"inside the L's gap", 0, 3, 1, false},  {"right edge, column 6", 0, 6, 3, false},
        {"turned: the column", 90, 1, -1, true}, {"turned: the foot", 90, 3, -5, true},
        {"turned: the gap", 90, 1, -3, false},   {"half turn: the column", 180, -1, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sprite->CollidePoint(0, wide, 0, 0, 1, 1, c.angle, c.px, c.py), c.hit);
    }
    // Lines: vertical and horizontal ones are rectangles; a diagonal samples its points.
    EXPECT_TRUE(sprite->CollideLine(0, wide, 0, 0, 1, 1, 0, 0, -5, 0, 10));
    EXPECT_FALSE(sprite->CollideLine(0, wide, 0, 0, 1, 1, 0, 2, -5, 2, 2));
    EXPECT_TRUE(sprite->CollideLine(0, wide, 0, 0, 1, 1, 0, -4, 3, 20, 3));
    EXPECT_FALSE(sprite->CollideLine(0, wide, 0, 0, 1, 1, 0, 1, 1, 5, 1));
    EXPECT_TRUE(sprite->CollideLine(0, wide, 0, 0, 1, 1, 0, 2, 0, 5, 3));
    EXPECT_FALSE(sprite->CollideLine(0, wide, 0, 0, 1, 1, 0, 1, 0, 4, 2));
    // Ellipses are tested at the points inside them only.
    const float ring[4] = {2, 0, 5, 2};
    EXPECT_FALSE(sprite->CollideEllipse(0, wide, 0, 0, 1, 1, 0, ring));
    const float around[4] = {-1, 2, 3, 4};
    EXPECT_TRUE(sprite->CollideEllipse(0, wide, 0, 0, 1, 1, 0, around));
    // NaN and huge boxes never collide or hang.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float badBox[4] = {nan, 0, 10, 10};
    EXPECT_FALSE(sprite->CollideRectangle(0, badBox, 0, 0, 1, 1, 0, wide));
    EXPECT_FALSE(sprite->CollidePoint(0, wide, 0, 0, nan, 1, 0, 0, 0));
    const float far[4] = {3e9f, 3e9f, 3e9f, 3e9f};
    EXPECT_FALSE(sprite->CollideRectangle(0, far, 0, 0, 1, 1, 0, far));
}

TEST(SpritePrecise, SpriteAgainstSprite)
{
    auto a = MakeSprite(8, 8, 1, [](int32_t x, int32_t y, int32_t) { return x == y; });
    auto b = MakeSprite(8, 8, 1, [](int32_t x, int32_t y, int32_t) { return x + y == 6; });
    auto c7 = MakeSprite(8, 8, 1, [](int32_t x, int32_t y, int32_t) { return x + y == 7; });
    auto solid = MakeSprite(8, 8, 1, [](int32_t, int32_t, int32_t) { return true; });
    struct Case {
        const char* what;
        const CSprite* other;
        float bx, by, bscale;
        bool hit;
    };
    const Case cases[] = {
        {"crossing diagonals", b.get(), 0, 0, 1, true},
        {"parallel, moved one pixel", a.get(), 1, 0, 1, false},
        {"moved along the diagonal", a.get(), 3, 3, 1, true},
        {"apart", b.get(), 9, 0, 1, false},
        {"touching a solid square's corner", solid.get(), 7, 7, 1, true},
        {"mirrored onto the same diagonal", c7.get(), 8, 0, -1, true},
    };
    for (bool compatibility : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << (compatibility ? " (compatibility)" : ""));
            g_Options.collisionCompatibility = compatibility;
            const auto boxA = InstanceBox(*a, 0, 0);
            const auto boxB = InstanceBox(*c.other, c.bx, c.by, c.bscale, 1);
            const bool hit = compatibility ? a->CollideSpriteAlt(0, boxA.data(), 0, 0, 1, 1, 0, c.other, 0, boxB.data(),
                                                                 c.bx, c.by, c.bscale, 1, 0)
                                           : a->CollideSprite(0, boxA.data(), 0, 0, 1, 1, 0, c.other, 0, boxB.data(),
                                                              c.bx, c.by, c.bscale, 1, 0);
            EXPECT_EQ(hit, c.hit);
        }
    }
    g_Options.collisionCompatibility = false;
    const auto box = InstanceBox(*a, 0, 0);
    EXPECT_FALSE(a->CollideSprite(0, box.data(), 0, 0, 1, 1, 0, nullptr, 0, box.data(), 0, 0, 1, 1, 0));
    EXPECT_FALSE(a->CollideSprite(0, box.data(), 0, 0, 0, 1, 0, a.get(), 0, box.data(), 0, 0, 1, 1, 0));
}

// Sprite against sprite point by point, with the mapping of the unrotated scan written out: the
// answer every faster path must give.
bool SpriteOracle(const CSprite& a, const float boxA[4], float ax, float ay, float asx, float asy, const CSprite& b,
                  const float boxB[4], float bx, float by, float bsx, float bsy, float aAngle = 0, float bAngle = 0)
{
    const auto inside = [](const CSprite& s, float x, float y, float sx, float sy, float angle, double X, double Y) {
        const float dx = float(X - double(x)), dy = float(Y - double(y));
        float lx = dx * (1.0f / sx) + float(s.m_originX), ly = dy * (1.0f / sy) + float(s.m_originY);
        if (angle != 0) {
            const float theta = -angle * 3.1415927f / 180.0f;
            const float sn = std::sin(theta), cs = std::cos(theta);
            lx = (dy * sn + dx * cs) * (1.0f / sx) + float(s.m_originX);
            ly = (dy * cs - dx * sn) * (1.0f / sy) + float(s.m_originY);
        }
        // A precise side's range ends at its image; a rectangle is its box alone.
        const float inImage = s.m_precise ? 0.0f : -1e30f;
        const float left = std::max(s.m_bbox.left, inImage), top = std::max(s.m_bbox.top, inImage);
        const float right = std::min(s.m_bbox.right + 1, s.m_precise ? float(s.m_width) : 1e30f);
        const float bottom = std::min(s.m_bbox.bottom + 1, s.m_precise ? float(s.m_height) : 1e30f);
        if (!(lx >= left) || !(lx < right) || !(ly >= top) || !(ly < bottom)) return false;
        return !s.m_precise || s.MaskBit(int32_t(lx), int32_t(ly), s.GetMask(0));
    };
    const double x0 = std::floor(double(std::max(boxA[0], boxB[0]))) + 0.5;
    const double x1 = std::ceil(double(std::min(boxA[2], boxB[2])));
    const double y0 = std::floor(double(std::max(boxA[1], boxB[1]))) + 0.5;
    const double y1 = std::ceil(double(std::min(boxA[3], boxB[3])));
    for (double X = x0; X < x1; X += 1)
        for (double Y = y0; Y < y1; Y += 1)
            if (inside(a, ax, ay, asx, asy, aAngle, X, Y) && inside(b, bx, by, bsx, bsy, bAngle, X, Y)) return true;
    return false;
}

TEST(SpritePrecise, SpriteAgainstSpriteByRowsAgreesWithThePointScan)
{
    // Sparse scattered pixels, 70 wide so rows take two words, against a small ring and a plate.
    auto wide = MakeSprite(
        70, 9, 1, [](int32_t x, int32_t y, int32_t) { return (x * 7 + y * 13) % 11 == 0; }, 3, 2);
    auto ring = MakeSprite(7, 7, 1, [](int32_t x, int32_t y, int32_t) {
        const int32_t d = (x - 3) * (x - 3) + (y - 3) * (y - 3);
        return d >= 4 && d <= 9;
    });
    // A rectangle: its box, wider than its image, and no mask.
    auto plate = MakeSprite(5, 3, 1, [](int32_t, int32_t, int32_t) { return true; });
    plate->m_precise = false;
    plate->m_bboxMode = SPRITE_BBOX_MANUAL;
    const float plateBox[4] = {-2, 0, 8, 1};
    plate->SetBBox(plateBox);
    // Another wide one, so that whole words of both masks meet, some at the same bit of a byte.
    auto stripes = MakeSprite(72, 5, 1, [](int32_t x, int32_t y, int32_t) { return (x + 3 * y) % 9 == 0; });
    int checked = 0, hits = 0;
    // A position of few fractional bits is worked out by runs, 0.1 column by column.
    for (float ax : {0.25f, 0.1f})
        for (const CSprite* other : {ring.get(), plate.get(), stripes.get()})
            for (float scale : {1.0f, -1.0f, 2.0f, 0.5f})
                for (float bx = -6.0f; bx < 70.0f; bx += 2.25f)
                    for (float by = -6.0f; by < 10.0f; by += 1.75f) {
                        SCOPED_TRACE(::testing::Message()
                                     << "at " << ax << ", scale " << scale << " at " << bx << ", " << by);
                        const auto boxA = InstanceBox(*wide, ax, 0);
                        const auto boxB = InstanceBox(*other, bx, by, scale, 1);
                        const bool expected = SpriteOracle(*wide, boxA.data(), ax, 0, 1, 1, *other, boxB.data(), bx, by,
                                                           scale, 1);
                        EXPECT_EQ(wide->CollideSprite(0, boxA.data(), ax, 0, 1, 1, 0, other, 0, boxB.data(), bx, by,
                                                      scale, 1, 0),
                                  expected);
                        EXPECT_EQ(other->CollideSprite(0, boxB.data(), bx, by, scale, 1, 0, wide.get(), 0, boxA.data(),
                                                       ax, 0, 1, 1, 0),
                                  expected);
                        ++checked;
                        hits += expected ? 1 : 0;
                    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(hits, checked / 10);
    EXPECT_LT(hits, checked - checked / 10);
}

TEST(SpritePrecise, TurnedSpritesAgreeWithThePointScan)
{
    auto wide = MakeSprite(
        40, 9, 1, [](int32_t x, int32_t y, int32_t) { return (x * 7 + y * 13) % 11 == 0; }, 3, 2);
    auto ring = MakeSprite(7, 7, 1, [](int32_t x, int32_t y, int32_t) {
        const int32_t d = (x - 3) * (x - 3) + (y - 3) * (y - 3);
        return d >= 4 && d <= 9;
    });
    const float around[4] = {-30, -30, 70, 40};
    int checked = 0, hits = 0;
    for (float aAngle : {0.0f, 15.0f})
        for (float bAngle : {90.0f, 30.0f, -45.0f, 0.0f})
            for (float scale : {1.0f, -1.5f})
                for (float bx = -4.0f; bx < 44.0f; bx += 3.3f)
                    for (float by = -4.0f; by < 12.0f; by += 2.7f) {
                        if (aAngle == 0 && bAngle == 0) continue;
                        SCOPED_TRACE(::testing::Message() << aAngle << " against " << bAngle << ", scale " << scale
                                                          << " at " << bx << ", " << by);
                        const bool expected = SpriteOracle(*wide, around, 0.25f, 0, 1, 1, *ring, around, bx, by, scale,
                                                           1, aAngle, bAngle);
                        EXPECT_EQ(wide->CollideSprite(0, around, 0.25f, 0, 1, 1, aAngle, ring.get(), 0, around, bx, by,
                                                      scale, 1, bAngle),
                                  expected);
                        ++checked;
                        hits += expected ? 1 : 0;
                    }
    EXPECT_GT(hits, checked / 10);
    EXPECT_LT(hits, checked - checked / 10);
}

} // namespace
