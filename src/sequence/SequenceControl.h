#pragma once
// What a sequence instance owns outside the sequence objects: the game instances its instance
// tracks drive (made, overridden, detached, released) and the audio emitters of its audio
// tracks' channels, each keyed by the track path of its channel occurrence, so a track reached
// along two ways owns two of them. The walks push and pop the evaluation path stack and leave it
// as they found it; the caller has pushed the sequence. Main thread only.

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;

// Filter values of SequenceInstance_SyncTrackInstances: -1 makes the missing instances, -3
// overrides every channel, any other value the channels of that object.
constexpr int32_t kSyncNoOverride = -1;
constexpr int32_t kSyncOverrideAll = -3;

// Instances of the instance tracks' objects at (0, 0), at depth 0 (layer -1) or on the layer,
// owned by the sequence instance; with an override filter the matching channels' instances are
// replaced: a replacement above 9999 is an existing instance's id, else an object made later.
void SequenceInstance_SyncTrackInstances(CSequenceInstance* instance, CSequenceBaseTrack* first, int32_t filter,
                                         int32_t replacement, int32_t layerId);
// sequence_instance_override_object: the sync over the instance's sequence with that filter and
// replacement (layer -1), the sequence on the evaluation path as the first update had it, so that
// the channels' paths find the entries that update made. No sequence: nothing happens.
void SequenceInstance_OverrideObject(CSequenceInstance* instance, int32_t object, int32_t replacement);
// An instance's first update: its instance tracks' instances made (no override) and its audio
// emitters, over the sequence's track list.
void SequenceInstance_Start(CSequenceInstance* instance, CSequence* sequence, int32_t layerId);
// An emitter for every audio-track channel with a sound that has none yet.
void SequenceInstance_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* first);
// The driven instances leave the sequence (flag 0x20000 and the controller cleared); the map
// stays.
void SequenceInstance_DetachControlledInstances(CSequenceInstance* instance);
// As detach, with 0x800000 cleared too, and the instances the sequence made destroyed; every
// entry's instance id becomes -1.
void SequenceInstance_ReleaseControlledInstances(CSequenceInstance* instance);
