#include "sequence/KeyframeStore.h"

#include <algorithm>

#include "core/GC.h"
#include "core/GCMark.h"
#include "lib/AnimCurve.h"
#include "sequence/SequenceScriptClass.h"

namespace {

// Raises *version to child's when the child changed after stamp.
void RaiseFrom(CSequenceBaseClass* child, int64_t stamp, int64_t* version)
{
    if (child && child->HasChangedSince(stamp)) *version = std::max(*version, child->m_version);
}

// The last keyframe whose frame is at most x (below x when exclusive); 0 when even the first
// lies past it.
int32_t LastAtOrBefore(const std::vector<CKeyframe*>& keyframes, float x, bool inclusive)
{
    const int32_t count = int32_t(keyframes.size());
    int32_t low = 0;
    int32_t high = count;
    int32_t mid = count / 2;
    while (mid != low) {
        const float frame = keyframes[size_t(mid)]->m_frame;
        if (inclusive ? frame > x : frame >= x)
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

} // namespace

std::unique_ptr<KeyChannelMap> KeyChannelMap_Create()
{
    return std::make_unique<KeyChannelMap>(1);
}

// ---------------------------------------------------------------------------------------------
// Keyframes

CKeyframe::CKeyframe(KeyDataKind kind, float frame, float length, bool stretch, bool disabled,
                     std::unique_ptr<KeyChannelMap> channels)
    : CKeyframe(kind, frame, length, stretch, disabled, channels ? std::move(*channels) : KeyChannelMap(1))
{}

CKeyframe::CKeyframe(KeyDataKind kind, float frame, float length, bool stretch, bool disabled,
                     KeyChannelMap&& channels)
    : CSequenceBaseClass(OBJECT_KIND_KEYFRAME), m_frame(frame), m_length(length), m_stretch(stretch),
      m_disabled(disabled), m_keyKind(kind), m_channels(std::move(channels))
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::Keyframe);
    m_channels.ForEach([this](int32_t, CTrackKeyBase* key) { GCWriteBarrier(this, key); });
}

void CKeyframe::ReplaceChannels(const std::vector<CTrackKeyBase*>& keys)
{
    m_channels.Clear();
    for (CTrackKeyBase* key : keys) {
        m_channels.Insert(key->m_channel, key);
        GCWriteBarrier(this, key);
    }
}

bool CKeyframe::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    m_channels.ForEach([this](int32_t, CTrackKeyBase* key) {
        if (key) GC_MarkObject(key, false, this);
    });
    return true;
}

void CKeyframe::RefreshFromChildren()
{
    const int64_t stamp = m_version;
    int64_t version = m_version;
    if (m_keyKind == KeyDataKind::Real) {
        // A real key's changes reach its track through the table curve it names.
        m_channels.ForEach([&](int32_t, CTrackKeyBase* key) {
            RaiseFrom(AnimCurve_Get(static_cast<CRealTrackKey*>(key)->m_curveIndex), stamp, &version);
        });
    } else {
        m_channels.ForEach([&](int32_t, CTrackKeyBase* key) { RaiseFrom(key, stamp, &version); });
    }
    m_version = version;
}

// ---------------------------------------------------------------------------------------------
// Stores

CKeyframeStore::CKeyframeStore(KeyDataKind kind) : CSequenceBaseClass(OBJECT_KIND_KEYFRAME_STORE), m_keyKind(kind)
{
    SequenceScriptClass_ApplyStore(this);
}

bool CKeyframeStore::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    for (CKeyframe* keyframe : m_keyframes) GC_MarkObject(keyframe, false, this);
    return true;
}

void CKeyframeStore::SetKeyframes(std::vector<CKeyframe*> keyframes)
{
    if (m_keyframes.capacity() < keyframes.size()) {
        size_t capacity = 1;
        while (capacity < keyframes.size()) capacity *= 2;
        m_keyframes.reserve(capacity);
    }
    m_keyframes.assign(keyframes.begin(), keyframes.end());
    for (CKeyframe* keyframe : m_keyframes) GCWriteBarrier(this, keyframe);
}

bool CKeyframeStore::PlaceFor(float frame, bool inOrder, size_t* at) const
{
    // AddKeyframe keeps the frames other than NaN ascending: past the last of them, no keyframe
    // stands at the frame or after it.
    if (inOrder && (m_keyframes.empty() || m_keyframes.back()->m_frame < frame)) {
        *at = m_keyframes.size();
        return true;
    }
    for (const CKeyframe* keyframe : m_keyframes)
        if (keyframe->m_frame == frame) return false;
    *at = size_t(std::find_if(m_keyframes.begin(), m_keyframes.end(),
                              [frame](const CKeyframe* keyframe) { return keyframe->m_frame > frame; }) -
                 m_keyframes.begin());
    return true;
}

void CKeyframeStore::Insert(size_t at, CKeyframe* keyframe)
{
    if (m_keyframes.size() == m_keyframes.capacity()) m_keyframes.reserve(std::max<size_t>(1, m_keyframes.size() * 2));
    m_keyframes.insert(m_keyframes.begin() + ptrdiff_t(at), keyframe);
    GCWriteBarrier(this, keyframe);
    keyframe->MarkChanged();
    MarkChanged();
}

bool CKeyframeStore::AddKeyframe(float frame, float length, bool stretch, bool disabled,
                                 std::unique_ptr<KeyChannelMap>& channels)
{
    size_t at = 0;
    if (!PlaceFor(frame, false, &at)) return false;
    Insert(at, new CKeyframe(m_keyKind, frame, length, stretch, disabled, std::move(channels)));
    return true;
}

bool CKeyframeStore::AddLoadedKeyframe(float frame, float length, bool stretch, bool disabled,
                                       KeyChannelMap&& channels)
{
    size_t at = 0;
    if (!PlaceFor(frame, true, &at)) return false;
    Insert(at, new CKeyframe(m_keyKind, frame, length, stretch, disabled, std::move(channels)));
    return true;
}

void CKeyframeStore::RefreshFromChildren()
{
    const int64_t stamp = m_version;
    int64_t version = m_version;
    for (CKeyframe* keyframe : m_keyframes) RaiseFrom(keyframe, stamp, &version);
    m_version = version;
}

bool CKeyframeStore::FindInSpan(float a, float b, float direction, bool includeEnds, float endFrame, int32_t* first,
                                int32_t* last) const
{
    if (m_keyframes.empty()) return false;
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    // Forward, a keyframe ending exactly at the span's start still counts and the far end is
    // open (but for the sequence's own end with includeEnds); backward, the other way round.
    const bool forward = direction > 0.0f;
    const bool touchingStart = forward || (includeEnds && lo == 0.0f);
    const bool hiInclusive = !forward || (includeEnds && hi == endFrame);
    const auto before = [touchingStart, lo](const CKeyframe* keyframe) {
        const float end = keyframe->m_frame + keyframe->m_length;
        return end < lo || (end == lo && !touchingStart);
    };

    const CKeyframe* front = m_keyframes.front();
    if (hiInclusive ? front->m_frame > hi : front->m_frame >= hi) return false;
    const CKeyframe* back = m_keyframes.back();
    if (!back->m_stretch && before(back)) return false;

    int32_t from = LastAtOrBefore(m_keyframes, lo, true);
    if (before(m_keyframes[size_t(from)])) ++from;
    const int32_t to = LastAtOrBefore(m_keyframes, hi, hiInclusive);
    if (to < from) return false;
    *first = a <= b ? from : to;
    *last = a <= b ? to : from;
    return true;
}

bool CKeyframeStore::FindKeyframeRange(int32_t loopMode, float stepInverse, float length, float from, float to,
                                       float direction, KeyframeRanges* out, bool includeEnds, bool wrapped) const
{
    *out = KeyframeRanges{};
    const float step = stepInverse > 0.0f ? 1.0f / stepInverse : 0.0f;
    bool found = false;
    const auto span = [&](int32_t range, float a, float b, float d, bool ends, float endFrame) {
        if (FindInSpan(a, b, d, ends, endFrame, &out->first[range], &out->last[range])) found = true;
    };
    const bool forward = direction > 0.0f;
    switch (loopMode) {
    case 0:
        span(0, from, to, direction, includeEnds, length);
        break;
    case 1:
        if (forward) {
            if (!wrapped && from <= to) {
                span(0, from, to, direction, includeEnds, length);
            } else {
                if (!(includeEnds && from == length)) span(0, from, length, direction, includeEnds, length);
                span(1, 0.0f, to, direction, includeEnds, length);
            }
        } else {
            if (!wrapped && to <= from) {
                span(0, from, to, direction, includeEnds, length);
            } else {
                if (!(includeEnds && from == 0.0f)) span(0, from, 0.0f, direction, includeEnds, length);
                span(1, length, to, direction, includeEnds, length);
            }
        }
        break;
    case 2:
        // Within one leg no end counts as inclusive; a bounce searches back to the end it met.
        if (forward) {
            if (!wrapped && from <= to && to - from >= 0.99f * step) {
                span(0, from, to, direction, false, -1.0f);
            } else {
                if (!(includeEnds && from <= 0.0f)) span(0, from, 0.0f, -direction, false, -1.0f);
                span(1, 0.0f, to, direction, includeEnds, length);
            }
        } else {
            if (!wrapped && to <= from && from - to >= 0.99f * step) {
                span(0, from, to, direction, false, -1.0f);
            } else {
                if (!(includeEnds && from >= length)) span(0, from, length, -direction, false, -1.0f);
                span(1, length, to, direction, includeEnds, length);
            }
        }
        break;
    default:
        return false;
    }
    return found;
}
