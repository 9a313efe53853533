/*
 * Packs images onto texture pages, group by group, and writes the chunks and external files that
 * describe and hold those pages. Images are added first, embedded ones ahead of the rest, and
 * Pack_LayOutTextures then crops, places and encodes them, filling pages and entries. An image's
 * index is also the index of its entry, which is how other records refer to it. The writers work
 * out positions in advance from record sizes, so each must emit its data in exactly the order it
 * was counted. Pack_WriteTexturePageFiles puts the pages of external groups into files of their
 * own.
 */
#include "TextureWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "SpriteWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/QoiEncode.h"
#include "sprite/ReadPNG.h"
#include "sprite/WritePNG.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#pragma GCC diagnostic pop

namespace {

// Each image keeps one pixel of its own edge around it, so two images lie 2 pixels apart.
constexpr int32_t kBleed = 1;

// The default of one pixel at the corner is what CropOf returns for a fully transparent image, so
// even that image gets a place on a page and an entry.
struct Crop {
    int32_t x = 0, y = 0, width = 1, height = 1;
};

// The smallest rectangle holding every pixel that is not fully transparent; one pixel at the
// corner for an image that is transparent throughout.
Crop CropOf(const PackImage& image)
{
    // A whole image skips the cropping, so its transparent borders stay on the page too.
    if (image.whole) return Crop{0, 0, std::max(image.width, 1), std::max(image.height, 1)};
    int32_t left = image.width, top = image.height, right = -1, bottom = -1;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            if (image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4 + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // right is still -1 when no pixel had any alpha. Otherwise both edges are inclusive, hence the
    // + 1: visible columns 3 to 7 give a width of 5.
    if (right < 0) return Crop{};
    return Crop{left, top, right - left + 1, bottom - top + 1};
}

// An image on its way to a page: image indexes PackTextures::images, and x and y stay 0 until
// FillPages has a position from the packer.
struct Placed {
    size_t image;
    Crop crop;
    int32_t x = 0, y = 0; // of the padded rectangle on its page
};

// Copies the crop onto the page at (x, y) inside its padding, and repeats its edge pixels into
// the padding.
void Blit(std::vector<uint8_t>& page, int32_t pageWidth, const PackImage& image, const Placed& placed)
{
    const Crop& c = placed.crop;
    // The loops run over the padded rectangle in crop coordinates, and the clamp turns padding
    // positions into the nearest edge pixel. For a crop 4 wide, px goes from -1 to 4 and reads
    // columns 0, 0, 1, 2, 3, 3. Corners of the padding get the corner pixel in the same way.
    for (int32_t py = -kBleed; py < c.height + kBleed; ++py) {
        const int32_t sy = c.y + std::clamp(py, 0, c.height - 1);
        for (int32_t px = -kBleed; px < c.width + kBleed; ++px) {
            const int32_t sx = c.x + std::clamp(px, 0, c.width - 1);
            const size_t from = (size_t(sy) * size_t(image.width) + size_t(sx)) * 4;
            // Adding kBleed makes px = -1 land on placed.x itself, so the copy fills exactly the
            // rectangle the packer reserved.
            const size_t to = (size_t(placed.y + kBleed + py) * size_t(pageWidth) + size_t(placed.x + kBleed + px)) * 4;
            std::memcpy(&page[to], &image.rgba[from], 4);
        }
    }
}

// Encodes a page's RGBA rows in the group's format. A name other than the three tested here falls
// through to PNG. A PNG failure is thrown, and Pack_LayOutTextures turns it into its error text.
std::vector<uint8_t> EncodePage(const std::string& format, const std::vector<uint8_t>& pixels, int32_t width,
                                int32_t height)
{
    if (format == "fioq") return Qoi_Encode(pixels.data(), width, height);
    if (format == "2zoq") return Qoi_EncodePacked(pixels.data(), width, height);
    if (format == "raw") {
        std::vector<uint8_t> out(PAGE_RAW_HEADER_SIZE);
        // The first word is a placeholder that the magic overwrites; width and height follow in
        // the second and third words, then the pixels uncompressed.
        const uint32_t header[4] = {0, uint32_t(width), uint32_t(height), 0};
        std::memcpy(out.data(), header, sizeof header);
        std::memcpy(out.data(), PAGE_MAGIC_RAW, 4);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
    std::vector<uint8_t> png;
    if (!WritePNG_ToMemory(pixels.data(), width, height, &png, 9)) throw std::runtime_error("cannot encode a PNG page");
    return png;
}

// The runner lends the fallback image's page to pages still loading and samples it with their
// own coordinates, so that page must hold the fallback image alone (as the runner finds it).
bool IsFallback(const PackImage& image)
{
    return image.name.find("fallbacktexture") != std::string::npos;
}

// Lays the waiting images of a group out on as many pages as they need, each page as large as
// what lies on it.
void FillPages(PackTextures* textures, size_t groupIndex, std::vector<Placed> waiting, uint32_t* fileIndex)
{
    const PackTextureGroup& group = textures->groups[groupIndex];
    // Each pass fills one page and carries what did not fit over to the next. An empty list makes
    // no page at all.
    while (!waiting.empty()) {
        std::vector<stbrp_rect> rects(waiting.size());
        // The packer sees the padded size, so a crop of 30 x 20 asks for 32 x 22. The id is the
        // position in waiting, which leads back to the image whatever order the rectangles come
        // back in.
        for (size_t i = 0; i < waiting.size(); ++i)
            rects[i] = stbrp_rect{int(i), waiting[i].crop.width + 2 * kBleed, waiting[i].crop.height + 2 * kBleed, 0, 0,
                                  0};
        // One node per pixel of page width lets the packer work at full horizontal precision; with
        // fewer it may round widths up or run out of nodes.
        std::vector<stbrp_node> nodes(size_t(group.pageSize));
        stbrp_context context;
        stbrp_init_target(&context, group.pageSize, group.pageSize, nodes.data(), int(nodes.size()));
        stbrp_pack_rects(&context, rects.data(), int(rects.size()));
        std::vector<Placed> onPage, left;
        int32_t width = 1, height = 1;
        for (const stbrp_rect& rect : rects) {
            Placed placed = waiting[size_t(rect.id)];
            if (!rect.was_packed) {
                left.push_back(placed);
                continue;
            }
            placed.x = rect.x;
            placed.y = rect.y;
            width = std::max(width, rect.x + rect.w);
            height = std::max(height, rect.y + rect.h);
            onPage.push_back(placed);
        }
        // A pass that places nothing would leave waiting unchanged and loop forever. PackGroup has
        // already refused images larger than the page, so this guards the loop's progress.
        if (onPage.empty()) throw std::runtime_error("the rectangle packer placed nothing on an empty page");
        // In the images' own order, so nothing depends on the order the packer returned them in.
        std::sort(onPage.begin(), onPage.end(), [](const Placed& a, const Placed& b) { return a.image < b.image; });
        std::sort(left.begin(), left.end(), [](const Placed& a, const Placed& b) { return a.image < b.image; });
        // The page is trimmed to the furthest right and bottom edges in use, so a lone 30 x 20
        // crop makes a 32 x 22 page. Gaps between images stay fully transparent.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
        // Taken before the page is appended, so it is the index that page will have. The page list
        // is shared by all groups, unlike fileIndex.
        const int16_t txtrIndex = int16_t(textures->pages.size());
        for (const Placed& placed : onPage) {
            const PackImage& image = textures->images[placed.image];
            Blit(pixels, width, image, placed);
            const Crop& c = placed.crop;
            // The entry points past the padding and records where the crop sat in the full image.
            // A 64 x 64 image cropped to 20 x 8 at (10, 12) and placed at (0, 0) gives source 1,
            // 1, 20, 8, target 10, 12, 20, 8 and full size 64, 64.
            textures->entries[placed.image] = TexturePageEntry{int16_t(placed.x + kBleed),
                                                               int16_t(placed.y + kBleed),
                                                               int16_t(c.width),
                                                               int16_t(c.height),
                                                               int16_t(c.x),
                                                               int16_t(c.y),
                                                               int16_t(c.width),
                                                               int16_t(c.height),
                                                               int16_t(image.width),
                                                               int16_t(image.height),
                                                               txtrIndex};
        }
        PackPage page{groupIndex, (*fileIndex)++, width, height, EncodePage(group.pageFormat, pixels, width, height)};
        textures->pages.push_back(std::move(page));
        waiting = std::move(left);
    }
}

// Packs one group's images onto as many pages as they need, a fallback image on a page of its own.
bool PackGroup(PackTextures* textures, size_t groupIndex, std::string* error)
{
    const PackTextureGroup& group = textures->groups[groupIndex];
    std::vector<Placed> shared, alone;
    for (size_t i = 0; i < textures->images.size(); ++i) {
        const PackImage& image = textures->images[i];
        if (image.group != group.name) continue;
        Placed placed{i, CropOf(image)};
        // The padding counts against the page: with a page size of 2048 the largest crop is 2046 a
        // side. Testing here gives an error that names the image, before any page of this group is
        // built.
        if (placed.crop.width + 2 * kBleed > group.pageSize || placed.crop.height + 2 * kBleed > group.pageSize) {
            *error = "image \"" + image.name + "\" (" + std::to_string(placed.crop.width) + " x " +
                     std::to_string(placed.crop.height) +
                     " after cropping) does not fit on a page of texture group \"" + group.name + "\" (" +
                     std::to_string(group.pageSize) + " pixels a side)";
            return false;
        }
        (IsFallback(image) ? alone : shared).push_back(placed);
    }
    // File numbers restart at 0 in each group, and fallback pages take the first ones. Each
    // fallback image goes through FillPages by itself, so nothing can share its page.
    uint32_t fileIndex = 0;
    for (const Placed& placed : alone) FillPages(textures, groupIndex, {placed}, &fileIndex);
    FillPages(textures, groupIndex, std::move(shared), &fileIndex);
    return true;
}

// The group's page folder with '/' between folders: the runner takes a backslash as one too.
std::string DirectoryOf(const PackTextureGroup& group)
{
    std::string directory = group.directory;
    std::replace(directory.begin(), directory.end(), '\\', '/');
    return directory;
}

// A page file's folder stays below the data file's folder and its extension names no folder.
bool CheckPageFileName(const PackTextureGroup& group, std::string* error)
{
    // Normalising folds inner steps before the test: "a/../b" becomes "b" and passes, while
    // "a/../../b" becomes "../b" and is refused. Backslashes are converted first so that they
    // count as separators here. An empty directory is accepted and means the output folder itself.
    const std::filesystem::path folder = std::filesystem::path(DirectoryOf(group)).lexically_normal();
    if (folder.is_absolute() || (!folder.empty() && *folder.begin() == "..")) {
        *error = "texture group \"" + group.name + "\": the directory \"" + group.directory +
                 "\" must stay inside the game's folder";
        return false;
    }
    if (group.extension.find_first_of("/\\") != std::string::npos) {
        *error = "texture group \"" + group.name + "\": the extension \"" + group.extension + "\" holds a separator";
        return false;
    }
    return true;
}

// A given extension is used as it stands, so it must bring its own dot; an empty one becomes the
// format name, as in ".raw".
std::string ExtensionOf(const PackTextureGroup& group)
{
    return group.extension.empty() ? "." + group.pageFormat : group.extension;
}

// TPAG positions: the count, the offset table, then the entries back to back.
size_t EntryPosition(size_t count, size_t index)
{
    // Counted from the start of the chunk. With 3 entries, the entry at index 2 starts at 4 + 12
    // plus two entry sizes. WriteEntries must keep this layout, because other chunks store offsets
    // computed here.
    return 4 + 4 * count + Layout_Size<TexturePageEntry>() * index;
}

void WriteGroups(DataFileWriter& file, const PackTextures& textures, const std::vector<PackGroupContents>& contents)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_TGIN);
    const size_t count = textures.groups.size();
    const size_t recordSize = Layout_Size<TextureGroupRecord>();
    chunk.U32(TEXTURE_GROUP_VERSION);
    chunk.U32(uint32_t(count));
    // The version and the count take 8 bytes and the offset table 4 a group, so with two groups
    // the records start at 16.
    const size_t recordsAt = 8 + 4 * count;
    for (size_t i = 0; i < count; ++i) chunk.OffsetOfHere(recordsAt + recordSize * i);
    // The lists follow the records: the page list (TXTR indices), the sprites, the skeleton sprites
    // (whose atlas pages come with their sprite records), the fonts and the tile sets.
    size_t listAt = recordsAt + recordSize * count;
    std::vector<std::array<std::vector<int32_t>, 5>> lists(count);
    for (size_t p = 0; p < textures.pages.size(); ++p) lists[textures.pages[p].group][0].push_back(int32_t(p));
    // Contents are used when there is one per group. Otherwise these four lists stay empty, but
    // each is still written with its count, since the records point at them.
    if (contents.size() == count) {
        for (size_t i = 0; i < count; ++i) {
            lists[i][1] = contents[i].sprites;
            lists[i][2] = contents[i].skeletonSprites;
            lists[i][3] = contents[i].fonts;
            lists[i][4] = contents[i].tilesets;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const PackTextureGroup& group = textures.groups[i];
        const std::string extension = ExtensionOf(group);
        TextureGroupRecord record;
        record.name = group.name.c_str();
        record.directory = group.directory.c_str();
        record.extension = extension.c_str();
        record.loadType = group.external ? TEXTURE_GROUP_EXTERNAL : TEXTURE_GROUP_IN_FILE;
        // The order here must match the list numbers filled above, because offset l is given the
        // position of list l.
        FileOffset* offsets[5] = {&record.pages, &record.sprites, &record.skeletonSprites, &record.fonts,
                                  &record.tilesets};
        for (int l = 0; l < 5; ++l) {
            offsets[l]->value = uint32_t(listAt);
            // A list is a count followed by 4 bytes an item, so three items move the next list on
            // by 16 bytes.
            listAt += 4 + 4 * lists[i][size_t(l)].size();
        }
        Layout_Write(chunk, record);
    }
    // Same nesting as the loop that assigned the positions; another order would leave the records
    // pointing at the wrong lists.
    for (size_t i = 0; i < count; ++i)
        for (const std::vector<int32_t>& list : lists[i]) Layout_Write(chunk, list);
}

void WriteEntries(DataFileWriter& file, const PackTextures& textures)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_TPAG);
    Layout_WriteOffsetTable(
        chunk, std::vector<std::optional<size_t>>(textures.entries.size(), Layout_Size<TexturePageEntry>()));
    for (const TexturePageEntry& entry : textures.entries) Layout_Write(chunk, entry);
}

// Writes a name and an entry offset for each embedded image. The position in embedded doubles as
// the image index, so Pack_ReadEmbeddedImages has to run before any other image is added.
void WriteEmbedded(DataFileWriter& file, const PackTextures& textures)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_EMBI);
    chunk.U32(EMBEDDED_IMAGE_VERSION);
    std::vector<EmbeddedImageRecord> records;
    // Embedded images are the first images, in their order.
    for (size_t i = 0; i < textures.embedded.size(); ++i)
        records.push_back({textures.embedded[i].name.c_str(), Pack_TexturePageEntryOffset(textures, i)});
    Layout_Write(chunk, records);
}

void WritePages(DataFileWriter& file, const PackTextures& textures)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_TXTR);
    const size_t count = textures.pages.size();
    const size_t recordSize = Layout_Size<TexturePageRecord>();
    Layout_WriteOffsetTable(chunk, std::vector<std::optional<size_t>>(count, recordSize));
    // Page data begins after the count, the offset table and all the records, and lies back to
    // back. With internal pages of 100 and 50 bytes, the second starts 100 bytes after the first.
    size_t dataAt = 4 + (4 + recordSize) * count;
    for (const PackPage& page : textures.pages) {
        const PackTextureGroup& group = textures.groups[page.group];
        TexturePageRecord record{group.scalable ? TEXTURE_PAGE_SCALABLE : 0u,
                                 group.mips,
                                 uint32_t(page.data.size()),
                                 uint32_t(page.width),
                                 uint32_t(page.height),
                                 page.fileIndex,
                                 FileOffset{}};
        // An external page keeps the default offset and takes no room in the chunk, though its
        // record still gives the encoded size. The loop that writes the bytes must skip the same
        // pages.
        if (!group.external) {
            record.data.value = uint32_t(dataAt);
            dataAt += page.data.size();
        }
        Layout_Write(chunk, record);
    }
    for (const PackPage& page : textures.pages)
        if (!textures.groups[page.group].external) chunk.Bytes(page.data.data(), page.data.size());
}

} // namespace

void Pack_DefaultTextureGroups(PackTextures* textures)
{
    if (!textures->groups.empty()) return;
    PackTextureGroup group;
    group.name = "default";
    textures->groups.push_back(group);
}

// Appends an image and returns its index. Layout leaves the image order alone, so the index stays
// usable for entries and offsets afterwards.
size_t Pack_AddImage(PackTextures* textures, std::string name, std::string group, int32_t width, int32_t height,
                     std::vector<uint8_t> rgba)
{
    textures->images.push_back(PackImage{std::move(name), std::move(group), width, height, std::move(rgba)});
    return textures->images.size() - 1;
}

bool Pack_ReadEmbeddedImages(const std::string& folder, PackTextures* textures, std::string* error)
{
    for (size_t i = 0; i < textures->embedded.size(); ++i) {
        const PackEmbeddedImage& embedded = textures->embedded[i];
        const std::string where = "embeddedImages[" + std::to_string(i) + "].file";
        int32_t width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // The reader's message is prefixed with the place in the description, such as
        // embeddedImages[2].file. Images read before a failure stay in the list.
        if (!Pack_ReadPNGFile(folder, embedded.file, &width, &height, &rgba, error)) {
            *error = where + ": " + *error;
            return false;
        }
        Pack_AddImage(textures, embedded.name, embedded.group, width, height, std::move(rgba));
    }
    return true;
}

bool Pack_LayOutTextures(PackTextures* textures, std::string* error)
{
    // Without images no default group is made, so a game with neither images nor groups ends with
    // an empty group list, and Pack_WriteTextures writes no texture chunks.
    if (!textures->images.empty()) Pack_DefaultTextureGroups(textures);
    // PackGroup picks images by group name and passes over the others, so an image with an unknown
    // group would silently keep an empty entry.
    for (const PackImage& image : textures->images) {
        bool known = false;
        for (const PackTextureGroup& group : textures->groups) known = known || group.name == image.group;
        if (!known) {
            *error = "image \"" + image.name + "\" names the texture group \"" + image.group +
                     "\", which does not exist";
            return false;
        }
    }
    for (const PackTextureGroup& group : textures->groups)
        if (!CheckPageFileName(group, error)) return false;
    // Starting from empty pages and fresh entries lets the layout be run again after images
    // change. On failure, pages already built remain.
    textures->pages.clear();
    textures->entries.assign(textures->images.size(), TexturePageEntry{});
    try {
        for (size_t g = 0; g < textures->groups.size(); ++g)
            if (!PackGroup(textures, g, error)) return false;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
    return true;
}

// Depends on the number of images alone, not on where they were placed. It can be called before
// the layout, but adding an image afterwards moves each entry and makes earlier results wrong.
FileOffset Pack_TexturePageEntryOffset(const PackTextures& textures, size_t image)
{
    return FileOffset{uint32_t(EntryPosition(textures.images.size(), image)), CHUNK_TPAG};
}

// Goes from the image's entry to its page and returns that page's group index. Needs a successful
// Pack_LayOutTextures first, since the pages do not exist before it.
size_t Pack_ImageGroup(const PackTextures& textures, size_t image)
{
    return textures.pages[size_t(textures.entries[image].page)].group;
}

void Pack_WriteTextures(DataFileWriter& file, const PackTextures& textures,
                        const std::vector<PackGroupContents>& contents)
{
    if (textures.groups.empty()) return;
    WriteGroups(file, textures, contents);
    WriteEntries(file, textures);
    WriteEmbedded(file, textures);
    WritePages(file, textures);
}

std::string Pack_TexturePageFileName(const PackTextureGroup& group, uint32_t fileIndex)
{
    // Group "default", file 0 and the extension ".raw" give "default_0.raw". The number is the
    // page's fileIndex within its group, not its index in the page list.
    return group.name + "_" + std::to_string(fileIndex) + ExtensionOf(group);
}

bool Pack_WriteTexturePageFiles(const PackTextures& textures, const std::string& outputFolder, std::string* error)
{
    for (const PackPage& page : textures.pages) {
        const PackTextureGroup& group = textures.groups[page.group];
        if (!group.external) continue;
        const std::filesystem::path folder = std::filesystem::path(outputFolder) / DirectoryOf(group);
        const std::filesystem::path path = folder / Pack_TexturePageFileName(group, page.fileIndex);
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(page.data.data()), std::streamsize(page.data.size()));
        // Tested once for all steps: failure holds a folder that could not be made, and the flush
        // fails if opening or writing did. Files written for earlier pages are left in place.
        if (failure || !file.flush()) {
            *error = "cannot write the texture page " + path.string();
            return false;
        }
    }
    return true;
}
