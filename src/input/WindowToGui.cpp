/*
 * Applies the GUI inverse with z as 0, without dividing by w.
 */
#include "input/WindowToGui.h"

#include "layer/FrameDraw.h"

void Window_ToGUI(float x, float y, float* gx, float* gy)
{
    const float* m = DrawPass_GuiInverse();
    *gx = x * m[0] + y * m[4] + m[12];
    *gy = x * m[1] + y * m[5] + m[13];
}
