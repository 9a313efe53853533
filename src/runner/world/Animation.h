#pragma once
// Instance animation: what the step asks of the sequences that drive some sprites' frames, and
// the head position that shows a given image index. CInstance::UpdateAnimation and
// CInstance::UpdateSpriteSequence live in Animation.cpp.

#include <cstdint>
#include "core/Hook.h"

class CInstance;

// One key of a sequence's sprite-frames track: it shows its frame from position for length.
struct SequenceFrameKey {
    float position = 0.0f;
    float length = 0.0f;
};

// What animation reads of the sequence that drives a sprite's frames.
struct SpriteSequenceFacts {
    float playbackSpeed = 0.0f;
    // The playback speed counts per second rather than per game frame.
    bool perSecond = false;
    // The sprite-frames track's keys by position; null when the sequence has no such track.
    const SequenceFrameKey* frameKeys = nullptr;
    int32_t frameKeyCount = 0;
};

// The sequences' side of animation; the sequences subsystem installs it. Until then no sprite
// is driven by a sequence and every sprite animates by its image index.
struct AnimationSequenceServices {
    // True, with the facts filled, when the sprite's frames are driven by a sequence.
    Optional<bool(int32_t sprite, SpriteSequenceFacts* out)> facts;
    // Wraps the head by the sequence's loop mode in the direction it moves (below 0: backwards),
    // turning the direction where a ping-pong head turns; true when the sequence finished.
    Optional<bool(int32_t sprite, float* head, float* direction)> wrapHead;
    // The frame the sprite-frames track shows at the head.
    Optional<float(int32_t sprite, float head)> frameAtHead;
    // Dispatches the event keys crossed between the two heads for the instance's layer element,
    // when the sequence has event keys and the instance is on an element.
    Optional<void(CInstance* instance, int32_t sprite, float from, float to)> dispatchCrossedEvents;

    TWL_HOOK_FIELDS(facts, wrapHead, frameAtHead, dispatchCrossedEvents)
};
AnimationSequenceServices& Animation_SequenceServices();

// The head that shows image index x of a sprite of imageCount images through keys (count > 0).
float Animation_HeadForImageIndex(float x, int32_t imageCount, const SequenceFrameKey* keys, int32_t count);
