/*
 * Evaluates one track at the playhead for the graphic, audio, instance and sequence types, writing
 * what it finds into the node's m_kind and driving the voices and instances that belong to it. The
 * keyframes come from the store at the end of the track's link chain. Audio and instance tracks
 * find their runtime entry by the current path, so the keyframe and key must be pushed before the
 * lookup and popped after it. Nested sequences take two passes over the same selection, one for
 * the origin and one that plays them by calling Sequence_EvaluateTracks with a child evaluation.
 */
#include "sequence/SequenceTrackSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "audio/AudioEmitter.h"
#include "audio/AudioGain.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"
#include "core/GC.h"
#include "layer/Layer.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/FrameClock.h"
#include "sequence/EvalPath.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceEvents.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"
#include "sequence/SpriteFrames.h"
#include "sequence/SpriteSequence.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"
#include "sequence/TrackPath.h"
#include "sprite/SpriteQuery.h"
#include "sprite/SpriteTable.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr int32_t kNoInstance = -4;
constexpr uint32_t kWhite = 0xFFFFFF;

// The nested sequences being played, outermost first.
int32_t g_nesting = 0;

const CKeyframe* Covering(CSequenceBaseTrack* track, float head, float length, int32_t* index)
{
    const CKeyframeStore* store = track->ResolveKeyframeStore();
    *index = KeyframeStore_FindKeyframeAt(store, head, length);
    // The store is dereferenced only for an index of 0 or more; otherwise the caller gets null and
    // a negative index.
    return *index >= 0 ? store->Keyframes()[size_t(*index)] : nullptr;
}

// Visits every keyframe of the store and every channel's key data, both pushed on the path.
template <class Visit>
void ForEachChannel(const CKeyframeStore* store, Visit&& visit)
{
    const std::vector<CKeyframe*>& keys = store->Keyframes();
    for (size_t k = 0; k < keys.size(); ++k) {
        EvalPath_Push(keys[k]);
        // A return inside visit leaves only that visit, so the pops below still run and the path
        // stays balanced.
        keys[k]->Channels().ForEach([&](int32_t, CTrackKeyBase* key) {
            EvalPath_Push(key);
            visit(int32_t(k), keys[k], key);
            EvalPath_Pop();
        });
        EvalPath_Pop();
    }
}

float Length(const SequenceEvaluation& e)
{
    return e.sequence ? e.sequence->m_length : 0.0f;
}

} // namespace

SequenceInstancePlacement Sequence_PlacementOf(const Matrix& m, float nodeRotation)
{
    SequenceInstancePlacement p;
    // The angle is that of the transformed x axis with its sign turned: an axis of (0, 1) gives
    // -90.
    p.angle = -std::atan2(m.m[1], m.m[0]) * kDegreesPerRadian;
    // An axis length is never negative, so a mirrored matrix loses its sign here and gets it back
    // from the determinant test below.
    p.xscale = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
    p.yscale = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
    p.x = m.m[12];
    p.y = m.m[13];
    if (m.m[5] * m.m[0] - m.m[4] * m.m[1] < 0.0f) {
        // A mirror can be put on either axis, and the node's own rotation decides which. With m[0]
        // = 1, m[5] = -1 and rotation 0 the angle agrees, so yscale becomes -1. With m[0] = -1 and
        // m[5] = 1 the angle comes out near -180 and disagrees, so xscale becomes -1 and the angle
        // about -360, a full turn.
        if (std::fabs(p.angle - nodeRotation) > 0.0001f) {
            p.xscale = -p.xscale;
            p.angle -= 180.0f;
        } else {
            p.yscale = -p.yscale;
        }
    }
    return p;
}

uint32_t Sequence_ColourByte(float component)
{
    // A script sets the multiply freely (1e30, NaN): the product is held to 64 bits first.
    const double v = double(component) * 255.0;
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so those cases
    // are settled before the cast. NaN gives 0, a huge positive value ends as byte 255 and a huge
    // negative one as 0.
    int64_t whole = 0;
    if (std::isnan(v))
        whole = 0;
    else if (v >= 9.2e18)
        whole = std::numeric_limits<int64_t>::max();
    else if (v <= -9.2e18)
        whole = std::numeric_limits<int64_t>::min();
    else
        whole = int64_t(v);
    // The low byte is kept, so values outside 0 to 1 wrap instead of clamping: 0.5 gives 127, 1.0
    // gives 255 and 2.0 gives 510, which becomes 254.
    return uint32_t(uint64_t(whole) & 0xFFu);
}

float Sequence_WrapLocal(const CSequence* s, float local, float* direction)
{
    const float length = s->m_length;
    switch (s->m_loopMode) {
    case SEQUENCE_PLAY_ONCE:
        return local <= 0.0f ? 0.0f : std::min(local, length);
    case SEQUENCE_LOOP:
        // A position from 0 up to but not including length passes unchanged; one equal to length
        // already goes through the remainder.
        return local < 0.0f || local >= length ? Sequence_PositiveRemainder(local, length) : local;
    case SEQUENCE_PING_PONG: {
        float head = local;
        // A caller without a direction starts forward and does not learn of a turn. The finished
        // and wrapped results are dropped for every caller.
        float turned = direction ? *direction : 1.0f;
        bool finished = false;
        bool wrapped = false;
        Sequence_WrapHead(s, &head, &turned, &finished, &wrapped);
        if (direction) *direction = turned;
        return head;
    }
    default:
        return local;
    }
}

bool Sequence_NestingTooDeep(int32_t depth, const CSequence* sequence)
{
    // A depth equal to the limit is still allowed.
    if (depth <= kSequenceMaxNesting) return false;
    static std::set<int32_t> reported;
    // insert reports true only the first time an index is seen, so each sequence is named once
    // however often it is skipped.
    if (reported.insert(sequence->m_index).second)
        g_DebugConsole->Output("Sequence %s nests itself more than %d deep; the deeper levels are skipped\n",
                               sequence->m_hasName ? sequence->m_name.c_str() : "(unnamed)", kSequenceMaxNesting);
    return true;
}

void Sequence_EvaluateGraphicTrack(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track)
{
    // Cleared first, so every early return below leaves the node without a sprite.
    node->m_kind.spriteIndex = -1;
    int32_t index = -1;
    const CKeyframe* k = Covering(track, e.head, Length(e), &index);
    const CTrackKeyBase* key = k ? k->FirstKey() : nullptr;
    if (!key) return;
    const int32_t sprite = static_cast<const CGraphicTrackKey*>(key)->m_spriteIndex;
    SpriteFacts facts;
    if (!Sprite_Exists(sprite) || !SpriteQuery_Get(sprite, &facts)) return;
    node->m_kind.spriteIndex = sprite;
    // The sprite's origin is added to the node's value, so a second run on the same node without a
    // reset would count it twice. An origin marked as given is left alone.
    if ((node->m_flags & kNodeOriginXGiven) == 0) node->m_originX += float(facts.xorigin);
    if ((node->m_flags & kNodeOriginYGiven) == 0) node->m_originY += float(facts.yorigin);
    // A sprite whose frames a sequence drives: the messages its sequence crossed under the key.
    const CSequence* s = SpriteSequence_Get(sprite);
    const CSequence* e_ = e.sequence;
    // The zero-speed test also protects the divisions by the sequence's speed below.
    if (!s || !e_ || (node->m_flags & kNodeImageIndexGiven) != 0 || facts.frameCount < 2 || e_->m_playbackSpeed == 0.0f)
        return;
    const float start = k->m_frame;
    const float span = KeyframeStore_GetKeyframeSpan(track->ResolveKeyframeStore(), index, e_->m_length);
    // std::clamp needs its lower bound not above its upper one, so the inner max covers a negative
    // span.
    const float pos = std::clamp(e.head, start, std::max(start, start + span));
    // Turns sequence frames into frames of the sprite's sequence. For speed type 0, speeds of 15
    // and 60 give 0.25, so 20 frames into the key is local position 5. Other types multiply by the
    // game's frame rate over the sequence's speed.
    const float factor = s->m_playbackSpeedType == 0
                             ? s->m_playbackSpeed / e_->m_playbackSpeed
                             : s->m_playbackSpeed * float(g_GameSpeed.GetFPS() / e_->m_playbackSpeed);
    float local = (pos - start) * factor;
    // With an image speed given, the integrated index replaces the time since the key began; a
    // negative one is ignored.
    if ((node->m_flags & kNodeImageSpeedGiven) != 0 && node->m_integratedImageIndex >= 0.0f)
        local = node->m_integratedImageIndex * factor;
    local = Sequence_WrapLocal(s, local, nullptr);
    if (s->m_firstTrack && s->m_firstTrack->m_type == TRACK_SPRITE_FRAMES && e.instance)
        Sequence_CollectCrossedEvents(s, e.instance->m_index, float(g_FrameClock.measuredFps), s->m_playbackSpeed,
                                      e.direction, e.previousHead, local);
}

void Sequence_EvaluateAudioTrack(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                 const Matrix& world)
{
    node->m_kind.emitter = -1;
    node->m_kind.voice = -1;
    const CKeyframeStore* store = track->ResolveKeyframeStore();
    CSequenceInstance* instance = e.instance;
    if (!store || !instance || !e.sequence) return;
    // Staying at -1 while the instance is finished or paused, or the track is invisible, makes
    // every keyframe differ from current, so the loop below stops all the track's voices.
    int32_t current = -1;
    if (!instance->m_finished && !instance->m_paused && track->IsVisible())
        Covering(track, e.head, Length(e), &current);
    const float gain = instance->m_volume * node->m_gain * e.sequence->m_volume;
    const float rate = instance->m_speedScale * e.sequence->m_playbackSpeed;
    ForEachChannel(store, [&](int32_t k, const CKeyframe* keyframe, CTrackKeyBase* base) {
        SequenceSoundEntry* entry = instance->m_sounds.Find(TrackPath_Current());
        if (!entry) return;
        if (k != current) {
            if (entry->voice >= 0) Audio_StopSound(entry->voice);
            entry->voice = -1;
            return;
        }
        // A voice is dropped when play has turned round, or when the head has not advanced in the
        // direction the voice started in. A loop from 58 back to 2 gives -56 for a forward voice,
        // so it starts afresh at the new place.
        if (entry->voice >= 0 && (float(entry->startDirection) * e.direction <= 0.0f ||
                                  (e.head - e.previousHead) * float(entry->startDirection) <= 0.0f)) {
            Audio_StopSound(entry->voice);
            entry->voice = -1;
        }
        if (entry->voice < 0) {
            const auto* key = static_cast<const CAudioTrackKey*>(base);
            entry->startDirection = int32_t(e.direction);
            SoundPlayRequest request;
            request.kind = PlayKind::OnEmitter;
            request.emitter = entry->emitter;
            request.emitterRecord = Audio_GetEmitter(entry->emitter);
            request.sound = key->m_soundIndex;
            request.soundRecord = Audio_GetSound(key->m_soundIndex);
            request.loop = key->m_playbackMode == 0;
            request.priority = 1.0f;
            // A missing sound or emitter record leaves -1, so the start is tried again at the next
            // evaluation under this keyframe.
            entry->voice = request.soundRecord && request.emitterRecord ? Audio_PlaySound(request) : -1;
            if (entry->voice >= 0) {
                // Forward play starts at the distance from the key's start; backward play mirrors
                // it from the key's last frame. For a key at 60 of length 30, head 80 gives 20
                // forward and 9 backward.
                float at = entry->startDirection > 0
                               ? e.head - keyframe->m_frame
                               : std::max(0.0f, keyframe->m_length - 1.0f + keyframe->m_frame - e.head);
                // Frames become time through the rate: 30 frames at a rate of 60 start the sound
                // at 0.5. A rate of zero or less skips the division.
                if (rate > 0.0f) at /= rate;
                Audio_SetTrackPosition(entry->voice, at);
            }
        }
        // Outside the start block, so a voice that is already playing follows changes of gain,
        // pitch and position too.
        if (entry->voice >= 0) {
            Audio_EmitterGain(entry->emitter, gain);
            Audio_EmitterPitch(entry->emitter, node->m_pitch);
            Audio_EmitterPosition(entry->emitter, world.m[12], world.m[13], 0.0);
        }
        // With several channels in the current keyframe, the last one visited with an entry is
        // what the node reports.
        node->m_kind.emitter = entry->emitter;
        node->m_kind.voice = entry->voice;
    });
}

void Sequence_EvaluateInstanceTrack(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                    const Matrix& world)
{
    node->m_kind.instanceId = kNoInstance;
    const CKeyframeStore* store = track->ResolveKeyframeStore();
    CSequenceInstance* owner = e.instance;
    if (!store || !owner) return;
    const SequenceInstancePlacement place = Sequence_PlacementOf(world, node->m_rotation);
    int32_t current = -1;
    Covering(track, e.head, Length(e), &current);
    // Without an element the values below are neutral: no dirty flags, a white blend and an alpha
    // of 1.
    const LayerSequenceData* element = e.element ? &e.element->sequence : nullptr;
    const uint32_t dirty = element ? element->transformFlags : 0u;
    const CLayer* layer = e.element ? e.element->layer : nullptr;
    const uint32_t blend = element ? element->blend : 0xFFFFFFFFu;
    const float alpha = element ? element->alpha : 1.0f;
    const uint32_t set = node->m_setMask;
    ForEachChannel(store, [&](int32_t k, const CKeyframe*, CTrackKeyBase*) {
        const SequenceControlledEntry* entry = owner->m_controlled.Find(TrackPath_Current());
        // The instance is looked up by id each time and skipped when the lookup gives null, so no
        // pointer to it is kept between steps.
        CInstance* instance = entry && entry->instanceId >= 0 ? FindInstanceById(entry->instanceId) : nullptr;
        if (!instance) return;
        // Done before the current-key test, so instances of the other keyframes are tied to the
        // owner as well, although they are hidden.
        instance->m_instanceFlags |= INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CREATED_TOO;
        instance->m_sequenceInstance = owner;
        GCWriteBarrier(instance, owner);
        if (k != current) {
            instance->m_instanceFlags &= ~uint32_t(INSTANCE_VISIBLE);
            return;
        }
        node->m_kind.instanceId = instance->m_id;
        instance->m_instanceFlags |= INSTANCE_VISIBLE;
        const bool offset = layer && (layer->x != 0.0f || layer->y != 0.0f);
        // A property is written only when the track sets it or the element marks it dirty;
        // otherwise the instance keeps its own value. A shifted layer forces the position even
        // when neither flag is set.
        if (((set | dirty) & kParameterPosition) != 0 || offset) instance->SetPosition(place.x, place.y);
        if (((set | dirty) & kParameterRotation) != 0) instance->m_imageAngle = place.angle;
        if (((set | dirty) & kParameterScale) != 0) {
            instance->m_imageXScale = place.xscale;
            instance->m_imageYScale = place.yscale;
        }
        const bool white = (blend & kWhite) == kWhite;
        if ((set & kParameterColourMultiply) != 0 || !white || alpha != 1.0f) {
            float rgb[3] = {node->m_colourMultiply[0], node->m_colourMultiply[1], node->m_colourMultiply[2]};
            // Red is the lowest byte of blend, so index i matches the node's red, green, blue
            // order. A multiply of 1, 1, 1 with blend 0x0000FF keeps red and zeroes the other two,
            // and packs back to 0x0000FF.
            if (!white)
                for (int i = 0; i < 3; ++i) rgb[i] *= float((blend >> (8 * i)) & 0xFFu) / 255.0f;
            instance->m_imageBlend = Sequence_ColourByte(rgb[2]) << 16 | Sequence_ColourByte(rgb[1]) << 8 |
                                     Sequence_ColourByte(rgb[0]);
            instance->UpdateUntransformedFlag();
            instance->m_imageAlpha = alpha * node->m_colourMultiply[3];
            instance->UpdateUntransformedFlag();
        }
        if ((set & kParameterImageSpeed) != 0) {
            instance->m_imageSpeed = node->m_imageSpeed;
            const CSequence* s = SpriteSequence_Get(instance->m_spriteIndex);
            // An image index set by the track wins over the one integrated from the speed, and is
            // written after this block.
            if ((set & kParameterImageIndex) == 0 && s && node->m_integratedImageIndex >= 0.0f &&
                e.sequence->m_playbackSpeed != 0.0f) {
                const float factor = s->m_playbackSpeedType == 0
                                         ? s->m_playbackSpeed / e.sequence->m_playbackSpeed
                                         : s->m_playbackSpeed *
                                               float(g_GameSpeed.GetFPS() / e.sequence->m_playbackSpeed);
                const float local = Sequence_WrapLocal(s, node->m_integratedImageIndex * factor, nullptr);
                float image;
                // The instance keeps its image when no key image is found, since image has no
                // value then.
                if (Sequence_SpriteFramesKeyImage(s, local, &image)) instance->m_imageIndex = image;
            }
        }
        if ((set & kParameterImageIndex) != 0) instance->m_imageIndex = node->m_imageIndex;
    });
}

namespace {

// Both phases: the nested sequences whose keyframes the head crossed this step and lies in.
template <class Each>
void ForEachNested(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track, Each&& each)
{
    // Both passes clear these first, so a node whose nested sequence has ended does not keep
    // naming it.
    node->m_kind.sequence = nullptr;
    node->m_kind.sequenceIndex = -1;
    const CKeyframeStore* store = track ? track->ResolveKeyframeStore() : nullptr;
    const CSequence* sequence = e.sequence;
    if (!store || !sequence) return;
    float speed = sequence->m_playbackSpeed;
    float direction = e.direction;
    // The range search gets a positive speed with the sign moved into the direction: -30 played
    // forward becomes 30 played backward.
    if (speed < 0.0f) {
        speed = -speed;
        direction = -direction;
    }
    KeyframeRanges ranges;
    if (!store->FindKeyframeRange(sequence->m_loopMode, speed, sequence->m_length, e.previousHead, e.head, direction,
                                  &ranges, false, false))
        return;
    const std::vector<CKeyframe*>& keys = store->Keyframes();
    // A step across a loop's end meets the keyframe under the head in both ranges: it plays once,
    // or every nesting level would double the work of the levels below it.
    int32_t played = -1;
    for (int r = 0; r < 2; ++r) {
        if (ranges.first[r] < 0) continue;
        // A range may run downwards, as from 5 to 3, and the step follows it.
        const int32_t step = ranges.first[r] <= ranges.last[r] ? 1 : -1;
        // There is no end condition here because the last index is included: the break at the
        // bottom comes after it has been handled, so a range of one key still runs once.
        for (int32_t k = ranges.first[r];; k += step) {
            CKeyframe* keyframe = keys[size_t(k)];
            CTrackKeyBase* key = keyframe->FirstKey();
            CSequence* nested = key && k != played ? Sequence_Get(static_cast<CSequenceTrackKey*>(key)->m_sequenceIndex)
                                                   : nullptr;
            if (nested) {
                EvalPath_Push(keyframe);
                EvalPath_Push(key);
                EvalPath_Push(nested);
                const float start = keyframe->m_frame;
                float span = keyframe->m_length;
                // A stretched key reaches to the next key, or to the sequence's end when it is the
                // last. Keys at 10 and 40 give the first a span of 30.
                if (keyframe->m_stretch)
                    span = size_t(k) + 1 < keys.size() ? keys[size_t(k) + 1]->m_frame - start
                                                       : sequence->m_length - start;
                // The test uses the whole frame. For a start of 10 and a span of 30, head 39.7
                // counts as 39 and still plays, while 40 does not.
                const float whole = std::trunc(e.head);
                if (start <= whole && whole < start + span) {
                    played = k;
                    each(nested, start, span);
                }
                EvalPath_Pop();
                EvalPath_Pop();
                EvalPath_Pop();
            }
            if (k == ranges.last[r]) break;
        }
    }
}

} // namespace

void Sequence_EvaluateSequenceTrackOrigin(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track)
{
    // Sharing the selection with the play pass means that the origin comes from the same nested
    // sequences that are then considered for play.
    ForEachNested(e, node, track, [&](CSequence* nested, float, float) {
        if ((node->m_flags & kNodeOriginXGiven) == 0) node->m_originX += nested->m_xorigin;
        if ((node->m_flags & kNodeOriginYGiven) == 0) node->m_originY += nested->m_yorigin;
    });
}

void Sequence_EvaluateSequenceTrackPlay(const SequenceEvaluation& e, TrackEvalNode* node, CSequenceBaseTrack* track,
                                        const Matrix& world)
{
    ForEachNested(e, node, track, [&](CSequence* nested, float start, float span) {
        // Checked before the node is touched, so a sequence that is too deep leaves it cleared.
        if (Sequence_NestingTooDeep(g_nesting + 1, nested)) return;
        node->m_kind.sequence = nested;
        node->m_kind.sequenceIndex = nested->m_index;
        GCWriteBarrier(node, nested);
        const float h = std::clamp(e.head, start, start + span);
        // A previous head from before the key counts as the key's start, so the child's previous
        // head is 0 when the key is entered from the left.
        const float p = std::clamp(e.previousHead, start, start + span);
        const CSequence* sequence = e.sequence;
        float factor = 1.0f;
        if (sequence->m_playbackSpeed != 0.0f)
            factor = sequence->m_playbackSpeedType == 0 ? nested->m_playbackSpeed / sequence->m_playbackSpeed
                                                        : nested->m_playbackSpeed;
        // Taken from the movement of the head, not from e.direction; a head that has not moved
        // counts as forward. Sequence_WrapLocal may then turn it for a ping-pong sequence.
        float direction = e.head < e.previousHead ? -1.0f : 1.0f;
        const float local = Sequence_WrapLocal(nested, (h - start) * factor, &direction);
        // The copy keeps whatever is not replaced below, so the nested tracks still work for the
        // same sequence instance and element.
        SequenceEvaluation child = e;
        child.sequence = nested;
        child.nodeSlot = &node->m_firstChild;
        child.parent = node;
        child.transform = world;
        child.parentTrack = track;
        child.firstTrack = nested->m_firstTrack;
        child.head = local;
        child.previousHead = (p - start) * factor;
        child.direction = direction;
        // Raised only around the recursive call, so siblings at one level see the same depth.
        ++g_nesting;
        Sequence_EvaluateTracks(child);
        --g_nesting;
    });
}
