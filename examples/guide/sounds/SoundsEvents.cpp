// The guide's sounds (docs/guide/sounds.md): a bounce of the default audio group played at once,
// and a tone of the group "effects", which is loaded first (its sounds lie in audiogroup1.dat
// beside the data file) and played, fading out, when the load's event says it is in. The game
// ends once the tone has stopped, or after 120 frames.

#include "script/Kit.h"

using namespace twl;
using namespace twl::literals;

namespace guide_sounds {

TWL_NAME(frames);
TWL_NAME(tone);
TWL_NAME(async_load);

TWL_FUNCTION(audio_sound_length);
TWL_FUNCTION(audio_sound_get_gain);
TWL_FUNCTION(audio_play_sound);
TWL_FUNCTION(audio_is_playing);
TWL_FUNCTION(audio_sound_gain);
TWL_FUNCTION(audio_group_load);
TWL_FUNCTION(audio_group_is_loaded);
TWL_FUNCTION(ds_map_find_value);
TWL_FUNCTION(show_debug_message);
TWL_FUNCTION(string);
TWL_FUNCTION(game_end);

// The sounds and the audio group, by their index in game.json's lists.
constexpr double kSndBounce = 0;
constexpr double kSndTone = 1;
constexpr double kEffects = 1;

void Say(PTObjectBase* self, PTObjectBase* other, const Value& text, const Value& value)
{
    Call(f_show_debug_message, self, other, "sounds: "_s + text + Call(f_string, self, other, value));
}

} // namespace guide_sounds

using namespace guide_sounds;

// 1 frames = 0; tone = -1;
// 2 show_debug_message("sounds: the bounce lasts " + string(audio_sound_length(snd_bounce)) + " s at gain " + string(audio_sound_get_gain(snd_bounce)));
// 3 var voice = audio_play_sound(snd_bounce, 1, false);
// 4 show_debug_message("sounds: the bounce plays: " + string(audio_is_playing(voice)));
// 5 show_debug_message("sounds: effects loaded at the start: " + string(audio_group_is_loaded(effects)));
// 6 audio_group_load(effects);
TWL_OBJECT_EVENT(obj_sounds_player, Create, 0)
{
    frame.Line(1);
    Set(self, n_frames, Real(0));
    Set(self, n_tone, Real(-1));
    frame.Line(2);
    Call(f_show_debug_message, self, other,
         "sounds: the bounce lasts "_s +
             Call(f_string, self, other, Call(f_audio_sound_length, self, other, Real(kSndBounce))) + " s at gain "_s +
             Call(f_string, self, other, Call(f_audio_sound_get_gain, self, other, Real(kSndBounce))));
    frame.Line(3);
    const Value voice = Call(f_audio_play_sound, self, other, Real(kSndBounce), Real(1), Bool(false));
    frame.Line(4);
    Say(self, other, "the bounce plays: "_s, Call(f_audio_is_playing, self, other, voice));
    frame.Line(5);
    Say(self, other, "effects loaded at the start: "_s, Call(f_audio_group_is_loaded, self, other, Real(kEffects)));
    frame.Line(6);
    Call(f_audio_group_load, self, other, Real(kEffects));
}

// 1 if (async_load[? "type"] == "audiogroup_load") {
// 2     show_debug_message("sounds: group " + string(async_load[? "group_id"]) + " loaded");
// 3     tone = audio_play_sound(snd_tone, 1, false);
// 4     audio_sound_gain(tone, 0, 250);
// 5 }
TWL_OBJECT_EVENT(obj_sounds_player, AsyncSaveLoad, 0)
{
    frame.Line(1);
    const Value load = Get(self, n_async_load);
    if (Call(f_ds_map_find_value, self, other, load, "type"_s) == "audiogroup_load"_s) {
        frame.Line(2);
        Call(f_show_debug_message, self, other,
             "sounds: group "_s +
                 Call(f_string, self, other, Call(f_ds_map_find_value, self, other, load, "group_id"_s)) + " loaded"_s);
        frame.Line(3);
        Set(self, n_tone, Call(f_audio_play_sound, self, other, Real(kSndTone), Real(1), Bool(false)));
        frame.Line(4);
        Call(f_audio_sound_gain, self, other, Get(self, n_tone), Real(0), Real(250));
    }
}

// 1 frames += 1;
// 2 var stopped = tone >= 0 && !audio_is_playing(tone);
// 3 if (stopped || frames == 120) { show_debug_message("sounds: the tone played to its end: " + string(stopped)); game_end(); }
TWL_OBJECT_EVENT(obj_sounds_player, Step, 0)
{
    frame.Line(1);
    Set(self, n_frames, Get(self, n_frames) + Real(1));
    frame.Line(2);
    const Value tone = Get(self, n_tone);
    const bool stopped = tone >= Real(0) && !Call(f_audio_is_playing, self, other, tone);
    frame.Line(3);
    if (stopped || Get(self, n_frames) == Real(120)) {
        Say(self, other, "the tone played to its end: "_s, Bool(stopped));
        Call(f_game_end, self, other);
    }
}
