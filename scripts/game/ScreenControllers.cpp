// The title and loss screens' controllers (obj_title_controller on the title room,
// obj_loss_controller on the loss room), twins: each plays its sound, fades its picture in from
// under a full-screen overlay, waits for any key or mouse button, then fades the picture and the
// master gain out together and goes to the game room. The loss controller puts the game's
// globals back to their start on the way out.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// How far the overlay and the gain move each step.
constexpr double kScreenFadeStep = 0.01;
// The key code that stands for any key, the button for any button.
constexpr double kAnyKey = 1;
constexpr double kAnyButton = -1;

// The screens' texts: the prompt, the credit line, the start of the score line and its end.
inline const Value& kPrompt = "[fnt_title][fa_center][fa_middle][#cdbeac]PRESS ANY BUTTON TO CONTINUE"_s;
inline const Value& kCredit = "[fnt_regular_small][fa_left][fa_middle][#cdbeac] MADE BY THE LANE DEFENCE TEAM"_s;
inline const Value& kScoreMarkup = "[fnt_title][fa_center][fa_middle][#cdbeac]"_s;
inline const Value& kScoreEnding = " 'MESSAGES'"_s;

// 1 alpha = 1;
// 2 fadeout = false;
// 3 audio_play_sound(sound, 0, false);
void StartScreen(Frame& frame, PTObjectBase* self, PTObjectBase* other, double sound)
{
    frame.Line(1);
    Set(self, n_alpha, Real(1));
    frame.Line(2);
    Set(self, n_fadeout, Bool(false));
    frame.Line(3);
    Call(f_audio_play_sound, self, other, Real(sound), Real(0), Bool(false));
}

// The Step event of both (the events' sources below): the fade-out's last step runs leave after
// the room change is asked for and the gain restored; the fade-in's statement is at line
// pressLine - 2, the press test at pressLine.
//
// Without audio the gain has no value, and subtracting from it would stop the game at its first
// screen change: the gain step is left out then, and the fade, the room change and the reset go on.
template <class Leave>
void StepScreen(Frame& frame, PTObjectBase* self, PTObjectBase* other, int32_t pressLine, Leave leave)
{
    frame.Line(1);
    if (Get(self, n_fadeout)) {
        frame.Line(2);
        Set(self, n_alpha, Get(self, n_alpha) + Real(kScreenFadeStep));
        frame.Line(3);
        const Value gain = Call(f_audio_get_master_gain, self, other, Real(0));
        frame.Line(4);
        if (Call(f_is_numeric, self, other, gain))
            Call(f_audio_set_master_gain, self, other, Real(0),
                 Call(f_max, self, other, Real(0), gain - Real(kScreenFadeStep)));
        frame.Line(5);
        if (Get(self, n_alpha) >= Real(1)) {
            frame.Line(6);
            Call(f_room_goto, self, other, Real(kRoomGame));
            frame.Line(7);
            Call(f_audio_stop_all, self, other);
            frame.Line(8);
            Call(f_audio_set_master_gain, self, other, Real(0), Real(1));
            leave();
        }
    } else {
        frame.Line(pressLine - 2);
        Set(self, n_alpha, Call(f_max, self, other, Real(0), Get(self, n_alpha) - Real(kScreenFadeStep)));
    }
    frame.Line(pressLine);
    if (Call(f_keyboard_check_pressed, self, other, Real(kAnyKey)) ||
        Call(f_mouse_check_button_pressed, self, other, Real(kAnyButton)))
        Set(self, n_fadeout, Bool(true));
}

// draw_text_typeset(x, y, text): no reveal limit.
void Typeset(PTObjectBase* self, PTObjectBase* other, double x, double y, const Value& text)
{
    Call(twl_Script_draw_text_typeset, self, other, Real(x), Real(y), text);
}

// draw_sprite(picture, 0, 320, 180): the screen's picture, centred on the view.
void DrawPicture(PTObjectBase* self, double picture)
{
    DrawSprite_Fast(self, int32_t(picture), 0, float(kPlayfieldWidth / 2), float(kPlayfieldHeight / 2));
}

// draw_sprite_ext(15, 0, 0, 0, 10, 5.625, 0, c_white, alpha): the 64 x 64 overlay over the
// 640 x 360 view.
void DrawOverlay(PTObjectBase* self)
{
    DrawSpriteWhite(self, Real(kSprFade), Real(0), Real(0), Real(0), Real(10), Real(5.625), Real(0),
                    Get(self, n_alpha));
}

} // namespace

// 1 alpha = 1;
// 2 fadeout = false;
// 3 audio_play_sound(1, 0, false);
TWL_OBJECT_EVENT(obj_title_controller, Create, 0)
{
    StartScreen(frame, self, other, kSndTitle);
}

//  1 if (fadeout) {
//  2     alpha += 0.01;
//  3     var gain = audio_get_master_gain(0);
//  4     if (is_numeric(gain)) audio_set_master_gain(0, max(0, gain - 0.01));
//  5     if (alpha >= 1) {
//  6         room_goto(1);
//  7         audio_stop_all();
//  8         audio_set_master_gain(0, 1);
//  9     }
// 10 } else {
// 11     alpha = max(0, alpha - 0.01);
// 12 }
// 13 if (keyboard_check_pressed(vk_anykey) || mouse_check_button_pressed(mb_any)) fadeout = true;
TWL_OBJECT_EVENT(obj_title_controller, Step, 0)
{
    StepScreen(frame, self, other, 13, [] {});
}

// 1 draw_sprite(38, 0, 320, 180);
// 2 draw_text_typeset(320, 330, "[fnt_title][fa_center][fa_middle][#cdbeac]PRESS ANY BUTTON TO CONTINUE");
// 3 draw_sprite(24, 0, 8, 20);
// 4 draw_text_typeset(96, 20, "[fnt_regular_small][fa_left][fa_middle][#cdbeac] MADE BY THE LANE DEFENCE TEAM");
// 5 draw_sprite_ext(15, 0, 0, 0, 10, 5.625, 0, c_white, alpha);
TWL_OBJECT_EVENT(obj_title_controller, Draw, 0)
{
    frame.Line(1);
    DrawPicture(self, kSprTitle);
    frame.Line(2);
    Typeset(self, other, 320, 330, kPrompt);
    frame.Line(3);
    DrawSprite_Fast(self, int32_t(kSprCredit), 0, 8, 20);
    frame.Line(4);
    Typeset(self, other, 96, 20, kCredit);
    frame.Line(5);
    DrawOverlay(self);
}

// 1 alpha = 1;
// 2 fadeout = false;
// 3 audio_play_sound(12, 0, false);
TWL_OBJECT_EVENT(obj_loss_controller, Create, 0)
{
    StartScreen(frame, self, other, kSndLossScreen);
}

//  1 if (fadeout) {
//  2     alpha += 0.01;
//  3     var gain = audio_get_master_gain(0);
//  4     if (is_numeric(gain)) audio_set_master_gain(0, max(0, gain - 0.01));
//  5     if (alpha >= 1) {
//  6         room_goto(1);
//  7         audio_stop_all();
//  8         audio_set_master_gain(0, 1);
//  9         global.gold = 200;
// 10         global.score = 0;
// 11         global.loss = false;
// 12         global.towers = [[undefined, undefined, undefined], [undefined, undefined, "scorpion"],
//                             [undefined, undefined, "scorpion"], [undefined, undefined, undefined]];
// 13     }
// 14 } else {
// 15     alpha = max(0, alpha - 0.01);
// 16 }
// 17 if (keyboard_check_pressed(vk_anykey) || mouse_check_button_pressed(mb_any)) fadeout = true;
TWL_OBJECT_EVENT(obj_loss_controller, Step, 0)
{
    StepScreen(frame, self, other, 17, [&] { SetStartOfGame(frame, 9); });
}

// 1 draw_sprite(30, 0, 320, 180);
// 2 draw_text_typeset(320, 180, "[fnt_title][fa_center][fa_middle][#cdbeac]" + string(global.score) + " 'MESSAGES'");
// 3 draw_text_typeset(320, 330, "[fnt_title][fa_center][fa_middle][#cdbeac]PRESS ANY BUTTON TO CONTINUE");
// 4 draw_sprite_ext(15, 0, 0, 0, 10, 5.625, 0, c_white, alpha);
TWL_OBJECT_EVENT(obj_loss_controller, Draw, 0)
{
    frame.Line(1);
    DrawPicture(self, kSprLoss);
    frame.Line(2);
    Typeset(self, other, 320, 180, kScoreMarkup + Call(f_string, self, other, GetGlobal(n_score)) + kScoreEnding);
    frame.Line(3);
    Typeset(self, other, 320, 330, kPrompt);
    frame.Line(4);
    DrawOverlay(self);
}
