/*
 * Turns keyframes into per-channel point lists and reads values from them at a head position.
 * Evaluate on a real or colour track first rejects disabled and empty tracks, then calls
 * EvaluateChannel, which refreshes the cached lists through RebuildCurves when the keyframes
 * changed and searches or blends between points. Colour channels travel as 0..1 floats and are
 * packed back into bytes only at the end. The same code also maps track names to the numeric
 * subtype of the parameter they drive.
 */
#include "sequence/ParameterTrack.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "core/Console.h"
#include "sequence/KeyframeStore.h"
#include "sequence/SequenceScriptClass.h"

namespace {

struct SubTypeRow {
    const char* name;
    int32_t subType;
};

// Several names may share a number, such as rotation and image_angle. The comparison ignores case
// but not underscores, so frameSize and frame_size each need a row.
const SubTypeRow kSubTypes[] = {
    {"position", 14},
    {"scale", 15},
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"image_angle", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"image_blend", 10},
    {"mask", 12},
    {"subject", 13},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"frameSize", 20},
    {"frame_size", 20},
    {"characterSpacing", 21},
    {"character_spacing", 21},
    {"lineSpacing", 22},
    {"line_spacing", 22},
    {"paragraphSpacing", 23},
    {"paragraph_spacing", 23},
};

// The last point whose x is at most p (the caller has seen P[0].x <= p).
size_t LastAtOrBefore(const std::vector<AnimCurvePair>& points, float p)
{
    // Throughout the search points[low].x <= p, and high is either the size or a point beyond p.
    // Among equal x the last wins: for x of 0, 10, 10, 20 and p = 10 it returns index 2, so a step
    // at 10 already shows its new value.
    size_t low = 0;
    size_t high = points.size();
    size_t mid = high / 2;
    while (mid != low) {
        if (points[mid].x > p)
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

} // namespace

// Every type other than TRACK_REAL yields a colour track, so the caller must have checked the
// type.
CSequenceBaseTrack* ParameterTrack_Create(int32_t type)
{
    if (type == TRACK_REAL) return new CSequenceRealTrack();
    return new CSequenceColorTrack();
}

// For 0x80FF4020, channels 0 to 3 give 0x80, 0x20, 0x40 and 0xFF.
uint32_t ColourChannel_Byte(uint32_t colour, int32_t channel)
{
    switch (channel) {
    case 0:
        return colour >> 24;
    case 1:
        return colour & 0xFF;
    case 2:
        return (colour >> 8) & 0xFF;
    case 3:
        return (colour >> 16) & 0xFF;
    default:
        return 0;
    }
}

uint32_t ColourChannel_Pack(float component)
{
    // A curve may overshoot below 0 (or the value be NaN): the byte would wrap into its
    // neighbours' bits when packed.
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    // Tested before the cast, since converting a float too large for the integer type is
    // undefined. Below it the fraction is dropped: 0.5 gives 127.5 and so 127.
    if (scaled >= 255.0f) return 255;
    return uint32_t(scaled);
}

int32_t SequenceTrack_SubTypeFor(const char* name)
{
    if (!name) return 0;
    for (const SubTypeRow& row : kSubTypes)
        if (strcasecmp(row.name, name) == 0) return row.subType;
    return 0;
}

void SequenceTrack_SubTypeFromName(CSequenceBaseTrack* track)
{
    // An unnamed track passes null and gets 0, which clears a subtype left from an earlier name.
    track->m_subType = SequenceTrack_SubTypeFor(track->m_hasName ? track->m_name.c_str() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Parameter tracks

CSequenceParameterTrack::CSequenceParameterTrack(int32_t type)
    : CSequenceBaseTrack(type), m_pointsStamp(m_version), m_pointsChecked(-1)
{}

bool CSequenceParameterTrack::KeyframesChangedSince(int64_t stamp)
{
    CKeyframeStore* store = GetKeyframeStore();
    return store && store->HasChangedSince(stamp);
}

int64_t CSequenceParameterTrack::GetKeyframesStamp() const
{
    const CKeyframeStore* store = GetKeyframeStore();
    return store ? store->m_version : -1;
}

// The pointer holds only until the same channel's list grows again. The caller must fill in x in
// ascending order, because evaluation uses a binary search. The built mark is left alone, so
// Points still gives null for a channel that was never rebuilt.
AnimCurvePair* CSequenceParameterTrack::AddPoint(int32_t channel)
{
    if (channel < 0) return nullptr;
    if (size_t(channel) >= m_channels.size()) m_channels.resize(size_t(channel) + 1);
    std::vector<AnimCurvePair>& points = m_channels[size_t(channel)].points;
    points.push_back({0.0f, 0.0f});
    return &points.back();
}

// The pointer leads into m_channels, so evaluating or adding a higher channel, which can resize
// that vector, invalidates it.
const std::vector<AnimCurvePair>* CSequenceParameterTrack::Points(int32_t channel) const
{
    if (channel < 0 || size_t(channel) >= m_channels.size() || !m_channels[size_t(channel)].built) return nullptr;
    return &m_channels[size_t(channel)].points;
}

void CSequenceParameterTrack::RebuildCurves(int32_t c, float length)
{
    if (c < 0) return;
    if (size_t(c) >= m_channels.size()) m_channels.resize(size_t(c) + 1);
    Channel& channel = m_channels[size_t(c)];
    // Set before the store is looked at: without a store the channel counts as built with an empty
    // list.
    channel.built = true;
    channel.points.clear();
    const CKeyframeStore* store = GetKeyframeStore();
    if (!store) return;
    const bool colour = IsColour();
    // A stretched last keyframe runs one frame past the sequence: with length 60 and a key at 40,
    // its closing point lies at 61.
    const float end = length + 1.0f;
    // Read through the store, which leaves pooled keyframes pooled.
    const size_t count = size_t(store->GetNumKeyframes());
    for (size_t i = 0; i < count; ++i) {
        const float frame = store->FrameAt(i);
        const float keyLength = store->LengthAt(i);
        const bool stretch = store->StretchAt(i);
        const bool hasNext = i + 1 < count;
        const float nextFrame = hasNext ? store->FrameAt(i + 1) : 0.0f;
        CurveKeyView key;
        if (!store->CurveKeyAt(i, c, &key)) {
            // A keyframe without this channel lends its first one: a colour track always, a
            // real track only for a curve (whose later channels it then reads).
            if (!store->CurveKeyAt(i, -1, &key) || (!colour && !key.hasCurve)) continue;
        }
        if (key.hasCurve) {
            float span = std::trunc(keyLength);
            if (stretch) {
                if (!hasNext) {
                    if (0.0f >= end) continue;
                    span = std::trunc(end - frame);
                } else if (nextFrame > frame) {
                    span = std::trunc(nextFrame - frame);
                }
            }
            CAnimCurve* curve = key.curve;
            if (!curve) {
                g_DebugConsole->Output("Could not find anim curve.\n");
                continue;
            }
            // A curve with fewer channels lends its last one: channel 3 of a two-channel curve
            // reads channel 1. An empty curve is skipped first, as the index would become -1.
            const int32_t curveChannels = int32_t(curve->Channels().size());
            if (curveChannels == 0) continue;
            AnimCurve_AppendScaledChannel(curve, std::min(c, curveChannels - 1), &channel.points, frame, span,
                                          colour ? 1.0f / 255.0f : 1.0f);
            continue;
        }
        const float value = colour ? float(ColourChannel_Byte(key.colour, c)) / 255.0f : key.value;
        channel.points.push_back({frame, value});
        // A colour holds to one frame before the next keyframe and blends into it over that
        // frame; a real value holds right up to it.
        const float lastFrame = colour ? 1.0f : 0.0f;
        if (!stretch) {
            if (keyLength > 1.0f) channel.points.push_back({frame + keyLength - lastFrame, value});
        } else if (!hasNext) {
            if (end - frame > 1.0f) channel.points.push_back({(end - frame) + frame, value});
        } else if (nextFrame > frame + 1.0f) {
            channel.points.push_back({nextFrame - lastFrame, value});
        }
    }
}

bool CSequenceParameterTrack::EvaluateChannel(int32_t channel, float head, float length, float* out)
{
    if (!out || channel < 0) return false;
    const size_t c = size_t(channel);
    bool rebuild = true;
    // An empty list is not accepted as a cached result, so such a channel is rebuilt on each call.
    if (c < m_channels.size() && m_channels[c].built && !m_channels[c].points.empty()) {
        const int64_t counter = Sequence_VersionCounter();
        rebuild = false;
        if (m_pointsChecked < counter) {
            rebuild = KeyframesChangedSince(m_pointsStamp);
            m_pointsChecked = counter;
        }
    }
    if (rebuild) {
        // The size is taken first because RebuildCurves grows m_channels. Built channels are
        // refreshed together since they share one stamp; redoing one alone would mark the others
        // current while stale. Channels filled only through AddPoint are not built, so their
        // points are kept.
        const size_t built = m_channels.size();
        const size_t count = std::max(built, c + 1);
        for (size_t i = 0; i < count; ++i)
            if (i >= built || m_channels[i].built) RebuildCurves(int32_t(i), length);
        // A missing store reports -1, and the maximum keeps the stamp from moving backwards.
        m_pointsStamp = std::max(m_pointsStamp, GetKeyframesStamp());
    }
    const std::vector<AnimCurvePair>& points = m_channels[c].points;
    if (points.empty()) return false;
    const size_t n = points.size();
    float value;
    // Outside the list the nearest end point's value holds. This also ensures the search's
    // precondition that the first x is not beyond head.
    if (points[0].x > head) {
        value = points[0].value;
    } else if (head > points[n - 1].x) {
        value = points[n - 1].value;
    } else {
        const size_t i = LastAtOrBefore(points, head);
        // The last point has no successor to blend with.
        if (m_interpolation == 0 || i == n - 1) {
            value = points[i].value;
        } else {
            const float d = points[i + 1].x - points[i].x;
            // Between (9, 0.2) and (10, 0.8) a head of 9.25 gives t = 0.25 and the value 0.75 *
            // 0.2 + 0.25 * 0.8 = 0.35.
            const float t = d > 0.0f ? (head - points[i].x) / d : 0.0f;
            value = (1.0f - t) * points[i].value + t * points[i + 1].value;
        }
    }
    *out = value;
    return true;
}

CSequenceRealTrack::CSequenceRealTrack() : CSequenceParameterTrack(TRACK_REAL)
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::RealTrack);
}

bool CSequenceRealTrack::Evaluate(int32_t channel, float head, float length, float* out)
{
    if (!IsEnabled()) return false;
    const CKeyframeStore* store = GetKeyframeStore();
    if (!store || store->GetNumKeyframes() == 0) return false;
    return EvaluateChannel(channel, head, length, out);
}

CSequenceColorTrack::CSequenceColorTrack() : CSequenceParameterTrack(TRACK_COLOUR)
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::ColourTrack);
}

bool CSequenceColorTrack::Evaluate(int32_t, float head, float length, uint32_t* out)
{
    if (!IsEnabled()) return false;
    const CKeyframeStore* store = GetKeyframeStore();
    if (!store || store->GetNumKeyframes() == 0) return false;
    // Collected locally so that out stays untouched if one channel fails. The order is alpha, red,
    // green, blue: 1, 0.5, 0, 0 packs to 0xFF00007F.
    float c[4];
    for (int32_t channel = 0; channel < 4; ++channel)
        if (!EvaluateChannel(channel, head, length, &c[channel])) return false;
    *out = ColourChannel_Pack(c[0]) << 24 | ColourChannel_Pack(c[3]) << 16 | ColourChannel_Pack(c[2]) << 8 |
           ColourChannel_Pack(c[1]);
    return true;
}
