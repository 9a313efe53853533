/*
 * Draws one frame from start to end. DrawFrame readies the application surface, runs the pre event
 * on the back buffer, draws the room's views into the surface, runs the post event, then puts the
 * surface on the back buffer with the GUI and the cursor over it. One PassState, reached through
 * State(), holds the settings and sizes that last between frames. The application surface setters
 * only write to it, so a switch or a resize waits for the next PrepareApplicationSurface, while
 * the GUI setters also apply their transform at once when the device is ready. Order matters:
 * UpdateViewCameras computes the port scales that DrawViews uses, and DrawCursor relies on the
 * projection DrawGui has set.
 */
#include "layer/FrameDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/Compare.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "gfx/DrawPass.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/ReadBack.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "layer/Layer.h"
#include "layer/LayerElementDraw.h"
#include "layer/LayerScripts.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/format/GeneralInfoFormat.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceDraw.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "sprite/Background.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/SurfaceDraw.h"

namespace {

constexpr int32_t kEventDraw = 8;
constexpr int32_t kDrawNormal = 0;
constexpr int32_t kDrawGui = 64;
constexpr int32_t kDrawBegin = 72;
constexpr int32_t kDrawEnd = 73;
constexpr int32_t kDrawGuiBegin = 74;
constexpr int32_t kDrawGuiEnd = 75;
constexpr int32_t kDrawPre = 76;
constexpr int32_t kDrawPost = 77;
// Draws keeps these four bits and compares the result with INSTANCE_VISIBLE alone, so a single
// test asks for the visible bit set and the other three clear.
constexpr uint32_t kDrawsMask = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DESTROY_PENDING;
constexpr int kCameraCacheEntries = 16;
constexpr char kUnbalancedStack[] = "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";

// One remembered 2D view. The frame is the frame count of its last use and decides which entry is
// replaced first; -1 marks an entry that was never filled.
struct CachedCamera {
    std::unique_ptr<CCamera> camera;
    int64_t frame = -1;
};

// Lives as long as the program. The defaults here are also what DrawPass_Reset returns to, so a
// new field needs a default that fits a fresh start.
struct PassState {
    // The switch as last asked for, while wasEnabled is what the last prepared frame acted on. The
    // two differ between a script's call and the next frame, and that is how a switch back on is
    // noticed.
    bool enabled = true;
    bool wasEnabled = true;
    bool drawAutomatically = true;
    // Tested with >= 0 throughout, so any negative value means there is no surface.
    int32_t surface = kNoApplicationSurface;
    // The application surface's size while it is on and the back buffer's while it is off, so the
    // port scale and the GUI size can use it in both cases.
    int32_t width = 0;
    int32_t height = 0;
    // The size the surface had when it was switched off, taken again when it is switched on.
    int32_t wantedWidth = -1;
    int32_t wantedHeight = -1;
    // A surface_resize of the application surface, applied by the next frame.
    int32_t resizeWidth = -1;
    int32_t resizeHeight = -1;
    // The render size the surface last followed: a room of another size resizes it.
    int32_t renderWidth = -1;
    int32_t renderHeight = -1;
    // A size above 0 fixes the GUI's size; otherwise CalcGUITransform takes the application
    // surface's or the back buffer's.
    int32_t guiWidth = -1;
    int32_t guiHeight = -1;
    bool guiMaximise = false;
    float guiScaleX = 1.0f;
    float guiScaleY = 1.0f;
    float guiOffsetX = kGuiOffsetUnset;
    float guiOffsetY = kGuiOffsetUnset;
    // Window pixels to GUI units, as the last GUI transform left it.
    std::array<float, 16> guiInverse = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // True only while DrawGui runs its three events.
    bool inGui = false;
    int32_t viewCurrent = 0;
    // Port units to target pixels, worked out anew by UpdateViewCameras in a frame with views and
    // 1 in a frame without.
    float portScaleX = 1.0f;
    float portScaleY = 1.0f;
    std::array<CachedCamera, kCameraCacheEntries> cameras;
};

// The state is a function's static, so it is built at the first call, whichever code makes it.
PassState& State()
{
    static PassState state;
    return state;
}

bool Draws(const CInstance* instance)
{
    return (instance->m_instanceFlags & kDrawsMask) == INSTANCE_VISIBLE;
}

bool HasEvent(const CInstance* instance, int32_t subtype)
{
    return instance->m_object != nullptr && instance->m_object->HasEvent(kEventDraw, subtype);
}

uint32_t WindowColour()
{
    return DrawPass_Services().windowColour ? DrawPass_Services().windowColour() : 0;
}

// 0xBBGGRR to the clear's 0xAABBGGRR with full alpha.
uint32_t Opaque(uint32_t colour)
{
    // The high byte is dropped before the alpha goes in: 0x120000FF becomes 0xFF0000FF.
    return (colour & 0xFFFFFF) | 0xFF000000;
}

void ClearColour(uint32_t colour)
{
    GR_D3D_Clear(Opaque(colour), 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
}

void BackBufferSize(int32_t* width, int32_t* height)
{
    *width = g_GraphicsDevice.backBufferWidth;
    *height = g_GraphicsDevice.backBufferHeight;
}

// The layer's begin: effect, shader, script, then the draw depth.
void BeginLayer(CLayer* layer, bool setDepth)
{
    DrawPassServices& services = DrawPass_Services();
    services.layerEffectCall(layer, "layer_begin");
    if (layer->shader != -1 && services.shaderSet) services.shaderSet(layer->shader);
    Layer_RunScript(layer->id, layer->beginScript, layer->beginMethod.Get());
    if (setDepth) {
        // While a forced depth is on, it stands in for the depth of every layer begun with
        // setDepth.
        const LayerForcedDepth& forced = Layer_ForcedDepth();
        GR_SetDrawDepth(forced.on ? forced.depth : float(layer->depth));
    }
}

// Undoes BeginLayer in reverse order, so the end script still runs under the layer's shader and
// inside its effect.
void EndLayer(CLayer* layer)
{
    DrawPassServices& services = DrawPass_Services();
    Layer_RunScript(layer->id, layer->endScript, layer->endMethod.Get());
    if (layer->shader != -1 && services.shaderReset) services.shaderReset();
    services.layerEffectCall(layer, "layer_end");
}

// An instance element's place in a walk: the walk ends at the tail run of instances in the
// deactivated list; one deactivated this frame is skipped.
enum class Walk { Draw, Skip, Stop };
Walk WalkInstance(const CLayerElement* element)
{
    const CInstance* instance = element->instance;
    if (instance == nullptr) return Walk::Skip;
    // Tested before the deactivated flag: an instance with both flags has to end the walk, or the
    // whole tail run would be stepped through one by one.
    if ((instance->m_instanceFlags & INSTANCE_IN_DEACTIVATED_LIST) != 0) return Walk::Stop;
    if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) return Walk::Skip;
    return Walk::Draw;
}

void RunDrawEvent(CInstance* instance, int32_t subtype)
{
    Instance_PerformEvent(instance, instance, kEventDraw, subtype);
}

// Runs the event on the instances of one room, layer by layer (or in list order without layers);
// clear: the window colour is cleared just before the first instance runs. Whether it cleared.
bool WalkEvent(const float rect[4], int32_t subtype, bool setDepth, bool clear)
{
    GR_SetCullRect(rect[0], rect[1], rect[2], rect[3], 0.0f);
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    bool cleared = false;
    // Clearing waits for the first instance that really runs the event. When none does, nothing is
    // cleared and the false result leaves the clear to the caller.
    auto run = [&](CInstance* instance) {
        if (clear && !cleared) {
            ClearColour(WindowColour());
            cleared = true;
        }
        RunDrawEvent(instance, subtype);
    };
    // No object has the event: no instance runs it, and only the layers' own begin and end
    // remain, without the walk over every instance element.
    const bool anyHasEvent = Event_AnyObjectMayHave(kEventDraw, subtype);
    // A null list, with layers not in use or a room that has none, falls back to the room's active
    // list.
    RoomLayers* list = Layer_InUse() ? Room_LayersIfAny(room) : nullptr;
    if (list == nullptr) {
        if (!anyHasEvent) return cleared;
        for (CInstance* instance = room->m_activeFirst; instance != nullptr;) {
            // Taken before the event runs, since the event may move this instance out of the list
            // and change its link.
            CInstance* next = instance->m_roomNext;
            if (Draws(instance) && HasEvent(instance, subtype)) run(instance);
            instance = next;
        }
        return cleared;
    }
    for (CLayer* layer = list->last; layer != nullptr; layer = layer->previous) {
        if (!layer->visible) continue;
        BeginLayer(layer, setDepth);
        // With no handler anywhere the element starts as null, so the layer's begin and end still
        // run around an empty loop.
        for (CLayerElement* element = anyHasEvent ? layer->first : nullptr; element != nullptr;) {
            CLayerElement* next = element->next;
            // The first element of another kind ends the walk, so the event reaches only the
            // instances ahead of it in the layer.
            if (element->kind != kLayerElementInstance) break;
            const Walk walk = WalkInstance(element);
            if (walk == Walk::Stop) break;
            if (walk == Walk::Draw && Draws(element->instance) && HasEvent(element->instance, subtype))
                run(element->instance);
            element = next;
        }
        EndLayer(layer);
    }
    return cleared;
}

void DrawInstanceElement(CInstance* instance)
{
    if (!Draws(instance)) return;
    constexpr uint32_t kSequenceDrawn = INSTANCE_SEQUENCE_CREATED_TOO | INSTANCE_DRAWN_BY_SEQUENCE;
    // Both flags together keep the instance from being drawn here; either one alone does not.
    if ((instance->m_instanceFlags & kSequenceDrawn) == kSequenceDrawn) return;
    if (HasEvent(instance, kDrawNormal))
        RunDrawEvent(instance, kDrawNormal);
    else
        Instance_DrawDefault(instance);
}

void DrawLegacyTile(const LegacyTile& tile, const float rect[4])
{
    const CBackground* background = Background_Get(tile.background);
    if (!tile.visible || background == nullptr) return;
    // A negative scale puts the far edge on the other side of the position, hence the min and max
    // below. At x 100, width 32 and xscale -2 the width is -64, so the tile spans 36 to 100. The
    // cull tests are strict: a tile that just touches the rectangle is still drawn.
    const float width = float(tile.width) * tile.xscale, height = float(tile.height) * tile.yscale;
    const float left = std::min(tile.x, tile.x + width), right = std::max(tile.x, tile.x + width);
    const float top = std::min(tile.y, tile.y + height), bottom = std::max(tile.y, tile.y + height);
    if (right < rect[0] || left > rect[0] + rect[2] || bottom < rect[1] || top > rect[1] + rect[3]) return;
    background->DrawPart(float(tile.sourceLeft), float(tile.sourceTop), float(tile.width), float(tile.height), tile.x,
                         tile.y, tile.xscale, tile.yscale, tile.blend, tile.alpha);
}

// Rooms of older data: backgrounds, then the instances, legacy tiles and particle systems merged
// by depth (the greatest first, tiles and systems before an instance of lower depth), then
// foregrounds.
void DrawLegacyRoom(CRoom* room, const float rect[4])
{
    const DrawPassServices& pass = DrawPass_Services();
    constexpr float kNoParticleDepth = -1e9f;
    // Shared by all calls of the lambda below, each going on from the depth where the last one
    // stopped, so a depth is drawn once. Without the hook it starts at the floor value, the loop
    // never runs and the other two particle hooks are not called.
    float particleDepth = pass.particleMaxDepth ? pass.particleMaxDepth() : kNoParticleDepth;
    // Every system depth above the given one, greatest first; each next depth is below the last.
    auto particlesAbove = [&](float depth) {
        while (particleDepth > kNoParticleDepth && particleDepth > depth) {
            // Only the depth given to the device is capped at 16000; the order of drawing still
            // follows the full value.
            GR_SetDrawDepth(std::min(particleDepth, 16000.0f));
            pass.drawParticlesAtDepth(particleDepth);
            particleDepth = pass.particleNextDepthBelow(particleDepth);
        }
    };
    auto backgrounds = [&](bool foreground) {
        for (const RoomBackground& slot : room->m_backgrounds) {
            if (!slot.visible || slot.foreground != foreground) continue;
            if (const CSprite* sprite = Sprite_Get(slot.index))
                sprite->DrawTiled(0, slot.x, slot.y, slot.xscale, slot.yscale, slot.tileHorizontally,
                                  slot.tileVertically, rect[0], rect[1], rect[2], rect[3], slot.blend, slot.alpha);
        }
    };
    GR_SetDrawDepth(12000.0f);
    backgrounds(false);
    // Has to come before the merge below, which only moves its tile index forward and so needs the
    // greatest depth first.
    room->SortTilesByDepth();
    // The active list runs in ascending depth: walked from its tail, the deepest comes first.
    std::vector<CInstance*> instances;
    // The instances are copied out first, so events that add, remove or reorder instances do not
    // disturb the walk. DrawInstanceElement tests the flags when an instance's turn comes, so one
    // destroyed or hidden by an earlier event is not drawn.
    for (CInstance* instance = room->m_activeLast; instance != nullptr; instance = instance->m_roomPrevious)
        instances.push_back(instance);
    size_t tile = 0;
    for (CInstance* instance : instances) {
        // With tiles at 150, 50 and 0 and instances at 100 and 0, the order is tile 150, instance
        // 100, tile 50, instance 0. Tile 0 is not above instance 0, so it is left for the loop
        // after this one.
        for (; tile < room->m_tiles.size() && room->m_tiles[tile].depth > instance->m_depth; ++tile) {
            GR_SetDrawDepth(std::min(room->m_tiles[tile].depth, 16000.0f));
            DrawLegacyTile(room->m_tiles[tile], rect);
        }
        particlesAbove(instance->m_depth);
        GR_SetDrawDepth(std::min(instance->m_depth, 16000.0f));
        DrawInstanceElement(instance);
    }
    for (; tile < room->m_tiles.size(); ++tile) {
        GR_SetDrawDepth(std::min(room->m_tiles[tile].depth, 16000.0f));
        DrawLegacyTile(room->m_tiles[tile], rect);
    }
    // Minus infinity lets through every particle depth still left, down to the floor value.
    particlesAbove(-std::numeric_limits<float>::infinity());
    GR_VB_Flush();
    GR_SetDrawDepth(-12000.0f);
    backgrounds(true);
    GR_SetDrawDepth(-13000.0f);
}

void DrawView(const float rect[4])
{
    CRoom* room = Run_Room;
    GR_SetCullRect(rect[0], rect[1], rect[2], rect[3], 0.0f);
    GR_CullRect_Invalidate();
    if (room == nullptr) return;
    uint32_t flags = 0;
    if (room->m_clearDisplayBuffer) flags |= kClearDepth;
    if (room->m_showBackgroundColour) flags |= kClearTarget;
    // Either setting clears depth and stencil, but the colour is cleared only when the room shows
    // its background colour. With neither set, the view is drawn over what the target already
    // holds.
    if (flags != 0) GR_D3D_Clear(Opaque(room->m_backgroundColour), 1.0f, 0, flags | kClearDepth | kClearStencil);
    WalkEvent(rect, kDrawBegin, true, false);
    if (Layer_InUse())
        DrawLayers(room, rect);
    else
        DrawLegacyRoom(room, rect);
    WalkEvent(rect, kDrawEnd, true, false);
}

// The application surface for this frame: made, resized or freed as the switch says. Switched on
// again it takes the size it had; otherwise it follows the render size when that changes (a room
// start), and a script's resize once the frame comes.
void PrepareApplicationSurface()
{
    PassState& s = State();
    int32_t renderWidth, renderHeight;
    GR_GetRenderSize(&renderWidth, &renderHeight);
    // Until a render size is known, the back buffer's size stands in for it.
    if (renderWidth <= 0 || renderHeight <= 0) BackBufferSize(&renderWidth, &renderHeight);
    if (!s.enabled) {
        BackBufferSize(&s.width, &s.height);
        if (s.surface >= 0 && Surface_Exists(s.surface)) Surface_Free(s.surface, true);
        // The surfaces are told even if the surface itself is already gone, so the old id does not
        // stay registered.
        if (s.surface >= 0) Surface_SetApplicationSurface(kNoApplicationSurface);
        s.surface = kNoApplicationSurface;
        s.wasEnabled = false;
        return;
    }
    int32_t width = s.width, height = s.height;
    // The size is chosen in steps: the remembered size on a switch back on, else the render size
    // when it changed or no size is known, else the present size. A surface a script resized to
    // 320 x 180 therefore keeps that size in later frames until the render size changes.
    if (!s.wasEnabled && s.wantedWidth > 0 && s.wantedHeight > 0) {
        width = s.wantedWidth, height = s.wantedHeight;
    } else if (renderWidth != s.renderWidth || renderHeight != s.renderHeight || width <= 0 || height <= 0) {
        width = renderWidth, height = renderHeight;
    }
    // Recorded even when the remembered size was taken. Otherwise the next frame could see a
    // changed render size and overwrite the size just brought back.
    s.renderWidth = renderWidth, s.renderHeight = renderHeight;
    // A request beats both choices above and is cleared once taken, so it acts a single time. One
    // made while the surface is off stays pending, because the branch for that case returns
    // earlier.
    if (s.resizeWidth > 0 && s.resizeHeight > 0) {
        width = s.resizeWidth, height = s.resizeHeight;
        s.resizeWidth = s.resizeHeight = -1;
    }
    s.wasEnabled = true;
    if (width <= 0 || height <= 0) return;
    // Also makes a new surface when the id is still held but the surface no longer exists.
    if (s.surface < 0 || !Surface_Exists(s.surface)) {
        s.surface = Surface_Create(width, height, -1);
        // Known to the surfaces as the application surface: a script's surface_free leaves it.
        if (s.surface >= 0) Surface_SetApplicationSurface(s.surface);
    } else if (width != Surface_GetWidth(s.surface) || height != Surface_GetHeight(s.surface)) {
        Surface_Resize(s.surface, width, height);
    }
    s.width = width;
    s.height = height;
}

// Looks at wasEnabled and not at enabled, so a script that flips the switch during a frame does
// not change where the rest of that frame is drawn.
bool SurfaceOn()
{
    const PassState& s = State();
    return s.wasEnabled && s.surface >= 0 && Surface_Exists(s.surface);
}

void DrawViews(CRoom* room, const float full[4])
{
    PassState& s = State();
    // Cameras are used only with data of the current runtime; other data gets a plain 2D view from
    // the room's own view values.
    const bool cameras = g_GeneralInfo.CurrentRuntime();
    if (!room->m_viewsEnabled) {
        s.viewCurrent = 0;
        GR_VB_Flush();
        GR_SetViewport(0, 0, SurfaceOn() ? s.width : int(full[2]), SurfaceOn() ? s.height : int(full[3]));
        // Without views the whole room is fitted to the target, whatever the two sizes are.
        const float rect[4] = {0.0f, 0.0f, float(room->m_width), float(room->m_height)};
        if (cameras)
            SetViewFromDefaultCamera(rect[0], rect[1], rect[2], rect[3], 0.0f);
        else
            GR_SetView2D(rect[0], rect[1], rect[2], rect[3], 0.0f);
        DrawView(rect);
        return;
    }
    if (room->m_clearWindowBeforeViews) ClearColour(WindowColour());
    for (int32_t i = 0; i < int32_t(room->m_views.size()); ++i) {
        const RoomView& view = room->m_views[size_t(i)];
        if (!view.visible) continue;
        s.viewCurrent = i;
        int port[4];
        const bool toSurface = view.surfaceId >= 0 && Surface_Exists(view.surfaceId);
        // A target that could not be set (no device, a full stack) is not popped: that pop would
        // take a level the frame never pushed.
        bool pushed = false;
        if (toSurface) {
            GR_VB_Flush();
            if (cameras) CameraManager_Get().SetActiveCamera(view.cameraId);
            pushed = Surface_PushTarget(0, view.surfaceId);
            // A view with a surface of its own fills that surface; its port and the port scale are
            // not used.
            port[0] = port[1] = 0;
            port[2] = Surface_GetWidth(view.surfaceId);
            port[3] = Surface_GetHeight(view.surfaceId);
        } else {
            // A port far from the origin, scaled up to a large surface, may land past the int range.
            port[0] = Convert_ClampToInt32(float(view.portX) * s.portScaleX);
            // With a scale of 2, a port at 320 that is 320 wide becomes 640 and 640 in target
            // pixels.
            port[1] = Convert_ClampToInt32(float(view.portY) * s.portScaleY);
            port[2] = Convert_ClampToInt32(float(view.portWidth) * s.portScaleX);
            port[3] = Convert_ClampToInt32(float(view.portHeight) * s.portScaleY);
        }
        GR_SetViewport(port[0], port[1], port[2], port[3]);
        // The room's view values serve as the cull rectangle unless a camera is found below, whose
        // own rectangle then replaces them.
        float rect[4] = {view.viewX, view.viewY, view.viewWidth, view.viewHeight};
        if (!cameras) {
            GR_SetView2D(view.viewX, view.viewY, view.viewWidth, view.viewHeight, view.angle);
        } else {
            CCameraManager& manager = CameraManager_Get();
            manager.SetActiveCamera(view.cameraId);
            if (CCamera* camera = manager.GetCamera(view.cameraId)) {
                const int32_t id = camera->GetID();
                camera->RunBeginScript();
                // The begin script may have destroyed it: looked up again before it is applied.
                if (CCamera* again = manager.GetCamera(id)) {
                    again->Apply();
                    const CameraViewRect cull = again->ViewRect();
                    rect[0] = cull.x, rect[1] = cull.y, rect[2] = cull.width, rect[3] = cull.height;
                }
            }
        }
        DrawView(rect);
        if (cameras) {
            CCameraManager& manager = CameraManager_Get();
            manager.SetActiveCamera(view.cameraId);
            // Looked up by id again, as the events run by DrawView may have destroyed the camera.
            if (CCamera* camera = manager.GetCamera(view.cameraId)) camera->RunEndScript();
            // No camera stays active once its view is done.
            manager.SetActiveCamera(-1);
        }
        if (pushed) Surface_PopTarget();
    }
    GR_VB_Flush();
}

// The GUI's viewport, projection and view; the transform's scale and offset.
void GuiProjection(int32_t width, int32_t height, float* sx, float* sy, float* ox, float* oy)
{
    GR_SetViewport(0, 0, width, height);
    Matrix projection;
    // The negative height turns the y axis over, so GUI y grows downward from the top edge.
    Matrix_BuildOrtho(&projection, float(width), -float(height), 1.0f, 32000.0f);
    Matrix view, inverse;
    CalcGUITransform(view.m, inverse.m, sx, sy, ox, oy);
    GR_SetMatrices(nullptr, &view, &projection);
}

// The part of the GUI plane the back buffer shows, in GUI units.
void GuiCullRect(int32_t width, int32_t height, float sx, float sy, float ox, float oy, float rect[4])
{
    // A scale of 0 is taken as 1 here only to keep the divisions below finite.
    if (sx == 0.0f) sx = 1.0f;
    if (sy == 0.0f) sy = 1.0f;
    const float hw = float(width) / 2.0f;
    const float hh = float(height) / 2.0f;
    // Floor and ceil push the edges outward, so a partly visible unit is not culled. A 1280 x 720
    // back buffer with scale 2 and offsets -640 and -360 gives left 0, right 640, top 0 and bottom
    // 360.
    const float left = std::floor((-hw - ox) / sx);
    const float right = std::ceil((hw - ox) / sx);
    const float top = std::floor((-hh - oy) / sy);
    const float bottom = std::ceil((hh - oy) / sy);
    rect[0] = left, rect[1] = top, rect[2] = right - left, rect[3] = bottom - top;
}

void DrawGui(int32_t width, int32_t height)
{
    PassState& s = State();
    s.inGui = true;
    float sx, sy, ox, oy;
    // Comes first, because the cull rectangle is worked out from the scale and offset it returns.
    GuiProjection(width, height, &sx, &sy, &ox, &oy);
    float rect[4];
    GuiCullRect(width, height, sx, sy, ox, oy, rect);
    WalkEvent(rect, kDrawGuiBegin, true, false);
    WalkEvent(rect, kDrawGui, true, false);
    WalkEvent(rect, kDrawGuiEnd, true, false);
    s.inGui = false;
}

// The cursor sprite at the mouse, in window pixels over the GUI, its cull rectangle the window.
void DrawCursor(int32_t width, int32_t height)
{
    DrawPassServices& services = DrawPass_Services();
    const CSprite* sprite = Sprite_Get(services.cursorSprite ? services.cursorSprite() : -1);
    if (sprite == nullptr) return;
    float x = 0.0f, y = 0.0f;
    services.mouseWindowPosition(&x, &y);
    Matrix view = Matrix_Identity();
    // Only the view matrix is replaced, under the GUI's projection, whose origin is the window's
    // centre. In a 1280 x 720 window the pixel (0, 0) moves to (-640, -360), the top-left corner.
    view.m[12] = -float(width) / 2.0f;
    view.m[13] = -float(height) / 2.0f;
    // Puts depth 0 in the middle of the projection's range of 1 to 32000.
    view.m[14] = 16000.0f;
    GR_SetMatrix(eMatrixView, &view);
    GR_SetCullRect(0.0f, 0.0f, float(width), float(height), 0.0f);
    sprite->Draw(0.0f, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    GR_VB_Flush();
}

} // namespace

// One table of hooks shared by the whole drawing pass. Where a hook is tested before its call,
// leaving it empty turns that step off.
DrawPassServices& DrawPass_Services()
{
    static DrawPassServices services;
    return services;
}

// Never clears, so the walk's result has no use here.
void DrawInstancesEvent(const float rect[4], int32_t subtype)
{
    WalkEvent(rect, subtype, true, false);
}

void DrawLayers(CRoom* room, const float rect[4])
{
    RoomLayers* list = Room_LayersIfAny(room);
    if (list == nullptr) {
        GR_VB_Flush();
        return;
    }
    // The layers are drawn as the Draw event: their effects and scripts see event 8, 0.
    struct DrawEventScope {
        // The event globals are saved when the scope is built and put back by its destructor, so
        // they are restored however the function is left.
        int32_t type = g_EventType, number = g_EventNumber;
        DrawEventScope() { g_EventType = kEventDraw, g_EventNumber = kDrawNormal; }
        ~DrawEventScope() { g_EventType = type, g_EventNumber = number; }
    } drawEvent;
    for (CLayer* layer = list->last; layer != nullptr; layer = layer->previous) {
        if (!layer->visible) continue;
        BeginLayer(layer, true);
        for (CLayerElement* element = layer->first; element != nullptr;) {
            CLayerElement* next = element->next;
            switch (element->kind) {
            case kLayerElementInstance: {
                const Walk walk = WalkInstance(element);
                // The break below leaves only the switch, so the rest of the layer is dropped by
                // clearing next.
                if (walk == Walk::Stop) next = nullptr;
                if (walk == Walk::Draw) DrawInstanceElement(element->instance);
                break;
            }
            case kLayerElementParticles:
                if (DrawPass_Services().drawParticleSystem)
                    DrawPass_Services().drawParticleSystem(element->particleSystem);
                break;
            case kLayerElementSequence:
                if (DrawPass_Services().drawSequenceElement)
                    DrawPass_Services().drawSequenceElement(element);
                break;
            default:
                LayerElement_Draw(room, layer, element, rect);
                break;
            }
            element = next;
        }
        EndLayer(layer);
    }
}

void DrawFrame()
{
    PassState& s = State();
    // What a script leaves on the surface stack from here on is popped at the frame's end.
    const int stackBefore = Surface_GetStackDepth();
    // Comes before anything is drawn, since it may free or resize the surface and sets the size
    // the port scale is computed from.
    PrepareApplicationSurface();
    int32_t backWidth, backHeight;
    BackBufferSize(&backWidth, &backHeight);
    const float full[4] = {0.0f, 0.0f, float(backWidth), float(backHeight)};
    GR_SetViewport(0, 0, backWidth, backHeight);
    GR_SetView2D(full[0], full[1], full[2], full[3], 0.0f);
    s.portScaleX = s.portScaleY = 1.0f;
    CRoom* room = Run_Room;
    const bool clearDisplay = room != nullptr && room->m_clearDisplayBuffer;

    // When the room asks for a clear, the window is cleared just before the first pre event, so
    // what that event draws is not wiped afterwards.
    const bool preCleared = WalkEvent(full, kDrawPre, false, clearDisplay);
    // Read once after the pre event, so the choice of when to clear and the push below agree.
    const bool surfaceOn = SurfaceOn();
    bool clearLater = false;
    // With the surface on, the back buffer's clear is put off until the views are done and the
    // surface is popped. Without it the views go straight to the back buffer, which has to be
    // cleared now.
    if (clearDisplay && !preCleared) {
        if (surfaceOn)
            clearLater = true;
        else
            ClearColour(WindowColour());
    }
    const bool pushed = surfaceOn && Surface_PushTarget(0, s.surface);
    // Must come before DrawViews, which multiplies the ports by the scales set here.
    UpdateViewCameras();
    if (room != nullptr) DrawViews(room, full);
    if (pushed) Surface_PopTarget();

    GR_SetViewport(0, 0, backWidth, backHeight);
    GR_SetView2D(full[0], full[1], full[2], full[3], 0.0f);
    const float portX = s.portScaleX, portY = s.portScaleY;
    s.portScaleX = s.portScaleY = 1.0f;
    if (clearLater) ClearColour(WindowColour());
    WalkEvent(full, kDrawPost, true, false);

    if (Surface_GetStackDepth() > stackBefore) {
        // The script's leftover levels are popped so every later frame draws where it should.
        while (Surface_GetStackDepth() > stackBefore) Surface_PopTarget();
        s.portScaleX = portX, s.portScaleY = portY;
        s.inGui = false;
        s.viewCurrent = 0;
        // The stack and state are put right before the error is raised. The application surface,
        // the GUI and the cursor are left out of this frame.
        Error_RaiseMessage(kUnbalancedStack);
        return;
    }
    s.portScaleX = portX, s.portScaleY = portY;
    GR_SetDrawDepth(0.0f);
    // Asked again rather than taken from surfaceOn, because scripts have run since then.
    if (s.drawAutomatically && SurfaceOn()) {
        const bool keepAspect = (g_GeneralInfo.flags & GENERAL_FLAG_KEEP_ASPECT) != 0;
        DrawApplicationSurface(s.surface, 0.0f, 0.0f, float(backWidth), float(backHeight), keepAspect, true);
    }
    DrawGui(backWidth, backHeight);
    // Drawn after the GUI so that it lies on top, and because it keeps the GUI's projection.
    DrawCursor(backWidth, backHeight);
    s.viewCurrent = 0;
}

void DrawApplicationSurface(int32_t surface, float x, float y, float w, float h, bool keepAspect, bool resetState)
{
    GR_VB_Flush();
    if (!Surface_Exists(surface)) return;
    const float sw = float(Surface_GetWidth(surface));
    const float sh = float(Surface_GetHeight(surface));
    // An empty surface has nothing to show, and the aspect divisions below need both sides above
    // 0.
    if (sw <= 0.0f || sh <= 0.0f) return;
    if (resetState) {
        GR_D3D_SaveStateBlock();
        for (const int state : {eRS_CullMode, eRS_ZEnable, eRS_Lighting, eRS_FogEnable, eRS_AlphaBlendEnable,
                                eRS_AlphaTestEnable, eRS_StencilEnable})
            GR_D3D_SetRenderState(state, 0);
    }
    float left = x, top = y, width = w, height = h;
    if (keepAspect) {
        // Fits the surface inside the area and centres it. A 640 x 480 surface in 1920 x 1080
        // would need a height of 1440, so its width becomes 1440 and left 240. A 320 x 180 surface
        // in 800 x 600 needs only 450, so it gets bars of 75 above and below.
        const float aspect = sw / sh;
        if (h > w / aspect) {
            height = (sh / sw) * w;
            top = y + (h - height) / 2.0f;
        } else if (w / aspect > h) {
            width = aspect * h;
            left = x + (w - width) / 2.0f;
        }
    }
    // Where the surface covers the target texel for texel with blending off, the device is handed
    // a whole copy: one that can share the surface's texels draws nothing until something does.
    Texture* texture = resetState ? GR_TextureServices().texturePageGetTexture(Surface_GetTexture(surface)) : nullptr;
    if (!GR_D3D_CopyOverBoundTarget(texture, left, top, width, height))
        Surface_DrawStretched(surface, left, top, width, height, 0xFFFFFF, 1.0f);
    // Has to come before the states are restored, or a queued quad would be drawn with the
    // caller's blending and tests.
    GR_VB_Flush();
    if (resetState) {
        GR_D3D_RestoreStateBlock();
        g_RenderStateManager.FlushAll();
    }
}

// Keeps the present size while the surface is on, because a frame with it off overwrites width and
// height with the back buffer's. A second call to switch it off leaves the kept size alone, as
// enabled is false by then.
void AppSurface_Enable(bool on)
{
    PassState& s = State();
    if (s.enabled && s.surface >= 0 && Surface_Exists(s.surface)) {
        s.wantedWidth = s.width;
        s.wantedHeight = s.height;
    }
    s.enabled = on;
}

// A later request before the next frame replaces this one. Both sides must be above 0, or
// PrepareApplicationSurface passes over the request.
void AppSurface_RequestResize(int32_t width, int32_t height)
{
    State().resizeWidth = width;
    State().resizeHeight = height;
}

bool AppSurface_Enabled()
{
    return State().enabled;
}

// Any negative id is reported as -1, whatever value marks the missing surface inside.
int32_t AppSurface_Id()
{
    const int32_t id = State().surface;
    return id >= 0 ? id : -1;
}

void AppSurface_SetDrawAutomatically(bool on)
{
    State().drawAutomatically = on;
}

int32_t DrawPass_ViewCurrent()
{
    return State().viewCurrent;
}

// Points a camera at a rectangle and applies it. A camera that is not 2D gets a perspective view
// over the rectangle; a 2D one gets an orthographic view, taken from the cache when the same
// rectangle and angle were used before. An unknown id changes nothing.
void SetViewFromCamera(float x, float y, float w, float h, float angle, int32_t cameraId)
{
    CCamera* camera = CameraManager_Get().GetCamera(cameraId);
    if (camera == nullptr) return;
    if (!camera->Is2D()) {
        // Degrees to radians with the sign turned. Angle 0 gives the up vector (0, 1, 0), and 90
        // gives (-1, 0, 0).
        const float a = -angle * 3.14159265358979f / 180.0f;
        Matrix view, projection;
        Matrix_BuildLookAt(&view, {x + w / 2.0f, y + h / 2.0f, -w}, {x + w / 2.0f, y + h / 2.0f, 0.0f},
                           {std::sin(a), std::cos(a), 0.0f});
        // The frustum is 1 by h / w at distance 1 and the eye stands w away from the room's plane,
        // so the view covers exactly w by h there. The negative height turns y downward.
        Matrix_BuildPerspective(&projection, 1.0f, -h / w, 1.0f, 32000.0f);
        camera->SetViewMat(view);
        camera->SetProjMat(projection);
        camera->Apply();
        GR_SetCurrentView2D(x, y, w, h, angle);
        GR_SetCullRect(x, y, w, h, angle);
        return;
    }
    PassState& s = State();
    const int64_t frame = int64_t(g_FrameClock.frameCount);
    auto near = [](float a, float b) { return std::fabs(double(a) - double(b)) <= Compare_GetEpsilon(); };
    // Entries are matched by the five view values and not by camera id, so a view built for one
    // camera can serve another. A hit copies the stored view in place of the setters and
    // BuildOrtho further down.
    for (CachedCamera& entry : s.cameras) {
        const CCamera* cached = entry.camera.get();
        if (entry.frame < 0 || cached == nullptr) continue;
        if (near(cached->GetViewHeight(), h) && near(cached->GetViewWidth(), w) && near(cached->GetViewX(), x) &&
            near(cached->GetViewY(), y) && near(cached->GetAngle(), angle)) {
            // Marking the entry as used in this frame keeps it from being the next one replaced.
            entry.frame = frame;
            camera->CopyViewFrom(*cached);
            camera->Apply();
            return;
        }
    }
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(w);
    camera->SetViewHeight(h);
    camera->SetAngle(angle);
    camera->BuildOrtho(x + w / 2.0f, y + h / 2.0f);
    camera->Apply();
    // Takes the first entry never filled, else the one unused for longest: of entries last used in
    // frames 7, 3 and 9, the one from frame 3 goes. On a tie the earlier entry is taken.
    CachedCamera* slot = &s.cameras[0];
    for (CachedCamera& entry : s.cameras) {
        if (entry.frame < 0) {
            slot = &entry;
            break;
        }
        if (entry.frame < slot->frame) slot = &entry;
    }
    // An entry's camera object is made once and then reused for each later view.
    if (!slot->camera) slot->camera = std::make_unique<CCamera>();
    slot->camera->CopyViewFrom(*camera);
    slot->frame = frame;
}

void SetViewFromDefaultCamera(float x, float y, float w, float h, float angle)
{
    CCameraManager& manager = CameraManager_Get();
    const int32_t id = manager.DefaultCameraId();
    // With no default camera the view is still set, as a plain 2D view, and the active camera
    // stays as it was.
    if (manager.GetCamera(id) == nullptr) {
        GR_SetView2D(x, y, w, h, angle);
        return;
    }
    SetViewFromCamera(x, y, w, h, angle, id);
    manager.SetActiveCamera(id);
}

void UpdateViewCameras()
{
    PassState& s = State();
    CRoom* room = Run_Room;
    if (room == nullptr || !room->m_viewsEnabled) return;
    // The box starts inside out, so the first visible port sets all four edges. If no view is
    // visible, right stays below left and the scales become 1.
    float left = 999999.0f, top = 999999.0f, right = -999999.0f, bottom = -999999.0f;
    for (int32_t i = 0; i < int32_t(room->m_views.size()); ++i) {
        const RoomView& view = room->m_views[size_t(i)];
        if (!view.visible) continue;
        if (g_GeneralInfo.CurrentRuntime()) {
            // Set only for the length of the update, so anything it runs that asks
            // DrawPass_ViewCurrent gets this view's index.
            s.viewCurrent = i;
            CameraManager_Get().UpdateCamera(view.cameraId);
            s.viewCurrent = 0;
        }
        // Corner and size come from the data file, a saved game or a script: the sum may pass
        // the int32 range, and then ends at the range's end.
        left = std::min(left, float(view.portX));
        top = std::min(top, float(view.portY));
        right = std::max(right, float(Convert_AddClampToInt32(view.portX, view.portWidth)));
        bottom = std::max(bottom, float(Convert_AddClampToInt32(view.portY, view.portHeight)));
    }
    // A port box of no width keeps the scale at 1.
    s.portScaleX = right > left && s.width > 0 ? float(s.width) / (right - left) : 1.0f;
    // Ports at 0 and 640, each 640 x 360, make a box of 1280 x 360; on a 1920 x 1080 surface the
    // scales are 1.5 across and 3 down.
    s.portScaleY = bottom > top && s.height > 0 ? float(s.height) / (bottom - top) : 1.0f;
}

// Asks for a render size that fits the room, or its visible ports when views are on. The surface
// itself is not touched here.
void UpdateWindowSizeFromViews()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    int32_t width = room->m_width, height = room->m_height;
    if (room->m_viewsEnabled) {
        width = height = 0;
        for (const RoomView& view : room->m_views) {
            if (!view.visible) continue;
            // Measured from 0 and not from the leftmost port: a port at 100 that is 200 wide asks
            // for 300. Each visible view counts for at least 8.
            width = std::max(width, std::max(Convert_AddClampToInt32(view.portX, view.portWidth), 8));
            height = std::max(height, std::max(Convert_AddClampToInt32(view.portY, view.portHeight), 8));
        }
    }
    // Reached with 0 when views are on but none is visible; the render size then stays as it is.
    if (width <= 0 || height <= 0) return;
    const PassState& s = State();
    if (width == s.width && height == s.height) return;
    GR_SetRenderSize(width, height);
}

// Works out how GUI units map to the window and back. Besides filling the outputs it stores the
// inverse that DrawPass_GuiInverse hands out, so each call changes what later mouse conversions
// see.
void CalcGUITransform(float view[16], float inverse[16], float* scaleX, float* scaleY, float* offsetX, float* offsetY)
{
    PassState& s = State();
    int32_t backWidth, backHeight;
    BackBufferSize(&backWidth, &backHeight);
    const bool surface = s.surface >= 0 && s.wasEnabled;
    // A size set by script comes first, then the application surface's, then the back buffer's.
    const float guiWidth = float(s.guiWidth > 0 ? s.guiWidth : surface ? s.width : backWidth);
    const float guiHeight = float(s.guiHeight > 0 ? s.guiHeight : surface ? s.height : backHeight);
    float display[4] = {0.0f, 0.0f, float(backWidth), float(backHeight)};
    if (DrawPass_Services().applicationSurfaceDisplayRect) DrawPass_Services().applicationSurfaceDisplayRect(display);
    float sx, sy, ox, oy;
    if (s.guiMaximise) {
        // GUI (0, 0) is the window's top-left pixel, moved by the offsets that were given.
        ox = -std::floor(float(backWidth) / 2.0f) + (s.guiOffsetX != kGuiOffsetUnset ? s.guiOffsetX : 0.0f);
        oy = -std::floor(float(backHeight) / 2.0f) + (s.guiOffsetY != kGuiOffsetUnset ? s.guiOffsetY : 0.0f);
        sx = s.guiScaleX;
        sy = s.guiScaleY;
    } else {
        // A display area of 1280 x 720 and a GUI of 640 x 360 give a scale of 2 and offsets of
        // -640 and -360, which put GUI (0, 0) at the area's top-left corner.
        sx = guiWidth > 0.0f ? display[2] / guiWidth : 1.0f;
        sy = guiHeight > 0.0f ? display[3] / guiHeight : 1.0f;
        ox = -display[2] / 2.0f;
        oy = -display[3] / 2.0f;
    }
    // A scale of 0 from a script would make the inverse infinite: such a GUI is not drawn
    // anywhere, and window positions map as if unscaled.
    const float isx = sx != 0.0f ? 1.0f / sx : 1.0f;
    const float isy = sy != 0.0f ? 1.0f / sy : 1.0f;
    // Every fifth element is on the diagonal of a 4 x 4 matrix, so both start as the identity.
    for (int i = 0; i < 16; ++i) view[i] = inverse[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    view[0] = sx;
    view[5] = sy;
    view[12] = ox;
    view[13] = oy;
    view[14] = 16000.0f;
    inverse[0] = isx;
    inverse[5] = isy;
    // Moves a window pixel to the centred origin, takes off the offset and divides by the scale.
    // With a back buffer 1600 wide, a display area of 1280 and a scale of 2, this is -(800 - 640)
    // x 0.5 = -80, so pixel 160 maps to GUI 0.
    inverse[12] = -(float(backWidth) / 2.0f + ox) * isx;
    inverse[13] = -(float(backHeight) / 2.0f + oy) * isy;
    inverse[14] = -1.0f;
    std::copy(inverse, inverse + 16, s.guiInverse.begin());
    *scaleX = sx;
    *scaleY = sy;
    *offsetX = ox;
    *offsetY = oy;
}

// Renews only the view matrix and the cull rectangle; the viewport and the projection stay as they
// are.
void ApplyGUITransform()
{
    Matrix view, inverse;
    float sx, sy, ox, oy;
    CalcGUITransform(view.m, inverse.m, &sx, &sy, &ox, &oy);
    GR_SetMatrix(eMatrixView, &view);
    int32_t width, height;
    BackBufferSize(&width, &height);
    float rect[4];
    GuiCullRect(width, height, sx, sy, ox, oy, rect);
    GR_SetCullRect(rect[0], rect[1], rect[2], rect[3], 0.0f);
}

// Ends the maximised mode and forgets its scale and offsets. Before the device is ready the values
// are only stored, and the next DrawGui picks them up.
void DrawPass_SetGuiSize(int32_t width, int32_t height)
{
    PassState& s = State();
    s.guiWidth = width;
    s.guiHeight = height;
    s.guiMaximise = false;
    s.guiScaleX = s.guiScaleY = 1.0f;
    s.guiOffsetX = s.guiOffsetY = kGuiOffsetUnset;
    if (g_GraphicsDevice.deviceReady) ApplyGUITransform();
}

// Drops any fixed GUI size, so DrawPass_GuiSize then reports the application surface's size.
void DrawPass_SetGuiMaximise(float scaleX, float scaleY, float offsetX, float offsetY)
{
    PassState& s = State();
    s.guiWidth = s.guiHeight = -1;
    s.guiMaximise = true;
    s.guiScaleX = scaleX;
    s.guiScaleY = scaleY;
    s.guiOffsetX = offsetX;
    s.guiOffsetY = offsetY;
    if (g_GraphicsDevice.deviceReady) ApplyGUITransform();
}

// Points into the lasting state, so the address stays the same while the next CalcGUITransform
// changes the values behind it.
const float* DrawPass_GuiInverse()
{
    return State().guiInverse.data();
}

void DrawPass_GuiSize(int32_t* width, int32_t* height)
{
    const PassState& s = State();
    *width = s.guiWidth >= 0 ? s.guiWidth : s.width;
    *height = s.guiHeight >= 0 ? s.guiHeight : s.height;
}

bool DrawPass_InGui()
{
    return State().inGui;
}

// Sets the viewport and matrices but neither the cull rectangle nor the inGui flag; the scale and
// offset are not needed here.
void SetGUIProjection()
{
    int32_t width, height;
    BackBufferSize(&width, &height);
    float sx, sy, ox, oy;
    GuiProjection(width, height, &sx, &sy, &ox, &oy);
}

// Takes a copy of the active camera's view that DrawPass_RestoreCameraView can put back. On false
// the three arrays are left untouched.
bool DrawPass_CurrentCameraView(float view[5], float viewMatrix[16], float projection[16])
{
    if (!g_GeneralInfo.CurrentRuntime()) return false;
    const CCamera* camera = CameraManager_Get().GetActiveCamera();
    if (camera == nullptr) return false;
    const CameraViewRect rect = camera->ViewRect();
    const float values[5] = {rect.x, rect.y, rect.width, rect.height, rect.angle};
    std::copy(values, values + 5, view);
    const Matrix& v = camera->GetViewMat();
    // The device's form of the projection is taken, because the restore hands it straight to
    // GR_SetMatrices without going through a camera.
    const Matrix p = camera->DeviceProjection();
    std::copy(v.m, v.m + 16, viewMatrix);
    std::copy(p.m, p.m + 16, projection);
    return true;
}

// Works from the copied values alone, so it does not matter whether the camera has since been
// changed or destroyed.
void DrawPass_RestoreCameraView(const float view[5], const float viewMatrix[16], const float projection[16])
{
    Matrix v, p;
    std::copy(viewMatrix, viewMatrix + 16, v.m);
    std::copy(projection, projection + 16, p.m);
    GR_SetMatrices(nullptr, &v, &p);
    GR_SetCurrentView2D(view[0], view[1], view[2], view[3], view[4]);
    GR_SetCullRect(view[0], view[1], view[2], view[3], view[4]);
}

// False also when no camera is active, so false alone does not mean that a 2D camera is in use.
bool DrawPass_PerspectiveCamera()
{
    if (!g_GeneralInfo.CurrentRuntime()) return false;
    const CCamera* camera = CameraManager_Get().GetActiveCamera();
    return camera != nullptr && !camera->Is2D();
}

void DrawPass_Reset()
{
    PassState& s = State();
    // The surface is freed before the state is overwritten, as its id is held only there. The
    // assignment below also drops the cached cameras, the GUI settings and any pending resize.
    if (s.surface >= 0 && Surface_Exists(s.surface)) Surface_Free(s.surface, true);
    if (s.surface >= 0) Surface_SetApplicationSurface(kNoApplicationSurface);
    s = PassState{};
}
