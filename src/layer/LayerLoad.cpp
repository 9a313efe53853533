/*
 * Reads a room definition's layers from the game data, copies them into a live room, and then
 * binds, animates and cleans up their elements. Room_LoadLayers fills the definition,
 * Room_BuildLayers clones it into the live room, and Layer_InitElement later ties each clone to
 * its instance or sequence. Room_UpdateLayers advances scrolling and animation, and
 * Layer_CleanupElement undoes the binding. An element's initialised flag guards both binding and
 * cleanup, so repeating either does nothing. Sequence work goes through one shared set of hooks.
 */
#include "layer/LayerData.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layer/Layer.h"
#include "layer/LayerInstances.h"
#include "layer/LayerScripts.h"
#include "runner/data/DataReader.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// These are byte sizes of the fixed part of each record, in four-byte fields. A layer has 12
// fields, from the name offset to the effect parameter count, hence 48. A change to the fields
// read below must change the matching size, since the bounds checks use it.
constexpr size_t kLayerRecordSize = 48;
constexpr size_t kEffectParamSize = 12;
constexpr size_t kBackgroundDataSize = 40;
constexpr size_t kLegacyTileRecordSize = 48;
constexpr size_t kSpriteRecordSize = 44;
constexpr size_t kSequenceRecordSize = 44;

// A packed colour holds alpha in its top byte and the blend colour in the lower three: 0x80FF0000
// gives blend 0xFF0000 and alpha 128 / 255, about 0.5.
uint32_t BlendOf(uint32_t colour)
{
    return colour & 0xFFFFFF;
}

float AlphaOf(uint32_t colour)
{
    return float(colour >> 24) / 255.0f;
}

// A colour parameter's four channels; a text without '#' gives four zeros.
void AddColour(LayerEffectParam& param, const char* text)
{
    uint32_t value = 0;
    if (text[0] == '#') {
        // The text after '#' read as hexadecimal, at most the 13 digits "0x" leaves of 15.
        char digits[14] = {};
        // Copying one byte less than the zeroed buffer holds keeps the text terminated however
        // long the value is.
        std::strncpy(digits, text + 1, sizeof digits - 1);
        // Thirteen hexadecimal digits fit in 64 bits, and the cast keeps the lowest 32, so the
        // last eight digits of a longer text count.
        value = uint32_t(std::strtoull(digits, nullptr, 16));
    }
    // The lowest byte comes first: "#80FF4020" appends 0x20, 0x40, 0xFF and 0x80, each divided by
    // 255.
    for (int shift = 0; shift < 32; shift += 8) param.floats.push_back(float((value >> shift) & 0xFF) / 255.0f);
}

// The effect description; parameters of one name must be adjacent (a new entry starts at each
// change of name, one entry per change, so a name that comes back only opens another entry).
std::unique_ptr<LayerEffectInfo> ReadEffect(DataReader& record, uint32_t typeOffset, int32_t count)
{
    auto info = std::make_unique<LayerEffectInfo>();
    const char* type = record.StringAt(typeOffset);
    info->type = type != nullptr ? type : "";
    uint32_t previousName = 0;
    for (int32_t i = 0; i < count && !record.Failed(); ++i) {
        // All three words are read before any test, so a skipped parameter still leaves the reader
        // at the next one.
        const uint32_t kind = record.U32();
        const uint32_t nameOffset = record.U32();
        const uint32_t valueOffset = record.U32();
        if (valueOffset == 0) continue;
        const char* value = record.StringAt(valueOffset);
        // Values that mention an image file are dropped. Since previousName is not touched, a
        // dropped value does not split the run of its name.
        if (value == nullptr || std::strstr(value, ".png") != nullptr || std::strstr(value, ".jpg") != nullptr)
            continue;
        if (info->params.empty() || nameOffset != previousName) {
            LayerEffectParam& param = info->params.emplace_back();
            const char* name = record.StringAt(nameOffset);
            param.name = name != nullptr ? name : "";
            // The entry's kind comes from the first value kept for the name, while each value
            // below is stored by the kind of its own record.
            param.kind = kind == 2 ? 4 : 1;
            previousName = nameOffset;
        }
        LayerEffectParam& param = info->params.back();
        if (kind == 0)
            param.floats.push_back(std::strtof(value, nullptr));
        else if (kind == 1)
            AddColour(param, value);
        else
            param.strings.emplace_back(value);
    }
    return info;
}

// The offsets of a list: u32 count, then count u32 offsets; none for offset 0.
std::vector<uint32_t> ReadOffsets(DataReader& record, uint32_t offset)
{
    std::vector<uint32_t> offsets;
    if (offset == 0) return offsets;
    DataReader list = record.RecordAt(offset, 4);
    const uint32_t count = list.U32();
    // The count is checked against the data before the vector grows, so a damaged count cannot ask
    // for a huge allocation.
    if (!list.CountFits(count, 4)) {
        list.Fail("layer list of %u entries runs past the image", count);
        return offsets;
    }
    offsets.resize(count);
    for (uint32_t& at : offsets) at = list.U32();
    return offsets;
}

void ReadBackground(DataReader& data, CLayer& layer, std::vector<std::unique_ptr<CLayerElement>>& out)
{
    auto element = LayerElement_Make(kLayerElementBackground);
    LayerBackgroundData& block = *element->background;
    // The fields are read in record order, so these lines must not be rearranged. ReadLayerRecord
    // has checked that the whole block fits.
    block.visible = data.I32() != 0;
    block.foreground = data.I32() != 0;
    block.sprite = data.I32();
    block.htiled = data.I32() != 0;
    block.vtiled = data.I32() != 0;
    block.stretch = data.I32() != 0;
    const uint32_t colour = data.U32();
    block.blend = BlendOf(colour);
    block.alpha = AlphaOf(colour);
    block.imageIndex = data.F32();
    block.imageSpeed = data.F32();
    block.speedType = data.I32();
    // Carrying the layer's name lets LayerElement_NamedLikeLayer find the background.
    element->name = layer.name;
    out.push_back(std::move(element));
}

void ReadInstances(DataReader& data, std::vector<std::unique_ptr<CLayerElement>>& out)
{
    const uint32_t count = data.U32();
    if (!data.CountFits(count, 4)) {
        data.Fail("layer instance list of %u entries runs past the image", count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        auto element = LayerElement_Make(kLayerElementInstance);
        // Just the id is known while loading; Layer_InitElement looks the instance up once it
        // exists.
        element->instanceId = data.I32();
        out.push_back(std::move(element));
    }
}

// The head sprite and sequence records share: the name, the resource, the position, the scale and
// the colour.
template <typename Data>
void ReadPlacedHead(DataReader& record, CLayerElement& element, Data& placed, int32_t Data::*resource)
{
    const char* name = record.StringAt(record.U32());
    element.name = name != nullptr ? name : "";
    // The member pointer picks the field that takes the resource id, so one function fills both a
    // sprite's and a sequence's data. The head takes 28 of the 44 bytes, and the caller reads the
    // remaining 16.
    placed.*resource = record.I32();
    placed.x = float(record.I32());
    placed.y = float(record.I32());
    placed.xscale = record.F32();
    placed.yscale = record.F32();
    const uint32_t colour = record.U32();
    placed.blend = BlendOf(colour);
    placed.alpha = AlphaOf(colour);
}

void ReadAssets(DataReader& data, std::vector<std::unique_ptr<CLayerElement>>& out)
{
    // The three list offsets stand together, and each list is then reached by its own offset. The
    // elements come out as tiles, then sprites, then sequences, whatever order the lists have in
    // the data.
    const uint32_t tiles = data.U32();
    const uint32_t sprites = data.U32();
    const uint32_t sequences = data.U32();
    for (uint32_t at : ReadOffsets(data, tiles)) {
        DataReader tile = data.RecordAt(at, kLegacyTileRecordSize);
        auto element = LayerElement_Make(kLayerElementTile);
        LayerTileData& t = element->tile;
        t.visible = true;
        t.x = float(tile.I32());
        t.y = float(tile.I32());
        t.sprite = tile.I32();
        t.left = tile.I32();
        t.top = tile.I32();
        t.width = tile.I32();
        t.height = tile.I32();
        tile.Skip(8); // the depth and tile id of older rooms
        t.xscale = tile.F32();
        t.yscale = tile.F32();
        const uint32_t colour = tile.U32();
        t.blend = BlendOf(colour);
        t.alpha = AlphaOf(colour);
        out.push_back(std::move(element));
    }
    for (uint32_t at : ReadOffsets(data, sprites)) {
        DataReader sprite = data.RecordAt(at, kSpriteRecordSize);
        auto element = LayerElement_Make(kLayerElementSprite);
        LayerSpriteData& s = element->sprite;
        ReadPlacedHead(sprite, *element, s, &LayerSpriteData::sprite);
        s.imageSpeed = sprite.F32();
        s.speedType = sprite.I32();
        s.imageIndex = sprite.F32();
        s.headPosition = s.imageIndex;
        s.angle = sprite.F32();
        out.push_back(std::move(element));
    }
    for (uint32_t at : ReadOffsets(data, sequences)) {
        DataReader sequence = data.RecordAt(at, kSequenceRecordSize);
        auto element = LayerElement_Make(kLayerElementSequence);
        LayerSequenceData& q = element->sequence;
        ReadPlacedHead(sequence, *element, q, &LayerSequenceData::sequence);
        q.speedScale = sequence.F32();
        q.speedType = sequence.I32();
        q.headPosition = sequence.F32();
        q.angle = sequence.F32();
        out.push_back(std::move(element));
    }
}

void ReadTilemap(DataReader& data, CLayer& layer, std::vector<std::unique_ptr<CLayerElement>>& out)
{
    const int32_t tileset = data.I32();
    const int32_t width = data.I32();
    const int32_t height = data.I32();
    // Negative sizes must be refused before the casts below, which would turn them into huge
    // unsigned values.
    if (width < 0 || height < 0) {
        data.Fail("tilemap of layer %d has a negative size", layer.id);
        return;
    }
    // Multiplied in 64 bits, because a 65536 by 65536 map would wrap to 0 cells in 32 bits and
    // pass the check.
    const uint64_t cells = uint64_t(width) * uint64_t(height);
    if (!data.CountFits(cells, 4)) {
        data.Fail("tilemap of layer %d runs past the image", layer.id);
        return;
    }
    // A map without a tile set yields no element, but its cells are still stepped over.
    if (tileset < 0) {
        data.Skip(size_t(cells) * 4);
        return;
    }
    auto element = LayerElement_Make(kLayerElementTilemap);
    LayerTilemapData& map = element->tilemap;
    map.tileset = tileset;
    map.width = width;
    map.height = height;
    map.cells.resize(size_t(cells));
    for (uint32_t& cell : map.cells) cell = data.U32();
    element->name = layer.name;
    out.push_back(std::move(element));
}

// Owns a layer and its elements until the whole list has been read, so a failed load frees them
// without having touched the room.
struct ReadLayer {
    std::unique_ptr<CLayer> layer;
    std::vector<std::unique_ptr<CLayerElement>> elements;
};

ReadLayer ReadLayerRecord(DataReader& list, uint32_t at)
{
    ReadLayer read;
    read.layer = std::make_unique<CLayer>();
    CLayer& layer = *read.layer;
    DataReader data = list.RecordAt(at, kLayerRecordSize);
    const uint32_t nameOffset = data.U32();
    const char* name = list.StringAt(nameOffset);
    layer.hasName = name != nullptr;
    layer.name = name != nullptr ? name : "";
    layer.id = data.I32();
    layer.type = data.I32();
    layer.depth = data.I32();
    layer.x = data.F32();
    layer.y = data.F32();
    layer.hspeed = data.F32();
    layer.vspeed = data.F32();
    layer.visible = data.I32() != 0;
    layer.effectEnabled = layer.effectEnabledNow = data.I32() != 0;
    const uint32_t effectType = data.U32();
    const int32_t paramCount = data.I32();
    // The sign is tested first, since the cast to 64 bits would make a negative count enormous.
    if (paramCount < 0 || !data.CountFits(uint64_t(paramCount), kEffectParamSize)) {
        data.Fail("layer %d has %d effect parameters past the image", layer.id, paramCount);
        return read;
    }
    if (effectType != 0) {
        layer.effectInfo = ReadEffect(data, effectType, paramCount);
    } else {
        // The type's own data follows the effect parameters, so they must be passed over even when
        // there is no effect.
        data.Skip(size_t(paramCount) * kEffectParamSize);
    }
    switch (layer.type) {
    case kLayerTypeBackground:
        // One check covers the ten fields of the block, which ReadBackground then reads without
        // further tests.
        if (data.CountFits(1, kBackgroundDataSize))
            ReadBackground(data, layer, read.elements);
        else
            data.Fail("background of layer %d runs past the image", layer.id);
        break;
    case kLayerTypeInstances:
        ReadInstances(data, read.elements);
        break;
    case kLayerTypeAssets:
        ReadAssets(data, read.elements);
        break;
    case kLayerTypeTilemap:
        ReadTilemap(data, layer, read.elements);
        break;
    case kLayerTypeEffect:
        // Cleared for effect layers alone; an effect description on a layer of another type keeps
        // its default.
        if (layer.effectInfo) layer.effectInfo->singleLayerOnly = false;
        break;
    // A layer of an unknown type is kept, without elements.
    default:
        break;
    }
    return read;
}

// Copies the layer's own settings. The list links, the elements and the fx value are left out:
// Room_BuildLayers sets those up for the live room. The effect description is duplicated, so each
// layer owns its own.
void CopyLayerFields(const CLayer& from, CLayer& to)
{
    to.id = from.id;
    to.depth = from.depth;
    to.x = from.x;
    to.y = from.y;
    to.hspeed = from.hspeed;
    to.vspeed = from.vspeed;
    to.visible = from.visible;
    to.hasName = from.hasName;
    to.name = from.name;
    to.beginScript = from.beginScript;
    to.endScript = from.endScript;
    to.effectEnabledNow = from.effectEnabledNow;
    to.effectEnabled = from.effectEnabled;
    to.effect = from.effect;
    if (from.effectInfo) to.effectInfo = std::make_unique<LayerEffectInfo>(*from.effectInfo);
    to.shader = from.shader;
    to.type = from.type;
}

// The frame count of the sprite, 0 when there is none.
float FrameCount(int32_t sprite)
{
    const CSprite* found = Sprite_Get(sprite);
    return found != nullptr ? float(found->m_frameCount) : 0.0f;
}

// Takes off or adds at most one round per call: with 4 frames, 4.25 becomes 0.25 and -0.5 becomes
// 3.5, but 10 becomes 6 and needs later calls to come into range. Without frames the index is left
// to run on.
float WrapFrame(float index, float count)
{
    if (count <= 0.0f) return index;
    if (index >= count) return index - count;
    if (index < 0.0f) return index + count;
    return index;
}

} // namespace

// Works in two passes: every record is read into owned objects first, and the definition changes
// after all of them have succeeded. A list offset of 0 means a room without layers and is no
// error.
bool Room_LoadLayers(CRoom* definition, DataReader& record, uint32_t listOffset)
{
    if (definition == nullptr || listOffset == 0) return !record.Failed();
    std::vector<ReadLayer> read;
    for (uint32_t at : ReadOffsets(record, listOffset)) {
        read.push_back(ReadLayerRecord(record, at));
        if (record.Failed()) return false;
    }
    if (record.Failed()) return false;
    for (ReadLayer& entry : read) {
        CLayer* layer = entry.layer.release();
        // Ownership passes to the room here. The layer goes in before its elements, which are
        // added to a layer the room already knows.
        Room_InsertLayerByDepth(definition, layer);
        for (std::unique_ptr<CLayerElement>& element : entry.elements)
            Room_AddElementToLayer(definition, layer, element.release(), false);
        // Leaves the minimum id no lower than the largest id loaded: starting from 0, ids 3, 9 and
        // 5 leave 9.
        if (layer->id > Layer_MinimumId()) Layer_SetMinimumId(layer->id);
    }
    return true;
}

void Room_BuildLayers(CRoom* live, const CRoom* definition)
{
    if (live == nullptr) return;
    // The live room's old layers and its list of effect layers go first, even when the definition
    // turns out to have none.
    Room_ClearLayers(live);
    live->ClearEffectLayers();
    RoomLayers* source = Room_LayersIfAny(definition);
    if (source == nullptr) return;
    for (const CLayer* from = source->first; from != nullptr; from = from->next) {
        auto* layer = new CLayer;
        CopyLayerFields(*from, *layer);
        // An effect given to the definition's layer (layer_set_fx on the target room) comes
        // along; a layer's only object values are effects.
        layer->fx.Set(from->fx.Get());
        // The game's start made the definitions' effects; the copy does not make them again.
        layer->fx.created = from->fx.created;
        // The live room keeps a separate list of the layers that hold an effect object, so the
        // copy has to be entered there as well.
        if (layer->fx.Get().Kind() == VALUE_OBJECT) live->AddEffectLayer(layer->id);
        // Appending keeps the definition's layer order, so no search by depth is needed.
        Room_AppendLayer(live, layer);
        // Inserted in front mode, the copies stand in the reverse of the definition's order: the
        // order of the game data's records.
        for (const CLayerElement* element = from->first; element != nullptr; element = element->next) {
            if (element->kind < kLayerElementBackground || element->kind > kLayerElementSequence) continue;
            // A background element without its data block has nothing to copy.
            if (element->kind == kLayerElementBackground && !element->background) continue;
            std::unique_ptr<CLayerElement> copy = element->Clone();
            // Playback state starts afresh in the live room: a sprite's head returns to its image
            // index, a tilemap gets the default mask and a sequence loses its transform flags.
            if (copy->kind == kLayerElementSprite) copy->sprite.headPosition = element->sprite.imageIndex;
            if (copy->kind == kLayerElementTilemap) copy->tilemap.mask = kTilemapDefaultMask;
            if (copy->kind == kLayerElementSequence) copy->sequence.transformFlags = 0;
            Layer_InsertElement(live, layer, copy.release(), false);
        }
    }
}

LayerSequenceHooks& Layer_SequenceHooks()
{
    // One set for the whole program, made on the first call and returned by reference, so hooks
    // installed through it are seen by all users. Sprite animation tests whether its hook is set;
    // element initialising and cleanup call theirs directly.
    static LayerSequenceHooks hooks;
    return hooks;
}

void Layer_InitElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (room == nullptr || layer == nullptr || element == nullptr || element->initialised) return;
    if (element->kind < kLayerElementBackground || element->kind > kLayerElementSequence) return;
    if (element->kind == kLayerElementInstance) {
        if (element->instanceId < 0) return;
        CInstance* instance = FindInstanceById(element->instanceId);
        // The element stays uninitialised when its instance does not exist, so a later call can
        // try again.
        if (instance == nullptr) return;
        if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0 && instance->m_layer != -1) {
            // The instance already stands on a layer through another element: that one goes.
            if (CLayer* other = Room_FindLayerById(room, instance->m_layer)) {
                for (CLayerElement* walk = other->first; walk != nullptr; walk = walk->next) {
                    if (walk == element || walk->kind != kLayerElementInstance || walk->instance != instance) continue;
                    // Cleared before the deletion so that the old element no longer claims the
                    // instance: Layer_CleanupElement returns at once for an uninitialised element
                    // and leaves the instance's flag and layer alone.
                    walk->instance = nullptr;
                    walk->initialised = false;
                    Layer_DeleteElement(room, other, walk, false);
                    break;
                }
            }
        }
        element->instance = instance;
        instance->SetFlag(INSTANCE_ON_LAYER, true);
        instance->m_layer = layer->id;
        // Entered after the other element is gone, so the index ends up naming this one.
        if (RoomLayers* list = Room_LayersIfAny(room)) list->instances.Insert(element->instanceId, element);
    }
    // A sequence whose hook returns false stays uninitialised, and Layer_CleanupElement will then
    // pass it over.
    if (element->kind == kLayerElementSequence && !Layer_SequenceHooks().initElement(room, element)) return;
    // Legacy tile blocks arrive with their subsystem.
    element->initialised = true;
}

void Layer_CleanupElement(CRoom* room, CLayerElement* element)
{
    if (element == nullptr || !element->initialised) return;
    if (element->kind == kLayerElementInstance) {
        // The instance is looked up by id and the stored pointer merely compared, never followed,
        // because the instance may have been destroyed already. A different instance now found
        // under that id keeps its layer.
        if (CInstance* instance = FindInstanceById(element->instanceId)) {
            if (instance == element->instance) {
                instance->SetFlag(INSTANCE_ON_LAYER, false);
                instance->m_layer = -1;
            }
        }
        element->instance = nullptr;
    }
    if (element->kind == kLayerElementSequence) Layer_SequenceHooks().cleanupElement(room, element);
    element->initialised = false;
}

// The elements stay in their lists, merely unbound, and the layer scripts are released after the
// last of them.
void Room_CleanupLayerElements(CRoom* room)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return;
    for (CLayer* layer = list->first; layer != nullptr; layer = layer->next)
        for (CLayerElement* element = layer->first; element != nullptr; element = element->next)
            Layer_CleanupElement(room, element);
    LayerScripts_Release();
}

void Room_UpdateLayers(CRoom* room)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return;
    // Speeds given per second are divided by this; a room without a positive speed counts as 30
    // steps a second.
    const float speed = room->m_speed > 0 ? float(room->m_speed) : 30.0f;
    for (CLayer* layer = list->first; layer != nullptr; layer = layer->next) {
        // Layer scrolling is a distance per step and is not scaled by the room speed.
        layer->x += layer->hspeed;
        layer->y += layer->vspeed;
        // The walk ends after the last element that animates: the others do nothing here.
        int32_t animating = layer->animatedCount;
        for (CLayerElement* element = layer->first; element != nullptr && animating > 0; element = element->next) {
            // The walk ends at the tail run of deactivated instances; one deactivated this frame
            // is still among the active ones and only skipped.
            if (element->kind == kLayerElementInstance && element->instance != nullptr &&
                (element->instance->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0)
                break;
            // The count goes down just for elements that pass this test, so animatedCount must
            // agree with LayerElement_Animates, or the walk would stop short of an animating
            // element.
            if (!LayerElement_Animates(element)) continue;
            --animating;
            if (element->kind == kLayerElementBackground && element->background) {
                LayerBackgroundData& block = *element->background;
                // Speed type 1 means frames per step, any other frames per second: a speed of 15
                // in a room of 60 steps adds 0.25 each step.
                block.imageIndex += block.speedType == 1 ? block.imageSpeed : block.imageSpeed / speed;
                block.imageIndex = WrapFrame(block.imageIndex, FrameCount(block.sprite));
            } else if (element->kind == kLayerElementSprite) {
                const LayerSequenceHooks& sequences = Layer_SequenceHooks();
                // A hook that returns true has advanced the sprite itself, so the plain animation
                // is skipped.
                if (sequences.animateSprite && sequences.animateSprite(element)) continue;
                LayerSpriteData& s = element->sprite;
                const CSprite* sprite = Sprite_Get(s.sprite);
                // The sprite's own playback speed scales the per-second case alone; a missing
                // sprite counts as 1.
                const float own = sprite != nullptr ? sprite->m_playbackSpeed : 1.0f;
                s.imageIndex += s.speedType == 1 ? s.imageSpeed : s.imageSpeed * own / speed;
                s.imageIndex = WrapFrame(s.imageIndex, FrameCount(s.sprite));
            } else if (element->kind == kLayerElementTilemap) {
                const CBackground* tileset = Background_Get(element->tilemap.tileset);
                // A tile set without frames or frame time keeps its frame.
                if (tileset == nullptr || tileset->m_frameTime == 0 || tileset->m_framesPerTile <= 0) continue;
                float& frame = element->tilemap.frame;
                // The frame time is in microseconds: 100000 gives 10 frames a second, about 0.167
                // of a frame per step at room speed 60. The fraction is kept between steps, and
                // fmod brings the frame into range even when one step spans several rounds.
                frame += float(1000000.0 / double(tileset->m_frameTime) / double(speed));
                frame = std::fmod(frame, float(tileset->m_framesPerTile));
            }
        }
    }
}
