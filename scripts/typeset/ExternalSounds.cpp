// External sounds: aliases by which markup and the typist's sound settings name audio assets.

#include "typeset/ModelInternal.h"

using namespace twl;
using namespace typeset;

// 1 function __typeset_get_external_sound_map() {
// 2     static _map = ds_map_create();
// 3     return _map;
// 4 }
TWL_SCRIPT(__typeset_get_external_sound_map)
{
    return MapSingleton(frame, self, other);
}

// 1 function typeset_external_sound_add(_sound, _alias) {
// 2     var _external_sound_map = __typeset_get_external_sound_map();
// 3     if (ds_map_exists(_external_sound_map, _alias)) __typeset_error("External sound alias \"", _alias, "\" already exists");
// 4     if (!audio_exists(_sound)) __typeset_error("Audio asset ", _sound, " could not be found");
// 5     _external_sound_map[? _alias] = _sound;
// 6 }
TWL_SCRIPT(typeset_external_sound_add)
{
    const Value sound = frame.Arg(0);
    const Value alias = frame.Arg(1);
    frame.Line(2);
    const Value sounds = Call(twl_Script___typeset_get_external_sound_map, self, other);
    frame.Line(3);
    if (Call(f_ds_map_exists, self, other, sounds, alias)) ReportError(self, other, kSoundAlias, alias, kAlreadyExists);
    frame.Line(4);
    if (!Call(f_audio_exists, self, other, sound)) ReportError(self, other, kAudioAsset, sound, kCouldNotBeFound);
    frame.Line(5);
    Call(f_ds_map_set, self, other, sounds, alias, sound);
    return Undefined();
}

// 1 function typeset_external_sound_remove(_alias) {
// 2     ds_map_delete(__typeset_get_external_sound_map(), _alias);
// 3 }
TWL_SCRIPT(typeset_external_sound_remove)
{
    frame.Line(2);
    Call(f_ds_map_delete, self, other, Call(twl_Script___typeset_get_external_sound_map, self, other), frame.Arg(0));
    return Undefined();
}

// 1 function typeset_external_sound_exists(_alias) {
// 2     return ds_map_exists(__typeset_get_external_sound_map(), _alias);
// 3 }
TWL_SCRIPT(typeset_external_sound_exists)
{
    frame.Line(2);
    return Call(f_ds_map_exists, self, other, Call(twl_Script___typeset_get_external_sound_map, self, other),
                frame.Arg(0));
}

// 1 (the functions above, as global method values)
TWL_GLOBAL_SCRIPT(__typeset_external_sounds)
{
    frame.Line(1);
    BindGlobals(self, {{n___typeset_get_external_sound_map, twl_Script___typeset_get_external_sound_map},
                       {n_typeset_external_sound_add, twl_Script_typeset_external_sound_add},
                       {n_typeset_external_sound_remove, twl_Script_typeset_external_sound_remove},
                       {n_typeset_external_sound_exists, twl_Script_typeset_external_sound_exists}});
    return Undefined();
}
