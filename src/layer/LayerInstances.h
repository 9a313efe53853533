#pragma once
// Instances on layers: placing the room's instances at room start and on creation, following
// depth changes, taking them off when they leave, and keeping each layer's element order in step
// with activation.

#include <cstdint>
#include <string>

class CInstance;
class CLayer;
class CRoom;

// Room start: every element post-initialised, every instance not on a layer placed, the
// elements of deactivated instances moved to their layers' tails.
void Room_AssignInstanceLayers(CRoom* room);
// On the layer its layer id names, else the first dynamic layer of its truncated depth, else a
// new dynamic layer of that depth.
void Room_AddInstanceToLayer(CRoom* room, CInstance* instance);
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
void Room_UpdateInstanceDepth(CRoom* room, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CLayer* layer, CInstance* instance);
void Room_RemoveInstanceFromLayer(CRoom* room, CInstance* instance);
void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance);
// A persistent instance leaving a room: the name of its layer, "" on a dynamic layer or none.
std::string Room_CarriedLayerName(CRoom* room, CInstance* instance);
// It entering the next room: that room's layer of the name, made at the truncated depth when
// missing; -1 for no name.
int32_t Room_CarriedLayer(CRoom* room, const std::string& name, float depth);
