/*
 * Collects a script's free-form primitive in one static builder and hands it to the vertex batch.
 * GR_Draw_PrimitiveBegin resolves the texture and empties the builder, the four vertex calls
 * funnel into Append, and GR_Draw_PrimitiveEnd trims the count to whole primitives and copies them
 * out. Vertices are stored in their final form as they arrive, so the draw colour and depth in
 * force at each vertex call count, not those at the end.
 */
#include "draw/PrimitiveBuilder.h"

#include <cstring>

#include "core/Error.h"
#include "gfx/DrawState.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

constexpr uint32_t kStride = 24;

struct Builder {
    uint8_t vertices[kPrimitiveBuilderVertices * kStride] = {};
    int count = 0;
    int32_t kind = 0;
    int32_t page = kPrimitiveNoTexture;
    // Not owned; Append checks that it is still an entry before each use.
    const TexturePageEntry* entry = nullptr;
    float pageWidth = 0.0f;
    float pageHeight = 0.0f;
};
Builder s_builder;

void Append(float x, float y, uint32_t colour, float u, float v)
{
    Builder& b = s_builder;
    if (b.count >= kPrimitiveBuilderVertices) return;
    // An entry freed since the begin is never read: the coordinates then stay as given.
    if (b.entry != nullptr && !TexturePage_IsEntry(b.entry)) b.entry = nullptr;
    // Maps 0..1 over the entry's image to its place on the page: with cropWidth 64, sourceX 128
    // and a page 1024 wide, u 0.5 becomes (32 + 128) / 1024 = 0.15625. A page size of zero, left
    // when the begin got no page, skips the mapping and so the division.
    if (b.entry != nullptr && b.pageWidth > 0.0f && b.pageHeight > 0.0f) {
        u = (float(b.entry->cropWidth) * u + float(b.entry->sourceX)) / b.pageWidth;
        v = (float(b.entry->cropHeight) * v + float(b.entry->sourceY)) / b.pageHeight;
    }
    QuadVertex_Write(b.vertices + size_t(b.count) * kStride, x, y, GR_GetDrawDepth(), colour, u, v);
    ++b.count;
}

// The colour's own top byte is dropped: alpha byte 0x80 with colour 0xFF0000FF gives 0x800000FF.
uint32_t ColourAndAlpha(uint32_t colour, float alpha)
{
    return (GR_Draw_AlphaToByte(alpha) << 24) | (colour & 0xFFFFFF);
}

// How many vertices of n make whole primitives of the kind; 0 when none.
int WholeVertices(int32_t kind, int n)
{
    switch (kind) {
    case ePrimPointList:
        return n;
    case ePrimLineList:
        return n / 2 * 2;
    case ePrimLineStrip:
        return n >= 2 ? n : 0;
    case ePrimTriangleList:
        // Integer division drops the remainder: 8 vertices give 6.
        return n / 3 * 3;
    case ePrimTriangleStrip:
    case ePrimTriangleFan:
        return n >= 3 ? n : 0;
    // The begin stores any kind unchecked; an unknown one ends here and draws nothing.
    default:
        return 0;
    }
}

} // namespace

bool GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture)
{
    const TexturePageEntry* entry = nullptr;
    int32_t page = kPrimitiveNoTexture;
    const bool pageId = texture >= 0 && texture <= INT32_MAX &&
                        TexturePage_EnsureLoaded(int32_t(texture), false, false, false, true);
    if (pageId) {
        page = int32_t(texture);
    } else if (texture != kPrimitiveNoTexture) {
        // Only entries the page module knows are read; any other value is refused, never followed.
        const auto* candidate = reinterpret_cast<const void*>(static_cast<uintptr_t>(texture));
        // A page id that would not load also lands here and is refused unless it happens to be a
        // known entry. Returning now leaves the builder as it was before the call.
        if (texture <= 0 || !TexturePage_IsEntry(candidate)) {
            PTError("Illegal texture supplied.");
            return false;
        }
        entry = static_cast<const TexturePageEntry*>(candidate);
        page = entry->page;
    }
    Builder& b = s_builder;
    b.kind = kind;
    b.count = 0;
    b.page = page;
    b.entry = entry;
    b.pageWidth = b.pageHeight = 0.0f;
    if (entry != nullptr) {
        // The size is taken once here, and Append divides by it for every vertex of this
        // primitive.
        if (const TexturePage* tp = TexturePage_Get(page, false, false, false, true)) {
            b.pageWidth = float(tp->textureWidth);
            b.pageHeight = float(tp->textureHeight);
        }
    }
    return true;
}

void GR_Draw_Vertex(float x, float y)
{
    Append(x, y, GR_Draw_GetColour(), 0.0f, 0.0f);
}

void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha)
{
    Append(x, y, ColourAndAlpha(colour, alpha), 0.0f, 0.0f);
}

void GR_Draw_VertexTexture(float x, float y, float u, float v)
{
    Append(x, y, GR_Draw_GetColour(), u, v);
}

void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha)
{
    Append(x, y, ColourAndAlpha(colour, alpha), u, v);
}

// The builder is not emptied, so the vertices stay readable until the next begin or reset.
void GR_Draw_PrimitiveEnd()
{
    const Builder& b = s_builder;
    const int n = WholeVertices(b.kind, b.count);
    if (n < 1) return;
    // The page is fetched again, since the begin kept only its number and not a pointer.
    const TexturePage* tp = b.page == kPrimitiveNoTexture ? nullptr
                                                          : TexturePage_Get(b.page, false, false, false, true);
    // Untextured primitives draw on the white texture, so they join the shapes' batches.
    Texture* texture = tp != nullptr && tp->texture != nullptr ? tp->texture : GR_D3D_GetWhiteTexture();
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(b.kind, texture, kStride, n));
    if (out != nullptr) std::memcpy(out, b.vertices, size_t(n) * kStride);
}

const uint8_t* GR_Primitive_Vertices()
{
    return s_builder.vertices;
}

int GR_Primitive_VertexCount()
{
    return s_builder.count;
}

void GR_Primitive_Reset()
{
    Builder& b = s_builder;
    // The vertex bytes stay, but a zero count means the next begin writes over them from the
    // start.
    b.count = 0;
    b.kind = 0;
    b.page = kPrimitiveNoTexture;
    b.entry = nullptr;
    b.pageWidth = b.pageHeight = 0.0f;
}
