#include "sprite/EmbeddedImage.h"

#include "runner/data/DataReader.h"
#include "runner/data/LayoutReader.h"
#include "sprite/TexturePageEntry.h"

#include <cstring>
#include <vector>

namespace {

std::vector<EmbeddedImage> s_images;
const EmbeddedImage* s_fallback = nullptr;

} // namespace

bool EMBI_Load(DataReader& chunk)
{
    const uint32_t version = chunk.U32();
    if (chunk.Failed()) return false;
    if (version != EMBEDDED_IMAGE_VERSION) {
        chunk.Fail("embedded images of version %u", version);
        return false;
    }
    std::vector<EmbeddedImageRecord> records;
    if (!Layout_Read(chunk, records)) return false;
    std::vector<EmbeddedImage> images(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        images[i].name = records[i].name;
        if (records[i].entry.value == 0) continue;
        images[i].entry = TPAG_EntryAt(records[i].entry.value);
        if (images[i].entry == nullptr) {
            chunk.Fail("embedded image %zu names no page entry", i);
            return false;
        }
    }
    s_images = std::move(images);
    FindFallbackTexture();
    return true;
}

EmbeddedImage* EmbeddedImage_Find(const char* name, bool bySubstring)
{
    if (name == nullptr) return nullptr;
    for (EmbeddedImage& image : s_images) {
        if (image.name == nullptr) continue;
        if (bySubstring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

int32_t EmbeddedImage_Count()
{
    return int32_t(s_images.size());
}

void FindFallbackTexture()
{
    s_fallback = EmbeddedImage_Find("fallbacktexture", true);
}

const EmbeddedImage* EmbeddedImage_Fallback()
{
    return s_fallback;
}

void EmbeddedImage_FreeAll()
{
    s_images.clear();
    s_fallback = nullptr;
}
