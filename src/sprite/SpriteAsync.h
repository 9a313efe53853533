#pragma once
// Asynchronous sprite slots: what the runner asks of the sprite subsystem when an extension
// adds a sprite. Until that subsystem arrives no slot is made and no request record exists.

struct SpriteAsyncRequest;

// Appends a sprite slot for the sprite-add arguments and gives its asynchronous request record;
// null when no slot was made.
SpriteAsyncRequest* Sprite_NewAsyncSlot(const char* fileName, int imageCount, bool removeBackground, bool smooth,
                                        int xOrigin, int yOrigin);
