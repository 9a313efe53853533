/*
 * Keeps render and sampler states in two layers and carries changes from one to the other. Callers
 * set values in the manager, which compares them with the last committed ones and keeps a dirty
 * bit for each; Flush hands the dirty ones to the GR_D3D setters, which store them in g_StateBlock
 * and mark in g_DeviceDirty the groups that changed. The manager also has a stack for saving and
 * restoring its values. Functions that write g_StateBlock directly bypass the manager, so its
 * committed values no longer describe the block until FlushAll sends everything again.
 */
#include "gfx/RenderState.h"

#include "core/Console.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <bit>
#include <cfloat>
#include <cstring>

RenderStateManager g_RenderStateManager;
// The initialiser reads no other global, so the order in which globals are constructed does not
// matter to either block.
GR_D3D_StateBlock g_StateBlock = GR_D3D_InitialStateBlock();
GR_D3D_StateBlock g_SavedStateBlock = GR_D3D_InitialStateBlock();
// The setters here only add bits, so marks from several changes pile up.
uint32_t g_DeviceDirty = 0;

namespace {

// Where a render state lands in the state block; kNone for the ids without effect.
enum class Group { None, Blend, DepthStencil, Rasterizer, Pixel, Vertex, Fog };

// One row per state id, so the row's position is the id. A null key means that the state has no
// name to look up, not that it is unused: fill mode and lighting have none. A state in group None
// is still stored, pushed and popped by the manager but never reaches the state block.
struct RenderStateInfo {
    const char* key;
    uint32_t defaultValue;
    Group group;
    bool isFloat;
};

// States are stored as 32-bit integers, so a float travels as its bit pattern: 1.0f is held as
// 0x3F800000, and the state block setters turn it back.
constexpr uint32_t FloatBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// Id 0 is "not set by the defaults": SetDefaults leaves its value alone.
constexpr RenderStateInfo kRenderStates[kRenderStateCount] = {
    {nullptr, 0, Group::None, false},                   // 0
    {"ztestenable", 0, Group::DepthStencil, false},     // 1
    {nullptr, 3, Group::Rasterizer, false},             // 2 fill mode
    {nullptr, 2, Group::None, false},                   // 3
    {"zwriteenable", 1, Group::DepthStencil, false},    // 4
    {"alphatestenable", 0, Group::Pixel, false},        // 5
    {"srcblend", 5, Group::Blend, false},               // 6
    {"destblend", 6, Group::Blend, false},              // 7
    {"cullmode", 0, Group::Rasterizer, false},          // 8
    {"zfunc", 4, Group::DepthStencil, false},           // 9
    {"alphatestref", 0, Group::Pixel, false},           // 10
    {"alphatestfunc", 5, Group::None, false},           // 11
    {"blendenable", 1, Group::Blend, false},            // 12
    {"fogenable", 0, Group::Fog, false},                // 13
    {nullptr, 0, Group::None, false},                   // 14
    {"fogcolor", 0, Group::Pixel, false},               // 15
    {nullptr, 1, Group::None, false},                   // 16
    {"fogstart", FloatBits(0.0f), Group::Vertex, true}, // 17
    {"fogend", FloatBits(1.0f), Group::Vertex, true},   // 18
    {nullptr, 0, Group::None, false},                   // 19
    {nullptr, 0, Group::None, false},                   // 20
    {nullptr, 0, Group::Vertex, false},                 // 21 lighting
    {nullptr, 0, Group::None, false},                   // 22
    {nullptr, 3, Group::None, false},                   // 23
    {"colorwriteenable", 15, Group::Blend, false},      // 24
    {nullptr, 0, Group::DepthStencil, false},           // 25 stencil enable
    {nullptr, 1, Group::DepthStencil, false},           // 26
    {nullptr, 1, Group::DepthStencil, false},           // 27
    {nullptr, 1, Group::DepthStencil, false},           // 28
    {nullptr, 8, Group::DepthStencil, false},           // 29
    {nullptr, 0, Group::DepthStencil, false},           // 30
    {nullptr, 0xFFFFFFFFu, Group::DepthStencil, false}, // 31
    {nullptr, 0xFFFFFFFFu, Group::DepthStencil, false}, // 32
    {"sepalphaenable", 0, Group::None, false},          // 33
    {"srcblendalpha", 5, Group::Blend, false},          // 34
    {"destblendalpha", 6, Group::Blend, false},         // 35
};

// One row per sampler kind, shared by all stages: a default here applies to each stage alike.
struct SamplerStateInfo {
    const char* key;
    uint32_t defaultValue;
    bool isFloat;
};

constexpr SamplerStateInfo kSamplerStates[kSamplerKinds] = {
    {"magfilter", 1, false},
    {"minfilter", 1, false},
    {"addressu", 1, false},
    {"addressv", 1, false},
    {"mipfilter", 1, false},
    {"mipmip", FloatBits(0.0f), true},
    {"maxmip", FloatBits(16.0f), true},
    {"mipbias", FloatBits(0.0f), true},
    {"maxaniso", 16, false},
    {"mipenable", 2, false},
};

// Fog marks two groups because switching it concerns both the vertex and the pixel material, while
// its colour is listed under Pixel and its start and end under Vertex.
uint32_t GroupBit(Group group)
{
    switch (group) {
    case Group::Blend:
        return kDirtyBlend;
    case Group::DepthStencil:
        return kDirtyDepthStencil;
    case Group::Rasterizer:
        return kDirtyRasterizer;
    case Group::Pixel:
        return kDirtyPixelMaterial;
    case Group::Vertex:
        return kDirtyVertexMaterial;
    case Group::Fog:
        return kDirtyPixelMaterial | kDirtyVertexMaterial;
    case Group::None:
        break;
    }
    return 0;
}

// Sets or clears one bit of a dirty set so that it says whether current differs from committed.
void MarkDirty(uint64_t& bits, int bit, bool dirty)
{
    // The one is widened before the shift because ids go past 31, where shifting a 32-bit value
    // would be undefined.
    if (dirty) {
        bits |= uint64_t(1) << bit;
    } else {
        bits &= ~(uint64_t(1) << bit);
    }
}

} // namespace

const char* RenderState_GetKey(int id)
{
    // Null stands both for an id out of range and for a state without a name.
    return (id >= 0 && id < kRenderStateCount) ? kRenderStates[id].key : nullptr;
}

const char* RenderState_GetSamplerKey(uint32_t kind)
{
    return kind < kSamplerKinds ? kSamplerStates[kind].key : nullptr;
}

bool RenderState_IsFloat(int id)
{
    return id >= 0 && id < kRenderStateCount && kRenderStates[id].isFloat;
}

bool RenderState_IsSamplerFloat(uint32_t kind)
{
    return kind < kSamplerKinds && kSamplerStates[kind].isFloat;
}

void RenderStateManager::UpdateAnyDirty()
{
    // The sampler words collapse into bit 0, which is also render state 0's bit, so the result
    // only says whether something is dirty and not what. It has to be recomputed after each change
    // to the dirty sets.
    m_anyDirty = m_renderDirty | ((m_samplerDirty[0] | m_samplerDirty[1]) != 0 ? 1u : 0u);
}

void RenderStateManager::SetRenderState(int id, uint32_t value)
{
    // id indexes the arrays directly, so it must lie in 0 to kRenderStateCount - 1. An unchanged
    // value leaves the dirty bit as it was, including one that SetDefaults raised.
    if (m_render[id] == value) return;
    m_render[id] = value;
    // The comparison is with the committed value, not the previous one: when 1 is committed,
    // setting 0 marks the state dirty and setting 1 again before a flush clears the mark, so
    // nothing is sent.
    MarkDirty(m_renderDirty, id, value != m_committedRender[id]);
    UpdateAnyDirty();
}

void RenderStateManager::SetSamplerState(uint32_t stage, uint32_t kind, uint32_t value)
{
    if (stage >= kSamplerStages || kind >= kSamplerKinds) return;
    // The states of all stages form one row of bits, split into 64-bit words. With the table's ten
    // kinds, stage 6 and kind 7 give index 67, which is bit 3 of word 1.
    int index = int(stage * kSamplerKinds + kind);
    if (m_sampler[index] == value) return;
    m_sampler[index] = value;
    MarkDirty(m_samplerDirty[index >> 6], index & 63, value != m_committedSampler[index]);
    UpdateAnyDirty();
}

uint32_t RenderStateManager::GetRenderState(uint32_t id) const
{
    return id < uint32_t(kRenderStateCount) ? m_render[id] : 0;
}

uint32_t RenderStateManager::GetSamplerState(uint32_t stage, uint32_t kind) const
{
    return (stage < kSamplerStages && kind < kSamplerKinds) ? m_sampler[stage * kSamplerKinds + kind] : 0;
}

uint32_t RenderStateManager::GetCommittedSamplerState(uint32_t stage, uint32_t kind) const
{
    // This is the value of the last flush or of the defaults; a change still waiting for a flush
    // shows only in GetSamplerState.
    return (stage < kSamplerStages && kind < kSamplerKinds) ? m_committedSampler[stage * kSamplerKinds + kind] : 0;
}

void RenderStateManager::Flush()
{
    // countr_zero finds the lowest set bit and bits & (bits - 1) removes it, so 0b10010 visits ids
    // 1 and 4. Going upwards matters for these two: with older data files setting the depth test
    // also sets depth writing, and a dirty zwriteenable applied afterwards has the last word.
    for (uint64_t bits = m_renderDirty; bits != 0; bits &= bits - 1) {
        int id = std::countr_zero(bits);
        GR_D3D_SetRenderState(id, m_render[id]);
        // Committed even when the setter ignores the id, so states without effect do not stay
        // dirty.
        m_committedRender[id] = m_render[id];
    }
    for (int word = 0; word < 2; ++word) {
        for (uint64_t bits = m_samplerDirty[word]; bits != 0; bits &= bits - 1) {
            int index = word * 64 + std::countr_zero(bits);
            GR_D3D_SetSamplerState(index / int(kSamplerKinds), uint32_t(index) % kSamplerKinds, m_sampler[index]);
            m_committedSampler[index] = m_sampler[index];
        }
    }
    m_renderDirty = 0;
    m_samplerDirty[0] = m_samplerDirty[1] = 0;
    m_anyDirty = 0;
}

void RenderStateManager::FlushAll()
{
    // Marks every state, whatever its committed value, so that Flush rewrites the whole block. The
    // masks stop at the number of states, since a bit beyond it would make Flush read past the
    // arrays.
    m_renderDirty = (uint64_t(1) << kRenderStateCount) - 1;
    m_samplerDirty[0] = ~uint64_t(0);
    m_samplerDirty[1] = (uint64_t(1) << (kSamplerStateCount - 64)) - 1;
    Flush();
}

void RenderStateManager::PushStates()
{
    std::memcpy(m_stack[m_stackDepth].render, m_render, sizeof m_render);
    std::memcpy(m_stack[m_stackDepth].sampler, m_sampler, sizeof m_sampler);
    // At the last slot the copy is made but the depth stays, which keeps the index inside the
    // stack. The console message is the only sign the caller gets.
    if (m_stackDepth >= kStateStackSlots - 1) {
        g_DebugConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    ++m_stackDepth;
}

void RenderStateManager::PopStates()
{
    if (m_stackDepth < 1) {
        g_DebugConsole->Output("Attempting to drop below bottom of GPU state stack\n");
        m_stackDepth = 0;
    } else {
        --m_stackDepth;
    }
    // The depth is the next free slot, so after the decrement it names the latest push.
    const Slot& slot = m_stack[m_stackDepth];
    // Going through the setters instead of copying the arrays recomputes each dirty bit against
    // the committed value. A state that was changed and restored without a flush in between is
    // sent nowhere.
    for (int id = 0; id < kRenderStateCount; ++id) SetRenderState(id, slot.render[id]);
    for (int index = 0; index < kSamplerStateCount; ++index)
        SetSamplerState(uint32_t(index) / kSamplerKinds, uint32_t(index) % kSamplerKinds, slot.sampler[index]);
}

uint32_t RenderStateManager::PeekPrevState(int id)
{
    if (m_stackDepth < 1) {
        g_DebugConsole->Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    if (id < 0 || id >= kRenderStateCount) return 0;
    // The latest push lies one below the depth and stays on the stack.
    return m_stack[m_stackDepth - 1].render[id];
}

void RenderStateManager::SetDefaults()
{
    for (int id = 1; id < kRenderStateCount; ++id) {
        m_render[id] = kRenderStates[id].defaultValue;
        // Current and committed are made equal, so comparing them would find nothing to send; the
        // masks below mark everything dirty by hand, and the next Flush brings the defaults to the
        // state block.
        m_committedRender[id] = kRenderStates[id].defaultValue;
    }
    m_committedRender[0] = m_render[0];
    for (int index = 0; index < kSamplerStateCount; ++index) {
        // The remainder picks the kind whatever the stage: with ten kinds, index 16 is stage 1,
        // kind 6, and gets 16.0f.
        m_sampler[index] = kSamplerStates[index % int(kSamplerKinds)].defaultValue;
        m_committedSampler[index] = m_sampler[index];
    }
    m_renderDirty = (uint64_t(1) << kRenderStateCount) - 1;
    m_samplerDirty[0] = ~uint64_t(0);
    m_samplerDirty[1] = (uint64_t(1) << (kSamplerStateCount - 64)) - 1;
    UpdateAnyDirty();
}

GR_D3D_StateBlock GR_D3D_InitialStateBlock()
{
    // Fields not named below start at zero. These values are not the manager's defaults (lighting
    // is 1 here and 0 there, cull mode 2 and 0, the largest mip FLT_MAX and 16), and they stand
    // until a flush replaces them.
    GR_D3D_StateBlock block{};
    block.srcBlend = block.srcBlendAlpha = 5;
    block.destBlend = block.destBlendAlpha = 6;
    block.colorWriteMask = 15;
    block.blendEnable = 1;
    block.depthEnable = 0;
    block.depthFunc = 4;
    block.depthWrite = 0;
    block.lighting = 1;
    block.cullMode = 2;
    block.fillMode = 3;
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        block.magFilter[stage] = block.minFilter[stage] = block.mipFilter[stage] = 1;
        block.addressU[stage] = block.addressV[stage] = 1;
        block.minMip[stage] = 0.0f;
        block.maxMip[stage] = FLT_MAX;
        block.mipBias[stage] = 0.0f;
        block.maxAnisotropy[stage] = 1;
    }
    block.alphaTestEnable = 0;
    block.alphaRef = 0;
    block.fogEnable = 0;
    block.fogColor = 0xFFFFFFFFu;
    block.fogStart = 0.0f;
    block.fogEnd = 1.0f;
    block.stencilEnable = 0;
    block.stencilRef = 0;
    block.stencilReadMask = block.stencilWriteMask = 0xFFFFFFFFu;
    block.stencilFunc = 8;
    block.stencilFail = block.stencilDepthFail = block.stencilPass = 1;
    return block;
}

void GR_D3D_SetRenderState(int id, uint32_t value)
{
    if (id < 1 || id >= kRenderStateCount) return;
    const RenderStateInfo& info = kRenderStates[id];
    // Leaves before the switch, so states without effect touch neither the block nor the dirty
    // groups.
    if (info.group == Group::None) return;
    GR_D3D_StateBlock& b = g_StateBlock;
    // Switches are stored as a plain yes or no, so any nonzero value turns them on.
    bool on = value != 0;
    switch (id) {
    case eRS_ZEnable:
        b.depthEnable = on;
        // Older data files tie depth writing to the depth test.
        if (!g_GraphicsDevice.newDataFormat) b.depthWrite = on;
        break;
    case eRS_FillMode:
        b.fillMode = value;
        break;
    case eRS_ZWriteEnable:
        b.depthWrite = on;
        break;
    case eRS_AlphaTestEnable:
        b.alphaTestEnable = on;
        break;
    case eRS_SrcBlend:
        b.srcBlend = value;
        break;
    case eRS_DestBlend:
        b.destBlend = value;
        break;
    case eRS_CullMode:
        b.cullMode = value;
        break;
    case eRS_ZFunc:
        b.depthFunc = value;
        break;
    case eRS_AlphaRef:
        b.alphaRef = value;
        break;
    case eRS_AlphaBlendEnable:
        b.blendEnable = on;
        break;
    case eRS_FogEnable:
        b.fogEnable = on;
        break;
    case eRS_FogColor:
        b.fogColor = value;
        break;
    case eRS_FogStart:
        b.fogStart = std::bit_cast<float>(value);
        break;
    case eRS_FogEnd:
        b.fogEnd = std::bit_cast<float>(value);
        break;
    case eRS_Lighting:
        b.lighting = on;
        break;
    case eRS_ColorWriteEnable:
        b.colorWriteMask = value;
        break;
    case eRS_StencilEnable:
        b.stencilEnable = on;
        break;
    case eRS_StencilFail:
        b.stencilFail = value;
        break;
    case eRS_StencilZFail:
        b.stencilDepthFail = value;
        break;
    case eRS_StencilPass:
        b.stencilPass = value;
        break;
    case eRS_StencilFunc:
        b.stencilFunc = value;
        break;
    case eRS_StencilRef:
        b.stencilRef = value;
        break;
    case eRS_StencilMask:
        b.stencilReadMask = value;
        break;
    case eRS_StencilWriteMask:
        b.stencilWriteMask = value;
        break;
    case eRS_SrcBlendAlpha:
        b.srcBlendAlpha = value;
        break;
    case eRS_DestBlendAlpha:
        b.destBlendAlpha = value;
        break;
    default:
        return;
    }
    // Marked even when the value equals the old one; repeated values are filtered earlier, by the
    // manager.
    g_DeviceDirty |= GroupBit(info.group);
}

void GR_D3D_SetSamplerState(int stage, uint32_t kind, uint32_t value)
{
    // Kinds above eSS_MaxAniso, such as mipenable, are kept by the manager but have no field in
    // the block, so a flush of them ends here.
    if (stage < 0 || stage >= int(kSamplerStages) || kind > eSS_MaxAniso) return;
    GR_D3D_StateBlock& b = g_StateBlock;
    switch (kind) {
    case eSS_MagFilter:
        b.magFilter[stage] = value;
        break;
    case eSS_MinFilter:
        b.minFilter[stage] = value;
        break;
    case eSS_AddressU:
        b.addressU[stage] = value;
        break;
    case eSS_AddressV:
        b.addressV[stage] = value;
        break;
    case eSS_MipFilter:
        b.mipFilter[stage] = value;
        break;
    case eSS_MinMip:
        b.minMip[stage] = std::bit_cast<float>(value);
        break;
    case eSS_MaxMip:
        b.maxMip[stage] = std::bit_cast<float>(value);
        break;
    case eSS_MipBias:
        b.mipBias[stage] = std::bit_cast<float>(value);
        break;
    case eSS_MaxAniso:
        b.maxAnisotropy[stage] = value;
        break;
    default:
        return;
    }
    // An unbound stage's sampler is rebuilt when a texture is bound there.
    if (GR_D3D_IsTextureBound(stage)) g_DeviceDirty |= kDirtySampler0 << stage;
}

void GR_D3D_SetDefaultStateBlock()
{
    // Sets bits 1 to 13 and leaves bit 0 as it was.
    g_DeviceDirty |= 0x3FFE;
    GR_D3D_StateBlock& b = g_StateBlock;
    // Written past the manager, whose committed values now differ from the block. A plain Flush
    // would not notice, so the caller has to follow with FlushAll, as GR_SetDefaultState does.
    b.srcBlend = b.srcBlendAlpha = 2;
    b.destBlend = b.destBlendAlpha = 1;
    b.blendEnable = 0;
    b.depthEnable = 1;
    b.lighting = 1;
    b.cullMode = 0;
    b.fillMode = 3;
}

void GR_D3D_SaveStateBlock()
{
    // There is one saved copy, so a second save replaces the first. The manager's values are not
    // part of it.
    g_SavedStateBlock = g_StateBlock;
}

void GR_D3D_RestoreStateBlock()
{
    g_StateBlock = g_SavedStateBlock;
    // The device was last set up from another block and the copy does not say which fields differ,
    // so all these groups are marked.
    g_DeviceDirty |= 0x3FFE;
}

void GR_SetBlendMode(int mode)
{
    // Mode 0 and unknown modes keep this pair. The alpha factors always get the same pair as the
    // colour ones, and whether blending is on at all is a separate state that stays untouched.
    uint32_t source = 5;
    uint32_t dest = 6;
    switch (mode) {
    case 1:
        dest = 2;
        break; // add
    case 2:
        dest = 4;
        break; // max
    case 3:
        source = 1;
        dest = 4;
        break; // subtract
    default:
        break; // normal
    }
    g_RenderStateManager.SetRenderState(eRS_SrcBlend, source);
    g_RenderStateManager.SetRenderState(eRS_SrcBlendAlpha, source);
    g_RenderStateManager.SetRenderState(eRS_DestBlend, dest);
    g_RenderStateManager.SetRenderState(eRS_DestBlendAlpha, dest);
}

void GR_SetTextureInterpolation(bool linear)
{
    // All stages change together, but only for magnification and minification; the mip filter
    // keeps its value.
    for (uint32_t stage = 0; stage < kSamplerStages; ++stage) {
        g_RenderStateManager.SetSamplerState(stage, eSS_MagFilter, linear ? 1 : 0);
        g_RenderStateManager.SetSamplerState(stage, eSS_MinFilter, linear ? 1 : 0);
    }
}

bool GR_GetTextureInterpolation()
{
    // Stage 0 answers for all, with the requested value, flushed or not. A filter set on another
    // stage alone does not show here.
    return g_RenderStateManager.GetSamplerState(0, eSS_MagFilter) == 1;
}

void GR_SetLighting(bool on)
{
    g_RenderStateManager.SetRenderState(eRS_Lighting, on ? 1 : 0);
}

void GR_SetDefaultState()
{
    if (!GR_D3D_Device) return;
    // The block must be reset before FlushAll, which then writes the manager's values over it; the
    // other way round the block's own defaults would remain.
    GR_D3D_SetDefaultStateBlock();
    // Only the manager's value changes here. If it already held 1 the call does nothing, and
    // blending, just set to 0 in the block, comes back on through FlushAll.
    g_RenderStateManager.SetRenderState(eRS_AlphaBlendEnable, 1);
    GR_D3D_SetTexture(0, nullptr);
    GR_SetTextureInterpolation((g_GraphicsDevice.displayFlags & kDisplayInterpolate) != 0);
    GR_VB_Flush();
    // A plain Flush would send only the states known to be dirty and miss those the block reset
    // changed.
    g_RenderStateManager.FlushAll();
}
