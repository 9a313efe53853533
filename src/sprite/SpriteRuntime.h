#pragma once
// Sprites made while the game runs: added from image files in the save area or beside the game
// (PNG, GIF, JPEG, by their first bytes; a strip split into frames) or downloaded, replaced,
// copied from other sprites, made from bitmaps (surfaces), merged and given another sprite's
// alpha. Their frames are bitmaps with pages of their own. New slots are named
// "__newsprite<index>". Main thread only.

#include <cstdint>
#include <vector>

#include "core/Hook.h"

class CSprite;
class IBitmap;
struct SpriteAsyncRequest;

// The asynchronous event a finished download raises ("Image Loaded").
constexpr int32_t kSpriteImageLoadedEvent = 60;

// What sprites made at run time ask of the folders above (filled by the shell's wiring).
struct SpriteRuntimeHooks {
    // Instances showing the sprite work their boxes out again (a replaced sprite's frames differ).
    Required<void(int32_t sprite)> invalidateInstanceBBoxes;
    // A filled circle in the current drawing colour on the current target (the placeholder).
    Required<void(float x, float y, float radius)> drawFilledCircle;
    // Starts fetching url; its completion calls Sprite_FinishDownload with the request, which the
    // download owns from here on (freed at once when nothing starts). The request's id, or -1.
    Required<int32_t(const char* url, SpriteAsyncRequest* request, bool placeholder)> startDownload;
    TWL_HOOK_FIELDS(invalidateInstanceBBoxes, drawFilledCircle, startDownload)
};
SpriteRuntimeHooks& SpriteRuntime_Hooks();

// A file's sprite in a new slot; -1 (and no slot) for a file found in neither place or that
// does not decode. A name starting "http://" or "https://" (case-sensitive) is a download: a new
// slot holding an empty sprite until it completes (a placeholder disc when it fails, if asked).
int32_t Sprite_Add(const char* source, int32_t frames, bool precise, bool removeBackground, bool smooth, bool preload,
                   int32_t originX, int32_t originY, bool placeholder);
// The file's sprite in place of the slot's, keeping its index and name (an empty slot gets a new
// sprite), and the boxes of instances showing it marked; false for an index out of range or a
// file that cannot be loaded, and for a URL, whose sprite arrives when its download completes.
bool Sprite_Replace(int32_t index, const char* source, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    bool preload, int32_t originX, int32_t originY);
// A copy of the sprite in a new slot, its frames as bitmaps (read back from the data file's
// pages and drawn at their original size); -1 for an index out of range or an empty slot.
int32_t Sprite_Duplicate(int32_t index);
// An empty sprite in a new slot.
int32_t Sprite_CreateEmpty();
// Slot source's sprite copied into slot destination (an empty one gets a new sprite); false for
// an index out of range or an empty source slot.
bool Sprite_Assign(int32_t destination, int32_t source);
// The slot's sprite becomes a 64 x 64 disc in the current drawing colour; the index, or -1 when
// no surface can be drawn on (or the slot is empty).
int32_t Sprite_SetPlaceholder(int32_t index);
// The source's frames and settings copied into destination (a bitmap sprite's frames copied, a
// data-file sprite's entries shared, nine-slice settings as a fresh copy); nothing for a source
// that is not a plain sprite.
void Sprite_AssignFrom(CSprite* destination, const CSprite* source);
// Appends the source's frames, stretched to the destination's size; both need bitmaps (a
// runtime error otherwise).
void Sprite_Merge(CSprite* destination, const CSprite* source);
// A one-frame sprite made from the bitmap (its size, box mode 0), replacing what it held.
void Sprite_SetFromBitmap(CSprite* sprite, IBitmap* bitmap, bool precise, bool removeBackground, bool smooth,
                          bool preload, int32_t originX, int32_t originY, bool keepAlpha);
// Appends the bitmap as a frame, stretched to the sprite's size (a sprite without frames takes
// the bitmap's); false, changing nothing, for a sprite whose frames are not all bitmaps.
bool Sprite_AddFromSurface(CSprite* sprite, IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);
// Each frame takes the alpha of the source's frame (wrapped); both need bitmaps.
void Sprite_SetAlphaFromSprite(CSprite* destination, const CSprite* source);

// A download's end: the result map (-1 when a placeholder is drawn for a failed one) and the
// event to raise. A body with status 200 fills the request's slot when it decodes.
int32_t Sprite_FinishDownload(const SpriteAsyncRequest& request, const char* url, int32_t httpStatus,
                              const std::vector<uint8_t>& body, bool placeholder, int32_t* asyncLoad);

// The loaders: the file's bytes (save area first, then beside the game) by their first bytes;
// decoded pixels as one frame or a strip of frames (at most one frame per pixel column).
bool Sprite_LoadFromFile(CSprite* sprite, const char* path, int32_t frames, bool precise, bool removeBackground,
                         bool smooth, int32_t originX, int32_t originY, bool keepAlpha);
bool Sprite_LoadFromBitmap(CSprite* sprite, const uint8_t* pixels, int32_t width, int32_t height, int32_t frames,
                           bool precise, bool removeBackground, bool smooth, int32_t originX, int32_t originY,
                           bool keepAlpha);
