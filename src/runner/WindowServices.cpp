/*
 * Holds a single window colour whose alpha byte is opaque from the start.
 */
#include "runner/WindowServices.h"

namespace {

uint32_t s_windowColour = 0xFF000000;

} // namespace

void Window_SetColour(uint32_t colour)
{
    s_windowColour = colour | 0xFF000000;
}

uint32_t Window_GetColour()
{
    return s_windowColour;
}
