/*
 * Holds the current 2D depth, flip factor and projection as plain process-wide values.
 */
#include "gfx/ViewState.h"

namespace {

float s_drawDepth = 0.0f;
int s_flipFactor = 1;
ProjectionState s_projection = {false, 0.0f, 0.0f};

} // namespace

float GR_GetDrawDepth()
{
    return s_drawDepth;
}

void GR_SetDrawDepth(float depth)
{
    s_drawDepth = depth;
}

int GR_GetFlipFactor()
{
    return s_flipFactor;
}

// Keeps the sign alone, with 0 counting as 1, so multiplying by it never scales.
void GR_SetFlipFactor(int factor)
{
    s_flipFactor = factor < 0 ? -1 : 1;
}

ProjectionState GR_GetProjectionState()
{
    return s_projection;
}

void GR_SetProjectionState(const ProjectionState& state)
{
    s_projection = state;
}
