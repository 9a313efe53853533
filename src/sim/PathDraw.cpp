#include "sim/PathDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/DrawState.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "runner/world/CPath.h"
#include "runner/world/PathTable.h"

namespace {

constexpr uint32_t kStride = 16; // x, y, z, colour
constexpr float kPixelsPerVertex = 4.0f;
// Vertex counts are whole numbers of a double: above this one they are no longer exact.
constexpr double kMaxVertexCount = 9007199254740992.0;

void Put(uint8_t* out, float x, float y, float z, uint32_t colour)
{
    const float xyz[3] = {x, y, z};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, &colour, 4);
}

} // namespace

void Path_Draw(const CPath& path, float x, float y, bool absolute)
{
    const float length = path.GetLength();
    if (!std::isfinite(length)) return;
    // Halves to even, as the rounding mode of the runner leaves it.
    const double rounded = std::nearbyint(double(length) / double(kPixelsPerVertex));
    if (rounded <= 0 || rounded > kMaxVertexCount) return;
    const int64_t count = int64_t(rounded) + (path.IsClosed() ? 1 : 0);
    const PathPosition start = path.GetPosition(0);
    const float dx = absolute ? x : x - start.x;
    const float dy = absolute ? y : y - start.y;
    const float z = GR_GetDrawDepth();
    const uint32_t colour = GR_Draw_GetColour();
    const int64_t piece = std::max(2, GR_VB_GetMaxBatchVertices());
    // Each piece after the first repeats the vertex the one before ended on, so the strip stays
    // joined.
    for (int64_t first = 0; first < count; first += piece - 1) {
        const int64_t n = std::min(piece, count - first);
        auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimLineStrip, GR_D3D_GetWhiteTexture(), kStride, int(n)));
        if (out == nullptr) return;
        for (int64_t k = 0; k < n; ++k) {
            const PathPosition p = path.GetPosition(float(double(first + k) / double(count)));
            Put(out + size_t(k) * kStride, p.x + dx, p.y + dy, z, colour);
        }
        if (first + n >= count) break;
    }
}

bool Path_DrawByIndex(int32_t index, float x, float y, bool absolute)
{
    const CPath* path = Path_Get(index);
    if (path == nullptr) return false;
    Path_Draw(*path, x, y, absolute);
    return true;
}
