// screen_save and screen_save_part: what the window shows, as a PNG; draw_getpixel and
// draw_getpixel_ext: a pixel of the screen target under a room position.
#include "draw/DrawBuiltins.h"

#include <algorithm>
#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "draw/GraphicBuiltins.h"
#include "draw/SpriteDrawBuiltins.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/ReadBack.h"

namespace {

// Rounded to nearest in double and held to the int range, so no position overflows.
int32_t RoundToPixel(double value)
{
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483647.0)) return INT32_MAX;
    return int32_t(std::lround(value));
}

// The screen's rectangle as an opaque PNG. Sides outside 1..8192 are refused before anything is
// read; the grab may give back a smaller size, which the file takes.
void SaveScreen(const char* name, int64_t x, int64_t y, int64_t width, int64_t height)
{
    if (width < 1 || width > kScriptReadBackMaxSide || height < 1 || height > kScriptReadBackMaxSide) return;
    if (x > INT32_MAX || y > INT32_MAX) return;
    auto w = uint32_t(width), h = uint32_t(height);
    uint8_t* pixels = GR_D3D_GrabScreen(0, 0, int32_t(x), int32_t(y), &w, &h);
    if (pixels == nullptr) return;
    const uint64_t count = uint64_t(w) * uint64_t(h);
    for (uint64_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
    Draw_WritePng(name, pixels, int32_t(w), int32_t(h));
    MemoryManager::Free(pixels);
}

TWL_BUILTIN(F_ScreenSave)
{
    int rect[4] = {0, 0, GR_GetWindowWidth(), GR_GetWindowHeight()};
    if (GraphicBuiltins_Hooks().applicationSurfaceDisplayRect)
        GraphicBuiltins_Hooks().applicationSurfaceDisplayRect(rect);
    SaveScreen(PTGetString(args, 0), rect[0], rect[1], int64_t(rect[2]) - rect[0], int64_t(rect[3]) - rect[1]);
}

// A rectangle reaching left of or above the window loses that part; one reaching past the
// window's right or bottom edge is cut there. Worked in 64 bits, so no side overflows.
TWL_BUILTIN(F_ScreenSavePart)
{
    const char* name = PTGetString(args, 0);
    int64_t x = PTGetInt32(args, 1), y = PTGetInt32(args, 2);
    int64_t width = PTGetInt32(args, 3), height = PTGetInt32(args, 4);
    if (x < 0) width += x, x = 0;
    if (y < 0) height += y, y = 0;
    width = std::min<int64_t>(width, int64_t(GR_GetWindowWidth()) - x);
    height = std::min<int64_t>(height, int64_t(GR_GetWindowHeight()) - y);
    SaveScreen(name, x, y, width, height);
}

uint32_t PixelAt(const RValue* args)
{
    int32_t px = 0, py = 0;
    Graphics_GetPixelExt(PTGetFloat(args, 0), PTGetFloat(args, 1), &px, &py);
    return GR_GetPixel(px, py);
}

TWL_BUILTIN(F_DrawGetPixel)
{
    RValue_MakeReal(result, double(PixelAt(args) & 0xFFFFFF));
}

TWL_BUILTIN(F_DrawGetPixelExt)
{
    RValue_MakeReal(result, double(PixelAt(args)));
}

const BuiltinFunctionRow kRows[] = {
    {"screen_save", F_ScreenSave, 1, 0},
    {"screen_save_part", F_ScreenSavePart, 5, 0},
    {"draw_getpixel", F_DrawGetPixel, 2, 0},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2, 0},
};

} // namespace

void Graphics_GetPixelExt(float x, float y, int32_t* px, int32_t* py)
{
    const View2D view = GR_GetView2D();
    const int* port = g_FramePacing.viewport;
    double mx = x, my = y;
    if (view.w != 0.0f && view.h != 0.0f && port[2] > 0 && port[3] > 0) {
        mx = port[0] + (double(x) - view.x) * port[2] / view.w;
        my = port[1] + (double(y) - view.y) * port[3] / view.h;
    }
    *px = RoundToPixel(mx);
    *py = RoundToPixel(my);
}

void RegisterPixelFunctions()
{
    Function_AddTable(kRows);
}
