#pragma once
// The assets the game's scripts reach by fixed index, under one name each, and the stems and
// endings from which they build the names of the others (looked up with asset_get_index).
// game/game.json holds the assets at these indices; the game's tests check each index names the
// asset meant here.

#include "script/Kit.h"

namespace game {

using namespace twl::literals;

// Objects.
constexpr double kObjController = 0;
constexpr double kObjUiController = 1;
constexpr double kObjButton = 2;
constexpr double kObjCamera = 3;
constexpr double kObjEnemy = 4;
constexpr double kObjProjectile = 5;
constexpr double kObjTower = 6;
constexpr double kObjPlayer = 7;
constexpr double kObjTitleController = 8;
constexpr double kObjLossController = 9;
constexpr double kObjBackground = 10;
// The weapon's shot: an object with no behaviour of its own.
constexpr double kObjArrow = 11;

// Rooms.
constexpr double kRoomTitle = 0;
constexpr double kRoomGame = 1;
constexpr double kRoomLoss = 2;

// Sprites: the tower kinds' attack sheets, whose widths give x_offset.
constexpr double kSprScorpion = 0;
constexpr double kSprBallista = 43;
constexpr double kSprCatapault = 11;
constexpr double kSprOnager = 9;
// The health bar: its frame, its fill and the overlay drawn at alpha 0.
constexpr double kSprBarFrame = 31;
constexpr double kSprBarFill = 3;
constexpr double kSprBar = 4;
// The counters: the gold icon, their panel and the score icon.
constexpr double kSprGoldIcon = 10;
constexpr double kSprPanel = 22;
constexpr double kSprScoreIcon = 37;
// The 64 x 64 black square that the loss fade and the screens' overlay stretch over the view.
constexpr double kSprFade = 15;
// The playfield's backdrop (640 x 321, its origin top left).
constexpr double kSprBackground = 35;
// The screens' pictures (origin at their centres) and the title's credit icon.
constexpr double kSprTitle = 38;
constexpr double kSprLoss = 30;
constexpr double kSprCredit = 24;

// Sounds.
constexpr double kSndImpactA = 2;
constexpr double kSndImpactB = 3;
constexpr double kSndImpactC = 11;
constexpr double kSndLoss = 5;
constexpr double kSndMusic = 10;
// The screens' sounds: the title's and the loss screen's.
constexpr double kSndTitle = 1;
constexpr double kSndLossScreen = 12;

// Shaders.
constexpr double kShdHitFlash = 0;
constexpr double kShdHighlight = 5;

// Animation curves: the enemies' wobble, in its channel "walk".
constexpr double kCurveWalk = 0;
inline const twl::Value& kWalkChannel = "walk"_s;

// Built names: "spr_" + kind + "_idle", "spr_" + kind, "spr_" + kind + "_projectile",
// "spr_" + enemy kind + "_" + 1..6, "sound_" + kind + "_fire", "spr_" + kind + "_shop".
inline const twl::Value& kSpritePrefix = "spr_"_s;
inline const twl::Value& kSoundPrefix = "sound_"_s;
inline const twl::Value& kIdleEnding = "_idle"_s;
inline const twl::Value& kProjectileEnding = "_projectile"_s;
inline const twl::Value& kFireEnding = "_fire"_s;
inline const twl::Value& kShopEnding = "_shop"_s;
inline const twl::Value& kVariantSeparator = "_"_s;

} // namespace game
