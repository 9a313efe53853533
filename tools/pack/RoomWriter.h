#pragma once
// The rooms chunk (ROOM, laid out in RoomFormat.h): room records with their background, view,
// instance and tile lists. Rooms are written without layers: the layer and sequence offsets are 0.

#include <cstdint>
#include <string>
#include <vector>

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
    std::vector<RoomTileRecord> tiles;
};

void Pack_WriteRooms(DataFileWriter& file, const std::vector<PackRoom>& rooms);
