// The tower's events beside Create: Step and Draw run its machine's current state, the
// animation end raises the trigger the states read, and Draw End draws the health bar.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

// 1 fsm.step();
TWL_OBJECT_EVENT(obj_tower, Step, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_step, self);
}

// 1 animation_end_trigger = true;
TWL_OBJECT_EVENT(obj_tower, Other, 7)
{
    frame.Line(1);
    Set(self, n_animation_end_trigger, Bool(true));
}

// 1 fsm.draw();
TWL_OBJECT_EVENT(obj_tower, Draw, 0)
{
    frame.Line(1);
    CallMember(Get(self, n_fsm), n_draw, self);
}

// 1 var bar_y = y - sprite_height / 2 - 4;
// 2 draw_sprite_ext(31, 0, x - 16, bar_y, 32, 1, 0, 0xFFFFFF, 1);
// 3 draw_sprite_ext(3, 0, x - 15, bar_y, 30 * (hp / maxhp), 1, 0, 0xFFFFFF, 1);
// 4 draw_sprite_ext(4, 0, x - 15, bar_y, 32, 1, 0, 0xFFFFFF, 0);
TWL_OBJECT_EVENT(obj_tower, Draw, 73)
{
    frame.Line(1);
    const Value x = Get(self, n_x);
    const Value barY = Get(self, n_y) - Get(self, n_sprite_height) / Real(2) - Real(4);
    frame.Line(2);
    DrawSpriteWhite(self, Real(kSprBarFrame), Real(0), x - Real(16), barY, Real(32), Real(1), Real(0), Real(1));
    frame.Line(3);
    DrawSpriteWhite(self, Real(kSprBarFill), Real(0), x - Real(15), barY,
                    Real(30) * (Get(self, n_hp) / Get(self, n_maxhp)), Real(1), Real(0), Real(1));
    frame.Line(4);
    DrawSpriteWhite(self, Real(kSprBar), Real(0), x - Real(15), barY, Real(32), Real(1), Real(0), Real(0));
}
