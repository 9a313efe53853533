/*
 * Creates, replaces and lets go of the game instances and audio emitters that belong to a sequence
 * instance. Walk visits the tracks, including those of nested sequences, and keeps the evaluation
 * path stack in step, so each callback can take the current path as its map key. A later sync
 * finds an earlier entry only if the path was built from the same pushes. LeaveSequence works from
 * the resulting map alone and needs no walk.
 */
#include "sequence/SequenceControl.h"

#include "audio/AudioEmitter.h"
#include "core/Console.h"
#include "core/GC.h"
#include "layer/Layer.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"
#include "sequence/EvalPath.h"
#include "sequence/KeyData.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"
#include "sequence/SequenceTrackSteps.h"

namespace {

// Splits replacement values: 9999 is still an object index, 10000 is already an instance id.
constexpr int32_t kFirstInstanceId = 10000;

// Walks a track list, calling channel(key) with the key data of every instance-track channel
// (audio: every audio-track channel) that names something, the path stack holding its chain.
template <class Channel>
void Walk(CSequenceBaseTrack* first, bool audio, Channel&& channel, int32_t depth = 0)
{
    for (CSequenceBaseTrack* track = first; track; track = track->m_next) {
        // Each push in this loop has its pop on the way out, since an unbalanced stack would
        // change the keys of all later channels.
        EvalPath_Push(track);
        const CKeyframeStore* store = track->GetKeyframeStore();
        const bool keyed = track->m_type == TRACK_INSTANCE || (audio && track->m_type == TRACK_AUDIO);
        if (keyed && store) {
            for (CKeyframe* keyframe : store->Keyframes()) {
                EvalPath_Push(keyframe);
                keyframe->Channels().ForEach([&](int32_t, CTrackKeyBase* key) {
                    // The track type decides which key class the cast may use, so the two must
                    // agree.
                    const bool names = track->m_type == TRACK_INSTANCE
                                           ? static_cast<CInstanceTrackKey*>(key)->m_objectIndex != -1
                                           : static_cast<CAudioTrackKey*>(key)->m_soundIndex != -1;
                    // Leaves this channel only; the return belongs to the lambda, and the key has
                    // not been pushed yet.
                    if (!names) return;
                    EvalPath_Push(key);
                    channel(key);
                    EvalPath_Pop();
                });
                EvalPath_Pop();
            }
        } else if (track->m_type == TRACK_CLIPMASK) {
            const auto* clip = static_cast<const CSequenceClipMaskTrack*>(track);
            // Mask and subject are walked as track lists of their own, under the path of the
            // clip-mask track.
            Walk(clip->m_mask, audio, channel, depth);
            Walk(clip->m_subject, audio, channel, depth);
        } else if (track->m_type == TRACK_SEQUENCE && store) {
            for (CKeyframe* keyframe : store->Keyframes()) {
                EvalPath_Push(keyframe);
                keyframe->Channels().ForEach([&](int32_t, CTrackKeyBase* key) {
                    const int32_t index = static_cast<CSequenceTrackKey*>(key)->m_sequenceIndex;
                    if (index == -1) return;
                    EvalPath_Push(key);
                    CSequence* nested = Sequence_Get(index);
                    // A sequence nested in itself is walked to the bound only.
                    if (nested && !Sequence_NestingTooDeep(depth + 1, nested)) {
                        // The nested sequence goes on the path between its key and its tracks,
                        // which keeps two uses of one sequence apart.
                        EvalPath_Push(nested);
                        Walk(nested->m_firstTrack, audio, channel, depth + 1);
                        EvalPath_Pop();
                    }
                    EvalPath_Pop();
                });
                EvalPath_Pop();
            }
        }
        // Sub-tracks keep the depth, as only entering a nested sequence counts towards the nesting
        // bound.
        Walk(track->m_firstSub, audio, channel, depth);
        EvalPath_Pop();
    }
}

// An instance of the object owned by the sequence instance; -1 when none could be made.
int32_t MakeInstance(CSequenceInstance* owner, int32_t object, int32_t layerId)
{
    // Stays null when the layer is missing or the creation fails, and both cases come back as -1.
    CInstance* made = nullptr;
    if (layerId == -1) {
        made = Command_InstanceCreateDepth(object, 0.0f, 0.0f, 0, nullptr, owner);
    } else if (CLayer* layer = Room_FindLayerById(Run_Room, layerId)) {
        made = Command_InstanceCreateLayer(object, 0.0f, 0.0f, layer, layer->depth, nullptr, owner);
    } else {
        g_DebugConsole->Output("Specified layer does not exist\n");
    }
    return made ? made->m_id : -1;
}

void LeaveSequence(CSequenceInstance* owner, bool release)
{
    // Detaching keeps the entries' ids and created marks, so a later release can still find and
    // destroy those instances. Releasing destroys only instances marked as created; one that was
    // supplied by id merely loses its link to the sequence.
    owner->m_controlled.ForEach([&](SequenceControlledEntry& entry) {
        CInstance* instance = entry.instanceId >= 0 ? FindInstanceById(entry.instanceId) : nullptr;
        if (!instance) return;
        instance->m_instanceFlags &= ~uint32_t(INSTANCE_IN_SEQUENCE);
        if (release) instance->m_instanceFlags &= ~uint32_t(INSTANCE_SEQUENCE_CREATED_TOO);
        // The link is cut before the destroy below, so the instance no longer points at the
        // sequence instance by then.
        instance->m_sequenceInstance = nullptr;
        if (!release) return;
        if (entry.created) Command_InstanceDestroy(instance);
        entry.instanceId = -1;
    });
}

} // namespace

void SequenceInstance_SyncTrackInstances(CSequenceInstance* instance, CSequenceBaseTrack* first, int32_t filter,
                                         int32_t replacement, int32_t layerId)
{
    if (!instance) return;
    Walk(first, false, [&](CTrackKeyBase* base) {
        auto* key = static_cast<CInstanceTrackKey*>(base);
        TrackPath path = TrackPath_Current();
        SequenceControlledEntry* entry = instance->m_controlled.Find(path);
        // kSyncNoOverride is -1 and cannot match here, because Walk skips channels whose object
        // index is -1.
        if (filter == kSyncOverrideAll || filter == key->m_objectIndex) {
            if (entry) {
                CInstance* old = entry->instanceId >= 0 ? FindInstanceById(entry->instanceId) : nullptr;
                // An instance supplied by id is left alive when its entry is replaced.
                if (entry->created && old) Command_InstanceDestroy(old);
                instance->m_controlled.Remove(path);
            }
            // The fields are key, override object, instance id and created mark. Replacement 10005
            // gives instance id 10005 with created false; replacement 12 gives override object 12,
            // no instance yet and created true.
            SequenceControlledEntry replaced{key, -1, -1, false};
            if (replacement >= kFirstInstanceId)
                replaced.instanceId = replacement;
            else {
                replaced.overrideObject = replacement;
                replaced.created = true;
            }
            instance->m_controlled.Insert(std::move(path), replaced);
            return;
        }
        if (!entry) {
            const int32_t id = MakeInstance(instance, key->m_objectIndex, layerId);
            // Nothing is inserted on failure, so the next sync tries this channel again.
            if (id < 0) return;
            instance->m_controlled.Insert(std::move(path), {key, -1, id, true});
            if (CInstance* made = FindInstanceById(id)) GCWriteBarrier(instance, made);
            return;
        }
        // Makes the instance for an object override recorded by an earlier sync. If that fails the
        // id stays -1 and the next sync tries again; an entry without an override object is left
        // as it is.
        if (entry->overrideObject != -1 && entry->instanceId == -1) {
            entry->instanceId = MakeInstance(instance, entry->overrideObject, layerId);
            if (CInstance* made = entry->instanceId >= 0 ? FindInstanceById(entry->instanceId) : nullptr)
                GCWriteBarrier(instance, made);
        }
    });
}

void SequenceInstance_OverrideObject(CSequenceInstance* instance, int32_t object, int32_t replacement)
{
    CSequence* sequence = instance ? Sequence_Get(instance->m_sequence) : nullptr;
    if (!sequence) return;
    // The sequence must be at the base of the path, or the lookups would miss the existing entries
    // and new ones would be added beside them.
    EvalPath_Push(sequence);
    SequenceInstance_SyncTrackInstances(instance, sequence->m_firstTrack, object, replacement, -1);
    EvalPath_Pop();
}

void SequenceInstance_Start(CSequenceInstance* instance, CSequence* sequence, int32_t layerId)
{
    if (!instance || !sequence) return;
    // The replacement of -1 is not used, since the filter matches no channel.
    SequenceInstance_SyncTrackInstances(instance, sequence->m_firstTrack, kSyncNoOverride, -1, layerId);
    SequenceInstance_CreateAudioEmitters(instance, sequence->m_firstTrack);
}

void SequenceInstance_CreateAudioEmitters(CSequenceInstance* instance, CSequenceBaseTrack* first)
{
    if (!instance) return;
    Walk(first, true, [&](CTrackKeyBase*) {
        TrackPath path = TrackPath_Current();
        // A path that already has an entry keeps its emitter, so calling this again adds only what
        // is absent.
        if (instance->m_sounds.Find(path)) return;
        const int32_t emitter = Audio_CreateEmitter();
        // No entry is stored when no emitter could be had, which leaves the path open to a later
        // attempt.
        if (emitter == -1) return;
        instance->m_sounds.Insert(std::move(path), {-1, 1, emitter});
    });
}

void SequenceInstance_DetachControlledInstances(CSequenceInstance* instance)
{
    if (instance) LeaveSequence(instance, false);
}

void SequenceInstance_ReleaseControlledInstances(CSequenceInstance* instance)
{
    if (instance) LeaveSequence(instance, true);
}
