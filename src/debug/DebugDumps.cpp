/*
 * Writes the game's state into debugger answers: values, structs, data structures, instances,
 * globals, the call stack and the combined overviews. The format is positional, so the order of
 * the writes is the protocol, and a part that is switched off still writes a placeholder word to
 * keep the parts after it readable. Where the number of entries is not known beforehand, a zero is
 * written, its offset remembered, and the real count patched in after the walk. Objects and arrays
 * inside values go out as handles instead of contents, which keeps a dump from recursing;
 * Debug_ResolveHandle turns such a handle back into a pointer when the debugger asks about it.
 */
#include "debug/DebugDumps.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/BuiltinVariables.h"
#include "core/Console.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "debug/DebugLink.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsPriority.h"
#include "lib/DsQueue.h"
#include "lib/DsStack.h"
#include "lib/DsTable.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/BoundingBox.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "gfx/DrawState.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "sprite/TexturePage.h"
#include "debug/DebugCommands.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"

namespace {

// Selects the kind proper when switching on a value; the top four bits are left out of the
// comparison but are still sent.
constexpr uint32_t kKindMask = 0x0FFFFFFF;
// Takes the place of the total in the answer when there is no structure at the index, which sets
// it apart from an empty one, whose total is 0.
constexpr uint32_t kNoStructure = 0xFFFFFFFF;
// Handles kept before the oldest are forgotten: a debugger pages through what it is shown, so a
// handle it held that long answers null and it asks again.
constexpr size_t kHandleCap = 1 << 16;

// What was true of the object when its handle was issued. The pointer may outlive the object, so
// it must not be followed before the object table confirms it; the epoch and the kind then show
// whether another object has taken the same address.
struct IssuedHandle {
    PTObjectBase* object;
    uint32_t creationEpoch;
    int32_t objectKind;
};

// The two directions of the same relation. byObject keeps the newest handle of an address, while
// an older handle of that address stays in byHandle until everything is forgotten.
struct Handles {
    std::unordered_map<uint64_t, IssuedHandle> byHandle;
    std::unordered_map<PTObjectBase*, uint64_t> byObject;
    uint32_t nextSerial = 1;
};

Handles& TheHandles()
{
    static Handles handles;
    return handles;
}

// The slot of the table holding object now, or -1: the collector moves survivors down the table,
// so a handle's slot is tried first and the table searched after it.
int32_t SlotHolding(PTObjectBase* object, int32_t hint)
{
    if (ObjectTable_At(hint) == object) return hint;
    const int32_t capacity = ObjectTable_Capacity();
    for (int32_t i = ObjectTable_NextOccupied(0, capacity); i < capacity; i = ObjectTable_NextOccupied(i + 1, capacity))
        if (ObjectTable_At(i) == object) return i;
    // Both lookups compare addresses and never read through object, so a pointer to freed memory
    // can be passed in.
    return -1;
}

// Shared lookup for the structures kept in a plain slot table. The table function returns the
// slots and writes their number; an index outside that range gives null, and so does an empty
// slot, so callers have a single case to test.
template <class T>
T* FromTable(T* const* (*table)(int32_t*), int32_t index)
{
    int32_t length = 0;
    T* const* slots = table(&length);
    return slots != nullptr && index >= 0 && index < length ? slots[index] : nullptr;
}

// Maps are reached through their own accessor, so the range check uses the length from the map
// statistics. Both callers hold the structure mutex around this call and for as long as they use
// the map.
CDS_Map* MapAt(int32_t index)
{
    int32_t highest = 0;
    int32_t length = 0;
    DsMap_GetStats(&highest, &length);
    return index >= 0 && index < length ? GetDsMapByIndex(index) : nullptr;
}

// Each structure kind reports a highest index and a table length through the same signature; the
// length is what the debugger gets.
int32_t TableLength(int32_t (*stats)(int32_t*, int32_t*))
{
    int32_t highest = 0;
    int32_t length = 0;
    stats(&highest, &length);
    return length;
}

// Writes a value into a slot of a structure: the old value released, the new one copied in with
// the structure's proxy as the collector's parent.
void Store(CDsProxyHold& proxy, RValue* slot, const RValue* value)
{
    Ds_StoreCopy(proxy, slot, value);
}

// The header call limits n to what lies behind start and turns a negative start into 0, so the
// loop stays inside the list without further checks.
void WriteList(DebugAnswer& out, int32_t index, int32_t start)
{
    CDS_List* list = FromTable(DsList_GetTable, index);
    if (list == nullptr) return out.U32(kNoStructure);
    const int32_t n = Debug_WriteRangeHeader(out, list->Size(), &start);
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(out, list->GetPtr(start + i));
}

// The mutex is held from the lookup to the last value, since the nodes are read in place; both
// ways out have to unlock it.
void WriteMap(DebugAnswer& out, int32_t index, int32_t start)
{
    DsMutex_Lock();
    CDS_Map* map = MapAt(index);
    if (map == nullptr) {
        DsMutex_Unlock();
        return out.U32(kNoStructure);
    }
    const int32_t n = Debug_WriteRangeHeader(out, map->Size(), &start);
    DsMapNode* node = map->First();
    // Nodes can only be reached by following the chain, so a later page first walks past the start
    // entries before it.
    for (int32_t i = 0; i < start && node != nullptr; ++i) node = map->Next(node);
    for (int32_t i = 0; i < n; ++i) {
        if (node == nullptr) {
            g_DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), start, n);
            continue;
        }
        Debug_WriteValue(out, &node->key);
        Debug_WriteValue(out, &node->value);
        node = map->Next(node);
    }
    DsMutex_Unlock();
}

// Position 0 is the top of the stack. With 5 entries and a start of 1, top is 4 and the first
// value written is At(3). Debug_SetDsEntry counts the same way, so a position seen in a dump can
// be used to write.
void WriteStack(DebugAnswer& out, int32_t index, int32_t start)
{
    CDS_Stack* stack = FromTable(DsStack_GetTable, index);
    if (stack == nullptr) return out.U32(kNoStructure);
    const int32_t n = Debug_WriteRangeHeader(out, stack->Size(), &start);
    const int32_t top = stack->Size() - 1;
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(out, stack->At(top - start - i));
}

void WriteQueue(DebugAnswer& out, int32_t index, int32_t start)
{
    CDS_Queue* queue = FromTable(DsQueue_GetTable, index);
    if (queue == nullptr) return out.U32(kNoStructure);
    const int32_t n = Debug_WriteRangeHeader(out, queue->Size(), &start);
    for (int32_t i = 0; i < n; ++i) Debug_WriteValue(out, queue->At(start + i));
}

// Entries go out as pairs of a value and its priority.
void WritePriority(DebugAnswer& out, int32_t index, int32_t start)
{
    CDS_Priority* priority = FromTable(DsPriority_GetTable, index);
    if (priority == nullptr) return out.U32(kNoStructure);
    const int32_t n = Debug_WriteRangeHeader(out, priority->Size(), &start);
    for (int32_t i = 0; i < n; ++i) {
        Debug_WriteValue(out, priority->ValueAt(start + i));
        const RValue* p = priority->PriorityAt(start + i);
        // The priority is sent as a bare f64 without a kind word, so one that is neither real nor
        // bool is shown as 0.
        out.F64(p->Kind() == VALUE_REAL || p->Kind() == VALUE_BOOL ? p->AsReal() : 0.0);
    }
}

// A grid goes a column at a time, or whole when it is small.
void WriteGrid(DebugAnswer& out, int32_t index, int32_t start)
{
    CDS_Grid* grid = FromTable(DsGrid_GetTable, index);
    if (grid == nullptr) return out.U32(kNoStructure);
    const int32_t width = grid->Width();
    const int32_t height = grid->Height();
    int32_t columns;
    // A negative start asks for the whole grid. One that is too large answers with its size and 0
    // columns, after which the debugger can ask for single columns. The product is formed in 64
    // bits because two 32-bit sides can overflow.
    if (start < 0) {
        columns = int64_t(width) * height <= kDebugGridCells ? width : 0;
        start = 0;
    } else {
        // For a grid 3 wide and 4 high, a start of 1 writes 3, 4, 1 and then the 4 cells of column
        // 1. A start of 3 writes 3, 4, 0 and no cells.
        columns = start < width ? 1 : 0;
    }
    out.U32(uint32_t(width));
    out.U32(uint32_t(height));
    out.U32(uint32_t(columns));
    for (int32_t x = start; x < start + columns; ++x)
        for (int32_t y = 0; y < height; ++y) Debug_WriteValue(out, grid->Cell(x, y));
}

// Method structs and the prototype plain structs share hold only the runtime's own methods
// (toString): a dump shows the struct's members, not those.
bool IsRuntimePrototype(const PTObjectBase* object)
{
    return object->m_className != nullptr &&
           (std::strcmp(object->m_className, "[[Method]]") == 0 || std::strcmp(object->m_className, "[[Object]]") == 0);
}

// Variable ids below this are sent as numbers, the others by name. At its initial 0 every id that
// is not negative goes out by name.
int32_t s_firstUnnamedVariable = 0;

} // namespace

void Debug_SetFirstUnnamedVariable(int32_t id)
{
    s_firstUnnamedVariable = id;
}

int32_t Debug_FirstUnnamedVariable()
{
    return s_firstUnnamedVariable;
}

// Returns the handle issued earlier if the epoch and kind still match, so an object keeps its
// handle from one answer to the next. A mismatch means the address now belongs to another object,
// which gets a handle of its own. Null is handle 0.
uint64_t Debug_HandleOf(PTObjectBase* object)
{
    if (object == nullptr) return 0;
    Handles& handles = TheHandles();
    auto known = handles.byObject.find(object);
    if (known != handles.byObject.end()) {
        auto issued = handles.byHandle.find(known->second);
        if (issued != handles.byHandle.end() && issued->second.creationEpoch == object->m_creationEpoch &&
            issued->second.objectKind == object->m_kind)
            return known->second;
    }
    // Done before the new handle is entered, so the one being returned survives. nextSerial runs
    // on through the clearing, which keeps a forgotten handle from matching a new object.
    if (handles.byHandle.size() >= kHandleCap) Debug_ForgetHandles();
    const uint32_t serial = handles.nextSerial++;
    // Serial 0 is skipped when the counter wraps, so an issued handle is never 0, the value that
    // stands for null.
    if (handles.nextSerial == 0) handles.nextSerial = 1;
    // The serial fills the upper half and the slot the lower: serial 3 in slot 17 gives
    // 0x0000000300000011. The slot serves as a hint when the handle is resolved.
    const uint64_t handle = (uint64_t(serial) << 32) | uint32_t(object->m_objectSlot);
    handles.byHandle[handle] = IssuedHandle{object, object->m_creationEpoch, object->m_kind};
    handles.byObject[object] = handle;
    return handle;
}

PTObjectBase* Debug_ResolveHandle(uint64_t handle)
{
    Handles& handles = TheHandles();
    auto issued = handles.byHandle.find(handle);
    if (issued == handles.byHandle.end()) return nullptr;
    const IssuedHandle& h = issued->second;
    // Only an object the table still holds is read: a freed one's memory is never touched.
    if (SlotHolding(h.object, int32_t(uint32_t(handle))) < 0) return nullptr;
    // The table may hold a new object at the old address, so being found there is not enough; the
    // epoch and kind have to be those recorded at issue.
    if (h.object->m_creationEpoch != h.creationEpoch || h.object->m_kind != h.objectKind) return nullptr;
    return h.object;
}

// Both maps must be cleared together, as Debug_HandleOf follows byObject into byHandle.
void Debug_ForgetHandles()
{
    Handles& handles = TheHandles();
    handles.byHandle.clear();
    handles.byObject.clear();
}

// Writes the full kind word and then a payload whose size depends on the kind: 8 bytes for reals,
// bools, pointers, 64-bit integers, references and array handles, 4 for a 32-bit integer. Kinds
// without a case, such as undefined, consist of the kind word alone.
void Debug_WriteValue(DebugAnswer& out, const RValue* value)
{
    out.U32(value->kind);
    switch (value->kind & kKindMask) {
    case VALUE_REAL:
    case VALUE_BOOL:
        out.F64(value->val);
        return;
    case VALUE_STRING: {
        const RefString* holder = value->pRefString;
        out.Text(holder != nullptr ? holder->m_text : nullptr);
        return;
    }
    case VALUE_ARRAY:
        out.U64(Debug_HandleOf(value->pArray));
        return;
    case VALUE_PTR:
    case VALUE_INT64:
        out.U64(uint64_t(value->v64));
        return;
    case VALUE_REF:
        out.U64(uint64_t(value->v64));
        return;
    case VALUE_OBJECT: {
        PTObjectBase* object = value->pObj;
        out.U64(Debug_HandleOf(object));
        // The object's kind follows its handle, so the debugger can tell what it refers to without
        // another request. A null object is sent as handle 0 and kind 0.
        out.S32(object != nullptr ? object->m_kind : 0);
        return;
    }
    case VALUE_INT32:
        out.S32(value->v32);
        return;
    default:
        return;
    }
}

// Writes a count, then the name and value of each set member, the object's own before those of its
// prototypes. A name present on both levels is written twice, the nearer one first. Without an
// object or with the flag off, the count stays 0.
void Debug_WriteStructMembers(DebugAnswer& out, PTObjectBase* object, bool flag)
{
    const size_t countAt = out.Size();
    out.U32(0);
    if (object == nullptr || !flag) return;
    uint32_t count = 0;
    // The prototype chain is walked with a bound: a chain the debugger is shown could in
    // principle loop, and a dump must end.
    int32_t depth = 0;
    for (PTObjectBase* at = object; at != nullptr && depth < 256; at = at->m_prototype, ++depth) {
        // Runtime prototypes and instances contribute no members, but the walk goes on to what
        // lies behind them.
        if (IsRuntimePrototype(at) || at->m_kind == OBJECT_KIND_INSTANCE) continue;
        VariableMap_ForEach(at->m_variables, [&](int32_t id, const RValue* member) {
            if (member == nullptr || member->Kind() == VALUE_UNSET) return;
            out.Text(Code_Variable_GetName(at, id));
            Debug_WriteValue(out, member);
            ++count;
        });
    }
    out.PatchU32(countAt, count);
}

// Shared paging rule: writes the total and the number of entries that follow, and returns the
// latter. With a total of 10 and a start of 4 that is 6, or the page size if smaller; a start of
// 10 gives 0. A negative start asks for everything, which is granted if it fits in a page;
// otherwise just the total is useful and the debugger pages. The caller's start is corrected to 0
// in that case.
int32_t Debug_WriteRangeHeader(DebugAnswer& out, int32_t total, int32_t* start)
{
    int32_t n;
    if (*start < 0) {
        *start = 0;
        n = total <= kDebugDsPage ? total : 0;
    } else {
        n = *start < total ? std::min(total - *start, kDebugDsPage) : 0;
    }
    out.U32(uint32_t(total));
    out.U32(uint32_t(n));
    return n;
}

// A kind without a case writes nothing, not even the word for a missing structure.
void Debug_WriteDsContents(DebugAnswer& out, uint32_t kind, int32_t index, int32_t start)
{
    switch (kind) {
    case DEBUG_DS_LIST:
        return WriteList(out, index, start);
    case DEBUG_DS_MAP:
        return WriteMap(out, index, start);
    case DEBUG_DS_STACK:
        return WriteStack(out, index, start);
    case DEBUG_DS_QUEUE:
        return WriteQueue(out, index, start);
    case DEBUG_DS_PRIORITY:
        return WritePriority(out, index, start);
    case DEBUG_DS_GRID:
        return WriteGrid(out, index, start);
    default:
        return;
    }
}

// Positions mean what they mean in the dumps, so an entry the debugger was shown can be named by
// its place. The second coordinate is used by grids alone. False means that the kind, index or
// position did not lead to an entry, or that the map refused the replacement.
bool Debug_SetDsEntry(uint32_t kind, int32_t index, int32_t position, int32_t second, const RValue* value)
{
    switch (kind) {
    case DEBUG_DS_LIST: {
        CDS_List* list = FromTable(DsList_GetTable, index);
        if (list == nullptr || position < 0 || position >= list->Size()) return false;
        list->Replace(position, value);
        return true;
    }
    case DEBUG_DS_MAP: {
        DsMutex_Lock();
        CDS_Map* map = MapAt(index);
        bool written = false;
        if (map != nullptr && position >= 0 && position < map->Size()) {
            DsMapNode* node = map->First();
            // Follows the same node order as WriteMap. The position is therefore good only as long
            // as the map has not changed since it was dumped.
            for (int32_t i = 0; i < position && node != nullptr; ++i) node = map->Next(node);
            if (node != nullptr) {
                const RValue key = node->key; // Replace looks the key up; the node's own copy may be rewritten
                written = map->Replace(&key, value);
            }
        }
        DsMutex_Unlock();
        return written;
    }
    case DEBUG_DS_STACK: {
        CDS_Stack* stack = FromTable(DsStack_GetTable, index);
        if (stack == nullptr || position < 0 || position >= stack->Size()) return false;
        Store(stack->Proxy(), stack->At(stack->Size() - 1 - position), value);
        return true;
    }
    case DEBUG_DS_QUEUE: {
        CDS_Queue* queue = FromTable(DsQueue_GetTable, index);
        if (queue == nullptr || position < 0 || position >= queue->Size()) return false;
        Store(queue->Proxy(), queue->At(position), value);
        return true;
    }
    case DEBUG_DS_PRIORITY: {
        CDS_Priority* priority = FromTable(DsPriority_GetTable, index);
        if (priority == nullptr || position < 0 || position >= priority->Size()) return false;
        // Changes the stored value and leaves its priority alone, so the entry keeps its rank.
        Store(priority->Proxy(), priority->MutableValueAt(position), value);
        return true;
    }
    case DEBUG_DS_GRID: {
        CDS_Grid* grid = FromTable(DsGrid_GetTable, index);
        if (grid == nullptr || !grid->Inside(position, second)) return false;
        grid->ApplyAt(index, DS_GRID_SET, position, second, value);
        return true;
    }
    default:
        return false;
    }
}

// Six words in a fixed order, without tags: list, stack, map, queue, priority, grid.
void Debug_WriteDsCounts(DebugAnswer& out)
{
    out.U32(uint32_t(TableLength(DsList_GetStats)));
    out.U32(uint32_t(TableLength(DsStack_GetStats)));
    out.U32(uint32_t(TableLength(DsMap_GetStats)));
    out.U32(uint32_t(TableLength(DsQueue_GetStats)));
    out.U32(uint32_t(TableLength(DsPriority_GetStats)));
    out.U32(uint32_t(TableLength(DsGrid_GetStats)));
}

// Each entry starts with the variable's id if it is below the limit, otherwise with -1 and the
// name. The reader has to look at the first word to know whether a text follows. Unset variables
// are neither written nor counted.
void Debug_WriteInstanceVariables(DebugAnswer& out, CInstance* instance, bool flag)
{
    const size_t countAt = out.Size();
    out.U32(0);
    if (instance == nullptr || !flag) return;
    uint32_t count = 0;
    VariableMap_ForEach(instance->m_variables, [&](int32_t id, const RValue* value) {
        if (value == nullptr || value->Kind() == VALUE_UNSET) return;
        if (id < s_firstUnnamedVariable) {
            out.S32(id);
        } else {
            out.S32(-1);
            out.Text(Code_Variable_GetName(instance, id));
        }
        Debug_WriteValue(out, value);
        ++count;
    });
    out.PatchU32(countAt, count);
}

namespace {

// The instance record's physics fields (57 to 74) as the phy_* built-in variables read them:
// switches as 0 or 1, figures as f32; 0 for whatever gives no real (no body, or no world to
// convert by).
void WritePhysics(DebugAnswer& out, CInstance* instance)
{
    struct Field {
        const char* variable;
        bool isSwitch;
    };
    static const Field kFields[] = {
        {"phy_active", true},
        {"phy_fixed_rotation", true},
        {"phy_angular_velocity", false},
        {"phy_linear_velocity_x", false},
        {"phy_linear_velocity_y", false},
        {"phy_speed_x", false},
        {"phy_speed_y", false},
        {"phy_position_x", false},
        {"phy_position_y", false},
        {"phy_rotation", false},
        {"phy_bullet", true},
        {"phy_com_x", false},
        {"phy_com_y", false},
        {"phy_dynamic", true},
        {"phy_kinematic", true},
        {"phy_inertia", false},
        {"phy_mass", false},
        {"phy_sleeping", true},
    };
    for (const Field& field : kFields) {
        RValue value;
        // Gives the value a defined state before the lookup, so RValue_Free below can run even
        // when the lookup is skipped or fails.
        RValue_MakeUndefined(&value);
        double real = 0;
        // Without a physics object no lookup is made and every field is written as 0. The record
        // keeps its 18 fields either way.
        const int32_t id = instance->m_physicsObject != nullptr ? FindBuiltinVariable(field.variable) : -1;
        if (id >= 0 && GetBuiltinVariable(instance, id, 0, &value) && value.Kind() == VALUE_REAL) real = value.AsReal();
        RValue_Free(&value);
        if (field.isSwitch) {
            out.U32(real != 0 ? 1 : 0);
        } else {
            out.F32(float(real));
        }
    }
}

} // namespace

// Writes the instance record as a fixed run of fields without names or tags, so adding, dropping
// or moving a line shifts everything after it for the reader. Data an instance may lack, such as a
// path or a sprite, is replaced by defaults of the same size. The variable list comes last because
// its length varies.
void Debug_WriteInstanceData(DebugAnswer& out, CInstance* instance)
{
    const auto flag = [&](uint32_t bit) { return uint32_t((instance->m_instanceFlags & bit) != 0 ? 1 : 0); };
    out.U32(uint32_t(instance->m_id));
    out.U32(uint32_t(instance->m_objectIndex));
    out.F32(instance->m_x);
    out.F32(instance->m_y);
    out.F32(instance->m_direction);
    out.F32(instance->m_friction);
    out.F32(instance->m_gravity);
    out.F32(instance->m_gravityDirection);
    out.F32(instance->m_hspeed);
    out.F32(instance->m_vspeed);
    out.F32(instance->m_speed);
    out.F32(instance->m_xprevious);
    out.F32(instance->m_yprevious);
    out.U32(uint32_t(instance->m_spriteIndex));
    out.F32(instance->m_imageAlpha);
    out.F32(instance->m_imageAngle);
    out.U32(instance->m_imageBlend);
    out.F32(instance->GetImageIndex());
    // Converted through a signed integer, since turning a negative float directly into an unsigned
    // type is undefined in C++.
    out.U32(uint32_t(int32_t(instance->GetImageNumber())));
    out.F32(instance->m_imageSpeed);
    out.F32(instance->m_imageXScale);
    out.F32(instance->m_imageYScale);
    for (uint32_t alarm = 0; alarm < 12; ++alarm) out.U32(uint32_t(instance->GetAlarm(alarm)));
    // The path and timeline fields share a record that may not exist. The indices are then sent as
    // 0xFFFFFFFF, the path figures as 0, and the timeline speed and position as -1.
    const PathAndTimeline* path = instance->PathRecordIfAny();
    out.U32(path != nullptr ? uint32_t(path->pathIndex) : 0xFFFFFFFFu);
    out.F32(path != nullptr ? path->pathPosition : 0.0f);
    out.F32(path != nullptr ? path->pathPositionPrevious : 0.0f);
    out.U32(path != nullptr ? uint32_t(path->pathEndAction) : 0);
    out.F32(path != nullptr ? path->pathScale : 0.0f);
    out.F32(path != nullptr ? path->pathSpeed : 0.0f);
    out.F32(path != nullptr ? path->pathOrientation : 0.0f);
    out.F32(instance->m_xstart);
    out.F32(instance->m_ystart);
    out.U32(flag(INSTANCE_PERSISTENT));
    out.F32(instance->m_depth);
    out.U32(flag(INSTANCE_VISIBLE));
    out.S32(instance->m_maskIndex);
    out.U32(flag(INSTANCE_SOLID));
    // The box is recomputed on demand, so a dirty one has to be brought up to date before its
    // sides are read.
    if ((instance->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) BoundingBox_Compute(instance);
    out.F32(instance->m_bbox[1]); // top
    out.F32(instance->m_bbox[3]); // bottom
    out.F32(instance->m_bbox[0]); // left
    out.F32(instance->m_bbox[2]); // right
    const CSprite* sprite = Sprite_Get(instance->m_spriteIndex);
    // Size and origin are those of the sprite as scaled, sign included: a width of 32 at a
    // horizontal scale of -2 is sent as -64.
    out.F32(sprite != nullptr ? float(sprite->m_width) * instance->m_imageXScale : 0.0f);
    out.F32(sprite != nullptr ? float(sprite->m_height) * instance->m_imageYScale : 0.0f);
    out.F32(sprite != nullptr ? float(sprite->m_originX) * instance->m_imageXScale : 0.0f);
    out.F32(sprite != nullptr ? float(sprite->m_originY) * instance->m_imageYScale : 0.0f);
    WritePhysics(out, instance);
    out.U32(path != nullptr ? uint32_t(path->timelineIndex) : 0xFFFFFFFFu);
    out.U32(flag(INSTANCE_TIMELINE_RUNNING));
    out.F32(path != nullptr ? path->timelineSpeed : -1.0f);
    out.F32(path != nullptr ? path->timelinePosition : -1.0f);
    out.U32(flag(INSTANCE_TIMELINE_LOOP));
    // This field exists just for data files of the current runtime, so the reader must know the
    // runtime to find the sequence value behind it.
    if (g_GeneralInfo.CurrentRuntime()) out.F32(float(instance->m_layer));
    RValue sequence;
    if (instance->m_sequenceInstance != nullptr) {
        sequence.SetObject(instance->m_sequenceInstance);
        sequence.flags = 0;
    } else {
        RValue_MakeUndefined(&sequence);
    }
    Debug_WriteValue(out, &sequence);
    Debug_WriteInstanceVariables(out, instance, true);
}

namespace {

// Upper bound on the frame headers followed within one activation, so that a deep recursion does
// not flood the answer.
constexpr int32_t kDebugCallFrames = 100;
constexpr uint32_t kRenderStates = 35;

// Self and other: an instance by its id, anything else as a value.
void WriteSelf(DebugAnswer& out, PTObjectBase* object)
{
    if (object != nullptr && object->m_kind == OBJECT_KIND_INSTANCE) {
        out.U32(uint32_t(static_cast<CInstance*>(object)->m_id));
        return;
    }
    out.U32(0xFFFFFFFFu);
    RValue value;
    if (object != nullptr) {
        value.SetObject(object);
        value.flags = 0;
    } else {
        value.SetRawPayload(0);
        value.flags = 0;
        value.kind = VALUE_UNSET;
    }
    Debug_WriteValue(out, &value);
}

// {slot key, value} of every used entry of an object's map (locals objects).
void WriteObjectVariables(DebugAnswer& out, PTObjectBase* object, bool flag)
{
    const size_t countAt = out.Size();
    out.U32(0);
    if (object == nullptr || !flag) return;
    uint32_t count = 0;
    VariableMap_ForEach(object->m_variables, [&](int32_t id, const RValue* value) {
        out.S32(id);
        Debug_WriteValue(out, value);
        ++count;
    });
    out.PatchU32(countAt, count);
}

// The same base address that Debug_IsInstructionStart compares with, so code shown in a dump and
// code named in a breakpoint request agree. No buffer gives 0.
uint64_t CodeAddressOf(const VMBuffer* buffer)
{
    return buffer != nullptr ? uint64_t(reinterpret_cast<uintptr_t>(buffer->m_code)) : 0;
}

// One frame: code address, position, self, other, arguments, locals. Both calls in WriteCallStack
// pass no arguments, so the argument count of a frame is 0 there.
void WriteFrame(DebugAnswer& out, const VMBuffer* buffer, uint32_t position, PTObjectBase* self, PTObjectBase* other,
                int32_t argc, const RValue* args, PTObjectBase* locals)
{
    out.U64(CodeAddressOf(buffer));
    out.U32(position);
    WriteSelf(out, self);
    WriteSelf(out, other);
    out.U32(uint32_t(argc));
    for (int32_t i = 0; i < argc; ++i) Debug_WriteValue(out, &args[i]);
    WriteObjectVariables(out, locals, true);
}

// Writes the current activation's arguments, then the callers' frames from the newest to the
// oldest. The outer loop climbs through the parent contexts and the inner one through the calls
// made within each. Switched off, it writes 0xFFFFFFFF, which cannot be taken for a call with 0
// arguments.
void WriteCallStack(DebugAnswer& out, const VMExecContext* context, bool flag)
{
    if (!flag) return out.U32(0xFFFFFFFFu);
    const int32_t argc = context->argumentBase != nullptr ? context->argumentCount : 0;
    out.U32(uint32_t(argc));
    for (int32_t i = 0; i < argc; ++i) Debug_WriteValue(out, &context->argumentBase[i]);
    const size_t countAt = out.Size();
    out.U32(0);
    uint32_t frames = 0;
    for (const VMExecContext* at = context; at != nullptr; at = at->parent) {
        // The innermost activation gets no frame of its own, as Debug_WriteOverview has already
        // written its position, self, other and locals.
        if (at != context) {
            WriteFrame(out, at->buffer, uint32_t(at->instructionPosition), at->self, at->other, 0, nullptr, at->locals);
            ++frames;
        }
        // The calls made inside this activation, newest first, by the headers they left.
        const VMFrameHeader* header = at->frame;
        for (int32_t depth = 0; depth < std::min(at->callDepth, kDebugCallFrames) && header != nullptr; ++depth) {
            // A header is used only if it carries the marker and names a calling buffer; at
            // anything else the walk of this activation ends.
            if (header->marker != VM_FRAME_MARKER || header->callerBuffer == nullptr) break;
            WriteFrame(out, header->callerBuffer, header->returnPosition, header->callerSelf, header->callerOther, 0,
                       nullptr, header->callerLocals);
            ++frames;
            // A negative distance marks the outermost call of the activation, so there is no
            // further header to go to. With a stack size of 4096 and a distance of 256, the next
            // header lies at offset 3840 of the block.
            if (header->callerFrameDistance < 0) break;
            // The caller's header lies its distance below the end of the activation's stack block.
            header = reinterpret_cast<const VMFrameHeader*>(at->stackBlock + at->stackSize -
                                                            header->callerFrameDistance);
        }
    }
    out.PatchU32(countAt, frames);
}

void WriteConsoleText(DebugAnswer& out)
{
    // The collected messages are separated by null characters, at which a C string would end. The
    // last one is dropped and the others become line breaks, so "a", null, "b", null is sent as
    // "a", line break, "b".
    std::string text = Debug_TakeConsoleText();
    if (!text.empty() && text.back() == '\0') text.pop_back();
    std::replace(text.begin(), text.end(), '\0', '\n');
    out.Text(text.c_str());
}

} // namespace

// Ids below 100000 are left out and the others are sent reduced by that amount, so 100007 goes out
// as 7. Unset values, null objects, script references and containers are skipped and not counted.
void Debug_WriteGlobals(DebugAnswer& out, bool flag)
{
    const size_t countAt = out.Size();
    out.U32(0);
    if (!flag || GlobalObject == nullptr) return;
    uint32_t count = 0;
    VariableMap_ForEach(GlobalObject->m_variables, [&](int32_t id, const RValue* value) {
        if (value == nullptr || value->Kind() == VALUE_UNSET || id < 100000) return;
        if (value->Kind() == VALUE_OBJECT) {
            const PTObjectBase* object = value->pObj;
            if (object == nullptr || object->m_kind == OBJECT_KIND_SCRIPTREF || object->m_kind == OBJECT_KIND_CONTAINER)
                return;
        }
        out.S32(id - 100000);
        Debug_WriteValue(out, value);
        ++count;
    });
    out.PatchU32(countAt, count);
}

// Writes an id and object index pair for each instance, the active list first and the deactivated
// one after it. A single count covers both, and nothing in the answer marks where the second list
// starts. Without a room the count is 0.
void Debug_WriteInstanceList(DebugAnswer& out, bool flag)
{
    const size_t countAt = out.Size();
    out.U32(0);
    if (!flag || Run_Room == nullptr) return;
    uint32_t count = 0;
    for (CInstance* first : {Run_Room->m_activeFirst, Run_Room->m_deactivatedFirst})
        for (CInstance* instance = first; instance != nullptr; instance = instance->m_roomNext) {
            out.U32(uint32_t(instance->m_id));
            out.U32(uint32_t(instance->m_objectIndex));
            ++count;
        }
    out.PatchU32(countAt, count);
}

// Both counts stand in front of the two lists, so two words are reserved and patched separately.
// Texture pages without a texture are skipped; each surface is written as its id and its texture.
void Debug_WriteTextureList(DebugAnswer& out, bool flag)
{
    const size_t countsAt = out.Size();
    out.U32(0);
    out.U32(0);
    if (!flag) return;
    uint32_t textures = 0;
    const int32_t pages = TexturePage_Count();
    for (int32_t id = 0; id < pages; ++id) {
        if (TexturePage_GetTexture(id) == nullptr) continue;
        out.S32(id);
        ++textures;
    }
    out.PatchU32(countsAt, textures);
    const std::vector<int32_t> surfaces = Surface_Ids();
    for (int32_t id : surfaces) {
        out.S32(id);
        out.S32(Surface_GetTexture(id));
    }
    // The second count lies 4 bytes behind the first, the size of the word written before it.
    out.PatchU32(countsAt + 4, uint32_t(surfaces.size()));
}

void Debug_WriteRenderStates(DebugAnswer& out, bool flag)
{
    if (!flag) return out.U32(0);
    // Announces 38 words: the 35 render states, then the draw colour, the draw alpha and a closing
    // 0.
    out.U32(kRenderStates + 3);
    for (uint32_t state = 1; state <= kRenderStates; ++state) out.U32(g_RenderStateManager.GetRenderState(state));
    out.U32(GR_Draw_GetColour());
    // Scales the alpha to 0 to 255 and rounds it: 0.5 becomes 127.5, then 128 after adding a half
    // and cutting off. The clamp comes first so that the result fits that range.
    out.U32(uint32_t(std::clamp(GR_Draw_GetAlpha(), 0.0f, 1.0f) * 255.0f + 0.5f));
    out.U32(0);
}

// Each bit of flags switches on one of the costly parts; 0x18, for example, asks for the locals
// and the globals. Console text and structure counts are written regardless. Console text and the
// pending error are taken as they are written, so one overview delivers them and the next does not
// repeat them.
void Debug_WriteOverview(DebugAnswer& out, int32_t flags)
{
    const VMExecContext* context = g_VMCurrentContext;
    if (context != nullptr) {
        out.U64(CodeAddressOf(context->buffer));
        out.U32(uint32_t(context->instructionPosition));
        WriteSelf(out, context->self);
        WriteSelf(out, context->other);
        WriteObjectVariables(out, context->locals, (flags & 0x10) != 0);
        // The instance record is announced by 1. A self that is a struct, or none at all, gives 0
        // and no record.
        if ((flags & 0x20) != 0 && context->self != nullptr && context->self->m_kind == OBJECT_KIND_INSTANCE) {
            out.U32(1);
            Debug_WriteInstanceData(out, static_cast<CInstance*>(context->self));
        } else {
            out.U32(0);
        }
        WriteCallStack(out, context, (flags & 0x40) != 0);
    } else {
        // With no code running, all ones stand where the code address would be, and the parts that
        // depend on a context are left out altogether. The reader has to test this word before
        // going on.
        out.U64(~uint64_t(0));
    }
    Debug_WriteGlobals(out, (flags & 0x8) != 0);
    WriteConsoleText(out);
    Debug_WriteDsCounts(out);
    Debug_WriteInstanceList(out, (flags & 0x1) != 0);
    Debug_WriteRenderStates(out, (flags & 0x2) != 0);
    Debug_WriteTextureList(out, (flags & 0x4) != 0);
    std::string error;
    out.Text(Debug_TakePendingError(&error) ? error.c_str() : "");
}

// The short form. It takes neither the console text nor the pending error, so both remain for the
// next full overview.
void Debug_WriteRunningOverview(DebugAnswer& out, int32_t flags)
{
    Debug_WriteGlobals(out, (flags & 0x8) != 0);
    Debug_WriteDsCounts(out);
    Debug_WriteInstanceList(out, (flags & 0x1) != 0);
}
