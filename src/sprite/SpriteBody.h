#pragma once
// What a skeleton or vector sprite holds in place of frame images: a body made by a higher
// folder, owned by its sprite and freed with it; and the hooks through which the sprite reader
// asks that folder to read a body (filled by the shell's wiring).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Hook.h"

class CSprite;
class DataReader;

class CSpriteBody {
public:
    virtual ~CSpriteBody() = default;
    // The sprite's picture at a frame and transform (angle in degrees, colour 0xBBGGRR). The
    // instance being drawn, if any, is Draw_CurrentInstance.
    virtual void Draw(const CSprite& sprite, float frame, float x, float y, float xscale, float yscale, float angle,
                      uint32_t colour, float alpha) const = 0;
    // The texture pages the body draws from, appended.
    virtual void Pages(std::vector<int32_t>* pages) const { (void)pages; }
    // The box {left, top, right, bottom} the body's own data gives over all its frames, or of one
    // frame; false when the data gives none (the sprite then keeps its box).
    virtual bool Bounds(float box[4]) const
    {
        (void)box;
        return false;
    }
    virtual bool FrameBounds(int32_t frame, float box[4]) const
    {
        (void)frame;
        (void)box;
        return false;
    }
};

struct SpriteBodyHooks {
    // The body of a type 2 (skeleton) record at the reader's position, given to the sprite;
    // false, with the reader failed and the reason, for a block that does not fit its record.
    // name: the sprite as reports name it (its index when it has no name).
    Optional<bool(DataReader& record, CSprite* sprite, const char* name)> readSkeleton;
    // The body of a type 1 (vector) record likewise; false for data that does not read.
    Optional<bool(DataReader& record, CSprite* sprite, const char* name)> readVector;
    // sprite_add of a skeleton's JSON file (its atlas and pages beside it): false, the sprite
    // untouched, when the skeleton is not valid.
    Optional<bool(CSprite* sprite, const char* path)> loadSkeletonFile;
    // sprite_add of a vector data file's bytes: false when the data does not read.
    Optional<bool(CSprite* sprite, const uint8_t* data, size_t size, int32_t originX, int32_t originY)> loadVector;
    // The sequences the chunk's sprite records name, as (sprite index, offset), read before the
    // sprite table is replaced: false, with the chunk failed and nothing kept, for one that does
    // not read. Without it sprites keep only their offsets.
    Optional<bool(DataReader& chunk, const std::vector<std::pair<int32_t, uint32_t>>& sequences)> readSequences;
    TWL_HOOK_FIELDS(readSkeleton, readVector, loadSkeletonFile, loadVector, readSequences)
};

SpriteBodyHooks& SpriteBody_Hooks();
