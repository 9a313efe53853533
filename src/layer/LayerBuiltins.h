#pragma once
// RegisterLayerFunctions: the general layer built-ins and those that act on instances through
// layers (the element families join at their places later); the built-ins' target room.

void RegisterLayerFunctions();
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
