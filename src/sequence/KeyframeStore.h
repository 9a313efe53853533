#pragma once
// Keyframe stores (kind 14) and keyframes (kind 15): a track's, or a sequence's event, keys on
// the time line, each keyframe a map from channel number to key data; and the search for the
// keyframes that a moving play head crossed in one step.
//
// Invariants:
// - A store's keyframes are in ascending order of frame, no two at the same frame; every one
//   holds key data of the store's kind only.
// - The store's capacity runs 0, 1, 2, 4, ...: it doubles when an added keyframe finds it full.
// - A keyframe's channel map is its own (never null); a key data in it sits under its channel.
// - Children (keyframes, key data) are held by raw pointer, each stored through the write
//   barrier; Mark queues them.
// - A loaded real or colour store whose keyframes hold one key each keeps them pooled: plain
//   records in one array, no collected object per keyframe or key (an embedded curve is still
//   one, held by the store). Evaluation and the searches read the pool; the first reader that
//   needs the objects (a script reaching the keyframes, any change to the list) makes them,
//   in order, and the store keeps objects from then on. Either the pool or the list is empty.

#include <cstdint>
#include <memory>
#include <vector>

#include "layer/IntHashMap.h"
#include "lib/SequenceBase.h"
#include "sequence/KeyData.h"

class CAnimCurve;

using KeyChannelMap = IntHashMap<CTrackKeyBase>;

// A keyframe's channel map as the readers start one: room for one channel.
std::unique_ptr<KeyChannelMap> KeyChannelMap_Create();

class CKeyframe final : public CSequenceBaseClass {
public:
    CKeyframe(KeyDataKind kind, float frame, float length, bool stretch, bool disabled,
              std::unique_ptr<KeyChannelMap> channels);
    // The same with a map the keyframe takes over (a loader's, made without an allocation of its
    // own).
    CKeyframe(KeyDataKind kind, float frame, float length, bool stretch, bool disabled, KeyChannelMap&& channels);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // The key data of the first occupied channel in table order; null with none.
    CTrackKeyBase* FirstKey() const { return m_channels.First(); }
    CTrackKeyBase* KeyAt(int32_t channel) const { return m_channels.Find(channel); }
    const KeyChannelMap& Channels() const { return m_channels; }
    // Empties the map (its capacity kept) and puts each key under its own channel in the order
    // given, a later key of a channel replacing an earlier one.
    void ReplaceChannels(const std::vector<CTrackKeyBase*>& keys);
    KeyDataKind Kind() const { return m_keyKind; }

    float m_frame = 0.0f;
    float m_length = 0.0f;
    // Lasts until the next keyframe (the last one: until the sequence's end).
    bool m_stretch = false;
    // For the script side only: neither the search nor evaluation reads it.
    bool m_disabled = false;

protected:
    void RefreshFromChildren() override;

private:
    KeyDataKind m_keyKind;
    KeyChannelMap m_channels;
};

// A pooled keyframe of a real or colour store with its one key.
struct PooledKeyframe {
    float frame = 0.0f;
    float length = 0.0f;
    bool stretch = false;
    bool disabled = false;
    bool curveEmbedded = false;
    int32_t channel = 0;
    int32_t curveIndex = -1;
    float value = 0.0f;  // a real key's
    uint32_t colour = 0; // a colour key's
    CAnimCurve* embeddedCurve = nullptr;

    bool HasCurve() const { return curveIndex != -1 || embeddedCurve != nullptr; }
    CAnimCurve* Curve() const;
};

// What a parameter track's curves read of one keyframe's key for a channel.
struct CurveKeyView {
    bool hasCurve = false;
    CAnimCurve* curve = nullptr;
    float value = 0.0f;
    uint32_t colour = 0;
};

// The keyframes crossed in one step, as up to two index ranges in the order the head met them
// (a backward range has first > last); an empty range is -1, -1.
struct KeyframeRanges {
    int32_t first[2] = {-1, -1};
    int32_t last[2] = {-1, -1};
};

class CKeyframeStore final : public CSequenceBaseClass {
public:
    explicit CKeyframeStore(KeyDataKind kind);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // False, with channels left to the caller, when a keyframe stands at exactly that frame;
    // else the new keyframe takes channels and both it and the store count as changed.
    bool AddKeyframe(float frame, float length, bool stretch, bool disabled, std::unique_ptr<KeyChannelMap>& channels);
    // The same for a loader filling a new store, whose keyframes are all its own (none moved by a
    // script since), with a map moved into the new keyframe only when it is added. Loaded
    // keyframes mostly come in order: one past the last goes on the end without a search.
    bool AddLoadedKeyframe(float frame, float length, bool stretch, bool disabled, KeyChannelMap&& channels);
    // The same for a loader's pooled keyframe (a real or colour store with nothing but pooled
    // ones); its embedded curve, if any, the store then holds.
    bool AddPooledKeyframe(const PooledKeyframe& keyframe);
    // Around a loader's run of AddPooledKeyframe: room made for count at once, then the capacity
    // that adding the pool's keyframes one by one would have left.
    void ReservePool(size_t count);
    void SettlePool();
    // The whole pool at once for an empty store: keyframes, which the caller has seen to stand
    // in ascending order of frame with no two at one frame and no embedded curve, is moved in
    // (its capacity as doubling would leave it). False, keyframes untouched, for a store that
    // holds any keyframe already.
    bool AdoptPool(std::vector<PooledKeyframe>& keyframes);
    bool Pooled() const { return !m_pool.empty(); }
    int32_t GetNumKeyframes() const { return int32_t(Pooled() ? m_pool.size() : m_keyframes.size()); }
    int32_t Capacity() const { return int32_t(Pooled() ? m_pool.capacity() : m_keyframes.capacity()); }
    // The keyframes as objects, made from the pool first if need be.
    const std::vector<CKeyframe*>& Keyframes() const
    {
        if (Pooled()) MakeObjects();
        return m_keyframes;
    }
    // Reads that leave a pool pooled.
    float FrameAt(size_t i) const { return Pooled() ? m_pool[i].frame : m_keyframes[i]->m_frame; }
    float LengthAt(size_t i) const { return Pooled() ? m_pool[i].length : m_keyframes[i]->m_length; }
    bool StretchAt(size_t i) const { return Pooled() ? m_pool[i].stretch : m_keyframes[i]->m_stretch; }
    // Keyframe i's key of channel c (c < 0: its first key) as a real or colour track's curves
    // read it; false with no such key.
    bool CurveKeyAt(size_t i, int32_t c, CurveKeyView* out) const;
    // Replaces the list with these keyframes, shared and in the order given (nothing sorts
    // them); a capacity below the count grows to the next power of two.
    void SetKeyframes(std::vector<CKeyframe*> keyframes);
    KeyDataKind Kind() const { return m_keyKind; }

    // The keyframes the head crossed moving from from to to in one step. loopMode: 0 once,
    // 1 loop, 2 ping-pong (any other finds nothing); stepInverse: 1 / frames per step;
    // direction: the head's after the step (> 0 forward); includeEnds counts keyframes on the
    // sequence's ends; wrapped: the head wrapped or bounced. True when a range holds any.
    bool FindKeyframeRange(int32_t loopMode, float stepInverse, float length, float from, float to, float direction,
                           KeyframeRanges* out, bool includeEnds, bool wrapped) const;

protected:
    void RefreshFromChildren() override;

private:
    // The pool's keyframes become objects, in order; the pool empties.
    void MakeObjects() const;
    // Where a keyframe at frame goes, or false when one stands at that frame already; inOrder:
    // the keyframes stand in the order AddKeyframe keeps.
    bool PlaceFor(float frame, bool inOrder, size_t* at) const;
    void Insert(size_t at, CKeyframe* keyframe);

    // The crossed keyframes between a and b; (first, last) in the order a to b.
    bool FindInSpan(float a, float b, float direction, bool includeEnds, float endFrame, int32_t* first,
                    int32_t* last) const;

    KeyDataKind m_keyKind;
    // Mutable: a const reader may turn the pool into the objects it stands for.
    mutable std::vector<CKeyframe*> m_keyframes;
    mutable std::vector<PooledKeyframe> m_pool;
};
