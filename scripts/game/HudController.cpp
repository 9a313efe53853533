// The heads-up display (obj_ui_controller), placed by the game room: it makes the four shop
// buttons along the top edge when the room starts, and draws the gold counter at the top left and
// the score counter at the top right, each a panel, an icon and the number.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// The counters' markup: the regular font, left-aligned on x, centred on y.
inline const Value& kCounterMarkup = "[fnt_regular][fa_left][fa_middle]"_s;

// The buttons' row: the first's x, the step between them, their y.
constexpr double kFirstButtonX = 160;
constexpr double kButtonStep = 64;
constexpr double kButtonY = 20;

// One counter: the panel stretched at panelX (at the line), the icon at panelX - 32 (the next
// line), the number at panelX - 16, all on y 20.
void DrawCounterBack(Frame& frame, int32_t line, PTObjectBase* self, double panelX, double icon)
{
    frame.Line(line);
    DrawSpriteWhite(self, Real(kSprPanel), Real(0), Real(panelX), Real(kButtonY), Real(2), Real(2.0 / 3.0), Real(0),
                    Real(1));
    frame.Line(line + 1);
    DrawSprite_Fast(self, int32_t(icon), 0, float(panelX - 32), float(kButtonY));
}

void DrawCounterNumber(PTObjectBase* self, PTObjectBase* other, double panelX, const Value& number)
{
    Call(twl_Script_draw_text_typeset, self, other, Real(panelX - 16), Real(kButtonY),
         kCounterMarkup + Call(f_string, self, other, number));
}

} // namespace

// 1 instance_create_depth(160, 20, 0, obj_button).initialise("scorpion");
// 2 instance_create_depth(224, 20, 0, obj_button).initialise("ballista");
// 3 instance_create_depth(288, 20, 0, obj_button).initialise("catapault");
// 4 instance_create_depth(352, 20, 0, obj_button).initialise("onager");
TWL_OBJECT_EVENT(obj_ui_controller, Create, 0)
{
    const Value* kinds[] = {&kScorpion, &kBallista, &kCatapault, &kOnager};
    for (int32_t i = 0; i < 4; ++i) {
        frame.Line(i + 1);
        const Value button = Call(f_instance_create_depth, self, other, Real(kFirstButtonX + kButtonStep * i),
                                  Real(kButtonY), Real(0), Real(kObjButton));
        CallMember(button, n_initialise, self, *kinds[i]);
    }
}

// (nothing)
TWL_OBJECT_EVENT(obj_ui_controller, Step, 0)
{}

// 1 draw_sprite_ext(22, 0, 52, 20, 2, 2 / 3, 0, c_white, 1);
// 2 draw_sprite(10, 0, 20, 20);
// 3 draw_sprite_ext(22, 0, 588, 20, 2, 2 / 3, 0, c_white, 1);
// 4 draw_sprite(37, 0, 556, 20);
// 5 draw_text_typeset(36, 20, "[fnt_regular][fa_left][fa_middle]" + string(global.gold));
// 6 draw_text_typeset(572, 20, "[fnt_regular][fa_left][fa_middle]" + string(global.score));
TWL_OBJECT_EVENT(obj_ui_controller, Draw, 0)
{
    DrawCounterBack(frame, 1, self, 52, kSprGoldIcon);
    DrawCounterBack(frame, 3, self, 588, kSprScoreIcon);
    frame.Line(5);
    DrawCounterNumber(self, other, 52, GetGlobal(n_gold));
    frame.Line(6);
    DrawCounterNumber(self, other, 588, GetGlobal(n_score));
}
