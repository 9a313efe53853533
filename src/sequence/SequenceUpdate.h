#pragma once
// The once-a-step update of the sequence elements of a room: each playing instance's head moves
// by its sequence's speed and is kept on the sequence by its loop mode, the element's transform
// is built and the track tree evaluated at the head, and the events the head crossed are queued
// and then delivered. The track evaluation, the instance tracks' set-up and audio emitters, and
// the events are reached through SequenceUpdate_Stages().

#include <cstdint>

#include "core/Hook.h"
#include "gfx/Matrix.h"

class CLayer;
class CRoom;
class CSequence;
class CSequenceBaseClass;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;
struct CLayerElement;

// What the track evaluation of one update is given.
struct SequenceEvaluation {
    CLayerElement* element = nullptr;
    CSequence* sequence = nullptr;
    CSequenceInstance* instance = nullptr;
    // The slot that holds the first eval node of the evaluated list; the parent is the instance
    // for the top-level list, the parent node below it.
    TrackEvalNode** nodeSlot = nullptr;
    CSequenceBaseClass* parent = nullptr;
    Matrix transform{};
    const CSequenceBaseTrack* parentTrack = nullptr;
    CSequenceBaseTrack* firstTrack = nullptr;
    float head = 0.0f;
    float previousHead = 0.0f;
    float direction = 1.0f;
    bool force = false;
};

struct SequenceUpdateStages {
    // An instance's first update: the instance tracks' instances made and the audio emitters.
    Optional<void(CSequenceInstance* instance, CSequence* sequence, int32_t layerId)> startInstance;
    Optional<void(const SequenceEvaluation& evaluation)> evaluateTracks;
    // The message and moment keyframes the head crossed this step, queued for the element.
    Optional<void(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float gameSpeed)> queueEvents;
    // Before the elements: the queues emptied; after them: the queued events delivered.
    Optional<void()> clearQueuedEvents;
    Optional<void()> deliverQueuedEvents;
    // Finishing and pausing detach the controlled instances; destruction releases them.
    Optional<void(CSequenceInstance* instance)> detachControlledInstances;
    Optional<void(CSequenceInstance* instance)> releaseControlledInstances;
    // One of the sequence's overridden events (0 create, 1 destroy, 12 clean-up) on the instance.
    Optional<void(CSequenceInstance* instance, int32_t event)> runEvent;

    TWL_HOOK_FIELDS(startInstance, evaluateTracks, queueEvents, clearQueuedEvents, deliverQueuedEvents,
                    detachControlledInstances, releaseControlledInstances, runEvent)
};
SequenceUpdateStages& SequenceUpdate_Stages();

// The step's update of every sequence element the room lists; nothing for no room.
void Sequence_UpdateAll(CRoom* room);

// The element's transform: the identity for an element at the origin without angle or scale, on
// a layer without offset, of a sequence whose origin is 0; otherwise the origin taken off, the
// element's scale, its angle, then its position plus the layer's offset.
Matrix Sequence_ElementTransform(const CSequence* sequence, const CLayerElement* element, const CLayer* layer);
