/*
 * Keeps a sprite's nine-slice settings alive under the generational collector through a proxy that
 * marks them, and deletes them by hand otherwise.
 */
#include "sprite/SpriteGCProxy.h"

#include "core/GC.h"
#include "core/GCMark.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "sprite/Sprite.h"

Sprite_GCProxy::Sprite_GCProxy(CSprite* sprite) : m_sprite(sprite)
{}

bool Sprite_GCProxy::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!PTObjectBase::Mark(bitmap, capacity)) return false;
    if (m_sprite != nullptr && m_sprite->m_nineSlice != nullptr) GC_MarkObject(m_sprite->m_nineSlice, false, this);
    return true;
}

void CSprite::SetNineSlice(CNineSliceData* slice)
{
    if (!ObjectTable_Birth().generational) {
        // Without generations the sprite owns its slice; setting the same one again must not free
        // it.
        if (m_nineSlice != nullptr && m_nineSlice != slice) delete m_nineSlice;
        m_nineSlice = slice;
        return;
    }
    m_nineSlice = slice;
    if (slice != nullptr) {
        if (m_nineSliceProxy == nullptr) m_nineSliceProxy = new Sprite_GCProxy(this);
        GCWriteBarrier(m_nineSliceProxy, slice);
    } else if (m_nineSliceProxy != nullptr) {
        // The collector reclaims both once nothing else holds them.
        m_nineSliceProxy->m_sprite = nullptr;
        // The link is cut first, so a later Mark of the proxy no longer reaches the sprite.
        ObjectContainer_Remove(m_nineSliceProxy);
        m_nineSliceProxy = nullptr;
    }
}
