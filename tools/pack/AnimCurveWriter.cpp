/*
 * Writes each curve in two passes over the same list: CurveSize adds up its bytes for the offset
 * table that goes first, then WriteCurve puts out the records in that same order.
 */
#include "AnimCurveWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/AnimCurveFormat.h"
#include "runner/data/format/ContainerFormat.h"

namespace {

// Must count exactly the records WriteCurve puts out, since the offset table rests on it. Two
// channels with 3 and 2 points make one curve record, two channel records and five point records.
size_t CurveSize(const PackAnimCurve& curve)
{
    size_t size = Layout_Size<AnimCurveRecord>();
    for (const PackAnimCurveChannel& channel : curve.channels)
        size += Layout_Size<AnimCurveChannelRecord>() + Layout_Size<AnimCurvePointRecord>() * channel.points.size();
    return size;
}

void WriteCurve(ChunkWriter& chunk, const PackAnimCurve& curve)
{
    Layout_Write(chunk, AnimCurveRecord{curve.name.c_str(), int32_t(curve.channels.size())});
    for (const PackAnimCurveChannel& channel : curve.channels) {
        Layout_Write(chunk, AnimCurveChannelRecord{channel.name.c_str(), channel.type, channel.iterations,
                                                   int32_t(channel.points.size())});
        for (const std::array<float, 6>& p : channel.points)
            Layout_Write(chunk, AnimCurvePointRecord{p[0], p[1], p[2], p[3], p[4], p[5]});
    }
}

} // namespace

void Pack_WriteAnimCurves(DataFileWriter& file, const std::vector<PackAnimCurve>& curves)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_ACRV);
    chunk.U32(ANIMCURVE_FORMAT_VERSION);
    std::vector<std::optional<size_t>> sizes;
    for (const PackAnimCurve& curve : curves) sizes.push_back(CurveSize(curve));
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackAnimCurve& curve : curves) WriteCurve(chunk, curve);
}
