// The saved-game record of one instance. The record has no tag or length: a buffer that does
// not hold one is read as whatever its bytes say, and reads past its data give 0.

#include <algorithm>

#include "core/GC.h"
#include "core/RValue.h"
#include "core/VariableMap.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/data/SaveValues.h"

void CInstance::Serialise(IBuffer& buffer)
{
    if ((m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(this);
    Save_WriteS32(buffer, m_id);
    Save_WriteU32(buffer, m_instanceFlags);
    Save_WriteS32(buffer, m_objectIndex);
    Save_WriteS32(buffer, m_spriteIndex);
    for (float value : {m_imageIndex, m_imageSpeed, m_imageXScale, m_imageYScale, m_imageAngle, m_imageAlpha})
        Save_WriteF32(buffer, value);
    Save_WriteU32(buffer, m_imageBlend);
    Save_WriteS32(buffer, m_maskIndex);
    for (float value : {m_depth, m_x, m_y, m_xstart, m_ystart, m_xprevious, m_yprevious, m_direction, m_speed,
                        m_friction, m_gravityDirection, m_gravity, m_hspeed, m_vspeed})
        Save_WriteF32(buffer, value);
    // Left, right, top, bottom: not the order the instance keeps them in.
    for (int side : {0, 2, 1, 3}) Save_WriteF32(buffer, m_bbox[side]);
    Save_WriteS32(buffer, (m_instanceFlags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    for (int32_t alarm : m_alarm) Save_WriteS32(buffer, alarm);
    Save_WriteS32(buffer, m_path ? 1 : 0);
    if (m_path) {
        const PathAndTimeline& path = *m_path;
        Save_WriteS32(buffer, path.pathIndex);
        for (float value :
             {path.pathPosition, path.pathPositionPrevious, path.pathSpeed, path.pathScale, path.pathOrientation})
            Save_WriteF32(buffer, value);
        Save_WriteS32(buffer, path.pathEndAction);
        Save_WriteF32(buffer, path.pathXOrigin);
        Save_WriteF32(buffer, path.pathYOrigin);
        Save_WriteS32(buffer, path.timelineIndex);
        Save_WriteF32(buffer, path.timelinePrevious);
        Save_WriteF32(buffer, path.timelinePosition);
        Save_WriteF32(buffer, path.timelineSpeed);
    }
    Save_WriteS32(buffer, m_layer);
    int32_t count = 0;
    VariableMap_ForEach(m_variables, [&count](int32_t, RValue*) { ++count; });
    Save_WriteS32(buffer, count);
    VariableMap_ForEach(m_variables, [&buffer](int32_t id, RValue* value) {
        Save_WriteS32(buffer, id);
        RValue_WriteToBuffer(value, &buffer);
    });
}

void CInstance::Deserialise(IBuffer& buffer, bool joinObjectLists)
{
    m_id = Save_ReadS32(buffer);
    const uint32_t flags = Save_ReadU32(buffer);
    m_instanceFlags = (flags & ~INSTANCE_ON_LAYER) | (m_instanceFlags & INSTANCE_ON_LAYER);
    const int32_t objectIndex = Save_ReadS32(buffer);
    SetObjectIndex(objectIndex, joinObjectLists && (flags & INSTANCE_DEACTIVATED) == 0);
    m_instanceFlags = (flags & ~INSTANCE_ON_LAYER) | (m_instanceFlags & INSTANCE_ON_LAYER);
    if ((m_instanceFlags & INSTANCE_DESTROYED) != 0) Room_NoteDestroyed();
    m_lastFrameCount = -1.0f;
    m_spriteIndex = Save_ReadS32(buffer);
    for (float* value : {&m_imageIndex, &m_imageSpeed, &m_imageXScale, &m_imageYScale, &m_imageAngle, &m_imageAlpha})
        *value = Save_ReadF32(buffer);
    m_imageBlend = Save_ReadU32(buffer);
    m_maskIndex = Save_ReadS32(buffer);
    for (float* value : {&m_depth, &m_x, &m_y, &m_xstart, &m_ystart, &m_xprevious, &m_yprevious, &m_direction, &m_speed,
                         &m_friction, &m_gravityDirection, &m_gravity, &m_hspeed, &m_vspeed})
        *value = Save_ReadF32(buffer);
    for (int side : {0, 2, 1, 3}) m_bbox[side] = Save_ReadF32(buffer);
    SetFlag(INSTANCE_PERSISTENT, Save_ReadS32(buffer) != 0);
    for (int32_t& alarm : m_alarm) alarm = Save_ReadS32(buffer);
    if (Save_ReadS32(buffer) != 0) {
        PathAndTimeline& path = PathRecord();
        path.pathIndex = Save_ReadS32(buffer);
        path.pathPosition = std::clamp(Save_ReadF32(buffer), 0.0f, 1.0f);
        path.pathPositionPrevious = std::clamp(Save_ReadF32(buffer), 0.0f, 1.0f);
        path.pathSpeed = Save_ReadF32(buffer);
        path.pathScale = Save_ReadF32(buffer);
        path.pathOrientation = Save_ReadF32(buffer);
        path.pathEndAction = Save_ReadS32(buffer);
        path.pathXOrigin = Save_ReadF32(buffer);
        path.pathYOrigin = Save_ReadF32(buffer);
        path.timelineIndex = Save_ReadS32(buffer);
        path.timelinePrevious = Save_ReadF32(buffer);
        path.timelinePosition = Save_ReadF32(buffer);
        path.timelineSpeed = Save_ReadF32(buffer);
    }
    m_layer = Save_ReadS32(buffer);
    const int32_t count = Save_ReadCount(buffer, 4);
    for (int32_t i = 0; i < count && !Save_ReadFailed(); ++i) {
        const int32_t id = Save_ReadS32(buffer);
        // Read aside first: the reader overwrites without releasing, and a damaged record may
        // name one member twice.
        RValue value;
        RValue_MakeUndefined(&value);
        RValue_ReadFromBuffer(&value, &buffer);
        GCParentScope parent(this);
        RValue_Assign(GetOrCreateSlot(id), &value);
        RValue_Free(&value);
    }
}
