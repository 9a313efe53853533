// Fuzz target: the texture chunks of a data file. The input is a whole "FORM" image; its TGIN,
// TPAG, EMBI and TXTR chunks go through their readers as the loader hands them over (in file
// order), then every page, entry, group and embedded image they accepted is read back: each
// entry's page, each group's status, and each page's data decoded when its header asks for a
// size worth decoding.
//
// Seeds: "-write_seeds=<folder>" writes data images with the packer's texture writer (the fuzz
// build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDataImage.h"
#include "DataFileWriter.h"
#include "FuzzSupport.h"
#include "TextureWriter.h"
#include "gfx/Texture.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/TextureGroup.h"
#include "sprite/TextureLoadManager.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

namespace {

volatile uint32_t g_sink = 0;

PackImage Image(const char* name, const char* group, int32_t width, int32_t height)
{
    PackImage image{name, group, width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(i * 37 + (i % 4 == 3 ? 255 : 0));
    return image;
}

PackTextureGroup Group(const char* name, const char* format, bool external)
{
    PackTextureGroup group;
    group.name = name;
    group.pageFormat = format;
    group.external = external;
    group.pageSize = 16;
    return group;
}

void WriteSeeds(const std::string& folder)
{
    PackTextures textures;
    textures.groups = {Group("png", "png", false), Group("fioq", "fioq", false), Group("2zoq", "2zoq", false),
                       Group("raw", "raw", false), Group("far", "png", true),    Group("__PT__own", "fioq", false)};
    textures.embedded.push_back(PackEmbeddedImage{"fallbacktexture", "", "png"});
    for (const PackTextureGroup& group : textures.groups) {
        textures.images.push_back(Image((group.name + "_a").c_str(), group.name.c_str(), 5, 4));
        textures.images.push_back(Image((group.name + "_b").c_str(), group.name.c_str(), 12, 9));
    }
    std::string error;
    if (!Pack_LayOutTextures(&textures, &error)) return;
    DataFileWriter file;
    Pack_WriteTextures(file, textures);
    Fuzz_WriteFile(folder + "/groups.dat", file.Finish());
}

// What the loader wires for the page table: page sizes and pixels come from the image decoders.
void WirePages()
{
    TextureServices& textures = GR_TextureServices();
    textures.pageDataSize = TexturePage_DataSize;
    textures.pageDataDecode = TexturePage_DecodeData;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    WirePages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const FuzzDataImage image(input, size);
    if (!image.Listed()) return 0;
    uint32_t sum = 0;
    for (const ChunkHeader& header : image.Chunks()) {
        DataReader chunk = image.Reader(header);
        bool (*reader)(DataReader&) = header.tag == Chunk_Tag(CHUNK_TGIN)   ? TGIN_Load
                                      : header.tag == Chunk_Tag(CHUNK_TPAG) ? TPAG_Load
                                      : header.tag == Chunk_Tag(CHUNK_EMBI) ? EMBI_Load
                                      : header.tag == Chunk_Tag(CHUNK_TXTR) ? TXTR_Load
                                                                            : nullptr;
        if (reader != nullptr) sum += reader(chunk) ? 1 : 0;
    }
    for (int32_t i = 0; i < TPAG_Count(); ++i) {
        const TexturePageEntry* entry = TPAG_Get(i);
        if (const TexturePage* page = TexturePage_GetIfUsed(entry->page)) sum += page->width;
        sum += uint32_t(entry->cropWidth);
    }
    for (int32_t g = 0; g < TextureGroup_Count(); ++g) {
        TextureGroup_UpdateStatus(g);
        sum += uint32_t(TextureGroup_GetStatus(g)) + uint32_t(TextureGroup_Get(g)->pages.size());
    }
    if (const EmbeddedImage* fallback = EmbeddedImage_Fallback()) sum += fallback->entry != nullptr ? 1 : 0;
    for (int32_t id = 0; id < TexturePage_Count(); ++id) {
        const TexturePage* page = TexturePage_GetIfUsed(id);
        if (page == nullptr || page->texture == nullptr || page->texture->pageData == nullptr) continue;
        const Texture& texture = *page->texture;
        if (texture.format != 6 || !Fuzz_SizeIsWorthDecoding(texture.width, texture.height)) continue;
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        if (TexturePage_DecodeData(texture.pageData, texture.pageDataSize, false, &pixels, &width, &height))
            sum += pixels.empty() ? 0 : pixels[0];
    }
    g_sink = sum;
    Textures_FreeRun();
    TexturePage_FreeAll();
    return 0;
}
