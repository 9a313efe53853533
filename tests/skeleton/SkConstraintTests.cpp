// The skeleton kit's transform and path constraints, their timelines, the order a pose takes
// constraints in, applied values read back from world transforms, and point attachments, on
// small skeletons written for these tests.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skeleton/SkAnimationState.h"
#include "skeleton/SkData.h"
#include "skeleton/SkJson.h"
#include "skeleton/SkSkeleton.h"
#include "skeleton/SkTurn.h"

namespace {

constexpr float kRadDeg = float(180.0 / M_PI);

std::unique_ptr<SkSkeletonData> Read(const std::string& text)
{
    SkJsonReader reader(nullptr);
    auto data = reader.Read(text.c_str());
    EXPECT_NE(data, nullptr) << reader.Error();
    return data;
}

// The shear of a bone's world axes as a pose gives it: the angle between its axes less a
// quarter turn, measured against the reflection of its world.
float WorldShear(const SkBone& bone)
{
    float axes = (std::atan2(bone.d, bone.b) - std::atan2(bone.c, bone.a)) * kRadDeg;
    axes = std::remainder(axes, 360.0f);
    const float sign = bone.a * bone.d - bone.b * bone.c < 0 ? -1.0f : 1.0f;
    return std::remainder(sign * axes - 90, 360.0f);
}

std::string Mixes(float mix)
{
    const std::string m = std::to_string(mix);
    return R"("mixRotate":)" + m + R"(,"mixX":)" + m + R"(,"mixScaleX":)" + m + R"(,"mixShearY":)" + m;
}

// b sits on p (turned a quarter) at (5, 0); the target t at (10, 0) is turned 30 degrees, scaled
// 2 along x and sheared 20 degrees.
std::string TransformSkeleton(bool local, bool relative, float mix, const std::string& offsets = "")
{
    return std::string(R"({"bones":[{"name":"root"},{"name":"p","parent":"root","rotation":90},
        {"name":"b","parent":"p","x":5},
        {"name":"t","parent":"root","x":10,"rotation":30,"scaleX":2,"shearY":20}],
        "transform":[{"name":"c","bones":["b"],"target":"t",)") +
           (local ? R"("local":true,)" : "") + (relative ? R"("relative":true,)" : "") + offsets + Mixes(mix) + "}]}";
}

struct TransformRow {
    const char* form;
    bool local, relative;
    float mix;
    float x, y, rotation, scaleX, shear;
};

TEST(SkConstraints, TransformFormsAtTheirMixes)
{
    // World forms move the world transform toward the target's (absolute) or add the target's
    // (relative); local forms do the same with b's local values, which stay under p.
    const TransformRow rows[] = {
        {"world", false, false, 0, 0, 5, 90, 1, 0},
        {"world", false, false, 0.5f, 5, 2.5f, 60, 1.5f, 10},
        {"world", false, false, 1, 10, 0, 30, 2, 20},
        {"world relative", false, true, 0.5f, 5, 5, 105, 1.5f, 10},
        {"world relative", false, true, 1, 10, 5, 120, 2, 20},
        {"local", true, false, 0, 0, 5, 90, 1, 0},
        {"local", true, false, 0.5f, 0, 7.5f, 105, 1.5f, 10},
        {"local", true, false, 1, 0, 10, 120, 2, 20},
        {"local relative", true, true, 0.5f, 0, 10, 105, 1.5f, 10},
        {"local relative", true, true, 1, 0, 15, 120, 2, 20},
    };
    for (const bool yDown : {false, true}) {
        SkBone_SetYDown(yDown);
        const float flip = yDown ? -1.0f : 1.0f;
        for (const TransformRow& row : rows) {
            SCOPED_TRACE(std::string(row.form) + " at " + std::to_string(row.mix) + (yDown ? ", y down" : ""));
            auto data = Read(TransformSkeleton(row.local, row.relative, row.mix));
            ASSERT_NE(data, nullptr);
            SkSkeleton skeleton(data.get());
            skeleton.x = 100; // where the skeleton stands changes nothing
            skeleton.UpdateWorldTransform();
            const SkBone& b = skeleton.bones[2];
            EXPECT_NEAR(b.worldX - 100, row.x, 1e-3);
            EXPECT_NEAR(b.worldY, row.y * flip, 1e-3);
            EXPECT_NEAR(b.WorldRotationX(), row.rotation * flip, 1e-3);
            EXPECT_NEAR(b.WorldScaleX(), row.scaleX, 1e-4);
            EXPECT_NEAR(WorldShear(b), row.shear, 1e-3);
        }
    }
    SkBone_SetYDown(false);
}

TEST(SkConstraints, TransformOffsetsTurnWithTheTargetsReflection)
{
    // The offset point (2, 0) in t's space lies 2 along its x axis (turned 30, scaled 2); the
    // offset turn of 10 degrees is a turn as t sees it, so it mirrors with a y-down world.
    const std::string offsets = R"("rotation":10,"x":2,"scaleX":0.5,"shearY":5,)";
    for (const bool yDown : {false, true}) {
        SCOPED_TRACE(yDown ? "y down" : "y up");
        SkBone_SetYDown(yDown);
        const float flip = yDown ? -1.0f : 1.0f;
        auto data = Read(TransformSkeleton(false, false, 1, offsets));
        ASSERT_NE(data, nullptr);
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        const SkBone& b = skeleton.bones[2];
        EXPECT_NEAR(b.worldX, 10 + 2 * 2 * std::cos(30 / kRadDeg), 1e-3);
        EXPECT_NEAR(b.worldY, flip * 2 * 2 * std::sin(30 / kRadDeg), 1e-3);
        EXPECT_NEAR(b.WorldRotationX(), flip * 40, 1e-3);
        EXPECT_NEAR(b.WorldScaleX(), 2.5f, 1e-4);
        EXPECT_NEAR(WorldShear(b), 25, 1e-3);
    }
    SkBone_SetYDown(false);
}

TEST(SkConstraints, TransformTranslateMixesMoveEachAxisAlone)
{
    // b sits at (5, 2) on p, a quarter turn, so at (-2, 5) in the world; the target t stands at
    // (10, 4), and so under root its local values are the same. Only the translate mixes are on.
    const struct {
        const char* form;
        bool local, relative;
        float mixX, mixY;
        float x, y;
    } rows[] = {
        {"world", false, false, 1, 0, 10, 5},
        {"world", false, false, 0, 1, -2, 4},
        {"world relative", false, true, 1, 0, 8, 5},
        {"world relative", false, true, 0, 1, -2, 9},
        // Local x and y are along p's turned axes: x up the world's y, y back along its x.
        {"local", true, false, 1, 0, -2, 10},
        {"local", true, false, 0, 1, -4, 5},
        {"local relative", true, true, 1, 0, -2, 15},
        {"local relative", true, true, 0, 1, -6, 5},
    };
    SkBone_SetYDown(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.form) + " with mixX " + std::to_string(row.mixX) + ", mixY " +
                     std::to_string(row.mixY));
        auto data = Read(std::string(R"({"bones":[{"name":"root"},{"name":"p","parent":"root","rotation":90},
            {"name":"b","parent":"p","x":5,"y":2},{"name":"t","parent":"root","x":10,"y":4}],
            "transform":[{"name":"c","bones":["b"],"target":"t",)") +
                         (row.local ? R"("local":true,)" : "") + (row.relative ? R"("relative":true,)" : "") +
                         R"("mixRotate":0,"mixScaleX":0,"mixShearY":0,"mixX":)" + std::to_string(row.mixX) +
                         R"(,"mixY":)" + std::to_string(row.mixY) + "}]}");
        ASSERT_NE(data, nullptr);
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        const SkBone& b = skeleton.bones[2];
        EXPECT_NEAR(b.worldX, row.x, 1e-4);
        EXPECT_NEAR(b.worldY, row.y, 1e-4);
    }
}

TEST(SkConstraints, AppliedValuesReadBackFromTheWorldInEveryTransformMode)
{
    const char* const modes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                 "noScaleOrReflection"};
    const char* const locals[] = {R"("x":3,"y":-2,"rotation":40,"scaleX":1.5,"scaleY":0.5,"shearY":25)",
                                  R"("x":-4,"y":1,"rotation":-120,"scaleX":2,"scaleY":-1)",
                                  R"("x":0,"y":7,"rotation":170,"scaleX":0.25,"scaleY":3,"shearY":-60)"};
    for (const bool yDown : {false, true}) {
        SkBone_SetYDown(yDown);
        for (const char* mode : modes)
            for (const char* values : locals) {
                SCOPED_TRACE(std::string(mode) + " " + values + (yDown ? ", y down" : ""));
                auto data = Read(std::string(R"({"bones":[{"name":"root","scaleX":1.5,"rotation":10},
                    {"name":"p","parent":"root","x":6,"rotation":35,"scaleX":2,"scaleY":0.75,"shearY":15},
                    {"name":"b","parent":"p","transform":")") +
                                 mode + "\"," + values + "}]}");
                ASSERT_NE(data, nullptr);
                SkSkeleton skeleton(data.get());
                skeleton.x = 20;
                skeleton.y = -5;
                skeleton.UpdateWorldTransform();
                SkBone b = skeleton.bones[2];
                b.ax = b.ay = b.arotation = b.ascaleX = b.ascaleY = b.ashearX = b.ashearY = 99;
                skeleton.UpdateAppliedTransform(b);
                const SkBone& posed = skeleton.bones[2];
                // Compared through the local matrix they make, which is what the pose reads.
                auto localMatrix = [](const SkBone& v, float m[4]) {
                    const float rx = (v.arotation + v.ashearX) / kRadDeg, ry = (v.arotation + 90 + v.ashearY) / kRadDeg;
                    m[0] = std::cos(rx) * v.ascaleX, m[1] = std::cos(ry) * v.ascaleY;
                    m[2] = std::sin(rx) * v.ascaleX, m[3] = std::sin(ry) * v.ascaleY;
                };
                float want[4], got[4];
                localMatrix(posed, want);
                localMatrix(b, got);
                EXPECT_NEAR(b.ax, posed.ax, 1e-3);
                EXPECT_NEAR(b.ay, posed.ay, 1e-3);
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-3) << k;
            }
    }
    SkBone_SetYDown(false);
}

TEST(SkConstraints, AppliedValuesAfterAWorldConstraint)
{
    // "world" turns b (on p, itself turned a quarter) to t's 30 degrees: b's applied rotation is
    // then -60. "local" (later) copies b's applied rotation onto c, so it reads them at once; the
    // query reads them from the pose's end.
    auto data = Read(R"({"bones":[{"name":"root"},{"name":"p","parent":"root","rotation":90},
        {"name":"b","parent":"p","x":5},{"name":"t","parent":"root","rotation":30},{"name":"c","parent":"root"}],
        "transform":[{"name":"world","bones":["b"],"target":"t","mixX":0,"mixScaleX":0,"mixShearY":0},
                     {"name":"local","order":1,"bones":["c"],"target":"b","local":true,"mixX":0,"mixScaleX":0,
                      "mixShearY":0}]})");
    ASSERT_NE(data, nullptr);
    SkBone_SetYDown(false);
    SkSkeleton skeleton(data.get());
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.bones[4].arotation, -60, 1e-3);
    EXPECT_NEAR(skeleton.bones[4].WorldRotationX(), -60, 1e-3);
    EXPECT_NEAR(skeleton.Applied(2).arotation, -60, 1e-3);
    EXPECT_NEAR(skeleton.Applied(2).ax, 5, 1e-4);
    // Without the later reader, the pose leaves b's applied values behind; the query still
    // gives them.
    data->transforms.pop_back();
    data->PlanUpdates();
    SkSkeleton alone(data.get());
    alone.UpdateWorldTransform();
    EXPECT_TRUE(alone.bones[2].appliedStale);
    EXPECT_NEAR(alone.Applied(2).arotation, -60, 1e-3);
}

// A path along x from (0, 0) to (30, 0), its handles a third of the way along, so that distance
// and curve parameter agree; three bones of length 5 in a chain.
std::string PathSkeleton(const std::string& constraint, const std::string& path = "")
{
    const std::string straight = R"({"type":"path","vertexCount":6,"lengths":[30,30],
        "vertices":[-10,0,0,0,10,0,20,0,30,0,40,0]})";
    return R"({"bones":[{"name":"root"},{"name":"b1","parent":"root","length":5,"y":3},
        {"name":"b2","parent":"b1","x":5,"length":5},{"name":"b3","parent":"b2","x":5,"length":5}],
        "slots":[{"name":"path","bone":"root","attachment":"path"}],
        "skins":[{"name":"default","attachments":{"path":{"path":)" +
           (path.empty() ? straight : path) + R"(}}}],
        "path":[{"name":"c","bones":["b1","b2","b3"],"target":"path",)" +
           constraint + "}]}";
}

struct PathRow {
    const char* name;
    std::string constraint;
    float x[3], y[3], rotation[3], scaleX[3];
};

void ExpectBones(const SkSkeleton& skeleton, const PathRow& row)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("bone " + std::to_string(i + 1));
        const SkBone& b = skeleton.bones[size_t(i) + 1];
        EXPECT_NEAR(b.worldX, row.x[i], 2e-3);
        EXPECT_NEAR(b.worldY, row.y[i], 2e-3);
        EXPECT_NEAR(std::remainder(b.WorldRotationX() - row.rotation[i], 360.0f), 0, 2e-2);
        EXPECT_NEAR(b.WorldScaleX(), row.scaleX[i], 1e-3);
    }
}

TEST(SkConstraints, PathPositionAndSpacingModes)
{
    const PathRow rows[] = {
        {"percent position, length spacing", R"("position":0.5)", {15, 20, 25}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"length spacing adds the spacing", R"("spacing":1)", {0, 6, 12}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"fixed position and spacing",
         R"("positionMode":"fixed","position":3,"spacingMode":"fixed","spacing":2)",
         {3, 5, 7},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1}},
        {"percent spacing", R"("spacingMode":"percent","spacing":0.1)", {0, 3, 6}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"proportional spacing stretched by chain scale",
         R"("spacingMode":"proportional","spacing":1,"rotateMode":"chainScale")",
         {0, 10, 20},
         {0, 0, 0},
         {0, 0, 0},
         {2, 2, 2}},
        {"beyond the open end",
         R"("positionMode":"fixed","position":25,"spacing":1)",
         {25, 31, 37},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1}},
        {"before the open start",
         R"("positionMode":"fixed","position":-8)",
         {-8, -3, 2},
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1}},
        {"half mixes",
         R"("position":0.5,"mixRotate":0.5,"mixX":0.5)",
         {7.5f, 12.5f, 17.5f},
         {1.5f, 1.5f, 1.5f},
         {0, 0, 0},
         {1, 1, 1}},
        {"no mix leaves the pose",
         R"("position":0.5,"mixRotate":0,"mixX":0)",
         {0, 5, 10},
         {3, 3, 3},
         {0, 0, 0},
         {1, 1, 1}},
    };
    SkBone_SetYDown(false);
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto data = Read(PathSkeleton(row.constraint));
        ASSERT_NE(data, nullptr);
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        ExpectBones(skeleton, row);
    }
}

TEST(SkConstraints, PathSpacingScalesWithTheBones)
{
    // The chain of length 5 on the straight path, b1 (and so the bones below it) scaled along x,
    // the skeleton scaled too: a gap is the bone's world length plus the spacing scaled as the
    // bone is (length), or the spacing scaled so (fixed).
    const struct {
        const char* name;
        std::string constraint;
        float boneScale, skeletonScale, x[3];
    } rows[] = {
        {"length, bone scale 2", R"("spacing":1)", 2, 1, {0, 12, 24}},
        {"length, skeleton scale 2", R"("spacing":1)", 1, 2, {0, 12, 24}},
        {"length, both", R"("spacing":1)", 2, 1.5f, {0, 18, 36}},
        {"fixed, bone scale 2", R"("spacingMode":"fixed","spacing":2)", 2, 1, {0, 4, 8}},
        {"fixed, skeleton scale 2", R"("spacingMode":"fixed","spacing":2)", 1, 2, {0, 4, 8}},
        {"fixed, both", R"("spacingMode":"fixed","spacing":2)", 2, 1.5f, {0, 6, 12}},
    };
    SkBone_SetYDown(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto data = Read(PathSkeleton(row.constraint));
        ASSERT_NE(data, nullptr);
        data->bones[1].scaleX = row.boneScale;
        SkSkeleton skeleton(data.get());
        skeleton.scaleX = skeleton.scaleY = row.skeletonScale;
        skeleton.UpdateWorldTransform();
        const float scale = row.boneScale * row.skeletonScale;
        ExpectBones(skeleton, {"", "", {row.x[0], row.x[1], row.x[2]}, {0, 0, 0}, {0, 0, 0}, {scale, scale, scale}});
    }
}

TEST(SkConstraints, PathRotateModesAroundACorner)
{
    // (0, 0) to (10, 0) to (10, 10), straight curves: the second bone sits on the corner, where
    // the first curve's direction is 0 and the way to the next place is a quarter turn.
    const std::string corner = R"({"type":"path","vertexCount":9,
        "vertices":[-3.3333333,0,0,0,3.3333333,0,6.6666667,0,10,0,10,3.3333333,10,6.6666667,10,10,10,13.333333]})";
    const auto bones = [](const std::string& lengths) {
        return R"({"bones":[{"name":"root"},{"name":"b1","parent":"root","length":)" + lengths +
               R"(},{"name":"b2","parent":"root","length":)" + lengths + R"(},{"name":"b3","parent":"root","length":)" +
               lengths + "}]";
    };
    const struct {
        const char* name;
        std::string constraint;
        std::string lengths;
        PathRow want;
    } rows[] = {
        {"tangent", R"("rotateMode":"tangent")", "10", {"", "", {0, 10, 10}, {0, 0, 10}, {0, 0, 90}, {1, 1, 1}}},
        {"chain", R"("rotateMode":"chain")", "10", {"", "", {0, 10, 10}, {0, 0, 10}, {0, 90, 90}, {1, 1, 1}}},
        {"chain scale",
         R"("rotateMode":"chainScale","spacingMode":"fixed","spacing":5)",
         "10",
         {"", "", {0, 5, 10}, {0, 0, 0}, {0, 0, 90}, {0.5f, 0.5f, 0.5f}}},
        {"chain with an offset turn",
         R"("rotateMode":"chain","rotation":45)",
         "10",
         {"", "", {0, 10, 10}, {0, 0, 10}, {45, 135, 135}, {1, 1, 1}}},
    };
    SkBone_SetYDown(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = bones(row.lengths) +
                                 R"(,"slots":[{"name":"path","bone":"root","attachment":"path"}],
            "skins":[{"name":"default","attachments":{"path":{"path":)" +
                                 corner + R"(}}}],"path":[{"name":"c","bones":["b1","b2","b3"],"target":"path",)" +
                                 row.constraint + "}]}";
        auto data = Read(text);
        ASSERT_NE(data, nullptr);
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        ExpectBones(skeleton, row.want);
    }
}

TEST(SkConstraints, ClosedAndConstantSpeedPaths)
{
    // Handles bunched at the ends: the curve's parameter runs slowly near its ends, so a quarter
    // of the length is a quarter of the parameter only without constant speed.
    const std::string bunched = R"({"type":"path","vertexCount":6,"constantSpeed":false,"lengths":[30,30],
        "vertices":[0,0,0,0,0,0,30,0,30,0,30,0]})";
    const float slow = 30 * (3 * 0.0625f - 2 * 0.015625f); // x at parameter 0.25
    std::string constantSpeed = bunched;
    constantSpeed.replace(constantSpeed.find("false"), 5, "true");
    // A closed square of side 10 through (0, 0), (10, 0), (10, 10), (0, 10): 40 around.
    const std::string square = R"({"type":"path","vertexCount":12,"closed":true,
        "vertices":[0,3.3333333,0,0,3.3333333,0, 6.6666667,0,10,0,10,3.3333333,
                    10,6.6666667,10,10,6.6666667,10, 3.3333333,10,0,10,0,6.6666667]})";
    const struct {
        const char* name;
        std::string path, constraint;
        PathRow want;
    } rows[] = {
        {"by the setup lengths",
         bunched,
         R"("positionMode":"fixed","position":7.5,"spacingMode":"fixed","spacing":7.5)",
         {"", "", {slow, 15, 30 - slow}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
        {"constant speed",
         constantSpeed,
         R"("positionMode":"fixed","position":7.5,"spacingMode":"fixed","spacing":7.5)",
         {"", "", {7.5f, 15, 22.5f}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
        {"closed, wrapping past the start",
         square,
         R"("positionMode":"fixed","position":35,"spacingMode":"fixed","spacing":5)",
         {"", "", {0, 0, 5}, {5, 0, 0}, {-90, 0, 0}, {1, 1, 1}}},
    };
    SkBone_SetYDown(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto data = Read(PathSkeleton(row.constraint, row.path));
        ASSERT_NE(data, nullptr);
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        // Chords stand in for the curve at constant speed: within a tenth.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("bone " + std::to_string(i + 1));
            const SkBone& b = skeleton.bones[size_t(i) + 1];
            EXPECT_NEAR(b.worldX, row.want.x[i], 0.1);
            EXPECT_NEAR(b.worldY, row.want.y[i], 0.1);
            EXPECT_NEAR(std::remainder(b.WorldRotationX() - row.want.rotation[i], 360.0f), 0, 0.5);
        }
    }
}

TEST(SkConstraints, ConstraintsRunInTheirOrderAndBonesBelowFollow)
{
    // "second" (order 1) is listed first and reads where "first" (order 0) moved b; b's child
    // follows b to its new place.
    auto data = Read(R"({"bones":[{"name":"root"},{"name":"t","parent":"root","x":10,"y":4},
        {"name":"b","parent":"root"},{"name":"kid","parent":"b","x":1},{"name":"c","parent":"root","x":-3}],
        "transform":[{"name":"second","order":1,"bones":["c"],"target":"b","mixRotate":0},
                     {"name":"first","order":0,"bones":["b"],"target":"t","mixRotate":0}]})");
    ASSERT_NE(data, nullptr);
    SkBone_SetYDown(false);
    SkSkeleton skeleton(data.get());
    skeleton.UpdateWorldTransform();
    EXPECT_NEAR(skeleton.bones[2].worldX, 10, 1e-4);
    EXPECT_NEAR(skeleton.bones[3].worldX, 11, 1e-4);
    EXPECT_NEAR(skeleton.bones[3].worldY, 4, 1e-4);
    EXPECT_NEAR(skeleton.bones[4].worldX, 10, 1e-4);
    EXPECT_NEAR(skeleton.bones[4].worldY, 4, 1e-4);
}

TEST(SkConstraints, TimelinesKeyTheMixesPositionAndSpacing)
{
    std::string text = PathSkeleton(R"("position":0.5)");
    text.pop_back();
    text += R"(,"transform":[{"name":"t","bones":["b3"],"target":"root"}],"animations":{"a":{
        "transform":{"t":[{"time":0,"mixRotate":0,"mixX":0,"mixScaleX":0.2},{"time":1,"mixRotate":1,"mixX":1,
                          "mixY":0.5,"mixScaleX":1,"mixScaleY":0.4,"mixShearY":0}]},
        "path":{"c":{"position":[{"time":0},{"time":1,"value":1}],"spacing":[{"time":0,"value":2}],
                     "mix":[{"time":0,"mixRotate":0.25,"mixX":0.75}]}}}}})";
    auto data = Read(text);
    ASSERT_NE(data, nullptr);
    SkSkeleton skeleton(data.get());
    SkAnimationStateData mixes(data.get());
    SkAnimationState state(&mixes);
    state.SetAnimation(0, data->FindAnimation("a"), false);
    state.Update(0.5f);
    state.Apply(&skeleton);
    const SkTransformState& t = skeleton.transforms[0];
    EXPECT_NEAR(t.mixRotate, 0.5f, 1e-5);
    EXPECT_NEAR(t.mixX, 0.5f, 1e-5);
    EXPECT_NEAR(t.mixY, 0.25f, 1e-5); // keyed 0.5 at the end, mixX's 0 at the start
    EXPECT_NEAR(t.mixScaleX, 0.6f, 1e-5);
    EXPECT_NEAR(t.mixScaleY, 0.3f, 1e-5);
    EXPECT_NEAR(t.mixShearY, 0.5f, 1e-5);
    const SkPathState& p = skeleton.paths[0];
    EXPECT_NEAR(p.position, 0.5f, 1e-5);
    EXPECT_NEAR(p.spacing, 2, 1e-5);
    EXPECT_NEAR(p.mixRotate, 0.25f, 1e-5);
    EXPECT_NEAR(p.mixX, 0.75f, 1e-5);
    EXPECT_NEAR(p.mixY, 0.75f, 1e-5);
    EXPECT_NEAR(data->FindAnimation("a")->duration, 1, 1e-6);
    // Back to the setup pose, the data's own values return.
    skeleton.SetToSetupPose();
    EXPECT_EQ(skeleton.paths[0].position, 0.5f);
    EXPECT_EQ(skeleton.transforms[0].mixRotate, 1);
}

TEST(SkConstraints, PointAttachmentsOnTheirBone)
{
    auto data = Read(R"({"bones":[{"name":"root"},{"name":"arm","parent":"root","x":10,"rotation":90,"scaleX":2}],
        "slots":[{"name":"muzzle","bone":"arm","attachment":"tip"}],
        "skins":[{"name":"default","attachments":{"muzzle":{"tip":{"type":"point","x":3,"y":1,"rotation":30}}}}]})");
    ASSERT_NE(data, nullptr);
    for (const bool yDown : {false, true}) {
        SCOPED_TRACE(yDown ? "y down" : "y up");
        SkBone_SetYDown(yDown);
        const float flip = yDown ? -1.0f : 1.0f;
        SkSkeleton skeleton(data.get());
        skeleton.UpdateWorldTransform();
        const SkSlot& slot = skeleton.slots[0];
        ASSERT_NE(slot.attachment, nullptr);
        EXPECT_EQ(slot.attachment->kind, SkAttachmentKind::Point);
        float x, y, degrees;
        skeleton.PointWorld(*slot.attachment, skeleton.bones[1], &x, &y, &degrees);
        // (3, 1) on a bone turned a quarter and scaled 2 along its x axis.
        EXPECT_NEAR(x, 10 - 1, 1e-4);
        EXPECT_NEAR(y, flip * 6, 1e-4);
        // 30 degrees on the bone's axes, the x axis stretched: atan2(sin 30, 2 cos 30) past 90.
        EXPECT_NEAR(degrees, flip * (90 + std::atan2(0.5f, 2 * std::cos(30 / kRadDeg)) * kRadDeg), 1e-3);
    }
    SkBone_SetYDown(false);
}

TEST(SkConstraints, TheQuickArcTangentKeepsToTheLibrarysInEveryOctant)
{
    float worst = 0;
    for (int i = 0; i < 3600; ++i) {
        const double angle = (i - 1800) * M_PI / 1800;
        for (const double radius : {1e-6, 0.5, 3.0, 1e6}) {
            const float x = float(radius * std::cos(angle)), y = float(radius * std::sin(angle));
            worst = std::max(worst, std::fabs(SkAtan2(y, x) - std::atan2(y, x)));
        }
    }
    EXPECT_LT(worst, 5e-7f); // two float steps near a half turn
    // The axes, and no direction at all.
    EXPECT_EQ(SkAtan2(0, 1), 0);
    EXPECT_NEAR(SkAtan2(1, 0), M_PI / 2, 1e-7);
    EXPECT_NEAR(SkAtan2(0, -1), M_PI, 1e-6);
    EXPECT_NEAR(SkAtan2(-1, 0), -M_PI / 2, 1e-7);
    EXPECT_EQ(SkAtan2(0, 0), 0);
}

TEST(SkConstraints, TheQuickSineAndCosineKeepToTheLibrarysOverAFewTurns)
{
    float worst = 0;
    for (int i = -3 * 3600; i <= 3 * 3600; ++i) {
        const float radians = float(i * M_PI / 1800);
        float sine, cosine;
        SkSinCos(radians, &sine, &cosine);
        worst = std::max({worst, std::fabs(sine - std::sin(radians)), std::fabs(cosine - std::cos(radians))});
    }
    EXPECT_LT(worst, 2.5e-7f);
    // What a pose gone wrong gives stays what the C library gives.
    float sine, cosine;
    SkSinCos(NAN, &sine, &cosine);
    EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine));
    SkSinCos(1e30f, &sine, &cosine);
    EXPECT_EQ(sine, std::sin(1e30f));
    EXPECT_EQ(cosine, std::cos(1e30f));
}

} // namespace
