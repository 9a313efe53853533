/*
 * Walks a track list at one head position and keeps a parallel tree of eval nodes up to date. For
 * a track, its parameter sub-tracks fill the node's fields, the fields become a local matrix, the
 * parent node's values are combined in, and the step hooks then act on the type's own data. Other
 * sub-tracks are evaluated by recursion with this node as parent and its world matrix as
 * transform. Nodes persist between steps, so an unchanged head reuses their values unless the
 * parent was evaluated again.
 */
#include "sequence/TrackEvaluation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/GC.h"
#include "sequence/EvalPath.h"
#include "sequence/KeyframeStore.h"
#include "sequence/ParameterTrack.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceTrack.h"
#include "sequence/TrackEvalNode.h"

namespace {

constexpr uint32_t kAllBits = 0xFFFFFFFFu;
// Bit of a parent track's traits that keeps its origin from being added to its children.
constexpr int32_t kTraitChildrenNotOffset = 1;

uint32_t BitOf(int32_t parameter)
{
    // Ids are taken modulo 32, so 9 and 41 share a bit.
    return 1u << (uint32_t(parameter) & 31u);
}

bool IsParameterType(int32_t type)
{
    // Relies on the parameter track types being numbered without a gap between these two.
    return type >= TRACK_REAL && type <= TRACK_STRING;
}

// Which track types may give each parameter: 1 real only, 2 real or colour.
int32_t AllowedFor(int32_t subType)
{
    // An answer of 0 means that the parameter is not evaluated, although its track still affects
    // the hold bits.
    switch (subType) {
    case 5:
    case 6:
    case 7:
    case 17:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
        return 1;
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 16:
        return 2;
    default:
        return 0;
    }
}

// The track that gives the values: a linked track's link end, else the track itself.
CSequenceParameterTrack* Source(CSequenceBaseTrack* track)
{
    CSequenceBaseTrack* end = track->IsLinked() ? track->LinkEnd() : track;
    // The type is checked before the cast; a link that ends on another kind of track gives null
    // and so no value.
    return end->m_type == TRACK_REAL || end->m_type == TRACK_COLOUR ? static_cast<CSequenceParameterTrack*>(end)
                                                                    : nullptr;
}

// A channel as a colour word; a real track's value is held to the word's range.
bool EvaluateWord(CSequenceBaseTrack* track, float head, float length, uint32_t* out)
{
    CSequenceParameterTrack* source = Source(track);
    if (!source) return false;
    if (source->m_type == TRACK_COLOUR)
        return static_cast<CSequenceColorTrack*>(source)->Evaluate(0, head, length, out);
    float value = 0.0f;
    // On failure the word the caller put in stays as its default.
    if (!static_cast<CSequenceRealTrack*>(source)->Evaluate(0, head, length, &value)) return false;
    *out = std::isnan(value) ? 0u : uint32_t(std::clamp(double(value), 0.0, double(UINT32_MAX)));
    return true;
}

void ColourFromWord(uint32_t word, float* rgba)
{
    // The lowest byte is the first component: 0xFF000000 gives 0, 0, 0, 1.
    for (int i = 0; i < 4; ++i) rgba[i] = float((word >> (8 * i)) & 0xFFu) / 255.0f;
}

// The image-speed step: frames advanced since the covering keyframe of the owner's store began.
void IntegrateImageSpeed(CSequenceBaseTrack* owner, CSequenceBaseTrack* speed, float head, float length,
                         TrackEvalNode* node)
{
    // Set before the checks, so an image speed counts as given even when nothing can be integrated
    // and the index stays -1.
    node->m_flags |= kNodeImageSpeedGiven;
    node->m_integratedImageIndex = -1.0f;
    if (owner->m_type != TRACK_GRAPHIC && owner->m_type != TRACK_INSTANCE) return;
    const CKeyframeStore* store = owner->ResolveKeyframeStore();
    const int32_t at = KeyframeStore_FindKeyframeAt(store, head, length);
    if (at < 0 || speed->m_type != TRACK_REAL) return;
    // With a constant speed of 0.5, a key that starts at 10 and a head at 14 give 2 frames.
    SequenceParameterTrack_IntegrateChannel(static_cast<CSequenceRealTrack*>(speed), 0, store->FrameAt(size_t(at)),
                                            head, &node->m_integratedImageIndex);
}

// The node's fields a real parameter's channels 0 and 1 go to (null: that channel is not used).
struct ParameterTargets {
    float* channel[2] = {nullptr, nullptr};
};

// The channels as numbers into their targets, the source found once for both; a colour track
// gives its packed word.
void EvaluateNumbers(CSequenceBaseTrack* track, float head, float length, const ParameterTargets& targets)
{
    CSequenceParameterTrack* source = Source(track);
    if (!source) return;
    for (int32_t channel = 0; channel < 2; ++channel) {
        float* out = targets.channel[channel];
        // Skipping a null target leaves one-channel parameters with their single field.
        if (!out) continue;
        if (source->m_type == TRACK_REAL) {
            static_cast<CSequenceRealTrack*>(source)->Evaluate(channel, head, length, out);
            continue;
        }
        uint32_t word = 0;
        if (static_cast<CSequenceColorTrack*>(source)->Evaluate(channel, head, length, &word)) *out = float(word);
    }
}

// The case numbers are the bit positions of the kParameter constants, so 14 goes with
// kParameterPosition. The two colours are missing because EvaluateParameter handles them itself.
// An unlisted id gives two null targets, and nothing is written.
ParameterTargets TargetsOf(int32_t parameter, TrackEvalNode* n)
{
    switch (parameter) {
    case 5:
        return {{&n->m_gain, nullptr}};
    case 6:
        return {{&n->m_pitch, nullptr}};
    case 7:
        return {{&n->m_falloff, nullptr}};
    case 8:
        return {{&n->m_rotation, nullptr}};
    case 14:
        return {{&n->m_positionX, &n->m_positionY}};
    case 15:
        return {{&n->m_scaleX, &n->m_scaleY}};
    case 16:
        return {{&n->m_originX, &n->m_originY}};
    case 17:
        return {{&n->m_imageSpeed, nullptr}};
    case 18:
        return {{&n->m_imageIndex, nullptr}};
    case 20:
        return {{&n->m_kind.frameSizeX, &n->m_kind.frameSizeY}};
    case 21:
        return {{&n->m_kind.characterSpacing, nullptr}};
    case 22:
        return {{&n->m_kind.lineSpacing, nullptr}};
    case 23:
        return {{&n->m_kind.paragraphSpacing, nullptr}};
    default:
        return {};
    }
}

void EvaluateParameter(CSequenceBaseTrack* owner, CSequenceBaseTrack* s, float h, float length, TrackEvalNode* n)
{
    const int32_t p = s->m_subType;
    if (p == 9 || p == 10) {
        // The starting words are neutral, so a track without a usable source changes no colour: 0
        // adds nothing and all ones multiply by 1.
        uint32_t word = p == 9 ? 0u : 0xFFFFFFFFu;
        EvaluateWord(s, h, length, &word);
        ColourFromWord(word, p == 9 ? n->m_colourAdd : n->m_colourMultiply);
        return;
    }
    EvaluateNumbers(s, h, length, TargetsOf(p, n));
    if (p == 17) IntegrateImageSpeed(owner, s, h, length, n);
    if (p == 18) n->m_flags |= kNodeImageIndexGiven;
}

// The node's parameters combined with its parent's: those only the parent gave are copied, those
// both gave combined.
void CombineWithParent(TrackEvalNode* node, const TrackEvalNode* parent)
{
    // Must be taken before the next line widens the node's mask, or nothing would look inherited.
    // A parent gain of 0.5 and an own gain of 0.8 give 0.4; without an own gain the 0.5 is copied.
    // The parent was combined with its own parent earlier, so values build up down the tree.
    // Position, rotation and scale are left out because the matrices carry them.
    const uint32_t inherited = parent->m_setMask & ~node->m_setMask;
    node->m_setMask |= parent->m_setMask;
    const auto each = [&](uint32_t bit, float* mine, const float* theirs, int count, bool add) {
        // A bit that only the node gave is also combined, with whatever the parent's field holds,
        // which may be a value held from an earlier evaluation.
        if ((node->m_setMask & bit) == 0) return;
        for (int i = 0; i < count; ++i)
            mine[i] = (inherited & bit) != 0 ? theirs[i] : add ? mine[i] + theirs[i] : mine[i] * theirs[i];
    };
    each(kParameterColourMultiply, node->m_colourMultiply, parent->m_colourMultiply, 4, false);
    each(kParameterColourAdd, node->m_colourAdd, parent->m_colourAdd, 4, true);
    each(kParameterGain, &node->m_gain, &parent->m_gain, 1, false);
    each(kParameterPitch, &node->m_pitch, &parent->m_pitch, 1, false);
    each(kParameterFalloff, &node->m_falloff, &parent->m_falloff, 1, false);
    each(kParameterImageSpeed, &node->m_imageSpeed, &parent->m_imageSpeed, 1, false);
    each(kParameterImageIndex, &node->m_imageIndex, &parent->m_imageIndex, 1, true);
}

Matrix Translation(float x, float y)
{
    Matrix m = Matrix_Identity();
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

void Then(Matrix* out, const Matrix& next)
{
    Matrix_Multiply(out, out, &next);
}

// Whether any sub-track gets a node of its own (the parameter tracks give their values to this
// track's node instead).
bool HasNodeSubTracks(const CSequenceBaseTrack* track)
{
    // A disabled sub-track counts too; the walk below then skips it.
    for (const CSequenceBaseTrack* sub = track->m_firstSub; sub; sub = sub->m_next)
        if (!IsParameterType(sub->m_type)) return true;
    return false;
}

TrackEvalNode* ParentNode(const CSequenceBaseClass* parent)
{
    // The top-level list has the instance as its parent. It gives null here, so those nodes get no
    // origin offset and no combining.
    return parent && parent->m_kind == OBJECT_KIND_EVAL_NODE
               ? static_cast<TrackEvalNode*>(const_cast<CSequenceBaseClass*>(parent))
               : nullptr;
}

} // namespace

TrackEvaluationSteps& TrackEvaluation_Steps()
{
    static TrackEvaluationSteps steps;
    return steps;
}

int32_t KeyframeStore_FindKeyframeAt(const CKeyframeStore* store, float p, float length)
{
    if (!store || store->GetNumKeyframes() == 0) return -1;
    const size_t n = size_t(store->GetNumKeyframes());
    const auto span = [&](size_t k) {
        if (!store->StretchAt(k)) return store->LengthAt(k);
        // The last stretched key gets a practically endless span.
        return k + 1 < n ? store->FrameAt(k + 1) - store->FrameAt(k) : FLT_MAX;
    };
    // The end is excluded, and gaps are possible: keys at 0 and 10 with length 5 leave a head of 7
    // uncovered.
    const auto covers = [&](size_t k) { return store->FrameAt(k) <= p && p < store->FrameAt(k) + span(k); };
    size_t low = 0;
    size_t high = n;
    size_t mid = n / 2;
    // Needs ascending frames. The key at which mid meets low is not tested inside the loop, so the
    // test after it is required.
    while (mid != low) {
        if (covers(mid)) return int32_t(mid);
        if (store->FrameAt(mid) <= p)
            low = mid;
        else
            high = mid;
        mid = (low + high) / 2;
    }
    if (covers(mid)) return int32_t(mid);
    // The half-open span would miss a head resting on the very end. With a last key at 50, length
    // 10 and a sequence length of 60, a head of 60 still finds that key.
    if (mid == n - 1 && p == length && store->FrameAt(mid) + span(mid) == length) return int32_t(mid);
    return -1;
}

float KeyframeStore_GetKeyframeSpan(const CKeyframeStore* store, int32_t index, float length)
{
    if (!store || index < 0 || index >= store->GetNumKeyframes()) return 0.0f;
    const size_t i = size_t(index);
    if (!store->StretchAt(i)) return store->LengthAt(i);
    const float end = i + 1 < size_t(store->GetNumKeyframes()) ? store->FrameAt(i + 1) : length;
    // A stretched span is one less than the distance: keys at 0 and 10 give 9, and so does a last
    // key at 50 in a sequence of length 60. An unstretched key returns its length unreduced.
    return end - store->FrameAt(i) - 1.0f;
}

void Sequence_BuildNodeMatrix(Matrix* matrix, float x, float y, float scaleX, float scaleY, float rotation,
                              float originX, float originY)
{
    // Appends to what the matrix already holds, so callers start from the identity. The order is
    // origin, scale, rotation, position: with origin 5, scale 2, no rotation and position 100, x =
    // 6 becomes 1, then 2, then 102.
    if (originX != 0.0f || originY != 0.0f) Then(matrix, Translation(-originX, -originY));
    Matrix scale = Matrix_Identity();
    scale.m[0] = scaleX;
    scale.m[5] = scaleY;
    Then(matrix, scale);
    Then(matrix, Matrix_RotationZ(rotation));
    Then(matrix, Translation(x, y));
}

// Sums the area under a channel's curve from a to b in double precision. It returns false without
// touching out when the track is disabled or has no keys or points. A negative total is stored as
// 0, which keeps -1 free to mean none.
bool SequenceParameterTrack_IntegrateChannel(const CSequenceRealTrack* track, int32_t channel, float a, float b,
                                             float* out)
{
    if (!track || !track->IsEnabled()) return false;
    const CKeyframeStore* store = track->GetKeyframeStore();
    if (!store || store->GetNumKeyframes() == 0) return false;
    const std::vector<AnimCurvePair>* points = track->Points(channel);
    if (!points || points->empty()) return false;
    if (b - a <= 0.0f) {
        *out = 0.0f;
        return true;
    }
    const std::vector<AnimCurvePair>& q = *points;
    if (q.size() == 1) {
        *out = (b - a) * q[0].value;
        return true;
    }
    // Interpolation 1 draws straight lines between points; with others, the left point's value
    // holds until the next.
    const bool linear = track->m_interpolation == 1;
    double total = 0.0;
    // Before the first point and after the last, the end values hold.
    if (a < q.front().x) total += (double(std::min(b, q.front().x)) - a) * q.front().value;
    if (b > q.back().x) total += (double(b) - std::max(a, q.back().x)) * q.back().value;
    for (size_t i = 0; i + 1 < q.size(); ++i) {
        const AnimCurvePair& l = q[i];
        const AnimCurvePair& r = q[i + 1];
        // Only the part of the segment inside a to b counts; segments wholly outside are skipped.
        const double lo = std::max(double(a), double(l.x));
        const double hi = std::min(double(b), double(r.x));
        if (hi <= lo) continue;
        if (!linear || r.x == l.x) {
            total += (hi - lo) * l.value;
            continue;
        }
        const auto at = [&](double x) {
            return l.value + (x - l.x) / (double(r.x) - l.x) * (double(r.value) - l.value);
        };
        // Width times the mean of both ends is exact for a straight line. Points (0, 1) and (4, 3)
        // from 1 to 3 have the ends 1.5 and 2.5 and add 4; held values would add 2.
        total += (hi - lo) * (at(lo) + at(hi)) * 0.5;
    }
    *out = float(std::max(total, 0.0));
    return true;
}

// Fills the node from the track's parameter sub-tracks. inherited has a bit for the parameters
// that may be held at this node. Of several ordinary tracks for one parameter the last one wins,
// while a claiming track gives way to a value already given. Fields that no track gives keep their
// old value, except the origin, which starts from 0 each time.
void Sequence_EvaluateParameterTracks(CSequenceBaseTrack* track, float head, float length, TrackEvalNode* node,
                                      uint32_t inherited)
{
    uint32_t hold = node->m_holdMask & inherited & ~kParameterOrigin;
    node->m_originX = 0.0f;
    node->m_originY = 0.0f;
    node->m_setMask = 0;
    node->m_flags = 0;
    node->m_holdMask = hold;
    for (CSequenceBaseTrack* s = track->m_firstSub; s; s = s->m_next) {
        if (!IsParameterType(s->m_type) || !s->IsEnabled()) continue;
        const uint32_t bit = BitOf(s->m_subType);
        if (!s->m_claimsParameter) {
            // An ordinary track ends an earlier hold and writes its value at every evaluation.
            hold &= ~bit;
        } else {
            // A held value stays as it is. A claiming gain track writes m_gain at the first
            // evaluation and sets the hold bit; at the second it is skipped here, and the gain bit
            // stays out of m_setMask.
            if ((hold & bit) != 0) continue;
            if ((node->m_setMask & bit) == 0) hold |= bit;
        }
        const int32_t allowed = AllowedFor(s->m_subType);
        const bool typeFits = s->m_type == TRACK_REAL || (allowed == 2 && s->m_type == TRACK_COLOUR);
        // Comes after the claim handling, so a track of an unfit type can still set or clear a
        // hold.
        if (allowed == 0 || !typeFits) continue;
        if (s->m_claimsParameter && (node->m_setMask & bit) != 0) continue;
        EvaluateParameter(track, s, head, length, node);
        node->m_setMask |= bit;
    }
    // A parameter the parent gives without holding it is not kept in the mask, so the claiming
    // track is read again next time and combined with the parent's fresh value.
    node->m_holdMask = hold & inherited & ~kParameterOrigin;
}

void Sequence_EvaluateTracks(const SequenceEvaluation& evaluation)
{
    const TrackEvaluationSteps& steps = TrackEvaluation_Steps();
    TrackEvalNode* parent = ParentNode(evaluation.parent);
    TrackEvalNode** slot = evaluation.nodeSlot;
    const float length = evaluation.sequence ? evaluation.sequence->m_length : 0.0f;
    for (CSequenceBaseTrack* track = evaluation.firstTrack; track; track = track->m_next) {
        // A skipped track uses up no node. Nodes therefore belong to positions among the evaluated
        // tracks, and one may serve another track after a track is switched on or off.
        if (IsParameterType(track->m_type) || !track->IsEnabled()) continue;
        // Must be matched by a pop on both ways out of the loop body, the early continue included.
        EvalPath_Push(track);
        TrackEvalNode* node = *slot;
        if (!node) {
            node = new TrackEvalNode();
            node->m_parent = parent;
            // The barrier names the list's parent as owner, also when the slot is the m_next of a
            // sibling.
            GCWriteBarrier(evaluation.parent, node);
            *slot = node;
        }
        node->m_track = track;
        slot = &node->m_next;
        // A new node holds -1, so a head of 0 or more evaluates it at once.
        const bool evaluate = evaluation.force || node->m_evaluatedHead != evaluation.head;
        if (evaluate) {
            // Leaves free for holding what the parent did not give, plus what the parent itself
            // holds; at the top level that is every bit.
            const uint32_t inherited = parent ? ~parent->m_setMask | parent->m_holdMask : kAllBits;
            Sequence_EvaluateParameterTracks(track, evaluation.head, length, node, inherited);
            node->m_evaluatedHead = evaluation.head;
        }
        if (track->m_type == TRACK_GRAPHIC) steps.graphic(evaluation, node, track);
        // Has to run before the matrix is built, because it adds the nested sequence's origin to
        // the node's. These two hooks are called even when the head did not change.
        if (track->m_type == TRACK_SEQUENCE) steps.nestedOrigin(evaluation, node, track);
        if (evaluate) {
            node->m_matrix = Matrix_Identity();
            Sequence_BuildNodeMatrix(&node->m_matrix, node->m_positionX, node->m_positionY, node->m_scaleX,
                                     node->m_scaleY, node->m_rotation, node->m_originX, node->m_originY);
            if (parent) {
                const bool offset = !evaluation.parentTrack ||
                                    (evaluation.parentTrack->m_traits & kTraitChildrenNotOffset) == 0;
                // The parent's matrix takes its origin off, so adding it here makes children count
                // from the parent's origin point. With a parent origin of (8, 8), a child at (0,
                // 0) lands on the parent's position.
                if (offset) Then(&node->m_matrix, Translation(parent->m_originX, parent->m_originY));
                // Stays inside the evaluated branch: on values that were not refreshed, the
                // parent's factors would be multiplied in a second time.
                CombineWithParent(node, parent);
            }
        }
        // The node's place in the room, for the steps that place something and for the nodes below
        // it; a graphic track with parameter tracks alone (the most common) needs none.
        const bool places = track->m_type == TRACK_AUDIO || track->m_type == TRACK_SEQUENCE ||
                            track->m_type == TRACK_INSTANCE;
        const bool below = HasNodeSubTracks(track);
        if (!places && !below) {
            EvalPath_Pop();
            continue;
        }
        Matrix world;
        // Computed even for an unchanged head, since the element or a parent may have moved.
        Matrix_Multiply(&world, &node->m_matrix, &evaluation.transform);
        if (track->m_type == TRACK_AUDIO) steps.audio(evaluation, node, track, world);
        if (track->m_type == TRACK_SEQUENCE) steps.nestedPlay(evaluation, node, track, world);
        if (track->m_type == TRACK_INSTANCE) steps.instance(evaluation, node, track, world);
        if (below) {
            // The copy keeps the element, instance, sequence and head; only what concerns the
            // sub-list is replaced.
            SequenceEvaluation child = evaluation;
            child.nodeSlot = &node->m_firstChild;
            child.parent = node;
            child.transform = world;
            child.parentTrack = track;
            child.firstTrack = track->m_firstSub;
            // Children contain their parent's combined values, so they must follow whenever it was
            // evaluated, even if their own head is unchanged.
            child.force = evaluate;
            Sequence_EvaluateTracks(child);
        }
        EvalPath_Pop();
    }
}
