// The sprite built-ins. A missing sprite gives the getters' -1 and leaves the setters silent;
// misuse a script must fix (a kind an operation does not support, a data-file sprite that must be
// duplicated first) raises.
#include "asset/SpriteBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "asset/AssetLookup.h"
#include "asset/SpriteResidenceBuiltins.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "gfx/Surface.h"
#include "runner/data/format/SpriteFormat.h"
#include "sprite/Bitmap.h"
#include "sprite/BitmapLoader.h"
#include "sprite/CBitmap32.h"
#include "sprite/NineSlice.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteMask.h"
#include "sprite/SpriteRuntime.h"
#include "sprite/SpriteTable.h"
#include "sprite/WritePNG.h"

namespace {

// A silent lookup: a missing sprite gives null and no message, and the caller must test for it.
// SpriteOrLog is the form that also writes to the console.
CSprite* SpriteArgument(const RValue* args, int index = 0)
{
    return Sprite_Get(PTGetInt32(args, index));
}

// An edge truncated toward zero; one that is not a number or beyond an integer is 0 rather than
// an undefined conversion.
double Edge(float value)
{
    // The finite test is needed because a value that is not a number compares false with both
    // bounds and would reach the conversion. Truncation goes toward zero: 3.7 gives 3 and -3.7
    // gives -3, while 3000000000 gives 0.
    if (!std::isfinite(value) || value <= -2147483649.0f || value >= 2147483648.0f) return 0;
    return double(int32_t(value));
}

// A getter with -1 for a missing sprite.
template <double (*Query)(const CSprite&)>
TWL_BUILTIN(F_SpriteQuery)
{
    // The query is a template argument, so each instantiation is an ordinary function that the
    // table can hold. It sees only a sprite that exists. An origin of -1 reads the same as a
    // missing sprite, so scripts that must know should ask sprite_exists.
    const CSprite* sprite = SpriteArgument(args);
    RValue_MakeReal(result, sprite != nullptr ? Query(*sprite) : -1);
}

// A field of the sprite as the getters give it.
template <auto Field>
double Member(const CSprite& s)
{
    return double(s.*Field);
}

// The box sides are floats, so they go through Edge to come out whole; Member would hand a
// fraction to the script.
template <float SpriteBox::*Side>
double BBoxEdge(const CSprite& s)
{
    return Edge(s.m_bbox.*Side);
}

TWL_BUILTIN(F_SpriteExists)
{
    // Answers 0 for a missing sprite, not the -1 the getters give.
    RValue_MakeReal(result, Sprite_Exists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_SpriteGetName)
{
    // The id is passed on without a lookup here, so the answer for a missing sprite is decided by
    // Sprite_GetName.
    RValue_MakeString(result, Sprite_GetName(PTGetInt32(args, 0)));
}

// The sprite, or null after the not-found line.
CSprite* SpriteOrLog(const RValue* args, const char* prefix = "")
{
    // The id is kept apart from the lookup so that the message can name it.
    const int32_t id = PTGetInt32(args, 0);
    CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) g_DebugConsole->Output("%sSprite id %d not found\n", prefix, id);
    return sprite;
}

// Sprites of sequences keep their speed in the sequence; until sequences exist every sprite
// keeps its own.
TWL_BUILTIN(F_SpriteGetSpeed)
{
    RValue_MakeReal(result, -1);
    if (const CSprite* sprite = SpriteOrLog(args)) RValue_MakeReal(result, sprite->m_playbackSpeed);
}

TWL_BUILTIN(F_SpriteGetSpeedType)
{
    RValue_MakeReal(result, -1);
    if (const CSprite* sprite = SpriteOrLog(args)) RValue_MakeReal(result, sprite->m_playbackSpeedType);
}

TWL_BUILTIN(F_SpriteSetSpeed)
{
    CSprite* sprite = SpriteOrLog(args);
    if (sprite == nullptr) return;
    // Speed and speed type are stored together, since the number means something different under
    // another type. A missing sprite changes nothing beyond the console line.
    sprite->m_playbackSpeed = PTGetFloat(args, 1);
    sprite->m_playbackSpeedType = uint32_t(PTGetInt32(args, 2));
}

// Shared by table rows whose calls have no effect here, such as sprite_set_cache_size: the
// arguments are ignored and the script gets 0.
TWL_BUILTIN(F_SpriteZero)
{
    RValue_MakeReal(result, 0);
}

TWL_BUILTIN(F_SpriteSetOffset)
{
    const int32_t id = PTGetInt32(args, 0);
    CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) return;
    sprite->m_originX = PTGetInt32(args, 1);
    sprite->m_originY = PTGetInt32(args, 2);
    // The bounds are brought up to date after both origin values are stored, and the instances are
    // marked last, so whatever is worked out again afterwards starts from the new origin.
    sprite->UpdateBounds();
    Sprite_InvalidateInstanceBBoxes(id);
}

// The box changes only in manual mode, but the instances are marked either way.
TWL_BUILTIN(F_SpriteSetBBox)
{
    const int32_t id = PTGetInt32(args, 0);
    CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) return;
    // The four edges are passed on in argument order, and as floats, so fractions are kept in the
    // sprite; the getters drop them when reading.
    const float box[4] = {PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3), PTGetFloat(args, 4)};
    sprite->SetBBox(box);
    Sprite_InvalidateInstanceBBoxes(id);
}

TWL_BUILTIN(F_SpriteSetBBoxMode)
{
    const int32_t id = PTGetInt32(args, 0);
    CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) return;
    // The mode is set before the instances are marked, as with the offset and the box. Leaving out
    // the marking would let instances keep boxes worked out under the old mode.
    sprite->SetBBoxMode(uint32_t(PTGetInt32(args, 1)));
    Sprite_InvalidateInstanceBBoxes(id);
}

// The tolerance is clamped to a byte before it moves into the alpha byte: a larger one shifted
// left by 24 would overflow.
TWL_BUILTIN(F_SpriteCollisionMask)
{
    CSprite* sprite = SpriteArgument(args);
    // This test comes before the type test, so a sprite without frames returns silently even when
    // its type would raise.
    if (sprite == nullptr || sprite->m_frameCount < 1) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) return PTError("sprite_collision_mask: not supported for vector sprites");
    // Script booleans arrive as numbers, and anything above 0 counts as true: 0.5 is true, while 0
    // and -1 are false.
    const bool separate = PTGetFloat(args, 1) > 0;
    const uint32_t mode = uint32_t(PTGetInt32(args, 2));
    const float box[4] = {PTGetFloat(args, 3), PTGetFloat(args, 4), PTGetFloat(args, 5), PTGetFloat(args, 6)};
    const uint32_t kind = uint32_t(PTGetInt32(args, 7));
    // A tolerance of 16 becomes 0x10000000 after the shift, 300 is clamped to 255 and becomes
    // 0xFF000000, and -5 becomes 0.
    const uint32_t tolerance = uint32_t(std::clamp(PTGetInt32(args, 8), 0, 255));
    // Every kind other than the rectangle counts as precise. The flag has to change together with
    // the masks, or it would describe masks the sprite no longer has.
    sprite->m_precise = kind != SPRITE_MASK_RECTANGLE;
    sprite->GenerateMasks(separate, mode, box, kind, tolerance << 24);
}

// The same settings object every time: one is attached when the sprite has none.
TWL_BUILTIN(F_SpriteGetNineSlice)
{
    RValue_MakeReal(result, -1);
    if (argc != 1) return PTError("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    CSprite* sprite = SpriteOrLog(args);
    if (sprite == nullptr) return;
    // Reading can therefore change the sprite: after the first call m_nineSlice is no longer null.
    // Returning a detached object instead would lose whatever the script then writes into it.
    if (sprite->m_nineSlice == nullptr) sprite->SetNineSlice(new CNineSliceData());
    RValue_MakeObject(result, sprite->m_nineSlice);
}

// Accepts a nine-slice object to attach or -1 to detach; anything else only writes a console line
// and leaves the sprite as it was. The result is -1 in every case, success included.
TWL_BUILTIN(F_SpriteSetNineSlice)
{
    RValue_MakeReal(result, -1);
    if (argc != 2)
        return PTError("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    CSprite* sprite = SpriteOrLog(args);
    if (sprite == nullptr) return;
    const RValue& value = args[1];
    // A struct of another class fails the inner test and falls through to the message below. It is
    // not tried as a number, because the second branch belongs to values that are not structs.
    if (value.Kind() == VALUE_OBJECT) {
        if (CNineSliceData* slice = NineSlice_From(value.AsObject())) return sprite->SetNineSlice(slice);
    } else if (PTGetInt32(args, 1) == -1) {
        return sprite->SetNineSlice(nullptr);
    }
    g_DebugConsole->Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
}

TWL_BUILTIN(F_SpriteNineSliceCreate)
{
    // The new settings belong to no sprite until a script passes them to sprite_set_nineslice.
    RValue_MakeObject(result, new CNineSliceData());
}

TWL_BUILTIN(F_SpriteAdd)
{
    // The script controls the file name, frame count, two flags and the last two integers. The
    // flags written as false are fixed here and cannot be set from a script.
    const int32_t id = Sprite_Add(PTGetString(args, 0), PTGetInt32(args, 1), false, PTGetFloat(args, 2) > 0,
                                  PTGetFloat(args, 3) > 0, false, PTGetInt32(args, 4), PTGetInt32(args, 5), false);
    RValue_MakeReal(result, id);
}

// Has three outcomes: -1 when there is no such sprite, 0 when the replacement failed and 1 when it
// worked. The sprite keeps its id, so existing references to it stay valid.
TWL_BUILTIN(F_SpriteReplace)
{
    RValue_MakeReal(result, -1);
    const int32_t id = PTGetInt32(args, 0);
    if (Sprite_Get(id) == nullptr) return;
    const bool replaced = Sprite_Replace(id, PTGetString(args, 1), PTGetInt32(args, 2), true, PTGetFloat(args, 3) > 0,
                                         PTGetFloat(args, 4) > 0, true, PTGetInt32(args, 5), PTGetInt32(args, 6));
    RValue_MakeReal(result, replaced ? 1 : 0);
}

// The rectangle (arguments first .. first + 4) of a surface as a bitmap; null when the surface
// cannot be read.
std::unique_ptr<IBitmap> SurfaceBitmap(const RValue* args, int first)
{
    // The arguments from first on are the surface, the left and top corner, then width and height.
    // sprite_create_from_surface starts at 0; sprite_add_from_surface starts at 1, because its
    // argument 0 is the sprite.
    const int32_t width = PTGetInt32(args, first + 3);
    const int32_t height = PTGetInt32(args, first + 4);
    uint8_t* pixels = Surface_GetPixels(PTGetInt32(args, first), PTGetInt32(args, first + 1),
                                        PTGetInt32(args, first + 2), width, height);
    if (pixels == nullptr) return nullptr;
    std::unique_ptr<BitmapLoader> loader = BitmapLoader_FromRGBA(pixels, width, height);
    // The bitmap is taken from the loader while the pixels still exist. A null loader gives a null
    // bitmap, which the callers treat like an unreadable surface.
    std::unique_ptr<IBitmap> bitmap = loader ? loader->GetBitmap(0) : nullptr;
    // The pixel block belongs to this function once Surface_GetPixels returns it, so it is
    // released whether or not a bitmap was made.
    MemoryManager::Free(pixels);
    return bitmap;
}

// The new sprite's id whatever follows: an unreadable surface leaves it empty.
TWL_BUILTIN(F_SpriteCreateFromSurface)
{
    const int32_t id = Sprite_CreateEmpty();
    // The id is reported before the surface is read, so the script can still find and delete the
    // sprite when the read fails.
    RValue_MakeReal(result, id);
    std::unique_ptr<IBitmap> bitmap = SurfaceBitmap(args, 0);
    if (!bitmap) return;
    // The flag is used twice: as given, and negated as the last argument, so exactly one of the
    // two is true.
    const bool removeBackground = PTGetFloat(args, 5) > 0;
    Sprite_SetFromBitmap(Sprite_Get(id), bitmap.get(), true, removeBackground, PTGetFloat(args, 6) > 0, false,
                         PTGetInt32(args, 7), PTGetInt32(args, 8), !removeBackground);
}

TWL_BUILTIN(F_SpriteAddFromSurface)
{
    CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP)
        return PTError("sprite_add_from_surface: not supported with vector sprites");
    // Frames without bitmaps mean the pixels are not held in this sprite, so a new frame cannot
    // simply join them. Four frames and no bitmaps are refused, while no frames and no bitmaps
    // pass, which lets a script fill an empty sprite.
    if (sprite->m_bitmaps.empty() && sprite->m_frameCount > 0)
        return PTError("sprite_add_from_surface() requires the destination sprite to have been duplicated");
    std::unique_ptr<IBitmap> bitmap = SurfaceBitmap(args, 1);
    if (!bitmap) return;
    const bool removeBackground = PTGetFloat(args, 6) > 0;
    Sprite_AddFromSurface(sprite, bitmap.get(), removeBackground, PTGetFloat(args, 7) > 0, !removeBackground);
}

TWL_BUILTIN(F_SpriteDuplicate)
{
    RValue_MakeReal(result, -1);
    const int32_t id = PTGetInt32(args, 0);
    const CSprite* sprite = Sprite_Get(id);
    if (sprite == nullptr) return;
    // Each unsupported type has its own test so that the message names it. A missing sprite
    // returned -1 before this without raising.
    if (sprite->m_type == SPRITE_TYPE_VECTOR) return PTError("sprite_duplicate: not supported for vector sprites");
    if (sprite->m_type == SPRITE_TYPE_SKELETON)
        return PTError("sprite_duplicate: not supported for skeleton based sprites");
    // Gives the id of the copy, through which a script can then add frames or make other changes
    // the original refuses.
    RValue_MakeReal(result, Sprite_Duplicate(id));
}

// Assign and merge refuse the same pairs, the destination's kind before the source's.
bool CheckPair(const char* name, const char* verb, const CSprite* destination, const CSprite* source)
{
    // Both pointers are tested first because the loop below reads m_type through each of them.
    if (destination == nullptr || source == nullptr) {
        PTError("Cannot %s to or from non-existing sprite", verb);
        return false;
    }
    const struct {
        const CSprite* sprite;
        uint32_t type;
        const char* text;
    } refusals[] = {
        {destination, SPRITE_TYPE_VECTOR, "not supported for vector sprites - destination sprite is a vector sprite"},
        {source, SPRITE_TYPE_VECTOR, "not supported for vector sprites - source sprite is a vector sprite"},
        {destination, SPRITE_TYPE_SKELETON,
         "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {source, SPRITE_TYPE_SKELETON, "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    // The first matching row decides the message, and the vector rows come before the skeleton
    // rows. With a skeleton destination and a vector source, the first row does not match and the
    // second one does, so the script is told about the source.
    for (const auto& refusal : refusals) {
        if (refusal.sprite->m_type != refusal.type) continue;
        PTError("%s: %s", name, refusal.text);
        return false;
    }
    return true;
}

TWL_BUILTIN(F_SpriteAssign)
{
    const int32_t destination = PTGetInt32(args, 0);
    const int32_t source = PTGetInt32(args, 1);
    // The pointers are looked up only for the check; the assignment itself works on the ids.
    if (!CheckPair("sprite_assign", "assign", Sprite_Get(destination), Sprite_Get(source))) return;
    if (!Sprite_Assign(destination, source)) PTError("Error assigning a sprite.");
}

TWL_BUILTIN(F_SpriteMerge)
{
    CSprite* destination = SpriteArgument(args, 0);
    const CSprite* source = SpriteArgument(args, 1);
    // CheckPair has already raised when it returns false, so the handler only has to leave. After
    // it, both pointers are known not to be null.
    if (!CheckPair("sprite_merge", "merge", destination, source)) return;
    Sprite_Merge(destination, source);
}

TWL_BUILTIN(F_SpriteSetAlphaFromSprite)
{
    CSprite* destination = SpriteArgument(args, 0);
    const CSprite* source = SpriteArgument(args, 1);
    // A missing sprite is ignored here, unlike in sprite_assign and sprite_merge, where CheckPair
    // raises for it.
    if (destination == nullptr || source == nullptr) return;
    if (destination->m_type != SPRITE_TYPE_BITMAP)
        return PTError(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
    if (source->m_type != SPRITE_TYPE_BITMAP)
        return PTError("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive "
                       "transparency from is a vector sprite");
    Sprite_SetAlphaFromSprite(destination, source);
}

// A picture of sprite frames as RGBA words, refused when its bytes would not fit one bitmap (a
// bitmap's block size is 32 bits).
std::optional<std::vector<uint32_t>> Canvas(int64_t width, int64_t height, uint32_t fill)
{
    // The byte count is worked out in 64 bits, so it can be compared before anything is allocated.
    // A picture of 1024 by 1024 needs 4194304 bytes and passes; 65536 by 65536 would need
    // 17179869184 and is refused. Zero or negative sizes are refused as well.
    if (width < 1 || height < 1 || width * height * 4 > int64_t(UINT32_MAX - kDibPixelOffset)) return std::nullopt;
    return std::vector<uint32_t>(size_t(width * height), fill);
}

// The frame's pixels at column left of a canvas whose frames are slotWidth wide: only the rows and
// columns the frame has (frames added from surfaces can be smaller than the sprite).
void CopyFrame(const CBitmap32& frame, std::vector<uint32_t>* canvas, int64_t canvasWidth, int64_t canvasHeight,
               int64_t left, int64_t slotWidth)
{
    // Both limits matter: without the slot width a wide frame would spill into its neighbour, and
    // without the canvas height a tall one would write past the end. Parts the frame does not
    // cover keep the fill colour. The caller must make sure that left plus slotWidth stays within
    // the canvas.
    const int64_t columns = std::min<int64_t>(frame.GetWidth(), slotWidth);
    const int64_t rows = std::min<int64_t>(frame.GetHeight(), canvasHeight);
    // Source and target rows have different lengths, so each is stepped by its own width. In a
    // strip of four 64-pixel frames, row 1 of frame 2 starts at 1 * 256 + 128 = 384.
    for (int64_t y = 0; y < rows; ++y)
        std::copy_n(frame.Pixels() + y * frame.GetWidth(), columns, canvas->data() + y * canvasWidth + left);
}

const CBitmap32* FrameBitmap(const CSprite& sprite, int32_t frame)
{
    const int32_t count = int32_t(sprite.m_bitmaps.size());
    // Without bitmaps there is nothing to return, and the modulo below would divide by zero.
    if (count < 1) return nullptr;
    // Wraps any frame number into range, negative ones too. With 4 bitmaps, 5 gives 1; -1 leaves a
    // remainder of -1, which becomes 3 after adding 4. The second modulo brings results that were
    // already positive back below the count.
    const CBitmap32* bitmap = sprite.m_bitmaps[size_t(((frame % count) + count) % count)].get();
    return bitmap != nullptr && bitmap->IsValid() ? bitmap : nullptr;
}

// The file goes through the save area's write rule (write_png_file), never to a name as given.
TWL_BUILTIN(F_SpriteSave)
{
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) return PTError("sprite_save: not supported for vector sprites");
    const CBitmap32* frame = FrameBitmap(*sprite, PTGetInt32(args, 1));
    // The fill 0 is fully transparent, so a frame smaller than the sprite is saved with an empty
    // margin at the sprite's full size.
    std::optional<std::vector<uint32_t>> canvas = Canvas(sprite->m_width, sprite->m_height, 0);
    // A missing frame and a size that Canvas refuses share one message, and no file is written in
    // either case.
    if (frame == nullptr || !canvas) {
        g_DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    CopyFrame(*frame, &*canvas, sprite->m_width, sprite->m_height, 0, sprite->m_width);
    write_png_file(PTGetString(args, 2), reinterpret_cast<const uint8_t*>(canvas->data()), sprite->m_width,
                   sprite->m_height);
}

// Every frame side by side on opaque black.
TWL_BUILTIN(F_SpriteSaveStrip)
{
    const CSprite* sprite = SpriteArgument(args);
    if (sprite == nullptr) return;
    if (sprite->m_type != SPRITE_TYPE_BITMAP) return PTError("sprite_save_strip: not supported for vector sprites");
    if (sprite->m_frameCount < 1) return;
    // Widened before the multiplication: 60000 pixels times 40000 frames is 2400000000, more than
    // a 32-bit integer holds. Canvas then decides whether the size is acceptable.
    const int64_t width = int64_t(sprite->m_width) * sprite->m_frameCount;
    // The fill has 255 in its top byte, the alpha, and zero in the three colour bytes.
    std::optional<std::vector<uint32_t>> strip = Canvas(width, sprite->m_height, 0xFF000000u);
    if (!strip) {
        g_DebugConsole->Output("sprite_save_strip() failed - the strip is too large\n");
        return;
    }
    for (int32_t f = 0; f < sprite->m_frameCount; ++f) {
        // Frames are not wrapped here as in FrameBitmap. The frame count and the number of bitmaps
        // can differ, and a frame beyond the bitmaps counts as missing instead of repeating an
        // earlier one.
        const CBitmap32* frame = size_t(f) < sprite->m_bitmaps.size() ? sprite->m_bitmaps[size_t(f)].get() : nullptr;
        // One missing frame gives up the whole strip. The file is written only after the loop, so
        // a partly filled strip never reaches the disk.
        if (frame == nullptr || !frame->IsValid()) {
            g_DebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        CopyFrame(*frame, &*strip, width, sprite->m_height, int64_t(f) * sprite->m_width, sprite->m_width);
    }
    // The width fits an int again, because a strip that Canvas accepts has fewer than 2^32 bytes
    // at 4 bytes a pixel, which keeps its width below 2^30.
    write_png_file(PTGetString(args, 1), reinterpret_cast<const uint8_t*>(strip->data()), int(width), sprite->m_height);
}

TWL_BUILTIN(F_SpriteDelete)
{
    RValue_MakeReal(result, -1);
    const int32_t id = PTGetInt32(args, 0);
    // Keeps the two failures apart: -1 for a sprite that does not exist, 0 for one that
    // Sprite_Delete did not remove.
    if (Sprite_Get(id) == nullptr) return;
    RValue_MakeReal(result, Sprite_Delete(id) ? 1 : 0);
}

// The order of the rows matters, since registration cuts the table by position. The third column
// is the number of arguments: sprite_create_from_surface has 9 and its handler reads args[0] to
// args[8]. Several handlers never look at argc, so a row must state at least as many arguments as
// its handler reads.
constexpr BuiltinFunctionRow kSpriteFunctions[] = {
    {"sprite_exists", F_SpriteExists, 1, 0},
    {"sprite_get_name", F_SpriteGetName, 1, 0},
    {"sprite_get_number", F_SpriteQuery<Member<&CSprite::m_frameCount>>, 1, 0},
    {"sprite_get_width", F_SpriteQuery<Member<&CSprite::m_width>>, 1, 0},
    {"sprite_get_height", F_SpriteQuery<Member<&CSprite::m_height>>, 1, 0},
    {"sprite_get_xoffset", F_SpriteQuery<Member<&CSprite::m_originX>>, 1, 0},
    {"sprite_get_yoffset", F_SpriteQuery<Member<&CSprite::m_originY>>, 1, 0},
    {"sprite_get_bbox_mode", F_SpriteQuery<Member<&CSprite::m_bboxMode>>, 1, 0},
    {"sprite_get_bbox_left", F_SpriteQuery<BBoxEdge<&SpriteBox::left>>, 1, 0},
    {"sprite_get_bbox_top", F_SpriteQuery<BBoxEdge<&SpriteBox::top>>, 1, 0},
    {"sprite_get_bbox_right", F_SpriteQuery<BBoxEdge<&SpriteBox::right>>, 1, 0},
    {"sprite_get_bbox_bottom", F_SpriteQuery<BBoxEdge<&SpriteBox::bottom>>, 1, 0},
    // Current runtime only (kSpeedRows).
    {"sprite_set_speed", F_SpriteSetSpeed, 3, 0},
    {"sprite_get_speed_type", F_SpriteGetSpeedType, 1, 0},
    {"sprite_get_speed", F_SpriteGetSpeed, 1, 0},
    {"sprite_get_tpe", F_SpriteZero, 2, 0},
    {"sprite_set_offset", F_SpriteSetOffset, 3, 0},
    {"sprite_set_bbox", F_SpriteSetBBox, 5, 0},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2, 0},
    {"sprite_collision_mask", F_SpriteCollisionMask, 9, 0},
    {"sprite_set_cache_size", F_SpriteZero, 2, 0},
    {"sprite_set_cache_size_ext", F_SpriteZero, 3, 0},
    {"font_set_cache_size", F_SpriteZero, 2, 0},
    {"sprite_add", F_SpriteAdd, 6, 0},
    {"sprite_replace", F_SpriteReplace, 7, 0},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9, 0},
    {"sprite_add_from_surface", F_SpriteAddFromSurface, 8, 0},
    {"sprite_duplicate", F_SpriteDuplicate, 1, 0},
    {"sprite_assign", F_SpriteAssign, 2, 0},
    {"sprite_merge", F_SpriteMerge, 2, 0},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2, 0},
    {"sprite_delete", F_SpriteDelete, 1, 0},
    {"sprite_save", F_SpriteSave, 3, 0},
    {"sprite_save_strip", F_SpriteSaveStrip, 2, 0},
    {"sprite_prefetch", F_SpritePrefetch, 1, 0},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1, 0},
    {"sprite_flush", F_SpriteFlush, 1, 0},
    {"sprite_flush_multi", F_SpriteFlushMulti, 1, 0},
    {"sprite_get_nineslice", F_SpriteGetNineSlice, 1, 0},
    {"sprite_set_nineslice", F_SpriteSetNineSlice, 2, 0},
    {"sprite_nineslice_create", F_SpriteNineSliceCreate, 0, 0},
};
// The position of sprite_set_speed, after the twelve rows 0 to 11. Adding or removing a row above
// it means changing this number, or the wrong functions become conditional.
constexpr size_t kSpeedRows = 12;
// 12 + 3 = 15, the position of sprite_get_tpe. The 3 must match the number of speed rows, which
// have to stay next to each other.
constexpr size_t kAfterSpeedRows = kSpeedRows + 3;

} // namespace

// Adds rows 0 to 11, then the speed rows 12 to 14 only for the current runtime, then everything
// from row 15 on. The functions that are added keep the order of the table in both cases.
void RegisterSpriteFunctions(bool currentRuntime)
{
    Function_AddTable(kSpriteFunctions, kSpeedRows);
    if (currentRuntime) Function_AddTable(kSpriteFunctions + kSpeedRows, kAfterSpeedRows - kSpeedRows);
    Function_AddTable(kSpriteFunctions + kAfterSpeedRows, std::size(kSpriteFunctions) - kAfterSpeedRows);
}
