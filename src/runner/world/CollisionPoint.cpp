#include "runner/world/CollisionPoint.h"

#include "runner/data/Options.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Instance.h"
#include "sprite/SpriteQuery.h"

namespace {

// The margin on the right and bottom edges: a point on the far edge misses by default, and in
// the compatibility mode (whole-pixel boxes with inclusive edges) the next pixel still hits.
float EdgeMargin()
{
    return g_Options.collisionCompatibility ? 1.0f : -0.00001f;
}

} // namespace

bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool /*precise*/)
{
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(instance);
    const float* box = instance->m_bbox;
    const float e = EdgeMargin();
    if (x >= box[2] + e || box[0] > x || y >= box[3] + e || box[1] > y) return false;
    if ((instance->m_instanceFlags & INSTANCE_GONE) != 0) return false;
    SpriteFacts facts;
    const int32_t mask = instance->m_maskIndex >= 0 ? instance->m_maskIndex : instance->m_spriteIndex;
    return SpriteQuery_Get(mask, &facts) && facts.frameCount > 0;
}
