#include "runner/world/SpatialIndex.h"

#include "runner/world/Instance.h"

void SpatialIndex_Touch(CInstance*)
{}

void SpatialIndex_Remove(CInstance* instance)
{
    instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
}

bool SpatialIndex_AllInstances()
{
    return false;
}

void Collision_ProcessEvents()
{}
