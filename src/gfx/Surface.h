#pragma once
// Surface: render-target pictures that scripts make by size, draw into, draw and read back,
// known by integer id; the application surface, into which the room is drawn, is one of them.
//
// A surface's picture is a render-target texture page. Setting slot 0's target saves the
// viewport, view and targets on the surface stack (17 levels) and opens a render-target level;
// resetting the target puts them back. Every refusal is a runtime error with the system's text,
// or a false result; a refused render-target push takes back the level it saved, so the stack
// stays balanced. Surfaces do not survive a device reset or a window resize.

#include "core/Hook.h"

#include <cstdint>
#include <vector>

constexpr int32_t kNoApplicationSurface = int32_t(0xFEEEDEAD);
constexpr int kSurfaceStackLevels = 17;
constexpr int kSurfaceTargetSlots = 4;
// The largest side read back.
constexpr int32_t kSurfaceMaxReadSide = 16384;

struct Surface {
    int32_t id = -1;
    int32_t page = -1;
    int32_t width = 0;
    int32_t height = 0;
};

// What the surface stack needs of the cameras and the shell above the device; each may be
// empty, and the plain 2D view of the device is used instead.
struct SurfaceServices {
    // When the runner draws through cameras and the current view has a camera: its view (x, y,
    // width, height, angle) and view and projection matrices.
    Optional<bool(float view[5], float viewMatrix[16], float projection[16])> currentCameraView;
    // Sets the view through the default camera; false when the runner does not draw through cameras.
    Optional<bool(float x, float y, float width, float height, float angle)> setCameraView;
    // Puts a saved camera view back, matrices included.
    Optional<void(const float view[5], const float viewMatrix[16], const float projection[16])> restoreCameraView;
    // The shell's flag of a plain 2D view in effect.
    Optional<bool()> view2DFlag;
    Optional<void(bool on)> setView2DFlag;
    // Whether the GUI is being drawn, and its projection.
    Optional<bool()> guiDrawing;
    Optional<void()> setGuiProjection;
    // The shell's 2D view, which also turns view culling on.
    Optional<void(float x, float y, float width, float height, float angle)> setView2D;

    TWL_HOOK_FIELDS(currentCameraView, setCameraView, restoreCameraView, view2DFlag, setView2DFlag, guiDrawing,
                    setGuiProjection, setView2D)
};
SurfaceServices& Surface_Services();

// A negative id makes a new surface; 0 or more remakes that surface's picture. The id, or -1.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id);
bool Surface_Exists(int32_t id);
Surface* Surface_Get(int32_t id);
int32_t Surface_GetWidth(int32_t id);
int32_t Surface_GetHeight(int32_t id);
int32_t Surface_GetTexture(int32_t id);
// The ids of every surface, in ascending order (the application surface among them).
std::vector<int32_t> Surface_Ids();
// The application surface is freed only when forced.
void Surface_Free(int32_t id, bool forced);
// Every surface goes (shutdown, device reset, window resize); the application surface is none.
void Surface_FreeAll();
Surface* Surface_ReleaseTexture(int32_t id);
bool Surface_Resize(int32_t id, int32_t width, int32_t height);
bool Surface_IsOnStack(int32_t id);
int32_t Surface_GetTarget();
int32_t Surface_GetTargetExt(int slot);
bool Surface_PushTarget(int slot, int32_t id);
bool Surface_PopTarget();
int Surface_GetStackDepth();
// A new zeroed width x height x 4 block (memory manager; the caller frees it) with the
// surface's pixels, those outside it zero; null for no surface or a side outside 1..16384.
uint8_t* Surface_GetPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

int32_t Surface_GetApplicationSurface();
void Surface_SetApplicationSurface(int32_t id);
int32_t Surface_GetApplicationWidth();
int32_t Surface_GetApplicationHeight();
// The whole table, the stack and the id counter as at program start (the end of a run).
void Surface_Reset();
