#pragma once
// The skeleton kit's pose: bones with local, applied and world transforms, slots with their
// colours, attachments and deforms, the draw order and the IK, transform and path constraints,
// over shared read-only data (SkData.h).
//
// World transforms follow y down when SkBone_SetYDown(true) was called (the runner always
// does): the skeleton's y scale is negated for the whole hierarchy.

#include <cstdint>
#include <string>
#include <vector>

#include "skeleton/SkData.h"

void SkBone_SetYDown(bool yDown);
bool SkBone_IsYDown();

struct SkBone {
    const SkBoneData* data = nullptr;
    int32_t parent = -1;
    // Local values set by animations; applied values used for the world transform (constraints
    // change those, and set them back from a world transform they changed).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    // A constraint moved the world transform and left the applied values behind it (no later
    // step of the pose reads them): UpdateAppliedTransform gives them on a copy when asked.
    bool appliedStale = false;

    float WorldRotationX() const;
    float WorldRotationY() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
    void WorldToLocal(float worldX, float worldY, float* localX, float* localY) const;
};

struct SkSlot {
    const SkSlotData* data = nullptr;
    SkColour colour;
    SkColour dark;
    const SkAttachment* attachment = nullptr;
    // Vertex offsets of a deform timeline for the current attachment; empty when none.
    std::vector<float> deform;
};

struct SkIkState {
    float mix = 1.0f;
    int32_t bendDirection = 1;
};

struct SkTransformState {
    float mixRotate = 1, mixX = 1, mixY = 1, mixScaleX = 1, mixScaleY = 1, mixShearY = 1;
};

struct SkPathState {
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
};

// A point on a path (world space) and the path's direction there (a vector, zero where the path
// has none).
struct SkPathPoint {
    float x = 0, y = 0, dx = 0, dy = 0;
};

class SkSkeleton {
public:
    explicit SkSkeleton(const SkSkeletonData* data);

    const SkSkeletonData* Data() const { return m_data; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Computes every bone's world transform from its local values and applies the constraints,
    // in the data's update order.
    void UpdateWorldTransform();

    // The worn skin (borrowed); null for none. Setting a skin with none worn before attaches
    // the setup attachments the new skin has.
    void SetSkin(const SkSkin* skin);
    bool SetSkinByName(const std::string& name);
    const SkSkin* Skin() const { return m_skin; }
    // In the worn skin, then the default skin.
    const SkAttachment* GetAttachment(int32_t slot, const std::string& name) const;
    void SetAttachment(int32_t slot, const SkAttachment* attachment);

    int32_t FindBone(const std::string& name) const { return m_data->FindBone(name); }
    int32_t FindSlot(const std::string& name) const { return m_data->FindSlot(name); }

    // World vertices of an attachment on a slot: a region's four corners (8 floats) or a vertex
    // attachment's count floats from start, written with the given stride in pairs.
    void RegionWorldVertices(const SkAttachment& region, const SkBone& bone, float* out, int32_t stride) const;
    void VertexWorldVertices(const SkAttachment& attachment, const SkSlot& slot, int32_t start, int32_t count,
                             float* out, int32_t stride) const;
    // A point attachment on its bone: its world position, and its direction in degrees measured
    // as WorldRotationX measures a bone's.
    void PointWorld(const SkAttachment& point, const SkBone& bone, float* x, float* y, float* degrees) const;

    // The bone's applied values from its world transform (after a constraint changed it).
    void UpdateAppliedTransform(SkBone& bone) const;
    // The bone's applied values as they stand after the pose.
    SkBone Applied(int32_t bone) const;

    std::vector<SkBone> bones;
    std::vector<SkSlot> slots;
    std::vector<int32_t> drawOrder;
    std::vector<SkIkState> ik;
    std::vector<SkTransformState> transforms;
    std::vector<SkPathState> paths;
    SkColour colour;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

private:
    // The world transform the root bone is placed in: the skeleton's position, scale and y
    // direction.
    void RootFrame(float* a, float* b, float* c, float* d, float* worldX, float* worldY) const;
    void UpdateBone(SkBone& bone);
    void PointBoneAt(SkBone& bone, float dirX, float dirY, float alpha);
    void ApplyIk(const SkIkData& data, const SkIkState& state);
    // SkTransformConstraint.cpp.
    void ApplyTransform(const SkTransformData& data, const SkTransformState& state, const uint8_t* keepApplied);
    // SkPathConstraint.cpp.
    void ApplyPath(const SkPathData& data, const SkPathState& state, const uint8_t* keepApplied);
    // After a constraint moved the bone's world transform.
    void Moved(SkBone& bone, bool keepApplied) const
    {
        if (keepApplied)
            UpdateAppliedTransform(bone);
        else
            bone.appliedStale = true;
    }
    // The posed path's world vertices, its curves, and the distances along it at the ends of its
    // curves (and of their chords, for constant speed); its length, or -1 when it has no curve.
    float MeasurePath(const SkAttachment& path, const SkSlot& slot);

    const SkSkeletonData* m_data;
    const SkSkin* m_skin = nullptr;
    // Path constraint scratch, kept so that a pose allocates nothing once it has run.
    std::vector<float> m_spaces, m_lengths, m_world, m_cubics, m_curves, m_segments;
    std::vector<SkPathPoint> m_points;
};

// Sets the pose to the animation at time (seconds; wrapped when loop); lastTime: the previous
// time, for events (fired when they lie in (lastTime, time], across a loop); alpha mixes from
// the current pose (setup: from the setup pose instead).
void SkAnimation_Apply(const SkAnimation& animation, SkSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<const SkEvent*>* events, float alpha, bool setup);

// A timeline's values at time; false before its first key.
bool SkTimeline_Values(const SkTimeline& timeline, float time, float* values);
