// Sampling timelines (stepped, linear and bezier keys) and setting a pose from an animation.
#include "skeleton/SkSkeleton.h"

#include <algorithm>
#include <cmath>

namespace {

// The cubic Bezier polynomial on one axis: s = 0 gives p0 and s = 1 gives p3. BezierAt uses it for
// times and again for values, with the same s.
float Bezier1(float p0, float p1, float p2, float p3, float s)
{
    const float u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

// The value at time of the bezier from (t0, v0) to (t1, v1) with control points c[0..3].
float BezierAt(float t0, float v0, float t1, float v1, const float* c, float time)
{
    // Only the control times are clamped into t0..t1, which keeps time from running backwards
    // along the curve, so each time has one value. The control values c[1] and c[3] stay free, so
    // a curve may overshoot its keys. std::clamp needs t0 <= t1, and the callers return before
    // this when the span is not positive.
    const float cx1 = std::clamp(c[0], t0, t1), cx2 = std::clamp(c[2], t0, t1);
    // Newton's steps from the linear guess (time is monotonic in s with the controls clamped),
    // bracketed so that a flat stretch falls back to halving.
    float lo = 0, hi = 1;
    float s = t1 > t0 ? std::clamp((time - t0) / (t1 - t0), 0.0f, 1.0f) : 0.0f;
    for (int i = 0; i < 12; ++i) {
        const float x = Bezier1(t0, cx1, cx2, t1, s) - time;
        // The tolerance is absolute for spans up to 1 and grows with longer ones, where a float
        // could not meet a fixed 1e-6. The loop's limit of 12 steps bounds the work if it is never
        // met.
        if (std::fabs(x) < 1e-6f * std::max(1.0f, std::fabs(t1 - t0))) break;
        if (x < 0)
            lo = s;
        else
            hi = s;
        const float u = 1 - s;
        // The derivative of Bezier1 over the times, the slope that Newton's step divides by.
        const float dx = 3 * u * u * (cx1 - t0) + 6 * u * s * (cx2 - cx1) + 3 * s * s * (t1 - cx2);
        float next = dx != 0 ? s - x / dx : (lo + hi) / 2;
        // Written as a negated test so that a NaN also falls back to the midpoint, as does a step
        // on or outside the bracket.
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        s = next;
    }
    return Bezier1(v0, c[1], c[3], v1, s);
}

// Index of the last key at or before time; -1 before the first.
int32_t KeyAt(const std::vector<SkKey>& keys, float time)
{
    // upper_bound finds the first key later than time, so the one before it is the answer: with
    // keys at 0, 1 and 2, time 1 finds index 2 and returns 1. The keys must be sorted by time; of
    // several keys at one time, the last wins.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const SkKey& k) { return t < k.time; });
    return int32_t(it - keys.begin()) - 1;
}

// Blend factor of key i's curve at time for one value (0 to 1), for timelines whose keys hold
// no values of their own (deform).
float Mix(const std::vector<SkKey>& keys, int32_t i, float time)
{
    const SkKey& k = keys[size_t(i)];
    // The last key and stepped keys hold, so a result above 0 promises that key i + 1 exists.
    // ApplyDeform relies on this.
    if (size_t(i) + 1 >= keys.size() || k.curve == SkCurveKind::Stepped) return 0;
    const SkKey& n = keys[size_t(i) + 1];
    const float span = n.time - k.time;
    if (span <= 0) return 1;
    if (k.curve == SkCurveKind::Linear) return (time - k.time) / span;
    // A curve from 0 to 1 over the span, shaped by the first four numbers of the key's bezier.
    return BezierAt(k.time, 0, n.time, 1, k.bezier, time);
}

// Alpha is not clamped here: 0 gives from, 1 gives to, and values outside that range extrapolate.
float Blend(float from, float to, float alpha)
{
    return from + (to - from) * alpha;
}

// Turns the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so alpha
// 0.5 gives 360 rather than 180. The result is not wrapped back into one turn.
float BlendAngle(float from, float to, float alpha)
{
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
    return from + delta * alpha;
}

// Bone keys are relative to the setup pose: added for rotation, translation and shear, multiplied
// for scale. Before the first key the bone is left as it is, even when setup is true.
void ApplyBone(const SkTimeline& t, SkSkeleton* skeleton, float time, float alpha, bool setup)
{
    float v[kSkMaxKeyValues];
    if (!SkTimeline_Values(t, time, v)) return;
    SkBone& bone = skeleton->bones[size_t(t.target)];
    const SkBoneData& d = *bone.data;
    // The blend starts from the setup value when setup is true, otherwise from what earlier
    // timelines or tracks left in the field. With d.x = 10, a key value of 4 and alpha 0.5, x
    // becomes 12 from setup, but 17 from a current x of 20.
    auto set = [&](float* field, float setupValue, float value) {
        *field = Blend(setup ? setupValue : *field, value, alpha);
    };
    switch (t.kind) {
    case SkTimelineKind::Rotate:
        bone.rotation = BlendAngle(setup ? d.rotation : bone.rotation, d.rotation + v[0], alpha);
        break;
    case SkTimelineKind::Translate:
        set(&bone.x, d.x, d.x + v[0]);
        set(&bone.y, d.y, d.y + v[1]);
        break;
    case SkTimelineKind::TranslateX:
        set(&bone.x, d.x, d.x + v[0]);
        break;
    case SkTimelineKind::TranslateY:
        set(&bone.y, d.y, d.y + v[0]);
        break;
    // A factor keeps the setup's sign: a setup scale of -1 with a key value of 2 aims at -2, so a
    // mirrored bone stays mirrored.
    case SkTimelineKind::Scale:
        set(&bone.scaleX, d.scaleX, d.scaleX * v[0]);
        set(&bone.scaleY, d.scaleY, d.scaleY * v[1]);
        break;
    case SkTimelineKind::ScaleX:
        set(&bone.scaleX, d.scaleX, d.scaleX * v[0]);
        break;
    case SkTimelineKind::ScaleY:
        set(&bone.scaleY, d.scaleY, d.scaleY * v[0]);
        break;
    case SkTimelineKind::Shear:
        set(&bone.shearX, d.shearX, d.shearX + v[0]);
        set(&bone.shearY, d.shearY, d.shearY + v[1]);
        break;
    case SkTimelineKind::ShearX:
        set(&bone.shearX, d.shearX, d.shearX + v[0]);
        break;
    case SkTimelineKind::ShearY:
        set(&bone.shearY, d.shearY, d.shearY + v[0]);
        break;
    default:
        break;
    }
}

// Unlike bone keys, colour keys hold the final colour, not an offset from the setup colour.
void ApplySlotColour(const SkTimeline& t, SkSkeleton* skeleton, float time, float alpha, bool setup)
{
    float v[kSkMaxKeyValues];
    if (!SkTimeline_Values(t, time, v)) return;
    SkSlot& slot = skeleton->slots[size_t(t.target)];
    SkColour from = setup ? slot.data->colour : slot.colour;
    SkColour dark = setup ? slot.data->dark : slot.dark;
    SkColour& c = slot.colour;
    switch (t.kind) {
    case SkTimelineKind::Rgba:
    case SkTimelineKind::Rgba2:
        c = {Blend(from.r, v[0], alpha), Blend(from.g, v[1], alpha), Blend(from.b, v[2], alpha),
             Blend(from.a, v[3], alpha)};
        break;
    case SkTimelineKind::Rgb:
    case SkTimelineKind::Rgb2:
        c = {Blend(from.r, v[0], alpha), Blend(from.g, v[1], alpha), Blend(from.b, v[2], alpha), from.a};
        break;
    case SkTimelineKind::Alpha:
        c = {from.r, from.g, from.b, Blend(from.a, v[0], alpha)};
        break;
    default:
        break;
    }
    if (t.kind == SkTimelineKind::Rgba2 || t.kind == SkTimelineKind::Rgb2) {
        // The dark colour follows the light one in the key's values: from index 4 after r, g, b,
        // a, or from index 3 after r, g, b. It has no keyed alpha, so 1 is written.
        const float* dv = v + (t.kind == SkTimelineKind::Rgba2 ? 4 : 3);
        slot.dark = {Blend(dark.r, dv[0], alpha), Blend(dark.g, dv[1], alpha), Blend(dark.b, dv[2], alpha), 1};
    }
}

void ApplyDeform(const SkTimeline& t, SkSkeleton* skeleton, float time, float alpha, bool setup)
{
    SkSlot& slot = skeleton->slots[size_t(t.target)];
    const SkAttachment* a = slot.attachment;
    // The deform fits only the vertices it was made for, so it is skipped unless the slot now
    // shows that attachment or one whose deformSource is that attachment.
    if (a == nullptr || (a != t.attachment && a->deformSource != t.attachment)) return;
    const int32_t i = KeyAt(t.keys, time);
    if (i < 0) return;
    const std::vector<float>& k0 = t.deform[size_t(i)];
    const size_t length = k0.size();
    std::vector<float> target(k0);
    const float mix = Mix(t.keys, i, time);
    // A mix above 0 means there is a next key, so deform[i + 1] can be read. That list must be at
    // least as long as this one.
    if (mix > 0) {
        const std::vector<float>& k1 = t.deform[size_t(i) + 1];
        for (size_t v = 0; v < length; ++v) target[v] = Blend(k0[v], k1[v], mix);
    }
    // At full weight nothing of the old shape remains. Without setup, a stored deform of another
    // length cannot be blended value by value, so the target is taken whole.
    if (alpha >= 1 || (slot.deform.size() != length && !setup)) {
        slot.deform = std::move(target);
        return;
    }
    // The setup pose of a deform: the unweighted vertices, or no offsets for weighted ones.
    std::vector<float> from;
    if (setup || slot.deform.size() != length)
        from = a->bones.empty() ? a->vertices : std::vector<float>(length, 0);
    else
        from = slot.deform;
    // A start of the wrong length becomes zeros, which keeps the loop below inside both lists.
    if (from.size() != length) from.assign(length, 0);
    for (size_t v = 0; v < length; ++v) from[v] = Blend(from[v], target[v], alpha);
    slot.deform = std::move(from);
}

// The mixes of a transform constraint, a path constraint's position, spacing or mixes.
void ApplyConstraint(const SkTimeline& t, SkSkeleton* skeleton, float time, float alpha, bool setup)
{
    float v[kSkMaxKeyValues];
    if (!SkTimeline_Values(t, time, v)) return;
    const SkSkeletonData& data = *skeleton->Data();
    auto set = [&](float* field, float setupValue, float value) {
        *field = Blend(setup ? setupValue : *field, value, alpha);
    };
    // One target index selects both the constraint's setup data and its live state, so the two
    // lists must run in the same order.
    if (t.kind == SkTimelineKind::Transform) {
        const SkTransformData& d = data.transforms[size_t(t.target)];
        SkTransformState& m = skeleton->transforms[size_t(t.target)];
        set(&m.mixRotate, d.mixRotate, v[0]);
        set(&m.mixX, d.mixX, v[1]);
        set(&m.mixY, d.mixY, v[2]);
        set(&m.mixScaleX, d.mixScaleX, v[3]);
        set(&m.mixScaleY, d.mixScaleY, v[4]);
        set(&m.mixShearY, d.mixShearY, v[5]);
        return;
    }
    const SkPathData& d = data.paths[size_t(t.target)];
    SkPathState& p = skeleton->paths[size_t(t.target)];
    switch (t.kind) {
    case SkTimelineKind::PathPosition:
        set(&p.position, d.position, v[0]);
        break;
    case SkTimelineKind::PathSpacing:
        set(&p.spacing, d.spacing, v[0]);
        break;
    // SkAnimation_Apply sends only PathMix here, as it names the other kinds handled above.
    default:
        set(&p.mixRotate, d.mixRotate, v[0]);
        set(&p.mixX, d.mixX, v[1]);
        set(&p.mixY, d.mixY, v[2]);
        break;
    }
}

// Collects the events passed since the last apply, over a range that excludes lastTime and
// includes time, so an event on the boundary between two frames fires once. The pointers refer
// into the timeline's own events and live only as long as it does.
void FireEvents(const SkTimeline& t, float lastTime, float time, float duration, bool loop,
                std::vector<const SkEvent*>* out)
{
    if (out == nullptr || time == lastTime) return;
    auto range = [&](float from, float to) {
        for (const SkEvent& e : t.events)
            if (e.time > from && e.time <= to) out->push_back(&e);
    };
    if (time > lastTime) {
        range(lastTime, time);
    } else if (loop) {
        // Wrapped past the end: the rest of the loop, then from its start.
        range(lastTime, duration);
        // With a duration of 1, going from 0.9 to 0.2 fires the events after 0.9 up to 1, then
        // those up to 0.2. There is no lower bound here, because a range starting at 0 would miss
        // an event at exactly 0.
        for (const SkEvent& e : t.events)
            if (e.time <= time) out->push_back(&e);
    }
}

} // namespace

// Returns false and leaves values untouched before the first key. The array needs room for
// valueCount floats.
bool SkTimeline_Values(const SkTimeline& t, float time, float* values)
{
    const int32_t i = KeyAt(t.keys, time);
    if (i < 0) return false;
    const SkKey& k = t.keys[size_t(i)];
    // The key's own values go in first, so the early returns below already hold the answer for a
    // last or stepped key.
    for (int32_t v = 0; v < t.valueCount; ++v) values[v] = k.values[v];
    if (size_t(i) + 1 >= t.keys.size() || k.curve == SkCurveKind::Stepped) return true;
    const SkKey& n = t.keys[size_t(i) + 1];
    const float span = n.time - k.time;
    if (span <= 0) return true;
    // Each value has its own curve of four numbers in k.bezier: value 2 starts at index 8.
    for (int32_t v = 0; v < t.valueCount; ++v) {
        if (k.curve == SkCurveKind::Linear)
            values[v] = Blend(k.values[v], n.values[v], (time - k.time) / span);
        else
            values[v] = BezierAt(k.time, k.values[v], n.time, n.values[v], k.bezier + v * 4, time);
    }
    return true;
}

// Timelines run in list order, so a later one builds on what an earlier one wrote. Attachments,
// draw order and the bend direction switch at their keys whatever alpha is; the other poses are
// blended by it.
void SkAnimation_Apply(const SkAnimation& animation, SkSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<const SkEvent*>* events, float alpha, bool setup)
{
    if (loop && animation.duration > 0) {
        time = std::fmod(time, animation.duration);
        // A lastTime of -1, meaning nothing applied yet, must stay negative so that events at time
        // 0 fire on the first apply. Later times wrap like time itself: with a duration of 2, 4.5
        // becomes 0.5.
        if (lastTime > 0) lastTime = std::fmod(lastTime, animation.duration);
    } else if (!loop) {
        // Holds the final pose. Once lastTime has passed the end, time is no longer greater than
        // it, so FireEvents adds nothing more.
        time = std::min(time, animation.duration);
    }
    for (const SkTimeline& t : animation.timelines) {
        switch (t.kind) {
        case SkTimelineKind::Attachment: {
            const int32_t i = KeyAt(t.keys, time);
            if (i < 0) break;
            const std::string& name = t.names[size_t(i)];
            // An empty name in a key clears the slot's attachment.
            skeleton->SetAttachment(t.target, name.empty() ? nullptr : skeleton->GetAttachment(t.target, name));
            break;
        }
        case SkTimelineKind::Rgba:
        case SkTimelineKind::Rgb:
        case SkTimelineKind::Alpha:
        case SkTimelineKind::Rgba2:
        case SkTimelineKind::Rgb2:
            ApplySlotColour(t, skeleton, time, alpha, setup);
            break;
        case SkTimelineKind::Deform:
            ApplyDeform(t, skeleton, time, alpha, setup);
            break;
        case SkTimelineKind::Ik: {
            float v[kSkMaxKeyValues];
            if (!SkTimeline_Values(t, time, v)) break;
            SkIkState& ik = skeleton->ik[size_t(t.target)];
            ik.mix = Blend(setup ? skeleton->Data()->ik[size_t(t.target)].mix : ik.mix, v[0], alpha);
            const int32_t i = KeyAt(t.keys, time);
            // The bend direction is a sign, so it comes from the key itself and not from the
            // interpolated v[1]. The index cannot be -1 here, since SkTimeline_Values succeeded at
            // the same time.
            ik.bendDirection = t.keys[size_t(i)].values[1] < 0 ? -1 : 1;
            break;
        }
        case SkTimelineKind::Transform:
        case SkTimelineKind::PathPosition:
        case SkTimelineKind::PathSpacing:
        case SkTimelineKind::PathMix:
            ApplyConstraint(t, skeleton, time, alpha, setup);
            break;
        case SkTimelineKind::DrawOrder: {
            const int32_t i = KeyAt(t.keys, time);
            if (i < 0) break;
            const std::vector<int32_t>& order = t.orders[size_t(i)];
            // An empty order stands for the setup order, in which each slot draws at its own
            // index.
            if (order.empty())
                for (size_t s = 0; s < skeleton->drawOrder.size(); ++s) skeleton->drawOrder[s] = int32_t(s);
            else
                skeleton->drawOrder = order;
            break;
        }
        case SkTimelineKind::Event:
            FireEvents(t, lastTime, time, animation.duration, loop, events);
            break;
        default:
            ApplyBone(t, skeleton, time, alpha, setup);
            break;
        }
    }
}
