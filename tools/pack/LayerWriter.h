#pragma once
// A room's layer list inside the rooms chunk: layer records with their effect parameters and the
// data of their type (a background, instance ids, tiles and sprites, a tilemap's cells).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

enum PackLayerType : int32_t {
    PACK_LAYER_BACKGROUND = 1,
    PACK_LAYER_INSTANCES = 2,
    PACK_LAYER_ASSETS = 3,
    PACK_LAYER_TILEMAP = 4,
    PACK_LAYER_NONE = 5,
    PACK_LAYER_EFFECT = 6,
};

struct PackEffectParam {
    uint32_t type = 0; // 0 real, 1 colour, 2 text
    std::string name;
    std::string value;
};

struct PackLayerTile {
    int32_t x = 0, y = 0;
    int32_t sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF; // low 24 bits the blend, top byte the alpha
};

struct PackLayerSprite {
    std::string name;
    int32_t sprite = -1;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f;
    float angle = 0.0f;
};

// A sequence placed on an assets layer; its instance is made when the room starts.
struct PackLayerSequence {
    std::string name;
    int32_t sequence = -1;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float speedScale = 1.0f;
    int32_t speedType = 0;
    float headPosition = 0.0f;
    float angle = 0.0f;
};

struct PackLayer {
    bool hasName = false;
    std::string name;
    int32_t id = -1; // -1: assigned by the packer, unique over the game
    int32_t type = PACK_LAYER_NONE;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    bool effectEnabled = true;
    bool hasEffect = false;
    std::string effectType;
    std::vector<PackEffectParam> params;
    // Background.
    bool backgroundVisible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0.0f, imageSpeed = 0.0f;
    int32_t speedType = 0;
    // Instances: ids of the room's instance records.
    std::vector<int32_t> instances;
    // Assets.
    std::vector<PackLayerTile> tiles;
    std::vector<PackLayerSprite> sprites;
    std::vector<PackLayerSequence> sequences;
    // Tilemap: width x height cells, row by row.
    int32_t tileset = -1;
    int32_t width = 0, height = 0;
    std::vector<uint32_t> cells;
};

size_t Pack_LayerListSize(const std::vector<PackLayer>& layers);
// The list at the chunk's current end: count, offsets, then each record.
void Pack_WriteLayerList(ChunkWriter& chunk, const std::vector<PackLayer>& layers);
