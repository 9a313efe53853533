/*
 * Reserves a sprite slot ahead of its content and pairs it with a heap-allocated request.
 */
#include "sprite/SpriteAsync.h"

#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

#include <string>

SpriteAsyncRequest* Sprite_NewAsyncSlot(int32_t* index, int32_t originX, int32_t originY, int32_t frames,
                                        uint32_t flags)
{
    // Read before the add, while the count still equals the index about to be appended.
    const int32_t slot = Sprite_SlotCount();
    Sprite_Add(new CSprite(), ("__newsprite" + std::to_string(slot)).c_str());
    if (index != nullptr) *index = slot;
    return new SpriteAsyncRequest{slot, frames, originX, originY, flags};
}

void Sprite_FreeAsyncRequest(SpriteAsyncRequest* request)
{
    delete request;
}
