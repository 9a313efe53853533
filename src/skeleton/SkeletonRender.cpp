// Skeleton rendering: a posed skeleton drawn slot by slot through the vertex batch, and the
// entry points that pose and draw (an instance's sprite, draw_skeleton and its kin, bounds).
#include "skeleton/SkeletonRender.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Convert.h"
#include "gfx/NativeShader.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "skeleton/SkAnimationState.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkBounds.h"
#include "skeleton/SkClipper.h"
#include "skeleton/SkData.h"
#include "skeleton/SkSkeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonSprite.h"
#include "skeleton/VectorSprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/TexturePage.h"

namespace {

// Both the size asked of the batch per vertex and the step between writes, so it has to match the
// layout QuadVertex_Write fills.
constexpr uint32_t kVertexBytes = 24;
// Splits a region's four corners into triangles 0-1-2 and 2-3-0, which share the diagonal from
// corner 0 to corner 2.
constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};

// Read by SkeletonRender_Render on each call; while false, the render leaves the blend states as
// the caller set them.
bool s_blendModes = false;
// The shared world-vertex scratch; only grows.
std::vector<float> s_scratch;

// Remembers the last tint sent to the current shader, so that slots with equal tints stay in one
// batch. A handle of -1 means the shader has no such uniform, and changed forces an upload after a
// shader switch even when the values match.
struct TintCache {
    NativeShader* shader = nullptr;
    int handle = -1;
    float values[4] = {-1, -1, -1, -1};
    bool changed = false;
};
TintCache s_tint;

// Source and destination blend factors per blend mode, premultiplied and not.
const uint32_t kBlend[4][2][2] = {
    {{5, 6}, {2, 6}}, // normal
    {{5, 2}, {2, 2}}, // additive
    {{9, 6}, {9, 6}}, // multiply
    {{2, 4}, {2, 4}}, // screen
};

// Makes room for at least this many floats, rounded up to a power of two and never below 8: a
// request for 20 gives 32. Resizing can move the buffer, so take s_scratch.data() only after this
// call.
void Grow(size_t floats)
{
    if (s_scratch.size() < floats) s_scratch.resize(std::max<size_t>(8, std::bit_ceil(floats)));
}

// Scales 0..1 to a byte and keeps the low eight bits only, so 1.0 gives 255 while 2.0 gives 510,
// stored as 254.
uint8_t Channel(float v)
{
    return uint8_t(uint32_t(Convert_ClampToInt64(v * 255.0f)) & 0xFF);
}

} // namespace

void SkeletonRender_SetBlendModes(bool enabled)
{
    s_blendModes = enabled;
}

bool SkeletonRender_BlendModes()
{
    return s_blendModes;
}

void SkeletonRender_Reset()
{
    // The vector sprites' drawing settings go back to their start too.
    VectorDraw_Settings() = {};
    s_blendModes = false;
    // Forgetting the shader pointer makes the next shader look its uniform up again, even if it
    // sits at the same address as the old one.
    s_tint = TintCache{};
}

// Expects a skeleton that is already posed: it walks the draw order, works out colour, geometry
// and texture page for each slot, clips if needed and writes plain triangles to the batch. World
// vertices go to one shared scratch buffer, so each slot must be written out before the next is
// computed.
void SkeletonRender_Render(const CSkeletonSprite& sprite, SkSkeleton& skeleton, uint32_t colour, float alpha)
{
    RenderStateManager& states = g_RenderStateManager;
    uint32_t saved[4] = {};
    const int ids[4] = {eRS_SrcBlend, eRS_DestBlend, eRS_SrcBlendAlpha, eRS_DestBlendAlpha};
    // Saved only when this call will change them; the matching restore at the end tests the same
    // flag.
    if (s_blendModes)
        for (int i = 0; i < 4; ++i) saved[i] = states.GetRenderState(uint32_t(ids[i]));
    // Red is in the low byte: 0x0000FF gives dr 1, dg 0 and db 0.
    const float dr = float(colour & 0xFF) / 255.0f, dg = float((colour >> 8) & 0xFF) / 255.0f,
                db = float((colour >> 16) & 0xFF) / 255.0f;
    NativeShader* shader = Shader_GetCurrent();
    // The uniform is looked up by name only when the shader differs from the last one seen, not
    // for every slot or skeleton.
    if (shader != s_tint.shader) {
        s_tint.shader = shader;
        s_tint.changed = true;
        s_tint.handle = shader != nullptr ? Shader_GetUniform(Shader_GetCurrentIndex(), "tw_SpineTintBlackColour") : -1;
    }
    const float depth = GR_GetDrawDepth();
    SkClipper* clipper = nullptr;
    for (int32_t index : skeleton.drawOrder) {
        SkSlot& slot = skeleton.slots[size_t(index)];
        const SkAttachment* a = slot.attachment;
        if (a == nullptr) continue;
        if (s_blendModes) {
            const uint32_t mode = uint32_t(slot.data->blend);
            // The unsigned cast turns a negative mode into a large number, so one test catches
            // everything outside the table; such modes use the normal row, not premultiplied.
            const uint32_t* f = mode < 4 ? kBlend[mode][sprite.IsPremultiplied() ? 1 : 0] : kBlend[0][0];
            states.SetRenderState(eRS_SrcBlend, f[0]);
            states.SetRenderState(eRS_SrcBlendAlpha, f[0]);
            states.SetRenderState(eRS_DestBlend, f[1]);
            states.SetRenderState(eRS_DestBlendAlpha, f[1]);
        }
        // Other kinds take a default SkColour here in place of the attachment's own.
        const bool coloured = a->kind == SkAttachmentKind::Region || a->kind == SkAttachmentKind::Mesh;
        const SkColour ac = coloured ? a->colour : SkColour{};
        const SkColour& sc = slot.colour;
        const SkColour& kc = skeleton.colour;
        // Each channel is the product of skeleton, slot, attachment and draw colour, packed with
        // red lowest and alpha highest.
        const uint32_t vertexColour = uint32_t(Channel(kc.r * sc.r * ac.r * dr)) |
                                      uint32_t(Channel(kc.g * sc.g * ac.g * dg)) << 8 |
                                      uint32_t(Channel(kc.b * sc.b * ac.b * db)) << 16 |
                                      uint32_t(Channel(kc.a * sc.a * ac.a * alpha)) << 24;
        if (s_tint.shader != nullptr && s_tint.handle >= 0) {
            // A slot without a dark colour sends black. The fourth value sent is the draw alpha,
            // not the dark colour's own.
            const SkColour dark = slot.data->hasDark ? slot.dark : SkColour{0, 0, 0, 1};
            const float values[4] = {dark.r * dr, dark.g * dg, dark.b * db, alpha};
            if (s_tint.changed || std::memcmp(values, s_tint.values, sizeof values) != 0) {
                // Vertices already batched belong to slots with the earlier tint, so they must go
                // out before the uniform changes.
                GR_VB_Flush();
                Shader_SetUniformFArray(s_tint.handle, 4, values);
                std::memcpy(s_tint.values, values, sizeof values);
                s_tint.changed = false;
            }
        }
        const float* vertices = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int32_t vertexFloats = 0, indexCount = 0;
        int32_t texturePage = -1;
        if (a->kind == SkAttachmentKind::Region) {
            Grow(8);
            skeleton.RegionWorldVertices(*a, skeleton.bones[size_t(slot.data->bone)], s_scratch.data(), 2);
            vertices = s_scratch.data();
            uvs = a->uvs4;
            indices = kQuad;
            vertexFloats = 8;
            indexCount = 6;
        } else if (a->kind == SkAttachmentKind::Mesh) {
            // worldVerticesLength counts floats, two per vertex, so a mesh of 10 vertices asks for
            // 20.
            Grow(size_t(a->worldVerticesLength));
            skeleton.VertexWorldVertices(*a, slot, 0, a->worldVerticesLength, s_scratch.data(), 2);
            vertices = s_scratch.data();
            uvs = a->uvs.data();
            indices = a->triangles.data();
            vertexFloats = a->worldVerticesLength;
            indexCount = int32_t(a->triangles.size());
        } else if (a->kind == SkAttachmentKind::Clipping) {
            clipper = sprite.Clipper();
            clipper->ClipStart(skeleton, slot, *a);
            // A clipping attachment draws nothing itself. Skipping the rest of the loop also skips
            // ClipEnd, so the clip is not closed by the slot that opened it.
            continue;
        }
        // A page set on the attachment itself wins over the page of its atlas region. With
        // neither, texturePage stays -1 and the slot is not drawn.
        if (a->texturePage >= 0) {
            texturePage = a->texturePage;
        } else if (a->region != nullptr && sprite.Atlas() != nullptr &&
                   size_t(a->region->page) < sprite.Atlas()->pages.size()) {
            texturePage = sprite.Atlas()->pages[size_t(a->region->page)].texturePage;
        }
        // The clipper belongs to the sprite, not to this call, so a clip may be active without
        // having been started in this loop.
        if (clipper == nullptr && sprite.Clipper()->IsClipping()) clipper = sprite.Clipper();
        // Kinds that are neither region nor mesh still have zero floats here and pass by.
        // Otherwise the clipper's arrays replace all three pointers and both counts together,
        // since the new indices fit only the new vertices.
        if (clipper != nullptr && clipper->IsClipping() && vertexFloats > 0) {
            clipper->ClipTriangles(vertices, vertexFloats, indices, indexCount, uvs);
            vertices = clipper->clippedVertices.data();
            uvs = clipper->clippedUvs.data();
            indices = clipper->clippedTriangles.data();
            vertexFloats = int32_t(clipper->clippedVertices.size());
            indexCount = int32_t(clipper->clippedTriangles.size());
        }
        TexturePage* page = texturePage >= 0 ? TexturePage_Get(texturePage, true, false, false, false) : nullptr;
        if (vertexFloats > 0 && indexCount > 0 && page != nullptr && page->texture != nullptr) {
            // The list is not indexed: each index becomes a full vertex, so an unclipped region
            // takes 6 vertices, or 144 bytes.
            auto* out = static_cast<uint8_t*>(
                GR_VB_AllocVerts(ePrimTriangleList, page->texture, kVertexBytes, indexCount));
            for (int32_t i = 0; out != nullptr && i < indexCount; ++i, out += kVertexBytes) {
                // Positions and texture coordinates are both x, y pairs under the same vertex
                // number: index 3 reads floats 6 and 7 of each.
                const int32_t k = indices[i];
                QuadVertex_Write(out, vertices[k * 2], vertices[k * 2 + 1], depth, vertexColour, uvs[k * 2],
                                 uvs[k * 2 + 1]);
            }
        }
        // Comes after the slot's triangles are written, so a clip that ends at this slot still
        // covers it.
        if (clipper != nullptr) clipper->ClipEnd(index);
    }
    // Closes a clip still open after the last slot, so it does not carry over into the sprite's
    // next draw.
    if (clipper != nullptr) clipper->ClipEnd2();
    if (s_blendModes)
        for (int i = 0; i < 4; ++i) states.SetRenderState(ids[i], saved[i]);
}

void CSkeletonSprite::Draw(const CSprite& sprite, float frame, float x, float y, float xscale, float yscale,
                           float angle, uint32_t colour, float alpha) const
{
    (void)sprite;
    CSkeletonInstance::DrawForInstance(this, frame, x, y, xscale, yscale, angle, colour, alpha);
}

// Uses the drawing instance's own state when it has one, keeping its tracks, skin and attachments.
// Otherwise it draws through a temporary state with no named animation or skin.
void CSkeletonInstance::DrawForInstance(const CSkeletonSprite* sprite, float frame, float x, float y, float xscale,
                                        float yscale, float angle, uint32_t colour, float alpha)
{
    if (Draw_CurrentInstance != nullptr) {
        CSkeletonInstance* state = SkeletonWorld_Hooks().skeletonOf(Draw_CurrentInstance);
        if (state != nullptr) {
            SkBone_SetYDown(true);
            if (state->m_skeleton == nullptr) return;
            // The instance is passed on here, while the other drawing paths in this file give
            // Update null.
            state->Update(frame, x, y, xscale, yscale, angle, Draw_CurrentInstance, nullptr);
            SkeletonRender_Render(*sprite, *state->m_skeleton, colour, alpha);
            if (state->drawCollision) state->DrawBounds();
            return;
        }
    }
    Draw(sprite, nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
}

// With an instance that has a skeleton state, the animation and skin set here stay on that state
// after the draw; otherwise they go to a temporary that dies on return.
void CSkeletonInstance::Draw(const CSkeletonSprite* sprite, const char* animation, const char* skin, float frame,
                             float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
                             CInstance* instance)
{
    SkBone_SetYDown(true);
    CSkeletonInstance* own = instance != nullptr ? SkeletonWorld_Hooks().skeletonOf(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (own == nullptr) {
        temporary = std::make_unique<CSkeletonInstance>(sprite);
        own = temporary.get();
    }
    const SkAnimation* before = own->m_track0;
    // A name already on track 0 is not set again; a null name always goes through SetAnimation.
    // The skin test below works the same way.
    if (animation == nullptr || own->GetTrackAnimationName(0) != animation) own->SetAnimation(animation, true, nullptr);
    if (skin == nullptr || own->GetSkinName() != skin) own->SetSkinNamed(skin);
    // Compares the animation itself, so setting the same one again does not mark the state dirty.
    if (own->m_track0 != before) own->dirty = true;
    own->Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (own->m_skeleton != nullptr) SkeletonRender_Render(*sprite, *own->m_skeleton, colour, alpha);
}

void CSkeletonInstance::DrawTime(const CSkeletonSprite* sprite, const char* animation, const char* skin, float time,
                                 float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                                 float alpha)
{
    SkBone_SetYDown(true);
    CSkeletonInstance state(sprite);
    state.SetAnimation(animation, true, nullptr);
    // A null skin is compared with the current name, which always matches, so the state keeps the
    // skin it started with.
    if (state.GetSkinName() != (skin != nullptr ? std::string(skin) : state.GetSkinName())) state.SetSkinNamed(skin);
    const float duration = state.m_track0 != nullptr ? state.m_track0->duration : 0.0f;
    const float n = duration * SkeletonInstance_FramesPerSecond(nullptr);
    // Rounds the time to the nearest whole frame. With a duration of 2 seconds at 30 frames per
    // second n is 60, and a time of 0.5 gives floor(15.5), frame 15. The duration test avoids
    // dividing by zero when no animation is set.
    const float frame = duration > 0 ? std::floor(time / duration * n + 0.5f) : 0.0f;
    state.Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (state.m_skeleton != nullptr) SkeletonRender_Render(*sprite, *state.m_skeleton, colour, alpha);
}

// Draws the source's look with another animation and skin, working on a copy so the source's own
// pose and tracks stay as they were.
void CSkeletonInstance::DrawInstance(const CSkeletonSprite* sprite, const CSkeletonInstance& source,
                                     const char* animation, const char* skin, float frame, float x, float y,
                                     float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    SkBone_SetYDown(true);
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(source);
    copy.SetAnimation(animation, true, nullptr);
    copy.DropSkinObject();
    if (copy.m_skeleton != nullptr && copy.m_data != nullptr) {
        // A null skin asks for the data's default one. An unknown name finds nothing, and the
        // copy's skin is then left alone.
        const SkSkin* wanted = skin != nullptr ? copy.m_data->FindSkin(skin) : copy.m_data->defaultSkin;
        if (wanted != nullptr && !wanted->name.empty() && copy.GetSkinName() != wanted->name) {
            copy.m_skeleton->SetSkin(wanted);
            // Must follow SetSkin, so that the setup attachments are looked up in the new skin.
            copy.m_skeleton->SetSlotsToSetupPose();
        }
    }
    copy.Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (source.m_skeleton != nullptr && copy.m_skeleton != nullptr) {
        // Runs after Update so that the pose cannot undo it. Slots empty in the source are emptied
        // in the copy, and slots wearing a run-time attachment get the copy's own one of that
        // name, owned by m_created. Slots with other attachments keep what the pose gave them.
        for (const SkSlot& slot : source.m_skeleton->slots) {
            if (slot.attachment == nullptr) {
                const int32_t index = copy.m_skeleton->FindSlot(slot.data->name);
                if (index >= 0) copy.m_skeleton->SetAttachment(index, nullptr);
                continue;
            }
            for (const Created& c : copy.m_created)
                if (c.attachment->name == slot.attachment->name) {
                    const int32_t index = copy.m_skeleton->FindSlot(slot.data->name);
                    if (index >= 0) copy.m_skeleton->SetAttachment(index, c.attachment.get());
                }
        }
        SkeletonRender_Render(*sprite, *copy.m_skeleton, colour, alpha);
    }
}

void CSkeletonInstance::DrawCollision(const CSkeletonSprite* sprite, const char* animation, float frame, float x,
                                      float y, float xscale, float yscale, float angle, const CSprite* framesOf)
{
    SkBone_SetYDown(true);
    CSkeletonInstance state(sprite);
    state.SetAnimation(animation, true, nullptr);
    // framesOf is handed to Update as its sprite, where the other drawing paths pass null.
    state.Update(frame, x, y, xscale, yscale, angle, nullptr, framesOf);
    state.DrawBounds();
}

// Draws the polygons of the last pose, so Update must have run for the wanted transform.
void CSkeletonInstance::DrawBounds() const
{
    if (m_bounds == nullptr) return;
    const SkBounds& b = *m_bounds;
    auto line = [](float x1, float y1, float x2, float y2) { SkeletonWorld_Hooks().drawLine(x1, y1, x2, y2); };
    // Without polygons there is no box to show, and the limits are not read.
    if (!b.polygons.empty()) {
        line(b.minX, b.minY, b.minX, b.maxY);
        line(b.minX, b.maxY, b.maxX, b.maxY);
        line(b.maxX, b.maxY, b.maxX, b.minY);
        line(b.maxX, b.minY, b.minX, b.minY);
    }
    for (const std::vector<float>& p : b.polygons) {
        const size_t n = p.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            // Wraps the last point to the first to close the outline: 6 floats make 3 points, and
            // point 2 joins point 0. An empty polygon never enters the loop, so the remainder is
            // never taken by zero.
            const size_t j = (k + 1) % n;
            line(p[k * 2], p[k * 2 + 1], p[j * 2], p[j * 2 + 1]);
        }
    }
}
