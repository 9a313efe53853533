// The names the game's scripts build from kind names resolve in the packed game, to sprites that
// fit their use: units and shots with precise masks and centred origins, a kind's idle and attack
// sheets of one size, and attack sheets that reach the release frame from every idle frame.

#include <cmath>

#include "GameAssetsSupport.h"
#include "asset/AssetKind.h"
#include "asset/AssetLookup.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

using BuiltNames = PackedGame;

TEST_F(BuiltNames, EveryNameBuiltFromAKindIsAnAssetOfItsKind)
{
    std::vector<std::pair<std::string, int32_t>> names;
    for (const TowerKind& tower : kTowerKinds) {
        const std::string kind = tower.name;
        for (const char* suffix : {"", "_idle", "_projectile", "_shop"})
            names.push_back({"spr_" + kind + suffix, ASSET_SPRITE});
        names.push_back({"sound_" + kind + "_fire", ASSET_SOUND});
    }
    for (const char* enemy : kEnemyKinds)
        for (int n = 1; n <= 6; ++n)
            names.push_back({std::string("spr_") + enemy + "_" + std::to_string(n), ASSET_SPRITE});
    names.push_back({"spr_button", ASSET_SPRITE});
    names.push_back({"spr_weapon", ASSET_SPRITE});
    names.push_back({"fnt_regular", ASSET_FONT});
    names.push_back({"fnt_regular_small", ASSET_FONT});
    names.push_back({"fnt_title", ASSET_FONT});
    for (const auto& [name, kind] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Real(Call("asset_get_type", S(name))), kind);
        EXPECT_GE(Real(Call("asset_get_index", S(name))), 0.0);
    }
    for (const TowerKind& tower : kTowerKinds) {
        SCOPED_TRACE(tower.name);
        EXPECT_EQ(Real(Call("asset_get_index", S(std::string("spr_") + tower.name))), tower.sprite);
    }
}

const CSprite* Named(const std::string& name)
{
    int32_t kind = -1;
    const int32_t index = Asset_ResolveTypeAndIndex(name.c_str(), &kind);
    return kind == ASSET_SPRITE ? Sprite_Get(index) : nullptr;
}

TEST_F(BuiltNames, UnitsAndShotsAreCentredWithPreciseMasksAndKindsKeepOneSize)
{
    struct Sheet {
        std::string name;
        int frames; // 0: any
    };
    std::vector<std::vector<Sheet>> families;
    for (const TowerKind& tower : kTowerKinds) {
        const std::string stem = std::string("spr_") + tower.name;
        families.push_back({{stem, 20}, {stem + "_idle", 8}});
        families.push_back({{stem + "_projectile", 0}});
    }
    for (const char* enemy : kEnemyKinds) {
        std::vector<Sheet> variants;
        for (int n = 1; n <= 6; ++n) variants.push_back({std::string("spr_") + enemy + "_" + std::to_string(n), 0});
        families.push_back(variants);
    }
    for (const auto& family : families) {
        const CSprite* first = Named(family[0].name);
        ASSERT_NE(first, nullptr) << family[0].name;
        for (const Sheet& sheet : family) {
            SCOPED_TRACE(sheet.name);
            const CSprite* sprite = Named(sheet.name);
            ASSERT_NE(sprite, nullptr);
            if (sheet.frames > 0) {
                EXPECT_EQ(sprite->m_frameCount, sheet.frames);
            }
            EXPECT_GT(sprite->m_frameCount, 1) << "units and shots are animated";
            EXPECT_TRUE(sprite->m_precise);
            EXPECT_GT(sprite->m_dataMaskCount, 0);
            EXPECT_EQ(sprite->m_originX, sprite->m_width / 2);
            EXPECT_EQ(sprite->m_originY, sprite->m_height / 2);
            EXPECT_EQ(sprite->m_width, first->m_width);
            EXPECT_EQ(sprite->m_height, first->m_height);
        }
    }
    const CSprite* weapon = Named("spr_weapon");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->m_frameCount, 9);
    // Held at its grip, not its middle: the shot leaves 43 pixels ahead of it.
    EXPECT_LT(weapon->m_originX, weapon->m_width / 4);
    EXPECT_GT(weapon->m_width - weapon->m_originX, 36);
}

// The runner's animation: image_index grows by the sprite's frames per step and wraps once per
// step past the frame count (in single precision, as the instance keeps it).
float PerStep(const CSprite& sprite)
{
    EXPECT_EQ(sprite.m_playbackSpeedType, 1u) << sprite.m_name << ": frames per game frame";
    return sprite.m_playbackSpeed;
}

TEST_F(BuiltNames, EveryAttackSheetReachesItsReleaseFrameFromEveryIdleFrame)
{
    for (const TowerKind& tower : kTowerKinds) {
        SCOPED_TRACE(tower.name);
        const CSprite* attack = Named(std::string("spr_") + tower.name);
        const CSprite* idle = Named(std::string("spr_") + tower.name + "_idle");
        ASSERT_NE(attack, nullptr);
        ASSERT_NE(idle, nullptr);
        EXPECT_EQ(PerStep(*attack), 1.0f) << "one frame a step";
        ASSERT_GT(attack->m_frameCount, tower.attackFrame);
        // Every frame the idle sheet can show, at every fraction its speed reaches.
        std::vector<float> starts;
        for (int frame = 0; frame < idle->m_frameCount; ++frame) starts.push_back(float(frame));
        const float idleSpeed = PerStep(*idle);
        ASSERT_GT(idleSpeed, 0.0f);
        float index = 0.0f;
        for (int step = 0; step < 4096; ++step) {
            index += idleSpeed;
            if (index >= float(idle->m_frameCount)) index -= float(idle->m_frameCount);
            starts.push_back(index);
        }
        for (const float start : starts) {
            // Carried over into the attack sheet, which keeps an index below its frame count.
            float shown = start < float(attack->m_frameCount) ? start : 0.0f;
            bool released = false;
            while (shown < float(attack->m_frameCount)) {
                released = released || int(std::floor(shown)) == tower.attackFrame;
                shown += PerStep(*attack);
            }
            if (!released)
                FAIL() << "from idle index " << start << " the attack ends without reaching frame "
                       << tower.attackFrame;
        }
    }
}

TEST_F(BuiltNames, TheCatapaultsHalfWidthHasAHalf)
{
    // The game's tables take each kind's half width from its attack sheet at start-up.
    EXPECT_EQ(Real(Call("sprite_get_width", R(11))) / 2, 18.5);
}

} // namespace
