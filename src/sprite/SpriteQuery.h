#pragma once
// What instances ask of sprites: whether one exists, its frame count, size and origin. The
// sprite assets install the query when they load; until then no sprite exists.

#include <cstdint>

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
