#include "gfx/Texture.h"

#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"

#include <cstring>

namespace {

Texture* s_stages[kSamplerStages] = {};
uint32_t s_maxTextureSize = 8192;

} // namespace

Texture* GR_Texture_Create(uint32_t width, uint32_t height, const void* rgba, bool renderTarget)
{
    if (width == 0 || height == 0 || width > s_maxTextureSize || height > s_maxTextureSize) return nullptr;
    auto* texture = new Texture;
    texture->width = width;
    texture->height = height;
    texture->renderTarget = renderTarget;
    if (!renderTarget) {
        texture->pixels.assign(size_t(width) * height * 4, 0);
        if (rgba) std::memcpy(texture->pixels.data(), rgba, texture->pixels.size());
    }
    return texture;
}

void GR_Texture_Free(Texture* texture)
{
    if (!texture) return;
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage)
        if (s_stages[stage] == texture) GR_D3D_SetTexture(int(stage), nullptr);
    GR_Texture_ReleaseGPU(texture);
    delete texture;
}

void GR_Texture_ReleaseGPU(Texture* texture)
{
    if (GR_D3D_Device && texture->generation == g_GraphicsDevice.generation) {
        GR_D3D_Device->Release(texture->targetView);
        GR_D3D_Device->Release(texture->view);
        GR_D3D_Device->Release(texture->texture);
    }
    texture->texture = {};
    texture->view = {};
    texture->targetView = {};
    texture->generation = 0;
}

bool GR_Texture_Prepare(Texture* texture)
{
    if (!GR_D3D_Device || !texture) return false;
    if (texture->texture && texture->generation == g_GraphicsDevice.generation) return true;
    GR_Texture_ReleaseGPU(texture);
    GpuTexture2DDesc desc;
    desc.width = texture->width;
    desc.height = texture->height;
    desc.format = GpuFormat::R8G8B8A8Unorm;
    desc.bindFlags = kGpuBindShaderResource | (texture->renderTarget ? kGpuBindRenderTarget : 0);
    GpuSubresourceData initial{texture->pixels.data(), texture->width * 4};
    GpuResult result = GR_D3D_Device->CreateTexture2D(desc, texture->renderTarget ? nullptr : &initial, &texture->texture);
    if (!GR_D3D_CheckHR(result, "GR_D3D_Device->CreateTexture2D", __FILE__, __LINE__)) return false;
    texture->generation = g_GraphicsDevice.generation;
    GR_D3D_CheckHR(GR_D3D_Device->CreateShaderResourceView(texture->texture, &texture->view),
                   "GR_D3D_Device->CreateShaderResourceView", __FILE__, __LINE__);
    if (texture->renderTarget) {
        GR_D3D_CheckHR(GR_D3D_Device->CreateRenderTargetView(texture->texture, &texture->targetView),
                       "GR_D3D_Device->CreateRenderTargetView", __FILE__, __LINE__);
    }
    return true;
}

void GR_D3D_SetTexture(int stage, Texture* texture)
{
    if (stage < 0 || stage >= int(kSamplerStages)) return;
    bool wasBound = s_stages[stage] != nullptr;
    s_stages[stage] = texture;
    if (!GR_D3D_Context) return;
    GpuShaderResourceViewHandle view;
    if (texture && GR_Texture_Prepare(texture)) view = texture->view;
    GR_D3D_Context->PSSetShaderResources(uint32_t(stage), 1, &view);
    // Sampler changes made while the stage was empty were not sent; send them now.
    if (texture && !wasBound) g_DeviceDirty |= kDirtySampler0 << stage;
}

Texture* GR_D3D_GetTexture(int stage)
{
    return (stage >= 0 && stage < int(kSamplerStages)) ? s_stages[stage] : nullptr;
}

bool GR_D3D_IsTextureBound(int stage)
{
    return stage >= 0 && stage < int(kSamplerStages) && s_stages[stage] != nullptr;
}

void GR_D3D_ResetTextureStages()
{
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        if (!GR_D3D_Context) break;
        GpuShaderResourceViewHandle view;
        if (s_stages[stage] && GR_Texture_Prepare(s_stages[stage])) view = s_stages[stage]->view;
        GR_D3D_Context->PSSetShaderResources(stage, 1, &view);
        }
}

void GR_D3D_SetMaxTextureSize()
{
    // Both GL 3.3 and Direct3D 11 promise at least this much.
    s_maxTextureSize = 8192;
}

uint32_t GR_D3D_GetMaxTextureSize()
{
    return s_maxTextureSize;
}
