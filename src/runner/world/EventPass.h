#pragma once
// One event pass: the instances an event reaches through the object event lists, each visited
// once through its own object, with instances made during the pass left for the next one.
//
// Invariant: a pass takes its stamp before it visits anything, so an instance created by an
// event of the pass has a greater creation stamp and is skipped by it.

#include <cstdint>
#include <vector>

#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"

// Gone, deactivated or waiting for its managed destruction: no pass raises events on it.
constexpr uint32_t EVENT_PASS_SKIPPED_FLAGS = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;

// Takes the pass's stamp and moves the counter on.
inline int64_t EventPass_Begin()
{
    return g_EventStamp++;
}

inline bool EventPass_Eligible(const CInstance* instance, int64_t stamp)
{
    return (instance->m_instanceFlags & EVENT_PASS_SKIPPED_FLAGS) == 0 && instance->m_creationStamp <= stamp;
}

// visit(instance) for every eligible instance of every object listed for (type, subtype).
template <class Visit>
void EventPass_ForEach(int32_t type, int32_t subtype, int64_t stamp, Visit&& visit)
{
    // By position: an event that changes objects' events rebuilds the list in place.
    const std::vector<int32_t>& objects = Event_ObjectList(type, subtype);
    for (size_t i = 0; i < objects.size(); ++i) {
        CObject* object = Object_Find(objects[i]);
        if (object == nullptr) continue;
        // By position, with the positions held: the event may take instances off the list.
        const InstanceListWalk walk;
        const CInstanceList& list = object->m_ownInstances;
        for (size_t at = 0; at < list.SlotCount(); ++at) {
            CInstance* instance = list.Slot(at);
            if (instance != nullptr && EventPass_Eligible(instance, stamp)) visit(instance);
        }
    }
}

// The usual pass: the event itself on every instance it reaches.
inline void EventPass_Perform(int32_t type, int32_t subtype)
{
    PerformEventPass(type, subtype);
}
