/*
 * Draws a sequence element of a layer from the nodes that evaluation has left on its sequence
 * instance. DrawSequenceElement sets the element's placement and starts a Walk, DrawInstance takes
 * off the origin, and DrawTracks goes through tracks and nodes side by side, handing each track to
 * the routine for its type. Nested sequences and clip masks come back into DrawTracks. The world
 * matrix is shared state: a routine that changes it puts it back before returning. The clip depth,
 * nesting level and open text clips are file-wide counters and lists that must be balanced in the
 * same way.
 */
#include "sequence/SequenceDraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "gfx/RenderState.h"
#include "layer/Layer.h"
#include "runner/world/FrameClock.h"
#include "sequence/KeyData.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"
#include "sequence/SequenceTrackSteps.h"
#include "sequence/SpriteFrames.h"
#include "sequence/SpriteSequence.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// Render states the clip masks set.
constexpr int kStateDepthWrite = 4;
constexpr int kStateAlphaTest = 5;
constexpr int kStateAlphaRef = 10;
constexpr int kStateAlphaFunc = 11;
constexpr int kStateColourWrite = 24;
constexpr int kStateStencil = 25;
constexpr int kStateStencilPass = 28;
constexpr int kStateStencilFunc = 29;
constexpr int kStateStencilRef = 30;
constexpr uint32_t kCompareEqual = 3;
constexpr uint32_t kCompareLessEqual = 4;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kStencilZero = 2;
constexpr uint32_t kStencilReplace = 3;
constexpr uint32_t kStencilIncrement = 7;
constexpr uint32_t kStencilDecrement = 8;

// Number of clip-mask groups being drawn, which is also the stencil value the next group starts
// from.
int32_t g_clipDepth = 0;
// Levels of nested sequences being drawn; raised only around the inner DrawInstance call, and 0
// for the element's own sequence.
int32_t g_nesting = 0;

// The render states a text clip sets, in the order they are applied, and a value for a state a
// record leaves alone.
constexpr int kTextClipStates[] = {kStateStencilRef,  kStateStencil,     kStateStencilFunc,
                                   kStateStencilPass, kStateColourWrite, kStateDepthWrite,
                                   kStateAlphaTest,   kStateAlphaRef,    kStateAlphaFunc};
constexpr size_t kTextClipStateCount = std::size(kTextClipStates);
constexpr uint32_t kStateUnset = 0xCAFEBABE;
// One slot per entry of kTextClipStates, at the same position; a slot holding kStateUnset is
// skipped when the record is applied.
struct TextClipStates {
    uint32_t value[kTextClipStateCount];
};
// Indexes both the record and kTextClipStates, so the order here must match that array: kRef is
// slot 0 and selects kStateStencilRef. Moving one without the other would write values to the
// wrong states.
enum TextClipState : size_t { kRef, kEnable, kFunc, kPass, kColour, kDepth, kAlphaTest, kAlphaRef, kAlphaFunc };
// The clips open (each a record of the states its box was marked with), and the states as they
// were before the first.
std::vector<TextClipStates> g_textClips;
TextClipStates g_textClipSaved;

void ApplyTrackRenderStates(const TextClipStates& states)
{
    for (size_t i = 0; i < kTextClipStateCount; ++i)
        if (states.value[i] != kStateUnset) g_RenderStateManager.SetRenderState(kTextClipStates[i], states.value[i]);
}

// What the drawing routines need to know about the sequence level they are in. Head positions
// count in that sequence's own frames, while the element stays the same through nested levels, so
// its blend and alpha reach all of them.
struct Walk {
    CLayerElement* element;
    float head, previousHead, direction;
    CSequence* sequence;
};

void DrawTracks(const Walk& w, TrackEvalNode* nodes, CSequenceBaseTrack* tracks);

bool IsDataType(int32_t type)
{
    // Depends on the data track types being numbered without a gap between TRACK_REAL and
    // TRACK_STRING.
    return type >= TRACK_REAL && type <= TRACK_STRING;
}

// The key data of the keyframe covering the head (the last also at the sequence's end).
const CKeyframe* CoveringKeyframe(CSequenceBaseTrack* track, const Walk& w, int32_t* index = nullptr)
{
    const CKeyframeStore* store = track->ResolveKeyframeStore();
    const int32_t at = store ? KeyframeStore_FindKeyframeAt(store, w.head, w.sequence->m_length) : -1;
    // The index is written even when nothing covers the head, as -1.
    if (index) *index = at;
    return at < 0 ? nullptr : store->Keyframes()[size_t(at)];
}

uint32_t Channel(uint32_t blend, int shift, const TrackEvalNode* node, int channel)
{
    // Multiply and add are summed before scaling: a blend byte of 128 with multiply 1 and add 0.5
    // gives 192, which a shift of 8 moves to 0xC000.
    const float v = float((blend >> shift) & 0xFFu) * (node->m_colourMultiply[channel] + node->m_colourAdd[channel]);
    // NaN is caught first because clamp would let it through, and converting it to an unsigned
    // integer is undefined.
    const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 255.0f);
    return uint32_t(clamped) << shift;
}

float ImageIndex(const CSprite* sprite, const TrackEvalNode* node, const CKeyframe* key, float span, const Walk& w)
{
    // A sprite with a single frame needs no timing.
    if (sprite->m_frameCount <= 1) return 0.0f;
    const float parentSpeed = w.sequence->m_playbackSpeed;
    const CSequence* own = SpriteSequence_Get(sprite->m_index);
    // Sprite frames per frame of the parent sequence. A sprite at 15 frames per second in a parent
    // at 30 gets 0.5, so ten parent frames advance it by five. With its own sequence at 0.5 per
    // game frame, 60 game frames a second and the same parent, the rate is 0.5 * 60 / 30 = 1.
    float rate;
    if (own)
        rate = own->m_playbackSpeedType == 0 ? own->m_playbackSpeed / parentSpeed
                                             : own->m_playbackSpeed * float(g_GameSpeed.GetFPS()) / parentSpeed;
    else if (sprite->m_playbackSpeed == 0.0f)
        rate = 1.0f;
    else
        rate = sprite->m_playbackSpeedType == 0 ? sprite->m_playbackSpeed / parentSpeed : sprite->m_playbackSpeed;
    // A parent speed of 0 makes the division infinite or NaN; a rate of 0 then holds the sprite at
    // its first frame.
    if (!std::isfinite(rate)) rate = 0.0f;
    // Time since the keyframe began, held inside its span: a keyframe at 10 with span 5 gives 5
    // for a head at 20. A negative span counts as 0, since clamp needs its bounds in order.
    const float t = std::clamp(w.head, key->m_frame, key->m_frame + std::max(0.0f, span)) - key->m_frame;
    // A negative index counts as not given, so the elapsed time is used.
    const bool given = (node->m_flags & kNodeImageIndexGiven) != 0 && node->m_imageIndex >= 0.0f;
    float index = (given ? node->m_imageIndex : t) * rate;
    // With a sequence of its own, the sprite's elapsed time is a head position in it, which has to
    // be wrapped and then mapped to a frame.
    if (own && !given) {
        float direction = w.head < w.previousHead ? -1.0f : 1.0f;
        SpriteSequence_WrapHead(sprite->m_index, &index, &direction);
        index = SpriteSequence_FrameAtHead(sprite->m_index, index);
    }
    return index;
}

void DrawGraphic(const Walk& w, TrackEvalNode* node, CSequenceBaseTrack* track)
{
    int32_t at = -1;
    const CKeyframe* key = CoveringKeyframe(track, w, &at);
    const CTrackKeyBase* data = key ? key->FirstKey() : nullptr;
    // Without a covering keyframe, key data or a sprite there is nothing to draw, and the world
    // has not been touched yet.
    if (!data) return;
    const CSprite* sprite = Sprite_Get(static_cast<const CGraphicTrackKey*>(data)->m_spriteIndex);
    if (!sprite) return;
    const float span = KeyframeStore_GetKeyframeSpan(track->ResolveKeyframeStore(), at, w.sequence->m_length);
    const float image = ImageIndex(sprite, node, key, span, w);
    const uint32_t blend = w.element->sequence.blend;
    const uint32_t colour = Channel(blend, 0, node, 0) | Channel(blend, 8, node, 1) | Channel(blend, 16, node, 2);
    const float a = w.element->sequence.alpha * (node->m_colourMultiply[3] + node->m_colourAdd[3]);
    // NaN becomes 0, which makes the graphic fully transparent.
    const float alpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    SequenceDrawServices& s = SequenceDraw_Services();
    float xscale = 1.0f, yscale = 1.0f;
    Matrix saved;
    bool changed = false;
    if (sprite->m_nineSlice && sprite->m_nineSlice->enabled) {
        // The borders keep their size: the axes' lengths become the sprite's scales.
        s.getWorld(&saved);
        // The lengths of the matrix's x and y axes are the scales it applies, whatever the
        // rotation.
        const float xl = std::hypot(saved.m[0], saved.m[1]), yl = std::hypot(saved.m[4], saved.m[5]);
        const auto unit = [](float l) { return l >= 0.999f && l <= 1.001f; };
        // Axes within a thousandth of 1 are left alone, which saves a world change; an axis of
        // length 0 must not be divided by.
        if ((!unit(xl) || !unit(yl)) && xl > 0.0f && yl > 0.0f) {
            Matrix normal = saved;
            // Takes the scale out and leaves rotation and position. With axes of length 2 and 3
            // both become 1, and the sprite is drawn at scales 2 and 3.
            for (int i = 0; i < 2; ++i) normal.m[i] /= xl, normal.m[4 + i] /= yl;
            xscale = xl, yscale = yl, changed = true;
            s.setWorld(normal);
        }
    }
    // The node's matrix already takes the sprite's origin off (the graphic step adds it to the
    // node's origin), so the sprite's top-left corner is what lands on the matrix's origin.
    s.drawSprite(sprite->m_index, image, float(sprite->m_originX) * xscale, float(sprite->m_originY) * yscale, xscale,
                 yscale, colour, alpha);
    if (changed) s.setWorld(saved);
}

void DrawInstance(const Walk& w, CSequence* sequence, TrackEvalNode* nodes, bool nested);

void DrawSubSequence(const Walk& w, TrackEvalNode* node, CSequenceBaseTrack* track)
{
    const CKeyframeStore* store = track->ResolveKeyframeStore();
    int32_t at = -1;
    if (!CoveringKeyframe(track, w, &at)) return;
    const std::vector<CKeyframe*>& keys = store->Keyframes();
    // Coverage is tested on the whole frame number, so a head at 10.7 is judged as frame 10.
    const float whole = std::trunc(w.head);
    // Begins at the covering keyframe and goes on through those directly after it that also take
    // in this frame, so overlapping ones are drawn as well; the first that does not ends the loop.
    for (size_t k = size_t(at); k < keys.size(); ++k) {
        const CKeyframe* key = keys[k];
        const float span = KeyframeStore_GetKeyframeSpan(store, int32_t(k), w.sequence->m_length);
        // A span shorter than one frame counts as one: a keyframe at 10 with span 0.5 takes in
        // frame 10.
        if (!(key->m_frame <= whole && whole < key->m_frame + std::max(span, 1.0f))) break;
        const CTrackKeyBase* data = key->FirstKey();
        CSequence* child = data ? Sequence_Get(static_cast<const CSequenceTrackKey*>(data)->m_sequenceIndex) : nullptr;
        if (!child) continue;
        // Stops a sequence that contains itself from recursing without end.
        if (Sequence_NestingTooDeep(g_nesting + 1, child)) continue;
        // The head is held at the start of the keyframe's last frame: a keyframe at 10 with span 5
        // ends at 14, so a head at 14.6 gives local position 4.
        const float last = key->m_frame + std::max(span - 1.0f, 0.0f);
        float head = std::clamp(w.head, key->m_frame, last) - key->m_frame;
        float previous = std::clamp(w.previousHead, key->m_frame, last) - key->m_frame;
        // Converts parent frames to child frames. A child at 60 in a parent at 30 frames per
        // second has rate 2, so local position 4 becomes 8. A parent speed of 0 leaves the rate at
        // 1 instead of dividing.
        float rate = 1.0f;
        if (w.sequence->m_playbackSpeed != 0.0f)
            rate = w.sequence->m_playbackSpeedType == 0 ? child->m_playbackSpeed / w.sequence->m_playbackSpeed
                                                        : child->m_playbackSpeed;
        if ((node->m_flags & kNodeImageSpeedGiven) != 0) rate *= node->m_imageSpeed;
        head *= rate;
        previous *= rate;
        float direction = w.head < w.previousHead ? -1.0f : 1.0f;
        // Wrapped after scaling, because the wrap works in the child's own frames; it may also
        // change the direction passed on.
        head = Sequence_WrapLocal(child, head, &direction);
        Walk inner{w.element, head, previous, direction, child};
        ++g_nesting;
        // The track node's children stand for the child sequence's top-level tracks.
        DrawInstance(inner, child, node->m_firstChild, true);
        --g_nesting;
    }
}

// The children of a clip-mask group's track of that type.
void DrawPart(const Walk& w, TrackEvalNode* node, CSequenceBaseTrack* group, int32_t type)
{
    TrackEvalNode* child = node->m_firstChild;
    for (CSequenceBaseTrack* t = group->m_firstSub; t; t = t->m_next) {
        // Skips the same tracks as DrawTracks, as these have no node and must not advance the
        // list.
        if (IsDataType(t->m_type) || !t->IsEnabled()) continue;
        if (t->m_type == type && t->IsVisible() && child) {
            Matrix saved;
            SequenceDraw_Services().getWorld(&saved);
            Matrix world;
            // The part track's own matrix goes between the group's world and the tracks below it.
            Matrix_Multiply(&world, &child->m_matrix, &saved);
            SequenceDraw_Services().setWorld(world);
            DrawTracks(w, child->m_firstChild, t->m_firstSub);
            SequenceDraw_Services().setWorld(saved);
        }
        // A part of the other type or an invisible one still uses up its node.
        if (child) child = child->m_next;
    }
}

// The mask's pixels tested against the stencil reference and changed by the pass operation,
// colour and depth writes off.
void MarkPass(uint32_t reference, uint32_t pass)
{
    RenderStateManager& r = g_RenderStateManager;
    // With reference 0 and a greater-than test, fully transparent mask pixels are rejected and
    // leave no mark in the stencil.
    r.SetRenderState(kStateAlphaTest, 1);
    r.SetRenderState(kStateAlphaRef, 0);
    r.SetRenderState(kStateAlphaFunc, kCompareGreater);
    r.SetRenderState(kStateStencil, 1);
    r.SetRenderState(kStateStencilFunc, kCompareEqual);
    r.SetRenderState(kStateStencilRef, reference);
    r.SetRenderState(kStateColourWrite, 0);
    r.SetRenderState(kStateDepthWrite, 0);
    r.SetRenderState(kStateStencilPass, pass);
}

// Pixels inside every enclosing mask hold the clip depth; the mask raises its own by one, the
// subject is drawn where it was raised (a group in the subject nests one deeper, so the masks
// intersect), and the mask lowers it again.
void DrawClipMask(const Walk& w, TrackEvalNode* node, CSequenceBaseTrack* track)
{
    RenderStateManager& r = g_RenderStateManager;
    // Only the outermost group saves the states; the inner ones work within that saved set.
    if (g_clipDepth == 0) r.PushStates();
    // Taken before the counter rises. For an outermost group the mask takes the stencil from 0 to
    // 1, the subject is drawn where it is 1, and the mask takes it back to 0.
    const uint32_t depth = uint32_t(g_clipDepth);
    MarkPass(depth, kStencilIncrement);
    ++g_clipDepth;
    DrawPart(w, node, track, TRACK_CLIPMASK_MASK);
    // The subject draws with the writes and alpha test as they were before the outermost mask.
    for (int id : {kStateColourWrite, kStateDepthWrite, kStateAlphaTest, kStateAlphaRef, kStateAlphaFunc})
        r.SetRenderState(id, r.PeekPrevState(id));
    r.SetRenderState(kStateStencilFunc, kCompareEqual);
    r.SetRenderState(kStateStencilRef, depth + 1);
    // The subject must not alter the stencil, or the lowering pass would no longer find depth + 1.
    r.SetRenderState(kStateStencilPass, kStencilKeep);
    DrawPart(w, node, track, TRACK_CLIPMASK_SUBJECT);
    MarkPass(depth + 1, kStencilDecrement);
    // The mask is drawn again with the same nodes and head, so that it reaches the pixels it
    // raised.
    DrawPart(w, node, track, TRACK_CLIPMASK_MASK);
    --g_clipDepth;
    if (g_clipDepth == 0) r.PopStates();
}

void DrawInstanceTrack(TrackEvalNode* node)
{
    SequenceDrawServices& s = SequenceDraw_Services();
    if (!s.drawInstance || node->m_kind.instanceId < 0) return;
    Matrix saved;
    s.getWorld(&saved);
    // The instance is drawn with an identity world, so the matrix DrawTracks set for this track
    // does not apply to it; it is put back afterwards for the track's children.
    s.setWorld(Matrix_Identity());
    s.drawInstance(node->m_kind.instanceId);
    s.setWorld(saved);
}

// The laid-out lines only where the frame (width x height from the world's origin) is marked in
// the stencil: the frame is marked with the clip's reference, the lines drawn where it is
// marked, and the mark cleared again.
void DrawClippedLines(float width, float height)
{
    // The caller has laid out the text and checked that drawBox and drawTextLines are set.
    SequenceDrawServices& s = SequenceDraw_Services();
    RenderStateManager& r = g_RenderStateManager;
    // The states are read once, while no text clip is open, and before the stencil is switched on,
    // so that putting them back switches it off again if it was off.
    if (g_textClips.empty()) {
        for (size_t i = 0; i < kTextClipStateCount; ++i)
            g_textClipSaved.value[i] = r.GetRenderState(uint32_t(kTextClipStates[i]));
        r.SetRenderState(kStateStencil, 1);
    }
    const TextClipStates& saved = g_textClipSaved;
    TextClipStates mark;
    std::fill(std::begin(mark.value), std::end(mark.value), kStateUnset);
    // The reference is one more than the number of clips open, so a lone clip marks with 1.
    mark.value[kRef] = uint32_t(g_textClips.size() + 1);
    mark.value[kFunc] = kCompareGreater;
    mark.value[kPass] = kStencilReplace;
    mark.value[kColour] = 0;
    mark.value[kDepth] = 0;
    g_textClips.push_back(mark);
    ApplyTrackRenderStates(mark);
    const bool outermost = g_textClips.size() == 1;
    const bool alphaTestWasOff = saved.value[kAlphaTest] == 0;
    const auto alphaTestOn = [&] {
        r.SetRenderState(kStateAlphaTest, 1);
        r.SetRenderState(kStateAlphaRef, 0);
        r.SetRenderState(kStateAlphaFunc, kCompareGreater);
    };
    // The alpha test is on while the box is drawn and returns to its saved settings for the lines,
    // then goes on again for the clearing box.
    if (alphaTestWasOff) alphaTestOn();
    s.drawBox(width, height);
    // The lines keep the mark as it is, so that clearing it leaves no mark under their glyphs.
    r.SetRenderState(kStateStencilPass, kStencilKeep);
    r.SetRenderState(kStateStencilFunc, outermost ? kCompareLessEqual : kCompareEqual);
    r.SetRenderState(kStateColourWrite, outermost ? saved.value[kColour] : 0);
    r.SetRenderState(kStateDepthWrite, outermost ? saved.value[kDepth] : 0);
    if (alphaTestWasOff)
        for (size_t i : {kAlphaTest, kAlphaRef, kAlphaFunc}) r.SetRenderState(kTextClipStates[i], saved.value[i]);
    s.drawTextLines();
    if (alphaTestWasOff) alphaTestOn();
    r.SetRenderState(kStateStencilPass, kStencilZero);
    r.SetRenderState(kStateStencilFunc, kCompareEqual);
    r.SetRenderState(kStateColourWrite, 0);
    r.SetRenderState(kStateDepthWrite, 0);
    // The same size as the marking box, so the clearing covers the area that was marked.
    s.drawBox(width, height);
    const TextClipStates first = g_textClips.front();
    g_textClips.erase(g_textClips.begin());
    ApplyTrackRenderStates(first);
    // The saved record was read from the device state by state, so this also restores the stencil
    // enable, which the mark record leaves unset.
    if (g_textClips.empty()) ApplyTrackRenderStates(saved);
}

void DrawText(const Walk& w, TrackEvalNode* node, CSequenceBaseTrack* track)
{
    SequenceDrawServices& s = SequenceDraw_Services();
    const CKeyframe* key = CoveringKeyframe(track, w);
    const CTrackKeyBase* data = key ? key->FirstKey() : nullptr;
    // All three text services are required together, since a layout that was begun has to be drawn
    // and then ended.
    if (!s.layOutText || !s.drawTextLines || !s.endText || !data || data->Kind() != KeyDataKind::Text) return;
    const auto* text = static_cast<const CTextTrackKey*>(data);
    const uint32_t blend = w.element->sequence.blend;
    const float a = w.element->sequence.alpha * (node->m_colourMultiply[3] + node->m_colourAdd[3]);
    const float boxWidth = node->m_kind.frameSizeX;
    const float boxHeight = node->m_kind.frameSizeY;
    int32_t width = 0;
    int32_t height = 0;
    s.layOutText({text->m_text.c_str(), text->m_fontIndex, text->m_alignment, text->m_wrap, boxWidth, boxHeight,
                  node->m_kind.characterSpacing, node->m_kind.lineSpacing, node->m_kind.paragraphSpacing,
                  Channel(blend, 0, node, 0) | Channel(blend, 8, node, 1) | Channel(blend, 16, node, 2),
                  std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f)},
                 &width, &height);
    // A text that fits its frame (within two pixels) is drawn without the stencil.
    const bool fits = float(width) <= boxWidth + 2.0f && float(height) <= boxHeight + 2.0f;
    // In a frame 100 wide, a text of 102 still fits and one of 103 is clipped. Without a drawBox
    // service the lines are drawn unclipped.
    if (text->m_clip && !fits && s.drawBox)
        DrawClippedLines(boxWidth, boxHeight);
    else
        s.drawTextLines();
    // Runs after both ways of drawing, to close the layout begun above.
    s.endText();
}

void DrawTracks(const Walk& w, TrackEvalNode* nodes, CSequenceBaseTrack* tracks)
{
    SequenceDrawServices& s = SequenceDraw_Services();
    TrackEvalNode* node = nodes;
    // Every world change sends the open batch and uploads the matrices: the parent's matrix is
    // read once and put back once, a track's matrix replacing the previous track's directly.
    Matrix parent;
    bool changed = false;
    // The evaluation keeps a node for every enabled track that is not a data track: the list
    // advances with those alone.
    for (CSequenceBaseTrack* track = tracks; track; track = track->m_next) {
        if (IsDataType(track->m_type) || !track->IsEnabled()) continue;
        // The node is taken and the list advanced before visibility is tested; an invisible track
        // has a node too, and skipping it later would shift the nodes of the tracks after it.
        TrackEvalNode* mine = node;
        if (node) node = node->m_next;
        const int32_t type = track->m_type;
        // Mask and subject tracks are left to DrawPart, which draws them under the stencil states
        // they need.
        if (!track->IsVisible() || !mine || type == TRACK_CLIPMASK_MASK || type == TRACK_CLIPMASK_SUBJECT) continue;
        // Read at the first track that is drawn, so a list with nothing to draw does no matrix
        // work.
        if (!changed) s.getWorld(&parent);
        changed = true;
        Matrix world;
        Matrix_Multiply(&world, &mine->m_matrix, &parent);
        s.setWorld(world);
        // The routines must leave the world as they found it, because the call for the child
        // tracks below reads it as their parent matrix.
        switch (type) {
        case TRACK_GRAPHIC:
            DrawGraphic(w, mine, track);
            break;
        case TRACK_SEQUENCE:
            DrawSubSequence(w, mine, track);
            break;
        case TRACK_CLIPMASK:
            DrawClipMask(w, mine, track);
            break;
        case TRACK_INSTANCE:
            DrawInstanceTrack(mine);
            break;
        case TRACK_TEXT:
            DrawText(w, mine, track);
            break;
        default:
            break;
        }
        // A nested sequence's nodes are its own tracks'; the clip-mask group drew its parts.
        if (type != TRACK_SEQUENCE && type != TRACK_CLIPMASK) DrawTracks(w, mine->m_firstChild, track->m_firstSub);
    }
    if (changed) s.setWorld(parent);
}

void DrawInstance(const Walk& w, CSequence* sequence, TrackEvalNode* nodes, bool nested)
{
    SequenceDrawServices& s = SequenceDraw_Services();
    // Only the element's own sequence is shifted by its origin here; nested ones are drawn with
    // the matrix of their track.
    const bool offset = !nested && (sequence->m_xorigin != 0.0f || sequence->m_yorigin != 0.0f);
    Matrix saved;
    if (offset) {
        s.getWorld(&saved);
        Matrix shift = Matrix_Identity();
        shift.m[12] = -sequence->m_xorigin;
        shift.m[13] = -sequence->m_yorigin;
        Matrix world;
        // The shift applies before the placement: with origin (32, 16), that point of the sequence
        // lands on the element's position and is the centre of its rotation and scaling.
        Matrix_Multiply(&world, &shift, &saved);
        s.setWorld(world);
    }
    DrawTracks(w, nodes, sequence->m_firstTrack);
    if (offset) s.setWorld(saved);
}

} // namespace

SequenceDrawServices& SequenceDraw_Services()
{
    // One table shared by all callers, created on first use; the reference lets them fill in the
    // services as well as call them.
    static SequenceDrawServices services;
    return services;
}

int32_t SequenceDraw_ClipDepth()
{
    // Reads 0 whenever no clip-mask group is being drawn.
    return g_clipDepth;
}

void DrawSequenceElement(CLayer* layer, int32_t elementId)
{
    CLayerElement* element = layer ? layer->first : nullptr;
    while (element && element->id != elementId) element = element->next;
    // An id that is not on the layer, or that belongs to another kind of element, draws nothing.
    if (!element || element->kind != kLayerElementSequence) return;
    CSequenceInstance* instance = SequenceInstance_Get(element->sequence.sequenceInstance);
    CSequence* sequence = instance ? Sequence_Get(instance->m_sequence) : nullptr;
    // Without evaluated nodes there are no matrices to draw with, so the element is skipped.
    if (!sequence || !instance->m_firstNode) return;
    const LayerSequenceData& d = element->sequence;
    SequenceDrawServices& s = SequenceDraw_Services();
    // An element at the origin with no rotation and unit scale needs no world change.
    const bool moved = d.x != 0.0f || d.y != 0.0f || d.angle != 0.0f || d.xscale != 1.0f || d.yscale != 1.0f;
    Matrix saved;
    if (moved) {
        s.getWorld(&saved);
        Matrix m = Matrix_Identity();
        m.m[0] = d.xscale;
        m.m[5] = d.yscale;
        Matrix rotation;
        Matrix_BuildRotationZ(&rotation, d.angle);
        Matrix scaled;
        // Scale comes first and rotation second; the position is written in afterwards, so neither
        // affects it.
        Matrix_Multiply(&scaled, &m, &rotation);
        scaled.m[12] = d.x;
        scaled.m[13] = d.y;
        Matrix world;
        Matrix_Multiply(&world, &scaled, &saved);
        s.setWorld(world);
    }
    // The outermost level takes its head positions straight from the instance; nested levels
    // derive theirs from it in DrawSubSequence.
    Walk w{element, instance->m_headPosition, instance->m_previousHeadPosition, instance->m_headDirection, sequence};
    DrawInstance(w, sequence, instance->m_firstNode, false);
    if (moved) s.setWorld(saved);
}
