// Sequence elements drawn through fake device calls: which sprite each track draws under which
// world matrix and stencil states — the node list skipping disabled tracks, the last key at the
// sequence's end, the element's own transform, nested clip masks marking the intersection, and a
// sequence nested in itself drawn to the bound.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SequenceTestSupport.h"
#include "gfx/RenderState.h"
#include "layer/Layer.h"
#include "sequence/SequenceDraw.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceTrackSteps.h"
#include "sequence/TrackEvalNode.h"
#include "sequence/TrackEvaluation.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// One sprite draw as the fake device call saw it. The world matrix and the three stencil and
// colour states are copied during the call, because the draw code puts them back afterwards and a
// later read would show only the restored values.
struct Drawn {
    int32_t sprite;
    float x, y;
    Matrix world;
    uint32_t stencilRef, stencilPass, colourWrite;
};

// The fake services are lambdas that capture nothing, so they reach the running test's list
// through this pointer. It points at the fixture's m_drawn from SetUp to TearDown and is null
// otherwise.
std::vector<Drawn>* g_drawn = nullptr;
// Stands in for the device's world matrix: the fake getWorld and setWorld read and write it. It
// starts as the identity, so a test can tell that a draw put it back by finding 0 in m[12].
Matrix g_world;

class SequenceDraw : public SequenceFixture {
protected:
    void SetUp() override
    {
        SequenceFixture::SetUp();
        g_drawn = &m_drawn;
        g_world = Matrix_Identity();
        SequenceDrawServices& s = SequenceDraw_Services();
        s.getWorld = [](Matrix* out) { *out = g_world; };
        s.setWorld = [](const Matrix& world) { g_world = world; };
        s.drawSprite = [](int32_t sprite, float, float x, float y, float, float, uint32_t, float) {
            const RenderStateManager& r = g_RenderStateManager;
            // The position is kept apart from the matrix: x and y are the arguments of the draw
            // call, while the place a node gives its track shows up in the world matrix.
            g_drawn->push_back(
                {sprite, x, y, g_world, r.GetRenderState(30), r.GetRenderState(28), r.GetRenderState(24)});
        };
        // Nested sequence tracks are evaluated through this step, which the test of the
        // self-nested sequence relies on. TearDown puts the default steps back.
        TrackEvaluation_Steps().nestedPlay = Sequence_EvaluateSequenceTrackPlay;
        g_RenderStateManager.SetDefaults();
        for (int i = 0; i < 2; ++i) {
            auto* sprite = new CSprite();
            sprite->m_frameCount = 1;
            m_sprites[i] = Sprite_Add(sprite, i == 0 ? "spr_a" : "spr_b");
        }
        m_instance = SequenceInstance_Create();
        // The element is a fixture member linked by hand as the layer's first element. Draw passes
        // only its id, 7, so the draw code has to find it through this link and then reach the
        // instance by the index stored here.
        m_element.kind = kLayerElementSequence;
        m_element.id = 7;
        m_element.layer = &m_layer;
        m_element.sequence.sequenceInstance = m_instance->m_index;
        m_layer.first = &m_element;
    }
    void TearDown() override
    {
        // m_element is declared after m_layer and is therefore destroyed first. With the link
        // cleared, the layer is not left holding a pointer to a dead element.
        m_layer.first = nullptr;
        SequenceDraw_Services() = SequenceDrawServices{};
        TrackEvaluation_Steps() = TrackEvaluationSteps{};
        SequenceInstance_FreeAll();
        Sprite_FreeAll();
        g_RenderStateManager.SetDefaults();
        g_drawn = nullptr;
        SequenceFixture::TearDown();
    }

    // Also points the fixture's instance at the new sequence, so a test that calls this again,
    // once per case, plays the latest one.
    CSequence* MakeSequence(float length)
    {
        CSequence* s = Sequence_Create();
        s->m_length = length;
        s->m_playbackSpeed = 1.0f;
        s->m_playbackSpeedType = 1;
        m_instance->m_sequence = s->m_index;
        return s;
    }
    // A graphic track with one key per (frame, sprite), each 10 long.
    static CSequenceBaseTrack* Graphic(std::initializer_list<std::pair<float, int32_t>> keys)
    {
        // With every key 10 long, keys at 0 and 10 cover the frames up to 20 without a gap. The
        // sprites are indices from Sprite_Add, not positions in m_sprites.
        CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_GRAPHIC);
        for (const auto& [frame, sprite] : keys) {
            auto* key = new CGraphicTrackKey();
            key->m_spriteIndex = sprite;
            auto map = OneKey(key);
            EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, 10.0f, false, false, map));
        }
        return track;
    }
    // Evaluates the instance's sequence at head, then draws the element.
    void Play(CSequence* sequence, float head)
    {
        // The current and previous heads are equal, both on the instance and in the evaluation, so
        // the sequence is evaluated standing still at head and not as a step from an earlier
        // frame.
        m_instance->m_headPosition = head;
        m_instance->m_previousHeadPosition = head;
        SequenceEvaluation e;
        e.element = &m_element;
        e.sequence = sequence;
        e.instance = m_instance;
        // The evaluation hangs its nodes on the instance through this slot. Tests change
        // m_firstNode and its followers after Play and before Draw, so what they set by hand is
        // what gets drawn.
        e.nodeSlot = &m_instance->m_firstNode;
        e.parent = m_instance;
        e.transform = Matrix_Identity();
        e.firstTrack = sequence->m_firstTrack;
        e.head = head;
        e.previousHead = head;
        e.force = true;
        Sequence_EvaluateTracks(e);
    }
    void Draw() { DrawSequenceElement(&m_layer, m_element.id); }

    std::vector<Drawn> m_drawn;
    // Slot 0 holds the index of spr_a and slot 1 that of spr_b. The case tables below name sprites
    // by slot and look the index up here.
    int32_t m_sprites[2] = {};
    CSequenceInstance* m_instance = nullptr;
    CLayer m_layer;
    CLayerElement m_element;
};

// The x translation sits in m[12] and the y translation in m[13], the elements the tests read back
// from the recorded world matrix.
Matrix Moved(float x)
{
    Matrix m = Matrix_Identity();
    m.m[12] = x;
    return m;
}

// Only the last draw of each case is checked, which belongs to the second track whenever that
// track draws. Its x tells how many nodes stand before its own: 20 when the first track has a
// node, 10 when it has none.
TEST_F(SequenceDraw, TracksGetTheirOwnNodesAndKeys)
{
    const struct {
        const char* name;
        int32_t firstTag; // -1 none
        float head;
        int32_t sprite;
        float x; // where the second track draws
    } cases[] = {
        {"plain", -1, 5.0f, 0, 20.0f},
        {"a disabled track takes no node", TagDisable, 5.0f, 0, 10.0f},
        {"an invisible track keeps its node", TagInvisible, 5.0f, 0, 20.0f},
        {"the head at the end shows the last key", -1, 20.0f, 1, 20.0f},
        {"between the keys' ends nothing", -1, 25.0f, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_drawn.clear();
        // An empty list makes each case get nodes for its own tracks instead of finding those of
        // the case before.
        m_instance->m_firstNode = nullptr;
        // The longer sequence keeps a head of 25 inside it yet past both keys, which end at 20, so
        // nothing is drawn. At length 20 a head of 20 is the very end, and there the last key
        // still shows.
        CSequence* s = MakeSequence(c.head == 25.0f ? 30.0f : 20.0f);
        CSequenceBaseTrack* second = Graphic({{0.0f, m_sprites[0]}, {10.0f, m_sprites[1]}});
        CSequenceBaseTrack* first = Graphic({{0.0f, m_sprites[1]}});
        if (c.firstTag >= 0) first->SetTag(std::make_unique<TrackTag>(c.firstTag));
        // The track added last comes first in the node list, hence the reversed order here:
        // first's node is placed at 10 and second's at 20.
        s->AddTrack(second);
        s->AddTrack(first);
        Play(s, c.head);
        // The nodes in list order are placed at 10 and 20.
        float x = 10.0f;
        // The nodes exist only once Play has run, so they can be placed no earlier.
        for (TrackEvalNode* n = m_instance->m_firstNode; n; n = n->m_next, x += 10.0f) n->m_matrix = Moved(x);
        Draw();
        if (c.sprite < 0) {
            EXPECT_TRUE(m_drawn.empty());
            continue;
        }
        ASSERT_FALSE(m_drawn.empty());
        const Drawn& last = m_drawn.back();
        EXPECT_EQ(last.sprite, m_sprites[c.sprite]);
        EXPECT_EQ(last.world.m[12], c.x);
        EXPECT_EQ(g_world.m[12], 0.0f) << "the world matrix is put back";
    }
}

TEST_F(SequenceDraw, TheElementsTransformTurnsAndScalesItsTracks)
{
    CSequence* s = MakeSequence(10.0f);
    s->AddTrack(Graphic({{0.0f, m_sprites[0]}}));
    m_element.sequence.x = 100.0f;
    m_element.sequence.angle = 90.0f;
    m_element.sequence.xscale = 2.0f;
    m_element.sequence.yscale = 2.0f;
    Play(s, 0.0f);
    m_instance->m_firstNode->m_matrix = Moved(5.0f);
    Draw();
    ASSERT_EQ(m_drawn.size(), 1u);
    // The expected values come from the same rotation builder, so the test does not fix which way
    // a positive angle turns. At 90 degrees the cosine is about 0 and the sine 1 or -1: the point
    // (5, 0) lands at x of about 100 and 10 away from 0 in y.
    Matrix turned;
    Matrix_BuildRotationZ(&turned, 90.0f);
    const Matrix& w = m_drawn[0].world;
    // The track's point (5, 0) lands at 100 + 2 x (5 turned by 90 degrees).
    EXPECT_NEAR(w.m[12], 100.0f + 2.0f * 5.0f * turned.m[0], 1e-4);
    EXPECT_NEAR(w.m[13], 2.0f * 5.0f * turned.m[1], 1e-4);
    // The length of the matrix's first row is the x scale whatever the angle, here 2.
    EXPECT_NEAR(std::hypot(w.m[0], w.m[1]), 2.0f, 1e-5);
    EXPECT_NEAR(w.m[0], 2.0f * turned.m[0], 1e-5);
    EXPECT_NEAR(w.m[1], 2.0f * turned.m[1], 1e-5);
    EXPECT_EQ(g_world.m[12], 0.0f);
}

// The node's matrix takes the sprite's origin off already (the graphic step adds it to the
// node's origin): the sprite is drawn with its origin that far in, so its top-left corner is on
// the matrix's origin and its origin on the node's position.
TEST_F(SequenceDraw, AGraphicTracksSpriteIsDrawnFromItsTopLeftCorner)
{
    const struct {
        int32_t originX, originY;
    } cases[] = {{0, 0}, {4, 2}, {-3, 12}};
    CSequence* s = MakeSequence(10.0f);
    s->AddTrack(Graphic({{0.0f, m_sprites[1]}}));
    CSprite* sprite = Sprite_Get(m_sprites[1]);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.originX << ", " << c.originY);
        sprite->m_originX = c.originX;
        sprite->m_originY = c.originY;
        m_drawn.clear();
        // The evaluation has to run again after the origin changes, since it is the graphic step
        // that works the origin into the node. For an origin of (4, 2) the draw must then pass x 4
        // and y 2, and negative origins go through unchanged.
        Play(s, 0.0f);
        Draw();
        ASSERT_EQ(m_drawn.size(), 1u);
        EXPECT_EQ(m_drawn[0].x, float(c.originX));
        EXPECT_EQ(m_drawn[0].y, float(c.originY));
    }
}

TEST_F(SequenceDraw, ATextTrackDrawsItsKeysTextInItsBox)
{
    // Static so that the capture-free service lambdas can use them. Statics keep their values if
    // the test runs again in one process, hence the reset just below.
    static std::vector<std::string> texts;
    static SequenceText last;
    static int ended;
    texts.clear();
    ended = 0;
    SequenceDrawServices& services = SequenceDraw_Services();
    // Copies the whole request for the checks below and leaves the two size outputs unwritten; the
    // clipping test is the one that fills them.
    services.layOutText = [](const SequenceText& t, int32_t*, int32_t*) {
        texts.push_back(t.text);
        last = t;
    };
    services.drawTextLines = [] {};
    services.endText = [] { ++ended; };
    CSequence* s = MakeSequence(20.0f);
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_TEXT);
    for (float frame : {0.0f, 10.0f}) {
        auto* key = new CTextTrackKey();
        key->m_text = frame == 0.0f ? "first" : "second";
        key->m_fontIndex = 3;
        key->m_wrap = true;
        // Two different bytes, 1 low and 2 high, so that a swapped or dropped half would show in
        // the comparison.
        key->m_alignment = 0x0201;
        auto map = OneKey(key);
        ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, 10.0f, false, false, map));
    }
    s->AddTrack(track);
    m_element.sequence.blend = 0x00FF00FF;
    m_element.sequence.alpha = 0.5f;
    // The second key covers frames 10 to 20, so a head of 12 must give its text and not the first
    // one's.
    Play(s, 12.0f);
    TrackEvalNode* node = m_instance->m_firstNode;
    node->m_kind.frameSizeX = 40.0f;
    node->m_kind.frameSizeY = 20.0f;
    // Set after Play because the node is made there. Slot 0 scales red, the blend's low byte: 255
    // x 0.5 = 127.5, cut to 0x7F. Slot 3 scales alpha: 0.5 x 4 = 2, which the draw limits to 1.
    node->m_colourMultiply[0] = 0.5f;
    node->m_colourMultiply[3] = 4.0f;
    Draw();
    ASSERT_EQ(texts, std::vector<std::string>{"second"});
    EXPECT_EQ(last.font, 3);
    EXPECT_TRUE(last.wrap);
    EXPECT_EQ(last.alignment, 0x0201);
    EXPECT_EQ(last.boxWidth, 40.0f);
    EXPECT_EQ(last.boxHeight, 20.0f);
    EXPECT_EQ(last.colour, 0x00FF007Fu) << "red halved, green none, blue kept";
    EXPECT_EQ(last.alpha, 1.0f) << "clamped";
    EXPECT_EQ(ended, 1);
}

// A clipping text that does not fit its frame is drawn only where the frame is marked in the
// stencil: the frame marked (colour and depth writes off, alpha test on), the lines drawn where it
// is marked without changing the mark, the mark cleared; every state then as before. A text that
// fits within two pixels, or one that does not clip, draws its lines alone.
TEST_F(SequenceDraw, AClippedTextIsDrawnOnlyInsideItsFrameWhenItDoesNotFit)
{
    // One service call with the render states in force at that moment. The defaulted comparison
    // covers every field, so a state left wrong in any one call fails the case. The field order
    // must match record and the rows below.
    struct Call {
        std::string what;
        uint32_t ref, enable, func, pass, colour, depth, alphaTest, alphaRef, alphaFunc;
        bool operator==(const Call&) const = default;
    };
    static std::vector<Call> calls;
    // The size the fake layout reports, set by each case before it draws.
    static int32_t s_width, s_height;
    const auto record = [](const char* what) {
        const RenderStateManager& r = g_RenderStateManager;
        calls.push_back({what, r.GetRenderState(30), r.GetRenderState(25), r.GetRenderState(29), r.GetRenderState(28),
                         r.GetRenderState(24), r.GetRenderState(4), r.GetRenderState(5), r.GetRenderState(10),
                         r.GetRenderState(11)});
    };
    // The service lambdas capture nothing and so cannot use the local record; a static can be
    // named without a capture. The plus turns the lambda into a plain function pointer that the
    // static can hold.
    static void (*s_record)(const char*) = +record;
    SequenceDrawServices& services = SequenceDraw_Services();
    services.layOutText = [](const SequenceText&, int32_t* width, int32_t* height) {
        *width = s_width;
        *height = s_height;
    };
    services.drawTextLines = [] { s_record("lines"); };
    services.endText = [] { s_record("end"); };
    services.drawBox = [](float width, float height) {
        EXPECT_EQ(width, 40.0f);
        EXPECT_EQ(height, 20.0f);
        s_record("box");
    };
    CSequence* s = MakeSequence(20.0f);
    CSequenceBaseTrack* track = SequenceTrack_Create(TRACK_TEXT);
    auto* key = new CTextTrackKey();
    key->m_text = "a text too wide";
    auto map = OneKey(key);
    ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(0.0f, 20.0f, false, false, map));
    s->AddTrack(track);
    Play(s, 5.0f);
    m_instance->m_firstNode->m_kind.frameSizeX = 40.0f;
    m_instance->m_firstNode->m_kind.frameSizeY = 20.0f;

    const RenderStateManager& r = g_RenderStateManager;
    const uint32_t colour = r.GetRenderState(24), depth = r.GetRenderState(4);
    // The states before any draw, labelled as the end call: endText must come last and see
    // everything restored, so this row closes every case.
    const Call before{
        "end", r.GetRenderState(30), r.GetRenderState(25), r.GetRenderState(29), r.GetRenderState(28), colour,
        depth, r.GetRenderState(5),  r.GetRenderState(10), r.GetRenderState(11)};
    // The rows below rely on alpha test being off at first, so that the mark's 1 is a real change
    // and the lines' 0 a real return.
    ASSERT_EQ(before.alphaTest, 0u);
    Call lines = before;
    lines.what = "lines";
    // ref, enable, func, pass, colour, depth, alpha test, alpha ref, alpha func
    const Call mark{"box", 1, 1, 5, 3, 0, 0, 1, 0, 5};
    // Only the stencil states differ from those before the draw: colour and depth writes and the
    // alpha test are already back while the lines are drawn.
    const Call inside{"lines", 1, 1, 4, 1, colour, depth, 0, before.alphaRef, before.alphaFunc};
    // The same box under the same states as the mark, apart from the stencil function and pass
    // operation.
    const Call clear{"box", 1, 1, 3, 2, 0, 0, 1, 0, 5};
    struct Case {
        const char* name;
        bool clip;
        int32_t width, height;
        std::vector<Call> calls;
    };
    // The frame is 40 by 20 and the slack two pixels, itself included: 43 wide or 23 tall is
    // clipped, 42 by 22 is not. One side over the limit is enough.
    const Case cases[] = {
        {"too wide", true, 43, 20, {mark, inside, clear, before}},
        {"too tall", true, 40, 23, {mark, inside, clear, before}},
        {"fits within two pixels", true, 42, 22, {lines, before}},
        {"too wide, not clipping", false, 60, 60, {lines, before}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag changes on the key after the only Play, so the draw has to read it from the key
        // each time.
        key->m_clip = c.clip;
        s_width = c.width;
        s_height = c.height;
        calls.clear();
        Draw();
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(SequenceDraw, NestedClipMasksDrawTheSubjectInsideBoth)
{
    // outer group { mask: spr_a, subject: inner group { mask: spr_a, subject: spr_b } }
    const auto group = [](CSequenceBaseTrack* mask, CSequenceBaseTrack* subject) {
        // The group has one child for the mask and one for the subject, and the tracks that draw
        // hang below those two. Passing a group as the subject gives the nesting.
        CSequenceBaseTrack* g = SequenceTrack_Create(TRACK_CLIPMASK);
        CSequenceBaseTrack* m = SequenceTrack_Create(TRACK_CLIPMASK_MASK);
        CSequenceBaseTrack* s = SequenceTrack_Create(TRACK_CLIPMASK_SUBJECT);
        m->AddSubTrack(mask);
        s->AddSubTrack(subject);
        g->AddSubTrack(s);
        g->AddSubTrack(m);
        return g;
    };
    CSequence* s = MakeSequence(10.0f);
    s->AddTrack(group(Graphic({{0.0f, m_sprites[0]}}),
                      group(Graphic({{0.0f, m_sprites[0]}}), Graphic({{0.0f, m_sprites[1]}}))));
    Play(s, 0.0f);
    Draw();
    // The reference is the mark a pixel must already carry to be drawn. It climbs 0, 1, 2 while
    // the masks go in and falls 2, 1 as they come out, so the masks are undone in reverse order.
    const uint32_t keep = 1, up = 7, down = 8;
    const struct {
        int32_t sprite;
        uint32_t ref, pass, colourWrite;
    } expected[] = {
        {0, 0, up, 0},     // the outer mask raises its pixels to 1
        {0, 1, up, 0},     // the inner mask raises those at 1 to 2
        {1, 2, keep, 0xF}, // the subject only where both marked
        {0, 2, down, 0},   // the inner mask lowered
        {0, 1, down, 0},   // the outer one
    };
    // Must stop the test on a mismatch, as the loop indexes expected by the number of draws made.
    ASSERT_EQ(m_drawn.size(), std::size(expected));
    for (size_t i = 0; i < m_drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_drawn[i].sprite, m_sprites[expected[i].sprite]);
        EXPECT_EQ(m_drawn[i].stencilRef, expected[i].ref);
        EXPECT_EQ(m_drawn[i].stencilPass, expected[i].pass);
        // Colour writes are compared only as off or on, so the 0xF above is not checked as a
        // value.
        EXPECT_EQ(m_drawn[i].colourWrite == 0, expected[i].colourWrite == 0);
    }
    // A clip depth or a saved state left behind would carry over into whatever is drawn next.
    EXPECT_EQ(SequenceDraw_ClipDepth(), 0);
    EXPECT_EQ(g_RenderStateManager.StackDepth(), 0);
    EXPECT_EQ(g_RenderStateManager.GetRenderState(25), 0u) << "the stencil is off again";
}

TEST_F(SequenceDraw, ASequenceNestedInItselfIsDrawnToTheBound)
{
    CSequence* self = MakeSequence(10.0f);
    self->m_name = "seq_self";
    self->m_hasName = true;
    CSequenceBaseTrack* nesting = SequenceTrack_Create(TRACK_SEQUENCE);
    auto* key = new CSequenceTrackKey();
    // The key names the sequence that will hold it, so only a bound on the depth can end the
    // evaluation and the draw.
    key->m_sequenceIndex = self->m_index;
    auto map = OneKey(key);
    ASSERT_TRUE(nesting->GetKeyframeStore()->AddKeyframe(0.0f, 10.0f, false, false, map));
    self->AddTrack(nesting);
    self->AddTrack(Graphic({{0.0f, m_sprites[0]}}));
    Play(self, 1.0f);
    // Nodes deeper than the evaluation makes (a graphic's, then the nesting one's) are not drawn.
    TrackEvalNode* deepest = m_instance->m_firstNode;
    while (deepest->m_next->m_firstChild) deepest = deepest->m_next->m_firstChild;
    // Each added level repeats the evaluated shape, a first node for the graphic and a next one
    // for the nesting track, whose first child leads a level deeper. With eight levels more than
    // the evaluation made, the draw cannot stop merely because the nodes run out.
    for (int level = 0; level < 8; ++level) {
        auto* graphic = new TrackEvalNode();
        graphic->m_next = new TrackEvalNode();
        deepest->m_next->m_firstChild = graphic;
        deepest = graphic;
    }
    Draw();
    // Each level draws its one sprite once, so the number of draws is the number of levels
    // reached.
    EXPECT_EQ(m_drawn.size(), size_t(kSequenceMaxNesting + 1)) << "the top level and 32 nested ones";
}

} // namespace
