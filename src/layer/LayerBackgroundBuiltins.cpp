/*
 * Script functions that create, find, destroy, read and change the background elements on a room's
 * layers. The setters and getters are short lambdas over LayerBackgroundData; Setter and Getter
 * hand them to the shared LayerElement templates together with the count message, and for getters
 * the fallback, that a Which value picks from kRows. Creation and the id lookup resolve room and
 * layer themselves through Layer_GetTargetRoom and Layer_FindLayerArgument, so they follow the
 * target room set by script. Nothing is cached here: a change goes straight into the element's
 * data block.
 */
#include "layer/LayerBackgroundBuiltins.h"

#include <cstdint>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "layer/LayerElementBuiltins.h"
#include "layer/LayerElementLookup.h"
#include "runner/world/Room.h"

// Every built-in presets -1, checks its count, then acts only on a background element with its
// data block; anything else ends it silently. A setter reads its value only once the element is
// found, so a wrong value type goes unreported for a missing element.

namespace {

// One built-in's count error; getters also give the result of a missing element.
struct Row {
    const char* count;
    // Used through Getter alone. The setters, get_id, exists, create and destroy set their own
    // default, so the value in their rows has no effect.
    double missing;
};

// Each value is an index into kRows, so both lists must keep the same order. For example
// kGetVisible is 15 and picks the sixteenth row, whose fallback is 1.
enum Which : int {
    kGetId,
    kExists,
    kCreate,
    kDestroy,
    kVisible,
    kHtiled,
    kVtiled,
    kXscale,
    kYscale,
    kStretch,
    kBlend,
    kAlpha,
    kIndex,
    kSpeed,
    kSprite,
    kGetVisible,
    kGetSprite,
    kGetHtiled,
    kGetVtiled,
    kGetXscale,
    kGetYscale,
    kGetStretch,
    kGetBlend,
    kGetAlpha,
    kGetIndex,
    kGetSpeed,
};

// The size is not checked against Which: a row added, removed or moved here without the same
// change there gives the functions after it another function's message and fallback. The fallbacks
// differ by property: a missing element reads as visible with scale 1, but with alpha 0 and index
// -1.
const Row kRows[] = {
    {"layer_background_get_id() - wrong number of arguments", -1},
    {"layer_background_exists() - wrong number of arguments", 0},
    {"layer_background_create() - wrong number of arguments", -1},
    {"layer_background_destroy() - wrong number of arguments", -1},
    {"layer_background_visible() - wrong number of arguments", -1},
    {"layer_background_htiled() - wrong number of arguments", -1},
    {"layer_background_vtiled() - wrong number of arguments", -1},
    {"layer_background_xscale() - wrong number of arguments", -1},
    {"layer_background_yscale() - wrong number of arguments", -1},
    {"layer_background_stretch() - wrong number of arguments", -1},
    {"layer_background_blend() - wrong number of arguments", -1},
    {"layer_background_alpha() - wrong number of arguments", -1},
    {"layer_background_index() - wrong number of arguments", -1},
    {"layer_background_speed() - wrong number of arguments", -1},
    // One function serves layer_background_sprite and layer_background_change: its text names the
    // first.
    {"layer_background_sprite() - wrong number of arguments", -1},
    {"layer_background_get_visible() - wrong number of arguments", 1},
    {"layer_background_get_sprite() - wrong number of arguments", -1},
    {"layer_background_get_htiled() - wrong number of arguments", 0},
    {"layer_background_get_vtiled() - wrong number of arguments", 0},
    {"layer_background_get_xscale() - wrong number of arguments", 1},
    {"layer_background_get_yscale() - wrong number of arguments", 1},
    {"layer_background_get_stretch() - wrong number of arguments", 0},
    {"layer_background_get_blend() - wrong number of arguments", 0},
    {"layer_background_get_alpha() - wrong number of arguments", 0},
    {"layer_background_get_index() - wrong number of arguments", -1},
    {"layer_background_get_speed() - wrong number of arguments", 0},
};

constexpr const char* kNoLayer = "layer_background_create() - could not find specified layer in current room";

// False means that the caller must return at once with the default it has already set, because the
// arguments it would read next may not be there.
bool CountIs(int argc, int expected, Which which)
{
    return LayerElement_CountIs(argc, expected, kRows[which].count);
}

// The expected count is fixed at 2, the element id and the new value. Each lambda converts args[1]
// itself; converting it before this call would touch the argument ahead of the count check.
template <typename Set>
void Setter(RValue* result, int argc, const RValue* args, Which which, Set set)
{
    LayerElement_Setter<LayerBackgroundKind>(result, argc, args, 2, kRows[which].count, set);
}

// Each lambda returns a double, the type of the fallback too, which is why flags are turned into
// 1.0 or 0.0 and integers are cast.
template <typename Get>
void Getter(RValue* result, int argc, const RValue* args, Which which, Get get)
{
    LayerElement_Getter<LayerBackgroundKind>(result, argc, args, kRows[which].count, kRows[which].missing, get);
}

// Takes a layer, by name or id, and gives an element id, the handle that the setters and getters
// expect. Without a room or a matching layer the result stays -1 and no message appears.
TWL_BUILTIN(F_BackgroundGetId)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, kGetId)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (const CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr)
        RValue_MakeReal(result, LayerElement_NamedLikeLayer(*layer, kLayerElementBackground));
}

TWL_BUILTIN(F_BackgroundExists)
{
    LayerElement_ExistsBuiltin(result, argc, args, kRows[kExists].count, kLayerElementBackground);
}

// Builds the whole element before linking it, so the layer receives it with its sprite, colour and
// alpha already set. The result is the new element's id, or -1 if it could not be added.
TWL_BUILTIN(F_BackgroundCreate)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 2, kCreate)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr;
    // A missing room and a missing layer end in the same raised error, unlike the id lookup above,
    // which stays silent.
    if (layer == nullptr) return Error_RaiseMessage(kNoLayer);
    auto element = LayerElement_Make(kLayerElementBackground);
    LayerBackgroundData& block = *element->background;
    // The struct defaults describe a hidden background with blend 0, alpha 0 and image speed 0.
    // The assignments below replace those with a visible, opaque, untinted one that animates;
    // scale 1 and no tiling are kept from the defaults.
    block = LayerBackgroundData{};
    block.visible = true;
    block.sprite = PTGetInt32(args, 1);
    block.blend = 0xFFFFFFFF;
    block.alpha = 1.0f;
    block.imageSpeed = 1.0f;
    // release() gives up ownership here, since the element now belongs to the layer. Its init step
    // is requested only for the running room, not when the target is another room's definition.
    RValue_MakeReal(result, Room_AddElementToLayer(room, layer, element.release(), room == Run_Room));
}

TWL_BUILTIN(F_BackgroundDestroy)
{
    LayerElement_DestroyBuiltin(result, argc, args, kRows[kDestroy].count);
}

TWL_BUILTIN(F_BackgroundVisible)
{
    Setter(result, argc, args, kVisible, [&](LayerBackgroundData& b) { b.visible = PTGetBool(args, 1); });
}
TWL_BUILTIN(F_BackgroundHtiled)
{
    Setter(result, argc, args, kHtiled, [&](LayerBackgroundData& b) { b.htiled = PTGetBool(args, 1); });
}
TWL_BUILTIN(F_BackgroundVtiled)
{
    Setter(result, argc, args, kVtiled, [&](LayerBackgroundData& b) { b.vtiled = PTGetBool(args, 1); });
}
TWL_BUILTIN(F_BackgroundStretch)
{
    Setter(result, argc, args, kStretch, [&](LayerBackgroundData& b) { b.stretch = PTGetBool(args, 1); });
}
TWL_BUILTIN(F_BackgroundXscale)
{
    Setter(result, argc, args, kXscale, [&](LayerBackgroundData& b) { b.xscale = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_BackgroundYscale)
{
    Setter(result, argc, args, kYscale, [&](LayerBackgroundData& b) { b.yscale = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_BackgroundBlend)
{
    // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and layer_background_get_blend
    // returns it as 4294967295.
    Setter(result, argc, args, kBlend, [&](LayerBackgroundData& b) { b.blend = uint32_t(PTGetInt32(args, 1)); });
}
TWL_BUILTIN(F_BackgroundAlpha)
{
    Setter(result, argc, args, kAlpha, [&](LayerBackgroundData& b) { b.alpha = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_BackgroundIndex)
{
    // The index is wrapped against the sprite the element has at this moment. A script changing
    // both should set the sprite first, because setting the sprite does not wrap the index again.
    Setter(result, argc, args, kIndex,
           [&](LayerBackgroundData& b) { b.imageIndex = LayerElement_WrapImageIndex(PTGetReal(args, 1), b.sprite); });
}
TWL_BUILTIN(F_BackgroundSpeed)
{
    Setter(result, argc, args, kSpeed, [&](LayerBackgroundData& b) { b.imageSpeed = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_BackgroundSprite)
{
    // Replaces the sprite index and nothing else: image index, speed, scale and tiling carry over
    // to the new sprite.
    Setter(result, argc, args, kSprite, [&](LayerBackgroundData& b) { b.sprite = PTGetInt32(args, 1); });
}

TWL_BUILTIN(F_BackgroundGetVisible)
{
    Getter(result, argc, args, kGetVisible, [](const LayerBackgroundData& b) { return b.visible ? 1.0 : 0.0; });
}
TWL_BUILTIN(F_BackgroundGetSprite)
{
    Getter(result, argc, args, kGetSprite, [](const LayerBackgroundData& b) { return double(b.sprite); });
}
TWL_BUILTIN(F_BackgroundGetHtiled)
{
    Getter(result, argc, args, kGetHtiled, [](const LayerBackgroundData& b) { return b.htiled ? 1.0 : 0.0; });
}
TWL_BUILTIN(F_BackgroundGetVtiled)
{
    Getter(result, argc, args, kGetVtiled, [](const LayerBackgroundData& b) { return b.vtiled ? 1.0 : 0.0; });
}
TWL_BUILTIN(F_BackgroundGetXscale)
{
    // Stored as float and widened on the way out, so a scale set to 0.1 reads back as about
    // 0.1000000015. The same holds for alpha, index and speed.
    Getter(result, argc, args, kGetXscale, [](const LayerBackgroundData& b) { return double(b.xscale); });
}
TWL_BUILTIN(F_BackgroundGetYscale)
{
    Getter(result, argc, args, kGetYscale, [](const LayerBackgroundData& b) { return double(b.yscale); });
}
TWL_BUILTIN(F_BackgroundGetStretch)
{
    Getter(result, argc, args, kGetStretch, [](const LayerBackgroundData& b) { return b.stretch ? 1.0 : 0.0; });
}
TWL_BUILTIN(F_BackgroundGetBlend)
{
    Getter(result, argc, args, kGetBlend, [](const LayerBackgroundData& b) { return double(b.blend); });
}
TWL_BUILTIN(F_BackgroundGetAlpha)
{
    Getter(result, argc, args, kGetAlpha, [](const LayerBackgroundData& b) { return double(b.alpha); });
}
TWL_BUILTIN(F_BackgroundGetIndex)
{
    Getter(result, argc, args, kGetIndex, [](const LayerBackgroundData& b) { return double(b.imageIndex); });
}
TWL_BUILTIN(F_BackgroundGetSpeed)
{
    Getter(result, argc, args, kGetSpeed, [](const LayerBackgroundData& b) { return double(b.imageSpeed); });
}

// layer_background_sprite and layer_background_change share one function, so a change to it
// affects both names.
const BuiltinFunctionRow kBackgroundFunctions[] = {
    {"layer_background_get_id", F_BackgroundGetId, 1, 1},
    {"layer_background_exists", F_BackgroundExists, 2, 1},
    {"layer_background_create", F_BackgroundCreate, 2, 1},
    {"layer_background_destroy", F_BackgroundDestroy, 1, 1},
    {"layer_background_visible", F_BackgroundVisible, 2, 1},
    {"layer_background_htiled", F_BackgroundHtiled, 2, 1},
    {"layer_background_vtiled", F_BackgroundVtiled, 2, 1},
    {"layer_background_xscale", F_BackgroundXscale, 2, 1},
    {"layer_background_yscale", F_BackgroundYscale, 2, 1},
    {"layer_background_stretch", F_BackgroundStretch, 2, 1},
    {"layer_background_blend", F_BackgroundBlend, 2, 1},
    {"layer_background_alpha", F_BackgroundAlpha, 2, 1},
    {"layer_background_index", F_BackgroundIndex, 2, 1},
    {"layer_background_speed", F_BackgroundSpeed, 2, 1},
    {"layer_background_sprite", F_BackgroundSprite, 2, 1},
    {"layer_background_change", F_BackgroundSprite, 2, 1},
    {"layer_background_get_visible", F_BackgroundGetVisible, 1, 1},
    {"layer_background_get_sprite", F_BackgroundGetSprite, 1, 1},
    {"layer_background_get_htiled", F_BackgroundGetHtiled, 1, 1},
    {"layer_background_get_vtiled", F_BackgroundGetVtiled, 1, 1},
    {"layer_background_get_xscale", F_BackgroundGetXscale, 1, 1},
    {"layer_background_get_yscale", F_BackgroundGetYscale, 1, 1},
    {"layer_background_get_stretch", F_BackgroundGetStretch, 1, 1},
    {"layer_background_get_blend", F_BackgroundGetBlend, 1, 1},
    {"layer_background_get_alpha", F_BackgroundGetAlpha, 1, 1},
    {"layer_background_get_index", F_BackgroundGetIndex, 1, 1},
    {"layer_background_get_speed", F_BackgroundGetSpeed, 1, 1},
};

} // namespace

// Called from RegisterLayerFunctions, directly after the general layer table and before the sprite
// family.
void RegisterLayerBackgroundFunctions()
{
    Function_AddTable(kBackgroundFunctions);
}
