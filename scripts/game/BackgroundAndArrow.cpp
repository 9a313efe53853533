// The playfield's backdrop (obj_background), placed by the game room: drawn behind every other
// instance, its lanes centred on y 80, 160, 240 and 320. And the weapon's shot (obj_arrow): its
// events do nothing, and its empty Draw event keeps the runner from drawing a sprite for it.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// Deeper than every other instance of the game room, which the runner draws after it.
constexpr double kBackgroundDepth = 1000;
// The backdrop's top edge: the HUD's strip lies above it.
constexpr double kBackgroundTop = 39;

} // namespace

// 1 depth = 1000;
TWL_OBJECT_EVENT(obj_background, Create, 0)
{
    frame.Line(1);
    Set(self, n_depth, Real(kBackgroundDepth));
}

// 1 draw_sprite_ext(35, 0, 0, 39, 1, 1, 0, c_white, 1);
TWL_OBJECT_EVENT(obj_background, Draw, 0)
{
    frame.Line(1);
    DrawSpriteWhite(self, Real(kSprBackground), Real(0), Real(0), Real(kBackgroundTop), Real(1), Real(1), Real(0),
                    Real(1));
}

// (nothing)
TWL_OBJECT_EVENT(obj_arrow, Create, 0)
{}

// (nothing)
TWL_OBJECT_EVENT(obj_arrow, Step, 0)
{}

// (nothing)
TWL_OBJECT_EVENT(obj_arrow, Draw, 0)
{}
