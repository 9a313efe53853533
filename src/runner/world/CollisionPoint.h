#pragma once
// The point test of instances, as far as collisions are built: the bounding box and the mask
// sprite's presence. Precise masks, rotated boxes and skeletons arrive with collisions; until
// then a sprite's frame box stands for its mask.

class CInstance;

// True when the room point touches the instance: inside its bounding box (right and bottom
// edges open by a hair, or closed and one pixel wider in the collision-compatibility mode), the
// instance alive, with a mask sprite that has frames. precise is kept for the mask test.
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);
