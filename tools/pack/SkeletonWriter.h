#pragma once
// Skeleton sprites in the packer: a game folder's skeleton JSON and atlas texts, with the page
// images the atlas names, written as the skeleton block of a type 2 sprite record (texts
// scrambled, a page table of PNG pages).

#include <cstdint>
#include <string>
#include <vector>

class ChunkWriter;

struct PackSkeletonPage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> png;
};

struct PackSkeleton {
    // Files of the game folder (game.json's "skeleton": {"json", "atlas"}).
    std::string jsonFile;
    std::string atlasFile;
    // Filled by Pack_ReadSkeleton.
    std::string json;
    std::string atlas;
    std::vector<PackSkeletonPage> pages;
};

// Reads both texts and every page image the atlas names (beside the atlas file); false with the
// reason in error.
bool Pack_ReadSkeleton(const std::string& folder, PackSkeleton* skeleton, std::string* error);
// The block of SkeletonFormat.h, version 3.
void Pack_WriteSkeletonBlock(ChunkWriter& chunk, const PackSkeleton& skeleton);
// The same block as bytes of its own (tests and fuzz seeds).
std::vector<uint8_t> Pack_SkeletonBlock(const std::string& json, const std::string& atlas,
                                        const std::vector<PackSkeletonPage>& pages);
