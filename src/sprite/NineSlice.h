#pragma once
// CNineSliceData: a sprite's nine-slice settings (insets and the tile mode of each region), the
// grid they cut a frame into and the triangles that draw it, cached per settings object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/SelfDeletingObject.h"
#include "runner/data/format/SpriteFormat.h"

// The geometry refuses to grow past this many vertices (a huge destination over a tiny tile).
constexpr int64_t kNineSliceMaxVertices = 1000000;

// Triangle-list vertices relative to the drawing position, before the origin offset.
struct NineSliceGeometry {
    std::vector<float> positions; // x, y pairs
    std::vector<float> uvs;       // u, v pairs, one per position
    // The origin in destination units (signed like the destination size).
    float originX = 0;
    float originY = 0;

    size_t VertexCount() const { return positions.size() / 2; }
    void Clear()
    {
        positions.clear();
        uvs.clear();
    }
    void AddPoint(float x, float y, float u, float v);
};

// Object kind of the nine-slice settings in the object table.
constexpr int32_t OBJECT_KIND_NINESLICE = 20;

// A collected script object: scripts see a struct of class "NineSlice" with the properties
// "left", "top", "right", "bottom", "enabled" and "tilemode". Registered in the object table when
// made; whoever holds it (a sprite, or the collector through a sprite's proxy) frees it.
class CNineSliceData : public SelfDeletingObject {
public:
    CNineSliceData();

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool enabled = false;
    // Left, top, right, bottom and centre regions (NINE_SLICE_*; a value above 4 draws once).
    std::array<uint32_t, 5> tileModes{};
    // The cached geometry must be built again.
    bool stale = true;
    // What the cached geometry was built for.
    float cachedWidth = 0;
    float cachedHeight = 0;
    int32_t cachedSprite = -1;
    int32_t cachedFrame = -1;
    NineSliceGeometry geometry;

    bool AllStretched() const;
};

// The object as nine-slice settings, or null for anything else.
CNineSliceData* NineSlice_From(PTObjectBase* object);

// Where the nine cells of a frame W x H with the settings' insets lie in the source image and in a
// destination w x h (the sizes' magnitudes; signs mirror later). Column c spans source
// [src x[c], src x[c + 1]) and destination [dst x[c], dst x[c + 1]); rows likewise.
struct NineSliceGrid {
    std::array<float, 4> srcX{}, dstX{}, srcY{}, dstY{};
};

// A middle of no size or less (insets reaching across the frame) gets no destination size.
NineSliceGrid NineSlice_Grid(const CNineSliceData& slice, int32_t frameWidth, int32_t frameHeight, float width,
                             float height);

// The part of a frame that its page holds: frame pixels [cropLeft, cropRight) x [cropTop,
// cropBottom), whose top-left lies at (pageX, pageY) on a page of the given texel size.
struct NineSliceFrame {
    int32_t width = 0, height = 0;
    int32_t originX = 0, originY = 0;
    float cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    float pageX = 0, pageY = 0;
    float texelWidth = 1, texelHeight = 1;
};

// Rebuilds geometry for a destination width x height (negative mirrors). False, with an empty
// geometry and a debug line, when it would pass kNineSliceMaxVertices.
bool NineSlice_BuildGeometry(const CNineSliceData& slice, const NineSliceFrame& frame, float width, float height,
                             NineSliceGeometry* geometry);
