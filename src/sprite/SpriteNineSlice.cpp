// CSprite's nine-slice drawing: the cached tiled geometry, or the nine stretched cells drawn
// straight away.
#include "sprite/Sprite.h"

#include <algorithm>
#include <cmath>

#include "gfx/DrawState.h"
#include "gfx/QuadVertex.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/TexturePage.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// Triangle lists of at most a batch's worth of whole triangles each.
void DrawGeometry(const NineSliceGeometry& geometry, Texture* texture, float x, float y, float angle, uint32_t colour,
                  float alpha, bool stretched)
{
    // An empty geometry draws nothing; otherwise the position and texture lists are walked in
    // step, two floats per vertex in each.
    const size_t count = geometry.VertexCount();
    if (count == 0) return;
    const uint32_t c = (colour & 0xFFFFFF) | (GR_Draw_AlphaToByte(alpha) << 24);
    // Stretched cells are placed with their own corner at (x, y); tiled geometry is placed, and
    // turned, about the origin stored with it.
    const float ox = stretched ? 0.0f : geometry.originX, oy = stretched ? 0.0f : geometry.originY;
    const bool turned = angle != 0;
    const float radians = angle * kDegreesToRadians;
    const float cs = std::cos(radians), sn = std::sin(radians);
    const float z = GR_GetDrawDepth();
    // Rounded down to whole triangles, so a limit of 1000 vertices gives 999 and no triangle is
    // split between batches. The floor of 3 keeps the loop advancing even when the reported limit
    // is smaller.
    const size_t most = std::max<size_t>(3, size_t(std::max(GR_VB_GetMaxBatchVertices(), 3)) / 3 * 3);
    const float* p = geometry.positions.data();
    const float* uv = geometry.uvs.data();
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(most, count - done);
        auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, texture, kQuadVertexBytes, int(n)));
        if (out == nullptr) return;
        for (size_t i = done; i < done + n; ++i, out += kQuadVertexBytes) {
            const float lx = p[2 * i] - ox, ly = p[2 * i + 1] - oy;
            // With y growing downwards a positive angle turns counter-clockwise: at 90 degrees the
            // offset (1, 0) becomes (0, -1). An angle of 0 skips the products, so unturned
            // vertices take no rounding from them.
            const float px = turned ? cs * lx + sn * ly + x : x + lx;
            const float py = turned ? -sn * lx + cs * ly + y : y + ly;
            QuadVertex_Write(out, px, py, z, c, uv[2 * i], uv[2 * i + 1]);
        }
        done += n;
    }
}

} // namespace

// Gathers what the geometry builder needs to know about one frame, and the page to draw it from.
// On false, out is not filled in, so callers must test the result before using it.
bool CSprite::NineSliceFrameOf(int32_t frame, NineSliceFrame* out, TexturePage** page) const
{
    TexturePageEntry* entry;
    int32_t texture;
    if (!FrameImage(frame, &entry, &texture)) return false;
    *page = TexturePage_Get(entry != nullptr ? entry->page : texture, false, false, false, true);
    if (*page == nullptr) return false;
    NineSliceFrame& f = *out;
    f.width = m_width;
    f.height = m_height;
    f.originX = m_originX;
    f.originY = m_originY;
    f.texelWidth = (*page)->texelWidth;
    f.texelHeight = (*page)->texelHeight;
    if (entry != nullptr) {
        // The crop is the part of the frame that the page holds, in frame coordinates, and pageX
        // and pageY say where that part starts on the page. With targetX 4 and cropWidth 20 it
        // spans 4 to 24.
        f.cropLeft = entry->targetX;
        f.cropTop = entry->targetY;
        f.cropRight = float(entry->targetX) + float(entry->cropWidth);
        f.cropBottom = float(entry->targetY) + float(entry->cropHeight);
        f.pageX = entry->sourceX;
        f.pageY = entry->sourceY;
    } else {
        // A texture of its own is the whole frame.
        f.cropLeft = f.cropTop = f.pageX = f.pageY = 0;
        f.cropRight = (*page)->width;
        f.cropBottom = (*page)->height;
    }
    return true;
}

void CSprite::DrawNineSlice(CNineSliceData& slice, float x, float y, float width, float height, float angle,
                            uint32_t colour, float alpha, int32_t frame, bool stretched) const
{
    if (m_type != 0 || m_frameCount < 1) return;
    // Wrapped before it is compared with the cached frame, so two numbers that wrap to the same
    // frame share one cached geometry.
    frame = Sprite_WrapFrame(frame, m_frameCount);
    NineSliceFrame source;
    TexturePage* page = nullptr;
    const bool havePage = NineSliceFrameOf(frame, &source, &page);
    if (slice.AllStretched()) {
        // Nine quads at most: cheap enough to build every time, and the cache stays as it is.
        if (!havePage) return;
        NineSliceGeometry cells;
        if (NineSlice_BuildGeometry(slice, source, width, height, &cells))
            DrawGeometry(cells, page->texture, x, y, angle, colour, alpha, stretched);
        return;
    }
    // Only what shapes the geometry is in the key. Position, angle, colour and alpha are applied
    // by DrawGeometry on each draw, so a moving or fading sprite reuses the cache.
    if (slice.stale || slice.cachedWidth != width || slice.cachedHeight != height || slice.cachedFrame != frame ||
        slice.cachedSprite != m_index) {
        slice.cachedWidth = width;
        slice.cachedHeight = height;
        slice.cachedFrame = frame;
        slice.cachedSprite = m_index;
        slice.stale = false;
        slice.geometry.Clear();
        if (havePage) NineSlice_BuildGeometry(slice, source, width, height, &slice.geometry);
    }
    if (havePage) DrawGeometry(slice.geometry, page->texture, x, y, angle, colour, alpha, stretched);
}
