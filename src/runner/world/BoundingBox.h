#pragma once
// The bounding box of an instance, recomputed when it is read while marked dirty. The exact
// box (masks, rotation, rounding modes) arrives with collisions; until then an instance without
// a sprite has a point box at its position and one with a sprite the box of its scaled frame
// about the origin.

class CInstance;

// Recomputes the box, clears the dirty mark and tells the spatial index.
void BoundingBox_Compute(CInstance* instance);
