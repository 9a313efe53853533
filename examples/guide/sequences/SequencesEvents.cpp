// The guide's sequences (docs/guide/sequences.md): the room's assets layer "Flight" holds the
// sequence seq_fly, which plays once: a graphic track shows the ship, its position track moves it
// 120 pixels right and 30 up over the 60 frames, its rotation track turns it by 20 degrees at
// frame 30, where a message keyframe broadcasts "halfway". The watcher finds the element on the
// layer, logs its head and the broadcast, saves frame 45 as screen.png and ends the game once the
// sequence has finished.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_sequences {

TWL_NAME(frames);
TWL_NAME(flight);
TWL_NAME(event_data);

TWL_FUNCTION(layer_get_id);
TWL_FUNCTION(layer_get_all_elements);
TWL_FUNCTION(layer_get_element_type);
TWL_FUNCTION(layer_sequence_get_headpos);
TWL_FUNCTION(layer_sequence_is_finished);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(screen_save);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double kSequenceElement = 8; // layerelementtype_sequence

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

} // namespace guide_sequences

using namespace guide_sequences;

// 1 frames = 0;
// 2 flight = layer_get_all_elements(layer_get_id("Flight"))[0];
// 3 show_debug_message("sequences: the element is of type " + string(layer_get_element_type(flight)));
TWL_OBJECT_EVENT(obj_sequences_watcher, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    frame.Line(2);
    Set(self, n_flight,
        Call(f_layer_get_all_elements, self, other, Call(f_layer_get_id, self, other, "Flight"_s)).At(0));
    frame.Line(3);
    Call(f_show_debug_message, self, other,
         "sequences: the element is of type "_s +
             Text(self, other, Call(f_layer_get_element_type, self, other, Get(self, n_flight))));
}

// 1 frames += 1;
// 2 if (frames == 15 || frames == 45) show_debug_message("sequences: frame " + string(frames) + ", head at " + string(layer_sequence_get_headpos(flight)));
// 3 if (frames == 45) screen_save("screen.png");
// 4 if (layer_sequence_is_finished(flight)) { show_debug_message("sequences: finished on frame " + string(frames)); game_end(); }
TWL_OBJECT_EVENT(obj_sequences_watcher, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    const Value frames = Get(self, n_frames);
    const Value flight = Get(self, n_flight);
    frame.Line(2);
    if (frames == Real(15) || frames == Real(45))
        Call(f_show_debug_message, self, other,
             "sequences: frame "_s + Text(self, other, frames) + ", head at "_s +
                 Text(self, other, Call(f_layer_sequence_get_headpos, self, other, flight)));
    frame.Line(3);
    if (frames == Real(45)) Call(f_screen_save, self, other, "screen.png"_s);
    frame.Line(4);
    if (Call(f_layer_sequence_is_finished, self, other, flight)) {
        Call(f_show_debug_message, self, other, "sequences: finished on frame "_s + Text(self, other, frames));
        Call(f_game_end, self, other);
    }
}

// 1 show_debug_message("sequences: the broadcast \"" + event_data[? "message"] + "\" on frame " + string(frames));
TWL_OBJECT_EVENT(obj_sequences_watcher, Other, 76)
{
    frame.Line(1);
    Call(f_show_debug_message, self, other,
         "sequences: the broadcast \""_s +
             Call(f_ds_map_find_value, self, other, Get(self, n_event_data), "message"_s) + "\" on frame "_s +
             Text(self, other, Get(self, n_frames)));
}
