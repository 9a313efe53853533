/*
 * Writes the object chunk from the pack's object descriptions. The size functions and the write
 * functions are two walks over the same tree: Pack_WriteObjects sums the sizes into offset tables,
 * then WriteObject and WriteList emit the bytes those offsets promise. A field added to one side
 * has to be added to the other, or the offsets after it point at the wrong place.
 */
#include "ObjectWriter.h"

#include "DataFileWriter.h"
#include "EventBodyWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"

// Each object's record is followed by its event lists, each list by its event records and each
// event record by its one action record, so every offset points forward at a size known from
// the object descriptions alone; the layout is computed first and then written in one pass.

namespace {

size_t EventSize(const PackObjectEvent& event)
{
    return Layout_Size<ObjectEventRecord>() + Pack_EventBodySize(event.codeIndex);
}

// Keeps the order of object.events within the type. Sizing and writing both go through here, so
// the n-th offset belongs to the n-th event. The pointers lead into object.events, which must not
// change while they are held. An event whose type is outside 0 to OBJECT_EVENT_TYPE_COUNT - 1 is
// never asked for and so not written.
std::vector<const PackObjectEvent*> EventsOfType(const PackObject& object, int32_t type)
{
    std::vector<const PackObjectEvent*> events;
    for (const PackObjectEvent& event : object.events)
        if (event.type == type) events.push_back(&event);
    return events;
}

std::vector<std::optional<size_t>> EventSizes(const PackObject& object, int32_t type)
{
    std::vector<std::optional<size_t>> sizes;
    for (const PackObjectEvent* event : EventsOfType(object, type)) sizes.push_back(EventSize(*event));
    return sizes;
}

// A count word, then for each event an offset word and its bytes: two events of 20 bytes take 4 +
// 2 * (4 + 20) = 52, an empty list 4.
size_t ListSize(const PackObject& object, int32_t type)
{
    size_t size = 4;
    for (const std::optional<size_t>& event : EventSizes(object, type)) size += 4 + *event;
    return size;
}

std::vector<std::optional<size_t>> ListSizes(const PackObject& object)
{
    std::vector<std::optional<size_t>> sizes;
    for (int32_t type = 0; type < OBJECT_EVENT_TYPE_COUNT; ++type) sizes.push_back(ListSize(object, type));
    return sizes;
}

// The part before the event lists. The physics record's own size depends on the version, so it is
// measured for the same dataVersion that WriteObject passes when writing it.
size_t FixedSize(const PackObject& object, uint8_t dataVersion)
{
    if (dataVersion < OBJECT_PHYSICS_VERSION) return OBJECT_RECORD_SIZE;
    return OBJECT_RECORD_SIZE + Layout_Size<ObjectPhysicsRecord>(dataVersion) +
           object.points.size() * Layout_Size<PhysicsPointRecord>();
}

size_t ObjectSize(const PackObject& object, uint8_t dataVersion)
{
    // The added words are the table of lists: its count and one offset for each event type.
    size_t size = FixedSize(object, dataVersion) + 4 + 4 * OBJECT_EVENT_TYPE_COUNT;
    for (int32_t type = 0; type < OBJECT_EVENT_TYPE_COUNT; ++type) size += ListSize(object, type);
    return size;
}

void WriteList(ChunkWriter& chunk, const PackObject& object, int32_t type)
{
    Layout_WriteOffsetTable(chunk, EventSizes(object, type));
    for (const PackObjectEvent* event : EventsOfType(object, type)) {
        Layout_Write(chunk, ObjectEventRecord{event->subtype});
        Pack_WriteEventBody(chunk, event->codeIndex);
    }
}

void WriteObject(ChunkWriter& chunk, const PackObject& object, uint8_t dataVersion)
{
    Layout_Write(chunk, ObjectRecord{object.name.c_str(), object.sprite, object.visible, object.managed, object.solid,
                                     object.depth, object.persistent, object.parent, object.mask});
    if (dataVersion >= OBJECT_PHYSICS_VERSION) {
        // The point count stands in the record ahead of the points, so it has to match the loop
        // that follows.
        const ObjectPhysicsRecord physics{object.usesPhysics,   object.sensor,         object.shape,
                                          object.density,       object.restitution,    object.group,
                                          object.linearDamping, object.angularDamping, int32_t(object.points.size()),
                                          object.friction,      object.awake,          object.kinematic};
        Layout_Write(chunk, physics, dataVersion);
        for (const auto& [x, y] : object.points) Layout_Write(chunk, PhysicsPointRecord{x, y});
    }
    // A type without events still gets its offset and an empty list, so a list's position in the
    // table is its event type.
    Layout_WriteOffsetTable(chunk, ListSizes(object));
    for (int32_t type = 0; type < OBJECT_EVENT_TYPE_COUNT; ++type) WriteList(chunk, object, type);
}

} // namespace

void Pack_WriteObjects(DataFileWriter& file, const std::vector<PackObject>& objects, uint8_t dataVersion)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_OBJT);
    std::vector<std::optional<size_t>> sizes;
    // An absent object keeps its place in the table without a size, so later objects keep their
    // indices. The write loop must skip the same ones.
    for (const PackObject& object : objects)
        sizes.push_back(object.present ? std::optional<size_t>(ObjectSize(object, dataVersion)) : std::nullopt);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackObject& object : objects)
        if (object.present) WriteObject(chunk, object, dataVersion);
}
