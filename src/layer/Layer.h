#pragma once
// Room layers: CLayer and its elements, a room's depth-ordered layer list with its three id maps,
// and the primitive operations (find, create, insert, move, delete) the loaders, the instances'
// placement, the built-ins and the draw pass build on.
//
// Invariants:
// - A room's list runs head to tail in ascending depth; a new layer goes after every layer of
//   equal depth. The draw pass walks it from the tail, so the smallest depth ends on top.
// - Within a layer: elements of active instances first, then the other elements, then the
//   elements of deactivated instances (walks stop at the first deactivated instance).
// - An element is on exactly one layer and in its room's element map (instance elements also
//   in the instance map); a layer is in exactly one room's list and layer map.
// - An instance has INSTANCE_ON_LAYER exactly when an instance element points at it, and then
//   its layer id is that element's layer's.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layer/IntHashMap.h"
#include "layer/LayerFX.h"

class CInstance;
class CRoom;

enum LayerElementKind : int32_t {
    kLayerElementBackground = 1,
    kLayerElementInstance = 2,
    kLayerElementOldTilemap = 3,
    kLayerElementSprite = 4,
    kLayerElementTilemap = 5,
    kLayerElementParticles = 6,
    kLayerElementTile = 7,
    kLayerElementSequence = 8,
};

enum LayerType : int32_t {
    kLayerTypeBackground = 1,
    kLayerTypeInstances = 2,
    kLayerTypeAssets = 3,
    kLayerTypeTilemap = 4,
    kLayerTypeNone = 5,
    kLayerTypeEffect = 6,
};

constexpr uint32_t kTilemapDefaultMask = 0x7FFFFFFF;

struct LayerBackgroundData {
    bool visible = false;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1.0f;
    float yscale = 1.0f;
    bool stretch = false;
    uint32_t blend = 0;
    float alpha = 0.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 0.0f;
    int32_t speedType = 0;
};

struct LayerSpriteData {
    int32_t sprite = -1;
    float headPosition = 0.0f;
    float headDirection = 1.0f;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

struct LayerTilemapData {
    int32_t tileset = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float frame = 0.0f;
    std::vector<uint32_t> cells; // width x height, row by row
    uint32_t mask = kTilemapDefaultMask;
};

struct LayerTileData {
    bool visible = false;
    int32_t sprite = -1;
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t unused = 0; // carried through copies and saves, read by nothing
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    int32_t left = 0;
    int32_t top = 0;
};

struct LayerSequenceData {
    int32_t sequence = -1;
    int32_t sequenceInstance = -1;
    float speedScale = 1.0f;
    int32_t speedType = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    float angle = 0.0f;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float headPosition = 0.0f;
    uint32_t transformFlags = 0;
};

class CLayer;

// One element: the shared head and the part of its kind (the other parts keep their defaults).
struct CLayerElement {
    int32_t kind = 0;
    int32_t id = -1;
    bool initialised = false;
    std::string name;
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* previous = nullptr;

    std::unique_ptr<LayerBackgroundData> background; // kind 1; null in a bare element
    int32_t instanceId = -1;                         // kind 2
    CInstance* instance = nullptr;                   // kind 2, while placed
    LayerSpriteData sprite;                          // kind 4
    LayerTilemapData tilemap;                        // kind 5
    int32_t particleSystem = -1;                     // kind 6
    LayerTileData tile;                              // kind 7
    LayerSequenceData sequence;                      // kind 8

    // A copy of every field but the links, the layer and the initialised flag.
    std::unique_ptr<CLayerElement> Clone() const;
};

struct LayerEffectParam {
    std::string name;
    uint32_t kind = 1; // 1 floats, 4 strings
    std::vector<float> floats;
    std::vector<std::string> strings;
};

struct LayerEffectInfo {
    std::string type;
    std::vector<LayerEffectParam> params;
    bool singleLayerOnly = true;
};

class CLayer {
public:
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0.0f;
    float y = 0.0f;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    bool visible = true;
    bool beingDestroyed = false;
    bool dynamic = false;
    bool hasName = false;
    std::string name;
    // Script indexes (-1 none); a method given as a script is kept in the slot beside it, and
    // the index is then -1.
    int32_t beginScript = -1;
    int32_t endScript = -1;
    LayerValueSlot beginMethod;
    LayerValueSlot endMethod;
    bool effectEnabledNow = true;
    bool effectEnabled = true;
    int32_t effect = -1;
    std::unique_ptr<LayerEffectInfo> effectInfo;
    // The effect instance the layer carries (undefined for none).
    LayerFXSlot fx;
    int32_t shader = -1;
    int32_t type = kLayerTypeNone;

    CLayerElement* first = nullptr;
    CLayerElement* last = nullptr;
    int32_t count = 0;
    // Of them, those whose frames the step advances (LayerElement_Animates): a layer without
    // any, the common layer of instances, is not walked by the step.
    int32_t animatedCount = 0;
    CLayer* next = nullptr;
    CLayer* previous = nullptr;

    ~CLayer();
};

// Backgrounds, sprites and tile maps: the elements whose frames the step advances.
inline bool LayerElement_Animates(const CLayerElement* element)
{
    return element->kind == kLayerElementBackground || element->kind == kLayerElementSprite ||
           element->kind == kLayerElementTilemap;
}

// A room's layers: the depth-ordered list, the id maps and the last-found element cache.
struct RoomLayers {
    CLayer* first = nullptr;
    CLayer* last = nullptr;
    int32_t count = 0;
    IntHashMap<CLayer> layers;
    IntHashMap<CLayerElement> elements;
    IntHashMap<CLayerElement> instances; // by instance id
    CLayerElement* lastFound = nullptr;

    RoomLayers() = default;
    RoomLayers(const RoomLayers&) = delete;
    RoomLayers& operator=(const RoomLayers&) = delete;
    // Frees every layer and element; instances are not touched.
    ~RoomLayers();
};

// The room's layers, made on first use; null for a null room.
RoomLayers* Room_Layers(CRoom* room);
// The room's layers when it has any record of them, else null (nothing is made).
RoomLayers* Room_LayersIfAny(const CRoom* room);

CLayer* Room_FindLayerById(CRoom* room, int32_t id);
// The first layer in list order whose name equals text, ASCII case ignored.
CLayer* Room_FindLayerByName(CRoom* room, const char* text);
CLayerElement* Room_FindElement(CRoom* room, int32_t elementId, CLayer** layerOut = nullptr);
int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId);

// A named layer with the next id, inserted after the layers of equal depth (a null room: made,
// linked nowhere; the caller owns it).
CLayer* Room_CreateLayer(CRoom* room, int32_t depth, const char* name);
CLayer* Room_CreateDynamicLayer(CRoom* room, int32_t depth);
// Links a layer made elsewhere (loaders) by depth and enters it in the layer map.
void Room_InsertLayerByDepth(CRoom* room, CLayer* layer);
void Room_AppendLayer(CRoom* room, CLayer* layer);

// Links the element in (at the tail with atBack, else by the order rule) and enters its maps.
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atBack);
// Gives the element the next element id and inserts it in front mode; its id, or -1.
int32_t Room_AddElementToLayer(CRoom* room, CLayer* layer, CLayerElement* element, bool runInit);
int32_t Room_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool runInit, bool dynamicOnly);
// Removes the element from its maps and layer, cleans it up and frees it.
void Layer_DeleteElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Room_DeleteElement(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance);
void Room_DestroyLayer(CRoom* room, int32_t layerId);
void Room_ClearLayers(CRoom* room);
// Re-sorts a layer after a depth change; merge lets a dynamic layer join one of that depth.
void Room_SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic);

// Ids: a new layer gets max(counter, floor) + 1; an element the next counter value.
int32_t Layer_NextId();
int32_t Layer_NextElementId();
void Layer_SetMinimumId(int32_t id);
int32_t Layer_MinimumId();
// Whether the game draws through layers (data of major version 2 or more).
bool Layer_InUse();

// A new element of the kind with its defaults (a background gets its data block).
std::unique_ptr<CLayerElement> LayerElement_Make(int32_t kind);

// Ends the run's layer state: ids back to their start, no forced depth, no target room.
void Layers_Reset();

// The forced draw depth of layer_force_draw_depth.
struct LayerForcedDepth {
    bool on = false;
    float depth = 0.0f;
};
LayerForcedDepth& Layer_ForcedDepth();
// The mask every tilemap cell is read through besides its element's (tilemap_set_global_mask).
uint32_t Layer_GlobalTileMask();
void Layer_SetGlobalTileMask(uint32_t mask);
