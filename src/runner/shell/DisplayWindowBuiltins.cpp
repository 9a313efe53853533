/*
 * Binds script function names to handlers through one table, which RegisterDisplayWindowFunctions
 * hands to the function table. A handler takes its arguments by position from args and leaves its
 * answer in result; the setters with an effect leave result untouched. No state is kept here:
 * values live in the window services, the frame pacing and frame clock globals and the game
 * window. That window may be absent, so code that uses it directly tests for null and falls back
 * to zero or does nothing.
 */
#include "runner/shell/DisplayWindowBuiltins.h"

#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "draw/DrawBuiltins.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "input/InputRecording.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/WindowServices.h"
#include "runner/world/FrameClock.h"

namespace {

void Real(RValue* result, double value)
{
    RValue_MakeReal(result, value);
}

// Shared by the names that are accepted without effect, so a script calling them still runs. It
// leaves result as the caller passed it.
TWL_BUILTIN(F_Stub)
{}

// Serves queries with a fixed answer of 0, and also two setters,
// display_set_windows_alternate_sync and display_set_ui_visibility, which ignore their argument
// but still return a number.
TWL_BUILTIN(F_StubZero)
{
    Real(result, 0.0);
}

TWL_BUILTIN(F_DisplayGetWidth)
{
    Real(result, Display_GetWidth());
}

TWL_BUILTIN(F_DisplayGetHeight)
{
    Real(result, Display_GetHeight());
}

TWL_BUILTIN(F_DisplayGetFrequency)
{
    // The desktop mode of the window's display when it is known, else the rate presentation measured.
    const IWindow* window = GameWindow_Get();
    // No window counts as rate 0, the same as an unknown rate, so both cases reach the fallback
    // below.
    const int rate = window != nullptr ? window->GetDisplayRefreshRate() : 0;
    Real(result, rate > 0 ? double(rate) : double(g_FramePacing.displayRefreshRate));
}

TWL_BUILTIN(F_DisplayReset)
{
    // The mask keeps the low byte of the sample count, so 260 becomes 4 and -1 becomes 255.
    GR_D3D_SetMSAA(uint32_t(PTGetInt32(args, 0)) & 255);
    // The table registers one argument: a call with one leaves vsync as it is.
    if (argc > 1) GR_D3D_SetVsync(PTGetBool(args, 1));
    g_FrameClock.resetCountdown = 1;
}

// A replay of a record file answers the recorded desktop cursor.
TWL_BUILTIN(F_DisplayMouseGetX)
{
    // Both start at 0, so a call that left them unwritten would still give a defined answer.
    int x = 0, y = 0;
    InputRecording_GetCursorScreen(&x, &y);
    Real(result, x);
}

TWL_BUILTIN(F_DisplayMouseGetY)
{
    int x = 0, y = 0;
    InputRecording_GetCursorScreen(&x, &y);
    Real(result, y);
}

TWL_BUILTIN(F_DisplayMouseSet)
{
    // Takes desktop coordinates and, unlike window_mouse_set, makes no test here that the window
    // is active.
    Display_SetMouse(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_DisplaySetTimingMethod)
{
    const int32_t method = PTGetInt32(args, 0);
    // 0 selects sleeping and 1 turns it off; any other number, such as 2, matches neither test and
    // keeps the current method.
    if (method == 0) g_FramePacing.sleepTiming = true;
    if (method == 1) g_FramePacing.sleepTiming = false;
}

TWL_BUILTIN(F_DisplayGetTimingMethod)
{
    // The inverse of the setter's mapping: the flag is true for method 0, so a method set as 1
    // reads back as 1. Change both together.
    Real(result, g_FramePacing.sleepTiming ? 0.0 : 1.0);
}

TWL_BUILTIN(F_DisplaySetSleepMargin)
{
    Clock_SetSleepMargin(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_DisplayGetSleepMargin)
{
    Real(result, Clock_GetSleepMargin());
}

TWL_BUILTIN(F_WindowGetVisible)
{
    const IWindow* window = GameWindow_Get();
    // The null test must come first; without a window the answer is 0, as for a hidden one.
    Real(result, window != nullptr && window->IsVisible() ? 1.0 : 0.0);
}

TWL_BUILTIN(F_WindowSetFullscreen)
{
    Window_SetFullscreen(PTGetBool(args, 0));
}

TWL_BUILTIN(F_WindowGetFullscreen)
{
    Real(result, Window_GetFullscreen() ? 1.0 : 0.0);
}

TWL_BUILTIN(F_WindowSetCaption)
{
    Window_SetCaption(PTGetString(args, 0));
}

TWL_BUILTIN(F_WindowGetCaption)
{
    RValue_MakeString(result, Window_GetCaption().c_str());
}

TWL_BUILTIN(F_WindowSetCursor)
{
    Window_SetCursor(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_WindowGetCursor)
{
    Real(result, Window_GetCursor());
}

TWL_BUILTIN(F_WindowSetColour)
{
    Window_SetColour(uint32_t(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_WindowGetColour)
{
    // Drops the top byte, so a stored 0xFF0000FF reads back as 255 and the answer stays within 0
    // to 16777215.
    Real(result, Window_GetColour() & 0xFFFFFF);
}

TWL_BUILTIN(F_WindowSetMinWidth)
{
    Window_SetMinWidth(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_WindowSetMaxWidth)
{
    Window_SetMaxWidth(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_WindowSetMinHeight)
{
    Window_SetMinHeight(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_WindowSetMaxHeight)
{
    Window_SetMaxHeight(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_WindowSetPosition)
{
    Window_SetPosition(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_WindowSetSize)
{
    Window_SetSize(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_WindowSetRectangle)
{
    Window_SetRectangle(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3));
}

TWL_BUILTIN(F_WindowCenter)
{
    Window_Center();
}

// The client area's position and size; zeros without a window.
void ClientRect(int* x, int* y, int* width, int* height)
{
    *x = *y = *width = *height = 0;
    // The outputs are already zero at this point, so a missing window needs no branch of its own.
    if (const IWindow* window = GameWindow_Get()) {
        window->GetPosition(x, y);
        window->GetSize(width, height);
    }
}

TWL_BUILTIN(F_WindowGetX)
{
    // Left uninitialised because ClientRect writes all four on every path; the three values not
    // asked for are discarded.
    int x, y, w, h;
    ClientRect(&x, &y, &w, &h);
    Real(result, x);
}

TWL_BUILTIN(F_WindowGetY)
{
    int x, y, w, h;
    ClientRect(&x, &y, &w, &h);
    Real(result, y);
}

TWL_BUILTIN(F_WindowGetWidth)
{
    int x, y, w, h;
    ClientRect(&x, &y, &w, &h);
    Real(result, w);
}

TWL_BUILTIN(F_WindowGetHeight)
{
    int x, y, w, h;
    ClientRect(&x, &y, &w, &h);
    Real(result, h);
}

TWL_BUILTIN(F_WindowGetVisibleRects)
{
    std::vector<double> values;
    Window_GetVisibleRects(PTGetReal(args, 0), PTGetReal(args, 1), PTGetReal(args, 2), PTGetReal(args, 3), &values);
    // The array is made before the loop, so when there are no values the script gets an empty
    // array and can still take its length.
    CreateArrayOfReals(result, 0);
    for (double value : values) {
        // The values are pushed flat in the order they were given, not grouped into nested arrays.
        RValue element;
        RValue_MakeReal(&element, value);
        ArrayValue_Push(result, &element);
    }
}

TWL_BUILTIN(F_WindowMouseGetX)
{
    Real(result, Window_MouseGetX());
}

TWL_BUILTIN(F_WindowMouseGetY)
{
    Real(result, Window_MouseGetY());
}

TWL_BUILTIN(F_WindowMouseSet)
{
    Window_MouseSet(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

TWL_BUILTIN(F_WindowViewMouseGetX)
{
    // The view index is passed on as the script gave it, with no range check here.
    Real(result, Window_ViewMouseGetX(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_WindowViewMouseGetY)
{
    Real(result, Window_ViewMouseGetY(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_WindowViewsMouseGetX)
{
    // The script function takes no view argument, so 0 is passed in its place.
    Real(result, Window_ViewsMouseGetX(0));
}

TWL_BUILTIN(F_WindowViewsMouseGetY)
{
    Real(result, Window_ViewsMouseGetY(0));
}

// Each row holds the script name, its handler and the number of arguments registered. The handlers
// index args without checking argc, apart from display_reset's optional second argument, so a
// count must cover the highest index read: window_set_rectangle reads 0 to 3 and registers 4. The
// color and colour spellings share one handler.
const BuiltinFunctionRow kRows[] = {
    {"display_get_width", F_DisplayGetWidth, 0, 0},
    {"display_get_height", F_DisplayGetHeight, 0, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0, 0},
    {"display_get_orientation", F_StubZero, 0, 0},
    {"display_reset", F_DisplayReset, 1, 0},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2, 0},
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1, 0},
    {"display_set_windows_alternate_sync", F_StubZero, 1, 0},
    {"display_set_ui_visibility", F_StubZero, 1, 0},
    {"display_set_timing_method", F_DisplaySetTimingMethod, 1, 0},
    {"display_get_timing_method", F_DisplayGetTimingMethod, 0, 0},
    {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1, 0},
    {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0, 0},
    {"window_set_visible", F_Stub, 1, 0},
    {"window_get_visible", F_WindowGetVisible, 0, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1, 0},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0, 0},
    {"window_set_showborder", F_Stub, 1, 0},
    {"window_get_showborder", F_StubZero, 0, 0},
    {"window_set_showicons", F_Stub, 1, 0},
    {"window_get_showicons", F_StubZero, 0, 0},
    {"window_set_stayontop", F_Stub, 1, 0},
    {"window_get_stayontop", F_StubZero, 0, 0},
    {"window_set_sizeable", F_Stub, 1, 0},
    {"window_get_sizeable", F_StubZero, 0, 0},
    {"window_set_caption", F_WindowSetCaption, 1, 0},
    {"window_get_caption", F_WindowGetCaption, 0, 0},
    {"window_set_cursor", F_WindowSetCursor, 1, 0},
    {"window_get_cursor", F_WindowGetCursor, 0, 0},
    {"window_set_color", F_WindowSetColour, 1, 0},
    {"window_set_colour", F_WindowSetColour, 1, 0},
    {"window_get_color", F_WindowGetColour, 0, 0},
    {"window_get_colour", F_WindowGetColour, 0, 0},
    {"window_set_min_width", F_WindowSetMinWidth, 1, 0},
    {"window_set_max_width", F_WindowSetMaxWidth, 1, 0},
    {"window_set_min_height", F_WindowSetMinHeight, 1, 0},
    {"window_set_max_height", F_WindowSetMaxHeight, 1, 0},
    {"window_set_position", F_WindowSetPosition, 2, 0},
    {"window_set_size", F_WindowSetSize, 2, 0},
    {"window_set_rectangle", F_WindowSetRectangle, 4, 0},
    {"window_center", F_WindowCenter, 0, 0},
    {"window_default", F_Stub, 0, 0},
    {"window_get_x", F_WindowGetX, 0, 0},
    {"window_get_y", F_WindowGetY, 0, 0},
    {"window_get_width", F_WindowGetWidth, 0, 0},
    {"window_get_height", F_WindowGetHeight, 0, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4, 0},
    {"window_mouse_get_x", F_WindowMouseGetX, 0, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0, 0},
    {"window_mouse_set", F_WindowMouseSet, 2, 0},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1, 0},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1, 0},
    {"window_view_mouse_set", F_Stub, 3, 0},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0, 0},
    {"window_views_mouse_set", F_Stub, 2, 0},
};

} // namespace

void Window_MouseSet(int x, int y)
{
    // Leaves the cursor alone while the player is in another program.
    if (!g_GraphicsDevice.windowActive) return;
    int left = 0, top = 0;
    // Without a window there is no origin to add, and going on with 0, 0 would take the client
    // point for a desktop one.
    if (const IWindow* window = GameWindow_Get())
        window->GetPosition(&left, &top);
    else
        return;
    // Client to desktop coordinates: with the client area at 100, 50, the point 10, 20 warps the
    // cursor to 110, 70.
    Window_WarpMouseGlobal(left + x, top + y);
}

void RegisterDisplayWindowFunctions()
{
    // The rows have static storage, so they outlive this call.
    Function_AddTable(kRows);
}
