#pragma once
// The spatial index's entry points that instances call whenever their bounding box may have
// changed or they stop taking part in collisions. The index itself arrives with collisions;
// until then no instance is in it and these calls have nothing to update.

class CInstance;

// The instance's box may have changed.
void SpatialIndex_Touch(CInstance* instance);
void SpatialIndex_Remove(CInstance* instance);
// The switch that keeps every instance in the index, solid or not.
bool SpatialIndex_AllInstances();
// The collision-event pass of the step (rooms without a physics world); with no index there is
// nothing to find.
void Collision_ProcessEvents();
