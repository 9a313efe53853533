/*
 * Keeps the one installed provider and answers queries about instances through it, dropping
 * inactive ones by their flags; with none installed, lookups give null and walks visit nothing.
 */
#include "core/InstanceProvider.h"

namespace {

// Borrowed: replacing or clearing it deletes nothing, so the installer keeps ownership.
IInstanceProvider* s_provider = nullptr;

} // namespace

void InstanceProvider_Set(IInstanceProvider* provider)
{
    s_provider = provider;
}

IInstanceProvider* InstanceProvider_Get()
{
    return s_provider;
}

bool IInstanceProvider::CollectActive(int32_t objectIndex, std::vector<PTObjectBase*>& into)
{
    // True with nothing appended means the object exists but has no active instance.
    if (!ObjectExists(objectIndex)) return false;
    ForEach(InstanceList::Object, objectIndex, [&](PTObjectBase* instance) {
        if (instance && Instance_FlagsActive(Flags(instance))) into.push_back(instance);
        return true;
    });
    return true;
}

bool Instance_IsActive(const PTObjectBase* instance)
{
    return s_provider && instance && Instance_FlagsActive(s_provider->Flags(instance));
}

void Instances_ForEachActive(InstanceVisitor visit)
{
    if (!s_provider) return;
    // An inactive instance yields true without reaching visit, so it is skipped rather than ending
    // the walk.
    s_provider->ForEach(InstanceList::Room, -1,
                        [&](PTObjectBase* instance) { return !Instance_IsActive(instance) || visit(instance); });
}

PTObjectBase* Instances_FirstOfObject(int32_t objectIndex)
{
    if (!s_provider) return nullptr;
    PTObjectBase* found = nullptr;
    auto takeFirstActive = [&](PTObjectBase* instance) {
        if (Instance_IsActive(instance)) found = instance;
        // Stops at the first hit; going on would let a later active instance overwrite it.
        return found == nullptr;
    };
    s_provider->ForEach(InstanceList::Object, objectIndex, takeFirstActive);
    // Instances made or woken in this stage are not on the object's list yet.
    auto takeFirstPending = [&](PTObjectBase* instance) {
        // The pending walks pass no object index (-1), so ancestry is tested here.
        if (Instance_IsActive(instance) &&
            s_provider->IsOrDescendsFrom(s_provider->ObjectIndexOf(instance), objectIndex))
            found = instance;
        return found == nullptr;
    };
    if (!found) s_provider->ForEach(InstanceList::PendingCreated, -1, takeFirstPending);
    if (!found) s_provider->ForEach(InstanceList::PendingActivated, -1, takeFirstPending);
    return found;
}

PTObjectBase* Instances_FindById(int32_t id, uint32_t rejectMask)
{
    if (!s_provider) return nullptr;
    PTObjectBase* instance = s_provider->FindById(id);
    // With mask 0x100001, flags 0x2 still pass, though Instance_IsActive (0x100003) rejects them.
    return instance && (s_provider->Flags(instance) & rejectMask) == 0 ? instance : nullptr;
}
