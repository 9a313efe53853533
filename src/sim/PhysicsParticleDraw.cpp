/*
 * Draws the matching particles as textured quads in three stages. It first resolves the sprite
 * frame to a texture page entry and leaves quietly if any part is missing, then works out six
 * corner offsets and texture coordinates once, since all particles share them. Last it walks the
 * particles and writes those corners around each position, batch by batch.
 */
#include "sim/PhysicsParticleDraw.h"

#include <algorithm>
#include <cmath>

#include "gfx/QuadVertex.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/data/format/TextureFormat.h"
#include "sim/PhysicsWorld.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"

namespace {

// Used by both the counting pass and the writing pass. The two must agree, because the writing
// loop stops by count and not at the end of the array.
bool Matches(const PhysicsParticles& p, size_t i, uint32_t mask, int32_t category)
{
    const uint32_t flags = p.m_flags[i];
    return (flags == 0 || (flags & mask) != 0) && (category == 0 || p.m_userData[i] == category);
}

// Alpha is clamped before the cast, as converting an out-of-range float to an integer is
// undefined; NaN ends as 0. An alpha of 0.5 gives 127.5, cut to 127, in the top byte.
uint32_t LookColour(const PhysicsParticleLook& look)
{
    const float scaled = look.alpha * 255.0f;
    const uint32_t alpha = scaled >= 255.0f ? 255u : scaled > 0.0f ? uint32_t(scaled) : 0u;
    return (uint32_t(look.colour) & 0xFFFFFFu) | (alpha << 24);
}

} // namespace

void PhysicsParticle_Draw(const CPhysicsWorld* world, uint32_t mask, int32_t category, int32_t spriteIndex,
                          int32_t subimage, const PhysicsParticleLook* look)
{
    if (!Sprite_Exists(spriteIndex)) return;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    const int32_t frames = sprite->m_frameCount;
    if (frames < 1 || sprite->m_entries.empty()) return;
    int32_t frame = subimage % frames;
    // The remainder keeps the sign of subimage: with 4 frames, -1 becomes 3, while 9 is already 1.
    if (frame < 0) frame += frames;
    if (size_t(frame) >= sprite->m_entries.size() || sprite->m_entries[size_t(frame)] == nullptr) return;
    const TexturePageEntry& entry = *sprite->m_entries[size_t(frame)];
    const TexturePage* page = TexturePage_Get(entry.page, false, false, false, true);
    if (page == nullptr || page->texture == nullptr) return;
    const PhysicsParticles& p = world->m_particles;
    const size_t count = size_t(p.Count());
    int32_t matching = 0;
    // Counted first because vertices are allocated by exact number before they are filled.
    for (size_t i = 0; i < count; ++i) matching += Matches(p, i, mask, category) ? 1 : 0;
    if (matching == 0) return;

    const float width = entry.cropWidth != 0 ? float(entry.cropWidth) : 1.0f;
    const float height = entry.cropHeight != 0 ? float(entry.cropHeight) : 1.0f;
    float left, top, right, bottom;
    uint32_t colour = 0;
    bool turn = false;
    float c = 1.0f, s = 0.0f;
    if (look == nullptr) {
        left = float(entry.targetX - sprite->m_originX);
        top = float(entry.targetY - sprite->m_originY);
        right = left + width;
        bottom = top + height;
    } else {
        // With origin 16, target 4, width 10 and scale 2, left is -24 and right -4. A negative
        // scale swaps the sides and mirrors the frame.
        left = -float(sprite->m_originX - entry.targetX) * look->xscale;
        top = -float(sprite->m_originY - entry.targetY) * look->yscale;
        right = left + width * look->xscale;
        bottom = top + height * look->yscale;
        colour = LookColour(*look);
        turn = std::fabs(look->angle) >= 0.001f;
        c = std::cos(look->angle);
        s = std::sin(look->angle);
    }
    // Corners top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    const float dx[6] = {left, right, right, right, left, left};
    const float dy[6] = {top, top, bottom, bottom, bottom, top};
    const float uL = float(entry.sourceX) * page->texelWidth;
    const float uR = float(entry.sourceX + entry.sourceWidth) * page->texelWidth;
    const float vT = float(entry.sourceY) * page->texelHeight;
    const float vB = float(entry.sourceY + entry.sourceHeight) * page->texelHeight;
    const float u[6] = {uL, uR, uR, uR, uL, uL};
    const float v[6] = {vT, vT, vB, vB, vB, vT};
    float ox[6], oy[6];
    for (int k = 0; k < 6; ++k) {
        // Screen y points down, so at 90 degrees the offset (1, 0) becomes (0, -1), which is up.
        ox[k] = turn ? dx[k] * c + dy[k] * s : dx[k];
        oy[k] = turn ? -dx[k] * s + dy[k] * c : dy[k];
    }
    const float z = GR_GetDrawDepth();
    const float inverseScale = 1.0f / world->m_scale;
    // A limit of 1000 vertices gives 166 quads, so 400 particles go out as 166, 166 and 68.
    const int32_t perBatch = GR_VB_GetMaxBatchVertices() / 6;
    size_t next = 0;
    while (matching > 0) {
        const int32_t batch = std::min(matching, perBatch);
        auto* out = static_cast<uint8_t*>(
            GR_VB_AllocVerts(ePrimTriangleList, page->texture, kQuadVertexBytes, batch * 6));
        if (out == nullptr) return;
        // next is not reset between batches, so each one resumes where the last stopped.
        for (int32_t written = 0; written < batch; ++next) {
            if (!Matches(p, next, mask, category)) continue;
            const float px = p.m_position[next].x * inverseScale, py = p.m_position[next].y * inverseScale;
            const uint32_t own = look == nullptr ? p.m_colour[next] : colour;
            for (int k = 0; k < 6; ++k)
                QuadVertex_Write(out + k * kQuadVertexBytes, px + ox[k], py + oy[k], z, own, u[k], v[k]);
            out += 6 * kQuadVertexBytes;
            ++written;
        }
        matching -= batch;
    }
}
