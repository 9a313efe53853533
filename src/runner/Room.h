#pragma once
// CRoom: the room that holds the live instances in its active and deactivated lists. Only the
// part the world model needs exists so far: the two lists, ordered by sort depth, and the
// persistent flag; loading, layers and the rest arrive with the rooms themselves.
//
// Invariants: an instance is on at most one of the two lists, linked through its room list
// links; the active list is ordered by ascending sort depth, equal depths in arrival order.

#include <cstdint>

class CInstance;

class CRoom {
public:
    // Appends to the active list.
    void AddInstance(CInstance* instance);
    // Unlinks from whichever list holds the instance.
    void RemoveInstance(CInstance* instance);
    // Unlinks from the active list and re-inserts after the last instance whose sort depth is
    // at most the instance's depth; the sort depth becomes the depth.
    void ResortInstance(CInstance* instance);

    CInstance* m_activeFirst = nullptr;
    CInstance* m_activeLast = nullptr;
    int32_t m_activeCount = 0;
    CInstance* m_deactivatedFirst = nullptr;
    CInstance* m_deactivatedLast = nullptr;
    bool m_persistent = false;
    // No physics world exists until the physics bridge arrives.
    bool m_hasPhysicsWorld = false;
};

// The current room; null before the first room starts and after the game ends.
extern CRoom* Run_Room;
