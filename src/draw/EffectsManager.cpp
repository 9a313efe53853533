/*
 * Turns named filter and effect definitions into live effect instances on room layers and drives
 * them until they are freed. A definition comes from the loaded chunk, a game global or the bare
 * name and is kept in one table; the instance built from it becomes the layer's effect value,
 * which is then stepped and called around drawing. One ManagerState holds the table, the surface
 * pool, the step counter and the instance that runs effect constructors. Effects_CreateRoomFX does
 * nothing until Effects_InitRoomFX has run, and Effects_FreeRoomFX closes that gate again.
 */
#include "draw/EffectsManager.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/Console.h"
#include "core/ObjectContainer.h"
#include "core/OwnedValue.h"
#include "core/StructOps.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "draw/FilterHost.h"
#include "draw/FilterInfo.h"
#include "draw/ShaderAsset.h"
#include "gfx/Surface.h"
#include "layer/Layer.h"
#include "runner/data/DataReader.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/Script.h"

namespace {

constexpr const char* kSingleLayerMember = "twAffectsSingleLayerOnly";
constexpr size_t kFedsEntrySize = 8;

struct ManagerState {
    FilterInfoMap definitions;
    CInstance* constructorInstance = nullptr;
    // Goes up by one at the end of each Effects_StepLayerFX call and keeps running across
    // Effects_FreeRoomFX; only Effects_Reset returns it to 0. Instances and released pool entries
    // are stamped with it.
    uint32_t counter = 0;
    std::vector<TempSurfaceEntry> pool;
    bool initialised = false;
};

ManagerState& State()
{
    // Built on the first call, so code that runs during static initialisation can use it whatever
    // the order of the source files.
    static ManagerState state;
    return state;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix is compared whole and comes out unequal, so "eff" does not
    // start with "effect_" and nothing is read past its end.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void ReportParseError(const char* name)
{
    g_DebugConsole->Output("JSON parse error in filter/effect %s\n", name);
}

// The description a game global "<name>_info" holds, or null.
bool GlobalDescription(const char* name, OwnedValue* out)
{
    if (GlobalObject == nullptr) return false;
    const std::string global = std::string(name) + "_info";
    const int32_t id = Code_Variable_Find(nullptr, global.c_str());
    if (id < 0 || !Variable_GetValueObject(GlobalObject, id, ARRAY_INDEX_NONE, out->get())) return false;
    // A global of any other kind does not count, and the lookup then goes on to the default
    // definition.
    return out->get()->Kind() == VALUE_STRING;
}

void DropConstructorInstance()
{
    ManagerState& s = State();
    if (s.constructorInstance == nullptr) return;
    ObjectContainer_Remove(s.constructorInstance);
    // Clearing the pointer makes the next ConstructorInstance call build a new instance instead of
    // returning the removed one.
    s.constructorInstance = nullptr;
}

CInstance* ConstructorInstance()
{
    ManagerState& s = State();
    if (s.constructorInstance == nullptr) {
        s.constructorInstance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
        ObjectContainer_Add(s.constructorInstance);
    }
    return s.constructorInstance;
}

// The struct an effect's constructor makes, or null.
PTObjectBase* ConstructEffect(const std::string& constructor)
{
    const int32_t id = Script_FindIdByName(constructor.c_str());
    if (id < 0) return nullptr;
    CInstance* self = ConstructorInstance();
    RValue callee;
    RValue_MakeReal(&callee, double(id));
    OwnedValue made;
    // The constructor runs with the manager's own instance in both instance arguments, since no
    // game instance is involved; its one argument is the script's id as a real.
    F_NewTWLObject(made.get(), self, self, 1, &callee);
    if (made.get()->Kind() != VALUE_OBJECT || made.get()->AsObject() == nullptr) return nullptr;
    PTObjectBase* host = made.get()->AsObject();
    EffectStruct_AddDispose(host);
    return host;
}

// Can be called again on the same instance: Effects_CreateFilterHost first stores 0, and
// Effects_CreateLayerFX then stores the value from the layer's description.
void SetSingleLayer(EffectInstance* instance, bool single)
{
    if (instance->host == nullptr) return;
    RValue value;
    RValue_MakeInt32(&value, single ? 1 : 0);
    instance->host->AddValue(kSingleLayerMember, &value, MEMBER_ATTRIBUTES_DEFAULT);
}

void StoreOnLayer(CRoom* room, CLayer* layer, EffectInstance* instance)
{
    RValue value;
    RValue_MakeObject(&value, instance);
    Layer_SetFX(layer, value);
    // The room is null when the caller gave none and no room is running; the layer still gets its
    // effect, but no room lists it.
    if (room != nullptr) room->AddEffectLayer(layer->id);
}

bool AutomaticEffectName(const CLayer* layer)
{
    return StartsWith(layer->name, "effect_") || StartsWith(layer->name, "filter_");
}

CRoom* RoomOrCurrent(CRoom* room)
{
    return room != nullptr ? room : Run_Room;
}

template <typename Visit>
void ForEachLayer(CRoom* room, Visit visit)
{
    RoomLayers* layers = Room_LayersIfAny(RoomOrCurrent(room));
    if (layers == nullptr) return;
    for (CLayer* layer = layers->first; layer != nullptr;) {
        // The next layer is read before the visit, so the visitor may unlink the layer it was
        // given.
        CLayer* next = layer->next;
        visit(layer);
        layer = next;
    }
}

void SweepPool()
{
    ManagerState& s = State();
    for (size_t i = 0; i < s.pool.size();) {
        TempSurfaceEntry& e = s.pool[i];
        const bool gone = !Surface_Exists(e.surface);
        // An entry released at counter 5 survives the sweeps at 5 and 6 and is freed at 7, because
        // 5 < 7 - 1. The signed 64-bit arithmetic keeps counter 0 from wrapping round to a huge
        // value when 1 is taken off.
        const bool stale = !e.inUse && int64_t(e.releasedAt) < int64_t(s.counter) - 1;
        if (gone || stale) {
            if (!gone) Surface_Free(e.surface, false);
            // The last entry fills the hole and i stays put, so that the moved entry is checked
            // too. The pool's order is therefore not kept.
            e = s.pool.back();
            s.pool.pop_back();
            continue;
        }
        ++i;
    }
}

} // namespace

FilterInfoMap& Effects_Definitions()
{
    return State().definitions;
}

FilterInfo* Effects_FindFilterInfo(const char* name)
{
    if (name == nullptr) return nullptr;
    FilterInfoMap& table = State().definitions;
    // The table is asked first, so a "<name>_info" global is looked at only on the first lookup of
    // a name; setting it later changes nothing until the definitions are cleared.
    if (FilterInfo* found = table.Find(name)) return found;
    OwnedValue description;
    if (GlobalDescription(name, &description)) {
        const char* text = description.get()->AsString();
        g_DebugConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name, text);
        auto info = std::make_unique<FilterInfo>();
        if (!FilterInfo_Parse(info.get(), text)) ReportParseError(name);
        // Inserted even when the parse failed, so later lookups find the entry and neither parse
        // nor report it again.
        return table.Insert(name, std::move(info));
    }
    return table.Insert(name, FilterInfo_MakeDefault(name));
}

bool FEDS_Load(DataReader& chunk)
{
    chunk.U32();
    const uint32_t count = chunk.U32();
    // Each listed entry takes a 4-byte offset, so a count of 100 needs 400 more bytes. Checking
    // this first keeps a corrupt count from driving the loop.
    if (!chunk.CountFits(count, 4)) {
        chunk.Fail("FEDS lists %u entries past its end", count);
        return false;
    }
    // Entries are gathered first and inserted only once the whole chunk has been read, so a
    // malformed chunk leaves the definitions as they were.
    std::vector<std::pair<const char*, const char*>> entries;
    for (uint32_t i = 0; i < count && !chunk.Failed(); ++i) {
        DataReader entry = chunk.RecordAt(chunk.U32(), kFedsEntrySize);
        const uint32_t nameOffset = entry.U32();
        const uint32_t textOffset = entry.U32();
        const char* name = chunk.StringAt(nameOffset);
        const char* text = chunk.StringAt(textOffset);
        if (name == nullptr) chunk.Fail("FEDS entry %u has no name", i);
        entries.emplace_back(name, text);
    }
    if (chunk.Failed()) return false;
    for (const auto& [name, text] : entries) {
        auto info = std::make_unique<FilterInfo>();
        if (!FilterInfo_Parse(info.get(), text)) ReportParseError(name);
        State().definitions.Insert(name, std::move(info));
    }
    return true;
}

EffectInstance* Effects_CreateFilterHost(const char* name)
{
    if (name == nullptr) return nullptr;
    const FilterInfo* info = Effects_FindFilterInfo(name);
    PTObjectBase* host = nullptr;
    if (info->kind == kFilterKindEffect) {
        host = ConstructEffect(info->implementation);
    } else if (info->kind == kFilterKindFilter) {
        const int32_t shader = Shader_FindByName(info->implementation.c_str());
        if (shader >= 0) host = new FilterHost(Shader_GetAsset(shader), info);
    }
    // Reached with null when the constructor script or the shader is not found, when the
    // constructor yields no struct, or when the definition is of neither kind.
    if (host == nullptr) return nullptr;
    auto* instance = new EffectInstance(host, info);
    // The parameters are initialised before the instance is returned, so the values
    // Effects_CreateLayerFX sets from the layer's description come on top of them.
    FilterHost_InitParameters(instance);
    SetSingleLayer(instance, false);
    return instance;
}

// ---------------------------------------------------------------------------------------------
// The pool

int32_t Effects_AcquireTempSurface(int32_t width, int32_t height)
{
    ManagerState& s = State();
    for (TempSurfaceEntry& e : s.pool) {
        // An entry whose surface has gone is passed over here and left for SweepPool to remove.
        // Sizes must match exactly: a free 512 by 512 surface does not serve a request for 256 by
        // 256.
        if (e.inUse || e.width != width || e.height != height || !Surface_Exists(e.surface)) continue;
        e.inUse = true;
        return e.surface;
    }
    TempSurfaceEntry entry;
    entry.width = width;
    entry.height = height;
    entry.surface = Surface_Create(width, height, -1);
    entry.inUse = true;
    s.pool.push_back(entry);
    return entry.surface;
}

void Effects_ReleaseTempSurface(int32_t surface)
{
    ManagerState& s = State();
    for (TempSurfaceEntry& e : s.pool) {
        // A surface that is not in the pool changes nothing. A second release is reported but
        // still renews the stamp, which puts off the freeing.
        if (e.surface != surface) continue;
        if (!e.inUse) g_DebugConsole->Output("Trying to release temp surface %d which isn't in use\n", surface);
        e.inUse = false;
        e.releasedAt = int32_t(s.counter);
    }
}

int32_t Effects_PoolCount()
{
    return int32_t(State().pool.size());
}

const TempSurfaceEntry* Effects_PoolEntry(int32_t index)
{
    const std::vector<TempSurfaceEntry>& pool = State().pool;
    // The pointer leads into the vector, so it holds only until the pool next changes: an acquire
    // may move the entries and a step may remove or reorder them.
    return index >= 0 && size_t(index) < pool.size() ? &pool[size_t(index)] : nullptr;
}

uint32_t Effects_StepCounter()
{
    return State().counter;
}

// ---------------------------------------------------------------------------------------------
// Room hooks

void Layer_SetFX(CLayer* layer, const RValue& value)
{
    if (layer != nullptr) layer->fx.Set(value);
}

namespace {

// Every room definition, then the current room when it is none of them (a live room keeps the
// effects its definition had when it was built).
template <typename Visit>
void ForEachRoom(Visit visit)
{
    for (int32_t i = 0; i < Room_Count(); ++i)
        if (CRoom* room = Room_GetByIndex(i)) visit(room);
    bool current = Run_Room != nullptr;
    // The loop stops as soon as a definition turns out to be the running room, leaving current
    // false, so that room is not visited twice.
    for (int32_t i = 0; current && i < Room_Count(); ++i) current = Room_GetByIndex(i) != Run_Room;
    if (current) visit(Run_Room);
}

} // namespace

void Effects_InitRoomFX()
{
    ManagerState& s = State();
    if (s.initialised) return;
    DropConstructorInstance();
    ConstructorInstance();
    // Has to be set before the rooms are visited, since Effects_CreateRoomFX returns at once while
    // it is false.
    s.initialised = true;
    // At the game's start, for every room: the rooms entered later take them from their
    // definitions, so an effect's creation never falls in a room change.
    ForEachRoom([](CRoom* room) { Effects_CreateRoomFX(room); });
}

void Effects_CreateLayerFX(CRoom* room, CLayer* layer)
{
    if (layer == nullptr) return;
    // Marked before anything is made, so a layer whose effect cannot be created is not tried again
    // at every later Effects_CreateRoomFX call.
    layer->fx.created = true;
    if (room == nullptr) room = Run_Room;
    if (const LayerEffectInfo* description = layer->effectInfo.get()) {
        EffectInstance* instance = Effects_CreateFilterHost(description->type.c_str());
        if (instance == nullptr) return;
        StoreOnLayer(room, layer, instance);
        for (const LayerEffectParam& p : description->params) {
            std::vector<const char*> texts;
            // These pointers borrow the description's own strings, which have to stay unchanged
            // until FX_SetParamValue returns.
            for (const std::string& text : p.strings) texts.push_back(text.c_str());
            if (p.kind == kFilterParamSampler)
                FX_SetParamValue(instance, p.name.c_str(), int32_t(p.kind), int32_t(texts.size()), nullptr,
                                 texts.data());
            else {
                std::vector<double> numbers(p.floats.begin(), p.floats.end());
                FX_SetParamValue(instance, p.name.c_str(), int32_t(p.kind), int32_t(numbers.size()), numbers.data(),
                                 nullptr);
            }
        }
        SetSingleLayer(instance, description->singleLayerOnly);
        return;
    }
    // A layer without a description gets an effect by its name alone, and only if its effect value
    // is still undefined, so a value set earlier is not replaced.
    if (!AutomaticEffectName(layer) || layer->fx.Get().Kind() != VALUE_UNDEFINED) return;
    // The definition's name is the layer's with an underscore in front: a layer "filter_blur" asks
    // for "_filter_blur".
    EffectInstance* instance = Effects_CreateFilterHost(("_" + layer->name).c_str());
    if (instance == nullptr) return;
    StoreOnLayer(room, layer, instance);
    SetSingleLayer(instance, false);
}

void Effects_CreateRoomFX(CRoom* room)
{
    if (!State().initialised) return;
    ForEachLayer(room, [&](CLayer* layer) {
        if (!layer->fx.created) Effects_CreateLayerFX(room, layer);
    });
}

void Effects_StepLayerFX(CRoom* room)
{
    ManagerState& s = State();
    ForEachLayer(room, [&](CLayer* layer) {
        EffectInstance* instance = EffectInstance_Of(layer->fx.Get());
        if (instance == nullptr) return;
        // Copied before the visibility test, so hidden layers follow too. Effects_LayerCall reads
        // this copy, so a change to effectEnabled shows in drawing only from the next step on.
        layer->effectEnabledNow = layer->effectEnabled;
        // An instance shared by several layers runs its "step" once per counter value, for the
        // first visible and enabled layer that holds it.
        if (!layer->visible || !layer->effectEnabledNow || instance->lastStep == int32_t(s.counter)) return;
        instance->lastStep = int32_t(s.counter);
        FilterHost_CallMethod(instance->host, "step", 0, nullptr);
    });
    // Sweeps before the counter moves on, so surfaces released during this step carry the current
    // stamp and are kept.
    SweepPool();
    ++s.counter;
}

void Effects_BroadcastToLayerFX(const char* member, CRoom* room, bool onlyVisible)
{
    ForEachLayer(room, [&](CLayer* layer) {
        if (onlyVisible && !layer->visible) return;
        // Unlike the step and the draw calls, a broadcast also reaches layers whose effect is
        // disabled.
        if (PTObjectBase* host = Layer_GetFXHost(layer->fx.Get())) FilterHost_CallMethod(host, member, 0, nullptr);
    });
}

void Effects_LayerCall(CLayer* layer, const char* member)
{
    if (layer == nullptr || !layer->effectEnabledNow) return;
    PTObjectBase* host = Layer_GetFXHost(layer->fx.Get());
    if (host == nullptr) return;
    RValue id;
    // The layer's id goes along as the only argument, which tells an effect held by several layers
    // which one is being drawn.
    RValue_MakeReal(&id, double(layer->id));
    FilterHost_CallMethod(host, member, 1, &id);
}

void Effects_FreeRoomFX()
{
    ManagerState& s = State();
    RValue undefined;
    RValue_MakeUndefined(&undefined);
    const auto release = [&](CRoom* room) {
        ForEachLayer(room, [&](CLayer* layer) {
            // Both are put back together: with created false and the value undefined, a later
            // Effects_InitRoomFX can make the layer's effect anew.
            layer->fx.Set(undefined);
            layer->fx.created = false;
        });
        room->ClearEffectLayers();
    };
    for (const std::unique_ptr<CRoom>& room : Room_LiveRooms())
        if (room != nullptr) release(room.get());
    // A room reached by both passes is released twice, which is harmless because the second pass
    // only stores the same values again.
    ForEachRoom(release);
    DropConstructorInstance();
    for (const TempSurfaceEntry& e : s.pool)
        if (Surface_Exists(e.surface)) Surface_Free(e.surface, false);
    s.pool.clear();
    // The definitions and the counter stay, so effects can be made again without loading the chunk
    // a second time.
    s.initialised = false;
}

void Effects_Reset()
{
    ManagerState& s = State();
    // Chunk definitions go as well, so FEDS_Load has to run again before its names are known;
    // until then a lookup falls back to a global or a default.
    s.definitions.Clear();
    DropConstructorInstance();
    s.pool.clear();
    s.counter = 0;
    s.initialised = false;
    EffectInstance_ResetNumbers();
}
