#pragma once
// RegisterLayerFunctions: the general layer built-ins and those that act on instances through
// layers (the element families join at their places later); the built-ins' target room.

void RegisterLayerFunctions();

#include "core/Hook.h"

// The sequence-element family (layer_sequence_* and sequence_instance_exists) lives in the
// sequence folder, above this one: the wiring fills its registration, which
// RegisterLayerFunctions calls at its place in the list.
struct LayerSequenceBuiltinHooks {
    Required<void()> registerFunctions;

    TWL_HOOK_FIELDS(registerFunctions)
};
LayerSequenceBuiltinHooks& LayerSequenceBuiltin_Hooks();

// No target room.
void LayerBuiltins_Reset();

class CLayer;
class CRoom;
struct RValue;
// The room the layer built-ins act on: the target room's definition while one is set, else the
// current room (the element families use it too).
CRoom* Layer_GetTargetRoom();
// Argument index as a layer: a string names one, any other value is an id.
CLayer* Layer_FindLayerArgument(CRoom* room, const RValue* args, int index);
