#pragma once
// RenderState: the render-state manager with its GPU state stack, the device-side state block
// and the device dirty word.
//
// Invariant of the manager: a state's dirty bit is set exactly when its current value differs
// from its committed value, and the any-dirty word is non-zero exactly when some bit is set.
// Nothing reaches the device until Flush; the state block is turned into device objects by
// GR_D3D_CommitState just before a draw.

#include <cstdint>

// Render state ids; the comments give the key gpu_get_state uses, where there is one.
enum RenderStateId : int {
    eRS_None = 0,
    eRS_ZEnable = 1, // "ztestenable"
    eRS_FillMode = 2,
    eRS_ZWriteEnable = 4,      // "zwriteenable"
    eRS_AlphaTestEnable = 5,   // "alphatestenable"
    eRS_SrcBlend = 6,          // "srcblend"
    eRS_DestBlend = 7,         // "destblend"
    eRS_CullMode = 8,          // "cullmode"
    eRS_ZFunc = 9,             // "zfunc"
    eRS_AlphaRef = 10,         // "alphatestref"
    eRS_AlphaFunc = 11,        // "alphatestfunc"
    eRS_AlphaBlendEnable = 12, // "blendenable"
    eRS_FogEnable = 13,        // "fogenable"
    eRS_FogColor = 15,         // "fogcolor"
    eRS_FogStart = 17,         // "fogstart" (float bits)
    eRS_FogEnd = 18,           // "fogend" (float bits)
    eRS_Lighting = 21,
    eRS_ColorWriteEnable = 24, // "colorwriteenable"
    eRS_StencilEnable = 25,
    eRS_StencilFail = 26,
    eRS_StencilZFail = 27,
    eRS_StencilPass = 28,
    eRS_StencilFunc = 29,
    eRS_StencilRef = 30,
    eRS_StencilMask = 31,
    eRS_StencilWriteMask = 32,
    eRS_SeparateAlphaBlendEnable = 33, // "sepalphaenable"
    eRS_SrcBlendAlpha = 34,            // "srcblendalpha"
    eRS_DestBlendAlpha = 35,           // "destblendalpha"
};

enum SamplerStateKind : uint32_t {
    eSS_MagFilter = 0, // "magfilter"
    eSS_MinFilter = 1, // "minfilter"
    eSS_AddressU = 2,  // "addressu"
    eSS_AddressV = 3,  // "addressv"
    eSS_MipFilter = 4, // "mipfilter"
    eSS_MinMip = 5,    // "mipmip" (float bits)
    eSS_MaxMip = 6,    // "maxmip" (float bits)
    eSS_MipBias = 7,   // "mipbias" (float bits)
    eSS_MaxAniso = 8,  // "maxaniso"
    eSS_MipEnable = 9, // "mipenable"
};

constexpr int kRenderStateCount = 36;
constexpr uint32_t kSamplerStages = 8;
constexpr uint32_t kSamplerKinds = 10;
constexpr int kSamplerStateCount = int(kSamplerStages * kSamplerKinds);
constexpr int kStateStackSlots = 32;

// The key gpu_get_state and gpu_set_state use for a render state id, or null for ids without.
const char* RenderState_GetKey(int id);
// The key of a sampler kind without its stage number, or null past the last kind.
const char* RenderState_GetSamplerKey(uint32_t kind);
// True for the states that hold a float's bits.
bool RenderState_IsFloat(int id);
bool RenderState_IsSamplerFloat(uint32_t kind);

class RenderStateManager {
public:
    RenderStateManager() { SetDefaults(); }

    void SetRenderState(int id, uint32_t value);
    void SetSamplerState(uint32_t stage, uint32_t kind, uint32_t value);
    uint32_t GetRenderState(uint32_t id) const;
    uint32_t GetSamplerState(uint32_t stage, uint32_t kind) const;
    uint32_t GetCommittedSamplerState(uint32_t stage, uint32_t kind) const;

    void Flush();
    void FlushAll();
    void PushStates();
    void PopStates();
    uint32_t PeekPrevState(int id);
    void SetDefaults();

    uint64_t AnyDirty() const { return m_anyDirty; }
    int StackDepth() const { return m_stackDepth; }

private:
    struct Slot {
        uint32_t render[kRenderStateCount];
        uint32_t sampler[kSamplerStateCount];
    };

    void UpdateAnyDirty();

    uint64_t m_renderDirty = 0;
    uint64_t m_samplerDirty[2] = {0, 0};
    uint32_t m_committedRender[kRenderStateCount] = {};
    uint32_t m_committedSampler[kSamplerStateCount] = {};
    uint32_t m_render[kRenderStateCount] = {};
    uint32_t m_sampler[kSamplerStateCount] = {};
    uint64_t m_anyDirty = 0;
    Slot m_stack[kStateStackSlots] = {};
    int m_stackDepth = 0;
};

extern RenderStateManager g_RenderStateManager;

// The device-side state: the manager's values in the shape the device objects need.
struct GR_D3D_StateBlock {
    uint32_t srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    uint32_t colorWriteMask;
    uint8_t blendEnable, depthEnable;
    uint32_t depthFunc;
    uint8_t depthWrite, lighting;
    uint32_t cullMode, fillMode;
    uint32_t magFilter[kSamplerStages], minFilter[kSamplerStages], mipFilter[kSamplerStages];
    uint32_t addressU[kSamplerStages], addressV[kSamplerStages];
    float minMip[kSamplerStages], maxMip[kSamplerStages], mipBias[kSamplerStages];
    uint32_t maxAnisotropy[kSamplerStages];
    uint8_t alphaTestEnable;
    uint32_t alphaRef;
    uint8_t fogEnable;
    uint32_t fogColor;
    float fogStart, fogEnd;
    uint8_t stencilEnable;
    uint32_t stencilRef, stencilReadMask, stencilWriteMask, stencilFunc, stencilFail, stencilDepthFail, stencilPass;
};

// The state before any flush; GR_D3D_Init replaces it through GR_SetDefaultState.
GR_D3D_StateBlock GR_D3D_InitialStateBlock();

extern GR_D3D_StateBlock g_StateBlock;
extern GR_D3D_StateBlock g_SavedStateBlock;

// Groups of the device dirty word.
constexpr uint32_t kDirtyMatrices = 0x1;
constexpr uint32_t kDirtyBlend = 0x2;
constexpr uint32_t kDirtyDepthStencil = 0x4;
constexpr uint32_t kDirtyRasterizer = 0x8;
constexpr uint32_t kDirtySampler0 = 0x10; // << stage
constexpr uint32_t kDirtySamplers = 0xFF0;
constexpr uint32_t kDirtyPixelMaterial = 0x1000;
constexpr uint32_t kDirtyVertexMaterial = 0x2000;
constexpr uint32_t kDirtyLights = 0x4000;
constexpr uint32_t kDirtyAll = 0xFFFFFFFFu;

extern uint32_t g_DeviceDirty;

void GR_D3D_SetRenderState(int id, uint32_t value);
void GR_D3D_SetSamplerState(int stage, uint32_t kind, uint32_t value);
void GR_D3D_SetDefaultStateBlock();
void GR_D3D_SaveStateBlock();
void GR_D3D_RestoreStateBlock();

// Convenience operations over the manager.
void GR_SetBlendMode(int mode);
void GR_SetTextureInterpolation(bool linear);
bool GR_GetTextureInterpolation();
void GR_SetLighting(bool on);
void GR_SetDefaultState();
