/*
 * Writes the TMLN chunk: an offset table built from computed sizes, then each present timeline
 * with its moments sorted by step. The size computation and the writing are separate functions and
 * have to agree byte for byte.
 */
#include "TimelineWriter.h"

#include <algorithm>

#include "DataFileWriter.h"
#include "EventBodyWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/TimelineFormat.h"

// Each timeline's record is followed by its moments' event bodies, so every offset points
// forward at a size known from the descriptions alone: the layout is computed first and then
// written in one pass.

namespace {

// Sorts a copy, so the caller's description keeps its order; moments at the same step stay in the
// order given.
std::vector<PackTimelineMoment> InStepOrder(const PackTimeline& timeline)
{
    std::vector<PackTimelineMoment> moments = timeline.moments;
    std::stable_sort(moments.begin(), moments.end(),
                     [](const PackTimelineMoment& a, const PackTimelineMoment& b) { return a.time < b.time; });
    return moments;
}

// The unsorted moments will do here, since a sum doesn't depend on their order.
size_t TimelineSize(const PackTimeline& timeline)
{
    size_t size = Layout_Size<TimelineRecord>() + Layout_Size<TimelineMomentRecord>() * timeline.moments.size();
    for (const PackTimelineMoment& moment : timeline.moments) size += Pack_EventBodySize(moment.codeIndex);
    return size;
}

void WriteTimeline(ChunkWriter& chunk, const PackTimeline& timeline)
{
    const std::vector<PackTimelineMoment> moments = InStepOrder(timeline);
    Layout_Write(chunk, TimelineRecord{timeline.name.c_str(), int32_t(moments.size())});
    // The first event body starts right after the last moment record. If the head ended at 100 and
    // 3 moment records took 8 bytes each, that would be 124, and the second body would follow at
    // 124 plus the first one's size.
    size_t at = chunk.Size() + Layout_Size<TimelineMomentRecord>() * moments.size();
    for (const PackTimelineMoment& moment : moments) {
        Layout_Write(chunk, TimelineMomentRecord{moment.time, {uint32_t(at)}});
        at += Pack_EventBodySize(moment.codeIndex);
    }
    // Must go through the same sorted list as the loop above, or the offsets would point at other
    // moments' bodies.
    for (const PackTimelineMoment& moment : moments) Pack_WriteEventBody(chunk, moment.codeIndex);
}

} // namespace

void Pack_WriteTimelines(DataFileWriter& file, const std::vector<PackTimeline>& timelines)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_TMLN);
    std::vector<std::optional<size_t>> sizes;
    for (const PackTimeline& timeline : timelines)
        sizes.push_back(timeline.present ? std::optional<size_t>(TimelineSize(timeline)) : std::nullopt);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackTimeline& timeline : timelines)
        if (timeline.present) WriteTimeline(chunk, timeline);
}
