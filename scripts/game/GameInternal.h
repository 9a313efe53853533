#pragma once
// What the game's script files share: the names and asset indices, the texts they compare and
// build names from, the playfield's geometry, and the few helpers that several objects use.
//
// Invariants of the game's units (towers, enemies, projectiles):
// - Each unit's creator calls its initialise right after instance_create_depth, so fsm exists
//   before the unit's first Step or Draw event.
// - A unit's states are structs of enter, step, draw and leave; the machine binds them to the
//   unit, so every state function runs with the unit as self.
// - hp never goes below 0; a hit sets draw_scale to 1.1 and damage_timer to 5, and the body is
//   drawn with the hit-flash shader while damage_timer is above 0.

#include "script/Kit.h"
#include "game/GameAssets.h"
#include "game/GameNames.h"

namespace game {

using namespace twl::literals;

// Kind names: the members of tower_data and enemy_data, the stems of the built asset names,
// the values written into the placement grid.
inline const twl::Value& kScorpion = "scorpion"_s;
inline const twl::Value& kBallista = "ballista"_s;
inline const twl::Value& kCatapault = "catapault"_s;
inline const twl::Value& kOnager = "onager"_s;
inline const twl::Value& kGrunt = "grunt"_s;
inline const twl::Value& kMule = "mule"_s;
inline const twl::Value& kBrute = "brute"_s;
inline const twl::Value& kNoSprite = ""_s;

// State names.
inline const twl::Value& kIdle = "idle"_s;
inline const twl::Value& kAttacking = "attacking"_s;
inline const twl::Value& kDead = "dead"_s;
inline const twl::Value& kPlacing = "placing"_s;
inline const twl::Value& kNormal = "normal"_s;

// The input library's verbs the game asks for, always of player 0.
inline const twl::Value& kSelect = "select"_s;
inline const twl::Value& kRefund = "refund"_s;
inline const twl::Value& kCancel = "cancel"_s;

// Player 0's cursor in room coordinates, as the input library's last tick left it.
inline twl::Value CursorX(PTObjectBase* self, PTObjectBase* other)
{
    return twl::Call(twl_Script_input_cursor_x, self, other);
}
inline twl::Value CursorY(PTObjectBase* self, PTObjectBase* other)
{
    return twl::Call(twl_Script_input_cursor_y, self, other);
}

// The playfield: 640 x 360; enemies enter at x 640 and the round is lost at x 16 or less.
constexpr double kPlayfieldWidth = 640;
constexpr double kPlayfieldHeight = 360;
constexpr double kLossEdge = 16;
// The placement grid: 4 rows (the lanes) of 3 columns of 80 x 80 cells, the first row's cells
// from y 40; a tower stands at its cell's centre x and on its bottom edge, the lane's y.
constexpr int32_t kGridRows = 4;
constexpr int32_t kGridColumns = 3;
constexpr double kCellSize = 80;
constexpr double kGridTop = 40;

// White as the game passes it: 0xFFFFFFFF, whose low 24 bits the drawing uses.
constexpr int32_t kWhite = int32_t(0xFFFFFFFFu);
// Overlays and tints: a free cell's lime, the red of a taken cell or a price above the gold, the
// white of a highlighted shop button (16777215, compared as the game stores it).
constexpr double kLime = 65280;
constexpr double kRed = 255;
constexpr double kHighlight = 16777215;
// A hit: the scale it draws at and the steps of its flash.
constexpr double kHitScale = 1.1;
constexpr double kHitFlashSteps = 5;
// How far draw_scale eases back towards 1 each step.
constexpr double kScaleEasing = 0.15;
// A dying unit's fade per step.
constexpr double kFadeStep = 0.05;

// The start grid of towers: every cell undefined but rows 1 and 2 of column 2, which hold
// "scorpion" (the controller's two start towers). Four new rows, then the outer array.
twl::Value NewStartGrid();
// The player's state at the start of a game, at lines line to line + 3 of the caller's source:
//   global.gold = 200; global.score = 0; global.loss = false; global.towers = (the start grid);
void SetStartOfGame(twl::Frame& frame, int32_t line);

// max(0, value - 1): the countdowns of cooldowns and flashes.
inline twl::Value CountDown(const twl::Value& value, PTObjectBase* self, PTObjectBase* other)
{
    return twl::Call(f_max, self, other, twl::Real(0), value - twl::Real(1));
}

// A unit recovering from a hit, the two statements at lines line and line + 1 of its state's step:
//   draw_scale = lerp(draw_scale, 1, 0.15);
//   damage_timer = max(0, damage_timer - 1);
inline void RecoverFromHit(twl::Frame& frame, int32_t line, PTObjectBase* self, PTObjectBase* other)
{
    frame.Line(line);
    twl::Set(self, n_draw_scale,
             twl::Call(f_lerp, self, other, twl::Get(self, n_draw_scale), twl::Real(1), twl::Real(kScaleEasing)));
    frame.Line(line + 1);
    twl::Set(self, n_damage_timer, CountDown(twl::Get(self, n_damage_timer), self, other));
}

// draw_sprite_ext(sprite, subimage, x, y, xscale, yscale, angle, colour, alpha) through its direct
// entry, every argument read as the built-in reads it.
inline void DrawSpriteBlended(PTObjectBase* self, const twl::Value& sprite, const twl::Value& subimage,
                              const twl::Value& x, const twl::Value& y, const twl::Value& xscale,
                              const twl::Value& yscale, const twl::Value& angle, int32_t colour,
                              const twl::Value& alpha)
{
    twl::DrawSpriteExt_Fast(self, sprite.ToInt32(), float(subimage.ToReal()), float(x.ToReal()), float(y.ToReal()),
                            float(xscale.ToReal()), float(yscale.ToReal()), float(angle.ToReal()), colour,
                            float(alpha.ToReal()));
}

// The same with 0xFFFFFFFF: no tint.
inline void DrawSpriteWhite(PTObjectBase* self, const twl::Value& sprite, const twl::Value& subimage,
                            const twl::Value& x, const twl::Value& y, const twl::Value& xscale,
                            const twl::Value& yscale, const twl::Value& angle, const twl::Value& alpha)
{
    DrawSpriteBlended(self, sprite, subimage, x, y, xscale, yscale, angle, kWhite, alpha);
}

// The body of a tower as every state draws it, blended with colour: the hit-flash shader while
// damage_timer is above 0, the sprite at the tower's scale and alpha, then the runner's shader.
void DrawTowerBody(twl::Frame& frame, PTObjectBase* self, int32_t colour);

// The controller's wave table: for a level of 1 to 10, the enemy_data record a spawn of that
// level initialises its enemy with (a choose over the row's kinds, or the one kind of level 1
// without a random draw), and the range of the next spawn delay.
struct WaveRow {
    // The kinds passed to choose, in order; one kind means no pick.
    const twl::Name* kinds[5];
    int count;
    double timerLow;
    double timerHigh;
};
extern const WaveRow WaveTable[10];
// The row of a level; levels outside 1 to 10 take the nearest row.
const WaveRow& WaveTable_Row(const twl::Value& level);
// The kind a spawn of the row picks, from the global enemy_data.
twl::Value WaveTable_Pick(const WaveRow& row, PTObjectBase* self, PTObjectBase* other);

} // namespace game
