#include "sprite/Background.h"

#include <cstring>
#include <string>
#include <vector>

#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/BackgroundFormat.h"
#include "sprite/CBitmap32.h"
#include "sprite/Image.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"
#include "sprite/TexturedQuad.h"

std::vector<BackgroundSlot> g_backgrounds;

namespace {

constexpr float kPi = 3.1415927f;

bool ReadBackground(DataReader& record, int32_t majorVersion, CBackground* background, const char** name)
{
    BackgroundRecord head;
    if (!Layout_Read(record, head)) return false;
    *name = head.name;
    if (head.image.value != 0) {
        background->m_image = TPAG_EntryAt(head.image.value);
        if (background->m_image == nullptr) {
            record.Fail("the image names no texture entry (offset %u)", head.image.value);
            return false;
        }
        background->m_width = background->m_image->originalWidth;
        background->m_height = background->m_image->originalHeight;
        const bool sized = background->m_width > 0 && background->m_height > 0;
        if (sized && !Image_OutsideSizeAllowed(background->m_width, background->m_height)) {
            record.Fail("an image of %d x %d (at most %d a side)", background->m_width, background->m_height,
                        Image_MaxSide());
            return false;
        }
    }
    background->m_transparent = head.transparent;
    background->m_smooth = head.smooth;
    background->m_preload = head.preload;
    if (majorVersion < BACKGROUND_TILES_MAJOR || head.version < 2) return true;
    BackgroundTilesRecord tiles;
    if (!Layout_Read(record, tiles)) return false;
    // Tiles of no frames need no tile-id bytes, so the byte count below cannot bound their number.
    if (tiles.tileCount < 0 || tiles.framesPerTile < 0 || (tiles.tileCount > 0 && tiles.framesPerTile == 0)) {
        record.Fail("%d tiles of %d frames", tiles.tileCount, tiles.framesPerTile);
        return false;
    }
    const uint64_t ids = uint64_t(tiles.tileCount) * uint64_t(tiles.framesPerTile);
    if (!record.CountFits(ids, 4)) return false;
    background->m_tileWidth = tiles.tileWidth;
    background->m_tileHeight = tiles.tileHeight;
    background->m_borderX = tiles.borderX;
    background->m_borderY = tiles.borderY;
    background->m_columns = tiles.columns;
    background->m_framesPerTile = tiles.framesPerTile;
    background->m_tileCount = tiles.tileCount;
    background->m_frameTime = tiles.frameTime;
    background->m_tileIds = ids > 0 ? record.Image().base + record.Position() : nullptr;
    return true;
}

} // namespace

CBackground::CBackground() = default;

CBackground::~CBackground()
{
    Clear();
}

void CBackground::Clear()
{
    m_bitmap.reset();
    m_width = m_height = 0;
    m_transparent = m_smooth = m_preload = false;
    if (m_ownsImage) TexturePageEntry_Free(m_image);
    m_ownsImage = false;
    m_image = nullptr;
    if (m_textureId >= 0) TexturePage_Free(m_textureId);
    m_textureId = -1;
    m_tileWidth = m_tileHeight = m_borderX = m_borderY = m_columns = 0;
    m_framesPerTile = m_tileCount = 0;
    m_frameTime = 0;
    m_tileIds = nullptr;
}

void CBackground::FreeTexture()
{
    if (m_textureId >= 0) TexturePage_Free(m_textureId);
    m_textureId = -1;
}

void CBackground::InitTexture()
{
    FreeTexture();
    if (!m_bitmap) return;
    m_textureId = TexturePage_CreateFromBitmap(m_bitmap.get());
    if (m_preload && m_textureId >= 0) TexturePage_Preload(m_textureId);
}

void CBackground::CreateTexture()
{
    if (m_image != nullptr && !m_ownsImage) return;
    if (m_ownsImage) TexturePageEntry_Free(m_image);
    m_image = TexturePageEntry_Create();
    m_ownsImage = true;
    const int16_t w = m_bitmap ? int16_t(m_bitmap->GetWidth()) : 0;
    const int16_t h = m_bitmap ? int16_t(m_bitmap->GetHeight()) : 0;
    m_image->sourceWidth = m_image->cropWidth = m_image->originalWidth = w;
    m_image->sourceHeight = m_image->cropHeight = m_image->originalHeight = h;
    m_image->page = int16_t(m_textureId);
}

int64_t CBackground::GetTexture() const
{
    return m_image != nullptr ? int64_t(reinterpret_cast<intptr_t>(m_image)) : m_textureId;
}

uint32_t CBackground::TileId(int32_t tile, int32_t frame) const
{
    if (m_tileIds == nullptr || tile < 0 || frame < 0 || tile >= m_tileCount || frame >= m_framesPerTile) return 0;
    uint32_t id;
    std::memcpy(&id, m_tileIds + (size_t(tile) * size_t(m_framesPerTile) + size_t(frame)) * 4, 4);
    return id;
}

bool CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                              float alpha) const
{
    const float radians = angle * kPi / 180.0f;
    if (m_image != nullptr)
        return TPE_DrawGeneral(m_image, left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
    return TexturePage_DrawGeneral(m_textureId, left, top, width, height, x, y, xscale, yscale, radians, c1, c2, c3, c4,
                                   alpha);
}

bool CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha) const
{
    if (m_image != nullptr)
        return TPE_DrawPart(m_image, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
    return TexturePage_DrawPart(m_textureId, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
}

bool CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float viewX,
                            float viewY, float viewWidth, float viewHeight, uint32_t colour, float alpha) const
{
    if (m_image != nullptr)
        return TPE_DrawTiled(m_image, 0, 0, x, y, xscale, yscale, htiled, vtiled, viewX, viewY, viewWidth, viewHeight,
                             colour, alpha);
    return TexturePage_DrawTiled(m_textureId, 0, 0, x, y, xscale, yscale, htiled, vtiled, viewX, viewY, viewWidth,
                                 viewHeight, colour, alpha);
}

bool BGND_Load(DataReader& chunk, int32_t majorVersion)
{
    const uint32_t count = chunk.U32();
    if (chunk.Failed() || !chunk.CountFits(count, 4)) return false;
    std::vector<BackgroundSlot> slots(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        if (chunk.Failed()) return false;
        if (offset == 0) continue;
        if (offset < chunk.Begin() || offset >= chunk.End()) {
            chunk.Fail("the record of background %u at %u lies outside the chunk", i, offset);
            return false;
        }
        DataReader record(chunk.Image(), offset, chunk.End());
        auto background = std::make_unique<CBackground>();
        const char* name = nullptr;
        if (!ReadBackground(record, majorVersion, background.get(), &name)) {
            chunk.Fail("background %u: %s", i, record.Error().c_str());
            return false;
        }
        slots[i].background = std::move(background);
        slots[i].name = name != nullptr ? name : "";
    }
    g_backgrounds = std::move(slots);
    return true;
}

int32_t Background_Count()
{
    return int32_t(g_backgrounds.size());
}

const char* Background_GetName(int32_t index)
{
    if (Background_Get(index) == nullptr) return "<undefined>";
    return g_backgrounds[size_t(index)].name.c_str();
}

void Background_InitTextures()
{
    for (BackgroundSlot& slot : g_backgrounds) {
        if (!slot.background || !slot.background->m_bitmap) continue;
        slot.background->InitTexture();
        slot.background->CreateTexture();
    }
}

void Background_Shutdown()
{
    for (BackgroundSlot& slot : g_backgrounds)
        if (slot.background) slot.background->FreeTexture();
    g_backgrounds.clear();
    g_backgrounds.shrink_to_fit();
}
