#pragma once
// The walk of a room's active list that the step's stages make: in list order, each instance's
// successor read before it is visited, so a visit may take the visited instance off the list.
//
// While no room list changed since a walk of the links recorded the list's order
// (CRoom::ActiveOrder), the walk follows that array, whose loads do not wait on each other as
// the links' do; the first visit that changes a
// list hands the rest of the walk to the links, from the successor read before that visit.
// Otherwise the walk follows the links and records the order for the next one; a record made
// by a walk during which a list changed is not kept.

#include <cstddef>
#include <vector>

#include "runner/world/Instance.h"
#include "runner/world/Room.h"

template <class Visit>
void Room_ForEachActive(CRoom& room, Visit&& visit)
{
    const uint32_t generation = g_RoomListsGeneration;
    CInstance* next = nullptr;
    if (const std::vector<CInstance*>* order = room.ActiveOrder()) {
        // While no list changed, no walk inside a visit records the array again (it finds the
        // record holding), so its start and length stay as they were read here.
        CInstance* const* instances = order->data();
        const size_t count = order->size();
        for (size_t at = 0; at < count; ++at) {
            CInstance* const successor = at + 1 < count ? instances[at + 1] : nullptr;
            visit(instances[at]);
            // A walk inside the visit may have recorded the array again: not read past here.
            if (g_RoomListsGeneration != generation) {
                next = successor;
                break;
            }
        }
        for (CInstance* instance = next; instance != nullptr;) {
            CInstance* after = instance->m_roomNext;
            visit(instance);
            instance = after;
        }
        return;
    }
    // The record ends however the walk does (an error leaving a visit included).
    struct Recording {
        CRoom& room;
        uint32_t generation;
        bool on;
        ~Recording()
        {
            if (on) room.EndActiveOrder(generation);
        }
    } recording{room, generation, room.BeginActiveOrder()};
    for (CInstance* instance = room.m_activeFirst; instance != nullptr;) {
        CInstance* after = instance->m_roomNext;
        if (recording.on) room.RecordActive(instance);
        visit(instance);
        instance = after;
    }
}
