/*
 * Gives scripts access to sequences, their tracks and their keyframes through handlers that
 * RegisterSequenceFunctions puts in the function table. A handler writes a preset result first,
 * then checks the argument count, then resolves what it was given, and only after that replaces
 * the preset with an answer. Shared templates carry this path for the plain getters and setters,
 * with a lambda supplying the step that differs. Track ids from the list getters can be passed
 * back to the track getters, so a script walks a track tree one level at a time.
 */
#include "asset/SequenceBuiltins.h"

#include <string>
#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/AnimCurve.h"
#include "lib/DsMap.h"
#include "lib/SequenceBase.h"
#include "sequence/KeyData.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceArgument.h"
#include "sequence/SequenceControl.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"

// Every built-in presets -1 (the track's keyframe count and sub-tracks 0), which a missing
// sequence or track leaves; misuse raises.

namespace {

// Raises the caller's whole text when the count differs. The caller must return on false, because
// its arguments have not been checked and reading them could run past the end of args.
bool CountIs(int argc, int expected, const char* text)
{
    if (argc == expected) return true;
    Error_RaiseMessage(text);
    return false;
}

// As CountIs, but builds the text from the function name. The string is put together only on a
// mismatch, since the || stops at a correct count; the comma expression raises and then yields
// false.
bool CountIsNamed(int argc, int expected, const char* name)
{
    return argc == expected ||
           (Error_RaiseMessage((std::string(name) + "() - wrong number of arguments").c_str()), false);
}

// A struct of the track kind gives itself, any other struct none, anything else a track id.
CSequenceBaseTrack* TrackArgument(const RValue& value)
{
    // The kind is compared before the cast because a struct value can hold an object of another
    // class. A struct that is not a track ends here as null and is never tried as an id.
    if (value.Kind() == VALUE_OBJECT) {
        PTObjectBase* object = value.AsObject();
        return object != nullptr && object->m_kind == OBJECT_KIND_SEQUENCE_TRACK
                   ? static_cast<CSequenceBaseTrack*>(object)
                   : nullptr;
    }
    // PTGetInt32 takes an argument array and a position, so the single value is passed as an array
    // of one.
    return TrackIdHash_Get(PTGetInt32(&value, 0));
}

// Turns a list of numbers into a script array. An empty list gives an empty array, which a script
// can tell apart from the preset left by a missing sequence or track.
void RealArray(RValue* result, const std::vector<double>& values)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    // The result takes the array before it grows, so a failed growth still leaves the script a
    // valid value.
    RValue_MakeArray(result, array);
    if (!Array_Grow(array, int64_t(values.size()))) return; // raised: the array stays empty
    for (size_t i = 0; i < values.size(); ++i) array->m_items[i].SetReal(values[i]);
}

// Collects the ids of one level only: it follows m_next from the first sibling and does not go
// down into sub-tracks. A null first track gives an empty list.
std::vector<double> TrackIds(const CSequenceBaseTrack* first)
{
    std::vector<double> ids;
    for (const CSequenceBaseTrack* track = first; track; track = track->m_next) ids.push_back(track->m_id);
    return ids;
}

// A one-argument getter on a sequence.
template <typename Get>
void SequenceGetter(RValue* result, int argc, const RValue* args, const char* name, Get get)
{
    // The preset is written before anything can fail, so both a wrong count and a missing sequence
    // leave -1. The callback runs only with an existing sequence and overwrites the preset.
    RValue_MakeReal(result, -1.0);
    if (!CountIsNamed(argc, 1, name)) return;
    if (CSequence* sequence = Sequence_FromArgument(args[0])) get(*sequence);
}

// The two-argument counterpart of SequenceGetter. The callback reads args[1] itself, which is
// within bounds because it runs only after the count was found to be 2. The result stays -1 even
// when the value was set.
template <typename Set>
void SequenceSetter(RValue* result, int argc, const RValue* args, const char* name, Set set)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIsNamed(argc, 2, name)) return;
    if (CSequence* sequence = Sequence_FromArgument(args[0])) set(*sequence);
}

// The track form of SequenceGetter. The preset is a parameter because callers differ: a missing
// track has 0 keyframes, for example, but its type is -1.
template <typename Get>
void TrackGetter(RValue* result, int argc, const RValue* args, const char* name, double preset, Get get)
{
    RValue_MakeReal(result, preset);
    if (!CountIsNamed(argc, 1, name)) return;
    if (CSequenceBaseTrack* track = TrackArgument(args[0])) get(*track);
}

// Gives a stored name as a string result. When the has flag is false the script receives an empty
// string, so an unnamed sequence or track differs from a missing one, which leaves -1.
void String(RValue* result, const std::string& text, bool has)
{
    RValue_MakeString(result, has ? text.c_str() : "");
}

// Takes no arguments and returns the new sequence as a struct, not as an id. A failed creation
// raises and leaves -1.
TWL_BUILTIN(F_SequenceCreate)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIsNamed(argc, 0, "sequence_create")) return;
    CSequence* sequence = Sequence_Create();
    if (sequence == nullptr) {
        Error_RaiseMessage("sequence_create() - could not create new sequence");
        return;
    }
    RValue_MakeObject(result, sequence);
}

TWL_BUILTIN(F_SequenceDestroy)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "sequence_destroy() - requires a sequence ID or object")) return;
    CSequence* sequence = Sequence_FromArgument(args[0]);
    // The null test has to come before m_fromGameData is read. Unlike the getters, this function
    // treats a missing sequence as misuse and raises.
    if (sequence == nullptr) {
        Error_RaiseMessage("sequence_destroy() - specified sequence not valid");
        return;
    }
    // Only sequences made at run time may be destroyed; one that came with the game data is
    // refused and stays as it was.
    if (sequence->m_fromGameData) {
        Error_RaiseMessage("sequence_destroy() - can't delete a sequence created in the IDE");
        return;
    }
    // The result is still -1 after a successful destroy, so a script cannot use it to tell success
    // from failure.
    Sequence_Destroy(sequence);
}

TWL_BUILTIN(F_SequenceExists)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "sequence_exists() - requires a sequence ID or struct")) return;
    // Does its own lookup so that a bad argument answers 0 instead of raising. A struct must be of
    // the sequence kind before the cast, and must then also pass Sequence_IsValidObject; a null
    // object or another kind gives 0. The preset -1 remains only for a wrong argument count.
    if (args[0].Kind() == VALUE_OBJECT) {
        const PTObjectBase* object = args[0].AsObject();
        const bool live = object != nullptr && object->m_kind == OBJECT_KIND_SEQUENCE &&
                          Sequence_IsValidObject(static_cast<const CSequence*>(object));
        RValue_MakeReal(result, live ? 1.0 : 0.0);
        return;
    }
    RValue_MakeReal(result, Sequence_Get(PTGetInt32(args, 0)) != nullptr ? 1.0 : 0.0);
}

// Returns the sequence as a struct. A sequence that cannot be found raises here, while
// sequence_get_length and the other plain getters just return -1.
TWL_BUILTIN(F_SequenceGet)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "sequence_get() - requires a sequence ID")) return;
    CSequence* sequence = Sequence_FromArgument(args[0]);
    if (sequence == nullptr) {
        Error_RaiseMessage("sequence_get() - specified sequence not valid");
        return;
    }
    RValue_MakeObject(result, sequence);
}

TWL_BUILTIN(F_SequenceGetName)
{
    SequenceGetter(result, argc, args, "sequence_get_name",
                   [&](CSequence& s) { String(result, s.m_name, s.m_hasName); });
}

TWL_BUILTIN(F_SequenceGetLength)
{
    SequenceGetter(result, argc, args, "sequence_get_length",
                   [&](CSequence& s) { RValue_MakeReal(result, s.m_length); });
}

TWL_BUILTIN(F_SequenceGetFps)
{
    SequenceGetter(result, argc, args, "sequence_get_fps",
                   [&](CSequence& s) { RValue_MakeReal(result, s.m_playbackSpeed); });
}

TWL_BUILTIN(F_SequenceGetLoopmode)
{
    SequenceGetter(result, argc, args, "sequence_get_loopmode",
                   [&](CSequence& s) { RValue_MakeReal(result, s.m_loopMode); });
}

TWL_BUILTIN(F_SequenceGetTracks)
{
    // The array holds the ids of the top-level tracks; sequence_track_get_tracks gives the level
    // below any of them.
    SequenceGetter(result, argc, args, "sequence_get_tracks",
                   [&](CSequence& s) { RealArray(result, TrackIds(s.m_firstTrack)); });
}

TWL_BUILTIN(F_SequenceGetObjects)
{
    SequenceGetter(result, argc, args, "sequence_get_objects", [&](CSequence& s) {
        const std::vector<int32_t> objects = Sequence_GetObjects(&s);
        // The 32-bit object indices are widened to double because RealArray stores reals.
        RealArray(result, std::vector<double>(objects.begin(), objects.end()));
    });
}

TWL_BUILTIN(F_SequenceName)
{
    SequenceSetter(result, argc, args, "sequence_name", [&](CSequence& s) {
        s.m_name = PTGetString(args, 1);
        // The flag must be set together with the text: sequence_get_name returns an empty string
        // while m_hasName is false, whatever m_name holds.
        s.m_hasName = true;
    });
}

TWL_BUILTIN(F_SequenceLength)
{
    SequenceSetter(result, argc, args, "sequence_length", [&](CSequence& s) {
        const int32_t length = PTGetInt32(args, 1);
        // A negative length becomes 0: -5 is stored as 0 and 120 as 120.
        s.m_length = float(length < 0 ? 0 : length);
    });
}

TWL_BUILTIN(F_SequenceFps)
{
    SequenceSetter(result, argc, args, "sequence_fps", [&](CSequence& s) {
        const double speed = PTGetReal(args, 1);
        // Written as a test for greater than zero so that a value that is not a number also fails
        // it and becomes 0, as negative speeds do.
        s.m_playbackSpeed = speed > 0.0 ? float(speed) : 0.0f;
    });
}

TWL_BUILTIN(F_SequenceLoopmode)
{
    SequenceSetter(result, argc, args, "sequence_loopmode", [&](CSequence& s) { s.m_loopMode = PTGetInt32(args, 1); });
}

TWL_BUILTIN(F_SequenceTrackGetName)
{
    TrackGetter(result, argc, args, "sequence_track_get_name", -1.0,
                [&](CSequenceBaseTrack& t) { String(result, t.m_name, t.m_hasName); });
}

TWL_BUILTIN(F_SequenceTrackGetType)
{
    TrackGetter(result, argc, args, "sequence_track_get_type", -1.0,
                [&](CSequenceBaseTrack& t) { RValue_MakeReal(result, t.m_type); });
}

TWL_BUILTIN(F_SequenceTrackGetNumkeyframes)
{
    TrackGetter(result, argc, args, "sequence_track_get_numkeyframes", 0.0,
                [&](CSequenceBaseTrack& t) { RValue_MakeReal(result, t.GetNumKeyframes()); });
}

TWL_BUILTIN(F_SequenceTrackGetTracks)
{
    // The preset here is the number 0, not an empty array. A script gets an array only when the
    // track exists; a track without sub-tracks gives an empty one.
    TrackGetter(result, argc, args, "sequence_track_get_tracks", 0.0,
                [&](CSequenceBaseTrack& t) { RealArray(result, TrackIds(t.FirstSubTrack())); });
}

TWL_BUILTIN(F_SequenceTrackGetAnimcurves)
{
    TrackGetter(result, argc, args, "sequence_track_get_animcurves", -1.0, [&](CSequenceBaseTrack& t) {
        std::vector<double> indices;
        // An empty entry gives -1 instead of being skipped, so positions in the array match
        // positions in the track's list of curves.
        for (const CAnimCurve* curve : t.EmbeddedCurves()) indices.push_back(curve ? curve->m_slotIndex : -1);
        RealArray(result, indices);
    });
}

// The index a real key's curve has: the table's slot it names when that slot is filled, or the
// slot of the embedded curve when the track holds it; -1 otherwise.
double CurveIndexOf(const CSequenceBaseTrack& track, const CCurveTrackKey& key)
{
    // An index alone is not enough: the slot may have been emptied since the key was set, and then
    // -1 is returned so the script gets no index of a curve that is gone.
    if (!key.m_curveEmbedded) return key.m_curveIndex != -1 && AnimCurve_Get(key.m_curveIndex) ? key.m_curveIndex : -1;
    // The embedded curve is found by comparing addresses, and the slot is read from the track's
    // own entry. The key's pointer is only compared here, never followed.
    for (const CAnimCurve* curve : track.EmbeddedCurves())
        if (curve != nullptr && curve == key.m_embeddedCurve) return curve->m_slotIndex;
    return -1;
}

// The entries of the track's type, read from the keyframe's first channel.
void AddKeyEntries(int32_t map, const CSequenceBaseTrack& track, const CTrackKeyBase& key)
{
    // Each static_cast relies on Kind() naming the real class of the key, so a new kind needs a
    // case whose cast matches it. Kinds without a case, such as the message and moment events, add
    // nothing to the map.
    switch (key.Kind()) {
    case KeyDataKind::Graphic:
        DsMapAddReal(map, "sprite_index", static_cast<const CGraphicTrackKey&>(key).m_spriteIndex);
        break;
    case KeyDataKind::Audio: {
        const auto& audio = static_cast<const CAudioTrackKey&>(key);
        DsMapAddReal(map, "sound_index", audio.m_soundIndex);
        DsMapAddReal(map, "emitter_index", audio.m_emitterIndex);
        DsMapAddReal(map, "mode", audio.m_playbackMode);
        break;
    }
    case KeyDataKind::Real: {
        const auto& real = static_cast<const CRealTrackKey&>(key);
        DsMapAddReal(map, "value", real.m_value);
        // A key without a curve still gets the entry, as -1, so a script can read curve_index
        // without first testing that it is there.
        DsMapAddReal(map, "curve_index", real.HasCurve() ? CurveIndexOf(track, real) : -1.0);
        break;
    }
    case KeyDataKind::Colour:
        DsMapAddReal(map, "value", static_cast<const CColorTrackKey&>(key).m_colour);
        break;
    case KeyDataKind::Bool:
        DsMapAddReal(map, "value", static_cast<const CBoolTrackKey&>(key).m_value ? 1.0 : 0.0);
        break;
    case KeyDataKind::String: {
        const auto& text = static_cast<const CStringTrackKey&>(key);
        DsMapAddStringString(map, "value", text.m_hasValue ? text.m_value.c_str() : "");
        break;
    }
    case KeyDataKind::Sequence:
        DsMapAddReal(map, "sequence_index", static_cast<const CSequenceTrackKey&>(key).m_sequenceIndex);
        break;
    case KeyDataKind::Instance:
        DsMapAddReal(map, "object_index", static_cast<const CInstanceTrackKey&>(key).m_objectIndex);
        break;
    case KeyDataKind::Text: {
        const auto& text = static_cast<const CTextTrackKey&>(key);
        DsMapAddStringString(map, "text", text.m_hasText ? text.m_text.c_str() : "");
        DsMapAddReal(map, "wrap", text.m_wrap ? 1.0 : 0.0);
        // Both alignments share one number: bits 8 to 15 hold the vertical one and bits 0 to 7 the
        // horizontal one. An alignment of 0x0201 gives alignmentV 2 and alignmentH 1.
        DsMapAddReal(map, "alignmentV", (text.m_alignment >> 8) & 0xFF);
        DsMapAddReal(map, "alignmentH", text.m_alignment & 0xFF);
        DsMapAddReal(map, "font_index", text.m_fontIndex);
        break;
    }
    default:
        break;
    }
}

TWL_BUILTIN(F_SequenceTrackGetKeyframe)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIsNamed(argc, 2, "sequence_track_get_keyframe")) return;
    CSequenceBaseTrack* track = TrackArgument(args[0]);
    const int32_t index = PTGetInt32(args, 1);
    // A missing track and a negative index leave -1 without raising. The index must be known to be
    // non-negative before the conversion to size_t below, where -1 would become a huge number.
    if (track == nullptr || index < 0) return;
    const int32_t type = track->m_type;
    // Tracks of these types give no keyframe map, whatever their keyframe count is.
    if ((type >= TRACK_CLIPMASK && type <= TRACK_SPRITE_FRAMES) || type == 15 || type == 16) return;
    if (index >= track->GetNumKeyframes()) return;
    const CKeyframeStore* store = track->ResolveKeyframeStore();
    // The index is checked again against the resolved store, which can be null, because this
    // vector is what is really indexed.
    const CKeyframe* keyframe = store && size_t(index) < store->Keyframes().size() ? store->Keyframes()[size_t(index)]
                                                                                   : nullptr;
    if (keyframe == nullptr) return;
    // The four entries are passed as a name, a number and a string each, with a null string for
    // numeric values. The count 4 must match the number of groups that follow it.
    const int32_t map = CreateDsMap(4, "key", double(keyframe->m_frame), nullptr, "length", double(keyframe->m_length),
                                    nullptr, "stretch", keyframe->m_stretch ? 1.0 : 0.0, nullptr, "disabled",
                                    keyframe->m_disabled ? 1.0 : 0.0, nullptr);
    // A negative id means no map was made, so nothing is added and the preset -1 stays. Otherwise
    // the id is handed to the script, and nothing here destroys the map.
    if (map < 0) return;
    // A keyframe without key data has only the four entries every keyframe has.
    if (const CTrackKeyBase* key = keyframe->FirstKey()) AddKeyEntries(map, *track, *key);
    RValue_MakeReal(result, map);
}

// Types 1 to 17 but 12, 15 and 16 have a track class; kinds 1 to 7 and 13 to 17 a key class.
bool KeyKindOfKeyframe(int32_t kind, KeyDataKind* out)
{
    // 15 and 16 are answered before the range test, since it would let them through to
    // SequenceTrack_KeyKindOf. Kinds 8 to 12 are refused, as is anything below 1 or above 17.
    if (kind == 15) return *out = KeyDataKind::MessageEvent, true;
    if (kind == 16) return *out = KeyDataKind::MomentEvent, true;
    if ((kind < 1 || kind > 7) && (kind < 13 || kind > 17)) return false;
    return SequenceTrack_KeyKindOf(kind, out);
}

TWL_BUILTIN(F_SequenceTrackNew)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "sequencetrack_new() - requires a type parameter")) return;
    const int32_t type = PTGetInt32(args, 0);
    // Types outside the list never reach SequenceTrack_Create. A null from either way ends in the
    // same error.
    CSequenceBaseTrack* track = type >= 1 && type <= 17 && type != 12 && type != 15 && type != 16
                                    ? SequenceTrack_Create(type)
                                    : nullptr;
    if (track == nullptr) {
        Error_RaiseMessage("Unsupported track type");
        return;
    }
    RValue_MakeObject(result, track);
}

TWL_BUILTIN(F_SequenceKeyframeNew)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "sequencekeyframe_new() - requires a type parameter")) return;
    KeyDataKind kind;
    if (!KeyKindOfKeyframe(PTGetInt32(args, 0), &kind)) {
        Error_RaiseMessage("Unsupported keyframe type");
        return;
    }
    // The keyframe starts with both numbers 0, both flags false and a newly created channel map;
    // the script fills it in afterwards.
    RValue_MakeObject(result, new CKeyframe(kind, 0.0f, 0.0f, false, false, KeyChannelMap_Create()));
}

// Makes the key data on its own, with the same kind numbers as sequence_keyframe_new, so data and
// keyframe can be made to match by passing the same number to both.
TWL_BUILTIN(F_SequenceKeyframedataNew)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "sequencekeyframedata_new() - requires a type parameter")) return;
    KeyDataKind kind;
    if (!KeyKindOfKeyframe(PTGetInt32(args, 0), &kind)) {
        Error_RaiseMessage("Unsupported keyframe type");
        return;
    }
    RValue_MakeObject(result, KeyData_Create(kind));
}

TWL_BUILTIN(F_SequenceInstanceOverrideObject)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIsNamed(argc, 3, "sequence_instance_override_object")) return;
    // Anything but a struct becomes null, so one test covers plain numbers, null objects and
    // structs of another kind. Ids are not accepted here.
    PTObjectBase* object = args[0].Kind() == VALUE_OBJECT ? args[0].AsObject() : nullptr;
    if (object == nullptr || object->m_kind != OBJECT_KIND_SEQUENCE_INSTANCE) {
        Error_RaiseMessage("sequence_instance_override_object() - specified sequence instance is not valid");
        return;
    }
    SequenceInstance_OverrideObject(static_cast<CSequenceInstance*>(object), PTGetInt32(args, 1), PTGetInt32(args, 2));
}

// In the order of the resource group's list.
const BuiltinFunctionRow kSequenceFunctions[] = {
    {"sequence_length", F_SequenceLength, 2, 1},
    {"sequence_fps", F_SequenceFps, 2, 1},
    {"sequence_loopmode", F_SequenceLoopmode, 2, 1},
    {"sequence_name", F_SequenceName, 2, 1},
    {"sequence_get_length", F_SequenceGetLength, 1, 1},
    {"sequence_get_fps", F_SequenceGetFps, 1, 1},
    {"sequence_get_loopmode", F_SequenceGetLoopmode, 1, 1},
    {"sequence_get_name", F_SequenceGetName, 1, 1},
    {"sequence_get_tracks", F_SequenceGetTracks, 1, 1},
    {"sequence_track_get_name", F_SequenceTrackGetName, 1, 1},
    {"sequence_track_get_type", F_SequenceTrackGetType, 1, 1},
    {"sequence_track_get_numkeyframes", F_SequenceTrackGetNumkeyframes, 1, 1},
    {"sequence_track_get_tracks", F_SequenceTrackGetTracks, 1, 1},
    {"sequence_track_get_animcurves", F_SequenceTrackGetAnimcurves, 1, 1},
    {"sequence_track_get_keyframe", F_SequenceTrackGetKeyframe, 2, 1},
    {"sequence_create", F_SequenceCreate, 0, 1},
    {"sequence_destroy", F_SequenceDestroy, 1, 1},
    {"sequence_get", F_SequenceGet, 1, 1},
    {"sequence_exists", F_SequenceExists, 1, 1},
    {"sequence_keyframe_new", F_SequenceKeyframeNew, 1, 1},
    {"sequence_keyframedata_new", F_SequenceKeyframedataNew, 1, 1},
    {"sequence_track_new", F_SequenceTrackNew, 1, 1},
    {"sequence_get_objects", F_SequenceGetObjects, 1, 1},
    {"sequence_instance_override_object", F_SequenceInstanceOverrideObject, 3, 1},
};

} // namespace

// The handlers and their table are local to this source, so script names reach them only through
// this call.
void RegisterSequenceFunctions()
{
    Function_AddTable(kSequenceFunctions);
}
