#pragma once
// The sequences that sprite records carry: read with the sprites (not entered in the sequence
// table), kept by sprite index, and what instance animation asks of them.
//
// Invariants: each kept sequence is in the root container until the table is freed; a sprite's
// frame keys are its sequence's first track's keyframes when that is a sprite-frames track, as
// they were when loaded.

#include <cstdint>
#include <utility>
#include <vector>

#include "runner/world/Animation.h"

class CLayerElement;
class CSequence;
class DataReader;

// Reads the sequence record of each (sprite index, offset) in the file, all before any is
// built; false, with the chunk failed and nothing kept, when one does not read. Replaces the
// sprites' sequences.
bool SpriteSequence_LoadAll(DataReader& chunk, const std::vector<std::pair<int32_t, uint32_t>>& records);
// Null for a sprite without a sequence.
CSequence* SpriteSequence_Get(int32_t sprite);
void SpriteSequence_FreeAll();

// The answers of AnimationSequenceServices.
bool SpriteSequence_Facts(int32_t sprite, SpriteSequenceFacts* out);
bool SpriteSequence_WrapHead(int32_t sprite, float* head, float* direction);
float SpriteSequence_FrameAtHead(int32_t sprite, float head);

// The step of a layer's sprite element whose sprite a sequence drives: its head moves by the
// sprite's speed in its direction and is wrapped (a ping-pong turn turns the direction), its image
// becomes the frame key's under the head (-1 when none), and the message keys crossed are queued
// for the element. False, with nothing changed, for a sprite without a sequence.
bool SpriteSequence_AnimateElement(CLayerElement* element);
