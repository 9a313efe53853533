// Fuzz target: skeleton atlas and JSON texts through the kit. The input is split at its first
// zero byte into an atlas text and a skeleton text; whatever the readers accept is posed with
// every animation (IK, transform and path constraints applied in the data's update order), with
// its bounds, the world vertices of every attachment and clipping, point attachments placed and
// every bone's applied values read back, so an index the readers let through would show here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "skeleton/SkAnimationState.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkBounds.h"
#include "skeleton/SkClipper.h"
#include "skeleton/SkJson.h"
#include "skeleton/SkSkeleton.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    return 0;
}

namespace {

void Pose(SkSkeleton& skeleton)
{
    skeleton.UpdateWorldTransform();
    for (size_t b = 0; b < skeleton.bones.size(); ++b) skeleton.Applied(int32_t(b));
    SkBounds bounds;
    bounds.Update(skeleton, true);
    bounds.ContainsPoint(1, 1);
    bounds.IntersectsSegment(0, 0, 5, 5);
    SkClipper clipper;
    std::vector<float> world;
    for (int32_t index : skeleton.drawOrder) {
        const SkSlot& slot = skeleton.slots[size_t(index)];
        const SkAttachment* a = slot.attachment;
        if (a == nullptr) continue;
        if (a->kind == SkAttachmentKind::Point) {
            float x, y, degrees;
            skeleton.PointWorld(*a, skeleton.bones[size_t(slot.data->bone)], &x, &y, &degrees);
        } else if (a->kind == SkAttachmentKind::Region) {
            world.resize(8);
            skeleton.RegionWorldVertices(*a, skeleton.bones[size_t(slot.data->bone)], world.data(), 2);
            static const uint16_t quad[] = {0, 1, 2, 2, 3, 0};
            if (clipper.IsClipping()) clipper.ClipTriangles(world.data(), 8, quad, 6, a->uvs4);
        } else if (a->worldVerticesLength > 0) {
            world.resize(size_t(a->worldVerticesLength));
            skeleton.VertexWorldVertices(*a, slot, 0, a->worldVerticesLength, world.data(), 2);
            if (a->kind == SkAttachmentKind::Clipping)
                clipper.ClipStart(skeleton, slot, *a);
            else if (a->kind == SkAttachmentKind::Mesh && clipper.IsClipping())
                clipper.ClipTriangles(world.data(), a->worldVerticesLength, a->triangles.data(),
                                      int32_t(a->triangles.size()), a->uvs.data());
        }
        clipper.ClipEnd(index);
    }
    clipper.ClipEnd2();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(input), size);
    const size_t split = text.find('\0');
    const std::string atlasText = split == std::string::npos ? std::string() : text.substr(0, split);
    const std::string jsonText = split == std::string::npos ? text : text.substr(split + 1);
    std::string error;
    auto atlas = SkAtlas::Read(atlasText.data(), atlasText.size(), "", {}, &error);
    SkJsonReader reader(atlas.get());
    auto data = reader.Read(jsonText.c_str());
    if (data == nullptr) return 0;
    SkBone_SetYDown(true);
    SkSkeleton skeleton(data.get());
    for (const auto& skin : data->skins) skeleton.SetSkin(skin.get());
    skeleton.SetSlotsToSetupPose();
    Pose(skeleton);
    SkAnimationStateData mixes(data.get());
    for (const auto& animation : data->animations) {
        SkAnimationState state(&mixes);
        state.SetAnimation(0, animation.get(), true);
        state.SetAnimation(1, animation.get(), false);
        for (float step : {0.0f, 0.3f, 0.7f, 1.1f}) {
            state.Update(step);
            state.Apply(&skeleton);
            Pose(skeleton);
        }
    }
    return 0;
}
