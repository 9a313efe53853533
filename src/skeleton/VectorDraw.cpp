// Drawing a vector sprite's frame: its objects in display-list order, masks counted in the stencil
// buffer, shapes from their pre-made triangles, colours through the draw colour and each object's
// colour transform, and the anti-aliasing fringe pushed a fixed number of screen pixels outward.
#include "skeleton/VectorSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Console.h"
#include "core/Convert.h"
#include "gfx/NativeShader.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// Bytes per vertex, which must match what Put writes: three floats and a packed colour make 16,
// and u and v add 8 more.
constexpr int kPlain = 16;
constexpr int kTextured = 24;

// Red, green, blue and alpha as signed integers, so that sums may leave 0 to 255 until Pack clamps
// them.
struct Rgba {
    int32_t c[4];
};

// The fringe and texel context of one shape.
struct ShapeContext {
    // From shape units to the room: the object's own matrix followed by the sprite's placement.
    VectorAffine m;
    // Factor on the stored fringe offsets, in shape units, worked out anew for each object drawn
    // with a fringe.
    float fringeWidth = 1.0f;
    bool fringe = false;
    // The draw colour at the shape's edge and at the fringe's far side. They differ only in alpha,
    // which is 0 for outer, so the rim fades out.
    Rgba inner{}, outer{};
    const VectorObject* object = nullptr;
    // Set only while a user shader is active. Solid fills and lines are then sent as textured
    // vertices that all sit on this one texel.
    Texture* texel = nullptr;
    float texelU = 0, texelV = 0;
};

// Scratch for one subshape's points; only grows.
std::vector<float> s_points, s_fringe;

// Clamping comes before the shifts, because a channel below 0 or above 255 would spill into its
// neighbours. {255, 128, 0, 255} packs to 0xFF0080FF.
uint32_t Pack(const int32_t c[4])
{
    return uint32_t(std::clamp(c[0], 0, 255)) | uint32_t(std::clamp(c[1], 0, 255)) << 8 |
           uint32_t(std::clamp(c[2], 0, 255)) << 16 | uint32_t(std::clamp(c[3], 0, 255)) << 24;
}

// Solid and line colours: the fill's channel through the draw colour, then the object's transform.
uint32_t SolidColour(uint32_t fill, const Rgba& draw, const int32_t multiply[4], const int32_t add[4])
{
    int32_t c[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t channel = int32_t((fill >> (8 * i)) & 0xFF);
        // A multiply of 256 leaves a channel unchanged, but a draw channel of 255 does not: 255 *
        // 255 >> 8 is 254. The add comes last and may overshoot, so 254 + 10 is 264 and is clamped
        // to 255 by Pack.
        c[i] = (((channel * draw.c[i]) >> 8) * multiply[i] >> 8) + add[i];
    }
    return Pack(c);
}

uint32_t TexturedColour(const Rgba& draw, const int32_t multiply[4], const int32_t add[4])
{
    int32_t c[4];
    // No fill colour takes part, as the texture supplies it. A draw channel of 255 with a multiply
    // of 128 gives 127.
    for (int i = 0; i < 4; ++i) c[i] = ((draw.c[i] * multiply[i]) >> 8) + add[i];
    return Pack(c);
}

// Moves out on by one vertex, so successive calls fill an allocation in order. Plain vertices
// ignore u and v.
void Put(uint8_t*& out, bool textured, float x, float y, uint32_t colour, float u, float v, float z)
{
    if (textured) {
        QuadVertex_Write(out, x, y, z, colour, u, v);
        out += kTextured;
        return;
    }
    const float xyz[3] = {x, y, z};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, &colour, 4);
    out += kPlain;
}

// One textured or plain triangle list: fringe quads of the edges, then the triangles.
struct Geometry {
    const std::vector<float>* source;   // untransformed points (texture coordinates)
    const std::vector<float>* offsets;  // fringe offsets (untransformed), may be empty
    const std::vector<uint16_t>* edges; // fringe edges
    const std::vector<uint16_t>* triangles;
    size_t points;
};

// Positions come from the shared scratch, so Transform must have run for the same points just
// before. The geometry's own points serve only for texture coordinates. When vertices cannot be
// allocated, the rest of this geometry is dropped.
void Emit(const Geometry& g, const ShapeContext& ctx, Texture* texture, bool textured, const VectorAffine* uvMatrix,
          uint32_t inner, uint32_t outer)
{
    const float z = GR_GetDrawDepth();
    const int stride = textured ? kTextured : kPlain;
    // Without a matrix every vertex gets the context's single texel. With one, coordinates come
    // from the untransformed points, so the texture follows the shape however it is placed, and
    // fringe points look up their own shifted position.
    auto uvOf = [&](size_t i, bool fringe, float* u, float* v) {
        if (uvMatrix == nullptr) {
            *u = ctx.texelU, *v = ctx.texelV;
            return;
        }
        float x = (*g.source)[i * 2], y = (*g.source)[i * 2 + 1];
        if (fringe) x += (*g.offsets)[i * 2] * ctx.fringeWidth, y += (*g.offsets)[i * 2 + 1] * ctx.fringeWidth;
        uvMatrix->Apply(x, y, u, v);
    };
    const int maxVertices = GR_VB_GetMaxBatchVertices();
    // The sizes must agree exactly. Transform fills s_fringe only when there are enough offsets;
    // otherwise it still holds an earlier shape's points, which this test keeps from being drawn.
    if (ctx.fringe && !g.edges->empty() && g.offsets->size() == g.points * 2) {
        const size_t edges = g.edges->size() / 2;
        // Whole edges per request, six vertices each. With a limit of 1000 vertices that is 166
        // edges, so 400 edges go out as 166, 166 and 68. The minimum of 1 keeps the loop
        // advancing.
        const size_t perRequest = size_t(std::max(maxVertices / 6, 1));
        for (size_t first = 0; first < edges; first += perRequest) {
            const size_t count = std::min(perRequest, edges - first);
            auto* out = static_cast<uint8_t*>(
                GR_VB_AllocVerts(ePrimTriangleList, texture, uint32_t(stride), int(count * 6)));
            if (out == nullptr) return;
            for (size_t e = first; e < first + count; ++e) {
                const size_t i = (*g.edges)[e * 2], j = (*g.edges)[e * 2 + 1];
                float u[4], v[4];
                uvOf(i, false, &u[0], &v[0]);
                uvOf(j, false, &u[1], &v[1]);
                uvOf(i, true, &u[2], &v[2]);
                uvOf(j, true, &u[3], &v[3]);
                // The quad between edge i-j and its shifted copy is made of two triangles: i, j,
                // shifted i, and shifted i, j, shifted j. The inner colour on the edge and the
                // outer one on the copy make the fade.
                Put(out, textured, s_points[i * 2], s_points[i * 2 + 1], inner, u[0], v[0], z);
                Put(out, textured, s_points[j * 2], s_points[j * 2 + 1], inner, u[1], v[1], z);
                Put(out, textured, s_fringe[i * 2], s_fringe[i * 2 + 1], outer, u[2], v[2], z);
                Put(out, textured, s_fringe[i * 2], s_fringe[i * 2 + 1], outer, u[2], v[2], z);
                Put(out, textured, s_points[j * 2], s_points[j * 2 + 1], inner, u[1], v[1], z);
                Put(out, textured, s_fringe[j * 2], s_fringe[j * 2 + 1], outer, u[3], v[3], z);
            }
        }
    }
    const size_t triangles = g.triangles->size() / 3;
    // Counted in whole triangles, so that none is split between two requests.
    const size_t perRequest = size_t(std::max(maxVertices / 3, 1));
    for (size_t first = 0; first < triangles; first += perRequest) {
        const size_t count = std::min(perRequest, triangles - first);
        auto* out = static_cast<uint8_t*>(
            GR_VB_AllocVerts(ePrimTriangleList, texture, uint32_t(stride), int(count * 3)));
        if (out == nullptr) return;
        for (size_t k = first * 3; k < (first + count) * 3; ++k) {
            const size_t i = (*g.triangles)[k];
            float u, v;
            uvOf(i, false, &u, &v);
            Put(out, textured, s_points[i * 2], s_points[i * 2 + 1], inner, u, v, z);
        }
    }
}

// Transforms points (and fringe points) into the scratch; false when there are too many.
void Transform(const std::vector<float>& points, const std::vector<float>& offsets, const ShapeContext& ctx,
               size_t count)
{
    if (s_points.size() < count * 2) s_points.resize(count * 2);
    if (s_fringe.size() < count * 2) s_fringe.resize(count * 2);
    const VectorAffine& m = ctx.m;
    for (size_t i = 0; i < count; ++i)
        m.Apply(points[i * 2], points[i * 2 + 1], &s_points[i * 2], &s_points[i * 2 + 1]);
    // The fringe scratch is left stale here; Emit's size test is what stops it from being used.
    if (!ctx.fringe || offsets.size() < count * 2) return;
    for (size_t i = 0; i < count; ++i) {
        // An offset is a direction, so only the matrix's a, b, c and d apply to it. The
        // translation is already in s_points, and adding it again would throw the fringe away from
        // the shape.
        const float ox = offsets[i * 2] * ctx.fringeWidth, oy = offsets[i * 2 + 1] * ctx.fringeWidth;
        s_fringe[i * 2] = s_points[i * 2] + ox * m.a + oy * m.c;
        s_fringe[i * 2 + 1] = s_points[i * 2 + 1] + ox * m.b + oy * m.d;
    }
}

void SetAddressing(uint32_t mode)
{
    g_RenderStateManager.SetSamplerState(0, eSS_AddressU, mode);
    g_RenderStateManager.SetSamplerState(0, eSS_AddressV, mode);
}

// A page's texture and the mapping of 0..1 onto a texture-page entry's rectangle.
Texture* EntryTexture(const CSprite& sprite, int32_t entryIndex, TexturePageEntry** entryOut)
{
    // The entry is handed out only on success, so callers must test the returned texture before
    // they use it.
    if (entryIndex < 0 || size_t(entryIndex) >= sprite.m_entries.size()) return nullptr;
    TexturePageEntry* entry = sprite.m_entries[size_t(entryIndex)];
    if (entry == nullptr) return nullptr;
    TexturePage* page = TexturePage_Get(entry->page, true, false, false, false);
    if (page == nullptr || page->texture == nullptr) return nullptr;
    *entryOut = entry;
    return page->texture;
}

// Draws each subshape's fill and then its line, so that an outline lies over its own fill and
// later subshapes lie over earlier ones.
void DrawShape(const CSprite& sprite, const VectorData& data, const VectorItem& item, const ShapeContext& ctx)
{
    if (item.kind != VECTOR_ITEM_SHAPE) return;
    const VectorObject& o = *ctx.object;
    // Maps gradient space onto 0 to 1: -16384 goes to 0, 0 to 0.5 and 16384 to 1.
    VectorAffine gradient;
    gradient.a = gradient.d = 1.0f / 32768.0f;
    gradient.tx = gradient.ty = 0.5f;
    for (const VectorStyleGroup& group : item.groups) {
        // Set when a texture-page entry's texture cannot be had. The rest of this style group is
        // then left out, while the item's other groups are still drawn.
        bool skipGroup = false;
        for (const VectorSubshape& s : group.subshapes) {
            if (skipGroup) break;
            const size_t fillPoints = s.fillPoints.size() / 2;
            if (s.fill >= 0 && !s.fillTriangles.empty()) {
                // The limit is as many points as a 16-bit triangle index can name. Going on to the
                // next subshape drops this one's line along with its fill.
                if (fillPoints > kVectorMaxPoints) {
                    g_DebugConsole->Output("SWF subshape has too many verts!!\n");
                    continue;
                }
                if (ctx.fringe && s.fillFringeOffsets.size() / 2 > kVectorMaxPoints) {
                    g_DebugConsole->Output("SWF subshape has too many aa verts!!\n");
                    continue;
                }
                Transform(s.fillPoints, s.fillFringeOffsets, ctx, fillPoints);
                const VectorFill& fill = group.fills[size_t(s.fill)];
                const Geometry geometry{&s.fillPoints, &s.fillFringeOffsets, &s.fillFringeEdges, &s.fillTriangles,
                                        fillPoints};
                if (fill.type == VECTOR_FILL_SOLID) {
                    // The outer colour takes outerAdd in place of add. Through add, an alpha term
                    // of 50 would lift the fringe's far side from 0 to 50 and the rim would no
                    // longer fade out.
                    Emit(geometry, ctx, ctx.texel, ctx.texel != nullptr, nullptr,
                         SolidColour(fill.colour, ctx.inner, o.multiply, o.add),
                         SolidColour(fill.colour, ctx.outer, o.multiply, o.outerAdd));
                } else if (fill.type == VECTOR_FILL_GRADIENT || fill.type == VECTOR_FILL_BITMAP) {
                    Texture* texture = nullptr;
                    // The fill's matrix takes shape points into the fill's own space; each Then
                    // below adds a step towards page coordinates, so their order matters.
                    VectorAffine uv = fill.matrix;
                    if (fill.type == VECTOR_FILL_GRADIENT) {
                        if (fill.preparedEntry >= 0) {
                            TexturePageEntry* entry = nullptr;
                            texture = EntryTexture(sprite, fill.preparedEntry, &entry);
                            if (texture == nullptr) {
                                skipGroup = true;
                                continue;
                            }
                            TexturePage* page = TexturePage_GetEntry(entry->page);
                            VectorAffine place;
                            // One less than the size keeps 0 to 1 inside the entry's rectangle.
                            // With a texel width of 1/1024, a source x of 64 and a width of 256, u
                            // runs from 64/1024 to 319/1024.
                            place.a = float(entry->sourceWidth - 1) * page->texelWidth;
                            place.d = float(entry->sourceHeight - 1) * page->texelHeight;
                            place.tx = float(entry->sourceX) * page->texelWidth;
                            place.ty = float(entry->sourceY) * page->texelHeight;
                            uv = uv.Then(gradient).Then(place);
                        } else {
                            // Without a page the texture stays null and the fill is skipped below,
                            // but the line is still drawn.
                            texture = fill.page >= 0 ? TexturePage_GetTexture(fill.page) : nullptr;
                            uv = uv.Then(gradient);
                        }
                        SetAddressing(1);
                    } else {
                        if (fill.bitmapIndex < 0) continue;
                        const VectorItem& bitmap = data.items[size_t(fill.bitmapIndex)];
                        if (bitmap.entry >= 0) {
                            TexturePageEntry* entry = nullptr;
                            texture = EntryTexture(sprite, bitmap.entry, &entry);
                            if (texture == nullptr) {
                                skipGroup = true;
                                continue;
                            }
                            TexturePage* page = TexturePage_GetEntry(entry->page);
                            // The entry may be stored at another size than the original bitmap,
                            // whose pixels the fill's matrix yields. For an original width of 200
                            // stored as 100 at x 50, the move is 100 and the scale half a texel,
                            // so pixels 0 and 200 land on texels 50 and 150. The minimum of 1
                            // guards the divisions.
                            const float fw = float(std::max<int16_t>(entry->originalWidth, 1));
                            const float fh = float(std::max<int16_t>(entry->originalHeight, 1));
                            const float ew = float(std::max<int16_t>(entry->sourceWidth, 1));
                            const float eh = float(std::max<int16_t>(entry->sourceHeight, 1));
                            VectorAffine move, scale;
                            move.tx = float(entry->sourceX) * fw / ew;
                            move.ty = float(entry->sourceY) * fh / eh;
                            scale.a = (ew / fw) * page->texelWidth;
                            scale.d = (eh / fh) * page->texelHeight;
                            uv = uv.Then(move).Then(scale);
                        } else {
                            TexturePage* page = bitmap.page >= 0 ? TexturePage_GetEntry(bitmap.page) : nullptr;
                            texture = page != nullptr ? TexturePage_GetTexture(bitmap.page) : nullptr;
                            // Unlike a missing entry texture, this drops only the present subshape
                            // and not the rest of its group.
                            if (texture == nullptr) continue;
                            VectorAffine scale;
                            scale.a = page->texelWidth;
                            scale.d = page->texelHeight;
                            uv = uv.Then(scale);
                        }
                        SetAddressing(fill.bitmapKind == 0 || fill.bitmapKind == 2 ? 0 : 1);
                    }
                    if (texture != nullptr)
                        Emit(geometry, ctx, texture, true, &uv, TexturedColour(ctx.inner, o.multiply, o.add),
                             TexturedColour(ctx.outer, o.multiply, o.outerAdd));
                }
            }
            if (s.line >= 0 && !s.lineTriangles.empty() && !s.linePoints.empty()) {
                // Too many line points are cut off instead of refused; 16-bit indices cannot reach
                // past the cut. The offset list is then longer than the count, so Emit leaves the
                // fringe out.
                const size_t linePoints = std::min(s.linePoints.size() / 2, kVectorMaxPoints);
                Transform(s.linePoints, s.lineFringeOffsets, ctx, linePoints);
                const uint32_t colour = group.lineColours[size_t(s.line)];
                const Geometry geometry{&s.linePoints, &s.lineFringeOffsets, &s.lineFringeEdges, &s.lineTriangles,
                                        linePoints};
                Emit(geometry, ctx, ctx.texel, ctx.texel != nullptr, nullptr,
                     SolidColour(colour, ctx.inner, o.multiply, o.add),
                     SolidColour(colour, ctx.outer, o.multiply, o.outerAdd));
            }
        }
    }
}

} // namespace

VectorDrawSettings& VectorDraw_Settings()
{
    // One shared instance handed out by reference; drawing reads it afresh, so a change takes
    // effect from the next object drawn.
    static VectorDrawSettings settings;
    return settings;
}

void CVectorSprite::Pages(std::vector<int32_t>* pages) const
{
    // Lists the pages held by the items and fills themselves. Bitmaps and gradients that lie on
    // the sprite's texture-page entries are not included.
    for (const VectorItem& item : data.items) {
        if (item.page >= 0) pages->push_back(item.page);
        for (const VectorStyleGroup& g : item.groups)
            for (const VectorFill& f : g.fills)
                if (f.page >= 0) pages->push_back(f.page);
    }
}

void CVectorSprite::Draw(const CSprite& sprite, float frameIndex, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) const
{
    // Leaves before any state is saved or changed, and keeps the frame count from being zero in
    // the remainder below.
    if (data.items.empty() || data.frames.empty()) return;
    RenderStateManager& states = g_RenderStateManager;
    const uint32_t savedU = states.GetSamplerState(0, eSS_AddressU), savedV = states.GetSamplerState(0, eSS_AddressV);
    const int ids[6] = {eRS_StencilRef,  eRS_StencilEnable,    eRS_StencilFunc,
                        eRS_StencilPass, eRS_ColorWriteEnable, eRS_ZWriteEnable};
    uint32_t saved[6];
    for (int i = 0; i < 6; ++i) saved[i] = states.GetRenderState(uint32_t(ids[i]));
    const int32_t count = int32_t(data.frames.size());
    // The index and the alpha are an instance's, any number a script gave.
    int32_t frame = Convert_ClampToInt32(std::floor(frameIndex)) % count;
    // The remainder keeps the sign of the index, so with 5 frames -1 stays -1 and becomes 4 here,
    // while 7.9 is floored to 7 and gives 2.
    if (frame < 0) frame += count;
    ShapeContext ctx;
    int32_t a = Convert_ClampToInt32(alpha * 255.0f);
    // An alpha of 2 gives 510 and is cut to 255; negative ones become 0.
    a = std::clamp(a, 0, 255);
    ctx.inner = {{int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF), a}};
    ctx.outer = ctx.inner;
    ctx.outer.c[3] = 0;
    // Shape units (twentieths of a pixel) to the room: origin, scale, rotation, position.
    VectorAffine world;
    // The origin is in pixels but is subtracted before scaling, so it is turned into shape units
    // first: 10 pixels become 200 units, which the scale step brings back to 10. Scaling and
    // rotation thus happen about the origin.
    world.tx = -float(sprite.m_originX) / VectorUnitScale;
    world.ty = -float(sprite.m_originY) / VectorUnitScale;
    VectorAffine scale;
    scale.a = xscale * VectorUnitScale;
    scale.d = yscale * VectorUnitScale;
    const float r = angle * 0.017453292f;
    VectorAffine turn;
    // The angle is in degrees. At 90 the point (1, 0) goes to (0, -1).
    turn.a = std::cos(r), turn.b = -std::sin(r), turn.c = std::sin(r), turn.d = std::cos(r);
    VectorAffine place;
    place.tx = x, place.ty = y;
    world = world.Then(scale).Then(turn).Then(place);
    // The texel under a user shader: the first entry's position on its page.
    Texture* texel = nullptr;
    if (Shader_GetCurrent() != nullptr && !sprite.m_entries.empty() && sprite.m_entries[0] != nullptr) {
        TexturePage* page = TexturePage_Get(sprite.m_entries[0]->page, true, false, false, false);
        if (page != nullptr && page->texture != nullptr) {
            texel = page->texture;
            ctx.texelU = float(sprite.m_entries[0]->sourceX) * page->texelWidth;
            ctx.texelV = float(sprite.m_entries[0]->sourceY) * page->texelHeight;
        }
    }
    std::vector<const VectorObject*> masks;
    // Sets every per-object part of the context again, so nothing carries over from the object
    // before. Masks call it with the same arguments on opening and closing, so both passes cover
    // the same area.
    auto drawObject = [&](const VectorObject& o, bool fringe) {
        if (o.draw == 0) return;
        ctx.object = &o;
        ctx.m = o.matrix.Then(world);
        ctx.fringe = fringe;
        ctx.texel = texel;
        ctx.fringeWidth = 1.0f;
        if (fringe) {
            // Room pixels per shape unit (the view taken as one pixel per room unit).
            const float lx = std::hypot(ctx.m.a, ctx.m.b), ly = std::hypot(ctx.m.c, ctx.m.d);
            const float pixels = std::max(lx, ly);
            // The fringe is meant to be a fixed width on screen, so it grows in shape units as the
            // object shrinks. At scale 1 a unit is 0.05 pixels and the factor 20; at scale 2 it is
            // 10; both are then multiplied by the level. The larger axis decides, and an object
            // scaled to nothing avoids the division.
            ctx.fringeWidth = (pixels > 0 ? 1.0f / pixels : 1.0f) * VectorDraw_Settings().level;
        }
        DrawShape(sprite, data, data.items[o.item], ctx);
    };
    auto restoreWrites = [&] {
        states.SetRenderState(eRS_ColorWriteEnable, saved[4]);
        states.SetRenderState(eRS_ZWriteEnable, saved[5]);
    };
    for (const VectorObject& o : data.frames[size_t(frame)].objects) {
        // Before each object, closes the masks that end above it: one with a clip depth of 5 still
        // covers depth 5 and is closed when depth 6 comes. The index advances only past kept
        // masks, since erasing moves the next one into its place.
        for (size_t m = 0; m < masks.size();) {
            if (masks[m]->clipDepth >= o.depth) {
                ++m;
                continue;
            }
            states.SetRenderState(eRS_StencilFunc, 8);
            states.SetRenderState(eRS_StencilPass, 8);
            states.SetRenderState(eRS_ColorWriteEnable, 0);
            states.SetRenderState(eRS_ZWriteEnable, 0);
            // The mask's shape is drawn a second time, with colour and depth writes off, to take
            // its count back out of the stencil.
            drawObject(*masks[m], false);
            // One less than the size, because this mask is erased only afterwards.
            states.SetRenderState(eRS_StencilRef, uint32_t(masks.size() - 1));
            states.SetRenderState(eRS_StencilFunc, 3);
            states.SetRenderState(eRS_StencilPass, 1);
            restoreWrites();
            masks.erase(masks.begin() + std::ptrdiff_t(m));
        }
        const bool mask = o.clipDepth > 0;
        if (mask) {
            // Added before it is drawn, so the reference set afterwards counts it: 1 for a first
            // mask, 2 for one opened inside it.
            masks.push_back(&o);
            states.SetRenderState(eRS_StencilEnable, 1);
            states.SetRenderState(eRS_StencilFunc, 8);
            states.SetRenderState(eRS_StencilPass, 7);
            states.SetRenderState(eRS_ColorWriteEnable, 0);
            states.SetRenderState(eRS_ZWriteEnable, 0);
        }
        // The test is switched off once the last mask has closed, so later objects are drawn
        // unclipped.
        if (masks.empty()) states.SetRenderState(eRS_StencilEnable, 0);
        // Masks get no fringe, as the rim would widen the area they mark.
        drawObject(o, !mask && VectorDraw_Settings().antialias);
        if (mask) {
            states.SetRenderState(eRS_StencilRef, uint32_t(masks.size()));
            states.SetRenderState(eRS_StencilFunc, 3);
            states.SetRenderState(eRS_StencilPass, 1);
            restoreWrites();
        }
    }
    // Masks that reach to the end of the list never met a deeper object to close them. They are
    // drawn out of the stencil here so that their counts do not linger for later drawing.
    if (!masks.empty()) {
        states.SetRenderState(eRS_StencilFunc, 8);
        states.SetRenderState(eRS_StencilPass, 8);
        states.SetRenderState(eRS_ColorWriteEnable, 0);
        states.SetRenderState(eRS_ZWriteEnable, 0);
        for (const VectorObject* m : masks) drawObject(*m, false);
    }
    // The fills changed the addressing and the masks the render states; all of them go back to
    // what the caller had set.
    states.SetSamplerState(0, eSS_AddressU, savedU);
    states.SetSamplerState(0, eSS_AddressV, savedV);
    for (int i = 0; i < 6; ++i) states.SetRenderState(ids[i], saved[i]);
}
