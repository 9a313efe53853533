/*
 * Script functions that act on whole layers and on elements of any kind: lookup, creation, depth,
 * visibility, offsets, scripts, moving elements and switching a layer's instances on or off. They
 * work on the room TargetRoom picks, which s_targetRoom can redirect from the running room to a
 * room definition. A typical call passes through Resolve or ElementArgument, which set the default
 * result, check the count and find the layer or element; the body then changes it directly or
 * through the Room_ and Layer_ primitives. RegisterLayerFunctions adds these tables and those of
 * the element families in a fixed order.
 */
#include "layer/LayerBuiltins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "layer/Layer.h"
#include "layer/LayerBackgroundBuiltins.h"
#include "layer/LayerData.h"
#include "layer/LayerInstances.h"
#include "layer/LayerSpriteBuiltins.h"
#include "layer/LayerTileBuiltins.h"
#include "layer/LayerTilemapBuiltins.h"
#include "layer/ScriptReference.h"
#include "layer/TileWords.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"

// Every layer built-in sets its default result first, so a failure reported only on the debug
// console returns it. Counts are checked before anything is looked up.

namespace {

constexpr uint64_t kInstanceRefTag = 0x7FF8000000000000ull;
// Splits the second argument of layer_has_instance: 100000 and up is an instance id, anything
// lower an object index.
constexpr int32_t kFirstInstanceId = 100000;
constexpr float kForcedDepthLimit = 16000.0f;

// Index of the room that scripts redirected the layer functions to, -1 for none. It is shared by
// all layer families through Layer_GetTargetRoom and stays set until a script or
// LayerBuiltins_Reset clears it.
int32_t s_targetRoom = -1;

// The room the built-ins act on: the target room's definition while a target is set (the
// current room when the index holds none), else the current room.
CRoom* TargetRoom()
{
    if (s_targetRoom == -1) return Run_Room;
    // Looked up again on each call instead of keeping a pointer, so the index may stop or start
    // naming a room between two calls.
    CRoom* definition = Room_GetByIndex(s_targetRoom);
    return definition != nullptr ? definition : Run_Room;
}

// A string names a layer; any other value is an id.
CLayer* LayerArgument(CRoom* room, const RValue* args, int index)
{
    // The type of the value decides, not its content: the string "5" looks for a layer named 5,
    // the number 5 for the layer with id 5.
    if (args[index].Kind() == VALUE_STRING) return Room_FindLayerByName(room, PTGetString(args, index));
    return Room_FindLayerById(room, PTGetInt32(args, index));
}

// Returns a value so that a function can report and leave in one statement, as in return
// void(Fatal(...)). Callers leave right after it and touch no further argument.
bool Fatal(const char* message)
{
    Error_RaiseMessage(message);
    return false;
}

// The default result, the count, the room and the layer: null means the built-in is done.
CLayer* Resolve(RValue* result, double fallback, int argc, const RValue* args, int expected, const char* countMessage,
                const char* missing = nullptr)
{
    // Set before any check, so each early exit below already leaves a defined result.
    RValue_MakeReal(result, fallback);
    if (argc != expected) {
        Fatal(countMessage);
        return nullptr;
    }
    CRoom* room = TargetRoom();
    // No room at all ends quietly; the missing text is printed only when a room was searched
    // without success.
    if (room == nullptr) return nullptr;
    CLayer* layer = LayerArgument(room, args, 0);
    // Callers that pass no text, such as layer_exists and the offset getters, treat an unknown
    // layer as a normal answer and print nothing.
    if (layer == nullptr && missing != nullptr) g_DebugConsole->Output("%s", missing);
    return layer;
}

// The ids are stored as reals. An empty list gives an empty array, so a caller wanting a marker
// for "none" must put it in the list first.
void ArrayOfIds(RValue* result, const std::vector<int32_t>& ids)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    // A growth that raised leaves the array empty.
    if (Array_Grow(array, int64_t(ids.size())))
        for (size_t i = 0; i < ids.size(); ++i) RValue_MakeReal(Array_Element(array, int32_t(i)), ids[i]);
    RValue_MakeArray(result, array);
}

TWL_BUILTIN(F_LayerGetId)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 1) return void(Fatal("layer_get_id() - wrong number of arguments"));
    // The argument is read as a name only; unlike LayerArgument, this has no path that accepts an
    // id.
    if (CLayer* layer = Room_FindLayerByName(TargetRoom(), PTGetString(args, 0))) RValue_MakeReal(result, layer->id);
}

TWL_BUILTIN(F_LayerGetIdAtDepth)
{
    if (argc != 1) return void(Fatal("layer_get_id_at_depth() - takes a single argument"));
    const int32_t depth = PTGetInt32(args, 0);
    std::vector<int32_t> ids;
    // Uses the variant that creates nothing, so asking about a room without layer records does not
    // give it any.
    if (RoomLayers* list = Room_LayersIfAny(TargetRoom()))
        for (CLayer* layer = list->first; layer != nullptr; layer = layer->next)
            if (!layer->dynamic && layer->depth == depth) ids.push_back(layer->id);
    // No match gives an array holding the single value -1 rather than an empty one, so element 0
    // can be read in either case.
    if (ids.empty()) ids.push_back(-1);
    ArrayOfIds(result, ids);
}

// An unknown layer also gives -1, which is a possible depth as well; only the console message
// tells the two apart.
TWL_BUILTIN(F_LayerGetDepth)
{
    if (CLayer* layer = Resolve(result, -1, argc, args, 1, "layer_get_depth() - wrong number of arguments",
                                "layer_get_depth() - layer not found in current room\n"))
        RValue_MakeReal(result, layer->depth);
}

TWL_BUILTIN(F_LayerCreate)
{
    RValue_MakeReal(result, -1.0);
    if (argc < 1) return void(Fatal("layer_create() - must have at least 1 argument"));
    CRoom* room = TargetRoom();
    if (room == nullptr) return;
    const int32_t depth = PTGetInt32(args, 0);
    // The new layer's id is not known until it has been made, so an unnamed layer is created
    // without a name and gets one from its id below.
    CLayer* layer = Room_CreateLayer(room, depth, argc > 1 ? PTGetString(args, 1) : nullptr);
    if (argc < 2) {
        char name[16];
        // The id is printed in hexadecimal: layer 26 becomes "_layer_1a". The seven fixed
        // characters, at most eight digits and the terminator fill the 16 bytes exactly, so a
        // longer prefix needs a larger buffer.
        std::snprintf(name, sizeof name, "%s_%x", "_layer", uint32_t(layer->id));
        layer->hasName = true;
        layer->name = name;
    }
    RValue_MakeReal(result, layer->id);
}

TWL_BUILTIN(F_LayerDestroy)
{
    if (CLayer* layer = Resolve(result, -1, argc, args, 1, "layer_destroy() - wrong number of arguments",
                                "layer_destroy() - layer not found in current room\n"))
        Room_DestroyLayer(TargetRoom(), layer->id);
}

TWL_BUILTIN(F_LayerDestroyInstances)
{
    CLayer* layer = Resolve(result, -1, argc, args, 1, "layer_destroy_instances() - takes one argument",
                            "layer_destroy_instances() - can't find specified layer\n");
    if (layer == nullptr) return;
    // The ids are gathered first because each deletion frees an element, and destroying an
    // instance may alter the list that a direct walk would still be following.
    std::vector<int32_t> elements;
    for (CLayerElement* element = layer->first; element != nullptr; element = element->next)
        if (element->kind == kLayerElementInstance) elements.push_back(element->id);
    // The first flag keeps the layer even when it is dynamic and ends up empty; the second
    // destroys the instances along with their elements.
    for (int32_t id : elements) Room_DeleteElement(TargetRoom(), id, false, true);
}

// Has two routes. In the running room a live instance is moved; in another room's definition there
// is no live instance to move, so only an element carrying the instance id is recorded. Both take
// the instance off its former layer first, since it may be on one layer only. The result stays -1
// on success too.
TWL_BUILTIN(F_LayerAddInstance)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 2) return void(Fatal("layer_add_instance() - wrong number of arguments"));
    CRoom* room = TargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerArgument(room, args, 0);
    if (layer == nullptr) return void(Fatal("layer_add_instance() - could not find specified layer in current room"));
    const int32_t id = PTGetInt32(args, 1);
    if (room == Run_Room) {
        CInstance* instance = FindInstanceById(id);
        if (instance == nullptr) return void(Fatal("layer_add_instance() - could not find specified instance"));
        Room_RemoveInstanceFromLayer(room, instance);
        Layer_AddInstance(room, layer, instance);
        return;
    }
    RoomLayers* list = Room_Layers(room);
    if (const CLayerElement* found = list->instances.Find(id)) {
        CLayer* old = found->layer;
        // An old dynamic layer may go away once it is empty, but not when it is also the
        // destination, because that layer pointer is still needed below.
        Room_DeleteElement(room, found->id, old != nullptr && old != layer && old->dynamic, false);
    }
    auto element = LayerElement_Make(kLayerElementInstance);
    element->instanceId = id;
    // Ownership passes to the layer. The init step is not requested, as the room is not the
    // running one.
    Room_AddElementToLayer(room, layer, element.release(), false);
}

TWL_BUILTIN(F_LayerHasInstance)
{
    RValue_MakeBool(result, false);
    if (argc != 2) return void(Fatal("layer_has_instance() - wrong number of arguments"));
    CLayer* layer = LayerArgument(TargetRoom(), args, 0);
    if (layer == nullptr) {
        g_DebugConsole->Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t which = PTGetInt32(args, 1);
    if (which >= kFirstInstanceId) {
        const CInstance* instance = FindInstanceById(which);
        if (instance == nullptr) {
            g_DebugConsole->Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        // No walk is needed: the flag and the layer id on the instance mirror its element. The
        // flag is tested as well, since the id means something only while the instance is on a
        // layer.
        RValue_MakeBool(result, (instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0 && instance->m_layer == layer->id);
        return;
    }
    // Here the value is an object index, and an instance counts if its object is that one or
    // descends from it. Elements recorded for a room definition hold no instance pointer and are
    // passed over.
    for (const CLayerElement* element = layer->first; element != nullptr; element = element->next) {
        if (element->kind != kLayerElementInstance || element->instance == nullptr) continue;
        const CObject* object = element->instance->m_object;
        if (object != nullptr && (object->m_index == which || object->HasAncestor(which)))
            return RValue_MakeBool(result, true);
    }
}

TWL_BUILTIN(F_LayerSetVisible)
{
    if (CLayer* layer = Resolve(result, -1, argc, args, 2, "layer_set_visible() - wrong number of arguments",
                                "layer_set_visible() - could not find specified layer in current room\n"))
        layer->visible = PTGetBool(args, 1);
}

TWL_BUILTIN(F_LayerGetVisible)
{
    if (CLayer* layer = Resolve(result, 0, argc, args, 1, "layer_get_visible() - wrong number of arguments",
                                "layer_get_visible() - could not find specified layer in current room\n"))
        RValue_MakeReal(result, layer->visible ? 1.0 : 0.0);
}

TWL_BUILTIN(F_LayerExists)
{
    // Passes no message, so testing for a layer that is not there gives 0 without writing to the
    // console.
    if (Resolve(result, 0, argc, args, 1, "layer_exists() - wrong number of arguments") != nullptr)
        RValue_MakeReal(result, 1.0);
}

// The setters and getters of the four offsets and speeds, one per field.
template <float CLayer::*field>
void SetField(RValue* result, int argc, const RValue* args, const char* countMessage)
{
    if (CLayer* layer = Resolve(result, -1, argc, args, 2, countMessage)) layer->*field = PTGetFloat(args, 1);
}

// The fallback is 0, so an unknown layer reads the same as a layer with no offset or speed.
template <float CLayer::*field>
void GetField(RValue* result, int argc, const RValue* args, const char* countMessage)
{
    if (CLayer* layer = Resolve(result, 0, argc, args, 1, countMessage)) RValue_MakeReal(result, layer->*field);
}

TWL_BUILTIN(F_LayerX)
{
    SetField<&CLayer::x>(result, argc, args, "layer_x() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerY)
{
    SetField<&CLayer::y>(result, argc, args, "layer_y() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerGetX)
{
    GetField<&CLayer::x>(result, argc, args, "layer_get_x() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerGetY)
{
    GetField<&CLayer::y>(result, argc, args, "layer_get_y() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerHspeed)
{
    SetField<&CLayer::hspeed>(result, argc, args, "layer_hspeed() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerVspeed)
{
    SetField<&CLayer::vspeed>(result, argc, args, "layer_vspeed() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerGetHspeed)
{
    GetField<&CLayer::hspeed>(result, argc, args, "layer_get_hspeed() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerGetVspeed)
{
    GetField<&CLayer::vspeed>(result, argc, args, "layer_get_vspeed() - wrong number of arguments");
}

// A layer script is a script index or a method; anything else is refused. A method is held in
// the slot beside the index, which becomes -1.
template <int32_t CLayer::*field, LayerValueSlot CLayer::*method>
void SetScript(RValue* result, int argc, const RValue* args, const char* countMessage, const char* name)
{
    CLayer* layer = Resolve(result, -1, argc, args, 2, countMessage);
    // The script value is checked before anything is written, so a refused one leaves the layer's
    // present script in place.
    if (layer == nullptr || !CheckScriptReference(args[1], name)) return;
    if (args[1].Kind() == VALUE_OBJECT) {
        (layer->*method).Set(args[1]);
        layer->*field = -1;
        return;
    }
    // The slot must be emptied when an index is set, because GetScript looks there first and would
    // go on returning the old method. After setting script 12 the slot is undefined and the index
    // is 12.
    RValue none;
    RValue_MakeUndefined(&none);
    (layer->*method).Set(none);
    layer->*field = PTGetInt32(args, 1);
}

TWL_BUILTIN(F_LayerScriptBegin)
{
    SetScript<&CLayer::beginScript, &CLayer::beginMethod>(
        result, argc, args, "layer_script_begin() - wrong number of arguments", "layer_script_begin");
}
TWL_BUILTIN(F_LayerScriptEnd)
{
    SetScript<&CLayer::endScript, &CLayer::endMethod>(
        result, argc, args, "layer_script_end() - wrong number of arguments", "layer_script_end");
}

template <int32_t CLayer::*field>
void GetInt(RValue* result, int argc, const RValue* args, const char* countMessage)
{
    // With the fallback -1, layer_get_shader gives the same answer for an unknown layer and for a
    // layer whose shader was not set.
    if (CLayer* layer = Resolve(result, -1, argc, args, 1, countMessage)) RValue_MakeReal(result, layer->*field);
}

// The method when the script is one, else the index.
template <int32_t CLayer::*field, LayerValueSlot CLayer::*method>
void GetScript(RValue* result, int argc, const RValue* args, const char* countMessage)
{
    CLayer* layer = Resolve(result, -1, argc, args, 1, countMessage);
    if (layer == nullptr) return;
    if ((layer->*method).Get().Kind() == VALUE_OBJECT)
        RValue_CopyWithRef(result, &(layer->*method).Get());
    else
        RValue_MakeReal(result, layer->*field);
}

TWL_BUILTIN(F_LayerGetScriptBegin)
{
    GetScript<&CLayer::beginScript, &CLayer::beginMethod>(result, argc, args,
                                                          "layer_get_script_begin() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerGetScriptEnd)
{
    GetScript<&CLayer::endScript, &CLayer::endMethod>(result, argc, args,
                                                      "layer_get_script_end() - wrong number of arguments");
}
TWL_BUILTIN(F_LayerShader)
{
    if (CLayer* layer = Resolve(result, -1, argc, args, 2, "layer_shader() - wrong number of arguments"))
        layer->shader = PTGetInt32(args, 1);
}
TWL_BUILTIN(F_LayerGetShader)
{
    GetInt<&CLayer::shader>(result, argc, args, "layer_get_shader() - wrong number of arguments");
}

TWL_BUILTIN(F_LayerSetTargetRoom)
{
    RValue_MakeUndefined(result);
    // Called without an argument it clears the target. The index is stored unchecked; one that
    // names no room makes TargetRoom fall back to the running room, while layer_get_target_room
    // still returns the stored number.
    s_targetRoom = argc > 0 ? PTGetInt32(args, 0) : -1;
}

TWL_BUILTIN(F_LayerGetTargetRoom)
{
    RValue_MakeReal(result, s_targetRoom);
}

TWL_BUILTIN(F_LayerResetTargetRoom)
{
    RValue_MakeUndefined(result);
    s_targetRoom = -1;
}

TWL_BUILTIN(F_LayerGetAll)
{
    RValue_MakeReal(result, -1.0);
    if (argc != 0) return void(Fatal("layer_get_all() - doesn't take any arguments"));
    RoomLayers* list = Room_LayersIfAny(TargetRoom());
    // Separates two cases: with no room the result stays -1, while a room without layer records
    // gives an empty array.
    if (TargetRoom() == nullptr) return;
    std::vector<int32_t> ids;
    if (list != nullptr)
        for (CLayer* layer = list->first; layer != nullptr; layer = layer->next)
            if (!layer->dynamic) ids.push_back(layer->id);
    ArrayOfIds(result, ids);
}

TWL_BUILTIN(F_LayerGetAllElements)
{
    CLayer* layer = Resolve(result, -1, argc, args, 1, "layer_get_all_elements() - takes one argument",
                            "layer_get_all_elements() - can't find specified layer\n");
    if (layer == nullptr) return;
    std::vector<int32_t> ids;
    // Follows the list order, so elements of active instances come first and those of deactivated
    // instances last. Every kind is included, and layer_get_element_type tells them apart.
    for (CLayerElement* element = layer->first; element != nullptr; element = element->next) ids.push_back(element->id);
    ArrayOfIds(result, ids);
}

// An unknown layer gives the number -1, an existing layer without a name the empty string.
TWL_BUILTIN(F_LayerGetName)
{
    if (CLayer* layer = Resolve(result, -1, argc, args, 1, "layer_get_name() - takes a layer name or ID"))
        RValue_MakeString(result, layer->hasName ? layer->name.c_str() : "");
}

TWL_BUILTIN(F_LayerDepth)
{
    CLayer* layer = Resolve(result, -1, argc, args, 2, "layer_depth() - wrong number of parameters",
                            "layer_depth() - can't find specified layer\n");
    if (layer == nullptr) return;
    const int32_t depth = PTGetInt32(args, 1);
    // Leaves early for an unchanged depth. Going on would place the layer again among those of
    // equal depth and could change the drawing order.
    if (depth == layer->depth) return;
    // Merging is turned off, so a dynamic layer stays a layer of its own and the pointer remains
    // good for the loop below.
    Room_SetLayerDepth(TargetRoom(), layer, depth, false);
    for (CLayerElement* element = layer->first; element != nullptr; element = element->next) {
        if (element->kind != kLayerElementInstance || element->instance == nullptr) continue;
        // An instance holds its own copy of the depth, so it must follow the layer. The queued
        // change then lets the instance lists catch up.
        element->instance->m_depth = float(depth);
        Instance_QueueDepthChange(element->instance);
    }
}

// The element's room, or a message and null.
CLayerElement* ElementArgument(RValue* result, double fallback, int argc, const RValue* args, int expected,
                               const char* countMessage, const char* name, CLayer** layer)
{
    RValue_MakeReal(result, fallback);
    if (argc != expected) {
        Fatal(countMessage);
        return nullptr;
    }
    CRoom* room = TargetRoom();
    if (room == nullptr) {
        g_DebugConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* element = Room_FindElement(room, PTGetInt32(args, 0), layer);
    if (element == nullptr) g_DebugConsole->Output("%s() - can't find specified element\n", name);
    return element;
}

TWL_BUILTIN(F_LayerGetElementLayer)
{
    CLayer* layer = nullptr;
    if (ElementArgument(result, -1, argc, args, 1, "layer_get_element_layer() - takes a single parameter",
                        "layer_get_element_layer", &layer) == nullptr)
        return;
    if (layer == nullptr)
        return void(g_DebugConsole->Output("layer_get_element_layer() - element is not on a valid layer\n"));
    RValue_MakeReal(result, layer->id);
}

TWL_BUILTIN(F_LayerGetElementType)
{
    CLayer* layer = nullptr;
    if (CLayerElement* element = ElementArgument(result, -1, argc, args, 1,
                                                 "layer_get_element_type() - takes a single parameter",
                                                 "layer_get_element_type", &layer))
        RValue_MakeReal(result, element->kind);
}

TWL_BUILTIN(F_LayerElementMove)
{
    CLayer* from = nullptr;
    CLayerElement* element = ElementArgument(result, -1, argc, args, 2, "layer_element_move() - takes two parameters",
                                             "layer_element_move", &from);
    if (element == nullptr) return;
    CRoom* room = TargetRoom();
    // The target is found by id alone, not by name, and before any unlinking, so a wrong id leaves
    // the element where it was.
    CLayer* target = Room_FindLayerById(room, PTGetInt32(args, 1));
    if (target == nullptr) return void(g_DebugConsole->Output("layer_element_move() - can't find target layer\n"));
    if (from == target) return;
    // Unlinked by hand because Layer_DeleteElement would also free the element. Each neighbour
    // link, or the layer's first or last pointer at an end of the list, is led past it.
    if (from != nullptr) {
        (element->previous != nullptr ? element->previous->next : from->first) = element->next;
        (element->next != nullptr ? element->next->previous : from->last) = element->previous;
        element->next = element->previous = nullptr;
        --from->count;
        // Must go down together with count for kinds that animate; the step relies on this number
        // to skip layers without such elements.
        if (LayerElement_Animates(element)) --from->animatedCount;
    }
    Layer_InsertElement(room, target, element, false);
    // An instance records its layer's id, so that is updated with the move. The reorder call comes
    // last, once the instance and its element agree on the layer.
    if (element->kind == kLayerElementInstance && element->instance != nullptr) {
        element->instance->m_layer = target->id;
        element->instance->SetFlag(INSTANCE_ON_LAYER, true);
        Layer_ReorderInstanceElement(room, element->instance);
    }
}

TWL_BUILTIN(F_LayerForceDrawDepth)
{
    RValue_MakeUndefined(result);
    if (argc != 2) return void(Fatal("layer_force_draw_depth() - takes two parameters"));
    LayerForcedDepth& forced = Layer_ForcedDepth();
    // The depth is stored even when forcing is being switched off, so layer_get_forced_depth can
    // return a value while layer_is_draw_depth_forced gives 0.
    forced.on = PTGetBool(args, 0);
    // The value passes through an integer first, so the depth is whole, and it is then held within
    // the limit: 20000 becomes 16000 and -20000 becomes -16000.
    forced.depth = std::clamp(float(PTGetInt32(args, 1)), -kForcedDepthLimit, kForcedDepthLimit);
}

TWL_BUILTIN(F_LayerIsDrawDepthForced)
{
    RValue_MakeReal(result, Layer_ForcedDepth().on ? 1.0 : 0.0);
}

TWL_BUILTIN(F_LayerGetForcedDepth)
{
    RValue_MakeReal(result, Layer_ForcedDepth().depth);
}

// Walks from the tail activating, or from the head deactivating, until an instance already in
// the wanted state.
void SetLayerActive(RValue* result, int argc, const RValue* args, bool activate, const char* countMessage)
{
    CLayer* layer = Resolve(result, 0, argc, args, 1, countMessage);
    if (layer == nullptr) return;
    std::vector<CInstance*> changed;
    // Relies on deactivated instances sitting at the tail. With A and B active followed by C and D
    // deactivated, activating visits D and C and stops at B; deactivating visits A and B and stops
    // at C.
    for (CLayerElement* element = activate ? layer->last : layer->first; element != nullptr;
         element = activate ? element->previous : element->next) {
        // Other kinds of element may lie between the two groups of instances, so they are skipped
        // and do not end the walk.
        if (element->kind != kLayerElementInstance || element->instance == nullptr) continue;
        const bool deactivated = (element->instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
        if (deactivated != activate) break;
        changed.push_back(element->instance);
    }
    // Changes are applied after the walk, because the stopping test reads the very flag that is
    // being changed and the order of the list depends on it.
    for (CInstance* instance : changed) {
        instance->SetDeactivated(!activate);
        Instance_QueueActivationChange(instance);
    }
}

TWL_BUILTIN(F_InstanceActivateLayer)
{
    SetLayerActive(result, argc, args, true, "instance_activate_layer() - wrong number of arguments");
}

TWL_BUILTIN(F_InstanceDeactivateLayer)
{
    SetLayerActive(result, argc, args, false, "instance_deactivate_layer() - wrong number of arguments");
}

TWL_BUILTIN(F_LayerInstanceGetInstance)
{
    // The default is -4 here rather than -1. An unknown element and one of another kind both leave
    // it, without a message.
    RValue_MakeReal(result, -4.0);
    if (argc != 1) return void(Fatal("layer_instance_get_instance() - wrong number of arguments"));
    const CLayerElement* element = Room_FindElement(TargetRoom(), PTGetInt32(args, 0));
    if (element == nullptr || element->kind != kLayerElementInstance) return;
    // The id sign-extended, as the runtime's instance reference.
    result->flags = 0;
    result->kind = VALUE_REF;
    // The id fills the low bits under the tag: 100001, or 0x186A1, gives 0x7FF80000000186A1. A
    // negative id has all its upper bits set by the sign extension, so the tag adds nothing to it.
    result->SetRawPayload(int64_t(uint64_t(int64_t(element->instanceId)) | kInstanceRefTag));
}

// The number after each function is its usual argument count. The bodies of layer_create and
// layer_set_target_room also accept calls with fewer arguments than their rows give.
const BuiltinFunctionRow kLayerFunctions[] = {
    {"layer_get_id", F_LayerGetId, 1, 1},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1, 1},
    {"layer_get_depth", F_LayerGetDepth, 1, 1},
    {"layer_create", F_LayerCreate, 2, 1},
    {"layer_destroy", F_LayerDestroy, 1, 1},
    {"layer_destroy_instances", F_LayerDestroyInstances, 1, 1},
    {"layer_add_instance", F_LayerAddInstance, 2, 1},
    {"layer_has_instance", F_LayerHasInstance, 2, 1},
    {"layer_set_visible", F_LayerSetVisible, 2, 1},
    {"layer_get_visible", F_LayerGetVisible, 1, 1},
    {"layer_exists", F_LayerExists, 1, 1},
    {"layer_x", F_LayerX, 2, 1},
    {"layer_y", F_LayerY, 2, 1},
    {"layer_get_x", F_LayerGetX, 1, 1},
    {"layer_get_y", F_LayerGetY, 1, 1},
    {"layer_hspeed", F_LayerHspeed, 2, 1},
    {"layer_vspeed", F_LayerVspeed, 2, 1},
    {"layer_get_hspeed", F_LayerGetHspeed, 1, 1},
    {"layer_get_vspeed", F_LayerGetVspeed, 1, 1},
    {"layer_script_begin", F_LayerScriptBegin, 2, 1},
    {"layer_script_end", F_LayerScriptEnd, 2, 1},
    {"layer_shader", F_LayerShader, 2, 1},
    {"layer_get_script_begin", F_LayerGetScriptBegin, 1, 1},
    {"layer_get_script_end", F_LayerGetScriptEnd, 1, 1},
    {"layer_get_shader", F_LayerGetShader, 1, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0, 1},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0, 1},
    {"layer_get_all", F_LayerGetAll, 0, 1},
    {"layer_get_all_elements", F_LayerGetAllElements, 1, 1},
    {"layer_get_name", F_LayerGetName, 1, 1},
    {"layer_depth", F_LayerDepth, 2, 1},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1, 1},
    {"layer_element_move", F_LayerElementMove, 2, 1},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2, 1},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0, 1},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0, 1},
};

// The background and sprite families come before these rows, the tilemap and tile families after.
const BuiltinFunctionRow kLayerActivationFunctions[] = {
    {"instance_activate_layer", F_InstanceActivateLayer, 1, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1, 1},
};

// A table of its own because this row is added after the tile families.
const BuiltinFunctionRow kLayerInstanceFunctions[] = {
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1, 1},
};

} // namespace

void RegisterLayerFunctions()
{
    Function_AddTable(kLayerFunctions);
    RegisterLayerBackgroundFunctions();
    RegisterLayerSpriteFunctions();
    Function_AddTable(kLayerActivationFunctions);
    RegisterLayerTilemapFunctions();
    RegisterTileWordFunctions();
    RegisterLayerTileFunctions();
    Function_AddTable(kLayerInstanceFunctions);
    // The sequence functions join last, and only if their hook has been filled in before this
    // call; one set later is not picked up here.
    if (LayerSequenceBuiltin_Hooks().registerFunctions) LayerSequenceBuiltin_Hooks().registerFunctions();
}

LayerSequenceBuiltinHooks& LayerSequenceBuiltin_Hooks()
{
    // Built on the first call, so other code can fill in the hooks early without depending on the
    // order in which static objects are set up.
    static LayerSequenceBuiltinHooks hooks;
    return hooks;
}

// Clears the target room so that an index chosen in one run does not redirect layer calls in the
// next. The forced draw depth is kept elsewhere and is not touched.
void LayerBuiltins_Reset()
{
    s_targetRoom = -1;
}

CRoom* Layer_GetTargetRoom()
{
    return TargetRoom();
}

// Gives the element families the same rule for naming a layer, by string or by id. The caller
// supplies the room and checks it for null, as the background functions do.
CLayer* Layer_FindLayerArgument(CRoom* room, const RValue* args, int index)
{
    return LayerArgument(room, args, index);
}
