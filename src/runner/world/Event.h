#pragma once
// CEvent, one piece of compiled code an object runs when something happens to its instances;
// the event type numbers; the per-(type, subtype) lists of objects that have an event; and the
// set of object pairs between which collision events exist.
//
// Invariants: the lists and the pair set are rebuilt by BuildObjectEventLists whenever an
// object's events or parent change, and are read-only in between.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class CCode;
class DataReader;
class PTObjectBase;

using EventFunction = void (*)(PTObjectBase* self, PTObjectBase* other);

enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
    EVENT_TIMELINE = 100000,
};

constexpr int32_t EVENT_TYPE_COUNT = 15;
constexpr int32_t EVENT_SUBTYPE_COUNT = 256;

class CEvent {
public:
    CEvent();
    // The event runs the code object (owned); owner is the defining object's index.
    CEvent(std::unique_ptr<CCode> code, uint32_t owner);
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Reads an event body (EventFormat.h); false when malformed.
    bool LoadFromChunk(DataReader& body);
    void Execute(PTObjectBase* self, PTObjectBase* other);
    void Clear() {}

    CCode* Code() const { return m_code.get(); }
    // The compiled event function whose one call is the whole of Execute (a bound object event);
    // null for anything else (no code, a script, a constant, an unbound entry).
    EventFunction DirectFunction() const;

    uint32_t m_owner = 0;

private:
    std::unique_ptr<CCode> m_code;
};

// The objects that have (type, subtype), in ascending object index; empty for types and subtypes
// without lists.
const std::vector<int32_t>& Event_ObjectList(int32_t type, int32_t subtype);
// False only when no object has (type, subtype): the lists are current (no object's events
// changed and no object joined the table since they were built) and its list is empty. True
// for types and subtypes without lists.
bool Event_AnyObjectMayHave(int32_t type, int32_t subtype);
// Rebuilds every list and then the collision pairs.
void BuildObjectEventLists();
void CreateColPairs();
const std::unordered_set<uint64_t>& Event_CollisionPairs();
void ObjectEventLists_Free();
