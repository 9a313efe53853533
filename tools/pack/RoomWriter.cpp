/*
 * Lays out the rooms chunk as an offset table followed by the records of the present rooms, with
 * the lists of a room straight behind its record. Sizes are worked out before anything is written,
 * so the size functions and the write functions describe the same layout twice and have to change
 * together. Offsets inside a room are sums of those sizes, counted from the start of the chunk. A
 * separate function derives the instance id counter from the same rooms.
 */
#include "RoomWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include "runner/data/format/ContainerFormat.h"

// Each record is followed by its four lists, each list by its entries, so every offset points
// forward at a size known from the descriptions alone.

namespace {

template <class Entry>
size_t ListSize(const std::vector<Entry>& entries)
{
    // The first 4 bytes are the count, and an entry costs a 4-byte offset besides its own bytes:
    // three entries of 20 bytes take 4 + 3 * 24 = 76.
    return 4 + entries.size() * (4 + Layout_Size<Entry>());
}

// RoomSize and WriteRoom both go through this, so the default slots put in for an empty list are
// counted as well as written. Using the raw list in one of them would shift every later offset.
template <class Entry>
std::vector<Entry> SlotsOf(const std::vector<Entry>& given)
{
    return given.empty() ? std::vector<Entry>(ROOM_SLOT_COUNT) : given;
}

size_t RoomSize(const PackRoom& room)
{
    // ROOM_RECORD_SIZE has to cover the header record and the layer lists record together, as
    // WriteRoom writes both before the first list. The sequence list is a count and bare indices
    // without an offset table: three sequences take 16 bytes.
    return ROOM_RECORD_SIZE + ListSize(SlotsOf(room.backgrounds)) + ListSize(SlotsOf(room.views)) +
           ListSize(room.instances) + ListSize(room.tiles) +
           (room.layers.empty() ? 0 : Pack_LayerListSize(room.layers)) +
           (room.sequences.empty() ? 0 : 4 * (1 + room.sequences.size()));
}

// A list: an offset table followed by its entries.
template <class Entry>
void WriteList(ChunkWriter& chunk, const std::vector<Entry>& entries)
{
    Layout_WriteOffsetTable(chunk, std::vector<std::optional<size_t>>(entries.size(), Layout_Size<Entry>()));
    for (const Entry& entry : entries) Layout_Write(chunk, entry);
}

// Layer records need level 2, a sequence list level 3.
int16_t RecordLevel(const PackRoom& room)
{
    // Sequences are tested first because their level is the higher one: a level 1 room with both
    // layers and sequences is written as 3, while a level 4 room stays at 4.
    if (!room.sequences.empty()) return std::max<int16_t>(room.level, 3);
    return room.layers.empty() ? room.level : std::max<int16_t>(room.level, 2);
}

void WriteRoom(ChunkWriter& chunk, const PackRoom& room)
{
    const std::vector<RoomBackgroundRecord> backgrounds = SlotsOf(room.backgrounds);
    const std::vector<RoomViewRecord> views = SlotsOf(room.views);
    RoomHeaderRecord header;
    header.name = room.name.c_str();
    header.caption = room.caption.c_str();
    header.width = room.width;
    header.height = room.height;
    header.speed = room.speed;
    header.persistent = room.persistent;
    header.backgroundColour = room.backgroundColour;
    header.showBackgroundColour = room.showBackgroundColour;
    header.creationCode = room.creationCode;
    // The display buffer flag is inverted: it is set when the buffer is not cleared. Going through
    // uint16_t keeps a negative level to 16 bits, where sign extension would fill the bits above
    // them.
    header.flags = (room.viewsEnabled ? ROOM_FLAG_VIEWS_ENABLED : 0u) |
                   (room.clearWindowBeforeViews ? ROOM_FLAG_CLEAR_WINDOW_BEFORE_VIEWS : 0u) |
                   (room.clearDisplayBuffer ? 0u : ROOM_FLAG_KEEP_DISPLAY_BUFFER) |
                   (uint32_t(uint16_t(RecordLevel(room))) << ROOM_FLAG_LEVEL_SHIFT);
    // Taken before the header goes in, so nothing may be written to the chunk between this line
    // and the header.
    const size_t backgroundsAt = chunk.Size() + ROOM_RECORD_SIZE;
    const size_t viewsAt = backgroundsAt + ListSize(backgrounds);
    const size_t instancesAt = viewsAt + ListSize(views);
    const size_t tilesAt = instancesAt + ListSize(room.instances);
    header.backgrounds.value = uint32_t(backgroundsAt);
    header.views.value = uint32_t(viewsAt);
    header.instances.value = uint32_t(instancesAt);
    header.tiles.value = uint32_t(tilesAt);
    header.physicsWorld = room.physicsWorld;
    header.gravityX = room.gravityX;
    header.gravityY = room.gravityY;
    header.pixelsToMetres = room.pixelsToMetres;
    Layout_Write(chunk, header);
    RoomLayerListsRecord lists;
    const size_t layersAt = tilesAt + ListSize(room.tiles);
    // The layer list follows the tiles and the sequence list follows the layers. In a room without
    // layers the sequences start where the layers would have.
    if (!room.layers.empty()) lists.layers.value = uint32_t(layersAt);
    if (!room.sequences.empty())
        lists.sequences.value = uint32_t(layersAt + (room.layers.empty() ? 0 : Pack_LayerListSize(room.layers)));
    Layout_Write(chunk, lists);
    // The order of these writes is the order in which the offsets above were added up.
    WriteList(chunk, backgrounds);
    WriteList(chunk, views);
    WriteList(chunk, room.instances);
    WriteList(chunk, room.tiles);
    if (!room.layers.empty()) Pack_WriteLayerList(chunk, room.layers);
    if (!room.sequences.empty()) {
        chunk.I32(int32_t(room.sequences.size()));
        for (int32_t index : room.sequences) chunk.I32(index);
    }
}

} // namespace

void Pack_WriteRooms(DataFileWriter& file, const std::vector<PackRoom>& rooms)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_ROOM);
    std::vector<std::optional<size_t>> sizes;
    for (const PackRoom& room : rooms)
        sizes.push_back(room.present ? std::optional<size_t>(RoomSize(room)) : std::nullopt);
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackRoom& room : rooms)
        if (room.present) WriteRoom(chunk, room);
}

bool Pack_InstanceIdCounter(std::optional<uint32_t> given, uint32_t base, const std::vector<PackRoom>& rooms,
                            uint32_t* counter, std::string* error)
{
    // 64 bits hold the whole uint32_t range, so the comparison below does not depend on the sign
    // of a 32-bit type.
    int64_t largest = given ? int64_t(*given) : int64_t(base);
    const PackRoom* holder = nullptr; // of the largest id past the given counter
    for (const PackRoom& room : rooms) {
        if (!room.present) continue;
        for (const RoomInstanceRecord& instance : room.instances) {
            // An id equal to the counter passes: with 500 given, a placed 500 is accepted and a
            // 501 is not. As largest rises with each hit, holder ends as the room of the highest
            // id, which is the one the message names.
            if (instance.id <= largest) continue;
            largest = instance.id;
            holder = &room;
        }
    }
    if (given && holder != nullptr) {
        *error = std::to_string(*given) + " is below the id " + std::to_string(largest) +
                 " of an instance placed in room \"" + holder->name +
                 "\": new instances would take the ids of placed ones (give at least " + std::to_string(largest) +
                 ", or leave it out)";
        // *counter is left untouched on failure.
        return false;
    }
    *counter = uint32_t(largest);
    return true;
}
