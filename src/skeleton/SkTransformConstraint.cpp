// Transform constraints: bones moved toward a target bone by a mix per kind of value, in four
// forms. In world space the bones' world transforms move toward the target's (absolute) or take
// the target's added (relative); in local space the same is done with the applied local values,
// and the bones' world transforms are computed from them again.
//
// World space here is skeleton space: a relative translation adds the target's offset point as
// it lies from the skeleton's own position, so that where an instance stands changes nothing.
#include <cmath>

#include "skeleton/SkSkeleton.h"
#include "skeleton/SkTurn.h"

namespace {

constexpr float kDegRad = float(M_PI / 180.0);

// A bone's axes: their lengths, and their directions (the world's x axis for an axis of no
// length, as its angle would say). Turns and scales of the axes keep the turn between them.
struct Axes {
    float lengthX, lengthY, inverseX, inverseY, ux, uy, vx, vy;

    explicit Axes(const SkBone& bone)
    {
        lengthX = std::sqrt(bone.a * bone.a + bone.c * bone.c);
        lengthY = std::sqrt(bone.b * bone.b + bone.d * bone.d);
        inverseX = lengthX > 0 ? 1 / lengthX : 0;
        inverseY = lengthY > 0 ? 1 / lengthY : 0;
        ux = lengthX > 0 ? bone.a * inverseX : 1, uy = bone.c * inverseX;
        vx = lengthY > 0 ? bone.b * inverseY : 1, vy = bone.d * inverseY;
    }
    // From this x axis to the other's.
    SkTurn TurnTo(const Axes& other) const { return {ux * other.ux + uy * other.uy, ux * other.uy - uy * other.ux}; }
    // From the x axis to the y axis (a quarter turn, signed by the reflection, when unsheared).
    SkTurn Between() const { return {ux * vx + uy * vy, ux * vy - uy * vx}; }
};

// What an axis of the length given is multiplied by: toward the target's length plus the offset
// (absolute), or by the target's length plus the offset (relative). An axis of no length stays so.
float ScaleBy(float length, float inverse, float target, float offset, float mix, bool relative)
{
    if (length == 0) return 1;
    if (relative) return (target - 1 + offset) * mix + 1;
    return 1 + (target - length + offset) * mix * inverse;
}

} // namespace

void SkSkeleton::ApplyTransform(const SkTransformData& data, const SkTransformState& mix, const uint8_t* keepApplied)
{
    if (mix.mixRotate == 0 && mix.mixX == 0 && mix.mixY == 0 && mix.mixScaleX == 0 && mix.mixScaleY == 0 &&
        mix.mixShearY == 0)
        return;
    const SkBone& target = bones[size_t(data.target)];

    if (data.local) {
        for (int32_t index : data.bones) {
            SkBone& bone = bones[size_t(index)];
            if (data.relative) {
                bone.arotation += (target.arotation + data.offsetRotation) * mix.mixRotate;
                bone.ax += (target.ax + data.offsetX) * mix.mixX;
                bone.ay += (target.ay + data.offsetY) * mix.mixY;
                bone.ascaleX *= (target.ascaleX - 1 + data.offsetScaleX) * mix.mixScaleX + 1;
                bone.ascaleY *= (target.ascaleY - 1 + data.offsetScaleY) * mix.mixScaleY + 1;
                bone.ashearY += (target.ashearY + data.offsetShearY) * mix.mixShearY;
            } else {
                bone.arotation += SkWrap180(target.arotation - bone.arotation + data.offsetRotation) * mix.mixRotate;
                bone.ax += (target.ax - bone.ax + data.offsetX) * mix.mixX;
                bone.ay += (target.ay - bone.ay + data.offsetY) * mix.mixY;
                bone.ascaleX += (target.ascaleX - bone.ascaleX + data.offsetScaleX) * mix.mixScaleX;
                bone.ascaleY += (target.ascaleY - bone.ascaleY + data.offsetScaleY) * mix.mixScaleY;
                bone.ashearY += SkWrap180(target.ashearY - bone.ashearY + data.offsetShearY) * mix.mixShearY;
            }
            UpdateBone(bone);
        }
        return;
    }

    // Offsets are turns as the target sees them: a reflected target turns them the other way.
    const float reflect = target.a * target.d - target.b * target.c > 0 ? 1.0f : -1.0f;
    auto offset = [&](float degrees) { return degrees == 0 ? SkTurn{} : SkTurn::Of(degrees * kDegRad * reflect); };
    const SkTurn offsetRotation = offset(data.offsetRotation), offsetShearY = offset(data.offsetShearY);
    const Axes targetAxes(target);
    // Relative: the target's turn from the world's x axis, its shear from a quarter turn.
    const SkTurn targetRotation{targetAxes.ux, targetAxes.uy};
    const SkTurn targetBetween = targetAxes.Between();
    const SkTurn targetShear = targetBetween.Then({0, -reflect});
    float tx = data.offsetX * target.a + data.offsetY * target.b + target.worldX;
    float ty = data.offsetX * target.c + data.offsetY * target.d + target.worldY;
    if (data.relative) tx -= x, ty -= y;

    for (size_t i = 0; i < data.bones.size(); ++i) {
        SkBone& bone = bones[size_t(data.bones[i])];
        const Axes axes(bone);
        if (mix.mixRotate != 0) {
            const SkTurn toward = data.relative ? targetRotation : axes.TurnTo(targetAxes);
            const SkTurn turn = toward.Then(offsetRotation).Part(mix.mixRotate);
            turn.Apply(&bone.a, &bone.c);
            turn.Apply(&bone.b, &bone.d);
        }
        if (data.relative) {
            bone.worldX += tx * mix.mixX;
            bone.worldY += ty * mix.mixY;
        } else {
            bone.worldX += (tx - bone.worldX) * mix.mixX;
            bone.worldY += (ty - bone.worldY) * mix.mixY;
        }
        if (mix.mixScaleX != 0) {
            const float s = ScaleBy(axes.lengthX, axes.inverseX, targetAxes.lengthX, data.offsetScaleX, mix.mixScaleX,
                                    data.relative);
            bone.a *= s;
            bone.c *= s;
        }
        if (mix.mixScaleY != 0) {
            const float s = ScaleBy(axes.lengthY, axes.inverseY, targetAxes.lengthY, data.offsetScaleY, mix.mixScaleY,
                                    data.relative);
            bone.b *= s;
            bone.d *= s;
        }
        if (mix.mixShearY != 0) {
            // The y axis turns, its length kept, so that the turn between the axes moves toward
            // the target's (absolute) or gains the target's shear (relative).
            const SkTurn toward = data.relative ? targetShear : targetBetween.Then(axes.Between().Back());
            toward.Then(offsetShearY).Part(mix.mixShearY).Apply(&bone.b, &bone.d);
        }
        Moved(bone, keepApplied[i] != 0);
    }
}
