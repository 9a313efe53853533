/*
 * Turns shapes into coloured vertices written straight into space taken from the vertex batch; a
 * shape whose allocation returns null is left out. Functions that take colours replace their top
 * byte with the current draw alpha, while the plain ones start from the current draw colour.
 * Ellipses, circles and round rectangles read one shared table of cosines and sines, so a change
 * of precision affects the shapes drawn after it. Positions are final once written, and depth is
 * the current draw depth.
 */
#include "draw/DrawShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "layer/ColourBlend.h"

namespace {

// Most shapes add one pixel to their coordinates so that they cover the pixels games expect.
constexpr float kPixelOffset = 1.0f;
constexpr uint32_t kClearAll = 7; // colour, depth and stencil

// Holds one entry more than the segments, so that segment i can read i + 1 and the last one closes
// the circle. Entries past the precision are not part of the current circle.
struct CircleTable {
    int32_t precision = 0;
    float cosine[kCirclePrecisionMax + 1] = {};
    float sine[kCirclePrecisionMax + 1] = {};
};
CircleTable s_circle;

// Needs n from 1 to kCirclePrecisionMax, since it divides by n and writes n + 1 entries. With n =
// 24 entry 6 is a quarter turn: cosine about 0, sine 1.
void BuildCircleTable(int32_t n)
{
    constexpr float kPi = 3.1415927f;
    s_circle.precision = n;
    for (int i = 0; i <= n; ++i) {
        const float angle = float(2 * i) * kPi / float(n);
        s_circle.cosine[i] = std::cos(angle);
        s_circle.sine[i] = std::sin(angle);
    }
}

// The start-up precision, before any script sets one.
const bool s_circleInitialised = (BuildCircleTable(24), true);

// The alpha is read at each call, so vertices already written keep the alpha they were given.
uint32_t WithAlpha(uint32_t colour)
{
    return ColourWithAlpha(colour, uint32_t(GR_Draw_GetAlphaByte()));
}

// 16-byte vertex: x, y, z, colour.
void Put16(uint8_t* out, float x, float y, float z, uint32_t colour)
{
    // Copied bytewise because out is a plain byte pointer, with no alignment promised.
    const float xyz[3] = {x, y, z};
    std::memcpy(out, xyz, 12);
    std::memcpy(out + 12, &colour, 4);
}

// 24-byte vertex: u, v, colour, x, y, z. Shapes leave u and v at 0: the white texture has one texel.
void Put24(uint8_t* out, float x, float y, float z, uint32_t colour)
{
    QuadVertex_Write(out, x, y, z, colour, 0.0f, 0.0f);
}

// The stride must match the writer used on the result, 16 for Put16 and 24 for Put24, and the
// caller must fill all count vertices. Callers test for null before writing.
uint8_t* Alloc(int kind, uint32_t stride, int count)
{
    return static_cast<uint8_t*>(GR_VB_AllocVerts(kind, GR_D3D_GetWhiteTexture(), stride, count));
}

// A whole number gets 0.01 more, so that a rectangle's far edge covers its last pixel column.
float NudgeWhole(float value)
{
    // 10 becomes 10.01, while 10.5 stays as it is.
    return std::floor(value) == value ? value + 0.01f : value;
}

void ThickLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2)
{
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Coincident ends have no direction to widen across, and the length divides below.
    if (!(length != 0.0f)) return;
    x1 += kPixelOffset;
    y1 += kPixelOffset;
    x2 += kPixelOffset;
    y2 += kPixelOffset;
    const float h = width * 0.5f;
    // (dx, dy) is the line's direction scaled to half the width, and (-dy, dx) is that turned a
    // quarter. From (0, 0) to (10, 0) at width 4 it is (2, 0), giving corners (1, 3), (11, 3),
    // (11, -1) and (1, -1) with the pixel offset. The ends are not lengthened.
    const float dx = (x2 - x1) * h / length;
    const float dy = (y2 - y1) * h / length;
    uint8_t* out = Alloc(ePrimTriangleFan, 16, 4);
    if (out == nullptr) return;
    const float z = GR_GetDrawDepth();
    Put16(out, x1 - dy, y1 + dx, z, c1);
    Put16(out + 16, x2 - dy, y2 + dx, z, c2);
    Put16(out + 32, x2 + dy, y2 - dx, z, c2);
    Put16(out + 48, x1 + dy, y1 - dx, z, c1);
}

// The colours go into the vertices unchanged, so callers supply the alpha in their top byte.
void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2)
{
    uint8_t* out = Alloc(ePrimLineList, 16, 2);
    if (out == nullptr) return;
    const float z = GR_GetDrawDepth();
    Put16(out, x1 + kPixelOffset, y1 + kPixelOffset, z, c1);
    Put16(out + 16, x2 + kPixelOffset, y2 + kPixelOffset, z, c2);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              uint8_t outline)
{
    // Only the value 1 asks for an outline; other values fill. The outline is a strip whose fourth
    // vertex repeats the first to close it.
    const bool isOutline = outline == 1;
    uint8_t* out = Alloc(isOutline ? ePrimLineStrip : ePrimTriangleList, 24, isOutline ? 4 : 3);
    if (out == nullptr) return;
    const float z = GR_GetDrawDepth();
    const float o = kPixelOffset;
    Put24(out, x1 + o, y1 + o, z, c1);
    Put24(out + 24, x2 + o, y2 + o, z, c2);
    Put24(out + 48, x3 + o, y3 + o, z, c3);
    if (isOutline) Put24(out + 72, x1 + o, y1 + o, z, c1);
}

// Corners ordered, the larger ones nudged off whole numbers; shared by both round rectangles.
void PrepareRoundRect(float* x1, float* y1, float* x2, float* y2)
{
    // Ordered first, so that the nudge lands on the right and bottom edges whichever way the
    // corners were given.
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
    *x2 = NudgeWhole(*x2);
    *y2 = NudgeWhole(*y2);
}

} // namespace

void GR_Draw_SetCirclePrecision(int32_t segments)
{
    int32_t n = std::max(segments, kCirclePrecisionMin);
    // Rounded down to a multiple of four, 30 to 28, because a round rectangle gives each corner a
    // quarter of the segments. The maximum is used as it is, so it must be a multiple of four too.
    n = n > kCirclePrecisionMax ? kCirclePrecisionMax : n & ~3;
    // An unchanged precision keeps the table and saves the sines and cosines.
    if (n != s_circle.precision) BuildCircleTable(n);
}

int32_t GR_Draw_GetCirclePrecision()
{
    return s_circle.precision;
}

void GR_Draw_InitCircleTable()
{
    BuildCircleTable(24);
}

float GR_Draw_CircleCos(int index)
{
    // The clamp keeps the read inside the array, not inside the current circle: an index above the
    // precision finds what an earlier, finer table left there, or 0.
    return s_circle.cosine[std::clamp(index, 0, kCirclePrecisionMax)];
}

float GR_Draw_CircleSin(int index)
{
    return s_circle.sine[std::clamp(index, 0, kCirclePrecisionMax)];
}

void GR_Draw_Clear(uint32_t colour)
{
    // Shapes still waiting in the batch were asked for before the clear, so they must be drawn
    // before it; flushed later, they would appear on top of the cleared target.
    GR_VB_Flush();
    GR_D3D_Clear(colour, 1.0f, 0, kClearAll);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha)
{
    // The alpha argument replaces any top byte that came with the colour.
    GR_Draw_Clear((colour & 0xFFFFFF) | (uint32_t(AlphaToByte(alpha)) << 24));
}

void GR_Draw_WhiteBox(float width, float height)
{
    // Strip order, left pair then right pair. It takes neither the pixel offset nor the draw
    // colour and alpha: the box is opaque white from exactly (0, 0) to (width, height).
    uint8_t* out = Alloc(ePrimTriangleStrip, 16, 4);
    if (out == nullptr) return;
    const float z = GR_GetDrawDepth();
    Put16(out, 0.0f, 0.0f, z, 0xFFFFFFFFu);
    Put16(out + 16, 0.0f, height, z, 0xFFFFFFFFu);
    Put16(out + 32, width, 0.0f, z, 0xFFFFFFFFu);
    Put16(out + 48, width, height, z, 0xFFFFFFFFu);
    // Flushed at once, so the box is drawn with the state set now and not with what the caller
    // sets next.
    GR_VB_Flush();
}

void GR_Draw_Point(float x, float y)
{
    GR_Draw_PointColour(x, y, GR_Draw_GetColour());
}

void GR_Draw_PointColour(float x, float y, uint32_t colour)
{
    uint8_t* out = Alloc(ePrimPointList, 16, 1);
    if (out == nullptr) return;
    Put16(out, x + kPixelOffset, y + kPixelOffset, GR_GetDrawDepth(), WithAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2)
{
    // Passed on without WithAlpha, so the top byte of the stored draw colour serves as the vertex
    // alpha.
    const uint32_t c = GR_Draw_GetColour();
    Line(x1, y1, x2, y2, c, c);
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    Line(x1, y1, x2, y2, WithAlpha(colour1), WithAlpha(colour2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    const uint32_t c = GR_Draw_GetColour();
    ThickLine(x1, y1, x2, y2, width, c, c);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2)
{
    ThickLine(x1, y1, x2, y2, width, WithAlpha(colour1), WithAlpha(colour2));
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, uint8_t outline)
{
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_RectangleColour(x1, y1, x2, y2, c, c, c, c, outline);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, uint8_t outline)
{
    // Only the second corner gets the pixel, so both end pixels are covered: 0 to 9 becomes 0 to
    // 10, then 10.01 after the nudge.
    float left = x1, top = y1, right = x2 + kPixelOffset, bottom = y2 + kPixelOffset;
    // The edges swap but the colours do not: colour1 stays at the top left however the corners
    // were given.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    right = NudgeWhole(right);
    bottom = NudgeWhole(bottom);
    // Corners run top left, top right, bottom right, bottom left, and the colours follow the same
    // order.
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    const uint32_t colours[4] = {WithAlpha(colour1), WithAlpha(colour2), WithAlpha(colour3), WithAlpha(colour4)};
    const bool isOutline = outline == 1;
    const float z = GR_GetDrawDepth();
    if (uint8_t* out = Alloc(isOutline ? ePrimLineStrip : ePrimTriangleFan, 24, 5)) {
        // The fifth vertex wraps to corner 0 through i & 3, which closes the outline strip; in the
        // fan it adds only an empty triangle.
        for (int i = 0; i < 5; ++i) Put24(out + 24 * i, xs[i & 3], ys[i & 3], z, colours[i & 3]);
    }
    if (!isOutline) return;
    // The strip leaves corner pixels out on some rasterisers: points set them.
    if (uint8_t* out = Alloc(ePrimPointList, 24, 4)) {
        for (int i = 0; i < 4; ++i) Put24(out + 24 * i, xs[i], ys[i], z, colours[i]);
    }
}

// Draws the ellipse that fits the box. The fill blends from centre to edge, while an outline uses
// edge alone. Both colours must already carry their alpha.
void GR_Draw_EllipseInternal(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, uint8_t outline)
{
    x1 += kPixelOffset;
    y1 += kPixelOffset;
    x2 += kPixelOffset;
    y2 += kPixelOffset;
    // Absolute differences make the order of the corners irrelevant. A circle at (50, 50) of
    // radius 10 arrives as 40 to 60, becomes 41 to 61, and so has centre 51 and radius 10.
    const float rx = std::fabs(x1 - x2) * 0.5f, ry = std::fabs(y1 - y2) * 0.5f;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const int n = s_circle.precision;
    const float z = GR_GetDrawDepth();
    const auto px = [&](int i) { return cx + rx * s_circle.cosine[i]; };
    const auto py = [&](int i) { return cy + ry * s_circle.sine[i]; };
    if (outline == 1) {
        // n segments need n + 1 points; the last, at index n, meets the first.
        uint8_t* out = Alloc(ePrimLineStrip, 16, n + 1);
        if (out == nullptr) return;
        for (int i = 0; i <= n; ++i) Put16(out + 16 * i, px(i), py(i), z, edge);
        return;
    }
    uint8_t* out = Alloc(ePrimTriangleList, 16, 3 * n);
    if (out == nullptr) return;
    // Each segment is a separate triangle of three 16-byte vertices, hence the step of 48. The
    // last one reads index n, the table's extra entry.
    for (int i = 0; i < n; ++i, out += 48) {
        Put16(out, cx, cy, z, centre);
        Put16(out + 16, px(i), py(i), z, edge);
        Put16(out + 32, px(i + 1), py(i + 1), z, edge);
    }
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint8_t outline)
{
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_EllipseInternal(x1, y1, x2, y2, c, c, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2, uint8_t outline)
{
    GR_Draw_EllipseInternal(x1, y1, x2, y2, WithAlpha(colour1), WithAlpha(colour2), outline);
}

void GR_Draw_Circle(float x, float y, float r, uint8_t outline)
{
    // A negative radius only swaps the corners, which gives the same circle.
    GR_Draw_Ellipse(x - r, y - r, x + r, y + r, outline);
}

void GR_Draw_CircleColour(float x, float y, float r, uint32_t colour1, uint32_t colour2, uint8_t outline)
{
    GR_Draw_EllipseColour(x - r, y - r, x + r, y + r, colour1, colour2, outline);
}

// The vertices are the centre, four arcs of n / 4 + 1 points and a closing one, n + 6 in all: with
// n = 24, 1 + 28 + 1 = 30. The count holds only while the precision is a multiple of four.
void GR_Draw_RoundRectInternal(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t centre,
                               uint32_t edge, uint8_t outline)
{
    x1 += kPixelOffset;
    y1 += kPixelOffset;
    x2 += kPixelOffset;
    y2 += kPixelOffset;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    // The radius arguments act as corner diameters.
    const float rx = std::min(w, radiusX), ry = std::min(h, radiusY);
    // The distance from the middle to each arc's own centre. For width 100 and radiusX 20 it is 50
    // - 10 = 40, and the arc adds the last 10. A radiusX of the full width or more gives 0, and
    // with radiusY likewise the shape is an ellipse.
    const float hx = w * 0.5f - rx * 0.5f, hy = h * 0.5f - ry * 0.5f;
    const int n = s_circle.precision;
    const bool isOutline = outline == 1;
    uint8_t* out = Alloc(isOutline ? ePrimLineStrip : ePrimTriangleFan, 24, n + 6);
    if (out == nullptr) return;
    const float z = GR_GetDrawDepth();
    Put24(out, cx, cy, z, centre);
    uint8_t* at = out + 24;
    // The arcs must follow the table's angles, which start towards positive x and turn towards
    // positive y: right and larger y first, then left, then left and smaller y, then right.
    const float arcX[4] = {cx + hx, cx - hx, cx - hx, cx + hx};
    const float arcY[4] = {cy + hy, cy + hy, cy - hy, cy - hy};
    const int quarter = n / 4;
    for (int arc = 0; arc < 4; ++arc) {
        // Each arc repeats the end index of the one before, so the straight edges join them.
        for (int i = arc * quarter; i <= (arc + 1) * quarter; ++i, at += 24)
            Put24(at, arcX[arc] + rx * s_circle.cosine[i] * 0.5f, arcY[arc] + ry * s_circle.sine[i] * 0.5f, z, edge);
    }
    // Repeats the first edge vertex to close the shape.
    std::memcpy(at, out + 24, 24);
    // A strip must not start from the middle, so the first edge vertex replaces the centre; the
    // first segment then has no length.
    if (isOutline) std::memcpy(out, out + 24, 24);
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint8_t outline)
{
    // The nudge comes before the pixel offset added inside: a far edge of 9 becomes 9.01, then
    // 10.01.
    PrepareRoundRect(&x1, &y1, &x2, &y2);
    const uint32_t c = GR_Draw_GetColour();
    GR_Draw_RoundRectInternal(x1, y1, x2, y2, radiusX, radiusY, c, c, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t colour1,
                             uint32_t colour2, uint8_t outline)
{
    PrepareRoundRect(&x1, &y1, &x2, &y2);
    GR_Draw_RoundRectInternal(x1, y1, x2, y2, radiusX, radiusY, WithAlpha(colour1), WithAlpha(colour2), outline);
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t outline)
{
    const uint32_t c = GR_Draw_GetColour();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, uint8_t outline)
{
    Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(colour1), WithAlpha(colour2), WithAlpha(colour3), outline);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Without a direction neither the shaft nor the head is drawn.
    if (!(length != 0.0f)) return;
    // The head is at most as long as the arrow itself.
    const float s = std::min(length, size);
    // The step from the base of the head to its tip; the base reaches a third of it to either
    // side. From (0, 0) to (30, 0) with size 9 it is (9, 0), so the head is (21, 3), (30, 0), (21,
    // -3) before the pixel offset.
    const float ux = dx * s / length, uy = dy * s / length;
    const uint32_t c = GR_Draw_GetColour();
    Line(x1, y1, x2, y2, c, c);
    uint8_t* out = Alloc(ePrimTriangleList, 24, 3);
    if (out == nullptr) return;
    const float z = GR_GetDrawDepth();
    const float o = kPixelOffset;
    Put24(out, x2 - ux - uy / 3.0f + o, y2 - uy + ux / 3.0f + o, z, c);
    Put24(out + 24, x2 + o, y2 + o, z, c);
    Put24(out + 48, x2 - ux + uy / 3.0f + o, y2 - uy - ux / 3.0f + o, z, c);
}

// Draws the background, then the filled part over it, each with its own border if asked. The
// background's border depends on showBack as well as showBorder.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int32_t direction, uint8_t showBack, uint8_t showBorder)
{
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, 0);
        if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, 1);
    }
    // Held in floating point first, so a NaN or huge amount never reaches a conversion.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 100.0f);
    // An empty bar must stop here: the rectangle adds a pixel to its far edge and would still show
    // a sliver.
    if (amount == 0.0f) return;
    const float f = amount / 100.0f;
    float left = x1, top = y1, right = x2, bottom = y2;
    // The direction names the fixed side: 1 the right, 2 the top, 3 the bottom, other values the
    // left. For x from 0 to 100 and amount 25, direction 1 fills 75 to 100 and the default 0 to
    // 25.
    switch (direction) {
    case 1:
        left = x2 - (x2 - x1) * f;
        break;
    case 2:
        bottom = y1 + (y2 - y1) * f;
        break;
    case 3:
        top = y2 - (y2 - y1) * f;
        break;
    default:
        right = x1 + (x2 - x1) * f;
        break;
    }
    // Two blends that meet at midColour: 25 is halfway from minColour to it, 75 halfway from it to
    // maxColour, and exactly 50 takes the lower one at its end.
    const uint32_t bar = amount > 50.0f ? ColourLerp(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                        : ColourLerp(minColour, midColour, amount / 50.0f);
    GR_Draw_RectangleColour(left, top, right, bottom, bar, bar, bar, bar, 0);
    if (showBorder) GR_Draw_RectangleColour(left, top, right, bottom, 0, 0, 0, 0, 1);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, uint8_t up)
{
    const uint32_t light = up == 1 ? 0xFFFFFF : 0x808080;
    const uint32_t dark = up == 1 ? 0x808080 : 0xFFFFFF;
    // Two triangles split the box along one diagonal, the first holding the top and left edges.
    // Swapping the greys when up is not 1 makes the button look pressed.
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, light, light, light, 0);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, dark, dark, dark, 0);
    // The face, in the draw colour, must come last: it covers the middle and leaves the greys
    // visible as a rim.
    GR_Draw_Rectangle(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, 0);
}

uint32_t Colour_MakeRGB(uint8_t r, uint8_t g, uint8_t b)
{
    // Byte arguments cannot overlap once shifted: 255, 128, 0 gives 0x0080FF, with the top byte 0.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
