#pragma once
// The walk of a room's active list that the step's stages make: in list order, each instance's
// successor read before it is visited, so a visit may take the visited instance off the list.
//
// While no room list changes, the walk follows the room's array of the list (CRoom::ActiveOrder),
// whose loads do not wait on each other as the links' do; the first visit that changes a list
// hands the rest of the walk to the links, from the successor read before that visit.

#include <cstddef>
#include <vector>

#include "runner/world/Instance.h"
#include "runner/world/Room.h"

// How many instances ahead a walk of an array asks for the lines it will read.
constexpr size_t ROOM_WALK_PREFETCH_DISTANCE = 8;

template <class Visit>
void Room_ForEachActive(CRoom& room, Visit&& visit)
{
    const uint32_t generation = g_RoomListsGeneration;
    const std::vector<CInstance*>& order = room.ActiveOrder();
    CInstance* next = nullptr;
    for (size_t at = 0; at < order.size(); ++at) {
        CInstance* instance = order[at];
        if (at + ROOM_WALK_PREFETCH_DISTANCE < order.size())
            order[at + ROOM_WALK_PREFETCH_DISTANCE]->PrefetchStepFields();
        next = at + 1 < order.size() ? order[at + 1] : nullptr;
        visit(instance);
        // The array may have been made again by a walk inside the visit: not read past here.
        if (g_RoomListsGeneration != generation) break;
        next = nullptr;
    }
    for (CInstance* instance = next; instance != nullptr;) {
        CInstance* after = instance->m_roomNext;
        visit(instance);
        instance = after;
    }
}
