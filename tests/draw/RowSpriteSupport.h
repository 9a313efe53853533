#pragma once
// A sprite of the drawing tests: frames side by side in a row on one page, each like the first
// entry moved right by its width. The sprite owns its entries.

#include "sprite/Sprite.h"
#include "sprite/TexturePageEntry.h"

inline CSprite* DrawTest_RowSprite(int32_t frames, const TexturePageEntry& first, int32_t width, int32_t height)
{
    auto* sprite = new CSprite();
    sprite->m_width = width;
    sprite->m_height = height;
    sprite->m_frameCount = frames;
    for (int32_t f = 0; f < frames; ++f) {
        TexturePageEntry* entry = TexturePageEntry_Create();
        *entry = first;
        entry->sourceX = int16_t(first.sourceX + f * first.sourceWidth);
        sprite->m_entries.push_back(entry);
    }
    sprite->m_ownsEntries = true;
    sprite->ComputeBoundingRadius();
    return sprite;
}
