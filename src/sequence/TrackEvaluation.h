#pragma once
// The track evaluation of one update: each track of the tree but parameter and disabled tracks
// keeps an eval node; its parameter sub-tracks are evaluated into it (with the claim flag's hold
// rules), its local transform built and combined with its parent's node, and the world transform
// passed down. The steps of the graphic, audio, instance and nested-sequence tracks are reached
// through TrackEvaluation_Steps().

#include <cstdint>

#include "core/Hook.h"
#include "gfx/Matrix.h"
#include "sequence/SequenceUpdate.h"

class CKeyframeStore;
class CSequenceBaseTrack;
class CSequenceRealTrack;
class TrackEvalNode;

struct TrackEvaluationSteps {
    // Before the node's transform: the graphic track's and the nested sequence's origin phase.
    Optional<void(const SequenceEvaluation& evaluation, TrackEvalNode* node, CSequenceBaseTrack* track)> graphic;
    Optional<void(const SequenceEvaluation& evaluation, TrackEvalNode* node, CSequenceBaseTrack* track)> nestedOrigin;
    // With the world transform: the audio, nested-sequence play and instance steps.
    Optional<void(const SequenceEvaluation& evaluation, TrackEvalNode* node, CSequenceBaseTrack* track,
                  const Matrix& world)>
        audio;
    Optional<void(const SequenceEvaluation& evaluation, TrackEvalNode* node, CSequenceBaseTrack* track,
                  const Matrix& world)>
        nestedPlay;
    Optional<void(const SequenceEvaluation& evaluation, TrackEvalNode* node, CSequenceBaseTrack* track,
                  const Matrix& world)>
        instance;

    TWL_HOOK_FIELDS(graphic, nestedOrigin, audio, nestedPlay, instance)
};
TrackEvaluationSteps& TrackEvaluation_Steps();

// Evaluates the evaluation's track list into the node list at its node slot (see above).
void Sequence_EvaluateTracks(const SequenceEvaluation& evaluation);
// The parameter sub-tracks of track into node at head (length: the sequence's); inherited: the
// parameter bits the parent leaves to be held.
void Sequence_EvaluateParameterTracks(CSequenceBaseTrack* track, float head, float length, TrackEvalNode* node,
                                      uint32_t inherited);
// matrix := matrix x translate(-origin) x scale x rotate(degrees) x translate(position); the
// first translation is left out when both origins are 0.
void Sequence_BuildNodeMatrix(Matrix* matrix, float x, float y, float scaleX, float scaleY, float rotation,
                              float originX, float originY);
// The integral of the channel's points from a to b (stepped, or linear for interpolation 1),
// held at 0 below; false (out untouched) for a disabled track, one without keyframes, or a
// channel without points.
bool SequenceParameterTrack_IntegrateChannel(const CSequenceRealTrack* track, int32_t channel, float a, float b,
                                             float* out);
// The keyframe covering position p in a sequence of length L (a stretched last keyframe runs on
// for ever; p = L belongs to a last keyframe ending there); -1 for none.
int32_t KeyframeStore_FindKeyframeAt(const CKeyframeStore* store, float p, float length);
// A keyframe's span: its length, or for a stretched one up to the next keyframe (the last: the
// sequence's end) less 1; 0 outside the store.
float KeyframeStore_GetKeyframeSpan(const CKeyframeStore* store, int32_t index, float length);
