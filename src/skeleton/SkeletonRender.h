#pragma once
// Skeleton rendering through the vertex batch: each region and mesh attachment of a posed
// skeleton as textured triangles, clipped while a clipping attachment is active, the slot's
// blend mode applied when skeleton blend modes are on.

#include <cstdint>

class CSkeletonSprite;
class SkSkeleton;

// colour 0xBBGGRR; alpha 0 to 1.
void SkeletonRender_Render(const CSkeletonSprite& sprite, SkSkeleton& skeleton, uint32_t colour, float alpha);
// Blend modes off, the tint cache forgotten (the end of a run).
void SkeletonRender_Reset();
