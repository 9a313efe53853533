/*
 * Turns requests to draw a whole page, or an entry placed on one, into textured and coloured
 * vertices in the vertex batch. A draw resolves its page first, then works out colours, corner
 * positions and texture coordinates, and only then takes room in the batch. The page forms give up
 * until the page can be drawn with its own texture, while the entry forms accept the fallback lent
 * by the page table. The draw depth is read from the shared draw state during the call, so it must
 * be set beforehand. A result of false means that the page, the size or the batch did not allow
 * the draw.
 */
#include "sprite/TexturedQuad.h"

#include "core/Convert.h"
#include "gfx/DrawState.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/QuadVertex.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/TexturePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

TexturedQuadServices s_services;

// Angles are in radians: 0.001 is about 0.057 degrees, and the general forms turn from a tenth of
// that.
constexpr float kTurnThreshold = 0.001f;
constexpr float kGeneralTurnThreshold = 0.0001f;
constexpr int kVertexBytes = kQuadVertexBytes;
constexpr auto WriteVertex = QuadVertex_Write;

// Local points relative to the drawing position, turned by the angle when it reaches the threshold
// (most sprites are drawn unturned, and their sine and cosine are never used).
struct Turn {
    float x, y, s = 0.0f, c = 1.0f;
    bool on;

    // The size of the angle decides, so negative angles turn too; a NaN angle fails the comparison
    // and draws unturned.
    Turn(float originX, float originY, float angle, float threshold)
        : x(originX), y(originY), on(std::fabs(angle) >= threshold)
    {
        if (on) s = std::sin(angle), c = std::cos(angle);
    }
    void Place(float lx, float ly, float* out) const
    {
        // With y growing downwards a positive angle turns counter-clockwise: at a quarter turn (s
        // = 1, c = 0) the local point (10, 0) lands at (x, y - 10).
        if (on) {
            out[0] = x + c * lx + s * ly;
            out[1] = y - s * lx + c * ly;
        } else {
            out[0] = x + lx;
            out[1] = y + ly;
        }
    }
};

// The four corners (TL, TR, BR, BL) of the local rectangle (left, top)-(right, bottom).
void Corners(const Turn& turn, float left, float top, float right, float bottom, float out[8])
{
    // This corner order is shared by the colour arrays and by Emit, so index 0 to 3 means the same
    // corner in all of them.
    turn.Place(left, top, out);
    turn.Place(right, top, out + 2);
    turn.Place(right, bottom, out + 4);
    turn.Place(left, bottom, out + 6);
}

// The corners moved by a placement, when one is given.
void Place(const QuadPlacement* placement, float p[8])
{
    if (placement == nullptr) return;
    const QuadPlacement& m = *placement;
    for (int i = 0; i < 8; i += 2) {
        // Both inputs are copied first, because p[i] is overwritten before the second line needs
        // the old x.
        const float x = p[i], y = p[i + 1];
        p[i] = x * m.m0 + y * m.m4 + m.m12;
        p[i + 1] = x * m.m1 + y * m.m5 + m.m13;
    }
}

bool Emit(Texture* texture, const float p[8], float uL, float vT, float uR, float vB, const uint32_t c[4])
{
    return Texture_EmitQuad(texture, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], uL, vT, uR, vB, c[0], c[1], c[2],
                            c[3]);
}

uint32_t SingleColour(uint32_t colour, float alpha)
{
    // The top byte of the given colour is dropped and replaced by the alpha, so callers may pass
    // colours with anything in it.
    return (colour & 0xFFFFFF) | (GR_Draw_AlphaToByte(alpha) << 24);
}

uint32_t RoundedAlpha(float alpha)
{
    const float scaled = alpha * 255.0f;
    // Written as a negated test so that NaN gives 0 as negative values do. Values above 1 stop at
    // 255, and under the default rounding mode 0.5 becomes 127.5 and then 128.
    if (!(scaled >= 0.0f)) return 0;
    return uint32_t(std::nearbyint(std::min(scaled, 255.0f)));
}

// A page the page forms may draw: resident, no fallback.
TexturePage* ResidentPage(int32_t page)
{
    // This call also starts the load, so a draw that fails now can succeed in a later frame. It
    // must come before TexturePage_Get, which would otherwise hand back the page with the fallback
    // lent to it.
    if (!TexturePage_EnsureLoaded(page, false, false, false, true)) return nullptr;
    return TexturePage_Get(page, false, false, false, true);
}

// Unlike ResidentPage this takes whatever TexturePage_Get lends, so an entry can be drawn with the
// fallback's texture while its page loads.
TexturePage* EntryPage(const TexturePageEntry* entry)
{
    return entry != nullptr ? TexturePage_Get(entry->page, false, false, false, true) : nullptr;
}

struct EntryUV {
    float uL, vT, uR, vB;
};

// Source pixels times the page's texel size: with a texel width of 1/1024, sourceX 64 and
// sourceWidth 32 give 0.0625 to 0.09375.
EntryUV UVOf(const TexturePageEntry& entry, const TexturePage& page)
{
    return {float(entry.sourceX) * page.texelWidth, float(entry.sourceY) * page.texelHeight,
            float(entry.sourceX + entry.sourceWidth) * page.texelWidth,
            float(entry.sourceY + entry.sourceHeight) * page.texelHeight};
}

// A crop size of 0 draws one pixel and stays 1 in the entry.
void FixCropSize(TexturePageEntry& entry)
{
    if (entry.cropWidth == 0) entry.cropWidth = 1;
    if (entry.cropHeight == 0) entry.cropHeight = 1;
}

// The part of an entry's image inside the part rectangle: the drawing position shifted along
// the turned axes by what was cut off, the size left and the texture coordinates. False when
// nothing is left.
struct ClippedPart {
    float x, y, width, height;
    EntryUV uv;
};

bool ClipPart(const TexturePageEntry& entry, const TexturePage& page, float left, float top, float width, float height,
              float x, float y, float xscale, float yscale, float angle, ClippedPart* out)
{
    const float s = std::sin(angle), c = std::cos(angle);
    float sx, sy;
    // The part starts inside the stored image, so sx is how far into it to begin. Otherwise the
    // part begins in the trimmed margin: with targetX 10, left 4 and width 20, d is 6, the width
    // shrinks to 14 and sampling begins at the image's edge.
    if (float(entry.targetX) <= left) {
        sx = left - float(entry.targetX);
    } else {
        const float d = float(entry.targetX) - left;
        sx = 0;
        width -= d;
        x += d * c * xscale;
        y -= d * s * yscale;
    }
    if (float(entry.targetY) <= top) {
        sy = top - float(entry.targetY);
    } else {
        const float d = float(entry.targetY) - top;
        sy = 0;
        height -= d;
        x += d * s * xscale;
        y += d * c * yscale;
    }
    // The far side is cut at the stored image: with sx 5, width 20 and cropWidth 18 the width
    // becomes 13.
    if (sx + width > float(entry.cropWidth)) width = float(entry.cropWidth) - sx;
    if (sy + height > float(entry.cropHeight)) height = float(entry.cropHeight) - sy;
    // This must stay ahead of the divisions: a crop size of 0 leaves no width or height and
    // returns here. NaN sizes fail the test as well.
    if (!(width > 0) || !(height > 0)) return false;
    // Source pixels per image pixel, which differ from 1 when the image is stored at another size.
    // With sourceWidth 50 and cropWidth 100 the factor is 0.5, so an sx of 20 begins 10 source
    // pixels in.
    const float fx = float(entry.sourceWidth) / float(entry.cropWidth);
    const float fy = float(entry.sourceHeight) / float(entry.cropHeight);
    const float u0 = float(entry.sourceX) + sx * fx;
    const float v0 = float(entry.sourceY) + sy * fy;
    *out = {x,
            y,
            width,
            height,
            {u0 * page.texelWidth, v0 * page.texelHeight, (u0 + fx * width) * page.texelWidth,
             (v0 + fy * height) * page.texelHeight}};
    return true;
}

// The start of a tiling run: reduced towards the rectangle's near edge, only ever forwards.
double TileStart(double start, double tile, double edge)
{
    // The tile must be above 0. The remainder is brought into the range above -tile up to 0: start
    // 100 with tile 32 leaves 4, which becomes -28.
    const double r = std::fmod(start, tile);
    start = r > 0 ? r - tile : r;
    // Jumps whole tiles at once, so a distant edge costs no long loop. From -28 with edge 200,
    // ceil(196 / 32) is 7 tiles, giving 196, whose tile spans the edge. The loop after it makes up
    // for a jump that rounding left short.
    if (start + tile < edge) start += std::ceil((edge - tile - start) / tile) * tile;
    while (start + tile < edge) start += tile;
    return start;
}

} // namespace

// Hands out the live table by reference, so a service assigned through it is seen by the next draw
// that asks for it.
TexturedQuadServices& TexturedQuad_Services()
{
    return s_services;
}

// The points are expected as top-left, top-right, bottom-right, bottom-left of the image: the
// first gets (uL, vT), the third (uR, vB). Another order mirrors or turns the picture. All four
// share the current draw depth.
bool Texture_EmitQuad(Texture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4)
{
    auto* out = static_cast<uint8_t*>(GR_VB_AllocQuads(texture, kVertexBytes, 1));
    if (!out) return false;
    const float z = GR_GetDrawDepth();
    WriteVertex(out, x1, y1, z, c1, uL, vT);
    WriteVertex(out + 24, x2, y2, z, c2, uR, vT);
    WriteVertex(out + 48, x3, y3, z, c3, uR, vB);
    WriteVertex(out + 72, x4, y4, z, c4, uL, vB);
    return true;
}

namespace {

// The page and entry forms of the whole image, turned by angle or moved by a placement.
bool DrawPage(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
              const QuadPlacement* placement, uint32_t colour, float alpha)
{
    TexturePage* tp = ResidentPage(page);
    if (tp == nullptr) return false;
    const uint32_t c = SingleColour(colour, alpha);
    const uint32_t colours[4] = {c, c, c, c};
    // A page without a size is given 8 x 8 here, and the change stays in the page table for later
    // users. The texel size of 0.125 makes the coordinates below run from 0 to 1.
    if (tp->width == 0 || tp->height == 0) {
        tp->width = tp->height = tp->textureWidth = tp->textureHeight = 8;
        tp->texelWidth = tp->texelHeight = 0.125f;
    }
    const float w = float(tp->width), h = float(tp->height);
    // Places the origin point exactly on (x, y), scaled: with xorig 16, xscale 2 and a width of 64
    // the quad runs from x - 32 to x + 96.
    const float left = -xscale * xorig, top = -yscale * yorig;
    float p[8];
    Corners(Turn(x, y, angle, kTurnThreshold), left, top, w * xscale + left, h * yscale + top, p);
    Place(placement, p);
    return Emit(tp->texture, p, 0, 0, w * tp->texelWidth, h * tp->texelHeight, colours);
}

bool DrawEntry(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
               float angle, const QuadPlacement* placement, uint32_t colour, float alpha)
{
    TexturePage* tp = EntryPage(entry);
    if (tp == nullptr) return false;
    const uint32_t* c = GR_GetQuadColours(colour, alpha);
    // Done after the page check, so a draw that fails does not touch the entry, and before the
    // crop size is used for the corners.
    FixCropSize(*entry);
    // The trimmed image sits at its target offset within the original picture: targetX 5, xorig 16
    // and xscale 2 give -22. The quad has the crop size while the coordinates span the source
    // size, so an image stored smaller is stretched back.
    const float left = (float(entry->targetX) - xorig) * xscale, top = (float(entry->targetY) - yorig) * yscale;
    float p[8];
    Corners(Turn(x, y, angle, kTurnThreshold), left, top, float(entry->cropWidth) * xscale + left,
            float(entry->cropHeight) * yscale + top, p);
    Place(placement, p);
    const EntryUV uv = UVOf(*entry, *tp);
    return Emit(tp->texture, p, uv.uL, uv.vT, uv.uR, uv.vB, c);
}

} // namespace

bool TexturePage_Draw(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                      uint32_t colour, float alpha)
{
    return DrawPage(page, xorig, yorig, x, y, xscale, yscale, angle, nullptr, colour, alpha);
}

// The angle of 0 makes the turn a plain shift to (x, y); the placement is applied after it and
// therefore moves, scales or turns that position along with the corners.
bool TexturePage_DrawPlaced(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale,
                            const QuadPlacement& placement, uint32_t colour, float alpha)
{
    return DrawPage(page, xorig, yorig, x, y, xscale, yscale, 0.0f, &placement, colour, alpha);
}

// White at the current draw alpha, with the page's top-left pixel at (x, y); there is no origin,
// scale or angle.
bool TexturePage_DrawSimple(int32_t page, float x, float y)
{
    TexturePage* tp = ResidentPage(page);
    if (tp == nullptr) return false;
    const uint32_t* c = GR_GetQuadColours(0xFFFFFFFF, GR_Draw_GetAlpha());
    const float w = float(tp->width), h = float(tp->height);
    return Texture_EmitQuad(tp->texture, x, y, x + w, y, x + w, y + h, x, y + h, 0, 0, w * tp->texelWidth,
                            h * tp->texelHeight, c[0], c[1], c[2], c[3]);
}

// The rectangle is in unscaled page pixels and its top-left corner lands on (x, y), about which it
// turns. It is used as given, without the clipping the entry forms do.
bool TexturePage_DrawPart(int32_t page, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    const uint32_t c = SingleColour(colour, alpha);
    const uint32_t colours[4] = {c, c, c, c};
    TexturePage* tp = ResidentPage(page);
    if (tp == nullptr) return false;
    float p[8];
    Corners(Turn(x, y, angle, kTurnThreshold), 0, 0, width * xscale, height * yscale, p);
    return Emit(tp->texture, p, left * tp->texelWidth, top * tp->texelHeight, (left + width) * tp->texelWidth,
                (top + height) * tp->texelHeight, colours);
}

// The colours c1 to c4 belong to top-left, top-right, bottom-right and bottom-left; each keeps its
// own colour bits and all take the same alpha.
bool TexturePage_DrawGeneral(int32_t page, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha)
{
    TexturePage* tp = ResidentPage(page);
    if (tp == nullptr) return false;
    const uint32_t colours[4] = {SingleColour(c1, alpha), SingleColour(c2, alpha), SingleColour(c3, alpha),
                                 SingleColour(c4, alpha)};
    float p[8];
    Corners(Turn(x, y, angle, kGeneralTurnThreshold), 0, 0, width * xscale, height * yscale, p);
    return Emit(tp->texture, p, left * tp->texelWidth, top * tp->texelHeight, (left + width) * tp->texelWidth,
                (top + height) * tp->texelHeight, colours);
}

bool TexturePage_DrawTiled(int32_t page, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth, float viewHeight,
                           uint32_t colour, float alpha)
{
    TexturePage* tp = ResidentPage(page);
    if (tp == nullptr) return false;
    const float w = float(tp->width), h = float(tp->height);
    // Truncated in double: a scale that overflows an integer is simply a very large tile.
    const double tw = std::trunc(double(w * xscale)), th = std::trunc(double(h * yscale));
    // A step of 0 would keep the loops below from ever advancing. Scaled sizes under one pixel
    // truncate to 0 and are refused here, and so are negative scales and NaN.
    if (!(tw > 0) || !(th > 0)) return false;
    const uint32_t c = (colour & 0xFFFFFF) | (RoundedAlpha(alpha) << 24);
    const float z = GR_GetDrawDepth();
    const float u = w * tp->texelWidth, v = h * tp->texelHeight;
    // The origin is subtracted only when a tile is written; the loops count positions without it.
    const float dx = xscale * xorig, dy = yscale * yorig;
    double col = std::nearbyint(double(x));
    if (htiled) col = TileStart(col, tw, viewLeft);
    // The step is the truncated size but each tile is drawn at its full scaled size: a width of 33
    // at scale 0.5 steps by 16 and draws 16.5, so neighbours overlap by half a pixel. An axis that
    // is not tiled leaves after one pass, and makes none when its position is already at or past
    // the view's far edge.
    for (; col < double(viewLeft) + viewWidth; col += tw) {
        double row = std::nearbyint(double(y));
        if (vtiled) row = TileStart(row, th, viewTop);
        for (; row < double(viewTop) + viewHeight; row += th) {
            auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleFan, tp->texture, kVertexBytes, 4));
            if (out == nullptr) return false;
            const float left = float(col) - dx, top = float(row) - dy;
            const float right = float(col) + w * xscale - dx, bottom = float(row) + h * yscale - dy;
            WriteVertex(out, left, top, z, c, 0, 0);
            WriteVertex(out + 24, right, top, z, c, u, 0);
            WriteVertex(out + 48, right, bottom, z, c, u, v);
            WriteVertex(out + 72, left, bottom, z, c, 0, v);
            if (!vtiled) break;
        }
        if (!htiled) break;
    }
    return true;
}

bool TPE_Draw(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
              float angle, uint32_t colour, float alpha)
{
    return DrawEntry(entry, xorig, yorig, x, y, xscale, yscale, angle, nullptr, colour, alpha);
}

bool TPE_DrawPlaced(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                    const QuadPlacement& placement, uint32_t colour, float alpha)
{
    return DrawEntry(entry, xorig, yorig, x, y, xscale, yscale, 0.0f, &placement, colour, alpha);
}

bool TPE_DrawSimple(TexturePageEntry* entry, float x, float y)
{
    TexturePage* tp = EntryPage(entry);
    if (tp == nullptr) return false;
    const uint32_t* c = GR_GetQuadColours(0xFFFFFFFF, GR_Draw_GetAlpha());
    FixCropSize(*entry);
    const float left = x + float(entry->targetX), top = y + float(entry->targetY);
    const float right = left + float(entry->cropWidth), bottom = top + float(entry->cropHeight);
    const EntryUV uv = UVOf(*entry, *tp);
    return Texture_EmitQuad(tp->texture, left, top, right, top, right, bottom, left, bottom, uv.uL, uv.vT, uv.uR, uv.vB,
                            c[0], c[1], c[2], c[3]);
}

bool TPE_DrawPart(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                  float xscale, float yscale, float angle, uint32_t colour, float alpha)
{
    TexturePage* tp = EntryPage(entry);
    if (tp == nullptr) return false;
    const uint32_t* c = GR_GetQuadColours(colour, alpha);
    const uint32_t colours[4] = {c[0], c[1], c[2], c[3]};
    ClippedPart part;
    // A part with nothing left of the image counts as drawn, so true is returned; false is kept
    // for a missing page or a full refusal by the batch.
    if (!ClipPart(*entry, *tp, left, top, width, height, x, y, xscale, yscale, angle, &part)) return true;
    float p[8];
    // ClipPart has already moved the drawing position to the visible corner, so the local
    // rectangle starts at 0, 0.
    Corners(Turn(part.x, part.y, angle, kTurnThreshold), 0, 0, part.width * xscale, part.height * yscale, p);
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, tp->texture, kVertexBytes, 6));
    if (out == nullptr) return false;
    const float z = GR_GetDrawDepth();
    const EntryUV& uv = part.uv;
    // The diagonal runs from top-right to bottom-left.
    WriteVertex(out, p[0], p[1], z, colours[0], uv.uL, uv.vT);
    // Corner n lies at p[2n] and p[2n + 1], so p[6] and p[7] are the bottom-left one. Top-right
    // and bottom-left are written twice, once for each triangle.
    WriteVertex(out + 24, p[2], p[3], z, colours[1], uv.uR, uv.vT);
    WriteVertex(out + 48, p[6], p[7], z, colours[3], uv.uL, uv.vB);
    WriteVertex(out + 72, p[2], p[3], z, colours[1], uv.uR, uv.vT);
    WriteVertex(out + 96, p[4], p[5], z, colours[2], uv.uR, uv.vB);
    WriteVertex(out + 120, p[6], p[7], z, colours[3], uv.uL, uv.vB);
    return true;
}

bool TPE_DrawGeneral(TexturePageEntry* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha)
{
    TexturePage* tp = EntryPage(entry);
    if (tp == nullptr) return false;
    const uint32_t a = RoundedAlpha(alpha) << 24;
    uint32_t colours[4] = {(c1 & 0xFFFFFF) | a, (c2 & 0xFFFFFF) | a, (c3 & 0xFFFFFF) | a, (c4 & 0xFFFFFF) | a};
    // In this mode bits 0 and 16 of each colour are replaced by the corner's number: none for
    // top-left, bit 0 for top-right, bit 16 for bottom-right and both for bottom-left. The two
    // colour bytes concerned change by at most 1, and the alpha is untouched.
    if (GR_Draw_GetCornerIdMode()) {
        static const uint32_t kCornerBits[4] = {0x0, 0x1, 0x10000, 0x10001};
        for (int i = 0; i < 4; ++i) colours[i] = (colours[i] & ~0x00010001u) | kCornerBits[i];
    }
    ClippedPart part;
    if (!ClipPart(*entry, *tp, left, top, width, height, x, y, xscale, yscale, angle, &part)) return true;
    float p[8];
    Corners(Turn(part.x, part.y, angle, kGeneralTurnThreshold), 0, 0, part.width * xscale, part.height * yscale, p);
    return Emit(tp->texture, p, part.uv.uL, part.uv.vT, part.uv.uR, part.uv.vB, colours);
}

// The caller's points replace all placement, so target offset and crop size play no part and the
// whole source rectangle is stretched over them.
bool TPE_DrawPos(TexturePageEntry* entry, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, uint32_t colour, float alpha)
{
    TexturePage* tp = EntryPage(entry);
    if (tp == nullptr) return false;
    const uint32_t* c = GR_GetQuadColours(colour, alpha);
    const EntryUV uv = UVOf(*entry, *tp);
    return Texture_EmitQuad(tp->texture, x1, y1, x2, y2, x3, y3, x4, y4, uv.uL, uv.vT, uv.uR, uv.vB, c[0], c[1], c[2],
                            c[3]);
}

bool TPE_DrawTiled(TexturePageEntry* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                   bool htiled, bool vtiled, float, float, float, float, uint32_t colour, float alpha)
{
    const float ax = std::fabs(xscale), ay = std::fabs(yscale);
    // Refuses scales too close to 0, and NaN, before the page is asked for, so such a call starts
    // no load.
    if (!(ax >= 0.0001f) || !(ay >= 0.0001f)) return false;
    TexturePage* tp = EntryPage(entry);
    if (tp == nullptr) return false;
    // The service may be unset, so it is tested before it is called.
    const bool perspective = g_GraphicsDevice.newDataFormat && s_services.perspectiveCamera &&
                             s_services.perspectiveCamera();
    // With a perspective camera, or with no axis tiled, a single copy is drawn and the answer is
    // true whatever TPE_Draw returned.
    if (perspective || (!htiled && !vtiled)) {
        TPE_Draw(entry, xorig, yorig, x, y, xscale, yscale, 0, colour, alpha);
        return true;
    }
    // The rectangle is brought up to date before it is read; the tiles are laid over it, and the
    // view passed by the caller is not used.
    GR_CullRect_Update();
    const CullRect cull = GR_GetWorldCullRect();
    const float tileW = float(entry->originalWidth) * ax, tileH = float(entry->originalHeight) * ay;
    // An image of no size covers nothing.
    if (!(tileW > 0) || !(tileH > 0)) return false;
    // An axis that is not tiled keeps a span of one tile, which the division below turns into a
    // count of 1.
    float spanW = tileW, spanH = tileH;
    if (htiled) {
        // Covers the rectangle with two tiles to spare, because the start below can lie almost two
        // tiles before the near edge. For 0 to 640 and tiles of 64 the span is just under 13
        // tiles; even from -128, 12 whole tiles reach 640.
        spanW = (((cull.right - cull.left) + (tileW - 1)) / tileW + 2) * tileW;
        // Keeps the phase of x while moving it before the near edge: with the edge at 0 and tiles
        // of 64, x 100 becomes 36 - 64 = -28, and x -10 becomes -74.
        x = std::fmod(x - cull.left, tileW) + cull.left - tileW;
    }
    if (vtiled) {
        spanH = (((cull.bottom - cull.top) + (tileH - 1)) / tileH + 2) * tileH;
        y = std::fmod(y - cull.top, tileH) + cull.top - tileH;
    }
    // Counted in 64 bits and held to what one frame can ever draw.
    // (A view a script set to NaN makes them NaN: none.)
    const int64_t nx = std::clamp<int64_t>(Convert_ClampToInt64(double(spanW) / tileW), 0, 1'000'000);
    const int64_t ny = std::clamp<int64_t>(Convert_ClampToInt64(double(spanH) / tileH), 0, 1'000'000);
    const uint32_t* c = GR_GetQuadColours(colour, alpha);
    const uint32_t colours[4] = {c[0], c[1], c[2], c[3]};
    const EntryUV uv = UVOf(*entry, *tp);
    const float z = GR_GetDrawDepth();
    // Six vertices a tile, counted for the whole run, so the last request to the batch asks for no
    // more than is still to be written.
    int64_t remaining = std::min<int64_t>(nx * ny, INT64_MAX / 6) * 6;
    uint8_t* out = nullptr;
    int64_t room = 0;
    float rowY = float(entry->targetY) * ay + y;
    for (int64_t row = 0; row < ny; ++row) {
        float colX = float(entry->targetX) * ax + x;
        for (int64_t column = 0; column < nx; ++column) {
            if (room == 0) {
                int64_t chunk = std::min<int64_t>(remaining, GR_VB_GetMaxBatchVertices());
                // Whole tiles only, so no tile is split between two requests: a limit of 1000
                // becomes 996, and 200 tiles go out as 996 and then 204 vertices.
                if (chunk > 6) chunk -= chunk % 6;
                out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, tp->texture, kVertexBytes, int(chunk)));
                // Tiles written through earlier requests stay in the batch when a later one fails.
                if (out == nullptr) return false;
                room = chunk;
                remaining -= chunk;
            }
            // The scale keeps its sign here while the steps use its absolute value, so a negative
            // scale mirrors a tile about its position and the run still advances to the right and
            // downwards.
            const float x0 = colX, x1 = colX + float(entry->cropWidth) * xscale;
            const float y0 = rowY, y1 = rowY + float(entry->cropHeight) * yscale;
            WriteVertex(out, x0, y1, z, colours[0], uv.uL, uv.vB);
            WriteVertex(out + 24, x0, y0, z, colours[1], uv.uL, uv.vT);
            WriteVertex(out + 48, x1, y0, z, colours[2], uv.uR, uv.vT);
            WriteVertex(out + 72, x1, y0, z, colours[2], uv.uR, uv.vT);
            WriteVertex(out + 96, x1, y1, z, colours[3], uv.uR, uv.vB);
            WriteVertex(out + 120, x0, y1, z, colours[0], uv.uL, uv.vB);
            out += 6 * kVertexBytes;
            room -= 6;
            // Steps by the original size, not the crop size, so trimmed margins stay as gaps: an
            // original width of 64 with a crop of 50 leaves 14 between neighbours at scale 1.
            colX += float(entry->originalWidth) * ax;
        }
        rowY += float(entry->originalHeight) * ay;
    }
    return true;
}
