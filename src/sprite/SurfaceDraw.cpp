/*
 * Each function turns a surface id into the surface's render-target page and hands that page to a
 * textured-quad primitive. False comes back when the lookup finds no surface, and otherwise the
 * primitive's own result, except that stretched drawing also refuses unusable sizes. No state is
 * kept here, so the surface is looked up again on each call.
 */
#include "sprite/SurfaceDraw.h"

#include "core/Error.h"
#include "gfx/Surface.h"
#include "sprite/TexturedQuad.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

bool Surface_Draw(int32_t id, float x, float y)
{
    const Surface* surface = Surface_Get(id);
    return surface != nullptr && TexturePage_DrawSimple(surface->page, x, y);
}

bool Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha)
{
    const Surface* surface = Surface_Get(id);
    // The null test comes first, so the page is not read for a missing surface. TexturePage_Draw
    // receives radians: 90 degrees goes on as about 1.5708.
    return surface != nullptr &&
           TexturePage_Draw(surface->page, 0, 0, x, y, xscale, yscale, angle * kDegreesToRadians, colour, alpha);
}

bool Surface_DrawStretched(int32_t id, float x, float y, float width, float height, uint32_t colour, float alpha)
{
    const Surface* surface = Surface_Get(id);
    // Written as !(width > 0) so that NaN is refused along with zero and negative sizes. The
    // surface's own size is checked because the scales below divide by it.
    if (surface == nullptr || !(width > 0) || !(height > 0) || surface->width < 1 || surface->height < 1) return false;
    // The target size becomes a scale: a surface 64 wide stretched over 160 is drawn at xscale
    // 2.5.
    return TexturePage_Draw(surface->page, 0, 0, x, y, width / float(surface->width), height / float(surface->height),
                            0, colour, alpha);
}

bool Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                      float yscale, uint32_t colour, float alpha)
{
    const Surface* surface = Surface_Get(id);
    if (surface == nullptr) {
        PTError("Trying to use non-existing surface.");
        return false;
    }
    return TexturePage_DrawPart(surface->page, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

bool Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const Surface* surface = Surface_Get(id);
    return surface != nullptr && TexturePage_DrawGeneral(surface->page, left, top, width, height, x, y, xscale, yscale,
                                                         angle, c1, c2, c3, c4, alpha);
}

bool Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                       float viewLeft, float viewTop, float viewWidth, float viewHeight, uint32_t colour, float alpha)
{
    const Surface* surface = Surface_Get(id);
    return surface != nullptr && TexturePage_DrawTiled(surface->page, 0, 0, x, y, xscale, yscale, htiled, vtiled,
                                                       viewLeft, viewTop, viewWidth, viewHeight, colour, alpha);
}
