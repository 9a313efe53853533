// A shop button (obj_button), one of the four the HUD controller makes: it sells one tower kind
// for its price. It grows while the cursor is over it, lights up when it can sell, turns red while
// the price is above the player's gold, and on "select" buys: a tower at the cursor in its
// "placing" state, the price paid at once, every button closed until that tower is placed or
// refunded.

#include "game/GameInternal.h"

using namespace twl;
using namespace game;

namespace {

// What the hover eases the scale towards, and how far each step.
constexpr double kHoverScale = 1.05;
constexpr double kHoverEasing = 0.15;
// The background is drawn at two thirds of the button's scale; the box the cursor hovers is the
// drawn one.
constexpr double kDrawnShare = 2.0 / 3.0;

// The price's markup, by whether the player can afford it.
inline const Value& kPriceAffordable = "[fnt_regular_small][fa_right][fa_middle][c_white]"_s;
inline const Value& kPriceTooHigh = "[fnt_regular_small][fa_right][fa_middle][c_red]"_s;

} // namespace

// 1 function(kind) {
// 2     if (kind == "scorpion") { type = kind; cost = 50; }
// 3     if (kind == "ballista") { type = kind; cost = 100; }
// 4     if (kind == "catapault") { type = kind; cost = 40; }
// 5     if (kind == "onager") { type = kind; cost = 80; }
// 6 }
TWL_SCRIPT(obj_button_Create_0_initialise)
{
    const Value kind = frame.Arg(0);
    const struct {
        const Value& kind;
        double cost;
    } prices[] = {{kScorpion, 50}, {kBallista, 100}, {kCatapault, 40}, {kOnager, 80}};
    int32_t line = 2;
    for (const auto& price : prices) {
        frame.Line(line++);
        if (kind == price.kind) {
            Set(self, n_type, kind);
            Set(self, n_cost, Real(price.cost));
        }
    }
    return Undefined();
}

// 1 function() {
// 2     var tower = instance_create_depth(input_cursor_x(), input_cursor_y(), 0, obj_tower);
// 3     tower.initialise(variable_struct_get(global.tower_data, type));
// 4     tower.fsm.change("placing");
// 5     global.gold -= cost;
// 6     with (obj_button) available = false;
// 7 }
TWL_SCRIPT(obj_button_Create_0_on_click)
{
    frame.Line(2);
    const Value tower = Call(f_instance_create_depth, self, other, CursorX(self, other), CursorY(self, other), Real(0),
                             Real(kObjTower));
    frame.Line(3);
    CallMember(tower, n_initialise, self,
               Call(f_variable_struct_get, self, other, GetGlobal(n_tower_data), Get(self, n_type)));
    frame.Line(4);
    CallMember(Get(tower, n_fsm), n_change, self, kPlacing);
    frame.Line(5);
    SetGlobal(n_gold, GetGlobal(n_gold) - Get(self, n_cost));
    frame.Line(6);
    With(Real(kObjButton), self, other, [&] { Set(self, n_available, Bool(false)); });
    return Undefined();
}

// 1 hover = false;
// 2 cost = undefined;
// 3 available = true;
// 4 type = undefined;
// 5 scale = 1;
// 6 alpha = 1;
// 7 initialise = function(kind) { ... };
// 8 on_click = function() { ... };
TWL_OBJECT_EVENT(obj_button, Create, 0)
{
    frame.Line(1);
    Set(self, n_hover, Bool(false));
    frame.Line(2);
    Set(self, n_cost, Undefined());
    frame.Line(3);
    Set(self, n_available, Bool(true));
    frame.Line(4);
    Set(self, n_type, Undefined());
    frame.Line(5);
    Set(self, n_scale, Real(1));
    frame.Line(6);
    Set(self, n_alpha, Real(1));
    frame.Line(7);
    Set(self, n_initialise, Method(twl_Script_obj_button_Create_0_initialise, self));
    frame.Line(8);
    Set(self, n_on_click, Method(twl_Script_obj_button_Create_0_on_click, self));
}

//  1 var cursor_x = input_cursor_x(), cursor_y = input_cursor_y();
//  2 var w = sprite_width * scale * 2 / 3, h = sprite_height * scale * 2 / 3;
//  3 hover = point_in_rectangle(cursor_x, cursor_y, x - w / 2, y - h / 2, x + w / 2, y + h / 2);
//  4 if (hover) {
//  5     scale = lerp(scale, 1.05, 0.15);
//  6     if (available) colour = 16777215;
//  7 } else {
//  8     scale = lerp(scale, 1, 0.15);
//  9     colour = undefined;
// 10 }
// 11 if (hover && input_check_pressed("select") && available && global.gold >= cost) on_click();
// 12 if (cost > global.gold) colour = 255;
//
// Line 2: the box is the background as Draw draws it, two thirds of the scaled sprite; a box of
// the whole scaled sprite would reach 8 pixels past the drawn button, into the placement grid's
// first row, where a click would buy a tower and place it at once.
TWL_OBJECT_EVENT(obj_button, Step, 0)
{
    frame.Line(1);
    const Value cursorX = CursorX(self, other);
    const Value cursorY = CursorY(self, other);
    frame.Line(2);
    const Value scale = Get(self, n_scale);
    const Value halfWidth = Get(self, n_sprite_width) * scale * Real(kDrawnShare) / Real(2);
    const Value halfHeight = Get(self, n_sprite_height) * scale * Real(kDrawnShare) / Real(2);
    frame.Line(3);
    const Value x = Get(self, n_x);
    const Value y = Get(self, n_y);
    Set(self, n_hover,
        Call(f_point_in_rectangle, self, other, cursorX, cursorY, x - halfWidth, y - halfHeight, x + halfWidth,
             y + halfHeight));
    frame.Line(4);
    if (Get(self, n_hover)) {
        frame.Line(5);
        Set(self, n_scale, Call(f_lerp, self, other, scale, Real(kHoverScale), Real(kHoverEasing)));
        frame.Line(6);
        if (Get(self, n_available)) Set(self, n_colour, Real(kHighlight));
    } else {
        frame.Line(8);
        Set(self, n_scale, Call(f_lerp, self, other, scale, Real(1), Real(kHoverEasing)));
        frame.Line(9);
        Set(self, n_colour, Undefined());
    }
    frame.Line(11);
    if (Get(self, n_hover) && Call(twl_Script_input_check_pressed, self, other, kSelect) && Get(self, n_available) &&
        GetGlobal(n_gold) >= Get(self, n_cost))
        CallMethod(Get(self, n_on_click), self, other);
    frame.Line(12);
    if (Get(self, n_cost) > GetGlobal(n_gold)) Set(self, n_colour, Real(kRed));
}

// 1 var s = scale * 2 / 3;
// 2 draw_sprite_ext(sprite_index, image_index, x, y, s, s, 0, c_white, alpha);
// 3 if (colour != undefined) {
// 4     if (colour == 16777215) { shader_set(5); draw_sprite_ext(sprite_index, image_index, x, y, s, s, 0, c_white, alpha * 0.5); shader_reset(); }
// 5     else draw_sprite_ext(sprite_index, image_index, x, y, s, s, 0, colour, alpha * 0.25);
// 6 }
// 7 draw_sprite_ext(asset_get_index("spr_" + type + "_shop"), 0, x, y, 1, 1, 0, c_white, alpha);
// 8 draw_text_typeset(x - sprite_width / 2 + 4, y, (cost > global.gold ? "[fnt_regular_small][fa_right][fa_middle][c_red]" : "[fnt_regular_small][fa_right][fa_middle][c_white]") + string(cost));
TWL_OBJECT_EVENT(obj_button, Draw, 0)
{
    frame.Line(1);
    const Value drawn = Get(self, n_scale) * Real(kDrawnShare);
    const Value sprite = Get(self, n_sprite_index);
    const Value subimage = Get(self, n_image_index);
    const Value x = Get(self, n_x);
    const Value y = Get(self, n_y);
    const Value alpha = Get(self, n_alpha);
    frame.Line(2);
    DrawSpriteWhite(self, sprite, subimage, x, y, drawn, drawn, Real(0), alpha);
    frame.Line(3);
    const Value colour = Get(self, n_colour);
    if (!colour.IsUndefined()) {
        frame.Line(4);
        if (colour == Real(kHighlight)) {
            ShaderSet_Fast(kShdHighlight);
            DrawSpriteWhite(self, sprite, subimage, x, y, drawn, drawn, Real(0), alpha * Real(0.5));
            ShaderReset_Fast();
        } else {
            frame.Line(5);
            DrawSpriteBlended(self, sprite, subimage, x, y, drawn, drawn, Real(0), colour.ToInt32(),
                              alpha * Real(0.25));
        }
    }
    frame.Line(7);
    const Value icon = Call(f_asset_get_index, self, other, kSpritePrefix + Get(self, n_type) + kShopEnding);
    DrawSpriteWhite(self, icon, Real(0), x, y, Real(1), Real(1), Real(0), alpha);
    frame.Line(8);
    const Value cost = Get(self, n_cost);
    const Value& markup = cost > GetGlobal(n_gold) ? kPriceTooHigh : kPriceAffordable;
    Call(twl_Script_draw_text_typeset, self, other, x - Get(self, n_sprite_width) / Real(2) + Real(4), y,
         markup + Call(f_string, self, other, cost));
}
