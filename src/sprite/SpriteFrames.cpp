// CSprite's frames as bitmaps: read back from the data file's pages, their rectangles, and a
// frame handed out as a bitmap.
#include "sprite/Sprite.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "gfx/ReadBack.h"
#include "runner/data/format/SpriteFormat.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/Bitmap.h"
#include "sprite/CBitmap32.h"
#include "sprite/Image.h"
#include "sprite/TexturePage.h"

namespace {

struct PixelsFree {
    void operator()(uint8_t* pixels) const { MemoryManager::Free(pixels); }
};

// The factor by which an entry's image was shrunk on its page: 1 for none, and also for a
// source of no width or an entry larger on its page than in the image (nothing to divide by).
int32_t PageScale(const TexturePageEntry& entry)
{
    if (entry.sourceWidth <= 0) return 1;
    const auto scale = int32_t(float(entry.cropWidth) / float(entry.sourceWidth));
    return std::max(scale, 1);
}

// The frame's bitmap: the entry's pixels placed in an image of the original size (shrunk by the
// page scale), everything else transparent. Null when its page or pixels cannot be had.
std::unique_ptr<CBitmap32> ReadBackFrame(const TexturePageEntry& entry)
{
    TexturePage* page = TexturePage_Get(entry.page, false, true, true, false);
    if (page == nullptr) return nullptr;
    // An entry with no pixels on its page (a wholly transparent frame) has nothing to read.
    const int32_t sw = std::max<int32_t>(entry.sourceWidth, 0), sh = std::max<int32_t>(entry.sourceHeight, 0);
    const int32_t scale = PageScale(entry);
    // The entry's sizes are the data file's word: held to the size rule like any image.
    if ((sw > 0 && sh > 0 && !Image_OutsideSizeAllowed(sw, sh)) ||
        !Image_OutsideSizeAllowed(std::max(entry.originalWidth / scale, 1), std::max(entry.originalHeight / scale, 1)))
        return nullptr;
    std::unique_ptr<uint8_t, PixelsFree> pixels;
    if (sw > 0 && sh > 0) {
        pixels.reset(GR_Texture_ReadPixels(page->texture, entry.sourceX, entry.sourceY, sw, sh));
        if (pixels == nullptr) return nullptr;
    }
    TBitmap bitmap;
    bitmap.SetFormat(kBitmapFormat32);
    bitmap.SetWidth(std::max(entry.originalWidth / scale, 1));
    bitmap.SetHeight(std::max(entry.originalHeight / scale, 1));
    uint8_t* row;
    int32_t pitch;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        bitmap.GetScanline(y, &row, &pitch);
        std::memset(row, 0, size_t(pitch));
    }
    // Only what lies inside the image is copied: an entry may claim more than its original size.
    const int32_t left = entry.targetX / scale, top = entry.targetY / scale;
    for (int32_t y = 0; pixels != nullptr && y < sh; ++y) {
        const int32_t to = top + y;
        if (to < 0 || to >= bitmap.GetHeight()) continue;
        const int32_t from = std::max(0, -left), end = std::min(sw, bitmap.GetWidth() - left);
        if (from >= end) continue;
        bitmap.GetScanline(to, &row, &pitch);
        std::memcpy(row + size_t(left + from) * 4, pixels.get() + (size_t(y) * size_t(sw) + size_t(from)) * 4,
                    size_t(end - from) * 4);
    }
    return std::make_unique<CBitmap32>(&bitmap, false, false, true);
}

} // namespace

bool CSprite::ReadBackFrames()
{
    if (m_type != SPRITE_TYPE_BITMAP) return false;
    m_bitmaps.resize(size_t(std::max(m_frameCount, 0)));
    if (!m_bitmaps.empty()) m_bitmaps[0].reset();
    if (m_frameCount < 1) return true;
    std::vector<std::unique_ptr<CBitmap32>> done;
    for (int32_t f = 0; f < m_frameCount; ++f) {
        const TexturePageEntry* entry = size_t(f) < m_entries.size() ? m_entries[size_t(f)] : nullptr;
        std::unique_ptr<CBitmap32> bitmap = entry != nullptr ? ReadBackFrame(*entry) : nullptr;
        if (bitmap == nullptr) {
            // Callers work on with the frames read so far.
            m_bitmaps = std::move(done);
            return false;
        }
        done.push_back(std::move(bitmap));
    }
    m_bitmaps = std::move(done);
    return true;
}

std::array<float, 4> CSprite::GetFrameRect(int32_t frame) const
{
    if (frame < 0 || frame >= m_frameCount) return {};
    if (m_type == SPRITE_TYPE_VECTOR) {
        float box[4] = {};
        if (m_body) m_body->FrameBounds(frame, box);
        return {box[0], box[1], box[2], box[3]};
    }
    if (!m_entries.empty()) {
        if (size_t(frame) >= m_entries.size()) return {};
        const TexturePageEntry& e = *m_entries[size_t(frame)];
        return {float(e.targetX), float(e.targetY), float(e.targetX + e.sourceWidth),
                float(e.targetY + e.sourceHeight)};
    }
    if (size_t(frame) >= m_bitmaps.size() || !m_bitmaps[size_t(frame)]) return {};
    const std::unique_ptr<float[]> rect = m_bitmaps[size_t(frame)]->GetContentRect();
    return {rect[0], rect[1], rect[2], rect[3]};
}

std::unique_ptr<TBitmap> CSprite::GetFrameBitmap(int32_t frame) const
{
    if (m_type != SPRITE_TYPE_BITMAP || frame < 0 || size_t(frame) >= m_bitmaps.size() || !m_bitmaps[size_t(frame)])
        return nullptr;
    return m_bitmaps[size_t(frame)]->ToTBitmap();
}
