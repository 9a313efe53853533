// Reading vector data: every count is checked against the bytes left before anything is made,
// every index against what it names, and mask runs and decoded pixels stop at their image's end.
#include "skeleton/VectorData.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "core/Error.h"
#include "sprite/Qoi.h"
#include "sprite/ReadGIF.h"
#include "sprite/ReadJPEG.h"
#include "sprite/ReadPNG.h"
#include "sprite/TexturePage.h"

namespace {

// Reads little pieces from a byte block that it does not own, with m_at never above m_size, so
// m_size - m_at cannot wrap. The first failure sticks: from then on numbers read as 0, Bytes gives
// null and Count gives false, so callers can read a run of fields and test Failed once at the end.
// The block and the error string must outlive it.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size, std::string* error) : m_data(data), m_size(size), m_error(error) {}

    // Keeps the first message, since later failures usually follow from it. It returns false so
    // that a reader can write return in.Fail(...). The format attribute counts the hidden this as
    // argument 1, hence 2 and 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_failed) return false;
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        *m_error = text;
        m_failed = true;
        return false;
    }
    uint32_t U32()
    {
        // m_failed is tested first, so once a read has failed no later one takes bytes, even if
        // four are still left.
        if (m_failed || m_size - m_at < 4) {
            Fail("the data ends at byte %zu", m_at);
            return 0;
        }
        uint32_t v;
        // Copying the bytes avoids an unaligned load, as the block may start at any address. The
        // word is taken in the host's byte order.
        std::memcpy(&v, m_data + m_at, 4);
        m_at += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        // NaN and infinities become 0 here, so no matrix, point or bound read through this can
        // carry them into later arithmetic.
        return std::isfinite(v) ? v : 0.0f;
    }
    // A count of elements of the given number of words each that the bytes left can hold.
    bool Count(uint32_t count, size_t words, const char* what)
    {
        if (m_failed) return false;
        // The product is made in 64 bits so a huge count cannot wrap to a small one. Nothing is
        // consumed: 10 elements of 2 words pass when 80 bytes are left, and m_at stays put. Call
        // it before a resize that depends on the count.
        if (uint64_t(count) * words * 4 > m_size - m_at) return Fail("%u %s run past the data's end", count, what);
        return true;
    }
    const uint8_t* Bytes(size_t count)
    {
        // Returns a pointer into the block itself, not a copy. A count of 0 succeeds even at the
        // very end, so null means failure and not emptiness.
        if (m_failed || count > m_size - m_at) {
            Fail("%zu bytes run past the data's end", count);
            return nullptr;
        }
        const uint8_t* at = m_data + m_at;
        m_at += count;
        return at;
    }
    void Align4()
    {
        // Padding is measured from the start of the block, not from the memory address: at byte 5
        // it skips 3, at byte 8 none. When the padding does not fit, the position stays, and the
        // next word read then fails because fewer than four bytes remain.
        const size_t pad = (4 - m_at % 4) % 4;
        if (pad <= m_size - m_at) m_at += pad;
    }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    std::string* m_error;
    bool m_failed = false;
};

VectorAffine ReadMatrix(Cursor& in)
{
    // The stored matrix is three rows of three floats. All nine must be read to keep the position
    // right, though the last row is dropped. Each row feeds one output coordinate, so the second
    // value goes to c, not b.
    float m[9];
    for (float& v : m) v = in.F32();
    VectorAffine a;
    a.a = m[0], a.c = m[1], a.tx = m[2];
    a.b = m[3], a.d = m[4], a.ty = m[5];
    return a;
}

// Fills out with two floats per pair, replacing what it held. The count is checked before the
// resize, so a damaged count cannot ask for more memory than the data could back.
bool ReadFloats(Cursor& in, uint32_t pairs, std::vector<float>* out, const char* what)
{
    if (!in.Count(pairs, 2, what)) return false;
    out->resize(size_t(pairs) * 2);
    for (float& v : *out) v = in.F32();
    return true;
}

// count tuples of n index words, each below limit.
bool ReadIndices(Cursor& in, uint32_t count, uint32_t n, size_t limit, std::vector<uint16_t>* out, const char* what)
{
    // With n as 3 this reads triangles and with 2 edges. A limit of 0 makes any index fail, while
    // a count of 0 passes and leaves out empty.
    if (!in.Count(count, n, what)) return false;
    out->resize(size_t(count) * n);
    for (uint16_t& v : *out) {
        const uint32_t index = in.U32();
        // The test is on the full 32-bit word, before narrowing. Done after it, 65537 would
        // already have become 1 and would pass for a small index.
        if (index >= limit) return in.Fail("%s index %u past its %zu points", what, index, limit);
        v = uint16_t(index);
    }
    return true;
}

// Reads the whole fixed header first, then the arrays in the order the data stores them. That
// order differs from the order of the counts, so the two must not be merged. The group's fills and
// line colours have to be filled beforehand, as the style indices are checked against them.
bool ReadSubshape(Cursor& in, uint32_t version, const VectorStyleGroup& group, VectorSubshape* s)
{
    in.U32();
    s->fill = in.I32();
    s->line = in.I32();
    const uint32_t fillPoints = in.U32(), edges = in.U32(), fillTriangles = in.U32();
    const uint32_t linePoints = in.U32(), lineTriangles = in.U32();
    // Older versions have no fringe words. Their counts stay 0, so the four fringe reads below
    // consume nothing and leave empty arrays.
    uint32_t fillFringeEdges = 0, fillFringeOffsets = 0, lineFringeEdges = 0, lineFringeOffsets = 0;
    if (version >= 5) fillFringeEdges = in.U32(), fillFringeOffsets = in.U32();
    if (version >= 6) lineFringeEdges = in.U32(), lineFringeOffsets = in.U32();
    if (in.Failed()) return false;
    // -1 is accepted and stands for no style; other negatives and indices past the list fail.
    if (s->fill < -1 || s->fill >= int32_t(group.fills.size()))
        return in.Fail("a subshape's fill %d past the group's %zu", s->fill, group.fills.size());
    if (s->line < -1 || s->line >= int32_t(group.lineColours.size()))
        return in.Fail("a subshape's line %d past the group's %zu", s->line, group.lineColours.size());
    if (fillPoints > kVectorMaxPoints * 4 || linePoints > kVectorMaxPoints * 4)
        return in.Fail("a subshape of %u and %u points", fillPoints, linePoints);
    if (!ReadFloats(in, fillPoints, &s->fillPoints, "fill points")) return false;
    // Edge pairs are kept by the format but nothing draws them.
    if (!in.Count(edges, 2, "edges") || !in.Bytes(size_t(edges) * 8)) return false;
    // Up to four times kVectorMaxPoints points are accepted, but triangles and edges may name just
    // the first kVectorMaxPoints of them. The limit is also never above the number of points
    // present.
    const size_t fillLimit = std::min<size_t>(fillPoints, kVectorMaxPoints);
    const size_t lineLimit = std::min<size_t>(linePoints, kVectorMaxPoints);
    if (!ReadIndices(in, fillTriangles, 3, fillLimit, &s->fillTriangles, "fill triangle")) return false;
    if (!ReadFloats(in, linePoints, &s->linePoints, "line points")) return false;
    if (!ReadIndices(in, lineTriangles, 3, lineLimit, &s->lineTriangles, "line triangle")) return false;
    if (!ReadIndices(in, fillFringeEdges, 2, fillLimit, &s->fillFringeEdges, "fill fringe edge")) return false;
    if (!ReadFloats(in, fillFringeOffsets, &s->fillFringeOffsets, "fill fringe offsets")) return false;
    if (!ReadIndices(in, lineFringeEdges, 2, lineLimit, &s->lineFringeEdges, "line fringe edge")) return false;
    if (!ReadFloats(in, lineFringeOffsets, &s->lineFringeOffsets, "line fringe offsets")) return false;
    // Offsets are one per point; a fringe whose offsets do not match its points is not drawn.
    if (fillFringeOffsets != 0 && fillFringeOffsets != fillPoints)
        return in.Fail("%u fill fringe offsets for %u points", fillFringeOffsets, fillPoints);
    if (lineFringeOffsets != 0 && lineFringeOffsets != linePoints)
        return in.Fail("%u line fringe offsets for %u points", lineFringeOffsets, linePoints);
    return true;
}

// The fields after the type depend on it, and a type that is none of the three takes no further
// words. The items passed in are those finished so far, as the item being read joins the list
// after its last field.
bool ReadFill(Cursor& in, uint32_t version, const std::vector<VectorItem>& items, VectorFill* f)
{
    f->type = in.U32();
    if (f->type == VECTOR_FILL_SOLID) {
        f->colour = in.U32();
    } else if (f->type == VECTOR_FILL_GRADIENT) {
        f->gradientKind = in.U32();
        if (version >= 8) f->preparedEntry = in.I32();
        f->matrix = ReadMatrix(in);
        const uint32_t count = in.U32();
        if (!in.Count(count, 2, "gradient entries")) return false;
        f->entries.resize(count);
        // Each entry is a position and a colour. Positions are held to 255 to match the range
        // VectorFill_GradientColour looks up. The comma operator guarantees that the position word
        // is read before the colour word.
        for (auto& e : f->entries) e.first = std::min(in.U32(), 255u), e.second = in.U32();
    } else if (f->type == VECTOR_FILL_BITMAP) {
        f->bitmapKind = in.U32();
        f->bitmapId = in.U32();
        f->matrix = ReadMatrix(in);
        // Only bitmaps read before the fill count.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == VECTOR_ITEM_BITMAP && items[i].id == f->bitmapId) f->bitmapIndex = int32_t(i);
    }
    return !in.Failed();
}

int32_t MakePage(const std::vector<uint8_t>& rgba, int32_t width, int32_t height)
{
    return TexturePage_CreateFromRGBA(uint32_t(width), uint32_t(height), rgba.data(), rgba.size());
}

// Bakes the gradient into a texture: a 256 by 1 strip for kind 0, a 64 by 64 disc for kind 1. Any
// other kind leaves f->page as it was. The entries must be read first.
void MakeGradientPage(VectorFill* f)
{
    if (f->gradientKind == 0) {
        std::vector<uint8_t> rgba(256 * 4);
        for (int32_t i = 0; i < 256; ++i) {
            const uint32_t c = VectorFill_GradientColour(*f, i);
            std::memcpy(&rgba[size_t(i) * 4], &c, 4);
        }
        f->page = MakePage(rgba, 256, 1);
    } else if (f->gradientKind == 1) {
        std::vector<uint8_t> rgba(64 * 64 * 4);
        for (int32_t r = -31; r <= 32; ++r) {
            for (int32_t c = -31; c <= 32; ++c) {
                // The centre is texel (31, 31) and position 255 is reached 31 texels out. At c =
                // 15, r = 0 it is 15 / 31 * 255, cut to 123. The far corner at 32, 32 gives 372,
                // which the colour lookup clamps to 255.
                const int32_t position = int32_t(std::sqrt(double(c * c + r * r)) / 31.0 * 255.0);
                const uint32_t colour = VectorFill_GradientColour(*f, position);
                std::memcpy(&rgba[(size_t(r + 31) * 64 + size_t(c + 31)) * 4], &colour, 4);
            }
        }
        f->page = MakePage(rgba, 64, 64);
    }
}

// RGBA pixels of an embedded bitmap; empty for an unknown format or a failed decode.
std::vector<uint8_t> DecodeBitmap(uint32_t format, int32_t* width, int32_t* height, const uint8_t* data,
                                  int32_t dataLength, const uint8_t* alpha, int32_t alphaLength, const uint8_t* palette,
                                  int32_t paletteLength, const uint8_t* tables, uint32_t tablesLength)
{
    std::vector<uint8_t> out;
    // Negative sizes count as 0. This product matters to the raw formats 5 to 9, while the
    // compressed ones take their size from the decoder.
    const uint64_t pixels = uint64_t(std::max(*width, 0)) * uint64_t(std::max(*height, 0));
    if (dataLength <= 0 || data == nullptr) return out;
    int w = 0, h = 0;
    uint8_t* decoded = nullptr;
    // The JPEG decoder raises the runtime's error for a broken image; here that is a failed
    // decode, since no script runs while a sprite loads.
    auto jpeg = [&](const uint8_t* bytes, size_t length) -> uint8_t* {
        try {
            return ReadJPEG(bytes, uint32_t(length), &w, &h);
        } catch (const RuntimeError&) {
            return nullptr;
        }
    };
    // Copies the pixels out and replaces the stated size by the decoded one. Because out owns its
    // copy, the decoder's memory can be released right after. On a failed decode out stays empty
    // and the size is untouched.
    auto take = [&](uint8_t* p) {
        if (p != nullptr && w > 0 && h > 0) {
            out.assign(p, p + size_t(w) * size_t(h) * 4);
            *width = w, *height = h;
        }
    };
    switch (format) {
    case 0: {
        // The shared tables from the head of the vector data go in front of this bitmap's own
        // bytes, and the decoder sees the two as one JPEG stream.
        std::vector<uint8_t> joined(tables, tables + tablesLength);
        joined.insert(joined.end(), data, data + dataLength);
        decoded = jpeg(joined.data(), joined.size());
        take(decoded);
        ImageData_Free(decoded);
        return out;
    }
    case 1:
    case 2:
        decoded = jpeg(data, size_t(dataLength));
        take(decoded);
        ImageData_Free(decoded);
        if (format == 2 && !out.empty() && alpha != nullptr && alphaLength > 0) {
            // The alpha plane is zlib data, one byte per pixel; it never passes the image.
            const size_t count = size_t(*width) * size_t(*height);
            // Starting from 0xFF leaves pixels opaque where the alpha data ends early.
            std::vector<uint8_t> plane(count, 0xFF);
            uLongf length = uLongf(count);
            // length goes in as the room available and comes back as the bytes written. A damaged
            // stream that still produced some bytes is used as far as it got.
            if (uncompress(plane.data(), &length, alpha, uLong(alphaLength)) == Z_OK || length > 0)
                for (size_t i = 0; i < std::min<size_t>(length, count); ++i) out[i * 4 + 3] = plane[i];
        }
        return out;
    case 3:
        decoded = ReadPNG_Decode(data, uint32_t(dataLength), &w, &h, false);
        take(decoded);
        ReadPNG_FreeContext();
        return out;
    case 4:
        decoded = ReadGIF(data, uint32_t(dataLength), &w, &h);
        take(decoded);
        ImageData_Free(decoded);
        return out;
    case 5:
    case 8: {
        if (pixels == 0 || palette == nullptr || paletteLength < 4) return out;
        const size_t entries = size_t(paletteLength) / 4;
        // Rows of indices are padded to four bytes, so a width of 5 takes 8 bytes per row. Data
        // too short for all rows yields no image at all.
        const size_t stride = (size_t(*width) + 3) & ~size_t(3);
        if (uint64_t(stride) * uint64_t(*height) > uint64_t(dataLength)) return out;
        out.assign(size_t(pixels) * 4, 0);
        for (int32_t y = 0; y < *height; ++y) {
            for (int32_t x = 0; x < *width; ++x) {
                const size_t index = data[size_t(y) * stride + size_t(x)];
                // An index past the palette leaves its pixel at the zero fill, transparent black.
                if (index >= entries) continue;
                const uint8_t* p = palette + index * 4;
                uint8_t* o = &out[(size_t(y) * size_t(*width) + size_t(x)) * 4];
                // Palette entries are stored blue, green, red, alpha and the page wants red first,
                // so the outer two are swapped.
                o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = p[3];
            }
        }
        return out;
    }
    case 6:
    case 7:
    case 9: {
        if (pixels == 0) return out;
        out.assign(size_t(pixels) * 4, 0);
        // Unlike the palette formats, short data is accepted here: the pixels it lacks stay
        // transparent black, and surplus data is ignored.
        const size_t count = std::min<size_t>(size_t(dataLength) / 4, size_t(pixels));
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = data + i * 4;
            out[i * 4] = p[2], out[i * 4 + 1] = p[1], out[i * 4 + 2] = p[0], out[i * 4 + 3] = p[3];
        }
        return out;
    }
    default:
        return out;
    }
}

} // namespace

// Gives the map that applies this one first and n second. Scaling by 2 and then moving by 10 sends
// x = 3 to 16; the reverse order sends it to 26.
VectorAffine VectorAffine::Then(const VectorAffine& n) const
{
    VectorAffine r;
    r.a = a * n.a + b * n.c;
    r.b = a * n.b + b * n.d;
    r.c = c * n.a + d * n.c;
    r.d = c * n.b + d * n.d;
    r.tx = tx * n.a + ty * n.c + n.tx;
    r.ty = tx * n.b + ty * n.d + n.ty;
    return r;
}

// x and y are copies, so a caller may pass the addresses of its own inputs as outputs.
void VectorAffine::Apply(float x, float y, float* ox, float* oy) const
{
    *ox = x * a + y * c + tx;
    *oy = x * b + y * d + ty;
}

VectorData::~VectorData()
{
    FreePages();
}

// Frees the pages made for bitmaps and gradients. Setting each to -1 makes a second call, such as
// the one from the destructor, harmless. Prepared entries are not touched.
void VectorData::FreePages()
{
    for (VectorItem& item : items) {
        if (item.page >= 0) TexturePage_Free(item.page);
        item.page = -1;
        for (VectorStyleGroup& g : item.groups)
            for (VectorFill& f : g.fills) {
                if (f.page >= 0) TexturePage_Free(f.page);
                f.page = -1;
            }
    }
}

// Finds the pair of entries around the position and blends them channel by channel. Before the
// first entry or after the last, that entry's colour holds. The search relies on entries being in
// rising order, and an empty list gives 0.
uint32_t VectorFill_GradientColour(const VectorFill& g, int32_t position)
{
    const uint32_t t = uint32_t(std::clamp(position, 0, 255));
    if (g.entries.empty()) return 0;
    if (t < g.entries[0].first) return g.entries[0].second;
    size_t k = 1;
    while (k < g.entries.size() && g.entries[k].first < t) ++k;
    if (k >= g.entries.size()) return g.entries.back().second;
    const auto& lo = g.entries[k - 1];
    const auto& hi = g.entries[k];
    // Two entries at one position would otherwise divide by zero below.
    if (hi.first == lo.first) return lo.second;
    // The weight runs from 0 to 256, not 255, so the upper entry is reached exactly. Between 0
    // (value 0) and 255 (value 255), position 128 gives a weight of 128 and a channel of 127.
    const uint32_t f = ((t - lo.first) * 256) / (hi.first - lo.first);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (hi.second >> shift) & 0xFF, b = (lo.second >> shift) & 0xFF;
        out |= (((a * f) >> 8) + ((b * (256 - f)) >> 8)) << shift;
    }
    return out;
}

// Reads tables, items, bounds, frames and masks in one forward pass. A false result leaves out
// partly filled and the reason in error. makePages false parses everything but creates no
// textures.
bool VectorData_Read(const uint8_t* data, size_t size, bool makePages, VectorData* out, std::string* error)
{
    if (data == nullptr) {
        *error = "no vector data";
        return false;
    }
    Cursor in(data, size, error);
    const uint32_t head = in.U32();
    // The top bit says that a version word follows, and without it the version is 4. The low 31
    // bits are the table length: 0x80000010 means 16 table bytes and an explicit version.
    out->version = (head & 0x80000000u) != 0 ? in.U32() : 4;
    const uint32_t tablesLength = head & 0x7FFFFFFFu;
    const uint8_t* tables = in.Bytes(tablesLength);
    in.Align4();
    const uint32_t itemCount = in.U32();
    // Two words, kind and id, are the least an item can take. The minimum sizes used for the other
    // counts work the same way.
    if (!in.Count(itemCount, 2, "items")) return false;
    out->items.reserve(itemCount);
    for (uint32_t i = 0; i < itemCount; ++i) {
        VectorItem item;
        item.kind = in.U32();
        item.id = in.U32();
        if (item.kind == VECTOR_ITEM_SHAPE) {
            for (int k = 0; k < 4; ++k) in.U32();
            const uint32_t groupCount = in.U32();
            if (!in.Count(groupCount, 3, "style groups")) return false;
            item.groups.resize(groupCount);
            for (VectorStyleGroup& g : item.groups) {
                const uint32_t fills = in.U32(), lines = in.U32(), subshapes = in.U32();
                if (!in.Count(fills, 1, "fills")) return false;
                g.fills.resize(fills);
                for (VectorFill& f : g.fills) {
                    if (!ReadFill(in, out->version, out->items, &f)) return false;
                    // A gradient that names a prepared entry needs no page of its own.
                    if (makePages && f.type == VECTOR_FILL_GRADIENT && f.preparedEntry < 0) MakeGradientPage(&f);
                }
                if (!in.Count(lines, 1, "line colours")) return false;
                g.lineColours.resize(lines);
                for (uint32_t& c : g.lineColours) c = in.U32();
                // Eight words is a subshape's header without the fringe counts, which newer
                // versions add.
                if (!in.Count(subshapes, 8, "subshapes")) return false;
                g.subshapes.resize(subshapes);
                for (VectorSubshape& s : g.subshapes)
                    if (!ReadSubshape(in, out->version, g, &s)) return false;
            }
        } else if (item.kind == VECTOR_ITEM_BITMAP) {
            item.format = in.U32();
            item.width = in.I32();
            item.height = in.I32();
            // The limit is 2^26 pixels, so 8192 x 8192 just passes. It keeps the raw formats'
            // buffers in DecodeBitmap at 256 MB or less.
            if (item.width < 0 || item.height < 0 || int64_t(item.width) * item.height > (int64_t(1) << 26))
                return in.Fail("a bitmap of %d x %d", item.width, item.height);
            if (out->version >= 8) {
                item.entry = in.I32();
            } else {
                const int32_t dataLength = in.I32(), alphaLength = in.I32(), paletteLength = in.I32();
                // Negative lengths count as 0 before the conversion, as they would otherwise turn
                // into huge sizes.
                const size_t total = size_t(std::max(dataLength, 0)) + size_t(std::max(alphaLength, 0)) +
                                     size_t(std::max(paletteLength, 0));
                const uint8_t* bytes = in.Bytes(total);
                in.Align4();
                // Must come before the pointer sums below, because bytes is null after a failure.
                // Data, alpha and palette lie back to back in that order.
                if (in.Failed()) return false;
                const uint8_t* alpha = bytes + std::max(dataLength, 0);
                const uint8_t* palette = alpha + std::max(alphaLength, 0);
                if (makePages) {
                    int32_t w = item.width, h = item.height;
                    const std::vector<uint8_t> rgba = DecodeBitmap(
                        item.format, &w, &h, dataLength > 0 ? bytes : nullptr, dataLength,
                        alphaLength > 0 ? alpha : nullptr, alphaLength, paletteLength > 0 ? palette : nullptr,
                        paletteLength, tables, tablesLength);
                    // A bitmap that does not decode is not an error: the item is kept without a
                    // page, so that the positions by which objects and fills refer to items do not
                    // shift.
                    if (!rgba.empty()) {
                        item.width = w, item.height = h;
                        item.page = MakePage(rgba, w, h);
                    }
                }
            }
        }
        if (in.Failed()) return false;
        out->items.push_back(std::move(item));
    }
    in.U32();
    const uint32_t frameCount = in.U32();
    out->xmin = in.F32() * VectorUnitScale;
    out->xmax = in.F32() * VectorUnitScale;
    out->ymin = in.F32() * VectorUnitScale;
    out->ymax = in.F32() * VectorUnitScale;
    const uint32_t maskCount = in.U32();
    out->maskWidth = in.I32();
    out->maskHeight = in.I32();
    if (!in.Count(frameCount, 5, "frames")) return false;
    out->frames.resize(frameCount);
    for (VectorFrame& frame : out->frames) {
        const uint32_t objects = in.U32();
        for (float& b : frame.bounds) b = in.F32() * VectorUnitScale;
        if (!in.Count(objects, 25, "objects")) return false;
        frame.objects.resize(objects);
        for (VectorObject& o : frame.objects) {
            o.draw = in.U32();
            o.item = in.U32();
            o.depth = in.I32();
            o.clipDepth = in.I32();
            // Values inside braces are evaluated left to right, so the words are taken in stored
            // order. As arguments of a function call they would have no such guarantee.
            const int32_t mulBgra[4] = {in.I32(), in.I32(), in.I32(), in.I32()};
            const int32_t addBgra[4] = {in.I32(), in.I32(), in.I32(), in.I32()};
            o.multiply[0] = mulBgra[2], o.multiply[1] = mulBgra[1], o.multiply[2] = mulBgra[0];
            o.multiply[3] = mulBgra[3];
            o.add[0] = addBgra[2], o.add[1] = addBgra[1], o.add[2] = addBgra[0], o.add[3] = addBgra[3];
            o.outerAdd[0] = 0, o.outerAdd[1] = o.add[1], o.outerAdd[2] = o.add[2], o.outerAdd[3] = o.add[3];
            for (float& b : o.bounds) b = in.F32() * VectorUnitScale;
            o.matrix = ReadMatrix(in);
            if (in.Failed()) return false;
            // Once this passes, o.item is a valid position in items, which is complete by now.
            if (o.item >= out->items.size())
                return in.Fail("an object names item %u of %zu", o.item, out->items.size());
        }
    }
    if (maskCount > 0) {
        // A zero width would divide by zero in the run loop. Sizes are not checked when there are
        // no masks.
        if (out->maskWidth <= 0 || out->maskHeight <= 0 ||
            int64_t(out->maskWidth) * out->maskHeight > (int64_t(1) << 26))
            return in.Fail("masks of %d x %d", out->maskWidth, out->maskHeight);
        if (!in.Count(maskCount, 1, "masks")) return false;
        const size_t rowBytes = (size_t(out->maskWidth) + 7) / 8;
        const size_t pixels = size_t(out->maskWidth) * size_t(out->maskHeight);
        for (uint32_t m = 0; m < maskCount; ++m) {
            const uint32_t length = in.U32();
            const uint8_t* runs = in.Bytes(length);
            in.Align4();
            if (in.Failed()) return false;
            std::vector<uint8_t> mask(rowBytes * size_t(out->maskHeight), 0);
            size_t pixel = 0;
            // Runs stop at the mask's end.
            for (uint32_t r = 0; r < length && pixel < pixels; ++r) {
                // The low seven bits hold the run length less one and the top bit its value: 0x83
                // sets 4 pixels, 0x05 skips 6. Runs may cross from one row into the next.
                const size_t run = size_t(runs[r] & 0x7F) + 1;
                const bool set = (runs[r] & 0x80) != 0;
                for (size_t k = 0; k < run && pixel < pixels; ++k, ++pixel) {
                    if (!set) continue;
                    const size_t x = pixel % size_t(out->maskWidth), y = pixel / size_t(out->maskWidth);
                    // Rows start on a whole byte and the leftmost pixel is the highest bit. At
                    // width 10 a row takes 2 bytes, so pixel 13 is x = 3, y = 1 and sets 0x10 in
                    // byte 2.
                    mask[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
                }
            }
            out->masks.push_back(std::move(mask));
        }
    }
    return !in.Failed();
}
