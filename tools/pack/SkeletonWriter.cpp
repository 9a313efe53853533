/*
 * Gathers a skeleton sprite's texts and page images, then serialises them into one block.
 * Pack_ReadSkeleton parses the atlas only to learn its page names, which arrive through the
 * NamePage hook and the shared s_pageNames pointer, and then loads and checks those images.
 * Pack_SkeletonBlock builds the bytes from the result and Pack_WriteSkeletonBlock appends them to
 * a chunk, so reading has to succeed first.
 */
#include "SkeletonWriter.h"

#include <fstream>
#include <iterator>

#include "DataFileWriter.h"
#include "SpriteWriter.h"
#include "runner/data/format/SkeletonFormat.h"
#include "skeleton/SkAtlas.h"
#include "sprite/ReadPNG.h"

namespace {

bool ReadFile(const std::string& path, std::string* out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Least significant byte first on any host: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// NamePage has no argument for a destination, so it finds the list here. It is set only around the
// SkAtlas::Read call, which means two reads must not run at once.
std::vector<std::string>* s_pageNames = nullptr;

void NamePage(SkAtlasPage* page, const std::string&)
{
    s_pageNames->push_back(page->name);
}

} // namespace

bool Pack_ReadSkeleton(const std::string& folder, PackSkeleton* skeleton, std::string* error)
{
    if (!ReadFile(folder + "/" + skeleton->jsonFile, &skeleton->json)) {
        *error = "cannot read the skeleton \"" + folder + "/" + skeleton->jsonFile + "\"";
        return false;
    }
    if (!ReadFile(folder + "/" + skeleton->atlasFile, &skeleton->atlas)) {
        *error = "cannot read the atlas \"" + folder + "/" + skeleton->atlasFile + "\"";
        return false;
    }
    std::vector<std::string> names;
    s_pageNames = &names;
    SkAtlasHooks hooks;
    hooks.createTexture = NamePage;
    std::string reason;
    const bool read = SkAtlas::Read(skeleton->atlas.data(), skeleton->atlas.size(), "", hooks, &reason) != nullptr;
    // Cleared before the result is looked at, so the failure return does not leave it pointing at
    // the local list either.
    s_pageNames = nullptr;
    if (!read) {
        *error = skeleton->atlasFile + ": " + reason;
        return false;
    }
    // The pages lie beside the atlas file.
    const size_t slash = skeleton->atlasFile.find_last_of('/');
    // The slash is kept: "hero/body.atlas" gives "hero/", and a plain "body.atlas" gives an empty
    // prefix.
    const std::string directory = slash == std::string::npos ? "" : skeleton->atlasFile.substr(0, slash + 1);
    skeleton->pages.clear();
    for (const std::string& name : names) {
        std::string bytes;
        const std::string path = folder + "/" + directory + name;
        if (!ReadFile(path, &bytes)) {
            *error = "cannot read the page \"" + path + "\" that the atlas \"" + skeleton->atlasFile + "\" names";
            return false;
        }
        PackSkeletonPage page;
        page.png.assign(bytes.begin(), bytes.end());
        int width = 0, height = 0;
        // The size is tested first because the PNG length is passed, and later stored, as 32 bits.
        if (page.png.size() > UINT32_MAX ||
            !ReadPNG_GetSize(page.png.data(), uint32_t(page.png.size()), &width, &height)) {
            *error = "the atlas page " + path + " is not a PNG image";
            return false;
        }
        // Stored as it is, a page the runner's size rule would refuse at load.
        *error = Pack_ImageSizeError("the atlas page " + path, width, height);
        // An empty string means the size is accepted, so error is also left empty after a page
        // that passes.
        if (!error->empty()) return false;
        page.width = uint32_t(width);
        page.height = uint32_t(height);
        skeleton->pages.push_back(std::move(page));
    }
    return true;
}

std::vector<uint8_t> Pack_SkeletonBlock(const std::string& json, const std::string& atlas,
                                        const std::vector<PackSkeletonPage>& pages)
{
    // Five header words, the two texts and the pages follow each other without padding. With 10
    // bytes of JSON and 6 of atlas, the pages start at 20 + 10 + 6 = 36.
    std::vector<uint8_t> out;
    PutU32(out, SKELETON_BLOCK_VERSION);
    PutU32(out, 0);
    PutU32(out, uint32_t(json.size()));
    PutU32(out, uint32_t(atlas.size()));
    PutU32(out, uint32_t(pages.size()));
    std::vector<uint8_t> text(json.begin(), json.end());
    // Scrambling works in place on a copy, so the caller's text is untouched and the length
    // already written still holds.
    SkeletonText_Scramble(text.data(), text.size());
    out.insert(out.end(), text.begin(), text.end());
    text.assign(atlas.begin(), atlas.end());
    SkeletonText_Scramble(text.data(), text.size());
    out.insert(out.end(), text.begin(), text.end());
    for (const PackSkeletonPage& page : pages) {
        PutU32(out, page.width);
        PutU32(out, page.height);
        PutU32(out, uint32_t(page.png.size()));
        out.insert(out.end(), page.png.begin(), page.png.end());
    }
    return out;
}

void Pack_WriteSkeletonBlock(ChunkWriter& chunk, const PackSkeleton& skeleton)
{
    const std::vector<uint8_t> block = Pack_SkeletonBlock(skeleton.json, skeleton.atlas, skeleton.pages);
    chunk.Bytes(block.data(), block.size());
}
