#pragma once
// The rooms chunk (ROOM): room records with their background, view, instance and tile lists.
// Rooms are written without layers: the layer and sequence offsets are 0.

#include <cstdint>
#include <string>
#include <vector>

class DataFileWriter;

struct PackRoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0;
    int32_t y = 0;
    bool tileHorizontally = true;
    bool tileVertically = true;
    int32_t hspeed = 0;
    int32_t vspeed = 0;
    bool stretch = false;
};

struct PackRoomView {
    bool visible = false;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t viewWidth = 640;
    int32_t viewHeight = 480;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portWidth = 640;
    int32_t portHeight = 480;
    int32_t hborder = 32;
    int32_t vborder = 32;
    int32_t hspeed = -1;
    int32_t vspeed = -1;
    int32_t objectToFollow = -1;
};

struct PackRoomInstance {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = 0;
    int32_t id = 0;
    int32_t creationCode = -1; // a code index
    float xscale = 1.0f;
    float yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float rotation = 0.0f;
    int32_t preCreateCode = -1;
};

struct PackRoomTile {
    int32_t x = 0;
    int32_t y = 0;
    int32_t background = -1;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f;
    float yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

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
    // Eight entries each when left empty; any other count is written as given.
    std::vector<PackRoomBackground> backgrounds;
    std::vector<PackRoomView> views;
    std::vector<PackRoomInstance> instances;
    std::vector<PackRoomTile> tiles;
};

void Pack_WriteRooms(DataFileWriter& file, const std::vector<PackRoom>& rooms);
