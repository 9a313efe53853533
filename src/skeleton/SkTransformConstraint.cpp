// Transform constraints: bones moved toward a target bone by a mix per kind of value, in four
// forms. In world space the bones' world transforms move toward the target's (absolute) or take
// the target's added (relative); in local space the same is done with the applied local values,
// and the bones' world transforms are computed from them again.
//
// World space here is skeleton space: a relative translation adds the target's offset point as
// it lies from the skeleton's own position, so that where an instance stands changes nothing.
#include <cmath>

#include "skeleton/SkSkeleton.h"

namespace {

constexpr float kPi = float(M_PI);
constexpr float kDegRad = float(M_PI / 180.0);

float WrapPi(float radians)
{
    if (radians > kPi) return radians - 2 * kPi;
    if (radians < -kPi) return radians + 2 * kPi;
    return radians;
}

float Wrap180(float degrees)
{
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) return degrees - 360;
    if (degrees < -180) return degrees + 360;
    return degrees;
}

// Turns the bone's world axes by radians.
void Turn(SkBone& bone, float radians)
{
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
    bone.a = cosine * a - sine * c;
    bone.b = cosine * b - sine * d;
    bone.c = sine * a + cosine * c;
    bone.d = sine * b + cosine * d;
}

// The angle from the bone's x axis to its y axis (a quarter turn, signed by its reflection, when
// unsheared).
float AxesAngle(const SkBone& bone)
{
    return WrapPi(std::atan2(bone.d, bone.b) - std::atan2(bone.c, bone.a));
}

} // namespace

void SkSkeleton::ApplyTransform(const SkTransformData& data, const SkTransformState& mix)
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
                bone.arotation += Wrap180(target.arotation - bone.arotation + data.offsetRotation) * mix.mixRotate;
                bone.ax += (target.ax - bone.ax + data.offsetX) * mix.mixX;
                bone.ay += (target.ay - bone.ay + data.offsetY) * mix.mixY;
                bone.ascaleX += (target.ascaleX - bone.ascaleX + data.offsetScaleX) * mix.mixScaleX;
                bone.ascaleY += (target.ascaleY - bone.ascaleY + data.offsetScaleY) * mix.mixScaleY;
                bone.ashearY += Wrap180(target.ashearY - bone.ashearY + data.offsetShearY) * mix.mixShearY;
            }
            UpdateBone(bone);
        }
        return;
    }

    // Offsets are turns as the target sees them: a reflected target turns them the other way.
    const float reflect = target.a * target.d - target.b * target.c > 0 ? 1.0f : -1.0f;
    const float offsetRotation = data.offsetRotation * kDegRad * reflect;
    const float offsetShearY = data.offsetShearY * kDegRad * reflect;
    const float targetRotation = std::atan2(target.c, target.a);
    const float targetScaleX = std::sqrt(target.a * target.a + target.c * target.c);
    const float targetScaleY = std::sqrt(target.b * target.b + target.d * target.d);
    const float targetAxes = AxesAngle(target);
    float tx = data.offsetX * target.a + data.offsetY * target.b + target.worldX;
    float ty = data.offsetX * target.c + data.offsetY * target.d + target.worldY;
    if (data.relative) tx -= x, ty -= y;

    for (int32_t index : data.bones) {
        SkBone& bone = bones[size_t(index)];
        if (mix.mixRotate != 0) {
            const float from = data.relative ? 0.0f : std::atan2(bone.c, bone.a);
            Turn(bone, WrapPi(targetRotation - from + offsetRotation) * mix.mixRotate);
        }
        if (data.relative) {
            bone.worldX += tx * mix.mixX;
            bone.worldY += ty * mix.mixY;
        } else {
            bone.worldX += (tx - bone.worldX) * mix.mixX;
            bone.worldY += (ty - bone.worldY) * mix.mixY;
        }
        const float scaleX = std::sqrt(bone.a * bone.a + bone.c * bone.c);
        if (mix.mixScaleX != 0 && scaleX != 0) {
            const float s = data.relative
                                ? (targetScaleX - 1 + data.offsetScaleX) * mix.mixScaleX + 1
                                : (scaleX + (targetScaleX - scaleX + data.offsetScaleX) * mix.mixScaleX) / scaleX;
            bone.a *= s;
            bone.c *= s;
        }
        const float scaleY = std::sqrt(bone.b * bone.b + bone.d * bone.d);
        if (mix.mixScaleY != 0 && scaleY != 0) {
            const float s = data.relative
                                ? (targetScaleY - 1 + data.offsetScaleY) * mix.mixScaleY + 1
                                : (scaleY + (targetScaleY - scaleY + data.offsetScaleY) * mix.mixScaleY) / scaleY;
            bone.b *= s;
            bone.d *= s;
        }
        if (mix.mixShearY != 0) {
            // The y axis turns, its length kept, so that the angle between the axes moves toward
            // the target's (absolute) or gains the target's shear (relative).
            const float yAxis = std::atan2(bone.d, bone.b);
            const float quarter = reflect * kPi / 2;
            const float turn = data.relative ? targetAxes - quarter : WrapPi(targetAxes - AxesAngle(bone));
            const float r = yAxis + (turn + offsetShearY) * mix.mixShearY;
            const float length = std::sqrt(bone.b * bone.b + bone.d * bone.d);
            bone.b = std::cos(r) * length;
            bone.d = std::sin(r) * length;
        }
        UpdateAppliedTransform(bone);
    }
}
