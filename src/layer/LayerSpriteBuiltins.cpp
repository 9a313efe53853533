/*
 * Gives scripts the layer_sprite functions, which find, make, destroy, read and change sprite
 * elements on the layers of the target room. Each built-in is a thin wrapper: it picks its texts
 * from a table by an enum value and leaves the argument count and the element lookup to helpers,
 * most of them shared with other element families. A small lambda then reads or writes one field
 * of the sprite's data. Setting the image index is the exception, as it can also move the playing
 * position of a sequence-driven sprite. The functions are reachable by scripts only through the
 * table registered at the end.
 */
#include "layer/LayerSpriteBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "layer/LayerElementBuiltins.h"
#include "layer/LayerElementLookup.h"
#include "runner/world/Animation.h"
#include "runner/world/Room.h"
#include "sprite/SpriteTable.h"

// The shape of the background family: preset -1, count, a sprite element in the target room, then
// the value.

namespace {

// One row per built-in: the error text for a wrong argument count, and the number a getter returns
// when the element is not found.
struct Row {
    const char* count;
    // Chosen per field: a missing sprite reads as scale 1 but as position, angle, speed, blend and
    // alpha 0, and as sprite or index -1.
    double missing;
};

// Each value is an index into kRows, so the two lists must keep the same order and length:
// kGetXscale is 17, and row 17 holds the layer_sprite_get_xscale text with 1. An entry put into
// one list alone shifts the texts and defaults of all that follow.
enum Which : int {
    kGetId,
    kExists,
    kCreate,
    kDestroy,
    kChange,
    kIndex,
    kSpeed,
    kXscale,
    kYscale,
    kAngle,
    kBlend,
    kAlpha,
    kX,
    kY,
    kGetSprite,
    kGetIndex,
    kGetSpeed,
    kGetXscale,
    kGetYscale,
    kGetAngle,
    kGetBlend,
    kGetAlpha,
    kGetX,
    kGetY,
};

const Row kRows[] = {
    {"layer_sprite_get_id() - wrong number of arguments", -1},
    {"layer_sprite_exists() - wrong number of arguments", 0},
    {"layer_sprite_create() - wrong number of arguments", -1},
    {"layer_sprite_destroy() - wrong number of arguments", -1},
    {"layer_sprite_change() - wrong number of arguments", -1},
    {"layer_sprite_index() - wrong number of arguments", -1},
    {"layer_sprite_speed() - wrong number of arguments", -1},
    {"layer_sprite_xscale() - wrong number of arguments", -1},
    {"layer_sprite_yscale() - wrong number of arguments", -1},
    {"layer_sprite_angle() - wrong number of arguments", -1},
    {"layer_sprite_blend() - wrong number of arguments", -1},
    {"layer_sprite_alpha() - wrong number of arguments", -1},
    {"layer_sprite_x() - wrong number of arguments", -1},
    {"layer_sprite_y() - wrong number of arguments", -1},
    {"layer_sprite_get_sprite() - wrong number of arguments", -1},
    {"layer_sprite_get_index() - wrong number of arguments", -1},
    {"layer_sprite_get_speed() - wrong number of arguments", 0},
    {"layer_sprite_get_xscale() - wrong number of arguments", 1},
    {"layer_sprite_get_yscale() - wrong number of arguments", 1},
    {"layer_sprite_get_angle() - wrong number of arguments", 0},
    {"layer_sprite_get_blend() - wrong number of arguments", 0},
    {"layer_sprite_get_alpha() - wrong number of arguments", 0},
    {"layer_sprite_get_x() - wrong number of arguments", 0},
    {"layer_sprite_get_y() - wrong number of arguments", 0},
};

constexpr const char* kNoLayer = "layer_sprite_create() - could not find specified layer in current room\n";

// False means the built-in must return at once, leaving the result it has already set.
bool CountIs(int argc, int expected, Which which)
{
    return LayerElement_CountIs(argc, expected, kRows[which].count);
}

// The 2 is the full argument count of a sprite setter: the element and one value. The lambda gets
// the sprite's data and reads the value from args[1] itself.
template <typename Set>
void Setter(RValue* result, int argc, const RValue* args, Which which, Set set)
{
    LayerElement_Setter<LayerSpriteKind>(result, argc, args, 2, kRows[which].count, set);
}

// The lambda returns a double whatever the field's type, since a script receives a real.
template <typename Get>
void Getter(RValue* result, int argc, const RValue* args, Which which, Get get)
{
    LayerElement_Getter<LayerSpriteKind>(result, argc, args, kRows[which].count, kRows[which].missing, get);
}

// The -1 set first stays when the count is wrong, when there is no target room, or when the layer
// is not found.
TWL_BUILTIN(F_SpriteGetId)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 2, kGetId)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (const CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr)
        RValue_MakeReal(result, LayerElement_Named(*layer, PTGetString(args, 1), kLayerElementSprite));
}

TWL_BUILTIN(F_SpriteExists)
{
    LayerElement_ExistsBuiltin(result, argc, args, kRows[kExists].count, kLayerElementSprite);
}

// Script order is layer, x, y, sprite, so the sprite number is argument 3 although it is stored
// first.
TWL_BUILTIN(F_SpriteCreate)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 4, kCreate)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr;
    // A missing target room ends here too, with the same text. Nothing has been allocated yet, so
    // there is nothing to free.
    if (layer == nullptr) return Error_RaiseMessage(kNoLayer);
    auto element = LayerElement_Make(kLayerElementSprite);
    element->sprite.sprite = PTGetInt32(args, 3);
    element->sprite.x = PTGetFloat(args, 1);
    element->sprite.y = PTGetFloat(args, 2);
    // release() gives the element up to the room. The target room need not be the running one, so
    // the last argument says whether it is. The result is the new element's id.
    RValue_MakeReal(result, Room_AddElementToLayer(room, layer, element.release(), room == Run_Room));
}

// Unlike layer_sprite_exists, this passes no element kind to the shared helper.
TWL_BUILTIN(F_SpriteDestroy)
{
    LayerElement_DestroyBuiltin(result, argc, args, kRows[kDestroy].count);
}

// A NaN or infinite value is stored as 0, so drawing never converts it.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

TWL_BUILTIN(F_SpriteChange)
{
    // Only the sprite number changes. The image index and head position stay as they were, even if
    // they were worked out for the sprite before.
    Setter(result, argc, args, kChange, [&](LayerSpriteData& d) { d.sprite = PTGetInt32(args, 1); });
}
// A sprite whose frames a sequence drives wraps the index over the sequence's frame keys and puts
// the head the index's fraction into the key it names; any other keeps the index as given.
void SetSpriteIndex(LayerSpriteData& d, float f)
{
    SpriteSequenceFacts facts;
    const AnimationSequenceServices& sequences = Animation_SequenceServices();
    // The order of the tests matters: the service pointer may be null, and the facts are filled by
    // the call before they are looked at. At least one key is needed, as fmod by 0 gives NaN.
    if (Sprite_Exists(d.sprite) && sequences.facts != nullptr && sequences.facts(d.sprite, &facts) &&
        facts.frameKeys != nullptr && facts.frameKeyCount > 0) {
        const float n = float(facts.frameKeyCount);
        // The inner fmod keeps the sign, so n is added and the remainder taken again. With 4 keys,
        // -1.5 becomes 2.5, and 9.25 goes through 5.25 to 1.25. The second fmod also turns a sum
        // rounded up to exactly 4 into 0.
        f = std::fmod(std::fmod(f, n) + n, n);
        // The clamp holds for key counts so large that n, as a float, is rounded above the real
        // count.
        const int32_t k = std::clamp(int32_t(f), 0, facts.frameKeyCount - 1);
        // For f = 2.5 this is the start of key 2 plus half its length.
        d.headPosition = facts.frameKeys[k].position + (f - float(int32_t(f))) * facts.frameKeys[k].length;
    }
    // Without a sequence, 9.25 is stored as 9.25 and the head is not moved.
    d.imageIndex = f;
}

TWL_BUILTIN(F_SpriteIndex)
{
    Setter(result, argc, args, kIndex,
           [&](LayerSpriteData& d) { SetSpriteIndex(d, FiniteOrZero(PTGetFloat(args, 1))); });
}
TWL_BUILTIN(F_SpriteSpeed)
{
    Setter(result, argc, args, kSpeed, [&](LayerSpriteData& d) { d.imageSpeed = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_SpriteXscale)
{
    Setter(result, argc, args, kXscale, [&](LayerSpriteData& d) { d.xscale = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_SpriteYscale)
{
    Setter(result, argc, args, kYscale, [&](LayerSpriteData& d) { d.yscale = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_SpriteAngle)
{
    // Stored without wrapping: 450 reads back as 450, not 90.
    Setter(result, argc, args, kAngle, [&](LayerSpriteData& d) { d.angle = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_SpriteBlend)
{
    // The cast keeps the bits of a negative number: -1 is stored as 4294967295.
    Setter(result, argc, args, kBlend, [&](LayerSpriteData& d) { d.blend = uint32_t(PTGetInt32(args, 1)); });
}
TWL_BUILTIN(F_SpriteAlpha)
{
    Setter(result, argc, args, kAlpha, [&](LayerSpriteData& d) { d.alpha = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_SpriteX)
{
    Setter(result, argc, args, kX, [&](LayerSpriteData& d) { d.x = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_SpriteY)
{
    Setter(result, argc, args, kY, [&](LayerSpriteData& d) { d.y = PTGetFloat(args, 1); });
}

TWL_BUILTIN(F_SpriteGetSprite)
{
    Getter(result, argc, args, kGetSprite, [](const LayerSpriteData& d) { return double(d.sprite); });
}
TWL_BUILTIN(F_SpriteGetIndex)
{
    Getter(result, argc, args, kGetIndex, [](const LayerSpriteData& d) { return double(d.imageIndex); });
}
TWL_BUILTIN(F_SpriteGetSpeed)
{
    Getter(result, argc, args, kGetSpeed, [](const LayerSpriteData& d) { return double(d.imageSpeed); });
}
TWL_BUILTIN(F_SpriteGetXscale)
{
    // The field is a float, so a scale set to 0.1 reads back as about 0.1000000015.
    Getter(result, argc, args, kGetXscale, [](const LayerSpriteData& d) { return double(d.xscale); });
}
TWL_BUILTIN(F_SpriteGetYscale)
{
    Getter(result, argc, args, kGetYscale, [](const LayerSpriteData& d) { return double(d.yscale); });
}
TWL_BUILTIN(F_SpriteGetAngle)
{
    Getter(result, argc, args, kGetAngle, [](const LayerSpriteData& d) { return double(d.angle); });
}
TWL_BUILTIN(F_SpriteGetBlend)
{
    // The field is unsigned, so the colour read is never negative: one set as -1 comes back as
    // 4294967295.
    Getter(result, argc, args, kGetBlend, [](const LayerSpriteData& d) { return double(d.blend); });
}
TWL_BUILTIN(F_SpriteGetAlpha)
{
    Getter(result, argc, args, kGetAlpha, [](const LayerSpriteData& d) { return double(d.alpha); });
}
TWL_BUILTIN(F_SpriteGetX)
{
    Getter(result, argc, args, kGetX, [](const LayerSpriteData& d) { return double(d.x); });
}
TWL_BUILTIN(F_SpriteGetY)
{
    Getter(result, argc, args, kGetY, [](const LayerSpriteData& d) { return double(d.y); });
}

// The third number is the argument count and must agree with the count the function itself checks:
// 2 for setters, 1 for getters.
const BuiltinFunctionRow kSpriteFunctions[] = {
    {"layer_sprite_get_id", F_SpriteGetId, 2, 1},
    {"layer_sprite_exists", F_SpriteExists, 2, 1},
    {"layer_sprite_create", F_SpriteCreate, 4, 1},
    {"layer_sprite_destroy", F_SpriteDestroy, 1, 1},
    {"layer_sprite_change", F_SpriteChange, 2, 1},
    {"layer_sprite_index", F_SpriteIndex, 2, 1},
    {"layer_sprite_speed", F_SpriteSpeed, 2, 1},
    {"layer_sprite_xscale", F_SpriteXscale, 2, 1},
    {"layer_sprite_yscale", F_SpriteYscale, 2, 1},
    {"layer_sprite_angle", F_SpriteAngle, 2, 1},
    {"layer_sprite_blend", F_SpriteBlend, 2, 1},
    {"layer_sprite_alpha", F_SpriteAlpha, 2, 1},
    {"layer_sprite_x", F_SpriteX, 2, 1},
    {"layer_sprite_y", F_SpriteY, 2, 1},
    {"layer_sprite_get_sprite", F_SpriteGetSprite, 1, 1},
    {"layer_sprite_get_index", F_SpriteGetIndex, 1, 1},
    {"layer_sprite_get_speed", F_SpriteGetSpeed, 1, 1},
    {"layer_sprite_get_xscale", F_SpriteGetXscale, 1, 1},
    {"layer_sprite_get_yscale", F_SpriteGetYscale, 1, 1},
    {"layer_sprite_get_angle", F_SpriteGetAngle, 1, 1},
    {"layer_sprite_get_blend", F_SpriteGetBlend, 1, 1},
    {"layer_sprite_get_alpha", F_SpriteGetAlpha, 1, 1},
    {"layer_sprite_get_x", F_SpriteGetX, 1, 1},
    {"layer_sprite_get_y", F_SpriteGetY, 1, 1},
};

} // namespace

// The built-ins are local to this file, so scripts cannot find them by name until this has run.
void RegisterLayerSpriteFunctions()
{
    Function_AddTable(kSpriteFunctions);
}
