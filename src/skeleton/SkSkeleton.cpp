/*
 * Turns each bone's local pose into a world matrix and carries attachment points through those
 * matrices. UpdateWorldTransform copies the local values into a second, applied set and then runs
 * the data's update order, in which bone steps build matrices from applied values and constraint
 * steps adjust bones in between. IK changes an applied rotation and rebuilds the matrix. Where a
 * world matrix was changed directly, Applied works the applied values back out of it. Setting a
 * pose, skin or attachment moves no matrix, so UpdateWorldTransform has to run before world
 * positions or vertices are read.
 */
#include "skeleton/SkSkeleton.h"

#include <cmath>

#include "skeleton/SkTurn.h"

namespace {

// One flag for all skeletons. It negates the y scale of the root frame, and both the forward pass
// and the way back to applied values read it, so it must not change between UpdateWorldTransform
// and Applied.
bool s_yDown = false;

constexpr float kDegRad = float(M_PI / 180.0);
constexpr float kRadDeg = float(180.0 / M_PI);

float CosDeg(float d)
{
    return std::cos(d * kDegRad);
}
float SinDeg(float d)
{
    return std::sin(d * kDegRad);
}

} // namespace

void SkBone_SetYDown(bool yDown)
{
    s_yDown = yDown;
}
bool SkBone_IsYDown()
{
    return s_yDown;
}

// The x axis is the matrix column (a, c) and the y axis the column (b, d). With a = 0 and c = 2
// this gives 90, whatever the scale.
float SkBone::WorldRotationX() const
{
    return std::atan2(c, a) * kRadDeg;
}
// The angle of the y axis itself, so a bone without rotation, shear or mirroring gives 90 here,
// not 0.
float SkBone::WorldRotationY() const
{
    return std::atan2(d, b) * kRadDeg;
}
// A column's length has no sign: a mirrored bone reports a positive scale here and in WorldScaleY.
float SkBone::WorldScaleX() const
{
    return std::sqrt(a * a + c * c);
}
float SkBone::WorldScaleY() const
{
    return std::sqrt(b * b + d * d);
}

// Inverts the bone's matrix after taking its position off. With a = d = 2, b = c = 0 and the bone
// at (10, 0), the world point (14, 6) has offset (4, 6) and determinant 4, which gives (2, 3). A
// matrix with determinant zero has no inverse and gives (0, 0).
void SkBone::WorldToLocal(float wx, float wy, float* lx, float* ly) const
{
    const float det = a * d - b * c;
    const float px = wx - worldX, py = wy - worldY;
    if (det == 0) {
        *lx = 0, *ly = 0;
        return;
    }
    *lx = (px * d - py * b) / det;
    *ly = (py * a - px * c) / det;
}

// Bones and slots keep pointers into the data, so it must outlive the skeleton and its arrays must
// not be resized. The constraint states are sized before the setup pose is applied because that
// step loops over their sizes.
SkSkeleton::SkSkeleton(const SkSkeletonData* data) : m_data(data)
{
    bones.resize(data->bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = &data->bones[i];
        bones[i].parent = data->bones[i].parent;
    }
    slots.resize(data->slots.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i].data = &data->slots[i];
    ik.resize(data->ik.size());
    transforms.resize(data->transforms.size());
    paths.resize(data->paths.size());
    SetToSetupPose();
}

void SkSkeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void SkSkeleton::SetBonesToSetupPose()
{
    for (SkBone& bone : bones) {
        const SkBoneData& d = *bone.data;
        bone.x = d.x, bone.y = d.y, bone.rotation = d.rotation;
        bone.scaleX = d.scaleX, bone.scaleY = d.scaleY, bone.shearX = d.shearX, bone.shearY = d.shearY;
    }
    // The states are filled by position, here and in the loops below, so the order of the values
    // must follow the order of the fields in each state type.
    for (size_t i = 0; i < ik.size(); ++i) ik[i] = {m_data->ik[i].mix, m_data->ik[i].bendDirection};
    for (size_t i = 0; i < transforms.size(); ++i) {
        const SkTransformData& t = m_data->transforms[i];
        transforms[i] = {t.mixRotate, t.mixX, t.mixY, t.mixScaleX, t.mixScaleY, t.mixShearY};
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const SkPathData& p = m_data->paths[i];
        paths[i] = {p.position, p.spacing, p.mixRotate, p.mixX, p.mixY};
    }
}

// Needs the skin chosen beforehand, since attachment names are looked up through it. A slot with
// an empty setup name, or a name found in neither skin, ends up wearing nothing.
void SkSkeleton::SetSlotsToSetupPose()
{
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        drawOrder[i] = int32_t(i);
        SkSlot& slot = slots[i];
        slot.colour = slot.data->colour;
        slot.dark = slot.data->dark;
        SetAttachment(int32_t(i),
                      slot.data->attachment.empty() ? nullptr : GetAttachment(int32_t(i), slot.data->attachment));
    }
}

// The current skin wins and the default skin fills its gaps, so a skin needs to hold only what it
// changes. The result is null when neither has the name for this slot.
const SkAttachment* SkSkeleton::GetAttachment(int32_t slot, const std::string& name) const
{
    if (m_skin != nullptr)
        if (const SkAttachment* a = m_skin->Find(slot, name)) return a;
    if (m_data->defaultSkin != nullptr) return m_data->defaultSkin->Find(slot, name);
    return nullptr;
}

void SkSkeleton::SetAttachment(int32_t slot, const SkAttachment* attachment)
{
    SkSlot& s = slots[size_t(slot)];
    if (s.attachment == attachment) return;
    // Deform values belong to the vertices of a source attachment. They survive a switch between
    // attachments with the same source, such as a mesh and another whose deformSource is that
    // mesh, and are dropped when the source changes or the slot is emptied.
    const SkAttachment* oldSource = s.attachment != nullptr && s.attachment->deformSource != nullptr
                                        ? s.attachment->deformSource
                                        : s.attachment;
    const SkAttachment* newSource = attachment != nullptr && attachment->deformSource != nullptr
                                        ? attachment->deformSource
                                        : attachment;
    if (oldSource != newSource) s.deform.clear();
    s.attachment = attachment;
}

void SkSkeleton::SetSkin(const SkSkin* skin)
{
    if (skin == m_skin) return;
    // Only the step from no skin to a skin changes what slots wear, and only where the new skin
    // has the slot's setup attachment. Other changes of skin affect later lookups, while slots
    // keep their current attachments until these are set again.
    if (skin != nullptr && m_skin == nullptr) {
        m_skin = skin;
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string& name = slots[i].data->attachment;
            if (name.empty()) continue;
            if (const SkAttachment* a = skin->Find(int32_t(i), name)) SetAttachment(int32_t(i), a);
        }
        return;
    }
    m_skin = skin;
}

// An unknown name returns false and leaves the current skin in place.
bool SkSkeleton::SetSkinByName(const std::string& name)
{
    const SkSkin* skin = m_data->FindSkin(name);
    if (skin == nullptr) return false;
    SetSkin(skin);
    return true;
}

// The frame that bones without a parent are placed in: the skeleton's scale and position, with no
// rotation. PointBoneAt and UpdateAppliedTransform invert it, so it must agree with the scale and
// position UpdateBone applies.
void SkSkeleton::RootFrame(float* a, float* b, float* c, float* d, float* worldX, float* worldY) const
{
    *a = scaleX, *b = 0, *c = 0, *d = scaleY * (s_yDown ? -1.0f : 1.0f);
    *worldX = x, *worldY = y;
}

// Reads the applied values, not the local ones, so that a constraint's change to them counts. The
// parent's matrix must already be up to date, as it is taken as it stands.
void SkSkeleton::UpdateBone(SkBone& bone)
{
    const float sx = scaleX, sy = scaleY * (s_yDown ? -1.0f : 1.0f);
    const float rotation = bone.arotation, shearX = bone.ashearX, shearY = bone.ashearY;
    const float scaleXb = bone.ascaleX, scaleYb = bone.ascaleY;
    if (bone.parent < 0) {
        // The y axis stands a quarter turn from the rotation plus its own shear, independent of
        // shearX: rotation 30 and shearY 10 put it at 130 degrees.
        const float rotationY = rotation + 90 + shearY;
        bone.a = CosDeg(rotation + shearX) * scaleXb * sx;
        bone.b = CosDeg(rotationY) * scaleYb * sx;
        bone.c = SinDeg(rotation + shearX) * scaleXb * sy;
        bone.d = SinDeg(rotationY) * scaleYb * sy;
        bone.worldX = bone.ax * sx + x;
        bone.worldY = bone.ay * sy + y;
        return;
    }
    const SkBone& p = bones[size_t(bone.parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    // The position goes through the parent's whole matrix in every mode; the modes differ only in
    // what the axes inherit.
    bone.worldX = pa * bone.ax + pb * bone.ay + p.worldX;
    bone.worldY = pc * bone.ax + pd * bone.ay + p.worldY;
    switch (bone.data->mode) {
    case SkTransformMode::Normal: {
        const float rotationY = rotation + 90 + shearY;
        const float la = CosDeg(rotation + shearX) * scaleXb, lb = CosDeg(rotationY) * scaleYb;
        const float lc = SinDeg(rotation + shearX) * scaleXb, ld = SinDeg(rotationY) * scaleYb;
        bone.a = pa * la + pb * lc;
        bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        return;
    }
    case SkTransformMode::OnlyTranslation: {
        const float rotationY = rotation + 90 + shearY;
        bone.a = CosDeg(rotation + shearX) * scaleXb;
        bone.b = CosDeg(rotationY) * scaleYb;
        bone.c = SinDeg(rotation + shearX) * scaleXb;
        bone.d = SinDeg(rotationY) * scaleYb;
        break;
    }
    case SkTransformMode::NoRotationOrReflection: {
        float s = pa * pa + pc * pc, prx;
        // s is the squared length of the parent's x axis, so this branch needs a length above
        // 0.01. It rebuilds the y axis perpendicular to x, and the absolute determinant drops any
        // reflection. For a parent turned by 90 with scales 2 and 3 (a = 0, b = -3, c = 2, d = 0),
        // s becomes 6 / 4 = 1.5, pb 3, pd 0 and prx 90. A child with rotation 0 then gets a = 3, d
        // = 2 and b = c = 0: the scale stays and the turn is gone.
        if (s > 0.0001f) {
            s = std::fabs(pa * pd - pb * pc) / s;
            pa /= sx;
            pc /= sy;
            pb = pc * s;
            pd = pa * s;
            prx = std::atan2(pc, pa) * kRadDeg;
        } else {
            // So short an x axis has no usable direction, so the angle is taken from the y axis.
            pa = 0;
            pc = 0;
            prx = 90 - std::atan2(pd, pb) * kRadDeg;
        }
        const float rx = rotation + shearX - prx, ry = rotation + shearY - prx + 90;
        const float la = CosDeg(rx) * scaleXb, lb = CosDeg(ry) * scaleYb;
        const float lc = SinDeg(rx) * scaleXb, ld = SinDeg(ry) * scaleYb;
        bone.a = pa * la - pb * lc;
        bone.b = pa * lb - pb * ld;
        bone.c = pc * la + pd * lc;
        bone.d = pc * lb + pd * ld;
        break;
    }
    case SkTransformMode::NoScale:
    case SkTransformMode::NoScaleOrReflection: {
        // The bone's rotation goes through the parent's matrix first and only the resulting
        // direction is kept, scaled to length 1. That is why the local matrix below holds just
        // shear and scale.
        const float cosine = CosDeg(rotation), sine = SinDeg(rotation);
        float za = (pa * cosine + pb * sine) / sx, zc = (pc * cosine + pd * sine) / sy;
        float s = std::sqrt(za * za + zc * zc);
        // A direction of almost no length is left as it is, which avoids a division by zero; the
        // bone then collapses with its parent.
        if (s > 0.00001f) s = 1 / s;
        za *= s;
        zc *= s;
        s = std::sqrt(za * za + zc * zc);
        // NoScale keeps a parent's reflection by flipping the y axis. Flips that come from the
        // skeleton's own scale don't count, because the multiplication at the end brings them
        // back: with sy negative and an ordinary parent both sides are true and s stays positive.
        if (bone.data->mode == SkTransformMode::NoScale && ((pa * pd - pb * pc < 0) != ((sx < 0) != (sy < 0)))) s = -s;
        const float r = float(M_PI / 2) + std::atan2(zc, za);
        const float zb = std::cos(r) * s, zd = std::sin(r) * s;
        const float la = CosDeg(shearX) * scaleXb, lb = CosDeg(90 + shearY) * scaleYb;
        const float lc = SinDeg(shearX) * scaleXb, ld = SinDeg(90 + shearY) * scaleYb;
        bone.a = za * la + zb * lc;
        bone.b = za * lb + zb * ld;
        bone.c = zc * la + zd * lc;
        bone.d = zc * lb + zd * ld;
        break;
    }
    }
    // Only modes that left out the parent's matrix, or divided the skeleton's scale out of it, get
    // here. Normal bones and bones without a parent have returned already, as their matrices
    // contain that scale and would get it twice.
    bone.a *= sx;
    bone.b *= sx;
    bone.c *= sy;
    bone.d *= sy;
}

// Turns the bone (by its applied rotation) so that its x axis points along the world direction.
void SkSkeleton::PointBoneAt(SkBone& bone, float dirX, float dirY, float alpha)
{
    float pa, pb, pc, pd, px, py;
    RootFrame(&pa, &pb, &pc, &pd, &px, &py);
    if (bone.parent >= 0) {
        const SkBone& p = bones[size_t(bone.parent)];
        pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    }
    const float det = pa * pd - pb * pc;
    // A collapsed parent or a zero direction gives no angle, so the rotation stays as it was. Only
    // the applied rotation is ever changed here; the caller has to run UpdateBone to make it
    // visible.
    if (std::fabs(det) < 1e-9f || (dirX == 0 && dirY == 0)) return;
    // The direction in the parent's space; only its angle counts, so the inverse's scale by the
    // determinant reduces to its sign.
    const float sign = det < 0 ? -1.0f : 1.0f;
    const float lx = (dirX * pd - dirY * pb) * sign, ly = (dirY * pa - dirX * pc) * sign;
    // The x axis lies at rotation plus shearX, so the shear is taken off to get the rotation. A
    // negative x scale points the axis backwards, hence the half turn below.
    float target = SkAtan2(ly, lx) * kRadDeg - bone.ashearX;
    if (bone.ascaleX < 0) target += 180;
    bone.arotation += SkWrap180(target - bone.arotation) * alpha;
}

// Needs the target and the chain's bones placed already. Because it changes only applied values,
// which each update resets from the local ones, a partial mix does not build up from one update to
// the next.
void SkSkeleton::ApplyIk(const SkIkData& data, const SkIkState& state)
{
    if (state.mix == 0) return;
    const SkBone& target = bones[size_t(data.target)];
    SkBone& first = bones[size_t(data.bones[0])];
    if (data.bones.size() == 1) {
        PointBoneAt(first, target.worldX - first.worldX, target.worldY - first.worldY, state.mix);
        UpdateBone(first);
        return;
    }
    SkBone& child = bones[size_t(data.bones[1])];
    const float px = first.worldX, py = first.worldY;
    const float jx = child.worldX - px, jy = child.worldY - py;
    // Both lengths are measured in the world: the first from its bone's origin to the child's, the
    // second along the child's scaled length. Scale, and a child placed off the first bone's x
    // axis, are thus covered.
    const float l1 = std::sqrt(jx * jx + jy * jy);
    const float l2 = child.data->length * child.WorldScaleX();
    const float tx = target.worldX - px, ty = target.worldY - py;
    const float d = std::sqrt(tx * tx + ty * ty);
    // With the joint or the target on the first bone's origin there is no angle to solve, so the
    // first bone is left alone and only the child turns.
    if (l1 > 1e-6f && d > 1e-6f) {
        // Keeps the distance within what the two lengths can span, then applies the law of
        // cosines. For lengths 3 and 4, a target at 5 gives (9 + 25 - 16) / 30 = 0.6, about 53
        // degrees at the first bone; a target at 10 is cut to 7 and gives 1, a straight chain.
        const float reach = std::min(std::max(d, std::fabs(l1 - l2)), l1 + l2);
        float cosA = (l1 * l1 + reach * reach - l2 * l2) / (2 * l1 * reach);
        // Rounding can push the cosine just past 1, where acos would return NaN.
        cosA = std::min(1.0f, std::max(-1.0f, cosA));
        // The sign of bendDirection chooses the side of the line to the target on which the joint
        // lies.
        const float wanted = SkAtan2(ty, tx) + float(state.bendDirection) * std::acos(cosA);
        const float turn = wanted - SkAtan2(jy, jx);
        // Turn the parent's x axis in the world by the angle that brings the joint onto its place.
        const float axis = SkAtan2(first.c, first.a) + turn;
        float axisX, axisY;
        SkSinCos(axis, &axisY, &axisX);
        PointBoneAt(first, axisX, axisY, state.mix);
        UpdateBone(first);
        // Only the child's place is read before it turns.
        child.worldX = first.a * child.ax + first.b * child.ay + first.worldX;
        child.worldY = first.c * child.ax + first.d * child.ay + first.worldY;
    }
    // Aims from the child's new place, so this has to follow the first bone's turn.
    PointBoneAt(child, target.worldX - child.worldX, target.worldY - child.worldY, state.mix);
    UpdateBone(child);
}

void SkSkeleton::UpdateWorldTransform()
{
    // Every update starts again from the local pose, so constraint results of the update before
    // leave no trace in the applied values.
    for (SkBone& bone : bones) {
        bone.ax = bone.x, bone.ay = bone.y, bone.arotation = bone.rotation;
        bone.ascaleX = bone.scaleX, bone.ascaleY = bone.scaleY, bone.ashearX = bone.shearX, bone.ashearY = bone.shearY;
        bone.appliedStale = false;
    }
    // The steps run exactly in the order given, so it must put a parent before its children and a
    // constraint after the bones it reads. Bones below a constrained one follow it only if their
    // own steps come later.
    for (const SkUpdateStep& step : m_data->updateOrder) {
        const size_t i = size_t(step.index);
        switch (step.kind) {
        case SkStepKind::Bone:
            UpdateBone(bones[i]);
            break;
        case SkStepKind::Ik:
            ApplyIk(m_data->ik[i], ik[i]);
            break;
        case SkStepKind::Transform:
            ApplyTransform(m_data->transforms[i], transforms[i], m_data->keepApplied.data() + step.applied);
            break;
        case SkStepKind::Path:
            // All constraints share one keepApplied array, and step.applied is where this one's
            // flags begin. ApplyPath reads one flag for each of its bones, in their order.
            ApplyPath(m_data->paths[i], paths[i], m_data->keepApplied.data() + step.applied);
            break;
        }
    }
}

// Works on a copy: the stored bone stays stale, and another call works the values out again.
SkBone SkSkeleton::Applied(int32_t index) const
{
    SkBone bone = bones[size_t(index)];
    if (bone.appliedStale) UpdateAppliedTransform(bone);
    return bone;
}

// Finds the frame F for which the world matrix equals F times the local matrix, then takes the
// local values from F's inverse times the world matrix. Each mode's frame must mirror its case in
// UpdateBone, or a bone would not come back to the same place.
void SkSkeleton::UpdateAppliedTransform(SkBone& bone) const
{
    bone.appliedStale = false;
    // The frame the bone's local values are placed in, as UpdateBone places them for its mode.
    // The position is placed by the parent's whole transform whatever the mode.
    float pa, pb, pc, pd, px, py;
    RootFrame(&pa, &pb, &pc, &pd, &px, &py);
    const float sx = pa, sy = pd;
    if (bone.parent >= 0) {
        const SkBone& p = bones[size_t(bone.parent)];
        px = p.worldX, py = p.worldY;
        const float det = p.a * p.d - p.b * p.c;
        // A parent squashed flat cannot be inverted, so the applied values stay as they were,
        // though the flag is already cleared.
        if (std::fabs(det) < 1e-12f) return;
        const float dx = bone.worldX - px, dy = bone.worldY - py;
        bone.ax = (dx * p.d - dy * p.b) / det;
        bone.ay = (dy * p.a - dx * p.c) / det;
        switch (bone.data->mode) {
        case SkTransformMode::Normal:
            pa = p.a, pb = p.b, pc = p.c, pd = p.d;
            break;
        case SkTransformMode::OnlyTranslation:
            // The frame remains the root frame's scale, since this mode takes nothing but position
            // from the parent.
            break;
        case SkTransformMode::NoRotationOrReflection: {
            // The parent's scale without its rotation: S * [qa -qb; qc qd] * R(-prx).
            float qa = p.a, qc = p.c, qb, qd, prx;
            float s = qa * qa + qc * qc;
            if (s > 0.0001f) {
                s = std::fabs(p.a * p.d - p.b * p.c) / s;
                qa /= sx;
                qc /= sy;
                qb = qc * s;
                qd = qa * s;
                prx = std::atan2(qc, qa);
            } else {
                qa = 0, qc = 0, qb = p.b, qd = p.d;
                prx = float(M_PI / 2) - std::atan2(qd, qb);
            }
            // UpdateBone subtracts prx from the bone's rotation. That equals a separate turn by
            // -prx before the rotation, so the turn can be moved into the frame.
            const float cr = std::cos(-prx), sr = std::sin(-prx);
            const float ma = qa * cr - qb * sr, mb = -qa * sr - qb * cr;
            const float mc = qc * cr + qd * sr, md = -qc * sr + qd * cr;
            pa = sx * ma, pb = sx * mb, pc = sy * mc, pd = sy * md;
            break;
        }
        case SkTransformMode::NoScale:
        case SkTransformMode::NoScaleOrReflection: {
            // The parent's direction turned by the bone's rotation, as the pose builds it, with
            // that rotation taken back out. The rotation is the one whose direction the parent
            // carries onto the bone's x axis.
            const float ux = bone.a * p.d - bone.c * p.b, uy = bone.c * p.a - bone.a * p.c;
            // The parent's determinant is not divided out, so a reflected parent makes this angle
            // half a turn off. That does no harm: the half turn negates the direction and the
            // cosine and sine alike, and cancels in the products below. A bone whose x axis has no
            // length keeps its applied rotation.
            const float rotation = ux != 0 || uy != 0 ? std::atan2(uy, ux) * kRadDeg : bone.arotation;
            const float cosine = CosDeg(rotation), sine = SinDeg(rotation);
            float za = (p.a * cosine + p.b * sine) / sx, zc = (p.c * cosine + p.d * sine) / sy;
            float s = std::sqrt(za * za + zc * zc);
            if (s > 0.00001f) s = 1 / s;
            za *= s;
            zc *= s;
            s = std::sqrt(za * za + zc * zc);
            if (bone.data->mode == SkTransformMode::NoScale && ((p.a * p.d - p.b * p.c < 0) != ((sx < 0) != (sy < 0))))
                s = -s;
            const float r = float(M_PI / 2) + std::atan2(zc, za);
            const float zb = std::cos(r) * s, zd = std::sin(r) * s;
            pa = sx * (za * cosine - zb * sine), pb = sx * (za * sine + zb * cosine);
            pc = sy * (zc * cosine - zd * sine), pd = sy * (zc * sine + zd * cosine);
            break;
        }
        }
    }
    const float det = pa * pd - pb * pc;
    if (std::fabs(det) < 1e-12f) return;
    const float inv = 1 / det;
    // Bones with a parent got their position above, through the parent's whole matrix rather than
    // the mode's frame.
    if (bone.parent < 0) {
        const float dx = bone.worldX - px, dy = bone.worldY - py;
        bone.ax = (dx * pd - dy * pb) * inv;
        bone.ay = (dy * pa - dx * pc) * inv;
    }
    // The local matrix is the frame's inverse times the world matrix.
    const float ia = pd * inv, ib = -pb * inv, ic = -pc * inv, id = pa * inv;
    const float ra = ia * bone.a + ib * bone.c, rb = ia * bone.b + ib * bone.d;
    const float rc = ic * bone.a + id * bone.c, rd = ic * bone.b + id * bone.d;
    // Four matrix numbers cannot settle five values, so shearX is fixed at 0 and the others absorb
    // it. With unit scales, rotation 20 and shearX 10 come back as rotation 30 and shearY -10: the
    // axes are still at 30 and 110 degrees.
    bone.ashearX = 0;
    bone.ascaleX = std::sqrt(ra * ra + rc * rc);
    if (bone.ascaleX > 0.0001f) {
        // A reflected local matrix keeps its y scale negative and its shear within a quarter turn.
        const float localDet = ra * rd - rb * rc, sign = localDet < 0 ? -1.0f : 1.0f;
        bone.arotation = std::atan2(rc, ra) * kRadDeg;
        bone.ascaleY = sign * std::sqrt(rb * rb + rd * rd);
        bone.ashearY = std::atan2(-(ra * rb + rc * rd) * sign, localDet * sign) * kRadDeg;
    } else {
        bone.ascaleX = 0;
        bone.ascaleY = std::sqrt(rb * rb + rd * rd);
        bone.ashearY = 0;
        bone.arotation = 90 - std::atan2(rd, rb) * kRadDeg;
    }
}

void SkSkeleton::PointWorld(const SkAttachment& point, const SkBone& bone, float* wx, float* wy, float* degrees) const
{
    *wx = point.x * bone.a + point.y * bone.b + bone.worldX;
    *wy = point.x * bone.c + point.y * bone.d + bone.worldY;
    // The point's direction goes through the matrix without the position, so mirroring and uneven
    // scale change the angle: with a = 1, d = -1 and b = c = 0, a rotation of 30 comes out as -30.
    const float cosine = CosDeg(point.rotation), sine = SinDeg(point.rotation);
    *degrees = std::atan2(cosine * bone.c + sine * bone.d, cosine * bone.a + sine * bone.b) * kRadDeg;
}

// Stride counts floats from one corner to the next, so out needs room for 3 * stride + 2 floats;
// whatever lies between the pairs is left untouched.
void SkSkeleton::RegionWorldVertices(const SkAttachment& region, const SkBone& bone, float* out, int32_t stride) const
{
    for (int k = 0; k < 4; ++k) {
        const float ox = region.offset[k * 2], oy = region.offset[k * 2 + 1];
        out[k * stride] = ox * bone.a + oy * bone.b + bone.worldX;
        out[k * stride + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

// Start and count are in floats, two to a vertex, so the second vertex starts at 2. Stride is in
// floats too, and writing begins at out[0] whatever start is.
void SkSkeleton::VertexWorldVertices(const SkAttachment& a, const SkSlot& slot, int32_t start, int32_t count,
                                     float* out, int32_t stride) const
{
    const std::vector<float>& deform = slot.deform;
    const SkBone& bone = bones[size_t(slot.data->bone)];
    if (a.bones.empty()) {
        // Without weights the deform holds whole positions and replaces the vertices, while the
        // weighted branch adds it as offsets. A deform of the wrong size is ignored in both.
        const std::vector<float>& v = deform.size() == a.vertices.size() ? deform : a.vertices;
        for (int32_t i = start, w = 0; i < start + count && size_t(i) + 1 < v.size(); i += 2, w += stride) {
            out[w] = v[size_t(i)] * bone.a + v[size_t(i) + 1] * bone.b + bone.worldX;
            out[w + 1] = v[size_t(i)] * bone.c + v[size_t(i) + 1] * bone.d + bone.worldY;
        }
        return;
    }
    const bool deformed = deform.size() == a.vertices.size() / 3 * 2;
    // The bones array holds, for each vertex, a count followed by that many bone indices. Each
    // index has three floats in vertices (x, y, weight) and two in the deform, so three cursors
    // must move together.
    size_t b = 0, vi = 0, f = 0;
    // Skip the weighted entries of the vertices before start.
    for (int32_t i = 0; i < start; i += 2) {
        // For bones 2, 0, 1, 1, 3 and start 4, the first vertex moves the cursors to 3, 6 and 4,
        // the second to 5, 9 and 6.
        const int32_t n = a.bones[b];
        b += size_t(n) + 1;
        vi += size_t(n) * 3;
        f += size_t(n) * 2;
    }
    for (int32_t i = start, w = 0; i < start + count && b < a.bones.size(); i += 2, w += stride) {
        float wx = 0, wy = 0;
        const int32_t n = a.bones[b++];
        for (int32_t k = 0; k < n; ++k, ++b, vi += 3, f += 2) {
            const SkBone& bb = bones[size_t(a.bones[b])];
            float vx = a.vertices[vi], vy = a.vertices[vi + 1];
            const float weight = a.vertices[vi + 2];
            if (deformed) vx += deform[f], vy += deform[f + 1];
            // Each bone places the vertex from its own local position, and the weighted places are
            // summed. The weights are used as given, so they must add up to 1 for the vertex to
            // land among those places.
            wx += (vx * bb.a + vy * bb.b + bb.worldX) * weight;
            wy += (vx * bb.c + vy * bb.d + bb.worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}
