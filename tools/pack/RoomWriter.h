#pragma once
// The rooms chunk (ROOM, laid out in RoomFormat.h): room records with their background, view,
// instance and tile lists, and from level 2 their layer list (none when a room has no layers; no
// sequence list).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LayerWriter.h"
#include "runner/data/format/RoomFormat.h"

class DataFileWriter;

struct PackRoom {
    bool present = true; // absent: offset 0, the index stays empty
    std::string name;
    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t backgroundColour = 0;
    bool showBackgroundColour = true;
    int32_t creationCode = -1; // a code index
    bool viewsEnabled = false;
    bool clearWindowBeforeViews = false;
    bool clearDisplayBuffer = true;
    int16_t level = 1; // below 2: no layer records
    bool physicsWorld = false;
    float gravityX = 0.0f;
    float gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
    // Eight unused slots each when left empty; any other count is written as given.
    std::vector<RoomBackgroundRecord> backgrounds;
    std::vector<RoomViewRecord> views;
    std::vector<RoomInstanceRecord> instances; // code fields: code indices
    // Beside instances (shorter when the last have none): each one's creation code by name ("":
    // none), for the debug side file.
    std::vector<std::string> creationCodeNames;
    std::vector<RoomTileRecord> tiles;
    // Written when not empty (the level is then at least 2).
    std::vector<PackLayer> layers;
    // The sequences the room lists, by index: written when not empty (the level is then at
    // least 3).
    std::vector<int32_t> sequences;
};

void Pack_WriteRooms(DataFileWriter& file, const std::vector<PackRoom>& rooms);

// The instance id counter the general information carries into *counter: new instances take the
// ids after it, so it must reach every id the rooms place. With none given, the largest placed id
// (at least base). False, with the reason in *error, for a given one below a placed id.
bool Pack_InstanceIdCounter(std::optional<uint32_t> given, uint32_t base, const std::vector<PackRoom>& rooms,
                            uint32_t* counter, std::string* error);
