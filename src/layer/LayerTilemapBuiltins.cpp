#include "layer/LayerTilemapBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "gfx/MatrixStore.h"
#include "gfx/ViewState.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "layer/LayerElementDraw.h"
#include "layer/LayerElementLookup.h"
#include "layer/TileWords.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"

// Every built-in presets its result, checks its count, then finds its element in the target room;
// a failure returns the preset. The messages are irregular on purpose (scripts compare them), so
// each built-in's texts sit in one row of kMessages below.

namespace {

// A larger map would be an allocation a script can ask for by mistake; the product is taken in
// 64 bits so it cannot wrap.
constexpr int64_t kMaxTilemapCells = 16777216;
constexpr float kDepthLimit = 16000.0f;

enum Which : int {
    kCreate,
    kDestroy,
    kExists,
    kGetId,
    kTileset,
    kX,
    kY,
    kSet,
    kSetAtPixel,
    kGetTileset,
    kGetTileWidth,
    kGetTileHeight,
    kGetWidth,
    kGetHeight,
    kSetWidth,
    kSetHeight,
    kGetX,
    kGetY,
    kGet,
    kGetAtPixel,
    kGetCellX,
    kGetCellY,
    kClear,
    kDrawTilemap,
    kDrawTile,
    kSetGlobalMask,
    kSetMask,
    kGetMask,
    kGetFrame,
};

// One built-in's texts: count error, missing element or layer (a debug line, except the create's
// error), missing cells (an error, except tilemap_set's debug line), missing tileset (an error),
// index beyond the tileset (a debug line), refused size (an error). Null: silent or not possible.
struct Messages {
    const char* name;
    int32_t arguments;
    const char* count;
    const char* notFound;
    const char* corrupted;
    const char* noTileset;
    const char* badIndex;
    const char* badSize;
};

const Messages kMessages[] = {
    {"layer_tilemap_create", 6, "layer_tilemap_create() - wrong number of arguments",
     "layer_tilemap_create() - could not find specified layer in current room\n", nullptr, nullptr, nullptr,
     "layer_tilemap_create() - invalid tilemap size"},
    {"layer_tilemap_destroy", 1, "layer_tilemap_destroy() - wrong number of arguments", nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {"layer_tilemap_exists", 2, "layer_tilemap_exists() - wrong number of arguments",
     "layer_tilemap_exists() - specified tilemap not found\n", nullptr, nullptr, nullptr, nullptr},
    {"layer_tilemap_get_id", 1, "layer_tilemap_get_id() - wrong number of arguments",
     "layer_tilemap_get_id() - specified tilemap not found\n", nullptr, nullptr, nullptr, nullptr},
    {"tilemap_tileset", 2, "tilemap_tileset() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"tilemap_x", 2, "tilemap_x() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"tilemap_y", 2, "tilemap_y() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"tilemap_set", 4, "tilemap_set() - wrong number of arguments\n",
     "tilemap_set() - couldn't find specified tilemap\n", "tilemap_set() - tilemap is 0 by 0, not setting anything\n",
     nullptr, "tilemap_set() - tile index outside tile set size\n", nullptr},
    {"tilemap_set_at_pixel", 4, "tilemap_set_at_pixel() - wrong number of arguments",
     "tilemap_set_at_pixel() - couldn't find specified tilemap\n",
     "tilemap_set_at_pixel() - tilemap element corrupted\n",
     "tilemap_set_at_pixel() - could not find tileset for this map\n",
     "tilemap_set_at_pixel() - tile index outside tile set count\n", nullptr},
    {"tilemap_get_tileset", 1, "tilemap_get_tileset() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"tilemap_get_tile_width", 1, "tilemap_get_tile_width() - wrong number of arguments", nullptr, nullptr,
     "tilemap_get_tile_width() - could not find tileset for this map", nullptr, nullptr},
    {"tilemap_get_tile_height", 1, "tilemap_get_tile_height() - wrong number of arguments", nullptr, nullptr,
     "tilemap_get_tile_height() - could not find tileset for this map", nullptr, nullptr},
    {"tilemap_get_width", 1, "tilemap_get_width() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"tilemap_get_height", 1, "tilemap_get_height() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr,
     nullptr},
    {"tilemap_set_width", 2, "tilemap_set_width() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr,
     "tilemap_set_width() - invalid tilemap size"},
    {"tilemap_set_height", 2, "tilemap_set_height() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr,
     "tilemap_set_height() - invalid tilemap size"},
    {"tilemap_get_x", 1, "tilemap_get_x() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"tilemap_get_y", 1, "tilemap_get_y() - wrong number of arguments", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"tilemap_get", 3, "tilemap_get() - wrong number of arguments", "tilemap_get() - couldn't find specified tilemap\n",
     "tilemap_get() - tilemap element corrupted", nullptr, nullptr, nullptr},
    {"tilemap_get_at_pixel", 3, "tilemap_get_at_pixel() - wrong number of arguments",
     "tilemap_get_at_pixel() - couldn't find specified tilemap\n", "tilemap_get_at_pixel() - tilemap element corrupted",
     "tilemap_get_at_pixel() - could not find tileset for this map", nullptr, nullptr},
    {"tilemap_get_cell_x_at_pixel", 3, "tilemap_get_cell_x_at_pixel() - wrong number of arguments",
     "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n",
     "tilemap_get_cell_x_at_pixel() - tilemap element corrupted",
     "tilemap_get_cell_x_at_pixel() - could not find tileset for this map", nullptr, nullptr},
    {"tilemap_get_cell_y_at_pixel", 3, "tilemap_get_cell_y_at_pixel() - wrong number of arguments",
     "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n",
     "tilemap_get_cell_y_at_pixel() - tilemap element corrupted",
     "tilemap_get_cell_y_at_pixel() - could not find tileset for this map", nullptr, nullptr},
    {"tilemap_clear", 2, "tilemap_clear() - wrong number of arguments", nullptr,
     "tilemap_clear() - tilemap element corrupted", nullptr, nullptr, nullptr},
    {"draw_tilemap", 3, "draw_tilemap() - wrong number of arguments",
     "draw_tilemap() - couldn't find specified tilemap\n", "draw_tilemap() - tilemap element corrupted", nullptr,
     nullptr, nullptr},
    {"draw_tile", 5, "draw_tile() - wrong number of arguments", "draw_tile() - couldn't find specified tilemap\n",
     nullptr, nullptr, "draw_tile() - tile index outside tile set count\n", nullptr},
    {"tilemap_set_global_mask", 1, "tilemap_set_global_mask() - wrong number of arguments", nullptr, nullptr, nullptr,
     nullptr, nullptr},
    {"tilemap_set_mask", 2, "tilemap_set_mask() - wrong number of arguments",
     "tilemap_set_mask() - couldn't find specified tilemap\n", nullptr, nullptr, nullptr, nullptr},
    {"tilemap_get_mask", 1, "tilemap_get_mask() - wrong number of arguments",
     "tilemap_get_mask() - couldn't find specified tilemap\n", nullptr, nullptr, nullptr, nullptr},
    {"tilemap_get_frame", 1, "tilemap_get_frame() - wrong number of arguments",
     "tilemap_get_frame() - couldn't find specified tilemap\n", nullptr, nullptr, nullptr, nullptr},
};

void Debug(const char* line)
{
    if (line != nullptr) g_DebugConsole->Output("%s", line);
}

void Raise(const char* text)
{
    if (text != nullptr) Error_RaiseMessage(text);
}

// Presets the result and checks the count.
bool Begin(RValue* result, double preset, int argc, Which which)
{
    RValue_MakeReal(result, preset);
    if (argc == kMessages[which].arguments) return true;
    Raise(kMessages[which].count);
    return false;
}

// The tilemap of argument 0 in the target room; onLayer: the element must sit on a layer.
CLayerElement* FindTilemap(const RValue* args, Which which, bool onLayer = false)
{
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = nullptr;
    CLayerElement* element = room != nullptr ? Room_FindElement(room, PTGetInt32(args, 0), &layer) : nullptr;
    if (element == nullptr || element->kind != kLayerElementTilemap || (onLayer && layer == nullptr)) {
        Debug(kMessages[which].notFound);
        return nullptr;
    }
    return element;
}

bool HasCells(const CLayerElement& element)
{
    return !element.tilemap.cells.empty();
}

bool SizeAllowed(int32_t width, int32_t height)
{
    return width >= 0 && height >= 0 && int64_t(width) * int64_t(height) <= kMaxTilemapCells;
}

uint32_t CombinedMask(const LayerTilemapData& map)
{
    return map.mask & Layer_GlobalTileMask();
}

void ResultWord(RValue* result, uint32_t word)
{
    RValue_MakeReal(result, double(word));
}

// Each dimension at least 1; surviving cells keep their place, new ones are empty.
void Resize(LayerTilemapData& map, int32_t width, int32_t height)
{
    if (width == map.width && height == map.height) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<uint32_t> cells(size_t(width) * size_t(height), 0u);
    const int32_t keepWidth = std::min(width, map.width), keepHeight = std::min(height, map.height);
    for (int32_t row = 0; row < keepHeight && !map.cells.empty(); ++row)
        std::copy_n(map.cells.begin() + ptrdiff_t(row) * map.width, keepWidth, cells.begin() + ptrdiff_t(row) * width);
    map.cells = std::move(cells);
    map.width = width;
    map.height = height;
}

// A tilemap element and one of its cells; no element when the position is outside the map or a
// failure was reported. Returned by value, so the cell reaches its caller in registers.
struct PixelHit {
    CLayerElement* element = nullptr;
    int32_t cx = 0, cy = 0;
};

// 1 / size, remembered for the last size asked: the pixel built-ins mostly ask about one tile set
// again and again, and the division was the longest step between a position and its cell. One
// for widths and one for heights, so tiles that are not square do not undo each other.
struct TileReciprocal {
    int32_t size = 1;
    float value = 1.0f;

    float Of(int32_t tileSize)
    {
        if (tileSize != size) {
            size = tileSize;
            value = 1.0f / float(tileSize);
        }
        return value;
    }
};
TileReciprocal s_widthReciprocal, s_heightReciprocal;

// The cell under a room position. NaN, infinite positions and tile sets whose tiles have no size
// are outside: nothing reaches an integer conversion that could not hold it.
PixelHit CellAtPixel(CLayerElement& element, const CBackground& tileset, float x, float y)
{
    const LayerTilemapData& map = element.tilemap;
    if (tileset.m_tileWidth <= 0 || tileset.m_tileHeight <= 0) return {};
    const float originX = map.x + element.layer->x, originY = map.y + element.layer->y;
    const float mapWidth = float(int64_t(tileset.m_tileWidth) * map.width);
    const float mapHeight = float(int64_t(tileset.m_tileHeight) * map.height);
    const float px = x - originX, py = y - originY;
    if (!(px >= 0.0f && px < mapWidth && py >= 0.0f && py < mapHeight)) return {};
    // Neither product is below zero here, so truncation is their floor.
    return {&element, int32_t(px * s_widthReciprocal.Of(tileset.m_tileWidth)),
            int32_t(py * s_heightReciprocal.Of(tileset.m_tileHeight))};
}

// Shared steps of the four pixel built-ins (the room position in arguments xArgument and the
// next): the element on a layer, its cells, its tileset, the cell.
PixelHit PixelCell(const RValue* args, int xArgument, Which which)
{
    CLayerElement* element = FindTilemap(args, which, true);
    if (element == nullptr) return {};
    if (!HasCells(*element)) return Raise(kMessages[which].corrupted), PixelHit{};
    const CBackground* tileset = Background_Get(element->tilemap.tileset);
    if (tileset == nullptr) return Raise(kMessages[which].noTileset), PixelHit{};
    return CellAtPixel(*element, *tileset, PTGetFloat(args, xArgument), PTGetFloat(args, xArgument + 1));
}

// The index test of the setters: the word read through both masks against the tile count.
bool IndexFits(const LayerTilemapData& map, uint32_t word, Which which)
{
    const CBackground* tileset = Background_Get(map.tileset);
    if (tileset == nullptr) return true;
    if (int64_t(TileWord_Index(word & CombinedMask(map))) < int64_t(tileset->m_tileCount)) return true;
    Debug(kMessages[which].badIndex);
    return false;
}

uint32_t& Cell(LayerTilemapData& map, int32_t cx, int32_t cy)
{
    return map.cells[size_t(cy) * size_t(map.width) + size_t(cx)];
}

// The depth of the drawing built-ins: the forced one, else the caller's (the current draw depth
// without an instance), within the 2D limits.
float CallerDepth(PTObjectBase* self)
{
    const LayerForcedDepth& forced = Layer_ForcedDepth();
    if (forced.on) return forced.depth;
    const auto* instance = dynamic_cast<const CInstance*>(self);
    const float depth = instance != nullptr ? float(instance->GetDepthInt()) : GR_GetDrawDepth();
    return std::clamp(depth, -kDepthLimit, kDepthLimit);
}

void CurrentCullRect(float rect[4])
{
    const CullRect cull = GR_GetViewCullRect();
    rect[0] = cull.left;
    rect[1] = cull.top;
    rect[2] = cull.right - cull.left;
    rect[3] = cull.bottom - cull.top;
}

TWL_BUILTIN(F_LayerTilemapCreate)
{
    if (!Begin(result, -1.0, argc, kCreate)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Layer_FindLayerArgument(room, args, 0);
    if (layer == nullptr) return Raise(kMessages[kCreate].notFound);
    const int32_t tileset = PTGetInt32(args, 3);
    const float x = PTGetFloat(args, 1), y = PTGetFloat(args, 2);
    const int32_t width = PTGetInt32(args, 4), height = PTGetInt32(args, 5);
    if (!SizeAllowed(width, height)) return Raise(kMessages[kCreate].badSize);
    auto element = LayerElement_Make(kLayerElementTilemap);
    LayerTilemapData& map = element->tilemap;
    map.tileset = tileset;
    map.x = x;
    map.y = y;
    map.width = width;
    map.height = height;
    map.cells.assign(size_t(width) * size_t(height), 0u);
    RValue_MakeReal(result, Room_AddElementToLayer(room, layer, element.release(), room == Run_Room));
}

TWL_BUILTIN(F_LayerTilemapDestroy)
{
    if (!Begin(result, -1.0, argc, kDestroy)) return;
    if (CRoom* room = Layer_GetTargetRoom()) Room_DeleteElement(room, PTGetInt32(args, 0), true, false);
}

TWL_BUILTIN(F_LayerTilemapExists)
{
    if (!Begin(result, 0.0, argc, kExists)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const CLayer* layer = Layer_FindLayerArgument(room, args, 0);
    if (layer == nullptr) return Debug(kMessages[kExists].notFound);
    if (LayerElement_InLayer(*layer, PTGetInt32(args, 1), kLayerElementTilemap)) RValue_MakeReal(result, 1.0);
}

TWL_BUILTIN(F_LayerTilemapGetId)
{
    if (!Begin(result, -1.0, argc, kGetId)) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const CLayer* layer = Layer_FindLayerArgument(room, args, 0);
    if (layer == nullptr) return Debug(kMessages[kGetId].notFound);
    RValue_MakeReal(result, LayerElement_NamedLikeLayer(*layer, kLayerElementTilemap));
}

// The stores and reads of one field each.
template <typename T, T LayerTilemapData::*field>
void Store(RValue* result, int argc, const RValue* args, Which which)
{
    if (!Begin(result, -1.0, argc, which)) return;
    if (CLayerElement* element = FindTilemap(args, which)) {
        if constexpr (std::is_same_v<T, float>)
            element->tilemap.*field = PTGetFloat(args, 1);
        else
            element->tilemap.*field = PTGetInt32(args, 1);
    }
}

template <typename T, T LayerTilemapData::*field>
void Read(RValue* result, int argc, const RValue* args, Which which)
{
    if (!Begin(result, -1.0, argc, which)) return;
    if (const CLayerElement* element = FindTilemap(args, which)) RValue_MakeReal(result, element->tilemap.*field);
}

TWL_BUILTIN(F_TilemapTileset)
{
    Store<int32_t, &LayerTilemapData::tileset>(result, argc, args, kTileset);
}
TWL_BUILTIN(F_TilemapX)
{
    Store<float, &LayerTilemapData::x>(result, argc, args, kX);
}
TWL_BUILTIN(F_TilemapY)
{
    Store<float, &LayerTilemapData::y>(result, argc, args, kY);
}
TWL_BUILTIN(F_TilemapGetTileset)
{
    Read<int32_t, &LayerTilemapData::tileset>(result, argc, args, kGetTileset);
}
TWL_BUILTIN(F_TilemapGetWidth)
{
    Read<int32_t, &LayerTilemapData::width>(result, argc, args, kGetWidth);
}
TWL_BUILTIN(F_TilemapGetHeight)
{
    Read<int32_t, &LayerTilemapData::height>(result, argc, args, kGetHeight);
}
TWL_BUILTIN(F_TilemapGetX)
{
    Read<float, &LayerTilemapData::x>(result, argc, args, kGetX);
}
TWL_BUILTIN(F_TilemapGetY)
{
    Read<float, &LayerTilemapData::y>(result, argc, args, kGetY);
}
TWL_BUILTIN(F_TilemapGetFrame)
{
    Read<float, &LayerTilemapData::frame>(result, argc, args, kGetFrame);
}
TWL_BUILTIN(F_TilemapGetMask)
{
    if (!Begin(result, -1.0, argc, kGetMask)) return;
    if (const CLayerElement* element = FindTilemap(args, kGetMask)) ResultWord(result, element->tilemap.mask);
}
TWL_BUILTIN(F_TilemapSetMask)
{
    if (!Begin(result, -1.0, argc, kSetMask)) return;
    if (CLayerElement* element = FindTilemap(args, kSetMask)) element->tilemap.mask = PTGetUint32(args, 1);
}
TWL_BUILTIN(F_TilemapGetGlobalMask)
{
    // Any number of arguments is accepted.
    ResultWord(result, Layer_GlobalTileMask());
}
TWL_BUILTIN(F_TilemapSetGlobalMask)
{
    if (Begin(result, -1.0, argc, kSetGlobalMask)) Layer_SetGlobalTileMask(PTGetUint32(args, 0));
}

void TileSize(RValue* result, int argc, const RValue* args, Which which, bool width)
{
    if (!Begin(result, -1.0, argc, which)) return;
    const CLayerElement* element = FindTilemap(args, which);
    if (element == nullptr) return;
    const CBackground* tileset = Background_Get(element->tilemap.tileset);
    if (tileset == nullptr) return Raise(kMessages[which].noTileset);
    RValue_MakeReal(result, width ? tileset->m_tileWidth : tileset->m_tileHeight);
}
TWL_BUILTIN(F_TilemapGetTileWidth)
{
    TileSize(result, argc, args, kGetTileWidth, true);
}
TWL_BUILTIN(F_TilemapGetTileHeight)
{
    TileSize(result, argc, args, kGetTileHeight, false);
}

void SetSize(RValue* result, int argc, const RValue* args, Which which, bool width)
{
    if (!Begin(result, -1.0, argc, which)) return;
    CLayerElement* element = FindTilemap(args, which);
    if (element == nullptr) return;
    LayerTilemapData& map = element->tilemap;
    const int32_t size = PTGetInt32(args, 1);
    const int32_t newWidth = width ? size : map.width, newHeight = width ? map.height : size;
    if (!SizeAllowed(newWidth, newHeight)) return Raise(kMessages[which].badSize);
    Resize(map, newWidth, newHeight);
}
TWL_BUILTIN(F_TilemapSetWidth)
{
    SetSize(result, argc, args, kSetWidth, true);
}
TWL_BUILTIN(F_TilemapSetHeight)
{
    SetSize(result, argc, args, kSetHeight, false);
}

TWL_BUILTIN(F_TilemapGet)
{
    if (!Begin(result, -1.0, argc, kGet)) return;
    CLayerElement* element = FindTilemap(args, kGet);
    if (element == nullptr) return;
    if (!HasCells(*element)) return Raise(kMessages[kGet].corrupted);
    LayerTilemapData& map = element->tilemap;
    const int32_t cx = PTGetInt32(args, 1), cy = PTGetInt32(args, 2);
    if (cx < 0 || cx >= map.width || cy < 0 || cy >= map.height) return;
    ResultWord(result, Cell(map, cx, cy));
}

TWL_BUILTIN(F_TilemapSet)
{
    if (!Begin(result, 0.0, argc, kSet)) return;
    RValue_MakeBool(result, false);
    CLayerElement* element = FindTilemap(args, kSet);
    if (element == nullptr) return;
    if (!HasCells(*element)) return Debug(kMessages[kSet].corrupted);
    LayerTilemapData& map = element->tilemap;
    const uint32_t word = uint32_t(PTGetInt32(args, 1));
    const int32_t cx = PTGetInt32(args, 2), cy = PTGetInt32(args, 3);
    if (cx < 0 || cx >= map.width || cy < 0 || cy >= map.height) return;
    if (!IndexFits(map, word, kSet)) return;
    Cell(map, cx, cy) = word;
    RValue_MakeBool(result, true);
}

TWL_BUILTIN(F_TilemapGetAtPixel)
{
    if (!Begin(result, -1.0, argc, kGetAtPixel)) return;
    const PixelHit hit = PixelCell(args, 1, kGetAtPixel);
    if (hit.element == nullptr) return;
    LayerTilemapData& map = hit.element->tilemap;
    ResultWord(result, Cell(map, std::clamp(hit.cx, 0, map.width - 1), std::clamp(hit.cy, 0, map.height - 1)));
}

TWL_BUILTIN(F_TilemapSetAtPixel)
{
    if (!Begin(result, 0.0, argc, kSetAtPixel)) return;
    RValue_MakeBool(result, false);
    const PixelHit hit = PixelCell(args, 2, kSetAtPixel);
    if (hit.element == nullptr) return;
    LayerTilemapData& map = hit.element->tilemap;
    const uint32_t word = uint32_t(PTGetInt32(args, 1));
    if (!IndexFits(map, word, kSetAtPixel)) return;
    Cell(map, std::clamp(hit.cx, 0, map.width - 1), std::clamp(hit.cy, 0, map.height - 1)) = word;
    RValue_MakeBool(result, true);
}

void CellAt(RValue* result, int argc, const RValue* args, Which which, bool column)
{
    if (!Begin(result, -1.0, argc, which)) return;
    const PixelHit hit = PixelCell(args, 1, which);
    if (hit.element != nullptr) RValue_MakeReal(result, column ? hit.cx : hit.cy);
}
TWL_BUILTIN(F_TilemapGetCellXAtPixel)
{
    CellAt(result, argc, args, kGetCellX, true);
}
TWL_BUILTIN(F_TilemapGetCellYAtPixel)
{
    CellAt(result, argc, args, kGetCellY, false);
}

TWL_BUILTIN(F_TilemapClear)
{
    if (!Begin(result, -1.0, argc, kClear)) return;
    CLayerElement* element = FindTilemap(args, kClear, true);
    if (element == nullptr) return;
    if (!HasCells(*element)) return Raise(kMessages[kClear].corrupted);
    std::fill(element->tilemap.cells.begin(), element->tilemap.cells.end(), uint32_t(PTGetInt32(args, 1)));
}

TWL_BUILTIN(F_DrawTilemap)
{
    if (!Begin(result, -1.0, argc, kDrawTilemap)) return;
    const CLayerElement* element = FindTilemap(args, kDrawTilemap);
    if (element == nullptr) return;
    if (!HasCells(*element)) return Raise(kMessages[kDrawTilemap].corrupted);
    const float x = PTGetFloat(args, 1), y = PTGetFloat(args, 2);
    float rect[4];
    CurrentCullRect(rect);
    const float saved = GR_GetDrawDepth();
    GR_SetDrawDepth(CallerDepth(self));
    LayerTilemap_Draw(*element, x, y, rect);
    GR_SetDrawDepth(saved);
}

TWL_BUILTIN(F_DrawTile)
{
    if (!Begin(result, -1.0, argc, kDrawTile)) return;
    const CBackground* tileset = Background_Get(PTGetInt32(args, 0));
    if (tileset == nullptr) return Debug(kMessages[kDrawTile].notFound);
    const uint32_t word = uint32_t(PTGetInt32(args, 1));
    if (int64_t(TileWord_Index(word)) >= int64_t(tileset->m_tileCount)) return Debug(kMessages[kDrawTile].badIndex);
    const int32_t frame = PTGetInt32(args, 2);
    const float x = PTGetFloat(args, 3), y = PTGetFloat(args, 4);
    float rect[4];
    CurrentCullRect(rect);
    const float saved = GR_GetDrawDepth();
    GR_SetDrawDepth(CallerDepth(self));
    LayerTileset_DrawTile(*tileset, word, frame, x, y, rect);
    GR_SetDrawDepth(saved);
}

LayerTilesetHooks s_tilesetHooks;

// A call without its argument asks for no background.
int32_t TilesetArgument(int argc, const RValue* args)
{
    return argc > 0 ? PTGetInt32(args, 0) : -1;
}

TWL_BUILTIN(F_TilesetGetTexture)
{
    s_tilesetHooks.getTexture(result, TilesetArgument(argc, args));
}
TWL_BUILTIN(F_TilesetGetUvs)
{
    s_tilesetHooks.getUvs(result, TilesetArgument(argc, args));
}
TWL_BUILTIN(F_TilesetGetName)
{
    RValue_MakeString(result, Background_GetName(TilesetArgument(argc, args)));
}

const BuiltinFunctionRow kTilemapFunctions[] = {
    {"layer_tilemap_get_id", F_LayerTilemapGetId, 1, 1},
    {"layer_tilemap_exists", F_LayerTilemapExists, 2, 1},
    {"layer_tilemap_create", F_LayerTilemapCreate, 6, 1},
    {"layer_tilemap_destroy", F_LayerTilemapDestroy, 1, 1},
    {"tilemap_tileset", F_TilemapTileset, 2, 1},
    {"tilemap_x", F_TilemapX, 2, 1},
    {"tilemap_y", F_TilemapY, 2, 1},
    {"tilemap_set", F_TilemapSet, 4, 1},
    {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4, 1},
    {"tileset_get_texture", F_TilesetGetTexture, 1, 1},
    {"tileset_get_uvs", F_TilesetGetUvs, 1, 1},
    {"tileset_get_name", F_TilesetGetName, 1, 1},
    {"tilemap_get_tileset", F_TilemapGetTileset, 1, 1},
    {"tilemap_get_tile_width", F_TilemapGetTileWidth, 1, 1},
    {"tilemap_get_tile_height", F_TilemapGetTileHeight, 1, 1},
    {"tilemap_get_width", F_TilemapGetWidth, 1, 1},
    {"tilemap_get_height", F_TilemapGetHeight, 1, 1},
    {"tilemap_set_width", F_TilemapSetWidth, 2, 1},
    {"tilemap_set_height", F_TilemapSetHeight, 2, 1},
    {"tilemap_get_x", F_TilemapGetX, 1, 1},
    {"tilemap_get_y", F_TilemapGetY, 1, 1},
    {"tilemap_get", F_TilemapGet, 3, 1},
    {"tilemap_get_at_pixel", F_TilemapGetAtPixel, 3, 1},
    {"tilemap_get_cell_x_at_pixel", F_TilemapGetCellXAtPixel, 3, 1},
    {"tilemap_get_cell_y_at_pixel", F_TilemapGetCellYAtPixel, 3, 1},
    {"tilemap_clear", F_TilemapClear, 2, 1},
    {"draw_tilemap", F_DrawTilemap, 3, 1},
    {"draw_tile", F_DrawTile, 5, 1},
    {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1, 1},
    {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0, 1},
    {"tilemap_set_mask", F_TilemapSetMask, 2, 1},
    {"tilemap_get_mask", F_TilemapGetMask, 1, 1},
    {"tilemap_get_frame", F_TilemapGetFrame, 1, 1},
};

} // namespace

LayerTilesetHooks& LayerTileset_Hooks()
{
    return s_tilesetHooks;
}

void RegisterLayerTilemapFunctions()
{
    Function_AddTable(kTilemapFunctions);
}
