#include "sprite/TexturePage.h"

#include "gfx/Texture.h"
#include "sprite/Image.h"
#include "sprite/Qoi.h"
#include "sprite/ReadPNG.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

std::vector<std::unique_ptr<TexturePage>> s_pages;
bool s_surfaceDepth = true;

// Size, texel sizes and texture size from the texture made.
void TakeTexture(int32_t id, Texture* texture, uint32_t width, uint32_t height)
{
    TexturePage& page = *s_pages[size_t(id)];
    page.texture = texture;
    page.width = uint16_t(width);
    page.height = uint16_t(height);
    page.textureWidth = uint16_t(texture->width);
    page.textureHeight = uint16_t(texture->height);
    page.texelWidth = texture->width > 0 ? 1.0f / float(texture->width) : 1.0f;
    page.texelHeight = texture->height > 0 ? 1.0f / float(texture->height) : 1.0f;
    page.inUse = 1;
    page.substituted = 0;
    texture->id = id;
}

} // namespace

int TexturePage_Alloc()
{
    for (size_t i = 0; i < s_pages.size(); ++i) {
        if (!s_pages[i]->inUse) {
            *s_pages[i] = TexturePage{};
            return int(i);
        }
    }
    s_pages.push_back(std::make_unique<TexturePage>());
    return int(s_pages.size()) - 1;
}

int TexturePage_CreateRenderTarget(uint32_t width, uint32_t height, bool renderTarget, int32_t format)
{
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    uint32_t flags = renderTarget ? kTextureCreateRenderTarget | (s_surfaceDepth ? kTextureCreateDepth : 0) : 0;
    uint32_t textureFormat = format == 1 ? 12 : format == 2 ? 13 : 6;
    Texture* texture = GR_Texture_Create(int32_t(width), int32_t(height), 0, flags, textureFormat);
    int id = TexturePage_Alloc();
    TakeTexture(id, texture, width, height);
    return id;
}

int TexturePage_CreateFromRGBA(uint32_t width, uint32_t height, const uint8_t* pixels)
{
    if (!pixels || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return -1;
    Texture* texture = GR_Texture_CreateFromRGBA(pixels, int32_t(width), int32_t(height), nullptr);
    int id = TexturePage_Alloc();
    TakeTexture(id, texture, width, height);
    return id;
}

TexturePage* TexturePage_GetIfUsed(int32_t id)
{
    if (id < 0 || size_t(id) >= s_pages.size() || !s_pages[size_t(id)]->inUse) return nullptr;
    return s_pages[size_t(id)].get();
}

Texture* TexturePage_GetTexture(int32_t id)
{
    TexturePage* page = TexturePage_GetIfUsed(id);
    return page && !page->substituted ? page->texture : nullptr;
}

void TexturePage_Free(int32_t id)
{
    if (id < 0 || size_t(id) >= s_pages.size()) return;
    TexturePage& page = *s_pages[size_t(id)];
    if (page.texture && !page.substituted) {
        GR_Texture_Free(page.texture);
        page.texture = nullptr;
    }
    if (page.txtrIndex == -1) page.inUse = 0;
}

void TexturePage_FreeAll()
{
    for (size_t i = 0; i < s_pages.size(); ++i) TexturePage_Free(int32_t(i));
    s_pages.clear();
}

void TexturePage_FreeTable()
{
    s_pages.clear();
}

int32_t TexturePage_Count()
{
    return int32_t(s_pages.size());
}

void Texture_FlushAll(bool all)
{
    for (Texture* texture = GR_Texture_First(); texture; texture = texture->next)
        if (all || !(texture->flags & kTextureKeepOverFlush)) GR_Texture_Release(texture);
}

void TexturePage_SetSurfaceDepth(bool enabled)
{
    s_surfaceDepth = enabled;
}

bool TexturePage_GetSurfaceDepth()
{
    return s_surfaceDepth;
}

bool TexturePage_DataSize(const uint8_t* data, uint32_t size, int* width, int* height)
{
    if (!data || size < 4) return false;
    static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (std::memcmp(data, kPng, 4) == 0) return ReadPNG_GetSize(data, size, width, height);
    return Qoi_GetSize(data, size, width, height);
}

bool TexturePage_DecodeData(const uint8_t* data, uint32_t size, bool allowScaling, std::vector<uint8_t>* pixels, int* width,
                            int* height)
{
    if (!data || size < 4) return false;
    static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    if (std::memcmp(data, kPng, 4) == 0) {
        const uint8_t* decoded = ReadPNG_Decode(data, size, width, height, allowScaling);
        if (!decoded || *width <= 0 || *height <= 0) return false;
        pixels->assign(decoded, decoded + size_t(*width) * size_t(*height) * 4);
        return true;
    }
    uint8_t* decoded = DecodeQoiTexture(data, size, width, height);
    if (!decoded) return false;
    if (allowScaling) Image_ApplyScale(decoded, width, height, Image_GetGlobalTextureScale());
    pixels->assign(decoded, decoded + size_t(*width) * size_t(*height) * 4);
    ImageData_Free(decoded);
    return true;
}
