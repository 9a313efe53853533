#pragma once
// PTObjectBase: the base of every collected object, its member storage and named-member helpers.
//
// Invariants:
// - Members live either in the flat slot array (indexed by variable id or global slot, m_slotCount
//   entries in use) or in the variable map: the first few in slots of the map's own block, the
//   rest one pooled 16-byte node each. A member's value never moves while the object lives, so a
//   member pointer stays valid across map growth.
// - Prototype lookup goes one level only: a member found neither in the object nor in its
//   prototype's own map is absent, whatever the prototype's prototype holds.
// - m_objectSlot is the object's index in the object table, or -1 while it is not registered;
//   an object that holds an index is the table's entry at that index.
// - Every weak reference in m_weakRefs points at this object (CWeakRef::m_target == this).
// - m_generation is 0 (youngest) to 4; the object counts as marked by the running collection
//   exactly when m_markEpoch equals the collector's epoch (core/GC.h).

#include <cstddef>
#include <cstdint>
#include "core/Hook.h"

struct RValue;
struct VariableMap;
class CWeakRef;
class PTObjectBase;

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

// One free list and one pending list per kind value.
constexpr int32_t OBJECT_KIND_LIST_COUNT = 24;

enum ObjectFlag : uint32_t {
    OBJECT_FLAG_EXTENSIBLE = 1,
    OBJECT_FLAG_DISPOSED = 2,
    OBJECT_FLAG_CONSTRUCTOR = 4,
    OBJECT_FLAG_CLASS_NAME_SET = 8,
    OBJECT_FLAG_ON_MARK_STACK = 16,
    // Entered in some remembered set since it was born or last freed (the collector need not
    // look for it in the sets otherwise).
    OBJECT_FLAG_REMEMBERED = 32,
};

// The member that holds an object's clean-up method, run when the collector frees it.
constexpr const char* DISPOSE_MEMBER_NAME = "@@Dispose@@";

// The named-member hooks (their standard bodies live with the named-member protocol).
// get own member: out unset when absent, else a 16-byte copy of the member (no reference).
using GetOwnPropertyHook = void (*)(PTObjectBase* object, RValue* out, const char* name);
// delete member: out becomes a bool value.
using DeletePropertyHook = void (*)(PTObjectBase* object, RValue* out, const char* name, bool strict);
// put member: 0 rejected, 1 done, 2 rejected with throw set.
using PutHook = int (*)(PTObjectBase* object, const char* name, RValue* value, bool throwOnReject);

// The compiled-function signature: accessor getters and setters, compiled scripts, methods.
using CompiledFunction = RValue* (*)(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args);

// The built-in signature: (result, self, other, argument count, contiguous arguments).
using BuiltinFunction = void (*)(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args);

// One accessor member of a built-in class (InitAccessorClass).
struct AccessorClassRow {
    const char* name;
    CompiledFunction getter;
    CompiledFunction setter;
};

// What a dead object's members leave for the main thread when the collector thread frees them
// (core/ValueNodePool.h).
struct DeferredFreeLists;

// The root interface: a value's owned pointee (kind ptr with flag 8) is deleted through it.
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    // The member value for reading.
    virtual RValue* GetVariable(int32_t id) = 0;
    // The own member value for writing.
    virtual RValue* GetOrCreateVariable(int32_t id) = 0;
};

class PTObjectBase : public CInstanceBase {
public:
    explicit PTObjectBase(int32_t slotCount = 0, uint32_t defaultKind = 0xFFFFFF);
    ~PTObjectBase() override;
    PTObjectBase(const PTObjectBase&) = delete;
    PTObjectBase& operator=(const PTObjectBase&) = delete;

    // Collected objects live in memory-manager blocks.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Virtual slots 1 to 9, in this order.
    RValue* GetVariable(int32_t id) override;
    RValue* GetOrCreateVariable(int32_t id) override;
    // bitmap has one bit per object-table index, capacity bits in all. Mark refuses an object
    // older than the collector's mark-limit generation unless its entry was queued forced;
    // overrides call it first and queue their extra children only when it answers true.
    virtual bool Mark(uint32_t* bitmap, int32_t capacity);
    virtual bool MarkSelf(uint32_t* bitmap, int32_t capacity);
    virtual void MarkChildren(uint32_t* bitmap, int32_t capacity);
    virtual void Free(bool keepSmallMap);
    virtual void FreeVariables(bool keepSmallMap, DeferredFreeLists* deferLists);
    virtual void DropWeakRefs();
    // result starts unset; a copy (with references) of the dispose member while the game runs.
    virtual void GetDisposeMethod(RValue* result);

    // slots[id] for an id inside the slot array, else the map entry (made when absent).
    RValue* GetOrCreateSlot(int32_t id);
    // Creates the map, never the member.
    RValue* FindVariable(int32_t id);
    // The member for id, made with the default member kind when absent.
    RValue* FindOrCreateVariable(int32_t id);
    // A new member for an id the caller knows is not a member yet (no lookup first), made with
    // the default member kind.
    RValue* AddNewVariable(int32_t id);
    RValue* FindValueByName(const char* name);
    RValue* FindOrCreateValueByName(const char* name);
    bool HasMember(const char* name);
    bool IsExtensible() const { return (m_flags & OBJECT_FLAG_EXTENSIBLE) != 0; }

    // Named-member adders: nothing happens unless the object is extensible. The member's old
    // content is released and its flags word becomes propertyFlags.
    void AddString(const char* name, const char* text, uint32_t propertyFlags);
    void AddValue(const char* name, const RValue* value, uint32_t propertyFlags);
    // The same for the variable id of a name (Code_Variable_FindOrAdd), for callers that add one
    // name to many objects; a negative id adds nothing.
    void AddValueById(int32_t id, const RValue* value, uint32_t propertyFlags);
    void AddInt(const char* name, int32_t value, uint32_t propertyFlags);
    void AddReal(const char* name, double value, uint32_t propertyFlags);
    void AddObject(const char* name, PTObjectBase* object, uint32_t propertyFlags);
    void AddPtr(const char* name, void* pointer, uint32_t propertyFlags);
    void AddInt64(const char* name, int64_t value, uint32_t propertyFlags);
    void AddBool(const char* name, bool value, uint32_t propertyFlags);

    void AddWeakRef(CWeakRef* weakRef);

    // Makes this object an instance of a built-in class whose members are accessors; the shared
    // prototype is built into *prototypeHolder the first time.
    void InitAccessorClass(PTObjectBase** prototypeHolder, const char* className, const char* prototypeClassName,
                           const AccessorClassRow* rows, int rowCount);

    // Releases every member; see the object table for who calls it and when.
    void FreeVariableStorage(bool keepSmallMap, DeferredFreeLists* deferLists);

    // What a member read looks at comes first and close together (then what the collector's mark
    // looks at), so that reading a member mostly costs one cache line of the object, not two.
    int32_t m_kind = OBJECT_KIND_STRUCT;
    int32_t m_slotCount;
    RValue* m_slots = nullptr;
    VariableMap* m_variables = nullptr;
    PTObjectBase* m_prototype = nullptr;
    uint32_t m_flags = OBJECT_FLAG_EXTENSIBLE;
    int32_t m_objectSlot = -1;
    uint32_t m_markEpoch = 0;
    int32_t m_generation = 0;
    PTObjectBase* m_next = nullptr;
    PTObjectBase* m_previous = nullptr; // also the enclosing scope of an interpreter call's locals
    const char* m_className = nullptr;
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    PutHook m_put = nullptr;
    CWeakRef** m_weakRefs = nullptr;
    uint32_t m_weakRefCount = 0;
    uint32_t m_slotCapacity;
    uint32_t m_textDepth = 0;
    uint32_t m_creationEpoch = 0;
    uint32_t m_defaultKind;
};

// The object that holds the global variables; the collector's parent when no object is being
// written. Null until the runner makes it.
extern PTObjectBase* GlobalObject;

// A copy of src into dest (not released first) that takes references: string count + 1; array
// count + 1, owner stamped, write barrier from the parent-stack top; object, write barrier.
// RValue_CopyWithRef (core/RValue.h), for code that sees only this header.
void RValue_CopyWithBarrier(RValue* dest, const RValue* src);

// Sets the class name the first time only (flag 8 records it).
void Struct_SetClassName(PTObjectBase* object, const char* name);

// A new object becomes a plain script struct: extensible, class "Object", the standard member
// hooks and the shared plain-object prototype.
void PTObjectBase_MakePlainObject(PTObjectBase* object);
// Room for count members in all, made once: members already there stay where they are; an
// object with none gets a map sized for count, with a slot of its block for each.
void PTObjectBase_ReserveMembers(PTObjectBase* object, int32_t count);
// Room in the map's block for count members, for an object that has none yet (else nothing
// happens): its map's table starts at the size it always starts at, so members made in it are
// listed in the order they would be without the room, each in a slot of the block.
void PTObjectBase_ReserveSlots(PTObjectBase* object, uint32_t count);

// While it lives, the most members PTObjectBase_ReserveMembers was asked to make room for on
// object (a struct its constructor is building), so that the constructor's next struct can have
// them in its block from the start. Scopes nest, one per constructor call on the thread.
class MemberReservationScope {
public:
    explicit MemberReservationScope(PTObjectBase* object);
    ~MemberReservationScope();
    MemberReservationScope(const MemberReservationScope&) = delete;
    MemberReservationScope& operator=(const MemberReservationScope&) = delete;

    uint32_t Reserved() const;

private:
    MemberReservationScope* m_outer;
    PTObjectBase* m_object;
    uint32_t m_reserved = 0;
    friend void PTObjectBase_ReserveMembers(PTObjectBase* object, int32_t count);
};
// The prototype that plain objects share ("[[Object]]"), made on first use.
PTObjectBase* PTObjectBase_PlainPrototype();
class RootHeldObject;
// A prototype shared by built-in objects: made on first use with a toString method (the given
// one, else the struct text), and held by the root container.
PTObjectBase* SharedPrototype(RootHeldObject* held, const char* className, BuiltinFunction toString = nullptr);

// The member by name, own or the prototype's, without making anything: null (and found false)
// when the name has no id or neither object holds it.
RValue* PTObjectBase_FindMember(PTObjectBase* object, const char* name, bool* found = nullptr);
// The same by the name's id (a negative id holds nothing).
RValue* PTObjectBase_FindMemberById(PTObjectBase* object, int32_t id);

// Slot 9 into a temporary, returned as a 16-byte copy (the caller owns its references).
RValue PTObjectBase_GetDisposeMethod(PTObjectBase* object);
// Slot 8.
void PTObjectBase_DropWeakRefs(PTObjectBase* object);

// What the object model asks of the code above it: the runner, and the named-member protocol
// whose standard hooks plain structs and accessor classes carry. Each owner installs its hooks
// when it starts; a null hook gives the answer named beside it.
struct ObjectModelHooks {
    // Between the first room's start and game end.
    Required<bool()> gameRunning;
    // A script of that index exists.
    Required<bool(int32_t index)> scriptExists;
    // JS_GetOwnProperty, JS_DeleteProperty and JS_Put: the hooks that plain objects get.
    Required<void(PTObjectBase* object, RValue* out, const char* name)> getOwnProperty;
    Required<void(PTObjectBase* object, RValue* out, const char* name, bool strict)> deleteProperty;
    Required<int(PTObjectBase* object, const char* name, RValue* value, bool throwOnReject)> put;
    // StructToString: the "toString" of the shared prototypes.
    Required<void(RValue* result, PTObjectBase* self, PTObjectBase* other, int argc, RValue* args)> structToString;
    // JS_GetProperty; empty: the own maps along the prototype chain.
    Required<void(PTObjectBase* object, RValue* out, const char* name)> getProperty;
    // CallMethodIfFunction; empty: only methods with a compiled entry are called.
    Required<int(PTObjectBase* self, RValue* result, const RValue* value, int argc, RValue** args)>
        callMethodIfFunction;

    TWL_HOOK_FIELDS(gameRunning, scriptExists, getOwnProperty, deleteProperty, put, structToString, getProperty,
                    callMethodIfFunction)
};
// Owners set their own fields: ObjectModel_Hooks().put = JS_Put.
ObjectModelHooks& ObjectModel_Hooks();

// The hash of an integer key shared by the runtime's hash maps.
constexpr uint32_t Hash_Int(uint32_t k)
{
    return 1u - k * 0x61C8864Fu;
}
constexpr bool Hash_IntEquals(uint32_t a, uint32_t b)
{
    return a == b;
}
