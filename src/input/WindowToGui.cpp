#include "input/WindowToGui.h"

void Window_ToGUI(float x, float y, float* gx, float* gy)
{
    *gx = x;
    *gy = y;
}
