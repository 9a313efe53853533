/*
 * Holds the light table and ambient colour and flags light changes.
 */
#include "gfx/Lights.h"

#include "gfx/RenderState.h"

Light g_Lights[kMaxLights];
float g_AmbientColour[4] = {0, 0, 0, 1};

void GR_Lights_Changed()
{
    g_DeviceDirty |= kDirtyLights;
}
