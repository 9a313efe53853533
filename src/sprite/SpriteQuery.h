#pragma once
// What instances ask of sprites: whether one exists, its frame count, size and origin. The
// sprite assets install the query when they load; until then no sprite exists.

#include <cstdint>
#include <vector>

struct SpriteFacts {
    int32_t frameCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    // Frames per game frame (speed type 1) or per second (any other type).
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 1;
};

// True with the facts filled when the sprite exists.
using SpriteQueryFunction = bool (*)(int32_t spriteIndex, SpriteFacts* out);
// Null: no sprite exists.
void SpriteQuery_Set(SpriteQueryFunction query);
bool SpriteQuery_Get(int32_t spriteIndex, SpriteFacts* out);

// What the texture pages ask of sprites: the page of a sprite's first frame (the fallback
// sprite's, drawn while a page loads), -1 for none; and a skeleton sprite's atlas pages,
// appended to pages. The sprite assets install them when they load; until then there are none.
struct SpritePageQueries {
    int32_t (*firstFramePage)(int32_t spriteIndex) = nullptr;
    void (*atlasPages)(int32_t spriteIndex, std::vector<int32_t>* pages) = nullptr;
};
void SpriteQuery_SetPages(const SpritePageQueries& queries);
int32_t SpriteQuery_FirstFramePage(int32_t spriteIndex);
void SpriteQuery_AtlasPages(int32_t spriteIndex, std::vector<int32_t>* pages);
