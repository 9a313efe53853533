#pragma once
// CSprite: one sprite asset, its frames (texture page entries, or bitmaps for sprites made at
// run time), origin, bounding radius and box, collision masks and playback settings.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sprite/NineSlice.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteMask.h"
#include "sprite/SpriteBody.h"

class CBitmap32;
class TBitmap;
struct Matrix;
class Sprite_GCProxy;
struct TexturePage;
struct TexturePageEntry;

class CSprite {
public:
    CSprite();
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Back to the state of a new sprite: everything owned released, the name forgotten (the
    // table owns it).
    void Free();

    // Pages of their own for the frame bitmaps (sprites made at run time; a sprite on the data
    // file's pages keeps them), fetched at once when preloaded; then entries for those pages.
    void InitTextures();
    void CreateFrameTextures();
    void FreeTextures();

    // Without generational collection the previous settings are destroyed; with it the sprite's
    // proxy keeps the new ones reachable (made when needed, dropped with null).
    void SetNineSlice(CNineSliceData* slice);

    // Data-file frames as bitmaps read from their pages (each in an image of its original size,
    // shrunk by its page's scale); false for a non-bitmap sprite or when a page or its pixels
    // cannot be had, keeping the frames read so far.
    bool ReadBackFrames();
    // {left, top, right, bottom} of the frame's image: its place in the image for a data-file
    // frame, the solid pixels of a bitmap; all 0 for a frame out of range.
    std::array<float, 4> GetFrameRect(int32_t frame) const;
    // A copy of the frame's bitmap; null out of range, without bitmaps or for another type.
    std::unique_ptr<TBitmap> GetFrameBitmap(int32_t frame) const;

    // Radius and box after the frames or the origin changed.
    void UpdateBounds();
    void ComputeBoundingRadius();
    // Only in manual mode; not clamped (every mask access is checked instead).
    void SetBBox(const float box[4]);
    // Modes 0 to 2; another mode, or the current one, changes nothing.
    void SetBBoxMode(uint32_t mode);

    // The frame's page entry (as an integer), its texture id when the sprite has no entries, or
    // -1; the frame wraps (-1 is the last).
    int64_t GetTPE(int32_t frame) const;
    // The frame's collision mask (wrapped when masks are per frame), or null.
    const uint8_t* GetMask(int32_t frame) const;
    size_t MaskBytes() const;
    // True when mask is null, else the bit at (x, y); false outside the image.
    bool MaskBit(int32_t x, int32_t y, const uint8_t* mask) const;

    // The box relative to the instance's position for its scale: {left, top, right, bottom}.
    void GetScaledBBox(float box[4], float xscale, float yscale) const;

    // Masks from the frame bitmaps: precise ones for a precise, transparent run-time sprite.
    void ComputeMasks();
    // Rebuilds box and masks of a run-time sprite (kind: SPRITE_MASK_*; tolerance: alpha << 24).
    void GenerateMasks(bool separate, uint32_t bboxMode, const float box[4], uint32_t kind, uint32_t tolerance);
    void FreeMaskBitmaps();

    // Precise tests. frame: the instance's image index; box: its bounding box in the room
    // {left, top, right, bottom}; (x, y), scales and angle (degrees): its transform.
    bool CollidePoint(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale, float angle,
                      int32_t px, int32_t py) const;
    bool CollideRectangle(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const float rect[4]) const;
    bool CollideEllipse(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale,
                        float angle, const float rect[4]) const;
    // x1 <= x2.
    bool CollideLine(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale, float angle,
                     int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    bool CollideSprite(int32_t frame, const float box[4], float x, float y, float xscale, float yscale, float angle,
                       const CSprite* other, int32_t otherFrame, const float otherBox[4], float otherX, float otherY,
                       float otherXscale, float otherYscale, float otherAngle) const;
    // The sprite test of the collision compatibility option.
    bool CollideSpriteAlt(int32_t frame, const float box[4], float x, float y, float xscale, float yscale, float angle,
                          const CSprite* other, int32_t otherFrame, const float otherBox[4], float otherX, float otherY,
                          float otherXscale, float otherYscale, float otherAngle) const;

    // Drawing (angles in degrees, colours 0xBBGGRR, alpha 0 to 1). Each picks its frame (wrapped;
    // -1 the last), culls against the view where the entry does, and ends in a textured quad of
    // the frame's page entry, or of its texture for sprites made at run time.
    void Draw(float imageIndex, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
              float alpha) const;
    // Draw without angle under transform x the world matrix. A plain frame under a flat transform
    // (no depth or perspective terms) has its corners placed on the CPU, so that many sprites
    // under transforms of their own share one batch; the rest (nine-slice, bodies, other
    // transforms) are drawn under that product set as the world matrix, which is put back.
    void DrawPlaced(float imageIndex, const Matrix& transform, float x, float y, float xscale, float yscale,
                    uint32_t colour, float alpha) const;
    // The current colour and alpha, no scale or rotation; the index is truncated.
    void DrawSimple(float imageIndex, float x, float y) const;
    // An instance's default drawing with its own transform, blend and alpha; its image index is
    // truncated.
    void DrawForInstance(const SpriteInstanceView& instance) const;
    // As DrawSimple at the instance's position with its image index.
    void DrawSimpleForInstance(const SpriteInstanceView& instance) const;
    void DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha) const;
    void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float viewX,
                   float viewY, float viewWidth, float viewHeight, uint32_t colour, float alpha) const;
    void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                  float yscale, uint32_t colour, float alpha) const;
    void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 uint32_t colour, float alpha) const;
    void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                     float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
    // One frame through the nine-slice grid at a destination width x height (negative mirrors);
    // stretched: no origin offset. Tiled modes reuse the settings' cached geometry while size,
    // frame and sprite stay the same.
    void DrawNineSlice(CNineSliceData& slice, float x, float y, float width, float height, float angle, uint32_t colour,
                       float alpha, int32_t frame, bool stretched) const;

    // The owned masks (one per frame) and the flag that they are owned.
    struct GeneratedMask {
        std::vector<uint8_t> bits;
    };
    std::vector<GeneratedMask> m_masks;
    std::vector<std::unique_ptr<CBitmap32>> m_bitmaps;
    std::vector<int32_t> m_textureIds;
    // Borrowed from the data file, or owned (m_ownsEntries) for sprites made at run time.
    std::vector<TexturePageEntry*> m_entries;
    // Masks inside the data file, never freed.
    const uint8_t* m_dataMasks = nullptr;
    const char* m_name = nullptr;
    // The record's sequence offset, kept for the sequences; 0 none.
    uint32_t m_sequenceOffset = 0;
    // A skeleton or vector sprite's picture (null for a bitmap sprite).
    std::unique_ptr<CSpriteBody> m_body;
    // The nine-slice settings, or null; changed through SetNineSlice.
    CNineSliceData* m_nineSlice = nullptr;
    // While the collector runs generations: the object through which it keeps m_nineSlice alive.
    Sprite_GCProxy* m_nineSliceProxy = nullptr;
    uint32_t m_bboxMode = 0;
    SpriteBox m_bbox;
    int32_t m_frameCount = 0;
    int32_t m_width = 1;
    int32_t m_height = 1;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_boundingRadius = 0;
    int32_t m_index = 0;
    int32_t m_dataMaskCount = 0;
    float m_playbackSpeed = 30.0f;
    uint32_t m_playbackSpeedType = 0;
    uint32_t m_type = 0;
    bool m_precise = true;
    bool m_rotatedRectangle = false;
    bool m_ownsMasks = false;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    bool m_perFrameMasks = true;
    bool m_ownsEntries = false;
    // A failed draw is reported once for the sprite, not once a frame.
    mutable bool m_drawFailureReported = false;

private:
    void FreeOwnedEntries();
    // The frame's entry or texture id for drawing; false for a frame without either.
    bool FrameImage(int32_t frame, TexturePageEntry** entry, int32_t* textureId) const;
    // Culling and the transformed or simple quad shared by the entries above; which: the
    // failure messages' numbers for a page entry and for a texture.
    void DrawFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha, const char* const which[2]) const;
    void DrawFrameSimple(int32_t frame, float x, float y, const char* const which[2]) const;
    // A textured quad of the frame's page (the entry's, or the texture id) drew nothing: reported
    // with the message's number unless the page is still loading.
    void ReportDrawFailure(const char* which, const TexturePageEntry* entry, int32_t texture) const;
    // The frame's part of its page as the nine-slice geometry samples it; false without a page.
    bool NineSliceFrameOf(int32_t frame, NineSliceFrame* out, TexturePage** page) const;
    bool NineSliceEnabled() const { return m_nineSlice != nullptr && m_nineSlice->enabled; }
};

// For count > 0 the index wrapped into [0, count); otherwise the index unchanged.
float WrapImageIndex(float index, float count);
// While on, sprites are drawn without culling against the view.
void Sprite_SetCullingDisabled(bool disabled);

// A frame wrapped into [0, count) (-1 is the last); count must be above 0.
int32_t Sprite_WrapFrame(int32_t frame, int32_t count);
