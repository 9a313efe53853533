#pragma once
// The asset tags chunk (TAGS, laid out in TagsFormat.h): every distinct tag once, then one entry
// per tagged asset with its key and tags. Names in game.json's "tags" are resolved to assets in
// the runner's search order.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DataFileWriter;
struct PackGame;

struct PackTaggedAsset {
    uint32_t key = 0; // kind << 24 | index
    std::vector<std::string> tags;
};

// game.json's "tags": asset name and its tags, in the order given.
using PackTagNames = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The asset of each name, searched as the runner does (objects, sprites, sounds, tile sets,
// paths, fonts, timelines, scripts, rooms, shaders, animation curves); scriptNames are the
// scripts in index order. False, with the name in error, for a name no asset holds.
bool Pack_ResolveTags(const PackGame& game, const std::vector<std::string>& scriptNames,
                      std::vector<PackTaggedAsset>* assets, std::string* error);
void Pack_WriteTags(DataFileWriter& file, const std::vector<PackTaggedAsset>& assets);
