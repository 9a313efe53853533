#pragma once
// Window services: the window colour, caption, cursor value and size limits kept for the
// window_* built-ins, and the conversions between window, port and room coordinates through
// the table of views the last frame drew.
//
// Invariant: a conversion made during a step uses the views of the last frame drawn; slots 32
// and above are never drawn, and conversions through them change nothing.

#include <cstdint>
#include <string>
#include <vector>
#include "core/Hook.h"

constexpr int kDrawnViewSlots = 32;

struct DrawnView {
    bool drawn = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float angle = 0;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// What the display layer records for the conversions (the graphics device fills it).
struct WindowDisplayState {
    float appSurfaceWidth = 0, appSurfaceHeight = 0; // W, H
    bool appSurfaceInUse = true;
    bool keepAspect = false;
    int backBufferWidth = 0, backBufferHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    float portScaleX = 1.0f, portScaleY = 1.0f;
};
extern WindowDisplayState g_WindowDisplay;

// The room and camera facts the conversions read; null hooks mean no room, no eligible view,
// no camera.
struct WindowRoomServices {
    // The current room's size; false without a current room.
    Required<bool(int* width, int* height)> roomSize;
    // The room view of that index is visible and draws to the screen (surface id -1).
    Required<bool(int slot)> viewDrawsToScreen;
    // Major version 2 or more: views go through their cameras.
    Required<bool()> camerasInUse;
    // The last window-space position of mouse device 0 to 9 (the input layer's); null reads 0.
    Required<void(int device, int* x, int* y)> deviceMousePosition;

    TWL_HOOK_FIELDS(roomSize, viewDrawsToScreen, camerasInUse, deviceMousePosition)
};
WindowRoomServices& WindowServices_Room();

struct WindowRect4 {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Start-up: application surface enabled and in use, no drawn view.
void Graphics_WindowInit();
void Window_RecordDrawnView(int slot, float portX, float portY, float portWidth, float portHeight, float viewX,
                            float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId,
                            int32_t cameraId);
void View_Hide(int slot);
const DrawnView& Window_DrawnView(int slot);
int Window_DrawnViewCount();

// Letterbox offsets of the application surface in the window.
void Window_LetterboxOffsets(int* xo, int* yo);
WindowRect4 GetApplicationSurfaceDisplayRect();
// False (nothing written) for a slot that is not drawn or has an empty port.
bool Window_ConvertToViewPosition(int slot, int x, int y, int* roomX, int* roomY);
void ConvertWindowToRoomPosition(int x, int y, int* roomX, int* roomY);
int Window_GetViewAtPosition(int x, int y);
void Window_ConvertRoomToWindowPosition(int slot, float x, float y, int* windowX, int* windowY);

// Keeps the colour with alpha 0xFF; the getter gives the colour without alpha.
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
void Window_SetCaption(const char* text);
const std::string& Window_GetCaption();
// The value is kept whatever it is; -22 to 0 (but -20) select a system cursor.
// The cursor value of the system's default cursor (cr_default), which a game's end shows again.
constexpr int32_t kWindowCursorDefault = 0;
void Window_SetCursor(int32_t value);
int32_t Window_GetCursor();
// The game window's cursor-table slot a value selects, or -1.
int Window_CursorSlotOf(int32_t value);
void Window_SetMinWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMaxHeight(int32_t value);
int32_t Window_GetMinWidth();
int32_t Window_GetMinHeight();
int32_t Window_GetMaxWidth();
int32_t Window_GetMaxHeight();

// The size and mode changes only record the request; the display layer applies it when the
// pending-change counter runs out.
bool Window_GetFullscreen();
void Window_SetFullscreen(bool fullscreen);
void Window_SetSize(int width, int height);
// Moves the window so that its client area starts at (x, y); nothing while fullscreen.
void Window_SetPosition(int x, int y);
void Window_SetRectangle(int x, int y, int width, int height);
void Window_Center();
// Where an outer rectangle of the given size is centred on the display (integer division).
void Window_CentredPosition(int displayWidth, int displayHeight, int windowWidth, int windowHeight, int* x, int* y);
bool Window_GetKeepPosition();
void Window_ClearKeepPosition();

int Window_MouseGetX();
int Window_MouseGetY();
// Device 0 through the view; 0 when the view was not drawn or has an empty port.
int Window_ViewMouseGetX(int slot);
int Window_ViewMouseGetY(int slot);
// Devices 0 to 9 in room space (window space without a room); above 9, 0.
int Window_ViewsMouseGetX(int device);
int Window_ViewsMouseGetY(int device);

// Per display: entries 0 to 3 the part of (x1, y1, x2, y2) on it (all 0 when none), 4 to 7 its
// left, top, right, bottom. Answers the number of displays.
int Window_VisibleRectsOf(const WindowRect4* displays, int count, double x1, double y1, double x2, double y2,
                          std::vector<double>* out);
int Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>* out);
