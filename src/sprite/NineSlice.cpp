// The nine-slice grid: the cells' source and destination boundaries.
#include "sprite/NineSlice.h"

#include <cmath>

namespace {

// One axis: frame size, the near and far insets and the destination size's magnitude.
void Axis(float size, float nearInset, float farInset, float dest, std::array<float, 4>* src, std::array<float, 4>* dst)
{
    const float middle = size - farInset - nearInset;
    // Without a middle to stretch there is nothing to divide by: its cells keep no destination
    // size, and a negative middle's source width leaves them out of the drawing.
    float scale = middle > 0 ? (dest - nearInset - farInset) / middle : 0.0f;
    float nearPart = nearInset, farPart = farInset;
    if (nearInset > dest) {
        nearPart = dest;
        farPart = 0;
        scale = 0;
    } else if (farInset + nearInset > dest) {
        farPart = dest - nearInset;
        scale = 0;
    }
    *src = {0, nearPart, nearPart + middle, nearPart + middle + farPart};
    *dst = {0, nearPart, nearPart + middle * scale, nearPart + middle * scale + farPart};
}

} // namespace

NineSliceGrid NineSlice_Grid(const CNineSliceData& slice, int32_t frameWidth, int32_t frameHeight, float width,
                             float height)
{
    NineSliceGrid grid;
    Axis(float(frameWidth), float(slice.left), float(slice.right), std::fabs(width), &grid.srcX, &grid.dstX);
    Axis(float(frameHeight), float(slice.top), float(slice.bottom), std::fabs(height), &grid.srcY, &grid.dstY);
    return grid;
}
