// Device start-up and shutdown, and the swap chain's set-up on both its paths.
//
// The platform has no desktop-composition scheduling service, so start-up never enables one
// (as when the service's library does not load). When neither driver type gives a device,
// start-up stops with the reported failure: everything after the device depends on it.
#include "gfx/GraphicsDevice.h"

#include "core/Console.h"
#include "gfx/CheckHR.h"
#include "gfx/DebugOverlay.h"
#include "gfx/DeviceObjects.h"
#include "gfx/DrawPass.h"
#include "gfx/DrawState.h"
#include "gfx/Frame.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/NativeShader.h"
#include "gfx/RenderTarget.h"
#include "gfx/VertexBatch.h"
#include "gfx/VertexFormat.h"
#include "platform/Window.h"

#include <algorithm>
#include <memory>

IGpuDevice* GR_D3D_Device = nullptr;
IGpuContext* GR_D3D_Context = nullptr;
IGpuSwapChain* g_SwapChain = nullptr;
GraphicsDeviceState g_GraphicsDevice;

namespace {

std::unique_ptr<IGpuDevice> s_device;
std::unique_ptr<IGpuSwapChain> s_swapChain;
GraphicsServices s_services;

// A process that ends with the device up (std::exit after a fatal error, a program that never
// shuts it down) destroys its statics in an order no file sets: the tables destroyed after the
// device (the vertex buffers' GPU records among them) released their objects through the freed
// device. Declared after the device and its swap chain, so destroyed before them, this forgets
// them first, and what is destroyed later finds no device.
struct ForgetTheDeviceAtExit {
    ~ForgetTheDeviceAtExit()
    {
        g_SwapChain = nullptr;
        GR_D3D_Context = nullptr;
        GR_D3D_Device = nullptr;
    }
} s_forgetTheDeviceAtExit;

constexpr const char* kSourceFile = "Graphics_DisplayM";

void ForgetBackBuffer()
{
    if (GR_D3D_Device) GR_D3D_Device->Release(g_GraphicsDevice.backBufferView);
    g_GraphicsDevice.backBufferView = {};
    g_GraphicsDevice.backBuffer = {};
}

void UnbindTargets()
{
    if (GR_D3D_Context) GR_D3D_Context->OMSetRenderTargets(0, nullptr, {});
}

void ReleaseSwapChain()
{
    ForgetBackBuffer();
    s_swapChain.reset();
    g_SwapChain = nullptr;
}

// The swap chain and the device go, and every object made on the device is released or
// forgotten: the part shutdown and reset share.
void ReleaseDevice()
{
    ReleaseSwapChain();
    if (GR_D3D_Context && GR_D3D_Device) {
        UnbindTargets();
        GR_D3D_Context->Flush();
        // Surfaces go while the device that made them lives; they do not survive a reset.
        Surface_FreeAll();
        GR_D3D_Context = nullptr;
        GR_D3D_Device = nullptr;
        s_device.reset();
    }
    GR_DeviceObjects_ReleaseAll();
    g_GraphicsDevice.deviceReady = false;
}

// The tail both set-up paths share: a view of the new back buffer, bound, with a viewport over
// it, cleared to opaque black.
void FinishSwapChainSetup()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    GR_D3D_CheckHR(g_SwapChain->GetBuffer(0, &g.backBuffer), "g_SwapChain->GetBuffer", kSourceFile, __LINE__);
    GR_D3D_CheckHR(GR_D3D_Device->CreateRenderTargetView(g.backBuffer, &g.backBufferView),
                   "GR_D3D_Device->CreateRenderTargetView", kSourceFile, __LINE__);
    GpuTexture2DDesc desc;
    if (!Gpu_Failed(GR_D3D_Device->GetTextureDesc(g.backBuffer, &desc))) {
        GpuViewport viewport{0, 0, float(desc.width), float(desc.height), 0, 1};
        GR_D3D_Context->RSSetViewports(1, &viewport);
    }
    GR_D3D_Context->OMSetRenderTargets(1, &g.backBufferView, {});
    const float black[4] = {0, 0, 0, 1};
    GR_D3D_Context->ClearRenderTargetView(g.backBufferView, black);
    g.pendingWidth = g.pendingHeight = -1;
}

void CreateSwapChain(IWindow* window, int width, int height, uint32_t flags)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    g.window = window;
    g.displayFlags = flags;
    g.backBufferWidth = width;
    g.backBufferHeight = height;
    UnbindTargets();
    ForgetBackBuffer();
    GR_D3D_Context->Flush();

    IGpuAdapter& adapter = GR_D3D_Device->GetAdapter();
    GR_D3D_CheckHR(adapter.GetDesc(&g.adapterDesc), "pDXGIAdapter->GetDesc", kSourceFile, __LINE__);
    std::unique_ptr<IGpuOutput> output;
    if (adapter.EnumOutputs(0, &output) != kGpuErrorNotFound && output) {
        GpuOutputDesc outputDesc;
        if (!Gpu_Failed(output->GetDesc(&outputDesc))) {
            g.displayWidth = outputDesc.desktopCoordinates.right;
            g.displayHeight = outputDesc.desktopCoordinates.bottom;
        }
    }

    GpuSwapChainDesc desc;
    desc.width = uint32_t(std::max(1, width));
    desc.height = uint32_t(std::max(1, height));
    desc.refreshNumerator = 0;
    desc.refreshDenominator = 1;
    desc.format = GpuFormat::B8G8R8A8Unorm;
    desc.bufferUsage = 0x20;
    desc.bufferCount = 1;
    desc.window = window;
    desc.windowed = !g.fullscreenWanted;
    desc.swapEffect = 0;
    desc.flags = 2;
    GpuResult result = GR_D3D_Device->CreateSwapChain(desc, &s_swapChain);
    GR_D3D_CheckHR(result, "pDXGIFactory->CreateSwapChain", kSourceFile, __LINE__);
    g_SwapChain = s_swapChain.get();
    if (g.fullscreenWanted && result == kGpuStatusOccluded) {
        g_DebugConsole->Output(
            "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
        g.swapChainFullscreen = false;
    } else {
        g.swapChainFullscreen = g.fullscreenWanted;
    }
    if (g_SwapChain) FinishSwapChainSetup();
}

void ResizeSwapChain(IWindow* window, int width, int height, uint32_t flags)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    g.window = window;
    g.displayFlags = flags;
    g.backBufferWidth = width;
    g.backBufferHeight = height;
    g_DebugConsole->Output("Resizing swap chain...\n");
    g.resizingSwapChain = true;
    UnbindTargets();
    ForgetBackBuffer();
    uint32_t w = uint32_t(std::max(1, width));
    uint32_t h = uint32_t(std::max(1, height));
    g_SwapChain->ResizeBuffers(2, w, h, GpuFormat::B8G8R8A8Unorm, 0);
    if (!g.fullscreenWanted) {
        g_SwapChain->SetFullscreenState(false);
        g.swapChainFullscreen = false;
    } else if (g_SwapChain->SetFullscreenState(true) == kGpuErrorNotCurrentlyAvailable) {
        g_DebugConsole->Output(
            "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
        g.swapChainFullscreen = false;
    } else {
        g.swapChainFullscreen = true;
    }
    GpuResult result = g_SwapChain->ResizeBuffers(2, w, h, GpuFormat::B8G8R8A8Unorm, 0);
    g.resizingSwapChain = false;
    if (result == kGpuErrorDeviceRemoved) {
        GR_D3D_ResetDevice();
        return;
    }
    GR_D3D_CheckHR(result, "g_SwapChain->ResizeBuffers", kSourceFile, 375);
    FinishSwapChainSetup();
}

void MakeWhiteTexture()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (g.whiteTexturePage != -1 || g.whiteTexture) return;
    static const uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (s_services.texturePageCreateFromRGBA && s_services.texturePageGet) {
        g.whiteTexturePage = s_services.texturePageCreateFromRGBA(kWhite, 1, 1);
        if (g.whiteTexturePage != -1) g.whiteTexture = s_services.texturePageGet(g.whiteTexturePage);
    } else {
        // Without a page table the white texture is a plain texture without a page.
        g.whiteTexture = GR_Texture_CreateFromRGBA(kWhite, 1, 1, nullptr);
    }
}

void RouteLayerLog(const char* text)
{
    g_ErrorConsole->Output("%s", text);
}

} // namespace

GraphicsServices& GR_Services()
{
    return s_services;
}

bool GR_D3D_Init(IWindow* window, int width, int height, uint32_t displayFlags)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (window && (g.windowWidth <= 0 || g.windowHeight <= 0)) {
        int w = 0, h = 0;
        window->GetSize(&w, &h);
        g.windowWidth = w;
        g.windowHeight = h;
    }
    width = std::min(width, g.windowWidth);
    height = std::min(height, g.windowHeight);
    g.renderWidth = width;
    g.renderHeight = height;

    bool ok = GR_D3D_InitDisplay(window, width, height, displayFlags);

    Matrix identity = Matrix_Identity();
    GR_SetMatrix(eMatrixWorld, &identity);
    if (s_services.texturePageFreeTable) s_services.texturePageFreeTable();
    g_RenderStateManager.SetDefaults();
    GR_SetDefaultState();
    GR_D3D_Clear(0, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    if (GR_D3D_Device) {
        GR_VB_Flush();
        GR_SetViewport(0, 0, g.backBufferWidth, g.backBufferHeight);
    }
    GR_SetView2D(0, 0, float(g.backBufferWidth), float(g.backBufferHeight), 0);
    GR_InitDebugSupport();
    MakeWhiteTexture();
    return ok;
}

bool GR_D3D_InitDisplay(IWindow* window, int width, int height, uint32_t displayFlags)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    g.window = window;
    bool fullscreen = (displayFlags & kDisplayStartFullscreen) != 0;
    if (fullscreen) {
        g.startupWindowedWidth = width;
        g.startupWindowedHeight = height;
        GetWindowMonitorSize(&width, &height);
        g.backBufferWidth = g.windowWidth = width;
        g.backBufferHeight = g.windowHeight = height;
    }
    g.fullscreenWanted = g.swapChainFullscreen = g.windowFullscreen = fullscreen;
    g.msaaLevel = 0;
    g.vsync = (displayFlags & kDisplayVsync) != 0;

    if (!GR_D3D_CreateDevice()) return false;
    GR_D3D_SetupSwapChain(window, width, height, displayFlags);
    GR_D3D_SetMaxTextureSize();
    GR_DeviceObjects_RecreateAll();
    g.deviceReady = true;
    g.textureInterpolation = (displayFlags & kDisplayInterpolate) != 0;
    g.keepAspect = (displayFlags & kDisplayKeepAspect) != 0;

    g.msaaSupported = 0;
    static const uint32_t kSamples[] = {2, 4, 8, 16};
    for (uint32_t samples : kSamples) {
        uint32_t levels = 0;
        GR_D3D_CheckHR(GR_D3D_Device->CheckMultisampleQualityLevels(GpuFormat::R8G8B8A8Unorm, samples, &levels),
                       "GR_D3D_Device->CheckMultisampleQualityLevels", kSourceFile, __LINE__);
        if (levels != 0) g.msaaSupported |= samples;
    }
    for (uint32_t samples : kSamples) {
        uint32_t levels = 0;
        GR_D3D_CheckHR(GR_D3D_Device->CheckMultisampleQualityLevels(GpuFormat::D24UnormS8Uint, samples, &levels),
                       "GR_D3D_Device->CheckMultisampleQualityLevels", kSourceFile, __LINE__);
        if (levels == 0) g.msaaSupported &= ~samples;
    }
    return true;
}

bool GR_D3D_CreateDevice()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    g.deviceLost = false;
    Gpu_SetLogHandler(RouteLayerLog);
    static const GpuFeatureLevel kLevels[] = {0xB100, 0xB000, 0xA100, 0xA000, 0x9300, 0x9200, 0x9100};
    static const GpuDriverType kDrivers[] = {GpuDriverType::Hardware, GpuDriverType::Warp};
    GpuResult result = kGpuErrorFail;
    GpuDriverType used = GpuDriverType::Hardware;
    for (GpuDriverType driver : kDrivers) {
        result = Gpu_CreateDevice(g.backEnd, g.window, driver, kLevels, 7, &s_device, &g.featureLevel);
        // A runtime that does not know 11_1 refuses the whole list; ask again without it.
        if (result == kGpuErrorInvalidArg)
            result = Gpu_CreateDevice(g.backEnd, g.window, driver, kLevels + 1, 6, &s_device, &g.featureLevel);
        used = driver;
        if (!Gpu_Failed(result)) break;
    }
    GR_D3D_CheckHR(result, "", kSourceFile, 232);
    if (Gpu_Failed(result) || !s_device) return false;
    GR_D3D_Device = s_device.get();
    GR_D3D_Context = &s_device->GetImmediateContext();
    ++g.generation;
    g_DebugConsole->Output(used == GpuDriverType::Hardware ? "DirectX11: Using hardware device\n"
                                                           : "DirectX11: Using warp device\n");
    // The line above names the interface the device is shaped as; this one what it runs on.
    g_DebugConsole->Output("Graphics device: %s\n", s_device->DescribeDriver().c_str());
    return true;
}

void GR_D3D_SetupSwapChain(IWindow* window, int width, int height, uint32_t displayFlags)
{
    if (!GR_D3D_Device) return;
    if (!g_SwapChain) {
        CreateSwapChain(window, width, height, displayFlags);
    } else {
        ResizeSwapChain(window, width, height, displayFlags);
    }
}

void GR_Shutdown()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (g.whiteTexturePage != -1 && s_services.texturePageFree) {
        s_services.texturePageFree(g.whiteTexturePage);
    } else if (g.whiteTexture && g.whiteTexturePage == -1) {
        GR_Texture_Free(g.whiteTexture);
    }
    g.whiteTexturePage = -1;
    g.whiteTexture = nullptr;
    Surface_FreeAll();
    GR_VB_FreeFormats();
    if (s_services.vertexBufferReleaseAllGPU) s_services.vertexBufferReleaseAllGPU();
    GR_D3D_Shutdown();
    // The window is the shell's, destroyed right after: kept, the pointer dangled, and the next
    // run's frames read the freed window's size through it before a window of their own existed.
    g.window = nullptr;
    // Its size goes with it: kept, the next run's start clamped its own window's size to it.
    g.windowWidth = g.windowHeight = 0;
}

void GR_D3D_Shutdown()
{
    GR_DeviceObjects_ReleaseBeforeDevice();
    DebugOverlay_Free();
    ReleaseDevice();
}

void GR_D3D_ResetDevice()
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    ReleaseDevice();
    if (!GR_D3D_CreateDevice()) return;
    GR_D3D_SetupSwapChain(g.window, g.backBufferWidth, g.backBufferHeight, g.displayFlags);
    GR_DeviceObjects_RecreateAll();
    g.deviceReady = true;
}

void Graphics_ResetRun()
{
    VertexFormat_Reset();
    GR_Draw_ResetColourState();
    GR_Draw_ResetState();
    Surface_Reset();
    Shader_FreeAll();
    GR_D3D_ResetRenderTargetStack();
}

void GR_Draw_ResetState()
{
    if (s_services.drawResetState) s_services.drawResetState();
}

void GR_D3D_SetMSAA(uint32_t level)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    bool single = level != 0 && (level & (level - 1)) == 0;
    g.msaaLevel = (single && (g.msaaSupported & level) != 0) ? level : 0;
}

void GR_D3D_SetVsync(bool on)
{
    g_GraphicsDevice.vsync = on;
}

bool GR_D3D_ShadersSupported()
{
    return true;
}

void GR_SetWindowSize(int width, int height)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    if (g.displayWidth > 0) width = std::min(width, g.displayWidth);
    if (g.displayHeight > 0) height = std::min(height, g.displayHeight);
    g.windowWidth = width;
    g.windowHeight = height;
}

int GR_GetWindowWidth()
{
    return g_GraphicsDevice.windowWidth;
}
int GR_GetWindowHeight()
{
    return g_GraphicsDevice.windowHeight;
}
int Display_GetWidth()
{
    return g_GraphicsDevice.displayWidth;
}
int Display_GetHeight()
{
    return g_GraphicsDevice.displayHeight;
}

int Display_GetMouseX()
{
    int x = 0, y = 0;
    Window_GetGlobalMouse(&x, &y);
    return x;
}

int Display_GetMouseY()
{
    int x = 0, y = 0;
    Window_GetGlobalMouse(&x, &y);
    return y;
}

void Display_SetMouse(int x, int y)
{
    if (g_GraphicsDevice.windowActive) Window_WarpMouseGlobal(x, y);
}

void GetWindowMonitorSize(int* width, int* height)
{
    WindowRect bounds;
    if (g_GraphicsDevice.window && g_GraphicsDevice.window->GetDisplayBounds(&bounds)) {
        *width = bounds.width;
        *height = bounds.height;
        return;
    }
    *width = g_GraphicsDevice.displayWidth;
    *height = g_GraphicsDevice.displayHeight;
}

void Graphics_PrepareForDialog()
{}

int GR_InitDebugStub()
{
    return 0;
}

void GR_InitDebugSupport()
{
    GR_InitDebugStub();
    DebugOverlay_Init();
}

void Graphics_FreeDebugOverlay()
{
    DebugOverlay_Free();
}

void Graphics_InitStub()
{}
