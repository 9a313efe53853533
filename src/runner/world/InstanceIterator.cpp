/*
 * Walks the instances a target number stands for, one at a time. Init picks the kind of walk and
 * places the first result, and Next steps the cursor of the running stage. For an object target
 * both hand over to SettleObjectStage, which searches on from the saved cursors and changes stage
 * when a source runs out. The sources are read live, not copied, so the current instance must stay
 * readable until Next has moved past it.
 */
#include "runner/world/InstanceIterator.h"

#include "core/InstanceProvider.h"
#include "core/ObjectBase.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"

void InstanceIterator::Init(int32_t target, PTObjectBase* self, PTObjectBase* other, bool includeDeactivated)
{
    m_target = target;
    m_includeDeactivated = includeDeactivated;
    m_object = nullptr;
    m_current = nullptr;
    m_position = 0;
    m_stage = DONE;
    switch (target) {
    case TARGET_SELF:
        m_current = self;
        m_stage = SINGLE;
        return;
    case TARGET_OTHER:
        m_current = other;
        m_stage = SINGLE;
        return;
    case TARGET_GLOBAL:
        m_current = GlobalObject;
        m_stage = SINGLE;
        return;
    case TARGET_ALL:
        // Only the active list is walked here; includeDeactivated has an effect for object targets
        // alone.
        m_roomInstance = Run_Room != nullptr ? Run_Room->m_activeFirst : nullptr;
        m_current = m_roomInstance;
        m_stage = ROOM;
        return;
    default:
        break;
    }
    // From this bound up the number is an instance id, below it an object index; an id without an
    // instance leaves the walk empty at once.
    if (target >= TARGET_FIRST_INSTANCE_ID) {
        m_current = FindInstanceById(target);
        m_stage = SINGLE;
        return;
    }
    m_object = Object_Find(target);
    // The DONE set above still stands, so Get gives null and Next does nothing.
    if (m_object == nullptr) return;
    m_stage = FAMILY;
    m_node = 0;
    SettleObjectStage();
}

bool InstanceIterator::InFamily(const CInstance* instance) const
{
    for (const CObject* object : Object_Chain(instance->m_object))
        if (object->m_index == m_target) return true;
    return false;
}

// Moves forward from the current position to the first instance the stages yield.
void InstanceIterator::SettleObjectStage()
{
    m_current = nullptr;
    for (;;) {
        switch (m_stage) {
        case FAMILY:
            for (; m_node < m_object->m_familyInstances.SlotCount(); ++m_node) {
                if (CInstance* instance = m_object->m_familyInstances.Slot(m_node)) {
                    m_current = instance;
                    return;
                }
            }
            m_stage = OBJECT_CHANGES;
            m_position = 0;
            break;
        case OBJECT_CHANGES: {
            // Fetched anew and walked by index: code run between two Next calls may queue another
            // instance, which can move the vector's storage but leaves the index valid.
            const auto& changes = Instance_ObjectChanges();
            for (; m_position < int32_t(changes.size()); ++m_position) {
                if (InFamily(changes[size_t(m_position)])) {
                    m_current = changes[size_t(m_position)];
                    return;
                }
            }
            m_stage = ACTIVATION_CHANGES;
            m_position = 0;
            break;
        }
        case ACTIVATION_CHANGES: {
            const auto& changes = Instance_ActivationChanges();
            for (; m_position < int32_t(changes.size()); ++m_position) {
                CInstance* instance = changes[size_t(m_position)];
                if ((instance->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0 && InFamily(instance)) {
                    m_current = instance;
                    return;
                }
            }
            m_stage = m_includeDeactivated ? DEACTIVATED : DONE;
            // Loaded once, on entering the stage; later calls resume from the saved node instead
            // of the head.
            m_deactivatedInstance = Run_Room != nullptr ? Run_Room->m_deactivatedFirst : nullptr;
            break;
        }
        case DEACTIVATED:
            for (; m_deactivatedInstance != nullptr; m_deactivatedInstance = m_deactivatedInstance->m_roomNext) {
                if (InFamily(m_deactivatedInstance)) {
                    m_current = m_deactivatedInstance;
                    return;
                }
            }
            m_stage = DONE;
            break;
        default:
            return;
        }
    }
}

void InstanceIterator::Next()
{
    switch (m_stage) {
    case SINGLE:
        m_current = nullptr;
        m_stage = DONE;
        return;
    case ROOM:
        m_roomInstance = m_roomInstance != nullptr ? m_roomInstance->m_roomNext : nullptr;
        m_current = m_roomInstance;
        return;
    case FAMILY:
        // Without this step SettleObjectStage would settle on the same slot again.
        ++m_node;
        break;
    case OBJECT_CHANGES:
    case ACTIVATION_CHANGES:
        ++m_position;
        break;
    case DEACTIVATED:
        m_deactivatedInstance = m_deactivatedInstance->m_roomNext;
        break;
    default:
        return;
    }
    SettleObjectStage();
}
