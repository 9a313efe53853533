#pragma once
// The bounding box of an instance from its mask sprite (mask_index, else sprite_index), its
// scales and its angle, and the corners of its rotated mask rectangle.

#include <cstdint>

#include "sprite/SpriteMask.h"

class CInstance;
class CSprite;

// What the geometry reads of a mask sprite. A sprite of the table gives its own box, kind and
// masks; one known only to the sprite query (no table entry) counts as a full-frame box.
struct MaskSprite {
    const CSprite* sprite = nullptr; // null: no precise or rotated test possible
    int32_t frameCount = 0;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    SpriteBox box;
    bool precise = false;
    bool rotated = false;
    // A skeleton sprite whose skeleton carries bounds: its box is the sprite's scaled box.
    bool skeletonBounds = false;
};

// False when the instance has no mask sprite.
bool BoundingBox_MaskSprite(const CInstance* instance, MaskSprite* out);

// Recomputes the box, clears the dirty mark and sets the precise mark from the mask sprite; with
// notify, the spatial index is given the old box.
void BoundingBox_Compute(CInstance* instance, bool notify = true);
// Recomputes the box (with notify) only when it is marked dirty.
void BoundingBox_Refresh(CInstance* instance);
// The four corners of the rotated mask rectangle (left-top, right-top, right-bottom,
// left-bottom); the instance must have a mask sprite.
void BoundingBox_GetRotated(const CInstance* instance, const MaskSprite& mask, float out[8]);
