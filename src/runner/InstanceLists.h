#pragma once
// Bringing the current room's instance lists up to date after events changed objects, depths
// and activation: what the game step does between its stages, and room changes between theirs.

// Applies queued changes of object, re-sorts instances whose depth changed and moves instances
// between the active and deactivated lists; the change lists end empty.
void InstanceLists_Update();
