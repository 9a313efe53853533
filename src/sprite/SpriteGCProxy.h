#pragma once
// Sprite_GCProxy: the collected object through which the collector sees a sprite's nine-slice
// settings while it runs generations.

#include "core/GCProxy.h"
#include "core/ObjectBase.h"

class CSprite;

class Sprite_GCProxy : public GCProxy {
public:
    // Registered in the object table and held by the root container.
    explicit Sprite_GCProxy(CSprite* sprite);

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // Null once the sprite has let go.
    CSprite* m_sprite;
};
