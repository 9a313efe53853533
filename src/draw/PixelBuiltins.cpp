// draw_getpixel and draw_getpixel_ext: a pixel of the screen target under a room position.
#include "draw/DrawBuiltins.h"

#include <cmath>

#include "core/ArgumentGetters.h"
#include "core/RValue.h"
#include "gfx/Frame.h"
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
