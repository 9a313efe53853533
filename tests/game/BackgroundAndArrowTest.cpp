// The backdrop and the shot on the packed game, drawn by the runner's own draw pass on the null
// device: the game room's backdrop is the first thing drawn, sprite 35 unscaled at (0, 39); an
// arrow draws nothing and does nothing.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GameTestSupport.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"

using namespace twl;
using namespace game;

namespace {


using Backdrop = NullDeviceGameTest;

TEST_F(Backdrop, TheGameRoomDrawsItBeforeEveryOtherInstance)
{
    Call(f_room_goto, nullptr, nullptr, Real(kRoomGame));
    RunFrames(2);
    ASSERT_EQ(InstanceCount(kObjBackground), 1);
    const Value backdrop = NthInstance(kObjBackground, 0);
    EXPECT_EQ(InstanceOf(backdrop)->GetDepthInt(), 1000);
    RecordDraws();
    RunFrames(1);
    const std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_GT(draws.size(), 1u) << "the towers, the shop, the counters and the weapon follow it";
    const DrawnSprite& first = draws[0];
    EXPECT_EQ(first.sprite, int32_t(kSprBackground));
    EXPECT_EQ(first.subimage, 0);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 39);
    EXPECT_EQ(first.xscale, 1);
    EXPECT_EQ(first.yscale, 1);
    EXPECT_EQ(first.angle, 0);
    EXPECT_EQ(first.colour & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(first.alpha, 1);
    for (size_t i = 1; i < draws.size(); ++i) EXPECT_NE(draws[i].sprite, int32_t(kSprBackground)) << i;
}

// Its Draw event draws sprite 35 whatever its own sprite is.
TEST_F(Backdrop, ItDrawsSprite35WhateverItsOwnSprite)
{
    const Value backdrop = Create(kObjBackground, 100, 100);
    Set(backdrop, n_sprite_index, Real(kSprTitle));
    RecordDraws();
    Draw(backdrop);
    const std::vector<DrawnSprite> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].sprite, int32_t(kSprBackground));
    EXPECT_EQ(draws[0].x, 0);
    EXPECT_EQ(draws[0].y, 39);
}

// An arrow with a sprite of its own still draws nothing: its object has a Draw event (so the
// runner draws no sprite for it), and that event is empty. Its Step leaves it where it is.
using Arrow = NullDeviceGameTest;

TEST_F(Arrow, DrawsNothingAndDoesNothing)
{
    const CObject* object = Object_Find(int32_t(kObjArrow));
    ASSERT_NE(object, nullptr);
    for (const auto& [type, subtype] : {std::pair{EVENT_CREATE, 0}, std::pair{EVENT_STEP, 0}, std::pair{EVENT_DRAW, 0}})
        EXPECT_TRUE(object->HasEvent(type, subtype)) << type;
    const Value arrow = Create(kObjArrow, 120, 80);
    Set(arrow, n_sprite_index, Real(kSprFade));
    RecordDraws();
    RunFrames(3);
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_TRUE(Exists(arrow));
    EXPECT_EQ(Number(arrow, n_x), 120);
    EXPECT_EQ(Number(arrow, n_y), 80);
}

} // namespace
