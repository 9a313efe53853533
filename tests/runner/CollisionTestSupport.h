#pragma once
// Collision test support: sprites entered into the sprite table with a chosen box, kind and
// mask, and the collision-compatibility mode restored after each test.

#include <cstring>
#include <functional>
#include <memory>

#include "WorldTestSupport.h"
#include "runner/data/Options.h"
#include "runner/data/format/SpriteFormat.h"
#include "runner/world/SpatialIndex.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

class CollisionTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CollisionTree_Reset();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        CollisionTree_Reset();
        Sprite_Reset();
        g_Options.collisionCompatibility = false;
    }

    // A sprite of width x height with the inclusive box, origin and kind; with a pixel test, a
    // precise mask of the pixels for which it holds (for every frame).
    int32_t AddSprite(int32_t width, int32_t height, SpriteBox box, int32_t ox = 0, int32_t oy = 0,
                      bool rotated = false, std::function<bool(int32_t, int32_t)> pixel = nullptr, int32_t frames = 1)
    {
        auto* sprite = new CSprite();
        sprite->m_width = width;
        sprite->m_height = height;
        sprite->m_frameCount = frames;
        sprite->m_originX = ox;
        sprite->m_originY = oy;
        sprite->m_bbox = box;
        sprite->m_rotatedRectangle = rotated;
        sprite->m_precise = pixel != nullptr;
        if (pixel) {
            std::vector<uint32_t> pixels(size_t(width * height));
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x) pixels[size_t(y * width + x)] = pixel(x, y) ? 0xFF000000u : 0u;
            for (int32_t f = 0; f < frames; ++f) {
                CSprite::GeneratedMask mask;
                mask.bits.resize(size_t(SpriteMask_Bytes(width, height)));
                SpriteMask_Build(mask.bits.data(), mask.bits.size(), width, height, pixels.data(), SPRITE_MASK_PRECISE,
                                 box, nullptr);
                sprite->m_masks.push_back(std::move(mask));
            }
        }
        return Sprite_Add(sprite, "spr");
    }

    int32_t Square16() { return AddSprite(16, 16, SpriteBox{0, 0, 15, 15}); }

    // A skeleton sprite read from JSON texts (its atlas page file is never there) with its own box
    // and origin; precise as its collision kind.
    int32_t AddSkeleton(const char* json, SpriteBox box, int32_t origin, bool precise = true)
    {
        static constexpr const char* kAtlas = "\nhero.png\nsize: 8, 8\nbody\n  xy: 0, 0\n  size: 8, 8\n";
        auto body = std::make_unique<CSkeletonSprite>();
        EXPECT_TRUE(body->LoadTexts(kAtlas, std::strlen(kAtlas), json, "")) << body->Error();
        auto* sprite = new CSprite();
        sprite->m_type = SPRITE_TYPE_SKELETON;
        sprite->m_frameCount = 0x7FFFFFFF;
        sprite->m_width = sprite->m_height = 20;
        sprite->m_bbox = box;
        sprite->m_precise = precise;
        sprite->m_originX = sprite->m_originY = origin;
        sprite->m_body = std::move(body);
        return Sprite_Add(sprite, "hero");
    }
};
