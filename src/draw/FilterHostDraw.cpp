// A filter host's drawing around its layer: the layer drawn into a temporary surface and
// composited through the filter's shader, or the whole target run through it.
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "draw/DrawShapes.h"
#include "draw/EffectsManager.h"
#include "draw/FilterHost.h"
#include "draw/FilterInfo.h"
#include "draw/ShaderAsset.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "layer/FrameDraw.h"
#include "runner/world/EventDispatch.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/SurfaceDraw.h"

namespace {

constexpr int32_t kEventDraw = 8;
constexpr int32_t kDrawNormal = 0;
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendInvSrcAlpha = 6;
constexpr uint32_t kBlendInvDestAlpha = 8;
constexpr uint32_t kSpriteBitmap = 0;

bool InDrawEvent()
{
    // LayerBegin and LayerEnd both ask this, so a host's drawing stays out of the other events,
    // where the pair would have no layer to surround.
    return g_EventType == kEventDraw && g_EventNumber == kDrawNormal;
}

bool Truthy(const RValue* value)
{
    // Reals and bools need more than 0.5, integers only to differ from zero: 0.5 is false, 0.6 and
    // the integer -1 are true. A missing member or a string counts as false.
    if (value == nullptr) return false;
    switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value->AsReal() > 0.5;
    case VALUE_INT32:
        return value->AsInt32() != 0;
    case VALUE_INT64:
        return value->AsInt64() != 0;
    default:
        return false;
    }
}

double Number(const RValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return value.AsReal();
    case VALUE_INT32:
        return value.AsInt32();
    case VALUE_INT64:
        return double(value.AsInt64());
    default:
        return 0.0;
    }
}

bool Usable(const ShaderAsset* shader)
{
    // Drawing must not apply a shader that fails this test; LayerEnd and the end of CompositeScope
    // both ask first.
    return shader != nullptr && shader->source.errorText.empty() && shader->source.nativeIndex >= 0;
}

// A filter whose shader cannot run is reported once per shader name.
void ReportUnusable(const FilterHost& host)
{
    // The set lives as long as the program, so the message does not repeat each frame. Hosts
    // without a shader share the name "(none)" and so a single line.
    static std::unordered_set<std::string> reported;
    const std::string name = host.shader != nullptr ? host.shader->name : std::string("(none)");
    if (reported.insert(name).second)
        g_ErrorConsole->Output("Filter shader %s cannot be used; the filter is skipped\n", name.c_str());
}

void SetFloats(int handle, std::initializer_list<double> values)
{
    if (handle == -1) return;
    // Room for four values; an initializer list longer than that would write past the buffer.
    double buffer[4] = {};
    int count = 0;
    for (double v : values) buffer[count++] = v;
    Shader_SetUniformF(handle, count, buffer);
}

double Inverse(double size)
{
    // A size of 0 gives 0 instead of a division by zero; 256 gives 0.00390625.
    return size > 0.0 ? 1.0 / size : 0.0;
}

void SetMatrices(const Matrix& world, const Matrix& view, const Matrix& projection)
{
    GR_SetMatrixAndInvalidate(eMatrixWorld, &world);
    GR_SetMatrixAndInvalidate(eMatrixView, &view);
    GR_SetMatrixAndInvalidate(eMatrixProjection, &projection);
}

void SetIdentity()
{
    // With three identity matrices a vertex position is already its clip space position, which is
    // what DrawCovering counts on.
    const Matrix identity = Matrix_Identity();
    SetMatrices(identity, identity, identity);
}

// Whatever happens between, the end puts back the render states pushed, the matrices, the draw
// depth, the shader and the surface stack as it found them.
class CompositeScope {
public:
    CompositeScope() : m_depth(GR_GetDrawDepth()), m_shader(Shader_GetPending()), m_stack(Surface_GetStackDepth())
    {
        GR_GetMatrix(eMatrixWorld, &m_world);
        GR_GetMatrix(eMatrixView, &m_view);
        GR_GetMatrix(eMatrixProjection, &m_projection);
        g_RenderStateManager.PushStates();
        // Taken after the push, so it is the depth that includes this scope's own entry. If the
        // stack held 2 before, this is 3, and the destructor pops until 2 are left, including
        // entries pushed later and not popped.
        m_states = g_RenderStateManager.StackDepth();
    }
    ~CompositeScope()
    {
        // Vertices still in the batch belong to the present target, shader and states, so they are
        // drawn before those are put back.
        GR_VB_Flush();
        // A pop that fails ends the loop, which could otherwise run for ever.
        while (Surface_GetStackDepth() > m_stack && Surface_PopTarget()) {}
        while (g_RenderStateManager.StackDepth() >= m_states && g_RenderStateManager.StackDepth() > 0)
            g_RenderStateManager.PopStates();
        // Both the pending and the applied shader are compared, because one can have been changed
        // without the other.
        if (Shader_GetPending() != m_shader || Shader_GetCurrentAsset() != m_shader) {
            Shader_SetPending(m_shader);
            // An unusable shader is put back as pending but not applied; null is applied, which
            // returns to drawing without a filter shader.
            if (Usable(m_shader) || m_shader == nullptr) Shader_ApplyCurrent();
        }
        GR_SetDrawDepth(m_depth);
        // Set after the surfaces are popped, so that a matrix change made by a pop does not
        // outlast the scope.
        SetMatrices(m_world, m_view, m_projection);
    }
    // A copy would restore and pop a second time when it is destroyed.
    CompositeScope(const CompositeScope&) = delete;
    CompositeScope& operator=(const CompositeScope&) = delete;

private:
    float m_depth;
    ShaderAsset* m_shader;
    int m_stack;
    int m_states = 0;
    Matrix m_world{}, m_view{}, m_projection{};
};

// The quad that covers the whole target in clip space.
void DrawCovering(int32_t source, float w, float h)
{
    // The corner starts at (-1, 1) and the scale turns pixels into clip units: at a width of 640
    // the quad spans 640 * 2 / 640 = 2, from -1 to 1, and the negative height scale runs from 1
    // down to -1. Needs identity matrices and a w and h above zero.
    Surface_DrawExt(source, -1.0f, 1.0f, 2.0f / w, -2.0f / h, 0.0f, 0xFFFFFF, 1.0f);
    // Sends the quad off at once, since LayerEnd changes the target and shader or releases the
    // source surface right after.
    GR_VB_Flush();
}

void SetSampler(const FilterParam& p, int stage, int dimensions, int texelSize, const RValue& value)
{
    const CSprite* sprite = Sprite_Get(Convert_ClampToInt32(Number(value)));
    // Without a bitmap sprite or a valid stage nothing is bound, and the two companion uniforms
    // are not set either.
    if (sprite == nullptr || sprite->m_type != kSpriteBitmap || stage < 0) return;
    Shader_SetTextureStage(stage, sprite->GetTPE(0));
    // The sizes are the sprite's own: 64 by 32 gives texel sizes 0.015625 and 0.03125.
    SetFloats(dimensions, {double(sprite->m_width), double(sprite->m_height)});
    SetFloats(texelSize, {Inverse(sprite->m_width), Inverse(sprite->m_height)});
    RenderStateManager& rs = g_RenderStateManager;
    const uint32_t address = p.repeat ? 0 : 1;
    const uint32_t filter = p.filter ? 1 : 0;
    rs.SetSamplerState(uint32_t(stage), eSS_AddressU, address);
    rs.SetSamplerState(uint32_t(stage), eSS_AddressV, address);
    rs.SetSamplerState(uint32_t(stage), eSS_MagFilter, filter);
    rs.SetSamplerState(uint32_t(stage), eSS_MinFilter, filter);
}

void SetParameters(FilterHost& host)
{
    if (host.info == nullptr) return;
    // handles is filled by BindUniforms, so its length is checked as well in case the two lists
    // differ.
    for (size_t i = 0; i < host.info->params.size() && i < host.handles.size(); ++i) {
        const FilterParam& p = host.info->params[i];
        // Looked up by name at each draw, so a value that a script changed takes effect without a
        // new binding.
        const RValue* value = host.FindValueByName(p.name.c_str());
        if (value == nullptr) continue;
        const int handle = host.handles[i];
        // The stored value decides between array and single, not the declared count, and the
        // array's present length is what gets uploaded. An array stored for a sampler is ignored.
        if (value->Kind() == VALUE_ARRAY) {
            const RefDynamicArrayOfRValue* array = value->AsArray();
            const int32_t length = array != nullptr ? Array_Length(array) : 0;
            if (length <= 0 || handle == -1 || p.type == kFilterParamSampler) continue;
            if (p.type == kFilterParamFloat) {
                std::vector<float> floats(static_cast<size_t>(length));
                for (int32_t k = 0; k < length; ++k) floats[size_t(k)] = float(Number(array->m_items[k]));
                Shader_SetUniformFArray(handle, length, floats.data());
            } else if (p.type == kFilterParamInt || p.type == kFilterParamBool) {
                std::vector<int32_t> ints(static_cast<size_t>(length));
                for (int32_t k = 0; k < length; ++k) ints[size_t(k)] = Convert_ClampToInt32(Number(array->m_items[k]));
                Shader_SetUniformIArray(handle, length, ints.data());
            }
            continue;
        }
        // Only the first entry is used, as the calls below pass a count of 1; the integer call
        // takes the same buffer of doubles.
        const double one[4] = {Number(*value), 0, 0, 0};
        switch (p.type) {
        case kFilterParamFloat:
            if (handle != -1) Shader_SetUniformF(handle, 1, one);
            break;
        case kFilterParamInt:
        case kFilterParamBool:
            if (handle != -1) Shader_SetUniformI(handle, 1, one);
            break;
        case kFilterParamSampler:
            // The handle goes through unchecked because for a sampler it is a stage, which
            // SetSampler tests.
            SetSampler(p, handle, host.dimensions[i], host.texelSizes[i], *value);
            break;
        default:
            break;
        }
    }
}

} // namespace

void FilterHost::LayerBegin(int32_t)
{
    // Without the member tempSurface stays -1, and that is how LayerEnd knows to filter the whole
    // target instead of one layer.
    if (!InDrawEvent() || !Truthy(FindValueByName("twAffectsSingleLayerOnly"))) return;
    int32_t width = g_GraphicsDevice.backBufferWidth;
    int32_t height = g_GraphicsDevice.backBufferHeight;
    const int32_t target = Surface_GetTarget();
    if (target != -1) {
        width = Surface_GetWidth(target);
        height = Surface_GetHeight(target);
    }
    if (width < 1 || height < 1) return;
    tempSurface = Effects_AcquireTempSurface(width, height);
    if (!Surface_PushTarget(0, tempSurface)) {
        Effects_ReleaseTempSurface(tempSurface);
        // With the id cleared LayerEnd does not take the present target for the layer's own
        // surface.
        tempSurface = -1;
        return;
    }
    // Starts fully transparent, so pixels the layer does not touch add nothing when the surface is
    // composited.
    GR_Draw_ClearAlpha(0, 0.0f);
    // A copy of the active camera sets the view and its own matrices on the new target, so that
    // nothing the application does to a camera (a rebuild of its matrices) touches the active one.
    CCameraManager& cameras = CameraManager_Get();
    if (const CCamera* active = cameras.GetActiveCamera()) {
        if (CCamera* copy = cameras.CloneCamera(active->GetID())) {
            SetViewFromCamera(copy->GetViewX(), copy->GetViewY(), copy->GetViewWidth(), copy->GetViewHeight(),
                              copy->GetAngle(), copy->GetID());
            copy->Apply();
            // The copy is needed only until its matrices have been applied; destroying it here
            // keeps cameras from piling up with each frame.
            cameras.DestroyCamera(copy->GetID());
        }
    }
    RenderStateManager& rs = g_RenderStateManager;
    // Left open on purpose for the layer's drawing; LayerEnd pops it in its single-layer branch.
    rs.PushStates();
    if (rs.GetRenderState(eRS_SeparateAlphaBlendEnable) == 0 && rs.GetRenderState(eRS_SrcBlend) == kBlendSrcAlpha &&
        rs.GetRenderState(eRS_DestBlend) == kBlendInvSrcAlpha) {
        // Alpha has to add up correctly in a surface that began transparent. With these factors it
        // becomes source * (1 - dest) + dest: 0.5 over 0.5 gives 0.75, where the colour factors
        // applied to alpha would give 0.25 + 0.25 = 0.5. Other blend modes are left as they are.
        rs.SetRenderState(eRS_SeparateAlphaBlendEnable, 1);
        rs.SetRenderState(eRS_SrcBlendAlpha, kBlendInvDestAlpha);
        rs.SetRenderState(eRS_DestBlendAlpha, kBlendOne);
    }
}

void FilterHost::LayerEnd(int32_t)
{
    if (!InDrawEvent()) return;
    const int32_t bound = Surface_GetTarget();
    // The filter reads from a surface, so there is nothing to do when the target is -1.
    if (bound == -1) return;
    const float w = float(Surface_GetWidth(bound));
    const float h = float(Surface_GetHeight(bound));
    // True only when the surface LayerBegin pushed is still the target.
    const bool single = tempSurface != -1 && tempSurface == bound;
    if (single) {
        // Undoes the push from LayerBegin, then returns to the target below it. Both happen before
        // CompositeScope records the stacks, so the scope restores the outer state.
        g_RenderStateManager.PopStates();
        Surface_PopTarget();
    }
    const bool usable = Usable(shader);
    if (!usable) ReportUnusable(*this);
    // A single layer goes on even without a usable shader: its picture exists only in the
    // temporary surface and would be lost if it were not drawn back.
    if (!single && (!usable || w < 1 || h < 1)) return;

    // Declared outside the scope so that it is released only after the scope has flushed and
    // restored the target.
    int32_t whole = -1;
    {
        CompositeScope scope;
        const CCamera* camera = CameraManager_Get().GetActiveCamera();
        const float camX = camera != nullptr ? camera->GetViewX() : 0.0f;
        const float camY = camera != nullptr ? camera->GetViewY() : 0.0f;
        if (!single) {
            whole = Effects_AcquireTempSurface(int32_t(w), int32_t(h));
            Surface_PushTarget(0, whole);
        }
        RenderStateManager& rs = g_RenderStateManager;
        if (usable) {
            // The uniform calls below take no shader argument, so the filter's shader has to be
            // applied before them.
            Shader_SetPending(shader);
            Shader_ApplyCurrent();
        }
        rs.SetRenderState(eRS_ZEnable, 0);
        rs.SetRenderState(eRS_ZWriteEnable, 0);
        // Without blending the filtered pixels replace what the target held, alpha included. The
        // single-layer case turns it on again below.
        rs.SetRenderState(eRS_AlphaBlendEnable, 0);
        rs.SetRenderState(eRS_ColorWriteEnable, 0xFFFFFFFFu);
        rs.SetRenderState(eRS_CullMode, 0);
        SetIdentity();
        if (usable) {
            // elapsed is in microseconds: 2500000 gives 2.5.
            const double seconds = double(elapsed) / 1000000.0;
            SetFloats(engine[kFilterTimeV], {seconds});
            SetFloats(engine[kFilterTimeP], {seconds});
            SetFloats(engine[kFilterDimensions], {w, h});
            SetFloats(engine[kFilterTexelSize], {Inverse(w), Inverse(h)});
            SetFloats(engine[kFilterCamOffset], {camX, camY});
            // A layer drawn over transparent black holds colour already multiplied by its alpha,
            // and the shader is told so; the whole target is not treated that way.
            SetFloats(engine[kFilterPreMultiply], {single ? 1.0 : 0.0});
            SetParameters(*this);
        }
        if (single) {
            rs.SetRenderState(eRS_AlphaBlendEnable, 1);
            rs.SetRenderState(eRS_SeparateAlphaBlendEnable, 0);
            // The colour is already multiplied by alpha, so the source factor is one. White at
            // alpha 0.5 is stored as 0.5 and gives 0.5 + dest * 0.5; multiplying again would
            // darken it to 0.25.
            rs.SetRenderState(eRS_SrcBlend, kBlendOne);
            rs.SetRenderState(eRS_DestBlend, kBlendInvSrcAlpha);
        }
        GR_SetDrawDepth(0.0f);
        // A single layer goes straight to the outer target. Otherwise the target is the source and
        // the filtered picture lands in whole, as a surface cannot be read while it is drawn to.
        DrawCovering(single ? tempSurface : bound, w, h);
        if (single) {
            Effects_ReleaseTempSurface(tempSurface);
            tempSurface = -1;
        } else {
            Surface_PopTarget();
            SetIdentity();
            // The picture in whole is already filtered, so it is copied back without a shader; the
            // filter would otherwise run twice.
            Shader_SetPending(nullptr);
            Shader_ApplyCurrent();
            DrawCovering(whole, w, h);
        }
    }
    // The scope has ended, so the surface is no longer a target when it returns to the pool.
    if (whole != -1) Effects_ReleaseTempSurface(whole);
}
