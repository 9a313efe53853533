/*
 * Turns vector data into a sprite's body and derives the sprite's size, masks, box and origin from
 * it. A file loaded at run time and a record of the data file both end in VectorSprite_Load, and
 * fromDataFile decides which settings the sprite keeps. The two callers differ in how they report
 * a failure: one prints to the console, the other fails the record.
 */
#include "skeleton/VectorSprite.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "core/Convert.h"
#include "runner/data/DataReader.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePageEntry.h"

bool VectorSprite_Load(CSprite* sprite, const uint8_t* data, size_t size, int32_t originX, int32_t originY,
                       bool fromDataFile, std::string* error)
{
    auto body = std::make_unique<CVectorSprite>();
    // The read comes before any change to the sprite, so a failure here leaves it as it was.
    if (!VectorData_Read(data, size, true, &body->data, error)) return false;
    const VectorData& v = body->data;
    if (v.masks.empty()) {
        sprite->m_width = std::clamp(Convert_ClampToInt32(v.xmax), -1'000'000'000, 1'000'000'000);
        sprite->m_height = std::clamp(Convert_ClampToInt32(v.ymax), -1'000'000'000, 1'000'000'000);
    } else {
        sprite->m_width = v.maskWidth;
        sprite->m_height = v.maskHeight;
    }
    // Has to precede the mask test below, which depends on m_precise. Sprites from the data file
    // keep their own flag, and their masks are dropped when it is off.
    if (!fromDataFile) sprite->m_precise = !v.masks.empty();
    sprite->m_masks.clear();
    sprite->m_ownsMasks = false;
    if (!v.masks.empty() && sprite->m_precise) {
        for (const std::vector<uint8_t>& mask : v.masks) sprite->m_masks.push_back(CSprite::GeneratedMask{mask});
        sprite->m_ownsMasks = true;
        // With as many masks as frames, each frame has its own.
        sprite->m_perFrameMasks = v.masks.size() == v.frames.size();
    }
    // An imprecise sprite from the data file keeps the box and origin it already has.
    if (!fromDataFile || sprite->m_precise) {
        sprite->m_bbox = {v.xmin, v.ymin, v.xmax, v.ymax};
        sprite->m_originX = originX;
        sprite->m_originY = originY;
    }
    if (!fromDataFile) {
        sprite->m_bboxMode = 0;
        sprite->m_preload = true;
    }
    sprite->m_frameCount = int32_t(std::min<size_t>(v.frames.size(), INT32_MAX));
    sprite->m_transparent = true;
    sprite->ComputeBoundingRadius();
    sprite->m_body = std::move(body);
    return true;
}

bool CVectorSprite::Bounds(float box[4]) const
{
    box[0] = data.xmin;
    box[1] = data.ymin;
    box[2] = data.xmax;
    box[3] = data.ymax;
    return true;
}

// A frame's bounds are stored as the overall ones are: x min, x max, y min, y max.
bool CVectorSprite::FrameBounds(int32_t frame, float box[4]) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (frame < 0 || size_t(frame) >= data.frames.size()) return false;
    const float* bounds = data.frames[size_t(frame)].bounds;
    box[0] = bounds[0];
    box[1] = bounds[2];
    box[2] = bounds[1];
    box[3] = bounds[3];
    return true;
}

bool VectorSprite_LoadFile(CSprite* sprite, const uint8_t* data, size_t size, int32_t originX, int32_t originY)
{
    std::string error;
    if (VectorSprite_Load(sprite, data, size, originX, originY, false, &error)) return true;
    g_DebugConsole->Output("sprite_add: the vector data does not read: %s\n", error.c_str());
    return false;
}

// From version 8 a list of texture entries precedes the vector data, which is then taken as the
// rest of the record.
bool VectorSprite_ReadBody(DataReader& record, CSprite* sprite, const char* name)
{
    const uint32_t version = record.U32();
    if (record.Failed()) return false;
    sprite->m_entries.clear();
    if (version >= 8) {
        const uint32_t count = record.U32();
        if (record.Failed() || !record.CountFits(count, 4)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t offset = record.U32();
            if (record.Failed()) return false;
            // Offset 0 is a legal empty slot and is stored as null, so later entries keep their
            // positions. A non-zero offset that finds nothing fails the record.
            TexturePageEntry* entry = offset != 0 ? TPAG_EntryAt(offset) : nullptr;
            if (offset != 0 && entry == nullptr) {
                record.Fail("vector entry %u names no texture entry (offset %u)", i, offset);
                return false;
            }
            sprite->m_entries.push_back(entry);
        }
    }
    std::string error;
    const uint8_t* data = record.Image().base + record.Position();
    if (!VectorSprite_Load(sprite, data, record.Remaining(), sprite->m_originX, sprite->m_originY, true, &error)) {
        record.Fail("vector data of %s: %s", name != nullptr ? name : "", error.c_str());
        return false;
    }
    return true;
}
