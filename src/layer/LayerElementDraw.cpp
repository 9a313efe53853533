#include "layer/LayerElementDraw.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Convert.h"
#include "gfx/DrawState.h"
#include "gfx/MatrixStore.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "layer/Layer.h"
#include "runner/data/format/TextureFormat.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"

namespace {

constexpr uint32_t kTileIndexMask = 0x7FFFF;
constexpr uint32_t kTileMirror = 0x10000000;
constexpr uint32_t kTileFlip = 0x20000000;
constexpr uint32_t kTileRotate = 0x40000000;
constexpr uint32_t kVertex24 = 24;

// Whether the box a tile is drawn in meets the view rectangle.
bool Overlaps(float x, float y, float width, float height, const float rect[4])
{
    const float left = std::min(x, x + width), right = std::max(x, x + width);
    const float top = std::min(y, y + height), bottom = std::max(y, y + height);
    return right >= rect[0] && left <= rect[0] + rect[2] && bottom >= rect[1] && top <= rect[1] + rect[3];
}

// A background without a sprite: its colour over the whole viewport, through identity matrices.
void FillViewport(uint32_t blend, float alpha)
{
    const int byte = std::clamp(Convert_ClampToInt32(alpha * 255.0f), 0, 255);
    const uint32_t colour = (blend & 0xFFFFFF) | (uint32_t(byte) << 24);
    Matrix saved[3];
    for (int slot = 0; slot < 3; ++slot) GR_GetMatrix(slot, &saved[slot]);
    const Matrix identity = Matrix_Identity();
    GR_SetMatrices(&identity, &identity, &identity);
    g_RenderStateManager.PushStates();
    GR_D3D_SetRenderState(eRS_CullMode, 0);
    GR_D3D_SetRenderState(eRS_FogEnable, 0);
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, GR_D3D_GetWhiteTexture(), kVertex24, 4));
    if (out != nullptr) {
        QuadVertex_Write(out, -1.0f, -1.0f, 1.0f, colour, 0.0f, 0.0f);
        QuadVertex_Write(out + 24, -1.0f, 1.0f, 1.0f, colour, 0.0f, 0.0f);
        QuadVertex_Write(out + 48, 1.0f, -1.0f, 1.0f, colour, 0.0f, 0.0f);
        QuadVertex_Write(out + 72, 1.0f, 1.0f, 1.0f, colour, 0.0f, 0.0f);
    }
    GR_VB_Flush();
    GR_SetMatrices(&saved[2], &saved[0], &saved[1]);
    g_RenderStateManager.PopStates();
}

void DrawBackground(CRoom* room, const CLayer& layer, const LayerBackgroundData& block, const float rect[4])
{
    if (!block.visible) return;
    CSprite* sprite = Sprite_Get(block.sprite);
    if (sprite == nullptr) {
        if (block.sprite < 0) FillViewport(block.blend, block.alpha);
        return;
    }
    float xscale = block.xscale, yscale = block.yscale;
    if (block.stretch && room != nullptr && sprite->m_width > 0 && sprite->m_height > 0) {
        xscale = float(room->m_width) / float(sprite->m_width);
        yscale = float(room->m_height) / float(sprite->m_height);
    }
    // Tiled from the sprite's corner, whatever its origin.
    const int32_t originX = sprite->m_originX, originY = sprite->m_originY;
    sprite->m_originX = sprite->m_originY = 0;
    sprite->DrawTiled(Convert_ClampToInt32(block.imageIndex), layer.x, layer.y, xscale, yscale, block.htiled,
                      block.vtiled, rect[0], rect[1], rect[2], rect[3], block.blend & 0xFFFFFF, block.alpha);
    sprite->m_originX = originX;
    sprite->m_originY = originY;
}

void DrawTile(const CLayer& layer, const LayerTileData& tile, const float rect[4])
{
    // A negative region would draw the sprite's part mirrored from outside it: nothing is drawn.
    if (!tile.visible || tile.width < 0 || tile.height < 0) return;
    const CSprite* sprite = Sprite_Get(tile.sprite);
    if (sprite == nullptr) return;
    const float x = layer.x + tile.x, y = layer.y + tile.y;
    if (!Overlaps(x, y, float(tile.width) * tile.xscale, float(tile.height) * tile.yscale, rect)) return;
    sprite->DrawPart(0, float(tile.left), float(tile.top), float(tile.width), float(tile.height), x, y, tile.xscale,
                     tile.yscale, tile.blend & 0xFFFFFF, tile.alpha);
}

// One tile of the set (tile: its number in the image) with the cell's flags, its cell's corner
// at (x, y), in the colour (0xBBGGRR) and alpha.
void DrawTileId(const CBackground& set, uint32_t tile, uint32_t cell, float x, float y, uint32_t colour, float alpha)
{
    const int32_t tw = set.m_tileWidth, th = set.m_tileHeight;
    const int32_t stepX = tw + 2 * set.m_borderX, stepY = th + 2 * set.m_borderY;
    const float left = float(int32_t(tile % uint32_t(set.m_columns)) * stepX + set.m_borderX);
    const float top = float(int32_t(tile / uint32_t(set.m_columns)) * stepY + set.m_borderY);
    const float m = (cell & kTileMirror) != 0 ? -1.0f : 1.0f;
    const float f = (cell & kTileFlip) != 0 ? -1.0f : 1.0f;
    const bool rotate = (cell & kTileRotate) != 0;
    float offsetX = float(tw) / 2.0f - m * float(tw) / 2.0f;
    float offsetY = float(th) / 2.0f - f * float(th) / 2.0f;
    if (rotate) {
        // A quarter turn clockwise about the cell's corner, brought back into the cell.
        offsetX = float(tw) / 2.0f + f * float(th) / 2.0f;
        offsetY = float(th) / 2.0f - m * float(tw) / 2.0f;
    }
    set.DrawGeneral(left, top, float(tw), float(th), x + offsetX, y + offsetY, m, f, rotate ? -90.0f : 0.0f, colour,
                    colour, colour, colour, alpha);
}

bool Drawable(const CBackground* set)
{
    return set != nullptr && set->m_tileWidth > 0 && set->m_tileHeight > 0 && set->m_columns > 0;
}

// Where a tile set's tiles lie on its texture, in texture units. A trimmed page entry cannot be
// cut into a grid of texture rectangles: its tiles go one by one through the entry's clipping.
struct TileGrid {
    Texture* texture = nullptr;
    float originU = 0, originV = 0; // the first tile's top-left
    float tileU = 0, tileV = 0;
    float stepU = 0, stepV = 0; // from one tile to its neighbour, borders included
    bool batched = false;
};

// False when the set has no texture to draw from (a whole page that is not resident).
bool TileGridOf(const CBackground& set, TileGrid* grid)
{
    float texelU, texelV, scaleU = 1.0f, scaleV = 1.0f, originU = 0, originV = 0;
    const TexturePageEntry* entry = set.m_image;
    if (entry == nullptr) {
        if (!TexturePage_EnsureLoaded(set.m_textureId, false, false, false, true)) return false;
        const TexturePage* page = TexturePage_Get(set.m_textureId, false, false, false, true);
        if (page == nullptr) return false;
        grid->texture = page->texture;
        texelU = page->texelWidth;
        texelV = page->texelHeight;
        grid->batched = true;
    } else {
        // While the page loads this draws with the texture lent in its place.
        const TexturePage* page = TexturePage_Get(entry->page, false, false, false, true);
        if (page == nullptr) return false;
        grid->texture = page->texture;
        texelU = page->texelWidth;
        texelV = page->texelHeight;
        if (entry->originalWidth > 0) scaleU = float(entry->sourceWidth) / float(entry->originalWidth);
        if (entry->originalHeight > 0) scaleV = float(entry->sourceHeight) / float(entry->originalHeight);
        originU = float(entry->sourceX) * texelU;
        originV = float(entry->sourceY) * texelV;
        grid->batched = entry->targetX == 0 && entry->targetY == 0 && entry->cropWidth == entry->originalWidth &&
                        entry->cropHeight == entry->originalHeight;
    }
    const float borderU = float(set.m_borderX) * texelU * scaleU, borderV = float(set.m_borderY) * texelV * scaleV;
    grid->tileU = float(set.m_tileWidth) * texelU * scaleU;
    grid->tileV = float(set.m_tileHeight) * texelV * scaleV;
    grid->stepU = 2.0f * borderU + grid->tileU;
    grid->stepV = 2.0f * borderV + grid->tileV;
    grid->originU = originU + borderU;
    grid->originV = originV + borderV;
    return true;
}

constexpr int kTileVertices = 6;
constexpr size_t kTileBytes = size_t(kTileVertices) * kQuadVertexBytes;

// Six vertices of one tile (tile: its number in the image) in the box (x, y)-(x + w, y + h),
// turned by the cell's flags: mirror and flip exchange the texture's edges, rotate turns the
// picture a quarter clockwise.
void WriteTile(uint8_t* out, const TileGrid& grid, uint32_t columns, uint32_t tile, uint32_t cell, float x, float y,
               float w, float h, float z, uint32_t colour)
{
    float uL = float(tile % columns) * grid.stepU + grid.originU, uR = uL + grid.tileU;
    float vT = float(tile / columns) * grid.stepV + grid.originV, vB = vT + grid.tileV;
    if ((cell & kTileMirror) != 0) std::swap(uL, uR);
    if ((cell & kTileFlip) != 0) std::swap(vT, vB);
    // Texture corners for top-left, top-right, bottom-left, bottom-right.
    float u[4] = {uL, uR, uL, uR}, v[4] = {vT, vT, vB, vB};
    if ((cell & kTileRotate) != 0) {
        u[0] = uL, v[0] = vB;
        u[1] = uL, v[1] = vT;
        u[2] = uR, v[2] = vB;
        u[3] = uR, v[3] = vT;
    }
    const float px[4] = {x, x + w, x, x + w}, py[4] = {y, y, y + h, y + h};
    static constexpr int kOrder[kTileVertices] = {0, 1, 2, 2, 1, 3};
    for (int corner : kOrder) {
        QuadVertex_Write(out, px[corner], py[corner], z, colour, u[corner], v[corner]);
        out += kQuadVertexBytes;
    }
}

} // namespace

void LayerTilemap_Draw(const CLayerElement& element, float x, float y, const float rect[4])
{
    const LayerTilemapData& map = element.tilemap;
    const CBackground* tileset = Background_Get(map.tileset);
    if (!Drawable(tileset)) return;
    TileGrid grid;
    if (!TileGridOf(*tileset, &grid)) return;
    const int32_t tw = tileset->m_tileWidth, th = tileset->m_tileHeight;
    const float ix = std::trunc(x), iy = std::trunc(y);
    // The view and the layer's offsets are a script's to set: the cells they cover held to the
    // int range (NaN covering none), the frame likewise.
    const int32_t firstColumn = std::max(0, Convert_ClampToInt32((rect[0] - ix) / float(tw)));
    const int32_t lastColumn = std::min(map.width,
                                        Convert_ClampToInt32((rect[0] + rect[2] - ix + float(tw)) / float(tw)));
    const int32_t firstRow = std::max(0, Convert_ClampToInt32((rect[1] - iy) / float(th)));
    const int32_t lastRow = std::min(map.height,
                                     Convert_ClampToInt32((rect[1] + rect[3] - iy + float(th)) / float(th)));
    if (firstColumn >= lastColumn || firstRow >= lastRow) return;
    const int32_t frame = Convert_ClampToInt32(map.frame);
    const uint32_t mask = map.mask & Layer_GlobalTileMask();
    const uint32_t columns = uint32_t(tileset->m_columns);
    const float z = GR_GetDrawDepth();
    // Requests are sized by the visible cells still to come and filled by the cells that draw;
    // what the last one did not use is given back.
    const int64_t maxTiles = std::max(GR_VB_GetMaxBatchVertices() / kTileVertices, 1);
    int64_t cellsLeft = int64_t(lastRow - firstRow) * int64_t(lastColumn - firstColumn);
    uint8_t* out = nullptr;
    int64_t room = 0;
    for (int32_t row = firstRow; row < lastRow; ++row) {
        const uint32_t* cells = map.cells.data() + size_t(row) * size_t(map.width);
        for (int32_t column = firstColumn; column < lastColumn; ++column, --cellsLeft) {
            const uint32_t cell = cells[column] & mask;
            const int32_t index = int32_t(cell & kTileIndexMask);
            if (index == 0) continue;
            // An index or table entry past the tile table gives 0: nothing is drawn.
            const uint32_t tile = tileset->TileId(index, frame);
            if (tile == 0) continue;
            const float cellX = ix + float(column * tw), cellY = iy + float(row * th);
            if (!grid.batched) {
                DrawTileId(*tileset, tile, cell, cellX, cellY, 0xFFFFFF, 1.0f);
                continue;
            }
            if (room == 0) {
                const int64_t tiles = std::min(cellsLeft, maxTiles);
                out = static_cast<uint8_t*>(
                    GR_VB_AllocVerts(ePrimTriangleList, grid.texture, kVertex24, int(tiles) * kTileVertices));
                if (out == nullptr) return;
                room = tiles;
            }
            WriteTile(out, grid, columns, tile, cell, cellX, cellY, float(tw), float(th), z, 0xFFFFFFFFu);
            out += kTileBytes;
            --room;
        }
    }
    if (room > 0) GR_VB_Rewind(int(room) * kTileVertices);
}

void LayerTileset_DrawTile(const CBackground& tileset, uint32_t cell, int32_t frame, float x, float y,
                           const float rect[4])
{
    cell &= Layer_GlobalTileMask();
    if (!Drawable(&tileset) || (cell & kTileIndexMask) == 0) return;
    const int32_t frames = std::max(tileset.m_framesPerTile, 1);
    // A negative frame counts back from the last: never before the tile's first entry.
    const int32_t wrapped = ((frame % frames) + frames) % frames;
    const uint32_t tile = tileset.TileId(int32_t(cell & kTileIndexMask), wrapped);
    const float ix = std::trunc(x), iy = std::trunc(y);
    const float tw = float(tileset.m_tileWidth), th = float(tileset.m_tileHeight);
    TileGrid grid;
    if (tile == 0 || !Overlaps(ix, iy, tw, th, rect) || !TileGridOf(tileset, &grid)) return;
    // In the draw colour and alpha, as the other drawing built-ins.
    const uint32_t colour = GR_Draw_GetColour();
    if (!grid.batched) {
        DrawTileId(tileset, tile, cell, ix, iy, colour & 0xFFFFFF, float(GR_Draw_GetAlphaByte()) / 255.0f);
        return;
    }
    if (auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, grid.texture, kVertex24, kTileVertices)))
        WriteTile(out, grid, uint32_t(tileset.m_columns), tile, cell, ix, iy, tw, th, GR_GetDrawDepth(), colour);
}

void LayerElement_Draw(CRoom* room, CLayer* layer, CLayerElement* element, const float rect[4])
{
    switch (element->kind) {
    case kLayerElementBackground:
        if (element->background) DrawBackground(room, *layer, *element->background, rect);
        break;
    case kLayerElementSprite: {
        const LayerSpriteData& s = element->sprite;
        if (const CSprite* sprite = Sprite_Get(s.sprite))
            sprite->Draw(s.imageIndex, layer->x + s.x, layer->y + s.y, s.xscale, s.yscale, s.angle, s.blend & 0xFFFFFF,
                         s.alpha);
        break;
    }
    case kLayerElementTile:
        DrawTile(*layer, element->tile, rect);
        break;
    case kLayerElementTilemap:
        LayerTilemap_Draw(*element, layer->x + element->tilemap.x, layer->y + element->tilemap.y, rect);
        break;
    default:
        break;
    }
}
