// The nine-slice grid: the cells' source and destination boundaries.
#include "sprite/NineSlice.h"

#include <algorithm>
#include <cmath>

#include "core/Console.h"
#include "core/Convert.h"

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

namespace {

// Moves source ends outside [low, high] onto that edge, the destination following through the
// same mapping; false when nothing of the range is left.
bool ClipAxis(float low, float high, float* s0, float* s1, float* d0, float* d1)
{
    const float a = std::clamp(*s0, low, high), b = std::clamp(*s1, low, high);
    if (a == b) return false;
    const float k = (*d1 - *d0) / (*s1 - *s0);
    const float start = *d0, from = *s0;
    *d0 = start + (a - from) * k;
    *d1 = start + (b - from) * k;
    *s0 = a;
    *s1 = b;
    return true;
}

class GeometryWriter {
public:
    GeometryWriter(const NineSliceFrame& frame, float signX, float signY, NineSliceGeometry* out)
        : m_frame(frame), m_sx(signX), m_sy(signY), m_out(out)
    {}

    // Source [s0, s1) x [t0, t1) (reversed ends mirror) onto destination [x0, x1) x [y0, y1).
    void Quad(float s0, float s1, float t0, float t1, float x0, float x1, float y0, float y1)
    {
        if (!ClipAxis(m_frame.cropLeft, m_frame.cropRight, &s0, &s1, &x0, &x1)) return;
        if (!ClipAxis(m_frame.cropTop, m_frame.cropBottom, &t0, &t1, &y0, &y1)) return;
        const float u0 = U(s0), u1 = U(s1), v0 = V(t0), v1 = V(t1);
        x0 *= m_sx;
        x1 *= m_sx;
        y0 *= m_sy;
        y1 *= m_sy;
        // A mirror on one axis only turns the triangles over; this order turns them back.
        if ((m_sx < 0) != (m_sy < 0)) {
            Point(x0, y1, u0, v1);
            Point(x1, y0, u1, v0);
            Point(x0, y0, u0, v0);
            Point(x1, y1, u1, v1);
            Point(x1, y0, u1, v0);
            Point(x0, y1, u0, v1);
        } else {
            Point(x0, y0, u0, v0);
            Point(x1, y0, u1, v0);
            Point(x0, y1, u0, v1);
            Point(x0, y1, u0, v1);
            Point(x1, y0, u1, v0);
            Point(x1, y1, u1, v1);
        }
    }

private:
    float U(float s) const { return (m_frame.pageX + (s - m_frame.cropLeft)) * m_frame.texelWidth; }
    float V(float t) const { return (m_frame.pageY + (t - m_frame.cropTop)) * m_frame.texelHeight; }
    void Point(float x, float y, float u, float v) { m_out->AddPoint(x, y, u, v); }

    const NineSliceFrame& m_frame;
    float m_sx, m_sy;
    NineSliceGeometry* m_out;
};

// Tiles across one axis of a cell: 1 for a single tile, else enough to cover it (counted in
// doubles, so a huge destination over a tiny tile is a large count rather than an overflow).
double TileCount(uint32_t mode, float destination, float source)
{
    if (mode != NINE_SLICE_REPEAT && mode != NINE_SLICE_MIRROR) return 1;
    return std::max(0.0, std::ceil(double(destination) / double(source)));
}

} // namespace

void NineSliceGeometry::AddPoint(float x, float y, float u, float v)
{
    positions.push_back(x);
    positions.push_back(y);
    uvs.push_back(u);
    uvs.push_back(v);
}

bool CNineSliceData::AllStretched() const
{
    return std::all_of(tileModes.begin(), tileModes.end(), [](uint32_t m) { return m == NINE_SLICE_STRETCH; });
}

bool NineSlice_BuildGeometry(const CNineSliceData& slice, const NineSliceFrame& frame, float width, float height,
                             NineSliceGeometry* geometry)
{
    geometry->Clear();
    const NineSliceGrid grid = NineSlice_Grid(slice, frame.width, frame.height, width, height);
    const float sx = width < 0 ? -1.0f : 1.0f, sy = height < 0 ? -1.0f : 1.0f;
    const float w = std::fabs(width), h = std::fabs(height);
    geometry->originX = frame.width != 0 ? w / float(frame.width) * float(frame.originX) * sx : 0.0f;
    geometry->originY = frame.height != 0 ? h / float(frame.height) * float(frame.originY) * sy : 0.0f;
    // Rows top to bottom, each left to right; the corners always stretch.
    const uint32_t* m = slice.tileModes.data();
    const uint32_t modes[3][3] = {{0, m[1], 0}, {m[0], m[4], m[2]}, {0, m[3], 0}};
    // Counted before anything is laid, so a refused geometry costs nothing.
    double vertices = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float sw = grid.srcX[column + 1] - grid.srcX[column], sh = grid.srcY[row + 1] - grid.srcY[row];
            const uint32_t mode = modes[row][column];
            if (mode == NINE_SLICE_HIDE || !(sw > 0) || !(sh > 0)) continue;
            if (mode == NINE_SLICE_STRETCH) {
                vertices += 6;
                continue;
            }
            vertices += 6 * TileCount(mode, grid.dstX[column + 1] - grid.dstX[column], sw) *
                        TileCount(mode, grid.dstY[row + 1] - grid.dstY[row], sh);
        }
    if (!(vertices <= double(kNineSliceMaxVertices))) {
        g_DebugConsole->Output("Nine-slice geometry of %.0f vertices is more than the %lld allowed: not drawn\n",
                               vertices, static_cast<long long>(kNineSliceMaxVertices));
        return false;
    }
    geometry->positions.reserve(size_t(vertices) * 2);
    geometry->uvs.reserve(size_t(vertices) * 2);
    GeometryWriter out(frame, sx, sy, geometry);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const float s0 = grid.srcX[column], s1 = grid.srcX[column + 1];
            const float t0 = grid.srcY[row], t1 = grid.srcY[row + 1];
            const float x0 = grid.dstX[column], x1 = grid.dstX[column + 1];
            const float y0 = grid.dstY[row], y1 = grid.dstY[row + 1];
            const float sw = s1 - s0, sh = t1 - t0;
            const uint32_t mode = modes[row][column];
            if (mode == NINE_SLICE_HIDE || !(sw > 0) || !(sh > 0)) continue;
            if (mode == NINE_SLICE_STRETCH) {
                if (x1 > x0 && y1 > y0) out.Quad(s0, s1, t0, t1, x0, x1, y0, y1);
                continue;
            }
            // Tiles of the source's size from the cell's top-left, the last of each run cut at the
            // cell's edge (its source cut alike); mirroring reverses every odd column and row.
            // (A count past any integer may pass the vertex limit beside a count of 0.)
            const int64_t columns = Convert_ClampToInt64(TileCount(mode, x1 - x0, sw));
            const int64_t rows = Convert_ClampToInt64(TileCount(mode, y1 - y0, sh));
            const bool mirror = mode == NINE_SLICE_MIRROR;
            for (int64_t j = 0; j < rows; ++j) {
                const float ty0 = float(double(y0) + double(j) * sh), ty1 = std::min(ty0 + sh, y1);
                if (!(ty1 > ty0)) break;
                const bool flipY = mirror && (j & 1) != 0;
                const float v0 = flipY ? t1 : t0, v1 = flipY ? t1 - (ty1 - ty0) : t0 + (ty1 - ty0);
                for (int64_t i = 0; i < columns; ++i) {
                    const float tx0 = float(double(x0) + double(i) * sw), tx1 = std::min(tx0 + sw, x1);
                    if (!(tx1 > tx0)) break;
                    const bool flipX = mirror && (i & 1) != 0;
                    const float u0 = flipX ? s1 : s0, u1 = flipX ? s1 - (tx1 - tx0) : s0 + (tx1 - tx0);
                    out.Quad(u0, u1, v0, v1, tx0, tx1, ty0, ty1);
                }
            }
        }
    return true;
}
