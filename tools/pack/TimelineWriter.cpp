#include "TimelineWriter.h"

#include <algorithm>

#include "DataFileWriter.h"
#include "EventBodyWriter.h"

// Each timeline's record is followed by its moments' event bodies, so every offset points
// forward at a size known from the descriptions alone: the layout is computed first and then
// written in one pass.

namespace {

constexpr size_t kRecordHeaderSize = 8;
constexpr size_t kMomentSize = 8;

std::vector<PackTimelineMoment> InStepOrder(const PackTimeline& timeline)
{
    std::vector<PackTimelineMoment> moments = timeline.moments;
    std::stable_sort(moments.begin(), moments.end(),
                     [](const PackTimelineMoment& a, const PackTimelineMoment& b) { return a.time < b.time; });
    return moments;
}

size_t TimelineSize(const PackTimeline& timeline)
{
    size_t size = kRecordHeaderSize + kMomentSize * timeline.moments.size();
    for (const PackTimelineMoment& moment : timeline.moments) size += Pack_EventBodySize(moment.codeIndex);
    return size;
}

void WriteTimeline(ChunkWriter& chunk, const PackTimeline& timeline)
{
    const std::vector<PackTimelineMoment> moments = InStepOrder(timeline);
    chunk.String(timeline.name);
    chunk.I32(int32_t(moments.size()));
    size_t at = chunk.Size() + kMomentSize * moments.size();
    for (const PackTimelineMoment& moment : moments) {
        chunk.I32(moment.time);
        chunk.OffsetOfHere(at);
        at += Pack_EventBodySize(moment.codeIndex);
    }
    for (const PackTimelineMoment& moment : moments) Pack_WriteEventBody(chunk, moment.codeIndex);
}

} // namespace

void Pack_WriteTimelines(DataFileWriter& file, const std::vector<PackTimeline>& timelines)
{
    ChunkWriter& chunk = file.Chunk("TMLN");
    chunk.U32(uint32_t(timelines.size()));
    size_t at = chunk.Size() + 4 * timelines.size();
    for (const PackTimeline& timeline : timelines) {
        if (!timeline.present) {
            chunk.U32(0);
            continue;
        }
        chunk.OffsetOfHere(at);
        at += TimelineSize(timeline);
    }
    for (const PackTimeline& timeline : timelines)
        if (timeline.present) WriteTimeline(chunk, timeline);
}
