#include "runner/world/InstanceWorld.h"

#include "core/InstanceProvider.h"
#include "core/Members.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"

namespace {

bool IsOrDescends(int32_t objectIndex, int32_t ancestor)
{
    if (objectIndex == ancestor) return true;
    const CObject* object = Object_Find(objectIndex);
    return object != nullptr && object->HasAncestor(ancestor);
}

class WorldInstanceProvider final : public IInstanceProvider {
public:
    void ForEach(InstanceList list, int32_t objectIndex, InstanceVisitor visit) override
    {
        switch (list) {
        case InstanceList::Room:
            if (Run_Room == nullptr) return;
            for (CInstance* instance = Run_Room->m_activeFirst; instance != nullptr;) {
                CInstance* next = instance->m_roomNext;
                if (!visit(instance)) return;
                instance = next;
            }
            return;
        case InstanceList::Object:
            if (CObject* object = Object_Find(objectIndex)) {
                const InstanceListWalk walk; // what the visit does may take instances off the list
                for (CInstance* instance : object->m_ownInstances)
                    if (!visit(instance)) return;
            }
            return;
        case InstanceList::PendingCreated:
        case InstanceList::PendingActivated:
            // The step's pending lists arrive with the step; until then nothing waits on them.
            return;
        }
    }
    PTObjectBase* FindById(int32_t id) override { return FindInstanceById(id); }
    uint32_t Flags(const PTObjectBase* instance) override
    {
        return static_cast<const CInstance*>(instance)->m_instanceFlags;
    }
    int32_t ObjectIndexOf(const PTObjectBase* instance) override
    {
        return static_cast<const CInstance*>(instance)->m_objectIndex;
    }
    bool ObjectExists(int32_t objectIndex) override { return Object_Exists(objectIndex); }
    const char* ObjectName(int32_t objectIndex) override
    {
        const CObject* object = Object_Find(objectIndex);
        return object != nullptr ? (object->Name() != nullptr ? object->Name() : "") : nullptr;
    }
    bool IsOrDescendsFrom(int32_t objectIndex, int32_t ancestor) override
    {
        return IsOrDescends(objectIndex, ancestor);
    }
    bool ObjectIsManaged(int32_t objectIndex) override
    {
        const CObject* object = Object_Find(objectIndex);
        return object != nullptr && (object->m_flags & OBJECT_MANAGED) != 0;
    }
    bool CollectActive(int32_t objectIndex, std::vector<PTObjectBase*>& into) override
    {
        const CObject* object = Object_Find(objectIndex);
        if (object == nullptr) return false;
        // The list's own walk passes over the holes a walk open around this loop's start may
        // have left.
        for (CInstance* instance : object->m_ownInstances)
            if (Instance_FlagsActive(instance->m_instanceFlags)) into.push_back(instance);
        return true;
    }
    // The step's pending lists are not kept here yet (see ForEach).
    bool HasPending() override { return false; }
};

WorldInstanceProvider s_provider;

// A struct or the global object has no id: a failed read of a global reports its target as
// noone instead of reading an instance's field out of an object that is none.
int32_t IdOf(const PTObjectBase* object)
{
    if (object == nullptr || object->m_kind != OBJECT_KIND_INSTANCE) return TARGET_NOONE;
    return static_cast<const CInstance*>(object)->m_id;
}

} // namespace

PTObjectBase* InstanceWorld_FirstInstance(PTObjectBase* self, PTObjectBase* other, int32_t target)
{
    switch (target) {
    case TARGET_SELF:
        return self;
    case TARGET_OTHER:
        return other;
    case TARGET_GLOBAL:
        return GlobalObject;
    case TARGET_ALL:
        return Run_Room != nullptr ? Run_Room->m_activeFirst : nullptr;
    case TARGET_NOONE:
        return nullptr;
    default:
        break;
    }
    if (target >= TARGET_FIRST_INSTANCE_ID) return FindInstanceById(target);
    if (target < 0) return nullptr;
    CObject* object = Object_Find(target);
    if (object == nullptr || object->m_familyInstances.Count() == 0) return nullptr;
    return object->m_familyInstances.First();
}

void InstanceWorld_Install()
{
    InstanceProvider_Set(&s_provider);
    InstanceHooks& hooks = Members_InstanceHooks();
    hooks.firstInstance = InstanceWorld_FirstInstance;
    hooks.instanceId = IdOf;
}

void InstanceWorld_Uninstall()
{
    InstanceProvider_Set(nullptr);
    Members_InstanceHooks() = InstanceHooks{};
}
