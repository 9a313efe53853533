// The camera (obj_camera), placed by the game room: the player leaves the game through it with
// the "cancel" verb. It moves no view and draws nothing; its empty Draw event keeps the runner from
// drawing its sprite.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

// (nothing)
TWL_OBJECT_EVENT(obj_camera, Create, 0)
{}

// 1 if (input_check_pressed("cancel")) game_end();
//
// Only the press ends the game: an Escape held since before the room started is no press.
TWL_OBJECT_EVENT(obj_camera, Step, 0)
{
    frame.Line(1);
    if (Call(twl_Script_input_check_pressed, self, other, kCancel)) Call(f_game_end, self, other);
}

// (nothing)
TWL_OBJECT_EVENT(obj_camera, Draw, 72)
{}

// (nothing)
TWL_OBJECT_EVENT(obj_camera, Draw, 0)
{}
