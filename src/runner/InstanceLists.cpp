#include "runner/InstanceLists.h"

#include <vector>

#include "runner/Instance.h"
#include "runner/Room.h"

// The game step will own the full pass (the layer work and the pending-creation list with it);
// until it arrives this is the part that room changes need.

void InstanceLists_Update()
{
    Instance_ApplyObjectChanges();
    if (Run_Room != nullptr) {
        const std::vector<CInstance*> depths = Instance_DepthChanges();
        for (CInstance* instance : depths)
            if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) == 0) Run_Room->ResortInstance(instance);
        Run_ProcessActivations(Run_Room);
    }
    Instance_ClearChangeLists();
}
