// The skeleton built-ins: animations, skins, attachments, bones, slots and bounds of the calling
// instance's skeleton state; the data lists of a skeleton sprite; drawing a skeleton sprite in
// any pose. Self-based built-ins return their default silently when self has no state.
#include "core/Convert.h"
#include "draw/DrawBuiltins.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "lib/DsList.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonRender.h"
#include "skeleton/SkeletonSkin.h"
#include "skeleton/SkeletonSprite.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// A non-null result also proves that Instance_Of(self) is not null. The built-ins below rely on
// this when they use the instance after testing only the skeleton state.
CSkeletonInstance* Self(PTObjectBase* self)
{
    CInstance* instance = Instance_Of(self);
    return instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
}

// Null in three cases: no sprite at this index, a sprite without a body, or a body of another
// kind. dynamic_cast turns the last two into null by itself.
const CSkeletonSprite* SkeletonSprite(int32_t index)
{
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr ? dynamic_cast<const CSkeletonSprite*>(sprite->m_body.get()) : nullptr;
}

void Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

void String(RValue* result, const std::string& text)
{
    RValue_MakeString(result, text.c_str());
}

// Null for an undefined or missing argument, else its text.
const char* NameOrNull(int argc, RValue* args, int i)
{
    if (i >= argc || args[i].Kind() == VALUE_UNDEFINED || args[i].Kind() == VALUE_UNSET) return nullptr;
    return PTGetString(args, i);
}

// A number argument past the registered count: 0 when the call leaves it out.
float FloatOr0(int argc, RValue* args, int i)
{
    return i < argc ? PTGetFloat(args, i) : 0.0f;
}

// False after raising that the list does not exist.
bool CheckList(int32_t list)
{
    // Callers test the list before handing its index to skeleton code and must return on false,
    // since the error call can come back here.
    if (GetDsList(list) != nullptr) return true;
    PTError("Data structure with index does not exist.");
    return false;
}

TWL_BUILTIN(F_SkeletonAnimationSet)
{
    // The default is written first, so each early return below leaves a defined result. Most
    // built-ins here follow this pattern.
    Real(result, 0);
    CInstance* instance = Instance_Of(self);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // Only the name is registered, so the loop flag is read only when argc shows that it was
    // given; without it the animation loops.
    const bool loop = argc < 2 || PTGetBool(args, 1);
    // On a false return the instance's image index and track 0 both go back to frame 0, which
    // keeps the two in step. The script still gets 1, since the result tells only that a skeleton
    // was there.
    if (!s->SetAnimation(PTGetString(args, 0), loop, instance)) {
        instance->m_imageIndex = 0;
        s->SetFrame(0, 0);
    }
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonAnimationSetExt)
{
    Real(result, -1);
    CInstance* instance = Instance_Of(self);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    const int32_t track = PTGetInt32(args, 1);
    const bool loop = argc < 3 || PTGetBool(args, 2);
    // The animation is set on any track, because the call stands first in the condition. Only
    // track 0 is tied to the instance's image index, so a false return on another track rewinds
    // nothing.
    if (!s->SetAnimationExt(PTGetString(args, 0), track, loop, instance) && track == 0) {
        instance->m_imageIndex = 0;
        s->SetFrame(0, 0);
    }
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonAnimationGet)
{
    String(result, "");
    CSkeletonInstance* s = Self(self);
    // Serves both skeleton_animation_get and its _ext form. The plain form registers no arguments
    // and so reads track 0; the _ext form passes its track.
    const int32_t track = argc == 1 ? PTGetInt32(args, 0) : 0;
    if (s != nullptr) String(result, s->GetTrackAnimationName(track));
}

TWL_BUILTIN(F_SkeletonAnimationMix)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // The third argument is the mix time between the two named animations, in that order: a mix
    // from A to B does not set the one from B to A here.
    s->SetMix(PTGetString(args, 0), PTGetString(args, 1), PTGetFloat(args, 2));
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonAnimationClear)
{
    Real(result, 0);
    // The result stays 0 whether or not a track was cleared, so a script cannot tell the two cases
    // apart.
    if (CSkeletonInstance* s = Self(self)) s->ClearTrack(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_SkeletonAnimationGetDuration)
{
    Real(result, 0);
    if (CSkeletonInstance* s = Self(self)) Real(result, s->GetAnimationDuration(PTGetString(args, 0)));
}

TWL_BUILTIN(F_SkeletonAnimationGetFrames)
{
    Real(result, 0);
    if (CSkeletonInstance* s = Self(self)) Real(result, s->GetAnimationFrames(PTGetString(args, 0)));
}

TWL_BUILTIN(F_SkeletonAnimationGetFrame)
{
    // Starts at -1 and not 0, because 0 is a real frame number.
    Real(result, -1);
    if (CSkeletonInstance* s = Self(self)) Real(result, s->GetFrame(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_SkeletonAnimationSetFrame)
{
    Real(result, 0);
    if (CSkeletonInstance* s = Self(self)) s->SetFrame(PTGetInt32(args, 0), PTGetFloat(args, 1));
}

TWL_BUILTIN(F_SkeletonAnimationGetPosition)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    CInstance* instance = Instance_Of(self);
    const int32_t track = PTGetInt32(args, 0);
    // The animation's length and the frame come from the skeleton's file and from scripts: any float.
    const int32_t frames = Convert_ClampToInt32(s->GetTrackFrameCount(Sprite_Get(instance->m_spriteIndex), track));
    // Leaves -1 as the answer and keeps the division below from dividing by zero.
    if (frames == 0) return;
    const int32_t frame = Convert_ClampToInt32(s->GetFrame(track));
    // The frame as a share of the track's length: frame 5 of 20 gives 0.25. The clamp holds a
    // frame outside the animation to the range 0 to 1.
    Real(result, std::clamp(double(frame) / double(frames), 0.0, 1.0));
}

TWL_BUILTIN(F_SkeletonAnimationSetPosition)
{
    Real(result, 0);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    CInstance* instance = Instance_Of(self);
    const int32_t track = PTGetInt32(args, 0);
    double position = PTGetReal(args, 1);
    // Keeps only the fraction and then lifts a negative one by 1, so positions wrap: 1.25 becomes
    // 0.25 and -0.25 becomes 0.75. A position of exactly 1 wraps to 0, the start and not the end.
    position -= std::trunc(position);
    if (position < 0) position += 1;
    const int32_t frames = Convert_ClampToInt32(s->GetTrackFrameCount(Sprite_Get(instance->m_spriteIndex), track));
    // With no frames the bounds of the clamp below would be 0 and -1, and std::clamp requires the
    // lower one not to exceed the upper.
    if (frames == 0) return;
    // (A position of NaN stays NaN above.)
    const int32_t frame = std::clamp(Convert_ClampToInt32(double(frames) * position), 0, frames - 1);
    // The frame is a whole number by now: position 0.25 of 20 frames sets frame 5.
    s->SetFrame(track, float(frame));
}

TWL_BUILTIN(F_SkeletonAnimationIsFinished)
{
    CSkeletonInstance* s = Self(self);
    // Without a skeleton the && stops before the track is read and the answer is false.
    RValue_MakeBool(result, s != nullptr && s->IsTrackFinished(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_SkeletonAnimationIsLooping)
{
    CSkeletonInstance* s = Self(self);
    RValue_MakeBool(result, s != nullptr && s->IsTrackLooping(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_SkeletonAnimationGetEventFrames)
{
    CSkeletonInstance* s = Self(self);
    std::vector<float> frames;
    if (s != nullptr) frames = s->GetEventFrames(PTGetString(args, 0), PTGetString(args, 1));
    // No skeleton and no matching event end the same way, in an array holding the single value -1.
    // A script therefore gets an array in every case and has to check its first element.
    if (frames.empty()) {
        CreateArrayOfReals(result, 1, -1.0);
        return;
    }
    // Built one push at a time, in the order in which GetEventFrames returned the frames.
    RValue_MakeArray(result, Array_Create());
    for (float f : frames) {
        RValue value;
        RValue_MakeReal(&value, f);
        ArrayValue_Push(result, &value);
    }
}

TWL_BUILTIN(F_SkeletonSkinSet)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // An object argument is tried as a skin first. If SkeletonSkin_From does not recognise it, the
    // code falls through and reads the argument as a name.
    if (args[0].Kind() == VALUE_OBJECT) {
        if (CSkeletonSkin* skin = SkeletonSkin_From(args[0].AsObject())) {
            s->SetSkinObject(skin);
            return;
        }
    }
    s->SetSkinNamed(PTGetString(args, 0));
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonSkinGet)
{
    String(result, "");
    if (CSkeletonInstance* s = Self(self)) String(result, s->GetSkinName());
}

TWL_BUILTIN(F_SkeletonSkinCreate)
{
    RValue_MakeUndefined(result);
    // The arguments are checked before the skeleton, so a wrong type raises an error even for an
    // instance that has no skeleton.
    if (args[1].Kind() != VALUE_ARRAY) {
        PTError("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", RValue_KindName(&args[1]));
        return;
    }
    RefDynamicArrayOfRValue* array = args[1].AsArray();
    std::vector<std::string> names;
    // The null test is part of the loop condition, so a missing array simply gives an empty list
    // of names.
    for (int32_t i = 0; array != nullptr && i < Array_Length(array); ++i) {
        const RValue* element = Array_Element(array, i);
        // One element of the wrong type stops the whole call before any skin is made, so no skin
        // is built from half a list.
        if (element->Kind() != VALUE_STRING) {
            PTError("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
                    RValue_KindName(element));
            return;
        }
        names.emplace_back(element->AsString());
    }
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // If CreateSkin gives null, the result keeps the undefined value set at the top.
    if (CSkeletonSkin* skin = s->CreateSkin(PTGetString(args, 0), names)) RValue_MakeObject(result, skin);
}

TWL_BUILTIN(F_SkeletonAttachmentSet)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    const char* slot = PTGetString(args, 0);
    // Declared out here because attachment may point into this string, which has to live until
    // SetAttachment is called below.
    std::string name;
    // Stays null when argument 1 is neither a string nor the index of an existing sprite, and that
    // null is passed on to SetAttachment.
    const char* attachment = nullptr;
    if (args[1].Kind() == VALUE_STRING) {
        attachment = PTGetString(args, 1);
    } else if (const CSprite* sprite = Sprite_Get(PTGetInt32(args, 1))) {
        name = sprite->m_name != nullptr ? sprite->m_name : "";
        // A sprite given by index becomes an attachment under its own name. It is made only when
        // the slot has none by that name, so repeated calls reuse the first one. It takes frame 0,
        // the sprite's origin, scale 1, no rotation, and white at full alpha.
        if (!s->FindAttachment(slot, name.c_str()))
            s->CreateAttachment(name.c_str(), sprite, 0, float(sprite->m_originX), float(sprite->m_originY), 1, 1, 0,
                                0xFFFFFFFF, 1);
        attachment = name.c_str();
    }
    s->SetAttachment(slot, attachment);
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonAttachmentGet)
{
    String(result, "");
    if (CSkeletonInstance* s = Self(self)) String(result, s->GetAttachment(PTGetString(args, 0)));
}

// The common part of the plain and the coloured built-in; only the source of colour and alpha
// differs. Each failure leaves the result at -1, and 1 is written only once the skeleton accepts
// the attachment.
void CreateAttachment(RValue* result, PTObjectBase* self, RValue* args, uint32_t colour, float alpha)
{
    Real(result, -1);
    const CSprite* sprite = Sprite_Get(PTGetInt32(args, 1));
    const int32_t frame = PTGetInt32(args, 2);
    // A missing sprite or a negative frame ends the call without a message, unlike the wrong
    // sprite type below.
    if (sprite == nullptr || frame < 0) return;
    // Only type 0 sprites, the bitmaps, can be attached. Others are reported on the debug console
    // and not as a script error, so the game goes on.
    if (sprite->m_type != 0) {
        g_DebugConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                               sprite->m_name != nullptr ? sprite->m_name : "");
        return;
    }
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    if (s->CreateAttachment(PTGetString(args, 0), sprite, frame, PTGetFloat(args, 3), PTGetFloat(args, 4),
                            PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7), colour, alpha))
        Real(result, 1);
}

TWL_BUILTIN(F_SkeletonAttachmentCreate)
{
    // White at alpha 1 leaves the sprite's own colours unchanged.
    CreateAttachment(result, self, args, 0xFFFFFFFF, 1.0f);
}

TWL_BUILTIN(F_SkeletonAttachmentCreateColour)
{
    // Arguments 8 and 9 are read without an argc test, which holds because this built-in is
    // registered with ten arguments.
    CreateAttachment(result, self, args, PTGetUint32(args, 8), PTGetFloat(args, 9));
}

TWL_BUILTIN(F_SkeletonCollisionDrawSet)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // Kept in the instance's skeleton state, so the switch applies to this one instance and not to
    // other users of the sprite.
    s->drawCollision = PTGetBool(args, 0);
    Real(result, 1);
}

// The skeleton method is a template argument, so each table row gets a plain function of its own
// without a copy of this body. This form takes the methods that change bones.
template <bool (CSkeletonInstance::*Op)(const char*, int32_t)>
TWL_BUILTIN(F_BoneMapOp)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    // Three answers are possible: -1 without a skeleton, 0 when the method returns false, and 1
    // when it returns true.
    if (s != nullptr) Real(result, (s->*Op)(PTGetString(args, 0), PTGetInt32(args, 1)) ? 1 : 0);
}

// The same body for const methods. It has to be a separate template, since a pointer to a const
// member function does not convert to the non-const type above.
template <bool (CSkeletonInstance::*Op)(const char*, int32_t) const>
TWL_BUILTIN(F_BoneMapRead)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s != nullptr) Real(result, (s->*Op)(PTGetString(args, 0), PTGetInt32(args, 1)) ? 1 : 0);
}

TWL_BUILTIN(F_SkeletonSlotColourGet)
{
    Real(result, -1);
    // Converted to double, which holds any 32-bit colour exactly.
    if (CSkeletonInstance* s = Self(self)) Real(result, double(s->GetSlotColour(PTGetString(args, 0))));
}

TWL_BUILTIN(F_SkeletonSlotColourSet)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    // Colour and alpha are set by two calls, and alpha comes from its own argument 2. The slot
    // name is looked up again for the second call.
    s->SetSlotColour(PTGetString(args, 0), PTGetUint32(args, 1));
    s->SetSlotAlpha(PTGetString(args, 0), PTGetFloat(args, 2));
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonSlotAlphaGet)
{
    Real(result, -1);
    if (CSkeletonInstance* s = Self(self)) Real(result, s->GetSlotAlpha(PTGetString(args, 0)));
}

TWL_BUILTIN(F_SkeletonSlotDataInstance)
{
    Real(result, -1);
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    const int32_t list = PTGetInt32(args, 0);
    // Tested before the skeleton writes to the list. On failure the result stays -1 and the error
    // has already been raised.
    if (!CheckList(list)) return;
    s->GetSlotData(list);
    Real(result, 1);
}

TWL_BUILTIN(F_SkeletonGetMinMax)
{
    // Zeroed first, so an instance without a skeleton gives four zeros and the script still
    // receives an array of four numbers.
    float box[4] = {0, 0, 0, 0};
    if (CSkeletonInstance* s = Self(self)) s->GetMinMax(box);
    CreateArrayOfReals(result, 4, double(box[0]), double(box[1]), double(box[2]), double(box[3]));
}

TWL_BUILTIN(F_SkeletonGetNumBounds)
{
    Real(result, 0);
    if (CSkeletonInstance* s = Self(self)) Real(result, s->GetNumBounds());
}

TWL_BUILTIN(F_SkeletonGetBounds)
{
    CSkeletonInstance* s = Self(self);
    std::string name;
    std::vector<float> points;
    // No skeleton and an index that GetBounds refuses are handled alike: the script gets a count
    // of 0 and an empty name.
    if (s == nullptr || !s->GetBounds(PTGetInt32(args, 0), &name, &points)) {
        CreateArrayOfValues(result, 2, 0.0, nullptr, 0.0, "");
        return;
    }
    // The points are a flat run of x and y values, so the count is half their number. A box with 8
    // floats gives the count 4, then the name, then the 8 coordinates: ten elements in all.
    CreateArrayOfValues(result, 2, double(points.size() / 2), nullptr, 0.0, name.c_str());
    for (float p : points) {
        RValue value;
        RValue_MakeReal(&value, p);
        ArrayValue_Push(result, &value);
    }
}

TWL_BUILTIN(F_SkeletonFindSlot)
{
    CSkeletonInstance* s = Self(self);
    if (s == nullptr) return;
    const int32_t list = PTGetInt32(args, 2);
    // Nothing has been written to the result on any path of this built-in; what it finds goes into
    // the list.
    if (!CheckList(list)) return;
    CInstance* instance = Instance_Of(self);
    const CSkeletonSprite* sprite = SkeletonSprite(instance->m_spriteIndex);
    if (sprite == nullptr) return;
    // The instance's frame, position, scale and angle go along so that the point in arguments 0
    // and 1 is tested against the skeleton as it is placed in the room.
    s->FindSlotsAt(instance->m_imageIndex, instance->m_x, instance->m_y, instance->m_imageXScale,
                   instance->m_imageYScale, instance->m_imageAngle, instance, PTGetFloat(args, 0), PTGetFloat(args, 1),
                   list);
}

// One body for the five built-ins that fill a list from a sprite. The method is a template
// argument, name appears in the error text, and returnsOne decides whether success changes the
// result.
template <void (CSkeletonSprite::*List)(int32_t) const>
void SpriteList(RValue* result, RValue* args, const char* name, bool returnsOne)
{
    Real(result, -1);
    const CSkeletonSprite* sprite = SkeletonSprite(PTGetInt32(args, 0));
    // These take a sprite index from the script and not self, so a sprite that is no skeleton
    // raises an error instead of ending quietly.
    if (sprite == nullptr) {
        PTError("%s: Sprite is not a Skeleton", name);
        return;
    }
    const int32_t list = PTGetInt32(args, 1);
    if (!CheckList(list)) return;
    (sprite->*List)(list);
    // Reached only after the list was filled. The four listing built-ins pass false and so leave
    // -1 in place on success too.
    if (returnsOne) Real(result, 1);
}

TWL_BUILTIN(F_SkeletonAnimationList)
{
    SpriteList<&CSkeletonSprite::ListAnimations>(result, args, "skeleton_animation_list", false);
}
TWL_BUILTIN(F_SkeletonSkinList)
{
    SpriteList<&CSkeletonSprite::ListSkins>(result, args, "skeleton_skin_list", false);
}
TWL_BUILTIN(F_SkeletonBoneList)
{
    SpriteList<&CSkeletonSprite::ListBones>(result, args, "skeleton_bone_list", false);
}
TWL_BUILTIN(F_SkeletonSlotList)
{
    SpriteList<&CSkeletonSprite::ListSlots>(result, args, "skeleton_slot_list", false);
}
TWL_BUILTIN(F_SkeletonSlotData)
{
    SpriteList<&CSkeletonSprite::GetSlotData>(result, args, "skeleton_slot_map", true);
}

TWL_BUILTIN(F_DrawSkeleton)
{
    Real(result, -1);
    const int32_t index = PTGetInt32(args, 0);
    const CSkeletonSprite* sprite = SkeletonSprite(index);
    if (sprite == nullptr) return;
    CInstance* instance = Instance_Of(self);
    // The calling instance is passed along only when it shows this very sprite; otherwise Draw
    // gets null and has just the sprite and the arguments to work from.
    if (instance != nullptr && instance->m_spriteIndex != index) instance = nullptr;
    // The animation and skin names may be undefined, in which case null goes to Draw. All eleven
    // arguments are registered, so the numbers need no argc test.
    CSkeletonInstance::Draw(sprite, NameOrNull(argc, args, 1), NameOrNull(argc, args, 2), PTGetFloat(args, 3),
                            PTGetFloat(args, 4), PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7),
                            PTGetFloat(args, 8), PTGetUint32(args, 9), PTGetFloat(args, 10), instance);
}

TWL_BUILTIN(F_DrawSkeletonTime)
{
    Real(result, -1);
    const CSkeletonSprite* sprite = SkeletonSprite(PTGetInt32(args, 0));
    if (sprite == nullptr) return;
    // Unlike draw_skeleton, this hands over no instance, so the pose depends on the sprite and the
    // arguments alone.
    CSkeletonInstance::DrawTime(sprite, NameOrNull(argc, args, 1), NameOrNull(argc, args, 2), PTGetFloat(args, 3),
                                PTGetFloat(args, 4), PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7),
                                PTGetFloat(args, 8), PTGetUint32(args, 9), PTGetFloat(args, 10));
}

TWL_BUILTIN(F_DrawSkeletonInstance)
{
    Real(result, -1);
    const int32_t id = PTGetInt32(args, 0);
    // Negative numbers are not looked up, so they end in the message below like an unknown id.
    CInstance* instance = id >= 0 ? FindInstanceById(id) : nullptr;
    if (instance == nullptr) {
        // Reported on the console only. The script goes on, and nothing is drawn.
        g_DebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonInstance* state = instance->GetSkeletonInstance();
    if (state == nullptr) {
        g_DebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // The state is the instance's own, but the sprite comes from its current index. Both are
    // needed, so an instance whose index no longer leads to a skeleton sprite draws nothing.
    const CSkeletonSprite* sprite = SkeletonSprite(instance->m_spriteIndex);
    if (sprite == nullptr) return;
    // Registered with four arguments and reading eleven: those a call leaves out count as 0.
    CSkeletonInstance::DrawInstance(sprite, *state, NameOrNull(argc, args, 1), NameOrNull(argc, args, 2),
                                    FloatOr0(argc, args, 3), FloatOr0(argc, args, 4), FloatOr0(argc, args, 5),
                                    FloatOr0(argc, args, 6), FloatOr0(argc, args, 7), FloatOr0(argc, args, 8),
                                    argc > 9 ? PTGetUint32(args, 9) : 0u, FloatOr0(argc, args, 10));
}

TWL_BUILTIN(F_DrawSkeletonCollision)
{
    Real(result, -1);
    const int32_t index = PTGetInt32(args, 0);
    const CSkeletonSprite* sprite = SkeletonSprite(index);
    if (sprite == nullptr) return;
    // The same index is used twice: as the skeleton body for the shapes and as the plain sprite in
    // the last argument. Sprite_Get cannot give null here, since SkeletonSprite found that sprite
    // just above.
    CSkeletonInstance::DrawCollision(sprite, NameOrNull(argc, args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3),
                                     PTGetFloat(args, 4), PTGetFloat(args, 5), PTGetFloat(args, 6), PTGetFloat(args, 7),
                                     Sprite_Get(index));
}

TWL_BUILTIN(F_DrawEnableSkeletonBlendmodes)
{
    Real(result, -1);
    // The switch belongs to the renderer and not to an instance, so it stays in force for later
    // skeleton drawing until it is set again.
    SkeletonRender_SetBlendModes(PTGetBool(args, 0));
}

TWL_BUILTIN(F_DrawGetEnableSkeletonBlendmodes)
{
    Real(result, SkeletonRender_BlendModes() ? 1 : 0);
}

// The third number is the registered argument count. Built-ins that take more, such as
// skeleton_animation_set with its loop flag, test argc for the rest. Both spellings of a colour
// name share one function, so their rows have to keep equal counts.
const BuiltinFunctionRow kRows[] = {
    {"skeleton_animation_set", F_SkeletonAnimationSet, 1, 0},
    {"skeleton_animation_get", F_SkeletonAnimationGet, 0, 0},
    {"skeleton_animation_mix", F_SkeletonAnimationMix, 3, 0},
    {"skeleton_animation_set_ext", F_SkeletonAnimationSetExt, 2, 0},
    {"skeleton_animation_get_ext", F_SkeletonAnimationGet, 1, 0},
    {"skeleton_animation_get_duration", F_SkeletonAnimationGetDuration, 1, 0},
    {"skeleton_animation_get_frames", F_SkeletonAnimationGetFrames, 1, 0},
    {"skeleton_animation_clear", F_SkeletonAnimationClear, 1, 0},
    {"skeleton_skin_set", F_SkeletonSkinSet, 2, 0},
    {"skeleton_skin_get", F_SkeletonSkinGet, 2, 0},
    {"skeleton_skin_create", F_SkeletonSkinCreate, 2, 0},
    {"skeleton_attachment_set", F_SkeletonAttachmentSet, 2, 0},
    {"skeleton_attachment_get", F_SkeletonAttachmentGet, 2, 0},
    {"skeleton_attachment_create", F_SkeletonAttachmentCreate, 8, 0},
    {"skeleton_attachment_create_colour", F_SkeletonAttachmentCreateColour, 10, 0},
    {"skeleton_attachment_create_color", F_SkeletonAttachmentCreateColour, 10, 0},
    {"skeleton_collision_draw_set", F_SkeletonCollisionDrawSet, 1, 0},
    {"skeleton_bone_data_get", F_BoneMapRead<&CSkeletonInstance::GetBoneData>, 2, 0},
    {"skeleton_bone_data_set", F_BoneMapOp<&CSkeletonInstance::SetBoneData>, 2, 0},
    {"skeleton_bone_state_get", F_BoneMapRead<&CSkeletonInstance::GetBoneState>, 2, 0},
    {"skeleton_bone_state_set", F_BoneMapOp<&CSkeletonInstance::SetBoneState>, 2, 0},
    {"draw_skeleton", F_DrawSkeleton, 11, 0},
    {"draw_skeleton_time", F_DrawSkeletonTime, 11, 0},
    {"draw_skeleton_instance", F_DrawSkeletonInstance, 4, 0},
    {"draw_skeleton_collision", F_DrawSkeletonCollision, 9, 0},
    {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendmodes, 1, 0},
    {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes, 0, 0},
    {"skeleton_animation_list", F_SkeletonAnimationList, 2, 0},
    {"skeleton_skin_list", F_SkeletonSkinList, 2, 0},
    {"skeleton_bone_list", F_SkeletonBoneList, 2, 0},
    {"skeleton_slot_list", F_SkeletonSlotList, 2, 0},
    {"skeleton_slot_data", F_SkeletonSlotData, 2, 0},
    {"skeleton_slot_data_instance", F_SkeletonSlotDataInstance, 1, 0},
    {"skeleton_slot_colour_set", F_SkeletonSlotColourSet, 3, 0},
    {"skeleton_slot_color_set", F_SkeletonSlotColourSet, 3, 0},
    {"skeleton_slot_colour_get", F_SkeletonSlotColourGet, 1, 0},
    {"skeleton_slot_color_get", F_SkeletonSlotColourGet, 1, 0},
    {"skeleton_slot_alpha_get", F_SkeletonSlotAlphaGet, 1, 0},
    {"skeleton_animation_get_frame", F_SkeletonAnimationGetFrame, 1, 0},
    {"skeleton_animation_set_frame", F_SkeletonAnimationSetFrame, 2, 0},
    {"skeleton_animation_is_looping", F_SkeletonAnimationIsLooping, 1, 0},
    {"skeleton_animation_is_finished", F_SkeletonAnimationIsFinished, 1, 0},
    {"skeleton_animation_get_position", F_SkeletonAnimationGetPosition, 1, 0},
    {"skeleton_animation_set_position", F_SkeletonAnimationSetPosition, 2, 0},
    {"skeleton_animation_get_event_frames", F_SkeletonAnimationGetEventFrames, 2, 0},
    {"skeleton_get_minmax", F_SkeletonGetMinMax, 0, 0},
    {"skeleton_get_num_bounds", F_SkeletonGetNumBounds, 0, 0},
    {"skeleton_get_bounds", F_SkeletonGetBounds, 1, 0},
    {"skeleton_find_slot", F_SkeletonFindSlot, 3, 0},
};

} // namespace

void RegisterSkeletonFunctions()
{
    // Makes the names above available to scripts; a new built-in needs only a row in kRows.
    Function_AddTable(kRows);
}
