/*
 * Holds the particle systems in a slot table and keeps each record in step with the element that
 * stands for it in the current room. Placing a system means deleting its old element, making one
 * that carries its index, handing that to the room and storing the id returned. A depth change is
 * queued for ParticleSystem_MoveQueuedToDepth, while a layer change happens at once.
 * ParticleSystem_DetachFromRoom must run while Run_Room is still the old room, and
 * ParticleSystem_AttachToRoom once it is the new one; the layer names noted by the first are used
 * up by the second.
 */
#include "sim/ParticleSystem.h"

#include <algorithm>
#include <optional>
#include <string>

#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "runner/world/Room.h"
#include "sim/ParticleDraw.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleType.h"
#include "sim/SimMath.h"

namespace {

struct SystemState {
    // Records are held by pointer, so growing the table does not move them and a pointer from
    // ParticleSystem_Get lasts until that system is destroyed.
    std::vector<std::unique_ptr<ParticleSystem>> table;
    std::vector<int32_t> depthQueue;
    // Between room end and room start: per slot, the named layer the system was on.
    std::vector<std::optional<std::string>> pendingLayers;
};

SystemState& State()
{
    static SystemState state;
    return state;
}

// A particle-system element for the system, still unplaced.
std::unique_ptr<CLayerElement> MakeElement(int32_t system)
{
    auto element = LayerElement_Make(kLayerElementParticles);
    element->particleSystem = system;
    return element;
}

// The element's id once the room owns it, -1 (and the element freed) when it could not be added.
int32_t AddToLayer(CRoom* room, CLayer* layer, std::unique_ptr<CLayerElement> element)
{
    const int32_t id = Room_AddElementToLayer(room, layer, element.get(), true);
    if (id != -1) element.release();
    return id;
}

int32_t AddAtDepth(CRoom* room, double depth, std::unique_ptr<CLayerElement> element)
{
    const int32_t id = Room_AddElementAtDepth(room, Sim_TruncToInt32(depth), element.get(), true, true);
    if (id != -1) element.release();
    return id;
}

void DeleteElement(CRoom* room, ParticleSystem& record)
{
    if (record.layerElement != -1) Room_DeleteElement(room, record.layerElement, false, false);
    // ParticleSystem_AttachToRoom picks the systems to place by this -1, so a stale id here would
    // leave the system out of the next room.
    record.layerElement = -1;
}

} // namespace

ParticleSystem* ParticleSystem_Get(int32_t system)
{
    auto& table = State().table;
    if (system < 0 || size_t(system) >= table.size()) return nullptr;
    return table[size_t(system)].get();
}

bool ParticleSystem_Exists(int32_t system)
{
    return ParticleSystem_Get(system) != nullptr;
}

// A refusal comes before any slot is taken, so a failed call leaves the table as it was. When the
// layer built-ins target another room than the current one, the layer id is only checked there and
// the system goes to depth 0 of the current room.
int32_t ParticleSystem_Create(int32_t layer, uint8_t persistent)
{
    CRoom* room = Run_Room;
    int32_t elementId = -1;
    CLayerElement* placed = nullptr;
    const CLayer* namedLayer = nullptr;
    if (room != nullptr) {
        // The slot is not chosen yet, so the element starts with -1 and gets its index once the
        // record exists.
        auto element = MakeElement(-1);
        CLayerElement* raw = element.get();
        bool tried = false;
        if (layer != -1) {
            CRoom* target = Layer_GetTargetRoom();
            CLayer* found = Room_FindLayerById(target, layer);
            if (found == nullptr) return -1;
            if (target == room) {
                elementId = AddToLayer(room, found, std::move(element));
                if (elementId == -1) return -1;
                namedLayer = found;
                tried = true;
            }
        }
        if (!tried) elementId = AddAtDepth(room, 0, std::move(element));
        // On failure the element has already been freed, so the raw pointer is kept only when the
        // room took the element.
        if (elementId != -1) placed = raw;
    }

    auto& table = State().table;
    // With slot 1 of three empty the index is 1; with all three live it is 3. The insert may
    // reallocate, so its returned iterator has to replace the old one.
    auto slot = std::find(table.begin(), table.end(), nullptr);
    if (slot == table.end()) slot = table.insert(table.end(), nullptr);
    *slot = std::make_unique<ParticleSystem>();
    const int32_t index = int32_t(slot - table.begin());
    ParticleSystem& record = **slot;
    ParticleSystem_Clear(index, 0);
    // A system made without a room returns here with destroyAtRoomEnd still 0, so it outlives
    // later room ends whatever persistent says.
    if (room == nullptr) return index;
    if (placed != nullptr) placed->particleSystem = index;
    record.layerElement = elementId;
    record.destroyAtRoomEnd = persistent ? 0 : 1;
    if (namedLayer != nullptr) record.depth = float(namedLayer->depth);
    return index;
}

// layerElement and destroyAtRoomEnd are left alone, so a cleared system keeps its lifetime, and
// without moveToDepth0 it also stays on its layer although its depth now reads 0.
void ParticleSystem_Clear(int32_t system, uint8_t moveToDepth0)
{
    ParticleSystem* record = ParticleSystem_Get(system);
    if (record == nullptr) return;
    ParticleSystem_ClearParticles(system);
    ParticleEmitter_DestroyAll(system);
    record->oldToNew = 1;
    record->depth = record->x = record->y = 0;
    record->automaticUpdate = record->automaticDraw = 1;
    CRoom* room = Run_Room;
    if (!moveToDepth0 || room == nullptr) return;
    CLayer* layer = nullptr;
    const CLayerElement* element = Room_FindElement(room, record->layerElement, &layer);
    if (element != nullptr && layer != nullptr && layer->depth == 0) return;
    DeleteElement(room, *record);
    record->layerElement = AddAtDepth(room, 0, MakeElement(system));
}

void ParticleSystem_Destroy(int32_t system)
{
    ParticleSystem* record = ParticleSystem_Get(system);
    if (record == nullptr) return;
    // Frees particles and emitters by index, so it has to come before the slot is emptied.
    ParticleSystem_Clear(system, 0);
    if (Run_Room != nullptr) {
        DeleteElement(Run_Room, *record);
        record->destroyAtRoomEnd = 0;
    }
    State().table[size_t(system)].reset();
}

void ParticleSystem_DestroyAll()
{
    SystemState& state = State();
    for (size_t i = 0; i < state.table.size(); ++i) ParticleSystem_Destroy(int32_t(i));
    state.table.clear();
    state.table.shrink_to_fit();
    state.depthQueue.clear();
    state.pendingLayers.clear();
}

void ParticleSystem_SetDrawOrder(int32_t system, uint8_t oldToNew)
{
    if (ParticleSystem* record = ParticleSystem_Get(system)) record->oldToNew = oldToNew;
}

void ParticleSystem_SetAutomaticUpdate(int32_t system, uint8_t on)
{
    if (ParticleSystem* record = ParticleSystem_Get(system)) record->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t system, uint8_t on)
{
    if (ParticleSystem* record = ParticleSystem_Get(system)) record->automaticDraw = on;
}

void ParticleSystem_SetPosition(int32_t system, float x, float y)
{
    if (ParticleSystem* record = ParticleSystem_Get(system)) {
        record->x = x;
        record->y = y;
    }
}

void ParticleSystem_SetDepth(int32_t system, float depth)
{
    ParticleSystem* record = ParticleSystem_Get(system);
    if (record == nullptr) return;
    record->depth = depth;
    auto& queue = State().depthQueue;
    // Only the index is queued and the depth is read at the move: setting 5 and then -3 before the
    // update gives one move, to -3.
    if (std::find(queue.begin(), queue.end(), system) == queue.end()) queue.push_back(system);
}

const std::vector<int32_t>& ParticleSystem_DepthQueue()
{
    return State().depthQueue;
}

void ParticleSystem_MoveToDepth(int32_t system)
{
    ParticleSystem* record = ParticleSystem_Get(system);
    CRoom* room = Run_Room;
    if (record == nullptr || room == nullptr) return;
    DeleteElement(room, *record);
    record->layerElement = AddAtDepth(room, record->depth, MakeElement(system));
}

void ParticleSystem_MoveQueuedToDepth()
{
    if (State().depthQueue.empty()) return;
    // Taken first, so a move that queues again waits for the next update.
    const std::vector<int32_t> queue = std::move(State().depthQueue);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    State().depthQueue.clear();
    for (int32_t system : queue) ParticleSystem_MoveToDepth(system);
}

void ParticleSystem_SetLayer(int32_t system, int32_t layer)
{
    ParticleSystem* record = ParticleSystem_Get(system);
    CRoom* room = Run_Room;
    if (record == nullptr || room == nullptr) return;
    // The old element goes before the layer is looked up, so an id the target room lacks leaves
    // the system without an element.
    DeleteElement(room, *record);
    CRoom* target = Layer_GetTargetRoom();
    CLayer* found = Room_FindLayerById(target, layer);
    if (found == nullptr) return;
    if (target == room) {
        record->layerElement = AddToLayer(room, found, MakeElement(system));
        // Depth follows the layer only when the element was added; otherwise the old depth still
        // serves the fallback below.
        if (record->layerElement != -1) record->depth = float(found->depth);
    }
    if (record->layerElement == -1) record->layerElement = AddAtDepth(room, record->depth, MakeElement(system));
}

int32_t ParticleSystem_GetLayer(int32_t system)
{
    const ParticleSystem* record = ParticleSystem_Get(system);
    if (record == nullptr || Run_Room == nullptr || record->layerElement == -1) return -1;
    CLayer* layer = nullptr;
    if (Room_FindElement(Run_Room, record->layerElement, &layer) == nullptr || layer == nullptr) return -1;
    return layer->id;
}

void ParticleSystem_DetachFromRoom()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    SystemState& state = State();
    state.pendingLayers.resize(state.table.size());
    for (size_t i = 0; i < state.table.size(); ++i) {
        ParticleSystem* record = state.table[i].get();
        if (record == nullptr) continue;
        std::optional<std::string> name;
        if (record->layerElement != -1) {
            CLayer* layer = nullptr;
            // Looked up before the element is deleted, because the layer is found through it.
            // Unnamed and dynamic layers are not noted, so their systems return by depth.
            if (Room_FindElement(room, record->layerElement, &layer) != nullptr && layer != nullptr &&
                !layer->dynamic && layer->hasName)
                name = layer->name;
            DeleteElement(room, *record);
        }
        if (record->destroyAtRoomEnd) {
            ParticleSystem_Destroy(int32_t(i));
            // Emptied so that a system created in this slot before the next room start does not
            // take over a name.
            state.pendingLayers[i].reset();
        } else {
            state.pendingLayers[i] = std::move(name);
        }
    }
}

void ParticleSystem_AttachToRoom()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    SystemState& state = State();
    // Systems created since the room end may have grown the table past the notes, and the loop
    // reads one note for each slot it places.
    if (state.pendingLayers.size() < state.table.size()) state.pendingLayers.resize(state.table.size());
    for (size_t i = 0; i < state.table.size(); ++i) {
        ParticleSystem* record = state.table[i].get();
        if (record == nullptr || record->layerElement != -1) continue;
        const int32_t system = int32_t(i);
        if (const auto& name = state.pendingLayers[i]) {
            CLayer* layer = Room_FindLayerByName(room, name->c_str());
            // With a stored depth of 12.7 the missing layer is made at 12.
            if (layer == nullptr) layer = Room_CreateLayer(room, Sim_TruncToInt32(record->depth), name->c_str());
            record->layerElement = AddToLayer(room, layer, MakeElement(system));
        }
        if (record->layerElement == -1) record->layerElement = AddAtDepth(room, record->depth, MakeElement(system));
    }
    state.pendingLayers.clear();
}

// For slots live, empty, live this returns 2 with lastLive 2 and slots 3; an empty table gives 0,
// -1 and 0.
int32_t ParticleSystem_CountInUse(int32_t& lastLive, int32_t& slots)
{
    const auto& table = State().table;
    int32_t count = 0;
    lastLive = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) continue;
        ++count;
        lastLive = int32_t(i);
    }
    slots = int32_t(table.size());
    return count;
}

void Particle_ClearAll()
{
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
}

void Particle_Shutdown()
{
    // Every particle is freed before any type is, unlike in Particle_ClearAll, where the types go
    // first.
    for (size_t i = 0; i < State().table.size(); ++i) {
        ParticleSystem_ClearParticles(int32_t(i));
        ParticleEmitter_DestroyAll(int32_t(i));
    }
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    Particle_FreeShapeTextures();
}
