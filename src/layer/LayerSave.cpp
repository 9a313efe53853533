/*
 * Turns a room's layers into a flat run of numbers and texts in a buffer, and builds them again
 * from one. Writing walks the layer list and puts down, for each layer, a header and then four
 * groups of elements by kind, each led by its count. Reading takes one layer per call, places it
 * in the room first, then hangs its elements on it as they are read. The fields carry no tags, so
 * both directions must name the same fields in the same order and width. A failed read is a shared
 * flag, tested between the steps of reading.
 */
#include "layer/LayerSave.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Convert.h"
#include "core/IBuffer.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "layer/LayerInstances.h"
#include "runner/data/SaveValues.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"

namespace {

// The smallest saved records (4-byte numbers, texts of at least their terminator), which the
// counts read are checked against.
constexpr int32_t kBackgroundBytes = 52;
// Smallest with no cells: tileset, x, y, width, height, frame and mask take 7 * 4 = 28 bytes, and
// the terminator of the name makes 29.
constexpr int32_t kTilemapBytes = 29;
// Ten fields of 4 bytes. A field added to a record in WriteLayer must be added to its size here
// too, or a count that is too large could pass the check.
constexpr int32_t kSpriteBytes = 40;
constexpr int32_t kTileBytes = 52;

// Visits in list order. A background element without its data block is passed over, so visitors
// may dereference it. The next pointer is read after the visit, so a visitor must not free or
// unlink the element it is given.
template <class F>
void ForEachOfKind(const CLayer& layer, int32_t kind, F&& visit)
{
    for (const CLayerElement* element = layer.first; element != nullptr; element = element->next)
        if (element->kind == kind && (kind != kLayerElementBackground || element->background)) visit(*element);
}

// Counts through the same filter that the writing uses, so the number put down always equals the
// records that follow. A background skipped by one and not the other would shift everything read
// after it.
int32_t CountOfKind(const CLayer& layer, int32_t kind)
{
    int32_t count = 0;
    ForEachOfKind(layer, kind, [&](const CLayerElement&) { ++count; });
    return count;
}

// Elements are grouped by kind, so a layer holding sprite, tile, sprite is saved as two sprites
// and then one tile: the order inside a kind is kept, the order between kinds is not.
void WriteLayer(IBuffer& buffer, const CLayer& layer)
{
    Save_WriteS32(buffer, layer.id);
    Save_WriteString(buffer, layer.hasName ? layer.name : "");
    Save_WriteS32(buffer, layer.depth);
    for (float value : {layer.x, layer.y, layer.hspeed, layer.vspeed}) Save_WriteF32(buffer, value);
    Save_WriteS32(buffer, layer.visible ? 1 : 0);
    Save_WriteS32(buffer, layer.dynamic ? 1 : 0);
    Save_WriteS32(buffer, layer.beginScript);
    Save_WriteS32(buffer, layer.endScript);
    Save_WriteS32(buffer, layer.effect);
    Save_WriteS32(buffer, layer.shader);

    Save_WriteS32(buffer, CountOfKind(layer, kLayerElementBackground));
    ForEachOfKind(layer, kLayerElementBackground, [&](const CLayerElement& element) {
        const LayerBackgroundData& b = *element.background;
        // The flags are cast so that the braced list has a single type; its order is the order in
        // the record.
        for (int32_t value :
             {int32_t(b.visible), int32_t(b.foreground), b.sprite, int32_t(b.htiled), int32_t(b.vtiled)})
            Save_WriteS32(buffer, value);
        Save_WriteF32(buffer, b.xscale);
        Save_WriteF32(buffer, b.yscale);
        Save_WriteS32(buffer, b.stretch ? 1 : 0);
        // The colour passes through a signed number and is cast back on reading: 0xFFFFFFFF is
        // written as -1 and returns as 0xFFFFFFFF.
        Save_WriteS32(buffer, int32_t(b.blend));
        for (float value : {b.alpha, b.imageIndex, b.imageSpeed}) Save_WriteF32(buffer, value);
        Save_WriteS32(buffer, b.speedType);
    });
    Save_WriteS32(buffer, CountOfKind(layer, kLayerElementTilemap));
    ForEachOfKind(layer, kLayerElementTilemap, [&](const CLayerElement& element) {
        const LayerTilemapData& map = element.tilemap;
        Save_WriteS32(buffer, map.tileset);
        Save_WriteString(buffer, element.name);
        Save_WriteF32(buffer, map.x);
        Save_WriteF32(buffer, map.y);
        Save_WriteS32(buffer, map.width);
        Save_WriteS32(buffer, map.height);
        Save_WriteF32(buffer, map.frame);
        // No cell count is saved. The reader takes width * height cells, so the vector must hold
        // exactly that many, or the mask and all that follows is read from the wrong place.
        for (uint32_t cell : map.cells) Save_WriteU32(buffer, cell);
        Save_WriteU32(buffer, map.mask);
    });
    Save_WriteS32(buffer, CountOfKind(layer, kLayerElementSprite));
    ForEachOfKind(layer, kLayerElementSprite, [&](const CLayerElement& element) {
        const LayerSpriteData& s = element.sprite;
        Save_WriteS32(buffer, s.sprite);
        Save_WriteF32(buffer, s.imageSpeed);
        Save_WriteS32(buffer, s.speedType);
        for (float value : {s.xscale, s.yscale, s.angle}) Save_WriteF32(buffer, value);
        Save_WriteS32(buffer, int32_t(s.blend));
        for (float value : {s.alpha, s.x, s.y}) Save_WriteF32(buffer, value);
    });
    Save_WriteS32(buffer, CountOfKind(layer, kLayerElementTile));
    ForEachOfKind(layer, kLayerElementTile, [&](const CLayerElement& element) {
        const LayerTileData& t = element.tile;
        Save_WriteS32(buffer, t.visible ? 1 : 0);
        Save_WriteS32(buffer, t.sprite);
        Save_WriteF32(buffer, t.x);
        Save_WriteF32(buffer, t.y);
        Save_WriteS32(buffer, t.width);
        Save_WriteS32(buffer, t.height);
        Save_WriteF32(buffer, t.xscale);
        Save_WriteF32(buffer, t.yscale);
        // A float holds whole numbers exactly up to 16777216; a larger one may come back rounded.
        Save_WriteF32(buffer, float(t.unused));
        Save_WriteU32(buffer, t.blend);
        Save_WriteF32(buffer, t.alpha);
        Save_WriteS32(buffer, t.left);
        Save_WriteS32(buffer, t.top);
    });
}

// Each restored element takes a new id and goes in front mode; a current room's is initialised.
void Add(CRoom* room, CLayer* layer, std::unique_ptr<CLayerElement> element, bool isCurrentRoom)
{
    Room_AddElementToLayer(room, layer, element.release(), isCurrentRoom);
}

} // namespace

// A room without a layer list still writes a 0, so the reader finds a count either way. The blocks
// come from walking the list, which must therefore hold as many layers as its count says.
void Room_SerialiseLayers(CRoom* room, IBuffer& buffer)
{
    RoomLayers* list = Room_LayersIfAny(room);
    Save_WriteS32(buffer, list != nullptr ? list->count : 0);
    if (list == nullptr) return;
    for (const CLayer* layer = list->first; layer != nullptr; layer = layer->next) WriteLayer(buffer, *layer);
}

// Reads one block; the layer count in front of the blocks is for the caller to read and loop over.
void Room_RestoreLayers(CRoom* room, IBuffer& buffer, bool isCurrentRoom)
{
    auto layer = std::make_unique<CLayer>();
    layer->id = Save_ReadS32(buffer);
    layer->name = Save_ReadString(buffer);
    // The flag itself is not saved: it is worked out from the text.
    layer->hasName = !layer->name.empty();
    layer->depth = Save_ReadS32(buffer);
    for (float* value : {&layer->x, &layer->y, &layer->hspeed, &layer->vspeed}) *value = Save_ReadF32(buffer);
    layer->visible = Save_ReadS32(buffer) != 0;
    layer->dynamic = Save_ReadS32(buffer) != 0;
    layer->beginScript = Save_ReadS32(buffer);
    layer->endScript = Save_ReadS32(buffer);
    layer->effect = Save_ReadS32(buffer);
    layer->shader = Save_ReadS32(buffer);
    // Up to here the unique_ptr still owns the layer, so a header cut short frees it and leaves
    // the room untouched.
    if (Save_ReadFailed()) return;
    CLayer* placed = layer.release();
    // The depth must be read by now, as it decides the place in the list. From here on a failure
    // leaves the layer in the room with the elements read so far.
    Room_InsertLayerByDepth(room, placed);
    // A restored id counts as a game data id: layers made later in the run never take it.
    if (placed->id > Layer_MinimumId()) Layer_SetMinimumId(placed->id);

    // With 100 bytes left, a count of 2 would need 104 and fails the read; the loop then makes
    // nothing.
    const int32_t backgrounds = Save_ReadCount(buffer, kBackgroundBytes);
    for (int32_t i = 0; i < backgrounds && !Save_ReadFailed(); ++i) {
        auto element = LayerElement_Make(kLayerElementBackground);
        LayerBackgroundData& b = *element->background;
        b.visible = Save_ReadS32(buffer) != 0;
        b.foreground = Save_ReadS32(buffer) != 0;
        b.sprite = Save_ReadS32(buffer);
        b.htiled = Save_ReadS32(buffer) != 0;
        b.vtiled = Save_ReadS32(buffer) != 0;
        b.xscale = Save_ReadF32(buffer);
        b.yscale = Save_ReadF32(buffer);
        b.stretch = Save_ReadS32(buffer) != 0;
        b.blend = uint32_t(Save_ReadS32(buffer));
        for (float* value : {&b.alpha, &b.imageIndex, &b.imageSpeed}) *value = Save_ReadF32(buffer);
        b.speedType = Save_ReadS32(buffer);
        // A background's own name is not in its record, so it takes the layer's.
        element->name = placed->name;
        // Added only once its fields are filled, since adding may initialise the element.
        Add(room, placed, std::move(element), isCurrentRoom);
    }
    const int32_t tilemaps = Save_ReadCount(buffer, kTilemapBytes);
    for (int32_t i = 0; i < tilemaps && !Save_ReadFailed(); ++i) {
        auto element = LayerElement_Make(kLayerElementTilemap);
        LayerTilemapData& map = element->tilemap;
        map.tileset = Save_ReadS32(buffer);
        element->name = Save_ReadString(buffer);
        map.x = Save_ReadF32(buffer);
        map.y = Save_ReadF32(buffer);
        map.width = Save_ReadS32(buffer);
        map.height = Save_ReadS32(buffer);
        map.frame = Save_ReadF32(buffer);
        // The cells must fit the bytes left (in 64 bits, the count compared, never multiplied)
        // before they are made.
        const int64_t cells = int64_t(map.width) * int64_t(map.height);
        // Two negative sides would give a positive product, so the signs are tested on their own.
        // 65536 by 65536 is 4294967296 cells, which 32 bits would wrap to 0. A 20 by 15 map needs
        // 300 cells, so at least 1200 bytes must be left.
        if (map.width < 0 || map.height < 0 || cells > int64_t(buffer.BytesLeft()) / 4) {
            Save_MarkReadFailed();
            return;
        }
        map.cells.resize(size_t(cells));
        for (uint32_t& cell : map.cells) cell = Save_ReadU32(buffer);
        map.mask = Save_ReadU32(buffer);
        Add(room, placed, std::move(element), isCurrentRoom);
    }
    const int32_t sprites = Save_ReadCount(buffer, kSpriteBytes);
    for (int32_t i = 0; i < sprites && !Save_ReadFailed(); ++i) {
        auto element = LayerElement_Make(kLayerElementSprite);
        LayerSpriteData& s = element->sprite;
        s.sprite = Save_ReadS32(buffer);
        s.imageSpeed = Save_ReadF32(buffer);
        s.speedType = Save_ReadS32(buffer);
        for (float* value : {&s.xscale, &s.yscale, &s.angle}) *value = Save_ReadF32(buffer);
        s.blend = uint32_t(Save_ReadS32(buffer));
        for (float* value : {&s.alpha, &s.x, &s.y}) *value = Save_ReadF32(buffer);
        Add(room, placed, std::move(element), isCurrentRoom);
    }
    const int32_t tiles = Save_ReadCount(buffer, kTileBytes);
    for (int32_t i = 0; i < tiles && !Save_ReadFailed(); ++i) {
        auto element = LayerElement_Make(kLayerElementTile);
        LayerTileData& t = element->tile;
        t.visible = Save_ReadS32(buffer) != 0;
        t.sprite = Save_ReadS32(buffer);
        t.x = Save_ReadF32(buffer);
        t.y = Save_ReadF32(buffer);
        t.width = Save_ReadS32(buffer);
        t.height = Save_ReadS32(buffer);
        t.xscale = Save_ReadF32(buffer);
        t.yscale = Save_ReadF32(buffer);
        // Saved as a real: one that is not a number, or out of range, must not make the conversion undefined.
        t.unused = uint32_t(Convert_ClampToInt64(Save_ReadF32(buffer)));
        t.blend = Save_ReadU32(buffer);
        t.alpha = Save_ReadF32(buffer);
        t.left = Save_ReadS32(buffer);
        t.top = Save_ReadS32(buffer);
        Add(room, placed, std::move(element), isCurrentRoom);
    }
}
