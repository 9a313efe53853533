#pragma once
// Asynchronous sprite slots: a slot made now whose sprite arrives later (an extension's sprite
// add, a download), with the request that carries the add's arguments until then.

#include <cstdint>

// The request flags: precise, remove background, smooth, preload.
constexpr uint32_t kSpriteRequestPrecise = 0x1;
constexpr uint32_t kSpriteRequestRemoveBackground = 0x2;
constexpr uint32_t kSpriteRequestSmooth = 0x4;
constexpr uint32_t kSpriteRequestPreload = 0x8;

struct SpriteAsyncRequest {
    int32_t index = -1;
    int32_t frames = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    uint32_t flags = 0;
};

// Appends a slot named "__newsprite<index>" holding an empty sprite, writes its index (when
// index is not null) and gives the request, owned by the caller until Sprite_FreeAsyncRequest.
SpriteAsyncRequest* Sprite_NewAsyncSlot(int32_t* index, int32_t originX, int32_t originY, int32_t frames,
                                        uint32_t flags);
void Sprite_FreeAsyncRequest(SpriteAsyncRequest* request);
