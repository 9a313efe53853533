#pragma once
// CRoom: a room definition read from the data file, and the live room built from it when the
// room is entered, with the live room's active and deactivated instance lists.
//
// Invariants:
// - An instance is on at most one of the two lists, linked through its room list links; the
//   active list is ordered by ascending sort depth, equal depths in arrival order; the
//   deactivated list has no order and grows at its tail.
// - A definition never holds instances. Its instance and tile records are plain copies of the
//   data file's entries, shared with the live rooms built from it; a duplicated room has
//   records of its own, so changing one definition never reaches another.
// - The code fields of an instance record are slots of the room code table (Code_Add), never
//   code indexes of the data file; -1 is no code.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/data/format/RoomFormat.h"

class CCode;
class CInstance;
class CLayer;
class CPhysicsWorld;
class DataReader;
class IBuffer;
// The room's layers, kept by the layer subsystem (layer/Layer.h).
struct RoomLayers;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0.0f;
    float y = 0.0f;
    bool tileHorizontally = true;
    bool tileVertically = true;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    // The data file's entry asks for the background to be scaled to the room.
    bool stretch = false;
};

struct RoomView {
    bool visible = false;
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewWidth = 640.0f;
    float viewHeight = 480.0f;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portWidth = 640;
    int32_t portHeight = 480;
    float angle = 0.0f;
    int32_t hborder = 32;
    int32_t vborder = 32;
    int32_t hspeed = -1;
    int32_t vspeed = -1;
    int32_t objectToFollow = -1;
    int32_t surfaceId = -1; // -1: the view draws to the screen
    int32_t cameraId = -1;
};

// A legacy tile of a live room.
struct LegacyTile {
    float x = 0.0f;
    float y = 0.0f;
    int32_t background = -1;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    bool visible = true;
};

// What a room was made from: the entries of its record. A room made at run time has one with
// no entries and speed 30.
struct RoomRecord {
    int32_t speed = 30;
    bool hasInstanceList = false; // an empty instance list in the file counts as none
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
};

// Moves on whenever an instance is linked into or out of any room list.
extern uint32_t g_RoomListsGeneration;

class CRoom {
public:
    CRoom();
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Back to the defaults; releases every instance of both lists.
    void Reset();
    // Fills a definition from a ROOM record (RoomFormat.h; the reader's window starts at the
    // record); false when the record or one of its lists lies outside the image.
    bool LoadFromChunk(DataReader& record);
    void CreateOwnRecord();
    // Copies a room into this one; fromRecords also creates the instances and legacy tiles of
    // the source's records, without events.
    void InstantiateFromTemplate(const CRoom* source, bool resetFirst, bool fromRecords);
    // room_instance_add: a new entry made the next time the room is entered; its id.
    int32_t AddInstanceRecord(float x, float y, int32_t objectIndex);
    // room_instance_clear.
    void ClearInstanceRecords() {}

    // Links into the active list after the last instance whose sort depth is at most the
    // instance's depth; the sort depth becomes the depth.
    void InsertInstanceByDepth(CInstance* instance);
    // The active list as an array in its order, while no room list changed since a walk of the
    // links recorded it; null otherwise (Room_ForEachActive walks it, and records it).
    const std::vector<CInstance*>* ActiveOrder() const
    {
        return m_activeOrderMade && m_activeOrderGeneration == g_RoomListsGeneration ? &m_activeOrder : nullptr;
    }
    // A walk of the links records the order it visits: false when another walk records already.
    bool BeginActiveOrder();
    void RecordActive(CInstance* instance) { m_activeOrder.push_back(instance); }
    // The record holds when no list changed since the walk that made it began at generation.
    void EndActiveOrder(uint32_t generation);
    // Puts an existing instance into the room: root container, active list by depth, id
    // index, collision target and spatial index; on the given layer, else on the one its layer
    // id or depth picks.
    void AddInstance(CInstance* instance, CLayer* layer = nullptr);
    CInstance* CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex);
    // The layer's depth comes from the caller: the world model cannot see into layers.
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t depth, int32_t objectIndex);
    // Takes the instance out of the room and the game; leaveRoot lets the collector have it.
    void DeleteInstance(CInstance* instance, bool leaveRoot);
    // Out of the room's lists and the id index, its object kept: a persistent instance moving
    // on to the next room.
    void DetachInstanceKeepObject(CInstance* instance);
    // Out of whichever list holds it and out of the root container, otherwise untouched.
    void UnlinkInstance(CInstance* instance);
    // Out of whichever list holds it, nothing else (the instance's own detach calls this).
    void RemoveInstance(CInstance* instance);
    // Unlinks from the active list and re-inserts by depth.
    void ResortInstance(CInstance* instance);
    void FreeActiveInstances();
    void FreeDeactivatedInstances();
    // The removal pass: every instance flagged destroyed leaves the room. It walks the lists only
    // while instances wait for it (Room_DestroyedCount); above kRoomRebuildAbove of them the
    // collision tree is deleted first and rebuilt once at the end, rather than updated for each.
    // Pending rollback destructions whose frame lies below the bound are carried out first: the
    // confirmed frame, or with rollbackBound the current rollback frame + 1.
    void RemoveDestroyedInstances(bool rollbackBound);
    void CarryOutPendingDestructions(bool rollbackBound);
    // Game end: the clean-up event on every active persistent instance.
    void CleanUpPersistentInstances();
    // The saved-game state of a live room (RoomSave.cpp); saving a room with a physics world
    // raises an error and writes nothing of it.
    void Serialise(IBuffer& buffer);
    void Deserialise(IBuffer& buffer, bool isCurrentRoom);
    void ScrollBackgrounds();
    // The backgrounds whose entry asks to stretch take the scales that fit the room: room size over
    // the background's size, each only where the background exists and that size is above 0.
    // The loader calls it once the backgrounds are read, whichever chunk came first.
    void StretchBackgrounds();
    // The per-step layer animation (major version 2 on).
    void UpdateLayers();
    // The ids of the layers that carry an effect, each once: the effect code adds a layer when
    // it gives it an effect and removes it when the effect goes (the last id taking its place).
    void AddEffectLayer(int32_t layerId);
    void RemoveEffectLayer(int32_t layerId);
    void ClearEffectLayers() { m_effectLayers.clear(); }
    // The ids of the room's sequence elements, in the order they were initialised; a removal
    // puts the last id in its place.
    void AddSequenceElement(int32_t elementId) { m_sequenceElements.push_back(elementId); }
    void RemoveSequenceElement(int32_t elementId);
    const std::vector<int32_t>& SequenceElements() const { return m_sequenceElements; }
    void SortTilesByDepth();

    int32_t m_lastTileIndex = -1;
    std::string m_caption;
    int32_t m_speed = 30;
    int32_t m_width = 640;
    int32_t m_height = 480;
    bool m_persistent = false;
    uint32_t m_backgroundColour = 0xC0C0C0;
    bool m_showBackgroundColour = true;
    std::array<RoomBackground, ROOM_SLOT_COUNT> m_backgrounds{};
    bool m_viewsEnabled = false;
    bool m_clearWindowBeforeViews = false;
    bool m_clearDisplayBuffer = false;
    std::array<RoomView, ROOM_SLOT_COUNT> m_views{};
    bool m_hasCreationCodeText = false;
    CCode* m_creationCode = nullptr; // shared with the code table, never freed here
    bool m_physicsWorldEnabled = false;
    int32_t m_gravityX = 0;
    int32_t m_gravityY = 0;
    float m_pixelsToMetres = 0.0f;

    CInstance* m_activeFirst = nullptr;
    CInstance* m_activeLast = nullptr;
    int32_t m_activeCount = 0;
    CInstance* m_deactivatedFirst = nullptr;
    CInstance* m_deactivatedLast = nullptr;
    int32_t m_deactivatedCount = 0;
    std::vector<CInstance*> m_activeOrder;
    uint32_t m_activeOrderGeneration = 0;
    bool m_activeOrderMade = false;
    bool m_activeOrderRecording = false;

    // Ids of the instances the last instantiation made from records, in record order.
    std::vector<int32_t> m_createdIds;
    std::shared_ptr<RoomRecord> m_record;
    std::vector<LegacyTile> m_tiles;
    std::string m_name;
    bool m_ownsRecordCopy = false;
    // The layers of a game of major version 2 or more; made and freed by the layer subsystem.
    std::shared_ptr<RoomLayers> m_layers;
    std::vector<int32_t> m_effectLayers;
    std::vector<int32_t> m_sequenceElements;
    // The room's physics world, owned and made and freed through the physics hooks
    // (PhysicsHooks.h); m_hasPhysicsWorld is whether it has one.
    CPhysicsWorld* m_physicsWorld = nullptr;
    bool m_hasPhysicsWorld = false;
};

// Moves instances between the two lists after their deactivated flag changed.
void Run_ProcessActivations(CRoom* room);

// The current room; null before the first room starts and after the game ends.
extern CRoom* Run_Room;

// The destroyed count above which the removal pass rebuilds the collision tree.
constexpr int32_t kRoomRebuildAbove = 250;
// Marks the instance destroyed (INSTANCE_DESTROYED) for the next removal pass, which counts it.
void Room_MarkDestroyed(CInstance* instance);
// An instance that arrived already marked (a copy, a saved game's instance) is counted so.
void Room_NoteDestroyed();
// Instances marked destroyed and not yet removed by the removal pass.
int32_t Room_DestroyedCount();
