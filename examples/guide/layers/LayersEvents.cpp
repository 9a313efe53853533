// The guide's sprites, tile sets and layers (docs/guide/sprites-and-layers.md): a ship of a
// two-frame sprite flies right across a room of four layers, an opaque background colour, a
// tilemap of ground, an assets layer with a bigger ship and the instances. It reads the layers
// back, paints one tile over and saves frame 30 as screen.png, then ends itself.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_layers {

TWL_NAME(x);
TWL_NAME(hspeed);
TWL_NAME(image_index);
TWL_NAME(frames);

TWL_FUNCTION(layer_get_id);
TWL_FUNCTION(layer_get_depth);
TWL_FUNCTION(layer_background_get_id);
TWL_FUNCTION(layer_background_get_blend);
TWL_FUNCTION(layer_tilemap_get_id);
TWL_FUNCTION(layer_sprite_get_id);
TWL_FUNCTION(layer_sprite_get_index);
TWL_FUNCTION(tilemap_get);
TWL_FUNCTION(tilemap_set);
TWL_FUNCTION(tile_get_index);
TWL_FUNCTION(tile_get_mirror);
TWL_FUNCTION(screen_save);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double kStone = 3;

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

} // namespace guide_layers

using namespace guide_layers;

// 1 hspeed = 1; frames = 0;
// 2 var ground = layer_tilemap_get_id(layer_get_id("Ground"));
// 3 var cell = tilemap_get(ground, 7, 0);
// 4 show_debug_message("layers: ground tile " + string(tile_get_index(cell)) + ", mirrored " + string(tile_get_mirror(cell)));
// 5 var back = layer_background_get_id(layer_get_id("Background"));
// 6 show_debug_message("layers: background blend " + string(layer_background_get_blend(back)) + ", depth " + string(layer_get_depth(layer_get_id("Background"))));
// 7 var decor = layer_sprite_get_id(layer_get_id("Decor"), "big_ship");
// 8 show_debug_message("layers: the big ship shows frame " + string(layer_sprite_get_index(decor)));
// 9 tilemap_set(ground, kStone, 10, 0);
TWL_OBJECT_EVENT(obj_layers_ship, Create, 0)
{
    frame.Line(1);
    Set(self, n_hspeed, Real(1));
    Set(self, n_frames, Real(0));
    frame.Line(2);
    const Value ground = Call(f_layer_tilemap_get_id, self, other, Call(f_layer_get_id, self, other, "Ground"_s));
    frame.Line(3);
    const Value cell = Call(f_tilemap_get, self, other, ground, Real(7), Real(0));
    frame.Line(4);
    Call(f_show_debug_message, self, other,
         "layers: ground tile "_s + Text(self, other, Call(f_tile_get_index, self, other, cell)) + ", mirrored "_s +
             Text(self, other, Call(f_tile_get_mirror, self, other, cell)));
    frame.Line(5);
    const Value background = Call(f_layer_get_id, self, other, "Background"_s);
    const Value back = Call(f_layer_background_get_id, self, other, background);
    frame.Line(6);
    Call(f_show_debug_message, self, other,
         "layers: background blend "_s + Text(self, other, Call(f_layer_background_get_blend, self, other, back)) +
             ", depth "_s + Text(self, other, Call(f_layer_get_depth, self, other, background)));
    frame.Line(7);
    const Value decor = Call(f_layer_sprite_get_id, self, other, Call(f_layer_get_id, self, other, "Decor"_s),
                             "big_ship"_s);
    frame.Line(8);
    Call(f_show_debug_message, self, other,
         "layers: the big ship shows frame "_s + Text(self, other, Call(f_layer_sprite_get_index, self, other, decor)));
    frame.Line(9);
    Call(f_tilemap_set, self, other, ground, Real(kStone), Real(10), Real(0));
}

// 1 frames += 1;
// 2 if (frames == 30) screen_save("screen.png");
// 3 if (frames == 31) { show_debug_message("layers: the ship reached x " + string(x) + " on frame " + string(image_index)); game_end(); }
TWL_OBJECT_EVENT(obj_layers_ship, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames) == Real(30)) Call(f_screen_save, self, other, "screen.png"_s);
    frame.Line(3);
    if (Get(self, n_frames) == Real(31)) {
        Call(f_show_debug_message, self, other,
             "layers: the ship reached x "_s + Text(self, other, Get(self, n_x)) + " on frame "_s +
                 Text(self, other, Get(self, n_image_index)));
        Call(f_game_end, self, other);
    }
}
