// The guide's fonts and text library (docs/guide/text.md). The writer draws a title in a font the
// packer baked (fnt_title) with the runner's own draw_text, and below it a line of the text
// library's markup (two colours and a font of the game), typed in by a typist, which paces itself
// on the clock. The writer logs the line's size, saves frame 110 (the line typed in whole) as
// screen.png and ends on frame 120, saying whether the typist had finished.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_text {

TWL_NAME(frames);
TWL_NAME(typist);
// The text element's and the typist's methods the writer calls.
TWL_NAME(draw);
TWL_NAME(get_width);
TWL_NAME(get_height);
TWL_NAME(in);
TWL_NAME(get_state);

TWL_FUNCTION(draw_set_font);
TWL_FUNCTION(draw_set_colour);
TWL_FUNCTION(draw_text);
TWL_FUNCTION(screen_save);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

constexpr double kTitleFont = 1; // fnt_title, the second of game.json's fonts
constexpr double kWhite = 0xFFFFFF;
inline const Value& kLine = "[c_yellow]Hello[/c], [c_aqua]typeset[/c] in [fnt_title]bold[/font]!"_s;

Value Text(PTObjectBase* self, PTObjectBase* other, const Value& value)
{
    return Call(f_string, self, other, value);
}

} // namespace guide_text

using namespace guide_text;

// 1 frames = 0;
// 2 typist = typeset_typist().in(0.5, 2);
// 3 var line = typeset(kLine);
// 4 show_debug_message("text: the line is " + string(line.get_width()) + " x " + string(line.get_height()) + " pixels");
TWL_OBJECT_EVENT(obj_text_writer, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    frame.Line(2);
    Set(self, n_typist, CallMember(Call(twl_Script_typeset_typist, self, other), n_in, self, Real(0.5), Real(2)));
    frame.Line(3);
    const Value line = Call(twl_Script_typeset, self, other, kLine);
    frame.Line(4);
    Call(f_show_debug_message, self, other,
         "text: the line is "_s + Text(self, other, CallMember(line, n_get_width, self)) + " x "_s +
             Text(self, other, CallMember(line, n_get_height, self)) + " pixels"_s);
}

// 1 frames += 1;
// 2 if (frames == 120) { show_debug_message("text: the typist has finished: " + string(typist.get_state() >= 1)); game_end(); }
TWL_OBJECT_EVENT(obj_text_writer, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    if (Get(self, n_frames) == Real(120)) {
        Call(f_show_debug_message, self, other,
             "text: the typist has finished: "_s +
                 Text(self, other, Bool(CallMember(Get(self, n_typist), n_get_state, self) >= Real(1))));
        Call(f_game_end, self, other);
    }
}

// 1 draw_set_font(fnt_title); draw_set_colour(c_white); draw_text(4, 4, "Fonts and text");
// 2 typeset(kLine).draw(4, 32, typist);
// 3 if (frames == 110) screen_save("screen.png");
TWL_OBJECT_EVENT(obj_text_writer, Draw, 0)
{
    frame.Line(1);
    Call(f_draw_set_font, self, other, Real(kTitleFont));
    Call(f_draw_set_colour, self, other, Real(kWhite));
    Call(f_draw_text, self, other, Real(4), Real(4), "Fonts and text"_s);
    frame.Line(2);
    CallMember(Call(twl_Script_typeset, self, other, kLine), n_draw, self, Real(4), Real(32), Get(self, n_typist));
    frame.Line(3);
    if (Get(self, n_frames) == Real(110)) Call(f_screen_save, self, other, "screen.png"_s);
}
