/*
 * Makes and changes sprites while the game runs: from files, downloads, surfaces and other
 * sprites. Image files pass through LoadBytes, Sprite_LoadFromBitmap and LoadStrip, which cuts the
 * frames, and Finish then builds textures, box and masks from them. A URL only reserves a slot and
 * starts a download; Sprite_FinishDownload later sends the bytes down the same path. Freeing a
 * sprite clears its name and index, so code that reloads one in its slot must put both back.
 * Skeleton and vector formats, downloads and instance updates are reached through hook tables.
 */
#include "sprite/SpriteRuntime.h"

#include "core/Console.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "gfx/Surface.h"
#include "lib/DsMap.h"
#include "lib/FileNames.h"
#include "lib/LoadSave.h"
#include "sprite/Bitmap.h"
#include "sprite/BitmapLoader.h"
#include "sprite/CBitmap32.h"
#include "sprite/Qoi.h"
#include "sprite/ReadGIF.h"
#include "sprite/ReadJPEG.h"
#include "sprite/ReadPNG.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteAsync.h"
#include "sprite/SpriteBody.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePageEntry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

std::string NewName(int32_t index)
{
    return "__newsprite" + std::to_string(index);
}

bool IsUrl(const char* source)
{
    return std::strncmp(source, "http://", 7) == 0 || std::strncmp(source, "https://", 8) == 0;
}

// The add's arguments carried until the download completes.
SpriteAsyncRequest* Request(int32_t index, int32_t frames, bool precise, bool removeBackground, bool smooth,
                            bool preload, int32_t originX, int32_t originY)
{
    // The switches are packed into one flags word, which Sprite_FinishDownload unpacks when the
    // data arrives.
    const uint32_t flags = (precise ? kSpriteRequestPrecise : 0) |
                           (removeBackground ? kSpriteRequestRemoveBackground : 0) |
                           (smooth ? kSpriteRequestSmooth : 0) | (preload ? kSpriteRequestPreload : 0);
    return new SpriteAsyncRequest{index, frames, originX, originY, flags};
}

// The file's bytes from the save area, else from beside the game.
bool ReadFile(const char* path, std::vector<uint8_t>* bytes)
{
    int64_t size = 0;
    uint8_t* block = nullptr;
    // The save area is asked first, so a saved file hides a bundled one of the same name. An
    // existing file that can't be read gives false, without falling back to the bundle.
    if (LoadSave_SaveFileExists(path)) {
        block = LoadSave_ReadSaveFile(path, &size);
    } else if (LoadSave_BundleFileExists(path)) {
        block = LoadSave_ReadBundleFile(path, &size);
    }
    if (block == nullptr) return false;
    // The bytes are copied out because the block belongs to MemoryManager and has to be freed
    // through it, which a vector would not do.
    bytes->assign(block, block + size);
    MemoryManager::Free(block);
    return true;
}

// Free forgets the name the slot owns; the sprite stays in its slot.
void FreeKeepingSlot(CSprite* sprite)
{
    const char* name = sprite->m_name;
    const int32_t index = sprite->m_index;
    sprite->Free();
    sprite->m_name = name;
    sprite->m_index = index;
}

// A bitmap as a frame: alpha kept, or opaque (the background made clear when asked).
std::unique_ptr<CBitmap32> Frame(IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha)
{
    return std::make_unique<CBitmap32>(bitmap, removeBackground, smooth, keepAlpha);
}

// The frames, size and settings of a bitmap sprite made, then its pages, box and masks.
void Finish(CSprite* sprite, bool precise, int32_t originX, int32_t originY)
{
    // The order matters: the frames must already be in m_bitmaps, textures are made from them, and
    // the masks come last because ellipses and diamonds are shaped by the box that UpdateBounds
    // has just found.
    sprite->m_bboxMode = 0;
    sprite->m_preload = true;
    sprite->m_precise = precise;
    sprite->m_originX = originX;
    sprite->m_originY = originY;
    sprite->InitTextures();
    sprite->CreateFrameTextures();
    sprite->UpdateBounds();
    sprite->ComputeMasks();
}

// Splits the loader's one image into frames of width / frames columns (the rest dropped).
void LoadStrip(CSprite* sprite, IBitmapLoader& loader, bool removeBackground, bool smooth, int32_t frames,
               bool keepAlpha)
{
    // Fetched before the sprite is freed. If there is no bitmap, the sprite is left freed with
    // only the two settings below stored.
    std::unique_ptr<IBitmap> bitmap = loader.GetBitmap(0);
    sprite->Free();
    sprite->m_transparent = removeBackground;
    sprite->m_smooth = smooth;
    if (!bitmap) {
        g_ErrorConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    const int32_t width = bitmap->GetWidth(), height = bitmap->GetHeight();
    // At most one frame per pixel column: a wider count made frames of no width.
    const int32_t count = std::clamp(frames, 1, std::max(width, 1));
    // When alpha is kept, background removal and smoothing are not applied to the pixels, although
    // the sprite still records both settings.
    const CBitmap32 strip = keepAlpha ? CBitmap32(bitmap.get(), false, false, true)
                                      : CBitmap32(bitmap.get(), removeBackground, smooth, false);
    // The division rounds down: 100 columns in 3 frames gives frames 33 wide starting at 0, 33 and
    // 66, and column 99 is dropped.
    const int32_t frameWidth = width / count;
    sprite->m_frameCount = count;
    sprite->m_width = frameWidth;
    sprite->m_height = height;
    for (int32_t i = 0; i < count; ++i)
        sprite->m_bitmaps.push_back(std::make_unique<CBitmap32>(strip, i * frameWidth, 0, frameWidth, height));
}

// Decodes by the first bytes (JPEG, GIF, PNG) into RGBA and loads it.
bool LoadBytes(CSprite* sprite, const std::vector<uint8_t>& bytes, int32_t frames, bool precise, bool removeBackground,
               bool smooth, int32_t originX, int32_t originY, bool keepAlpha)
{
    // The format is told from the content, so a file with the wrong extension still loads. An
    // unknown format or a failed decode returns false before the sprite is touched, and it keeps
    // what it had.
    const uint8_t* data = bytes.data();
    const uint32_t length = uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX));
    int width = 0, height = 0;
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        uint8_t* pixels = ReadJPEG(data, length, &width, &height);
        if (pixels == nullptr) return false;
        Sprite_LoadFromBitmap(sprite, pixels, width, height, frames, precise, removeBackground, smooth, originX,
                              originY, keepAlpha);
        // Freed only now, because the sprite's frames are made from these pixels during the load.
        ImageData_Free(pixels);
        return true;
    }
    if (length >= 4 && std::memcmp(data, "GIF8", 4) == 0) {
        uint8_t* pixels = ReadGIF(data, length, &width, &height);
        if (pixels == nullptr) return false;
        Sprite_LoadFromBitmap(sprite, pixels, width, height, frames, precise, removeBackground, smooth, originX,
                              originY, keepAlpha);
        ImageData_Free(pixels);
        return true;
    }
    if (length >= 4 && data[0] == 0x89 && std::memcmp(data + 1, "PNG", 3) == 0) {
        uint8_t* pixels = ReadPNG_Decode(data, length, &width, &height, false);
        if (pixels == nullptr) return false;
        Sprite_LoadFromBitmap(sprite, pixels, width, height, frames, precise, removeBackground, smooth, originX,
                              originY, keepAlpha);
        // Pixels from the PNG reader are released through its context, not with ImageData_Free as
        // for JPEG and GIF, so this must wait until the sprite is loaded.
        ReadPNG_FreeContext();
        return true;
    }
    return false;
}

} // namespace

bool Sprite_LoadFromBitmap(CSprite* sprite, const uint8_t* pixels, int32_t width, int32_t height, int32_t frames,
                           bool precise, bool removeBackground, bool smooth, int32_t originX, int32_t originY,
                           bool keepAlpha)
{
    // The loader presents the raw pixels as an image with a single bitmap, so decoded files and
    // pixels from memory share the strip splitting.
    std::unique_ptr<BitmapLoader> loader = BitmapLoader_FromRGBA(pixels, width, height);
    LoadStrip(sprite, *loader, removeBackground, smooth, frames, keepAlpha);
    Finish(sprite, precise, originX, originY);
    return true;
}

bool Sprite_LoadFromFile(CSprite* sprite, const char* path, int32_t frames, bool precise, bool removeBackground,
                         bool smooth, int32_t originX, int32_t originY, bool keepAlpha)
{
    // A skeleton's JSON names its atlas beside it; a JSON that makes no valid skeleton is read as
    // an image (and refused as one).
    const size_t length = std::strlen(path);
    // The length test comes first because path + length - 5 would point before the start of a
    // shorter name. The type and frame count are set only once the hook has accepted the file.
    if (length >= 5 && strcasecmp(path + length - 5, ".json") == 0 && SpriteBody_Hooks().loadSkeletonFile &&
        SpriteBody_Hooks().loadSkeletonFile(sprite, path)) {
        sprite->m_frameCount = 0x7FFFFFFF;
        sprite->m_type = SPRITE_TYPE_SKELETON;
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) return false;
    return LoadBytes(sprite, bytes, frames, precise, removeBackground, smooth, originX, originY, keepAlpha);
}

int32_t Sprite_Add(const char* source, int32_t frames, bool precise, bool removeBackground, bool smooth, bool preload,
                   int32_t originX, int32_t originY, bool placeholder)
{
    if (source == nullptr) return -1;
    // The slot is made at once, so the caller gets a usable index while the data is still on its
    // way. The request carries that index, which is how Sprite_FinishDownload finds the sprite to
    // fill.
    if (IsUrl(source)) {
        const int32_t index = Sprite_CreateEmpty();
        SpriteRuntime_Hooks().startDownload(
            source, Request(index, frames, precise, removeBackground, smooth, preload, originX, originY), placeholder);
        return index;
    }
    if (!LoadSave_SaveFileExists(source) && !LoadSave_BundleFileExists(source)) return -1;
    // Held by a unique_ptr until the load has succeeded: a file that fails to decode deletes the
    // sprite here and uses up no slot.
    auto sprite = std::make_unique<CSprite>();
    if (strcasecmp(FilenameExt(source).c_str(), ".pts") == 0) {
        std::vector<uint8_t> bytes;
        if (!ReadFile(source, &bytes) || !SpriteBody_Hooks().loadVector ||
            !SpriteBody_Hooks().loadVector(sprite.get(), bytes.data(), bytes.size(), originX, originY))
            return -1;
        sprite->m_type = SPRITE_TYPE_VECTOR;
    } else if (!Sprite_LoadFromFile(sprite.get(), source, frames, precise, removeBackground, smooth, originX, originY,
                                    !removeBackground)) {
        return -1;
    }
    // Read before the add, so the name carries the number of slots there were: with 12 slots the
    // sprite becomes "__newsprite12".
    const int32_t index = Sprite_SlotCount();
    return Sprite_Add(sprite.release(), NewName(index).c_str());
}

bool Sprite_Replace(int32_t index, const char* source, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    bool preload, int32_t originX, int32_t originY)
{
    if (index < 0 || index >= Sprite_SlotCount() || source == nullptr) return false;
    if (IsUrl(source)) {
        // An empty slot gets a blank sprite first, because Sprite_FinishDownload gives up when it
        // finds none at the index.
        if (Sprite_Get(index) == nullptr) Sprite_Fill(index, new CSprite());
        SpriteRuntime_Hooks().startDownload(
            source, Request(index, frames, precise, removeBackground, smooth, preload, originX, originY), false);
        // Nothing has been replaced yet, so a started download also answers false.
        return false;
    }
    // Loaded into a separate sprite, so a missing or unreadable file leaves the one in the slot as
    // it was.
    auto loaded = std::make_unique<CSprite>();
    if (!Sprite_LoadFromFile(loaded.get(), source, frames, precise, removeBackground, smooth, originX, originY,
                             !removeBackground))
        return false;
    if (CSprite* sprite = Sprite_Get(index)) {
        // The slot keeps its sprite object, so its index and name stay as they are. A skeleton
        // has no frames to copy: its body moves over.
        if (loaded->m_type == SPRITE_TYPE_SKELETON) {
            // The old content is freed before the new body moves in; done the other way round,
            // Free would act on the body just received.
            FreeKeepingSlot(sprite);
            sprite->m_body = std::move(loaded->m_body);
            sprite->m_type = loaded->m_type;
            sprite->m_frameCount = loaded->m_frameCount;
        } else {
            Sprite_AssignFrom(sprite, loaded.get());
        }
    } else {
        Sprite_Fill(index, loaded.release());
    }
    // The instances' boxes were worked out from the old size, origin and masks, so they must be
    // computed again.
    SpriteRuntime_Hooks().invalidateInstanceBBoxes(index);
    return true;
}

bool Sprite_Assign(int32_t destination, int32_t source)
{
    // The source is checked before an empty destination is filled, so a failed call creates no
    // sprite. Assigning a sprite to itself succeeds and changes nothing.
    const CSprite* from = Sprite_Get(source);
    if (from == nullptr || destination < 0 || destination >= Sprite_SlotCount()) return false;
    if (Sprite_Get(destination) == nullptr) Sprite_Fill(destination, new CSprite());
    Sprite_AssignFrom(Sprite_Get(destination), from);
    return true;
}

int32_t Sprite_CreateEmpty()
{
    const int32_t index = Sprite_SlotCount();
    return Sprite_Add(new CSprite(), NewName(index).c_str());
}

// Copies a bitmap sprite's frames and settings into an existing sprite, which keeps its own name
// and index. Bitmaps are cloned, so later edits to one sprite's pixels don't show in the other.
void Sprite_AssignFrom(CSprite* destination, const CSprite* source)
{
    // A copy onto itself has to stop here, since the next step frees the destination before the
    // source is read.
    if (destination == source || source->m_type != 0) return;
    FreeKeepingSlot(destination);
    destination->m_width = source->m_width;
    destination->m_height = source->m_height;
    destination->m_bbox = source->m_bbox;
    destination->m_transparent = source->m_transparent;
    destination->m_smooth = source->m_smooth;
    destination->m_preload = source->m_preload;
    destination->m_bboxMode = source->m_bboxMode;
    destination->m_precise = source->m_precise;
    destination->m_originX = source->m_originX;
    destination->m_originY = source->m_originY;
    destination->m_frameCount = source->m_frameCount;
    destination->m_boundingRadius = source->m_boundingRadius;
    // A data-file sprite's entries are shared (never owned by the copy).
    if (!source->m_ownsEntries) destination->m_entries = source->m_entries;
    for (const std::unique_ptr<CBitmap32>& bitmap : source->m_bitmaps)
        destination->m_bitmaps.push_back(bitmap ? std::make_unique<CBitmap32>(*bitmap) : nullptr);
    destination->InitTextures();
    // Shared entries already point at the pages that hold the frames, so new textures are made
    // only when the source had entries of its own or none at all.
    if (source->m_ownsEntries || source->m_entries.empty()) destination->CreateFrameTextures();
    // UpdateBounds is not called: the box was copied along with its mode, and the masks are built
    // from that copied box.
    destination->ComputeMasks();
    if (const CNineSliceData* from = source->m_nineSlice) {
        // A copy of its own: editing one sprite's settings never changes the other's.
        auto* slice = new CNineSliceData();
        slice->left = from->left;
        slice->top = from->top;
        slice->right = from->right;
        slice->bottom = from->bottom;
        slice->enabled = from->enabled;
        slice->tileModes = from->tileModes;
        // The cached geometry is not copied, so this makes the first tiled draw build it.
        slice->stale = true;
        destination->SetNineSlice(slice);
    }
}

int32_t Sprite_Duplicate(int32_t index)
{
    const CSprite* source = Sprite_Get(index);
    if (source == nullptr) return -1;
    auto copy = std::make_unique<CSprite>();
    Sprite_AssignFrom(copy.get(), source);
    // A sprite on the data file's pages comes out of the copy without bitmaps. Its frames are read
    // back here, so that functions such as Sprite_Merge, which work on bitmaps, accept the
    // duplicate.
    if (copy->m_bitmaps.empty() && copy->ReadBackFrames()) {
        // The drawn size of frames whose data-file page held them reduced.
        std::vector<TexturePageEntry> kept;
        // The entries are copied by value because the rebuild below replaces them, and their sizes
        // are still needed afterwards. A null entry becomes a default one, which keeps the indices
        // in step.
        for (const TexturePageEntry* entry : copy->m_entries) kept.push_back(entry ? *entry : TexturePageEntry{});
        // Shared entries are only dropped from the list, never deleted, because the source sprite
        // still uses them.
        if (!copy->m_ownsEntries) copy->m_entries.clear();
        copy->InitTextures();
        copy->CreateFrameTextures();
        for (size_t f = 0; f < kept.size() && f < copy->m_entries.size(); ++f) {
            const TexturePageEntry& old = kept[f];
            // A scale below 1 counts as 1: a frame never draws smaller than its bitmap.
            const int16_t scale = old.sourceWidth > 0 ? std::max<int16_t>(int16_t(old.cropWidth / old.sourceWidth), 1)
                                                      : 1;
            // If the old entry drew 64 columns from 32 on the page, scale is 64 / 32 = 2, and a
            // new entry 32 wide is set to draw 64. The width's ratio serves for the height too,
            // and the whole-number division turns 48 / 32 into 1.
            TexturePageEntry* entry = copy->m_entries[f];
            entry->cropWidth = int16_t(entry->cropWidth * scale);
            entry->cropHeight = int16_t(entry->cropHeight * scale);
            entry->originalWidth = entry->cropWidth;
            entry->originalHeight = entry->cropHeight;
        }
    }
    const int32_t added = Sprite_SlotCount();
    return Sprite_Add(copy.release(), NewName(added).c_str());
}

void Sprite_Merge(CSprite* destination, const CSprite* source)
{
    if (destination->m_frameCount == 0) {
        destination->m_width = source->m_width;
        destination->m_height = source->m_height;
    }
    // A frameless destination has no bitmaps either: it too must be a sprite made at run time.
    if (destination->m_bitmaps.empty()) {
        PTError("sprite_merge() requires the destination sprite to have been duplicated");
        return;
    }
    if (source->m_bitmaps.empty()) {
        PTError("sprite_merge() requires the source sprite to have been duplicated");
        return;
    }
    for (const std::unique_ptr<CBitmap32>& bitmap : source->m_bitmaps) {
        // The stretch is done on a clone, so the source keeps its size while the appended frames
        // take the destination's, as a sprite has one width and height for all its frames.
        auto frame = std::make_unique<CBitmap32>(*bitmap);
        frame->Stretch(destination->m_width, destination->m_height);
        destination->m_bitmaps.push_back(std::move(frame));
    }
    // Merging 2 frames into a sprite of 3 gives 5, the new ones being 3 and 4. The count is raised
    // before the textures, box and masks are rebuilt over the longer list.
    destination->m_frameCount += source->m_frameCount;
    destination->InitTextures();
    destination->CreateFrameTextures();
    destination->UpdateBounds();
    destination->ComputeMasks();
}

void Sprite_SetAlphaFromSprite(CSprite* destination, const CSprite* source)
{
    if (source->m_frameCount == 0) return;
    if (destination->m_bitmaps.empty()) {
        PTError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return;
    }
    if (source->m_bitmaps.empty()) {
        PTError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return;
    }
    for (size_t i = 0; i < destination->m_bitmaps.size(); ++i) {
        // The source's frames repeat when it has fewer: 5 destination frames with 2 source frames
        // take 0, 1, 0, 1, 0. The emptiness check above also keeps this from being a remainder by
        // zero.
        const CBitmap32* from = source->m_bitmaps[i % source->m_bitmaps.size()].get();
        if (destination->m_bitmaps[i] && from != nullptr) destination->m_bitmaps[i]->CopyAlphaFrom(from);
    }
    // The changed pixels reach the screen only through new textures. The box and masks are not
    // rebuilt here, so collisions go on using the earlier ones.
    destination->InitTextures();
    destination->CreateFrameTextures();
}

void Sprite_SetFromBitmap(CSprite* sprite, IBitmap* bitmap, bool precise, bool removeBackground, bool smooth,
                          bool preload, int32_t originX, int32_t originY, bool keepAlpha)
{
    // Replaces whatever the sprite held with one frame the size of the bitmap, while its slot's
    // name and index survive.
    FreeKeepingSlot(sprite);
    sprite->m_frameCount = 1;
    sprite->m_width = bitmap->GetWidth();
    sprite->m_height = bitmap->GetHeight();
    sprite->m_transparent = removeBackground;
    sprite->m_smooth = smooth;
    sprite->m_bitmaps.push_back(Frame(bitmap, removeBackground, smooth, keepAlpha));
    Finish(sprite, precise, originX, originY);
    // Set last because Finish turns m_preload on; earlier, the caller's choice would be
    // overwritten.
    sprite->m_preload = preload;
}

bool Sprite_AddFromSurface(CSprite* sprite, IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha)
{
    // Frames on the data file's pages have no bitmaps to join the new one.
    if (size_t(sprite->m_frameCount) != sprite->m_bitmaps.size() || sprite->m_type != 0) return false;
    // The first frame decides the sprite's size; later ones are stretched to it, so a 32 x 32
    // surface added to a 64 x 64 sprite is enlarged.
    if (sprite->m_frameCount == 0) {
        sprite->m_width = bitmap->GetWidth();
        sprite->m_height = bitmap->GetHeight();
    }
    std::unique_ptr<CBitmap32> frame = Frame(bitmap, removeBackground, smooth, keepAlpha);
    frame->Stretch(sprite->m_width, sprite->m_height);
    sprite->m_bitmaps.push_back(std::move(frame));
    sprite->m_frameCount = int32_t(sprite->m_bitmaps.size());
    sprite->InitTextures();
    sprite->CreateFrameTextures();
    sprite->UpdateBounds();
    sprite->ComputeMasks();
    return true;
}

// Draws a filled circle on a temporary surface and makes it the sprite's only frame. Returns the
// index, or -1 when there is no sprite, the surface can't be made or targeted, or its pixels can't
// be read.
int32_t Sprite_SetPlaceholder(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return -1;
    constexpr int32_t kSize = 64;
    const int32_t surface = Surface_Create(kSize, kSize, -1);
    if (surface < 0) return -1;
    if (!Surface_PushTarget(0, surface)) {
        Surface_Free(surface, false);
        return -1;
    }
    // The centre and radius are all 32, so the circle touches the four sides of the 64 x 64
    // surface.
    SpriteRuntime_Hooks().drawFilledCircle(kSize / 2.0f, kSize / 2.0f, kSize / 2.0f);
    uint8_t* pixels = Surface_GetPixels(surface, 0, 0, kSize, kSize);
    if (pixels != nullptr) {
        std::unique_ptr<BitmapLoader> loader = BitmapLoader_FromRGBA(pixels, kSize, kSize);
        std::unique_ptr<IBitmap> bitmap = loader->GetBitmap(0);
        // Alpha is not kept and the background is made clear, so the area around the circle
        // becomes transparent and the precise mask can follow its outline.
        if (bitmap) Sprite_SetFromBitmap(sprite, bitmap.get(), true, true, true, false, 0, 0, false);
        MemoryManager::Free(pixels);
    }
    // The pop has to match the push above on both outcomes of the read, and it comes before the
    // surface is freed so that the current target is never a freed one.
    Surface_PopTarget();
    Surface_Free(surface, false);
    return pixels != nullptr ? index : -1;
}

int32_t Sprite_FinishDownload(const SpriteAsyncRequest& request, const char* url, int32_t httpStatus,
                              const std::vector<uint8_t>& body, bool placeholder, int32_t* asyncLoad)
{
    // A placeholder request without a 200 status shows the circle for now and reports no map:
    // asyncLoad is -1 and the event is still returned.
    if (placeholder && httpStatus != 200) {
        *asyncLoad = -1;
        Sprite_SetPlaceholder(request.index);
        return kSpriteImageLoadedEvent;
    }
    *asyncLoad = CreateDsMap(4, "filename", 0.0, url, "id", double(request.index), nullptr, "http_status",
                             double(httpStatus), nullptr, "status", body.empty() ? -1.0 : 0.0, nullptr);
    // Looked up only after the map is made, so the event reports the result even if the sprite was
    // deleted during the download. A status other than 200 or an empty body leaves the sprite
    // alone.
    CSprite* sprite = Sprite_Get(request.index);
    if (httpStatus != 200 || body.empty() || sprite == nullptr) return kSpriteImageLoadedEvent;
    const bool removeBackground = (request.flags & kSpriteRequestRemoveBackground) != 0;
    // Loading frees the sprite, which forgets the name its slot owns.
    const char* name = sprite->m_name;
    if (!LoadBytes(sprite, body, request.frames, (request.flags & kSpriteRequestPrecise) != 0, removeBackground,
                   (request.flags & kSpriteRequestSmooth) != 0, request.originX, request.originY, !removeBackground))
        g_ErrorConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
    // Put back whether or not the decode worked, since after a failure the sprite still occupies
    // its slot under the same name.
    sprite->m_name = name;
    sprite->m_index = request.index;
    SpriteRuntime_Hooks().invalidateInstanceBBoxes(request.index);
    return kSpriteImageLoadedEvent;
}

SpriteRuntimeHooks& SpriteRuntime_Hooks()
{
    // Built on the first call, so hooks can be installed from another file's static initialisers
    // whatever their order. The reference lets the installer write straight into the one shared
    // table.
    static SpriteRuntimeHooks hooks;
    return hooks;
}
