#pragma once
// The texture chunks: the image assets of a game packed onto the pages of their texture groups,
// written as TGIN (the groups), TPAG (one entry per image), EMBI (the embedded images) and TXTR
// (the pages), and the page files of external groups.
//
// Each image is cropped to what is not transparent (the entry keeps the offset and size of the
// crop), then the images of a group are packed with stb_rect_pack onto pages of the group's size,
// 2 pixels apart, each image's edge repeated into the pixel around it so that filtering never
// picks up a neighbour. A page is as large as what lies on it. The same images always give the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/data/format/Layout.h"
#include "runner/data/format/TextureFormat.h"

class DataFileWriter;

struct PackTextureGroup {
    std::string name;
    bool external = false;
    std::string directory;
    // Defaults to "." and the page format.
    std::string extension;
    std::string pageFormat = "png"; // "fioq", "2zoq", "png" or "raw"
    int32_t pageSize = 2048;
    uint32_t mips = 0;
    bool scalable = false;
};

struct PackImage {
    std::string name;
    std::string group;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba; // width x height x 4, rows from the top
    // Placed whole, never cropped: a glyph sheet's records count from its corner.
    bool whole = false;
};

struct PackEmbeddedImage {
    std::string name;
    // The file under the game folder (a PNG file), as game.json names it.
    std::string file;
    std::string group = "default";
};

// One page as laid out: its group, the number in its file name, its size and encoded bytes.
struct PackPage {
    size_t group = 0;
    uint32_t fileIndex = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> data;
};

struct PackTextures {
    std::vector<PackTextureGroup> groups;
    std::vector<PackEmbeddedImage> embedded;
    // Every image asset; its index is its TPAG index. Embedded images first, in their order.
    std::vector<PackImage> images;
    // Filled by Pack_LayOutTextures: the pages in TXTR order, and one entry per image whose page
    // is its TXTR index.
    std::vector<PackPage> pages;
    std::vector<TexturePageEntry> entries;
};

// The "default" group alone when the description named none.
void Pack_DefaultTextureGroups(PackTextures* textures);
// Adds an image asset and answers its TPAG index.
size_t Pack_AddImage(PackTextures* textures, std::string name, std::string group, int32_t width, int32_t height,
                     std::vector<uint8_t> rgba);
// Reads every embedded image's PNG file from the folder and adds it as an image; false with the
// image and the reason in error.
bool Pack_ReadEmbeddedImages(const std::string& folder, PackTextures* textures, std::string* error);
// Crops, packs and encodes every image (an image whose name holds "fallbacktexture" alone on its
// page, since the runner stretches that page whole over pages still loading); false, naming the
// image, for one larger than its group's page or naming a group that does not exist, and naming
// the group for a directory that leaves the game's folder or an extension with a separator.
bool Pack_LayOutTextures(PackTextures* textures, std::string* error);
// Where a TPAG entry lies (for the records of other chunks that name it).
FileOffset Pack_TexturePageEntryOffset(const PackTextures& textures, size_t image);
// What a texture group holds besides its pages (asset indices, in asset order): the sprites, fonts
// and tile sets whose images lie on its pages. One per group, in group order.
struct PackGroupContents {
    std::vector<int32_t> sprites;
    // Skeleton sprites: their atlas pages (in their sprite records) join the group at load.
    std::vector<int32_t> skeletonSprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};
// The group an image was laid out in (after Pack_LayOutTextures).
size_t Pack_ImageGroup(const PackTextures& textures, size_t image);
// TGIN, TPAG, EMBI and TXTR, in that order; nothing when there are no groups. The groups' asset
// lists come from contents when it holds one entry per group, else they are empty.
void Pack_WriteTextures(DataFileWriter& file, const PackTextures& textures,
                        const std::vector<PackGroupContents>& contents = {});
// The page files of external groups, under the output folder (a backslash in a group's directory
// separates folders); false with the reason in error.
bool Pack_WriteTexturePageFiles(const PackTextures& textures, const std::string& outputFolder, std::string* error);
// The file name of an external page, as the runner builds it.
std::string Pack_TexturePageFileName(const PackTextureGroup& group, uint32_t fileIndex);
