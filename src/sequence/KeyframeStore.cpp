/*
 * Keeps a track's keyframes in ascending frame order, either as plain pooled records or as
 * collected objects, and finds the ones a moving play head crossed. The indexed reads work on both
 * forms, while whatever needs objects first goes through MakeObjects, which empties the pool.
 * Additions ask PlaceFor for an index and refuse a frame already taken. FindKeyframeRange cuts one
 * step into at most two spans, and FindInSpan resolves each with two binary searches. Version
 * numbers climb from curve or key to keyframe to store through RefreshFromChildren.
 */
#include "sequence/KeyframeStore.h"

#include <algorithm>

#include "core/Assert.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "lib/AnimCurve.h"
#include "sequence/SequenceScriptClass.h"

namespace {

// Raises *version to child's when the child changed after stamp.
void RaiseFrom(CSequenceBaseClass* child, int64_t stamp, int64_t* version)
{
    // A null child is skipped, so callers may pass a curve lookup that found nothing.
    if (child && child->HasChangedSince(stamp)) *version = std::max(*version, child->m_version);
}

// The last keyframe whose frame is at most x (below x when exclusive); 0 when even the first
// lies past it.
int32_t LastAtOrBefore(const CKeyframeStore& store, float x, bool inclusive)
{
    const int32_t count = store.GetNumKeyframes();
    // The loop ends once high is at most one above low. With frames 0, 10, 20 and x = 10, mid goes
    // 1, 2, 1 and gives 1 when inclusive; exclusive, it goes 1, 0 and gives 0. Frame 0 is not
    // compared unless mid reaches it with low below it, which cannot happen, so a result of 0 does
    // not prove that the first keyframe lies at or before x; callers check that themselves.
    int32_t low = 0;
    int32_t high = count;
    int32_t mid = count / 2;
    while (mid != low) {
        const float frame = store.FrameAt(size_t(mid));
        if (inclusive ? frame > x : frame >= x)
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

} // namespace

CAnimCurve* PooledKeyframe::Curve() const
{
    // The flag picks the source, not the pointer, so the result can be null even where HasCurve is
    // true.
    return curveEmbedded ? embeddedCurve : AnimCurve_Get(curveIndex);
}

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

CKeyframe::CKeyframe(KeyDataKind kind, float frame, float length, bool stretch, bool disabled, KeyChannelMap&& channels)
    : CSequenceBaseClass(OBJECT_KIND_KEYFRAME), m_frame(frame), m_length(length), m_stretch(stretch),
      m_disabled(disabled), m_keyKind(kind), m_channels(std::move(channels))
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::Keyframe);
    // The keys entered the map before this keyframe existed, so the write barrier for them has to
    // run here.
    m_channels.ForEach([this](int32_t, CTrackKeyBase* key) { GCWriteBarrier(this, key); });
}

// Takes non-null keys, each filed under the channel it carries itself. The version is not raised
// here.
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
    // The stamp stays fixed while the maximum grows, so each child is measured against the same
    // old version. With stamp 5 and children at 9 and 7, the result is 9 in either order.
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
    // What a pooled key holds, its keyframe's store holds: the curves a curve key's Mark queues.
    for (const PooledKeyframe& pooled : m_pool) {
        // Both curves are queued whatever curveEmbedded says, since the record holds on to both.
        if (CAnimCurve* curve = AnimCurve_Get(pooled.curveIndex)) GC_MarkObject(curve, false, this);
        if (pooled.embeddedCurve) GC_MarkObject(pooled.embeddedCurve, false, this);
    }
    for (CKeyframe* keyframe : m_keyframes) GC_MarkObject(keyframe, false, this);
    return true;
}

// Const because readers trigger it through Keyframes(). The pool stays filled until the loop is
// over: Pooled() remains true meanwhile, and Mark, which walks both containers, still reaches the
// embedded curves not yet handed to a key as well as the keyframes already made.
void CKeyframeStore::MakeObjects() const
{
    auto* self = const_cast<CKeyframeStore*>(this);
    // The list as full as the pool was, for Capacity to say the same.
    m_keyframes.reserve(m_pool.capacity());
    // One at a time, each stored before the next is made, as a loader does.
    for (const PooledKeyframe& pooled : m_pool) {
        CTrackKeyBase* key = KeyData_Create(m_keyKind);
        key->m_channel = pooled.channel;
        // Only real and colour keys are pooled, and both derive from the curve key, which this
        // cast and the two-way choice below rely on.
        auto* curveKey = static_cast<CCurveTrackKey*>(key);
        if (m_keyKind == KeyDataKind::Real)
            static_cast<CRealTrackKey*>(key)->m_value = pooled.value;
        else
            static_cast<CColorTrackKey*>(key)->m_colour = pooled.colour;
        curveKey->m_curveEmbedded = pooled.curveEmbedded;
        curveKey->m_curveIndex = pooled.curveIndex;
        if (pooled.embeddedCurve) curveKey->SetEmbeddedCurve(pooled.embeddedCurve);
        KeyChannelMap channels(1);
        channels.Insert(pooled.channel, key);
        auto* keyframe = new CKeyframe(m_keyKind, pooled.frame, pooled.length, pooled.stretch, pooled.disabled,
                                       std::move(channels));
        m_keyframes.push_back(keyframe);
        GCWriteBarrier(self, keyframe);
    }
    // Swapping with an empty vector gives the storage back, which clear() would not do.
    std::vector<PooledKeyframe>().swap(m_pool);
}

// The index is not checked, so i must be below GetNumKeyframes(). For a pooled key on channel 2, c
// = 2 and c = -1 both succeed, while c = 0 returns false and leaves out untouched.
bool CKeyframeStore::CurveKeyAt(size_t i, int32_t c, CurveKeyView* out) const
{
    if (Pooled()) {
        const PooledKeyframe& pooled = m_pool[i];
        if (c >= 0 && pooled.channel != c) return false;
        out->hasCurve = pooled.HasCurve();
        out->curve = out->hasCurve ? pooled.Curve() : nullptr;
        out->value = pooled.value;
        out->colour = pooled.colour;
        return true;
    }
    const CKeyframe* keyframe = m_keyframes[i];
    const auto* key = static_cast<const CCurveTrackKey*>(c >= 0 ? keyframe->KeyAt(c) : keyframe->FirstKey());
    if (!key) return false;
    out->hasCurve = key->HasCurve();
    out->curve = out->hasCurve ? key->Curve() : nullptr;
    // Only the field of the key's own kind is written here; the other keeps what the caller had in
    // it, whereas the pooled path fills both.
    if (key->Kind() == KeyDataKind::Real)
        out->value = static_cast<const CRealTrackKey*>(key)->m_value;
    else
        out->colour = static_cast<const CColorTrackKey*>(key)->m_colour;
    return true;
}

void CKeyframeStore::SetKeyframes(std::vector<CKeyframe*> keyframes)
{
    // The pooled keyframes go: no script holds them.
    if (Pooled()) {
        // Carries the pool's capacity over, so that Capacity() does not drop when the store
        // changes form.
        m_keyframes.reserve(m_pool.capacity());
        std::vector<PooledKeyframe>().swap(m_pool);
    }
    // Five keyframes in a list with room for four lead to a capacity of 8; a list that is already
    // large enough keeps its capacity. The assign below then has no need to reallocate.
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
    const size_t count = size_t(GetNumKeyframes());
    // A NaN on either side makes this comparison false and falls through to the full search.
    if (inOrder && (count == 0 || FrameAt(count - 1) < frame)) {
        *at = count;
        return true;
    }
    // Looks at every keyframe instead of stopping at the first later one, because the list may be
    // out of order after SetKeyframes or a direct change to m_frame.
    for (size_t i = 0; i < count; ++i)
        if (FrameAt(i) == frame) return false;
    // Written as "not greater" so that NaN frames are stepped over. Among 0, 10, 20 a frame of 15
    // gets index 2; a NaN frame matches nothing and goes on the end.
    size_t i = 0;
    while (i < count && !(FrameAt(i) > frame)) ++i;
    *at = i;
    return true;
}

void CKeyframeStore::Insert(size_t at, CKeyframe* keyframe)
{
    // Doubles by hand, so the visible capacity does not depend on the growth factor of the
    // standard library.
    if (m_keyframes.size() == m_keyframes.capacity()) m_keyframes.reserve(std::max<size_t>(1, m_keyframes.size() * 2));
    m_keyframes.insert(m_keyframes.begin() + ptrdiff_t(at), keyframe);
    GCWriteBarrier(this, keyframe);
    keyframe->MarkChanged();
    MarkChanged();
}

bool CKeyframeStore::AddKeyframe(float frame, float length, bool stretch, bool disabled,
                                 std::unique_ptr<KeyChannelMap>& channels)
{
    // The pool is turned into objects even if the new keyframe is then refused.
    if (Pooled()) MakeObjects();
    size_t at = 0;
    // The duplicate test comes before the move below, which is what leaves channels with the
    // caller on refusal.
    if (!PlaceFor(frame, false, &at)) return false;
    Insert(at, new CKeyframe(m_keyKind, frame, length, stretch, disabled, std::move(channels)));
    return true;
}

bool CKeyframeStore::AddLoadedKeyframe(float frame, float length, bool stretch, bool disabled, KeyChannelMap&& channels)
{
    if (Pooled()) MakeObjects();
    size_t at = 0;
    if (!PlaceFor(frame, true, &at)) return false;
    Insert(at, new CKeyframe(m_keyKind, frame, length, stretch, disabled, std::move(channels)));
    return true;
}

bool CKeyframeStore::AddPooledKeyframe(const PooledKeyframe& keyframe)
{
    // Pooled records cannot join a list of objects, so false here means either that or a frame
    // already taken.
    if (!m_keyframes.empty()) return false;
    // Room is made before the duplicate test, so a refused keyframe can leave 4 records in a
    // capacity of 8 until SettlePool brings it back to 4.
    if (m_pool.size() == m_pool.capacity()) m_pool.reserve(std::max<size_t>(1, m_pool.size() * 2));
    // Loaded keyframes mostly come in order: past the last goes on the end.
    if (m_pool.empty() || m_pool.back().frame < keyframe.frame) {
        m_pool.push_back(keyframe);
    } else {
        size_t at = 0;
        if (!PlaceFor(keyframe.frame, true, &at)) return false;
        m_pool.insert(m_pool.begin() + ptrdiff_t(at), keyframe);
    }
    if (keyframe.embeddedCurve) GCWriteBarrier(this, keyframe.embeddedCurve);
    MarkChanged();
    return true;
}

namespace {

// The capacity that doubling from 1 reaches for count keyframes.
size_t DoubledCapacity(size_t count)
{
    // Gives 0 for 0, 4 for 3 and 8 for 5.
    if (count == 0) return 0;
    size_t capacity = 1;
    while (capacity < count) capacity *= 2;
    return capacity;
}

} // namespace

void CKeyframeStore::ReservePool(size_t count)
{
    // Does nothing once the store holds objects, as its pool must stay empty from then on.
    if (m_keyframes.empty()) m_pool.reserve(DoubledCapacity(m_pool.size() + count));
}

bool CKeyframeStore::AdoptPool(std::vector<PooledKeyframe>& keyframes)
{
    if (!m_keyframes.empty() || !m_pool.empty() || keyframes.empty()) return false;
    // Negating the comparison makes equal and NaN frames fail as well as descending ones.
    TWL_ASSERT(std::adjacent_find(keyframes.begin(), keyframes.end(),
                                  [](const PooledKeyframe& a, const PooledKeyframe& b) {
                                      return !(a.frame < b.frame);
                                  }) == keyframes.end(),
               "adopted keyframes stand in ascending order of frame");
    // The caller is left with the store's empty vector. No write barrier runs, which is why
    // adopted records may not have an embedded curve.
    m_pool.swap(keyframes);
    SettlePool();
    MarkChanged();
    return true;
}

void CKeyframeStore::SettlePool()
{
    // Refused keyframes leave less to hold than was made room for.
    if (m_pool.capacity() == DoubledCapacity(m_pool.size())) return;
    // Moves the records to new storage, so references into the pool do not survive this call.
    std::vector<PooledKeyframe> settled;
    settled.reserve(DoubledCapacity(m_pool.size()));
    settled.assign(m_pool.begin(), m_pool.end());
    m_pool.swap(settled);
}

void CKeyframeStore::RefreshFromChildren()
{
    const int64_t stamp = m_version;
    int64_t version = m_version;
    // A pooled real key's changes reach its track through the table curve it names, as an
    // object's do; a pooled colour key never changes.
    if (m_keyKind == KeyDataKind::Real)
        for (const PooledKeyframe& pooled : m_pool) RaiseFrom(AnimCurve_Get(pooled.curveIndex), stamp, &version);
    // Pool and list are never both filled here, so at most one of the two loops has work.
    for (CKeyframe* keyframe : m_keyframes) RaiseFrom(keyframe, stamp, &version);
    m_version = version;
}

bool CKeyframeStore::FindInSpan(float a, float b, float direction, bool includeEnds, float endFrame, int32_t* first,
                                int32_t* last) const
{
    const size_t count = size_t(GetNumKeyframes());
    if (count == 0) return false;
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    // Forward, a keyframe ending exactly at the span's start still counts and the far end is
    // open (but for the sequence's own end with includeEnds); backward, the other way round.
    const bool forward = direction > 0.0f;
    // A keyframe at 10 with length 5 counts for a forward step from 15 to 20, but not for a
    // backward step from 20 to 15.
    const bool touchingStart = forward || (includeEnds && lo == 0.0f);
    // Forward, a keyframe at 20 is left out of the step 15 to 20 and picked up by 20 to 25, so
    // that consecutive steps do not both report its start.
    const bool hiInclusive = !forward || (includeEnds && hi == endFrame);
    const auto before = [this, touchingStart, lo](size_t i) {
        const float end = FrameAt(i) + LengthAt(i);
        return end < lo || (end == lo && !touchingStart);
    };

    const float front = FrameAt(0);
    if (hiInclusive ? front > hi : front >= hi) return false;
    if (!StretchAt(count - 1) && before(count - 1)) return false;

    int32_t from = LastAtOrBefore(*this, lo, true);
    // With keyframes at 0 and 10, each 5 long, a step from 7 to 12 starts at index 0, which ended
    // at 5, and moves on to 1. A step from 7 to 9 lies in the gap: from becomes 1, to is 0, and
    // nothing is found.
    if (before(size_t(from))) ++from;
    const int32_t to = LastAtOrBefore(*this, hi, hiInclusive);
    if (to < from) return false;
    *first = a <= b ? from : to;
    *last = a <= b ? to : from;
    return true;
}

bool CKeyframeStore::FindKeyframeRange(int32_t loopMode, float stepInverse, float length, float from, float to,
                                       float direction, KeyframeRanges* out, bool includeEnds, bool wrapped) const
{
    *out = KeyframeRanges{};
    // Frames per step, used only by ping-pong; a stepInverse of zero or less gives 0.
    const float step = stepInverse > 0.0f ? 1.0f / stepInverse : 0.0f;
    bool found = false;
    // Fills one of the two ranges. The first can stay at -1, -1 while the second is filled, so
    // readers have to look at both.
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
                // With length 60, a step from 55 to 5 searches 55 to 60 and then 0 to 5. A head
                // already standing on the end skips the first part, because with includeEnds the
                // step that brought it there counted the keyframes on that end.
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
            // Direction is the one after the step, so a bounce can still show from <= to. With a
            // step of 4, going from 1 back to 0 and up to 3 covers only 2 frames, less than 3.96,
            // and is taken as a bounce. The one percent leaves room for float rounding.
            if (!wrapped && from <= to && to - from >= 0.99f * step) {
                span(0, from, to, direction, false, -1.0f);
            } else {
                // The leg before the bounce ran the other way, hence the negated direction. A
                // zero-length keyframe at 0 is left out of this leg and counted by the next one.
                if (!(includeEnds && from <= 0.0f)) span(0, from, 0.0f, -direction, false, -1.0f);
                span(1, 0.0f, to, direction, includeEnds, length);
            }
        } else {
            if (!wrapped && to <= from && from - to >= 0.99f * step) {
                span(0, from, to, direction, false, -1.0f);
            } else {
                // From 58 over an end at 60 to 59, this leg leaves out a keyframe at 60, and the
                // backward leg, whose upper end is inclusive, counts it.
                if (!(includeEnds && from >= length)) span(0, from, length, -direction, false, -1.0f);
                span(1, length, to, direction, includeEnds, length);
            }
        }
        break;
    default:
        // The ranges were already reset to -1, -1, so an unknown mode leaves a valid empty result.
        return false;
    }
    return found;
}
