#pragma once
// What the track evaluation does for the four track types that do more than evaluate
// parameters: a graphic track picks the sprite under the head, an audio track starts, steers and
// stops voices on its emitters, an instance track places, shows and hides the instances it
// drives, and a nested-sequence track evaluates another sequence's tracks as its children on a
// head of their own (the answers of TrackEvaluation_Steps()).

#include <cstdint>

#include "gfx/Matrix.h"

class CSequence;
class CSequenceBaseTrack;
class TrackEvalNode;
struct SequenceEvaluation;

// Nesting through nested-sequence tracks deeper than this is skipped (one debug line a sequence).
constexpr int32_t kSequenceMaxNesting = 32;

void Sequence_EvaluateGraphicTrack(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track);
void Sequence_EvaluateAudioTrack(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                 const Matrix& world);
void Sequence_EvaluateInstanceTrack(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                    const Matrix& world);
// Phase 0 adds the nested sequence's origin to the node; phase 1 plays it.
void Sequence_EvaluateSequenceTrackOrigin(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track);
void Sequence_EvaluateSequenceTrackPlay(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                        const Matrix& world);

// The instance matrix decomposition: angle (degrees), scales and position of a world transform;
// a mirrored one flips the x scale (and turns the angle by 180) when the angle differs from the
// node's rotation, else the y scale.
struct SequenceInstancePlacement {
    float angle, xscale, yscale, x, y;
};
SequenceInstancePlacement Sequence_PlacementOf(const Matrix& world, float nodeRotation);
// A colour component times 255 as a colour byte: saturated in 64 bits (NaN 0), the low 8 bits.
uint32_t Sequence_ColourByte(float component);
// A local head wrapped by the sequence's loop mode (ping-pong also turns direction, when given).
float Sequence_WrapLocal(const CSequence* sequence, float local, float* direction);
// True once nesting passes the bound: the sequence's debug line is written the first time.
bool Sequence_NestingTooDeep(int32_t depth, const CSequence* sequence);
