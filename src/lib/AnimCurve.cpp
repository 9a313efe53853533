/*
 * Turns a channel's points into a flat list of (x, value) pairs and looks values up in it by
 * bisection and linear interpolation. AnimCurveChannel_Evaluate and AnimCurve_AppendScaledChannel
 * both ask NeedsRebake, bake if told to, and then stamp the channel with the current version
 * counter. Versions travel upward from points to channels to curves, which is how an edited point
 * reaches a cached bake. The curve table gives curves their index and keeps them in the root
 * container until they are destroyed.
 */
#include "lib/AnimCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Console.h"
#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ObjectContainer.h"
#include "lib/AnimCurveProperties.h"

// Baked pairs sit in one contiguous list rather than one allocation each, so that evaluation's
// bisection walks cache lines instead of pointers.

namespace {

// A bake larger than this is refused (the iterations come from scripts and data files, and
// (points - 1) x iterations pairs of 2^31 iterations would exhaust memory).
constexpr int64_t kMaxBakedPairs = int64_t(1) << 22;

struct CurveTable {
    std::vector<CAnimCurve*> slots; // null: a free slot
    // Number of non-null slots; AnimCurve_Create grows the table when it equals the table's size.
    int32_t used = 0;
    int32_t loaded = 0;
};

CurveTable& Table()
{
    static CurveTable table;
    return table;
}

// The smooth bake's scratch list: process-wide, grown when needed, never shrunk.
std::vector<AnimCurvePair>& Scratch()
{
    static std::vector<AnimCurvePair> scratch;
    return scratch;
}

bool BakeFits(const char* kind, size_t points, int64_t perSegment)
{
    // 3 points with 32 samples per segment need 2 * 32 + 1 = 65 pairs. A negative sample count
    // passes, since the sampling loops then add nothing and one closing pair remains.
    if (perSegment < 0 || int64_t(points - 1) * perSegment + 1 <= kMaxBakedPairs) return true;
    g_DebugConsole->Output("Cannot evaluate %s animation curve, %zu points with %lld samples each are too many\n", kind,
                           points, static_cast<long long>(perSegment));
    return false;
}

// The square root of the distance between two scratch entries, as the centripetal
// parameterisation spaces its knots; coincident entries count as 0.0001 apart (squared).
double KnotDistance(const AnimCurvePair& a, const AnimCurvePair& b)
{
    const float dx = b.x - a.x;
    const float dy = b.value - a.value;
    float squared = dx * dx + dy * dy;
    // The smooth bake repeats its end points, so a zero distance is normal there. The floor gives
    // a knot step of sqrt(0.01) = 0.1, where 0 would make Blend divide by zero.
    if (squared == 0.0f) squared = 0.0001f;
    return std::pow(std::sqrt(double(squared)), 0.5);
}

// One Barry-Goldman blend, rounded to f32 as each stage is formed.
float Blend(double ta, double tb, double t, float a, float b)
{
    // Gives a at ta and b at tb, which must differ. A t outside that range extrapolates, and the
    // first and third blends of the smooth bake depend on this.
    return float(((tb - t) * double(a) + (t - ta) * double(b)) / (tb - ta));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Points

CCurvePoint::CCurvePoint() : CSequenceBaseClass(OBJECT_KIND_ANIMCURVE_POINT)
{
    AnimCurveProperties_Install(this);
}

// ---------------------------------------------------------------------------------------------
// Channels

CAnimCurveChannel::CAnimCurveChannel() : CSequenceBaseClass(OBJECT_KIND_ANIMCURVE_CHANNEL)
{
    AnimCurveProperties_Install(this);
}

bool CAnimCurveChannel::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    for (CCurvePoint* point : m_points) GC_MarkObject(point, false, this);
    return true;
}

void CAnimCurveChannel::SetPoints(std::vector<CCurvePoint*> points)
{
    // An existing bake stays in place here; emptying it is the separate job of ClearBake.
    m_points = std::move(points);
    for (CCurvePoint* point : m_points) GCWriteBarrier(this, point);
}

void CAnimCurveChannel::RefreshFromChildren()
{
    // A point newer than the channel makes the bake stale: NeedsRebake asks the points only
    // once per counter value, and this look may have been that once (a track's store gathering
    // the stamps of the curves its keys name).
    const int64_t before = m_version;
    TakeNewestPointVersion();
    if (m_version > before) m_baked.clear();
}

void CAnimCurveChannel::TakeNewestPointVersion()
{
    // Taking the maximum keeps the stamp from going back: a channel at 7 with points at 5 and 9
    // ends at 9.
    for (const CCurvePoint* point : m_points) m_version = std::max(m_version, point->m_version);
}

bool CAnimCurveChannel::NeedsRebake()
{
    if (m_baked.empty()) return true;
    const int64_t counter = Sequence_VersionCounter();
    if (m_refresh >= counter) return false;
    bool changed = false;
    // The call stands before the ||, so each point is asked even after an earlier one reported a
    // change.
    for (CCurvePoint* point : m_points) changed = point->HasChangedSince(m_version) || changed;
    // Recorded whatever the answer, so a true caused by a point is given once per counter value:
    // asked again before a bake, a non-empty list would answer false.
    m_refresh = counter;
    return changed;
}

void CAnimCurveChannel::Bake()
{
    m_baked.clear();
    ++m_bakeCount;
    switch (m_type) {
    case ANIMCURVE_SMOOTH:
        BakeCatmullRom();
        break;
    case ANIMCURVE_BEZIER:
        BakeBezier();
        break;
    default:
        BakeLinear();
        break;
    }
    TakeNewestPointVersion();
}

void CAnimCurveChannel::BakeLinear()
{
    // One pair per point and no use of m_iterations, because evaluation already interpolates in
    // straight lines between pairs.
    m_baked.reserve(m_points.size());
    for (const CCurvePoint* point : m_points) m_baked.push_back({point->m_posx, point->m_value});
}

void CAnimCurveChannel::BakeBezier()
{
    const size_t count = m_points.size();
    // Leaving the list empty makes evaluation return 0 and keeps NeedsRebake true, so the bake is
    // tried again, message included, at the next evaluation.
    if (count < 2) {
        g_DebugConsole->Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    // Widened before doubling, as a large m_iterations would overflow 32 bits. The default of 16
    // gives 32 samples per segment, so two points make 33 pairs.
    const int64_t steps = 2 * int64_t(m_iterations);
    if (!BakeFits("bezier", count, steps)) return;
    m_baked.reserve(size_t(std::max<int64_t>(steps, 0)) * (count - 1) + 1);
    const float dt = steps > 0 ? 1.0f / float(steps) : 0.0f;
    for (size_t k = 0; k + 1 < count; ++k) {
        const CCurvePoint& a = *m_points[k];
        const CCurvePoint& b = *m_points[k + 1];
        // Handles are offsets and become absolute control points here: a point at x 0.2 with
        // m_outX 0.1 has its control point at x 0.3.
        const float x1 = a.m_posx + a.m_outX, y1 = a.m_value + a.m_outY;
        const float x2 = b.m_posx + b.m_inX, y2 = b.m_value + b.m_inY;
        // Stops short of t = 1, because that position is the first sample of the next segment and
        // would be stored twice.
        for (int64_t i = 0; i < steps; ++i) {
            const float t = float(i) * dt;
            const float u = 1.0f - t;
            // The cubic Bernstein weights, which add up to 1; at t = 0.5 they are 0.125, 0.375,
            // 0.375 and 0.125.
            const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
            m_baked.push_back({w0 * a.m_posx + w1 * x1 + w2 * x2 + w3 * b.m_posx,
                               w0 * a.m_value + w1 * y1 + w2 * y2 + w3 * b.m_value});
        }
    }
    // Closes the last segment, which has no successor to supply its end. With no steps this is the
    // only pair, and the channel evaluates to a constant.
    m_baked.push_back({m_points.back()->m_posx, m_points.back()->m_value});
}

void CAnimCurveChannel::BakeCatmullRom()
{
    const size_t count = m_points.size();
    if (count < 2) {
        g_DebugConsole->Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    if (!BakeFits("catmull-rom", count, m_iterations)) return;
    // Values are normalised so that the knot spacing weighs x and value alike for curves of
    // any height; a range within 1 is only moved to start at 0.
    float low = m_points[0]->m_value, high = low;
    for (const CCurvePoint* point : m_points) {
        low = std::min(low, point->m_value);
        high = std::max(high, point->m_value);
    }
    const float range = high - low;
    // Values from 10 to 30 are divided by 20 and span 0 to 1; values from 0.2 to 0.7 keep scale 1
    // and span 0 to 0.5. A flat curve also gets 1, which avoids a division by zero.
    const float scale = range > 1.0f ? range : 1.0f;
    std::vector<AnimCurvePair>& scratch = Scratch();
    // The list may be longer than this channel needs and hold leftovers of an earlier bake, so the
    // code below is bounded by count, never by scratch.size().
    if (scratch.size() < count + 2) scratch.resize(count + 2);
    for (size_t k = 0; k < count; ++k) scratch[k + 1] = {m_points[k]->m_posx, (m_points[k]->m_value - low) / scale};
    // The first and last segments lack an outer neighbour, so the end points are repeated to stand
    // in for it. With two points, the single segment reads exactly entries 0 to 3.
    scratch[0] = scratch[1];
    scratch[count + 1] = scratch[count];

    const int32_t iterations = m_iterations;
    m_baked.reserve(size_t(std::max(iterations, 0)) * (count - 1) + 1);
    for (size_t s = 0; s + 1 < count; ++s) {
        const AnimCurvePair p0 = scratch[s], p1 = scratch[s + 1], p2 = scratch[s + 2], p3 = scratch[s + 3];
        const double t0 = 0.0;
        const double t1 = t0 + KnotDistance(p0, p1);
        const double t2 = t1 + KnotDistance(p1, p2);
        const double t3 = t2 + KnotDistance(p2, p3);
        float previousX = p1.x;
        for (int32_t i = 0; i < iterations; ++i) {
            const double t = t1 + double(i) * (t2 - t1) / double(iterations);
            // Four points shrink to three blends, then two, then one. At t = t1 each stage that
            // feeds the result yields p1, so a segment starts exactly on its point.
            const float a1x = Blend(t0, t1, t, p0.x, p1.x), a1y = Blend(t0, t1, t, p0.value, p1.value);
            const float a2x = Blend(t1, t2, t, p1.x, p2.x), a2y = Blend(t1, t2, t, p1.value, p2.value);
            const float a3x = Blend(t2, t3, t, p2.x, p3.x), a3y = Blend(t2, t3, t, p2.value, p3.value);
            const float b1x = Blend(t0, t2, t, a1x, a2x), b1y = Blend(t0, t2, t, a1y, a2y);
            const float b2x = Blend(t1, t3, t, a2x, a3x), b2y = Blend(t1, t3, t, a2y, a3y);
            const float cx = Blend(t1, t2, t, b1x, b2x), cy = Blend(t1, t2, t, b1y, b2y);
            // The spline can swing back or overshoot in x. Holding each sample between the
            // previous one and the segment's end keeps x from falling within a segment whose
            // points ascend, as the bisection needs.
            const float x = std::min(std::max(cx, previousX), p2.x);
            previousX = x;
            // Undoes the normalisation: 0.5 with scale 20 and low 10 gives 20 again.
            m_baked.push_back({x, cy * scale + low});
        }
    }
    m_baked.push_back({m_points.back()->m_posx, m_points.back()->m_value});
}

float AnimCurveChannel_Evaluate(CAnimCurveChannel* channel, float x)
{
    if (channel->NeedsRebake()) {
        channel->Bake();
        // Follows Bake, which raises the version only as far as the newest point; NeedsRebake
        // compares the points against this stamp later.
        channel->m_version = Sequence_VersionCounter();
    }
    const std::vector<AnimCurvePair>& pairs = channel->Baked();
    if (pairs.empty()) return 0.0f;
    // The search below needs two pairs, since it reads mid and mid + 1.
    if (pairs.size() == 1) return pairs[0].value;
    x = std::clamp(x, 0.0f, 1.0f);
    size_t lo = 0;
    size_t hi = pairs.size() - 1;
    size_t mid = hi / 2;
    // For pairs at x 0, 0.5 and 1 and a lookup at 0.7, mid starts at 1; 0.5 is not above 0.7, so
    // lo becomes 1, mid stays 1 and the loop ends between pairs 1 and 2. As lo stays below hi, mid
    // + 1 is always a valid index.
    while (mid != lo) {
        if (pairs[mid].x > x) {
            hi = mid;
        } else {
            lo = mid;
        }
        mid = (lo + hi) / 2;
    }
    const AnimCurvePair& a = pairs[mid];
    const AnimCurvePair& b = pairs[mid + 1];
    // Two pairs at the same x form a step, and the division below would be by zero.
    if (a.x == b.x) return a.value;
    // Pairs that cover only part of 0 to 1 are extended: if the first stands at 0.2, an x of 0
    // continues the line of the first segment backwards.
    return a.value + (x - a.x) / (b.x - a.x) * (b.value - a.value);
}

// ---------------------------------------------------------------------------------------------
// Curves

CAnimCurve::CAnimCurve() : CSequenceBaseClass(OBJECT_KIND_ANIMCURVE)
{
    AnimCurveProperties_Install(this);
}

bool CAnimCurve::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    for (CAnimCurveChannel* channel : m_channels) GC_MarkObject(channel, false, this);
    return true;
}

void CAnimCurve::SetChannels(std::vector<CAnimCurveChannel*> channels)
{
    m_channels = std::move(channels);
    for (CAnimCurveChannel* channel : m_channels) GCWriteBarrier(this, channel);
}

void CAnimCurve::RefreshFromChildren()
{
    for (CAnimCurveChannel* channel : m_channels) {
        // The returned answer goes unused; what counts is the channel's m_version, which the call
        // may raise before the next line reads it.
        channel->HasChangedSince(m_version);
        m_version = std::max(m_version, channel->m_version);
    }
}

// ---------------------------------------------------------------------------------------------
// The curve table

CAnimCurve* AnimCurve_Create()
{
    CurveTable& table = Table();
    auto* curve = new CAnimCurve();
    // Grows 1, 2, 4, 8 and so on, only when no slot is free; new slots start null and existing
    // indices keep their meaning.
    if (size_t(table.used) == table.slots.size()) table.slots.resize(table.slots.empty() ? 1 : table.slots.size() * 2);
    // The lowest free slot wins, so the index of a destroyed curve can later name a different one.
    const auto free = std::find(table.slots.begin(), table.slots.end(), nullptr);
    if (free == table.slots.end()) {
        FreeObject(curve, false);
        return nullptr;
    }
    *free = curve;
    curve->m_slotIndex = int32_t(free - table.slots.begin());
    ++table.used;
    ObjectContainer_Add(curve);
    return curve;
}

CAnimCurve* AnimCurve_Get(int32_t index)
{
    const CurveTable& table = Table();
    return index >= 0 && size_t(index) < table.slots.size() ? table.slots[size_t(index)] : nullptr;
}

bool AnimCurve_Exists(int32_t index)
{
    return AnimCurve_Get(index) != nullptr;
}

bool AnimCurve_IsValidObject(const CAnimCurve* curve)
{
    // By address alone: a dying track asks about its embedded curves, which may have died in
    // the same collection once out of the table.
    if (curve == nullptr) return false;
    const std::vector<CAnimCurve*>& slots = Table().slots;
    return std::find(slots.begin(), slots.end(), curve) != slots.end();
}

int32_t AnimCurve_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    for (const CAnimCurve* curve : Table().slots)
        if (curve != nullptr && curve->m_hasName && curve->m_name == name) return curve->m_slotIndex;
    return -1;
}

const char* AnimCurve_GetName(int32_t index)
{
    const CAnimCurve* curve = AnimCurve_Get(index);
    // The pointer belongs to the curve's own string, so renaming or losing the curve ends its
    // validity.
    return curve != nullptr && curve->m_hasName ? curve->m_name.c_str() : nullptr;
}

namespace {
uint64_t s_namesVersion = 0;
} // namespace

void AnimCurve_SetName(CAnimCurve* curve, std::string name)
{
    curve->m_name = std::move(name);
    curve->m_hasName = true;
    ++s_namesVersion;
}

uint64_t AnimCurve_NamesVersion()
{
    return s_namesVersion;
}

void AnimCurve_Destroy(CAnimCurve* curve)
{
    // Null and curves that already left the table return here, before any field of the curve is
    // read.
    if (!AnimCurve_IsValidObject(curve)) return;
    CurveTable& table = Table();
    // The index has to be used before it is reset to -1 below.
    table.slots[size_t(curve->m_slotIndex)] = nullptr;
    --table.used;
    curve->m_slotIndex = -1;
    ObjectContainer_Remove(curve);
}

int32_t AnimCurve_Count()
{
    return Table().used;
}

int32_t AnimCurve_Capacity()
{
    // Counts free slots too, so it is the upper bound for walking indices with AnimCurve_Get.
    return int32_t(Table().slots.size());
}

int32_t AnimCurve_LoadedCount()
{
    return Table().loaded;
}

void AnimCurve_SetLoadedCount(int32_t count)
{
    Table().loaded = count;
}

void AnimCurve_FreeAll()
{
    CurveTable& table = Table();
    for (CAnimCurve* curve : table.slots) {
        if (curve == nullptr) continue;
        curve->m_slotIndex = -1;
        ObjectContainer_Remove(curve);
    }
    // Replacing the whole table also resets the capacity and the loaded count to 0, and the next
    // curve created gets index 0.
    table = CurveTable{};
}

void AnimCurve_AppendScaledChannel(CAnimCurve* curve, int32_t channelIndex, std::vector<AnimCurvePair>* out,
                                   float xOffset, float xScale, float valueScale)
{
    if (curve == nullptr || channelIndex < 0 || size_t(channelIndex) >= curve->Channels().size()) return;
    CAnimCurveChannel* channel = curve->Channels()[size_t(channelIndex)];
    if (channel->NeedsRebake()) {
        channel->Bake();
        channel->m_version = Sequence_VersionCounter();
    }
    // Appends without clearing out, and adds nothing when the bake came out empty. The pair (0.5,
    // 2) with xScale 10, xOffset 100 and valueScale 3 becomes (105, 6).
    for (const AnimCurvePair& pair : channel->Baked())
        out->push_back({pair.x * xScale + xOffset, pair.value * valueScale});
}
