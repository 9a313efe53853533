#pragma once
// The sprite-frame lookup of sprites backed by sequences, and the loop rule that keeps a play
// head on its sequence.

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;

// The image index (with a fraction) that a sprite-frames track shows at head p; -1 when no
// keyframe gives one. Reads the track's own store (links are not followed).
float Sequence_EvaluateSpriteFrames(const CSequenceBaseTrack* track, float p);
// The whole image of the key that covers the head on the sprite-frames track a sequence starts
// with (the keyframe search of the sequences' drawing), -1 when none covers it; false, with
// nothing set, when the sequence starts with no such track.
bool Sequence_SpriteFramesKeyImage(const CSequence* sequence, float head, float* image);

// Applies the sequence's loop mode to the head: play once holds it on an end (finished when the
// direction points out of it), loop wraps it, ping-pong folds it back and turns the direction
// to exactly +-1. finished is cleared on entry; wrapped is only ever set. Nothing for no
// sequence.
void Sequence_WrapHead(const CSequence* sequence, float* head, float* direction, bool* finished, bool* wrapped);

// a mod b in [0, b) for b > 0; a itself otherwise (single precision).
float Sequence_PositiveRemainder(float a, float b);
