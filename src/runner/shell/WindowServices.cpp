/*
 * Keeps the window's colour, caption, cursor value and size limits, and converts points between
 * window, port and room space through a table of the views recorded as drawn.
 * Window_RecordDrawnView and View_Hide maintain that table, and the conversions read it together
 * with the display state in g_WindowDisplay and the hooks in s_room. A mouse query takes a window
 * position from the input hook, removes the letterbox bars, scales to port space and then goes
 * through a view to the room. Fullscreen and size requests are written to g_GraphicsDevice with a
 * countdown in g_FrameClock, while position, title and cursor changes go to the game window at
 * once. Graphics_WindowInit has to run before views are recorded, because it empties the table.
 */
#include "runner/shell/WindowServices.h"

#include <algorithm>
#include <cmath>

#include "core/Convert.h"
#include "gfx/GraphicsDevice.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/data/Options.h"
#include "runner/world/Cameras.h"

WindowDisplayState g_WindowDisplay;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The two directions use different thresholds below which a view counts as unrotated.
constexpr float kWindowToRoomAngleEpsilon = 0.0001f;
constexpr float kRoomToWindowAngleEpsilon = 0.01f;

DrawnView s_views[kDrawnViewSlots];
// Equals the number of slots in s_views whose drawn flag is set, so code that changes a flag must
// change this count with it.
int s_drawnCount = 0;
WindowRoomServices s_room;
// The top byte is 0xFF from the start and Window_SetColour puts it back on each change, so the
// stored colour is opaque.
uint32_t s_windowColour = 0xFF000000;
std::string s_caption;
int32_t s_cursor = 0;
int32_t s_minWidth = 0, s_minHeight = 0, s_maxWidth = 0, s_maxHeight = 0;
// Set by Window_SetRectangle and left set until Window_ClearKeepPosition is called.
bool s_keepPosition = false;
// Start value of the reset countdown for a fullscreen or size change, and also the limit above
// which Window_SetSize leaves a running countdown alone.
constexpr int kPendingChangeFrames = 10;
constexpr int kMouseDevices = 10;

void DeviceMouse(int device, int* x, int* y)
{
    *x = 0;
    *y = 0;
    // Both outputs are zeroed first, so a missing hook, or one that writes nothing, reads as
    // position 0, 0.
    if (s_room.deviceMousePosition) s_room.deviceMousePosition(device, x, y);
}

// window_set_cursor's values and the cursor-table slot each selects; -20 and the values outside
// -22 to 0 select none.
struct CursorChoice {
    // Both ends are inclusive, and highest is the one nearer zero: the row {-13, -18, 11} gives
    // slot 11 for -13, -15 and -18.
    int32_t highest, lowest;
    int slot;
};
constexpr CursorChoice kCursorChoices[] = {
    {0, 0, 0},      {-1, -1, 1},    {-2, -2, 0},    {-3, -3, 2},    {-4, -4, 3},    {-5, -5, 1},
    {-6, -6, 4},    {-7, -7, 5},    {-8, -8, 6},    {-9, -9, 7},    {-10, -10, 8},  {-11, -11, 9},
    {-12, -12, 10}, {-13, -18, 11}, {-19, -19, 12}, {-21, -21, 10}, {-22, -22, 14},
};

// A missing hook counts as no cameras, which sends the conversions down the view rectangle and
// angle path.
bool CamerasInUse()
{
    return s_room.camerasInUse && s_room.camerasInUse();
}

// Window to port space, before the port's own offset is taken off.
void WindowToPort(int x, int y, float* px, float* py)
{
    // The bars lie on both sides, so twice the offset comes off the window size before scaling.
    // With a 640 wide surface, a 1280 wide window, no bars and port scale 1, window x 100 becomes
    // 640 / 1280 * 100 = 50.
    int xo = 0, yo = 0;
    Window_LetterboxOffsets(&xo, &yo);
    const WindowDisplayState& d = g_WindowDisplay;
    *px = float(Convert_ClampToInt32(d.appSurfaceWidth / float(d.windowWidth - 2 * xo) / d.portScaleX * float(x - xo)));
    *py = float(
        Convert_ClampToInt32(float(y - yo) * (d.appSurfaceHeight / float(d.windowHeight - 2 * yo) / d.portScaleY)));
}

// A view takes part in the search when it is recorded as drawn and the room still says it draws to
// the screen. Without the hook no view is eligible.
bool Eligible(int slot)
{
    return s_views[slot].drawn && s_room.viewDrawsToScreen && s_room.viewDrawsToScreen(slot);
}

// With cameras the window point is tested against the port rectangle; without them the room point
// is tested against the view rectangle, so roomX and roomY must already be converted for this
// slot. Left and top edges are inside, right and bottom edges outside, so a point on the border of
// two adjoining views belongs to one of them.
bool PointInView(int slot, int x, int y, int roomX, int roomY)
{
    const DrawnView& v = s_views[slot];
    if (!CamerasInUse())
        return float(roomX) >= v.viewX && float(roomX) < v.viewX + v.viewWidth && float(roomY) >= v.viewY &&
               float(roomY) < v.viewY + v.viewHeight;
    float px = 0, py = 0;
    WindowToPort(x, y, &px, &py);
    return px >= v.portX && px < v.portX + v.portWidth && py >= v.portY && py < v.portY + v.portHeight;
}

// The search from slot 31 down: the first eligible view holding the point, else -1; the last
// eligible conversion is left in roomX, roomY.
int SearchViews(int x, int y, int* roomX, int* roomY, bool* anyEligible)
{
    *anyEligible = false;
    // Going downwards makes the highest slot win where views overlap.
    for (int slot = kDrawnViewSlots - 1; slot >= 0; --slot) {
        if (!Eligible(slot)) continue;
        *anyEligible = true;
        // A view with an empty port writes nothing here, so roomX and roomY keep what the caller
        // or an earlier slot put there.
        Window_ConvertToViewPosition(slot, x, y, roomX, roomY);
        if (PointInView(slot, x, y, *roomX, *roomY)) return slot;
    }
    return -1;
}

} // namespace

WindowRoomServices& WindowServices_Room()
{
    return s_room;
}

void Graphics_WindowInit()
{
    g_WindowDisplay.appSurfaceInUse = true;
    // The table and its count are cleared together; clearing one alone would leave
    // Window_DrawnViewCount wrong.
    for (DrawnView& view : s_views) view = DrawnView{};
    s_drawnCount = 0;
}

void Window_RecordDrawnView(int slot, float portX, float portY, float portWidth, float portHeight, float viewX,
                            float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId,
                            int32_t cameraId)
{
    if (slot < 0 || slot >= kDrawnViewSlots) return;
    DrawnView& view = s_views[slot];
    // Counted only when the slot goes from not drawn to drawn, so recording the same slot twice
    // does not count it twice.
    if (!view.drawn) ++s_drawnCount;
    view = DrawnView{true,  viewX,     viewY,      viewWidth, viewHeight, portX,
                     portY, portWidth, portHeight, angle,     surfaceId,  cameraId};
}

void View_Hide(int slot)
{
    if (slot < 0 || slot >= kDrawnViewSlots) return;
    // Hiding a slot that is already hidden must not lower the count again. The rest of the entry
    // keeps its old values, so readers have to test drawn first.
    if (s_views[slot].drawn) --s_drawnCount;
    s_views[slot].drawn = false;
}

const DrawnView& Window_DrawnView(int slot)
{
    // An out-of-range slot gets this one static entry with drawn false, so the returned reference
    // stays valid.
    static const DrawnView none;
    return slot >= 0 && slot < kDrawnViewSlots ? s_views[slot] : none;
}

int Window_DrawnViewCount()
{
    return s_drawnCount;
}

void Window_LetterboxOffsets(int* xo, int* yo)
{
    *xo = 0;
    *yo = 0;
    const WindowDisplayState& d = g_WindowDisplay;
    if (!d.keepAspect || !d.appSurfaceInUse) return;
    // The surface is fitted whole into the back buffer, with bars on the sides when the buffer is
    // the wider shape and above and below otherwise. For a 640 x 480 surface in a 1920 x 1080
    // buffer, 1080 <= 1920 / 1.333 = 1440 holds, so xo = (1920 - 1440) / 2 = 240 and yo stays 0.
    const float a = d.appSurfaceWidth / d.appSurfaceHeight;
    const auto bw = float(d.backBufferWidth);
    const auto bh = float(d.backBufferHeight);
    if (bh <= bw / a)
        *xo = Convert_ClampToInt32((bw - a * bh) * 0.5f);
    else
        *yo = Convert_ClampToInt32((bh - (d.appSurfaceHeight / d.appSurfaceWidth) * bw) * 0.5f);
}

WindowRect4 GetApplicationSurfaceDisplayRect()
{
    const WindowDisplayState& d = g_WindowDisplay;
    const int bw = d.backBufferWidth;
    const int bh = d.backBufferHeight;
    if (!d.keepAspect || !d.appSurfaceInUse) return {0, 0, bw, bh};
    int xo = 0, yo = 0;
    Window_LetterboxOffsets(&xo, &yo);
    const float a = d.appSurfaceWidth / d.appSurfaceHeight;
    // Uses the same comparison as Window_LetterboxOffsets, so the edges match the offset it
    // returned. The 640 x 480 surface in a 1920 x 1080 buffer gives left 240 and right 1440 + 240
    // = 1680.
    if (float(bh) <= float(bw) / a) return {xo, 0, Convert_ClampToInt32(a * float(bh) + float(xo)), bh};
    return {0, yo, bw, Convert_ClampToInt32((d.appSurfaceHeight / d.appSurfaceWidth) * float(bw) + float(yo))};
}

bool Window_ConvertToViewPosition(int slot, int x, int y, int* roomX, int* roomY)
{
    if (slot < 0 || slot >= kDrawnViewSlots) return false;
    const DrawnView& v = s_views[slot];
    // The port size is a divisor further down, so an empty port has to leave before that.
    if (!v.drawn || v.portWidth == 0.0f || v.portHeight == 0.0f) return false;
    float px = 0, py = 0;
    WindowToPort(x, y, &px, &py);
    // WindowToPort gives whole numbers, and the port origin is made whole as well before it is
    // subtracted.
    px -= float(Convert_ClampToInt32(v.portX));
    py -= float(Convert_ClampToInt32(v.portY));
    *roomX = Convert_ClampToInt32(px);
    *roomY = Convert_ClampToInt32(py);

    if (CamerasInUse()) {
        const float* m = World_Cameras().inverseViewProjection ? World_Cameras().inverseViewProjection(v.cameraId)
                                                               : nullptr;
        // Without a matrix the answer is still true, and the outputs hold the position relative to
        // the port, written just above.
        if (!m) return true;
        // Maps the port to the range -1 to 1 that the matrix expects: in a 640 wide port, 0 gives
        // -1, 320 gives 0 and 640 gives 1.
        const float nx = 2.0f * (px / v.portWidth) - 1.0f;
        const float ny = 2.0f * (py / v.portHeight) - 1.0f;
        *roomX = Convert_ClampToInt32(m[0] * nx + m[4] * ny + m[12] + 0.5f);
        *roomY = Convert_ClampToInt32(m[1] * nx + m[5] * ny + m[13] + 0.5f);
        return true;
    }
    // Scales port pixels to view units: px 100 in a 640 wide port showing a 320 wide view gives
    // 50.
    const float fx = px * v.viewWidth / v.portWidth;
    const float fy = py * v.viewHeight / v.portHeight;
    if (std::fabs(v.angle) < kWindowToRoomAngleEpsilon) {
        *roomX = Convert_ClampToInt32(std::rint(v.viewX + fx));
        *roomY = Convert_ClampToInt32(std::rint(fy + v.viewY));
        return true;
    }
    // Turns the point about the view's centre by the negated angle, the reverse of
    // Window_ConvertRoomToWindowPosition. At angle 90 a point 10 right of the centre comes out 10
    // below it in the room, and the other function takes it back to 10 right when port and view
    // have equal size.
    const double t = -double(v.angle) * kPi / 180.0;
    const double dx = double(fx - v.viewWidth / 2.0f);
    const double dy = double(fy - v.viewHeight / 2.0f);
    *roomX = Convert_ClampToInt32(
        std::rint(std::cos(t) * dx + double(v.viewX + v.viewWidth / 2.0f) + std::sin(t) * dy));
    *roomY = Convert_ClampToInt32(
        std::rint(double(v.viewHeight / 2.0f + v.viewY) - std::sin(t) * dx + std::cos(t) * dy));
    return true;
}

void ConvertWindowToRoomPosition(int x, int y, int* roomX, int* roomY)
{
    int roomWidth = 0, roomHeight = 0;
    const bool haveRoom = s_room.roomSize && s_room.roomSize(&roomWidth, &roomHeight);
    if (haveRoom) {
        // The outputs start as the window position because SearchViews may meet eligible views
        // that write nothing.
        bool anyEligible = false;
        *roomX = x;
        *roomY = y;
        SearchViews(x, y, roomX, roomY, &anyEligible);
        // The slot found is not needed. When no view holds the point, the position converted
        // through the last eligible slot stands, so a mouse outside every view still gets room
        // coordinates.
        if (anyEligible) return;
    }
    int xo = 0, yo = 0;
    Window_LetterboxOffsets(&xo, &yo);
    const WindowDisplayState& d = g_WindowDisplay;
    // With no eligible view the room is stretched over the window area inside the bars: a 1024
    // wide room in a 1280 wide window without bars turns x 100 into 80. Without a room the factor
    // is 1 and only the bars are taken off.
    const float f = haveRoom ? float(roomWidth) / float(d.windowWidth - 2 * xo) : 1.0f;
    const float g = haveRoom ? float(roomHeight) / float(d.windowHeight - 2 * yo) : 1.0f;
    *roomX = Convert_ClampToInt32(float(x - xo) * f);
    *roomY = Convert_ClampToInt32(float(y - yo) * g);
}

int Window_GetViewAtPosition(int x, int y)
{
    int roomWidth = 0, roomHeight = 0;
    // Without a current room there is no view to find, even if the table still holds views.
    if (!s_room.roomSize || !s_room.roomSize(&roomWidth, &roomHeight)) return -1;
    int roomX = 0, roomY = 0;
    bool anyEligible = false;
    return SearchViews(x, y, &roomX, &roomY, &anyEligible);
}

void Window_ConvertRoomToWindowPosition(int slot, float x, float y, int* windowX, int* windowY)
{
    *windowX = Convert_ClampToInt32(std::rint(x));
    *windowY = Convert_ClampToInt32(std::rint(y));
    // From here on, each early return leaves the rounded input as the answer, written above.
    if (slot < 0 || slot >= kDrawnViewSlots) return;
    const DrawnView& v = s_views[slot];
    if (!v.drawn || v.viewWidth == 0.0f || v.viewHeight == 0.0f) return;
    if (CamerasInUse()) {
        const float* m = World_Cameras().viewProjection ? World_Cameras().viewProjection(v.cameraId) : nullptr;
        if (!m) return;
        // The perspective divisor; dividing by it gives -1 to 1, which * 0.5 + 0.5 turns into a 0
        // to 1 fraction of the port.
        const float w = m[3] * x + m[7] * y + m[15];
        *windowX = Convert_ClampToInt32((((m[0] * x + m[4] * y + m[12]) / w) * 0.5f + 0.5f) * v.portWidth + v.portX);
        *windowY = Convert_ClampToInt32((((m[1] * x + m[5] * y + m[13]) / w) * 0.5f + 0.5f) * v.portHeight + v.portY);
        return;
    }
    const float fx = (x - v.viewX) * v.portWidth / v.viewWidth;
    const float fy = (y - v.viewY) * v.portHeight / v.viewHeight;
    if (std::fabs(v.angle) < kRoomToWindowAngleEpsilon) {
        *windowX = Convert_ClampToInt32(std::rint(v.portX + fx));
        *windowY = Convert_ClampToInt32(std::rint(fy + v.portY));
        return;
    }
    // The scaled offset is turned about the port's centre, here with the angle's own sign.
    const double t = double(v.angle) * kPi / 180.0;
    const double dx = double(fx - v.portWidth / 2.0f);
    const double dy = double(fy - v.portHeight / 2.0f);
    *windowX = Convert_ClampToInt32(
        std::rint(std::cos(t) * dx + double(v.portWidth / 2.0f + v.portX) + std::sin(t) * dy));
    *windowY = Convert_ClampToInt32(
        std::rint(double(v.portHeight / 2.0f + v.portY) - std::sin(t) * dx + std::cos(t) * dy));
}

void Window_SetColour(uint32_t colour)
{
    s_windowColour = colour | 0xFF000000;
}

uint32_t Window_GetColour()
{
    return s_windowColour & 0xFFFFFF;
}

void Window_SetCaption(const char* text)
{
    // Null is stored as an empty caption. The text is kept even when there is no window to show
    // it.
    s_caption = text ? text : "";
    if (IWindow* window = GameWindow_Get()) window->SetTitle(s_caption.c_str());
}

const std::string& Window_GetCaption()
{
    return s_caption;
}

void Window_SetCursor(int32_t value)
{
    s_cursor = value;
    const int slot = Window_CursorSlotOf(value);
    // The value is already stored, so Window_GetCursor reports it even when it selects no slot or
    // the options hide the cursor.
    if (slot < 0 || !g_Options.showCursor) return;
    GameWindow_SetCursor(slot);
}

int Window_CursorSlotOf(int32_t value)
{
    // A value that no row covers, such as -20 or 5, falls through to -1.
    for (const CursorChoice& choice : kCursorChoices)
        if (value <= choice.highest && value >= choice.lowest) return choice.slot;
    return -1;
}

int32_t Window_GetCursor()
{
    return s_cursor;
}

void Window_SetMinWidth(int32_t value)
{
    // The limit is stored first because the call that applies it is given no value.
    s_minWidth = value;
    GameWindow_ApplySizeLimits();
}

void Window_SetMinHeight(int32_t value)
{
    s_minHeight = value;
    GameWindow_ApplySizeLimits();
}

void Window_SetMaxWidth(int32_t value)
{
    s_maxWidth = value;
    GameWindow_ApplySizeLimits();
}

void Window_SetMaxHeight(int32_t value)
{
    s_maxHeight = value;
    GameWindow_ApplySizeLimits();
}

int32_t Window_GetMinWidth()
{
    return s_minWidth;
}

int32_t Window_GetMinHeight()
{
    return s_minHeight;
}

int32_t Window_GetMaxWidth()
{
    return s_maxWidth;
}

int32_t Window_GetMaxHeight()
{
    return s_maxHeight;
}

bool Window_GetFullscreen()
{
    return g_GraphicsDevice.fullscreenWanted;
}

void Window_SetFullscreen(bool fullscreen)
{
    GraphicsDeviceState& g = g_GraphicsDevice;
    // Repeating the current mode must do nothing; a second request for fullscreen would otherwise
    // overwrite the saved windowed size and restart the countdown.
    if (fullscreen == g.fullscreenWanted) return;
    if (fullscreen) {
        g.savedWindowedWidth = g.backBufferWidth;
        g.savedWindowedHeight = g.backBufferHeight;
    }
    g.fullscreenWanted = fullscreen;
    // Unlike Window_SetSize, this replaces whatever countdown is running.
    g_FrameClock.resetCountdown = kPendingChangeFrames;
}

void Window_SetSize(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    GraphicsDeviceState& g = g_GraphicsDevice;
    // Recorded before the checks below, so the pending size is updated even while fullscreen or
    // when the window already has that size.
    g.pendingWidth = width;
    g.pendingHeight = height;
    // Without a window these stay 0, which cannot equal the positive size asked for, so the change
    // is still scheduled.
    int clientWidth = 0, clientHeight = 0;
    if (IWindow* window = GameWindow_Get()) window->GetSize(&clientWidth, &clientHeight);
    if (clientWidth == width && clientHeight == height) return;
    // While fullscreen no countdown starts and just the pending size is kept. Otherwise a
    // countdown of 0 or 5 becomes 10, while 1 or 25 is left as it is.
    if (g.fullscreenWanted) return;
    // 1 means the change is applied this frame, above 10 a longer wait was asked for: both stay.
    if (g_FrameClock.resetCountdown != 1 && g_FrameClock.resetCountdown <= kPendingChangeFrames)
        g_FrameClock.resetCountdown = kPendingChangeFrames;
}

void Window_SetPosition(int x, int y)
{
    if (g_GraphicsDevice.fullscreenWanted) return;
    // The platform window places its client area; the frame and caption are its concern.
    if (IWindow* window = GameWindow_Get()) window->SetPosition(x, y);
}

void Window_SetRectangle(int x, int y, int width, int height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Set even when the move was skipped because of fullscreen.
    s_keepPosition = true;
}

// A window larger than the display gets a negative offset: 2000 on 1920 gives -40, so it overhangs
// both sides equally.
void Window_CentredPosition(int displayWidth, int displayHeight, int windowWidth, int windowHeight, int* x, int* y)
{
    *x = (displayWidth - windowWidth) / 2;
    *y = (displayHeight - windowHeight) / 2;
}

void Window_Center()
{
    IWindow* window = GameWindow_Get();
    if (g_GraphicsDevice.fullscreenWanted || !window) return;
    WindowRect display;
    if (!window->GetDisplayBounds(&display)) return;
    int width = 0, height = 0;
    window->GetSize(&width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    // If the border sizes are not available, the client area itself is centred.
    if (!window->GetBordersSize(&top, &left, &bottom, &right)) top = left = bottom = right = 0;
    int x = 0, y = 0;
    // The outer rectangle is centred, then left and top are added because SetPosition places the
    // client area. An 800 x 600 client with borders 8, 8, 30 on top and 8 below is 816 x 638
    // outside; on a 1920 x 1080 display at 0, 0 it starts at 552, 221 and the client at 560, 251.
    Window_CentredPosition(display.width, display.height, width + left + right, height + top + bottom, &x, &y);
    window->SetPosition(display.x + x + left, display.y + y + top);
}

bool Window_GetKeepPosition()
{
    return s_keepPosition;
}

void Window_ClearKeepPosition()
{
    s_keepPosition = false;
}

int Window_MouseGetX()
{
    int x = 0, y = 0;
    DeviceMouse(0, &x, &y);
    return x;
}

int Window_MouseGetY()
{
    int x = 0, y = 0;
    DeviceMouse(0, &x, &y);
    return y;
}

int Window_ViewMouseGetX(int slot)
{
    int x = 0, y = 0, roomX = 0, roomY = 0;
    DeviceMouse(0, &x, &y);
    // The result is not checked: on failure roomX keeps its initial 0.
    Window_ConvertToViewPosition(slot, x, y, &roomX, &roomY);
    return roomX;
}

int Window_ViewMouseGetY(int slot)
{
    int x = 0, y = 0, roomX = 0, roomY = 0;
    DeviceMouse(0, &x, &y);
    Window_ConvertToViewPosition(slot, x, y, &roomX, &roomY);
    return roomY;
}

namespace {

void ViewsMouse(int device, int* roomX, int* roomY)
{
    *roomX = *roomY = 0;
    if (device < 0 || device >= kMouseDevices) return;
    int x = 0, y = 0;
    DeviceMouse(device, &x, &y);
    int roomWidth = 0, roomHeight = 0;
    // Returning here gives the raw window position; ConvertWindowToRoomPosition would take the
    // letterbox bars off even without a room.
    if (!s_room.roomSize || !s_room.roomSize(&roomWidth, &roomHeight)) {
        *roomX = x;
        *roomY = y;
        return;
    }
    ConvertWindowToRoomPosition(x, y, roomX, roomY);
}

} // namespace

int Window_ViewsMouseGetX(int device)
{
    int x = 0, y = 0;
    ViewsMouse(device, &x, &y);
    return x;
}

int Window_ViewsMouseGetY(int device)
{
    int x = 0, y = 0;
    ViewsMouse(device, &x, &y);
    return y;
}

int Window_VisibleRectsOf(const WindowRect4* displays, int count, double x1, double y1, double x2, double y2,
                          std::vector<double>* out)
{
    // Each display takes eight values. Old contents are discarded and zeros filled in, so a
    // display the rectangle misses needs no further writing.
    out->assign(size_t(count) * 8, 0.0);
    for (int i = 0; i < count; ++i) {
        const WindowRect4& d = displays[i];
        double* entry = out->data() + size_t(i) * 8;
        entry[4] = d.left;
        entry[5] = d.top;
        entry[6] = d.right;
        entry[7] = d.bottom;
        // The comparisons are strict, so merely touching an edge is no overlap. For x from 1800 to
        // 2000, a display spanning 0 to 1920 gets 1800 to 1920 and its neighbour from 1920 gets
        // 1920 to 2000.
        if (x2 > d.left && d.right > x1 && y2 > d.top && d.bottom > y1) {
            entry[0] = std::max(x1, double(d.left));
            entry[1] = std::max(y1, double(d.top));
            entry[2] = std::min(double(d.right), x2);
            entry[3] = std::min(double(d.bottom), y2);
        }
    }
    return count;
}

int Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>* out)
{
    std::vector<WindowRect> rects;
    // A failed query is treated as no displays: out becomes empty and the answer is 0.
    if (!Window_GetDisplayRects(&rects)) rects.clear();
    std::vector<WindowRect4> displays;
    // Turns position and size into edges, with right and bottom one past the last pixel.
    for (const WindowRect& r : rects) displays.push_back(WindowRect4{r.x, r.y, r.x + r.width, r.y + r.height});
    return Window_VisibleRectsOf(displays.data(), int(displays.size()), x1, y1, x2, y2, out);
}
