// CSprite's drawing entries over the textured quads.
#include "sprite/Sprite.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "core/Error.h"
#include "gfx/DrawState.h"
#include "gfx/Matrix.h"
#include "gfx/MatrixStore.h"
#include "runner/data/RecordName.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/TexturedQuad.h"

namespace {

// Single-precision pi for turning degrees into radians; the quad calls take radians, while
// nine-slice and body drawing get the angle in degrees.
constexpr float kPi = 3.1415927f;
// Shared by the drawing entries through Outside: while it is true no circle counts as outside, so
// sprites are submitted wherever they lie.
bool s_cullingDisabled = false;

// floor or trunc of an image index as a frame, saturated (NaN gives 0).
int32_t FrameOf(double index)
{
    // NaN is the one value unequal to itself. It has to go before the clamp, which would hand it
    // on to the cast.
    if (!(index == index)) return 0;
    // Converting a double beyond int32_t's range is undefined in C++, so the clamp must come
    // first: 1e12 becomes 2147483647.
    return int32_t(std::clamp(index, -2147483648.0, 2147483647.0));
}

// Whether the circle lies wholly outside the visible rectangle (touching it is inside).
bool Outside(float x, float y, float radius)
{
    if (s_cullingDisabled) return false;
    GR_CullRect_Update();
    const CullRect cull = GR_GetWorldCullRect();
    // The strict comparisons keep a touching circle: with cull.left 0, x -20 and radius 20, 20 <
    // 20 is false. Each side is tested alone, so a circle just off a corner may be kept although
    // it misses the rectangle. A NaN position or radius fails each comparison and is not culled.
    return radius < cull.top - y || radius < y - cull.bottom || radius < cull.left - x || radius < x - cull.right;
}

bool IsIdentity(const Matrix& m)
{
    const Matrix identity = Matrix_Identity();
    // The match is exact. A matrix off by a rounding error merely takes one of DrawPlaced's longer
    // paths.
    for (int i = 0; i < 16; ++i)
        if (m.m[i] != identity.m[i]) return false;
    return true;
}

// Only x and y move, by an affine map of the plane: depth and w come through unchanged.
bool IsFlat(const Matrix& m)
{
    const float* t = m.m;
    // Elements 0, 1, 4, 5, 12 and 13 are left free; they are the six that DrawPlaced copies into
    // its QuadPlacement.
    return t[2] == 0.0f && t[3] == 0.0f && t[6] == 0.0f && t[7] == 0.0f && t[8] == 0.0f && t[9] == 0.0f &&
           t[10] == 1.0f && t[11] == 0.0f && t[14] == 0.0f && t[15] == 1.0f;
}

// The most a flat transform stretches any length (its greatest singular value), a little over
// rather than under: a circle culled where the transform puts it grows by this, so that nothing the
// transform brings into view is culled.
float Stretch(const Matrix& transform)
{
    // (a, b) and (c, d) are where the unit x and y vectors land. The squared result is the larger
    // eigenvalue of the 2 x 2 matrix of their dot products. Scaling x by 2 and y by 3 gives first
    // 4, second 9, across 0 and spread 5, so sqrt((4 + 9 + 5) / 2) = 3.
    const double a = transform.m[0], b = transform.m[1], c = transform.m[4], d = transform.m[5];
    const double first = a * a + b * b, second = c * c + d * d, across = a * c + b * d;
    const double spread = std::sqrt((first - second) * (first - second) + 4.0 * across * across);
    return float(std::sqrt((first + second + spread) / 2.0) * (1.0 + 1e-6));
}

constexpr char kNineSliceRefusal[] = "This function can't be used to draw sprites that have nine-slice drawing enabled";

} // namespace

CInstance* Draw_CurrentInstance = nullptr;

void CSprite::ReportDrawFailure(const char* which, const TexturePageEntry* entry, int32_t texture) const
{
    // A page on its way draws nothing until it is there; that is no failure to report.
    if (m_drawFailureReported || TexturePage_IsLoading(entry != nullptr ? entry->page : texture)) return;
    // Remembered on the sprite, so one that fails on every redraw does not flood the console.
    m_drawFailureReported = true;
    // The labels bring their own leading space, so " (7)" prints as "sprite (7)" and an empty one
    // leaves no gap.
    g_ErrorConsole->Output("Error attempting to draw sprite%s %s\n", which, Record_ReportName(m_name, m_index).c_str());
}

void Sprite_SetCullingDisabled(bool disabled)
{
    s_cullingDisabled = disabled;
}

// Fills one of the two outputs: the entry when the sprite has entries, otherwise the texture id.
// True means that the frame has a slot, not that the entry is non-null, since the loader leaves
// null for a frame whose offset is 0.
bool CSprite::FrameImage(int32_t frame, TexturePageEntry** entry, int32_t* textureId) const
{
    *entry = nullptr;
    *textureId = -1;
    if (m_frameCount < 1) return false;
    frame = Sprite_WrapFrame(frame, m_frameCount);
    if (!m_entries.empty()) {
        // The wrap is by m_frameCount, which need not match the vector's length, so the index is
        // checked again here and for the texture ids.
        if (size_t(frame) >= m_entries.size()) return false;
        *entry = m_entries[size_t(frame)];
        return true;
    }
    if (size_t(frame) >= m_textureIds.size()) return false;
    *textureId = m_textureIds[size_t(frame)];
    return true;
}

// Culls first, then finds the image, then picks nine-slice or a plain quad. which[0] labels a
// failure of an entry, which[1] one of a texture.
void CSprite::DrawFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                        float alpha, const char* const which[2]) const
{
    // The larger scale serves both axes, so the circle covers the sprite at any angle. Mirrored
    // sprites have negative scales, hence the absolute values: radius 10 at scales -3 and 2 gives
    // 30.
    const float radius = float(m_boundingRadius) * std::max(std::fabs(xscale), std::fabs(yscale));
    if (Outside(x, y, radius)) return;
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    if (NineSliceEnabled()) {
        // Nine-slice takes a target size instead of scales, and the sign survives: width 64 at
        // xscale -2 is passed as -128.
        DrawNineSlice(*m_nineSlice, x, y, float(m_width) * xscale, float(m_height) * yscale, angle, colour, alpha,
                      frame, false);
        return;
    }
    const float radians = angle * kPi / 180.0f;
    // The vector decides, not the entry pointer: an entry may be null in a sprite built on
    // entries, and the texture id is then -1.
    if (!m_entries.empty()) {
        if (!TPE_Draw(entry, float(m_originX), float(m_originY), x, y, xscale, yscale, radians, colour, alpha))
            ReportDrawFailure(which[0], entry, -1);
    } else if (!TexturePage_Draw(texture, float(m_originX), float(m_originY), x, y, xscale, yscale, radians, colour,
                                 alpha)) {
        ReportDrawFailure(which[1], nullptr, texture);
    }
}

void CSprite::DrawFrameSimple(int32_t frame, float x, float y, const char* const which[2]) const
{
    if (Outside(x, y, float(m_boundingRadius))) return;
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    if (!m_entries.empty()) {
        // The simple calls take no origin, so it is subtracted here: x 100 with origin 16 draws
        // from 84.
        if (!TPE_DrawSimple(entry, x - float(m_originX), y - float(m_originY))) ReportDrawFailure(which[0], entry, -1);
    } else if (!TexturePage_DrawSimple(texture, x - float(m_originX), y - float(m_originY))) {
        ReportDrawFailure(which[1], nullptr, texture);
    }
}

void CSprite::Draw(float imageIndex, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) const
{
    // A body takes over the whole drawing, before the frame count is looked at, and gets the
    // unrounded image index.
    if (m_body != nullptr) {
        m_body->Draw(*this, imageIndex, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    if (m_frameCount < 1) return;
    static const char* const kWhich[2] = {"", ""};
    // Floor here, but trunc in the instance and simple entries: -0.5 becomes frame -1 here and
    // frame 0 there. FrameImage wraps the result.
    DrawFrame(FrameOf(std::floor(double(imageIndex))), x, y, xscale, yscale, angle, colour, alpha, kWhich);
}

// Draws with an extra transform on top of the world matrix. Identity goes straight to Draw, a flat
// transform is applied to the quad itself, and whatever a single placed quad cannot express goes
// through a temporary world matrix.
void CSprite::DrawPlaced(float imageIndex, const Matrix& transform, float x, float y, float xscale, float yscale,
                         uint32_t colour, float alpha) const
{
    if (IsIdentity(transform)) {
        Draw(imageIndex, x, y, xscale, yscale, 0.0f, colour, alpha);
        return;
    }
    if (m_body != nullptr || NineSliceEnabled() || !IsFlat(transform)) {
        Matrix saved;
        GR_GetMatrix(eMatrixWorld, &saved);
        Matrix world;
        Matrix_Multiply(&world, &transform, &saved);
        GR_SetMatrixAndInvalidate(eMatrixWorld, &world);
        Draw(imageIndex, x, y, xscale, yscale, 0.0f, colour, alpha);
        // The caller's world matrix must be put back, or later draws would inherit this sprite's
        // transform.
        GR_SetMatrixAndInvalidate(eMatrixWorld, &saved);
        return;
    }
    if (m_frameCount < 1) return;
    const float* m = transform.m;
    // The circle is culled after the transform, so its radius grows by the greatest stretch:
    // radius 10 under a transform doubling x and tripling y becomes about 30.
    const float radius = float(m_boundingRadius) * std::max(std::fabs(xscale), std::fabs(yscale)) * Stretch(transform);
    // The centre goes through the same map as the quad: with m[0] 1, m[4] 0 and m[12] 50, an x of
    // 10 is tested at 60.
    if (Outside(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], radius)) return;
    const int32_t frame = FrameOf(std::floor(double(imageIndex)));
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    const QuadPlacement placement{m[0], m[1], m[4], m[5], m[12], m[13]};
    if (!m_entries.empty()) {
        if (!TPE_DrawPlaced(entry, float(m_originX), float(m_originY), x, y, xscale, yscale, placement, colour, alpha))
            ReportDrawFailure("", entry, -1);
    } else if (!TexturePage_DrawPlaced(texture, float(m_originX), float(m_originY), x, y, xscale, yscale, placement,
                                       colour, alpha)) {
        ReportDrawFailure("", nullptr, texture);
    }
}

void CSprite::DrawSimple(float imageIndex, float x, float y) const
{
    if (m_body != nullptr) {
        // The mask keeps the low 24 bits, the 0xBBGGRR part, since alpha is passed separately.
        m_body->Draw(*this, imageIndex, x, y, 1, 1, 0, GR_Draw_GetColour() & 0xFFFFFF, GR_Draw_GetAlpha());
        return;
    }
    if (m_frameCount < 1) return;
    static const char* const kWhich[2] = {" (7)", " (6)"};
    DrawFrameSimple(FrameOf(std::trunc(double(imageIndex))), x, y, kWhich);
}

void CSprite::DrawForInstance(const SpriteInstanceView& instance) const
{
    if (m_body != nullptr) {
        m_body->Draw(*this, instance.imageIndex, instance.x, instance.y, instance.xscale, instance.yscale,
                     instance.angle, instance.colour, instance.alpha);
        return;
    }
    if (m_frameCount < 1) return;
    static const char* const kWhich[2] = {" (3)", " (4)"};
    DrawFrame(FrameOf(std::trunc(double(instance.imageIndex))), instance.x, instance.y, instance.xscale,
              instance.yscale, instance.angle, instance.colour, instance.alpha, kWhich);
}

void CSprite::DrawSimpleForInstance(const SpriteInstanceView& instance) const
{
    if (m_body != nullptr) {
        // With a body the instance's scale, angle, colour and alpha still count; the bitmap path
        // below uses only its image index and position.
        DrawForInstance(instance);
        return;
    }
    if (m_frameCount < 1) return;
    static const char* const kWhich[2] = {" (9)", " (8)"};
    DrawFrameSimple(FrameOf(std::trunc(double(instance.imageIndex))), instance.x, instance.y, kWhich);
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour,
                            float alpha) const
{
    // Written as !(width > 0) so that NaN is refused along with zero and negative sizes. The
    // checks on m_width and m_height guard the divisions below.
    if (m_frameCount < 1 || !(width > 0) || !(height > 0) || m_width <= 0 || m_height <= 0) return;
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    if (NineSliceEnabled()) {
        DrawNineSlice(*m_nineSlice, x, y, width, height, 0, colour, alpha, frame, true);
        return;
    }
    // Scales that bring the sprite to the asked size: 32 pixels wide stretched to 96 gives 3. The
    // origin is passed as 0, so x and y place the top left corner.
    const float xscale = width / float(m_width), yscale = height / float(m_height);
    if (!m_entries.empty()) {
        if (!TPE_Draw(entry, 0, 0, x, y, xscale, yscale, 0, colour, alpha)) ReportDrawFailure(" (10)", entry, -1);
    } else if (!TexturePage_Draw(texture, 0, 0, x, y, xscale, yscale, 0, colour, alpha)) {
        ReportDrawFailure(" (11)", nullptr, texture);
    }
}

// There is no circle test here: the tiles may reach far beyond the sprite's own bounds, so the
// view rectangle is handed to the tiling calls instead.
void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float viewX, float viewY, float viewWidth, float viewHeight, uint32_t colour, float alpha) const
{
    if (m_frameCount < 1) return;
    if (NineSliceEnabled()) {
        Error_RaiseMessage(kNineSliceRefusal);
        return;
    }
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    if (!m_entries.empty()) {
        if (!TPE_DrawTiled(entry, float(m_originX), float(m_originY), x, y, xscale, yscale, htiled, vtiled, viewX,
                           viewY, viewWidth, viewHeight, colour, alpha))
            ReportDrawFailure(" (16)", entry, -1);
    } else if (!TexturePage_DrawTiled(texture, float(m_originX), float(m_originY), x, y, xscale, yscale, htiled, vtiled,
                                      viewX, viewY, viewWidth, viewHeight, colour, alpha)) {
        ReportDrawFailure(" (17)", nullptr, texture);
    }
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                       float yscale, uint32_t colour, float alpha) const
{
    if (m_frameCount < 1) return;
    if (NineSliceEnabled()) {
        Error_RaiseMessage(kNineSliceRefusal);
        return;
    }
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    if (!m_entries.empty()) {
        if (!TPE_DrawPart(entry, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha))
            ReportDrawFailure(" (12)", entry, -1);
    } else if (!TexturePage_DrawPart(texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha)) {
        ReportDrawFailure(" (13)", nullptr, texture);
    }
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) const
{
    if (m_frameCount < 1) return;
    if (NineSliceEnabled()) {
        Error_RaiseMessage(kNineSliceRefusal);
        return;
    }
    TexturePageEntry* entry;
    int32_t texture;
    // Four free corners are drawn only from an entry; a sprite holding bare texture ids draws
    // nothing and reports nothing.
    if (!FrameImage(frame, &entry, &texture) || m_entries.empty()) return;
    if (!TPE_DrawPos(entry, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) ReportDrawFailure(" (5)", entry, -1);
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) const
{
    if (m_frameCount < 1) return;
    if (NineSliceEnabled()) {
        Error_RaiseMessage(kNineSliceRefusal);
        return;
    }
    // The circle of the drawn part, its radius from the scales' sizes and its centre from their
    // signs, so a mirrored part is culled where it is drawn.
    const float a = angle * kPi / 180.0f;
    const float sx = xscale, sy = yscale;
    const float reach = std::max(std::fabs(sx), std::fabs(sy));
    // Half the part's diagonal times the larger scale: a 30 x 40 part at scale 2 gives 50 * 2 *
    // 0.5 = 50. The sprite's own bounding radius does not fit a part.
    const float radius = std::sqrt(width * width + height * height) * reach * 0.5f;
    // Half the scaled size, turned about (x, y), with y growing downwards. For a 30 x 40 part at
    // scale 1, angle 0 puts the centre at (x + 15, y + 20) and 90 degrees at (x + 20, y - 15);
    // xscale -1 at angle 0 gives x - 15.
    const float cx = x + (std::cos(a) * width * 0.5f * sx + std::sin(a) * height * 0.5f * sy);
    const float cy = y - (std::sin(a) * width * 0.5f * sx - std::cos(a) * height * 0.5f * sy);
    if (Outside(cx, cy, radius)) return;
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return;
    if (!m_entries.empty()) {
        if (!TPE_DrawGeneral(entry, left, top, width, height, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha))
            ReportDrawFailure(" (14)", entry, -1);
    } else if (!TexturePage_DrawGeneral(texture, left, top, width, height, x, y, xscale, yscale, a, c1, c2, c3, c4,
                                        alpha)) {
        ReportDrawFailure(" (15)", nullptr, texture);
    }
}
