/*
 * Manages a sprite's frames, bounds and masks for drawing and collision. A run-time sprite starts
 * from m_bitmaps: InitTextures makes a page per bitmap, then CreateFrameTextures wraps those page
 * ids in entries, so the order matters. Sprites with borrowed entries skip both steps, and
 * m_ownsEntries tells the two kinds apart. UpdateBounds derives the radius and box from size,
 * origin and pixels, and must run again when these change.
 */
#include "sprite/Sprite.h"

#include <algorithm>
#include <cmath>

#include "runner/data/format/SpriteFormat.h"
#include "sprite/CBitmap32.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

CSprite::CSprite() = default;

CSprite::~CSprite()
{
    Free();
}

// Entries are freed only when owned; borrowed ones are just dropped from the list. Resetting the
// flag and the list together lets this run twice without a double free.
void CSprite::FreeOwnedEntries()
{
    if (m_ownsEntries)
        for (TexturePageEntry* entry : m_entries) TexturePageEntry_Free(entry);
    m_ownsEntries = false;
    m_entries.clear();
}

void CSprite::Free()
{
    FreeOwnedEntries();
    m_body.reset();
    m_bitmaps.clear();
    SetNineSlice(nullptr);
    for (int32_t id : m_textureIds)
        if (id >= 0) TexturePage_Free(id);
    m_textureIds.clear();
    m_sequenceOffset = 0;
    m_bbox = SpriteBox{};
    m_width = 1;
    m_height = 1;
    m_transparent = true;
    m_smooth = false;
    m_preload = true;
    m_bboxMode = 0;
    m_precise = true;
    m_rotatedRectangle = false;
    m_originX = 0;
    m_originY = 0;
    m_masks.clear();
    m_ownsMasks = false;
    m_dataMasks = nullptr;
    m_dataMaskCount = 0;
    m_perFrameMasks = true;
    m_frameCount = 0;
    m_name = nullptr;
    m_index = 0;
    m_drawFailureReported = false;
    m_type = 0;
    m_playbackSpeed = 30.0f;
    m_playbackSpeedType = 0;
}

void CSprite::FreeTextures()
{
    for (int32_t& id : m_textureIds) {
        if (id >= 0) TexturePage_Free(id);
        // The slot stays but holds -1, so a later Free or FreeTextures does not free the same page
        // twice.
        id = -1;
    }
}

void CSprite::InitTextures()
{
    FreeTextures();
    if (!m_entries.empty() && !m_ownsEntries) return;
    m_textureIds.assign(m_bitmaps.size(), -1);
    for (size_t f = 0; f < m_bitmaps.size(); ++f) {
        if (!m_bitmaps[f]) continue;
        m_textureIds[f] = TexturePage_CreateFromBitmap(m_bitmaps[f].get());
        if (m_preload && m_textureIds[f] >= 0) TexturePage_Preload(m_textureIds[f]);
    }
}

void CSprite::CreateFrameTextures()
{
    if (!m_entries.empty() && !m_ownsEntries) return;
    FreeOwnedEntries();
    for (size_t f = 0; f < m_bitmaps.size(); ++f) {
        TexturePageEntry* entry = TexturePageEntry_Create();
        const int16_t w = m_bitmaps[f] ? int16_t(m_bitmaps[f]->GetWidth()) : 0;
        const int16_t h = m_bitmaps[f] ? int16_t(m_bitmaps[f]->GetHeight()) : 0;
        entry->sourceWidth = entry->cropWidth = entry->originalWidth = w;
        entry->sourceHeight = entry->cropHeight = entry->originalHeight = h;
        // A frame without a texture gets page -1 but still takes an entry, so entry f stays frame
        // f.
        entry->page = int16_t(f < m_textureIds.size() ? m_textureIds[f] : -1);
        m_entries.push_back(entry);
    }
    m_ownsEntries = true;
}

void CSprite::ComputeBoundingRadius()
{
    // In doubles: a record's size and origin may lie 2^32 apart, whose square no integer holds.
    const double ox = m_originX, oy = m_originY, w = m_width, h = m_height;
    // Squared distances from the origin to the four corners; the farthest sets the radius. A 32 x
    // 32 image with origin (16, 16) gives 512 for each, whose root 22.6 rounds up to 23.
    const double squares[] = {ox * ox + oy * oy, (w - ox) * (w - ox) + oy * oy, ox * ox + (h - oy) * (h - oy),
                              (w - ox) * (w - ox) + (h - oy) * (h - oy)};
    int32_t radius = 0;
    for (double square : squares) {
        const float distance = std::ceil(std::sqrt(float(square)));
        // Saturated: a radius past the integer range culls nothing anyway.
        const int32_t r = distance >= 2147483520.0f ? INT32_MAX : int32_t(distance);
        radius = std::max(radius, r);
    }
    m_boundingRadius = radius;
}

void CSprite::UpdateBounds()
{
    ComputeBoundingRadius();
    if (m_bboxMode == SPRITE_BBOX_MANUAL) return;
    // For an opaque sprite outside full mode this is provisional: the pixel scan below replaces it
    // whenever there are bitmaps.
    if (!m_transparent || m_bboxMode == SPRITE_BBOX_FULL) m_bbox = {0, 0, float(m_width - 1), float(m_height - 1)};
    if (m_frameCount == 0) m_bbox = {};
    // A vector sprite's box is its vector data's, whatever the mode (but manual).
    if (float box[4]; m_type == SPRITE_TYPE_VECTOR && m_body && m_body->Bounds(box)) {
        m_bbox = {box[0], box[1], box[2], box[3]};
        return;
    }
    if (m_bboxMode == SPRITE_BBOX_FULL) return;
    // Frames on the data file's pages are read back for the computation and let go after it.
    const bool readBack = m_bitmaps.empty();
    if (readBack) ReadBackFrames();
    if (!m_bitmaps.empty()) {
        // Starts inside out, with left and top at the far edges, so that widening by the frames
        // closes in on their solid pixels.
        SpriteBox box{float(m_width - 1), float(m_height - 1), 0, 0};
        for (const std::unique_ptr<CBitmap32>& bitmap : m_bitmaps)
            if (bitmap) SpriteBox_Widen(bitmap->Pixels(), bitmap->GetWidth(), bitmap->GetHeight(), 0, &box);
        m_bbox = box;
    }
    // Only read-back frames go; a run-time sprite's bitmaps are still the source for its textures
    // and masks.
    if (readBack) m_bitmaps.clear();
}

void CSprite::SetBBox(const float box[4])
{
    if (m_bboxMode != SPRITE_BBOX_MANUAL) return;
    m_bbox = {box[0], box[1], box[2], box[3]};
}

void CSprite::SetBBoxMode(uint32_t mode)
{
    if (mode >= 3 || mode == m_bboxMode) return;
    m_bboxMode = mode;
    // Switching to manual leaves the current box in place until SetBBox, which is ignored in the
    // other modes.
    UpdateBounds();
}

int64_t CSprite::GetTPE(int32_t frame) const
{
    if (m_type == SPRITE_TYPE_VECTOR || m_frameCount < 1) return -1;
    frame = Sprite_WrapFrame(frame, m_frameCount);
    if (!m_entries.empty()) {
        if (size_t(frame) >= m_entries.size()) return -1;
        return int64_t(reinterpret_cast<intptr_t>(m_entries[size_t(frame)]));
    }
    if (size_t(frame) >= m_textureIds.size()) return -1;
    return m_textureIds[size_t(frame)];
}

size_t CSprite::MaskBytes() const
{
    return size_t(SpriteMask_Bytes(m_width, m_height));
}

const uint8_t* CSprite::GetMask(int32_t frame) const
{
    if (!m_masks.empty()) {
        const size_t at = m_perFrameMasks ? size_t(Sprite_WrapFrame(frame, int32_t(m_masks.size()))) : 0;
        const std::vector<uint8_t>& bits = m_masks[at].bits;
        // A mask shorter than the image (never built so) counts as none rather than being read past.
        return bits.size() >= MaskBytes() ? bits.data() : nullptr;
    }
    if (m_dataMasks != nullptr && m_dataMaskCount > 0) {
        const size_t at = m_perFrameMasks ? size_t(Sprite_WrapFrame(frame, m_dataMaskCount)) : 0;
        // Data-file masks lie back to back, MaskBytes apart; a shared mask is the first.
        return m_dataMasks + at * MaskBytes();
    }
    return nullptr;
}

bool CSprite::MaskBit(int32_t x, int32_t y, const uint8_t* mask) const
{
    if (mask == nullptr) return true;
    return SpriteMask_Bit(mask, m_width, m_height, x, y);
}

float WrapImageIndex(float index, float count)
{
    if (!(count > 0)) return index;
    // fmod keeps the sign of its first operand, so count is added and the remainder taken again:
    // -0.5 with count 4 becomes 3.5.
    return std::fmod(std::fmod(index, count) + count, count);
}

int32_t Sprite_WrapFrame(int32_t frame, int32_t count)
{
    // The remainder keeps the sign of frame: with count 4, -1 stays -1 and is raised to 3, while 9
    // gives 1.
    const int32_t wrapped = frame % count;
    return wrapped < 0 ? wrapped + count : wrapped;
}
