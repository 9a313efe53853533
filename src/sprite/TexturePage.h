#pragma once
// TexturePage: the page table (every picture the runner draws lies on a page, known by its
// index, the page id) and the page-data forms the texture layer decodes.
//
// For now the table holds pages made at run time only: render targets and plain textures of a
// size, and pages made from RGBA pixels. Pages from the data file, on-demand loading through
// texture groups and fallback substitution come with the texture-page chunks. A freed run-time
// page gives its id to the next page made. Entries never move.

#include <cstdint>
#include <vector>

struct Texture;

struct TexturePage {
    Texture* texture = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    float texelWidth = 1.0f;
    float texelHeight = 1.0f;
    uint16_t textureWidth = 0;
    uint16_t textureHeight = 0;
    uint32_t mipLevels = 0;
    int32_t txtrIndex = -1;
    uint32_t fileIndex = 0;
    int32_t group = -1;
    int32_t loadError = 0;
    uint8_t inUse = 0;
    uint8_t substituted = 0;
    uint8_t internal = 0;
};

// A fresh entry (the first not in use, or a new one); the creator marks it in use.
int TexturePage_Alloc();
// A page of a texture of that size in format 6: a render target, with a depth buffer unless
// surface depth buffers are disabled, or a plain texture with a pixel store. -1 when the size
// is not above 0.
int TexturePage_CreateRenderTarget(uint32_t width, uint32_t height, bool renderTarget, int32_t format);
// A page from RGBA pixels (width x height x 4 bytes); -1 for none.
int TexturePage_CreateFromRGBA(uint32_t width, uint32_t height, const uint8_t* pixels);
TexturePage* TexturePage_GetIfUsed(int32_t id);
// The page's own texture; null when absent, not in use or borrowed.
Texture* TexturePage_GetTexture(int32_t id);
void TexturePage_Free(int32_t id);
// Shutdown: every page freed and the table emptied; start-up: the table emptied.
void TexturePage_FreeAll();
void TexturePage_FreeTable();
int32_t TexturePage_Count();
// Releases the device objects of every texture (they are made again on their next use), those
// kept over a flush only when all is set. Device reset, shutdown and draw_texture_flush.
void Texture_FlushAll(bool all);
// surface_depth_disable: surfaces made later get no depth buffer.
void TexturePage_SetSurfaceDepth(bool enabled);
bool TexturePage_GetSurfaceDepth();

// The page forms the texture layer builds from (PNG, "fioq", "2zoq"): the size from the
// header, and the decoded RGBA pixels, halved by the global texture scale when allowed.
bool TexturePage_DataSize(const uint8_t* data, uint32_t size, int* width, int* height);
bool TexturePage_DecodeData(const uint8_t* data, uint32_t size, bool allowScaling, std::vector<uint8_t>* pixels, int* width,
                            int* height);
