// The eight pixel-shader texture stages, the white texture that stands for "no texture", and
// the maximum texture size.
#include "gfx/Texture.h"

#include <atomic>

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"

namespace {

// Tracks which texture each stage holds, so that a repeated bind sends nothing, and gives empty
// stages the white texture's view. GR_D3D_BindTexture records the texture, has
// GR_Texture_EnsureGPU bring its device side up to date, and then sends the view. The slots own
// nothing, so GR_D3D_UnbindTextureEverywhere must run before a texture is deleted.
Texture* s_stages[kSamplerStages] = {};
// Read by the image decoders on the job workers too.
std::atomic<int32_t> s_maxTextureSize{16384};
uint32_t s_bindCount = 0;

void BindWhite(uint32_t stage)
{
    GpuShaderResourceViewHandle view;
    Texture* white = GR_D3D_GetWhiteTexture();
    if (white) {
        // Mode -1 keeps the white texture as it was built, whatever mip setting the stage has.
        GR_Texture_EnsureGPU(white, true, -1);
        if (white->record) view = white->record->view;
    }
    GR_D3D_Context->PSSetShaderResources(stage, 1, &view);
}

} // namespace

void GR_D3D_SetTexture(int stage, Texture* texture)
{
    GR_D3D_BindTexture(stage, texture, false);
}

void GR_D3D_BindTexture(int stage, Texture* texture, bool forced)
{
    if (stage < 0 || stage >= int(kSamplerStages)) return;
    // A forced bind skips both the repeat test and the target test. A refused bind leaves the
    // stage's earlier texture in place.
    if (!forced) {
        if (s_stages[stage] == texture) return;
        // A texture being drawn into cannot be read at the same time.
        if (texture && GR_D3D_GetRenderTargetTop() > 0) {
            const RenderTargetLevel& top = GR_D3D_GetRenderTargetLevel(GR_D3D_GetRenderTargetTop());
            if (top.depth == texture) {
                g_DebugConsole->Output("Trying to set texture that is also bound as depth buffer - bailing...\n");
                return;
            }
            for (Texture* colour : top.colour) {
                if (colour == texture) {
                    g_DebugConsole->Output("Trying to set texture that is also bound as surface - bailing...\n");
                    return;
                }
            }
        }
    }
    if (!GR_D3D_Context) return;
    bool hadTexture = s_stages[stage] != nullptr;
    s_stages[stage] = texture;
    // Sampler changes made while the stage was empty were not sent; send them now.
    if (!hadTexture && texture) g_DeviceDirty |= kDirtySampler0 << stage;
    if (texture) {
        GR_Texture_EnsureGPU(texture, true,
                             int(g_RenderStateManager.GetCommittedSamplerState(uint32_t(stage), eSS_MipEnable)));
        // On failure the slot is emptied, so binding the same texture again is not taken for a
        // repeat and gets another try.
        if (texture->record && texture->record->view) {
            GR_D3D_Context->PSSetShaderResources(uint32_t(stage), 1, &texture->record->view);
        } else {
            // Too large, or refused by the device: drawn as white.
            s_stages[stage] = nullptr;
            BindWhite(uint32_t(stage));
        }
    } else {
        BindWhite(uint32_t(stage));
    }
    // Binds of white through this function count as well; repeats and refusals return earlier and
    // do not.
    ++s_bindCount;
}

Texture* GR_D3D_GetTexture(int stage)
{
    return (stage >= 0 && stage < int(kSamplerStages)) ? s_stages[stage] : nullptr;
}

bool GR_D3D_IsTextureBound(int stage)
{
    return GR_D3D_GetTexture(stage) != nullptr;
}

void GR_D3D_ResetTextureStages()
{
    s_bindCount = 0;
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        s_stages[stage] = nullptr;
        if (GR_D3D_Context) BindWhite(stage);
    }
}

void GR_D3D_UnbindTextureEverywhere(Texture* texture)
{
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        if (s_stages[stage] != texture) continue;
        // GR_D3D_BindTexture returns before touching the slot when there is no context, so the
        // slot is cleared by hand in that case.
        if (GR_D3D_Context) {
            GR_D3D_BindTexture(int(stage), nullptr, true);
        } else {
            s_stages[stage] = nullptr;
        }
    }
}

Texture* GR_D3D_CreateWhiteTexture()
{
    Texture* texture = GR_Texture_Create(16, 16, 1, 0, 6);
    // The store starts as zeros, so it must be filled before the first device build uploads it.
    std::fill(texture->pixels.begin(), texture->pixels.end(), 0xFF);
    return texture;
}

void GR_D3D_SetMaxTextureSize()
{
    GpuFeatureLevel level = g_GraphicsDevice.featureLevel;
    // Tested from the highest down, so the first match decides: 0xA100 fails the first test,
    // passes the second and gives 8192.
    if (level >= 0xB000) {
        s_maxTextureSize = 16384;
    } else if (level >= 0xA000) {
        s_maxTextureSize = 8192;
    } else if (level >= 0x9300) {
        s_maxTextureSize = 4096;
    } else {
        s_maxTextureSize = 2048;
    }
}

int32_t GR_D3D_GetMaxTextureSize()
{
    return s_maxTextureSize.load(std::memory_order_relaxed);
}

uint32_t GR_D3D_GetTextureBindCount()
{
    return s_bindCount;
}
