/*
 * Forwards questions about sprites to functions installed at run time, so callers need no link to
 * the sprite assets. Before installation, or for a negative index, the answers are cleared facts
 * and false, page -1, and an untouched page list.
 */
#include "sprite/SpriteQuery.h"

namespace {

SpriteQueryFunction s_query = nullptr;
SpritePageQueries s_pages;

} // namespace

void SpriteQuery_Set(SpriteQueryFunction query)
{
    s_query = query;
}

bool SpriteQuery_Get(int32_t spriteIndex, SpriteFacts* out)
{
    *out = SpriteFacts{};
    return s_query != nullptr && spriteIndex >= 0 && s_query(spriteIndex, out);
}

void SpriteQuery_SetPages(const SpritePageQueries& queries)
{
    s_pages = queries;
}

int32_t SpriteQuery_FirstFramePage(int32_t spriteIndex)
{
    return s_pages.firstFramePage != nullptr && spriteIndex >= 0 ? s_pages.firstFramePage(spriteIndex) : -1;
}

void SpriteQuery_AtlasPages(int32_t spriteIndex, std::vector<int32_t>* pages)
{
    if (s_pages.atlasPages != nullptr && spriteIndex >= 0) s_pages.atlasPages(spriteIndex, pages);
}
