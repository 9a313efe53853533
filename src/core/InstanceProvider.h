#pragma once
// IInstanceProvider: the world's instances as the core's target iteration sees them; the world
// model implements it and installs it at start-up.
//
// Invariants: with no provider installed there are no instances (every list is empty, no id
// exists, no object exists). Instances are collected objects (object kind 1); the provider hands
// out borrowed pointers that stay valid for the statement that asked.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

class PTObjectBase;

// Instance flag bits the core reads.
constexpr uint32_t INSTANCE_FLAGS_INACTIVE = 0x100003;   // deactivated or destroyed: not active
constexpr uint32_t INSTANCE_FLAGS_GONE_BY_ID = 0x100001; // what the checked lookup by id rejects
constexpr uint32_t INSTANCE_FLAG_MANAGED = 1u << 21;     // managed by the rollback layer

// Target numbers.
constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_FIRST_INSTANCE_ID = 100000;

// The lists a provider walks, in their own order.
enum class InstanceList {
    Room,             // the current room's active list, in room order
    Object,           // the object's own instance list
    PendingCreated,   // created in the current stage, not yet merged into the room
    PendingActivated, // activated in the current stage, not yet merged
};

// A borrowed callable (instance) -> keep going; lives only for the call it is passed to.
class InstanceVisitor {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InstanceVisitor>>>
    InstanceVisitor(F&& f) // NOLINT: implicit by design, like a function reference
        : m_context(const_cast<void*>(static_cast<const void*>(&f))), m_call([](void* context, PTObjectBase* instance) {
              return (*static_cast<std::remove_reference_t<F>*>(context))(instance);
          })
    {}
    bool operator()(PTObjectBase* instance) const { return m_call(m_context, instance); }

private:
    void* m_context;
    bool (*m_call)(void*, PTObjectBase*);
};

class IInstanceProvider {
public:
    virtual ~IInstanceProvider() = default;
    // Visits the list's instances (of objectIndex for InstanceList::Object) until visit returns
    // false. Inactive instances are handed out too; the core filters by flags.
    virtual void ForEach(InstanceList list, int32_t objectIndex, InstanceVisitor visit) = 0;
    // The instance with that id in any state, or null.
    virtual PTObjectBase* FindById(int32_t id) = 0;
    virtual uint32_t Flags(const PTObjectBase* instance) = 0;
    virtual int32_t ObjectIndexOf(const PTObjectBase* instance) = 0;
    virtual bool ObjectExists(int32_t objectIndex) = 0;
    // Null when there is no such object.
    virtual const char* ObjectName(int32_t objectIndex) = 0;
    // objectIndex is ancestor or has it among its parents.
    virtual bool IsOrDescendsFrom(int32_t objectIndex, int32_t ancestor) = 0;
    virtual bool ObjectIsManaged(int32_t objectIndex) = 0;
    // Appends the active instances of the object's own list to into, in list order; false when
    // there is no such object. A with-loop starts here once per loop, so a provider that holds
    // the list can hand it without a visit per instance.
    virtual bool CollectActive(int32_t objectIndex, std::vector<PTObjectBase*>& into);
    // False when both pending lists are empty, so that nothing need walk them.
    virtual bool HasPending() { return true; }
};

// Whether an instance with these flags counts as active.
inline bool Instance_FlagsActive(uint32_t flags)
{
    return (flags & INSTANCE_FLAGS_INACTIVE) == 0;
}

// Null uninstalls.
void InstanceProvider_Set(IInstanceProvider* provider);
IInstanceProvider* InstanceProvider_Get();

// Helpers over the installed provider (all safe without one).
bool Instance_IsActive(const PTObjectBase* instance);
// The active instances of the current room in room order.
void Instances_ForEachActive(InstanceVisitor visit);
// The first active instance of the object's own list; else the first active one on the pending
// created list, then the pending activated list, whose object is or descends from objectIndex.
PTObjectBase* Instances_FirstOfObject(int32_t objectIndex);
// The instance with that id unless its flags carry any of rejectMask; else null.
PTObjectBase* Instances_FindById(int32_t id, uint32_t rejectMask);
