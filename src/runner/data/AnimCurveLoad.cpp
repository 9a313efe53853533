#include "runner/data/AnimCurveLoad.h"

#include <vector>

#include "lib/AnimCurve.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/AnimCurveFormat.h"

namespace {

struct ReadChannel {
    AnimCurveChannelRecord record;
    std::vector<AnimCurvePointRecord> points;
};

struct ReadCurve {
    AnimCurveRecord record;
    std::vector<ReadChannel> channels;
};

// A count read from the file: not negative, and its records fit what is left of the chunk (the
// reader says which count did not).
bool CountFits(DataReader& record, int32_t count, size_t elementSize, const char* what)
{
    if (count < 0) {
        record.Fail("a negative %s count (%d)", what, count);
        return false;
    }
    return record.CountFits(uint64_t(count), elementSize);
}

bool ReadCurveRecord(DataReader& record, ReadCurve* curve)
{
    if (!Layout_Read(record, curve->record)) return false;
    if (!CountFits(record, curve->record.channelCount, Layout_Size<AnimCurveChannelRecord>(), "channel")) return false;
    curve->channels.resize(size_t(curve->record.channelCount));
    for (ReadChannel& channel : curve->channels) {
        if (!Layout_Read(record, channel.record)) return false;
        if (!CountFits(record, channel.record.pointCount, Layout_Size<AnimCurvePointRecord>(), "point")) return false;
        channel.points.resize(size_t(channel.record.pointCount));
        for (AnimCurvePointRecord& point : channel.points)
            if (!Layout_Read(record, point)) return false;
    }
    return true;
}

CAnimCurveChannel* MakeChannel(const ReadChannel& read)
{
    auto* channel = new CAnimCurveChannel();
    channel->m_hasName = read.record.name != nullptr;
    if (channel->m_hasName) channel->m_name = read.record.name;
    channel->m_type = read.record.type;
    channel->m_iterations = int32_t(read.record.iterations);
    std::vector<CCurvePoint*> points;
    points.reserve(read.points.size());
    for (const AnimCurvePointRecord& record : read.points) {
        auto* point = new CCurvePoint();
        point->m_posx = record.posx;
        point->m_value = record.value;
        point->m_inX = record.inX;
        point->m_inY = record.inY;
        point->m_outX = record.outX;
        point->m_outY = record.outY;
        point->MarkChanged();
        points.push_back(point);
    }
    channel->SetPoints(std::move(points));
    channel->MarkChanged();
    return channel;
}

} // namespace

bool AnimCurve_Load(DataReader& chunk)
{
    chunk.U32(); // the format word
    const int32_t count = chunk.I32();
    std::vector<ReadCurve> curves;
    if (count > 0) {
        if (!chunk.CountFits(uint64_t(count), 4)) return false;
        curves.resize(size_t(count));
    }
    for (size_t i = 0; i < curves.size(); ++i) {
        const uint32_t offset = chunk.U32();
        if (chunk.Failed()) return false;
        if (offset == 0) {
            chunk.Fail("curve %zu has no record", i);
            return false;
        }
        if (offset < chunk.Begin() || offset >= chunk.End()) {
            chunk.Fail("the record of curve %zu at %u lies outside the chunk", i, offset);
            return false;
        }
        DataReader record(chunk.Image(), offset, chunk.End());
        if (!ReadCurveRecord(record, &curves[i])) {
            chunk.Fail("curve %zu: %s", i, record.Error().c_str());
            return false;
        }
    }

    AnimCurve_FreeAll();
    for (const ReadCurve& read : curves) {
        CAnimCurve* curve = AnimCurve_Create();
        if (read.record.name != nullptr) AnimCurve_SetName(curve, read.record.name);
        std::vector<CAnimCurveChannel*> channels;
        channels.reserve(read.channels.size());
        for (const ReadChannel& channel : read.channels) channels.push_back(MakeChannel(channel));
        curve->SetChannels(std::move(channels));
        curve->MarkChanged();
        curve->m_fromGameData = true;
    }
    AnimCurve_SetLoadedCount(int32_t(curves.size()));
    return true;
}
