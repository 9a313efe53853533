/*
 * Keeps each instance, its layer and the layer element that stands for it in agreement. The
 * INSTANCE_ON_LAYER flag, the instance's m_layer and the room's index from instance id to element
 * are the shared state, and the functions here test the flag first. Placement ends in
 * Layer_AddInstance and removal in Layer_RemoveInstance; a depth change goes through both unless
 * the layer itself can move. Removal can destroy an emptied dynamic layer, so a layer pointer held
 * across it may be stale.
 */
#include "layer/LayerInstances.h"

#include <cmath>
#include <vector>

#include "core/Console.h"
#include "core/Convert.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"

namespace {

// The limit is exclusive: a lone instance going from depth 100 to 115 takes its dynamic layer
// along, while one going to 120 leaves it.
constexpr float kFollowDistance = 20.0f;

CLayerElement* ElementOf(CRoom* room, int32_t instanceId)
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) return nullptr;
    return list->instances.Find(instanceId);
}

// Relinks an element inside the list it already stands in, so the layer's count stays as it is.
// The element must belong to this layer. With at least two elements, the list still has a first
// and a last after the unlinking, which the relinking below dereferences.
void MoveElement(CLayer* layer, CLayerElement* element, bool toTail)
{
    if (layer->count < 2) return;
    (element->previous != nullptr ? element->previous->next : layer->first) = element->next;
    (element->next != nullptr ? element->next->previous : layer->last) = element->previous;
    if (toTail) {
        element->previous = layer->last;
        element->next = nullptr;
        layer->last->next = element;
        layer->last = element;
    } else {
        element->next = layer->first;
        element->previous = nullptr;
        layer->first->previous = element;
        layer->first = element;
    }
}

} // namespace

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0) return;
    // An indexed element without an instance pointer is a placeholder for this id and is adopted;
    // one that already has a pointer means the instance was added before.
    CLayerElement* element = ElementOf(room, instance->m_id);
    const bool reused = element != nullptr;
    if (reused && element->instance != nullptr) {
        g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer\n", instance->m_id);
        return;
    }
    if (!reused) {
        element = LayerElement_Make(kLayerElementInstance).release();
        element->id = Layer_NextElementId();
        element->instanceId = instance->m_id;
    }
    element->instance = instance;
    instance->SetFlag(INSTANCE_ON_LAYER, true);
    instance->m_layer = layer->id;
    // The layer's depth replaces the instance's own, fraction included: an instance of depth 100.7
    // placed on a layer of depth 100 ends at 100.0.
    instance->m_depth = float(layer->depth);
    element->initialised = true;
    if (!reused) {
        Layer_InsertElement(room, layer, element, (instance->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0);
    } else if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0 && element->layer != nullptr) {
        MoveElement(element->layer, element, true);
    }
}

void Room_AddInstanceToLayer(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || !Layer_InUse()) return;
    if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0) return;
    // A layer id that no longer names a layer of this room falls through to the choice by depth.
    if (instance->m_layer != -1) {
        if (CLayer* layer = Room_FindLayerById(room, instance->m_layer))
            return Layer_AddInstance(room, layer, instance);
    }
    const int32_t depth = Convert_ClampToInt32(instance->m_depth);
    RoomLayers* list = Room_Layers(room);
    // The early stop relies on the layers standing in ascending depth. Layers that are not dynamic
    // are passed over even at the same depth.
    for (CLayer* walk = list->first; walk != nullptr && walk->depth <= depth; walk = walk->next)
        if (walk->depth == depth && walk->dynamic) return Layer_AddInstance(room, walk, instance);
    Layer_AddInstance(room, Room_CreateDynamicLayer(room, depth), instance);
}

void Room_AssignInstanceLayers(CRoom* room)
{
    RoomLayers* list = Room_Layers(room);
    if (list == nullptr || !Layer_InUse()) return;
    // Elements are bound first: that sets INSTANCE_ON_LAYER on the instances they name, so the
    // placement below skips those and handles the ones left over.
    for (CLayer* layer = list->first; layer != nullptr; layer = layer->next)
        for (CLayerElement* element = layer->first; element != nullptr;) {
            // Initialising may delete another element of this layer, never the next one's successor.
            CLayerElement* next = element->next;
            Layer_InitElement(room, layer, element);
            element = next;
        }
    // Both instance lists are copied before anything is placed, so the placement does not depend
    // on their links staying unchanged.
    std::vector<CInstance*> waiting;
    for (CInstance* instance = room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext)
        waiting.push_back(instance);
    for (CInstance* instance = room->m_deactivatedFirst; instance != nullptr; instance = instance->m_roomNext)
        waiting.push_back(instance);
    for (CInstance* instance : waiting) Room_AddInstanceToLayer(room, instance);
    for (CLayer* layer = list->first; layer != nullptr; layer = layer->next) {
        // Collected before moving, because MoveElement rewrites the links this walk follows. Going
        // from tail to head reverses the deactivated ones: A, d1, B, d2 becomes A, B, d2, d1.
        std::vector<CLayerElement*> deactivated;
        for (CLayerElement* element = layer->last; element != nullptr; element = element->previous)
            if (element->kind == kLayerElementInstance && element->instance != nullptr &&
                (element->instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0)
                deactivated.push_back(element);
        for (CLayerElement* element : deactivated) MoveElement(layer, element, true);
    }
}

void Room_UpdateInstanceDepth(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Room_FindLayerById(room, instance->m_layer);
    if (layer == nullptr) return;
    const int32_t depth = Convert_ClampToInt32(instance->m_depth);
    // A change within the same whole number leaves the instance where it is, and its fractional
    // depth is kept.
    if (depth == layer->depth) return;
    if (std::fabs(instance->m_depth - float(layer->depth)) < kFollowDistance && layer->dynamic && layer->count == 1) {
        // Alone on a layer of its own: the layer follows (and may merge into one of that depth).
        if (layer->first->instance == instance) Room_SetLayerDepth(room, layer, depth, true);
        return;
    }
    Layer_RemoveInstance(room, layer, instance);
    // Without a layer id, Room_AddInstanceToLayer goes straight to the search by depth. The old
    // layer may be gone by now, so it must not be used here.
    instance->m_layer = -1;
    Room_AddInstanceToLayer(room, instance);
}

void Layer_RemoveInstance(CRoom* room, CLayer* layer, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    // With no layer to take the instance off, the flag alone is cleared and m_layer keeps its
    // value.
    if (layer == nullptr) {
        instance->SetFlag(INSTANCE_ON_LAYER, false);
        return;
    }
    CLayerElement* element = ElementOf(room, instance->m_id);
    if (element == nullptr || element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->m_id,
                               layer->id);
        return;
    }
    Layer_DeleteElement(room, layer, element, false);
    instance->SetFlag(INSTANCE_ON_LAYER, false);
    instance->m_layer = -1;
    // A dynamic layer goes with its last element; the caller must not use its pointer afterwards.
    if (layer->dynamic && layer->count == 0) Room_DestroyLayer(room, layer->id);
}

void Room_RemoveInstanceFromLayer(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Room_FindLayerById(room, instance->m_layer);
    if (layer == nullptr) {
        instance->m_layer = -1;
        instance->SetFlag(INSTANCE_ON_LAYER, false);
        return;
    }
    Layer_RemoveInstance(room, layer, instance);
}

// Called after an activation change: a deactivated instance's element goes to the tail, an active
// one's to the head. Room_UpdateLayers counts on the deactivated ones forming the tail.
void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || !Layer_InUse()) return;
    if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Room_FindLayerById(room, instance->m_layer);
    CLayerElement* element = ElementOf(room, instance->m_id);
    if (layer == nullptr || element == nullptr || element->layer != layer) return;
    MoveElement(layer, element, (instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0);
}

std::string Room_CarriedLayerName(CRoom* room, CInstance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return {};
    const CLayer* layer = Room_FindLayerById(room, instance->m_layer);
    return layer != nullptr && layer->hasName ? layer->name : std::string();
}

int32_t Room_CarriedLayer(CRoom* room, const std::string& name, float depth)
{
    if (room == nullptr || name.empty() || !Layer_InUse()) return -1;
    // A layer found by name keeps its own depth; the carried depth matters just when the layer has
    // to be made.
    CLayer* layer = Room_FindLayerByName(room, name.c_str());
    // The instance's depth is any float a script gave it.
    if (layer == nullptr) layer = Room_CreateLayer(room, Convert_ClampToInt32(depth), name.c_str());
    return layer->id;
}
