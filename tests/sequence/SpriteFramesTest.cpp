// The sprite-frame lookup of sequence-backed sprites and the loop rule of play heads.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SequenceTestSupport.h"
#include "sequence/SequenceTrackSteps.h"
#include "sequence/SpriteFrames.h"

namespace {

using SpriteFrames = SequenceFixture;

// A keyframe to build: where it starts, how many frames it covers, whether it stretches on to the
// next one, and the image it shows.
struct FrameKey {
    float frame, length;
    bool stretch;
    int32_t image; // -1: the keyframe holds no key data
};

// Builds a sprite-frames track from the keys in the order given. An empty list gives a track
// without keyframes, which is a case of its own below.
CSequenceBaseTrack* FramesTrack(std::initializer_list<FrameKey> keys)
{
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_SPRITE_FRAMES);
    for (const FrameKey& k : keys) {
        auto map = KeyChannelMap_Create();
        // With a negative image the map stays empty but the keyframe is still added, so the track
        // has a keyframe that covers its frames and has no image to give.
        if (k.image >= 0) {
            auto* key = new CSpriteFramesTrackKey();
            key->m_imageIndex = k.image;
            key->m_channel = 0;
            map->Insert(0, key);
        }
        EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(k.frame, k.length, k.stretch, false, map));
    }
    return track;
}

TEST_F(SpriteFrames, TheImageIndexMovesAcrossAndBetweenKeyframes)
{
    struct Case {
        const char* name;
        // The array behind each list lives as long as the cases array, because the lists are
        // initialised in place with it, so the loop can still read the keys.
        std::initializer_list<FrameKey> keys;
        float p;
        float image;
    };
    // Between two keyframes the index moves linearly over the distance between their starts: from
    // 0 at 0 to 4 at 10, head 0.5 gives 4 * 0.5 / 10 = 0.2. With no next keyframe it grows by one
    // a frame, so a stretched 7 at 2 gives 7 + (7 - 2) = 12 at head 7. The end of a keyframe is
    // not part of it: one at 2 of length 1 no longer covers 3.
    const Case cases[] = {
        {"inside a run", {{0, 1, false, 0}, {1, 1, false, 1}, {2, 1, false, 2}}, 1.5f, 1.5f},
        {"the last advances by one", {{0, 1, false, 0}, {1, 1, false, 1}, {2, 1, false, 2}}, 2.5f, 2.5f},
        {"past the last", {{0, 1, false, 0}, {1, 1, false, 1}, {2, 1, false, 2}}, 3.0f, -1.0f},
        {"before the first", {{0, 1, false, 0}, {1, 1, false, 1}}, -1.0f, -1.0f},
        {"towards a far keyframe", {{0, 1, false, 0}, {10, 1, false, 4}}, 0.5f, 0.2f},
        {"in a gap", {{0, 1, false, 0}, {10, 1, false, 4}}, 5.0f, -1.0f},
        {"a stretch ends at the next", {{2, 1, true, 3}, {6, 1, false, 5}}, 6.0f, 5.0f},
        {"a stretch covers up to it", {{2, 1, true, 3}, {6, 1, false, 5}}, 4.0f, 4.0f},
        {"a stretched last covers everything after", {{0, 1, false, 0}, {2, 1, true, 7}}, 7.0f, 12.0f},
        {"a keyframe of length 0 covers nothing", {{0, 0, false, 3}}, 0.0f, -1.0f},
        {"an empty keyframe lends the next its place", {{0, 1, false, -1}, {1, 1, false, 7}}, 0.2f, 7.0f},
        {"no keyframes", {}, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(Sequence_EvaluateSpriteFrames(FramesTrack(c.keys), c.p), c.image);
    }
    // A null track gives the same -1 as a head that no keyframe covers.
    EXPECT_EQ(Sequence_EvaluateSpriteFrames(nullptr, 0), -1.0f);
}

TEST_F(SpriteFrames, TheLoopModeKeepsTheHeadOnTheSequence)
{
    struct Case {
        const char* name;
        int32_t loopMode;
        float head, direction;
        float wantHead, wantDirection;
        bool finished, wrapped;
    };
    // With a length of 30, looping adds or takes whole lengths: -2 becomes 28. Ping-pong folds the
    // head back: 35 is 5 past the end, so 25 going backwards, and 65 is two lengths plus 5, so 5
    // going forwards. In mode 0 the direction decides whether a head at or before the start has
    // finished.
    const Case cases[] = {
        {"once: runs off the end", 0, 30.5f, 1, 30, 1, true, true},
        {"once: at its exact length", 0, 30, 1, 30, 1, true, true},
        {"once: at the start going back", 0, 0, -1, 0, -1, true, true},
        {"once: held at the start going back", 0, -1, -1, 0, -1, true, true},
        {"once: held at the start going on", 0, -1, 1, 0, 1, false, false},
        {"once: inside", 0, 12, 1, 12, 1, false, false},
        {"once: just before the end", 0, 29.5f, 1, 29.5f, 1, false, false},
        {"loop: below the start", 1, -2, 1, 28, 1, false, true},
        {"loop: the end is the start", 1, 30, 1, 0, 1, false, true},
        {"loop: two lengths on is the start", 1, 60, 1, 0, 1, false, true},
        {"loop: just before the end", 1, 29.5f, 1, 29.5f, 1, false, false},
        {"ping-pong: past the end", 2, 35, 1, 25, -1, false, true},
        {"ping-pong: at its exact length it turns", 2, 30, 1, 30, -1, false, true},
        {"ping-pong: just before the end", 2, 29.5f, 1, 29.5f, 1, false, false},
        {"ping-pong: below the start", 2, -5, -1, 5, 1, false, true},
        {"ping-pong: two lengths on", 2, 65, 1, 5, 1, false, true},
        {"ping-pong: exactly two lengths on", 2, 60, 1, 0, 1, false, true},
        {"another mode leaves it", 5, 99, 1, 99, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSequence* sequence = Sequence_Create();
        sequence->m_length = 30;
        sequence->m_loopMode = c.loopMode;
        float head = c.head;
        float direction = c.direction;
        // Starts as true so that the call has to write false itself, even in mode 5, where the
        // head is left alone.
        bool finished = true;
        bool wrapped = false;
        Sequence_WrapHead(sequence, &head, &direction, &finished, &wrapped);
        EXPECT_EQ(head, c.wantHead);
        EXPECT_EQ(direction, c.wantDirection);
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(wrapped, c.wrapped);

        // A nested sequence's local head follows the same rule (once it is only held).
        float turned = c.direction;
        const float local = Sequence_WrapLocal(sequence, c.head, &turned);
        if (c.loopMode == 0) {
            EXPECT_EQ(local, std::clamp(c.head, 0.0f, 30.0f)) << "local";
        } else {
            EXPECT_EQ(local, c.wantHead) << "local";
            // Only ping-pong may turn the direction; looping and the unknown mode must hand back
            // the one they were given.
            EXPECT_EQ(turned, c.loopMode == 2 ? c.wantDirection : c.direction) << "local";
        }
    }
}

} // namespace
