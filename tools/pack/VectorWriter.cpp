/*
 * Serialises vector data into a flat byte vector, with counts ahead of the arrays they describe.
 * Pack_VectorData writes the items, then the frames that place them, then the masks; the data's
 * version decides which fields appear. Pack_VectorBody puts a block header in front of such bytes.
 * Numbers go out as 4-byte words, and byte runs are padded to keep the words after them aligned.
 */
#include "VectorWriter.h"

#include <cstring>

namespace {

// Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Writes the float's bit pattern, not a converted value: 1.0 is 0x3F800000, so 00 00 80 3F.
void F32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(out, v);
}

// Alignment counts from the start of the vector: 5 bytes grow to 8, while 8 stay 8.
void Pad(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0) out.push_back(0);
}

// All counts come first, then the arrays in the same order, so a new array needs a change in both
// halves under the same version test. Counts are in points, triangles and pairs, not in elements:
// 8 floats of fillPoints are written as 4.
void Subshape(std::vector<uint8_t>& out, const PackVectorSubshape& s, uint32_t version)
{
    U32(out, 0);
    // The default of -1 goes out as 0xFFFFFFFF.
    U32(out, uint32_t(s.fill));
    U32(out, uint32_t(s.line));
    U32(out, uint32_t(s.fillPoints.size() / 2));
    U32(out, 0);
    U32(out, uint32_t(s.fillTriangles.size() / 3));
    U32(out, uint32_t(s.linePoints.size() / 2));
    U32(out, uint32_t(s.lineTriangles.size() / 3));
    if (version >= 5)
        U32(out, uint32_t(s.fillFringeEdges.size() / 2)), U32(out, uint32_t(s.fillFringeOffsets.size() / 2));
    if (version >= 6)
        U32(out, uint32_t(s.lineFringeEdges.size() / 2)), U32(out, uint32_t(s.lineFringeOffsets.size() / 2));
    for (float f : s.fillPoints) F32(out, f);
    for (uint32_t i : s.fillTriangles) U32(out, i);
    for (float f : s.linePoints) F32(out, f);
    for (uint32_t i : s.lineTriangles) U32(out, i);
    if (version >= 5) {
        for (uint32_t i : s.fillFringeEdges) U32(out, i);
        for (float f : s.fillFringeOffsets) F32(out, f);
    }
    if (version >= 6) {
        for (uint32_t i : s.lineFringeEdges) U32(out, i);
        for (float f : s.lineFringeOffsets) F32(out, f);
    }
}

// Codes a mask as one byte per run: the pixel value in the top bit and the length less one in the
// low seven. 130 set pixels become 0xFF (128 of them) and 0x81 (the other 2). Any nonzero pixel
// counts as 1.
void Runs(std::vector<uint8_t>& out, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> runs;
    for (size_t i = 0; i < pixels.size();) {
        const uint8_t value = pixels[i] != 0 ? 1 : 0;
        size_t n = 1;
        while (i + n < pixels.size() && n < 128 && (pixels[i + n] != 0 ? 1 : 0) == value) ++n;
        runs.push_back(uint8_t((value << 7) | (n - 1)));
        i += n;
    }
    // The length leaves out the padding, so a reader has to round it up to a multiple of 4 to find
    // what follows.
    U32(out, uint32_t(runs.size()));
    out.insert(out.end(), runs.begin(), runs.end());
    Pad(out);
}

} // namespace

std::vector<uint8_t> Pack_VectorData(const PackVectorData& data)
{
    std::vector<uint8_t> out;
    U32(out, 0x80000000u);
    U32(out, data.version);
    U32(out, uint32_t(data.items.size()));
    for (const PackVectorItem& item : data.items) {
        U32(out, item.kind);
        U32(out, item.id);
        if (item.kind == 1) {
            for (int k = 0; k < 4; ++k) U32(out, 0);
            U32(out, 1);
            U32(out, uint32_t(item.fills.size()));
            U32(out, uint32_t(item.lineColours.size()));
            U32(out, uint32_t(item.subshapes.size()));
            for (const PackVectorFill& f : item.fills) {
                U32(out, f.type);
                // The fields after the type depend on it; a type other than these three is written
                // as its number alone.
                if (f.type == 1) {
                    U32(out, f.colour);
                } else if (f.type == 2) {
                    U32(out, f.gradientKind);
                    if (data.version >= 8) U32(out, uint32_t(f.preparedEntry));
                    for (float m : f.matrix) F32(out, m);
                    U32(out, uint32_t(f.entries.size()));
                    for (const auto& e : f.entries) U32(out, e.first), U32(out, e.second);
                } else if (f.type == 3) {
                    U32(out, f.bitmapKind);
                    U32(out, f.bitmapId);
                    for (float m : f.matrix) F32(out, m);
                }
            }
            for (uint32_t c : item.lineColours) U32(out, c);
            for (const PackVectorSubshape& s : item.subshapes) Subshape(out, s, data.version);
        } else if (item.kind == 2) {
            U32(out, item.format);
            U32(out, item.width);
            U32(out, item.height);
            if (data.version >= 8) {
                U32(out, uint32_t(item.entry));
                // From version 8 the item ends with its entry index, and the sizes and bytes below
                // are left out.
                continue;
            }
            // The three sizes stand together, then the three parts without gaps, padded once at
            // the end: parts of 5, 4 and 0 bytes take 9 and are padded to 12.
            U32(out, uint32_t(item.data.size()));
            U32(out, uint32_t(item.alpha.size()));
            U32(out, uint32_t(item.palette.size()));
            out.insert(out.end(), item.data.begin(), item.data.end());
            out.insert(out.end(), item.alpha.begin(), item.alpha.end());
            out.insert(out.end(), item.palette.begin(), item.palette.end());
            Pad(out);
        }
    }
    U32(out, 0);
    U32(out, uint32_t(data.frames.size()));
    for (float b : data.bounds) F32(out, b);
    // The mask count and size stand here, ahead of the frames, though the masks themselves come
    // last.
    U32(out, uint32_t(data.masks.size()));
    U32(out, data.maskWidth);
    U32(out, data.maskHeight);
    for (size_t f = 0; f < data.frames.size(); ++f) {
        const std::vector<PackVectorObject>& frame = data.frames[f];
        U32(out, uint32_t(frame.size()));
        // A frame beyond the end of frameBounds falls back to the shared bounds, so a shorter list
        // is allowed.
        const float* frameBounds = f < data.frameBounds.size() ? data.frameBounds[f].data() : data.bounds;
        for (int k = 0; k < 4; ++k) F32(out, frameBounds[k]);
        for (const PackVectorObject& o : frame) {
            U32(out, 1);
            U32(out, o.item);
            U32(out, uint32_t(o.depth));
            U32(out, uint32_t(o.clipDepth));
            for (int k = 0; k < 4; ++k) U32(out, 256);
            for (int k = 0; k < 4; ++k) U32(out, 0);
            for (float b : data.bounds) F32(out, b);
            for (float m : o.matrix) F32(out, m);
        }
    }
    // Each mask ends padded, so the length word of the next one is aligned.
    for (const std::vector<uint8_t>& mask : data.masks) Runs(out, mask);
    return out;
}

// The header is 4 bytes without entries and 8 plus 4 per entry with them, so 3 entries put the
// data at byte 20. Either way it is a multiple of 4, which keeps the data's own alignment. The
// version inside the data is copied as it is and not compared with the block version chosen here.
std::vector<uint8_t> Pack_VectorBody(const std::vector<uint8_t>& data, const std::vector<uint32_t>& entries)
{
    std::vector<uint8_t> out;
    if (entries.empty()) {
        U32(out, 7);
    } else {
        U32(out, 8);
        U32(out, uint32_t(entries.size()));
        for (uint32_t offset : entries) U32(out, offset);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
