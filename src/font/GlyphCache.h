#pragma once
// GlyphCache: the texture a TrueType font renders its glyphs into on first use. One RGBA page
// with a pixel store, divided into fixed cells that are reused in the order they were filled
// (the tail of the list is refilled next and moves to the head). Looking a glyph up only stamps
// its cell with the frame; a cell stamped this frame is refilled only after the vertex batch is
// flushed, since quads already queued still sample its old image.

#include <cstdint>
#include <memory>
#include <vector>

#include "font/TrueTypeFace.h"

class CFontTW;
struct FontGlyph;

struct GlyphCacheCell {
    GlyphCacheCell* next = nullptr;
    GlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t lastUse = 0;
    // The rectangle from the cell's corner its glyph's image covers; the rest is empty.
    uint32_t inkColumns = 0;
    uint32_t inkRows = 0;
};

class GlyphCache {
public:
    GlyphCache() = default;
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // A width x height page for a face of glyphCount glyphs (cells at most maxCells, at least
    // one); false, with the runtime error raised, when the page cannot have a texture of its own:
    // the cache then has no cells and renders nothing.
    bool Init(int32_t width, int32_t height, const TrueTypeFace* face, int32_t maxCells, int32_t glyphCount,
              bool antialias);
    // Renders the glyph into a cell when it is not in the cache, and stamps its cell.
    void Touch(CFontTW* font, FontGlyph* glyph, uint32_t frame);
    // The cell the glyph takes (the tail, moved to the head), filled with its image.
    GlyphCacheCell* CacheGlyph(CFontTW* font, FontGlyph* glyph, uint32_t frame);
    // Frees every cell; the page goes with the font.
    void ClearList();

    int32_t PageId() const { return m_pageId; }
    int32_t CellCount() const { return m_cellCount; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const GlyphCacheCell* Head() const { return m_head; }
    const GlyphCacheCell* Tail() const { return m_tail; }
    // The cell of a glyph index, or null.
    const GlyphCacheCell* CellOf(size_t glyphIndex) const
    {
        return glyphIndex < m_cellOf.size() ? m_cellOf[glyphIndex] : nullptr;
    }
    // The page's pixel store, RGBA rows.
    const uint8_t* Pixels() const;

private:
    void Append(GlyphCacheCell* cell);
    void MoveToHead(GlyphCacheCell* cell);
    // The glyph's image written into its cell, whatever the previous glyph left cleared.
    void Render(FontGlyph* glyph, GlyphCacheCell& cell);

    std::vector<std::unique_ptr<GlyphCacheCell>> m_cells;
    GlyphCacheCell* m_head = nullptr;
    GlyphCacheCell* m_tail = nullptr;
    std::vector<GlyphCacheCell*> m_cellOf;
    const TrueTypeFace* m_face = nullptr;
    // Where the glyph being placed lies in its image (its coverage stays in the face's slot).
    TrueTypeFace::Image m_placement;
    int32_t m_pageId = -1;
    int32_t m_cellCount = 0;
    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_gapX = 2;
    int32_t m_gapY = 2;
    bool m_antialias = true;
};
