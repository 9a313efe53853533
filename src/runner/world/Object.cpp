/*
 * Keeps the objects in a hashed table by index and ties them to their parents, children, events
 * and instances. Loading reads every record first, enters the objects, then links parents and
 * spreads events down the family, in that order, because each stage uses the links made before it.
 * Each object lists its own instances and those of its whole family; while an InstanceListWalk is
 * open, removals leave empty slots that the last walk closes. Changes to events raise a shared
 * generation number.
 */
#include "runner/world/Object.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Console.h"
#include "core/ObjectTable.h"
#include "platform/Clock.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/EventFormat.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"

// Set when a managed object is read, and cleared with the table in Object_FreeAll.
bool g_CollisionPairsNeeded = false;
bool g_ObjectSpriteMarker = false;

namespace {

constexpr uint32_t kBucketCount = 512;
// Works as a remainder because the bucket count is a power of two: index 515 goes to bucket 3.
constexpr uint32_t kBucketMask = kBucketCount - 1;
constexpr int32_t kHighestParentIndex = 99999;
constexpr const char* kInternalObjectPrefix = "__PTInternalObject__";

// The chained table: each bucket keeps its entries in insertion order.
struct ObjectTable {
    // Objects are held by pointer, so their addresses stay valid when a bucket grows; parents,
    // children and instances rely on that.
    std::vector<std::pair<uint32_t, std::unique_ptr<CObject>>> buckets[kBucketCount];
    // The next index to hand out, not the number of entries: indices without an object count too.
    int32_t count = 0;
    int32_t internalIndex = 0;
};

ObjectTable& Table()
{
    static ObjectTable table;
    return table;
}

// The order is by bucket, not by index: 0 and 512 come before 1. A visit must not add or remove
// objects.
template <class F>
void ForEachObject(F&& visit)
{
    for (auto& bucket : Table().buckets)
        for (auto& [key, object] : bucket)
            if (object) visit(*object);
}

// Hands ownership to the caller, so the object can still be used for cleaning up after it has left
// the table. Null when the index has no entry.
std::unique_ptr<CObject> TakeObject(int32_t index)
{
    auto& bucket = Table().buckets[uint32_t(index) & kBucketMask];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->first != uint32_t(index)) continue;
        std::unique_ptr<CObject> object = std::move(it->second);
        bucket.erase(it);
        return object;
    }
    return nullptr;
}

std::string InternalObjectName(int32_t index)
{
    return kInternalObjectPrefix + std::to_string(index);
}

// The subtype comes from the record, while the type comes from the list that holds it. The event
// joins the object only once it has been read in full.
bool ReadEvent(DataReader& chunk, uint32_t recordOffset, int32_t type, CObject& object)
{
    DataReader record = chunk.RecordAt(recordOffset, Layout_Size<ObjectEventRecord>() + EVENT_BODY_MIN_SIZE);
    ObjectEventRecord read;
    auto event = std::make_unique<CEvent>();
    if (!Layout_Read(record, read) || !event->LoadFromChunk(record)) return false;
    object.AddOwnEvent(type, read.subtype, std::move(event));
    return true;
}

bool ReadEventPart(DataReader& record, CObject& object)
{
    const int32_t typeCount = record.I32();
    // The count is checked against the bytes left before the loop trusts it; each entry is a
    // 4-byte offset.
    if (typeCount < 0 || !record.CountFits(uint64_t(typeCount), 4)) {
        record.Fail("object %d: bad event type count %d", object.m_index, typeCount);
        return false;
    }
    for (int32_t type = 0; type < typeCount; ++type) {
        // A list's position is its event type, so the third list holds events of type 2.
        const uint32_t listOffset = record.U32();
        DataReader list = record.RecordAt(listOffset, 4);
        const int32_t eventCount = list.I32();
        if (eventCount < 0 || !list.CountFits(uint64_t(eventCount), 4)) {
            record.Fail("object %d: bad event count %d", object.m_index, eventCount);
            return false;
        }
        for (int32_t i = 0; i < eventCount; ++i)
            if (!ReadEvent(record, list.U32(), type, object)) return false;
        if (list.Failed()) return false;
    }
    return !record.Failed();
}

} // namespace

// Raised by the functions that may change an object's events, even if nothing changes in the end.
// Whoever keeps something derived from the events can compare it with the value seen earlier.
uint32_t g_ObjectEventsGeneration = 0;

namespace {

// Counts the walks over all lists together: one open walk makes removals from every list leave
// holes.
int32_t s_openWalks = 0;
// Lists that got holes while walks were open.
std::vector<CInstanceList*> s_listsWithHoles;

} // namespace

CInstanceList::~CInstanceList()
{
    // A destroyed list must leave the register, or the last walk would close holes in freed
    // memory.
    if (m_hasHoles) std::erase(s_listsWithHoles, this);
}

// Slots before m_firstLive are empty, so the search starts there. Removing an instance that is not
// listed, or null, changes nothing.
void CInstanceList::Remove(CInstance* instance)
{
    const auto first = m_slots.begin() + std::ptrdiff_t(m_firstLive);
    const auto it = std::find(first, m_slots.end(), instance);
    if (it == m_slots.end() || instance == nullptr) return;
    --m_count;
    if (s_openWalks == 0) {
        // No walk holds a position: the list closes up, from the front by moving its start.
        if (it == m_slots.begin() + std::ptrdiff_t(m_front)) {
            *it = nullptr;
            // Taking the front instance only moves the start, so emptying a list from the front
            // does not shift the rest each time.
            m_firstLive = ++m_front;
            TrimFront();
        } else {
            // Erasing shifts the later slots down and keeps the order of the instances.
            m_slots.erase(it);
        }
        return;
    }
    *it = nullptr;
    // Under an open walk the slot stays as a hole, so the positions of the others hold. The flag
    // keeps the list from being registered twice.
    if (!m_hasHoles) {
        m_hasHoles = true;
        s_listsWithHoles.push_back(this);
    }
    // Removals in list order (a room's end) then find their instance at once.
    if (it == first)
        while (m_firstLive < m_slots.size() && m_slots[m_firstLive] == nullptr) ++m_firstLive;
}

// Leaves m_hasHoles and the registration alone; the last walk's end then finds nothing to close
// and takes the list off the register.
void CInstanceList::Clear()
{
    m_slots.clear();
    m_count = 0;
    m_front = 0;
    m_firstLive = 0;
}

// Drops the empty front slots once there are at least 64 and they make up half the list. With 200
// slots this happens at 100, so a trim shifts no more slots than were emptied.
void CInstanceList::TrimFront()
{
    constexpr size_t kLeastTrim = 64;
    if (m_front == m_slots.size()) {
        m_slots.clear();
    } else if (m_front >= kLeastTrim && 2 * m_front >= m_slots.size()) {
        m_slots.erase(m_slots.begin(), m_slots.begin() + std::ptrdiff_t(m_front));
    } else {
        return;
    }
    // m_firstLive is at or beyond m_front, so moving both back by the same amount cannot wrap
    // below zero.
    m_firstLive -= m_front;
    m_front = 0;
}

// Null is refused outright, since it would match a hole.
bool CInstanceList::Contains(const CInstance* instance) const
{
    return instance != nullptr &&
           std::find(m_slots.begin() + std::ptrdiff_t(m_firstLive), m_slots.end(), instance) != m_slots.end();
}

CInstance* CInstanceList::First() const
{
    const Iterator it = begin();
    return it != end() ? *it : nullptr;
}

// Erases the empty front slots as well, so both positions return to zero. Leaving the register
// here is what ends the loop in the last walk's destructor.
void CInstanceList::CloseHoles()
{
    std::erase(m_slots, nullptr);
    m_front = 0;
    m_firstLive = 0;
    if (m_hasHoles) std::erase(s_listsWithHoles, this);
    m_hasHoles = false;
}

// Keep one alive for the whole of a loop whose body may remove instances. Walks may nest; the one
// that ends last closes the holes.
InstanceListWalk::InstanceListWalk()
{
    ++s_openWalks;
}

InstanceListWalk::~InstanceListWalk()
{
    if (--s_openWalks != 0) return;
    while (!s_listsWithHoles.empty()) s_listsWithHoles.back()->CloseHoles();
}

CObject::CObject(int32_t index) : m_index(index)
{}

CObject::~CObject()
{
    Reset();
}

// The parent index of -1 means no parent, both to HasAncestor and to Object_ResolveInheritance.
void CObject::Reset()
{
    ++g_ObjectEventsGeneration;
    m_spriteIndex = -1;
    m_depth = 0;
    m_parent = nullptr;
    m_flags = OBJECT_NEW_FLAGS;
    m_parentIndex = -1;
    m_maskIndex = -1;
    m_name.clear();
    m_ownInstances.Clear();
    m_familyInstances.Clear();
    m_events.Clear();
}

void CObject::SetName(const char* name)
{
    m_name = name != nullptr ? name : "";
}

// Fields are read in the order they lie in the record, so the physics block and the event part
// must keep their places.
bool CObject::LoadFromChunk(DataReader& record, uint8_t dataVersion)
{
    Reset();
    ObjectRecord read;
    if (!Layout_Read(record, read)) return false;
    SetName(read.name);
    int32_t sprite = read.sprite;
    // The marker counts only if none of the clear bits is set. An index of -1 has every bit set
    // and so passes through unchanged.
    if ((uint32_t(sprite) & OBJECT_SPRITE_MARKER_CLEAR_BITS) == 0 && (uint32_t(sprite) & OBJECT_SPRITE_MARKER) != 0) {
        sprite = int32_t(uint32_t(sprite) & ~OBJECT_SPRITE_MARKER);
        g_ObjectSpriteMarker = true;
    }
    m_spriteIndex = sprite;
    // Assigned rather than added, which drops the flags Reset gave; the record's own flags are
    // then added one by one.
    m_flags = OBJECT_SPATIAL;
    if (read.visible) m_flags |= OBJECT_VISIBLE;
    if (read.managed) {
        m_flags |= OBJECT_MANAGED;
        g_CollisionPairsNeeded = true;
    }
    if (read.solid) m_flags |= OBJECT_SOLID;
    m_depth = read.depth;
    if (read.persistent) m_flags |= OBJECT_PERSISTENT;
    m_parentIndex = read.parent;
    m_maskIndex = read.mask;
    // Data below this version has no physics block, and the event part follows directly.
    if (dataVersion >= OBJECT_PHYSICS_VERSION) {
        ObjectPhysicsRecord physics;
        Layout_Read(record, physics, dataVersion);
        m_usesPhysics = physics.usesPhysics;
        m_sensor = physics.sensor;
        m_shape = physics.shape;
        m_density = physics.density;
        m_restitution = physics.restitution;
        m_group = physics.group;
        m_linearDamping = physics.linearDamping;
        m_angularDamping = physics.angularDamping;
        m_pointCount = physics.pointCount;
        m_friction = physics.friction;
        m_awake = physics.awake;
        m_kinematic = physics.kinematic;
        // Checked before the resize: a negative count would turn into a huge size.
        if (m_pointCount < 0 || !record.CountFits(uint64_t(m_pointCount), Layout_Size<PhysicsPointRecord>())) {
            record.Fail("object %d: bad point count %d", m_index, m_pointCount);
            return false;
        }
        m_shapePoints.resize(size_t(m_pointCount));
        for (PhysicsPoint& point : m_shapePoints) Layout_Read(record, point);
    }
    // Catches failures in the physics and point reads above, which are not checked one by one.
    if (record.Failed()) return false;
    return ReadEventPart(record, *this);
}

// The map holds a plain pointer and m_ownedEvents keeps the event alive. The owner's index later
// tells own events from inherited ones, which share the same pointer in descendants' maps.
void CObject::AddOwnEvent(int32_t type, int32_t subtype, std::unique_ptr<CEvent> event)
{
    ++g_ObjectEventsGeneration;
    event->m_owner = uint32_t(m_index);
    m_events.Insert(Event_Key(type, subtype), event.get());
    m_ownedEvents.push_back(std::move(event));
}

// An instance of C, with parent B and grandparent A, goes on C's own list and on the family lists
// of C, B and A.
void CObject::AddInstance(CInstance* instance)
{
    m_ownInstances.Append(instance);
    for (CObject* object : Object_Chain(this)) object->m_familyInstances.Append(instance);
}

// Follows the parent links as they are now, so those must not be cut while instances are still on
// the ancestors' family lists.
void CObject::RemoveInstance(CInstance* instance)
{
    m_ownInstances.Remove(instance);
    for (CObject* object : Object_Chain(this)) object->m_familyInstances.Remove(instance);
}

// Gives the objects above `object` in the instance's chain, nearest first: for an instance of C
// under B under A, asking with B gives A.
std::vector<CObject*> Object_FamilyListsAbove(CInstance* instance, CObject& object)
{
    std::vector<CObject*> above;
    bool past = false;
    // Between a change of object and its application the lists are the previous object's.
    CObject* listed = instance->m_previousObject != nullptr ? instance->m_previousObject : instance->m_object;
    for (CObject* at : Object_Chain(listed)) {
        if (past) above.push_back(at);
        past = past || at == &object;
    }
    if (past) return above;
    // Not bound through `object` (yet): its ancestors, short of `object` itself.
    for (CObject* at : Object_Chain(object.m_parent)) {
        if (at == &object) break;
        above.push_back(at);
    }
    return above;
}

// GetEvent may find an inherited event; the owner check turns that into null.
CEvent* CObject::GetOwnEvent(int32_t type, int32_t subtype) const
{
    CEvent* event = GetEvent(type, subtype);
    return event != nullptr && event->m_owner == uint32_t(m_index) ? event : nullptr;
}

bool CObject::HasAncestor(int32_t objectIndex) const
{
    // Bounded by the object count, so a parent cycle made at run time cannot hang the walk.
    int32_t parent = m_parentIndex;
    for (int32_t steps = 0; steps <= Object_Count(); ++steps) {
        if (parent < 0) return false;
        // Looked up before the comparison, so an index without an object does not count as an
        // ancestor, even if a child names it.
        const CObject* object = Object_Find(parent);
        if (object == nullptr) return false;
        if (parent == objectIndex) return true;
        parent = object->m_parentIndex;
    }
    return false;
}

// Goes from the parent upwards and fills only free keys, so own events win over inherited ones and
// near ancestors over distant ones. The result does not depend on which object is handled first.
// Reaching the object itself again means a parent cycle and ends the walk.
void CObject::InheritEvents()
{
    ++g_ObjectEventsGeneration;
    for (const CObject* ancestor : Object_Chain(m_parent)) {
        if (ancestor == this) break;
        for (const auto& slot : ancestor->m_events.Slots())
            if (slot.hash != 0 && !m_events.Contains(slot.key)) m_events.Insert(slot.key, slot.value);
    }
}

// Strips the inherited events and leaves the object's own. The keys are gathered first, because
// the map must not change while its slots are walked.
void CObject::SetParentEvents()
{
    ++g_ObjectEventsGeneration;
    std::vector<uint64_t> inherited;
    for (const auto& slot : m_events.Slots())
        if (slot.hash != 0 && slot.value->m_owner != uint32_t(m_index)) inherited.push_back(slot.key);
    for (uint64_t key : inherited) m_events.Remove(key);
}

namespace {

void ApplyToDescendants(EventMap& events, CEvent* event, const CObject& other)
{
    for (const auto& slot : other.m_children.Slots()) {
        if (slot.hash == 0) continue;
        const uint64_t key = Event_Key(EVENT_COLLISION, slot.value->m_index);
        // A child with an entry of its own is skipped along with its descendants; that entry
        // covers them when its turn comes. The check also ends the recursion in a cycle.
        if (events.Contains(key)) continue;
        events.Insert(key, event);
        ApplyToDescendants(events, event, *slot.value);
    }
}

} // namespace

void CObject::ResolveCollisionEvents()
{
    ++g_ObjectEventsGeneration;
    if ((m_flags & OBJECT_COLLISIONS_RESOLVED) != 0) return;
    // Set first: a parent cycle made at run time then ends the recursion instead of looping.
    m_flags |= OBJECT_COLLISIONS_RESOLVED;
    // The parent is resolved first, so its spread entries are ready to be taken over below.
    if (m_parent != nullptr) m_parent->ResolveCollisionEvents();
    // Collected first, since spreading inserts into the map being walked here.
    std::vector<std::pair<CEvent*, const CObject*>> collected;
    for (const auto& slot : m_events.Slots()) {
        // A key holds the event type in its upper 32 bits and the other object's index in its
        // lower 32.
        if (slot.hash == 0 || (slot.key >> 32) != uint64_t(EVENT_COLLISION)) continue;
        const CObject* other = Object_Find(int32_t(uint32_t(slot.key)));
        if (other != nullptr && other->m_children.Count() > 0) collected.emplace_back(slot.value, other);
    }
    for (const auto& [event, other] : collected) ApplyToDescendants(m_events, event, *other);
    // Comes after the object's own spreading, so the parent's entries fill only the keys still
    // free.
    if (m_parent != nullptr) {
        for (const auto& slot : m_parent->m_events.Slots()) {
            if (slot.hash == 0 || (slot.key >> 32) != uint64_t(EVENT_COLLISION)) continue;
            if (Object_Exists(int32_t(uint32_t(slot.key))) && !m_events.Contains(slot.key))
                m_events.Insert(slot.key, slot.value);
        }
    }
}

// An object with either flag is passed over along with its children. Setting the flag before going
// down ends a parent cycle.
void CObject::MarkCollisionTarget()
{
    if ((m_flags & (OBJECT_IN_COLLISION_EVENTS | OBJECT_COLLISION_TARGET)) != 0) return;
    m_flags |= OBJECT_COLLISION_TARGET;
    for (const auto& slot : m_children.Slots())
        if (slot.hash != 0) slot.value->MarkCollisionTarget();
}

void Object_Init()
{
    Object_FreeAll();
}

void Object_Insert(std::unique_ptr<CObject> object)
{
    // The object may come with events of its own, which the event lists do not know yet.
    ++g_ObjectEventsGeneration;
    const int32_t index = object->m_index;
    // Removes a present object of the same index, so an index has at most one entry. The index was
    // saved above because the pointer is moved away below.
    TakeObject(index);
    Table().buckets[uint32_t(index) & kBucketMask].emplace_back(uint32_t(index), std::move(object));
}

bool OBJT_Load(DataReader& chunk)
{
    Object_Init();
    const uint32_t count = chunk.U32();
    if (!chunk.CountFits(count, 4)) {
        chunk.Fail("OBJT: %u objects do not fit the chunk", count);
        return false;
    }
    // Read everything before entering anything, so a malformed record leaves no table behind.
    std::vector<std::unique_ptr<CObject>> read;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        // An offset of 0 means that this index has no object; later objects keep their numbers.
        if (offset == 0) continue;
        DataReader record = chunk.RecordAt(offset, OBJECT_RECORD_SIZE);
        auto object = std::make_unique<CObject>(int32_t(i));
        if (record.Failed() || !object->LoadFromChunk(record, g_GeneralInfo.formatVersion)) return false;
        read.push_back(std::move(object));
    }
    if (chunk.Failed()) return false;
    for (auto& object : read) Object_Insert(std::move(object));
    // Counts the gaps too: with 10 entries and entry 4 empty, it is 10, and the internal object
    // added below gets index 10.
    Table().count = int32_t(count);
    // Waits until all objects are in, as a parent may have a higher index than its child.
    Object_ResolveInheritance();
    const int32_t internal = Object_Add();
    Table().internalIndex = internal;
    return true;
}

// Indices are not handed out again after a delete, because Object_Delete leaves the count alone.
int32_t Object_Add()
{
    const int32_t index = Table().count;
    auto object = std::make_unique<CObject>(index);
    object->SetName(InternalObjectName(index).c_str());
    Object_Insert(std::move(object));
    Table().count = index + 1;
    return index;
}

// Deleting an index without an object counts as success. The object leaves the table first but
// lives until the return, so its lists can still be read.
bool Object_Delete(int32_t index)
{
    std::unique_ptr<CObject> object = TakeObject(index);
    if (!object) return true;
    // Its instances, children and parent keep pointers to the object; drop them before it goes.
    // The instances stay alive without an object definition, as if bound to a missing index.
    // Instances of its descendants leave the ancestors' family lists too: once the children lose
    // their parent pointer, nothing could take them out of those lists later.
    const InstanceListWalk walk; // the family's positions hold while the lists above change
    for (CInstance* instance : object->m_familyInstances)
        for (CObject* above : Object_FamilyListsAbove(instance, *object)) above->m_familyInstances.Remove(instance);
    for (CInstance* instance : object->m_ownInstances) {
        // Compared first, because an instance on this list may already have been changed to
        // another object whose pointer must stay.
        if (instance->m_object == object.get()) instance->m_object = nullptr;
        if (instance->m_previousObject == object.get()) instance->m_previousObject = nullptr;
    }
    // An instance changed into the object this step is not on its lists yet.
    for (CInstance* instance : Instance_ObjectChanges())
        if (instance->m_object == object.get()) instance->m_object = nullptr;
    for (const auto& slot : object->m_children.Slots())
        if (slot.hash != 0) slot.value->m_parent = nullptr;
    if (object->m_parent != nullptr) object->m_parent->m_children.Remove(uint64_t(uint32_t(index)));
    return true;
}

bool Object_Exists(int32_t index)
{
    return Object_Find(index) != nullptr;
}

// A negative index is safe to ask for: as unsigned, -1 falls in bucket 511 and is compared there
// like any key.
CObject* Object_Find(int32_t index)
{
    for (auto& [key, object] : Table().buckets[uint32_t(index) & kBucketMask])
        if (key == uint32_t(index)) return object.get();
    return nullptr;
}

// A missing object gives a placeholder and a nameless one an empty string, so the result is not
// null.
const char* Object_GetName(int32_t index)
{
    const CObject* object = Object_Find(index);
    if (object == nullptr) return "<undefined>";
    return object->Name() != nullptr ? object->Name() : "";
}

// With duplicate names the first in bucket order wins: of objects 1 and 512, the result is 512.
// Case matters.
int32_t Object_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    for (auto& bucket : Table().buckets)
        for (auto& [key, object] : bucket)
            if (object && object->Name() != nullptr && std::strcmp(object->Name(), name) == 0) return int32_t(key);
    return -1;
}

void Object_LogCount()
{
    if (g_RunnerLogConsole) g_RunnerLogConsole->Output("Preparing %d objects:\n", Table().count);
}

// Only the lists are emptied; the instances keep their pointers to the objects.
void Object_ClearAllInstanceLists()
{
    ForEachObject([](CObject& object) {
        object.m_ownInstances.Clear();
        object.m_familyInstances.Clear();
    });
}

void Object_FreeAll()
{
    // Instances may outlive the table: one that only the collector still holds (the holder of a
    // room's creation code) is freed by a later collection, and leaving its object's lists then
    // must touch nothing freed. Every live instance loses its object, as Object_Delete leaves them.
    for (int32_t slot = 0; slot < ObjectTable_Capacity(); ++slot) {
        if (CInstance* instance = Instance_Of(ObjectTable_At(slot))) {
            instance->m_object = nullptr;
            instance->m_previousObject = nullptr;
        }
    }
    for (auto& bucket : Table().buckets) bucket.clear();
    // What the records set goes with them: a later data file sets it again.
    g_CollisionPairsNeeded = false;
    g_ObjectSpriteMarker = false;
    // Numbering starts again at 0 for the next data.
    Table().count = 0;
    Table().internalIndex = 0;
}

void Object_ResolveInheritance()
{
    ForEachObject([](CObject& object) {
        // Indices below 0 or above 99999 mean no parent.
        if (object.m_parentIndex < 0 || object.m_parentIndex > kHighestParentIndex) return;
        CObject* parent = Object_Find(object.m_parentIndex);
        if (parent == nullptr) return;
        object.m_parent = parent;
        parent->m_children.Insert(uint64_t(uint32_t(object.m_index)), &object);
    });
    const int64_t start = Clock_Microseconds();
    // Runs over all objects before the next pass, which spreads inherited collision events along
    // with own ones and needs the children linked above.
    ForEachObject([](CObject& object) { object.InheritEvents(); });
    ForEachObject([](CObject& object) { object.ResolveCollisionEvents(); });
    if (g_ErrorConsole)
        g_ErrorConsole->Output("Collision Event time(microsecs)=%ld\n", long(Clock_Microseconds() - start));
}

// One past the highest index handed out, so it can exceed the number of objects that exist.
int32_t Object_Count()
{
    return Table().count;
}

int32_t Object_InternalIndex()
{
    return Table().internalIndex;
}
