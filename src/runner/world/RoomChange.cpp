#include "runner/world/RoomChange.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/Console.h"
#include "core/DebuggerHooks.h"
#include "core/GC.h"
#include "core/ObjectContainer.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "gfx/RenderState.h"
#include "runner/data/Code.h"
#include "runner/world/Cameras.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceListChanges.h"
#include "runner/world/InstanceCollision.h"
#include "runner/world/Object.h"
#include "runner/world/PhysicsHooks.h"
#include "runner/world/Room.h"
#include "runner/world/RoomEffectHooks.h"
#include "runner/world/RoomLayerHooks.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/world/SpatialIndex.h"

// Physics bodies leave with the room's end and are made again where the instances go next (in
// a room with a world); the debugger has no part here yet.

bool g_RoomStarted = false;
bool g_InstanceLookupStale[2] = {false, false};

namespace {

bool s_gameRunning = false;

constexpr int32_t kOtherGameStart = 2;
constexpr int32_t kOtherGameEnd = 3;
constexpr int32_t kOtherRoomStart = 4;
constexpr int32_t kOtherRoomEnd = 5;
// Marks an instance that was carried into, or kept by, the room being started, so the room's
// creation pass leaves it alone.
constexpr uint32_t kInstanceCarried = 0x100;
// Persistent, and neither destroyed, deactivated nor waiting for a pending destruction.
constexpr uint32_t kCarryMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_PERSISTENT |
                                INSTANCE_DESTROY_PENDING;

std::vector<CInstance*>& Carried()
{
    static std::vector<CInstance*> carried;
    return carried;
}

// The name of each carried instance's layer, in carried order ("" for none).
std::vector<std::string>& CarriedLayerNames()
{
    static std::vector<std::string> names;
    return names;
}

void Tidy()
{
    ProcessInstanceListChanges();
    if (Run_Room != nullptr) Run_Room->RemoveDestroyedInstances(false);
}

void RunCode(CInstance* self, CInstance* other, CCode* code)
{
    if (code == nullptr) return;
    OwnedValue result; // released even when the code raises
    Code_Execute(self, other, code, result.get(), 0);
}

// Carried instances that no room took: the collector may have them.
void DropCarried()
{
    for (CInstance*& instance : Carried()) {
        if (instance != nullptr) ObjectContainer_Remove(instance);
        instance = nullptr;
    }
    Carried().clear();
    CarriedLayerNames().clear();
}

// The room already holds the carried instance's id (a persistent room that kept it).
void TakeOverKept(CInstance* kept, CInstance* carried)
{
    kept->CopyFrom(*carried, true);
    kept->m_instanceFlags = (kept->m_instanceFlags & ~(INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX)) |
                            kInstanceCarried;
    // The carried copy is now in no list; nothing refers to it but the root container.
    ObjectContainer_Remove(carried);
}

void AdmitCarried(CRoom& room, CInstance* carried)
{
    if (carried->m_object != nullptr) carried->m_object->AddInstance(carried);
    Instance_RecreatePhysicsBody(carried, &room);
    carried->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    SpatialIndex_Touch(carried);
    room.InsertInstanceByDepth(carried);
    InstanceHash_Add(carried);
    carried->m_instanceFlags = (carried->m_instanceFlags & ~(INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX)) |
                               kInstanceCarried;
    constexpr uint32_t kCollides = OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET;
    for (const CObject* object : Object_Chain(carried->m_object)) {
        if ((object->m_flags & kCollides) != 0) {
            carried->m_object->m_flags |= OBJECT_COLLISION_TARGET;
            break;
        }
    }
}

void RejoinPersistentRoom(CRoom& room)
{
    for (CInstance* instance = room.m_activeFirst; instance != nullptr; instance = instance->m_roomNext) {
        if (instance->m_object != nullptr) instance->m_object->AddInstance(instance);
        Instance_RecreatePhysicsBody(instance, &room);
        InstanceHash_Add(instance);
        instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
        SpatialIndex_Touch(instance);
    }
    for (CInstance* instance = room.m_deactivatedFirst; instance != nullptr; instance = instance->m_roomNext)
        instance->m_instanceFlags &= ~INSTANCE_IN_SPATIAL_INDEX;
}

void LeavePersistentRoom(CRoom& room)
{
    for (CInstance* instance = room.m_activeFirst; instance != nullptr; instance = instance->m_roomNext) {
        if ((instance->m_instanceFlags & (INSTANCE_GONE | INSTANCE_DEACTIVATED)) != 0) continue;
        if (instance->m_object != nullptr) instance->m_object->RemoveInstance(instance);
        InstanceHash_Remove(instance);
        SpatialIndex_Remove(instance);
    }
}

void RunCreation(CRoom& room)
{
    const std::vector<int32_t> created = std::move(room.m_createdIds);
    room.m_createdIds.clear();
    for (int32_t id : created) {
        CInstance* instance = FindInstanceById(id);
        if (instance == nullptr) continue;
        if ((instance->m_instanceFlags & kInstanceCarried) != 0) {
            instance->m_instanceFlags &= ~kInstanceCarried;
            continue;
        }
        if ((instance->m_instanceFlags & INSTANCE_GONE) != 0) continue;
        Instance_PerformEvent(instance, instance, EVENT_PRECREATE, 0);
        RunCode(instance, instance, instance->m_preCreateCode);
        Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
        RunCode(instance, instance, instance->m_creationCode);
        instance->m_instanceFlags |= INSTANCE_CREATE_DONE;
    }
}

// The room's creation code runs on an instance of the internal object that belongs to no
// room; once the code has run nothing holds it but what the code stored, so the collector
// decides its end.
void RunRoomCreationCode(CCode* code)
{
    const int32_t type = g_EventType;
    const int32_t number = g_EventNumber;
    const int32_t object = g_EventObject;
    auto* holder = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
    g_EventType = -2;
    g_EventNumber = -1;
    struct Restore {
        int32_t type, number, object;
        ~Restore()
        {
            g_EventType = type;
            g_EventNumber = number;
            g_EventObject = object;
        }
    } restore{type, number, object};
    // The holder is also other: the creation code's other is its self (target -1).
    RunCode(holder, holder, code);
}

} // namespace

const std::vector<CInstance*>& RoomChange_CarriedInstances()
{
    return Carried();
}

bool RoomChange_IsCarried(int32_t id)
{
    for (const CInstance* instance : Carried())
        if (instance != nullptr && instance->m_id == id) return true;
    return false;
}

RoomChangeServices& RoomChange_Services()
{
    static RoomChangeServices services;
    return services;
}

bool ApplyPendingRoomRequest()
{
    const int32_t request = g_PendingRoomRequest;
    if (request != ROOM_REQUEST_NONE) RoomChange_Services().clearInput();
    switch (request) {
    case ROOM_REQUEST_QUIT:
    case ROOM_REQUEST_GAME_END:
        return true;
    case ROOM_REQUEST_RESTART:
        Game_End();
        Game_Start();
        return false;
    case ROOM_REQUEST_NONE:
        return false;
    default:
        SwitchRoom(request);
        return false;
    }
}

void SwitchRoom(int32_t room)
{
    Debugger_QueueOutput(kDebuggerOutputGame, "Room switch from %s to %s", Room_GetName(Run_RoomIndex),
                         Room_GetName(room));
    Room_End(false);
    Room_Start(room, false);
}

void Game_Start()
{
    // Every start and restart draws from the render state the game was prepared with.
    g_RenderStateManager.PopStates();
    g_RenderStateManager.PushStates();
    BuildObjectEventLists();
    if (!RoomChange_Services().extensionInitialise()) return;
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    live.resize(std::max<size_t>(live.size(), size_t(Room_GetArraySize())));
    DropCarried();
    if (g_PendingRoomRequest == ROOM_REQUEST_NONE || g_PendingRoomRequest == ROOM_REQUEST_RESTART)
        g_PendingRoomRequest = Room_GetFirstInOrder();
    s_gameRunning = true;
    RoomEffect_Services().gameStart();
    Room_Start(g_PendingRoomRequest, true);
    if (g_PendingRoomRequest >= 0) SwitchRoom(g_PendingRoomRequest);
}

bool Game_IsRunning()
{
    return s_gameRunning;
}

void Room_End(bool gameEnding)
{
    CRoom* const room = Run_Room;
    if (room == nullptr) return;
    if (RoomChange_Services().roomEnded) RoomChange_Services().roomEnded();
    // A persistent room's view cameras serve its next visit; at the game's end no room has one.
    for (const RoomView& view : room->m_views)
        if (view.cameraId != -1) World_Cameras().keepCamera(view.cameraId, room->m_persistent);
    if (g_GeneralInfo.CurrentRuntime()) World_Cameras().clearRoomCameras(gameEnding);
    Tidy();

    const int32_t saved = g_PendingRoomRequest;
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    RoomEffect_Services().roomEnding();
    PerformEventAll(EVENT_OTHER, kOtherRoomEnd);
    Tidy();
    if (gameEnding) {
        PerformEventAll(EVENT_OTHER, kOtherGameEnd);
        room->CleanUpPersistentInstances();
        Tidy();
    }
    g_PendingRoomRequest = saved;
    ProcessInstanceListChanges();

    DropCarried();
    for (CInstance* instance = room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext)
        if (instance->m_physicsObject != nullptr) Physics_Services().destroyBody(instance);
    for (CInstance* instance = room->m_activeFirst; instance != nullptr; instance = instance->m_roomNext)
        if ((instance->m_instanceFlags & kCarryMask) == INSTANCE_PERSISTENT) Carried().push_back(instance);
    for (CInstance* instance : Carried())
        CarriedLayerNames().push_back(Room_LayerServices().carriedLayerName(room, instance));
    // Every room lets the carried instances go before anything else can release them, a
    // room of any runtime version included.
    for (CInstance* instance : Carried()) room->DetachInstanceKeepObject(instance);
    Tidy();
    g_InstanceLookupStale[0] = g_InstanceLookupStale[1] = true;

    RoomChange_Services().particlesDetach();
    if (Room_LayerServices().cleanup != nullptr) Room_LayerServices().cleanup(room);
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    if (room->m_persistent) {
        LeavePersistentRoom(*room);
        Run_Room = nullptr;
    } else {
        for (std::unique_ptr<CRoom>& slot : live)
            if (slot.get() == room) slot.reset();
    }
    Run_Room = nullptr;
    Instance_ClearActivationChanges();
}

void Room_Start(int32_t room, bool firstRoom)
{
    g_PendingRoomRequest = ROOM_REQUEST_NONE;
    if (room < 0) return;
    // The room order comes from the data file and may name a room past the table (a hole in it
    // is a room, started empty): nothing starts, and the live table is not grown to that index.
    if (room >= Room_GetArraySize()) {
        g_DebugConsole->Output("Room %d does not exist\n", room);
        return;
    }
    RoomChange_Services().clearInput();
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    if (live.size() <= size_t(room)) live.resize(size_t(room) + 1);
    Run_RoomIndex = room;
    const bool fresh = live[size_t(room)] == nullptr;
    if (!fresh) {
        Run_Room = live[size_t(room)].get();
        RejoinPersistentRoom(*Run_Room);
    } else {
        live[size_t(room)] = std::make_unique<CRoom>();
        Run_Room = live[size_t(room)].get();
        Run_Room->InstantiateFromTemplate(Room_GetByIndex(room), false, true);
    }
    CRoom& current = *Run_Room;
    if (g_GeneralInfo.CurrentRuntime()) World_Cameras().createScriptInstance();
    RoomChange_Services().sizeRenderArea();

    const RoomLayerServices& layers = Room_LayerServices();
    for (size_t i = 0; i < Carried().size(); ++i) {
        CInstance*& carried = Carried()[i];
        if (carried == nullptr) continue;
        // The layer of the carried name, found or made now; the layer pass below places it there.
        const std::string& name = i < CarriedLayerNames().size() ? CarriedLayerNames()[i] : std::string();
        const int32_t layer = layers.carriedLayer ? layers.carriedLayer(&current, name, carried->m_depth) : -1;
        CInstance* kept = FindInstanceById(carried->m_id);
        if (kept != nullptr && kept != carried) {
            TakeOverKept(kept, carried);
            kept->m_layer = layer;
        } else {
            carried->m_layer = layer;
            AdmitCarried(current, carried);
        }
        carried = nullptr;
    }
    Carried().clear();
    CarriedLayerNames().clear();
    if (Room_LayerServices().assignInstances != nullptr) Room_LayerServices().assignInstances(&current);
    RoomChange_Services().particlesAttach();
    CollisionTree_Rebuild(true);
    RoomEffect_Services().roomBegin();

    if (fresh) RunCreation(current);
    Tidy();
    if (firstRoom) {
        PerformEventAll(EVENT_OTHER, kOtherGameStart);
        Tidy();
    }
    if (fresh && current.m_hasCreationCodeText && current.m_creationCode != nullptr)
        RunRoomCreationCode(current.m_creationCode);
    PerformEventAll(EVENT_OTHER, kOtherRoomStart);
    Tidy();
    RoomEffect_Services().roomStarted();
    g_RoomStarted = true;
}

void Game_End()
{
    s_gameRunning = false;
    Room_End(true);
    std::vector<std::unique_ptr<CRoom>>& live = Room_LiveRooms();
    for (std::unique_ptr<CRoom>& slot : live) slot.reset();
    live.clear();
    Run_Room = nullptr;
    RoomEffect_Services().gameEnd();
    if (!RoomChange_Services().extensionFinalise()) return;
    // What the game changed on the way: the cursor shows again, and drawing starts from the
    // render state's defaults when the game starts again.
    RoomChange_Services().showCursor();
    RoomChange_Services().textReset();
    GR_SetDefaultState();
    g_RenderStateManager.SetDefaults();
    GCCollectStep(4);
}

void Run_FreeCarriedInstances()
{
    for (CInstance* instance : Carried()) {
        if (instance == nullptr) continue;
        ObjectContainer_Remove(instance);
        delete instance;
    }
    Carried().clear();
}
