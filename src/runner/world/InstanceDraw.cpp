// An instance's default drawing through its sprite.
#include "runner/world/InstanceDraw.h"

#include "runner/world/Instance.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteInstanceView.h"
#include "sprite/SpriteTable.h"

// A snapshot of values: moving or rescaling the instance afterwards does not change the view, but
// its instance pointer refers to the live object, so the view must not outlive it.
SpriteInstanceView Instance_SpriteView(CInstance* instance)
{
    SpriteInstanceView view;
    view.instance = instance;
    view.imageIndex = instance->GetImageIndex();
    view.x = instance->m_x;
    view.y = instance->m_y;
    view.xscale = instance->m_imageXScale;
    view.yscale = instance->m_imageYScale;
    view.angle = instance->m_imageAngle;
    view.colour = instance->m_imageBlend;
    view.alpha = instance->m_imageAlpha;
    return view;
}

void Instance_DrawDefault(CInstance* instance)
{
    if (instance == nullptr) return;
    const CSprite* sprite = Sprite_Get(instance->m_spriteIndex);
    if (sprite == nullptr) return;
    // Set up only after both null checks, so an instance without a sprite never becomes the
    // current one; it lasts until the function returns and so covers the draw call.
    const CurrentInstanceScope current(instance);
    const SpriteInstanceView view = Instance_SpriteView(instance);
    if ((instance->m_instanceFlags & INSTANCE_UNTRANSFORMED) != 0)
        sprite->DrawSimpleForInstance(view);
    else
        sprite->DrawForInstance(view);
}
