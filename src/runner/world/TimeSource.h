#pragma once
// Time sources: trees of timers counted in frames or seconds that call a function when they
// expire; the script libraries run their per-frame ticks from them.
//
// Invariants:
// - Three roots live for the whole run: id 0 (`CTimeSource`, fed with the wall-clock time
//   between frames), id 1 (`CStatefulTimeSource`, active, fed with delta_time by each step) and
//   id 2 (`CTimeSource`, as root 0, the parent of every call_later source). Only roots 0 and 1
//   are found by the time_source_* built-ins.
// - A source owns its children; destroying a source destroys its whole subtree, last child
//   first. Nothing but the parent's RemoveChild destroys a source.
// - A source whose callback (or whose descendant's callback) is running is never destroyed at
//   once: it is marked destroy pending and its parent removes it at the next update. The update
//   walks a copy of each child list and skips entries that left the live list.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

class CConfigurableTimeSource;

enum TimeSourceKind : uint32_t {
    TIME_SOURCE_KIND_BASE = 0,
    TIME_SOURCE_KIND_STATEFUL = 1,
    TIME_SOURCE_KIND_CONFIGURABLE = 2,
    TIME_SOURCE_KIND_SELF_DESTRUCTING = 3,
};

enum TimeSourceState : uint32_t {
    TIME_SOURCE_STATE_INITIAL = 0, // configured, not started
    TIME_SOURCE_STATE_ACTIVE = 1,
    TIME_SOURCE_STATE_PAUSED = 2,
    TIME_SOURCE_STATE_STOPPED = 3, // its repetitions are used up
};

enum TimeSourceUnits : uint32_t {
    TIME_SOURCE_UNITS_SECONDS = 0,
    TIME_SOURCE_UNITS_FRAMES = 1,
};

constexpr uint32_t TIME_SOURCE_ROOT_FRAME = 0;
constexpr uint32_t TIME_SOURCE_ROOT_GAME = 1;
constexpr uint32_t TIME_SOURCE_ROOT_CALL_LATER = 2;

class CTimeSource {
public:
    // Takes the next id of the global counter.
    CTimeSource();
    // Destroys the children, the last first.
    virtual ~CTimeSource();
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // Destroys child and its subtree; the source itself as the child destroys every child.
    virtual void RemoveChild(CTimeSource* child);
    // The source itself for a root.
    virtual CTimeSource* GetParent();
    virtual void AddTime(int64_t delta);
    // The first source of this subtree whose callback is running, or null.
    virtual CConfigurableTimeSource* FindRunningCallback();
    // A root is never marked itself; recursive marks every descendant.
    virtual void MarkForDestruction(bool recursive);

    // The source takes ownership; the child's parent must be this source.
    void AppendChild(std::unique_ptr<CConfigurableTimeSource> child);
    bool HasChild(const CTimeSource* child) const;
    // A copy, so that callers may walk it while callbacks change the live list.
    std::vector<CConfigurableTimeSource*> ChildList() const;
    // The live list, for walks that run no script.
    const std::vector<std::unique_ptr<CConfigurableTimeSource>>& Children() const { return m_children; }
    size_t ChildCount() const { return m_children.size(); }
    // Each child gets AddTime(pending delta); the pending delta is then cleared.
    void PassPendingDelta();

    uint32_t Kind() const { return m_kind; }
    uint32_t Id() const { return m_id; }
    bool IsStateful() const { return m_kind >= TIME_SOURCE_KIND_STATEFUL; }
    bool IsConfigurable() const { return m_kind >= TIME_SOURCE_KIND_CONFIGURABLE; }
    int64_t PendingDelta() const { return m_pendingDelta; }

protected:
    explicit CTimeSource(uint32_t kind);
    void DestroyChildren();
    // Takes child out of the list, then destroys it; nothing when it is not a child.
    void DestroyChild(CTimeSource* child);

    int64_t m_pendingDelta = 0;
    std::vector<std::unique_ptr<CConfigurableTimeSource>> m_children;
    uint32_t m_kind;
    uint32_t m_id;
};

class CStatefulTimeSource : public CTimeSource {
public:
    CStatefulTimeSource() : CTimeSource(TIME_SOURCE_KIND_STATEFUL) {}

    // Active, and every descendant started too.
    virtual void Start();

    uint32_t State() const { return m_state; }
    void SetState(uint32_t state) { m_state = state; }

protected:
    explicit CStatefulTimeSource(uint32_t kind) : CTimeSource(kind) {}

    uint32_t m_state = TIME_SOURCE_STATE_INITIAL;
};

// Root 0, 1 or 2 (made on first use, with ids 0 to 2); null for any other index.
CTimeSource* TimeSource_Root(uint32_t index);

// The source with that id in source's subtree (source included), depth first; or null.
CTimeSource* TimeSource_FindById(CTimeSource* source, uint32_t id);
// The lookup of the time_source_* built-ins: under root 0, then root 1; a source that is destroy
// pending is not found. call_cancel looks under root 2 instead (callLater).
CTimeSource* TimeSource_Find(int64_t id, bool callLater = false);

// Active becomes paused on the source and every descendant.
void TimeSource_Pause(CTimeSource* source);
// Paused becomes active on the source and every descendant.
void TimeSource_Resume(CTimeSource* source);
// Every started source of the subtree with repetitions left is stopped, its elapsed time 0.
void TimeSource_Stop(CTimeSource* source);
// The subtree back to its initial state; the source alone gets its repetitions and time back.
void TimeSource_Reset(CTimeSource* source);

// Sources in the three root trees, the roots not counted.
int32_t TimeSource_CountInUse();

// The frame loop hands over the wall-clock microseconds between frames: roots 0 and 2 take
// them with AddTime, and pass them on at the next update.
void TimeSources_AddFrameTime(int64_t microseconds);

// The time-source stage of the game step: the roots pass on their time (root 1 takes the step's
// delta_time first), then the trees under roots 0, 2 and 1 fire, in that order.
void TimeSources_Update();

// Destroys every source below the roots and sets the id counter back to 3 (a relaunch, tests).
void TimeSources_Reset();

void RegisterTimeSourceFunctions();
