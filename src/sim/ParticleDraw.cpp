/*
 * Draws particle systems and keeps the textures for the built-in particle shapes. Drawing a system
 * automatically, by depth or on request ends in ParticleSystem_Draw, which walks the particles in
 * the system's order. Each is shown as its type's sprite, else as the game's own image for the
 * shape, else as the built-in texture. Both kinds of shape image sit in one shared record that the
 * create and bind functions have to fill first; an empty slot draws nothing. The two depth queries
 * let a caller visit the depths in use from highest to lowest.
 */
#include "sim/ParticleDraw.h"

#include <cmath>

#include "gfx/QuadVertex.h"
#include "gfx/RenderState.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sim/ParticleRecords.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"
#include "sim/SimMath.h"
#include "sprite/BuiltinImages.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturedQuad.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr int kBlendNormal = 0, kBlendAdditive = 1;
// Built-in image s + 1 is shape s.
constexpr int kFirstShapeImage = 1;
// 2 to the 31st: a truncated centre must fit a signed 32-bit integer.
constexpr double kCentreLimit = 2147483648.0;

// The position in this list is the shape number, so its order must match that of the built-in
// images.
const char* const kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow"};

struct ShapeTextures {
    // Created and freed by this code.
    Texture* builtin[kParticleShapeCount] = {};
    // Borrowed from the embedded images and never freed here; null when the game has no image of
    // that name.
    TexturePageEntry* game[kParticleShapeCount] = {};
};

ShapeTextures& Shapes()
{
    // Built on the first call, so it does not depend on the order in which other globals are set
    // up.
    static ShapeTextures shapes;
    return shapes;
}

uint32_t AlphaByte(float alpha)
{
    const float scaled = alpha * 255.0f;
    // Written as a negation so that a value that is not a number also gives 0; converting it to an
    // integer would be undefined. An alpha of 0.5 gives 127.
    if (!(scaled > 0)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint32_t(scaled);
}

// Truncated toward zero; false when the value is not finite or lies beyond the 32-bit range.
bool WholeCentre(float value, float* out)
{
    if (!std::isfinite(value) || std::fabs(double(value)) >= kCentreLimit) return false;
    *out = std::trunc(value);
    return true;
}

// One shape particle: a 64 x 64 square scaled and turned about its centre, as six vertices.
void DrawShape(Texture* texture, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha)
{
    float cx = 0, cy = 0;
    // Only this particle is left out; the caller goes on with the next.
    if (!WholeCentre(x, &cx) || !WholeCentre(y, &cy)) return;
    // At scale 1 the corners run from -32 to 32. A negative scale swaps the sides and so mirrors
    // the image.
    const float left = -32.0f * xscale, right = left + 64.0f * xscale;
    const float top = -32.0f * yscale, bottom = top + 64.0f * yscale;
    const float dx[4] = {left, right, right, left}, dy[4] = {top, top, bottom, bottom};
    float px[4], py[4];
    if (std::fabs(angle) < 0.0001f) {
        for (int i = 0; i < 4; ++i) {
            px[i] = cx + dx[i];
            py[i] = cy + dy[i];
        }
    } else {
        const float a = angle * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < 4; ++i) {
            // A positive angle turns counter-clockwise on a screen whose y points down: at 90
            // degrees the corner offset (32, 0) becomes (0, -32), above the centre.
            px[i] = cx + c * dx[i] + s * dy[i];
            py[i] = cy - s * dx[i] + c * dy[i];
        }
    }
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, texture, kQuadVertexBytes, 6));
    if (out == nullptr) return;
    // The particle's alpha replaces whatever the colour held in its top byte.
    const uint32_t c = (colour & 0xFFFFFFu) | (AlphaByte(alpha) << 24);
    const float z = GR_GetDrawDepth();
    // Top-left, top-right, bottom-right, then bottom-right, bottom-left, top-left.
    static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    for (int i = 0; i < 6; ++i) {
        const int k = kCorner[i];
        QuadVertex_Write(out + i * kQuadVertexBytes, px[k], py[k], z, c, kU[k], kV[k]);
    }
}

// The sprite frame a particle shows; count is at least 1. The stretched frame's product is taken
// in 64 bits, as a frame count times a long life passes the 32-bit range.
int32_t SpriteFrame(const ParticleType& type, const Particle& p, int32_t count)
{
    // With stretch the frames run once over the life: 8 frames, lifetime 40 and age 10 add 8 * 10
    // / 40 = 2. Without it the frame advances by one per unit of age. The caller has already ruled
    // out a lifetime below 1, so the division holds.
    int64_t frame = p.frameOffset;
    if (type.animate) {
        if (type.stretch)
            frame += int64_t(count) * p.age / p.lifetime;
        else
            frame += p.age;
    }
    frame %= count;
    // The remainder keeps the sign: -1 with 8 frames stays -1 and becomes 7 here.
    if (frame < 0) frame += count;
    return int32_t(frame);
}

void DrawOrdered(const ParticleSystem& record)
{
    // The end index is not drawn, which is why the backward walk ends at -1. For an empty system
    // both walks start at their end.
    if (record.oldToNew)
        ParticleSystem_Draw(record, 0, record.count, 1);
    else
        ParticleSystem_Draw(record, record.count - 1, -1, -1);
}

int32_t SystemSlots()
{
    int32_t last = -1, slots = 0;
    ParticleSystem_CountInUse(last, slots);
    return slots;
}

} // namespace

void Particle_CreateShapeTextures()
{
    ShapeTextures& shapes = Shapes();
    // Only empty slots are filled, so a second call does not lose textures already made.
    for (int s = 0; s < kParticleShapeCount; ++s)
        if (shapes.builtin[s] == nullptr) shapes.builtin[s] = BuiltinImages_CreateTexture(kFirstShapeImage + s);
}

void Particle_FreeShapeTextures()
{
    // Taken by reference, so the slot itself is cleared and a later create call fills it again.
    for (Texture*& texture : Shapes().builtin) {
        if (texture != nullptr) GR_Texture_Free(texture);
        texture = nullptr;
    }
}

void Particle_BindShapeTextures()
{
    // Every slot is written, null included, so no image from an earlier binding stays behind.
    for (int s = 0; s < kParticleShapeCount; ++s) {
        EmbeddedImage* image = EmbeddedImage_Find(kShapeNames[s], true);
        Shapes().game[s] = image != nullptr ? image->entry : nullptr;
    }
}

Texture* Particle_ShapeTexture(int32_t shape)
{
    return shape >= 0 && shape < kParticleShapeCount ? Shapes().builtin[shape] : nullptr;
}

TexturePageEntry* Particle_GameShapeImage(int32_t shape)
{
    return shape >= 0 && shape < kParticleShapeCount ? Shapes().game[shape] : nullptr;
}

void ParticleSystem_Draw(const ParticleSystem& system, int32_t first, int32_t end, int32_t step)
{
    bool additive = false;
    const float ox = system.x, oy = system.y;
    const ParticleType* lastType = nullptr;
    // Paired with the null lastType: a particle of type -1 matches it and is skipped like one of
    // an unknown type.
    int32_t lastTypeId = -1;
    const CSprite* lastSprite = nullptr;
    // The 64-bit index cannot overflow when the step is added. A step that jumps past the end is
    // stopped by the range check below.
    for (int64_t i = first; step != 0 && i != end; i += step) {
        if (i < 0 || i >= system.count) break;
        const Particle& p = system.particles[size_t(i)];
        // Ends the whole walk and not just this particle, unlike a missing type, which is only
        // skipped.
        if (p.lifetime < 1) break;
        // Nothing runs scripts while a system is drawn, so a type's sprite is looked up once for a
        // run of its particles.
        const ParticleType* type = p.type == lastTypeId ? lastType : ParticleType_Get(p.type);
        if (type == nullptr) continue;
        if (type != lastType) {
            lastSprite = Sprite_Exists(type->sprite) ? Sprite_Get(type->sprite) : nullptr;
            lastType = type;
            lastTypeId = p.type;
        }
        const CSprite* sprite = lastSprite;
        int32_t frame = 0;
        if (sprite != nullptr) {
            if (sprite->m_frameCount < 1) break;
            frame = SpriteFrame(*type, p, sprite->m_frameCount);
        } else if (type->shape < 0 || type->shape >= kParticleShapeCount) {
            break;
        }
        // The angle uses twice the phase that the size uses, so the two wiggles need not swing
        // together.
        const float wa = Sim_Wave(int64_t(p.age) + 2 * int64_t(p.wigglePhase), 16, 4);
        const float ws = Sim_Wave(int64_t(p.age) + int64_t(p.wigglePhase), 16, 4);
        const float angle = p.angle + (type->relative ? p.direction : 0.0f) + wa * type->angleWiggle;
        const float size = p.size + ws * type->sizeWiggle;
        // The mode is switched only where it differs from that of the particle before, so a run of
        // one kind costs one change at most. The walk counts on normal mode being set when it
        // starts.
        if (type->additive && !additive) {
            GR_SetBlendMode(kBlendAdditive);
            additive = true;
        } else if (!type->additive && additive) {
            GR_SetBlendMode(kBlendNormal);
            additive = false;
        }
        const float xscale = size * type->xScale, yscale = size * type->yScale;
        const float x = ox + p.x, y = oy + p.y;
        if (sprite != nullptr) {
            sprite->Draw(float(frame), x, y, xscale, yscale, angle, p.colour, p.alpha);
        } else if (TexturePageEntry* image = Shapes().game[type->shape]) {
            // This call takes radians, while the sprite and DrawShape get degrees. The point 32,
            // 32 matches the centre of the 64 x 64 square DrawShape uses.
            TPE_Draw(image, 32, 32, x, y, xscale, yscale, angle * kDegreesToRadians, p.colour, p.alpha);
        } else if (Texture* texture = Shapes().builtin[type->shape]) {
            DrawShape(texture, x, y, xscale, yscale, angle, p.colour, p.alpha);
        }
    }
    // Reached after each break as well, so whatever is drawn next starts in normal mode.
    GR_SetBlendMode(kBlendNormal);
}

void ParticleSystem_DrawAuto(int32_t system)
{
    const ParticleSystem* record = ParticleSystem_Get(system);
    if (record != nullptr && record->automaticDraw) DrawOrdered(*record);
}

void ParticleSystem_DrawIt(int32_t system)
{
    if (const ParticleSystem* record = ParticleSystem_Get(system)) DrawOrdered(*record);
}

void ParticleSystem_DrawAtDepth(float depth)
{
    const int32_t slots = SystemSlots();
    for (int32_t i = 0; i < slots; ++i) {
        const ParticleSystem* record = ParticleSystem_Get(i);
        // Systems of equal depth are drawn in slot order.
        if (record != nullptr && record->automaticDraw && std::fabs(record->depth - depth) < 0.01f)
            DrawOrdered(*record);
    }
}

float ParticleSystem_MaxDepth()
{
    float best = kParticleNoDepth;
    const int32_t slots = SystemSlots();
    for (int32_t i = 0; i < slots; ++i) {
        const ParticleSystem* record = ParticleSystem_Get(i);
        if (record != nullptr && record->automaticDraw && record->depth > best) best = record->depth;
    }
    // Still kParticleNoDepth when no system draws automatically.
    return best;
}

float ParticleSystem_NextDepthBelow(float depth)
{
    float best = kParticleNoDepth;
    const int32_t slots = SystemSlots();
    for (int32_t i = 0; i < slots; ++i) {
        const ParticleSystem* record = ParticleSystem_Get(i);
        // Strictly below, so feeding the result back in walks downward: with systems at depths 5,
        // 5 and 2, the maximum is 5, then this gives 2, then kParticleNoDepth, as long as all lie
        // above that value. Both systems at 5 are drawn by one ParticleSystem_DrawAtDepth call.
        if (record != nullptr && record->automaticDraw && record->depth < depth && record->depth > best)
            best = record->depth;
    }
    return best;
}
