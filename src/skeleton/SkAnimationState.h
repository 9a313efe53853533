#pragma once
// The skeleton kit's animation state: tracks of entries (animation, loop, time), crossfades of
// a set mix duration from the entry that was playing, empty animations, and a listener that
// hears the animations' events as they are passed.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "skeleton/SkData.h"

class SkSkeleton;
class SkAnimationState;

// Mix durations between pairs of animations, and the default.
class SkAnimationStateData {
public:
    explicit SkAnimationStateData(const SkSkeletonData* data) : m_data(data) {}
    const SkSkeletonData* Data() const { return m_data; }
    void SetMix(const SkAnimation* from, const SkAnimation* to, float duration);
    bool SetMixByName(const std::string& from, const std::string& to, float duration);
    float GetMix(const SkAnimation* from, const SkAnimation* to) const;
    float defaultMix = 0.0f;

    struct Mix {
        const SkAnimation* from;
        const SkAnimation* to;
        float duration;
    };
    const std::vector<Mix>& Mixes() const { return m_mixes; }

private:
    const SkSkeletonData* m_data;
    std::vector<Mix> m_mixes;
};

struct SkTrackEntry {
    const SkAnimation* animation = nullptr;
    int32_t trackIndex = 0;
    bool loop = false;
    float trackTime = 0.0f;
    // The time last applied (-1 before the first apply), for events.
    float lastTime = -1.0f;
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    std::unique_ptr<SkTrackEntry> mixingFrom;
};

enum class SkEventType { Start, Interrupt, End, Complete, Dispose, Event };

using SkStateListener = void (*)(SkAnimationState* state, SkEventType type, SkTrackEntry* entry, const SkEvent* event);

class SkAnimationState {
public:
    explicit SkAnimationState(SkAnimationStateData* data) : m_data(data) {}

    SkAnimationStateData* Data() const { return m_data; }
    SkTrackEntry* SetAnimation(int32_t track, const SkAnimation* animation, bool loop);
    SkTrackEntry* SetEmptyAnimation(int32_t track, float mixDuration);
    SkTrackEntry* GetCurrent(int32_t track) const;
    void ClearTrack(int32_t track);
    int32_t TrackCount() const { return int32_t(m_tracks.size()); }
    // Advances every entry (and the entries it mixes from) by delta seconds.
    void Update(float delta);
    // Poses the skeleton: track 0 from the setup values, each entry over the one it mixes from.
    void Apply(SkSkeleton* skeleton);

    SkStateListener listener = nullptr;
    void* owner = nullptr;

private:
    void ApplyEntry(SkTrackEntry* entry, SkSkeleton* skeleton, float alpha, bool setup);

    SkAnimationStateData* m_data;
    std::vector<std::unique_ptr<SkTrackEntry>> m_tracks;
};

// The animation of no timelines that empty animations play.
const SkAnimation* SkAnimation_Empty();
