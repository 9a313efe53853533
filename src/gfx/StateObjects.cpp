/*
 * Brings the device into line with the engine's state just before a draw. GR_D3D_CommitState walks
 * the bits of g_DeviceDirty, calls the builder of each group owed, makes the device object or
 * fills the constant buffer, binds it, and leaves in the word what the next draw still owes. The
 * builders only read the global state block, matrices and lights, and pass engine codes through
 * the mapping functions, so an unknown code becomes a fixed default before it is cast to a device
 * enum. The handles live in g_D3DStateObjects until they are rebuilt or GR_D3D_ReleaseStateObjects
 * drops them.
 */
#include "gfx/StateObjects.h"

#include "gfx/CheckHR.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Lights.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"

#include <cfloat>
#include <cstring>

D3DStateObjects g_D3DStateObjects;

namespace {

// The buffer is made on first use and then refilled in place, so a handle must come with the same
// size every time. If creation fails, the update is skipped.
void Upload(GpuBufferHandle* buffer, const void* data, uint32_t size)
{
    if (!*buffer) {
        GpuBufferDesc desc;
        desc.byteWidth = size;
        desc.usage = GpuUsage::Default;
        desc.bindFlags = kGpuBindConstantBuffer;
        if (!GR_D3D_CheckHR(GR_D3D_Device->CreateBuffer(desc, nullptr, buffer), "GR_D3D_Device->CreateBuffer", __FILE__,
                            __LINE__))
            return;
    }
    GR_D3D_Context->UpdateSubresource(*buffer, nullptr, data);
}

// The values of every light entry without an enabled light: black, with a unit vector and a range
// of 1 rather than zeroes.
const LightEntryConstants kNeutralLight = {{0, 1, 0}, 1.0f, {0, 0, 0, 0}};

} // namespace

uint32_t GR_D3D_MapBlend(uint32_t code)
{
    // Accepted codes keep their number. The gaps at 12 and 13, zero and anything above 15 become
    // 1.
    return ((code >= 2 && code <= 11) || code == 14 || code == 15) ? code : 1;
}

// Direct3D refuses colour factors in the alpha slots, so with its numbering the colour factors 3,
// 4, 9 and 10 fold onto their alpha counterparts 5, 6, 7 and 8.
uint32_t GR_D3D_MapBlendAlpha(uint32_t code)
{
    switch (code) {
    case 3:
    case 5:
        return 5;
    case 4:
    case 6:
        return 6;
    case 7:
    case 9:
        return 7;
    case 8:
    case 10:
        return 8;
    case 2:
    case 11:
    case 14:
    case 15:
        return code;
    default:
        break;
    }
    return 1;
}

uint32_t GR_D3D_MapCompare(uint32_t code)
{
    // Zero and codes above 7 become 8, which in Direct3D numbering is the comparison that always
    // passes.
    return (code >= 1 && code <= 7) ? code : 8;
}

uint32_t GR_D3D_MapStencilOp(uint32_t code)
{
    return (code >= 2 && code <= 8) ? code : 1;
}

VertexMaterialConstants GR_D3D_BuildVertexMaterial()
{
    const GR_D3D_StateBlock& b = g_StateBlock;
    float range = b.fogEnd - b.fogStart;
    // The reciprocal saves the shader a division: fog from 100 to 300 gives 1/200 = 0.005. An
    // empty or reversed range gives 1, so there is no division by zero.
    return VertexMaterialConstants{b.lighting, b.fogEnable, b.fogStart, range > 0.0f ? 1.0f / range : 1.0f};
}

LightConstants GR_D3D_BuildLights()
{
    LightConstants out{};
    std::memcpy(out.ambient, g_AmbientColour, sizeof out.ambient);
    for (int i = 0; i < kMaxLights; ++i) {
        // Both lists get a neutral entry at this index first, because an enabled light overwrites
        // only one of them. Light 3 as a point light fills point[3] and leaves directional[3]
        // black; lights are not packed together.
        out.directional[i] = kNeutralLight;
        out.point[i] = kNeutralLight;
        const Light& light = g_Lights[i];
        if (!light.enabled) continue;
        LightEntryConstants& entry = light.kind == eLightPoint ? out.point[i] : out.directional[i];
        std::memcpy(entry.posdir, light.posdir, sizeof entry.posdir);
        entry.range = light.range;
        std::memcpy(entry.colour, light.colour, sizeof entry.colour);
    }
    return out;
}

PixelMaterialConstants GR_D3D_BuildPixelMaterial()
{
    const GR_D3D_StateBlock& b = g_StateBlock;
    // Zeroing the whole struct also gives the trailing unused bytes a defined value in the upload.
    PixelMaterialConstants out{};
    out.fogEnable = b.fogEnable;
    // Red is the lowest byte: 0x0000FF80 gives 128/255 = 0.502, 1.0 and 0. The top byte is
    // ignored.
    for (int i = 0; i < 3; ++i) out.fogColour[i] = float((b.fogColor >> (8 * i)) & 0xFF) * (1.0f / 255.0f);
    out.alphaTestEnable = b.alphaTestEnable;
    out.alphaRef = float(b.alphaRef) / 255.0f;
    return out;
}

GpuBlendDesc GR_D3D_BuildBlendDesc()
{
    const GR_D3D_StateBlock& b = g_StateBlock;
    GpuBlendDesc desc;
    desc.alphaToCoverageEnable = false;
    desc.independentBlendEnable = false;
    // With independent blending off, Direct3D applies entry 0 to every bound target, so no other
    // entry is filled.
    GpuRenderTargetBlendDesc& target = desc.renderTarget[0];
    target.blendEnable = b.blendEnable != 0;
    target.srcBlend = GpuBlend(GR_D3D_MapBlend(b.srcBlend));
    target.destBlend = GpuBlend(GR_D3D_MapBlend(b.destBlend));
    target.blendOp = GpuBlendOp::Add;
    target.srcBlendAlpha = GpuBlend(GR_D3D_MapBlendAlpha(b.srcBlendAlpha));
    target.destBlendAlpha = GpuBlend(GR_D3D_MapBlendAlpha(b.destBlendAlpha));
    target.blendOpAlpha = GpuBlendOp::Add;
    target.renderTargetWriteMask = uint8_t(b.colorWriteMask & 0xF);
    return desc;
}

GpuDepthStencilDesc GR_D3D_BuildDepthStencilDesc()
{
    const GR_D3D_StateBlock& b = g_StateBlock;
    GpuDepthStencilDesc desc;
    desc.depthEnable = b.depthEnable != 0;
    desc.depthWriteAll = b.depthWrite != 0;
    desc.depthFunc = GpuComparison(GR_D3D_MapCompare(b.depthFunc));
    desc.stencilEnable = b.stencilEnable != 0;
    desc.stencilReadMask = uint8_t(b.stencilReadMask & 0xFF);
    desc.stencilWriteMask = uint8_t(b.stencilWriteMask & 0xFF);
    GpuStencilOpDesc face;
    face.stencilFailOp = GpuStencilOp(GR_D3D_MapStencilOp(b.stencilFail));
    face.stencilDepthFailOp = GpuStencilOp(GR_D3D_MapStencilOp(b.stencilDepthFail));
    face.stencilPassOp = GpuStencilOp(GR_D3D_MapStencilOp(b.stencilPass));
    face.stencilFunc = GpuComparison(GR_D3D_MapCompare(b.stencilFunc));
    // The state block holds one set of stencil settings, shared by both faces.
    desc.frontFace = face;
    desc.backFace = face;
    return desc;
}

GpuRasterizerDesc GR_D3D_BuildRasterizerDesc()
{
    const GR_D3D_StateBlock& b = g_StateBlock;
    GpuRasterizerDesc desc;
    desc.fillMode = (b.fillMode == 1 || b.fillMode == 2) ? GpuFillMode::Wireframe : GpuFillMode::Solid;
    desc.cullMode = b.cullMode == 1 ? GpuCullMode::Front : b.cullMode == 2 ? GpuCullMode::Back : GpuCullMode::None;
    desc.frontCounterClockwise = false;
    desc.depthClipEnable = true;
    // The scissor rectangle is set with every viewport, so it always clips to the viewport.
    desc.scissorEnable = true;
    return desc;
}

GpuSamplerDesc GR_D3D_BuildSamplerDesc(int stage)
{
    const GR_D3D_StateBlock& b = g_StateBlock;
    GpuSamplerDesc desc;
    // Mip filter 2 selects anisotropic filtering as a whole, and the stage's mag and min settings
    // are then ignored. Otherwise each of the three adds its linear bit only for the value 1, and
    // no bits means point sampling.
    if (b.mipFilter[stage] == 2) {
        desc.filter = kGpuFilterAnisotropic;
    } else {
        desc.filter = (b.magFilter[stage] == 1 ? kGpuFilterMagLinear : 0) |
                      (b.minFilter[stage] == 1 ? kGpuFilterMinLinear : 0) |
                      (b.mipFilter[stage] == 1 ? kGpuFilterMipLinear : 0);
    }
    desc.addressU = b.addressU[stage] == 0 ? GpuAddress::Wrap : GpuAddress::Clamp;
    desc.addressV = b.addressV[stage] == 0 ? GpuAddress::Wrap : GpuAddress::Clamp;
    desc.addressW = GpuAddress::Clamp;
    desc.mipLodBias = b.mipBias[stage];
    desc.maxAnisotropy = b.maxAnisotropy[stage];
    desc.comparisonFunc = GpuComparison::Never;
    desc.minLod = b.minMip[stage];
    // Direct3D's 9_x feature levels accept only FLT_MAX here, so the stage's own mip limit applies
    // from level 10_0 up.
    desc.maxLod = g_GraphicsDevice.featureLevel <= 0x9300 ? FLT_MAX : b.maxMip[stage];
    return desc;
}

void GR_D3D_CommitState(bool builtinShader)
{
    if (!GR_D3D_Device) return;
    // A user shader's constant buffers take the slots of the fixed-function ones, which are
    // therefore owed again to the next built-in draw.
    constexpr uint32_t kFixedFunction = kDirtyMatrices | kDirtyVertexMaterial | kDirtyLights | kDirtyPixelMaterial;
    // With nothing owed, a built-in draw costs only this test. A user shader's draw must still
    // mark the fixed-function buffers, since it is about to replace their bindings.
    if (g_DeviceDirty == 0) {
        if (!builtinShader) g_DeviceDirty = kFixedFunction;
        return;
    }
    D3DStateObjects& objects = g_D3DStateObjects;
    const GR_D3D_StateBlock& b = g_StateBlock;

    // A user shader's draw skips these uploads without losing them: the last line of this function
    // marks all four groups again.
    if (builtinShader) {
        if (g_DeviceDirty & kDirtyMatrices) {
            MatrixConstants matrices;
            const Matrix* store = GR_GetMatrixStore();
            std::memcpy(matrices.world, store[eMatrixWorld].m, sizeof matrices.world);
            std::memcpy(matrices.worldView, store[eMatrixWorldView].m, sizeof matrices.worldView);
            std::memcpy(matrices.worldViewProjection, store[eMatrixWorldViewProjection].m,
                        sizeof matrices.worldViewProjection);
            Upload(&objects.matrixBuffer, &matrices, sizeof matrices);
            GR_D3D_Context->VSSetConstantBuffers(0, 1, &objects.matrixBuffer);
        }
        if (g_DeviceDirty & kDirtyVertexMaterial) {
            VertexMaterialConstants material = GR_D3D_BuildVertexMaterial();
            Upload(&objects.vertexMaterialBuffer, &material, sizeof material);
            GR_D3D_Context->VSSetConstantBuffers(1, 1, &objects.vertexMaterialBuffer);
        }
        if (g_DeviceDirty & kDirtyLights) {
            LightConstants lights = GR_D3D_BuildLights();
            Upload(&objects.lightBuffer, &lights, sizeof lights);
            GR_D3D_Context->VSSetConstantBuffers(2, 1, &objects.lightBuffer);
        }
        if (g_DeviceDirty & kDirtyPixelMaterial) {
            PixelMaterialConstants material = GR_D3D_BuildPixelMaterial();
            Upload(&objects.pixelMaterialBuffer, &material, sizeof material);
            GR_D3D_Context->PSSetConstantBuffers(0, 1, &objects.pixelMaterialBuffer);
        }
    }

    if (g_DeviceDirty & kDirtyBlend) {
        // The first commit releases a still empty handle. Clearing it before the creation keeps a
        // failure from binding the object just released.
        GR_D3D_Device->Release(objects.blend);
        objects.blend = {};
        GpuBlendDesc desc = GR_D3D_BuildBlendDesc();
        GR_D3D_CheckHR(GR_D3D_Device->CreateBlendState(desc, &objects.blend), "GR_D3D_Device->CreateBlendState",
                       __FILE__, __LINE__);
        const float factor[4] = {0, 0, 0, 0};
        // The blend factor is fixed at zero, so in Direct3D terms source code 14 multiplies by 0
        // and code 15 by 1.
        GR_D3D_Context->OMSetBlendState(objects.blend, factor, 0xFFFFFFFFu);
    }
    if (g_DeviceDirty & kDirtyDepthStencil) {
        GR_D3D_Device->Release(objects.depthStencil);
        objects.depthStencil = {};
        GpuDepthStencilDesc desc = GR_D3D_BuildDepthStencilDesc();
        GR_D3D_CheckHR(GR_D3D_Device->CreateDepthStencilState(desc, &objects.depthStencil),
                       "GR_D3D_Device->CreateDepthStencilState", __FILE__, __LINE__);
        // The reference value is bound here and is not part of the description, so a change to it
        // reaches the device only when the depth-stencil bit is set.
        GR_D3D_Context->OMSetDepthStencilState(objects.depthStencil, b.stencilRef);
    }
    if (g_DeviceDirty & kDirtyRasterizer) {
        GR_D3D_Device->Release(objects.rasterizer);
        objects.rasterizer = {};
        GpuRasterizerDesc desc = GR_D3D_BuildRasterizerDesc();
        GR_D3D_CheckHR(GR_D3D_Device->CreateRasterizerState(desc, &objects.rasterizer),
                       "GR_D3D_Device->CreateRasterizerState", __FILE__, __LINE__);
        GR_D3D_Context->RSSetState(objects.rasterizer);
    }
    if (g_DeviceDirty & kDirtySamplers) {
        int count = GR_D3D_CommitSamplers();
        // Binding starts at slot 0, so clean stages below the highest rebuilt one are bound again
        // with the handles they have. With stages 1 and 4 dirty the count is 5 and slots 0 to 4
        // are set.
        if (count > 0) GR_D3D_Context->PSSetSamplers(0, uint32_t(count), objects.samplers);
    }
    g_DeviceDirty = builtinShader ? (g_DeviceDirty & kDirtySamplers) : kFixedFunction;
}

int GR_D3D_CommitSamplers()
{
    int result = 0;
    for (int stage = 0; stage < int(kSamplerStages); ++stage) {
        if (!(g_DeviceDirty & (kDirtySampler0 << stage))) continue;
        GR_D3D_Device->Release(g_D3DStateObjects.samplers[stage]);
        g_D3DStateObjects.samplers[stage] = {};
        GpuSamplerDesc desc = GR_D3D_BuildSamplerDesc(stage);
        GR_D3D_CheckHR(GR_D3D_Device->CreateSamplerState(desc, &g_D3DStateObjects.samplers[stage]), "", "", 0);
        // Each stage clears its own bit, so the caller's final mask does not owe it again.
        g_DeviceDirty &= ~(kDirtySampler0 << stage);
        result = stage + 1;
    }
    return result;
}

// Emptying the handles makes Upload create the constant buffers afresh at their next use, while
// state objects are remade only once their dirty bits are set. Without a device the handles are
// simply dropped.
void GR_D3D_ReleaseStateObjects()
{
    D3DStateObjects& objects = g_D3DStateObjects;
    if (GR_D3D_Device) {
        GR_D3D_Device->Release(objects.blend);
        GR_D3D_Device->Release(objects.rasterizer);
        GR_D3D_Device->Release(objects.depthStencil);
        for (GpuSamplerStateHandle& sampler : objects.samplers) GR_D3D_Device->Release(sampler);
        GR_D3D_Device->Release(objects.matrixBuffer);
        GR_D3D_Device->Release(objects.lightBuffer);
        GR_D3D_Device->Release(objects.pixelMaterialBuffer);
        GR_D3D_Device->Release(objects.vertexMaterialBuffer);
    }
    objects = D3DStateObjects{};
}
