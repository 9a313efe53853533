#pragma once
// CNineSliceData: a sprite's nine-slice settings (insets and the tile mode of each region).

#include <array>
#include <cstdint>

struct CNineSliceData {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool enabled = false;
    // Left, top, right, bottom and centre regions.
    std::array<uint32_t, 5> tileModes{};
    // The drawing geometry must be built again.
    bool stale = true;
};

// Where the nine cells of a frame W x H with the settings' insets lie in the source image and in a
// destination w x h (the sizes' magnitudes; signs mirror later). Column c spans source
// [src x[c], src x[c + 1]) and destination [dst x[c], dst x[c + 1]); rows likewise.
struct NineSliceGrid {
    std::array<float, 4> srcX{}, dstX{}, srcY{}, dstY{};
};

// A middle of no size or less (insets reaching across the frame) gets no destination size.
NineSliceGrid NineSlice_Grid(const CNineSliceData& slice, int32_t frameWidth, int32_t frameHeight, float width,
                             float height);
