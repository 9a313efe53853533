#pragma once
// CObject, the definition of a kind of game entity, the global object table keyed by object
// index, and the objects chunk (OBJT, laid out in ObjectFormat.h).
//
// Invariants:
// - After loading, an object's event map also holds every event it inherits: nearer ancestors
//   win over farther ones and the object's own events win over all, so dispatch is one lookup.
// - A collision event with an object applies to all of that object's descendants unless the
//   object has its own collision event for the descendant.
// - Each event keeps the index of the object that defines it (its owner), whatever map holds it.
// - An instance is on its object's own list exactly once, and on the family list of its object
//   and of every ancestor exactly once, while it is bound to the object.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runner/data/format/ObjectFormat.h"
#include "runner/world/EventMap.h"

class CEvent;
class CInstance;
class DataReader;

enum ObjectFlags : uint32_t {
    OBJECT_SOLID = 0x1,
    OBJECT_VISIBLE = 0x2,
    OBJECT_PERSISTENT = 0x4,
    OBJECT_IN_COLLISION_EVENTS = 0x8,
    OBJECT_SPATIAL = 0x10,
    OBJECT_COLLISION_TARGET = 0x20,
    OBJECT_COLLISIONS_RESOLVED = 0x40,
    OBJECT_MANAGED = 0x80,
};

constexpr uint32_t OBJECT_NEW_FLAGS = OBJECT_VISIBLE | OBJECT_SPATIAL;

// Event keys: type in the high word, subtype (as unsigned) in the low one.
inline uint64_t Event_Key(int32_t type, int32_t subtype)
{
    return (uint64_t(uint32_t(type)) << 32) | uint32_t(subtype);
}

using EventMap = RobinHoodMap<CEvent*, EventMap_Hash>;
class CObject;
using ChildMap = RobinHoodMap<CObject*, ChildMap_Hash>;

// Instances in the order they joined, in one contiguous array the event passes walk without
// chasing pointers; removal takes the first slot holding the instance. While an
// InstanceListWalk is open anywhere, a removal leaves a hole (a null slot) instead of moving the
// slots after it, so a walk's position stays on the instance it was at; the last walk to close
// closes the holes of every list that has some. Appending during a walk adds a slot at the end,
// which the walk reaches (as the linked list it replaces did). Outside a walk, removing the first
// instance moves the list's start past its slot rather than every slot after it down, so a room
// that frees its instances in list order does so in linear time; the dead slots in front are
// dropped once they are half the storage.
class CInstanceList {
public:
    // Iterates the instances (holes skipped) by position, so appending during the loop is safe.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CInstance*;
        using difference_type = std::ptrdiff_t;
        using pointer = CInstance* const*;
        using reference = CInstance*;

        Iterator(const CInstanceList* list, size_t at) : m_list(list), m_at(at) { Settle(); }
        CInstance* operator*() const { return m_list->Slot(m_at); }
        Iterator& operator++()
        {
            ++m_at;
            Settle();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        void Settle()
        {
            while (m_at < m_list->SlotCount() && m_list->Slot(m_at) == nullptr) ++m_at;
        }
        const CInstanceList* m_list;
        size_t m_at;
    };

    CInstanceList() = default;
    ~CInstanceList();
    CInstanceList(const CInstanceList&) = delete;
    CInstanceList& operator=(const CInstanceList&) = delete;

    void Append(CInstance* instance)
    {
        m_slots.push_back(instance);
        ++m_count;
    }
    void Remove(CInstance* instance);
    void Clear();
    int32_t Count() const { return m_count; }
    bool Contains(const CInstance* instance) const;
    // The first instance, null when there is none.
    CInstance* First() const;
    // Positions 0 .. SlotCount() - 1, for walks by position; a slot is null where a removal
    // during a walk left a hole.
    size_t SlotCount() const { return m_slots.size() - m_front; }
    CInstance* Slot(size_t at) const { return m_slots[m_front + at]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, SlotCount()); }
    // Moves the instances together over the holes (walks closed only).
    void CloseHoles();

private:
    // Drops the dead slots in front once they are half the storage (or all of it).
    void TrimFront();

    std::vector<CInstance*> m_slots;
    int32_t m_count = 0;
    // Where the list starts in m_slots: the slots before it are gone (null), position 0 is here.
    size_t m_front = 0;
    // No live instance lies before this index of m_slots (never before m_front).
    size_t m_firstLive = 0;
    bool m_hasHoles = false;
};

// Keeps every instance list's positions where they are while it lives (see CInstanceList).
class InstanceListWalk {
public:
    InstanceListWalk();
    ~InstanceListWalk();
    InstanceListWalk(const InstanceListWalk&) = delete;
    InstanceListWalk& operator=(const InstanceListWalk&) = delete;
};

// A point of the physics shape, as the record keeps it.
using PhysicsPoint = PhysicsPointRecord;

class CObject {
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    void Reset();
    // Reads an object record (ObjectFormat.h; the reader's window starts at the record) with its
    // name; false when it is malformed. The events read are owned by this object.
    bool LoadFromChunk(DataReader& record, uint8_t dataVersion);
    // Null or empty leaves no name.
    void SetName(const char* name);
    const char* Name() const { return m_name.empty() ? nullptr : m_name.c_str(); }

    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);

    CEvent* GetEvent(int32_t type, int32_t subtype) const { return m_events.Get(Event_Key(type, subtype)); }
    bool HasEvent(int32_t type, int32_t subtype) const { return m_events.Contains(Event_Key(type, subtype)); }
    CEvent* GetOwnEvent(int32_t type, int32_t subtype) const;
    // Gives the object an event it defines itself (owner = this object); the object owns it.
    void AddOwnEvent(int32_t type, int32_t subtype, std::unique_ptr<CEvent> event);
    bool HasAncestor(int32_t objectIndex) const;

    void InheritEvents();
    void SetParentEvents();
    void ResolveCollisionEvents();
    void MarkCollisionTarget();

    std::string m_name;
    CObject* m_parent = nullptr;
    ChildMap m_children{4};
    EventMap m_events{8};
    std::vector<PhysicsPoint> m_shapePoints;
    bool m_usesPhysics = false;
    bool m_sensor = false;
    bool m_awake = false;
    bool m_kinematic = false;
    int32_t m_shape = 0;
    int32_t m_group = 0;
    float m_density = 0.0f;
    float m_restitution = 0.0f;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    float m_friction = 0.0f;
    int32_t m_pointCount = 0;
    CInstanceList m_ownInstances;
    CInstanceList m_familyInstances;
    uint32_t m_flags = OBJECT_NEW_FLAGS;
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1;
    int32_t m_index;

private:
    // The events this object read or was given; the maps only borrow them.
    std::vector<std::unique_ptr<CEvent>> m_ownedEvents;
};

// An object and its ancestors, nearest first: `for (CObject* object : Object_Chain(first))`. A
// data file may name a parent cycle, so the walk ends at the first object it would give twice:
// each object of the chain comes once, and lists kept per ancestor hold an instance once.
template <class T>
class ObjectChain {
public:
    class Iterator {
    public:
        Iterator(T* object, int32_t stepsLeft) : m_object(object), m_stepsLeft(stepsLeft) {}
        T* operator*() const { return m_object; }
        Iterator& operator++()
        {
            m_object = --m_stepsLeft > 0 ? m_object->m_parent : nullptr;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_object != other.m_object; }

    private:
        T* m_object;
        int32_t m_stepsLeft;
    };

    explicit ObjectChain(T* first) : m_first(first) {}
    Iterator begin() const { return Iterator(m_first, DistinctCount()); }
    Iterator end() const { return Iterator(nullptr, 0); }

private:
    // How many different objects the parent pointers reach from the first, cycle or not, found
    // without memory by two walkers at one and two steps (the second meets the first in a cycle).
    int32_t DistinctCount() const
    {
        T* slow = m_first;
        T* fast = m_first;
        while (fast != nullptr && fast->m_parent != nullptr) {
            slow = slow->m_parent;
            fast = fast->m_parent->m_parent;
            if (slow == fast) break;
        }
        int32_t count = 0;
        if (fast == nullptr || fast->m_parent == nullptr) {
            for (T* at = m_first; at != nullptr; at = at->m_parent) ++count;
            return count;
        }
        // The objects before the cycle, then the cycle's own length.
        for (slow = m_first; slow != fast; slow = slow->m_parent, fast = fast->m_parent) ++count;
        T* at = slow;
        do {
            ++count;
            at = at->m_parent;
        } while (at != slow);
        return count;
    }

    T* m_first;
};

inline ObjectChain<CObject> Object_Chain(CObject* first)
{
    return ObjectChain<CObject>(first);
}

inline ObjectChain<const CObject> Object_Chain(const CObject* first)
{
    return ObjectChain<const CObject>(first);
}

// Moves on whenever any object's event map changes (or an object goes), so a walk that looked an
// event up once knows when to look again.
extern uint32_t g_ObjectEventsGeneration;
// Set by any managed object record; the collision pair set is then always kept.
extern bool g_CollisionPairsNeeded;
// Set by a sprite index whose marker bit the record carried.
extern bool g_ObjectSpriteMarker;

void Object_Init();
bool OBJT_Load(DataReader& chunk);
int32_t Object_Add();
bool Object_Delete(int32_t index);
bool Object_Exists(int32_t index);
CObject* Object_Find(int32_t index);
const char* Object_GetName(int32_t index);
int32_t Object_FindByName(const char* name);
void Object_LogCount();
void Object_ClearAllInstanceLists();
void Object_FreeAll();
void Object_ResolveInheritance();
// One more than the highest index in use.
int32_t Object_Count();
int32_t Object_InternalIndex();
// The objects whose family lists hold the instance through `object`, one of the objects its own
// chain passes: those after `object` on that chain. Through a parent cycle these stop before the
// chain comes round, so lists the instance is on for a nearer reason keep it.
std::vector<CObject*> Object_FamilyListsAbove(CInstance* instance, CObject& object);
// Enters an object made elsewhere (tests, the loader) under its own index; the table owns it.
void Object_Insert(std::unique_ptr<CObject> object);
