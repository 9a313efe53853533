/*
 * Gives scripts the layer_tile functions, which make, find, destroy, read and change single tile
 * elements on the layers of the target room. Setters and getters for one field are lambdas handed
 * to shared helpers, which deal with the argument count and the lookup. Creating, testing for
 * existence and reading the region are written out, since they take or return more than one field
 * or accept two argument counts. A blend colour goes through its own conversion, so that all 32
 * bits survive the trip from a script's real number.
 */
#include "layer/LayerTileBuiltins.h"

#include <cmath>
#include <cstdint>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "layer/LayerElementBuiltins.h"
#include "layer/LayerElementLookup.h"
#include "runner/world/Room.h"

// Preset -1 (layer_tile_exists 0), count, a tile element in the target room, then the field. The
// count texts differ by built-in: sixteen of them quote their own name, and scripts compare them.

namespace {

// Indexes kCountTexts, so both lists must stay in the same order. layer_tile_exists has no entry
// here because its text is worded differently and kept apart.
enum Which : int {
    kCreate,
    kDestroy,
    kChange,
    kXscale,
    kYscale,
    kBlend,
    kAlpha,
    kX,
    kY,
    kRegion,
    kVisible,
    kGetSprite,
    kGetXscale,
    kGetYscale,
    kGetBlend,
    kGetAlpha,
    kGetX,
    kGetY,
    kGetRegion,
    kGetVisible,
};

const char* const kCountTexts[] = {
    "layer_tile_create() - wrong number of arguments",
    "layer_tile_destroy() - wrong number of arguments",
    "\"layer_tile_change\"() - wrong number of arguments",
    "\"layer_tile_xscale\"() - wrong number of arguments",
    "\"layer_tile_yscale\"() - wrong number of arguments",
    "\"layer_tile_blend\"() - wrong number of arguments",
    "\"layer_tile_alpha\"() - wrong number of arguments",
    "\"layer_tile_x\"() - wrong number of arguments",
    "\"layer_tile_y\"() - wrong number of arguments",
    "layer_tile_region() - wrong number of arguments",
    "\"layer_tile_visible\"() - wrong number of arguments",
    "\"layer_tile_get_sprite\"() - wrong number of arguments",
    "\"layer_tile_get_xscale\"() - wrong number of arguments",
    "\"layer_tile_get_yscale\"() - wrong number of arguments",
    "\"layer_tile_get_blend\"() - wrong number of arguments",
    "\"layer_tile_get_alpha\"() - wrong number of arguments",
    "\"layer_tile_get_x\"() - wrong number of arguments",
    "\"layer_tile_get_y\"() - wrong number of arguments",
    "layer_tile_get_region() - wrong number of arguments",
    "\"layer_tile_get_visible\"() - wrong number of arguments",
};
constexpr const char* kExistsCount = "layer_tile_exists() - takes one or two parameters";
// Printed to the console rather than raised, so it carries its own newline.
constexpr const char* kNoLayer = "layer_tile_create() - could not find specified layer in current room\n";

bool CountIs(int argc, int expected, Which which)
{
    return LayerElement_CountIs(argc, expected, kCountTexts[which]);
}

// The count is a parameter here because layer_tile_region takes 5 arguments while the other
// setters take 2.
template <typename Set>
void Setter(RValue* result, int argc, const RValue* args, int expected, Which which, Set set)
{
    LayerElement_Setter<LayerTileKind>(result, argc, args, expected, kCountTexts[which], set);
}

// A missing tile leaves the -1.
template <typename Get>
void Getter(RValue* result, int argc, const RValue* args, Which which, Get get)
{
    LayerElement_Getter<LayerTileKind>(result, argc, args, kCountTexts[which], -1.0, get);
}

// The colour as a double, saturated into 64 bits (NaN 0), its low 32 bits kept: every colour up
// to 4294967295 round-trips, alpha byte included.
uint32_t ColourBits(double value)
{
    // Must come first: NaN fails both comparisons below and would reach the cast, where its result
    // is undefined.
    if (std::isnan(value)) return 0;
    // As a double this constant is 2 to the power 63, the first value a signed 64-bit number
    // cannot hold. The largest one it can hold has all its low 32 bits set, hence the result.
    if (value >= 9223372036854775807.0) return 0xFFFFFFFFu;
    // The lowest signed 64-bit number has 32 zero low bits.
    if (value <= -9223372036854775808.0) return 0;
    // Fractions are cut off, then the high half is dropped: 255.9 gives 255, -1 gives 4294967295,
    // and 4294967296 gives 0.
    return uint32_t(uint64_t(int64_t(value)));
}

// Script order is layer, x, y, sprite, left, top, width, height. The numbers are stored as they
// come, with no test that the sprite exists or that the region lies inside it.
TWL_BUILTIN(F_TileCreate)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 8, kCreate)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr;
    // No error is raised, so the script runs on and has to test the result for -1. The cast to
    // void lets a function without a result return the call directly.
    if (layer == nullptr) return void(g_DebugConsole->Output("%s", kNoLayer));
    auto element = LayerElement_Make(kLayerElementTile);
    LayerTileData& tile = element->tile;
    tile.sprite = PTGetInt32(args, 3);
    tile.x = PTGetFloat(args, 1);
    tile.y = PTGetFloat(args, 2);
    tile.left = PTGetInt32(args, 4);
    tile.top = PTGetInt32(args, 5);
    tile.width = PTGetInt32(args, 6);
    tile.height = PTGetInt32(args, 7);
    tile.visible = true;
    // The unique_ptr gives the element up here, once its fields are filled; the id of the new
    // element replaces the -1.
    RValue_MakeReal(result, Room_AddElementToLayer(room, layer, element.release(), room == Run_Room));
}

TWL_BUILTIN(F_TileDestroy)
{
    LayerElement_DestroyBuiltin(result, argc, args, kCountTexts[kDestroy]);
}

// Takes an element alone, or a layer and an element. The answer starts at 0, and a missing room or
// an unknown layer leaves it there.
TWL_BUILTIN(F_TileExists)
{
    RValue_MakeReal(result, 0.0);
    if (argc != 1 && argc != 2) return Error_RaiseMessage(kExistsCount);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // With one argument the whole room is searched by id and no kind is passed.
    if (argc == 1) return RValue_MakeReal(result, Room_FindElement(room, PTGetInt32(args, 0)) != nullptr ? 1.0 : 0.0);
    // With two, the element must be on the given layer and be a tile: the id of a sprite element
    // on it gives 0.
    if (const CLayer* layer = Layer_FindLayerArgument(room, args, 0))
        RValue_MakeReal(result, LayerElement_InLayer(*layer, PTGetInt32(args, 1), kLayerElementTile) ? 1.0 : 0.0);
}

TWL_BUILTIN(F_TileChange)
{
    // The region is left alone, so the new sprite is drawn from the same left, top, width and
    // height.
    Setter(result, argc, args, 2, kChange, [&](LayerTileData& t) { t.sprite = PTGetInt32(args, 1); });
}
TWL_BUILTIN(F_TileXscale)
{
    Setter(result, argc, args, 2, kXscale, [&](LayerTileData& t) { t.xscale = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_TileYscale)
{
    Setter(result, argc, args, 2, kYscale, [&](LayerTileData& t) { t.yscale = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_TileBlend)
{
    // Read as a real and not as a 32-bit integer: with a full alpha byte a colour such as
    // 4278255615 is above 2147483647, the largest signed value.
    Setter(result, argc, args, 2, kBlend, [&](LayerTileData& t) { t.blend = ColourBits(PTGetReal(args, 1)); });
}
TWL_BUILTIN(F_TileAlpha)
{
    Setter(result, argc, args, 2, kAlpha, [&](LayerTileData& t) { t.alpha = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_TileX)
{
    Setter(result, argc, args, 2, kX, [&](LayerTileData& t) { t.x = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_TileY)
{
    Setter(result, argc, args, 2, kY, [&](LayerTileData& t) { t.y = PTGetFloat(args, 1); });
}
TWL_BUILTIN(F_TileVisible)
{
    // Any value but 0 shows the tile, NaN included.
    Setter(result, argc, args, 2, kVisible, [&](LayerTileData& t) { t.visible = !(PTGetFloat(args, 1) == 0.0f); });
}
TWL_BUILTIN(F_TileRegion)
{
    // Five arguments are the element and four region numbers, in the order that
    // layer_tile_get_region returns them, so a region read from one tile can be given to another.
    Setter(result, argc, args, 5, kRegion, [&](LayerTileData& t) {
        t.left = PTGetInt32(args, 1);
        t.top = PTGetInt32(args, 2);
        t.width = PTGetInt32(args, 3);
        t.height = PTGetInt32(args, 4);
    });
}

TWL_BUILTIN(F_TileGetSprite)
{
    Getter(result, argc, args, kGetSprite, [](const LayerTileData& t) { return double(t.sprite); });
}
TWL_BUILTIN(F_TileGetXscale)
{
    Getter(result, argc, args, kGetXscale, [](const LayerTileData& t) { return double(t.xscale); });
}
TWL_BUILTIN(F_TileGetYscale)
{
    Getter(result, argc, args, kGetYscale, [](const LayerTileData& t) { return double(t.yscale); });
}
TWL_BUILTIN(F_TileGetBlend)
{
    // Widened from an unsigned field, which a double holds exactly, so colours set with the alpha
    // byte come back unchanged.
    Getter(result, argc, args, kGetBlend, [](const LayerTileData& t) { return double(t.blend); });
}
TWL_BUILTIN(F_TileGetAlpha)
{
    Getter(result, argc, args, kGetAlpha, [](const LayerTileData& t) { return double(t.alpha); });
}
TWL_BUILTIN(F_TileGetX)
{
    // A tile placed at x = -1 reads the same as a missing one; layer_tile_exists tells them apart.
    Getter(result, argc, args, kGetX, [](const LayerTileData& t) { return double(t.x); });
}
TWL_BUILTIN(F_TileGetY)
{
    Getter(result, argc, args, kGetY, [](const LayerTileData& t) { return double(t.y); });
}
TWL_BUILTIN(F_TileGetVisible)
{
    Getter(result, argc, args, kGetVisible, [](const LayerTileData& t) { return t.visible ? 1.0 : 0.0; });
}
// Returns an array where the other getters return a number, so it does the steps of Getter itself.
// When the tile is missing the result is the real -1, and scripts must test for that before
// indexing.
TWL_BUILTIN(F_TileGetRegion)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, kGetRegion)) return;
    const LayerTileData* tile = LayerElement_DataArgument<LayerTileKind>(args);
    if (tile == nullptr) return;
    const int32_t values[4] = {tile->left, tile->top, tile->width, tile->height};
    RefDynamicArrayOfRValue* array = Array_Create();
    // The elements exist only after growing succeeds, so they are filled only then; the array is
    // returned in either case.
    if (Array_Grow(array, 4))
        for (int32_t i = 0; i < 4; ++i) RValue_MakeReal(Array_Element(array, i), values[i]);
    RValue_MakeArray(result, array);
}

// The third number is the argument count; for layer_tile_exists it is the larger of the two it
// accepts.
const BuiltinFunctionRow kTileFunctions[] = {
    {"layer_tile_exists", F_TileExists, 2, 1},
    {"layer_tile_create", F_TileCreate, 8, 1},
    {"layer_tile_destroy", F_TileDestroy, 1, 1},
    {"layer_tile_change", F_TileChange, 2, 1},
    {"layer_tile_xscale", F_TileXscale, 2, 1},
    {"layer_tile_yscale", F_TileYscale, 2, 1},
    {"layer_tile_blend", F_TileBlend, 2, 1},
    {"layer_tile_alpha", F_TileAlpha, 2, 1},
    {"layer_tile_x", F_TileX, 2, 1},
    {"layer_tile_y", F_TileY, 2, 1},
    {"layer_tile_region", F_TileRegion, 5, 1},
    {"layer_tile_visible", F_TileVisible, 2, 1},
    {"layer_tile_get_sprite", F_TileGetSprite, 1, 1},
    {"layer_tile_get_xscale", F_TileGetXscale, 1, 1},
    {"layer_tile_get_yscale", F_TileGetYscale, 1, 1},
    {"layer_tile_get_blend", F_TileGetBlend, 1, 1},
    {"layer_tile_get_alpha", F_TileGetAlpha, 1, 1},
    {"layer_tile_get_x", F_TileGetX, 1, 1},
    {"layer_tile_get_y", F_TileGetY, 1, 1},
    {"layer_tile_get_region", F_TileGetRegion, 1, 1},
    {"layer_tile_get_visible", F_TileGetVisible, 1, 1},
};

} // namespace

// Adds the whole family in one call; a new tile built-in needs only a row in the table to be
// included.
void RegisterLayerTileFunctions()
{
    Function_AddTable(kTileFunctions);
}
