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
