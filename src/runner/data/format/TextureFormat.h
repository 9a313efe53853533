#pragma once
// The texture chunks: TXTR (the texture pages), TPAG (the page entries that place one image on
// a page), EMBI (named embedded images) and TGIN (the texture groups).
//
// Each of TXTR, TPAG and TGIN is an offset table of its records. TXTR's record says where the
// page data lie (an absolute offset, 0 for a page kept in a file of its own beside the data
// file); the data begin with their form's magic: "RAW ", a PNG file, "fioq" or "2zoq". A TPAG
// entry's page is a TXTR index in the file. EMBI starts with its version (1) and lists
// {name, entry} pairs. TGIN starts with its version (at most 1); a group's lists are each a u32
// count and that many i32 values. The loader reads TGIN before TXTR and TPAG before TXTR, since
// the TXTR reader turns both groups' page lists and the entries' pages into page ids.

#include "runner/data/format/Layout.h"

#include <string_view>

// TXTR record flags: the page may be reduced by the texture scale when decoded.
constexpr uint32_t TEXTURE_PAGE_SCALABLE = 0x1;

struct TexturePageRecord {
    uint32_t flags = 0;
    uint32_t mips = 0;
    uint32_t length = 0;
    // Only the low 16 bits are read; used for pages whose data are not in the file.
    uint32_t width = 0;
    uint32_t height = 0;
    // The number in the group's page file names.
    uint32_t fileIndex = 0;
    FileOffset data;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.flags);
        visit(r.mips);
        visit(r.length);
        visit(r.width);
        visit(r.height);
        visit(r.fileIndex);
        visit(r.data);
    }
};

// One image on a page (every field signed 16-bit). The source rectangle is where the cropped
// image lies on the page, in texels; target x and y where the cropped rectangle starts inside
// the original image; the crop size is the cropped rectangle in image pixels (the source size
// unless the page was built at a reduced scale); the original size that of the whole image.
struct TexturePageEntry {
    int16_t sourceX = 0;
    int16_t sourceY = 0;
    int16_t sourceWidth = 0;
    int16_t sourceHeight = 0;
    int16_t targetX = 0;
    int16_t targetY = 0;
    int16_t cropWidth = 0;
    int16_t cropHeight = 0;
    int16_t originalWidth = 0;
    int16_t originalHeight = 0;
    // In the file the TXTR index of the page; in memory its page id.
    int16_t page = 0;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.sourceX);
        visit(r.sourceY);
        visit(r.sourceWidth);
        visit(r.sourceHeight);
        visit(r.targetX);
        visit(r.targetY);
        visit(r.cropWidth);
        visit(r.cropHeight);
        visit(r.originalWidth);
        visit(r.originalHeight);
        visit(r.page);
    }
};

constexpr uint32_t EMBEDDED_IMAGE_VERSION = 1;

struct EmbeddedImageRecord {
    const char* name = nullptr;
    FileOffset entry; // a TPAG entry; 0 for none

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.entry);
    }
};

constexpr uint32_t TEXTURE_GROUP_VERSION = 1;
// Load types: the pages are in the data file, or in files of their own beside it.
constexpr uint32_t TEXTURE_GROUP_IN_FILE = 0;
constexpr uint32_t TEXTURE_GROUP_EXTERNAL = 1;
// Groups whose names begin so belong to the runner: drawing loads their pages even in explicit
// mode, and the group-info panel hides them.
constexpr std::string_view TEXTURE_GROUP_INTERNAL_PREFIX = "__PT__";

struct TextureGroupRecord {
    const char* name = nullptr;
    const char* directory = nullptr;
    const char* extension = nullptr;
    uint32_t loadType = TEXTURE_GROUP_IN_FILE;
    // Each a list: u32 count, then count i32 (TXTR indices, sprite, skeleton-sprite, font and
    // tileset indices).
    FileOffset pages;
    FileOffset sprites;
    FileOffset skeletonSprites;
    FileOffset fonts;
    FileOffset tilesets;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.directory);
        visit(r.extension);
        visit(r.loadType);
        visit(r.pages);
        visit(r.sprites);
        visit(r.skeletonSprites);
        visit(r.fonts);
        visit(r.tilesets);
    }
};

// The page-data forms' magics.
constexpr char PAGE_MAGIC_RAW[] = "RAW ";
constexpr char PAGE_MAGIC_QOI[] = "fioq";
constexpr char PAGE_MAGIC_QOI_PACKED[] = "2zoq";
constexpr uint8_t PAGE_MAGIC_PNG[4] = {0x89, 'P', 'N', 'G'};
// "RAW " pages: magic, u32 width, u32 height, u32 pixel format, the pixels from here.
constexpr uint32_t PAGE_RAW_HEADER_SIZE = 16;
// The raw pixel format of 16-bit 5-6-5 pixels; any other value is 32-bit RGBA.
constexpr uint32_t PAGE_RAW_FORMAT_565 = 1;
