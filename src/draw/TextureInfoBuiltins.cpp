// Sprite, texture and tileset information for scripts. A texture value from a script is a page
// id or the address of a page entry; only values the page module confirms are read, so a stale
// or made-up number gives the no-entry answers instead of a read through a wild pointer.
#include "draw/TextureInfoBuiltins.h"

#include <algorithm>
#include <string>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "draw/SpriteDrawBuiltins.h"
#include "runner/world/Instance.h"
#include "skeleton/SkData.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Background.h"
#include "sprite/Image.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

// These two values of m_type are the ones sprite_get_uvs and sprite_get_texture refuse. Type 0 is
// the one whose page entries sprite_get_info lists as frames.
constexpr uint32_t kVectorSprite = 1;
constexpr uint32_t kSkeletonSprite = 2;

const char kNoSprite[] = "Trying to get texture from non-existing sprite.";
const char kNoBackground[] = "Trying to get texture from non-existing background.";

void Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

// Texture values travel as pointer-kind values, page ids and entries alike.
void TextureResult(RValue* result, int64_t value)
{
    RValue_MakePtr(result, reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

// The value stays 64 bits wide because it may be an address, which a 32-bit read would cut short.
int64_t TextureArgument(const RValue* args, int index)
{
    return PTGetPtrOrInt(args, index);
}

// A fresh plain struct, held by value (the caller's result or a member about to be added).
PTObjectBase* NewStruct(RValue* holder)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    RValue_MakeObject(holder, object);
    // The holder carries the object from here on; the returned pointer only serves to fill it in,
    // so it should not be kept beyond the holder's own life.
    return object;
}

// Adds the member and lets go of the local value.
void AddMember(PTObjectBase* object, const char* name, RValue* value)
{
    object->AddValue(name, value, 0);
    RValue_Free(value);
}

// An array member filled element by element; no elements store the real 0.
template <typename Fill>
void AddList(PTObjectBase* object, const char* name, size_t count, Fill fill)
{
    RValue list;
    // A script sees a number here and not an empty array, so it has to test the member before
    // indexing it.
    if (count == 0) {
        RValue_MakeReal(&list, 0);
    } else {
        RValue_MakeArray(&list, Array_Create());
        for (size_t i = 0; i < count; ++i) {
            RValue element;
            // Each call gets a new, unset value and has to set it on every path. The local value
            // is released after the push, so nothing carries over from one element to the next.
            fill(i, &element);
            ArrayObject_Push(list.AsArray(), &element);
            RValue_Free(&element);
        }
    }
    AddMember(object, name, &list);
}

void FrameStruct(RValue* holder, const TexturePageEntry& e)
{
    PTObjectBase* frame = NewStruct(holder);
    frame->AddReal("x", e.sourceX, 0);
    frame->AddReal("y", e.sourceY, 0);
    frame->AddReal("w", e.sourceWidth, 0);
    frame->AddReal("h", e.sourceHeight, 0);
    frame->AddReal("x_offset", e.targetX, 0);
    frame->AddReal("y_offset", e.targetY, 0);
    frame->AddReal("crop_width", e.cropWidth, 0);
    frame->AddReal("crop_height", e.cropHeight, 0);
    frame->AddReal("original_width", e.originalWidth, 0);
    frame->AddReal("original_height", e.originalHeight, 0);
    // This is the page id, not the entry's address. Handed back to texture_get_uvs it gives the
    // answer for no entry, 0, 0, 1, 1, 0, 0, 1, 1, and not this frame's place on the page.
    frame->AddReal("texture", e.page, 0);
}

void AddStrings(PTObjectBase* object, const char* name, const std::vector<const std::string*>& texts)
{
    // Capturing by reference works because AddList runs the lambda before it returns. The list
    // holds pointers only, so the strings they point to must outlive this call.
    AddList(object, name, texts.size(),
            [&](size_t i, RValue* element) { RValue_MakeString(element, texts[i]->c_str()); });
}

void AddSkeletonMembers(PTObjectBase* info, const CSkeletonSprite& skeleton)
{
    const int32_t pages = skeleton.GetAtlasPageCount();
    info->AddReal("num_atlas", pages, 0);
    // The member above reports the count as it came, but a negative one must become 0 here:
    // converted straight to size_t it would turn into an enormous loop count.
    AddList(info, "atlas_textures", size_t(pages > 0 ? pages : 0),
            [&](size_t i, RValue* element) { RValue_MakeReal(element, skeleton.GetAtlasTexture(int32_t(i))); });
    info->AddBool("premultiplied", skeleton.IsPremultiplied(), 0);
    const SkSkeletonData* data = skeleton.Data();
    // Without skeleton data the atlas members are already in place, while the animation, skin,
    // bone and slot members are missing altogether, not present as 0.
    if (data == nullptr) return;
    std::vector<const std::string*> names;
    for (const auto& animation : data->animations) names.push_back(&animation->name);
    AddStrings(info, "animation_names", names);
    // The vector can be reused because AddStrings has already turned the animation names into
    // script values.
    names.clear();
    for (const auto& skin : data->skins) names.push_back(&skin->name);
    AddStrings(info, "skin_names", names);
    const auto& bones = data->bones;
    AddList(info, "bones", bones.size(), [&](size_t i, RValue* element) {
        const SkBoneData& b = bones[i];
        PTObjectBase* bone = NewStruct(element);
        RValue parent;
        // A root bone, or an index outside the list, gets undefined as its parent. A bone with
        // parent 0 gets the name of bones[0], so scripts link bones by name and not by number.
        if (b.parent >= 0 && size_t(b.parent) < bones.size())
            RValue_MakeString(&parent, bones[size_t(b.parent)].name.c_str());
        else
            RValue_MakeUndefined(&parent);
        AddMember(bone, "parent", &parent);
        bone->AddString("name", b.name.c_str(), 0);
        bone->AddReal("index", b.index, 0);
        bone->AddReal("length", b.length, 0);
        bone->AddReal("x", b.x, 0);
        bone->AddReal("y", b.y, 0);
        bone->AddReal("rotation", b.rotation, 0);
        bone->AddReal("scale_x", b.scaleX, 0);
        bone->AddReal("scale_y", b.scaleY, 0);
        bone->AddReal("shear_x", b.shearX, 0);
        bone->AddReal("shear_y", b.shearY, 0);
        bone->AddReal("transform_mode", double(b.mode), 0);
    });
    AddList(info, "slots", data->slots.size(), [&](size_t i, RValue* element) {
        const SkSlotData& s = data->slots[i];
        PTObjectBase* slot = NewStruct(element);
        slot->AddString("name", s.name.c_str(), 0);
        slot->AddReal("index", s.index, 0);
        // The same range test as for a bone's parent, but a slot without a valid bone gets the
        // text "(none)" where a bone gets undefined.
        const bool hasBone = s.bone >= 0 && size_t(s.bone) < bones.size();
        slot->AddString("bone", hasBone ? bones[size_t(s.bone)].name.c_str() : "(none)", 0);
        slot->AddString("attachment", s.attachment.c_str(), 0);
        slot->AddReal("red", s.colour.r, 0);
        slot->AddReal("green", s.colour.g, 0);
        slot->AddReal("blue", s.colour.b, 0);
        slot->AddReal("alpha", s.colour.a, 0);
        slot->AddReal("blend_mode", double(s.blend), 0);
        // This leaves only the current slot's lambda. Slots without a dark colour have no dark_
        // members at all, so members meant for every slot must be added above this line.
        if (!s.hasDark) return;
        slot->AddReal("dark_red", s.dark.r, 0);
        slot->AddReal("dark_green", s.dark.g, 0);
        slot->AddReal("dark_blue", s.dark.b, 0);
        slot->AddReal("dark_alpha", s.dark.a, 0);
    });
}

// The sprite's frame for a script's subimage: a negative one takes self's image index floored,
// then the frame count wraps it.
int32_t SpriteFrame(PTObjectBase* self, const CSprite& sprite, double subimage)
{
    // Any number below zero selects self's current image, so -0.5 does so as well as -1. When self
    // is no instance, frame 0 is used.
    if (subimage < 0.0) {
        const CInstance* instance = Instance_Of(self);
        subimage = instance != nullptr ? double(instance->GetImageIndex()) : 0.0;
    }
    // Callers make sure the frame count is above zero first, since there is no frame to wrap to in
    // an empty sprite.
    return Sprite_WrapFrame(Draw_FloorSubimage(subimage), sprite.m_frameCount);
}

// The tileset's background, or null with the result undefined after the missing-background error.
const CBackground* TilesetOf(RValue* result, int32_t tileset)
{
    const CBackground* background = Background_Get(tileset);
    if (background != nullptr) return background;
    // The result is set before the error is raised, so it holds a value whatever PTError does
    // next.
    RValue_MakeUndefined(result);
    PTError(kNoBackground);
    return nullptr;
}

// A power of two from 1 up, as a whole number.
bool PowerOfTwo(double scale)
{
    // The comparisons are negated so that NaN, which fails both, is refused too. The upper bound
    // is 2 to the 30th, the largest power of two an int holds, which lets F_TextureGlobalScale
    // cast the accepted number without loss.
    if (!(scale >= 1.0) || !(scale <= 1073741824.0)) return false;
    const auto whole = int64_t(scale);
    // The first test refuses fractions: 2.5 becomes 2, which differs. The second clears the lowest
    // set bit, which leaves zero only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
    return double(whole) == scale && (whole & (whole - 1)) == 0;
}

} // namespace

const TexturePageEntry* TextureValue_Entry(int64_t value)
{
    // Small numbers are page ids or nothing; an entry is an address well above them.
    if (value >= -1 && value < int64_t(TexturePage_Count())) return nullptr;
    // The number is only turned into a pointer here, not followed: TexturePage_IsEntry has to
    // recognise the address before a caller may read through it. Negative numbers below -1 take
    // this path as well.
    const auto* candidate = reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
    return TexturePage_IsEntry(candidate) ? static_cast<const TexturePageEntry*>(candidate) : nullptr;
}

int32_t TextureValue_Page(int64_t value)
{
    // A page id is checked against the table's size only, not for whether the page is in use. With
    // 4 pages, 3 comes back as 3, while 4 is looked up as an entry address and gives -1 unless it
    // is one.
    if (value >= 0 && value < int64_t(TexturePage_Count())) return int32_t(value);
    const TexturePageEntry* entry = TextureValue_Entry(value);
    return entry != nullptr ? entry->page : -1;
}

bool TextureInfo_Uvs(const TexturePageEntry* entry, double uvs[8])
{
    const TexturePage* page = entry != nullptr ? TexturePage_GetIfUsed(entry->page) : nullptr;
    // A page without a size is treated like a missing one, because both dimensions are divisors
    // below. The array is filled on this path too, so callers may use it whatever is returned.
    if (page == nullptr || page->width == 0 || page->height == 0) {
        const double none[8] = {0, 0, 1, 1, 0, 0, 1, 1};
        std::copy(none, none + 8, uvs);
        return false;
    }
    // The corners are worked out in single precision and then widened to double. On a page of 1024
    // by 512, an entry at 256, 128 with a crop of 64 by 32 gives 0.25, 0.25, 0.3125, 0.3125.
    const float invWidth = 1.0f / float(page->width);
    const float invHeight = 1.0f / float(page->height);
    const TexturePageEntry& e = *entry;
    uvs[0] = float(e.sourceX) * invWidth;
    uvs[1] = float(e.sourceY) * invHeight;
    uvs[2] = float(e.sourceX + e.cropWidth) * invWidth;
    uvs[3] = float(e.sourceY + e.cropHeight) * invHeight;
    // The two offsets stay in pixels; they are not scaled by the page size as the four corners
    // are.
    uvs[4] = e.targetX;
    uvs[5] = e.targetY;
    // An original size of 0 would divide by zero: the frame then counts as untrimmed.
    uvs[6] = e.originalWidth != 0 ? double(e.sourceWidth) / double(e.originalWidth) : 1.0;
    // A source height of 48 out of an original 64 gives 0.75, the share left after trimming.
    uvs[7] = e.originalHeight != 0 ? double(e.sourceHeight) / double(e.originalHeight) : 1.0;
    return true;
}

void TextureInfo_MakeUvs(RValue* result, const TexturePageEntry* entry)
{
    double uvs[8];
    // The returned flag can be ignored, since all eight values are set in both cases.
    TextureInfo_Uvs(entry, uvs);
    CreateArrayOfReals(result, 8, uvs[0], uvs[1], uvs[2], uvs[3], uvs[4], uvs[5], uvs[6], uvs[7]);
}

void Tileset_GetTexture(RValue* result, int32_t tileset)
{
    if (const CBackground* background = TilesetOf(result, tileset)) TextureResult(result, background->GetTexture());
}

void Tileset_GetUvs(RValue* result, int32_t tileset)
{
    // A background whose texture value is not a known entry still yields an array, the one for no
    // entry, and raises no error.
    if (const CBackground* background = TilesetOf(result, tileset))
        TextureInfo_MakeUvs(result, TextureValue_Entry(background->GetTexture()));
}

TWL_BUILTIN(F_SpriteGetUvs)
{
    // Set first so that both error exits below leave undefined in the result.
    RValue_MakeUndefined(result);
    const CSprite* sprite = Sprite_Get(PTGetInt32(args, 0));
    if (sprite == nullptr) return (void)PTError(kNoSprite);
    if (sprite->m_type == kVectorSprite || sprite->m_type == kSkeletonSprite)
        return (void)PTError("sprite_get_uvs: not supported for vector sprites");
    const TexturePageEntry* entry = nullptr;
    // A sprite without frames raises no error: the entry stays null and the script gets the
    // default array.
    if (sprite->m_frameCount > 0) {
        const int32_t frame = SpriteFrame(self, *sprite, PTGetReal(args, 1));
        // The entry list may be shorter than the frame count. The cast turns a negative frame into
        // a huge number, so this one comparison covers both ends.
        if (size_t(frame) < sprite->m_entries.size()) entry = sprite->m_entries[size_t(frame)];
    }
    // The sprite's stored pointer is confirmed by the page module before it is read, just like a
    // number from a script.
    TextureInfo_MakeUvs(result, entry != nullptr && TexturePage_IsEntry(entry) ? entry : nullptr);
}

TWL_BUILTIN(F_SpriteGetTexture)
{
    RValue_MakeUndefined(result);
    const CSprite* sprite = Sprite_Get(PTGetInt32(args, 0));
    if (sprite == nullptr) return (void)PTError(kNoSprite);
    if (sprite->m_type == kVectorSprite || sprite->m_type == kSkeletonSprite) {
        // An unsupported sprite type answers -1, the value for no texture, whereas a missing
        // sprite leaves the result undefined.
        Real(result, -1);
        PTError(sprite->m_type == kVectorSprite ? "sprite_get_texture: not supported for vector sprites"
                                                : "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    // The subimage does not go through SpriteFrame here, so a negative one is not replaced by
    // self's image index as it is in sprite_get_uvs; GetTPE receives the floored number.
    TextureResult(result, sprite->GetTPE(Draw_FloorSubimage(PTGetReal(args, 1))));
}

TWL_BUILTIN(F_SpriteGetInfo)
{
    RValue_MakeUndefined(result);
    const int32_t index = PTGetInt32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    // A missing sprite raises no error here, unlike in the two getters above; the script tests for
    // undefined.
    if (sprite == nullptr) return;
    PTObjectBase* info = NewStruct(result);
    info->AddReal("width", sprite->m_width, 0);
    info->AddReal("height", sprite->m_height, 0);
    info->AddReal("xoffset", sprite->m_originX, 0);
    info->AddReal("yoffset", sprite->m_originY, 0);
    info->AddBool("transparent", sprite->m_transparent, 0);
    info->AddBool("smooth", sprite->m_smooth, 0);
    info->AddBool("preload", sprite->m_preload, 0);
    info->AddReal("type", sprite->m_type, 0);
    info->AddReal("bbox_left", sprite->m_bbox.left, 0);
    info->AddReal("bbox_top", sprite->m_bbox.top, 0);
    info->AddReal("bbox_right", sprite->m_bbox.right, 0);
    info->AddReal("bbox_bottom", sprite->m_bbox.bottom, 0);
    const char* name = Sprite_GetName(index);
    info->AddString("name", name != nullptr ? name : "", 0);
    info->AddReal("num_subimages", sprite->m_frameCount, 0);
    // The playback settings belong to the sprite's sequence; a sprite without one has none.
    const bool sequence = sprite->m_sequenceOffset != 0;
    info->AddReal("frame_speed", sequence ? double(sprite->m_playbackSpeed) : -1.0, 0);
    info->AddReal("frame_type", sequence ? double(sprite->m_playbackSpeedType) : -1.0, 0);
    info->AddBool("use_mask", sprite->m_precise, 0);
    // The masks held by the sprite are counted if there are any; otherwise the count kept in
    // m_dataMaskCount is reported.
    info->AddReal("num_masks", sprite->m_masks.empty() ? sprite->m_dataMaskCount : int32_t(sprite->m_masks.size()), 0);
    if (sprite->m_type == 0) {
        const auto& entries = sprite->m_entries;
        // The list has one element per entry, so its length can differ from num_subimages. An
        // entry the page module does not know becomes undefined and is not skipped, which keeps
        // frame i at index i.
        AddList(info, "frames", entries.size(), [&](size_t i, RValue* element) {
            if (TexturePage_IsEntry(entries[i]))
                FrameStruct(element, *entries[i]);
            else
                RValue_MakeUndefined(element);
        });
    } else if (sprite->m_type == kSkeletonSprite) {
        // When the body is missing or of another class the cast gives null, and the struct simply
        // lacks the skeleton members.
        if (const auto* skeleton = dynamic_cast<const CSkeletonSprite*>(sprite->m_body.get()))
            AddSkeletonMembers(info, *skeleton);
    }
    // The member is added for every sprite type, undefined when there is no nine-slice object, so
    // scripts can read it without checking that it exists.
    RValue slice;
    if (sprite->m_nineSlice != nullptr)
        RValue_MakeObject(&slice, sprite->m_nineSlice);
    else
        RValue_MakeUndefined(&slice);
    AddMember(info, "nineslice", &slice);
}

TWL_BUILTIN(F_TextureGetWidth)
{
    // A value that names no page is passed on as page -1.
    Real(result, TexturePage_GetUVWidth(TextureValue_Page(TextureArgument(args, 0))));
}

TWL_BUILTIN(F_TextureGetHeight)
{
    Real(result, TexturePage_GetUVHeight(TextureValue_Page(TextureArgument(args, 0))));
}

TWL_BUILTIN(F_TexturePreload)
{
    const int32_t page = TextureValue_Page(TextureArgument(args, 0));
    // A value that names no page is ignored without an error.
    if (page >= 0) TexturePage_Preload(page);
}

TWL_BUILTIN(F_TextureSetPriority)
{
    const int32_t page = TextureValue_Page(TextureArgument(args, 0));
    const int32_t priority = PTGetInt32(args, 1);
    if (page >= 0) TexturePage_SetPriority(page, priority);
}

TWL_BUILTIN(F_TextureGlobalScale)
{
    const double scale = PTGetReal(args, 0);
    // A refused scale leaves the current one in force.
    if (!PowerOfTwo(scale)) {
        PTError("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Image_SetGlobalTextureScale(int(scale));
}

TWL_BUILTIN(F_TextureGetUvs)
{
    // A plain page id has no entry and so gives 0, 0, 1, 1, 0, 0, 1, 1, which covers the whole
    // page.
    TextureInfo_MakeUvs(result, TextureValue_Entry(TextureArgument(args, 0)));
}
