/*
 * Keeps one constant table of the modules that own device objects and walks it from front to back
 * to release or recreate them. The releasedBeforeDevice flag picks the rows for the early release,
 * and a null recreate step leaves a row out of recreation.
 */
#include "gfx/DeviceObjects.h"

#include "gfx/BuiltinShaders.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/StateObjects.h"
#include "gfx/VertexBatch.h"

#include <iterator>

namespace {

// Textures keep their pixels and make their GPU objects again on next use.
void FlushAllTextures()
{
    // Without the hook there is nothing to flush and the step does nothing.
    if (GR_Services().textureFlushAll) GR_Services().textureFlushAll(true);
}

// Every state object is built again at the next draw.
void MarkAllStateDirty()
{
    g_DeviceDirty = kDirtyAll;
}

constexpr DeviceObjectOwner kOwners[] = {
    {"screen targets", GR_D3D_FreeScreenTargets, GR_D3D_CreateScreenTargets, true},
    {"vertex builder", GR_VB_ReleaseAll, GR_VB_CreateBuiltinShaders, true},
    {"user shaders", Shader_ReleaseAllGPU, Shader_RecreateAllGPU, false},
    {"textures", FlushAllTextures, nullptr, false},
    {"state objects", GR_D3D_ReleaseStateObjects, MarkAllStateDirty, true},
};

} // namespace

const DeviceObjectOwner* GR_DeviceObjects_Table(uint32_t* count)
{
    *count = uint32_t(std::size(kOwners));
    return kOwners;
}

// User shaders and textures are passed over here and wait for GR_DeviceObjects_ReleaseAll, which
// calls the other owners a second time.
void GR_DeviceObjects_ReleaseBeforeDevice()
{
    for (const DeviceObjectOwner& owner : kOwners)
        if (owner.releasedBeforeDevice) owner.release();
}

void GR_DeviceObjects_ReleaseAll()
{
    for (const DeviceObjectOwner& owner : kOwners) owner.release();
}

void GR_DeviceObjects_RecreateAll()
{
    for (const DeviceObjectOwner& owner : kOwners)
        if (owner.recreate) owner.recreate();
}
