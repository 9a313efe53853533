/*
 * Keeps the game's timelines in one table and loads, finds, edits and destroys their moments.
 * TMLN_Load empties the table, reads a new one aside and moves it in only when the whole chunk was
 * read. A slot holds a timeline or null, and its index is the timeline's lasting handle. Moments
 * carry plain entries while m_ownEvents owns the events read from the chunk, so an entry is
 * replaced or cleared before its event is released. Some lookups are binary searches, so edits
 * must keep the times ascending.
 */
#include "runner/world/Timeline.h"

#include <algorithm>
#include <string>

#include "runner/data/LayoutReader.h"
#include "runner/data/format/EventFormat.h"
#include "runner/data/format/TimelineFormat.h"
#include "runner/world/Event.h"

namespace {

// A null timeline marks an empty slot; names run in step with the timelines.
struct TimelineTable {
    std::vector<std::unique_ptr<CTimeLine>> timelines;
    std::vector<std::string> names;
};

TimelineTable& Table()
{
    static TimelineTable table;
    return table;
}

bool IsScriptEntry(uintptr_t entry)
{
    return (entry & 1) != 0;
}

} // namespace

// Script 5 gives 11 and script 0 gives 1, so even the first script differs from the empty entry 0.
// An event allocated on the heap sits at an even address, which leaves the lowest bit free as the
// mark.
uintptr_t TimelineMoment_ScriptEntry(int32_t script)
{
    return (uintptr_t(intptr_t(script)) << 1) | 1;
}

CTimeLine::CTimeLine() = default;

CTimeLine::~CTimeLine()
{
    Clear();
}

bool CTimeLine::LoadFromChunk(DataReader& record, const char** name)
{
    TimelineRecord header;
    if (!Layout_Read(record, header)) return false;
    const int32_t count = header.momentCount;
    // Checked before the vector is sized, so a corrupt count cannot ask for a huge allocation.
    if (count < 0 || !record.CountFits(uint64_t(count), Layout_Size<TimelineMomentRecord>())) {
        record.Fail("timeline: bad moment count %d", count);
        return false;
    }
    std::vector<TimelineMoment> read(static_cast<size_t>(count));
    std::vector<std::unique_ptr<CEvent>> events;
    for (int32_t i = 0; i < count; ++i) {
        TimelineMomentRecord moment;
        Layout_Read(record, moment);
        const int32_t time = moment.time;
        if (i > 0 && time <= read[size_t(i) - 1].time) {
            record.Fail("timeline: moment %d at step %d does not follow step %d", i, time, read[size_t(i) - 1].time);
            return false;
        }
        read[size_t(i)].time = time;
        if (moment.event.value == 0) continue; // no body: an empty moment
        DataReader body = record.RecordAt(moment.event.value, EVENT_BODY_MIN_SIZE);
        auto event = std::make_unique<CEvent>();
        if (body.Failed() || !event->LoadFromChunk(body)) return false;
        // The raw address stays good when the unique_ptr moves into events and later into
        // m_ownEvents: moving the pointer does not move the event.
        read[size_t(i)].entry = reinterpret_cast<uintptr_t>(event.get());
        events.push_back(std::move(event));
    }
    if (record.Failed()) return false;
    // Nothing held has changed until here; a failure above drops only the local vectors.
    Clear();
    moments = std::move(read);
    m_ownEvents = std::move(events);
    if (name != nullptr) *name = header.name;
    return true;
}

int32_t CTimeLine::GetMomentTime(int32_t i) const
{
    return i >= 0 && i < GetMomentCount() ? moments[size_t(i)].time : 0;
}

uintptr_t CTimeLine::GetMomentEvent(int32_t i) const
{
    return i >= 0 && i < GetMomentCount() ? moments[size_t(i)].entry : 0;
}

// The first match matters after a deletion: of several moments at the last time, only the earliest
// can still have an entry.
int32_t CTimeLine::FindMoment(int32_t t) const
{
    for (size_t i = 0; i < moments.size(); ++i)
        if (moments[i].time == t) return int32_t(i);
    return -1;
}

// With times 10, 20, 20, both t = 15 and t = 20 give 1, and t = 25 gives 3.
int32_t CTimeLine::FirstMomentAtOrAfter(double t) const
{
    const auto at = std::lower_bound(moments.begin(), moments.end(), t,
                                     [](const TimelineMoment& moment, double time) { return moment.time < time; });
    return int32_t(at - moments.begin());
}

// With times 10, 20, 20, t = 15 gives 0, t = 20 gives 2 and t = 5 gives -1.
int32_t CTimeLine::LastMomentAtOrBefore(double t) const
{
    const auto after = std::upper_bound(moments.begin(), moments.end(), t,
                                        [](double time, const TimelineMoment& moment) { return time < moment.time; });
    return int32_t(after - moments.begin()) - 1;
}

// One search serves as duplicate test and insertion point: in 10, 30 a new moment at 20 finds
// before = 0 and goes in at 1, and before = -1 means the front. An empty moment left by
// DeleteMoment counts as existing, so SetMomentScript is what fills it.
void CTimeLine::AddMoment(int32_t t, int32_t script)
{
    const int32_t before = LastMomentAtOrBefore(t);
    if (before >= 0 && moments[size_t(before)].time == t) return;
    moments.insert(moments.begin() + (before + 1), TimelineMoment{t, TimelineMoment_ScriptEntry(script)});
}

void CTimeLine::SetMomentScript(int32_t t, int32_t script)
{
    const int32_t i = FindMoment(t);
    if (i < 0) return;
    TimelineMoment& moment = moments[size_t(i)];
    const uintptr_t previous = moment.entry;
    moment.entry = TimelineMoment_ScriptEntry(script);
    ReleaseEntry(previous);
}

void CTimeLine::DeleteMoment(int32_t t)
{
    const int32_t i = FindMoment(t);
    if (i < 0) return;
    // The moment count stays: the entries after i move down in step with their times, and the
    // last moment becomes an empty one that keeps the former last time (timeline_size and
    // timeline_max_moment read it so).
    const uintptr_t entry = moments[size_t(i)].entry;
    for (size_t j = size_t(i); j + 1 < moments.size(); ++j) moments[j] = moments[j + 1];
    // Deleting 20 from 10, 20, 30 leaves 10, 30, 30. The shift has copied the last entry, so the
    // second copy is cleared; otherwise two moments would run it and share one event.
    moments.back().entry = 0;
    ReleaseEntry(entry);
}

void CTimeLine::Clear()
{
    moments.clear();
    m_ownEvents.clear();
}

void CTimeLine::ReleaseEntry(uintptr_t entry)
{
    if (entry == 0 || IsScriptEntry(entry)) return;
    // An event not found here is borrowed and is left to its owner.
    const auto owned = std::find_if(m_ownEvents.begin(), m_ownEvents.end(), [entry](const auto& event) {
        return reinterpret_cast<uintptr_t>(event.get()) == entry;
    });
    if (owned != m_ownEvents.end()) m_ownEvents.erase(owned);
}

void TimeLine_Init()
{
    TimeLine_FreeAll();
}

bool TMLN_Load(DataReader& chunk)
{
    TimeLine_Init();
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) {
        chunk.Fail("TMLN: %u timelines do not fit the chunk", count);
        return false;
    }
    // Read everything before entering anything, so a malformed record leaves no table behind.
    TimelineTable read;
    read.timelines.resize(count);
    read.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        // A zero offset keeps its slot as null, so the timelines after it keep their indices.
        if (offset == 0) continue;
        DataReader record = chunk.RecordAt(offset, Layout_Size<TimelineRecord>());
        const char* name = nullptr;
        auto timeline = std::make_unique<CTimeLine>();
        if (chunk.Failed() || !timeline->LoadFromChunk(record, &name)) return false;
        read.names[i] = name != nullptr ? name : "";
        read.timelines[i] = std::move(timeline);
    }
    if (chunk.Failed()) return false;
    Table() = std::move(read);
    return true;
}

int32_t TimeLine_Add()
{
    TimelineTable& table = Table();
    const int32_t index = int32_t(table.timelines.size());
    table.names.push_back("__newtimeline" + std::to_string(index));
    table.timelines.push_back(std::make_unique<CTimeLine>());
    return index;
}

int32_t Timeline_Add(const CTimeLine& timeline)
{
    const int32_t index = TimeLine_Add();
    // Only the moments are copied. The new timeline's m_ownEvents stays empty, so it does not
    // destroy these events, and they must live as long as it uses them.
    TimeLine_GetByIndex(index)->moments = timeline.moments;
    return index;
}

bool TimeLine_Delete(int32_t index)
{
    if (!TimeLine_Exists(index)) return false;
    TimelineTable& table = Table();
    // Out of the table before it is destroyed, so nothing its destruction reaches finds it.
    const std::unique_ptr<CTimeLine> deleted = std::move(table.timelines[size_t(index)]);
    // Cleared rather than erased, so the later names stay in step with their slots.
    table.names[size_t(index)].clear();
    return true;
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_GetByIndex(index) != nullptr;
}

CTimeLine* TimeLine_GetByIndex(int32_t index)
{
    const TimelineTable& table = Table();
    if (index < 0 || size_t(index) >= table.timelines.size()) return nullptr;
    return table.timelines[size_t(index)].get();
}

const char* TimeLine_GetName(int32_t index)
{
    if (!TimeLine_Exists(index)) return "<undefined>";
    const TimelineTable& table = Table();
    // The names can be shorter than the timelines after TimeLineNames_Free.
    return size_t(index) < table.names.size() ? table.names[size_t(index)].c_str() : "";
}

int32_t TimeLine_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    const TimelineTable& table = Table();
    for (size_t i = 0; i < table.timelines.size(); ++i)
        if (table.timelines[i] != nullptr && i < table.names.size() && table.names[i] == name) return int32_t(i);
    return -1;
}

int32_t TimeLine_GetCount()
{
    return int32_t(Table().timelines.size());
}

bool TimeLine_PrepareAll()
{
    return true;
}

void TimeLine_FreeAll()
{
    TimelineTable& table = Table();
    // Emptied before the timelines die, so nothing their destruction reaches finds them.
    TimelineTable dying = std::move(table);
    // A moved-from vector has unspecified contents, so the table is set empty explicitly before
    // dying is destroyed at the closing brace.
    table = TimelineTable{};
}

void TimeLineNames_Free()
{
    // Swapping with a temporary gives the memory back; clear() alone would keep the capacity.
    std::vector<std::string>().swap(Table().names);
}

void TimeLine_Shutdown()
{
    TimelineTable& table = Table();
    // Out of the table before they die, as TimeLine_FreeAll takes them.
    std::vector<std::unique_ptr<CTimeLine>> dying = std::move(table.timelines);
    table.timelines.clear();
    // Destroyed here and not at the end of the function, so the names outlast the timelines.
    dying.clear();
    TimeLineNames_Free();
}
