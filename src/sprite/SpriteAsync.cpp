#include "sprite/SpriteAsync.h"

// No sprite subsystem yet: nothing is loaded, so there is no request to give.
SpriteAsyncRequest* Sprite_NewAsyncSlot(const char*, int, bool, bool, int, int)
{
    return nullptr;
}
