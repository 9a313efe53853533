#pragma once
// Frame: frame start and end, presentation with vsync pacing, the render size and viewport,
// window resizes and the rebuilding of everything after a device loss.
//
// Every frame draws into the screen target; the back buffer is touched only at the end, when
// the screen target is drawn over it and presented. Main thread only.

#include <cstdint>

constexpr int kVBlankHistory = 60;

struct FramePacingState {
    int inScene = 0;
    bool firstPresentation = true;
    float dwmRefreshRate = 60.0f;
    float displayRefreshRate = 60.0f;
    int lastMonitor = -1;
    bool timingFallback = false;
    // Written by the runner shell: sleep-based timing chosen by the game, the swap interval
    // of this frame, the target frame rate, and a resize still settling this frame.
    bool sleepTiming = false;
    int swapInterval = 1;
    int targetFrameRate = 60;
    bool resizeSettling = false;
    int64_t lastFrameTime = -1;
    int64_t previousFrameTime = -1;
    int64_t pacingError = 0;
    uint64_t waitHistory[kVBlankHistory] = {};
    int writeIndex = 0;
    int readIndex = 0;
    int longWaits = 0;
    uint64_t vsyncWaitTime = 0;
    uint64_t presentTime = 0;
    // The runner's and the device's last viewport (x, y, w, h).
    int viewport[4] = {};
    int deviceViewport[4] = {};
};

extern FramePacingState g_FramePacing;

// One white vertex of the 24-byte layout (u, v, colour, x, y, z) at out.
void WriteVertex24(uint8_t* out, float x, float y, float u, float v);

bool GR_BeginFrame();
void GR_D3D_BeginScene();
bool GR_EndFrame(bool present);
void GR_D3D_EndScene();
void GR_D3D_Present();
void GR_D3D_CopyScreenToBackBuffer();
// True when no wait was needed.
bool GR_D3D_WaitForVsync();

bool GR_HandleResize();
bool GR_D3D_HandleResize();
void GR_D3D_ApplyWindowSize();
void GR_RestoreWindow();
void GR_D3D_RestoreWindowedRect();

void GR_SetRenderSize(int width, int height);
void GR_GetRenderSize(int* width, int* height);
void GR_SetViewport(int x, int y, int w, int h);
void GR_D3D_SetViewport(int x, int y, int w, int h);

void GR_D3D_ResetDevice();

// Presentation's refresh-rate bookkeeping: the composition rate when it could be read, and the
// display mode's frequency (0 unknown).
void GR_D3D_UpdateRefreshRate(bool compositionKnown, float compositionRate, int displayFrequency);
// Records one vertical-blank wait; true when it switched presentation to sleep-based timing.
bool GR_D3D_RecordVBlankWait(uint64_t microseconds);
void GR_D3D_ResetWaitHistory();
