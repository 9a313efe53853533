// The game controller (obj_controller), placed by the game room: it places the two start towers
// and plays the music, raises the level every 1,200 steps up to 10, spawns an enemy in a random
// lane whenever its timer runs out (the kind and the next delay by the wave table), and after a
// loss fades the screen out and goes to the loss room.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

// One row per level; a kind listed twice is twice as likely.
const WaveRow game::WaveTable[10] = {
    {{&n_grunt}, 1, 180, 240},
    {{&n_grunt, &n_mule, &n_grunt}, 3, 175, 235},
    {{&n_grunt, &n_mule}, 2, 170, 230},
    {{&n_grunt, &n_mule, &n_grunt, &n_mule, &n_brute}, 5, 165, 225},
    {{&n_grunt, &n_mule, &n_mule, &n_brute}, 4, 160, 220},
    {{&n_grunt, &n_mule, &n_brute}, 3, 150, 210},
    {{&n_grunt, &n_mule, &n_brute, &n_mule, &n_brute}, 5, 140, 200},
    {{&n_mule, &n_brute, &n_mule, &n_brute}, 4, 115, 175},
    {{&n_mule, &n_brute, &n_brute}, 3, 90, 150},
    {{&n_mule, &n_brute, &n_brute}, 3, 50, 100},
};

const WaveRow& game::WaveTable_Row(const Value& level)
{
    const int32_t row = level.ToInt32();
    return WaveTable[row < 1 ? 0 : row > 10 ? 9 : row - 1];
}

Value game::WaveTable_Pick(const WaveRow& row, PTObjectBase* self, PTObjectBase* other)
{
    const Value kinds = GetGlobal(n_enemy_data);
    Value k[5];
    for (int i = 0; i < row.count; ++i) k[i] = Get(kinds, *row.kinds[i]);
    switch (row.count) {
    case 1:
        return k[0];
    case 2:
        return Call(f_choose, self, other, k[0], k[1]);
    case 3:
        return Call(f_choose, self, other, k[0], k[1], k[2]);
    case 4:
        return Call(f_choose, self, other, k[0], k[1], k[2], k[3]);
    default:
        return Call(f_choose, self, other, k[0], k[1], k[2], k[3], k[4]);
    }
}

// 1 randomise();
// 2 fade_alpha = 0;
// 3 var tower = instance_create_depth(200, 240, 0, obj_tower);
// 4 tower.initialise(global.tower_data.scorpion);
// 5 tower = instance_create_depth(200, 160, 0, obj_tower);
// 6 tower.initialise(global.tower_data.scorpion);
// 7 level = 1; level_timer = 0; timer = 30;
// 8 audio_play_sound(10, 0, true);
TWL_OBJECT_EVENT(obj_controller, Create, 0)
{
    frame.Line(1);
    Call(f_randomise, self, other);
    frame.Line(2);
    Set(self, n_fade_alpha, Real(0));
    frame.Line(3);
    Value tower = Call(f_instance_create_depth, self, other, Real(200), Real(240), Real(0), Real(kObjTower));
    frame.Line(4);
    CallMember(tower, n_initialise, self, Get(GetGlobal(n_tower_data), n_scorpion));
    frame.Line(5);
    tower = Call(f_instance_create_depth, self, other, Real(200), Real(160), Real(0), Real(kObjTower));
    frame.Line(6);
    CallMember(tower, n_initialise, self, Get(GetGlobal(n_tower_data), n_scorpion));
    frame.Line(7);
    Set(self, n_level, Real(1));
    Set(self, n_level_timer, Real(0));
    Set(self, n_timer, Real(30));
    frame.Line(8);
    Call(f_audio_play_sound, self, other, Real(kSndMusic), Real(0), Bool(true));
}

//  1 level_timer += 1;
//  2 if (level_timer >= 1200) {
//  3     level = min(level + 1, 10);
//  4     level_timer = 0;
//  5 }
//  6 timer -= 1;
//  7 if (timer == 0) {
//  8     var lane = choose(80, 160, 240, 320);
//  9     var enemy = instance_create_depth(640, lane, 0, obj_enemy);
// 10     var row = WaveTable[level - 1];   (a constant row: kinds, low, high)
// 11     enemy.initialise(array_length(row.kinds) == 1 ? row.kinds[0] : script_execute_ext(choose, row.kinds));
// 12     timer = irandom_range(row.low, row.high);
// 13 }
// 14 if (global.loss) {
// 15     fade_alpha += 0.01;
// 16     if (fade_alpha >= 1) room_goto(2);
// 17 }
TWL_OBJECT_EVENT(obj_controller, Step, 0)
{
    frame.Line(1);
    Set(self, n_level_timer, Get(self, n_level_timer) + Real(1));
    frame.Line(2);
    if (Get(self, n_level_timer) >= Real(1200)) {
        frame.Line(3);
        Set(self, n_level, Call(f_min, self, other, Get(self, n_level) + Real(1), Real(10)));
        frame.Line(4);
        Set(self, n_level_timer, Real(0));
    }
    frame.Line(6);
    Set(self, n_timer, Get(self, n_timer) - Real(1));
    frame.Line(7);
    if (Get(self, n_timer) == Real(0)) {
        frame.Line(8);
        const Value lane = Call(f_choose, self, other, Real(80), Real(160), Real(240), Real(320));
        frame.Line(9);
        const Value enemy = Call(f_instance_create_depth, self, other, Real(kPlayfieldWidth), lane, Real(0),
                                 Real(kObjEnemy));
        frame.Line(10);
        const WaveRow& row = WaveTable_Row(Get(self, n_level));
        frame.Line(11);
        CallMember(enemy, n_initialise, self, WaveTable_Pick(row, self, other));
        frame.Line(12);
        Set(self, n_timer, Call(f_irandom_range, self, other, Real(row.timerLow), Real(row.timerHigh)));
    }
    frame.Line(14);
    if (GetGlobal(n_loss)) {
        frame.Line(15);
        Set(self, n_fade_alpha, Get(self, n_fade_alpha) + Real(0.01));
        frame.Line(16);
        if (Get(self, n_fade_alpha) >= Real(1)) Call(f_room_goto, self, other, Real(kRoomLoss));
    }
}

// 1 draw_sprite_ext(15, 0, 0, 0, 10, 5.625, 0, 0xFFFFFFFF, fade_alpha);
TWL_OBJECT_EVENT(obj_controller, Draw, 73)
{
    frame.Line(1);
    DrawSpriteWhite(self, Real(kSprFade), Real(0), Real(0), Real(0), Real(10), Real(5.625), Real(0),
                    Get(self, n_fade_alpha));
}
