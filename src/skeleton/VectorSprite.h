#pragma once
// CVectorSprite: a vector sprite's picture (the body of a type 1 sprite): its vector data and the
// drawing of a frame's display list, with clipping masks in the stencil buffer and, when SWF
// anti-aliasing is on, a transparent fringe around every edge.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skeleton/VectorData.h"
#include "sprite/SpriteBody.h"

class DataReader;
class CSprite;

struct VectorDrawSettings {
    bool antialias = false;
    // The fringe's width in screen pixels.
    float level = 1.0f;
};
VectorDrawSettings& VectorDraw_Settings();

class CVectorSprite : public CSpriteBody {
public:
    void Draw(const CSprite& sprite, float frame, float x, float y, float xscale, float yscale, float angle,
              uint32_t colour, float alpha) const override;
    void Pages(std::vector<int32_t>* pages) const override;
    // The vector data's overall box, and a frame's box from its frame list.
    bool Bounds(float box[4]) const override;
    bool FrameBounds(int32_t frame, float box[4]) const override;

    VectorData data;
};

// Fills the sprite from vector data: frames, size, box, origin, radius and masks (fromDataFile:
// a record's sprite keeps its box and precise flag where the data does not decide them).
bool VectorSprite_Load(CSprite* sprite, const uint8_t* data, size_t size, int32_t originX, int32_t originY,
                       bool fromDataFile, std::string* error);
// The sprite reader's hook: the vector body at the record's position (version, page entries,
// data to the record's end).
bool VectorSprite_ReadBody(DataReader& record, CSprite* sprite, const char* name);
// sprite_add's hook for a vector data file's bytes; what does not read is reported on the debug
// console and refused.
bool VectorSprite_LoadFile(CSprite* sprite, const uint8_t* data, size_t size, int32_t originX, int32_t originY);
