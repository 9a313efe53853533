// CSprite's collision side: the scaled box, the masks of run-time sprites and the precise tests.
#include "sprite/Sprite.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "runner/data/Options.h"
#include "runner/data/format/SpriteFormat.h"
#include "sprite/CBitmap32.h"
#include "sprite/TexturePageEntry.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kNoAngle = 0.0001f;

// The pixel of a local coordinate (its floor) when it lies in [0, size); NaN never does.
bool Pixel(float local, int32_t size, int32_t* out)
{
    if (!(local >= 0.0f) || !(local < float(size))) return false;
    *out = int32_t(local);
    return true;
}

// trunc of both ends, saturated to the 32-bit range; false for NaN or an empty range.
bool TruncRange(float low, float high, int64_t* first, int64_t* last)
{
    if (std::isnan(low) || std::isnan(high)) return false;
    *first = int64_t(std::clamp(double(low), -2147483648.0, 2147483647.0));
    *last = int64_t(std::clamp(double(high), -2147483648.0, 2147483647.0));
    return *first <= *last;
}

// A room point to a pixel of the sprite's image, for an instance at (x, y) with its scales
// and angle; half is the offset that makes integer room points sample pixel centres.
class Mapping {
public:
    Mapping(const CSprite& sprite, float x, float y, float xscale, float yscale, float angle, float half)
        : m_sprite(sprite), m_x0(x - half), m_y0(y - half), m_xscale(xscale), m_yscale(yscale),
          m_rotated(std::fabs(angle) >= kNoAngle)
    {
        const float theta = -angle * kPi / 180.0f;
        m_sin = std::sin(theta);
        m_cos = std::cos(theta);
    }

    bool Map(float X, float Y, int32_t* px, int32_t* py) const
    {
        const float dx = X - m_x0, dy = Y - m_y0;
        float lx, ly;
        if (m_rotated) {
            lx = (dy * m_sin + dx * m_cos) / m_xscale + float(m_sprite.m_originX);
            ly = (dy * m_cos - dx * m_sin) / m_yscale + float(m_sprite.m_originY);
        } else {
            lx = dx / m_xscale + float(m_sprite.m_originX);
            ly = dy / m_yscale + float(m_sprite.m_originY);
        }
        return Pixel(lx, m_sprite.m_width, px) && Pixel(ly, m_sprite.m_height, py);
    }

private:
    const CSprite& m_sprite;
    float m_x0, m_y0, m_xscale, m_yscale, m_sin = 0, m_cos = 1;
    bool m_rotated;
};

bool Unscaled(float xscale, float yscale, float angle)
{
    return xscale == 1.0f && yscale == 1.0f && std::fabs(angle) < kNoAngle;
}

// Scans the intersection of box and rect (inclusive integer bounds), X outer and Y inner,
// until test(X, Y) holds.
template <class Test>
bool ScanArea(const float box[4], const float rect[4], Test test)
{
    int64_t x0, x1, y0, y1;
    if (!TruncRange(std::max(box[0], rect[0]), std::min(box[2], rect[2]), &x0, &x1)) return false;
    if (!TruncRange(std::max(box[1], rect[1]), std::min(box[3], rect[3]), &y0, &y1)) return false;
    for (int64_t X = x0; X <= x1; ++X)
        for (int64_t Y = y0; Y <= y1; ++Y)
            if (test(X, Y)) return true;
    return false;
}

// One side of a sprite-against-sprite test.
struct Side {
    const CSprite* sprite;
    const uint8_t* mask;
    float x, y, invX, invY, sn = 0, cs = 1;
    bool rotated;
    float left, right, top, bottom; // the range local points must lie in: [left, right) x [top, bottom)

    Side(const CSprite* s, int32_t frame, float px, float py, float xscale, float yscale, float angle)
        : sprite(s), mask(s->m_precise ? s->GetMask(frame) : nullptr), x(px), y(py), invX(1.0f / xscale),
          invY(1.0f / yscale), rotated(double(angle) > 1e-5 || double(angle) < -1e-5)
    {
        if (rotated) {
            const float theta = -angle * kPi / 180.0f;
            sn = std::sin(theta);
            cs = std::cos(theta);
        }
        left = s->m_bbox.left;
        right = s->m_bbox.right + 1.0f;
        top = s->m_bbox.top;
        bottom = s->m_bbox.bottom + 1.0f;
        if (s->m_precise) {
            left = std::max(left, 0.0f);
            top = std::max(top, 0.0f);
            right = std::min(right, float(s->m_width));
            bottom = std::min(bottom, float(s->m_height));
        }
    }

    bool Hit(double X, double Y) const
    {
        const float dx = float(X - double(x)), dy = float(Y - double(y));
        float lx, ly;
        if (rotated) {
            lx = (dy * sn + dx * cs) * invX + float(sprite->m_originX);
            ly = (dy * cs - dx * sn) * invY + float(sprite->m_originY);
        } else {
            lx = dx * invX + float(sprite->m_originX);
            ly = dy * invY + float(sprite->m_originY);
        }
        if (!(lx >= left) || !(lx < right) || !(ly >= top) || !(ly < bottom)) return false;
        if (mask == nullptr) return true;
        if (lx >= float(sprite->m_width) || ly >= float(sprite->m_height)) return false;
        return SpriteMask_Bit(mask, sprite->m_width, sprite->m_height, int32_t(lx), int32_t(ly));
    }
};

// The scan bounds of two instance boxes: from floor(max) + 0.5 while below ceil(min).
bool SpriteScan(float lowA, float lowB, float highA, float highB, double* first, double* end)
{
    const float low = std::max(lowA, lowB), high = std::min(highA, highB);
    if (std::isnan(low) || std::isnan(high)) return false;
    *first = std::floor(std::clamp(double(low), -2147483648.0, 2147483647.0)) + 0.5;
    *end = std::ceil(std::clamp(double(high), -2147483648.0, 2147483647.0));
    return *first < *end;
}

// Columns start to start + count - 1 (count at most 64) of a mask row as the top bits of a word,
// the first column in the highest bit.
uint64_t RowWindow(const uint8_t* row, size_t rowBytes, int64_t start, int32_t count)
{
    const size_t first = size_t(start >> 3);
    uint64_t word = 0;
    if (first + 8 <= rowBytes) {
        std::memcpy(&word, row + first, 8);
        word = __builtin_bswap64(word);
    } else {
        for (size_t i = first; i < first + 8; ++i) word = (word << 8) | (i < rowBytes ? row[i] : 0u);
    }
    const int shift = int(start & 7);
    if (shift != 0) word = (word << shift) | (first + 8 < rowBytes ? uint64_t(row[first + 8]) >> (8 - shift) : 0u);
    return count == 64 ? word : word & ~(~uint64_t(0) >> count);
}

// Mask rows ANDed in place, for windows of at most 64 columns that start at the same bit of a
// byte in both masks: the bits line up byte for byte, so the words are ANDed as loaded (bytes of
// the next row included) under a mask of the window's bits. Rows whose 9 bytes from the window's
// first would run past the end of either mask are left to the caller. True at a hit; *done is the
// number of rows looked at (0 when the windows do not allow it).
bool AlignedRowsHit(const uint8_t* rowA, size_t bytesA, const uint8_t* endA, int64_t startA, const uint8_t* rowB,
                    size_t bytesB, const uint8_t* endB, int64_t startB, int64_t count, int64_t rows, int64_t* done)
{
    *done = 0;
    const int shift = int(startA & 7);
    if (count > 64 || shift != int(startB & 7)) return false;
    const int end = shift + int(count); // one past the window's last bit, counted from the first byte
    // The bits of the first 8 bytes and of the ninth, in the order the bytes lie in memory.
    const uint64_t high = ~uint64_t(0) >> shift;
    uint64_t head = end >= 64 ? high : high & ~(~uint64_t(0) >> end);
    if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
    const uint8_t tail = end > 64 ? uint8_t(0xFF00u >> (end - 64)) : 0;
    rowA += size_t(startA >> 3);
    rowB += size_t(startB >> 3);
    for (int64_t j = 0; j < rows; ++j, rowA += bytesA, rowB += bytesB) {
        if (endA - rowA < 9 || endB - rowB < 9) break;
        uint64_t wa, wb;
        std::memcpy(&wa, rowA, 8);
        std::memcpy(&wb, rowB, 8);
        if ((wa & wb & head) != 0 || (rowA[8] & rowB[8] & tail) != 0) return true;
        *done = j + 1;
    }
    return false;
}

// Room steps k in [first, first + count) inside both sides of one axis, side A's pixel being
// startA + (k - first) and side B's startB + (k - first).
struct Run {
    int64_t first = 0, count = 0, startA = 0, startB = 0;
};

// Whether a side's scan along both axes is exact arithmetic: scale 1, a position of at most
// seven fractional bits and everything well inside 2^15, so that every local coordinate
// (room point minus position plus origin) is a float without rounding, and its pixel steps one
// per room step.
bool ExactUnit(const Side& s, const double bounds[4])
{
    const auto dyadic = [](double v) { return std::fabs(v) < 32768.0 && std::nearbyint(v * 128.0) == v * 128.0; };
    if (s.invX != 1.0f || s.invY != 1.0f || !dyadic(s.x) || !dyadic(s.y)) return false;
    if (std::abs(s.sprite->m_originX) >= 32768 || std::abs(s.sprite->m_originY) >= 32768) return false;
    for (int i = 0; i < 4; ++i)
        if (!dyadic(bounds[i])) return false;
    const float edges[4] = {s.left, s.right, s.top, s.bottom};
    for (float edge : edges)
        if (!std::isfinite(edge)) return false;
    return true;
}

// One axis of two exact sides: the room steps from start (steps of them) whose local
// coordinate (start + k - position + origin) lies in [low, high) for both.
Run ExactRun(double start, int64_t steps, const double position[2], const int32_t origin[2], const float low[2],
             const float high[2])
{
    Run run;
    int64_t k0 = 0, k1 = steps;
    double base[2];
    for (int i = 0; i < 2; ++i) {
        base[i] = start - position[i] + double(origin[i]);
        // Saturated: a box edge may lie anywhere in the float range.
        k0 = std::max(k0, int64_t(std::clamp(std::ceil(double(low[i]) - base[i]), -4e18, 4e18)));
        k1 = std::min(k1, int64_t(std::clamp(std::ceil(double(high[i]) - base[i]), -4e18, 4e18)));
    }
    if (k1 <= k0) return run;
    run.first = k0;
    run.count = k1 - k0;
    run.startA = int64_t(std::floor(base[0])) + k0;
    run.startB = int64_t(std::floor(base[1])) + k0;
    return run;
}

// The sprite test of two unrotated sides whose columns step one pixel per room column, by words
// of mask rows. With exact arithmetic both axes are runs worked out at once; otherwise each
// side's columns and rows are mapped exactly as Side::Hit maps them, and the columns inside
// both sides must run on without a gap, each side's pixel one further per column (always so at
// scale 1 away from rounding), or the test is not answered here (false with *answered false).
bool RowWiseHit(const Side& a, const Side& b, double x0, double xEnd, double y0, double yEnd, bool* answered)
{
    *answered = false;
    // Right and bottom edges of the local ranges, a mask's image ending them too.
    const auto limit = [](const Side& s, float edge, int32_t size) {
        return s.mask != nullptr ? std::min(edge, float(size)) : edge;
    };
    const float rightA = limit(a, a.right, a.sprite->m_width), rightB = limit(b, b.right, b.sprite->m_width);
    const float bottomA = limit(a, a.bottom, a.sprite->m_height), bottomB = limit(b, b.bottom, b.sprite->m_height);
    const size_t bytesA = (uint32_t(a.sprite->m_width) + 7) / 8, bytesB = (uint32_t(b.sprite->m_width) + 7) / 8;
    Run columns;
    const auto rowsHit = [&](int64_t ra, int64_t rb) {
        for (int64_t done = 0; done < columns.count; done += 64) {
            const int32_t n = int32_t(std::min<int64_t>(64, columns.count - done));
            const uint64_t all = n == 64 ? ~uint64_t(0) : ~(~uint64_t(0) >> n);
            const uint64_t wa = a.mask != nullptr
                                    ? RowWindow(a.mask + size_t(ra) * bytesA, bytesA, columns.startA + done, n)
                                    : all;
            const uint64_t wb = b.mask != nullptr
                                    ? RowWindow(b.mask + size_t(rb) * bytesB, bytesB, columns.startB + done, n)
                                    : all;
            if ((wa & wb) != 0) return true;
        }
        return false;
    };
    const double bounds[4] = {x0, xEnd, y0, yEnd};
    if (ExactUnit(a, bounds) && ExactUnit(b, bounds)) {
        *answered = true;
        const int32_t originsX[2] = {a.sprite->m_originX, b.sprite->m_originX};
        const int32_t originsY[2] = {a.sprite->m_originY, b.sprite->m_originY};
        const double xs[2] = {a.x, b.x}, ys[2] = {a.y, b.y};
        const float lefts[2] = {a.left, b.left}, rights[2] = {rightA, rightB};
        const float tops[2] = {a.top, b.top}, bottoms[2] = {bottomA, bottomB};
        columns = ExactRun(x0, int64_t(std::ceil(xEnd - x0)), xs, originsX, lefts, rights);
        const Run rows = ExactRun(y0, int64_t(std::ceil(yEnd - y0)), ys, originsY, tops, bottoms);
        if (columns.count <= 0 || rows.count <= 0) return false;
        int64_t done = 0;
        if (a.mask != nullptr && b.mask != nullptr &&
            AlignedRowsHit(a.mask + size_t(rows.startA) * bytesA, bytesA, a.mask + bytesA * size_t(a.sprite->m_height),
                           columns.startA, b.mask + size_t(rows.startB) * bytesB, bytesB,
                           b.mask + bytesB * size_t(b.sprite->m_height), columns.startB, columns.count, rows.count,
                           &done))
            return true;
        for (int64_t j = done; j < rows.count; ++j)
            if (rowsHit(rows.startA + j, rows.startB + j)) return true;
        return false;
    }
    const auto local = [](const Side& s, double room, double position, float inverse, int32_t origin, float low,
                          float high, int64_t* out) {
        const float l = float(room - position) * inverse + float(origin);
        if (!(l >= low) || !(l < high)) return false;
        // Only a mask's pixel is used, and only a mask's range is bounded by its image.
        *out = s.mask != nullptr ? int64_t(l) : 0;
        return true;
    };
    bool ended = columns.count > 0;
    for (double X = x0; X < xEnd; X += 1.0) {
        int64_t ca, cb;
        if (!local(a, X, a.x, a.invX, a.sprite->m_originX, a.left, rightA, &ca) ||
            !local(b, X, b.x, b.invX, b.sprite->m_originX, b.left, rightB, &cb)) {
            ended = columns.count > 0;
            continue;
        }
        if (columns.count == 0) {
            columns.startA = ca;
            columns.startB = cb;
        } else if (ended || (a.mask != nullptr && ca != columns.startA + columns.count) ||
                   (b.mask != nullptr && cb != columns.startB + columns.count)) {
            return false;
        }
        ++columns.count;
    }
    *answered = true;
    if (columns.count == 0) return false;
    for (double Y = y0; Y < yEnd; Y += 1.0) {
        int64_t ra, rb;
        if (local(a, Y, a.y, a.invY, a.sprite->m_originY, a.top, bottomA, &ra) &&
            local(b, Y, b.y, b.invY, b.sprite->m_originY, b.top, bottomB, &rb) && rowsHit(ra, rb))
            return true;
    }
    return false;
}

// The sprite test with a turned side, point by point as Side::Hit maps each point, with the work
// of each room row (its offset and products with the sine and cosine) done once for all columns
// and each column's once for all rows. Scans of more than kTurnedRows rows are not answered here.
constexpr int kTurnedRows = 256;

// The widest mask whose columns are summed up for a side that is not turned.
constexpr size_t kSummedRowBytes = 512;

// Per side and room row: dy times the sine and the cosine when turned, the local y when not.
// For a side that is not turned, also whether the row can hold a hit at all (inside the range,
// and a mask row with some bit set), and its mask's rows ORed together (which columns can).
struct TurnedTerms {
    float sine[kTurnedRows], cosine[kTurnedRows];
    bool open[kTurnedRows];
    uint8_t columns[kSummedRowBytes];
    bool summed = false;
};

void PrepareTerms(const Side& s, double y0, int rows, TurnedTerms* t)
{
    const int32_t width = s.sprite->m_width, height = s.sprite->m_height;
    const size_t rowBytes = (uint32_t(width) + 7) / 8;
    const auto rowSet = [&](int32_t py) {
        const uint8_t* row = s.mask + size_t(py) * rowBytes;
        return std::any_of(row, row + rowBytes, [](uint8_t byte) { return byte != 0; });
    };
    double Y = y0;
    for (int j = 0; j < rows; ++j, Y += 1.0) {
        const float dy = float(Y - double(s.y));
        if (s.rotated) {
            t->sine[j] = dy * s.sn;
            t->cosine[j] = dy * s.cs;
            continue;
        }
        const float ly = dy * s.invY + float(s.sprite->m_originY);
        t->cosine[j] = ly;
        t->open[j] = ly >= s.top && ly < s.bottom && (s.mask == nullptr || (ly < float(height) && rowSet(int32_t(ly))));
    }
    if (s.rotated || s.mask == nullptr || rowBytes > kSummedRowBytes) return;
    std::fill(t->columns, t->columns + rowBytes, uint8_t(0));
    for (int32_t py = 0; py < height; ++py)
        for (size_t i = 0; i < rowBytes; ++i) t->columns[i] |= s.mask[size_t(py) * rowBytes + i];
    t->summed = true;
}

// For a side that is not turned: whether its column (local x lx) lies in its range and, when its
// mask's columns are summed up, holds some bit.
inline bool OpenColumn(const Side& s, const TurnedTerms& t, float lx)
{
    if (!(lx >= s.left) || !(lx < s.right)) return false;
    if (!t.summed) return true;
    if (!(lx < float(s.sprite->m_width))) return false;
    const int32_t px = int32_t(lx);
    return (t.columns[px >> 3] & (0x80u >> (px & 7))) != 0;
}

// Side::Hit's range and mask test of a local point.
inline bool Inside(const Side& s, float lx, float ly)
{
    if (!(lx >= s.left) || !(lx < s.right) || !(ly >= s.top) || !(ly < s.bottom)) return false;
    if (s.mask == nullptr) return true;
    if (lx >= float(s.sprite->m_width) || ly >= float(s.sprite->m_height)) return false;
    // A mask's range starts at 0, so the pixel is inside the image here.
    const int32_t px = int32_t(lx), py = int32_t(ly);
    const size_t rowBytes = (uint32_t(s.sprite->m_width) + 7) / 8;
    return (s.mask[size_t(py) * rowBytes + size_t(px >> 3)] & (0x80u >> (px & 7))) != 0;
}

// The local point of row j in a column: xc and xs are dx times the cosine and the sine for a
// turned side, xc the local x for another.
template <bool Turned>
inline void LocalPoint(const Side& s, const TurnedTerms& t, int j, float xc, float xs, float* lx, float* ly)
{
    if constexpr (Turned) {
        *lx = (t.sine[j] + xc) * s.invX + float(s.sprite->m_originX);
        *ly = (t.cosine[j] - xs) * s.invY + float(s.sprite->m_originY);
    } else {
        *lx = xc;
        *ly = t.cosine[j];
    }
}

template <bool TurnedA, bool TurnedB>
bool TurnedScan(const Side& a, const Side& b, const TurnedTerms& ta, const TurnedTerms& tb, int rows, double x0,
                double xEnd)
{
    for (double X = x0; X < xEnd; X += 1.0) {
        const float dxA = float(X - double(a.x)), dxB = float(X - double(b.x));
        const float xcA = TurnedA ? dxA * a.cs : dxA * a.invX + float(a.sprite->m_originX);
        const float xsA = TurnedA ? dxA * a.sn : 0.0f;
        const float xcB = TurnedB ? dxB * b.cs : dxB * b.invX + float(b.sprite->m_originX);
        const float xsB = TurnedB ? dxB * b.sn : 0.0f;
        // A side that is not turned keeps its local x along the column and each row's local y
        // across the columns: a column or row that cannot hold a hit is passed over.
        if (!TurnedA && !OpenColumn(a, ta, xcA)) continue;
        if (!TurnedB && !OpenColumn(b, tb, xcB)) continue;
        for (int j = 0; j < rows; ++j) {
            if ((!TurnedA && !ta.open[j]) || (!TurnedB && !tb.open[j])) continue;
            float lx, ly;
            LocalPoint<TurnedA>(a, ta, j, xcA, xsA, &lx, &ly);
            if (!Inside(a, lx, ly)) continue;
            LocalPoint<TurnedB>(b, tb, j, xcB, xsB, &lx, &ly);
            if (Inside(b, lx, ly)) return true;
        }
    }
    return false;
}

bool TurnedHit(const Side& a, const Side& b, double x0, double xEnd, double y0, double yEnd, bool* answered)
{
    *answered = false;
    int rows = 0;
    for (double Y = y0; Y < yEnd; Y += 1.0)
        if (++rows > kTurnedRows) return false;
    *answered = true;
    TurnedTerms ta, tb;
    PrepareTerms(a, y0, rows, &ta);
    PrepareTerms(b, y0, rows, &tb);
    if (a.rotated && b.rotated) return TurnedScan<true, true>(a, b, ta, tb, rows, x0, xEnd);
    if (a.rotated) return TurnedScan<true, false>(a, b, ta, tb, rows, x0, xEnd);
    if (b.rotated) return TurnedScan<false, true>(a, b, ta, tb, rows, x0, xEnd);
    return TurnedScan<false, false>(a, b, ta, tb, rows, x0, xEnd);
}

// The image test of the compatibility test: on the truncated value (unrotated) or on the value
// itself (rotated); the pixel is the truncation either way.
bool AltPixel(float local, int32_t size, bool truncated, int32_t* out)
{
    if (truncated ? !(local > -1.0f) : !(local >= 0.0f)) return false;
    if (!(local < float(size))) return false;
    *out = int32_t(local);
    return true;
}

} // namespace

void CSprite::GetScaledBBox(float box[4], float xscale, float yscale) const
{
    const float sx = std::fabs(xscale), sy = std::fabs(yscale);
    const float l = m_bbox.left, t = m_bbox.top, r1 = m_bbox.right + 1.0f, b1 = m_bbox.bottom + 1.0f;
    const float c = g_Options.collisionCompatibility ? 1.0f : 0.0f;
    const float ox = float(m_originX), oy = float(m_originY);
    const float w = float(m_width), h = float(m_height);
    if (m_nineSlice == nullptr || !m_nineSlice->enabled) {
        box[0] = (l - ox) * sx;
        box[1] = (t - oy) * sy;
        box[2] = (r1 - ox) * sx;
        box[3] = (b1 - oy) * sy;
    } else {
        if (l == 0 && t == 0 && std::trunc(r1) == std::trunc((w - 1) + c) &&
            std::trunc(b1) == std::trunc((h - 1) + c)) {
            box[0] = 0;
            box[1] = 0;
            box[2] = r1 * sx;
            box[3] = b1 * sy;
        } else {
            // The insets keep their size; only the middle stretches. A middle of no size (insets
            // reaching across the image) maps nothing through it.
            const auto axis = [](float value, float size, float low, float high, float destination) {
                const float lowPart = low > destination ? destination : low;
                const float middle = low > destination || high + low > destination ? 0.0f : destination - (high + low);
                const float sourceMiddle = size - high - low;
                float mapped;
                if (value <= low)
                    mapped = value;
                else if (value >= size - high)
                    mapped = value - (size - high) + (middle + lowPart);
                else
                    mapped = sourceMiddle > 0 ? (value - low) / sourceMiddle * middle + lowPart : lowPart;
                return std::min(mapped, destination);
            };
            const CNineSliceData& n = *m_nineSlice;
            const float dw = w * sx, dh = h * sy;
            box[0] = axis(l, w, float(n.left), float(n.right), dw);
            box[2] = axis(r1, w, float(n.left), float(n.right), dw);
            box[1] = axis(t, h, float(n.top), float(n.bottom), dh);
            box[3] = axis(b1, h, float(n.top), float(n.bottom), dh);
        }
        box[0] -= ox * sx;
        box[2] -= ox * sx;
        box[1] -= oy * sy;
        box[3] -= oy * sy;
    }
    if (xscale < 0) {
        box[0] = -box[0];
        box[2] = -box[2];
    }
    if (yscale < 0) {
        box[1] = -box[1];
        box[3] = -box[3];
    }
    if (box[0] > box[2]) std::swap(box[0], box[2]);
    if (box[1] > box[3]) std::swap(box[1], box[3]);
    box[2] -= c;
    box[3] -= c;
}

void CSprite::FreeMaskBitmaps()
{
    if (m_ownsMasks) m_masks.clear();
    m_ownsMasks = false;
}

void CSprite::ComputeMasks()
{
    FreeMaskBitmaps();
    m_masks.clear();
    if (!m_precise || !m_transparent || m_frameCount == 0 || m_type != SPRITE_TYPE_BITMAP) return;
    if (!m_entries.empty() && !m_ownsEntries) return;
    const size_t bytes = MaskBytes();
    for (int32_t f = 0; f < m_frameCount; ++f) {
        m_masks.push_back({std::vector<uint8_t>(bytes)});
        const CBitmap32* bitmap = size_t(f) < m_bitmaps.size() ? m_bitmaps[size_t(f)].get() : nullptr;
        const bool fits = bitmap != nullptr && bitmap->GetWidth() == m_width && bitmap->GetHeight() == m_height;
        SpriteMask_Build(m_masks.back().bits.data(), bytes, m_width, m_height, fits ? bitmap->Pixels() : nullptr,
                         SPRITE_MASK_PRECISE, m_bbox, nullptr);
    }
    m_ownsMasks = true;
}

void CSprite::GenerateMasks(bool separate, uint32_t bboxMode, const float box[4], uint32_t kind, uint32_t tolerance)
{
    if (m_type != SPRITE_TYPE_BITMAP) return;
    if (m_ownsMasks) FreeMaskBitmaps();
    if (!m_entries.empty() && !m_ownsEntries) return;
    m_bboxMode = bboxMode;
    const auto frameBitmap = [&](int32_t f) -> const CBitmap32* {
        const CBitmap32* bitmap = size_t(f) < m_bitmaps.size() ? m_bitmaps[size_t(f)].get() : nullptr;
        return bitmap != nullptr && bitmap->GetWidth() == m_width && bitmap->GetHeight() == m_height ? bitmap : nullptr;
    };
    if (bboxMode == SPRITE_BBOX_FULL) {
        m_bbox = {0, 0, float(m_width - 1), float(m_height - 1)};
    } else if (bboxMode == SPRITE_BBOX_MANUAL) {
        const auto limit = [](float v, int32_t size) { return v < 0 ? 0.0f : std::min(v, float(size - 1)); };
        m_bbox = {limit(box[0], m_width), limit(box[1], m_height), limit(box[2], m_width), limit(box[3], m_height)};
    } else {
        SpriteBox found{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        bool any = false;
        for (int32_t f = 0; f < m_frameCount; ++f) {
            const CBitmap32* bitmap = frameBitmap(f);
            if (bitmap == nullptr) continue;
            any |= SpriteBox_Widen(bitmap->Pixels(), m_width, m_height, tolerance >> 24, &found);
            if (!m_ownsEntries || size_t(f) >= m_entries.size() || m_entries[size_t(f)] == nullptr) continue;
            // The frame's entry shrinks to what is not transparent in it.
            TexturePageEntry& entry = *m_entries[size_t(f)];
            SpriteBox content{float(m_width), float(m_height), -1, -1};
            if (SpriteBox_Widen(bitmap->Pixels(), m_width, m_height, 0, &content)) {
                const int32_t minX = int32_t(content.left), minY = int32_t(content.top);
                entry.sourceX = int16_t(entry.sourceX + minX);
                entry.targetX = int16_t(minX);
                entry.sourceWidth = entry.cropWidth = int16_t(int32_t(content.right) - minX + 1);
                entry.sourceY = int16_t(entry.sourceY + minY);
                entry.targetY = int16_t(minY);
                entry.sourceHeight = entry.cropHeight = int16_t(int32_t(content.bottom) - minY + 1);
            } else {
                entry.targetX = entry.targetY = 0;
                entry.cropWidth = entry.cropHeight = 1;
            }
        }
        m_bbox = any ? found : SpriteBox{};
    }
    if (kind == SPRITE_MASK_RECTANGLE) return;
    const size_t bytes = MaskBytes();
    m_masks.assign(size_t(std::max(m_frameCount, 0)), GeneratedMask{std::vector<uint8_t>(bytes)});
    for (int32_t f = 0; f < m_frameCount; ++f) {
        const CBitmap32* bitmap = frameBitmap(f);
        const uint8_t* first = !separate && f > 0 ? m_masks[0].bits.data() : nullptr;
        SpriteMask_Build(m_masks[size_t(f)].bits.data(), bytes, m_width, m_height,
                         bitmap != nullptr ? bitmap->Pixels() : nullptr, kind, m_bbox, first);
    }
    m_ownsMasks = true;
}

bool CSprite::CollidePoint(int32_t frame, const float[4], int32_t x, int32_t y, float xscale, float yscale, float angle,
                           int32_t px, int32_t py) const
{
    if (m_frameCount < 1) return false;
    int32_t ix, iy;
    if (!Mapping(*this, float(x), float(y), xscale, yscale, angle, 0.5f).Map(float(px), float(py), &ix, &iy))
        return false;
    return MaskBit(ix, iy, GetMask(frame));
}

bool CSprite::CollideRectangle(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale,
                               float angle, const float rect[4]) const
{
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    if (m_frameCount < 1) return false;
    if (Unscaled(xscale, yscale, angle)) {
        // The pixel centre (X + 0.5) lands in column X - x + origin: integers only.
        return ScanArea(box, rect, [&](int64_t X, int64_t Y) {
            return SpriteMask_Bit(mask, m_width, m_height, int32_t(std::clamp<int64_t>(X - x + m_originX, -1, m_width)),
                                  int32_t(std::clamp<int64_t>(Y - y + m_originY, -1, m_height)));
        });
    }
    const Mapping mapping(*this, float(x), float(y), xscale, yscale, angle, 0.5f);
    return ScanArea(box, rect, [&](int64_t X, int64_t Y) {
        int32_t ix, iy;
        return mapping.Map(float(X), float(Y), &ix, &iy) && SpriteMask_Bit(mask, m_width, m_height, ix, iy);
    });
}

bool CSprite::CollideEllipse(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale,
                             float angle, const float rect[4]) const
{
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    if (m_frameCount < 1) return false;
    const float ecx = (rect[0] + rect[2]) * 0.5f, ecy = (rect[1] + rect[3]) * 0.5f;
    const float erx = (rect[2] - rect[0]) * 0.5f, ery = (rect[3] - rect[1]) * 0.5f;
    const auto inEllipse = [&](int64_t X, int64_t Y) {
        const float u = (float(X) - ecx) / erx, v = (float(Y) - ecy) / ery;
        return u * u + v * v <= 1.0f;
    };
    if (Unscaled(xscale, yscale, angle)) {
        return ScanArea(box, rect, [&](int64_t X, int64_t Y) {
            return inEllipse(X, Y) &&
                   SpriteMask_Bit(mask, m_width, m_height, int32_t(std::clamp<int64_t>(X - x + m_originX, -1, m_width)),
                                  int32_t(std::clamp<int64_t>(Y - y + m_originY, -1, m_height)));
        });
    }
    const Mapping mapping(*this, float(x), float(y), xscale, yscale, angle, 0.5f);
    return ScanArea(box, rect, [&](int64_t X, int64_t Y) {
        int32_t ix, iy;
        return inEllipse(X, Y) && mapping.Map(float(X), float(Y), &ix, &iy) &&
               SpriteMask_Bit(mask, m_width, m_height, ix, iy);
    });
}

bool CSprite::CollideLine(int32_t frame, const float box[4], int32_t x, int32_t y, float xscale, float yscale,
                          float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    const uint8_t* mask = GetMask(frame);
    if (mask == nullptr) return true;
    if (m_frameCount < 1) return false;
    if (x1 == x2 || y1 == y2) {
        const float rect[4] = {float(x1), float(std::min(y1, y2)), float(x2), float(std::max(y1, y2))};
        return CollideRectangle(frame, box, x, y, xscale, yscale, angle, rect);
    }
    const Mapping mapping(*this, float(x), float(y), xscale, yscale, angle, 0.5f);
    const auto hit = [&](float X, float Y) {
        int32_t ix, iy;
        return mapping.Map(X, Y, &ix, &iy) && SpriteMask_Bit(mask, m_width, m_height, ix, iy);
    };
    int64_t first, last;
    if (std::abs(int64_t(x2) - x1) < std::abs(int64_t(y2) - y1)) {
        const bool firstIsStart = y1 < y2;
        const float ymin = float(std::min(y1, y2)), ymax = float(std::max(y1, y2));
        const float xs = float(firstIsStart ? x1 : x2), xe = float(firstIsStart ? x2 : x1);
        if (!TruncRange(std::max(box[1], ymin), std::min(box[3], ymax), &first, &last)) return false;
        for (int64_t Y = first; Y <= last; ++Y)
            if (hit((float(Y) - ymin) * (xe - xs) / (ymax - ymin) + xs, float(Y))) return true;
        return false;
    }
    if (!TruncRange(std::max(box[0], float(x1)), std::min(box[2], float(x2)), &first, &last)) return false;
    for (int64_t X = first; X <= last; ++X)
        if (hit(float(X), (float(X) - float(x1)) * float(y2 - y1) / float(x2 - x1) + float(y1))) return true;
    return false;
}

bool CSprite::CollideSprite(int32_t frame, const float box[4], float x, float y, float xscale, float yscale,
                            float angle, const CSprite* other, int32_t otherFrame, const float otherBox[4],
                            float otherX, float otherY, float otherXscale, float otherYscale, float otherAngle) const
{
    if (other == nullptr || xscale == 0 || yscale == 0 || otherXscale == 0 || otherYscale == 0) return false;
    double x0, xEnd, y0, yEnd;
    if (!SpriteScan(box[0], otherBox[0], box[2], otherBox[2], &x0, &xEnd)) return false;
    if (!SpriteScan(box[1], otherBox[1], box[3], otherBox[3], &y0, &yEnd)) return false;
    const Side a(this, frame, x, y, xscale, yscale, angle);
    const Side b(other, otherFrame, otherX, otherY, otherXscale, otherYscale, otherAngle);
    if (!a.rotated && !b.rotated) {
        bool answered;
        const bool hit = RowWiseHit(a, b, x0, xEnd, y0, yEnd, &answered);
        if (answered) return hit;
        // The same arithmetic as Hit, with each column's work done once for all its rows.
        for (double X = x0; X < xEnd; X += 1.0) {
            const float lxA = float(X - double(a.x)) * a.invX + float(m_originX);
            if (!(lxA >= a.left) || !(lxA < a.right)) continue;
            const float lxB = float(X - double(b.x)) * b.invX + float(other->m_originX);
            if (!(lxB >= b.left) || !(lxB < b.right)) continue;
            const int32_t columnA = a.mask != nullptr && lxA < float(m_width) ? int32_t(lxA) : -1;
            const int32_t columnB = b.mask != nullptr && lxB < float(other->m_width) ? int32_t(lxB) : -1;
            for (double Y = y0; Y < yEnd; Y += 1.0) {
                const float lyA = float(Y - double(a.y)) * a.invY + float(m_originY);
                if (!(lyA >= a.top) || !(lyA < a.bottom)) continue;
                if (a.mask != nullptr &&
                    (!(lyA < float(m_height)) || !SpriteMask_Bit(a.mask, m_width, m_height, columnA, int32_t(lyA))))
                    continue;
                const float lyB = float(Y - double(b.y)) * b.invY + float(other->m_originY);
                if (!(lyB >= b.top) || !(lyB < b.bottom)) continue;
                if (b.mask == nullptr) return true;
                if (lyB < float(other->m_height) &&
                    SpriteMask_Bit(b.mask, other->m_width, other->m_height, columnB, int32_t(lyB)))
                    return true;
            }
        }
        return false;
    }
    bool answered;
    const bool hit = TurnedHit(a, b, x0, xEnd, y0, yEnd, &answered);
    if (answered) return hit;
    for (double X = x0; X < xEnd; X += 1.0)
        for (double Y = y0; Y < yEnd; Y += 1.0)
            if (a.Hit(X, Y) && b.Hit(X, Y)) return true;
    return false;
}

bool CSprite::CollideSpriteAlt(int32_t frame, const float box[4], float x, float y, float xscale, float yscale,
                               float angle, const CSprite* other, int32_t otherFrame, const float otherBox[4],
                               float otherX, float otherY, float otherXscale, float otherYscale, float otherAngle) const
{
    if (other == nullptr || m_frameCount < 1 || other->m_frameCount < 1) return false;
    if (xscale == 0 || yscale == 0 || otherXscale == 0 || otherYscale == 0) return false;
    int64_t x0, x1, y0, y1;
    if (!TruncRange(std::max(box[0], otherBox[0]), std::min(box[2], otherBox[2]), &x0, &x1)) return false;
    if (!TruncRange(std::max(box[1], otherBox[1]), std::min(box[3], otherBox[3]), &y0, &y1)) return false;
    const auto nearOne = [](float s) { return s >= 1.0f - 1e-5f && s <= 1.0f + 1e-5f; };
    const auto noAngle = [](float a) { return a >= -1e-5f && a <= 1e-5f; };
    const bool plain = nearOne(xscale) && nearOne(yscale) && nearOne(otherXscale) && nearOne(otherYscale) &&
                       noAngle(angle) && noAngle(otherAngle);
    struct AltSide {
        const CSprite* sprite;
        const uint8_t* mask;
        float x, y, invX, invY, sn, cs;
        bool rotated;
        bool Pixel(bool plain, int64_t X, int64_t Y, int32_t* px, int32_t* py) const
        {
            if (plain) {
                const double lx = double(X) - std::nearbyint(double(x)) + sprite->m_originX;
                const double ly = double(Y) - std::nearbyint(double(y)) + sprite->m_originY;
                return AltPixel(float(lx), sprite->m_width, false, px) &&
                       AltPixel(float(ly), sprite->m_height, false, py);
            }
            const float dx = float(X) - x, dy = float(Y) - y;
            if (rotated)
                return AltPixel((dy * sn + dx * cs) * invX + float(sprite->m_originX), sprite->m_width, false, px) &&
                       AltPixel((dy * cs - dx * sn) * invY + float(sprite->m_originY), sprite->m_height, false, py);
            return AltPixel(dx * invX + float(sprite->m_originX), sprite->m_width, true, px) &&
                   AltPixel(dy * invY + float(sprite->m_originY), sprite->m_height, true, py);
        }
    };
    const auto side = [&](const CSprite* s, int32_t f, float px, float py, float xs, float ys, float a, bool rotated) {
        const float theta = -a * kPi / 180.0f;
        AltSide result{s, s->GetMask(f), px, py, 1.0f / xs, 1.0f / ys, std::sin(theta), std::cos(theta), rotated};
        // A mirrored axis samples from the pixel before.
        if (!plain) {
            if (result.invX < 0) result.x -= 1.0f;
            if (result.invY < 0) result.y -= 1.0f;
        }
        return result;
    };
    const bool rotated = !noAngle(angle) || !noAngle(otherAngle);
    const AltSide a = side(this, frame, x, y, xscale, yscale, angle, rotated);
    const AltSide b = side(other, otherFrame, otherX, otherY, otherXscale, otherYscale, otherAngle, rotated);
    for (int64_t X = x0; X <= x1; ++X) {
        for (int64_t Y = y0; Y <= y1; ++Y) {
            int32_t ax, ay, bx, by;
            if (!a.Pixel(plain, X, Y, &ax, &ay)) continue;
            if (a.mask != nullptr && !SpriteMask_Bit(a.mask, m_width, m_height, ax, ay)) continue;
            if (!b.Pixel(plain, X, Y, &bx, &by)) continue;
            if (b.mask == nullptr || SpriteMask_Bit(b.mask, other->m_width, other->m_height, bx, by)) return true;
        }
    }
    return false;
}
