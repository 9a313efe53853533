#pragma once
// What rooms ask of their layers, which belong to the layer subsystem above the world model; the
// shell's wiring fills the table. Every hook is skipped while empty (a game without layers).

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"

class CInstance;
class CLayer;
class CRoom;
class DataReader;

struct RoomLayerServices {
    // Data load: the layer list at listOffset into a room definition; false fails the load.
    Optional<bool(CRoom* definition, DataReader& record, uint32_t listOffset)> load;
    // Room instantiation: the live room's layers copied from its definition.
    Optional<void(CRoom* live, const CRoom* definition)> build;
    // Room start, once its instances exist: every instance placed on a layer.
    Optional<void(CRoom* room)> assignInstances;
    // An instance entering or leaving a room's lists.
    Optional<void(CRoom* room, CInstance* instance)> addInstance;
    Optional<void(CRoom* room, CInstance* instance)> removeInstance;
    // An instance made on a layer the caller found (instance_create_layer).
    Optional<void(CRoom* room, CLayer* layer, CInstance* instance)> addInstanceOnLayer;
    // After an instance's activation changed: its element moves to its layer's head or tail.
    Optional<void(CRoom* room, CInstance* instance)> reorderInstance;
    // Room end: the elements let go of the instances.
    Optional<void(CRoom* room)> cleanup;
    // The per-step layer animation.
    Optional<void(CRoom* room)> update;
    // Persistent instances between rooms: at room end the name of the named layer one is on ("" for
    // none); at the next room's start the id of that room's layer of the name, made at the depth
    // when it has none (-1 for no name).
    Optional<std::string(CRoom* room, CInstance* instance)> carriedLayerName;
    Optional<int32_t(CRoom* room, const std::string& name, float depth)> carriedLayer;
    // Data load (record level 3 on): the sequences a room definition lists, by index.
    Optional<void(CRoom* definition, const std::vector<int32_t>& sequences)> addSequenceLayer;

    TWL_HOOK_FIELDS(load, build, assignInstances, addInstance, removeInstance, addInstanceOnLayer, reorderInstance,
                    cleanup, update, carriedLayerName, carriedLayer, addSequenceLayer)
};
RoomLayerServices& Room_LayerServices();
