#include "runner/world/InstanceListChanges.h"

#include <algorithm>

#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/Profiler.h"
#include "runner/world/Room.h"

// Events queue their changes instead of moving instances between lists at once, so a stage
// walking a list never has it reordered under it; the step applies them after every stage.

namespace {

constexpr int kProfilerRunner = 6;
constexpr int kProfilerUpdateActiveLists = 7;
constexpr size_t kInitialCapacity = 32;

template <class T>
struct Queue {
    std::vector<T> items;
    Queue() { items.reserve(kInitialCapacity); }
    void PushOnce(T item)
    {
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    void Remove(T item) { items.erase(std::remove(items.begin(), items.end(), item), items.end()); }
};

struct Queues {
    Queue<CInstance*> activation;
    Queue<CInstance*> object;
    Queue<CInstance*> depth;
};

Queues& All()
{
    static Queues queues;
    return queues;
}

// Older data keeps the active list sorted by depth. All queued instances leave the list before
// any is put back, so each is placed among the others' new depths, after those of equal depth.
void ResortByDepth(CRoom& room, const std::vector<CInstance*>& queued)
{
    std::vector<CInstance*> unlinked;
    unlinked.reserve(queued.size());
    for (CInstance* instance : queued) {
        if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) continue;
        // Only an instance that was on the active list goes back into it.
        const int32_t before = room.m_activeCount;
        room.RemoveInstance(instance);
        if (room.m_activeCount < before) unlinked.push_back(instance);
    }
    for (CInstance* instance : unlinked) room.InsertInstanceByDepth(instance);
}

} // namespace

InstanceListServices& InstanceLists_Services()
{
    static InstanceListServices services;
    return services;
}

const std::vector<CInstance*>& Instance_ActivationChanges()
{
    return All().activation.items;
}

const std::vector<CInstance*>& Instance_ObjectChanges()
{
    return All().object.items;
}

const std::vector<CInstance*>& Instance_DepthChanges()
{
    return All().depth.items;
}

void Instance_QueueActivationChange(CInstance* instance)
{
    All().activation.PushOnce(instance);
}

void Instance_QueueObjectChange(CInstance* instance)
{
    All().object.PushOnce(instance);
}

void Instance_QueueDepthChange(CInstance* instance)
{
    All().depth.PushOnce(instance);
}

void Instance_ApplyObjectChanges()
{
    if (All().object.items.empty()) return;
    // Taken out first, so the queue is empty whatever an application does.
    std::vector<CInstance*> pending;
    pending.swap(All().object.items);
    All().object.items.reserve(kInitialCapacity);
    for (CInstance* instance : pending) {
        instance->ApplyObjectChange();
        instance->m_instanceFlags &= ~INSTANCE_OBJECT_CHANGED;
    }
}

void Instance_ClearActivationChanges()
{
    All().activation.items.clear();
}

void Instance_ClearChangeLists()
{
    All().activation.items.clear();
    All().object.items.clear();
    All().depth.items.clear();
}

void Run_RemoveFromPendingLists(CInstance* instance)
{
    All().activation.Remove(instance);
    All().depth.Remove(instance);
    All().object.Remove(instance);
}

void Run_ProcessLayerQueue()
{
    std::vector<CInstance*>& queued = All().depth.items;
    void (*const moveToLayer)(CInstance*) = InstanceLists_Services().moveToDepthLayer.get();
    if (g_GeneralInfo.CurrentRuntime() && moveToLayer != nullptr) {
        for (CInstance* instance : queued) moveToLayer(instance);
    } else if (Run_Room != nullptr) {
        ResortByDepth(*Run_Room, queued);
    }
    queued.clear();
}

void ProcessInstanceListChanges()
{
    ProfilerScope scope(kProfilerRunner, kProfilerUpdateActiveLists);
    Queues& queues = All();
    if (!queues.activation.items.empty()) {
        Run_ProcessActivations(Run_Room);
        queues.activation.items.clear();
    }
    Instance_ApplyObjectChanges();
    if (!queues.depth.items.empty()) Run_ProcessLayerQueue();
    InstanceLists_Services().moveQueuedParticleSystems();
    if (InstanceLists_Services().updateOggStreams != nullptr) InstanceLists_Services().updateOggStreams();
}
