#pragma once
// The skeleton kit's pose: bones with local, applied and world transforms, slots with their
// colours, attachments and deforms, the draw order and IK constraints, over shared read-only
// data (SkData.h).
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
    // Local values set by animations; applied values used for the world transform (IK changes
    // those).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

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

class SkSkeleton {
public:
    explicit SkSkeleton(const SkSkeletonData* data);

    const SkSkeletonData* Data() const { return m_data; }

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Computes every bone's world transform from its local values, then applies the IK
    // constraints in order.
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

    std::vector<SkBone> bones;
    std::vector<SkSlot> slots;
    std::vector<int32_t> drawOrder;
    std::vector<SkIkState> ik;
    SkColour colour;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;

private:
    void UpdateBone(SkBone& bone);
    void PointBoneAt(SkBone& bone, float dirX, float dirY, float alpha);
    void ApplyIk(const SkIkData& data, const SkIkState& state);

    const SkSkeletonData* m_data;
    const SkSkin* m_skin = nullptr;
};

// Sets the pose to the animation at time (seconds; wrapped when loop); lastTime: the previous
// time, for events (fired when they lie in (lastTime, time], across a loop); alpha mixes from
// the current pose (setup: from the setup pose instead).
void SkAnimation_Apply(const SkAnimation& animation, SkSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<const SkEvent*>* events, float alpha, bool setup);

// A timeline's values at time; false before its first key.
bool SkTimeline_Values(const SkTimeline& timeline, float time, float* values);
