#include "ObjectWriter.h"

#include "DataFileWriter.h"
#include "EventBodyWriter.h"

// Each object's record is followed by its event lists, each list by its event records and each
// event record by its one action record, so every offset points forward at a size known from
// the object descriptions alone; the layout is computed first and then written in one pass.

namespace {

size_t EventSize(const PackObjectEvent& event)
{
    return 4 + Pack_EventBodySize(event.codeIndex);
}

size_t ListSize(const PackObject& object, int32_t type)
{
    size_t size = 4;
    for (const PackObjectEvent& event : object.events)
        if (event.type == type) size += 4 + EventSize(event);
    return size;
}

size_t FixedSize(const PackObject& object, uint8_t dataVersion)
{
    if (dataVersion < 6) return 36;
    return (dataVersion >= 9 ? 84 : 72) + 8 * object.points.size();
}

size_t ObjectSize(const PackObject& object, uint8_t dataVersion)
{
    size_t size = FixedSize(object, dataVersion) + 4 + 4 * PACK_EVENT_TYPE_COUNT;
    for (int32_t type = 0; type < PACK_EVENT_TYPE_COUNT; ++type) size += ListSize(object, type);
    return size;
}

void WriteEvent(ChunkWriter& chunk, const PackObjectEvent& event)
{
    chunk.I32(event.subtype);
    Pack_WriteEventBody(chunk, event.codeIndex);
}

void WriteList(ChunkWriter& chunk, const PackObject& object, int32_t type)
{
    std::vector<const PackObjectEvent*> events;
    for (const PackObjectEvent& event : object.events)
        if (event.type == type) events.push_back(&event);
    chunk.I32(int32_t(events.size()));
    size_t at = chunk.Size() + 4 * events.size();
    for (const PackObjectEvent* event : events) {
        chunk.OffsetOfHere(at);
        at += EventSize(*event);
    }
    for (const PackObjectEvent* event : events) WriteEvent(chunk, *event);
}

void WriteObject(ChunkWriter& chunk, const PackObject& object, uint8_t dataVersion)
{
    chunk.String(object.name);
    chunk.I32(object.sprite);
    chunk.I32(object.visible ? 1 : 0);
    chunk.I32(object.managed ? 1 : 0);
    chunk.I32(object.solid ? 1 : 0);
    chunk.I32(object.depth);
    chunk.I32(object.persistent ? 1 : 0);
    chunk.I32(object.parent);
    chunk.I32(object.mask);
    if (dataVersion >= 6) {
        chunk.I32(object.usesPhysics ? 1 : 0);
        chunk.I32(object.sensor ? 1 : 0);
        chunk.I32(object.shape);
        chunk.F32(object.density);
        chunk.F32(object.restitution);
        chunk.I32(object.group);
        chunk.F32(object.linearDamping);
        chunk.F32(object.angularDamping);
        chunk.I32(int32_t(object.points.size()));
        if (dataVersion >= 9) {
            chunk.F32(object.friction);
            chunk.I32(object.awake ? 1 : 0);
            chunk.I32(object.kinematic ? 1 : 0);
        }
        for (const auto& [x, y] : object.points) {
            chunk.F32(x);
            chunk.F32(y);
        }
    }
    chunk.I32(PACK_EVENT_TYPE_COUNT);
    size_t at = chunk.Size() + 4 * PACK_EVENT_TYPE_COUNT;
    for (int32_t type = 0; type < PACK_EVENT_TYPE_COUNT; ++type) {
        chunk.OffsetOfHere(at);
        at += ListSize(object, type);
    }
    for (int32_t type = 0; type < PACK_EVENT_TYPE_COUNT; ++type) WriteList(chunk, object, type);
}

} // namespace

void Pack_WriteObjects(DataFileWriter& file, const std::vector<PackObject>& objects, uint8_t dataVersion)
{
    ChunkWriter& chunk = file.Chunk("OBJT");
    chunk.U32(uint32_t(objects.size()));
    size_t at = chunk.Size() + 4 * objects.size();
    for (const PackObject& object : objects) {
        if (!object.present) {
            chunk.U32(0);
            continue;
        }
        chunk.OffsetOfHere(at);
        at += ObjectSize(object, dataVersion);
    }
    for (const PackObject& object : objects)
        if (object.present) WriteObject(chunk, object, dataVersion);
}
