#pragma once
// GraphicsDevice: the runner's one GPU device, its swap chain and display sizes, with device
// start-up and shutdown.
//
// Before GR_D3D_Init no device exists and every operation that needs one does nothing. The
// device may be lost and rebuilt in place (GR_D3D_ResetDevice); objects made before that carry
// an older device generation and are made again on their next use. What shutdown and reset
// release, and start-up and reset make again, is the table of DeviceObjects, in its order.

#include "platform/Gpu.h"

#include <cstdint>
#include "core/Hook.h"

class IWindow;
struct Texture;

// Display flags of the data file that the graphics device reads.
constexpr uint32_t kDisplayStartFullscreen = 0x1;
constexpr uint32_t kDisplayVsync = 0x2;
constexpr uint32_t kDisplayInterpolate = 0x8;
constexpr uint32_t kDisplayKeepAspect = 0x10;
constexpr uint32_t kDisplayBorderless = 0x4000;

extern IGpuDevice* GR_D3D_Device;
extern IGpuContext* GR_D3D_Context;
extern IGpuSwapChain* g_SwapChain;

struct GraphicsDeviceState {
    // The device back end start-up asks for by name ("gl", "record", "null"); null for the
    // first of the table, GL. The null one draws nothing and needs no window.
    const char* backEnd = nullptr;
    GpuFeatureLevel featureLevel = 0;
    IWindow* window = nullptr;
    uint32_t displayFlags = 0;
    GpuAdapterDesc adapterDesc;
    // Raised by every device rebuild; GPU objects remember the one they were made under.
    uint32_t generation = 0;

    bool deviceLost = false;
    bool deviceReady = false;
    uint32_t msaaSupported = 0;
    uint32_t msaaLevel = 0;
    bool vsync = false;
    bool textureInterpolation = false;
    bool keepAspect = false;
    bool fullscreenWanted = false;
    bool swapChainFullscreen = false;
    bool windowFullscreen = false;

    GpuTextureHandle backBuffer;
    GpuRenderTargetViewHandle backBufferView;

    int whiteTexturePage = -1;
    Texture* whiteTexture = nullptr;

    int windowWidth = 0, windowHeight = 0;
    int backBufferWidth = 0, backBufferHeight = 0;
    int renderWidth = 0, renderHeight = 0;
    int displayWidth = 0, displayHeight = 0;
    int savedWindowedWidth = 0, savedWindowedHeight = 0;
    int startupWindowedWidth = -1, startupWindowedHeight = -1;
    int pendingWidth = -1, pendingHeight = -1;
    bool resizingSwapChain = false;

    // The one record of whether the game window is the active one: the window's focus messages
    // write it; presentation, the mouse warp and the frame's freeze-when-inactive read it.
    bool windowActive = true;
    // Set by the runner shell: the data file is of the current format (major version 2 or more).
    bool newDataFormat = true;
};

extern GraphicsDeviceState g_GraphicsDevice;

// What the graphics device calls in the subsystems above it (texture pages, vertex buffers,
// the shell); each may be left null, and is then skipped.
struct GraphicsServices {
    Optional<void()> texturePageFreeTable;
    // A one-page texture made from RGBA pixels: its page id, or -1.
    Optional<int(const uint8_t* pixels, int width, int height)> texturePageCreateFromRGBA;
    Optional<Texture*(int page)> texturePageGet;
    Optional<void(int page)> texturePageFree;
    Optional<void(bool all)> textureFlushAll;
    Optional<void()> vertexBufferReleaseAllGPU;
    // Spends up to the given microseconds destroying queued objects and gives the time left.
    Required<int64_t(int64_t microseconds)> processDeferredDeletes;
    // Resets the draw colour, alpha, precision, primitive and drawing switches at the end of a run.
    Optional<void()> drawResetState;
    // Shows pending window messages; called while the window is first shown.
    Required<void()> pumpMessages;

    TWL_HOOK_FIELDS(texturePageFreeTable, texturePageCreateFromRGBA, texturePageGet, texturePageFree, textureFlushAll,
                    vertexBufferReleaseAllGPU, processDeferredDeletes, drawResetState, pumpMessages)
};
GraphicsServices& GR_Services();

bool GR_D3D_Init(IWindow* window, int width, int height, uint32_t displayFlags);
bool GR_D3D_InitDisplay(IWindow* window, int width, int height, uint32_t displayFlags);
bool GR_D3D_CreateDevice();
void GR_D3D_SetupSwapChain(IWindow* window, int width, int height, uint32_t displayFlags);
void GR_Shutdown();
void GR_D3D_Shutdown();
void GR_Draw_ResetState();
// What a run leaves on the device side, put back as at program start: vertex formats, surfaces,
// native shaders and the render-target stack.
void Graphics_ResetRun();

void GR_D3D_SetMSAA(uint32_t level);
void GR_D3D_SetVsync(bool on);
bool GR_D3D_ShadersSupported();

// The window code sets the window size; it is clamped to the display.
void GR_SetWindowSize(int width, int height);
int GR_GetWindowWidth();
int GR_GetWindowHeight();

int Display_GetWidth();
int Display_GetHeight();
int Display_GetMouseX();
int Display_GetMouseY();
void Display_SetMouse(int x, int y);
// The size of the monitor the window is on.
void GetWindowMonitorSize(int* width, int* height);

void Graphics_PrepareForDialog();
int GR_InitDebugStub();
void GR_InitDebugSupport();
void Graphics_FreeDebugOverlay();
void Graphics_InitStub();
