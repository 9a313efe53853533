#include "RoomWriter.h"

#include "DataFileWriter.h"

// Each record is followed by its four lists, each list by its entries, so every offset points
// forward at a size known from the descriptions alone.

namespace {

constexpr size_t kRecordSize = 96;
constexpr size_t kBackgroundSize = 40;
constexpr size_t kViewSize = 56;
constexpr size_t kInstanceSize = 48;
constexpr size_t kTileSize = 48;

size_t ListSize(size_t count, size_t entrySize)
{
    return 4 + count * (4 + entrySize);
}

size_t Slots(size_t count)
{
    return count == 0 ? 8 : count;
}

size_t RoomSize(const PackRoom& room)
{
    return kRecordSize + ListSize(Slots(room.backgrounds.size()), kBackgroundSize) +
           ListSize(Slots(room.views.size()), kViewSize) + ListSize(room.instances.size(), kInstanceSize) +
           ListSize(room.tiles.size(), kTileSize);
}

// A list {count, offsets} followed by its entries; each entry's writer writes entrySize bytes.
template <class Entry, class Write>
void WriteList(ChunkWriter& chunk, const std::vector<Entry>& entries, size_t entrySize, Write write)
{
    chunk.U32(uint32_t(entries.size()));
    size_t at = chunk.Size() + 4 * entries.size();
    for (size_t i = 0; i < entries.size(); ++i, at += entrySize) chunk.OffsetOfHere(at);
    for (const Entry& entry : entries) write(chunk, entry);
}

void WriteBackground(ChunkWriter& chunk, const PackRoomBackground& background)
{
    chunk.U32(background.visible ? 1 : 0);
    chunk.U32(background.foreground ? 1 : 0);
    chunk.I32(background.index);
    chunk.I32(background.x);
    chunk.I32(background.y);
    chunk.U32(background.tileHorizontally ? 1 : 0);
    chunk.U32(background.tileVertically ? 1 : 0);
    chunk.I32(background.hspeed);
    chunk.I32(background.vspeed);
    chunk.U32(background.stretch ? 1 : 0);
}

void WriteView(ChunkWriter& chunk, const PackRoomView& view)
{
    chunk.U32(view.visible ? 1 : 0);
    for (int32_t value : {view.viewX, view.viewY, view.viewWidth, view.viewHeight, view.portX, view.portY,
                          view.portWidth, view.portHeight, view.hborder, view.vborder, view.hspeed, view.vspeed,
                          view.objectToFollow})
        chunk.I32(value);
}

void WriteInstance(ChunkWriter& chunk, const PackRoomInstance& instance)
{
    chunk.I32(instance.x);
    chunk.I32(instance.y);
    chunk.I32(instance.objectIndex);
    chunk.I32(instance.id);
    chunk.I32(instance.creationCode);
    chunk.F32(instance.xscale);
    chunk.F32(instance.yscale);
    chunk.F32(instance.imageSpeed);
    chunk.I32(instance.imageIndex);
    chunk.U32(instance.colour);
    chunk.F32(instance.rotation);
    chunk.I32(instance.preCreateCode);
}

void WriteTile(ChunkWriter& chunk, const PackRoomTile& tile)
{
    for (int32_t value : {tile.x, tile.y, tile.background, tile.sourceLeft, tile.sourceTop, tile.width, tile.height,
                          tile.depth, tile.id})
        chunk.I32(value);
    chunk.F32(tile.xscale);
    chunk.F32(tile.yscale);
    chunk.U32(tile.colour);
}

template <class Entry>
std::vector<Entry> SlotsOf(const std::vector<Entry>& given)
{
    return given.empty() ? std::vector<Entry>(8) : given;
}

void WriteRoom(ChunkWriter& chunk, const PackRoom& room)
{
    const size_t start = chunk.Size();
    const std::vector<PackRoomBackground> backgrounds = SlotsOf(room.backgrounds);
    const std::vector<PackRoomView> views = SlotsOf(room.views);
    const size_t backgroundsAt = start + kRecordSize;
    const size_t viewsAt = backgroundsAt + ListSize(backgrounds.size(), kBackgroundSize);
    const size_t instancesAt = viewsAt + ListSize(views.size(), kViewSize);
    const size_t tilesAt = instancesAt + ListSize(room.instances.size(), kInstanceSize);

    chunk.String(room.name);
    chunk.String(room.caption);
    chunk.I32(room.width);
    chunk.I32(room.height);
    chunk.I32(room.speed);
    chunk.U32(room.persistent ? 1 : 0);
    chunk.U32(room.backgroundColour);
    chunk.U32(room.showBackgroundColour ? 1 : 0);
    chunk.I32(room.creationCode);
    const uint32_t flags = (room.viewsEnabled ? 1u : 0u) | (room.clearWindowBeforeViews ? 2u : 0u) |
                           (room.clearDisplayBuffer ? 0u : 4u) | (uint32_t(uint16_t(room.level)) << 16);
    chunk.U32(flags);
    chunk.OffsetOfHere(backgroundsAt);
    chunk.OffsetOfHere(viewsAt);
    chunk.OffsetOfHere(instancesAt);
    chunk.OffsetOfHere(tilesAt);
    chunk.U32(room.physicsWorld ? 1 : 0);
    chunk.Zeros(16);
    chunk.F32(room.gravityX);
    chunk.F32(room.gravityY);
    chunk.F32(room.pixelsToMetres);
    chunk.U32(0); // layer records
    chunk.U32(0); // sequence records
    WriteList(chunk, backgrounds, kBackgroundSize, WriteBackground);
    WriteList(chunk, views, kViewSize, WriteView);
    WriteList(chunk, room.instances, kInstanceSize, WriteInstance);
    WriteList(chunk, room.tiles, kTileSize, WriteTile);
}

} // namespace

void Pack_WriteRooms(DataFileWriter& file, const std::vector<PackRoom>& rooms)
{
    ChunkWriter& chunk = file.Chunk("ROOM");
    chunk.U32(uint32_t(rooms.size()));
    size_t at = 4 + 4 * rooms.size();
    for (const PackRoom& room : rooms) {
        if (room.present) {
            chunk.OffsetOfHere(at);
            at += RoomSize(room);
        } else {
            chunk.U32(0);
        }
    }
    for (const PackRoom& room : rooms)
        if (room.present) WriteRoom(chunk, room);
}
