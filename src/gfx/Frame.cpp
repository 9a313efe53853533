// Frame start, presentation and pacing.
//
// The platform offers no composition timing service; the composition rate is taken to be the
// display mode's, which is what a compositor runs at. The output's vertical-blank wait is the
// device layer's, timed on the runner clock.
#include "gfx/Frame.h"

#include "core/Console.h"
#include "core/Convert.h"
#include "gfx/CheckHR.h"
#include "gfx/DebugOverlay.h"
#include "gfx/DrawPass.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/NativeShader.h"
#include "gfx/QuadVertex.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "platform/Clock.h"
#include "platform/Window.h"

#include <algorithm>
#include <memory>

FramePacingState g_FramePacing;

namespace {

constexpr const char* kSourceFile = "Graphics_DisplayM";

// The hook replaces the window layer's own pump; the two do not both run.
void PumpMessages()
{
    if (GR_Services().pumpMessages) {
        GR_Services().pumpMessages();
    } else {
        Window_PumpEvents();
    }
}

void CentreWindow(int width, int height)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (!g.window) return;
    int monitorWidth = 0, monitorHeight = 0;
    GetWindowMonitorSize(&monitorWidth, &monitorHeight);
    WindowRect bounds;
    int originX = 0, originY = 0;
    // The origin places the window on its own display: on one that starts at x = 1920 and is 1920
    // wide, a window of 1280 goes to x = 2240. Without bounds the origin stays at 0, 0.
    if (g.window->GetDisplayBounds(&bounds)) {
        originX = bounds.x;
        originY = bounds.y;
    }
    // The window layer sizes the client area itself, so there is no frame to adjust for.
    g.window->SetSize(width, height);
    g.window->SetPosition(originX + (monitorWidth - width) / 2, originY + (monitorHeight - height) / 2);
}

// The drawn copy changes no pixel when the screen target is the back buffer's size, one sample,
// and drawn by the built-in shader without fog, lighting or wireframe; then the back end may show
// it at the present and copy it into the back buffer afterwards, or else copy it without drawing,
// which saves the driver a whole pass per frame. What the drawn copy leaves behind is kept:
// blending on again and the viewport over the back buffer.
bool CopyScreenTexelForTexel(Texture* screen)
{
    const GraphicsDeviceState& g = g_GraphicsDevice;
    const GR_D3D_StateBlock& b = g_StateBlock;
    if (!screen || !g_SwapChain || Shader_GetCurrent() || b.fogEnable || b.lighting || b.fillMode == 1 ||
        b.fillMode == 2)
        return false;
    GR_Texture_EnsureGPU(screen, true, -1);
    const D3DTextureRecord* record = screen->record.get();
    // The tests run from left to right, so the swap chain is asked just when size and sample count
    // already match, and CopyIntoBackBuffer is tried only if ShowAtNextPresent refuses.
    if (!record || (record->flags & kTextureRecordMultisampled) || int(record->desc.width) != g.backBufferWidth ||
        int(record->desc.height) != g.backBufferHeight ||
        !(g_SwapChain->ShowAtNextPresent(record->texture) || g_SwapChain->CopyIntoBackBuffer(record->texture)))
        return false;
    g_StateBlock.blendEnable = 1;
    g_DeviceDirty |= kDirtyBlend;
    GR_SetViewport(0, 0, g.backBufferWidth, g.backBufferHeight);
    return true;
}

} // namespace

bool GR_BeginFrame()
{
    if (!GR_D3D_Device) return false;
    GR_D3D_BeginScene();
    return true;
}

void GR_D3D_BeginScene()
{
    // A second call within a scene does nothing; otherwise it would rebind the target and throw
    // away the markers gathered so far.
    if (g_FramePacing.inScene || !GR_D3D_Device) return;
    GR_D3D_ResetTextureStages();
    GR_D3D_SetRenderTarget(0, GR_D3D_GetScreenTarget());
    g_FramePacing.inScene = 1;
    Profiler_BeginFrame();
}

// Closes the scene, then either presents or merely waits. The return value tells whether there was
// a device, not whether the present succeeded.
bool GR_EndFrame(bool present)
{
    if (!GR_D3D_Device) return false;
    GR_D3D_EndScene();
    if (present) {
        int64_t start = Clock_Microseconds();
        GR_D3D_Present();
        int64_t took = Clock_Microseconds() - start;
        // The time spent waiting for the display is taken out: a call of 9,000 microseconds with
        // 7,000 of waiting counts as 2,000. The overlay adds this to the next frame's "Total".
        // Clamped at 0 because the field is unsigned.
        g_FramePacing.presentTime = uint64_t(std::max<int64_t>(0, took - int64_t(g_FramePacing.vsyncWaitTime)));
    } else {
        // A frame that is not shown is still paced, so the loop does not run faster than the
        // target rate when the swap interval is set.
        GR_D3D_WaitForVsync();
        g_FramePacing.presentTime = 0;
    }
    return true;
}

void GR_D3D_EndScene()
{
    if (!g_FramePacing.inScene) return;
    // Drawn before the flush, so that whatever the overlay leaves in the batch goes out with this
    // frame.
    DebugOverlay_Draw();
    if (GR_D3D_Device) {
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    g_FramePacing.inScene = 0;
}

// Copies the screen target to the back buffer, waits if needed, presents, and then looks at the
// display again so that the next frame is paced by its current rate. During resizeSettling the
// wait and the present are left out, but the copy and the display checks still run.
void GR_D3D_Present()
{
    FramePacingState& f = g_FramePacing;
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (!GR_D3D_Device || !g_SwapChain) return;
    if (f.firstPresentation) {
        int repeats = (g.displayFlags & kDisplayBorderless) ? 1 : 10;
        for (int i = 0; i < repeats; ++i) {
            if (g.window) g.window->Show();
            PumpMessages();
        }
        f.firstPresentation = false;
    }
    GR_D3D_CopyScreenToBackBuffer();

    f.vsyncWaitTime = 0;
    if (!f.resizeSettling) {
        uint32_t syncInterval;
        // Timing by the vertical blank. GR_D3D_WaitForVsync also returns true for a frame that is
        // already late, so the swap interval is tested as well: a late frame with swapInterval 1
        // is still presented with interval 1.
        if (!f.sleepTiming && !f.timingFallback) {
            int64_t start = Clock_Microseconds();
            bool noWait = GR_D3D_WaitForVsync();
            f.vsyncWaitTime = uint64_t(std::max<int64_t>(0, Clock_Microseconds() - start));
            syncInterval = (noWait && f.swapInterval == 0) ? 0 : 1;
        } else {
            syncInterval = g.vsync ? 1 : 0;
        }
        GpuResult result = g_SwapChain->Present(syncInterval, 0);
        // Once the device has been reset, nothing more is done with this frame; the display checks
        // below wait for the next present.
        if (result == kGpuErrorDeviceRemoved || result == kGpuErrorDeviceReset) {
            GR_D3D_ResetDevice();
            return;
        }
        // For an active window the swap chain is set up again, the screen target with it, and the
        // loop pauses for one second. An inactive window is simply left alone.
        if (result == kGpuStatusOccluded) {
            if (g.windowActive) {
                GR_D3D_SetupSwapChain(g.window, g.backBufferWidth, g.backBufferHeight, g.displayFlags);
                GR_D3D_RecreateScreenTarget();
                Clock_Sleep(1'000'000, false);
            }
        } else {
            GR_D3D_CheckHR(result, "g_SwapChain->Present", kSourceFile, 2082);
        }
    }

    int frequency = g.window ? g.window->GetDisplayRefreshRate() : 0;
    GR_D3D_UpdateRefreshRate(frequency > 0, float(frequency), frequency);
    int monitor = g.window ? g.window->GetDisplayIndex() : -1;
    // On another monitor the old waits say nothing about the new refresh period, so they are
    // dropped and timing by the vertical blank gets another chance.
    if (monitor != f.lastMonitor) {
        f.lastMonitor = monitor;
        f.timingFallback = false;
        GR_D3D_ResetWaitHistory();
    }
}

// Settles on the lower of the two rates, except that rates within one percent of each other count
// as equal and keep the composition's. Composition 60 with display 144 gives 60; composition 60
// with display 59 gives 59; composition 59.94 with display 60 keeps 59.94. A displayFrequency of 0
// means unknown and skips the comparison.
void GR_D3D_UpdateRefreshRate(bool compositionKnown, float compositionRate, int displayFrequency)
{
    FramePacingState& f = g_FramePacing;
    if (compositionKnown) f.dwmRefreshRate = f.displayRefreshRate = compositionRate;
    if (displayFrequency != 0) {
        float frequency = float(displayFrequency);
        float rate = f.displayRefreshRate;
        if (std::max(frequency, rate) / std::min(frequency, rate) > 1.01f) f.displayRefreshRate = frequency;
    }
    if (f.dwmRefreshRate <= f.displayRefreshRate) f.displayRefreshRate = f.dwmRefreshRate;
}

void GR_D3D_ResetWaitHistory()
{
    FramePacingState& f = g_FramePacing;
    // Equal indices mean an empty ring, so the stored waits need no clearing.
    f.writeIndex = f.readIndex = f.longWaits = 0;
}

// Keeps the latest waits in a ring and in longWaits the number of them that were too long. One
// slot stays free to tell a full ring from an empty one, so it holds kVBlankHistory - 1 waits.
// Returns true on the call that gives up on vertical-blank timing.
bool GR_D3D_RecordVBlankWait(uint64_t microseconds)
{
    FramePacingState& f = g_FramePacing;
    // Ten percent over one refresh period: about 18,333 microseconds at 60 Hz.
    double threshold = 1.1 * (1'000'000.0 / double(f.displayRefreshRate));
    int next = (f.writeIndex + 1) % kVBlankHistory;
    // The ring is full: the oldest wait leaves, and its share of longWaits must leave with it or
    // the count would grow over the whole run.
    if (next == f.readIndex) {
        if (double(f.waitHistory[f.readIndex]) > threshold) --f.longWaits;
        f.readIndex = (f.readIndex + 1) % kVBlankHistory;
    }
    f.waitHistory[f.writeIndex] = microseconds;
    if (double(microseconds) > threshold) ++f.longWaits;
    f.writeIndex = next;
    if (f.longWaits >= 10) {
        g_DebugConsole->Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
        // GR_D3D_Present then stops calling GR_D3D_WaitForVsync. A change of monitor or
        // GR_D3D_ApplyWindowSize lifts the fallback.
        f.timingFallback = true;
        GR_D3D_ResetWaitHistory();
        return true;
    }
    return false;
}

// Holds the frame until its time has come and returns true when no wait was made because the swap
// interval is 0 or the frame is already late. It sleeps through most of the remaining time and
// leaves the rest to the output's vertical blank. pacingError carries what one frame missed the
// target by into the next.
bool GR_D3D_WaitForVsync()
{
    FramePacingState& f = g_FramePacing;
    f.previousFrameTime = f.lastFrameTime;
    int64_t now = Clock_Microseconds();
    int64_t budget = int64_t(1'000'000 / std::max(1, f.targetFrameRate));
    float refreshPeriod = 1'000'000.0f / f.displayRefreshRate;
    // On the first call the frame counts as just begun. previousFrameTime keeps its -1, so no
    // pacing error is worked out from it.
    if (f.lastFrameTime == -1) f.lastFrameTime = now;

    bool result = false;
    if (f.resizeSettling) {
        result = false;
    } else if (f.swapInterval <= 0) {
        result = true;
    } else if (now - f.lastFrameTime - f.pacingError >= budget) {
        result = true;
    } else {
        int64_t elapsed = now - f.lastFrameTime;
        // Stops 1,500 microseconds short so the vertical blank is not overslept. At 60 frames per
        // second the budget is 16,666; with 6,000 elapsed and no error carried over, the sleep is
        // 9,166.
        float sleep = float(budget - 1500 - elapsed + f.pacingError);
        int64_t sleepTime = std::clamp<int64_t>(int64_t(sleep), 0, 1'000'000);
        // The hook is given the time to sleep, and what it returns is slept instead.
        if (GR_Services().processDeferredDeletes) sleepTime = GR_Services().processDeferredDeletes(sleepTime);
        Clock_Sleep(sleepTime, true);

        std::unique_ptr<IGpuOutput> output;
        if (!g_SwapChain || Gpu_Failed(g_SwapChain->GetContainingOutput(&output)) || !output) {
            g_DebugConsole->Output(
                "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
            f.timingFallback = true;
            GR_D3D_ResetWaitHistory();
        } else {
            // Just the wait for the blank is measured; with the sleep included, the figure would
            // not compare with the refresh period.
            int64_t start = Clock_Microseconds();
            output->WaitForVBlank();
            GR_D3D_RecordVBlankWait(uint64_t(std::max<int64_t>(0, Clock_Microseconds() - start)));
        }
    }

    now = Clock_Microseconds();
    f.lastFrameTime = now;
    if (f.previousFrameTime != -1) {
        int64_t limit = int64_t(refreshPeriod);
        // Positive after a short frame, which lengthens the next wait, and negative after a long
        // one. The clamp to one refresh period keeps a stall from being repaid over many frames:
        // after 100,000 microseconds at a budget of 16,666 and 60 Hz, the error is -16,666 rather
        // than -83,334.
        f.pacingError = std::clamp<int64_t>(f.previousFrameTime + f.pacingError - now + budget, -limit, limit);
    }
    return result;
}

void GR_D3D_CopyScreenToBackBuffer()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    Texture* screen = GR_D3D_GetScreenTarget();
    if (CopyScreenTexelForTexel(screen)) return;
    bool pushed = GR_D3D_PushRenderTarget();
    // With no colour target bound, drawing goes to the back buffer.
    for (int slot = 0; slot < kRenderTargetSlots; ++slot) GR_D3D_SetRenderTarget(slot, nullptr);

    Matrix world, view, projection;
    GR_GetMatrix(eMatrixWorld, &world);
    GR_GetMatrix(eMatrixView, &view);
    GR_GetMatrix(eMatrixProjection, &projection);
    Matrix identity = Matrix_Identity();
    // With identity matrices the corner positions from -1 to 1 below are clip-space positions and
    // cover the whole viewport.
    for (int slot : {eMatrixWorld, eMatrixView, eMatrixProjection}) GR_SetMatrixAndInvalidate(slot, &identity);

    // The block is changed directly, bypassing the manager, and put back afterwards; the
    // groups it touches are marked so the copy draws with them.
    g_StateBlock.blendEnable = 0;
    GR_D3D_SaveStateBlock();
    g_StateBlock.colorWriteMask = 15;
    g_StateBlock.alphaTestEnable = 0;
    g_StateBlock.cullMode = 0;
    g_StateBlock.depthEnable = 0;
    g_DeviceDirty |= kDirtyBlend | kDirtyDepthStencil | kDirtyRasterizer | kDirtyPixelMaterial;

    GR_SetViewport(0, 0, g.backBufferWidth, g.backBufferHeight);
    // The texture's v runs downwards while y runs upwards, so the bottom corners take v = 1. If no
    // vertices can be had, the quad is left out but the state is still put back.
    if (auto* vertices = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, screen, 24, 4))) {
        WriteVertex24(vertices, -1, -1, 0, 1);
        WriteVertex24(vertices + 24, -1, 1, 0, 0);
        WriteVertex24(vertices + 48, 1, -1, 1, 1);
        WriteVertex24(vertices + 72, 1, 1, 1, 0);
    }
    // The quad must be drawn before the matrices and the state block are restored, or it would be
    // drawn with them.
    GR_VB_Flush();

    GR_SetMatrixAndInvalidate(eMatrixWorld, &world);
    GR_SetMatrixAndInvalidate(eMatrixView, &view);
    GR_SetMatrixAndInvalidate(eMatrixProjection, &projection);
    GR_D3D_RestoreStateBlock();
    // The saved block holds the blendEnable 0 set just before the save, so restoring it does not
    // turn blending on again.
    g_StateBlock.blendEnable = 1;

    GR_SetViewport(0, 0, g.backBufferWidth, g.backBufferHeight);
    if (pushed) GR_D3D_PopRenderTarget();
}

bool GR_HandleResize()
{
    Surface_FreeAll();
    GR_D3D_HandleResize();
    GR_D3D_Clear(0, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    if (g_GraphicsDevice.newDataFormat) {
        g_RenderStateManager.FlushAll();
    } else {
        GR_SetDefaultState();
    }
    return true;
}

bool GR_D3D_HandleResize()
{
    GR_D3D_ApplyWindowSize();
    return true;
}

// Brings the swap chain, the screen target and the render size in line with the wanted window
// mode. A pendingWidth of -1 means that no new size was asked for. The sizes are settled first,
// because everything built afterwards reads them from g_GraphicsDevice.
void GR_D3D_ApplyWindowSize()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    g_FramePacing.timingFallback = false;
    bool pending = g.pendingWidth != -1;
    bool staysFullscreen;
    if (!g.fullscreenWanted && g.startupWindowedWidth != -1) {
        // The game started fullscreen and now leaves it: back to the size it asked for.
        if (!pending) {
            g.pendingWidth = g.startupWindowedWidth;
            g.pendingHeight = g.startupWindowedHeight;
            pending = true;
        }
        // The start-up size is used up here, so later calls go by the pending and saved sizes.
        g.startupWindowedWidth = g.startupWindowedHeight = -1;
        staysFullscreen = false;
    } else {
        staysFullscreen = g.fullscreenWanted && g.swapChainFullscreen;
        // Leaving a fullscreen entered while running: the back buffer and the window size (which
        // the mouse is mapped through) go back to the windowed size kept on the way in, as the
        // window itself does; kept at the monitor's, a click landed at half its place.
        if (!g.fullscreenWanted && g.windowFullscreen && !pending && g.savedWindowedWidth > 0 &&
            g.savedWindowedHeight > 0) {
            g.pendingWidth = g.savedWindowedWidth;
            g.pendingHeight = g.savedWindowedHeight;
            pending = true;
        }
    }

    int targetWidth = (pending && !staysFullscreen) ? g.pendingWidth : g.backBufferWidth;
    int targetHeight = (pending && !staysFullscreen) ? g.pendingHeight : g.backBufferHeight;
    // Quiet means the window itself needs no resizing or centring: the back buffer keeps its size,
    // or the game stays fullscreen. The swap chain is set up in either case.
    bool quiet = (targetWidth == g.backBufferWidth && targetHeight == g.backBufferHeight) || staysFullscreen;

    if (!g.fullscreenWanted) {
        g.windowFullscreen = false;
        if (!pending && !quiet) {
            g.windowWidth = g.savedWindowedWidth;
            g.windowHeight = g.savedWindowedHeight;
        }
        int width = g.savedWindowedWidth;
        int height = g.savedWindowedHeight;
        if (pending) {
            // The saved windowed size follows the request, so that leaving fullscreen later
            // returns to it.
            width = g.savedWindowedWidth = g.backBufferWidth = g.pendingWidth;
            height = g.savedWindowedHeight = g.backBufferHeight = g.pendingHeight;
        }
        if (!quiet) {
            g.windowWidth = g.backBufferWidth = width;
            g.windowHeight = g.backBufferHeight = height;
        }
        GR_D3D_SetupSwapChain(g.window, g.backBufferWidth, g.backBufferHeight, g.displayFlags);
        if (!quiet) {
            g_DebugConsole->Output("Resizing window...");
            CentreWindow(g.backBufferWidth, g.backBufferHeight);
        }
    } else {
        // On the way into fullscreen the sizes come from the monitor. A pending size is not
        // applied but kept as the windowed size to return to.
        if (!staysFullscreen) {
            g.windowFullscreen = true;
            int width = 0, height = 0;
            GetWindowMonitorSize(&width, &height);
            g.backBufferWidth = g.windowWidth = g.displayWidth = width;
            g.backBufferHeight = g.windowHeight = g.displayHeight = height;
            if (pending) {
                g.savedWindowedWidth = g.pendingWidth;
                g.savedWindowedHeight = g.pendingHeight;
            }
        }
        if (!quiet) {
            g_DebugConsole->Output("Resizing fullscreen window...");
            CentreWindow(g.backBufferWidth, g.backBufferHeight);
        }
        GR_D3D_SetupSwapChain(g.window, g.backBufferWidth, g.backBufferHeight, g.displayFlags);
    }

    GR_D3D_RecreateScreenTarget();
    GR_SetRenderSize(g.backBufferWidth, g.backBufferHeight);
    GR_D3D_Clear(0, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    // While the game stays fullscreen a pending size was not applied, so it is kept for the call
    // that leaves fullscreen.
    if (!staysFullscreen) g.pendingWidth = g.pendingHeight = -1;
}

void GR_RestoreWindow()
{
    GR_D3D_RestoreWindowedRect();
}

// Resizes the window to the pending size ahead of the back buffer. The pending size is not
// cleared, so GR_D3D_ApplyWindowSize still finds it.
void GR_D3D_RestoreWindowedRect()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (g.fullscreenWanted || g.swapChainFullscreen || g.pendingWidth == -1 || !g.window) return;
    g.window->SetSize(g.pendingWidth, g.pendingHeight);
    GR_SetRenderSize(g.pendingWidth, g.pendingHeight);
}

void GR_SetRenderSize(int width, int height)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    // The render size cannot exceed the window: 1920 x 1080 asked for in a window of 1280 x 720
    // becomes 1280 x 720.
    width = std::min(width, g.windowWidth);
    height = std::min(height, g.windowHeight);
    if (width == g.renderWidth && height == g.renderHeight) return;
    g.renderWidth = width;
    g.renderHeight = height;
    if (GR_D3D_Device) {
        GR_VB_Flush();
        GR_SetViewport(0, 0, width, height);
    }
    GR_SetView2D(0, 0, float(width), float(height), 0);
}

void GR_GetRenderSize(int* width, int* height)
{
    *width = g_GraphicsDevice.renderWidth;
    *height = g_GraphicsDevice.renderHeight;
}

void GR_SetViewport(int x, int y, int w, int h)
{
    if (!GR_D3D_Device) return;
    // Vertices already batched belong to the old viewport and must be drawn before it changes.
    // GR_D3D_SetViewport does not flush, so a direct caller has to see to that itself.
    GR_VB_Flush();
    FramePacingState& f = g_FramePacing;
    f.viewport[0] = x;
    f.viewport[1] = y;
    f.viewport[2] = w;
    f.viewport[3] = h;
    GR_D3D_SetViewport(x, y, w, h);
}

void GR_D3D_SetViewport(int x, int y, int w, int h)
{
    FramePacingState& f = g_FramePacing;
    // Recorded even without a context; GR_D3D_Clear compares these values with the target's size
    // to choose how to clear.
    f.deviceViewport[0] = x;
    f.deviceViewport[1] = y;
    f.deviceViewport[2] = w;
    f.deviceViewport[3] = h;
    if (!GR_D3D_Context) return;
    GpuViewport viewport{float(x), float(y), float(w), float(h), 0.0f, 1.0f};
    GR_D3D_Context->RSSetViewports(1, &viewport);
    // A port far from the origin may reach past the int range; the scissor then ends there.
    GpuRect scissor{x, y, Convert_AddClampToInt32(x, w), Convert_AddClampToInt32(y, h)};
    GR_D3D_Context->RSSetScissorRects(1, &scissor);
}

// Depth 0 and opaque white, so the vertex colour leaves the texture's own colours as they are. The
// vertex takes 24 bytes, the step its callers use.
void WriteVertex24(uint8_t* out, float x, float y, float u, float v)
{
    QuadVertex_Write(out, x, y, 0.0f, 0xFFFFFFFFu, u, v);
}
