#include "runner/world/TimeSource.h"

#include <utility>

#include "runner/world/FrameClock.h"
#include "runner/world/TimeSourceConfigurable.h"

namespace {

uint32_t s_nextId = 0;

struct Roots {
    // Made in id order, so that they take 0, 1 and 2.
    Roots() : frame(new CTimeSource()), game(new CStatefulTimeSource()), callLater(new CTimeSource())
    {
        game->SetState(TIME_SOURCE_STATE_ACTIVE);
    }
    // The roots live for the whole run and are never deleted: at process exit the collector that
    // owns the callbacks' objects may already be gone.
    CTimeSource* frame;
    CStatefulTimeSource* game;
    CTimeSource* callLater;
};

Roots& TheRoots()
{
    static Roots roots;
    return roots;
}

// The update of one source's children, depth first. Callbacks may add, stop or destroy sources,
// so the walk goes over a copy and skips what left the live list; a destroy request for a
// source whose callback runs is deferred to here.
void UpdateChildren(CTimeSource* source)
{
    for (CConfigurableTimeSource* child : source->ChildList()) {
        if (!source->HasChild(child)) continue;
        if (child->DestroyPending()) {
            source->RemoveChild(child);
            continue;
        }
        // Expiry types 0 and 1 both fire once the period is reached, never early.
        if (child->State() == TIME_SOURCE_STATE_ACTIVE && child->Elapsed() >= child->Period()) child->Fire();
        if (!source->HasChild(child)) continue;
        UpdateChildren(child);
        if (child->DestroyPending()) source->RemoveChild(child);
    }
}

// Visits the source, then its descendants depth first; visit must not change the tree.
template <class Visit>
void ForSubtree(CTimeSource* source, Visit visit)
{
    visit(source);
    for (const auto& child : source->Children()) ForSubtree(child.get(), visit);
}

int32_t CountDescendants(const CTimeSource* source)
{
    int32_t count = 0;
    for (const auto& child : source->Children()) count += 1 + CountDescendants(child.get());
    return count;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CTimeSource

CTimeSource::CTimeSource() : CTimeSource(TIME_SOURCE_KIND_BASE)
{}

CTimeSource::CTimeSource(uint32_t kind) : m_kind(kind), m_id(s_nextId++)
{}

CTimeSource::~CTimeSource()
{
    DestroyChildren();
}

void CTimeSource::DestroyChildren()
{
    // Each child leaves the list before it is destroyed, so nothing ever sees a dead entry.
    while (!m_children.empty()) {
        std::unique_ptr<CConfigurableTimeSource> last = std::move(m_children.back());
        m_children.pop_back();
    }
}

void CTimeSource::DestroyChild(CTimeSource* child)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->get() != child) continue;
        std::unique_ptr<CConfigurableTimeSource> taken = std::move(*it);
        m_children.erase(it);
        return;
    }
}

void CTimeSource::RemoveChild(CTimeSource* child)
{
    if (child == this)
        DestroyChildren();
    else
        DestroyChild(child);
}

CTimeSource* CTimeSource::GetParent()
{
    return this;
}

void CTimeSource::AddTime(int64_t delta)
{
    m_pendingDelta += delta;
}

CConfigurableTimeSource* CTimeSource::FindRunningCallback()
{
    for (const auto& child : m_children)
        if (CConfigurableTimeSource* running = child->FindRunningCallback()) return running;
    return nullptr;
}

void CTimeSource::MarkForDestruction(bool recursive)
{
    if (!recursive) return;
    for (const auto& child : m_children) child->MarkForDestruction(true);
}

void CTimeSource::AppendChild(std::unique_ptr<CConfigurableTimeSource> child)
{
    m_children.push_back(std::move(child));
}

bool CTimeSource::HasChild(const CTimeSource* child) const
{
    for (const auto& entry : m_children)
        if (entry.get() == child) return true;
    return false;
}

std::vector<CConfigurableTimeSource*> CTimeSource::ChildList() const
{
    std::vector<CConfigurableTimeSource*> list;
    list.reserve(m_children.size());
    for (const auto& entry : m_children) list.push_back(entry.get());
    return list;
}

void CTimeSource::PassPendingDelta()
{
    for (const auto& child : m_children) child->AddTime(m_pendingDelta);
    m_pendingDelta = 0;
}

// ---------------------------------------------------------------------------------------------
// CStatefulTimeSource

void CStatefulTimeSource::Start()
{
    m_state = TIME_SOURCE_STATE_ACTIVE;
    // Each descendant starts as itself, so one whose repetitions are used up begins a new round
    // rather than firing once more past its last repetition.
    for (const auto& child : m_children) child->Start();
}

// ---------------------------------------------------------------------------------------------
// The tree operations

CTimeSource* TimeSource_Root(uint32_t index)
{
    Roots& roots = TheRoots();
    switch (index) {
    case TIME_SOURCE_ROOT_FRAME:
        return roots.frame;
    case TIME_SOURCE_ROOT_GAME:
        return roots.game;
    case TIME_SOURCE_ROOT_CALL_LATER:
        return roots.callLater;
    default:
        return nullptr;
    }
}

CTimeSource* TimeSource_FindById(CTimeSource* source, uint32_t id)
{
    if (source->Id() == id) return source;
    for (const auto& child : source->Children())
        if (CTimeSource* found = TimeSource_FindById(child.get(), id)) return found;
    return nullptr;
}

CTimeSource* TimeSource_Find(int64_t id, bool callLater)
{
    if (id < 0 || id > int64_t(UINT32_MAX)) return nullptr;
    CTimeSource* found = nullptr;
    if (callLater) {
        found = TimeSource_FindById(TimeSource_Root(TIME_SOURCE_ROOT_CALL_LATER), uint32_t(id));
    } else {
        found = TimeSource_FindById(TimeSource_Root(TIME_SOURCE_ROOT_FRAME), uint32_t(id));
        if (!found) found = TimeSource_FindById(TimeSource_Root(TIME_SOURCE_ROOT_GAME), uint32_t(id));
    }
    const CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(found);
    if (configurable && configurable->DestroyPending()) return nullptr;
    return found;
}

void TimeSource_Pause(CTimeSource* source)
{
    ForSubtree(source, [](CTimeSource* s) {
        if (!s->IsStateful()) return;
        auto* stateful = static_cast<CStatefulTimeSource*>(s);
        if (stateful->State() == TIME_SOURCE_STATE_ACTIVE) stateful->SetState(TIME_SOURCE_STATE_PAUSED);
    });
}

void TimeSource_Resume(CTimeSource* source)
{
    ForSubtree(source, [](CTimeSource* s) {
        if (!s->IsStateful()) return;
        auto* stateful = static_cast<CStatefulTimeSource*>(s);
        if (stateful->State() == TIME_SOURCE_STATE_PAUSED) stateful->SetState(TIME_SOURCE_STATE_ACTIVE);
    });
}

void TimeSource_Stop(CTimeSource* source)
{
    ForSubtree(source, [](CTimeSource* s) {
        CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(s);
        if (!configurable || configurable->State() == TIME_SOURCE_STATE_INITIAL || configurable->Remaining() == 0)
            return;
        configurable->SetState(TIME_SOURCE_STATE_STOPPED);
        configurable->ClearElapsed();
    });
}

void TimeSource_Reset(CTimeSource* source)
{
    ForSubtree(source, [](CTimeSource* s) {
        if (s->IsStateful()) static_cast<CStatefulTimeSource*>(s)->SetState(TIME_SOURCE_STATE_INITIAL);
    });
    if (CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source)) configurable->Rewind();
}

int32_t TimeSource_CountInUse()
{
    int32_t count = 0;
    for (uint32_t root = 0; root < 3; ++root) count += CountDescendants(TimeSource_Root(root));
    return count;
}

void TimeSources_AddFrameTime(int64_t microseconds)
{
    TimeSource_Root(TIME_SOURCE_ROOT_FRAME)->AddTime(microseconds);
    TimeSource_Root(TIME_SOURCE_ROOT_CALL_LATER)->AddTime(microseconds);
}

void TimeSources_Update()
{
    CTimeSource* frame = TimeSource_Root(TIME_SOURCE_ROOT_FRAME);
    CTimeSource* callLater = TimeSource_Root(TIME_SOURCE_ROOT_CALL_LATER);
    CTimeSource* game = TimeSource_Root(TIME_SOURCE_ROOT_GAME);
    frame->PassPendingDelta();
    callLater->PassPendingDelta();
    game->AddTime(g_FrameClock.deltaTime);
    game->PassPendingDelta();
    UpdateChildren(frame);
    UpdateChildren(callLater);
    UpdateChildren(game);
}

void TimeSources_Reset()
{
    TheRoots();
    for (uint32_t index = 0; index < 3; ++index) {
        CTimeSource* root = TimeSource_Root(index);
        root->RemoveChild(root);
        root->PassPendingDelta(); // no children left: only clears it
    }
    static_cast<CStatefulTimeSource*>(TimeSource_Root(TIME_SOURCE_ROOT_GAME))->SetState(TIME_SOURCE_STATE_ACTIVE);
    s_nextId = 3;
}
