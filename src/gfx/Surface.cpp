// The surface table, the surface stack and surface read-back.
#include "gfx/Surface.h"

#include "core/Console.h"
#include "core/Error.h"
#include "core/MemoryManager.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/ReadBack.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <cstring>
#include <map>
#include <memory>

namespace {

// What a push saves for the matching pop. view holds x, y, width, height and angle in either case;
// the two matrices mean something only when camera is true.
struct StackLevel {
    int viewport[4] = {};
    float view[5] = {};
    float viewMatrix[16] = {};
    float projection[16] = {};
    bool camera = false;
    bool view2D = false;
    int32_t targets[kSurfaceTargetSlots] = {-1, -1, -1, -1};
};

// targets holds what is set now, with -1 for an empty slot, and the first depth entries of stack
// hold what was set before each push. The application surface's size is kept apart from its table
// entry, so it can still be reported after that entry is gone.
struct SurfaceState {
    std::map<int32_t, std::unique_ptr<Surface>> table;
    int32_t counter = 0;
    int32_t application = kNoApplicationSurface;
    int32_t applicationWidth = -1;
    int32_t applicationHeight = -1;
    int32_t targets[kSurfaceTargetSlots] = {-1, -1, -1, -1};
    StackLevel stack[kSurfaceStackLevels];
    int depth = 0;
};

SurfaceState s_state;
// The hooks stand outside s_state, so Surface_Reset leaves them installed.
SurfaceServices s_services;

// Maps the whole target from the origin, through the default camera if the hook accepts it and
// otherwise through the plain 2D view.
void SetWholeView(float width, float height)
{
    if (s_services.setCameraView && s_services.setCameraView(0, 0, width, height, 0)) return;
    GR_SetView2D(0, 0, width, height, 0);
}

void SaveLevel(StackLevel& level)
{
    const FramePacingState& f = g_FramePacing;
    for (int i = 0; i < 4; ++i) level.viewport[i] = f.viewport[i];
    level.camera = s_services.currentCameraView &&
                   s_services.currentCameraView(level.view, level.viewMatrix, level.projection);
    // With no camera in effect the device's 2D view is stored in the same five values, so
    // RestoreView can use them directly.
    if (!level.camera) {
        View2D view = GR_GetView2D();
        level.view[0] = view.x;
        level.view[1] = view.y;
        level.view[2] = view.w;
        level.view[3] = view.h;
        level.view[4] = view.angle;
    }
    level.view2D = s_services.view2DFlag ? s_services.view2DFlag() : false;
    for (int i = 0; i < kSurfaceTargetSlots; ++i) level.targets[i] = s_state.targets[i];
}

void RestoreView(const StackLevel& level)
{
    GR_SetViewport(level.viewport[0], level.viewport[1], level.viewport[2], level.viewport[3]);
    // A level saved with a camera falls back to the 2D view when there is no restore hook.
    if (level.camera && s_services.restoreCameraView) {
        s_services.restoreCameraView(level.view, level.viewMatrix, level.projection);
    } else {
        GR_SetView2D(level.view[0], level.view[1], level.view[2], level.view[3], level.view[4]);
    }
}

} // namespace

SurfaceServices& Surface_Services()
{
    return s_services;
}

int32_t Surface_Create(int32_t width, int32_t height, int32_t id)
{
    Surface* surface = nullptr;
    if (id < 0) {
        id = s_state.counter;
        // Skips ids still in use: with the counter at 5 and surfaces 5 and 6 alive, the new id is
        // 7 and the counter becomes 8. The counter only climbs, so a freed id does not come back
        // before Surface_Reset.
        while (true) {
            auto found = s_state.table.find(id);
            if (found == s_state.table.end() || !found->second) break;
            ++id;
        }
        s_state.counter = id + 1;
        auto made = std::make_unique<Surface>();
        made->id = id;
        surface = made.get();
        s_state.table[id] = std::move(made);
    } else {
        // Remaking needs an existing entry. Its page number is overwritten below, so the old page
        // must have been released first, as Surface_Resize does.
        surface = Surface_Get(id);
        if (!surface) return -1;
    }
    const auto& create = GR_TextureServices().texturePageCreateRenderTarget;
    // A missing hook counts as a failed creation.
    int page = create ? create(width, height, true) : -1;
    if (page >= 0) {
        surface->page = page;
        surface->width = width;
        surface->height = height;
        if (id == s_state.application) {
            s_state.applicationWidth = width;
            s_state.applicationHeight = height;
        }
        return id;
    }
    // Failure removes the entry, even that of a surface being remade, so the id stops existing.
    // The application surface then reports 1 by 1.
    if (id == s_state.application) s_state.applicationWidth = s_state.applicationHeight = 1;
    s_state.table.erase(id);
    return -1;
}

bool Surface_Exists(int32_t id)
{
    return Surface_Get(id) != nullptr;
}

Surface* Surface_Get(int32_t id)
{
    auto found = s_state.table.find(id);
    return found == s_state.table.end() ? nullptr : found->second.get();
}

int32_t Surface_GetWidth(int32_t id)
{
    // The application surface answers from the separate size. Asking for kNoApplicationSurface
    // itself goes to the table instead, and gives -1 when nothing is found.
    if (id == s_state.application && id != kNoApplicationSurface) return s_state.applicationWidth;
    Surface* surface = Surface_Get(id);
    return surface ? surface->width : -1;
}

int32_t Surface_GetHeight(int32_t id)
{
    if (id == s_state.application && id != kNoApplicationSurface) return s_state.applicationHeight;
    Surface* surface = Surface_Get(id);
    return surface ? surface->height : -1;
}

int32_t Surface_GetTexture(int32_t id)
{
    Surface* surface = Surface_Get(id);
    return surface ? surface->page : -1;
}

std::vector<int32_t> Surface_Ids()
{
    std::vector<int32_t> ids;
    ids.reserve(s_state.table.size());
    for (const auto& [id, surface] : s_state.table) ids.push_back(id);
    return ids;
}

// An unforced call for the application surface does nothing and reports nothing. The flush comes
// first because batched vertices may still draw with this texture.
void Surface_Free(int32_t id, bool forced)
{
    if (id == s_state.application && !forced) return;
    GR_VB_Flush();
    Surface_ReleaseTexture(id);
    s_state.table.erase(id);
}

void Surface_FreeAll()
{
    // A reset may come with surfaces still set as targets and no device to pop them on: their
    // textures leave the render-target stack first, so freeing them is never refused.
    const auto& getTexture = GR_TextureServices().texturePageGetTexture;
    std::vector<int32_t> ids;
    for (const auto& entry : s_state.table) {
        ids.push_back(entry.first);
        if (entry.second && getTexture) GR_D3D_ForgetRenderTarget(getTexture(entry.second->page));
    }
    for (int32_t id : ids) Surface_ReleaseTexture(id);
    // The id counter is left alone here, so ids given out before are not repeated; Surface_Reset
    // is what starts it over.
    s_state.table.clear();
    s_state.application = kNoApplicationSurface;
    for (int32_t& target : s_state.targets) target = -1;
    s_state.depth = 0;
}

// Frees the page but leaves the entry and its page number in place, so the caller must erase the
// entry or clear the number, or the page could be freed twice.
Surface* Surface_ReleaseTexture(int32_t id)
{
    Surface* surface = Surface_Get(id);
    for (int32_t target : s_state.targets) {
        // Empty slots hold -1, so the test on id keeps a negative id from matching one. The loop
        // stops after the pop because the pop rewrites the array being walked.
        if (target == id && id >= 0) {
            Surface_PopTarget();
            break;
        }
    }
    if (surface && surface->page >= 0 && GR_Services().texturePageFree) GR_Services().texturePageFree(surface->page);
    return surface;
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    // Saved levels count as well as current targets, because a later pop would put this surface
    // back by its id.
    if (Surface_IsOnStack(id)) {
        PTError("Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
                "surface stack.");
        return false;
    }
    GR_VB_Flush();
    Surface* surface = Surface_ReleaseTexture(id);
    if (!surface) return false;
    surface->page = -1;
    surface->width = 0;
    // Holds until Surface_Create succeeds and records the new size.
    if (id == s_state.application) s_state.applicationWidth = s_state.applicationHeight = 1;
    return Surface_Create(width, height, id) >= 0;
}

bool Surface_IsOnStack(int32_t id)
{
    for (int32_t target : s_state.targets)
        if (target == id) return true;
    // Entries at or above depth are left over from earlier pops and are not searched.
    for (int level = 0; level < s_state.depth; ++level)
        for (int32_t target : s_state.stack[level].targets)
            if (target == id) return true;
    return false;
}

int32_t Surface_GetTarget()
{
    return s_state.targets[0];
}

int32_t Surface_GetTargetExt(int slot)
{
    return slot >= 0 && slot < kSurfaceTargetSlots ? s_state.targets[slot] : -1;
}

int Surface_GetStackDepth()
{
    return s_state.depth;
}

// Slot 0 opens a new level, while slots 1 to 3 change the current one in place. Their changes are
// undone by the pop of slot 0, since a saved level holds all four targets.
bool Surface_PushTarget(int slot, int32_t id)
{
    if (slot < 0 || slot >= kSurfaceTargetSlots) return false;
    bool changes = s_state.targets[slot] != id;
    if (changes && !GR_D3D_Device) return false;
    // Vertices batched so far belong to the old target and must be drawn before it changes.
    if (changes) GR_VB_Flush();
    Surface* surface = Surface_Get(id);
    if (!surface) {
        PTError("Trying to set a surface target that does not exist.");
        return false;
    }
    const auto& getTexture = GR_TextureServices().texturePageGetTexture;
    Texture* texture = getTexture ? getTexture(surface->page) : nullptr;
    if (!texture) return false;
    if (s_state.depth == kSurfaceStackLevels) {
        PTError("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (slot != 0) {
        if (!changes) return true;
        s_state.targets[slot] = id;
        return GR_D3D_SetRenderTarget(slot, texture);
    }
    SaveLevel(s_state.stack[s_state.depth]);
    ++s_state.depth;
    // Setting the same surface again still takes a level, so each push has its own pop. The saved
    // targets equal the current ones, so a pop straight afterwards leaves the device alone.
    if (!changes) return true;
    if (!GR_D3D_PushRenderTarget()) {
        // The level saved above is taken back, so the surface stack stays balanced.
        --s_state.depth;
        PTError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!GR_D3D_SetRenderTarget(0, texture)) return false;
    GR_SetViewport(0, 0, surface->width, surface->height);
    SetWholeView(float(surface->width), float(surface->height));
    s_state.targets[0] = id;
    // The view has just changed, so a culling rectangle worked out from the old one no longer
    // holds.
    GR_CullRect_Invalidate();
    return true;
}

bool Surface_PopTarget()
{
    if (s_state.depth == 0) {
        PTError("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    // The reference stays good after depth is lowered, because the level lives in a fixed array
    // and nothing is pushed before the function ends.
    const StackLevel& level = s_state.stack[s_state.depth - 1];
    bool changed = false;
    for (int i = 0; i < kSurfaceTargetSlots; ++i) changed = changed || s_state.targets[i] != level.targets[i];
    if (changed) {
        // Without a device a pop that would change targets is refused and the level stays on the
        // stack.
        if (!GR_D3D_Device) return false;
        GR_VB_Flush();
        GR_D3D_PopRenderTarget();
    }
    --s_state.depth;
    for (int i = 0; i < kSurfaceTargetSlots; ++i) s_state.targets[i] = level.targets[i];
    if (s_services.setView2DFlag) s_services.setView2DFlag(level.view2D);
    if (s_state.depth == 0 && s_services.guiDrawing && s_services.guiDrawing()) {
        if (s_services.setGuiProjection) s_services.setGuiProjection();
        if (!changed) return true;
    }
    if (!changed) return true;
    RestoreView(level);
    GR_CullRect_Invalidate();
    return true;
}

uint8_t* Surface_GetPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The side limit also bounds the block: 16384 x 16384 x 4 is 1 GiB, which fits size_t even in
    // a 32-bit build.
    if (!GR_D3D_Device || width < 1 || height < 1 || width > kSurfaceMaxReadSide || height > kSurfaceMaxReadSide)
        return nullptr;
    Surface* surface = Surface_Get(id);
    const auto& getTexture = GR_TextureServices().texturePageGetTexture;
    Texture* texture = surface && getTexture ? getTexture(surface->page) : nullptr;
    if (!texture) return nullptr;
    GR_VB_Flush();
    // The sums are made in 64 bits: x = 2147483647 with width 1 would overflow 32 bits, but here
    // gives 2147483648 and counts as outside. Being outside is only logged, and the read goes on.
    bool outside = x < 0 || y < 0 || int64_t(x) + width > texture->width || int64_t(y) + height > texture->height;
    if (outside)
        g_DebugConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                               y, width, height);
    uint8_t* pixels = GR_Texture_ReadPixels(texture, x, y, width, height);
    // A rectangle wholly off the surface still gives its zeroed block.
    if (!pixels && outside)
        pixels = static_cast<uint8_t*>(
            MemoryManager::Alloc(size_t(width) * size_t(height) * 4, __FILE__, __LINE__, true));
    return pixels;
}

int32_t Surface_GetApplicationSurface()
{
    return s_state.application;
}

// The id need not exist; both sizes are then -1. Passing kNoApplicationSurface leaves no
// application surface.
void Surface_SetApplicationSurface(int32_t id)
{
    s_state.application = id;
    // Its reported size is its own from here on: the size it was made with.
    const Surface* surface = Surface_Get(id);
    s_state.applicationWidth = surface != nullptr ? surface->width : -1;
    s_state.applicationHeight = surface != nullptr ? surface->height : -1;
}

int32_t Surface_GetApplicationWidth()
{
    return s_state.applicationWidth;
}

int32_t Surface_GetApplicationHeight()
{
    return s_state.applicationHeight;
}

void Surface_Reset()
{
    // The pages must be freed while the table still knows them; replacing the state alone would
    // lose their numbers.
    Surface_FreeAll();
    s_state = SurfaceState{};
}
