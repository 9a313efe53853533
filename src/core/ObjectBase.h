#pragma once
// PTObjectBase: the base of every collected object (structs, methods, arrays, instances).
//
// Only the fields and kinds that values need today; members, the object table and the
// collector's operations arrive with the object model.

#include <cstdint>

struct RValue;
class CWeakRef;
class VariableMap;

enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2,
    OBJECT_KIND_SCRIPTREF = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY = 5,
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,
};

// The root interface: a value's owned pointee (kind ptr with flag 8) is deleted through it.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
};

class PTObjectBase : public CInstanceBase {
public:
    explicit PTObjectBase(int32_t slotCount = 0, uint32_t defaultKind = 0xFFFFFF)
        : m_slotCount(slotCount), m_slotCapacity(uint32_t(slotCount)), m_defaultKind(defaultKind)
    {
    }

    RValue* m_slots = nullptr;
    PTObjectBase* m_next = nullptr;
    PTObjectBase* m_previous = nullptr;
    PTObjectBase* m_prototype = nullptr;
    const char* m_className = nullptr;
    void* m_getOwnProperty = nullptr;
    void* m_deleteProperty = nullptr;
    void* m_put = nullptr;
    VariableMap* m_variables = nullptr;
    CWeakRef** m_weakRefs = nullptr;
    uint32_t m_weakRefCount = 0;
    int32_t m_slotCount;
    uint32_t m_flags = 1;
    uint32_t m_slotCapacity;
    uint32_t m_textDepth = 0;
    uint32_t m_markEpoch = 0;
    int32_t m_generation = 0;
    uint32_t m_creationEpoch = 0;
    int32_t m_objectSlot = -1;
    int32_t m_kind = OBJECT_KIND_STRUCT;
    uint32_t m_defaultKind;
};

// The object that holds the global variables; the collector's parent when no object is being
// written. Null until the object model makes it.
extern PTObjectBase* GlobalObject;
