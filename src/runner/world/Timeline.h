#pragma once
// Timelines: numbered moments, each running an event or a script when an instance playing the
// timeline reaches it; the table of timelines with their names, and the timelines chunk (TMLN).
//
// Invariants:
// - The moments of a timeline are in ascending order of time: the chunk reader refuses anything
//   but strictly ascending times and the moment operations keep the order. Deleting a moment
//   keeps the count, so the last moments may be empty ones that repeat the last time. (Moments
//   put straight into `moments` are the caller's to order.)
// - An entry is 0 (an empty moment, which does nothing), a CEvent* or a script reference
//   (script index << 1 | 1, told apart by the lowest bit). The events a timeline read from the
//   file are its own and die with their moment; events put straight into `moments` are borrowed.
// - A timeline keeps its index for life: deleting one leaves its slot empty, and slots are never
//   reused, so the timeline_index of every instance keeps naming the timeline it named.

#include <cstdint>
#include <memory>
#include <vector>

class CEvent;
class DataReader;

struct TimelineMoment {
    int32_t time = 0;
    uintptr_t entry = 0; // 0: the moment has no entry
};

// The entry of a moment that runs a script (index, or index + 100000).
uintptr_t TimelineMoment_ScriptEntry(int32_t script);

class CTimeLine {
public:
    CTimeLine();
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Reads a record (TimelineFormat.h; the reader's window starts at it) in place of the
    // moments held, and gives its name (in the image) to *name when asked; false, with the
    // timeline unchanged, when the record is malformed.
    bool LoadFromChunk(DataReader& record, const char** name = nullptr);

    int32_t GetMomentCount() const { return int32_t(moments.size()); }
    // 0 when i names no moment.
    int32_t GetMomentTime(int32_t i) const;
    uintptr_t GetMomentEvent(int32_t i) const;
    // The first moment at exactly t, or -1.
    int32_t FindMoment(int32_t t) const;
    // The first moment at t or later: the moment count when there is none.
    int32_t FirstMomentAtOrAfter(double t) const;
    // The last moment at t or earlier: -1 when there is none.
    int32_t LastMomentAtOrBefore(double t) const;

    // A new moment at t running the script; nothing when a moment at t exists.
    void AddMoment(int32_t t, int32_t script);
    // The moment at t runs the script instead of what it ran; nothing when there is none.
    void SetMomentScript(int32_t t, int32_t script);
    // Removes the moment at t; nothing when there is none.
    void DeleteMoment(int32_t t);
    void Clear();

    std::vector<TimelineMoment> moments;

private:
    // Destroys the entry's event when this timeline owns it.
    void ReleaseEntry(uintptr_t entry);

    std::vector<std::unique_ptr<CEvent>> m_ownEvents;
};

// Destroys every timeline and name: the table is empty until the chunk is read.
void TimeLine_Init();
// False (the table left empty) for a malformed chunk.
bool TMLN_Load(DataReader& chunk);
// A new empty timeline named "__newtimeline<index>" at the end of the table; its index.
int32_t TimeLine_Add();
// False when there is no timeline at the index; otherwise the timeline and its name are gone and
// the slot stays empty.
bool TimeLine_Delete(int32_t index);
bool TimeLine_Exists(int32_t index);
// Null when there is no timeline at the index.
CTimeLine* TimeLine_GetByIndex(int32_t index);
// "<undefined>" when there is no timeline at the index. Valid until the table changes.
const char* TimeLine_GetName(int32_t index);
// The first timeline of that exact name, or -1.
int32_t TimeLine_FindByName(const char* name);
// The table's size, empty slots included.
int32_t TimeLine_GetCount();
// True: moment code is compiled ahead of time, so there is nothing to prepare.
bool TimeLine_PrepareAll();
void TimeLine_FreeAll();
// Frees every timeline name; a timeline still standing then reads as unnamed ("").
void TimeLineNames_Free();
// Game end: every timeline destroyed with the events it owns, then the names freed.
void TimeLine_Shutdown();

// The names event dispatch and the step stages use.
using CTimeline = CTimeLine;
inline CTimeLine* Timeline_Find(int32_t index)
{
    return TimeLine_GetByIndex(index);
}
// A new timeline (as TimeLine_Add) holding a copy of the given moments; their events stay the
// caller's.
int32_t Timeline_Add(const CTimeLine& timeline);
inline void Timeline_FreeAll()
{
    TimeLine_FreeAll();
}

void RegisterTimelineFunctions();
