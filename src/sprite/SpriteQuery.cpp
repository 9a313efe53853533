#include "sprite/SpriteQuery.h"

namespace {

SpriteQueryFunction s_query = nullptr;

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
