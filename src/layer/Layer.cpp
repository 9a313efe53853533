/*
 * Keeps each room's layers in a doubly linked list, and each layer's elements in another, with
 * hash maps beside them for lookup by layer, element and instance id. The insert, delete and move
 * functions are built on four link helpers that keep list ends and counts right, while their
 * callers keep the maps in step. A linked layer belongs to its room's list and a linked element to
 * its layer, so deleting through these functions frees the memory. The depth searches stop at the
 * first deeper layer, so they rely on the list running from the lowest depth to the highest.
 * Deleting an element may run its instance's Destroy event, and with it scripts, in the middle of
 * the operation.
 */
#include "layer/Layer.h"

#include <strings.h>

#include <algorithm>

#include "layer/LayerData.h"
#include "layer/LayerScripts.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"

namespace {

// Id sources shared by all rooms. Layer ids are issued above both the last one given out and the
// floor; element ids are counted separately and start at 0.
struct LayerIds {
    int32_t counter = 0;
    int32_t floor = 0;
    int32_t elementCounter = 0;
};

LayerIds& Ids()
{
    static LayerIds ids;
    return ids;
}

// Links the layer behind after, or at the head when after is null. Only the links and the count
// change: the caller picks a position that keeps the depth order and updates the id map.
void PushLayerAfter(RoomLayers& list, CLayer* after, CLayer* layer)
{
    layer->previous = after;
    layer->next = after != nullptr ? after->next : list.first;
    if (layer->next != nullptr)
        layer->next->previous = layer;
    else
        list.last = layer;
    if (after != nullptr)
        after->next = layer;
    else
        list.first = layer;
    ++list.count;
}

// Takes the layer out of the list without freeing it or touching the id map. Both neighbours are
// joined before the layer's own links are cleared, since those links are what finds them.
void UnlinkLayer(RoomLayers& list, CLayer* layer)
{
    (layer->previous != nullptr ? layer->previous->next : list.first) = layer->next;
    (layer->next != nullptr ? layer->next->previous : list.last) = layer->previous;
    layer->next = layer->previous = nullptr;
    --list.count;
}

// A null after means the head of the layer. The element's layer field and the room's maps are left
// to the caller.
void PushElementAfter(CLayer* layer, CLayerElement* after, CLayerElement* element)
{
    element->previous = after;
    element->next = after != nullptr ? after->next : layer->first;
    if (element->next != nullptr)
        element->next->previous = element;
    else
        layer->last = element;
    if (after != nullptr)
        after->next = element;
    else
        layer->first = element;
    ++layer->count;
    // UnlinkElement asks the same question on the way out, so an element's answer must not change
    // while it is linked, or animatedCount drifts.
    if (LayerElement_Animates(element)) ++layer->animatedCount;
}

void UnlinkElement(CLayer* layer, CLayerElement* element)
{
    (element->previous != nullptr ? element->previous->next : layer->first) = element->next;
    (element->next != nullptr ? element->next->previous : layer->last) = element->previous;
    element->next = element->previous = nullptr;
    --layer->count;
    if (LayerElement_Animates(element)) --layer->animatedCount;
}

bool ActiveInstanceElement(const CLayerElement* element)
{
    return element->kind == kLayerElementInstance && element->instance != nullptr &&
           (element->instance->m_instanceFlags & INSTANCE_DEACTIVATED) == 0;
}

// Tests a different flag from ActiveInstanceElement: an instance that is deactivated but not yet
// listed passes neither test and is merged with the middle run.
bool ListedDeactivated(const CLayerElement* element)
{
    return element->kind == kLayerElementInstance && element->instance != nullptr &&
           (element->instance->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0;
}

// Moves every element of from into into, keeping the order rule: active instances at the head,
// deactivated ones at the tail, the rest between.
void MergeLayerInto(RoomLayers& list, CLayer* from, CLayer* into)
{
    // Example: [A2, S, D2] merged into [A1, B, D1], with A active and D listed as deactivated,
    // gives [A2, A1, S, B, D2, D1].
    std::vector<CLayerElement*> leading, middle, tail;
    for (CLayerElement* element = from->first; element != nullptr; element = element->next) {
        // Each run closes for good once a later one starts, so an active instance found behind a
        // sprite stays in the middle run and the relative order of the moved elements survives.
        if (!tail.empty() || ListedDeactivated(element))
            tail.push_back(element);
        else if (middle.empty() && ActiveInstanceElement(element))
            leading.push_back(element);
        else
            middle.push_back(element);
    }
    // The source is emptied before its elements are relinked, because the layer's destructor
    // deletes whatever is still in its list and would free the moved elements.
    from->first = from->last = nullptr;
    from->count = 0;
    from->animatedCount = 0;
    // The element and instance maps point at the elements themselves, so only the layer references
    // need changing.
    auto adopt = [&](CLayerElement* element) {
        element->layer = into;
        if (element->kind == kLayerElementInstance && element->instance != nullptr)
            element->instance->m_layer = into->id;
    };
    // The leading run goes to the head, in order.
    CLayerElement* at = nullptr;
    for (CLayerElement* element : leading) {
        adopt(element);
        PushElementAfter(into, at, element);
        at = element;
    }
    // The middle run after the absorbing layer's last active-instance element.
    at = nullptr;
    // The leading run is already in place, so this walk passes over it too. With no active
    // instance at all, the middle run starts at the head.
    for (CLayerElement* walk = into->first; walk != nullptr && !ListedDeactivated(walk); walk = walk->next)
        if (ActiveInstanceElement(walk)) at = walk;
    for (CLayerElement* element : middle) {
        adopt(element);
        PushElementAfter(into, at, element);
        at = element;
    }
    // The tail run before the first deactivated-instance element, or at the tail.
    CLayerElement* firstDeactivated = nullptr;
    for (CLayerElement* walk = into->first; walk != nullptr && firstDeactivated == nullptr; walk = walk->next)
        if (ListedDeactivated(walk)) firstDeactivated = walk;
    at = firstDeactivated != nullptr ? firstDeactivated->previous : into->last;
    for (CLayerElement* element : tail) {
        adopt(element);
        PushElementAfter(into, at, element);
        at = element;
    }
    UnlinkLayer(list, from);
    list.layers.Remove(from->id);
    delete from;
}

void DestroyInstanceWithEvent(CInstance* instance)
{
    // An instance already gone or being destroyed is left alone, so its Destroy event does not run
    // twice through here. The flag is set before the event for the same reason: a script in it may
    // end up back in this function.
    if (instance == nullptr || (instance->m_instanceFlags & (INSTANCE_GONE | INSTANCE_DESTROY_STARTED)) != 0) return;
    // The removal pass after the step takes it out of the room.
    instance->SetFlag(INSTANCE_DESTROY_STARTED, true);
    Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
    Room_MarkDestroyed(instance);
}

} // namespace

// The copy gets its own background data but keeps the same id. The layer, the list links and the
// instance pointer are not copied, so the copy is in no list until it is inserted.
std::unique_ptr<CLayerElement> CLayerElement::Clone() const
{
    auto copy = std::make_unique<CLayerElement>();
    copy->kind = kind;
    copy->id = id;
    copy->name = name;
    if (background) copy->background = std::make_unique<LayerBackgroundData>(*background);
    copy->instanceId = instanceId;
    copy->sprite = sprite;
    copy->tilemap = tilemap;
    copy->particleSystem = particleSystem;
    copy->tile = tile;
    copy->sequence = sequence;
    return copy;
}

// Frees the elements only: no cleanup, no Destroy event and no removal from the room's maps.
// Layer_DeleteElement does those while the room is in use.
CLayer::~CLayer()
{
    for (CLayerElement* element = first; element != nullptr;) {
        CLayerElement* next = element->next;
        delete element;
        element = next;
    }
}

RoomLayers::~RoomLayers()
{
    for (CLayer* layer = first; layer != nullptr;) {
        CLayer* next = layer->next;
        delete layer;
        layer = next;
    }
}

// Creates the list on first use, so the result is null only for a null room. Lookups use
// Room_LayersIfAny instead, to avoid giving a list to a room that has none.
RoomLayers* Room_Layers(CRoom* room)
{
    if (room == nullptr) return nullptr;
    if (!room->m_layers) room->m_layers = std::make_shared<RoomLayers>();
    return room->m_layers.get();
}

RoomLayers* Room_LayersIfAny(const CRoom* room)
{
    return room != nullptr ? room->m_layers.get() : nullptr;
}

CLayer* Room_FindLayerById(CRoom* room, int32_t id)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return nullptr;
    return list->layers.Find(id);
}

// Ignores case. When several layers share a name, the first in list order wins, and unnamed layers
// never match.
CLayer* Room_FindLayerByName(CRoom* room, const char* text)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr || text == nullptr) return nullptr;
    for (CLayer* layer = list->first; layer != nullptr; layer = layer->next)
        if (layer->hasName && strcasecmp(layer->name.c_str(), text) == 0) return layer;
    return nullptr;
}

CLayerElement* Room_FindElement(CRoom* room, int32_t elementId, CLayer** layerOut)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return nullptr;
    // The last element found is remembered, so repeated calls for one id skip the map. Whoever
    // frees an element must clear this pointer if it matches.
    CLayerElement* element = list->lastFound;
    if (element == nullptr || element->id != elementId) {
        element = list->elements.Find(elementId);
        if (element == nullptr) return nullptr;
        list->lastFound = element;
    }
    if (layerOut != nullptr) *layerOut = element->layer;
    return element;
}

int32_t Room_GetInstanceLayerId(CRoom* room, int32_t instanceId)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return -1;
    const CLayerElement* element = list->instances.Find(instanceId);
    if (element == nullptr || element->layer == nullptr) return -1;
    return element->layer->id;
}

// A new layer goes behind those of equal depth: adding 100 to 0, 100, 200 gives 0, 100, new 100,
// 200.
void Room_InsertLayerByDepth(CRoom* room, CLayer* layer)
{
    RoomLayers* list = Room_Layers(room);
    if (list == nullptr) return;
    CLayer* after = nullptr;
    for (CLayer* walk = list->first; walk != nullptr && walk->depth <= layer->depth; walk = walk->next) after = walk;
    PushLayerAfter(*list, after, layer);
    list->layers.Insert(layer->id, layer);
}

// Depth is not checked here. Layers must be appended in ascending depth, or the searches that stop
// at the first deeper layer will miss some.
void Room_AppendLayer(CRoom* room, CLayer* layer)
{
    RoomLayers* list = Room_Layers(room);
    if (list == nullptr) return;
    PushLayerAfter(*list, list->last, layer);
    list->layers.Insert(layer->id, layer);
}

// With a null room the layer is linked nowhere and the caller owns it; otherwise the room's list
// does.
CLayer* Room_CreateLayer(CRoom* room, int32_t depth, const char* name)
{
    auto* layer = new CLayer;
    layer->id = Layer_NextId();
    layer->depth = depth;
    if (name != nullptr) {
        layer->hasName = true;
        layer->name = name;
    }
    if (room != nullptr) Room_InsertLayerByDepth(room, layer);
    return layer;
}

CLayer* Room_CreateDynamicLayer(CRoom* room, int32_t depth)
{
    CLayer* layer = Room_CreateLayer(room, depth, nullptr);
    layer->dynamic = true;
    return layer;
}

void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atBack)
{
    RoomLayers* list = Room_Layers(room);
    if (list == nullptr || layer == nullptr || element == nullptr) return;
    if (atBack) {
        PushElementAfter(layer, layer->last, element);
    } else if (element->kind == kLayerElementInstance) {
        // Instances enter at the head, which keeps the active ones in one run at the front.
        PushElementAfter(layer, nullptr, element);
    } else {
        // Other kinds go right behind the leading run of active instances: adding T to [I1, I2, S]
        // gives [I1, I2, T, S].
        CLayerElement* after = nullptr;
        for (CLayerElement* walk = layer->first; walk != nullptr && ActiveInstanceElement(walk); walk = walk->next)
            after = walk;
        PushElementAfter(layer, after, element);
    }
    element->layer = layer;
    list->elements.Insert(element->id, element);
    if (element->kind == kLayerElementInstance) list->instances.Insert(element->instanceId, element);
}

// Any id the element had is replaced. Initialisation comes last, when the element can already be
// found by its id and knows its layer. On -1 the element was not taken and still belongs to the
// caller.
int32_t Room_AddElementToLayer(CRoom* room, CLayer* layer, CLayerElement* element, bool runInit)
{
    if (room == nullptr || layer == nullptr || element == nullptr) return -1;
    element->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
    if (runInit) Layer_InitElement(room, layer, element);
    return element->id;
}

int32_t Room_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool runInit, bool dynamicOnly)
{
    RoomLayers* list = Room_Layers(room);
    if (list == nullptr || element == nullptr) return -1;
    CLayer* target = nullptr;
    for (CLayer* walk = list->first; walk != nullptr && walk->depth <= depth && target == nullptr; walk = walk->next)
        if (walk->depth == depth && (!dynamicOnly || walk->dynamic)) target = walk;
    if (target == nullptr) {
        // Only a dynamicOnly request may create a layer; otherwise a depth without a layer fails,
        // and the caller keeps the element.
        if (!dynamicOnly) return -1;
        target = Room_CreateDynamicLayer(room, depth);
    }
    return Room_AddElementToLayer(room, target, element, runInit);
}

void Layer_DeleteElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (element == nullptr) return;
    if (list != nullptr) {
        // The element leaves the id map and the lookup cache before any event runs, so a script in
        // the Destroy event can no longer find it by id.
        list->elements.Remove(element->id);
        if (list->lastFound == element) list->lastFound = nullptr;
    }
    Layer_CleanupElement(room, element);
    if (element->kind == kLayerElementInstance) {
        if (list != nullptr) {
            // A later insert with the same instance id replaces the map entry, so it is removed
            // only if it still refers to this element.
            if (list->instances.Find(element->instanceId) == element) list->instances.Remove(element->instanceId);
        }
        CInstance* instance = element->instance;
        // An element not yet bound to its instance looks it up by id, for the destroy below; the
        // layer fields are reset only on a bound one.
        if (instance == nullptr) instance = FindInstanceById(element->instanceId);
        if (instance != nullptr && element->instance != nullptr) {
            instance->SetFlag(INSTANCE_ON_LAYER, false);
            instance->m_layer = -1;
        }
        if (destroyInstance && element->instanceId != -14) DestroyInstanceWithEvent(instance);
    }
    if (element->kind < kLayerElementBackground || element->kind > kLayerElementSequence) return;
    if (layer == nullptr) layer = element->layer;
    if (layer != nullptr) UnlinkElement(layer, element);
    delete element;
}

void Room_DeleteElement(CRoom* room, int32_t elementId, bool destroyEmptyDynamicLayer, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Room_FindElement(room, elementId, &layer);
    if (element == nullptr || layer == nullptr) return;
    Layer_DeleteElement(room, layer, element, destroyInstance);
    if (destroyEmptyDynamicLayer && layer->dynamic && layer->count == 0) Room_DestroyLayer(room, layer->id);
}

// Destroys the instances on the layer as well, each with its Destroy event. The beingDestroyed
// mark makes a nested call for the same layer, from one of those events, return at once.
void Room_DestroyLayer(CRoom* room, int32_t layerId)
{
    CLayer* layer = Room_FindLayerById(room, layerId);
    if (layer == nullptr || layer->beingDestroyed) return;
    layer->beingDestroyed = true;
    while (layer->first != nullptr) Layer_DeleteElement(room, layer, layer->first, true);
    RoomLayers* list = Room_LayersIfAny(room);
    UnlinkLayer(*list, layer);
    list->layers.Remove(layer->id);
    delete layer;
}

// Unlike Room_DestroyLayer, this runs no Destroy events: instances outlive their layers and are
// only detached from them.
void Room_ClearLayers(CRoom* room)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return;
    while (CLayer* layer = list->first) {
        while (layer->first != nullptr) Layer_DeleteElement(room, layer, layer->first, false);
        UnlinkLayer(*list, layer);
        delete layer;
    }
    // The loop deletes layers without taking them out of this map, so it would be left full of
    // dangling pointers.
    list->layers.Clear();
    list->elements.Clear();
    list->instances.Clear();
    list->lastFound = nullptr;
}

// A layer moved to a lower depth lands in front of those already there, one moved to a higher
// depth behind them. With A 0, B 100, C 200, moving C to 100 gives A, C, B, while moving A to 100
// gives B, A, C. With mergeDynamic, a dynamic layer reaching another dynamic one of that depth is
// absorbed and freed, so the caller must not use its pointer afterwards.
void Room_SetLayerDepth(CRoom* room, CLayer* layer, int32_t depth, bool mergeDynamic)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr || layer == nullptr || layer->depth == depth) return;
    const bool down = depth < layer->depth;
    layer->depth = depth;
    const bool merge = mergeDynamic && layer->dynamic;
    if (down) {
        CLayer* walk = layer->previous;
        for (; walk != nullptr && walk->depth >= depth; walk = walk->previous)
            if (merge && walk->dynamic && walk->depth == depth) return MergeLayerInto(*list, layer, walk);
        // The layer already stands in the right place, and the new depth is all that changes.
        if (layer->previous == walk) return;
        UnlinkLayer(*list, layer);
        PushLayerAfter(*list, walk, layer);
    } else {
        CLayer* walk = layer->next;
        for (; walk != nullptr && walk->depth <= depth; walk = walk->next)
            if (merge && walk->dynamic && walk->depth == depth) return MergeLayerInto(*list, layer, walk);
        if (layer->next == walk) return;
        UnlinkLayer(*list, layer);
        PushLayerAfter(*list, walk != nullptr ? walk->previous : list->last, layer);
    }
}

int32_t Layer_NextId()
{
    LayerIds& ids = Ids();
    // With a floor of 100 and nothing issued yet, the ids run 101, 102 and so on. Lowering the
    // floor later does not bring old ids back.
    ids.counter = std::max(ids.counter, ids.floor) + 1;
    return ids.counter;
}

int32_t Layer_NextElementId()
{
    return Ids().elementCounter++;
}

void Layer_SetMinimumId(int32_t id)
{
    Ids().floor = id;
}

int32_t Layer_MinimumId()
{
    return Ids().floor;
}

bool Layer_InUse()
{
    return g_GeneralInfo.CurrentRuntime();
}

std::unique_ptr<CLayerElement> LayerElement_Make(int32_t kind)
{
    auto element = std::make_unique<CLayerElement>();
    element->kind = kind;
    if (kind == kLayerElementBackground) element->background = std::make_unique<LayerBackgroundData>();
    return element;
}

LayerForcedDepth& Layer_ForcedDepth()
{
    static LayerForcedDepth forced;
    return forced;
}

namespace {
uint32_t s_globalTileMask = kTilemapDefaultMask;
} // namespace

uint32_t Layer_GlobalTileMask()
{
    return s_globalTileMask;
}

void Layer_SetGlobalTileMask(uint32_t mask)
{
    s_globalTileMask = mask;
}

// Numbering starts again from the beginning, so layers kept from before the reset could share ids
// with new ones.
void Layers_Reset()
{
    LayerScripts_Release();
    s_globalTileMask = kTilemapDefaultMask;
    Ids() = LayerIds{};
    Layer_ForcedDepth() = LayerForcedDepth{};
}
