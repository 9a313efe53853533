// The skeleton kit on small skeletons written for these tests: world transforms, curves,
// crossfades, events, IK, bounds and clipping.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skeleton/SkAnimationState.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkBounds.h"
#include "skeleton/SkClipper.h"
#include "skeleton/SkData.h"
#include "skeleton/SkJson.h"
#include "skeleton/SkSkeleton.h"

namespace {

// Parses one JSON skeleton. Without an error pointer, a failed parse also fails the test here;
// with one, the message is handed over and null is an accepted result. The check is an EXPECT
// because gtest's ASSERT macros need a function returning void, so callers assert on the pointer
// themselves. The caller owns the data and must keep it alive while skeletons built on its raw
// pointer are in use.
std::unique_ptr<SkSkeletonData> Read(const std::string& text, std::string* error = nullptr)
{
    SkJsonReader reader(nullptr);
    auto data = reader.Read(text.c_str());
    if (error != nullptr) *error = reader.Error();
    EXPECT_TRUE(data != nullptr || error != nullptr) << reader.Error();
    return data;
}

// One transform mode with the world matrix expected for b2: a and c are its x axis, b and d its y
// axis.
struct ModeRow {
    const char* mode;
    float a, b, c, d;
};

TEST(SkKit, ThreeBoneChainInEachTransformMode)
{
    // b1 turns by 90 degrees and scales by 2, so full inheritance gives a = 2cos(90) = 0, b =
    // 2cos(180) = -2, c = 2sin(90) = 2 and d = 0. Dropping the scale leaves 1 in place of 2, and
    // dropping the rotation leaves the scale on the diagonal.
    const ModeRow rows[] = {
        {"normal", 0, -2, 2, 0},  {"onlyTranslation", 1, 0, 0, 1},      {"noRotationOrReflection", 2, 0, 0, 2},
        {"noScale", 0, -1, 1, 0}, {"noScaleOrReflection", 0, -1, 1, 0},
    };
    // The y direction is a setting shared by all skeletons, not a member of one, so tests that
    // depend on it set it before computing transforms.
    SkBone_SetYDown(false);
    for (const ModeRow& row : rows) {
        const std::string text = std::string(R"({"bones":[{"name":"root"},
            {"name":"b1","parent":"root","x":10,"rotation":90,"scaleX":2,"scaleY":2},
            {"name":"b2","parent":"b1","x":5,"transform":")") +
                                 row.mode + R"("}]})";
        auto data = Read(text);
        ASSERT_NE(data, nullptr);
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        const SkBone& b2 = skeleton.bones[2];
        // The mode alters only the axes, not the origin: b1 sits at (10, 0) and its matrix takes
        // b2's offset (5, 0) to (0, 10), giving (10, 10) in every row.
        EXPECT_NEAR(b2.worldX, 10, 1e-4) << row.mode;
        EXPECT_NEAR(b2.worldY, 10, 1e-4) << row.mode;
        EXPECT_NEAR(b2.a, row.a, 1e-4) << row.mode;
        EXPECT_NEAR(b2.b, row.b, 1e-4) << row.mode;
        EXPECT_NEAR(b2.c, row.c, 1e-4) << row.mode;
        EXPECT_NEAR(b2.d, row.d, 1e-4) << row.mode;
    }
}

TEST(SkKit, YDownNegatesTheSkeletonsY)
{
    auto data = Read(R"({"bones":[{"name":"root","y":5,"rotation":30}]})");
    ASSERT_NE(data, nullptr);
    SkSkeleton skeleton(data.get());
    skeleton.x = 100;
    skeleton.y = 50;
    SkBone_SetYDown(true);
    skeleton.UpdateWorldTransform();
    // Put back straight after the update so that later tests start with y up. The bone's y is then
    // 50 - 5 = 45 and its rotation changes sign.
    SkBone_SetYDown(false);
    EXPECT_NEAR(skeleton.bones[0].worldX, 100, 1e-4);
    EXPECT_NEAR(skeleton.bones[0].worldY, 45, 1e-4);
    EXPECT_NEAR(skeleton.bones[0].WorldRotationX(), -30, 1e-3);
}

TEST(SkKit, SteppedLinearAndBezierKeys)
{
    // A key's curve shapes the span up to the next key, and its control points are absolute time
    // and value pairs. With control times at thirds of the span, time 2.5 falls at the curve's
    // midpoint: 20 * 7/8 + 30 * 1/8 = 21.25.
    auto data = Read(R"({"bones":[{"name":"root"}],"animations":{"a":{"bones":{"root":{"rotate":[
        {"time":0,"value":0,"curve":"stepped"},
        {"time":1,"value":10},
        {"time":2,"value":20,"curve":[2.3333333,20,2.6666667,20]},
        {"time":3,"value":30}]}}}}})");
    ASSERT_NE(data, nullptr);
    const SkTimeline& t = data->animations[0]->timelines[0];
    // NAN marks a time before the first key, where the timeline yields no value. Past the last key
    // its value holds.
    const struct {
        float time, value;
    } rows[] = {{-1, NAN}, {0.0f, 0}, {0.99f, 0}, {1.0f, 10}, {1.5f, 15}, {2.5f, 21.25f}, {3.0f, 30}, {9, 30}};
    for (const auto& row : rows) {
        float v[8];
        const bool found = SkTimeline_Values(t, row.time, v);
        EXPECT_EQ(found, !std::isnan(row.value)) << row.time;
        if (found) {
            EXPECT_NEAR(v[0], row.value, 1e-3) << row.time;
        }
    }
    EXPECT_FLOAT_EQ(data->animations[0]->duration, 3);
}

// Both animations hold a constant value, so only the mix weight can change the result. Key values
// add to the setup rotation of 10: "a" poses the bone at 50 and "b" at 90.
constexpr const char* kTwoAnimations = R"({"bones":[{"name":"root","rotation":10}],"animations":{
    "a":{"bones":{"root":{"rotate":[{"time":0,"value":40},{"time":1,"value":40}]}}},
    "b":{"bones":{"root":{"rotate":[{"time":0,"value":80},{"time":1,"value":80}]}}}}})";

TEST(SkKit, CrossfadeHalfWayThroughAMix)
{
    auto data = Read(kTwoAnimations);
    ASSERT_NE(data, nullptr);
    SkSkeleton skeleton(data.get());
    SkAnimationStateData mixes(data.get());
    mixes.SetMixByName("a", "b", 1.0f);
    SkAnimationState state(&mixes);
    state.SetAnimation(0, data->FindAnimation("a"), true);
    state.Update(0.25f);
    state.Apply(&skeleton);
    EXPECT_NEAR(skeleton.bones[0].rotation, 50, 1e-4);
    state.SetAnimation(0, data->FindAnimation("b"), true);
    // Half of the one-second mix has passed: 50 + (90 - 50) * 0.5 = 70. The next update brings it
    // to 1.1 seconds, past the end, so "b" stands alone and the link to "a" is gone.
    state.Update(0.5f);
    state.Apply(&skeleton);
    EXPECT_NEAR(skeleton.bones[0].rotation, 70, 1e-4);
    state.Update(0.6f);
    state.Apply(&skeleton);
    EXPECT_NEAR(skeleton.bones[0].rotation, 90, 1e-4);
    EXPECT_EQ(state.GetCurrent(0)->mixingFrom, nullptr);
}

// Where Listen writes, since its parameters carry no place for test data. It points at a local of
// the running test, so it must be set before events fire and cleared before that local goes away.
std::vector<std::string>* s_heard = nullptr;

// Records each event as name@hundredths:int, so "step" at 0.25 with value 3 becomes "step@25:3".
// The event is read only for the Event type; the other notifications are ignored.
void Listen(SkAnimationState* state, SkEventType type, SkTrackEntry* entry, const SkEvent* event)
{
    (void)entry;
    const SkSkeletonData* data = state->Data()->Data();
    if (type == SkEventType::Event)
        s_heard->push_back(data->events[size_t(event->data)].name + "@" + std::to_string(int(event->time * 100)) + ":" +
                           std::to_string(event->intValue));
}

TEST(SkKit, EventsReachTheListenerAtTheirTimes)
{
    // The rotate key at time 1 stretches the loop to one second, beyond the last event at 0.75.
    // "step" takes its default of 3 unless a key overrides it, as the one with 7 does.
    auto data = Read(R"({"bones":[{"name":"root"}],"events":{"step":{"int":3},"land":{}},
        "animations":{"walk":{"events":[{"time":0,"name":"land"},{"time":0.25,"name":"step"},
        {"time":0.75,"name":"step","int":7}],"bones":{"root":{"rotate":[{"time":1,"value":0}]}}}}})");
    ASSERT_NE(data, nullptr);
    SkSkeleton skeleton(data.get());
    SkAnimationStateData mixes(data.get());
    SkAnimationState state(&mixes);
    std::vector<std::string> heard;
    s_heard = &heard;
    state.listener = Listen;
    state.SetAnimation(0, data->FindAnimation("walk"), true);
    const std::vector<std::vector<std::string>> expected = {
        {"land@0:0"}, {"step@25:3"}, {"step@75:7", "land@0:0"}, {"step@25:3"}, {}};
    // Running totals are 0, 0.5, 1.0, 1.5 and 1.6. The zero step still fires the event at time 0,
    // and reaching 1.0 fires the end of one loop and then the start of the next, in that order.
    const float steps[] = {0, 0.5f, 0.5f, 0.5f, 0.1f};
    for (size_t i = 0; i < expected.size(); ++i) {
        heard.clear();
        state.Update(steps[i]);
        state.Apply(&skeleton);
        EXPECT_EQ(heard, expected[i]) << "step " << i;
    }
    s_heard = nullptr;
}

TEST(SkKit, TwoBoneIkReachesItsTarget)
{
    // Every target lies within the 20 units that the two bones of length 10 can span; (12, 8), for
    // example, is about 14.4 away. The tip can therefore land exactly on it, with either bend
    // direction.
    const struct {
        float tx, ty;
        const char* bend;
    } rows[] = {{12, 8, "true"}, {12, 8, "false"}, {-5, 14, "true"}, {3, -9, "true"}};
    for (bool yDown : {false, true}) {
        SkBone_SetYDown(yDown);
        for (const auto& row : rows) {
            const std::string text =
                std::string(R"({"bones":[{"name":"root"},{"name":"upper","parent":"root","length":10},
                {"name":"lower","parent":"upper","x":10,"length":10},
                {"name":"target","parent":"root","x":)") +
                std::to_string(row.tx) + R"(,"y":)" + std::to_string(row.ty) +
                R"(}],"ik":[{"name":"leg","bones":["upper","lower"],"target":"target","bendPositive":)" + row.bend +
                "}]}";
            auto data = Read(text);
            ASSERT_NE(data, nullptr);
            SkSkeleton skeleton(data.get());
            skeleton.UpdateWorldTransform();
            const SkBone& lower = skeleton.bones[2];
            const SkBone& target = skeleton.bones[3];
            // The tip is the lower bone's origin plus its length along its world x axis (a, c). It
            // is compared with the target's world position rather than the row's numbers, because
            // y down flips that position too.
            EXPECT_NEAR(lower.worldX + lower.a * 10, target.worldX, 1e-3) << row.tx << "," << row.ty;
            EXPECT_NEAR(lower.worldY + lower.c * 10, target.worldY, 1e-3) << row.tx << "," << row.ty;
        }
    }
    SkBone_SetYDown(false);
}

TEST(SkKit, PointAndSegmentTestsOnPolygonEdges)
{
    const std::vector<float> square = {0, 0, 10, 0, 10, 10, 0, 10};
    // Points on the left and bottom edges count as outside, those on the right and top edges as
    // inside.
    const struct {
        float x, y;
        bool inside;
    } points[] = {{5, 5, true}, {15, 5, false}, {0, 5, false}, {10, 5, true}, {5, 0, false}, {5, 10, true}};
    for (const auto& p : points) EXPECT_EQ(SkPolygon_ContainsPoint(square, p.x, p.y), p.inside) << p.x << "," << p.y;
    // Only contact with an edge counts: a segment wholly inside does not meet the polygon, while
    // one that starts on an edge, runs along it or passes through corners does.
    const struct {
        float x1, y1, x2, y2;
        bool meets;
    } segments[] = {{-5, 5, 5, 5, true},    {10, 5, 20, 5, true}, {2, 2, 8, 8, false},
                    {20, 0, 30, 10, false}, {0, 0, 10, 0, true},  {-1, 11, 11, -1, true}};
    for (const auto& s : segments)
        EXPECT_EQ(SkPolygon_IntersectsSegment(square, s.x1, s.y1, s.x2, s.y2), s.meets) << s.x1 << "," << s.y1;
}

TEST(SkKit, QuadClippedByAConcavePolygonKeepsItsArea)
{
    SkBone_SetYDown(false);
    // The clip shape is an L whose inner corner is at (5, 5). It cuts the 5 by 5 top right corner
    // from the 10 by 10 quad, leaving 100 - 25 = 75.
    auto data = Read(R"({"bones":[{"name":"root"}],"slots":[{"name":"clip","bone":"root","attachment":"c"}],
        "skins":[{"name":"default","attachments":{"clip":{"c":{"type":"clipping","vertexCount":6,
        "vertices":[0,0,20,0,20,5,5,5,5,20,0,20]}}}}]})");
    ASSERT_NE(data, nullptr);
    SkSkeleton skeleton(data.get());
    skeleton.UpdateWorldTransform();
    SkClipper clipper;
    clipper.ClipStart(skeleton, skeleton.slots[0], *skeleton.slots[0].attachment);
    ASSERT_TRUE(clipper.IsClipping());
    const float quad[] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
    // The 8 counts floats, not vertices, and the 6 counts indices.
    clipper.ClipTriangles(quad, 8, triangles, 6, uvs);
    float area = 0;
    const std::vector<float>& v = clipper.clippedVertices;
    for (size_t t = 0; t + 2 < clipper.clippedTriangles.size(); t += 3) {
        const size_t a = clipper.clippedTriangles[t] * 2u, b = clipper.clippedTriangles[t + 1] * 2u,
                     c = clipper.clippedTriangles[t + 2] * 2u;
        // Indices are doubled because positions are stored as x, y pairs. Taking the absolute area
        // per triangle keeps opposite windings from cancelling, so overlapping pieces would push
        // the sum above 75.
        area += std::fabs((v[b] - v[a]) * (v[c + 1] - v[a + 1]) - (v[b + 1] - v[a + 1]) * (v[c] - v[a])) / 2;
    }
    EXPECT_NEAR(area, 75, 1e-3);
    // Texture coordinates follow the positions (u = x / 10 on this quad).
    for (size_t i = 0; i < v.size(); i += 2) EXPECT_NEAR(clipper.clippedUvs[i], v[i] / 10, 1e-4);
    clipper.ClipEnd2();
    EXPECT_FALSE(clipper.IsClipping());
}

TEST(SkKit, BoundsOfBoundingBoxAttachments)
{
    SkBone_SetYDown(false);
    auto data = Read(R"({"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root","attachment":"box"}],
        "skins":[{"name":"default","attachments":{"body":{"box":{"type":"boundingbox","vertexCount":3,
        "vertices":[0,0,10,0,0,20]}}}}]})");
    ASSERT_NE(data, nullptr);
    SkSkeleton skeleton(data.get());
    skeleton.x = 100;
    skeleton.UpdateWorldTransform();
    SkBounds bounds;
    bounds.Update(skeleton, true);
    ASSERT_EQ(bounds.polygons.size(), 1u);
    EXPECT_FLOAT_EQ(bounds.minX, 100);
    EXPECT_FLOAT_EQ(bounds.maxX, 110);
    EXPECT_FLOAT_EQ(bounds.maxY, 20);
    // A hit gives the polygon's index and a miss gives -1. The second point is inside the bounding
    // rectangle but beyond the triangle's slanted side (9/10 + 19/20 > 1), which shows that the
    // polygon itself is tested.
    EXPECT_EQ(bounds.ContainsPoint(102, 5), 0);
    EXPECT_EQ(bounds.ContainsPoint(109, 19), -1);
}

} // namespace
