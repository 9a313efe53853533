#include "font/GlyphCache.h"

#include "core/Error.h"
#include "font/Font.h"
#include "font/TrueTypeFace.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "sprite/TexturePage.h"

#include <algorithm>
#include <cstring>

namespace {

// White, transparent: what a cell holds where its glyph has no ink.
constexpr uint8_t kEmpty[4] = {0xFF, 0xFF, 0xFF, 0x00};

} // namespace

GlyphCache::~GlyphCache()
{
    ClearList();
    if (m_pageId >= 0) TexturePage_Free(m_pageId);
}

bool GlyphCache::Init(int32_t width, int32_t height, const TrueTypeFace* face, int32_t maxCells, int32_t glyphCount,
                      bool antialias)
{
    m_face = face;
    m_antialias = antialias;
    m_width = width;
    m_height = height;
    m_gapX = m_gapY = 2;
    m_cellWidth = std::max(face->MaxAdvance(), 1);
    m_cellHeight = std::max(face->CellHeight(), 1);
    m_cellOf.assign(size_t(std::max(glyphCount, 0)), nullptr);
    // Cells never reach past the texture, however large the face's advance is: a cell is held
    // to the texture less its gaps, and a texture too small for any cell gets none.
    const int32_t fitWidth = width - 2 * m_gapX, fitHeight = height - 2 * m_gapY;
    m_cellWidth = std::min(m_cellWidth, std::max(fitWidth, 1));
    m_cellHeight = std::min(m_cellHeight, std::max(fitHeight, 1));
    const int64_t columns = (int64_t(width) - 4) / (m_cellWidth + 2);
    const int64_t rows = (int64_t(height) - 4) / (m_cellHeight + 2);
    const int64_t count = fitWidth < 1 || fitHeight < 1 ? 0
                                                        : std::clamp<int64_t>(columns * rows, 1, std::max(maxCells, 1));
    m_pageId = TexturePage_CreateRenderTarget(uint32_t(width), uint32_t(height), false, 4);
    Texture* texture = TexturePage_GetTexture(m_pageId);
    if (texture == nullptr || texture->pixels.size() < size_t(width) * size_t(height) * 4) {
        PTError("Couldn't initialise glyph cache due to missing texture");
        return false;
    }
    for (size_t i = 0; i + 4 <= size_t(width) * size_t(height) * 4; i += 4) std::memcpy(&texture->pixels[i], kEmpty, 4);
    m_cellCount = int32_t(count);
    uint32_t x = uint32_t(m_gapX), y = uint32_t(m_gapY);
    for (int64_t i = 0; i < count; ++i) {
        auto cell = std::make_unique<GlyphCacheCell>();
        cell->x = x;
        cell->y = y;
        Append(cell.get());
        m_cells.push_back(std::move(cell));
        x += uint32_t(m_cellWidth + m_gapX);
        if (int64_t(width) - m_cellWidth < int64_t(x)) {
            x = uint32_t(m_gapX);
            y += uint32_t(m_cellHeight + m_gapY);
        }
    }
    return true;
}

void GlyphCache::Append(GlyphCacheCell* cell)
{
    cell->previous = m_tail;
    cell->next = nullptr;
    if (m_tail != nullptr) m_tail->next = cell;
    m_tail = cell;
    if (m_head == nullptr) m_head = cell;
}

void GlyphCache::MoveToHead(GlyphCacheCell* cell)
{
    if (cell == m_head) return;
    if (cell->previous != nullptr) cell->previous->next = cell->next;
    if (cell->next != nullptr) cell->next->previous = cell->previous;
    if (cell == m_tail) m_tail = cell->previous;
    cell->previous = nullptr;
    cell->next = m_head;
    m_head->previous = cell;
    m_head = cell;
}

void GlyphCache::Touch(CFontTW* font, FontGlyph* glyph, uint32_t frame)
{
    const size_t index = size_t(glyph - font->Glyphs().data());
    if (index >= m_cellOf.size()) return;
    if (glyph->x == -1 && glyph->y == -1) {
        if (m_cells.empty()) return;
        CacheGlyph(font, glyph, frame);
    }
    if (m_cellOf[index] != nullptr) m_cellOf[index]->lastUse = frame;
}

GlyphCacheCell* GlyphCache::CacheGlyph(CFontTW* font, FontGlyph* glyph, uint32_t frame)
{
    // A cache whose texture was refused has no cells and is never filled.
    if (m_tail == nullptr) return nullptr;
    GlyphCacheCell* cell = m_tail;
    MoveToHead(cell);
    if (cell->glyph != nullptr) {
        if (cell->lastUse == frame) GR_VB_Flush();
        cell->glyph->x = -1;
        cell->glyph->y = -1;
        const size_t old = size_t(cell->glyph - font->Glyphs().data());
        if (old < m_cellOf.size()) m_cellOf[old] = nullptr;
    }
    cell->glyph = glyph;
    cell->lastUse = frame;
    glyph->x = int16_t(cell->x);
    glyph->y = int16_t(cell->y);
    const size_t index = size_t(glyph - font->Glyphs().data());
    if (index < m_cellOf.size()) m_cellOf[index] = cell;
    Render(glyph, *cell);
    if (Texture* texture = TexturePage_GetTexture(m_pageId))
        GR_Texture_UpdateRect(texture, int32_t(cell->x), int32_t(cell->y), m_cellWidth, m_cellHeight);
    return cell;
}

void GlyphCache::Render(FontGlyph* glyph, GlyphCacheCell& cell)
{
    Texture* texture = TexturePage_GetTexture(m_pageId);
    if (texture == nullptr) return;
    TrueTypeFace::Image& placed = m_placement;
    const bool rendered = m_face != nullptr && m_face->RenderInSlot(glyph->character, m_antialias, glyph, &placed);
    // The image is clipped to its cell (a wide or tall glyph never writes into a neighbour) and
    // the cell to the texture.
    const int64_t cellColumns = std::min<int64_t>(m_cellWidth, int64_t(m_width) - cell.x);
    const int64_t cellRows = std::min<int64_t>(m_cellHeight, int64_t(m_height) - cell.y);
    const uint32_t columns = rendered ? uint32_t(std::clamp<int64_t>(placed.width, 0, cellColumns)) : 0;
    const uint32_t rows = columns > 0 ? uint32_t(std::clamp<int64_t>(placed.height, 0, cellRows)) : 0;
    // Every pixel of the page is white from the start, so only alpha is written: the coverage
    // inside the new image, and 0 where the cell's last glyph inked outside it (the rest of the
    // cell is empty already).
    for (uint32_t r = 0; r < std::max(rows, cell.inkRows); ++r) {
        uint8_t* alpha = &texture->pixels[(size_t(cell.y + r) * size_t(m_width) + cell.x) * 4 + 3];
        uint32_t x = 0;
        if (r < rows) {
            if (int64_t(r) >= placed.top) {
                m_face->CopyRow(int32_t(r) - placed.top, int32_t(columns), alpha, 4);
            } else {
                for (uint32_t c = 0; c < columns; ++c) alpha[size_t(c) * 4] = 0;
            }
            x = columns;
        }
        const uint32_t inked = r < cell.inkRows ? cell.inkColumns : 0;
        for (; x < inked; ++x) alpha[size_t(x) * 4] = 0;
    }
    cell.inkColumns = columns;
    cell.inkRows = rows;
}

void GlyphCache::ClearList()
{
    m_cells.clear();
    m_head = m_tail = nullptr;
    m_cellCount = 0;
}

const uint8_t* GlyphCache::Pixels() const
{
    const Texture* texture = TexturePage_GetTexture(m_pageId);
    return texture != nullptr ? texture->pixels.data() : nullptr;
}
