/*
 * Gives scripts their reads and writes on sequences, tracks and sequence instances. Each accessor
 * first checks the kind of self and leaves the result as it was when the object or the arguments
 * do not fit. Getters find an array index at args[0]; setters find the new value there and the
 * index at args[1]. The accessors are gathered in one constant table per group of script classes,
 * and SequenceProperties_Rows picks the table for a class, passing eval nodes and key data on to
 * their own modules. Values outside an allowed set are reported and the old value kept, while
 * out-of-range floats are clamped where a floor applies.
 */
#include "sequence/SequenceProperties.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/GC.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "runner/world/AsyncLoad.h"
#include "runner/world/Room.h"
#include "sequence/EvalNodeProperties.h"
#include "sequence/KeyProperties.h"
#include "sequence/KeyframeStore.h"
#include "sequence/ParameterTrack.h"
#include "sequence/PropertyAccess.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceEvents.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"
#include "sequence/TrackEvalNode.h"

namespace {

using namespace sequence_properties;

// Both tracks setters hand these to ReadObjects, so a sequence and a track report a bad array in
// the same words.
constexpr const char* kTracksStorage = "Invalid array passed to tracks property";
constexpr const char* kTracksEntry = "Entry %d in array passed to tracks property is not a track";

// Collects the chain that starts at first, in link order; null gives an empty list. It serves a
// sequence's top tracks as well as a track's sub-tracks, and does not descend into nested ones.
// The vector is a copy of the links, but its pointers are the live tracks.
std::vector<PTObjectBase*> TrackList(CSequenceBaseTrack* first)
{
    std::vector<PTObjectBase*> list;
    for (CSequenceBaseTrack* track = first; track != nullptr; track = track->m_next) list.push_back(track);
    return list;
}

// The same walk for the eval nodes of an instance, along m_next alone.
std::vector<PTObjectBase*> NodeList(TrackEvalNode* first)
{
    std::vector<PTObjectBase*> list;
    for (TrackEvalNode* node = first; node != nullptr; node = node->m_next) list.push_back(node);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Sequences

#define SEQUENCE_SELF(position)                                                                                        \
    CSequence* sequence = As<CSequence>(self, OBJECT_KIND_SEQUENCE);                                                   \
    if (sequence == nullptr || argc < (position) || !ScalarAccess(argc, args, (position))) return result

// SEQUENCE_SELF declares the local sequence and returns early on a wrong kind, too few arguments
// or an access that is not scalar. Its number is where the index argument would stand: 0 in a
// getter, 1 in a setter, where args[0] is the value.
RValue* SequenceGetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(0);
    // A sequence without a name and one with an empty name both read as an empty string; m_hasName
    // keeps them apart internally.
    RValue_MakeString(result, sequence->m_hasName ? sequence->m_name.c_str() : "");
    return result;
}

RValue* SequenceSetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(1);
    std::string name;
    // The text is read into a local first, so a value that gives no string leaves the old name and
    // its flag in place.
    if (!StringValue(args, &name)) return result;
    sequence->m_name = std::move(name);
    sequence->m_hasName = true;
    return result;
}

// The field is a template argument, so every float row gets its own plain function pointer from
// one body. The f32 is widened to a double unrounded: a stored 0.1 reads back as about
// 0.100000001.
template <float CSequence::*Field>
RValue* SequenceGetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(0);
    RValue_MakeReal(result, double(sequence->*Field));
    return result;
}

// Stored as f32; with floorAtZero, a value not above 0 (NaN too) is stored as 0.
template <float CSequence::*Field, bool FloorAtZero>
RValue* SequenceSetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(1);
    float value = ToFloat(RValue_ToReal(args[0]));
    // Written as a negated test because every comparison with NaN is false: value <= 0 would let
    // NaN through, while this turns it into 0. With the floor on, -3 becomes 0 and 2.5 stays.
    if (FloorAtZero && !(value > 0.0f)) value = 0.0f;
    sequence->*Field = value;
    return result;
}

// Widening an int32 to a double is exact, so scripts read back the very mode number that was
// stored.
template <int32_t CSequence::*Field>
RValue* SequenceGetInt(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(0);
    RValue_MakeReal(result, double(sequence->*Field));
    return result;
}

RValue* SequenceSetLoopMode(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(1);
    const int32_t mode = RValue_ToInt32(args[0]);
    // Only 0, 1 and 2 are stored, so code reading m_loopMode after a script write meets no other
    // value from here. Anything else is printed, as the real the script passed, and the old mode
    // stays.
    if (mode >= 0 && mode <= 2) {
        sequence->m_loopMode = mode;
    } else {
        g_DebugConsole->Output("Trying to set loopmode property of sequence to out-of-bounds value %f\n",
                               RValue_ToReal(args[0]));
    }
    return result;
}

RValue* SequenceSetSpeedType(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(1);
    const int32_t type = RValue_ToInt32(args[0]);
    // Two types exist, 0 and 1; any other number is printed and changes nothing.
    if (type == 0 || type == 1) {
        sequence->m_playbackSpeedType = type;
    } else {
        g_DebugConsole->Output("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                               RValue_ToReal(args[0]));
    }
    return result;
}

// One body for the message and the moment store. The scalar check has already run, so no arguments
// are passed on to GetKeyframes, unlike the track version, which passes its own.
template <CKeyframeStore* CSequence::*Store>
RValue* SequenceGetEvents(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    SEQUENCE_SELF(0);
    CKeyframeStore* store = sequence->*Store;
    // A sequence without this store reads as -1 instead of an object.
    if (store == nullptr) {
        RValue_MakeReal(result, -1.0);
        return result;
    }
    GetKeyframes(store, result, 0, nullptr);
    return result;
}

// Does not use SEQUENCE_SELF, since the scalar check would turn indexed writes away here; the
// arguments go on whole and SetKeyframes deals with them. The last argument is the error text for
// this owner.
template <CKeyframeStore* CSequence::*Store>
RValue* SequenceSetEvents(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CSequence* sequence = As<CSequence>(self, OBJECT_KIND_SEQUENCE);
    if (sequence != nullptr && argc >= 1) SetKeyframes(sequence->*Store, argc, args, "Sequence data is corrupted");
    return result;
}

// Takes an index at args[0], so scripts can read the whole list or one entry. Positions follow the
// linked list, not the array that was last assigned.
RValue* SequenceGetTracks(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    if (CSequence* sequence = As<CSequence>(self, OBJECT_KIND_SEQUENCE))
        GetList(result, TrackList(sequence->m_firstTrack), IndexArgument(argc, args, 0));
    return result;
}

RValue* SequenceSetTracks(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CSequence* sequence = As<CSequence>(self, OBJECT_KIND_SEQUENCE);
    if (sequence == nullptr || argc < 1) return result;
    // Replacing one entry would mean relinking the chain, which is not supported, so an indexed
    // write raises an error before anything is changed.
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the tracks property");
        return result;
    }
    std::vector<PTObjectBase*> tracks;
    // The whole array is checked into a local list before the old chain is dropped. One entry that
    // is not a track therefore leaves the sequence with the tracks it had.
    if (!ReadObjects(args[0], OBJECT_KIND_SEQUENCE_TRACK, kTracksStorage, kTracksEntry, &tracks)) return result;
    // Both ends must be cleared before the loop, or AddTrack would link the new tracks onto the
    // old chain. Assigning [a, b, c] then puts a, b and c each at the front, and the property
    // reads back as [c, b, a].
    sequence->m_firstTrack = sequence->m_lastTrack = nullptr;
    // Each goes to the front, so the list reads in reverse array order, as the loader leaves it.
    for (PTObjectBase* track : tracks) sequence->AddTrack(static_cast<CSequenceBaseTrack*>(track));
    return result;
}

// The tables hold name, getter and setter. The true and false arguments set the range rule of each
// float: length and volume cannot go below 0, while playback speed and the origins keep negative
// values. A new property needs only a row here, as the count is taken from the array.
const AccessorClassRow kSequenceRows[] = {
    {"name", SequenceGetName, SequenceSetName},
    {"loopmode", SequenceGetInt<&CSequence::m_loopMode>, SequenceSetLoopMode},
    {"playbackSpeed", SequenceGetFloat<&CSequence::m_playbackSpeed>,
     SequenceSetFloat<&CSequence::m_playbackSpeed, false>},
    {"playbackSpeedType", SequenceGetInt<&CSequence::m_playbackSpeedType>, SequenceSetSpeedType},
    {"length", SequenceGetFloat<&CSequence::m_length>, SequenceSetFloat<&CSequence::m_length, true>},
    {"xorigin", SequenceGetFloat<&CSequence::m_xorigin>, SequenceSetFloat<&CSequence::m_xorigin, false>},
    {"yorigin", SequenceGetFloat<&CSequence::m_yorigin>, SequenceSetFloat<&CSequence::m_yorigin, false>},
    {"volume", SequenceGetFloat<&CSequence::m_volume>, SequenceSetFloat<&CSequence::m_volume, true>},
    {"messageEventKeyframes", SequenceGetEvents<&CSequence::m_messageEvents>,
     SequenceSetEvents<&CSequence::m_messageEvents>},
    {"momentKeyframes", SequenceGetEvents<&CSequence::m_momentEvents>, SequenceSetEvents<&CSequence::m_momentEvents>},
    {"tracks", SequenceGetTracks, SequenceSetTracks},
};

// ---------------------------------------------------------------------------------------------
// Tracks

#define TRACK_SELF(position)                                                                                           \
    CSequenceBaseTrack* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK);                              \
    if (track == nullptr || argc < (position) || !ScalarAccess(argc, args, (position))) return result

// Has no setter in the rows: ClipMaskOf and ParameterOf choose their casts by m_type, so it must
// keep matching the object's real class.
RValue* TrackGetType(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    RValue_MakeReal(result, double(track->m_type));
    return result;
}

RValue* TrackGetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    RValue_MakeString(result, track->m_hasName ? track->m_name.c_str() : "");
    return result;
}

RValue* TrackSetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(1);
    std::string name;
    if (!StringValue(args, &name)) return result;
    track->m_name = std::move(name);
    track->m_hasName = true;
    // The call gets only the track, so the new name has to be stored before it; the sub-type then
    // follows each rename. This is the way a script changes the sub-type, whose own row is
    // read-only.
    SequenceTrack_SubTypeFromName(track);
    return result;
}

RValue* TrackGetSubType(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    RValue_MakeReal(result, double(track->m_subType));
    return result;
}

// Returned as an int32, not as a real like the other numbers here, and written back without a
// range check.
RValue* TrackGetTraits(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    RValue_MakeInt32(result, track->m_traits);
    return result;
}

RValue* TrackSetTraits(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(1);
    track->m_traits = RValue_ToInt32(args[0]);
    return result;
}

// Lists direct sub-tracks only; deeper levels are reached through each sub-track's own tracks
// property.
RValue* TrackGetTracks(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    if (auto* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK))
        GetList(result, TrackList(track->m_firstSub), IndexArgument(argc, args, 0));
    return result;
}

RValue* TrackSetTracks(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK);
    if (track == nullptr || argc < 1) return result;
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the tracks property");
        return result;
    }
    std::vector<PTObjectBase*> tracks;
    // As with sequences, a bad array is refused before the current sub-tracks are let go.
    if (!ReadObjects(args[0], OBJECT_KIND_SEQUENCE_TRACK, kTracksStorage, kTracksEntry, &tracks)) return result;
    // Cleared first so that no old sub-track stays linked. For [a, b, c] the loop adds c, then b,
    // then a, and the list reads a, b, c, the opposite of what a sequence's setter gives.
    track->m_firstSub = track->m_lastSub = nullptr;
    // Last to first, each at the front: the sub-track list keeps the array's order.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        track->AddSubTrack(static_cast<CSequenceBaseTrack*>(*it));
    return result;
}

// The stored tags are negative, the properties positive: visible reads 1 when TagInvisible is
// absent, and enabled reads 1 when TagDisable is absent. A track without tags is thus visible and
// enabled.
template <int32_t Kind>
RValue* TrackGetTag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    RValue_MakeReal(result, TrackTagMap_Find(track->Tags(), Kind) == nullptr ? 1.0 : 0.0);
    return result;
}

template <int32_t Kind>
RValue* TrackSetTag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(1);
    const bool on = RValue_ToBool(args[0]);
    const bool current = TrackTagMap_Find(track->Tags(), Kind) == nullptr;
    // Nothing is done when the state already matches, so no tag is allocated or removed
    // needlessly. For visible = false on an untagged track, on is false and current true, so the
    // tag is added; visible = true later removes it.
    if (on == current) return result;
    if (on) {
        track->RemoveTag(Kind);
    } else {
        // The track takes ownership of the new tag through the unique_ptr.
        track->SetTag(std::make_unique<TrackTag>(Kind));
    }
    return result;
}

// Derived from the linked track on every read, so it cannot disagree with linkedTrack.
RValue* TrackGetLinked(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    RValue_MakeReal(result, track->GetLinkedTrack() != nullptr ? 1.0 : 0.0);
    return result;
}

RValue* TrackGetLinkedTrack(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    TRACK_SELF(0);
    MakeObjectOrNone(result, track->GetLinkedTrack());
    return result;
}

// Reads and writes both go through ResolveKeyframeStore, not a field of the track, so the two
// properties' halves work on the same store. The arguments are passed on, which lets GetKeyframes
// see an index.
RValue* TrackGetKeyframes(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    if (auto* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK))
        GetKeyframes(track->ResolveKeyframeStore(), result, argc, args);
    return result;
}

RValue* TrackSetKeyframes(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK);
    if (track != nullptr && argc >= 1)
        SetKeyframes(track->ResolveKeyframeStore(), argc, args, "Track data is corrupted");
    return result;
}

// The rows that every kind of track has, repeated at the head of the plain, clip-mask and
// parameter tables because a script class is given a single table. A row added here appears in all
// three. Rows with a null setter are read-only.
#define TRACK_ROWS                                                                                                     \
    {"type", TrackGetType, nullptr}, {"name", TrackGetName, TrackSetName}, {"subType", TrackGetSubType, nullptr},      \
        {"traits", TrackGetTraits, TrackSetTraits}, {"tracks", TrackGetTracks, TrackSetTracks},                        \
        {"visible", TrackGetTag<TagInvisible>, TrackSetTag<TagInvisible>},                                             \
        {"enabled", TrackGetTag<TagDisable>, TrackSetTag<TagDisable>}, {"linked", TrackGetLinked, nullptr},            \
        {"linkedTrack", TrackGetLinkedTrack, nullptr},                                                                 \
    {                                                                                                                  \
        "keyframes", TrackGetKeyframes, TrackSetKeyframes                                                              \
    }

const AccessorClassRow kTrackRows[] = {TRACK_ROWS};

// The kind says only that the object is a track; the type must be checked too before the downcast.
// Null for anything else, self being of another kind included.
CSequenceClipMaskTrack* ClipMaskOf(PTObjectBase* self)
{
    auto* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK);
    return track != nullptr && track->m_type == TRACK_CLIPMASK ? static_cast<CSequenceClipMaskTrack*>(track) : nullptr;
}

// Shared by mask and subject; MakeObjectOrNone covers a clip whose field is still null.
template <CSequenceBaseTrack* CSequenceClipMaskTrack::*Field>
RValue* ClipGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CSequenceClipMaskTrack* clip = ClipMaskOf(self);
    if (clip != nullptr && ScalarAccess(argc, args, 0)) MakeObjectOrNone(result, clip->*Field);
    return result;
}

template <CSequenceBaseTrack* CSequenceClipMaskTrack::*Field, int32_t Type>
RValue* ClipSet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CSequenceClipMaskTrack* clip = ClipMaskOf(self);
    if (clip == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    auto* track = static_cast<CSequenceBaseTrack*>(ObjectOf(args[0], OBJECT_KIND_SEQUENCE_TRACK));
    // Each field takes one type of track only, so a subject track cannot be set as the mask. The
    // value must be a track object, so a script can swap a field's track but not empty it; a
    // refused value raises an error and keeps the old one.
    if (track == nullptr || track->m_type != Type) {
        Error_RaiseMessage(Type == TRACK_CLIPMASK_MASK ? "Attempting to set mask track to an invalid value"
                                                       : "Attempting to set subject track to an invalid value");
        return result;
    }
    clip->*Field = track;
    // The clip now refers to the track directly, and the collector has to be told of a reference
    // stored into an existing object, or it could miss the track.
    GCWriteBarrier(clip, track);
    return result;
}

const AccessorClassRow kClipMaskRows[] = {
    TRACK_ROWS,
    {"mask", ClipGet<&CSequenceClipMaskTrack::m_mask>, ClipSet<&CSequenceClipMaskTrack::m_mask, TRACK_CLIPMASK_MASK>},
    {"subject", ClipGet<&CSequenceClipMaskTrack::m_subject>,
     ClipSet<&CSequenceClipMaskTrack::m_subject, TRACK_CLIPMASK_SUBJECT>},
};

// Real and colour tracks share CSequenceParameterTrack, so either type allows the cast; other
// tracks give null and the accessors do nothing.
CSequenceParameterTrack* ParameterOf(PTObjectBase* self)
{
    auto* track = As<CSequenceBaseTrack>(self, OBJECT_KIND_SEQUENCE_TRACK);
    return track != nullptr && (track->m_type == TRACK_REAL || track->m_type == TRACK_COLOUR)
               ? static_cast<CSequenceParameterTrack*>(track)
               : nullptr;
}

RValue* GetInterpolation(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CSequenceParameterTrack* track = ParameterOf(self);
    if (track != nullptr && ScalarAccess(argc, args, 0)) RValue_MakeReal(result, double(track->m_interpolation));
    return result;
}

RValue* SetInterpolation(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CSequenceParameterTrack* track = ParameterOf(self);
    if (track == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    const int32_t mode = RValue_ToInt32(args[0]);
    // Stored only as 0 or 1; another mode is printed and the old one kept.
    if (mode == 0 || mode == 1) {
        track->m_interpolation = mode;
    } else {
        g_DebugConsole->Output("Trying to set interpolation property of track to out-of-bounds value %f\n",
                               RValue_ToReal(args[0]));
    }
    return result;
}

const AccessorClassRow kParameterRows[] = {
    TRACK_ROWS,
    {"interpolation", GetInterpolation, SetInterpolation},
};

// ---------------------------------------------------------------------------------------------
// Sequence instances

#define INSTANCE_SELF(position)                                                                                        \
    auto* instance = As<CSequenceInstance>(self, OBJECT_KIND_SEQUENCE_INSTANCE);                                       \
    if (instance == nullptr || argc < (position) || !ScalarAccess(argc, args, (position))) return result

RValue* InstanceGetSequence(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(0);
    // The instance keeps a slot index, not a pointer, so the sequence is looked up on each read.
    // If slot 4 has been emptied, the property gives the plain number 4 instead of an object.
    // After the slot is reused it gives the sequence now in it.
    if (CSequence* sequence = Sequence_Get(instance->m_sequence)) {
        RValue_MakeObject(result, sequence);
    } else {
        RValue_MakeReal(result, double(instance->m_sequence));
    }
    return result;
}

// Accepts a sequence object or a slot index. Every refused value prints its reason and returns
// before the instance is touched. Only the index changes: head position, direction and speed stay
// as they are.
RValue* InstanceSetSequence(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(1);
    const RValue* value = args[0];
    CSequence* sequence = nullptr;
    if (value->Kind() == VALUE_OBJECT) {
        PTObjectBase* object = value->AsObject();
        if (object == nullptr) {
            g_DebugConsole->Output("sequence property - invalid sequence specified\n");
            return result;
        }
        // The kind must be known before the cast below, as any script object can arrive here.
        if (object->m_kind != OBJECT_KIND_SEQUENCE) {
            g_DebugConsole->Output("sequence property - specified object is not a sequence\n");
            return result;
        }
        sequence = static_cast<CSequence*>(object);
    } else {
        sequence = Sequence_Get(RValue_ToInt32(value));
        if (sequence == nullptr) {
            g_DebugConsole->Output("sequence property - specified sequence does not exist\n");
            return result;
        }
    }
    instance->m_sequence = sequence->m_index;
    GCWriteBarrier(instance, sequence);
    g_DebugConsole->Output("setting sequence ID %d!!!\n", RValue_ToInt32(value));
    return result;
}

template <float CSequenceInstance::*Field>
RValue* InstanceGetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(0);
    RValue_MakeReal(result, double(instance->*Field));
    return result;
}

RValue* InstanceSetHeadPosition(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(1);
    float position = ToFloat(RValue_ToReal(args[0]));
    // A value that is not finite stores 0, as the element's head position setter does.
    if (!std::isfinite(position) || position < 0.0f) position = 0.0f;
    // The upper limit is applied only while the sequence exists. With a length of 60, a position
    // of 75 becomes 60 and -2 has already become 0; with an empty slot, 75 is stored as it is.
    if (const CSequence* sequence = Sequence_Get(instance->m_sequence); sequence && position > sequence->m_length)
        position = sequence->m_length;
    instance->m_headPosition = position;
    // Both positions move together, so a jump made by script leaves no span between the previous
    // head and the current one.
    instance->m_previousHeadPosition = position;
    return result;
}

// Only the sign counts: 0.25 stores 1 and -3 stores -1. Zero and NaN satisfy neither test and
// leave the direction unchanged, so the field is never set to 0 here.
RValue* InstanceSetHeadDirection(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(1);
    const double direction = RValue_ToReal(args[0]);
    if (direction > 0.0) instance->m_headDirection = 1.0f;
    if (direction < 0.0) instance->m_headDirection = -1.0f;
    return result;
}

// The same floor rule as for sequences: volume cannot go below 0, while speedScale may be
// negative.
template <float CSequenceInstance::*Field, bool FloorAtZero>
RValue* InstanceSetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(1);
    float value = ToFloat(RValue_ToReal(args[0]));
    if (FloorAtZero && !(value > 0.0f)) value = 0.0f;
    instance->*Field = value;
    return result;
}

template <bool CSequenceInstance::*Field>
RValue* InstanceGetFlag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(0);
    RValue_MakeReal(result, instance->*Field ? 1.0 : 0.0);
    return result;
}

// The nodes are gathered anew on each read, so an array from an earlier read does not follow later
// changes to the chain.
RValue* InstanceGetActiveTracks(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    if (auto* instance = As<CSequenceInstance>(self, OBJECT_KIND_SEQUENCE_INSTANCE))
        GetList(result, NodeList(instance->m_firstNode), IndexArgument(argc, args, 0));
    return result;
}

// Accepts null, so the result of Room_FindElement can be passed straight in. The kind is tested
// before the sequence data is read, since that data has meaning only for this kind of element.
bool PlaysInstance(const CLayerElement* element, const CSequenceInstance* instance)
{
    return element != nullptr && element->kind == 8 && element->sequence.sequenceInstance == instance->m_index;
}

// Finds the element in the current room that plays this instance, keeping the id in m_elementId to
// spare the search next time. The kept id is checked on every call, because the element may have
// gone or may play another instance by now. Without a current room it returns -1 and leaves the
// kept id alone.
int32_t ElementIdOf(CSequenceInstance* instance)
{
    if (Run_Room == nullptr) return -1;
    if (instance->m_elementId != -1 && PlaysInstance(Room_FindElement(Run_Room, instance->m_elementId), instance))
        return instance->m_elementId;
    // Cleared before the search, so a miss leaves -1 behind and the next call goes directly to the
    // search.
    instance->m_elementId = -1;
    if (const RoomLayers* layers = Room_LayersIfAny(Run_Room)) {
        // Goes layer by layer and stops at the first match, whose id is both stored and returned.
        for (const CLayer* layer = layers->first; layer != nullptr; layer = layer->next)
            for (const CLayerElement* element = layer->first; element != nullptr; element = element->next)
                if (PlaysInstance(element, instance)) return instance->m_elementId = element->id;
    }
    return -1;
}

RValue* InstanceGetElementId(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(0);
    RValue_MakeReal(result, double(ElementIdOf(instance)));
    return result;
}

// The value is global and the same for every instance; self is needed only to pass the kind check.
// The event_data getter works alike.
RValue* InstanceGetAsyncLoad(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(0);
    RValue_MakeReal(result, double(g_AsyncLoad));
    return result;
}

RValue* InstanceGetEventData(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    INSTANCE_SELF(0);
    RValue_MakeReal(result, double(Sequence_EventData()));
    return result;
}

// Playback state such as paused, finished and the active nodes is read-only here; scripts steer an
// instance through the first five rows.
const AccessorClassRow kInstanceRows[] = {
    {"sequence", InstanceGetSequence, InstanceSetSequence},
    {"headPosition", InstanceGetFloat<&CSequenceInstance::m_headPosition>, InstanceSetHeadPosition},
    {"headDirection", InstanceGetFloat<&CSequenceInstance::m_headDirection>, InstanceSetHeadDirection},
    {"speedScale", InstanceGetFloat<&CSequenceInstance::m_speedScale>,
     InstanceSetFloat<&CSequenceInstance::m_speedScale, false>},
    {"volume", InstanceGetFloat<&CSequenceInstance::m_volume>, InstanceSetFloat<&CSequenceInstance::m_volume, true>},
    {"paused", InstanceGetFlag<&CSequenceInstance::m_paused>, nullptr},
    {"finished", InstanceGetFlag<&CSequenceInstance::m_finished>, nullptr},
    {"activeTracks", InstanceGetActiveTracks, nullptr},
    {"elementID", InstanceGetElementId, nullptr},
    {"async_load", InstanceGetAsyncLoad, nullptr},
    {"event_data", InstanceGetEventData, nullptr},
};

} // namespace

// The returned tables are constants that live as long as the program, so callers may keep the
// pointer. Each case must set the count from the same array it returns, or a caller would read
// past the end or miss rows.
const AccessorClassRow* SequenceProperties_Rows(SequenceScriptClass which, int* count)
{
    switch (which) {
    case SequenceScriptClass::Sequence:
        *count = int(std::size(kSequenceRows));
        return kSequenceRows;
    case SequenceScriptClass::Track:
        *count = int(std::size(kTrackRows));
        return kTrackRows;
    case SequenceScriptClass::ClipMaskTrack:
        *count = int(std::size(kClipMaskRows));
        return kClipMaskRows;
    // Both parameter tracks use one table, since interpolation is their only extra property.
    case SequenceScriptClass::ColourTrack:
    case SequenceScriptClass::RealTrack:
        *count = int(std::size(kParameterRows));
        return kParameterRows;
    case SequenceScriptClass::Instance:
        *count = int(std::size(kInstanceRows));
        return kInstanceRows;
    case SequenceScriptClass::EvalNode:
        return EvalNodeProperties_Rows(count);
    // The keyframe and key-data classes arrive here, so a new class without its own case is also
    // sent to KeyProperties_Rows.
    default:
        return KeyProperties_Rows(which, count);
    }
}
