#pragma once
// The sprites chunk (SPRT): an offset table of sprite records (an absent entry leaves its slot
// empty).
//
// A record starts with SpriteRecord. When its last word is SPRITE_EXTENDED_MARK the extended
// header SpriteExtendedRecord follows (its later fields exist only in newer files, see Fields),
// then the body of its type; otherwise the word is the frame count and the frames follow at
// once. Bitmap frames: in files of major version 2 or more a frame count of 0 so far is followed
// by a u32 frame count; then that many u32 absolute offsets of TPAG entries (0: no entry), a u32
// mask count and that many masks of ((width + 7) / 8) x height bytes, one bit per pixel, rows
// from the top, the leftmost pixel in a byte's highest bit. Every list lies inside the chunk.

#include "runner/data/format/Layout.h"

// The frame-count word of an extended record.
constexpr int32_t SPRITE_EXTENDED_MARK = -1;
// The extended form's newest version: it has the sequence and nine-slice offsets.
constexpr int32_t SPRITE_RECORD_VERSION = 3;
// Files of this major version or later carry playback speeds, sequences and nine-slices.
constexpr int32_t SPRITE_PLAYBACK_MAJOR = 2;

// bbox mode
constexpr uint32_t SPRITE_BBOX_AUTOMATIC = 0;
constexpr uint32_t SPRITE_BBOX_FULL = 1;
constexpr uint32_t SPRITE_BBOX_MANUAL = 2;

// Collision kind words of the record (any other value: an axis-aligned rectangle).
constexpr uint32_t SPRITE_RECORD_RECTANGLE = 0;
constexpr uint32_t SPRITE_RECORD_PRECISE = 1;
constexpr uint32_t SPRITE_RECORD_ROTATED = 2;

// Sprite types
constexpr uint32_t SPRITE_TYPE_BITMAP = 0;
constexpr uint32_t SPRITE_TYPE_VECTOR = 1;
constexpr uint32_t SPRITE_TYPE_SKELETON = 2;

struct SpriteRecord {
    const char* name = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bboxLeft = 0;
    int32_t bboxRight = 0;
    int32_t bboxBottom = 0;
    int32_t bboxTop = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    uint32_t bboxMode = SPRITE_BBOX_AUTOMATIC;
    uint32_t collisionKind = SPRITE_RECORD_RECTANGLE;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t frameCountOrMark = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.width);
        visit(r.height);
        visit(r.bboxLeft);
        visit(r.bboxRight);
        visit(r.bboxBottom);
        visit(r.bboxTop);
        visit(r.transparent);
        visit(r.smooth);
        visit(r.preload);
        visit(r.bboxMode);
        visit(r.collisionKind);
        visit(r.originX);
        visit(r.originY);
        visit(r.frameCountOrMark);
    }
};

struct SpriteExtendedRecord {
    int32_t version = SPRITE_RECORD_VERSION;
    uint32_t type = SPRITE_TYPE_BITMAP;
    float playbackSpeed = 30.0f;
    uint32_t playbackSpeedType = 0;
    FileOffset sequence;  // a u32 the reader skips, then the sequence
    FileOffset nineSlice; // a NineSliceRecord

    // Which fields a file holds depends on its major version and on the record's version.
    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit, int32_t majorVersion)
    {
        visit(r.version);
        visit(r.type);
        if (majorVersion < SPRITE_PLAYBACK_MAJOR) return;
        visit(r.playbackSpeed);
        visit(r.playbackSpeedType);
        if (r.version >= 2) visit(r.sequence);
        if (r.version >= 3) visit(r.nineSlice);
    }
};

// Tile modes of a nine-slice region
constexpr uint32_t NINE_SLICE_STRETCH = 0;
constexpr uint32_t NINE_SLICE_REPEAT = 1;
constexpr uint32_t NINE_SLICE_MIRROR = 2;
constexpr uint32_t NINE_SLICE_BLANK_REPEAT = 3;
constexpr uint32_t NINE_SLICE_HIDE = 4;
constexpr uint32_t NINE_SLICE_TILE_MODES = 5;

struct NineSliceRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool enabled = false;
    // Left, top, right, bottom and centre regions.
    std::array<uint32_t, 5> tileModes{};

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.left);
        visit(r.top);
        visit(r.right);
        visit(r.bottom);
        visit(r.enabled);
        visit(r.tileModes);
    }
};

// The bytes of one collision mask.
constexpr uint64_t SpriteMask_Bytes(int32_t width, int32_t height)
{
    return width <= 0 || height <= 0 ? 0 : uint64_t((uint32_t(width) + 7) / 8) * uint32_t(height);
}
