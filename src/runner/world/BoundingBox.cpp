#include "runner/world/BoundingBox.h"

#include <algorithm>

#include "runner/world/Instance.h"
#include "runner/world/SpatialIndex.h"
#include "sprite/SpriteQuery.h"

void BoundingBox_Compute(CInstance* instance)
{
    SpriteFacts facts;
    const int32_t sprite = instance->m_maskIndex >= 0 ? instance->m_maskIndex : instance->m_spriteIndex;
    if (!SpriteQuery_Get(sprite, &facts)) {
        std::fill(std::begin(instance->m_bbox), std::end(instance->m_bbox), 0.0f);
        instance->m_bbox[0] = instance->m_bbox[2] = instance->m_x;
        instance->m_bbox[1] = instance->m_bbox[3] = instance->m_y;
    } else {
        const float left = instance->m_x - float(facts.xorigin) * instance->m_imageXScale;
        const float right = left + float(facts.width) * instance->m_imageXScale;
        const float top = instance->m_y - float(facts.yorigin) * instance->m_imageYScale;
        const float bottom = top + float(facts.height) * instance->m_imageYScale;
        instance->m_bbox[0] = std::min(left, right);
        instance->m_bbox[1] = std::min(top, bottom);
        instance->m_bbox[2] = std::max(left, right);
        instance->m_bbox[3] = std::max(top, bottom);
    }
    instance->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    SpatialIndex_Touch(instance);
}
