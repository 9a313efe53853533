#pragma once
// Texture: the runner's picture object (a CPU pixel store or encoded page data, and lazily the
// device objects made from it), the eight pixel-shader texture stages and the white texture
// that stands in for "no texture".
//
// The device side is made on first use and made again whenever it is stale: after a device
// reset (its generation differs from the device's) or when the wanted mip mode no longer
// matches the chain that was built. Page data stays with the texture, so a rebuild decodes it
// again. Every texture is on one list, newest first, from creation until GR_Texture_Free.

#include "core/Hook.h"
#include "platform/GpuTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// Texture flags.
constexpr uint32_t kTextureKeepFullSize = 0x2;
constexpr uint32_t kTextureWantsMips = 0x10;
constexpr uint32_t kTextureDeviceMade = 0x80;
constexpr uint32_t kTextureKeepOverFlush = 0x100;
constexpr uint32_t kTextureHasDepth = 0x200;

// Creation flags of GR_Texture_Create.
constexpr uint32_t kTextureCreateRenderTarget = 2;
constexpr uint32_t kTextureCreateDepth = 4;
constexpr uint32_t kTextureCreateWantsMips = 32;
constexpr uint32_t kTextureCreateKeepOverFlush = 64;

// Record flags of the device side.
constexpr uint32_t kTextureRecordMsaaNewer = 1;
constexpr uint32_t kTextureRecordMultisampled = 2;
constexpr uint32_t kTextureRecordMipsPossible = 4;
constexpr uint32_t kTextureRecordMipsMade = 8;

// The largest side SetupD3DTexture makes, whatever the device allows.
constexpr int kTextureMaxDimension = 16384;

struct D3DTextureRecord {
    GpuTexture2DDesc desc;
    GpuTextureHandle texture;
    GpuShaderResourceViewHandle view;
    GpuTextureHandle msaaTexture;
    GpuRenderTargetViewHandle targetView;
    GpuTextureHandle depthTexture;
    GpuDepthStencilViewHandle depthView;
    uint32_t generation = 0;
    uint32_t flags = 0;
};

struct Texture {
    uint32_t format = 0; // the runner's texture format (6 RGBA, 11 5-6-5, ...)
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 0; // 0: none; otherwise the chain stops at mipCount + 1 levels
    int32_t id = -1;      // the page that owns it
    uint32_t flags = 0;
    std::unique_ptr<D3DTextureRecord> record;
    uint32_t spare = 0;
    // width x height x 4 bytes of RGBA plus 16; empty for render targets and page textures.
    std::vector<uint8_t> pixels;
    // Encoded page data; owned (freed with the memory manager) only when ownsPageData is set.
    const uint8_t* pageData = nullptr;
    uint32_t pageDataSize = 0;
    bool ownsPageData = false;
    Texture* next = nullptr;
};

// What a texture made from page data or pixels tells the page that holds it.
struct TexturePageDescription {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t mips = 0;
    uint32_t format = 0;
};

// What textures and surfaces need of the texture pages and image decoders above them.
struct TextureServices {
    // The page forms the image decoders read (PNG, "fioq", "2zoq"): the size from the header,
    // false when it cannot be read; and the pixels as RGBA rows, halved by the texture scale
    // when scaling is allowed, false when decoding fails.
    Required<bool(const uint8_t* data, uint32_t size, int* width, int* height)> pageDataSize;
    Required<bool(const uint8_t* data, uint32_t size, bool allowScaling, std::vector<uint8_t>* pixels, int* width,
                  int* height)>
        pageDataDecode;
    // The page table: a render-target (or plain) page of a size and its id, or -1; the texture
    // of a page (null when absent or borrowed). Pages are freed through GR_Services().
    Required<int(int width, int height, bool renderTarget)> texturePageCreateRenderTarget;
    Required<Texture*(int page)> texturePageGetTexture;
    // Told whenever a texture's device objects are made or released (texture groups).
    Optional<void(int page)> texturePageUpdateGroupStatus;
    // The texture-debug lines of the asset built-ins.
    Optional<void(Texture* texture)> textureDebugLogUnpacked;
    Optional<void(Texture* texture)> textureDebugLogFlushed;
    // Draws a whole texture as a quad with corners and texture coordinates, as the textured-quad
    // primitives do: (texture, x1, y1, x2, y2, x3, y3, x4, y4, uL, vT, uR, vB, c1, c2, c3, c4).
    Required<bool(Texture* texture, const float corners[8], const float uv[4], const uint32_t colours[4])>
        textureEmitQuad;

    TWL_HOOK_FIELDS(pageDataSize, pageDataDecode, texturePageCreateRenderTarget, texturePageGetTexture,
                    texturePageUpdateGroupStatus, textureDebugLogUnpacked, textureDebugLogFlushed, textureEmitQuad)
};
TextureServices& GR_TextureServices();

// Runner texture format to device format; Unknown for the formats nothing makes.
GpuFormat Texture_DeviceFormat(uint32_t format);
// Bytes of one upload row of that format at a width.
uint32_t Texture_RowPitch(uint32_t format, int32_t width);

// A zero width or height gives an empty texture with only its format set.
Texture* GR_Texture_Create(int32_t width, int32_t height, int32_t mips, uint32_t flags, uint32_t format);
// A format 6 texture filled from RGBA pixels; the description (may be null) gets its size.
Texture* GR_Texture_CreateFromRGBA(const uint8_t* pixels, int32_t width, int32_t height,
                                   TexturePageDescription* description);
// Keeps a pointer to the page data; nothing is decoded until the device side is built. Null
// for data of no known form.
Texture* GR_Texture_CreateFromData(const uint8_t* data, uint32_t size, TexturePageDescription* description,
                                   uint32_t format, bool scalable);
// Copies pixels into the store (repeating the last column and row into the next ones when the
// image is smaller) and uploads the whole store when the device side exists.
bool GR_Texture_CopyPixels(Texture* texture, int32_t width, int32_t height, const uint8_t* pixels);
bool GR_Texture_UpdateRect(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

// Mip modes: 0 none, 1 a chain, 2 a chain for textures that want one, -1 keep what exists.
void SetupD3DTexture(Texture* texture, int mipMode, const uint8_t* data, int32_t width, int32_t height);
void GR_Texture_EnsureGPU(Texture* texture, bool resolve, int mipMode, const uint8_t* data = nullptr, int32_t width = 0,
                          int32_t height = 0);
// EnsureGPU with resolve and stage 0's committed mip setting; true when the device side exists.
bool GR_Texture_Prepare(Texture* texture);
bool GR_Texture_PrepareWithData(Texture* texture, const uint8_t* pixels, int32_t width, int32_t height);
void GR_Texture_ReleaseGPU(Texture* texture);
// Forgets the texture in the batch and the render-target stack, then releases its device side.
void GR_Texture_Release(Texture* texture);
// Refused (runtime error) while the texture is a colour target on the stack.
void GR_Texture_Free(Texture* texture);
void GR_Texture_Preload(Texture* texture);
void GR_Texture_SetPriority(Texture* texture, int priority);
// The newest texture; follow next for the rest.
Texture* GR_Texture_First();

// One level of the CPU mip chain: a box filter over 32-bit pixels.
void Texture_BoxFilterLevel(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination);

void GR_D3D_SetTexture(int stage, Texture* texture);
void GR_D3D_BindTexture(int stage, Texture* texture, bool forced);
Texture* GR_D3D_GetTexture(int stage);
bool GR_D3D_IsTextureBound(int stage);
// Frame start: every stage forgets its texture and gets the white texture's view.
void GR_D3D_ResetTextureStages();
// Unbinds (forced) the texture from every stage that holds it.
void GR_D3D_UnbindTextureEverywhere(Texture* texture);
Texture* GR_D3D_CreateWhiteTexture();
void GR_D3D_SetMaxTextureSize();
int32_t GR_D3D_GetMaxTextureSize();
// Texture binds since the frame began.
uint32_t GR_D3D_GetTextureBindCount();
